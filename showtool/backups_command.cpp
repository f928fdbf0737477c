// showtool backups FOLDER: the runs whose backups lie in a folder, newest first; with --delete
// STAMP, deletes the backups of that one run.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "args.h"
#include "commands.h"
#include "console.h"
#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/text.h"

namespace showtool {

namespace {

constexpr Option kOptions[] = {
    {"delete", "STAMP", "delete the backups of this run (never a show), and list nothing",
     kOptional},
};
constexpr Operand kOperands[] = {{"FOLDER", {}, kOnce}};

struct BackupsOptions {
    std::optional<showdoc::BackupStamp> delete_stamp;
    std::string folder;
};

showdoc::Result<BackupsOptions> read_options(const Arguments& a) {
    BackupsOptions o;
    showdoc::Result<std::optional<showdoc::BackupStamp>> stamp = stamp_option(a, "delete");
    if (!stamp)
        return stamp.failure();
    o.delete_stamp = std::move(*stamp);
    o.folder = a.operands[0];
    return o;
}

int delete_run(const std::filesystem::path& folder, const showdoc::BackupStamp& stamp) {
    const showdoc::Result<showdoc::DeletedBackups> deleted =
        showdoc::delete_run_backups(folder, stamp);
    if (!deleted) {
        error_line("showtool backups: " + showdoc::escape_controls(deleted.error()));
        return kExitFailed;
    }
    for (const auto& [file, failure] : deleted->failed)
        error_line("showtool backups: " + showdoc::escape_controls(failure.description));
    if (deleted->deleted == 0 && deleted->failed.empty()) {
        error_line("showtool backups: no backup from " + stamp.text() + " in " +
                   showdoc::escape_controls(showdoc::path_to_utf8(folder)));
        return kExitFailed;
    }
    print_line("backups deleted: " + std::to_string(deleted->deleted) +
               ", bytes: " + std::to_string(deleted->bytes) +
               ", not deleted: " + std::to_string(deleted->failed.size()));
    return deleted->failed.empty() ? kExitOk : kExitFailed;
}

int run(const BackupsOptions& o) {
    const std::filesystem::path folder = showdoc::path_from_utf8(o.folder);
    if (o.delete_stamp)
        return delete_run(folder, *o.delete_stamp);
    const showdoc::Result<std::vector<showdoc::FoundBackup>> backups =
        showdoc::list_backups(folder);
    if (!backups) {
        error_line("showtool backups: " + showdoc::escape_controls(backups.error()));
        return kExitFailed;
    }
    for (const showdoc::RunSummary& found : showdoc::run_summaries(folder, *backups)) {
        print_line(found.stamp.text() + '\t' + std::to_string(found.files) + '\t' +
                   std::to_string(found.bytes) + '\t' +
                   std::string(showdoc::run_kind_name(found.kind)));
    }
    return kExitOk;
}

}  // namespace

const Command kBackupsCommand = {
    "backups",
    "the runs whose backups lie in a folder, newest first",
    kOptions,
    kOperands,
    "Prints the runs found among the backups in FOLDER (files named NAME.bak.STAMP), newest "
    "first,\n"
    "one line each, the fields separated by tabs: STAMP, the number of files the run backed up,\n"
    "their size in bytes, and what made them: run (a propagation), undo (of a run or a save),\n"
    "restore (of a chosen run), save (of showsplicer), or unknown (made before runs noted it).\n"
    "The backups of a run share the STAMP; 'showtool restore --stamp STAMP FOLDER' puts those\n"
    "files back. With --delete STAMP, deletes the backups of that run directly in FOLDER and\n"
    "nothing else (no show, no other run's backup, nothing in a subfolder); it can't be undone.",
    "Exit status: 0 when the runs were listed or every backup of the run was deleted, 1 when the\n"
    "folder can't be listed, a backup could not be deleted or the folder holds no backup from\n"
    "STAMP, 2 for a usage error.",
};

int backups_command(Args args) {
    return run_command(kBackupsCommand, args, read_options, run);
}

}  // namespace showtool
