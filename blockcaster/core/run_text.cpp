/*
 * Words what loading a source, a run, an undo and the handling of backups have to say, as strings
 * and Message values for a caller to show or log. The functions keep no state: each works from a
 * Lang and the data it is given, and only trace_source_failure prints. During a run, outcome_lines
 * words one file's outcome and row_result reuses those lines as the reason in its row. After it,
 * run_end_texts starts from run_summary and adds the stop and undo lines to the log, the box or
 * both.
 */
#include "blockcaster/core/run_text.h"

#include <iostream>
#include <string_view>
#include <utility>

#include "blockcaster/core/cuelist.h"
#include "showdoc/batch_text.h"
#include "showdoc/failure_text.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/text.h"

namespace blockcaster {

namespace {

using showdoc::add_line;
using showdoc::logged_name;

// lines, one a line.
std::string one_a_line(const std::vector<std::string>& lines) {
    // The break goes in front of every line but the first, so nothing trails: "a" and "b" give
    // "a\nb", and an empty list gives an empty text.
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

}  // namespace

std::string failure_text(const Lang& lang, const showdoc::Failure& failure) {
    // The qualified name reaches the shared wording; without it the call would look for a match
    // among this namespace's own overloads. The text source refers to lang and is used up within
    // the call.
    return showdoc::failure_text(text_source(lang), failure);
}

std::string source_line(const Lang& lang, const std::filesystem::path* path,
                        const std::string& cuepath, std::size_t cues) {
    // A null path means that no source is loaded; cuepath and cues are then ignored.
    if (path == nullptr)
        return lang.t("no_source_loaded");
    return lang.t("source_loaded",
                  {{"path", showdoc::path_to_utf8(*path)}, {"cuepath", cuepath}, {"n", cues}});
}

std::string source_loaded_log_line(const Lang& lang, const std::filesystem::path& path,
                                   std::size_t cues) {
    // The path is escaped here but not in source_line: a file name can hold a line break on some
    // systems, which would split a log entry in two.
    return lang.t("log_loaded_source",
                  {{"n", cues}, {"path", showdoc::escape_controls(showdoc::path_to_utf8(path))}});
}

std::string source_failure_text(const Lang& lang, const showdoc::Failure& failure) {
    // A missing cue list gets a plain message without a reason. Other failures get a general line,
    // a blank line and then the particular reason.
    if (no_cue_list(failure))
        return lang.t("no_cues_found");
    return lang.t("failed_load") + "\n\n" + failure_text(lang, failure);
}

std::string source_failure_trace(const std::filesystem::path& path,
                                 const std::string& description) {
    // Fixed English that doesn't go through the language table, so the trace reads the same in
    // every interface language. Path and description are both escaped to keep it on one line.
    return "blockcaster: loading the source " +
           showdoc::escape_controls(showdoc::path_to_utf8(path)) +
           " failed: " + showdoc::escape_controls(description);
}

void trace_source_failure(const std::filesystem::path& path, const showdoc::Failure& failure) {
    // A file without a cue list isn't traced; source_failure_text has a message of its own for
    // that case.
    if (!no_cue_list(failure))
        std::cerr << source_failure_trace(path, failure.description) << std::endl;
}

std::string source_choice_problem(const showdoc::Array& cues, const std::string& cues_path,
                                  unsigned long long cue, int g) {
    // cue counts from 1, the array from 0. This test has to come first: with 3 cues it lets 1 to 3
    // through, and cue 3 then reads index 2, while 0 would wrap round in the subtraction below. It
    // also keeps the value within what size_t can hold before the cast.
    if (cue < 1 || cue > cues.size())
        return "there is no cue " + std::to_string(cue) + "; cues in its cue list (" + cues_path +
               "): " + std::to_string(cues.size());
    if (source_block(cues[static_cast<std::size_t>(cue - 1)], g) == nullptr)
        return "cue " + std::to_string(cue) + " has no block in group " + std::to_string(g) + " (" +
               std::string(group_key(g)) + ")";
    // An empty text means that the choice can be used.
    return {};
}

std::string preview_text(const Lang& lang, const showdoc::Array* cues,
                         std::optional<std::size_t> selected, int g) {
    // The order matters: cues is tested before it is dereferenced, and selected before its value
    // is read. selected counts from 0, so with 3 cues a selection of 3 is already past the end and
    // is treated like no selection.
    if (cues == nullptr || cues->empty() || !selected || *selected >= cues->size())
        return lang.t("preview_no_selection");
    const std::string_view key = group_key(g);
    const showdoc::Value& cue = (*cues)[*selected];
    const showdoc::Value* block = source_block(cue, g);
    if (block == nullptr)
        return lang.t("preview_group_missing", {{"g", g}, {"group_key", key}});
    // The block's JSON is appended after the header has been formatted, so its braces never pass
    // through the formatting of the message text.
    return lang.t("preview_header",
                  {{"cue", get_cue_label(cue, *selected)}, {"g", g}, {"group_key", key}}) +
           "\n\n" + showdoc::pretty_json(*block);
}

std::string folder_line(const Lang& lang, const std::filesystem::path* folder) {
    if (folder == nullptr)
        return lang.t("no_folder_selected");
    return lang.t("folder_selected", {{"path", showdoc::path_to_utf8(*folder)}});
}

std::string folder_listed_log_line(const Lang& lang, const std::filesystem::path& folder,
                                   std::size_t files) {
    const std::string path = showdoc::escape_controls(showdoc::path_to_utf8(folder));
    // An empty folder gets a message of its own rather than a count of 0.
    if (files == 0)
        return lang.t("log_no_json", {{"path", path}});
    return lang.t("log_found_files", {{"n", files}, {"path", path}});
}

std::string folder_not_found_text(const Lang& lang, const std::string& path) {
    return lang.t("folder_not_found", {{"path", path}});
}

std::string folder_unreadable_text(const Lang& lang, const std::filesystem::path& folder,
                                   const showdoc::Failure& failure) {
    return lang.t("folder_unreadable",
                  {{"path", showdoc::path_to_utf8(folder)}, {"err", failure_text(lang, failure)}});
}

std::string target_row_text(const Lang& lang, const std::filesystem::path& file, bool is_source) {
    const std::string name = showdoc::path_to_utf8(file.filename());
    return is_source ? lang.t("target_is_source", {{"file", name}}) : name;
}

std::string run_missing_text(const Lang& lang, RunMissing missing, int g) {
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // an enumerator added without a text.
    switch (missing) {
        case RunMissing::None:
            return {};
        case RunMissing::Source:
            return lang.t("no_source_loaded");
        case RunMissing::Cue:
            return lang.t("no_cue_selected");
        case RunMissing::Folder:
            return lang.t("no_folder");
        case RunMissing::TickedFiles:
            return lang.t("no_targets_selected");
        case RunMissing::SourceBlock:
            return lang.t("source_group_missing", {{"g", g}});
    }
    // Reached only by a value that no case names; the empty text then reads the same as nothing
    // missing.
    return {};
}

Message error_box(const Lang& lang, std::string text) {
    return {Message::Kind::Error, lang.t("error"), std::move(text)};
}

Message out_of_memory_box(const Lang& lang) {
    return error_box(lang, lang.t("out_of_memory"));
}

Message confirm_question(const Lang& lang, std::size_t files, int sg, int tg) {
    // sg and tg are the group numbers, sk and tk the keys group_key gives for them, so a
    // translation can name a group either way.
    return {
        Message::Kind::Question, lang.t("confirm_title"),
        lang.t(
            "confirm_text",
            {{"n", files}, {"sg", sg}, {"tg", tg}, {"sk", group_key(sg)}, {"tk", group_key(tg)}})};
}

Message run_question(const Lang& lang, const PreparedRun& run) {
    // File count and backup choice are both read from run.request, so the question describes the
    // request itself and not settings held elsewhere.
    Message asked =
        confirm_question(lang, run.request.files.size(), run.source_group, run.target_group);
    std::string more = lang.t(
        "confirm_source_line",
        {{"file", logged_name(run.source)}, {"cue", showdoc::escape_controls(run.cue_label)}});
    // A run without a folder simply has no folder line; the other lines keep their order.
    if (!run.folder.empty())
        add_line(more,
                 lang.t("confirm_folder_line",
                        {{"path", showdoc::escape_controls(showdoc::path_to_utf8(run.folder))}}));
    add_line(more,
             lang.t(run.request.make_backup ? "confirm_backup_line" : "confirm_no_backup_line"));
    asked.text += "\n\n" + more;
    // Without backups the question becomes a warning, since such a run leaves nothing to undo it
    // with; run_end_texts says so again once files were written.
    if (!run.request.make_backup)
        asked.kind = Message::Kind::WarningQuestion;
    return asked;
}

std::string progress_title(const Lang& lang, bool dry_run) {
    return lang.t(dry_run ? "check_progress_title" : "progress_title");
}

std::vector<std::string> outcome_lines(const Lang& lang, const FileOutcome& outcome) {
    // Names, failure text and cue path are escaped before they are filled in, because each can
    // carry control characters from the file system or the document. The message texts themselves
    // are left as the language table has them.
    const std::string file = logged_name(outcome.file);
    // The failure names a path, and the cue list's path holds the document's keys.
    const std::string error = showdoc::escape_controls(failure_text(lang, outcome.failure));
    const std::string cuepath = showdoc::escape_controls(outcome.cuepath);
    std::vector<std::string> lines;
    // This line comes before the result, as the backup is made before the write. The flag alone
    // isn't enough: a backup that was removed again leaves the path empty, and there is no file
    // left to name.
    if (outcome.backup_renamed && !outcome.backup.empty())
        lines.push_back(lang.t("log_backup_renamed",
                               {{"file", file}, {"backup", logged_name(outcome.backup)}}));
    const bool dry = outcome.dry_run;
    switch (outcome.result) {
        case FileResult::Changed:
            lines.push_back(lang.t(dry ? "log_check_would_change" : "log_modified_file",
                                   {{"file", file}, {"cues", outcome.cues}, {"cuepath", cuepath}}));
            // The copy stays on disk after the run, so the log gives its whole path for someone to
            // find it.
            if (!outcome.old_contents.empty())
                lines.push_back(lang.t("log_old_contents_kept",
                                       {{"file", file},
                                        {"copy", showdoc::escape_controls(showdoc::path_to_utf8(
                                                     outcome.old_contents))}}));
            break;
        case FileResult::NoCueList:
            lines.push_back(
                lang.t(dry ? "log_check_no_cues" : "log_skip_no_cues", {{"file", file}}));
            break;
        case FileResult::Unreadable:
            lines.push_back(lang.t(dry ? "log_check_unreadable" : "log_error_file",
                                   {{"file", file}, {"err", error}}));
            break;
        case FileResult::BackupFailed:
            lines.push_back(lang.t(dry ? "log_check_backup_blocked" : "log_backup_failed",
                                   {{"file", file}, {"err", error}}));
            break;
        // In a real run this shares its key with an unreadable file, so only the reason in err
        // tells the two apart. A dry run has a separate key for each.
        case FileResult::WriteFailed:
            lines.push_back(lang.t(dry ? "log_check_write_blocked" : "log_error_file",
                                   {{"file", file}, {"err", error}}));
            break;
        case FileResult::ChangedMeanwhile:
            lines.push_back(lang.t(dry ? "log_check_changed_meanwhile" : "log_changed_meanwhile",
                                   {{"file", file}}));
            break;
    }
    return lines;
}

RowResult row_result(const Lang& lang, const FileOutcome& outcome) {
    RowResult result;
    // Four different results fold into the one look Failed; which of them it was can be told only
    // from the reason built below.
    switch (outcome.result) {
        case FileResult::Changed:
            result.look = outcome.dry_run ? RowLook::WouldChange : RowLook::Written;
            break;
        case FileResult::NoCueList:
            result.look = RowLook::NoCueList;
            break;
        case FileResult::Unreadable:
        case FileResult::BackupFailed:
        case FileResult::WriteFailed:
        case FileResult::ChangedMeanwhile:
            result.look = RowLook::Failed;
            break;
    }
    // The word is chosen from the look and not from the result, so the two can't drift apart. A
    // new look needs a case here, or its row stays without a text.
    switch (result.look) {
        case RowLook::WouldChange:
            result.text = lang.t("result_would_change");
            break;
        case RowLook::Written:
            result.text = lang.t("result_written");
            break;
        case RowLook::NoCueList:
            result.text = lang.t("result_no_cues");
            break;
        case RowLook::Failed:
            result.text = lang.t("result_failed");
            break;
    }
    // The reason is made of the very lines outcome_lines gives, so row and log explain a file in
    // the same words. For a renamed backup and a changed file that is two lines with one break
    // between them.
    for (const std::string& line : outcome_lines(lang, outcome)) {
        if (!result.reason.empty())
            result.reason += '\n';
        result.reason += line;
    }
    return result;
}

// One name for each file in the same order, with equal names kept, so an index into files is also
// an index into the names.
std::vector<std::string> file_names(const std::vector<std::filesystem::path>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const std::filesystem::path& file : files)
        names.push_back(showdoc::path_to_utf8(file.filename()));
    return names;
}

std::vector<std::string> file_names(const std::vector<showdoc::RestoreTarget>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const showdoc::RestoreTarget& target : files)
        names.push_back(showdoc::path_to_utf8(target.file.filename()));
    return names;
}

