// The backups both programs leave beside a file, "<name>.bak.<stamp>" (backup_path in files.h):
// which file and which run a backup belongs to, the backups of a folder grouped by run, and
// putting a backup back so that the restore itself can be undone.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "showdoc/files.h"
#include "showdoc/result.h"

namespace showdoc {

// The text after ".bak." in a backup's name: the run's time stamp "YYYYMMDD-HHMMSS", followed by
// ".N" when another run of the same second had taken the plain stamp (N from 2 on, as
// new_run_stamp and write_backup number them). The backups of one run are those that share this
// text.
struct BackupStamp {
    std::string time;     // "YYYYMMDD-HHMMSS"
    unsigned number = 1;  // 1: no suffix

    // "20261215-101500" or "20261215-101500.2"
    std::string text() const;

    // Older first: by the time (its text sorts as the time does), then by the number, so that
    // ".2" comes before ".10". File times never count.
    friend std::strong_ordering operator<=>(const BackupStamp&, const BackupStamp&) = default;
    friend bool operator==(const BackupStamp&, const BackupStamp&) = default;
};

// The stamp a backup's name ends in: eight digits, '-', six digits, then optionally '.' and a
// number from 2 to 4294967295 (the largest 32-bit number) without leading zeros. Nothing for any
// other text: a larger number is no stamp of ours.
std::optional<BackupStamp> parse_backup_stamp(std::string_view text);

struct FoundBackup {
    std::filesystem::path path;      // the backup file
    std::filesystem::path original;  // the file it copies: the same folder, the name before ".bak."
    BackupStamp stamp;
    // A regular file, not a symbolic link (told without following links): only such a backup is
    // ever read back. Anything else at a backup's name takes the name all the same.
    bool is_file = true;
};

// What a backup's path says: the file it copies and its stamp. Nothing when the name is not
// "<name>.bak.<stamp>" with a name that isn't empty and a stamp that parse_backup_stamp takes.
std::optional<FoundBackup> parse_backup_name(const std::filesystem::path& path);

// Everything directly in folder whose name parses as a backup's, whatever it is (is_file tells),
// oldest first; backups of one run by the name of the file they copy. Fails when the folder
// can't be listed.
Result<std::vector<FoundBackup>> list_backups(const std::filesystem::path& folder);

// The same among the entries of one listing of a folder (list_folder).
std::vector<FoundBackup> backups_among(const std::vector<FolderEntry>& entries);

// One listing of a folder, taken once for everything a run, a save or a restore looks at in it:
// the choice of its stamp, the removal of what a crash left, its backups and its shows.
struct FolderListing {
    std::filesystem::path folder;
    Result<std::vector<FolderEntry>> entries;  // list_folder(folder)
};

// The backups among backups by the file they copy (compared by path), each file's oldest first.
using BackupsByFile = std::map<std::filesystem::path, std::vector<FoundBackup>>;
BackupsByFile backups_by_file(const std::vector<FoundBackup>& backups);

// The backups of one run: those that share one stamp.
struct BackupRun {
    BackupStamp stamp;
    std::vector<std::filesystem::path> files;  // the files they copy, by name
    // Files among them that are missing, where a caller tells them apart (backup_runs doesn't):
    // a restore of the run doesn't bring them back unless they are named.
    std::vector<std::filesystem::path> missing;
};

// The runs among the backups that are files, newest first.
std::vector<BackupRun> backup_runs(const std::vector<FoundBackup>& backups);

// The one stamp of a new run that backs up files, taken before its first backup: now
// ("YYYYMMDD-HHMMSS", the time the run started), or now with the smallest number from 2 on that
// nothing in the folders of files carries yet (each folder is listed once; one that can't be
// listed counts as holding nothing). So two runs of one second never share a stamp in a folder,
// and a restore by stamp takes back one run.
BackupStamp new_run_stamp(const std::vector<std::filesystem::path>& files, std::string_view now);

// A stamp reserved for one run, save or restore of ours in the folders of its files, for as long
// as the object lives: no other run, save or restore of ours, in this process or another, takes
// it meanwhile. A process that ends holds nothing (what a crash left is taken over or removed by
// the next reservation in the folder). POSIX keeps the reservation as a file ".orvstamp-<stamp>"
// in the folder, Windows as a named semaphore. Where that file can't be made, reserve_stamp's
// rule holds.
class StampReservation {
  public:
    StampReservation();
    // A stamp with nothing reserved: for a dry run, which creates nothing.
    explicit StampReservation(BackupStamp stamp);
    ~StampReservation();
    StampReservation(StampReservation&&) noexcept;
    StampReservation& operator=(StampReservation&&) noexcept;

