// The texts of a transfer in the table's language: the log lines and message boxes of loading a
// show and of a save, and the questions before a save. The window logs and shows them; the
// command-line tool prints the log lines and the reasons a load failed, the same texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "showdoc/message.h"
#include "showdoc/restore.h"
#include "showsplicer/core/lang.h"
#include "showsplicer/core/save_form.h"
#include "showsplicer/core/session.h"

namespace showsplicer {

// A message box, or a yes/no question asked with No as its default answer.
using showdoc::Message;

// What the window tells after an action: the lines it adds to its log, then the box it shows, if
// any.
struct Told {
    std::vector<std::string> log;
    std::optional<Message> box;
};

// ---------------------------------------------------------------------------------------------
// Loading

// The log line before a show is read: log_loading_source (log_loading_target) with the path as
// typed or picked, its control characters escaped.
std::string loading_line(const Table& tr, Side side, const std::string& path);

// A failure in the table's language (showdoc::failure_text), the system's reason as the system
// gives it.
std::string failure_text(const Table& tr, const showdoc::Failure& failure);

// Why a load failed: the reader's failure as it is for a file that can't be read,
// msg_error_source_structure (msg_error_target_structure) for one that holds no show. Empty for a
// load that succeeded.
std::string load_failure_reason(const Table& tr, Side side, const LoadOutcome& outcome);

// The error box after a failed load (title msg_error_source_load_title, as every error box):
// msg_error_source_load (msg_error_target_load) with the reader's failure, or the structure text
// for a file that holds no show.
Message load_failure_box(const Table& tr, Side side, const LoadOutcome& outcome);

// The log line after a source was loaded: log_source_loaded with its name, ID (both escaped) and
// number of cues.
std::string source_loaded_line(const Table& tr, const std::string& name, const std::string& id,
                               std::size_t cues);
// The same for the loaded show: its name and ID as the window shows them (source_show_name,
// source_show_id with the table's texts for missing ones) and its cues.
std::string source_loaded_line(const Table& tr, const showdoc::Object& show, std::size_t cues);

// The log line after a target was loaded: log_target_valid with the name and ID entries' texts,
// escaped, or log_value_empty for an empty one.
std::string target_loaded_line(const Table& tr, const TargetEntries& entries);

// The lines the window logs after a show was loaded: its loaded line (source_loaded_line,
// target_loaded_line) and an empty line before what follows.
std::vector<std::string> loaded_log_lines(std::string line);

// What the window tells after a load of side into the session: the loaded line and an empty line
// (loaded_log_lines of source_loaded_line, or of target_loaded_line with the session's entry
// texts) when it succeeded, else the error box (load_failure_box) alone.
Told load_told(const Table& tr, Side side, const TransferSession& session,
               const LoadOutcome& outcome);

// The box when memory ran out: msg_error_out_of_memory, titled as every error box.
Message out_of_memory_box(const Table& tr);

// ---------------------------------------------------------------------------------------------
// Saving

// The box for what stands in the way of a save (save_missing): an error box
// msg_error_no_source_target without both shows, a warning msg_warn_no_cues_selected without a
// ticked cue. Not for None.
Message save_missing_box(const Table& tr, SaveMissing missing);

// The questions to ask before a save to path (as typed, trimmed), in this order:
// msg_ask_copy_again when the save would copy the cues of the last save into its file again,
// msg_ask_overwrite when the save would replace another existing file, msg_ask_target_changed
// when the target changed on disk since it was read. The save goes on only after a yes to each.
std::vector<Message> save_questions_text(const Table& tr, const SaveQuestions& questions,
                                         const std::string& path);

// log_selected_cues with the ticked indices (ticked_once: ascending, each once); the name, ID and
// description lines (set or left unchanged); log_repeated_uuids when copied cues repeat uuids of
// the target; log_backup_written when a backup was written; then after a save
// log_old_contents_kept with the copy of the old contents when it was written in place without a
// backup (showdoc::ReplaceOutcome::old_contents), and log_finished;
// log_backup_failed when the backup failed, or log_save_failed when the write failed. Names, IDs,
// uuids, paths and failures are given with their control characters escaped
// (showdoc::escape_controls): each line stays one.
std::vector<std::string> save_log_lines(const Table& tr, const std::vector<std::size_t>& ticked,
                                        const SaveOutcome& outcome);

// The save's part of the log as the window appends it: save_log_lines, and after a save that
// succeeded an empty line before what follows.
std::vector<std::string> save_log(const Table& tr, const std::vector<std::size_t>& ticked,
                                  const SaveOutcome& outcome);

// The box after a save: the information msg_info_success with the number of cues copied, a
// warning with msg_warn_repeated_uuids after it when copies repeat uuids of the target; an error
// box msg_error_backup with the failure when the backup failed; an error box with the failure's
// description alone when the write failed (or nothing was loaded).
Message save_box(const Table& tr, const SaveOutcome& outcome);

// What the window tells after a save of the ticked cues: save_log, then save_box.
Told save_told(const Table& tr, const std::vector<std::size_t>& ticked, const SaveOutcome& outcome);

// A save as the form asks for it: either the box of what stands in its way (save_missing_box),
// or the request (save_request) and the questions to ask first (save_questions_text, with the
// path as typed, trimmed). The save goes on only after a yes to each question; the request then
// replaces the output only in the state the questions were about (SaveQuestions::output_state).
struct SavePlan {
    std::optional<Message> refused;
    SaveRequest request;
    std::vector<Message> questions;
};
SavePlan plan_save(const Table& tr, const TransferSession& session, const SaveForm& form);

// The question before closing with work no save has written (TransferSession::unsaved_work):
// msg_ask_unsaved_title and msg_ask_unsaved, answered with Save, Discard or Cancel.
Message unsaved_work_question(const Table& tr);

// ---------------------------------------------------------------------------------------------
// Undoing the last save

// The question before undoing the last save of the file at path: undo_save_title, and
// undo_save_question with the path, or undo_save_changed_question when the file changed on disk
// since the save.
Message undo_save_question(const Table& tr, const std::string& path, bool changed_on_disk);

// The undo's lines in the log: log_backup_written with the backup that keeps what the file held
// (when one was made), then log_save_undone with the file and the backup it was put back from;
// log_undo_save_failed with the failure when the file could not be put back, or with
// undo_backup_gone when its backup is no longer there as a file. Paths and failures are given with
// their control characters escaped. After a file put back an empty line ends them: the window
// loads the file again below it.
std::vector<std::string> undo_save_log_lines(const Table& tr,
                                             const showdoc::RestoreFileOutcome& outcome);

// The box after the undo: the information msg_info_undo with the file; an error box
// msg_error_undo with what went wrong otherwise.
Message undo_save_box(const Table& tr, const showdoc::RestoreFileOutcome& outcome);

// What the window tells after the undo: its log lines (undo_save_log_lines), then, once the file
// was put back, it loads the file again as the target, then it shows the box (undo_save_box).
struct UndoTold {
    std::vector<std::string> log;
    bool reload_target = false;
    Message box;
};
UndoTold undo_told(const Table& tr, const showdoc::RestoreFileOutcome& outcome);

}  // namespace showsplicer
