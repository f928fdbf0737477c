/*
 * Loads the show a run copies from and works out what still keeps a run from starting. The cue
 * pointer in a loaded SourceShow aims into its own document, so the two must stay together.
 * run_missing ends with the source_block lookup, so a missing or null block is reported before a
 * run starts.
 */
#include "blockcaster/core/source.h"

#include <utility>

#include "blockcaster/core/cuelist.h"
#include "showdoc/json.h"

namespace blockcaster {

showdoc::Result<SourceShow> load_source_show(const std::filesystem::path& path) {
    showdoc::Result<showdoc::Document> read = showdoc::read_json(path);
    if (!read)
        return read.failure();
    SourceShow source;
    source.path = path;
    source.doc = std::move(read).value();
    // Searched only after the move into source, so the pointer found belongs to the document that
    // is returned.
    const std::optional<CueListLocation> found = find_cue_list(source.doc.root());
    if (!found || found->cues == nullptr)
        return showdoc::make_failure(showdoc::FailureKind::NoCueList, "no cue list was found");
    // The list's values live in the document's own memory, which moves with it.
    source.cues = found->cues;
    source.cues_path = found->path;
    return source;
}

bool no_cue_list(const showdoc::Failure& failure) {
    return failure.kind == showdoc::FailureKind::NoCueList;
}

const showdoc::Value* source_block(const showdoc::Value& cue, int g) {
    const std::string_view key = group_key(g);
    if (key.empty() || !cue.is_object())
        return nullptr;
    const showdoc::Value* block = cue.as_object().find(key);
    if (block == nullptr || block->is_null())
        return nullptr;
    return block;
}

RunMissing run_missing(const RunInputs& inputs) {
    if (inputs.source_cues == nullptr || inputs.source_cues->empty())
        return RunMissing::Source;
    // With 3 cues, index 2 passes and index 3 gives Cue. The indexing in the last check relies on
    // this and on the null check above.
    if (!inputs.selected_cue || *inputs.selected_cue >= inputs.source_cues->size())
        return RunMissing::Cue;
    if (!inputs.folder_chosen)
        return RunMissing::Folder;
    if (inputs.ticked_files == 0)
        return RunMissing::TickedFiles;
    if (source_block((*inputs.source_cues)[*inputs.selected_cue], inputs.source_group) == nullptr)
        return RunMissing::SourceBlock;
    return RunMissing::None;
}

}  // namespace blockcaster
