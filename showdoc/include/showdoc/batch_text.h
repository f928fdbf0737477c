// The texts of a batch of files in a program's language: those of the restore, as blockcaster's
// window logs and shows them and showtool restore prints them (each file's line, the line after
// a stop, the summary box, the summary in one English line for a terminal), and the pieces a run's
// texts share with them. The texts come from the program's table through a TextSource.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "showdoc/batch_report.h"
#include "showdoc/failure_text.h"
#include "showdoc/message.h"
#include "showdoc/restore.h"
#include "showdoc/text.h"

namespace showdoc {

// What a window shows once a batch (a run, a restore) has ended: the log lines after its files'
// lines and its summary box.
struct EndTexts {
    std::vector<std::string> log_lines;
    Message summary;
};

// The log line after a batch that a stop ended early: key's text with {done} and {total}; empty
// when it was not stopped.
std::string stopped_line(const TextSource& texts, std::string_view key, const BatchReport& report);

// What a batch's summary line for a terminal calls its written and its skipped files.
struct SummaryWords {
    std::string_view written;      // "written", "restored"
    std::string_view would_write;  // the same in a dry run: "would write", "would restore"
    std::string_view skipped;      // "skipped", "left alone"
};

// The summary of a batch in one line for a terminal, in English: "WRITTEN N, SKIPPED N, failed
// N" (BatchReport::failed), then ", NAME N" for each of more, then ", not started N" after a stop.
std::string batch_summary_line(
    const BatchReport& report, const SummaryWords& words,
    std::initializer_list<std::pair<std::string_view, std::size_t>> more = {});

// A file's name as a log line gives it: its control characters escaped, so that the line stays
// one.
std::string logged_name(const std::filesystem::path& file);

// Appends a line feed and line to text.
void add_line(std::string& text, const std::string& line);

// The log line of one file of a restore, without a time stamp:
//   Restored        log_restored (log_restored_was_missing when nothing was kept)
//                   dry run: log_check_would_restore
//   Unreadable      log_restore_error          dry run: log_check_restore_unreadable
//   BackupFailed    log_restore_keep_failed    dry run: log_check_restore_keep_blocked
//   WriteFailed     log_restore_error          dry run: log_check_restore_write_blocked
//   OutOfFolder     log_restore_out_of_folder
//   NoBackup        log_restore_no_backup_from with the stamp looked for, log_restore_no_backup
//                   without one
//   BackupIsLink    log_restore_backup_is_link
//   BackupNotAFile  log_restore_backup_not_file
// Names and failures are given with their control characters escaped.
std::string restore_line(const TextSource& texts, const RestoreFileOutcome& outcome);

// The log line after a stopped restore (log_restore_stopped); empty when it was not stopped.
std::string restore_stop_line(const TextSource& texts, const BatchReport& report);

// What the window shows once a restore has ended: the stop line (when there is one) in the log,
// and the summary box: title done_title (done_failed_title and a warning when a file failed), text
// restore_done_text with the files restored (written), left alone (skipped) and failed, then
// restore_not_reached_line after a stop, and restore_undo_line with the restore's own stamp when
// it put back a file.
EndTexts restore_end_texts(const TextSource& texts, const BatchReport& report);

// The summary of a restore in one line for a terminal (batch_summary_line): "restored N, left
// alone N, failed N" (a dry run: "would restore N, ..."), then ", not started N" after a stop.
std::string restore_summary_line(const BatchReport& report);

}  // namespace showdoc