// run_end_texts takes an empty line from here as nothing to log.
std::string stop_line(const Lang& lang, const showdoc::BatchReport& report) {
    return showdoc::stopped_line(text_source(lang),
                                 report.dry_run ? "log_check_stopped" : "log_run_stopped", report);
}

Message run_summary(const Lang& lang, const RunResult& run) {
    const showdoc::BatchReport& report = run.report;
    Message summary;
    bool warning = false;
    if (report.dry_run) {
        // Unreadable files are left out of this sum because the text below has its own field for
        // them. With 1 failed backup, 2 failed writes and 1 file changed meanwhile, the line says
        // 4.
        const std::size_t blocked =
            report.backup_failed + report.write_failed + report.changed_meanwhile;
        summary.title = lang.t("check_done_title");
        summary.text = lang.t("check_done_text", {{"change", report.written},
                                                  {"nocues", report.skipped},
                                                  {"unreadable", report.unreadable},
                                                  {"cues", run.cues}});
        if (blocked > 0)
            add_line(summary.text, lang.t("check_blocked_line", {{"n", blocked}}));
        // The warning goes by the report's own failure count, not by blocked, so it doesn't depend
        // on whether the blocked line was added.
        warning = report.failed() > 0;
    } else {
        // One count decides title, extra line and kind together, so a box titled as failed also
        // has the failure line and the warning kind.
        const bool failed = report.failed() > 0;
        summary.title = lang.t(failed ? "done_failed_title" : "done_title");
        summary.text = lang.t(
            "done_text", {{"ok", report.written}, {"skip", report.skipped}, {"cues", run.cues}});
        if (failed)
            add_line(summary.text, lang.t("done_failed_line", {{"n", report.failed()}}));
        warning = failed;
    }
    // Applies to real and dry runs alike. A stop alone adds this line but doesn't turn the box
    // into a warning.
    if (report.stopped)
        add_line(summary.text, lang.t("done_not_reached_line", {{"n", report.not_reached}}));
    summary.kind = warning ? Message::Kind::Warning : Message::Kind::Information;
    return summary;
}