    const BackupStamp& stamp() const { return stamp_; }
    // Whether the stamp is reserved in every folder that takes a reservation.
    bool reserved() const { return reserved_; }
    // The folders (each once) as they were listed once the stamp was held in them: the listing
    // that told that no backup carries the stamp, for the caller's own look at the folders (a
    // restore's backups). Empty for a stamp with nothing reserved, and where no stamp could be
    // held.
    const std::vector<FolderListing>& listings() const { return listings_; }

  private:
    friend StampReservation reserve_stamp(const std::vector<std::filesystem::path>& folders,
                                          BackupStamp first);
    struct Held;
    void release() noexcept;
    std::vector<std::unique_ptr<Held>> held_;
    std::vector<FolderListing> listings_;
    BackupStamp stamp_;
    bool reserved_ = false;
};

// Reserves first in every folder, or else the next stamp after it (the next number, after the
// largest the next time text), the first that no other of our programs holds and that no backup
// in the folders carries. Each folder is listed once the stamp is held there, and only then (a
// backup made with the stamp by a run that has let it go is in that listing); that one listing
// tells the backups, and the reservations and temporary files a crashed program of ours left,
// which are removed. A stamp that turns out to be carried is let go, and the next one that the
// listing doesn't show is tried; the folders are listed again once it is held.
// A folder where the reservation's file can't be made: when the folder takes no new file from
// this process (may_create_in refuses: no right to create files there, a read-only or missing
// folder), the stamp counts as held there, since every backup is a new file made in the folder
// the same way and none can be made there; so does a folder whose file system keeps no locks,
// where nothing can be held and the listing alone tells the stamps; otherwise (another user's
// reservation that can't be opened, something else planted at the name, a failure of the moment)
// the stamp counts as taken there and the next one is tried, so that no two runs ever share a
// stamp in a folder that takes backups. Never fails: where no stamp can be held (every try
// taken), the stamp is given unreserved: the first after those tried (else from first on) that no
// backup in the folders carries.
StampReservation reserve_stamp(const std::vector<std::filesystem::path>& folders,
                               BackupStamp first);

// Whether another run, save or restore of ours (in another process, or another StampReservation
// of this one) holds stamp reserved in folder right now: a run that is still making its backups.
// Told without taking the reservation over or removing it (platform reservation query); a folder
// that can't be opened holds nothing.
bool stamp_reserved(const std::filesystem::path& folder, const BackupStamp& stamp);

// The stamp new_run_stamp(files, now) gives, reserved in the files' folders (reserve_stamp, from
// now on: each folder listed once where now is free).
StampReservation reserve_run_stamp(const std::vector<std::filesystem::path>& files,
                                   std::string_view now);

// A stamp that sorts after every one of backups, for a restore's own backups, which must be the
// newest so that a second restore undoes it: now when it is later than the newest; otherwise (a
// clock set back, the end of summer time, a backup made ahead) the newest one's time with the
// next number, or after the largest number the next time text ("20261215-101500.4294967295" is
// followed by "20261215-101501"). Nothing when no stamp sorts after them.
std::optional<BackupStamp> next_backup_stamp(const std::vector<FoundBackup>& backups,
                                             std::string_view now);

// What became of one file's restore.
enum class RestoreResult {
    Restored,      // the file holds the backup's bytes (dry run: would)
    Unreadable,    // the backup, or the file's current contents, could not be read; nothing changed
    BackupFailed,  // the current contents could not be kept as a backup; nothing changed
    WriteFailed,   // the file could not be written and holds what it held (the backup of its
                   // contents, when one was made, stays), or another program changed it
                   // meanwhile (the backup of the contents it had is removed)
};

struct RestoreOutcome {
    RestoreResult result = RestoreResult::Unreadable;
    // What went wrong, for every result but Restored: a description that is never empty, and the
    // system's error code where one caused it.
    Failure failure;
    // The backup that keeps what the file held before; empty when the file didn't exist, in a
    // dry run and when the restore failed before it was made.
    std::filesystem::path kept;
};

// Puts the bytes of backup back into file. The backup is read first, only when it is a regular
// file that is not reached through a symbolic link; then the file is found once (its folder
// opened, a symbolic link at its name followed) and its state taken there.
// Then the file is replaced through replace_with_backup (replace.h), whose order and answer to a
// refused write hold: a write that can't succeed is found before anything is made; what the file
// holds is kept as a new backup (at keep_as, numbered from keep_as.number on), so that the restore
// can be undone; the file is replaced only while it is still in the state taken, and otherwise
// left as another program left it, the backup just made removed. A file that doesn't exist is
// created. A dry run makes the same reads and checks (check_replace_with_backup) without creating
// or changing anything.
// before_replace: called with file right before it is replaced (dry run: before the checks);
// tests change the file there, as another program would.
// The file worked on is the one found: a link at its name re-pointed later redirects nothing,
// and a link put at the name of the file found, wherever it leads, makes the replace refuse it
// as a change, so that nothing is ever written through it.
RestoreOutcome restore_backup(
    const std::filesystem::path& file, const std::filesystem::path& backup,
    const BackupStamp& keep_as, bool dry_run,
    const std::function<void(const std::filesystem::path&)>& before_replace = {});

// ---------------------------------------------------------------------------------------------
// What a run was, how much its backups hold, and deleting them

// What made a run's backups: a propagation run of blockcaster, the undo of a run or of a save, a
// restore of a chosen run (blockcaster's backups dialog, showtool restore), a save of showsplicer.
// Unknown: nothing says so (backups made before runs noted their kind, a note that can't be read).
enum class RunKind { Unknown, Run, Undo, Restore, Save };

// The kind's word, as a note holds it and showtool backups prints it: "run", "undo", "restore",
// "save"; "unknown" for Unknown.
std::string_view run_kind_name(RunKind kind);

// The note beside a run's backups in a folder that says what the run was: ".run-kind.<stamp>",
// holding one word and a line feed ("run", "undo", "restore", "save"). Its name is neither a
// backup's (no ".bak.") nor a show's (no ".json" at its end).
std::filesystem::path run_kind_path(const std::filesystem::path& folder, const BackupStamp& stamp);

// Notes, once a backup was made, the kind of the run that made it: beside it, for its stamp (the
// run's, or the number its name got where the run's was taken). Called after a backup is made
// (a save: after it; a propagation run and a restore: after the first in each folder and stamp,
// RunKindNotes), so that a run whose backup failed leaves nothing behind; a note of that kind
// already there is left as it is, one of another kind (left from a run whose backups are gone) is
// replaced, and anything but a regular file at the note's name is never written through. A note
// that can't be written leaves the run's kind Unknown; the run itself goes on, so the failure is
// not returned, only whether the note of kind is there now (false for Unknown). Nothing for a
// path that is no backup's, or where no backup is (a backup taken back when another program
// changed the file meanwhile).
bool note_run_kind(const std::filesystem::path& backup, RunKind kind);

// A batch's notes of its kind: note_run_kind with the backups the batch reports in each folder
// and stamp until one note is there, and never again for that folder and stamp. The batch calls
// it where it hands its outcomes on in order, one call at a time, so that the workers never write
// one note twice.
class RunKindNotes {
  public:
    explicit RunKindNotes(RunKind kind) : kind_(kind) {}

