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

#include "showdoc/batch_report.h"
#include "showdoc/clock.h"
#include "showdoc/result.h"
#include "showdoc/value.h"
#include "showdoc/workers.h"

namespace blockcaster {

// What became of one file.
enum class FileResult {
    Changed,           // every cue holds a copy of the block and the file was written
                       // (dry run: would be)
    NoCueList,         // no cue list was found; the file is left alone
    Unreadable,        // the file could not be read or parsed; it is left alone
    BackupFailed,      // backups are on and the backup could not be written; the file is left alone
                       // (dry run: could not be written)
    WriteFailed,       // the file could not be written and is as it was (dry run: could not be)
    ChangedMeanwhile,  // another program changed the file between its read and its replace; it
                       // is left as that program left it, and this run's backup of it is removed
};

struct FileOutcome {
    std::size_t index = 0;  // the file's place in the run's list, from 0
    std::filesystem::path file;
    FileResult result = FileResult::Unreadable;
    bool dry_run = false;
    std::size_t cues = 0;  // cues changed (dry run: that would change); 0 without a cue list
    std::string cuepath;   // path text of the cue list; empty without one
    // What went wrong, for the failures: a description that is never empty, and the system's
    // error code where one caused it.
    showdoc::Failure failure;
    // The backup written for this file, empty when none was (or it was removed again).
    // backup_renamed: the name with the run's stamp was taken meanwhile, so it got the next
    // free number.
    std::filesystem::path backup;
    bool backup_renamed = false;
    // Written in place without a backup (its folder refused a new file or the rename): the copy
    // of its old contents, which stays (showdoc::ReplaceOutcome::old_contents); else empty.
    std::filesystem::path old_contents;
};

// The files of a run, in list order, and what to do to them.
struct RunRequest {
    std::vector<std::filesystem::path> files;
    std::string target_key;  // the group key every cue gets a copy of the block under
    bool make_backup = true;
    bool dry_run = false;  // everything but writing: no backup, no write, nothing created
    unsigned workers = 0;  // 0: one per hardware thread; never more than there are files
    // Called on the worker for each file after it was read (and backed up) and right before it
    // is replaced (dry run: before its checks). Tests change the file there, as another program
    // would.
    std::function<void(const std::filesystem::path&)> before_replace;
};

// A file a run changed, and the backup it made of it first.
struct BackedUpFile {
    std::filesystem::path file;
    std::filesystem::path backup;

    friend bool operator==(const BackedUpFile&, const BackedUpFile&) = default;
};

// What a run did: its counters, which a restore keeps alike (showdoc::BatchReport: Changed files
// count as written, NoCueList files as skipped, ChangedMeanwhile as changed meanwhile; its stamp
// is the run's one stamp), and what only a run has.
struct RunResult {
    showdoc::BatchReport report;
    bool make_backup = false;  // backups were asked for
    std::size_t cues = 0;      // cues changed (dry run: that would change) over the Changed files
    // The texts after ".bak." in the names of the backups the run left (a write that failed
    // after its backup was made counts), each once, in list order: the report's stamp, or another
    // number for a file whose name with the stamp was taken meanwhile (another program).
    std::vector<std::string> backup_stamps;
    // The files the run changed with a backup of each, in list order: what undoing the run puts
    // back (undo_run_request, undo.h).
    std::vector<BackedUpFile> backed_up;
};

// Receives each file's outcome. Called in list order, each file as soon as it and every file
// before it are done, never two calls at a time. It runs on one of the run's worker threads (the
// thread that called run_propagation is one of them), which starts no new file before it
// returns: with one worker, a stop requested from inside it leaves every later file not started;
// with more, the files other workers have started meanwhile are still finished and reported.
using FileObserver = std::function<void(const FileOutcome&)>;

// Runs the request and returns when every started file is done.
// - The time is taken from clock once, when the run starts; with backups on, the run's stamp is
//   then taken once, before its first backup (showdoc::new_run_stamp), and reserved in the files'
//   folders while the run goes on (showdoc::reserve_run_stamp; not for a dry run).
// - Each file is read fresh, found once and its state taken from the open file it is read
//   through (showdoc::open_for_replace); in its cue list every cue's member target_key is set to
//   a deep copy of block (in place when present, appended when missing). Then the document is
//   written back through showdoc::replace_with_backup (showdoc/replace.h), on the file read and
//   given the state it was read in: a write
//   that can't succeed is found first and leaves the file alone, without a backup; with
//   make_backup the file as it is on disk is then copied to a new backup file of its own (never
//   over anything, flushed to disk), and when that fails the file is left alone; the file is
//   replaced safely only while it is still in the state it was read in, otherwise it is left
//   alone, counted as ChangedMeanwhile, and its backup from this run is removed.
// - A dry run does the same in memory and, instead of writing, makes the checks the write and
//   the backup would make (showdoc::check_replace_with_backup with the state read).
// - A file whose work runs out of memory fails at the step it was at, with
//   showdoc::out_of_memory_failure(); the run goes on with the next file.
// - Once stop is true no new file is started; files in progress are finished and reported.
// - block is only read, by deep copies made on several threads at once: nothing may change it
//   and no other thread may look anything up in its document until the run returns.
// An exception thrown by on_file stops the run and is thrown again once the workers are done, as
// is running out of memory for the report's own lists.
RunResult run_propagation(const RunRequest& request, const showdoc::Value& block,
                          const showdoc::Clock& clock, const std::atomic<bool>& stop,
                          const FileObserver& on_file);

}  // namespace blockcaster