RunEndTexts run_end_texts(const Lang& lang, const RunResult& run,
                          const std::filesystem::path& folder) {
    const showdoc::BatchReport& report = run.report;
    RunEndTexts texts;
    texts.summary = run_summary(lang, run);
    // The stop line goes to the log only; the box already has its own line with the number of
    // files not reached.
    if (std::string stopped = stop_line(lang, report); !stopped.empty())
        texts.log_lines.push_back(std::move(stopped));
    // The undo line goes to both places. It is copied into the box first, because the move into
    // the log leaves the string without a dependable value.
    if (std::string undo = undo_line(lang, run, folder); !undo.empty()) {
        texts.summary.text += "\n\n" + undo;
        texts.log_lines.push_back(std::move(undo));
    }
    // The missing undo line isn't enough to say this: with backups on, undo_line is also empty
    // when the run left more than one stamp, though the backups are there. Hence the test for
    // backups switched off and at least one file written.
    if (!report.dry_run && !run.make_backup && report.written > 0)
        texts.summary.text += "\n\n" + lang.t("undo_impossible_line");
    return texts;
}

bool can_be_undone(const RunResult& run) {
    // Goes by the pairs of file and backup, not by stamps. When one file's backup got another
    // number, undo_line has no single command to offer, yet this is still true because each pair
    // names its own backup.
    return !run.report.dry_run && !run.backed_up.empty();
}

