// The one way a file is replaced with a backup of it kept first. The propagation run, the
// transfer's save and the restore all go through it, so that the order of the steps, and what is
// left when one of them fails, are the same for each of them.
//
// The file is found once, before the first step (its folder opened, a symbolic link at its name
// followed), and every step works on that file by its name in that folder: a link re-pointed or
// a file put at the path during the steps redirects none of them.
//
// The order:
//   0. the file's lock (lock_file), held until after the replace: two of our programs (a run, a
//      save, an undo, a restore, in one process or in several) never replace one file at once.
//      The second one waits for the first, then finds the state it was given no longer there
//      and reports ChangedMeanwhile ("another program changed it"): it read the file before the
//      first one's change, and its contents would undo that change. Programs that aren't ours
//      take no lock; against them the state check of steps 2 and 4 stays as it is;
//   1. the file's state: given by the caller, who took it (file_version) before reading the
//      file, or else taken here from the locked file, after the write's checks;
//   2. the write's checks (check_replace, with that state): a write that can't succeed, or a file
//      that is no longer in that state, is found here, before anything is made;
//   3. the backup (write_backup), when one is asked for and the file exists: a new file of its
//      own, flushed to disk;
//   4. the replace (replace_file_safely, or write_json for a document), only while the file is
//      still in that state: right before the new contents take its place it is checked again. A
//      file that didn't exist gets its name in a step that never replaces (no lock can be taken
//      on a file that isn't there): of two of our programs creating it, the second reports
//      ChangedMeanwhile and the first one's file stays.
//
// Does a refused write leave its backup? No backup is made for a write its checks refuse (a
// read-only file, a folder that takes no new file, a file changed since it was read): such a
// write changes nothing and leaves nothing. A write that fails after its backup was made (a full
// disk, a failure no check foresees) keeps the backup: the file is as it was, and should putting
// back old contents written in place have failed as well, the backup is the copy of what it held.
// Only when another program changed the file meanwhile is the backup removed again: it holds
// contents that program has since replaced, and restoring it would undo that program's work.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/result.h"
#include "showdoc/value.h"

namespace showdoc {

struct ReplaceOptions {
    // The backup to keep first: backup_path(file, backup->time, n) for the first free n from
    // backup->number on (write_backup). Nothing: no backup.
    std::optional<BackupStamp> backup;
    // The state the caller read the file in (file_version, taken before the read). Nothing: the
    // state is taken after the write's checks, and the file is replaced only while it is still
    // in it.
    std::optional<FileVersion> expected;
    // For a file that doesn't exist yet: the file whose owner (where allowed), group, permission
    // bits and access list the new one gets (a restore: the backup, which has the show's).
    // Empty: those of any new file (0666 less the umask).
    std::filesystem::path access_like;
    // Called with the file after the backup, right before the replace (in a check: before the
    // checks). Tests change the file there, as another program would.
    std::function<void(const std::filesystem::path&)> before_replace;
};

enum class ReplaceResult {
    Replaced,          // the file holds the new contents (a check: would)
    BackupFailed,      // the backup could not be made; the file is as it was
    WriteFailed,       // the file could not be written and is as it was; a backup made stays
    ChangedMeanwhile,  // the file is no longer in the state it was read in: it is left as another
                       // program left it, and no backup of it is kept
};

struct ReplaceOutcome {
    ReplaceResult result = ReplaceResult::WriteFailed;
    // Why, for every result but Replaced: a description that is never empty, the system's error
    // code where one caused it (changed_meanwhile(failure) for ChangedMeanwhile).
    Failure failure;
    // The backup made and kept; empty when none was asked for, the file didn't exist, or the
    // backup was removed again (ChangedMeanwhile).
    std::filesystem::path backup;
    // Replaced in place (the folder refused a new file or the rename) without a backup: the copy
    // of the file's old contents, kept and never removed by our programs, so that the user is
    // told where the old contents are (replace_file_safely), as a backup would keep them. With a
    // backup made, which holds the same bytes, the copy is removed. Empty for a replace through a
    // new file, and for every other result.
    std::filesystem::path old_contents;
};

// Replaces the file's contents with bytes, in the order above. A file that doesn't exist is
// created, without a backup. Running out of memory fails the step it happens in.
ReplaceOutcome replace_with_backup(const std::filesystem::path& file, std::string_view bytes,
                                   const ReplaceOptions& options);

// The same for a document, written as write_json writes it.
ReplaceOutcome replace_with_backup(const std::filesystem::path& file, const Value& document,
                                   FinalLineEnd final_line_end, const ReplaceOptions& options);

// The same for a file read for the replace (open_for_replace): the file found then, in its folder
// found then, in the state it was read in, which stands for options.expected.
ReplaceOutcome replace_with_backup(const ShowFile& file, const Value& document,
                                   FinalLineEnd final_line_end, const ReplaceOptions& options);

// The check half, for a dry run: the same state, the write's checks (check_replace) and the
// backup's (check_backup), with the outcome the replace would have where they can tell, without
// creating or changing anything; before_replace is called first.
ReplaceOutcome check_replace_with_backup(const std::filesystem::path& file,
                                         const ReplaceOptions& options);

// The same for a file read for the replace, as replace_with_backup(ShowFile) would.
ReplaceOutcome check_replace_with_backup(const ShowFile& file, const ReplaceOptions& options);

}  // namespace showdoc
