// showtool restore: puts back the files of a run from its backups, keeping what they hold as new
// backups, so that a restore can itself be undone.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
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

constexpr Option kOptions[] = {
    {"stamp", "STAMP", "the run whose backups to put back", kOptional},
    {"dry-run", {}, "only check what the restore would do; nothing is written", kOptional},
};

constexpr Operand kOperands[] = {
    {"TARGET",
     "a show file, or a folder, which stands for its *.json files (the backups\n"
     "in a folder whose show is gone are counted; name the file to bring it back)",
     kRepeated},
};

struct RestoreOptions {
    std::optional<showdoc::BackupStamp> stamp;  // nothing: each file's newest backup
    bool dry_run = false;
    std::vector<std::string> targets;
};

showdoc::Result<RestoreOptions> read_options(const Arguments& a) {
    RestoreOptions o;
    if (const std::string* text = a.value("stamp")) {
        o.stamp = showdoc::parse_backup_stamp(*text);
        if (!o.stamp)
            return showdoc::make_failure(
                "--stamp takes the text after \".bak.\" in a backup's name, such as "
                "20261215-101500 or 20261215-101500.2");
    }
    o.dry_run = a.has("dry-run");
    o.targets = a.operands;
    return o;
}

// The backups of each folder, listed once and indexed by the file they copy.
class FolderBackups {
  public:
    // Everything at a backup's name in the file's folder, and the backups of the file.
    const std::vector<showdoc::FoundBackup>& all_in(const fs::path& folder) {
        return listing(folder).all;
    }
    // The backups of file, oldest first; none when its folder can't be listed.
    const std::vector<showdoc::FoundBackup>& of(const fs::path& file) {
        static const std::vector<showdoc::FoundBackup> none;
        const Listing& listed = listing(file.parent_path());
        const auto found = listed.by_file.find(file);
        return found == listed.by_file.end() ? none : found->second;
    }
    // Every backup of every folder listed so far.
    std::vector<showdoc::FoundBackup> everything() const {
        std::vector<showdoc::FoundBackup> backups;
        for (const auto& [folder, listed] : folders_)
            backups.insert(backups.end(), listed.all.begin(), listed.all.end());
        return backups;
    }

  private:
    struct Listing {
        std::vector<showdoc::FoundBackup> all;
        showdoc::BackupsByFile by_file;
    };

    const Listing& listing(const fs::path& folder) {
        auto found = folders_.find(folder);
        if (found != folders_.end())
            return found->second;
        showdoc::Result<std::vector<showdoc::FoundBackup>> listed =
            showdoc::list_backups(folder.empty() ? fs::path(".") : folder);
        Listing backups;
        if (listed) {
            backups.all = std::move(listed).value();
            // Listed under "." for a file named without a folder: named as the file is.
            if (folder.empty()) {
                for (showdoc::FoundBackup& backup : backups.all) {
                    backup.original = backup.original.filename();
                    backup.path = backup.path.filename();
                }
            }
            backups.by_file = showdoc::backups_by_file(backups.all);
        }
        return folders_.emplace(folder, std::move(backups)).first->second;
    }

    std::map<fs::path, Listing> folders_;
};

std::string name_of(const fs::path& path) {
    return showdoc::escape_controls(showdoc::path_to_utf8(path.filename()));
}

// Whether a show listed from folder is restored there: a file, or a symbolic link to a file in
// the same folder. A link out of it could make the restore write anywhere a planted link leads.
bool stays_in_folder(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec)) && !ec)
        return true;
    const fs::path target = fs::canonical(file, ec);
    if (ec)
        return false;
    const fs::path home = fs::canonical(folder, ec);
    return !ec && target.parent_path() == home;
}