std::string run_failure_text(const Lang& lang, const std::exception_ptr& failure) {
    // A null pointer stands for a run that ended without an exception and gives an empty text; it
    // is sorted out before failure_of looks into it.
    if (!failure)
        return {};
    const showdoc::Failure why = showdoc::failure_of(failure);
    // Running out of memory gets the same message as out_of_memory_box, without the detail other
    // failures bring.
    if (why.kind == showdoc::FailureKind::OutOfMemory)
        return lang.t("out_of_memory");
    return failure_text(lang, why);
}

std::string stamped_log_line(const showdoc::LocalTime& time, const std::string& message) {
    // The message goes in as it is, so any path in it has to be escaped by whoever built it, as
    // the log line functions here do.
    return "[" + showdoc::clock_text(time) + "] " + message;
}

std::string undo_command(const std::string& stamp, const std::filesystem::path& folder) {
    // The folder is quoted for the shell so that a path with spaces stays one argument; the stamp
    // is put in unquoted.
    return "showtool restore --stamp " + stamp + " " +
           showdoc::shell_quoted(showdoc::path_to_utf8(folder));
}

std::string undo_line(const Lang& lang, const RunResult& run, const std::filesystem::path& folder) {
    // The command takes one stamp, so the line exists only when one stamp covers every backup. No
    // stamps means that there is nothing to restore; two, after a renamed backup, would leave some
    // files out of a single command.
    if (run.report.dry_run || run.backup_stamps.size() != 1)
        return {};
    return lang.t(
        "undo_line",
        {{"command", showdoc::escape_controls(undo_command(run.backup_stamps.front(), folder))}});
}

