// The texts of blockcaster in the language of a table, as the window shows them and the
// command-line tool prints them: the source line and the preview, the folder's log lines, what a
// run still lacks, its question, each file's log lines, the line after a stop and the summary.
// The window stamps the log lines with the time; the command-line tool prints them as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "blockcaster/core/engine.h"
#include "blockcaster/core/lang.h"
#include "blockcaster/core/session.h"
#include "blockcaster/core/source.h"
#include "showdoc/backups.h"
#include "showdoc/batch_text.h"
#include "showdoc/clock.h"
#include "showdoc/message.h"
#include "showdoc/restore.h"
#include "showdoc/result.h"

namespace blockcaster {

// A box of the window, or a yes/no question asked with No as its default answer.
using showdoc::Message;

// A failure in the table's language (showdoc::failure_text), the system's reason as the system
// gives it.
std::string failure_text(const Lang& lang, const showdoc::Failure& failure);

// An error box (title error) with text.
Message error_box(const Lang& lang, std::string text);

// The error box when memory ran out: out_of_memory.
Message out_of_memory_box(const Lang& lang);

// ---------------------------------------------------------------------------------------------
// The source show and its preview

// The source line: source_loaded with the loaded source's path, the path text of its cue list
// and its number of cues; no_source_loaded without a source (no path).
std::string source_line(const Lang& lang, const std::filesystem::path* path,
                        const std::string& cuepath, std::size_t cues);

// The log line after a load: log_loaded_source with the number of cues and the path, its control
// characters escaped.
std::string source_loaded_log_line(const Lang& lang, const std::filesystem::path& path,
                                   std::size_t cues);

// The error box's text after a failed load: no_cues_found for a show without a cue list
// (no_cue_list), else failed_load, an empty line and the failure (failure_text).
std::string source_failure_text(const Lang& lang, const showdoc::Failure& failure);

// The trace of a failed load for the standard error stream, in English, with the path and the
// description escaped: "blockcaster: loading the source PATH failed: DESCRIPTION".
std::string source_failure_trace(const std::filesystem::path& path, const std::string& description);

// Writes the trace of a failed load to the standard error stream, and a line feed; nothing for a
// show without a cue list, which the error box says all about.
void trace_source_failure(const std::filesystem::path& path, const showdoc::Failure& failure);

// Why the command line's cue (1 for the first) and group g can't be copied from a source with
// cues, whose cue list's path text is cues_path, in English: "there is no cue N; cues in its cue
// list (PATH): M", or "cue N has no block in group G (KEY)"; empty when they can.
std::string source_choice_problem(const showdoc::Array& cues, const std::string& cues_path,
                                  unsigned long long cue, int g);

// The preview of the block of group g in the selected cue of cues:
// - preview_no_selection without a cue list, with an empty one or without a selected cue in it;
// - preview_group_missing with g and its key when the cue has no block there (source_block);
// - else preview_header with the cue's label, g and the key, an empty line and the block as JSON
//   text (showdoc::pretty_json).
std::string preview_text(const Lang& lang, const showdoc::Array* cues,
                         std::optional<std::size_t> selected, int g);

// ---------------------------------------------------------------------------------------------
// The target folder

// The folder line: folder_selected with the folder's path; no_folder_selected without a folder.
std::string folder_line(const Lang& lang, const std::filesystem::path* folder);

// The log line after a folder was listed: log_no_json without target files, else log_found_files
// with their number; the folder's control characters escaped.
std::string folder_listed_log_line(const Lang& lang, const std::filesystem::path& folder,
                                   std::size_t files);

// The error box's text for a folder that is none (folder_not_found) and for one that can't be
// listed (folder_unreadable with the system's reason).
std::string folder_not_found_text(const Lang& lang, const std::string& path);
std::string folder_unreadable_text(const Lang& lang, const std::filesystem::path& folder,
                                   const showdoc::Failure& failure);

// A row of the target list: the file's name, or target_is_source with it on the source's row.
std::string target_row_text(const Lang& lang, const std::filesystem::path& file, bool is_source);

// ---------------------------------------------------------------------------------------------
// Before a run

// The error box's text for what a run lacks (run_missing): no_source_loaded, no_cue_selected,
// no_folder, no_targets_selected, or source_group_missing with the source group g. Empty for None.
std::string run_missing_text(const Lang& lang, RunMissing missing, int g);

// The question before a run of files files from group sg into group tg: confirm_title, and
// confirm_text with their number, both group numbers and both keys.
Message confirm_question(const Lang& lang, std::size_t files, int sg, int tg);

// The question before the run (not a dry run): confirm_question's title and text, an empty line,
// then what else the run will do, one a line: confirm_source_line with the source show's file
// name and the cue's label (PreparedRun::source, cue_label), confirm_folder_line with the folder
// (when the run has one), and confirm_backup_line; with backups off confirm_no_backup_line
// instead, and the question is asked as a warning (Message::Kind::WarningQuestion). Names and
// the label are given with their control characters escaped.
Message run_question(const Lang& lang, const PreparedRun& run);

// The progress dialog's title: progress_title, or check_progress_title for a dry run.
std::string progress_title(const Lang& lang, bool dry_run);

// The names the progress dialog gives the files of a run and of a restore, in their order.
std::vector<std::string> file_names(const std::vector<std::filesystem::path>& files);
std::vector<std::string> file_names(const std::vector<showdoc::RestoreTarget>& files);

// ---------------------------------------------------------------------------------------------
// During and after a run

// The log lines of one file, without time stamps:
//   Changed       [log_backup_renamed] log_modified_file     dry run: log_check_would_change
//                 [log_old_contents_kept]
//   NoCueList     log_skip_no_cues                           dry run: log_check_no_cues
//   Unreadable    log_error_file                             dry run: log_check_unreadable
//   BackupFailed  log_backup_failed                          dry run: log_check_backup_blocked
//   WriteFailed   [log_backup_renamed] log_error_file        dry run: log_check_write_blocked
//   ChangedMeanwhile  log_changed_meanwhile                  dry run: log_check_changed_meanwhile
// log_backup_renamed names the backup when the name with the run's stamp was taken;
// log_old_contents_kept names the copy of the old contents a write in place kept (the file's
// folder refused a new file or the rename, and no backup was made), with its whole path. Names,
// failures and the cue list's path are given with their control characters escaped
// (showdoc::escape_controls), so that each line stays one line.
std::vector<std::string> outcome_lines(const Lang& lang, const FileOutcome& outcome);

// How a file's row in the target list shows what a Check or a run did to it.
enum class RowLook {
    WouldChange,  // a Check found it would change
    Written,      // a run changed and wrote it
    NoCueList,    // it has no cue list and is left alone
    Failed,       // it could not be read, backed up or written, or was changed meanwhile
};

struct RowResult {
    RowLook look = RowLook::Failed;
    std::string text;    // result_would_change, result_written, result_no_cues or result_failed
    std::string reason;  // the file's log lines (outcome_lines), one a line