// The line of one file that was restored, or not.
std::string outcome_line(const fs::path& file, const showdoc::FoundBackup& backup,
                         const showdoc::RestoreOutcome& outcome, bool dry_run) {
    const std::string name = name_of(file);
    const std::string error = showdoc::escape_controls(outcome.failure.description);
    switch (outcome.result) {
        case showdoc::RestoreResult::Restored:
            if (dry_run)
                return "Would restore: " + name + " from " + name_of(backup.path);
            if (outcome.kept.empty())
                return "Restored: " + name + " from " + name_of(backup.path) +
                       " (the file was missing)";
            return "Restored: " + name + " from " + name_of(backup.path) +
                   " (what it held is kept in " + name_of(outcome.kept) + ")";
        case showdoc::RestoreResult::Unreadable:
            return (dry_run ? "Can’t read " : "Error in ") + name + ": " + error;
        case showdoc::RestoreResult::BackupFailed:
            if (dry_run)
                return "No backup of " + name + " possible: " + error;
            return "Can’t keep what " + name +
                   " holds as a backup; the file is left unchanged: " + error;
        case showdoc::RestoreResult::WriteFailed:
            return (dry_run ? "Can’t write " : "Error in ") + name + ": " + error;
    }
    return {};
}

// The message of a --stamp that matches no backup of the targets, naming the newest stamps there.
std::string no_such_stamp(const showdoc::BackupStamp& stamp,
                          const std::set<showdoc::BackupStamp>& there) {
    std::string message = "no backup from " + stamp.text() + " among the targets' backups";
    if (there.empty())
        return message + "; they have none";
    message += "; the newest there are from ";
    std::size_t named = 0;
    for (auto it = there.rbegin(); it != there.rend() && named < 5; ++it, ++named)
        message += (named > 0 ? ", " : "") + it->text();
    return message;
}