Message undo_run_question(const Lang& lang, std::size_t files) {
    return {Message::Kind::Question, lang.t("undo_run_title"),
            lang.t("undo_run_question", {{"n", files}})};
}

std::string backups_folder_line(const Lang& lang, const std::filesystem::path& folder) {
    return lang.t("backups_folder_line", {{"path", showdoc::path_to_utf8(folder)}});
}

std::string backups_unreadable_text(const Lang& lang, const std::filesystem::path& folder,
                                    const showdoc::Failure& failure) {
    return lang.t("backups_unreadable",
                  {{"path", showdoc::path_to_utf8(folder)}, {"err", failure_text(lang, failure)}});
}

std::string run_kind_text(const Lang& lang, showdoc::RunKind kind) {
    switch (kind) {
        case showdoc::RunKind::Run:
            return lang.t("run_kind_run");
        case showdoc::RunKind::Undo:
            return lang.t("run_kind_undo");
        case showdoc::RunKind::Restore:
            return lang.t("run_kind_restore");
        case showdoc::RunKind::Save:
            return lang.t("run_kind_save");
        // Unknown leaves the switch for the line after it, which thereby also serves a value no
        // case names.
        case showdoc::RunKind::Unknown:
            break;
    }
    return lang.t("run_kind_unknown");
}

std::string backup_run_row(const Lang& lang, const showdoc::BackupRun& run,
                           const showdoc::RunSummary& summary, const std::string& when,
                           const std::string& size) {
    // Both row texts share these values. The count of missing files is added only for the text
    // that has a place for it.
    showdoc::Args values = {{"kind", run_kind_text(lang, summary.kind)},
                            {"when", when},
                            {"n", run.files.size()},
                            {"size", size},
                            {"stamp", run.stamp.text()}};
    if (run.missing.empty())
        return lang.t("backups_row", values);
    values.emplace_back("missing", run.missing.size());
    return lang.t("backups_row_missing", values);
}

