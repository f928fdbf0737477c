// What became of the files of a batch: blockcaster's propagation run and the restore
// (restore.h) count their files in one report, so that both tell written, skipped, failed and not
// started files by the same rules.
#pragma once

#include <cstddef>

#include "showdoc/backups.h"
#include "showdoc/workers.h"

namespace showdoc {

// The counters of one batch. Each file handed on is counted once, under what became of it:
// written, skipped and the four failures add up to done(); the files a stop left not started are
// not_reached.
struct BatchReport {
    // Only checked: nothing was created or changed, and the counters tell what a write would have
    // done (written: would be written; a failure: the write or the backup would fail).
    bool dry_run = false;
    // The files the batch was given.
    std::size_t total = 0;

    // Files written. A run: the show with every cue changed. A restore: the show holding its
    // backup's bytes again (brought back where it was gone).
    std::size_t written = 0;
    // Files passed over on purpose, which are no failure. A run: the shows without a cue list. A
    // restore: the files left alone without a try (a link out of their folder, no backup from the
    // stamp, a backup that is a link or no regular file).
    std::size_t skipped = 0;

    // The failures: the batch wrote nothing of its own to the file.
    // A run: the show could not be read or parsed. A restore: the backup or the file's current
    // contents could not be read.
    std::size_t unreadable = 0;
    // The backup made before the write could not be made. A run: of the show as it was on disk. A
    // restore: of what the file held, which a restore keeps so that it can be undone.
    std::size_t backup_failed = 0;
    // The file could not be written (a backup made of it first stays).
    std::size_t write_failed = 0;
    // Another program changed the file between its read and its replace: it is left as that
    // program left it, and the batch's backup of it is removed. The same for a run and a restore.
    std::size_t changed_meanwhile = 0;

    // Files never started because of a stop, and whether a stop left any.
    std::size_t not_reached = 0;
    bool stopped = false;
    // The threads that worked on the files.
    unsigned workers = 0;

    // The stamp of the backups the batch makes (their names may carry a higher number where the
    // name was taken meanwhile). A run: its one stamp, the time it started ("YYYYMMDD-HHMMSS"),
    // with ".N" when an earlier run of that second left backups in the files' folders (reserved
    // there while the run goes on; the time alone when backups are off). A restore: the stamp
    // under which it keeps what each file held, later than every backup in its folders, so that
    // putting back the newest backups undoes it (Restore::keep_as).
    BackupStamp stamp;

    // Files that failed: could not be read, backed up or written, or were changed meanwhile.
    // Skipped files are no failure.
    std::size_t failed() const {
        return unreadable + backup_failed + write_failed + changed_meanwhile;
    }
    // Files that were started, and so finished.
    std::size_t done() const { return total - not_reached; }
    // Once the batch of total files has ended: the files it did not hand on were never started,
    // and the threads that worked are its workers.
    void ended(const OrderedBatch& batch) {
        not_reached = total - batch.delivered;
        stopped = not_reached > 0;
        workers = batch.workers;
    }
};

}  // namespace showdoc
