// showtool cues FILE...: where each show file keeps its cues, as blockcaster finds them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "blockcaster/core/cuelist.h"
#include "blockcaster/core/target_files.h"
#include "commands.h"
#include "console.h"
#include "showdoc/files.h"
#include "showdoc/json.h"

namespace showtool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "usage: showtool cues FILE...\n"
    "Prints one line per show file: FILE, a tab, the path of its cue list as blockcaster finds it\n"
    "(such as show.patternCue or root.data.cues), a tab and the number of cues; FILE, a tab, '-',\n"
    "a tab and 0 when the file has no cue list. A folder stands for its *.json files. A file that\n"
    "can't be read is named on standard error with the reason (exit status 1).";

}  // namespace

int cues_command(Args args) {
    std::variant<Arguments, int> parsed = arguments_or_exit("cues", args, {}, kHelp);
    // An int in the variant means the command is already over, so that status goes back unchanged.
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Arguments& a = std::get<Arguments>(parsed);
    int status = kExitOk;
    for (const blockcaster::TargetFile& target : operand_files(a)) {
        const fs::path& file = target.path;
        const std::string name = showdoc::path_to_utf8(file);
        showdoc::Result<showdoc::Document> read = showdoc::read_json(file);
        // One unreadable file doesn't end the listing: it is named on standard error, the later
        // files still get their lines, and status stays at kExitFailed to the end.
        if (!read) {
            error_line(name + ": " + read.error());
            status = kExitFailed;
            continue;
        }
        const std::optional<blockcaster::CueListLocation> cues =
            blockcaster::find_cue_list(read->root());
        // A missing cue list isn't a failure and leaves status alone. A list that exists but is
        // empty prints its path and 0, so the second column tells the two apart: "-" only where
        // nothing was found.
        if (!cues)
            print_line(name + "\t-\t0");
        else
            print_line(name + '\t' + cues->path + '\t' + std::to_string(cues->cues->size()));
    }
    return status;
}

}  // namespace showtool