int run(const RestoreOptions& o) {
    const std::optional<showdoc::BackupStamp>& stamp = o.stamp;
    const bool dry_run = o.dry_run;
    const auto matches = [&stamp](const showdoc::FoundBackup& backup) {
        return !stamp || backup.stamp == *stamp;
    };

    const OperandFiles operands = operand_files("restore", o.targets);
    const std::vector<blockcaster::TargetFile>& targets = operands.files;
    FolderBackups folders;
    // The stamps of the backups that could be put back, to tell a --stamp that matches none.
    std::set<showdoc::BackupStamp> stamps;
    for (const blockcaster::TargetFile& target : targets) {
        for (const showdoc::FoundBackup& backup : folders.of(target.path)) {
            if (backup.is_file)
                stamps.insert(backup.stamp);
        }
    }
    // Backups in a folder operand whose show is gone: counted, and restored only when named.
    std::set<fs::path> listed;
    for (const blockcaster::TargetFile& target : targets)
        listed.insert(target.path);
    std::vector<const showdoc::FoundBackup*> gone;
    for (const std::string& operand : o.targets) {
        const fs::path folder = showdoc::path_from_utf8(operand);
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            continue;
        for (const showdoc::FoundBackup& backup : folders.all_in(folder)) {
            if (backup.is_file && !listed.contains(backup.original) &&
                blockcaster::is_target_name(backup.original) &&
                !fs::exists(fs::symlink_status(backup.original, ec)))
                gone.push_back(&backup);
        }
    }
    std::size_t orphans = 0;
    if (!gone.empty()) {
        // A show named as a file is restored, also when it is gone.
        std::set<fs::path::string_type> named;
        for (const blockcaster::TargetFile& target : targets)
            named.insert(blockcaster::file_identity(target.path));
        for (const showdoc::FoundBackup* backup : gone) {
            if (named.contains(blockcaster::file_identity(backup->original)))
                continue;
            stamps.insert(backup->stamp);
            if (matches(*backup))
                ++orphans;
        }
    }
    if (stamp && !stamps.contains(*stamp)) {
        error_line("showtool restore: " + no_such_stamp(*stamp, stamps));
        return kExitFailed;
    }

    catch_interrupts();
    ProgressLine progress = terminal_progress();
    const showdoc::SystemClock clock;
    // One stamp for every backup of this restore, newer than every backup in these folders, so
    // that the next restore of the files' newest backups undoes this one.
    const std::optional<showdoc::BackupStamp> keep_as =
        showdoc::next_backup_stamp(folders.everything(), showdoc::backup_stamp(clock.now()));
    if (!keep_as) {
        error_line("showtool restore: no stamp sorts after the newest backup in these folders");
        return kExitFailed;
    }
    std::size_t restored = 0;
    std::size_t left_alone = 0;
    std::size_t failed = 0;
    std::size_t unreadable = 0;
    std::size_t done = 0;
    for (const blockcaster::TargetFile& target : targets) {
        if (interrupted().load())
            break;
        const fs::path& file = target.path;
        const std::vector<showdoc::FoundBackup>& backups = folders.of(file);
        const showdoc::FoundBackup* chosen = nullptr;
        for (const showdoc::FoundBackup& backup : backups) {
            if (matches(backup))
                chosen = &backup;  // the last is the newest
        }
        std::string line;
        if (!target.folder.empty() && !stays_in_folder(file, target.folder)) {
            line = "Left alone: " + name_of(file) + " is a link to a file outside its folder";
            ++left_alone;
        } else if (chosen == nullptr) {
            line = stamp ? "No backup from " + stamp->text() + ", left alone: " + name_of(file)
                         : "No backup, left alone: " + name_of(file);
            ++left_alone;
        } else if (!chosen->is_file) {
            std::error_code ec;
            const bool link = fs::is_symlink(fs::symlink_status(chosen->path, ec));
            line = "Left alone: " + name_of(file) + " (its backup " + name_of(chosen->path) +
                   (link ? " is a symbolic link, not a file)" : " is not a regular file)");
            ++left_alone;
        } else {
            const showdoc::RestoreOutcome outcome =
                showdoc::restore_backup(file, chosen->path, *keep_as, dry_run);
            line = outcome_line(file, *chosen, outcome, dry_run);
            if (outcome.result == showdoc::RestoreResult::Restored)
                ++restored;
            else
                ++failed;
            if (outcome.result == showdoc::RestoreResult::Unreadable)
                ++unreadable;
        }
        ++done;
        progress.print_above({line}, done, targets.size(), name_of(file));
    }
    progress.clear();

    const bool stopped = done < targets.size();
    if (orphans > 0)
        print_line("backups left alone because their show is missing: " + std::to_string(orphans) +
                   " (name the file to bring it back)");
    std::string summary = (dry_run ? "would restore " : "restored ") + std::to_string(restored) +
                          ", left alone " + std::to_string(left_alone) + ", failed " +
                          std::to_string(failed);
    if (stopped) {
        print_line("Restore stopped after " + std::to_string(done) + " of " +
                   std::to_string(targets.size()) + " files.");
        summary += ", not started " + std::to_string(targets.size() - done);
    }
    print_line(summary);
    const bool any_failed = dry_run ? unreadable > 0 : failed > 0;
    return any_failed || operands.unlisted || stopped || interrupted().load() ? kExitFailed
                                                                              : kExitOk;
}

}  // namespace

const Command kRestoreCommand = {
    "restore",
    "put back the files of a run from its backups",
    kOptions,
    kOperands,
    "Puts back each target file's backup (FILE.bak.STAMP beside it): the one of the run STAMP,\n"
    "such as 20261215-101500 or 20261215-101500.2 (see 'showtool backups FOLDER'), by default\n"
    "the file's newest. What the file holds is first kept as a new backup, which becomes the\n"
    "file's newest, so that running the same restore again undoes it. Files without such a\n"
    "backup are named and left alone, as are backups that are links or not regular files, and\n"
    "shows of a folder that are links to files outside it.",
    "Prints one line per file, then 'restored N, left alone N, failed N' (and ', not started N'\n"
    "after a stop). Ctrl+C stops after the file in progress. Exit status: 0 when every file\n"
    "was handled, 1 when --stamp matches no backup of the targets, when a file or its backup\n"
    "could not be read, backed up or written (in a dry run: read) or the restore was stopped,\n"
    "2 for a usage error.",
};

int restore_command(Args args) {
    return run_command(kRestoreCommand, args, read_options, run);
}

}  // namespace showtool
