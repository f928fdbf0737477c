#include "blockcaster/core/run_text.h"

#include <string_view>

#include "showdoc/files.h"
#include "showdoc/text.h"

namespace blockcaster {

namespace {

// A file's name for a log line, its control characters escaped.
std::string name_of(const std::filesystem::path& path) {
    return showdoc::escape_controls(showdoc::path_to_utf8(path.filename()));
}

void add_line(std::string& text, const std::string& line) {
    text += '\n';
    text += line;
}

}  // namespace

std::vector<std::string> outcome_lines(const Lang& lang, const FileOutcome& outcome) {
    const std::string file = name_of(outcome.file);
    // The failure names a path, and the cue list's path holds the document's keys.
    const std::string error = showdoc::escape_controls(outcome.failure.description);
    const std::string cuepath = showdoc::escape_controls(outcome.cuepath);
    std::vector<std::string> lines;
    if (outcome.backup_renamed && !outcome.backup.empty())
        lines.push_back(
            lang.t("log_backup_renamed", {{"file", file}, {"backup", name_of(outcome.backup)}}));
    const bool dry = outcome.dry_run;
    switch (outcome.result) {
        case FileResult::Changed:
            lines.push_back(lang.t(dry ? "log_check_would_change" : "log_modified_file",
                                   {{"file", file}, {"cues", outcome.cues}, {"cuepath", cuepath}}));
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

std::string stop_line(const Lang& lang, const RunReport& report) {
    if (!report.stopped)
        return {};
    return lang.t(report.dry_run ? "log_check_stopped" : "log_run_stopped",
                  {{"done", report.done()}, {"total", report.total}});
}

RunSummary run_summary(const Lang& lang, const RunReport& report) {
    RunSummary summary;
    if (report.dry_run) {
        const std::size_t blocked =
            report.backup_failed + report.write_failed + report.changed_meanwhile;
        summary.title = lang.t("check_done_title");
        summary.text = lang.t("check_done_text", {{"change", report.changed},
                                                  {"nocues", report.no_cue_list},
                                                  {"unreadable", report.unreadable},
                                                  {"cues", report.cues}});
        if (blocked > 0)
            add_line(summary.text, lang.t("check_blocked_line", {{"n", blocked}}));
        summary.warning = report.failed() > 0;
    } else {
        const bool failed = report.failed() > 0;
        summary.title = lang.t(failed ? "done_failed_title" : "done_title");
        summary.text =
            lang.t("done_text",
                   {{"ok", report.changed}, {"skip", report.skipped()}, {"cues", report.cues}});
        if (failed)
            add_line(summary.text, lang.t("done_failed_line", {{"n", report.failed()}}));
        summary.warning = failed;
    }
    if (report.stopped)
        add_line(summary.text, lang.t("done_not_reached_line", {{"n", report.not_reached}}));
    return summary;
}

std::string undo_command(const std::string& stamp, const std::filesystem::path& folder) {
    return "showtool restore --stamp " + stamp + " " +
           showdoc::shell_quoted(showdoc::path_to_utf8(folder));
}

std::string undo_line(const Lang& lang, const RunReport& report,
                      const std::filesystem::path& folder) {
    if (report.dry_run || report.backup_stamps.size() != 1)
        return {};
    return lang.t("undo_line", {{"command", showdoc::escape_controls(undo_command(
                                                report.backup_stamps.front(), folder))}});
}

std::string summary_line(const RunReport& report) {
    std::string line = report.dry_run ? "would write " : "written ";
    line += std::to_string(report.changed);
    line += ", skipped " + std::to_string(report.no_cue_list);
    line += ", failed " + std::to_string(report.failed());
    line += ", cues " + std::to_string(report.cues);
    if (report.stopped)
        line += ", not reached " + std::to_string(report.not_reached);
    return line;
}

}  // namespace blockcaster
