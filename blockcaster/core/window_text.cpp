/*
 * Turns the state of a PropagationSession and a language table into plain strings and small
 * structs, which the window copies into its controls. window_texts is the full pass and reaches
 * the file rows through target_list_texts and target_row_texts; the latter also serves alone when
 * a single result arrives during a run. Only open_source_in and open_folder_in change the session;
 * the other functions read it or don't take it. No texts are kept here between calls, so a caller
 * has to fetch them again after the session or the language changes.
 */
#include "blockcaster/core/window_text.h"

#include "blockcaster/core/cuelist.h"
#include "blockcaster/core/undo.h"
#include "orv_version.h"
#include "showdoc/files.h"

namespace blockcaster {

namespace {

// The index is one less than the group: for the caption "Group", entry 0 is "Group 1" and entry 3
// is "Group 4". App::_set_texts relies on this when it reads entry g - 1 for button g.
std::array<std::string, 4> group_buttons(const std::string& caption) {
    std::array<std::string, 4> names;
    for (std::size_t g = 0; g < names.size(); ++g)
        names[g] = caption + " " + std::to_string(g + 1);
    return names;
}

}  // namespace

TargetRowTexts target_row_texts(const Lang& lang, const PropagationSession& session,
                                std::size_t row) {
    const std::vector<TargetRow>& files = session.files();
    // With three files, rows 0 to 2 pass and row 3 gives the empty row; the check has to come
    // before files[row] is read.
    if (row >= files.size())
        return {};
    TargetRowTexts texts{target_row_text(lang, files[row].file, files[row].is_source), {}};
    // Results are looked up by row number, not by file name. A file without an entry keeps an
    // empty result, which makes App::_set_row clear its status icon.
    const auto result = session.results().find(static_cast<int>(row));
    if (result != session.results().end())
        texts.result = row_result(lang, result->second);
    return texts;
}

TargetListTexts target_list_texts(const Lang& lang, const PropagationSession& session) {
    TargetListTexts list;
    // An empty list alone is not enough: before a folder is chosen there are no files either, and
    // the notice would then be wrong.
    if (session.folder() != nullptr && session.files().empty())
        list.notice = lang.t("no_json_found");
    list.rows.reserve(session.files().size());
    // A row's position here is its index in session.files(), and App::_set_texts uses the same
    // number for the row on screen.
    for (std::size_t row = 0; row < session.files().size(); ++row)
        list.rows.push_back(target_row_texts(lang, session, row));
    return list;
}

std::vector<std::string> row_texts(const TargetListTexts& list) {
    std::vector<std::string> texts;
    texts.reserve(list.rows.size());
    for (const TargetRowTexts& row : list.rows)
        texts.push_back(row.text);
    return texts;
}

std::vector<std::string> cue_lines(const PropagationSession& session) {
    std::vector<std::string> lines;
    // A null pointer means no source is loaded and gives no lines; a source with an empty cue list
    // gives none either.
    if (const showdoc::Array* cues = session.source_cues()) {
        lines.reserve(cues->size());
        for (std::size_t i = 0; i < cues->size(); ++i)
            lines.push_back(get_cue_label((*cues)[i], i));
    }
    return lines;
}

WindowTexts window_texts(const Lang& lang, const PropagationSession& session) {
    const showdoc::Array* cues = session.source_cues();
    WindowTexts texts;
    texts.title = lang.t("app_title");
    texts.language = lang.t("language");
    texts.source_frame = lang.t("src_frame");
    texts.load_source = lang.t("load_source_btn");
    texts.source_line = source_line(lang, session.source_path(), session.source_cues_path(),
                                    cues != nullptr ? cues->size() : 0);
    texts.source_group = lang.t("source_group");
    texts.preview_frame = lang.t("preview_frame");
    texts.target_frame = lang.t("target_frame");
    texts.target_group = lang.t("target_group");
    texts.make_backup = lang.t("make_backup");
    texts.select_all = lang.t("select_all");
    texts.select_none = lang.t("select_none");
    texts.check = lang.t("check_btn");
    texts.apply = lang.t("apply_btn");
    texts.choose_folder = lang.t("choose_folder_btn");
    texts.backups = lang.t("backups_button");
    texts.folder_line = folder_line(lang, session.folder());
    texts.files = target_list_texts(lang, session);
    texts.log_frame = lang.t("log_frame");
    texts.footer = lang.t("footer_author_duration", {{"version", ORV_VERSION}});
    texts.help_link = lang.t("help_link_label");
    // Built from the captions already stored in texts, so these two lines must stay below the
    // assignments of source_group and target_group.
    texts.source_group_buttons = group_buttons(texts.source_group);
    texts.target_group_buttons = group_buttons(texts.target_group);
    return texts;
}

FileChooserTexts source_chooser_texts(const Lang& lang) {
    return {lang.t("load_source_title"),
            {{lang.t("json_files"), "*.json"}, {lang.t("all_files"), "*.*"}}};
}

std::string folder_chooser_title(const Lang& lang) {
    return lang.t("choose_folder_title");
}

ProgressTexts progress_texts(const Lang& lang, BatchKind kind) {
    // The values fill ProgressTexts by position, and all four are strings: swapping two would
    // still compile but show them in the wrong place. A Restore is singled out first because
    // progress_title only tells a Check from a run.
    return {kind == BatchKind::Restore ? lang.t("restore_progress_title")
                                       : progress_title(lang, kind == BatchKind::Check),
            lang.t("progress_stop"), lang.t("close_running_title"), lang.t("close_running_text")};
}

OpenedTexts open_source_in(PropagationSession& session, const Lang& lang,
                           const std::filesystem::path& path) {
    const showdoc::Status loaded = session.load_source(path);
    // Returns before anything is read from the session, as a failed load may leave it without a
    // source.
    if (!loaded) {
        trace_source_failure(path, loaded.failure());
        return {source_failure_text(lang, loaded.failure()), {}};
    }
    // Both pointers are dereferenced without a check, which relies on a successful load having set
    // the path and the cues.
    return {std::nullopt,
            source_loaded_log_line(lang, *session.source_path(), session.source_cues()->size())};
}

OpenedTexts open_folder_in(PropagationSession& session, const Lang& lang,
                           const std::filesystem::path& chosen) {
    const FolderOutcome opened = session.open_folder(chosen);
    // Both problems return from inside the switch, so the code below it runs only for a folder
    // that was opened and listed.
    switch (opened.problem) {
        case FolderProblem::NotAFolder:
            return {folder_not_found_text(lang, showdoc::path_to_utf8(chosen)), {}};
        case FolderProblem::Unlisted:
            return {folder_unreadable_text(lang, chosen, opened.failure), {}};
        case FolderProblem::None:
            break;
    }
    const std::filesystem::path* folder = session.folder();
    return {std::nullopt, folder_listed_log_line(lang, folder != nullptr ? *folder : chosen,
                                                 session.files().size())};
}

RunStart run_start(const Lang& lang, const PropagationSession& session, const RunForm& form) {
    RunStart start;
    start.run = session.prepare_run(form);
    // A missing run gets the error text and no question. A dry run gets neither, so
    // App::_start_run starts it without asking.
    if (!start.run)
        start.missing = run_missing_text(lang, session.run_missing(form), form.source_group);
    else if (!form.dry_run)
        start.question = run_question(lang, *start.run);
    return start;
}

std::optional<UndoOffer> undo_offer(const Lang& lang, const RunResult& run,
                                    const std::filesystem::path& folder) {
    if (!can_be_undone(run))
        return std::nullopt;
    // The number in the question and the files in the request come from the same run result. The
    // request is only prepared here; nothing is restored until the caller passes it on.
    return UndoOffer{lang.t("undo_run_button"), undo_run_question(lang, run.backed_up.size()),
                     undo_run_request(run, folder)};
}

BackupsDialogTexts backups_dialog_texts(const Lang& lang, const std::filesystem::path& folder) {
    // Filled by position in the order of the struct's fields: title, folder line, notice, restore,
    // remove, close. A new field or a changed order in BackupsDialogTexts has to be matched here.
    return {lang.t("backups_title"),      backups_folder_line(lang, folder),
            lang.t("no_backups_notice"),  lang.t("restore_run_button"),
            lang.t("delete_runs_button"), lang.t("close_button")};
}

}  // namespace blockcaster
