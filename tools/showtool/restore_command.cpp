// showtool restore: puts back the files of a run from its backups, keeping what they hold as new
// backups, so that a restore can itself be undone.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "args.h"
#include "commands.h"
#include "console.h"
#include "showdoc/backups.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/text.h"

namespace showtool {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    "usage: showtool restore [--stamp STAMP] [--dry-run] TARGET...\n"
    "Puts back each target file's backup (FILE.bak.STAMP beside it): the one of the run STAMP,\n"
    "such as 20261215-101500 or 20261215-101500.2 (see 'showtool backups FOLDER'), by default\n"
    "the file's newest. What the file holds is first kept as a new backup, the newest of the\n"
    "file, so that running the same restore again undoes it. Files without such a backup are\n"
    "named and left alone.\n"
    "\n"
    "  --stamp STAMP  the run whose backups to put back\n"
    "  --dry-run      only check what the restore would do; nothing is written\n"
    "  TARGET         a show file, or a folder, which stands for its *.json files\n"
    "\n"
    "Prints one line per file, then 'restored N, left alone N, failed N'. Ctrl+C stops after the\n"
    "file in progress. Exit status: 0 when every file was handled, 1 when a file or its backup\n"
    "could not be read, backed up or written (in a dry run: read) or the restore was stopped,\n"
    "2 for a usage error.";

constexpr Option kOptions[] = {{"stamp", true}, {"dry-run"}};

// The backups of each folder, listed once.
class FolderBackups {
  public:
    // The backups of file, oldest first; empty when its folder can't be listed.
    std::vector<showdoc::FoundBackup> of(const fs::path& file) {
        // The parent path as written is the key, so the folder is listed for the first of its
        // files and the later ones reuse that list.
        fs::path folder = file.parent_path();
        auto found = folders_.find(folder);
        if (found == folders_.end()) {
            showdoc::Result<std::vector<showdoc::FoundBackup>> listed =
                showdoc::list_backups(folder.empty() ? fs::path(".") : folder);
            // A folder that can't be listed is stored with an empty list. It isn't tried again,
            // and its files are then reported as having no backup.
            std::vector<showdoc::FoundBackup> backups;
            if (listed) {
                backups = std::move(listed).value();
                // Listed under "." for a file named without a folder: named as the file is.
                if (folder.empty()) {
                    // For a file given as "a.json" the parent path is empty and "." is listed
                    // instead. Cutting both names down to the file name lets backups_of match
                    // "a.json" against what the caller passed.
                    for (showdoc::FoundBackup& backup : backups) {
                        backup.original = backup.original.filename();
                        backup.path = backup.path.filename();
                    }
                }
            }
            // folder is moved into the map here and mustn't be used afterwards; found refers to
            // the stored entry on both paths.
            found = folders_.emplace(std::move(folder), std::move(backups)).first;
        }
        // The cached list covers the whole folder, so it is narrowed to this one file on each
        // call.
        return showdoc::backups_of(found->second, file);
    }

  private:
    std::map<fs::path, std::vector<showdoc::FoundBackup>> folders_;
};

std::string name_of(const fs::path& path) {
    return showdoc::escape_controls(showdoc::path_to_utf8(path.filename()));
}

// The line of one file that was restored, or not.
std::string outcome_line(const fs::path& file, const showdoc::FoundBackup& backup,
                         const showdoc::RestoreOutcome& outcome, bool dry_run) {
    // Only the file name is shown, without its folder, and both it and the error text are escaped
    // for the terminal.
    const std::string name = name_of(file);
    const std::string error = showdoc::escape_controls(outcome.error);
    switch (outcome.result) {
        case showdoc::RestoreResult::Restored:
            if (dry_run)
                return "Would restore: " + name + " from " + name_of(backup.path);
            // An empty kept means there was nothing to preserve because the file didn't exist.
            // Otherwise the line names the new backup, which is what someone needs to undo the
            // restore.
            if (outcome.kept.empty())
                return "Restored: " + name + " from " + name_of(backup.path) +
                       " (the file was missing)";
            return "Restored: " + name + " from " + name_of(backup.path) +
                   " (what it held is kept in " + name_of(outcome.kept) + ")";
        case showdoc::RestoreResult::Unreadable:
            // In a dry run the wording says what would stand in the way; in a real run it says
            // what went wrong.
            return (dry_run ? "Can’t read " : "Error in ") + name + ": " + error;
        case showdoc::RestoreResult::BackupFailed:
            return (dry_run ? "No backup of " + name + " possible: "
                            : "Can’t keep what " + name + " holds, left unchanged: ") +
                   error;
        case showdoc::RestoreResult::WriteFailed:
            return (dry_run ? "Can’t write " : "Error in ") + name + ": " + error;
    }
    // Reached only if result holds none of the values handled above.
    return {};
}

}  // namespace

