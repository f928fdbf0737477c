/*
 * Sorts the backups in a folder into runs, deletes chosen runs and builds the requests that
 * restore them. A folder's listing goes through folder_backups, which parts backups of present
 * shows from those of missing ones; folder_runs then groups both by stamp. Rows index the runs and
 * summaries that folder_backup_runs returns together, so chosen_runs and delete_runs need the same
 * FolderRuns the rows were picked from. Restore requests are merely built here, while delete_runs
 * changes the disk itself.
 */
#include "blockcaster/core/undo.h"

#include <algorithm>
#include <set>

#include "showdoc/targets.h"

namespace blockcaster {

showdoc::RestoreRequest undo_run_request(const RunResult& run,
                                         const std::filesystem::path& folder) {
    showdoc::RestoreRequest request;
    request.kind = showdoc::RunKind::Undo;
    request.files.reserve(run.backed_up.size());
    // Each file names its own backup and the request gets no stamp, so an undo is tied to exactly
    // the backups this run made.
    for (const BackedUpFile& changed : run.backed_up)
        request.files.push_back({changed.file, folder, changed.backup});
    return request;
}

FolderBackups folder_backups(const std::vector<showdoc::FolderEntry>& entries) {
    const std::vector<std::filesystem::path> listed = showdoc::target_files_among(entries);
    const std::set<std::filesystem::path> shows(listed.begin(), listed.end());
    // Anything at a name, whatever it is (a folder, a link that leads nowhere), is no missing show.
    std::set<std::filesystem::path> there;
    for (const showdoc::FolderEntry& entry : entries)
        there.insert(entry.path);
    FolderBackups sorted;
    for (showdoc::FoundBackup& backup : showdoc::backups_among(entries)) {
        // With a.json and notes.txt in the folder, a backup of a.json goes to shows and one of an
        // absent evil.json to missing. One of notes.txt goes to neither, since that is no show's
        // name.
        if (shows.contains(backup.original))
            sorted.shows.push_back(std::move(backup));
        else if (showdoc::is_target_name(backup.original.filename()) &&
                 !there.contains(backup.original))
            sorted.missing.push_back(std::move(backup));
    }
    return sorted;
}

namespace {

// The backups of a folder's runs: those of its shows, then those of missing shows.
std::vector<showdoc::FoundBackup> runs_backups(const FolderBackups& backups) {
    // Runs and summaries are both made from this one list, so that they cover the same backups.
    std::vector<showdoc::FoundBackup> all = backups.shows;
    all.insert(all.end(), backups.missing.begin(), backups.missing.end());
    return all;
}

}  // namespace

showdoc::Result<FolderRuns> folder_backup_runs(const std::filesystem::path& folder) {
    const showdoc::Result<std::vector<showdoc::FolderEntry>> listed = showdoc::list_folder(folder);
    // The failure is passed on, so that an unreadable folder isn't taken for one without backups.
    if (!listed)
        return listed.failure();
    const FolderBackups backups = folder_backups(*listed);
    return FolderRuns{folder_runs(backups), showdoc::run_summaries(folder, runs_backups(backups))};
}

ChosenRuns chosen_runs(const FolderRuns& runs, const std::vector<int>& rows) {
    ChosenRuns chosen;
    for (const int row : rows) {
        // Rows outside the list and repeats are skipped, so each run counts once in the totals.
        // With three runs, {-1, 3, 1, 99} leaves {1}, and {0, 0} leaves {0}. The order chosen is
        // kept.
        if (row < 0 || static_cast<std::size_t>(row) >= runs.summaries.size() ||
            std::find(chosen.rows.begin(), chosen.rows.end(), row) != chosen.rows.end())
            continue;
        const showdoc::RunSummary& summary = runs.summaries[static_cast<std::size_t>(row)];
        chosen.rows.push_back(row);
        chosen.files += summary.files;
        chosen.bytes += summary.bytes;
    }
    return chosen;
}

DeletedRuns delete_runs(const std::filesystem::path& folder, const FolderRuns& runs,
                        const std::vector<int>& rows) {
    DeletedRuns result;
    for (const int row : chosen_runs(runs, rows).rows) {
        // The backups listed, those the question counted: none made since.
        const showdoc::BackupRun& run = runs.runs.at(static_cast<std::size_t>(row));
        // The paths are rebuilt from the originals and the stamp without looking at the folder
        // again. Backups of missing shows belong to the run and go too.
        std::vector<std::filesystem::path> listed;
        for (const auto* shows : {&run.files, &run.missing}) {
            for (const std::filesystem::path& file : *shows)
                listed.push_back(showdoc::backup_path(file, run.stamp.text()));
        }
        const showdoc::Result<showdoc::DeletedBackups> deleted =
            showdoc::delete_listed_run_backups(folder, run.stamp, listed);
        // A run that fails as a whole adds one failure, and the remaining runs are still tried.
        if (!deleted) {
            result.failures.push_back(deleted.failure());
            continue;
        }
        // Zero deleted means the backups were already gone, which is neither a deletion nor a
        // failure. A run that lost some backups and kept others appears in both lists.
        if (deleted->deleted > 0)
            result.deleted.push_back(row);
        for (const auto& [file, failure] : deleted->failed)
            result.failures.push_back(failure);
    }
    return result;
}

std::vector<showdoc::BackupRun> folder_runs(const FolderBackups& backups) {
    const std::vector<showdoc::FoundBackup> all = runs_backups(backups);
    std::set<std::filesystem::path> missing;
    for (const showdoc::FoundBackup& backup : backups.missing)
        missing.insert(backup.original);
    // This grouping doesn't tell missing shows from present ones, so each run is split afterwards.
    std::vector<showdoc::BackupRun> runs = showdoc::backup_runs(all);
    for (showdoc::BackupRun& run : runs) {
        const auto gone = std::stable_partition(
            run.files.begin(), run.files.end(),
            [&](const std::filesystem::path& file) { return !missing.contains(file); });
        // Copy the tail before erasing it, as the erase invalidates these iterators. Files a.json
        // and evil.json, the latter missing, become files {a.json} and missing {evil.json}; the
        // stable partition keeps the order within both.
        run.missing.assign(gone, run.files.end());
        run.files.erase(gone, run.files.end());
    }
    return runs;
}

showdoc::RestoreRequest restore_run_request(const std::filesystem::path& folder,
                                            const showdoc::BackupRun& run) {
    showdoc::RestoreRequest request;
    request.stamp = run.stamp;
    request.files.reserve(run.files.size());
    // Missing shows are left out, so restoring a run doesn't bring them back. The backup path
    // stays empty, and the stamp tells which backup is meant.
    for (const std::filesystem::path& file : run.files)
        request.files.push_back({file, folder, {}});
    return request;
}

showdoc::RestoreRequest targets_restore_request(const std::vector<showdoc::TargetFile>& files,
                                                const std::vector<std::filesystem::path>& targets,
                                                const std::optional<showdoc::BackupStamp>& stamp,
                                                bool dry_run) {
    showdoc::RestoreRequest request;
    for (const showdoc::TargetFile& target : files)
        request.files.push_back({target.path, target.folder, {}});
    // Targets that are folders are handed over as well, because missing_shows later reads their
    // listings from the restore.
    for (const std::filesystem::path& target : targets) {
        if (showdoc::is_target_folder(target))
            request.folders.push_back(target);
    }
    request.stamp = stamp;
    request.dry_run = dry_run;
    return request;
}

MissingShows missing_shows(const showdoc::Restore& restore,
                           const std::vector<showdoc::TargetFile>& files) {
    namespace fs = std::filesystem;
    const std::optional<showdoc::BackupStamp>& stamp = restore.request().stamp;
    std::set<fs::path> listed;
    std::set<fs::path::string_type> named;
    for (const showdoc::TargetFile& target : files) {
        listed.insert(target.path);
        // An empty folder marks a file not reached through a folder target. Its path may be
        // spelled differently from the listing's, so it is compared by identity.
        if (target.folder.empty())
            named.insert(showdoc::file_identity(target.path));
    }
    MissingShows missing;
    for (const fs::path& folder : restore.request().folders) {
        const std::vector<showdoc::FolderEntry>* entries = restore.entries_in(folder);
        if (entries == nullptr)
            continue;  // the folder's listing failed: named among the restore's failures
        for (const showdoc::FoundBackup& backup : folder_backups(*entries).missing) {
            if (!backup.is_file || listed.contains(backup.original) ||
                named.contains(showdoc::file_identity(backup.original)))
                continue;
            // Stamps are gathered before the filter, so they include those not asked for. The
            // count takes just the requested stamp or, without one, every backup: a missing show
            // with two backups adds 2.
            missing.stamps.insert(backup.stamp);
            if (!stamp || backup.stamp == *stamp)
                ++missing.backups;
        }
    }
    return missing;
}

}  // namespace blockcaster
