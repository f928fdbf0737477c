// showtool backups FOLDER: the runs whose backups lie in a folder, newest first; with --delete
// STAMP, deletes the backups of that one run.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The argument text isn't empty, so the parser takes a value for it. The value is kept as text
// there and becomes a stamp in read_options.
constexpr Option kOptions[] = {
    {"delete", "STAMP", "delete the backups of this run (never a show), and list nothing",
     kOptional},
};
// kOnce makes the parser refuse a line with no folder or with two, which read_options relies on.
constexpr Operand kOperands[] = {{"FOLDER", {}, kOnce}};

// An empty delete_stamp means list the runs; a set one means delete that run and list nothing.
struct BackupsOptions {
    std::optional<showdoc::BackupStamp> delete_stamp;
    std::string folder;
};

// run_command calls this after parsing, so a bad stamp returned here ends as a usage error with
// kExitUsage, before the folder is looked at.
showdoc::Result<BackupsOptions> read_options(const Arguments& a) {
    BackupsOptions o;
    showdoc::Result<std::optional<showdoc::BackupStamp>> stamp = stamp_option(a, "delete");
    if (!stamp)
        return stamp.failure();
    o.delete_stamp = std::move(*stamp);
    // Index 0 exists: the parser has checked the operand count, and run_command answers --help,
    // which stops parsing before that check, without coming here.
    o.folder = a.operands[0];
    return o;
}

// Tells three bad outcomes apart: the call failed as a whole, single backups could not be deleted,
// or nothing carried the stamp. Each ends with kExitFailed.
int delete_run(const std::filesystem::path& folder, const showdoc::BackupStamp& stamp) {
    const showdoc::Result<showdoc::DeletedBackups> deleted =
        showdoc::delete_run_backups(folder, stamp);
    if (!deleted) {
        error_line("showtool backups: " + showdoc::escape_controls(deleted.error()));
        return kExitFailed;
    }
    // These failures don't end the function: each is named on standard error and the summary line
    // still follows on standard output.
    for (const auto& [file, failure] : deleted->failed)
        error_line("showtool backups: " + showdoc::escape_controls(failure.description));
    // Both counts must be zero. With 0 deleted and 2 failed the run does have backups here, so the
    // summary is printed with "not deleted: 2" instead of this message.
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
    // The runs as blockcaster's "Backups…" lists them.
    const showdoc::Result<blockcaster::FolderRuns> listed = blockcaster::folder_backup_runs(folder);
    if (!listed) {
        error_line("showtool backups: " + showdoc::escape_controls(listed.error()));
        return kExitFailed;
    }
    const blockcaster::FolderRuns& runs = *listed;
    // One index serves both lists: summaries holds the summary of a run at the position that the
    // run has in runs.
    for (std::size_t i = 0; i < runs.runs.size(); ++i) {
        const showdoc::BackupRun& found = runs.runs[i];
        const showdoc::RunSummary& summary = runs.summaries.at(i);
        // Four fields: a run of 3 backups with 4096 bytes in all gives the stamp, 3, 4096 and the
        // kind's name, with tabs between them.
        std::string line = found.stamp.text() + '\t' + std::to_string(found.files.size()) + '\t' +
                           std::to_string(summary.bytes) + '\t' +
                           std::string(showdoc::run_kind_name(summary.kind));
        // The fifth field is there only when shows are missing, so a reader of the output must
        // accept four or five fields.
        if (!found.missing.empty())
            line += "\t" + std::to_string(found.missing.size()) + " missing";
        print_line(line);
    }
    // A folder without runs prints nothing and is still a success, unlike --delete with a stamp
    // that matches nothing.
    return kExitOk;
}

}  // namespace

// A const at namespace scope is private to its source file by default; the extern declaration in
// commands.h is what lets main.cpp link to this one.
const Command kBackupsCommand = {
    "backups",
    "list the runs with backups in a folder, newest first",
    kOptions,
    kOperands,
    "Prints the runs found among the backups of the shows in FOLDER (NAME.json.bak.STAMP), newest\n"
    "first, one line each, the fields separated by tabs: STAMP, the number of shows the run\n"
    "backed up that are there, the size of its backups in bytes, and what made them: run (a\n"
    "propagation), undo (of a run or a save), restore (of a chosen run), save (of showsplicer),\n"
    "or unknown (made before runs noted it); where some of its shows are missing, a tab and\n"
    "'N missing'. The backups of a run share the STAMP; 'showtool restore --stamp STAMP FOLDER'\n"
    "puts those shows back (a missing one only when the file is named too). Backups of other\n"
    "files are no part of a run. With --delete STAMP, deletes the backups of that run directly\n"
    "in FOLDER and nothing else (no show, no other run's backup, nothing in a subfolder); it\n"
    "can't be undone. The backups of a run that another program of ours is still making are\n"
    "left, each named as not deleted.",
    "Exit status: 0 when the runs were listed or every backup of the run was deleted, 1 when the\n"
    "folder can't be listed, a backup could not be deleted or the folder holds no backup from\n"
    "STAMP, 2 for a usage error.",
};

int backups_command(Args args) {
    return run_command(kBackupsCommand, args, read_options, run);
}

}  // namespace showtool
