// showtool cues FILE...: where each show file keeps its cues, as blockcaster finds them.
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "blockcaster/core/cuelist.h"
#include "commands.h"
#include "console.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/targets.h"
#include "showdoc/text.h"

namespace showtool {

namespace {

namespace fs = std::filesystem;

constexpr Operand kOperands[] = {{"FILE", {}, kRepeated}};

// The operands just as they were typed; folders among them are expanded later, in run.
struct CuesOptions {
    std::vector<std::string> files;
};

// Never fails: it only gives run_command the reader it asks for, so usage errors of this
// subcommand come from the parser alone.
showdoc::Result<CuesOptions> read_options(const Arguments& a) {
    return CuesOptions{a.operands};
}

int run(const CuesOptions& o) {
    const OperandFiles files = operand_files("cues", o.files);
    // The status only ever moves towards kExitFailed, so a good file later on can't hide an
    // earlier failure.
    int status = files.unlisted ? kExitFailed : kExitOk;
    for (const showdoc::TargetFile& target : files.files) {
        const fs::path& file = target.path;
        // Made before the try so that the handler below can still name the file.
        const std::string name = showdoc::escape_controls(showdoc::path_to_utf8(file));
        // The try stands inside the loop, so running out of memory costs one file: its document is
        // released as the exception leaves the block, and the next file gets its turn.
        try {
            showdoc::Result<showdoc::Document> read = showdoc::read_json(file);
            if (!read) {
                error_line(name + ": " + showdoc::escape_controls(read.error()));
                status = kExitFailed;
                continue;
            }
            // Finding no cue list is a normal answer, printed as '-' and 0 with the status
            // unchanged. A list of 12 cues at show.patternCue prints the name, show.patternCue and
            // 12.
            const std::optional<blockcaster::CueListLocation> cues =
                blockcaster::find_cue_list(read->root());
            if (!cues)
                print_line(name + "\t-\t0");
            else
                print_line(name + '\t' + showdoc::escape_controls(cues->path) + '\t' +
                           std::to_string(cues->cues->size()));
        } catch (const std::bad_alloc&) {
            error_line(name + ": " + std::string(showdoc::kOutOfMemoryText));
            status = kExitFailed;
        }
    }
    return status;
}

}  // namespace

// The empty options leave --help as the one option the parser accepts, and the empty notes fit
// because the description already tells the exit status.
const Command kCuesCommand = {
    "cues",
    "print where each file's cue list is and how many cues it has",
    {},
    kOperands,
    "Prints one line per show file: FILE, a tab, the path of its cue list as blockcaster finds it\n"
    "(such as show.patternCue or root.data.cues), a tab and the number of cues; FILE, a tab, '-',\n"
    "a tab and 0 when the file has no cue list. A folder stands for its *.json files. A file that\n"
    "can't be read, or a folder that can't be listed, is named on standard error with the reason\n"
    "(exit status 1). Control characters in names are shown escaped (\\n, \\t, \\x1b).",
    {},
};

int cues_command(Args args) {
    return run_command(kCuesCommand, args, read_options, run);
}

}  // namespace showtool
