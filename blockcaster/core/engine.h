// The propagation run: one group block copied into the target group of every cue of many show
// files, on a pool of worker threads, with outcomes reported in list order. The window and the
// command-line tool both run it; neither has a loop of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "showdoc/clock.h"
#include "showdoc/value.h"

namespace blockcaster {

// What became of one file.
enum class FileResult {
    Changed,       // every cue holds a copy of the block and the file was written
                   // (dry run: would be)
    NoCueList,     // no cue list was found; the file is left alone
    Unreadable,    // the file could not be read or parsed; it is left alone
    BackupFailed,  // backups are on and the backup could not be written; the file is left alone
                   // (dry run: could not be written)
    WriteFailed,   // the file could not be written and is as it was (dry run: could not be)
};

struct FileOutcome {
    std::size_t index = 0;  // the file's place in the run's list, from 0
    std::filesystem::path file;
    FileResult result = FileResult::Unreadable;
    bool dry_run = false;
    std::size_t cues = 0;  // cues changed (dry run: that would change); 0 without a cue list
    std::string cuepath;   // path text of the cue list; empty without one
    std::string error;     // what went wrong, never empty for the failures
    // The backup written for this file, empty when none was. backup_renamed: its usual name,
    // showdoc::backup_path(file, stamp), was taken, so it got a numbered one.
    std::filesystem::path backup;
    bool backup_renamed = false;
};

// The files of a run, in list order, and what to do to them.
struct RunRequest {
    std::vector<std::filesystem::path> files;
    std::string target_key;  // the group key every cue gets a copy of the block under
    bool make_backup = true;
    bool dry_run = false;  // everything but writing: no backup, no write, nothing created
    unsigned workers = 0;  // 0: one per hardware thread; never more than there are files
};

// The counters of a run. The Changed, NoCueList, ... files add up to total - not_reached.
struct RunReport {
    bool dry_run = false;
    std::string stamp;  // the run's one time stamp, "YYYYMMDD-HHMMSS", in every backup's name
    unsigned workers = 0;
    std::size_t total = 0;
    std::size_t changed = 0;
    std::size_t no_cue_list = 0;
    std::size_t unreadable = 0;
    std::size_t backup_failed = 0;
    std::size_t write_failed = 0;
    std::size_t cues = 0;  // over the Changed files
    // The texts after ".bak." in the names of the backups the run wrote (a write refused after
    // its backup counts), each once, in list order: stamp, or stamp.N for a file whose plain name
    // was taken (another run in the same second).
    std::vector<std::string> backup_stamps;
    std::size_t not_reached = 0;  // never started because of a stop
    bool stopped = false;         // a stop left files not reached

    // Files that could not be read, parsed, backed up or written.
    std::size_t failed() const { return unreadable + backup_failed + write_failed; }
    // Files left alone: without a cue list or failed.
    std::size_t skipped() const { return no_cue_list + failed(); }
    // Files that were started, and so finished.
    std::size_t done() const { return total - not_reached; }
};

// Receives each file's outcome. Called in list order, each file as soon as it and every file
// before it are done, never two calls at a time. It runs on one of the run's worker threads (the
// thread that called run_propagation is one of them), which starts no new file before it
// returns: with one worker, a stop requested from inside it leaves every later file not reached;
// with more, the files other workers have started meanwhile are still finished and reported.
using FileObserver = std::function<void(const FileOutcome&)>;

// The number of workers a run of `files` files uses when `requested` are asked for (0: one per
// hardware thread): at least 1, at most `files` (0 for no files).
unsigned run_workers(unsigned requested, std::size_t files);

// Runs the request and returns when every started file is done.
// - The stamp is taken from clock once, when the run starts.
// - Each file is read fresh; in its cue list every cue's member target_key is set to a deep
//   copy of block (in place when present, appended when missing). With make_backup the file's
//   bytes as read are first written to a new backup file (showdoc::write_backup: never over
//   anything, flushed to disk); when that fails the file is left alone. Then the document is
//   written back (showdoc::write_json: a safe replace).
// - A dry run does the same in memory and, instead of writing, makes the checks the backup and
//   the write would make (showdoc::check_backup, showdoc::check_replace).
// - A file whose work runs out of memory fails at the step it was at, with "not enough memory to
//   read it" (to back it up, to change and write it); the run goes on with the next file.
// - Once stop is true no new file is started; files in progress are finished and reported.
// - block is only read, by deep copies made on several threads at once: nothing may change it
//   and no other thread may look anything up in its document until the run returns.
// An exception thrown by on_file stops the run and is thrown again once the workers are done.
RunReport run_propagation(const RunRequest& request, const showdoc::Value& block,
                          const showdoc::Clock& clock, const std::atomic<bool>& stop,
                          const FileObserver& on_file);

}  // namespace blockcaster
