#include "showdoc/batch_text.h"

#include <utility>

#include "showdoc/files.h"

namespace showdoc {

std::string logged_name(const std::filesystem::path& file) {
    return escape_controls(path_to_utf8(file.filename()));
}

std::string stopped_line(const TextSource& texts, std::string_view key, bool stopped,
                         std::size_t done, std::size_t total) {
    if (!stopped)
        return {};
    return texts(key, {{"done", done}, {"total", total}});
}

std::string not_started_text(bool stopped, std::size_t not_reached) {
    return stopped ? ", not started " + std::to_string(not_reached) : std::string();
}

void add_line(std::string& text, const std::string& line) {
    text += '\n';
    text += line;
}

std::string restore_line(const TextSource& texts, const RestoreFileOutcome& outcome) {
    const std::string file = logged_name(outcome.file);
    const std::string backup = logged_name(outcome.backup);
    const std::string error = escape_controls(failure_text(texts, outcome.failure));
    const bool dry = outcome.dry_run;
    switch (outcome.result) {
        case RestoreFileResult::Restored:
            if (dry)
                return texts("log_check_would_restore", {{"file", file}, {"backup", backup}});
            if (outcome.kept.empty())
                return texts("log_restored_was_missing", {{"file", file}, {"backup", backup}});
            return texts("log_restored",
                         {{"file", file}, {"backup", backup}, {"kept", logged_name(outcome.kept)}});
        case RestoreFileResult::Unreadable:
            return texts(dry ? "log_check_restore_unreadable" : "log_restore_error",
                         {{"file", file}, {"err", error}});
        case RestoreFileResult::BackupFailed:
            return texts(dry ? "log_check_restore_keep_blocked" : "log_restore_keep_failed",
                         {{"file", file}, {"err", error}});
        case RestoreFileResult::WriteFailed:
            return texts(dry ? "log_check_restore_write_blocked" : "log_restore_error",
                         {{"file", file}, {"err", error}});
        case RestoreFileResult::OutOfFolder:
            return texts("log_restore_out_of_folder", {{"file", file}});
        case RestoreFileResult::NoBackup:
            if (outcome.stamp)
                return texts("log_restore_no_backup_from",
                             {{"file", file}, {"stamp", outcome.stamp->text()}});
            return texts("log_restore_no_backup", {{"file", file}});
        case RestoreFileResult::BackupIsLink:
            return texts("log_restore_backup_is_link", {{"file", file}, {"backup", backup}});
        case RestoreFileResult::BackupNotAFile:
            return texts("log_restore_backup_not_file", {{"file", file}, {"backup", backup}});
    }
    return {};
}

std::string restore_stop_line(const TextSource& texts, const RestoreReport& report) {
    return stopped_line(texts, "log_restore_stopped", report.stopped, report.done(), report.total);
}

EndTexts restore_end_texts(const TextSource& texts, const RestoreReport& report) {
    EndTexts end;
    if (std::string stopped = restore_stop_line(texts, report); !stopped.empty())
        end.log_lines.push_back(std::move(stopped));
    const bool failed = report.failed() > 0;
    Message& summary = end.summary;
    summary.title = texts(failed ? "done_failed_title" : "done_title", {});
    summary.text = texts(
        "restore_done_text",
        {{"restored", report.restored}, {"left", report.left_alone}, {"failed", report.failed()}});
    if (report.stopped)
        add_line(summary.text, texts("restore_not_reached_line", {{"n", report.not_reached}}));
    if (!report.dry_run && report.restored > 0)
        summary.text += "\n\n" + texts("restore_undo_line", {{"stamp", report.keep_as.text()}});
    summary.kind = failed ? Message::Kind::Warning : Message::Kind::Information;
    return end;
}

std::string restore_summary_line(const RestoreReport& report) {
    std::string line = report.dry_run ? "would restore " : "restored ";
    line += std::to_string(report.restored);
    line += ", left alone " + std::to_string(report.left_alone);
    line += ", failed " + std::to_string(report.failed());
    return line + not_started_text(report.stopped, report.not_reached);
}

}  // namespace showdoc
