#include "showdoc/restore.h"

#include <algorithm>
#include <exception>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "files_internal.h"
#include "showdoc/files.h"
#include "showdoc/workers.h"

namespace showdoc {

namespace {

namespace fs = std::filesystem;

// The stamp for a restore's backups among the folders as listed: one that sorts after every
// backup there (next_backup_stamp), or now where none does.
BackupStamp after_every_backup(const std::vector<FolderListing>& listings, std::string_view now) {
    std::vector<FoundBackup> newest;
    for (const FolderListing& listing : listings) {
        if (!listing.entries)
            continue;
        // Oldest first: the last is the newest.
        std::vector<FoundBackup> backups = backups_among(*listing.entries);
        if (!backups.empty())
            newest.push_back(std::move(backups.back()));
    }
    return next_backup_stamp(newest, now).value_or(BackupStamp{std::string(now), 1});
}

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

void tally(BatchReport& report, const RestoreFileOutcome& outcome) {
    switch (outcome.result) {
        case RestoreFileResult::Restored:
            ++report.written;
            break;
        case RestoreFileResult::Unreadable:
            ++report.unreadable;
            break;
        case RestoreFileResult::BackupFailed:
            ++report.backup_failed;
            break;
        case RestoreFileResult::WriteFailed:
            // Counted as a run counts it: restore_backup tells a change by another program by its
            // failure alone.
            if (changed_meanwhile(outcome.failure))
                ++report.changed_meanwhile;
            else
                ++report.write_failed;
            break;
        case RestoreFileResult::OutOfFolder:
        case RestoreFileResult::NoBackup:
        case RestoreFileResult::BackupIsLink:
        case RestoreFileResult::BackupNotAFile:
            ++report.skipped;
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
    // Each folder once, as the files name it ("" for a file named without one, listed as ".").
    std::vector<fs::path> named;
    const auto add = [&named](const fs::path& folder) {
        if (std::find(named.begin(), named.end(), folder) == named.end())
            named.push_back(folder);
    };
    for (const RestoreTarget& target : request_.files)
        add(target.file.parent_path());
    for (const fs::path& folder : request_.folders)
        add(folder);
    std::vector<fs::path> folders;
    folders.reserve(named.size());
    for (const fs::path& folder : named)
        folders.push_back(folder.empty() ? fs::path(".") : folder);

    // One stamp for every backup of this restore, newer than every backup in these folders, so
    // that a restore of the files' newest backups undoes this one.
    StampReservation reservation;
    std::vector<FolderListing> dry_listings;
    const std::vector<FolderListing>* listings = &dry_listings;
    if (request_.dry_run) {
        for (const fs::path& folder : std::set<fs::path>(folders.begin(), folders.end()))
            dry_listings.push_back({folder, list_folder(folder)});
        reservation = StampReservation(after_every_backup(dry_listings, now));
    } else {
        // Now is later than every backup there, but in the second of another run or after a
        // clock set back: the folders are listed once now is held, and once more for a later
        // stamp only where one is needed.
        reservation = reserve_stamp(folders, BackupStamp{std::string(now), 1});
        BackupStamp later = after_every_backup(reservation.listings(), now);
        if (reservation.stamp() < later)
            reservation = reserve_stamp(folders, std::move(later));
        listings = &reservation.listings();
    }
    for (const fs::path& folder : named)
        index(folder, *listings);
    keep_as_ = reservation.stamp();
    reservation_ = std::make_shared<const StampReservation>(std::move(reservation));

    if (request_.newest_run && !request_.stamp) {
        // Never a run still going: its files are part changed, part not yet backed up.
        const std::set<BackupStamp> there = stamps();
        for (auto stamp = there.rbegin(); stamp != there.rend() && !request_.stamp; ++stamp) {
            const bool going = std::any_of(folders_.begin(), folders_.end(), [&](const auto& f) {
                return stamp_reserved(f.first, *stamp);
            });
            if (going)
                in_progress_.push_back(*stamp);
            else
                request_.stamp = *stamp;
        }
    }
}

void Restore::index(const fs::path& folder, const std::vector<FolderListing>& listings) {
    const fs::path listed_as = folder.empty() ? fs::path(".") : folder;
    const auto found =
        std::find_if(listings.begin(), listings.end(),
                     [&](const FolderListing& listing) { return listing.folder == listed_as; });
    // Not listed where no stamp could be held at all: listed here.
    Result<std::vector<FolderEntry>> entries =
        found != listings.end() ? found->entries : list_folder(listed_as);
    Listing backups;
    if (entries) {
        backups.all = backups_among(*entries);
        // Listed under "." for a file named without a folder: named as the file is.
        if (folder.empty()) {
            for (FoundBackup& backup : backups.all) {
                backup.original = backup.original.filename();
                backup.path = backup.path.filename();
            }
        }
        backups.by_file = backups_by_file(backups.all);
        backups.entries = std::move(entries).value();
    }
    folders_.emplace(folder, std::move(backups));
}

const std::vector<FoundBackup>& Restore::backups_in(const fs::path& folder) const {
    // One lasting empty vector, so that a folder that was never listed can still return a valid
    // reference.
    static const std::vector<FoundBackup> none;
    const auto found = folders_.find(folder);
    return found == folders_.end() ? none : found->second.all;
}

const std::vector<FolderEntry>* Restore::entries_in(const fs::path& folder) const {
    const auto found = folders_.find(folder);
    if (found == folders_.end() || !found->second.entries)
        return nullptr;
    return &*found->second.entries;
}

const std::vector<FoundBackup>& Restore::backups_of(const fs::path& file) const {
    static const std::vector<FoundBackup> none;
    const auto folder = folders_.find(file.parent_path());
    if (folder == folders_.end())
        return none;
    const auto found = folder->second.by_file.find(file);
    return found == folder->second.by_file.end() ? none : found->second;
}

// The set gives each stamp once, in order: two files backed up under the same stamp add one entry.
// Links and other non-files are left out, as restore_file won't restore from them.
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
    // The newest run asked for, and every run there still going: nothing to put back.
    if (request_.newest_run && !request_.stamp && !in_progress_.empty() && target.backup.empty())
        return outcome;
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
    return outcome;
}

BatchReport Restore::run(unsigned workers, const std::atomic<bool>& stop,
                         const RestoreObserver& on_file) const {
    BatchReport report;
    report.dry_run = request_.dry_run;
    report.stamp = keep_as_;
    report.total = request_.files.size();

    // The backups dialog tells a restore's backups from a run's by this note.
    RunKindNotes notes(request_.kind);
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
            if (!request_.dry_run)
                notes.backup_made(outcome.kept);
            tally(report, outcome);
            if (on_file)
                on_file(outcome);
        });
    report.ended(batch);
    return report;
}

}  // namespace showdoc
