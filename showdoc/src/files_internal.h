// Streaming form of the safe file replacement, for writers that produce their text in chunks, and
// whole-file reads into one buffer.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>

#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/replace.h"
#include "showdoc/result.h"
#include "showdoc/value.h"

namespace showdoc {

namespace platform {
class Folder;
struct FileFacts;
}  // namespace platform

struct FileBuffer;

// Receives the next chunk of a file's contents; returns false once writing has failed.
using ChunkSink = std::function<bool(std::string_view)>;
// Hands a file's new contents to the sink in chunks; returns success, or its own failure.
using Producer = std::function<Status(const ChunkSink&)>;

// The contents bytes, handed on whole (bytes must outlive the producer).
Producer bytes_producer(std::string_view bytes);
// A document as write_json writes it (the value must outlive the producer).
Producer json_producer(const Value& value, FinalLineEnd final_line_end);

// The folder a file lies in, "." for a name without one.
std::filesystem::path folder_of(const std::filesystem::path& file);

// A file by its name in an open folder: the folder is opened once, and the file is looked at,
// read, locked, created, renamed and removed in it by a name that holds no separator, never
// through a symbolic link at that name.
struct Place {
    std::shared_ptr<const platform::Folder> folder;  // none: the folder doesn't exist
    std::filesystem::path name;
    // The file's path as the caller's path leads to it (the links followed so far put together
    // as paths), for the names made from it and what only goes by path.
    std::filesystem::path path;
};

// The file a replace, a backup, a lock or a restore works on, found once.
struct FileTarget {
    std::filesystem::path given;  // the path as the caller named it: every failure names it
    Place named;                  // that path's own folder and name: its backups go beside it
    Place file;                   // what it names, its symbolic links followed once
    // The folder that would hold file doesn't exist (so file doesn't either), and the system's
    // error for it (no such file or directory, not a directory).
    bool folder_missing = false;
    std::error_code folder_missing_code;
};

// The target a file read for a replace was found as (an empty one with folder_missing for a
// ShowFile moved from), and its bytes, taken over: the file holds none afterwards.
const FileTarget& target_of(const ShowFile& file);
FileBuffer take_bytes(ShowFile& file);

// Finds the file path names: opens its folder, and follows a symbolic link at its name, reading
// each link once (where the target is a link, the file it points to is worked on and the link
// stays; 40 links at most, else std::errc::too_many_symbolic_link_levels). Once found, the file
// worked on is that name in that folder: a link re-pointed later, or a file put at the path's
// name, redirects nothing. Fails with the system's error where a folder can't be opened (other
// than a missing one) or a link can't be read.
// within: the folder the file was found in. A path reached there through a link must lead to a
// file of that same folder (told by the folder's identity, never by its spelling); otherwise
// out_of_folder is set.
std::error_code find_target(const std::filesystem::path& path, FileTarget& target,
                            const std::filesystem::path& within = {},
                            bool* out_of_folder = nullptr);

// Whether two facts identify (platform::File::identify, Folder::identify) one file or folder: the
// same volume and the same file on it.
bool same_identity(const platform::FileFacts& a, const platform::FileFacts& b);

// Whether two open folders are one (by their identities).
bool same_folder(const platform::Folder& a, const platform::Folder& b);

// The failure for a path find_target could not follow, as action (reading or writing) reports it.
Failure unfound_failure(const std::filesystem::path& path, FailureAction action,
                        const std::error_code& code);

// The state of the target's file, taken by its place (file_version without following a link at
// the name found); a failure names the given path.
Result<FileVersion> file_version(const FileTarget& target);

// The file at path, a name beside the target's given path (a backup of it) in the folder opened
// for it, else in a folder opened now; no folder where it can't be opened.
Place beside(const FileTarget& target, const std::filesystem::path& path);

// Reads the whole file at place, never through a link at its name (read_file_buffer without
// following links); a failure names place.path.
Result<FileBuffer> read_file_buffer(const Place& place);

// The lock of the file at place (lock_file), taken on what is at the name itself.
FileLock lock_file(const Place& place);

// check_replace, replace_file_streaming, write_backup and check_backup for a target found once.
Status check_replace(const FileTarget& target, const FileVersion* expected = nullptr);
// old_contents: the copy of the old contents a write in place kept, by its name in the folder it
// was kept in.
Status replace_file_streaming(const FileTarget& target, const Producer& produce,
                              const FileVersion* expected = nullptr,
                              const std::filesystem::path& access_like = {},
                              Place* old_contents = nullptr);
Result<Backup> write_backup(const FileTarget& target, std::string_view stamp,
                            unsigned first_number = 1);
Status check_backup(const FileTarget& target, std::string_view stamp, unsigned first_number = 1);

// replace_with_backup and check_replace_with_backup for a target found once.
ReplaceOutcome replace_with_backup(const FileTarget& target, const Producer& produce,
                                   const ReplaceOptions& options);
ReplaceOutcome check_replace_with_backup(const FileTarget& target, const ReplaceOptions& options);

// restore_backup for a target found once.
RestoreOutcome restore_backup(
    const FileTarget& target, const std::filesystem::path& backup, const BackupStamp& keep_as,
    bool dry_run, const std::function<void(const std::filesystem::path&)>& before_replace);

// Like replace_file_safely, with the contents produced by produce, which passes them to the sink
// in chunks and returns success, or its own failure (which then leaves the target as it was and
// is the failure reported). A failure of the sink is reported by the replace itself.
// access_like: for a file that doesn't exist yet, the file whose owner (where allowed), group,
// permission bits and access list the new one gets (a restore: the backup); empty: the bits
// asked for any new file (0666 less the umask). old_contents as for replace_file_safely.
Status replace_file_streaming(const std::filesystem::path& path, const Producer& produce,
                              const FileVersion* expected = nullptr,
                              const std::filesystem::path& access_like = {},
                              std::filesystem::path* old_contents = nullptr);

// A whole file's bytes in one buffer that was never filled with zeros first.
struct FileBuffer {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};

// Reads a whole file; a failure names the path and the system's reason. Without follow_links
// only a regular file that the path names itself is read (File::open_read).
// The English words for an action on a path ("cannot write"); empty for None.
std::string_view action_words(FailureAction action);

// A failure of action on path, of kind, in English "<action's words> '<path>': <detail>" (e.g.
// "cannot write '/shows/a.json': file is read-only").
Failure path_failure(FailureAction action, const std::filesystem::path& path, FailureKind kind,
                     std::string_view detail, std::error_code code = {});

// The system's error code on path: kind System, its reason the system's text for it.
Failure system_failure(FailureAction action, const std::filesystem::path& path,
                       const std::error_code& code);

Result<FileBuffer> read_file_buffer(const std::filesystem::path& path, bool follow_links = true);

// Whether a file's name is one temporary_name gives (".orvtmp-" and 24 hex digits): a temporary
// file of ours, of a replace or a backup.
bool is_temporary_name(std::string_view name);

// Removes the temporary files of ours (is_temporary_name) directly in folder that were last
// written before started and that no program holds (platform::remove_if_unheld): those a crash
// left. Nothing else is touched; a folder that can't be listed is left as it is.
void remove_stray_temporary_files(const std::filesystem::path& folder,
                                  std::filesystem::file_time_type started);
// The same among the entries of one listing of the opened folder (list_folder), removed by their
// names in it.
void remove_stray_temporary_files(const platform::Folder& folder,
                                  const std::vector<FolderEntry>& entries,
                                  std::filesystem::file_time_type started);

// A seam for tests: called at the named steps of the file helpers with the file the step made,
// so that a test can look at the folder there, or end the process there as a crash would.
// - "backup copied": a backup's contents are flushed under a temporary name (path), before the
//   backup takes its own name.
// - "waiting for the lock": lock_file found the file's lock held by another of our programs and
//   waits for it (path: the file).
// - "old contents kept": a write in place kept the flushed copy of the file's old contents
//   (path), before it empties the file.
// - "new contents ready": a replace flushed the new contents under a temporary name (path) and
//   found the file still in the state expected, right before the new file takes its place (or,
//   for a file that didn't exist, takes its name).
// - "opened for a replace": open_for_replace opened the file and took its state from the open
//   file, before it reads the bytes (path: as given).
// - "restore target checked": a restore found the file to put back in its folder, before it
//   takes the file's state (path: the file).
// - "noting the run's kind": note_run_kind was called to note what made a backup (path: the
//   backup), before it looks at the backup and the note.
// Nothing but tests sets it; set it while no file helper runs.
using StepHook = std::function<void(std::string_view step, const std::filesystem::path& path)>;
void set_step_hook(StepHook hook);
// Calls the step hook, where one is set.
void step_reached(std::string_view step, const std::filesystem::path& path);

// A seam for tests beside the step hook: the failure a system call gives at the named step in
// place of its own result, where the hook returns one (none: the call is made as always).
// - "locking a reservation": platform::reserve opened the reservation (path: its file; Windows:
//   the folder) and is about to lock it.
// Nothing but tests sets it; set it while no file helper runs.
using FailureHook =
    std::function<std::error_code(std::string_view step, const std::filesystem::path& path)>;
void set_failure_hook(FailureHook hook);

}  // namespace showdoc
