// showtool backups FOLDER: the runs whose backups lie in a folder, newest first.
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"
#include "console.h"
#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/text.h"

namespace showtool {

namespace {

constexpr Operand kOperands[] = {{"FOLDER", {}, kOnce}};

struct BackupsOptions {
    std::string folder;
};

showdoc::Result<BackupsOptions> read_options(const Arguments& a) {
    return BackupsOptions{a.operands[0]};
}

int run(const BackupsOptions& o) {
    const showdoc::Result<std::vector<showdoc::FoundBackup>> backups =
        showdoc::list_backups(showdoc::path_from_utf8(o.folder));
    if (!backups) {
        error_line("showtool backups: " + showdoc::escape_controls(backups.error()));
        return kExitFailed;
    }
    for (const showdoc::BackupRun& found : showdoc::backup_runs(*backups))
        print_line(found.stamp.text() + '\t' + std::to_string(found.files.size()));
    return kExitOk;
}

}  // namespace

const Command kBackupsCommand = {
    "backups",
    "list the runs with backups in a folder, newest first",
    {},
    kOperands,
    "Prints the runs found among the backups in FOLDER (files named NAME.bak.STAMP), newest "
    "first,\n"
    "one line each: STAMP, a tab and the number of files the run backed up. The backups of a run\n"
    "share the STAMP; 'showtool restore --stamp STAMP FOLDER' puts those files back.",
    {},
};

int backups_command(Args args) {
    return run_command(kBackupsCommand, args, read_options, run);
}

}  // namespace showtool
