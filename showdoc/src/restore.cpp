#include "showdoc/restore.h"

#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "files_internal.h"
#include "showdoc/workers.h"

namespace showdoc {

namespace {

namespace fs = std::filesystem;

RestoreFileResult file_result(RestoreResult restored) {
    switch (restored) {
        case RestoreResult::Restored:
            return RestoreFileResult::Restored;
        case RestoreResult::Unreadable:
            return RestoreFileResult::Unreadable;
        case RestoreResult::BackupFailed:
            return RestoreFileResult::BackupFailed;
        case RestoreResult::WriteFailed:
            break;
    }
    return RestoreFileResult::WriteFailed;
}

void tally(RestoreReport& report, const RestoreFileOutcome& outcome) {
    switch (outcome.result) {
        case RestoreFileResult::Restored:
            ++report.restored;
            break;
        case RestoreFileResult::Unreadable:
            ++report.unreadable;
            break;
        case RestoreFileResult::BackupFailed:
            ++report.backup_failed;
            break;
        case RestoreFileResult::WriteFailed:
            ++report.write_failed;
            break;
        case RestoreFileResult::OutOfFolder:
        case RestoreFileResult::NoBackup:
        case RestoreFileResult::BackupIsLink:
        case RestoreFileResult::BackupNotAFile:
            ++report.left_alone;
            break;
    }
}

}  // namespace

bool RestoreFileOutcome::left_alone() const {
    switch (result) {
        case RestoreFileResult::Restored:
        case RestoreFileResult::Unreadable:
        case RestoreFileResult::BackupFailed:
        case RestoreFileResult::WriteFailed:
            return false;
        case RestoreFileResult::OutOfFolder:
        case RestoreFileResult::NoBackup:
        case RestoreFileResult::BackupIsLink:
        case RestoreFileResult::BackupNotAFile:
            break;
    }
    return true;
}

Restore::Restore(RestoreRequest request, std::string_view now) : request_(std::move(request)) {
    for (const RestoreTarget& target : request_.files)
        list(target.file.parent_path());
    for (const fs::path& folder : request_.folders)
        list(folder);
    // One stamp for every backup of this restore, newer than every backup in these folders, so
    // that a restore of the files' newest backups undoes this one. Each listing is oldest first:
    // its last backup is its newest.
    std::vector<FoundBackup> newest;
    std::vector<fs::path> folders;
    for (const auto& [folder, listed] : folders_) {
        folders.push_back(folder.empty() ? fs::path(".") : folder);
        if (!listed.all.empty())
            newest.push_back(listed.all.back());
    }
    std::optional<BackupStamp> first = next_backup_stamp(newest, now);
    if (!first)
        first = BackupStamp{std::string(now), 1};
    StampReservation reservation =
        request_.dry_run ? StampReservation(*first) : reserve_stamp(folders, *first);
    keep_as_ = reservation.stamp();
    reservation_ = std::make_shared<const StampReservation>(std::move(reservation));
}

void Restore::list(const fs::path& folder) {
    if (folders_.contains(folder))
        return;
    Result<std::vector<FoundBackup>> listed = list_backups(folder.empty() ? fs::path(".") : folder);
    Listing backups;
    if (listed) {
        backups.all = std::move(listed).value();
        // Listed under "." for a file named without a folder: named as the file is.
        if (folder.empty()) {
            for (FoundBackup& backup : backups.all) {
                backup.original = backup.original.filename();
                backup.path = backup.path.filename();
            }
        }
        backups.by_file = backups_by_file(backups.all);
    }
    folders_.emplace(folder, std::move(backups));
}

const std::vector<FoundBackup>& Restore::backups_in(const fs::path& folder) const {
    static const std::vector<FoundBackup> none;
    const auto found = folders_.find(folder);
    return found == folders_.end() ? none : found->second.all;
}

const std::vector<FoundBackup>& Restore::backups_of(const fs::path& file) const {
    static const std::vector<FoundBackup> none;
    const auto folder = folders_.find(file.parent_path());
    if (folder == folders_.end())
        return none;
    const auto found = folder->second.by_file.find(file);
    return found == folder->second.by_file.end() ? none : found->second;
}

std::set<BackupStamp> Restore::stamps() const {
    std::set<BackupStamp> stamps;
    for (const RestoreTarget& target : request_.files) {
        for (const FoundBackup& backup : backups_of(target.file)) {
            if (backup.is_file)
                stamps.insert(backup.stamp);
        }
    }
    return stamps;
}

RestoreFileOutcome Restore::restore_file(std::size_t index) const {
    const RestoreTarget& target = request_.files.at(index);
    RestoreFileOutcome outcome;
    outcome.index = index;
    outcome.file = target.file;
    outcome.dry_run = request_.dry_run;
    outcome.stamp = request_.stamp;
    if (!target.backup.empty()) {
        const std::optional<FoundBackup> named = parse_backup_name(target.backup);
        outcome.stamp = named ? std::optional(named->stamp) : std::nullopt;
    }
    // A file found in a folder is put back there: a file, nothing (the file is made there), or a
    // symbolic link to a file in the same folder. Found once: the file worked on is the one
    // found here, whatever is put at its name, or a link re-pointed, later.
    FileTarget found;
    bool out_of_folder = false;
    const std::error_code unfound = find_target(target.file, found, target.folder, &out_of_folder);
    if (!target.folder.empty()) {
        if (unfound || out_of_folder) {
            outcome.result = RestoreFileResult::OutOfFolder;
            return outcome;
        }
        step_reached("restore target checked", target.file);
    }

    const FoundBackup* chosen = nullptr;
    for (const FoundBackup& backup : backups_of(target.file)) {
        const bool wanted = !target.backup.empty()
                                ? backup.path == target.backup
                                : !outcome.stamp || backup.stamp == *outcome.stamp;
        if (wanted)
            chosen = &backup;  // oldest first: the last is the newest
    }
    if (chosen == nullptr) {
        outcome.result = RestoreFileResult::NoBackup;
        outcome.backup = target.backup;
        return outcome;
    }
    outcome.backup = chosen->path;
    if (!chosen->is_file) {
        std::error_code ec;
        outcome.result = fs::is_symlink(fs::symlink_status(chosen->path, ec))
                             ? RestoreFileResult::BackupIsLink
                             : RestoreFileResult::BackupNotAFile;
        return outcome;
    }
    if (unfound) {
        outcome.result = RestoreFileResult::Unreadable;
        outcome.failure = unfound_failure(target.file, FailureAction::Read, unfound);
        return outcome;
    }
    RestoreOutcome restored =
        restore_backup(found, chosen->path, keep_as_, request_.dry_run, request_.before_replace);
    outcome.result = file_result(restored.result);
    outcome.failure = std::move(restored.failure);
    outcome.kept = std::move(restored.kept);
    // The backups dialog tells a restore's backups from a run's by this note.
    if (!request_.dry_run && !outcome.kept.empty())
        note_run_kind(outcome.kept, request_.kind);
    return outcome;
}

RestoreReport Restore::run(unsigned workers, const std::atomic<bool>& stop,
                           const RestoreObserver& on_file) const {
    RestoreReport report;
    report.dry_run = request_.dry_run;
    report.keep_as = keep_as_;
    report.total = request_.files.size();

    const OrderedBatch batch = for_each_in_order<RestoreFileOutcome>(
        workers, report.total, [&stop] { return !stop.load(); },
        [&](std::size_t index) {
            try {
                return restore_file(index);
            } catch (...) {
                // Out of memory before restore_backup took over: the file is as it was.
                RestoreFileOutcome outcome;
                outcome.index = index;
                outcome.file = request_.files[index].file;
                outcome.dry_run = request_.dry_run;
                outcome.result = RestoreFileResult::Unreadable;
                outcome.failure = out_of_memory_failure();
                return outcome;
            }
        },
        [&](RestoreFileOutcome&& outcome) {
            tally(report, outcome);
            if (on_file)
                on_file(outcome);
        });
    report.ended(batch);
    return report;
}

}  // namespace showdoc
