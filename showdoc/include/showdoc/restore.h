// Putting files back from their backups: which backup each file gets, which files are left alone
// and why, the one stamp of the restore's own backups, and what became of every file. showtool
// restore, blockcaster's undo of a run and its restore of a folder's run, and showsplicer's undo
// of a save all restore through it; each file is put back by restore_backup (backups.h), so that
// a restore is itself undone the same way.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "showdoc/backups.h"
#include "showdoc/batch_report.h"
#include "showdoc/result.h"
#include "showdoc/workers.h"

namespace showdoc {

// A file to put back.
struct RestoreTarget {
    std::filesystem::path file;
    // The folder it was found in (a show of a folder, a file a run changed there); empty when it
    // is named itself. A file found in a folder is put back only when it is a file of that folder
    // or a symbolic link to one: a link out of the folder could make the restore write wherever a
    // planted link leads. A file named itself may be a link to anywhere.
    std::filesystem::path folder;
    // The backup to put back (beside the file, as backup_path names it); empty: the request's
    // stamp chooses.
    std::filesystem::path backup;

    friend bool operator==(const RestoreTarget&, const RestoreTarget&) = default;
};

struct RestoreRequest {
    std::vector<RestoreTarget> files;  // in the order they are put back and reported
    // The run whose backups are put back; nothing: each file's newest backup. A target that
    // names its backup gets that one.
    std::optional<BackupStamp> stamp;
    // Without a stamp: the restore takes the newest stamp among the files' backups that can be
    // put back (Restore::stamps) as its stamp, so that it puts back that one run and never an
    // older run's backup of a file the run left alone. A stamp that another of our programs holds
    // reserved right now in one of the listed folders (stamp_reserved: a run still making its
    // backups, whose files are part changed and part not yet) is passed over for the next newest
    // (Restore::runs_in_progress). Where there is none, the stamp stays unset; where every one is
    // still being made, it stays unset too and each file without a backup named is left alone
    // (NoBackup).
    bool newest_run = false;
    // Folders besides the files' own whose backups are listed as well (backups_in): a folder
    // whose shows are gone, for instance.
    std::vector<std::filesystem::path> folders;
    bool dry_run = false;  // the same reads and checks; nothing created or changed
    // What the restore is, noted beside its own backups (note_run_kind): the undo of a run or a
    // save, or a restore of a chosen run.
    RunKind kind = RunKind::Restore;
    // Called with a file right before it is replaced (dry run: before its checks); tests change
    // the file there, as another program would.
    std::function<void(const std::filesystem::path&)> before_replace;
};

// What became of one file.
enum class RestoreFileResult {
    // As restore_backup tells (RestoreResult).
    Restored,
    Unreadable,
    BackupFailed,
    WriteFailed,
    // Left alone, nothing tried:
    OutOfFolder,     // a link, found in a folder, to a file outside it
    NoBackup,        // no backup of the file from the stamp (without one: none at all; for
                     // the newest run: none of a run that isn't still being made), or the
                     // backup the target names is gone
    BackupIsLink,    // the backup chosen is a symbolic link: never read
    BackupNotAFile,  // the backup chosen is something else that is no regular file
};

struct RestoreFileOutcome {
    std::size_t index = 0;  // the file's place in the request, from 0
    std::filesystem::path file;
    RestoreFileResult result = RestoreFileResult::NoBackup;
    bool dry_run = false;
    // The stamp of the backup looked for: the request's, or that of the backup the target names;
    // nothing when the file's newest was looked for.
    std::optional<BackupStamp> stamp;
    // The backup chosen; for NoBackup the one the target names, which is gone; else empty when
    // there was none.
    std::filesystem::path backup;
    // The backup that keeps what the file held before (RestoreOutcome::kept).
    std::filesystem::path kept;
    // What went wrong for Unreadable, BackupFailed and WriteFailed: a description that is never
    // empty, and the system's error code where one caused it.
    Failure failure;

