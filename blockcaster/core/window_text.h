// The texts of blockcaster's window in the language of a table, for the state its session is in:
// its captions, buttons and lines, the rows of the target list with each file's
// result, the names assistive tools read, and the texts of the choosers, the progress dialog and
// the backups dialog it opens; and what its actions show (a load, a folder, the start of a run, the
// undo a run offers). The window sets the texts as they stand; only the '&' of a caption is its
// own business (desktop::without_mnemonic).
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/session.h"

namespace blockcaster {

// A row of the target list: the file's name with the mark on the source (target_row_text) and,
// after a Check or a run, the file's result (row_result).
struct TargetRowTexts {
    std::string text;
    std::optional<RowResult> result;

    friend bool operator==(const TargetRowTexts&, const TargetRowTexts&) = default;
};

// The target list of the session's folder: one row per file, in the session's order; a notice
// (no_json_found) instead of rows for a folder without show files; neither without a folder.
struct TargetListTexts {
    std::optional<std::string> notice;
    std::vector<TargetRowTexts> rows;

    friend bool operator==(const TargetListTexts&, const TargetListTexts&) = default;
};
TargetListTexts target_list_texts(const Lang& lang, const PropagationSession& session);
// The texts of the list's rows, in order.
std::vector<std::string> row_texts(const TargetListTexts& list);

// The row of the target list at row (target_list_texts); an empty row outside the list.
TargetRowTexts target_row_texts(const Lang& lang, const PropagationSession& session,
                                std::size_t row);

// The lines of the cue list, one per cue of the session's source in order (get_cue_label); none
// without a source.
std::vector<std::string> cue_lines(const PropagationSession& session);

// Every text the window shows for the session, but the preview's (preview_text), which is
// refreshed on its own.
struct WindowTexts {
    std::string title;          // app_title
    std::string language;       // language: the chooser's caption
    std::string source_frame;   // src_frame
    std::string load_source;    // load_source_btn
    std::string source_line;    // source_line
    std::string source_group;   // source_group: the caption of the source's groups
    std::string preview_frame;  // preview_frame
    std::string target_frame;   // target_frame
    std::string target_group;   // target_group
    std::string make_backup;    // make_backup
    std::string select_all;     // select_all
    std::string select_none;    // select_none
    std::string check;          // check_btn
    std::string apply;          // apply_btn
    std::string choose_folder;  // choose_folder_btn
    std::string backups;        // backups_button
    std::string folder_line;    // folder_line
    TargetListTexts files;      // target_list_texts
    std::string log_frame;      // log_frame
    std::string footer;         // footer_author_duration with this build's version
    std::string help_link;      // help_link_label
    // What assistive tools read for the radio buttons of groups 1 to 4, which show only their
    // numbers: the caption, a space and the number ("Source group: 1").
    std::array<std::string, 4> source_group_buttons;
    std::array<std::string, 4> target_group_buttons;

    friend bool operator==(const WindowTexts&, const WindowTexts&) = default;
};
WindowTexts window_texts(const Lang& lang, const PropagationSession& session);

// The chooser of the source show: its title (load_source_title) and its filters, each a name and
// a pattern: json_files for "*.json", all_files for "*.*".
struct FileChooserTexts {
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;
};
FileChooserTexts source_chooser_texts(const Lang& lang);

// The title of the folder chooser: choose_folder_title.
std::string folder_chooser_title(const Lang& lang);

// The progress dialog of a batch: its title (progress_title of a run or a Check,
// restore_progress_title), its Stop button (progress_stop) and the question when the window is
// closed while it works (close_running_title, close_running_text).
enum class BatchKind { Run, Check, Restore };
struct ProgressTexts {
    std::string title;
    std::string stop;
    std::string close_title;
    std::string close_text;
};
ProgressTexts progress_texts(const Lang& lang, BatchKind kind);

// ---------------------------------------------------------------------------------------------
// What the window's actions show

// What the window shows after loading a source or opening a folder: the error box's text when it
// failed, else the log line.
struct OpenedTexts {
    std::optional<std::string> error;
    std::string log_line;

    friend bool operator==(const OpenedTexts&, const OpenedTexts&) = default;
};

// Loads path as the session's source (PropagationSession::load_source): the log line of the
// loaded source (source_loaded_log_line); when that fails, the error box's text
// (source_failure_text) after writing the trace (trace_source_failure), and the source loaded
// before stays.
OpenedTexts open_source_in(PropagationSession& session, const Lang& lang,
                           const std::filesystem::path& path);

// Opens chosen as the session's target folder (PropagationSession::open_folder): the log line of
// the listed folder (folder_listed_log_line); the error box's text for a path that names no folder
// (folder_not_found_text, the path as given) or a folder that can't be listed
// (folder_unreadable_text), and the folder chosen before stays.
OpenedTexts open_folder_in(PropagationSession& session, const Lang& lang,
                           const std::filesystem::path& chosen);

// A Run or a Check the window asks for with form: the run (PropagationSession::prepare_run), or
// the error box's text of the first thing it lacks (run_missing_text); a run that is no dry run
// comes with the question to ask first (run_question).
struct RunStart {
    std::optional<PreparedRun> run;
    std::string missing;
    std::optional<Message> question;
};
RunStart run_start(const Lang& lang, const PropagationSession& session, const RunForm& form);

// What a run's summary box offers when the run can be undone (can_be_undone): its button
// (undo_run_button), the question before the undo (undo_run_question) and the restore that undoes
// the run of the files of folder (undo_run_request). Nothing when it can't be undone.
struct UndoOffer {
    std::string button;
    Message question;
    showdoc::RestoreRequest request;
};
std::optional<UndoOffer> undo_offer(const Lang& lang, const RunResult& run,
                                    const std::filesystem::path& folder);

// The backups dialog of folder: title (backups_title), the line above its list
// (backups_folder_line), the notice of a folder without backups (no_backups_notice) and its
// buttons (restore_run_button, delete_runs_button, close_button).
struct BackupsDialogTexts {
    std::string title;
    std::string folder_line;
    std::string notice;
    std::string restore;
    std::string remove;
    std::string close;
};
BackupsDialogTexts backups_dialog_texts(const Lang& lang, const std::filesystem::path& folder);

}  // namespace blockcaster
