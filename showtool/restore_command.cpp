// showtool restore: puts back the files of a run from its backups, keeping what they hold as new
// backups, so that a restore can itself be undone.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "args.h"
#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/undo.h"
#include "commands.h"
#include "console.h"
#include "showdoc/backups.h"
#include "showdoc/batch_text.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/restore.h"
#include "showdoc/targets.h"
#include "showdoc/text.h"

namespace showtool {

namespace {

namespace fs = std::filesystem;

constexpr Option kOptions[] = {
    {"stamp", "STAMP", "the run whose backups to put back (by default the newest)", kOptional},
    {"dry-run", {}, "only check what the restore would do; nothing is written", kOptional},
};

constexpr Operand kOperands[] = {
    {"TARGET",
     "a show file, or a folder, which stands for its *.json files (the backups\n"
     "in a folder whose show is gone are counted; name the file to bring it back)",
     kRepeated},
};

struct RestoreOptions {
    std::optional<showdoc::BackupStamp> stamp;  // nothing: the newest run among the backups
    bool dry_run = false;
    std::vector<std::string> targets;
};

showdoc::Result<RestoreOptions> read_options(const Arguments& a) {
    RestoreOptions o;
    showdoc::Result<std::optional<showdoc::BackupStamp>> stamp = stamp_option(a, "stamp");
    if (!stamp)
        return stamp.failure();
    o.stamp = std::move(*stamp);
    o.dry_run = a.has("dry-run");
    o.targets = a.operands;
    return o;
}

// Gives the bare file name, without its folder, escaped for the terminal.
std::string name_of(const fs::path& path) {
    return showdoc::escape_controls(showdoc::path_to_utf8(path.filename()));
}

// The message of a --stamp that matches no backup of the targets, naming the newest stamps there.
std::string no_such_stamp(const showdoc::BackupStamp& stamp,
                          const std::set<showdoc::BackupStamp>& there) {
    // Builds the message from the set of stamps the caller gathered. An empty set gets its own
    // ending, so the list below has at least one entry.
    std::string message = "no backup from " + stamp.text() + " among the targets' backups";
    if (there.empty())
        return message + "; they have none";
    message += "; the newest there are from ";
    std::size_t named = 0;
    // The set is sorted in ascending order, so walking it backwards names the newest first and
    // stops after five: of seven stamps, the two oldest are left out. The comma goes before each
    // entry but the first.
    for (auto it = there.rbegin(); it != there.rend() && named < 5; ++it, ++named)
        message += (named > 0 ? ", " : "") + it->text();
    return message;
}

int run(const RestoreOptions& o) {
    // blockcaster's window logs the same lines for its restores.
    const std::optional<blockcaster::Lang> english = english_texts("restore", "log_restored");
    if (!english)
        return kExitUsage;
    const blockcaster::Lang& lang = *english;

    const OperandFiles operands = operand_files("restore", o.targets);
    std::vector<fs::path> targets;
    for (const std::string& operand : o.targets)
        targets.push_back(showdoc::path_from_utf8(operand));
    const showdoc::SystemClock clock;
    const std::string now = showdoc::backup_stamp(clock.now());
    showdoc::RestoreRequest request =
        blockcaster::targets_restore_request(operands.files, targets, o.stamp, o.dry_run);
    // Without --stamp, the newest run among the targets' backups, as the newest entry of
    // 'showtool backups': after a restore that is the restore's own, so that running the command
    // again undoes exactly that restore and never takes an older run's backup of a file it left
    // alone. Backups of missing shows don't choose it: they are put back only when named.
    request.newest_run = true;
    const showdoc::Restore restore(std::move(request), now);
    // A run another program of ours is still making is never taken: it would put back half a run.
    std::string going;
    for (const showdoc::BackupStamp& stamp : restore.runs_in_progress())
        going += (going.empty() ? "" : ", ") + stamp.text();
    if (!o.stamp && restore.request().stamp)
        print_line("No --stamp given: taking the newest run among the targets' backups, " +
                   restore.request().stamp->text() +
                   (going.empty()
                        ? ""
                        : " (passed over, still being made by another program: " + going + ")"));
    if (!o.stamp && !restore.request().stamp && !going.empty()) {
        error_line(
            "showtool restore: every run among the targets' backups is still being made by "
            "another program (" +
            going + "); try again once it is done, or give --stamp");
        return kExitFailed;
    }

    // The stamps of the backups that could be put back.
    const std::set<showdoc::BackupStamp> restorable = restore.stamps();
    // Backups in a folder operand whose show is gone: counted, and restored only when named.
    const blockcaster::MissingShows missing = blockcaster::missing_shows(restore, operands.files);
    // A --stamp that matches none of the targets' backups, missing shows' included, is told.
    if (o.stamp) {
        std::set<showdoc::BackupStamp> stamps = restorable;
        stamps.insert(missing.stamps.begin(), missing.stamps.end());
        if (!stamps.contains(*o.stamp)) {
            error_line("showtool restore: " + no_such_stamp(*o.stamp, stamps));
            return kExitFailed;
        }
    }

    catch_interrupts();
    ProgressLine progress = terminal_progress();
    const std::vector<showdoc::RestoreTarget>& files = restore.request().files;
    // Every worker: the lines come in list order all the same.
    const showdoc::BatchReport report =
        restore.run(0, interrupted(), [&](const showdoc::RestoreFileOutcome& outcome) {
            progress.print_above({showdoc::restore_line(blockcaster::text_source(lang), outcome)},
                                 outcome.index + 1, files.size(), name_of(outcome.file));
        });
    progress.clear();

    if (missing.backups > 0)
        print_line("backups left alone because their show is missing: " +
                   std::to_string(missing.backups) + " (name the file to bring it back)");
    return end_of_run(report, showdoc::restore_stop_line(blockcaster::text_source(lang), report),
                      showdoc::restore_summary_line(report), operands.unlisted);
}

}  // namespace

const Command kRestoreCommand = {
    "restore",
    "put back the files of a run from its backups",
    kOptions,
    kOperands,
    "Puts back each target file's backup (FILE.bak.STAMP beside it) from the run STAMP, such as\n"
    "20261215-101500 or 20261215-101500.2 (see 'showtool backups FOLDER'); without --stamp,\n"
    "from the newest run among the targets' backups, whose stamp is printed first; a run that\n"
    "another program of ours is still making is passed over and named on that line. What the\n"
    "file holds is first kept as a new backup under a stamp of the restore's own, newer than\n"
    "any other there, so that restoring that stamp (or running showtool restore again without\n"
    "--stamp) undoes this restore and nothing else. Files without a backup from the run are\n"
    "named and left alone, as are backups that are links or not regular files, and shows of a\n"
    "folder that are links to files outside it.",
    "Prints the stamp taken when no --stamp is given, then one line per file, then 'restored\n"
    "N, left alone N, failed N' (and ', not started N' after a stop). Ctrl+C stops after the\n"
    "file in progress. Exit status: 0 when every file was handled, 1 when --stamp matches no\n"
    "backup of the targets, when without --stamp every run there is still being made, when a\n"
    "file or its backup could not be read, backed up or written (in a dry run: read) or the\n"
    "restore was stopped, 2 for a usage error.",
};

// The stamp has been parsed by the time run gets the options, so run can compare it directly.
int restore_command(Args args) {
    return run_command(kRestoreCommand, args, read_options, run);
}

}  // namespace showtool