    friend bool operator==(const RowResult&, const RowResult&) = default;
};

// The result of outcome as its row shows it: Changed is WouldChange after a dry run and Written
// after a run, NoCueList stays, every other result is Failed.
RowResult row_result(const Lang& lang, const FileOutcome& outcome);

// The log line after a stopped run (log_run_stopped, dry run: log_check_stopped); empty when the
// run was not stopped.
std::string stop_line(const Lang& lang, const showdoc::BatchReport& report);

// The summary box of a run, an information or, when a file failed, a warning. A run: title
// done_title (done_failed_title when a file failed), text done_text with ok (files written), skip
// (files without a cue list, the only files a run skips) and cues, then done_failed_line with the
// files that failed, when there are some, and done_not_reached_line with the files not started
// after a stop. A dry run: title check_done_title, text check_done_text, then check_blocked_line
// when a file could not be backed up or written or was changed meanwhile, and done_not_reached_line
// after a stop; a warning when a file can't be read, backed up or written, or was changed
// meanwhile.
Message run_summary(const Lang& lang, const RunResult& run);

// What the window shows once a run has ended: the log lines after its files' lines (stop_line and
// undo_line, those that aren't empty) and its summary box (run_summary, with the undo line after
// an empty line when there is one, or undo_impossible_line after a run that changed files without
// backups); what the box offers besides is undo_offer's (window_text.h). A restore's are
// showdoc::restore_end_texts.
using RunEndTexts = showdoc::EndTexts;
RunEndTexts run_end_texts(const Lang& lang, const RunResult& run,
                          const std::filesystem::path& folder);

// Whether the window offers to undo a run (undo_offer): a run, not a dry run, that backed files
// up.
bool can_be_undone(const RunResult& run);

// The error box's text for a run that failed as a whole (what the run threw): out_of_memory when
// memory ran out, else the failure (showdoc::failure_of, failure_text).
std::string run_failure_text(const Lang& lang, const std::exception_ptr& failure);

// A log line as the window shows it: "[HH:MM:SS] " and the message.
std::string stamped_log_line(const showdoc::LocalTime& time, const std::string& message);

// The command that puts back the files of folder from the backups whose names end in
// ".bak.STAMP": "showtool restore --stamp STAMP FOLDER", the folder quoted for the platform's shell
// where it needs to be (POSIX shells: in single quotes; Windows: in double quotes).
std::string undo_command(const std::string& stamp, const std::filesystem::path& folder);

// The line naming the command that undoes a run in folder (undo_line). Empty after a run that
// left no backup (a dry run, backups off, nothing written), and when its backups don't share one
// stamp (a backup's name was taken meanwhile by another program): then no one command puts back
// just this run.
std::string undo_line(const Lang& lang, const RunResult& run, const std::filesystem::path& folder);

// ---------------------------------------------------------------------------------------------
// Undo and restore

// The question before undoing a run that changed files files: undo_run_title, and
// undo_run_question with their number.
Message undo_run_question(const Lang& lang, std::size_t files);

// The backups dialog's line above its list: backups_folder_line with the folder; and the error
// box's text when the folder's backups can't be listed: backups_unreadable with the folder and the
// system's reason.
std::string backups_folder_line(const Lang& lang, const std::filesystem::path& folder);
std::string backups_unreadable_text(const Lang& lang, const std::filesystem::path& folder,
                                    const showdoc::Failure& failure);

// What made a run's backups, as the backups dialog names it: run_kind_run, run_kind_undo,
// run_kind_restore, run_kind_save, or run_kind_unknown where nothing says so.
std::string run_kind_text(const Lang& lang, showdoc::RunKind kind);

// A row of the backups dialog: backups_row with what the run was (the summary's kind), its date
// and time (when, as the window shows it), the number of files it backed up that are there, the
// size of its backups (as the window writes it) and its stamp; for a run with missing shows
// backups_row_missing, with their number as well.
std::string backup_run_row(const Lang& lang, const showdoc::BackupRun& run,
                           const showdoc::RunSummary& summary, const std::string& when,
                           const std::string& size);

// The rows of the backups dialog, one per run of runs in its order (backup_run_row): when gives
// a run's date and time and size a number of bytes as the window writes them.
std::vector<std::string> backup_run_rows(
    const Lang& lang, const FolderRuns& runs,
    const std::function<std::string(const showdoc::BackupRun&)>& when,
    const std::function<std::string(std::uintmax_t)>& size);

// The question before deleting the backups of the chosen runs (chosen_runs) among runs, whose
// rows (backup_run_rows) are rows: delete_runs_title, and delete_runs_question with the chosen
// rows, one a line, the number of their files and their size as size writes it.
Message delete_runs_question(const Lang& lang, const std::vector<std::string>& rows,
                             const FolderRuns& runs, const std::vector<int>& chosen,
                             const std::function<std::string(std::uintmax_t)>& size);

// What the window shows once the chosen runs were deleted (delete_runs), whose rows are rows: a
// log line for each run that lost backups (log_backups_deleted with its row) and, when backups
// stayed, an error box: delete_runs_failed with each reason (failure_text, its control characters
// escaped), one a line.
struct DeletedRunsTexts {
    std::vector<std::string> log_lines;
    std::optional<Message> failure_box;
};
DeletedRunsTexts deleted_runs_texts(const Lang& lang, const std::vector<std::string>& rows,
                                    const DeletedRuns& deleted);

// The question before restoring a run of files files made at when: restore_run_title, and
// restore_run_question with their number and when.
Message restore_run_question(const Lang& lang, std::size_t files, const std::string& when);

// The box instead of that question when another program of ours is still making the run of when
// (showdoc::stamp_reserved): restore_run_title, and restore_run_in_progress with when.
Message restore_run_in_progress(const Lang& lang, const std::string& when);

// The summary in one line for a terminal (showdoc::batch_summary_line): "written N, skipped N,
// failed N, cues N" (a dry run: "would write N, ..."), then ", not started N" after a stop. As in
// the summary box, skipped counts the files without a cue list, failed those that could not be
// read, parsed, backed up or written, or were changed meanwhile.
std::string summary_line(const RunResult& run);

}  // namespace blockcaster
