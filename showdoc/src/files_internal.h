// Streaming form of the safe file replacement, for writers that produce their text in chunks, and
// whole-file reads into one buffer.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "showdoc/files.h"
#include "showdoc/result.h"

namespace showdoc {

// Receives the next chunk of a file's contents; returns false once writing has failed.
using ChunkSink = std::function<bool(std::string_view)>;

// Like replace_file_safely, with the contents produced by produce, which passes them to the sink
// in chunks and returns success, or its own failure (which then leaves the target as it was and
// is the failure reported). A failure of the sink is reported by the replace itself.
// access_like: for a file that doesn't exist yet, the file whose owner (where allowed), group,
// permission bits and access list the new one gets (a restore: the backup); empty: the bits
// asked for any new file (0666 less the umask). old_contents as for replace_file_safely.
Status replace_file_streaming(const std::filesystem::path& path,
                              const std::function<Status(const ChunkSink&)>& produce,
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
// The same among the entries of one listing of a folder (list_folder).
void remove_stray_temporary_files(const std::vector<FolderEntry>& entries,
                                  std::filesystem::file_time_type started);

// A seam for tests: called at the named steps of the file helpers with the file the step made,
// so that a test can look at the folder there, or end the process there as a crash would.
// - "backup copied": a backup's contents are flushed under a temporary name (path), before the
//   backup takes its own name.
// - "waiting for the lock": lock_file found the file's lock held by another of our programs and
//   waits for it (path: the file).
// - "old contents kept": a write in place kept the flushed copy of the file's old contents
//   (path), before it empties the file.
// - "restore target checked": a restore found the file to put back in its folder, before it
//   takes the file's state (path: the file).
// - "noting the run's kind": note_run_kind was called to note what made a backup (path: the
//   backup), before it looks at the backup and the note.
// Nothing but tests sets it; set it while no file helper runs.
using StepHook = std::function<void(std::string_view step, const std::filesystem::path& path)>;
void set_step_hook(StepHook hook);
// Calls the step hook, where one is set.
void step_reached(std::string_view step, const std::filesystem::path& path);

}  // namespace showdoc
