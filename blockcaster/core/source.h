// The source show of a run: its file read and its cue list found, the group block a run copies,
// and what a run still lacks before it can start. The window and the command-line tool both load
// the source and pick the block through these.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "showdoc/result.h"
#include "showdoc/value.h"

namespace blockcaster {

struct SourceShow {
    std::filesystem::path path;
    showdoc::Document doc;
    showdoc::Array* cues = nullptr;  // the cue list inside doc; it stays there when doc moves
    std::string cues_path;           // its path text, "show.patternCue", "root.data.cues", ...
};

// Reads the show file at path (showdoc::read_json) and finds its cue list (find_cue_list). Fails
// with the reader's failure, or, for a document without a cue list, with "no cue list was found"
// (no_cue_list tells that one apart). Running out of memory is thrown, as the reader throws it.
showdoc::Result<SourceShow> load_source_show(const std::filesystem::path& path);

// Whether a failure of load_source_show is that the document holds no cue list.
bool no_cue_list(const showdoc::Failure& failure);

// The group block of group g (1 to 4) in cue: the value under the group's key. Nothing when the
// cue isn't an object, the group number is none of the four, or the key is missing or holds null.
const showdoc::Value* source_block(const showdoc::Value& cue, int g);

// What a run needs from the window, as it stands when the run is asked for.
struct RunInputs {
    const showdoc::Array* source_cues = nullptr;  // the loaded source's cue list; none: nothing
    std::optional<std::size_t> selected_cue;      // the index of the selected source cue
    bool folder_chosen = false;
    std::size_t ticked_files = 0;
    int source_group = 4;
};

// The first thing a run lacks, in this order; None when it can start.
enum class RunMissing {
    None,
    Source,       // no source loaded, or its cue list is empty
    Cue,          // no cue selected (or the selection lies outside the cue list)
    Folder,       // no target folder
    TickedFiles,  // no file ticked
    SourceBlock,  // the selected cue has no block in the source group (source_block)
};

RunMissing run_missing(const RunInputs& inputs);

}  // namespace blockcaster
