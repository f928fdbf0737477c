/*
 * Turns the outcome of a batch, and of each restored file in it, into text for the log and for the
 * closing message. Sentences shown to the user come from the TextSource by key with named values
 * filled in, while the summary line is built here from fixed English words and counts. Nothing is
 * kept between calls: the functions read a finished BatchReport or RestoreFileOutcome and return
 * new strings, apart from add_line, which extends the caller's. An empty string from stopped_line
 * means there is nothing to say, and restore_end_texts relies on that.
 */
#include "showdoc/batch_text.h"

#include <utility>

#include "showdoc/files.h"

namespace showdoc {

// Only the last part of the path is kept, so files of the same name in different folders read
// alike.
std::string logged_name(const std::filesystem::path& file) {
    return escape_controls(path_to_utf8(file.filename()));
}

std::string stopped_line(const TextSource& texts, std::string_view key, const BatchReport& report) {
    if (!report.stopped)
        return {};
    return texts(key, {{"done", report.done()}, {"total", report.total}});
}

std::string batch_summary_line(
    const BatchReport& report, const SummaryWords& words,
    std::initializer_list<std::pair<std::string_view, std::size_t>> more) {
    // Zero counts are written too: 3 written, 1 skipped and none failed in a real restore give
    // "restored 3, left alone 1, failed 0".
    std::string line;
    const auto count = [&line](std::string_view name, std::size_t n) {
        if (!line.empty())
            line += ", ";
        line += name;
        line += ' ';
        line += std::to_string(n);
    };
    count(report.dry_run ? words.would_write : words.written, report.written);
    count(words.skipped, report.skipped);
    count("failed", report.failed());
    for (const auto& [name, n] : more)
        count(name, n);
    // Comes after the caller's extra counts, and only for a stopped batch.
    if (report.stopped)
        count("not started", report.not_reached);
    return line;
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
            // Tested before kept, so a dry run gets its own text whatever kept holds.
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
        // In a real run this shares its text with Unreadable; only a dry run tells the two apart.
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
    // Reached only by a value that no case names; the caller gets an empty line.
    return {};
}

std::string restore_stop_line(const TextSource& texts, const BatchReport& report) {
    return stopped_line(texts, "log_restore_stopped", report);
}

EndTexts restore_end_texts(const TextSource& texts, const BatchReport& report) {
    EndTexts end;
    if (std::string stopped = restore_stop_line(texts, report); !stopped.empty())
        end.log_lines.push_back(std::move(stopped));
    // Failures alone turn the title and kind into a warning; skipped files or a stop don't.
    const bool failed = report.failed() > 0;
    Message& summary = end.summary;
    summary.title = texts(failed ? "done_failed_title" : "done_title", {});
    summary.text = texts(
        "restore_done_text",
        {{"restored", report.written}, {"left", report.skipped}, {"failed", report.failed()}});
    if (report.stopped)
        add_line(summary.text, texts("restore_not_reached_line", {{"n", report.not_reached}}));
    // The undo hint needs files really written under the stamp, so a dry run or a batch that
    // restored nothing leaves it out.
    if (!report.dry_run && report.written > 0)
        summary.text += "\n\n" + texts("restore_undo_line", {{"stamp", report.stamp.text()}});
    summary.kind = failed ? Message::Kind::Warning : Message::Kind::Information;
    return end;
}

std::string restore_summary_line(const BatchReport& report) {
    return batch_summary_line(report, {"restored", "would restore", "left alone"});
}

}  // namespace showdoc