    // After a backup was made (nothing for an empty path).
    void backup_made(const std::filesystem::path& backup);

  private:
    RunKind kind_;
    std::set<std::pair<std::filesystem::path, BackupStamp>> noted_;
};

// The kind the note of stamp in folder gives: Unknown without a note, for a symbolic link or
// anything else that is no regular file, and for any other contents.
RunKind run_kind(const std::filesystem::path& folder, const BackupStamp& stamp);

// One run of a folder as its backups dialog and showtool backups show it.
struct RunSummary {
    BackupStamp stamp;
    RunKind kind = RunKind::Unknown;
    std::size_t files = 0;     // its backups that are files
    std::uintmax_t bytes = 0;  // their sizes added up (a backup that can't be looked at: 0)
};

// The runs among the backups of folder (list_backups) that are files, newest first, as
// backup_runs finds them, with their kinds and sizes.
std::vector<RunSummary> run_summaries(const std::filesystem::path& folder,
                                      const std::vector<FoundBackup>& backups);

// What deleting a run's backups did.
struct DeletedBackups {
    std::size_t deleted = 0;   // backup files removed
    std::uintmax_t bytes = 0;  // their sizes added up
    // Backups of the run that could not be removed, each with the reason.
    std::vector<std::pair<std::filesystem::path, Failure>> failed;
};

// Deletes the backups of the run of stamp in folder that a listing of it showed (the user was
// asked about those), by their names directly in folder, and the run's note. Only names
// "<name>.bak.<stamp>" with exactly that stamp among backups are taken, each looked at again right
// before it goes and removed only while it is still a regular file of its own. Nothing else is ever
// removed: no show, no backup of another run (".2" is another run than the plain stamp), no backup
// of the run made after the listing (with one there, the note stays too), nothing of another kind
// at a backup's name (a symbolic link, a folder), nothing in a subfolder. While another of our
// programs holds the stamp (stamp_reserved: the run is still going and may still undo its files
// from them) nothing is removed: each of the backups fails as busy. Fails when the folder can't be
// listed.
Result<DeletedBackups> delete_listed_run_backups(const std::filesystem::path& folder,
                                                 const BackupStamp& stamp,
                                                 const std::vector<std::filesystem::path>& backups);

// The same for the backups of the run of stamp that folder holds now: the regular files of
// shows' backup names ("*.json.bak.<stamp>") with exactly that stamp in a listing of it.
Result<DeletedBackups> delete_run_backups(const std::filesystem::path& folder,
                                          const BackupStamp& stamp);

}  // namespace showdoc