int restore_command(Args args) {
    std::variant<Arguments, int> parsed = arguments_or_exit("restore", args, kOptions, kHelp);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const Arguments& a = std::get<Arguments>(parsed);
    // Left empty when --stamp isn't given, which below means the newest backup of each file.
    std::optional<showdoc::BackupStamp> stamp;
    if (const std::string* text = a.value("stamp")) {
        stamp = showdoc::parse_backup_stamp(*text);
        // A malformed stamp ends the command here, before a folder is listed or a file touched.
        // Otherwise a typing mistake would look like a run that left no backups.
        if (!stamp)
            return usage_error("restore",
                               "--stamp takes the text after \".bak.\" in a backup's "
                               "name, such as 20261215-101500 or 20261215-101500.2");
    }
    const bool dry_run = a.has("dry-run");

    const OperandFiles operands = operand_files("restore", a);
    const std::vector<fs::path>& files = operands.files;

    catch_interrupts();
    ProgressLine progress = terminal_progress();
    const showdoc::SystemClock clock;
    // Taken once before the loop, so that the backups kept by this restore all start from the same
    // time, however long it takes.
    const std::string now = showdoc::backup_stamp(clock.now());
    FolderBackups folders;
    std::size_t restored = 0;
    std::size_t left_alone = 0;
    std::size_t failed = 0;
    std::size_t unreadable = 0;
    std::size_t done = 0;
    for (const fs::path& file : files) {
        // The flag is looked at only between files, so a file whose restore has begun is finished
        // first.
        if (interrupted().load())
            break;
        const std::vector<showdoc::FoundBackup> backups = folders.of(file);
        std::optional<showdoc::FoundBackup> chosen;
        // The list runs from oldest to newest and the loop doesn't break, so the last match wins.
        // Without --stamp each backup matches and the newest is chosen; with it only backups of
        // that run are considered. The order that FolderBackups::of promises is needed here.
        for (const showdoc::FoundBackup& backup : backups) {
            if (!stamp || backup.stamp == *stamp)
                chosen = backup;  // the last is the newest
        }
        std::string line;
        // Having no matching backup is an ordinary result: it is counted apart from failures and
        // doesn't affect the exit status.
        if (!chosen) {
            line = stamp ? "No backup from " + stamp->text() + ", left alone: " + name_of(file)
                         : "No backup, left alone: " + name_of(file);
            ++left_alone;
        } else {
            // The stamp for the copy of the current content is worked out from the file's existing
            // backups as well as now, since that copy has to become the newest for a repeated
            // restore to undo this one. dry_run is passed down, so both modes go through the same
            // call.
            const showdoc::RestoreOutcome outcome = showdoc::restore_backup(
                file, chosen->path, showdoc::next_backup_stamp(backups, now), dry_run);
            line = outcome_line(file, *chosen, outcome, dry_run);
            if (outcome.result == showdoc::RestoreResult::Restored)
                ++restored;
            else
                ++failed;
            // Unreadable files are counted in failed too; the separate count exists for the exit
            // status of a dry run.
            if (outcome.result == showdoc::RestoreResult::Unreadable)
                ++unreadable;
        }
        // Files left alone count as done as well, so done is the number of files handled whatever
        // their result.
        ++done;
        progress.print_above({line}, done, files.size(), name_of(file));
    }
    progress.clear();

    // Only the break above leaves done short of the total. Stopping after 2 of 5 files prints
    // "after 2 of 5" and adds "not reached 3" to the summary.
    const bool stopped = done < files.size();
    std::string summary = (dry_run ? "would restore " : "restored ") + std::to_string(restored) +
                          ", left alone " + std::to_string(left_alone) + ", failed " +
                          std::to_string(failed);
    if (stopped) {
        print_line("Restore stopped after " + std::to_string(done) + " of " +
                   std::to_string(files.size()) + " files.");
        summary += ", not reached " + std::to_string(files.size() - done);
    }
    print_line(summary);
    // A dry run fails only on unreadable files, a real one on any failure. A Ctrl+C during the
    // last file leaves stopped false, which is why the flag is tested again below.
    const bool any_failed = dry_run ? unreadable > 0 : failed > 0;
    return any_failed || operands.unlisted || stopped || interrupted().load() ? kExitFailed
                                                                              : kExitOk;
}

}  // namespace showtool
