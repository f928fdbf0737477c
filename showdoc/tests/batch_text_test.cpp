// The texts of a restore: each file's line, the line after a stop, the summary box and the
// summary line for a terminal, by a table whose texts show their fields.
#include "showdoc/batch_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "showdoc/files.h"
#include "showdoc/language.h"

namespace showdoc {
namespace {

// Both the folder and the file names hold non-ASCII letters, so they go through path_from_utf8: a
// path built from a plain narrow string would be read in the platform's own encoding, which on
// Windows need not be UTF-8. The expected lines below hold the file names alone, so a line that
// let the folder through would fail its case.
const std::filesystem::path kFolder = path_from_utf8("/shows/Bühne");

// Texts that show each field they were given, as blockcaster's table is looked up.
TextSource marked_texts() {
    // No two keys share a text, so a line built from the wrong key can't pass by chance. A field
    // left unfilled or filled with the wrong value shows in the result too.
    static const TextTable table = {
        {"done_title", "done"},
        {"done_failed_title", "done with errors"},
        {"log_restored", "restored {file} from {backup}, kept {kept}"},
        {"log_restored_was_missing", "restored {file} from {backup}, was missing"},
        {"log_restore_error", "restore error {file}: {err}"},
        {"log_restore_keep_failed", "can't keep {file}: {err}"},
        {"log_restore_out_of_folder", "out of folder {file}"},
        {"log_restore_no_backup", "no backup of {file}"},
        {"log_restore_no_backup_from", "no backup of {file} from {stamp}"},
        {"log_restore_backup_is_link", "{file}: {backup} is a link"},
        {"log_restore_backup_not_file", "{file}: {backup} is no file"},
        {"log_check_would_restore", "would restore {file} from {backup}"},
        {"log_check_restore_unreadable", "check: can't read {file}: {err}"},
        {"log_check_restore_keep_blocked", "check: can't keep {file}: {err}"},
        {"log_check_restore_write_blocked", "check: can't write {file}: {err}"},
        {"log_restore_stopped", "restore stopped {done}/{total}"},
        {"restore_done_text", "restored {restored}, left {left}, failed {failed}"},
        {"restore_not_reached_line", "restore not reached {n}"},
        {"restore_undo_line", "undo with {stamp}"},
    };
    // The lambda captures nothing. It can use table, and be called after this function has
    // returned, only because table is static; as a plain local it would have to be captured by
    // value.
    return [](std::string_view key, const Args& values) {
        return lookup_text(table, key, values, {});
    };
}

// Starts every case from an outcome with file, backup and kept all set, even where the result put
// nothing back. Cases that need a path to be absent clear it afterwards.
RestoreFileOutcome restored_file(RestoreFileResult result, bool dry_run = false) {
    RestoreFileOutcome o;
    o.file = kFolder / path_from_utf8("Überraschung.json");
    o.result = result;
    o.dry_run = dry_run;
    o.backup = kFolder / path_from_utf8("Überraschung.json.bak.20260101-120000");
    o.kept = kFolder / path_from_utf8("Überraschung.json.bak.20260301-000000");
    // Only a result that is neither Restored nor left alone gets a failure. Its text holds a real
    // line feed, which the expected lines show as a backslash and an n, so that one outcome stays
    // one line in the log.
    if (!o.left_alone() && result != RestoreFileResult::Restored)
        o.failure = make_failure("it\nbroke");
    return o;
}

// The line is compared whole, so wording, order of fields and escaping are all checked at once;
// name only labels a mismatch.
struct RestoreLineCase {
    const char* name;
    RestoreFileOutcome outcome;
    std::string line;
};

TEST(RestoreLines, OneTextPerResultWithNamesAndFailuresEscaped) {
    // Takes the outcome by value, lets change edit that copy and returns it, so that a case
    // differing in one field can still be written as an expression inside the table.
    const auto with = [](RestoreFileOutcome o, auto change) {
        change(o);
        return o;
    };
    const RestoreLineCase cases[] = {
        {"restored", restored_file(RestoreFileResult::Restored),
         "restored Überraschung.json from Überraschung.json.bak.20260101-120000, kept "
         "Überraschung.json.bak.20260301-000000"},
        {"restored a file that was missing",
         with(restored_file(RestoreFileResult::Restored),
              [](RestoreFileOutcome& o) { o.kept.clear(); }),
         "restored Überraschung.json from Überraschung.json.bak.20260101-120000, was missing"},
        {"unreadable", restored_file(RestoreFileResult::Unreadable),
         "restore error Überraschung.json: it\\nbroke"},
        {"backup failed", restored_file(RestoreFileResult::BackupFailed),
         "can't keep Überraschung.json: it\\nbroke"},
        {"write failed", restored_file(RestoreFileResult::WriteFailed),
         "restore error Überraschung.json: it\\nbroke"},
        {"out of folder", restored_file(RestoreFileResult::OutOfFolder),
         "out of folder Überraschung.json"},
        {"no backup",
         with(restored_file(RestoreFileResult::NoBackup),
              [](RestoreFileOutcome& o) { o.backup.clear(); }),
         "no backup of Überraschung.json"},
        {"no backup from the stamp",
         with(restored_file(RestoreFileResult::NoBackup),
              [](RestoreFileOutcome& o) {
                  o.backup.clear();
                  // A stamp in the outcome selects the text that names it; the case before leaves
                  // the stamp unset and gets the shorter text. The number 2 is shown as the suffix
                  // \".2\", whereas the number 1 used in restore_report adds no suffix.
                  o.stamp = BackupStamp{"20260101-120000", 2};
              }),
         "no backup of Überraschung.json from 20260101-120000.2"},
        {"backup is a link", restored_file(RestoreFileResult::BackupIsLink),
         "Überraschung.json: Überraschung.json.bak.20260101-120000 is a link"},
        {"backup is no file", restored_file(RestoreFileResult::BackupNotAFile),
         "Überraschung.json: Überraschung.json.bak.20260101-120000 is no file"},
        {"dry: would restore", restored_file(RestoreFileResult::Restored, true),
         "would restore Überraschung.json from Überraschung.json.bak.20260101-120000"},
        {"dry: unreadable", restored_file(RestoreFileResult::Unreadable, true),
         "check: can't read Überraschung.json: it\\nbroke"},
        {"dry: backup blocked", restored_file(RestoreFileResult::BackupFailed, true),
         "check: can't keep Überraschung.json: it\\nbroke"},
        {"dry: write blocked", restored_file(RestoreFileResult::WriteFailed, true),
         "check: can't write Überraschung.json: it\\nbroke"},
        {"a name with a line feed",
         with(restored_file(RestoreFileResult::OutOfFolder),
              [](RestoreFileOutcome& o) { o.file = kFolder / "a\nb.json"; }),
         "out of folder a\\nb.json"},
    };
    const TextSource texts = marked_texts();
    for (const RestoreLineCase& c : cases)
        EXPECT_EQ(restore_line(texts, c.outcome), c.line) << c.name;
}

// Builds a report as a finished restore would leave it. Files left alone are counted as skipped,
// and all failures go under write_failed, which is enough here because the texts show only the sum
// of the failures.
BatchReport restore_report(bool dry_run, std::size_t restored, std::size_t left, std::size_t failed,
                           std::size_t not_reached) {
    BatchReport r;
    r.dry_run = dry_run;
    r.stamp = {"20260301-000000", 1};
    r.written = restored;
    r.skipped = left;
    r.write_failed = failed;
    r.not_reached = not_reached;
    r.stopped = not_reached > 0;
    // The total has to cover the files not started as well, since the stop line is worked out from
    // it: 1 restored and 3 not reached give a total of 4, shown as \"1/4\".
    r.total = restored + left + failed + not_reached;
    return r;
}

// The summary box of a restore follows the run's rules: a warning titled as a run with errors
// when a file failed; the files not started after a stop; and, once a file was put back, the
// stamp under which the restore kept what the files held.
TEST(RestoreEndTexts, CountTheFilesAndNameTheRestoresOwnRun) {
    // The text field comes from the marked table, while summary_line has wording of its own:
    // restore_summary_line is given no texts, hence \"left 1\" in one and \"left alone 1\" in the
    // other.
    struct Case {
        const char* name;
        BatchReport report;
        std::vector<std::string> lines;
        std::string title;
        std::string text;
        bool warning;
        std::string summary_line;
    };
    // The undo line needs a file really put back: it is absent with 0 restored, and also in the
    // dry run, although that counts 2. A stop alone neither changes the title nor makes the box a
    // warning.
    const Case cases[] = {
        {"restored",
         restore_report(false, 2, 1, 0, 0),
         {},
         "done",
         "restored 2, left 1, failed 0\n\nundo with 20260301-000000",
         false,
         "restored 2, left alone 1, failed 0"},
        {"a file failed",
         restore_report(false, 1, 0, 1, 0),
         {},
         "done with errors",
         "restored 1, left 0, failed 1\n\nundo with 20260301-000000",
         true,
         "restored 1, left alone 0, failed 1"},
        {"nothing restored",
         restore_report(false, 0, 2, 0, 0),
         {},
         "done",
         "restored 0, left 2, failed 0",
         false,
         "restored 0, left alone 2, failed 0"},
        {"stopped",
         restore_report(false, 1, 0, 0, 3),
         {"restore stopped 1/4"},
         "done",
         "restored 1, left 0, failed 0\nrestore not reached 3\n\nundo with 20260301-000000",
         false,
         "restored 1, left alone 0, failed 0, not started 3"},
        {"dry run",
         restore_report(true, 2, 0, 0, 0),
         {},
         "done",
         "restored 2, left 0, failed 0",
         false,
         "would restore 2, left alone 0, failed 0"},
    };
    const TextSource texts = marked_texts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EndTexts end = restore_end_texts(texts, c.report);
        // Empty in every case but the stopped one, as a restore that reached all its files has no
        // stop to log.
        EXPECT_EQ(end.log_lines, c.lines);
        EXPECT_EQ(end.summary.title, c.title);
        EXPECT_EQ(end.summary.text, c.text);
        EXPECT_EQ(end.summary.kind,
                  c.warning ? Message::Kind::Warning : Message::Kind::Information);
        EXPECT_EQ(restore_summary_line(c.report), c.summary_line);
    }
}

// A batch's summary line: its words for the written and the skipped files, the failed ones by
// the one rule, what else it counts, and the files a stop left.
TEST(BatchTexts, TheStopLineAndTheSummaryLine) {
    const TextSource texts = marked_texts();
    BatchReport stopped;
    stopped.total = 5;
    // The total is set first because ended() works out the files left from it: 5 in total less 2
    // delivered leaves 3 not reached, and the line tells \"2/5\".
    stopped.ended(OrderedBatch{1, 2});
    EXPECT_EQ(stopped_line(texts, "log_restore_stopped", stopped), "restore stopped 2/5");
    BatchReport whole;
    whole.total = 5;
    whole.ended(OrderedBatch{1, 5});
    // With all 5 delivered there was no stop, and the empty string tells the caller that there is
    // no line to write.
    EXPECT_EQ(stopped_line(texts, "log_restore_stopped", whole), "");

    // In order: the word for written files, the word that replaces it in a dry run, and the word
    // for skipped files.
    const SummaryWords words = {"put", "would put", "passed"};
    BatchReport counts;
    counts.written = 4;
    counts.skipped = 3;
    // Two different failure counters with 1 each, so \"failed 2\" proves that they are added up.
    // The total stays unset, as this line doesn't depend on it.
    counts.unreadable = 1;
    counts.changed_meanwhile = 1;
    EXPECT_EQ(batch_summary_line(counts, words), "put 4, passed 3, failed 2");
    // Extra counts follow the failed files in the order given, and a zero among them is still
    // shown. The files not started differ: at zero, as here, they are left out.
    EXPECT_EQ(batch_summary_line(counts, words, {{"cues", 9}, {"more", 0}}),
              "put 4, passed 3, failed 2, cues 9, more 0");
    // The same counts as a stopped dry run: only the first word changes, and the files not started
    // come last, after the extra counts.
    counts.dry_run = true;
    counts.not_reached = 3;
    counts.stopped = true;
    EXPECT_EQ(batch_summary_line(counts, words, {{"cues", 9}}),
              "would put 4, passed 3, failed 2, cues 9, not started 3");
    // The name is logged without its folder, and the tab is escaped like the line feeds above.
    EXPECT_EQ(logged_name(kFolder / "a\tb.json"), "a\\tb.json");
    std::string text = "first";
    // The line feed goes between the two lines, with none after the last.
    add_line(text, "second");
    EXPECT_EQ(text, "first\nsecond");
}

}  // namespace
}  // namespace showdoc
