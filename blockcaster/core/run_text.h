// The texts of a propagation run in the language of a table: each file's log lines, the line
// after a stop and the summary. The window stamps the lines with the time; the command-line tool
// prints them as they are.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "blockcaster/core/engine.h"
#include "blockcaster/core/lang.h"

namespace blockcaster {

// The log lines of one file, without time stamps:
//   Changed       [log_backup_renamed] log_modified_file     dry run: log_check_would_change
//   NoCueList     log_skip_no_cues                           dry run: log_check_no_cues
//   Unreadable    log_error_file                             dry run: log_check_unreadable
//   BackupFailed  log_backup_failed                          dry run: log_check_backup_blocked
//   WriteFailed   [log_backup_renamed] log_error_file        dry run: log_check_write_blocked
//   ChangedMeanwhile  log_changed_meanwhile                  dry run: log_check_changed_meanwhile
// log_backup_renamed names the backup when the name with the run's stamp was taken. Names,
// failures and the cue list's path are given with their control characters escaped
// (showdoc::escape_controls), so that each line stays one line.
std::vector<std::string> outcome_lines(const Lang& lang, const FileOutcome& outcome);

// The log line after a stopped run (log_run_stopped, dry run: log_check_stopped); empty when the
// run was not stopped.
std::string stop_line(const Lang& lang, const RunReport& report);

// The summary box of a run.
struct RunSummary {
    std::string title;
    std::string text;
    bool warning = false;  // a file failed: shown as a warning rather than an information
};

// A run: title done_title (done_failed_title when a file failed), text done_text with ok, skip
// and cues, then done_failed_line when a file failed and done_not_reached_line after a stop.
// A dry run: title check_done_title, text check_done_text, then check_blocked_line when a file
// could not be backed up or written or was changed meanwhile, and done_not_reached_line after a
// stop; a warning when a file can't be read, backed up or written, or was changed meanwhile.
RunSummary run_summary(const Lang& lang, const RunReport& report);

// The command that puts back the files of folder from the backups whose names end in
// ".bak.STAMP": "showtool restore --stamp STAMP FOLDER", the folder quoted for the platform's shell
// where it needs to be (POSIX shells: in single quotes; Windows: in double quotes).
std::string undo_command(const std::string& stamp, const std::filesystem::path& folder);

// The line naming the command that undoes a run in folder (undo_line). Empty after a run that
// left no backup (a dry run, backups off, nothing written), and when its backups don't share one
// stamp (a backup's name was taken meanwhile by another program): then no one command puts back
// just this run.
std::string undo_line(const Lang& lang, const RunReport& report,
                      const std::filesystem::path& folder);

// The summary in one line for a terminal, in English: "written N, skipped N, failed N, cues N"
// (a dry run: "would write N, ..."), then ", not reached N" after a stop. Here skipped counts
// only the files without a cue list, failed those that could not be read, parsed, backed up or
// written.
std::string summary_line(const RunReport& report);

}  // namespace blockcaster
