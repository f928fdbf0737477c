// The backups both programs leave beside a file, "<name>.bak.<stamp>" (backup_path in files.h):
// which file and which run a backup belongs to, the backups of a folder grouped by run, and
// putting a backup back so that the restore itself can be undone.
#pragma once

#include <compare>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The backups among backups by the file they copy (compared by path), each file's oldest first.
using BackupsByFile = std::map<std::filesystem::path, std::vector<FoundBackup>>;
BackupsByFile backups_by_file(const std::vector<FoundBackup>& backups);

// The backups of one run: those that share one stamp.
struct BackupRun {
    BackupStamp stamp;
    std::vector<std::filesystem::path> files;  // the files they copy, by name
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
// the next reservation in the folder). A folder that takes no new file reserves nothing there
// (POSIX keeps the reservation as a file ".orvstamp-<stamp>" in the folder; Windows keeps it as
// a named semaphore); the backups in it still tell taken stamps.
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

  private:
    friend StampReservation reserve_stamp(const std::vector<std::filesystem::path>& folders,
                                          BackupStamp first);
    struct Held;
    std::vector<std::unique_ptr<Held>> held_;
    BackupStamp stamp_;
    bool reserved_ = false;
};

// Reserves first in every folder, or else the next stamp after it (the next number, after the
// largest the next time text), the first that no other of our programs holds and that no backup
// in the folders carries, checked once it is held. Reservations of a crashed program of ours
// found in the folders are removed. Never fails: where no stamp can be held (every try taken),
// the stamp is given unreserved.
StampReservation reserve_stamp(const std::vector<std::filesystem::path>& folders,
                               BackupStamp first);

// new_run_stamp(files, now), reserved in the files' folders (reserve_stamp).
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
// file that is not reached through a symbolic link; then the file's state is taken (file_version).
// Then the file is replaced through replace_with_backup (replace.h), whose order and answer to a
// refused write hold: a write that can't succeed is found before anything is made; what the file
// holds is kept as a new backup (at keep_as, numbered from keep_as.number on), so that the restore
// can be undone; the file is replaced only while it is still in the state taken, and otherwise
// left as another program left it, the backup just made removed. A file that doesn't exist is
// created. A dry run makes the same reads and checks (check_replace_with_backup) without creating
// or changing anything.
// before_replace: called with file right before it is replaced (dry run: before the checks);
// tests change the file there, as another program would.
// Without follow_links the file's state is that of what is at its path itself (file_version
// without following links): a symbolic link there is refused (Unreadable), and one put there
// later, wherever it leads, makes the replace refuse it as a change, so that nothing is ever
// written through it.
RestoreOutcome restore_backup(
    const std::filesystem::path& file, const std::filesystem::path& backup,
    const BackupStamp& keep_as, bool dry_run,
    const std::function<void(const std::filesystem::path&)>& before_replace = {},
    bool follow_links = true);

}  // namespace showdoc