std::vector<std::string> backup_run_rows(
    const Lang& lang, const FolderRuns& runs,
    const std::function<std::string(const showdoc::BackupRun&)>& when,
    const std::function<std::string(std::uintmax_t)>& size) {
    std::vector<std::string> rows;
    rows.reserve(runs.runs.size());
    // Run and summary with the same index belong together, and the shorter list sets the end: 5
    // runs with 4 summaries give 4 rows. Row i is therefore run i, which delete_runs_question and
    // deleted_runs_texts rely on when they look up a row by its number.
    for (std::size_t i = 0; i < runs.runs.size() && i < runs.summaries.size(); ++i)
        rows.push_back(backup_run_row(lang, runs.runs[i], runs.summaries[i], when(runs.runs[i]),
                                      size(runs.summaries[i].bytes)));
    return rows;
}

Message delete_runs_question(const Lang& lang, const std::vector<std::string>& rows,
                             const FolderRuns& runs, const std::vector<int>& chosen,
                             const std::function<std::string(std::uintmax_t)>& size) {
    // Rows, file count and size all come from this one selection, so the numbers in the question
    // belong to the same runs.
    const ChosenRuns taken = chosen_runs(runs, chosen);
    std::vector<std::string> named;
    for (const int row : taken.rows) {
        // A row number without a text is passed over. A negative one fails here too: cast to
        // size_t, -1 becomes the largest value there is. Such a row is only left unnamed; the file
        // count and size are still those of the whole selection.
        if (static_cast<std::size_t>(row) < rows.size())
            named.push_back(rows[static_cast<std::size_t>(row)]);
    }
    return {Message::Kind::Question, lang.t("delete_runs_title"),
            lang.t("delete_runs_question",
                   {{"runs", one_a_line(named)}, {"n", taken.files}, {"size", size(taken.bytes)}})};
}

DeletedRunsTexts deleted_runs_texts(const Lang& lang, const std::vector<std::string>& rows,
                                    const DeletedRuns& deleted) {
    DeletedRunsTexts texts;
    // The numbers are places in rows, so rows has to be the list as it stood before the deletion;
    // a list read again afterwards would name other runs.
    for (const int row : deleted.deleted) {
        if (row >= 0 && static_cast<std::size_t>(row) < rows.size())
            texts.log_lines.push_back(
                lang.t("log_backups_deleted", {{"run", rows[static_cast<std::size_t>(row)]}}));
    }
    // Without failures failure_box keeps its initial value. Both parts can be filled at once, when
    // some backups were deleted and others couldn't be.
    if (deleted.failures.empty())
        return texts;
    std::vector<std::string> reasons;
    for (const showdoc::Failure& failure : deleted.failures)
        reasons.push_back(showdoc::escape_controls(failure_text(lang, failure)));
    // All failures go into one box, a line for each, instead of a box apiece. Each reason was
    // escaped first so that it can't spread over several lines.
    texts.failure_box =
        error_box(lang, lang.t("delete_runs_failed", {{"list", one_a_line(reasons)}}));
    return texts;
}

Message restore_run_question(const Lang& lang, std::size_t files, const std::string& when) {
    return {Message::Kind::Question, lang.t("restore_run_title"),
            lang.t("restore_run_question", {{"n", files}, {"when", when}})};
}

Message restore_run_in_progress(const Lang& lang, const std::string& when) {
    // Has the title of restore_run_question but asks nothing, so its kind is Information.
    return {Message::Kind::Information, lang.t("restore_run_title"),
            lang.t("restore_run_in_progress", {{"when", when}})};
}

std::string summary_line(const RunResult& run) {
    // Takes no Lang: the words are fixed English and don't follow the interface language. The
    // number of cues is passed separately because the shared report has no counter for it.
    return showdoc::batch_summary_line(run.report, {"written", "would write", "skipped"},
                                       {{"cues", run.cues}});
}

}  // namespace blockcaster
