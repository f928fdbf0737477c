// showtool backups FOLDER: the runs whose backups lie in a folder, newest first.
#include <string>

#include "args.h"
#include "commands.h"
#include "console.h"
#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/text.h"

namespace showtool {

namespace {

constexpr const char* kHelp =
    "usage: showtool backups FOLDER\n"
    "Prints the runs found among the backups in FOLDER (files named NAME.bak.STAMP), newest "
    "first,\n"
    "one line each: STAMP, a tab and the number of files the run backed up. The backups of a run\n"
    "share the STAMP; 'showtool restore --stamp STAMP FOLDER' puts those files back.";

}  // namespace

int backups_command(Args args) {
    std::variant<Arguments, int> parsed = arguments_or_exit("backups", args, {}, kHelp);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Arguments& a = std::get<Arguments>(parsed);
    if (a.operands.size() != 1)
        return usage_error("backups", "expected one FOLDER");
    const showdoc::Result<std::vector<showdoc::FoundBackup>> backups =
        showdoc::list_backups(showdoc::path_from_utf8(a.operands[0]));
    if (!backups) {
        error_line("showtool backups: " + showdoc::escape_controls(backups.error()));
        return kExitFailed;
    }
    for (const showdoc::BackupRun& run : showdoc::backup_runs(*backups))
        print_line(run.stamp.text() + '\t' + std::to_string(run.files.size()));
    return kExitOk;
}

}  // namespace showtool
