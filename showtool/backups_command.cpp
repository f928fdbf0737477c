// showtool backups FOLDER: the runs whose backups lie in a folder, newest first.
#include <filesystem>
#include <string>
#include <vector>

#include "args.h"
#include "blockcaster/core/undo.h"
#include "commands.h"
#include "console.h"
#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/text.h"

namespace showtool {

namespace {

namespace fs = std::filesystem;

constexpr Operand kOperands[] = {{"FOLDER", {}, kOnce}};

struct BackupsOptions {
    std::string folder;
};

showdoc::Result<BackupsOptions> read_options(const Arguments& a) {
    return BackupsOptions{a.operands[0]};
}

int run(const BackupsOptions& o) {
    const fs::path folder = showdoc::path_from_utf8(o.folder);
    const showdoc::Result<std::vector<showdoc::FoundBackup>> listed = showdoc::list_backups(folder);
    const showdoc::Result<blockcaster::FolderBackups> backups =
        listed ? blockcaster::folder_backups(folder, *listed)
               : showdoc::Result<blockcaster::FolderBackups>(listed.failure());
    if (!backups) {
        error_line("showtool backups: " + showdoc::escape_controls(backups.error()));
        return kExitFailed;
    }
    for (const showdoc::BackupRun& found : blockcaster::folder_runs(*backups)) {
        std::string line = found.stamp.text() + '\t' + std::to_string(found.files.size());
        if (!found.missing.empty())
            line += "\t" + std::to_string(found.missing.size()) + " missing";
        print_line(line);
    }
    return kExitOk;
}

}  // namespace

const Command kBackupsCommand = {
    "backups",
    "list the runs with backups in a folder, newest first",
    {},
    kOperands,
    "Prints the runs found among the backups of the shows in FOLDER (NAME.json.bak.STAMP), newest\n"
    "first, one line each: STAMP, a tab and the number of shows the run backed up that are there;\n"
    "where some of them are missing, a tab and 'N missing'. The backups of a run share the STAMP;\n"
    "'showtool restore --stamp STAMP FOLDER' puts those shows back (a missing one only when the\n"
    "file is named too). Backups of other files are no part of a run.",
    {},
};

int backups_command(Args args) {
    return run_command(kBackupsCommand, args, read_options, run);
}

}  // namespace showtool
