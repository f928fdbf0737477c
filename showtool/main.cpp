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

#ifndef ORV_VERSION
#define ORV_VERSION "dev"
#endif

namespace {

struct Subcommand {
    const showtool::Command* command;  // its command line, declared once
    int (*run)(showtool::Args);
};

// In the order 'showtool --help' lists them.
const Subcommand kSubcommands[] = {
    {&showtool::kFormatCommand, showtool::format_command},
    {&showtool::kCuesCommand, showtool::cues_command},
    {&showtool::kPropagateCommand, showtool::propagate_command},
    {&showtool::kSpliceCommand, showtool::splice_command},
    {&showtool::kRestoreCommand, showtool::restore_command},
    {&showtool::kBackupsCommand, showtool::backups_command},
};

std::string program_help() {
    std::vector<const showtool::Command*> commands;
    for (const Subcommand& subcommand : kSubcommands)
        commands.push_back(subcommand.command);
    return showtool::program_help(commands);
}

int run(const std::vector<std::string>& args) {
    // A write past ulimit -f fails its file; the others are done and the summary printed.
    showdoc::fail_writes_past_the_size_limit();
    const showtool::Utf8Console console;
    if (args.empty())
        return showtool::usage_error("", "no subcommand given");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        showtool::print_line(program_help());
        return showtool::kExitOk;
    }
    // As the windows answer it: the program's name and its version.
    if (args[0] == "--version" || args[0] == "-v") {
        showtool::print_line("showtool " ORV_VERSION);
        return showtool::kExitOk;
    }
    for (const Subcommand& subcommand : kSubcommands) {
        if (args[0] != subcommand.command->name)
            continue;
        try {
            return subcommand.run(showtool::Args(args).subspan(1));
        } catch (const std::bad_alloc&) {
            // What the command held is given back by now; the files it finished stay finished.
            showtool::error_line("showtool " + args[0] + ": " +
                                 std::string(showdoc::kOutOfMemoryText) + "; stopped");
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