    bool left_alone() const;
};

// Receives each file's outcome in list order, on the restore's workers, never two calls at a
// time.
using RestoreObserver = std::function<void(const RestoreFileOutcome&)>;

// One restore. Made once, before anything is put back; then restore_file or run does the work.
class Restore {
  public:
    // Takes the restore's one stamp for the backups it keeps: now ("YYYYMMDD-HHMMSS"), or later
    // than every backup in the folders of the files and request.folders where one is newer
    // (next_backup_stamp), or the next one after it that no other run, save or restore of ours
    // holds. It is reserved in those folders for as long as the restore (or a copy of it) lives
    // (reserve_stamp; not for a dry run, which creates nothing). Where no stamp sorts after the
    // newest backup (one named for the last second of the year 9999), the stamp is now, or the
    // next one after it that no backup carries: a planted name never stops a restore. Each folder
    // is listed once for the stamp and the backups alike (the reservation's listing; listed
    // again only where now turned out to be taken or older than a backup there), and its
    // backups are indexed by the file they copy. A folder that can't be listed counts as
    // holding no backup. Then request.newest_run takes its stamp.
    Restore(RestoreRequest request, std::string_view now);

    const RestoreRequest& request() const { return request_; }

    // The stamp of the restore's own backups.
    const BackupStamp& keep_as() const { return keep_as_; }

    // The stamps of the backups the files could be put back from (regular files), each once.
    std::set<BackupStamp> stamps() const;

    // The stamps request.newest_run passed over, newest first, because another of our programs
    // was still making that run when the restore was made: those newer than the stamp it took,
    // or all of them where it took none. Empty without newest_run or a stamp asked for.
    const std::vector<BackupStamp>& runs_in_progress() const { return in_progress_; }

    // Everything at a backup's name in a listed folder (the files' own and request.folders),
    // oldest first; nothing for another folder.
    const std::vector<FoundBackup>& backups_in(const std::filesystem::path& folder) const;

    // The entries of a listed folder as the restore listed it (list_folder); nothing for a folder
    // that couldn't be listed and for another folder.
    const std::vector<FolderEntry>* entries_in(const std::filesystem::path& folder) const;

    // Puts back the file at index in request().files:
    // - a file found in a folder that is a link to a file outside it is left alone (OutOfFolder);
    // - the backup is the one the target names, else the request's stamp's, else the newest; a
    //   file without it is left alone (NoBackup), as is one whose backup is a link or no regular
    //   file (BackupIsLink, BackupNotAFile);
    // - restore_backup puts it back, keeping what the file holds at keep_as().
    // Safe to call from several threads at once for different files. The note of what made the
    // backups it keeps is run's (a restore_file alone leaves none).
    RestoreFileOutcome restore_file(std::size_t index) const;

    // Puts back every file in list order on workers threads (0: one per hardware thread; never
    // more than there are files; see for_each_in_order in workers.h), each file's outcome to
    // on_file in list order, as soon as it and every file before it are done. Once stop is true no
    // new file is started; files in progress are finished and reported. An exception thrown by
    // on_file stops the restore and is thrown again once the workers are done. The report counts
    // Restored files as written, those left alone as skipped, and a file another program changed
    // meanwhile (a WriteFailed whose failure says so) as changed meanwhile; its stamp is keep_as().
    // The kind of the restore (request().kind) is noted (note_run_kind) once per folder and stamp
    // of the backups it keeps, with the first of them reported, before on_file hears of it.
    BatchReport run(unsigned workers, const std::atomic<bool>& stop,
                    const RestoreObserver& on_file) const;

  private:
    struct Listing {
        std::optional<std::vector<FolderEntry>> entries;  // nothing: the folder couldn't be listed
        std::vector<FoundBackup> all;
        BackupsByFile by_file;
    };

    void index(const std::filesystem::path& folder, const std::vector<FolderListing>& listings);
    const std::vector<FoundBackup>& backups_of(const std::filesystem::path& file) const;

    RestoreRequest request_;
    std::map<std::filesystem::path, Listing> folders_;  // by folder, as the files name it
    BackupStamp keep_as_;
    std::vector<BackupStamp> in_progress_;
    std::shared_ptr<const StampReservation> reservation_;  // holds keep_as_
};

}  // namespace showdoc
