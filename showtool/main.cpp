// showtool: the jobs of blockcaster and showsplicer from the command line, for scripts and large
// folders, with a dry run and an undo of a run from its backups.
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "console.h"
#include "showdoc/files.h"
#include "showdoc/text.h"

namespace {

constexpr const char* kUsage =
    "usage: showtool SUBCOMMAND [OPTION...] [ARGUMENT...]\n"
    "\n"
    "  format IN OUT         rewrite a show file in the layout both programs write\n"
    "  cues FILE...          the cue list of each show file and its number of cues\n"
    "  propagate ...         copy one group block into every cue of many show files\n"
    "  splice ...            append cues of one show to the cue list of another\n"
    "  restore ...           put back the files of a run from its backups\n"
    "  backups FOLDER        the runs whose backups lie in a folder, newest first\n"
    "\n"
    "'showtool SUBCOMMAND --help' tells more about each. Exit status: 0 when every file was\n"
    "handled, 1 when a file failed or a run was stopped, 2 for a usage error.";

struct Subcommand {
    std::string_view name;
    int (*run)(showtool::Args);
};

constexpr Subcommand kSubcommands[] = {
    {"format", showtool::format_command},       {"cues", showtool::cues_command},
    {"propagate", showtool::propagate_command}, {"splice", showtool::splice_command},
    {"restore", showtool::restore_command},     {"backups", showtool::backups_command},
};

int run(const std::vector<std::string>& args) {
    const showtool::Utf8Console console;
    if (args.empty())
        return showtool::usage_error("", "no subcommand given");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        showtool::print_line(kUsage);
        return showtool::kExitOk;
    }
    for (const Subcommand& subcommand : kSubcommands) {
        if (args[0] != subcommand.name)
            continue;
        try {
            return subcommand.run(showtool::Args(args).subspan(1));
        } catch (const std::bad_alloc&) {
            // What the command held is given back by now; the files it finished stay finished.
            showtool::error_line("showtool " + args[0] + ": not enough memory to go on; stopped");
            return showtool::kExitFailed;
        }
    }
    return showtool::usage_error("", "unknown subcommand '" + args[0] + "'");
}

}  // namespace

#if defined(_WIN32)
// Wide arguments: file names outside the system code page arrive intact.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(showdoc::utf8_from_utf16(
            {reinterpret_cast<const char16_t*>(argv[i]), std::wcslen(argv[i])}));
    return run(args);
}
#else
int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
