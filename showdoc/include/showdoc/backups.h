// The backups both programs leave beside a file, "<name>.bak.<stamp>" (backup_path in files.h):
// which file and which run a backup belongs to, the backups of a folder grouped by run, and
// putting a backup back so that the restore itself can be undone.
#pragma once

#include <compare>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "showdoc/result.h"

namespace showdoc {

// The text after ".bak." in a backup's name: the run's time stamp "YYYYMMDD-HHMMSS", followed by
// ".N" when the plain name was taken (N from 2 on, as write_backup numbers them). The backups of
// one run are those that share this text.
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
// number from 2 without leading zeros. Nothing for any other text.
std::optional<BackupStamp> parse_backup_stamp(std::string_view text);

struct FoundBackup {
    std::filesystem::path path;      // the backup file
    std::filesystem::path original;  // the file it copies: the same folder, the name before ".bak."
    BackupStamp stamp;
};

// What a backup's path says: the file it copies and its stamp. Nothing when the name is not
// "<name>.bak.<stamp>" with a name that isn't empty and a stamp that parse_backup_stamp takes.
std::optional<FoundBackup> parse_backup_name(const std::filesystem::path& path);

// The backups directly in folder (regular files whose names parse), oldest first; backups of one
// run by the name of the file they copy. Fails when the folder can't be listed.
Result<std::vector<FoundBackup>> list_backups(const std::filesystem::path& folder);

// The backups of file among backups (those whose original is file, compared by path), oldest
// first.
std::vector<FoundBackup> backups_of(const std::vector<FoundBackup>& backups,
                                    const std::filesystem::path& file);

// The backups of one run: those that share one stamp.
struct BackupRun {
    BackupStamp stamp;
    std::vector<std::filesystem::path> files;  // the files they copy, by name
};

// The runs among backups, newest first.
std::vector<BackupRun> backup_runs(const std::vector<FoundBackup>& backups);

// The stamp for a new backup of a file with these backups that sorts after every one of them:
// now ("YYYYMMDD-HHMMSS") when it is later than the newest; otherwise (a clock set back, the end
// of summer time, a backup made ahead) the newest one's time with the next number.
BackupStamp next_backup_stamp(const std::vector<FoundBackup>& backups_of_file,
                              std::string_view now);

// What became of one file's restore.
enum class RestoreResult {
    Restored,      // the file holds the backup's bytes (dry run: would)
    Unreadable,    // the backup, or the file's current contents, could not be read; nothing changed
    BackupFailed,  // the current contents could not be kept as a backup; nothing changed
    WriteFailed,   // the file could not be written and holds what it held (the backup of its
                   // contents, when one was made, stays)
};

struct RestoreOutcome {
    RestoreResult result = RestoreResult::Unreadable;
    std::string error;  // what went wrong, never empty for the failures
    // The backup that keeps what the file held before; empty when the file didn't exist, in a
    // dry run and when the restore failed before it was made.
    std::filesystem::path kept;
};

// Puts the bytes of backup back into file. Both are read first, and a write that can't succeed
// is found before anything is made (check_replace). Then the file's current bytes are kept as a
// new backup (write_backup at keep_as, numbered from keep_as.number on), so that the restore can
// be undone, and the file is replaced safely (replace_file_safely); a file that doesn't exist is
// created. A dry run reads both and makes the checks of the backup and the write (check_backup,
// check_replace) without creating or changing anything.
RestoreOutcome restore_backup(const std::filesystem::path& file,
                              const std::filesystem::path& backup, const BackupStamp& keep_as,
                              bool dry_run);

}  // namespace showdoc
