// The restores of blockcaster's window and of showtool restore, in the terms of the one restore
// (showdoc/restore.h): undoing a run, putting back one of the runs whose backups lie in a folder,
// and putting back the files a list of targets names, with the backups of shows that are gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "blockcaster/core/engine.h"
#include "showdoc/backups.h"
#include "showdoc/restore.h"
#include "showdoc/result.h"
#include "showdoc/targets.h"

namespace blockcaster {

// What undoing a run over the files of folder puts back: each file the run changed, from the
// backup the run made of it (RunResult::backed_up), as a file found in folder (a link there to a
// file outside it is left alone).
showdoc::RestoreRequest undo_run_request(const RunResult& run, const std::filesystem::path& folder);

// The backups of a folder's runs, as the window's "Backups…", showtool restore and showtool backups
// take them: the backups of the shows a run over the folder is handed (showdoc::list_target_files),
// and the backups of shows that are missing ("*.json" names with nothing at them), which are
// counted and put back only where the show is named. Backups of anything else (notes.txt.bak.STAMP,
// a show name that is a folder) are no part of the folder's runs.
struct FolderBackups {
    std::vector<showdoc::FoundBackup> shows;
    std::vector<showdoc::FoundBackup> missing;
};

// Sorts the backups among the entries of one listing of a folder (showdoc::list_folder, or a
// restore's listing of it: Restore::entries_in), oldest first as showdoc::list_backups gives
// them; its shows and the names with nothing at them are told by the same listing.
FolderBackups folder_backups(const std::vector<showdoc::FolderEntry>& entries);

// The runs of a folder, newest first: showdoc::backup_runs of all its backups that are files, the
// shows of each run in files and its missing shows in missing; a run of missing shows alone is
// listed too.
std::vector<showdoc::BackupRun> folder_runs(const FolderBackups& backups);

// A folder's runs (folder_runs) with what each was and the size of its backups
// (showdoc::run_summaries of the same backups), in the same order.
struct FolderRuns {
    std::vector<showdoc::BackupRun> runs;
    std::vector<showdoc::RunSummary> summaries;
};

// The runs of folder as the window's "Backups…" (PropagationSession::backup_runs) and showtool
// backups list them: the folder listed once, its backups sorted (folder_backups) and summed
// (showdoc::run_summaries). Fails with the system's reason when the folder can't be listed.
showdoc::Result<FolderRuns> folder_backup_runs(const std::filesystem::path& folder);

// The runs chosen among a folder's (rows of FolderRuns, in the order given; rows outside the list
// are left out, a row given twice counts once), and what their backups hold together: the
// summaries' files and bytes.
struct ChosenRuns {
    std::vector<int> rows;
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
};
ChosenRuns chosen_runs(const FolderRuns& runs, const std::vector<int>& rows);

// What deleting the backups of chosen runs did (delete_runs).
struct DeletedRuns {
    std::vector<int> deleted;  // the rows of the runs that lost backups, in the order given
    // Why backups stayed, in the same order: a folder that could not be listed, each backup that
    // could not be removed.
    std::vector<showdoc::Failure> failures;
};

// Deletes the backups of the chosen runs of folder (chosen_runs), one run after another: the
// backups runs listed of each (showdoc::delete_listed_run_backups: those backups and the run's
// note, nothing else; a backup the run made after the listing stays, and so does every backup of
// a run that another of our programs is still making, each told as a failure). A run that fails
// leaves the others to go on.
DeletedRuns delete_runs(const std::filesystem::path& folder, const FolderRuns& runs,
                        const std::vector<int>& rows);

// What restoring one of the runs of folder (folder_runs) puts back: every show it backed up that
// is there (BackupRun::files), from its backup with the run's stamp, as a file found in folder.
// Its missing shows are not brought back.
showdoc::RestoreRequest restore_run_request(const std::filesystem::path& folder,
                                            const showdoc::BackupRun& run);

// What restoring a list of targets puts back: the files it names (showdoc::expand_targets: files,
// each as found in its folder or named itself), from their backups with stamp (each file's newest
// without one); the targets that are folders are listed too, for the backups of shows that are
// gone (missing_shows).
showdoc::RestoreRequest targets_restore_request(const std::vector<showdoc::TargetFile>& files,
                                                const std::vector<std::filesystem::path>& targets,
                                                const std::optional<showdoc::BackupStamp>& stamp,
                                                bool dry_run);

// The backups in the request's folders whose show is missing (FolderBackups::missing) and that
// weren't named themselves among files. A restore leaves them alone; naming the file brings it
// back.
struct MissingShows {
    std::size_t backups = 0;  // those with the restore's stamp; every one without a stamp
    std::set<showdoc::BackupStamp> stamps;  // of every one of them
};
MissingShows missing_shows(const showdoc::Restore& restore,
                           const std::vector<showdoc::TargetFile>& files);

}  // namespace blockcaster
