// The texts of the window and the command-line tool: the source line and the preview, the
// folder's lines, what a run lacks and its question, each file's log lines, the line after a stop
// and the summary box.
#include "blockcaster/core/run_text.h"

#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/text.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;

// A table whose every text shows its key and the values it was given, so that a line tells which
// text was used with which values.
Lang marked_lang() {
    // Each pattern starts with words of its own and holds the placeholders its text is given, so a
    // wrong key or a swapped value changes the line. A filled log_modified_file, for example,
    // reads "modified Überraschung.json 12 show.patternCue". The tests compare whole strings, so
    // changing a pattern here means changing the expected lines of the tests that use it.
    const std::pair<const char*, const char*> texts[] = {
        {"log_modified_file", "modified {file} {cues} {cuepath}"},
        {"log_skip_no_cues", "no cues {file}"},
        {"log_error_file", "error {file}: {err}"},
        {"log_backup_failed", "backup failed {file}: {err}"},
        {"log_backup_renamed", "backup of {file} as {backup}"},
        {"log_old_contents_kept", "{file} in place, old in {copy}"},
        {"log_check_would_change", "would change {file} {cues} {cuepath}"},
        {"log_check_no_cues", "check no cues {file}"},
        {"log_check_unreadable", "can't read {file}: {err}"},
        {"log_check_backup_blocked", "no backup {file}: {err}"},
        {"log_check_write_blocked", "can't write {file}: {err}"},
        {"log_changed_meanwhile", "changed meanwhile {file}"},
        {"log_check_changed_meanwhile", "check changed meanwhile {file}"},
        {"log_run_stopped", "stopped {done}/{total}"},
        {"log_check_stopped", "check stopped {done}/{total}"},
        {"done_title", "done"},
        {"done_failed_title", "done with errors"},
        {"done_text", "written {ok}, skipped {skip}, cues {cues}"},
        {"done_failed_line", "failed {n}"},
        {"done_not_reached_line", "not started {n}"},
        {"check_done_title", "checked"},
        {"check_done_text",
         "change {change}, no cues {nocues}, unreadable {unreadable}, cues {cues}"},
        {"check_blocked_line", "blocked {n}"},
        {"no_source_loaded", "no source"},
        {"source_loaded", "source {path} {cuepath} {n}"},
        {"log_loaded_source", "loaded {n} from {path}"},
        {"no_cues_found", "no cues found"},
        {"failed_load", "can't load:"},
        {"preview_no_selection", "nothing selected"},
        {"preview_group_missing", "no block in {g} ({group_key})"},
        {"preview_header", "{cue} in {g} ({group_key})"},
        {"no_folder_selected", "no folder"},
        {"folder_selected", "folder {path}"},
        {"log_no_json", "no shows in {path}"},
        {"log_found_files", "{n} shows in {path}"},
        {"folder_not_found", "not a folder: {path}"},
        {"folder_unreadable", "can't list {path}: {err}"},
        {"target_is_source", "{file} (the source)"},
        {"no_cue_selected", "no cue"},
        {"no_folder", "choose a folder"},
        {"no_targets_selected", "tick a file"},
        {"source_group_missing", "no block in group {g}"},
        {"confirm_title", "sure?"},
        {"confirm_text", "{n} files, {sg} ({sk}) into {tg} ({tk})"},
        {"confirm_source_line", "from {file}, cue {cue}"},
        {"confirm_folder_line", "in {path}"},
        {"confirm_backup_line", "backups first"},
        {"confirm_no_backup_line", "no backups: no undo"},
        {"result_would_change", "would change"},
        {"result_written", "written"},
        {"result_no_cues", "no cue list"},
        {"result_failed", "failed"},
        {"progress_title", "running"},
        {"check_progress_title", "checking"},
        {"undo_line", "undo: {command}"},
        {"out_of_memory", "out of memory"},
        {"undo_impossible_line", "no undo"},
        {"undo_run_title", "undo?"},
        {"undo_run_question", "put back {n}?"},
        {"backups_row", "{kind} | {when} | {n} | {size} | {stamp}"},
        {"backups_row_missing", "{kind} | {when} | {n} | gone {missing} | {size} | {stamp}"},
        {"run_kind_run", "run"},
        {"run_kind_undo", "undo"},
        {"run_kind_restore", "restore"},
        {"run_kind_save", "save"},
        {"run_kind_unknown", "unknown"},
        {"delete_runs_title", "delete?"},
        {"delete_runs_question", "delete {runs} / {n} / {size}?"},
        {"restore_run_title", "restore?"},
        {"restore_run_question", "put back {n} of {when}?"},
        {"log_backups_deleted", "deleted {run}"},
        {"delete_runs_failed", "not deleted:\n{list}"},
    };
    Lang lang;
    // The expected texts come from the table above and not from a language file, so rewording a
    // real language leaves the tests that use this table alone.
    lang.code = "xx";
    for (const auto& [key, text] : texts)
        lang.data.emplace(key, text);
    return lang;
}

// No test here creates this folder; the outcomes, runs and questions just carry its path. The
// umlaut in it, like the one in the file name below, takes the texts through the conversion
// between paths and UTF-8.
const fs::path kFolder = showdoc::path_from_utf8("/shows/Bühne");

// Builds the outcome of one file with just the fields its result calls for, so that a case need
// only name the result and whether the run was a dry one. Fields that don't apply keep their
// defaults.
FileOutcome outcome(FileResult result, bool dry_run = false) {
    FileOutcome o;
    o.index = 3;
    o.file = kFolder / showdoc::path_from_utf8("Überraschung.json");
    o.result = result;
    o.dry_run = dry_run;
    // A file without a cue list, or one that couldn't be read, has no cues to count and no path to
    // them. The other results come after the cue list was found, so the failed ones carry the
    // count too, though their expected lines don't show it.
    if (result != FileResult::NoCueList && result != FileResult::Unreadable) {
        o.cues = 12;
        o.cuepath = "show.patternCue";
    }
    // The remaining results carry a failure. ChangedMeanwhile is among them, yet its expected
    // lines leave "it broke" out, because their patterns have no {err}.
    if (result != FileResult::Changed && result != FileResult::NoCueList)
        o.failure.description = "it broke";
    return o;
}

// Takes the outcome by value and returns the altered copy, so it can wrap a call of outcome()
// inside a case. The flag matters as much as the name: a backup path without backup_renamed adds
// no line of its own.
FileOutcome renamed(FileOutcome o) {
    o.backup = kFolder / showdoc::path_from_utf8("Überraschung.json.bak.20260101-120000.2");
    o.backup_renamed = true;
    return o;
}

// One outcome with the log lines it must give, in order. The lines are compared as a whole vector,
// so a missing, additional or misplaced line fails the case.
struct LinesCase {
    const char* name;
    FileOutcome outcome;
    std::vector<std::string> lines;
};

// Covers each result in a real run and in a dry run, which has wordings of its own: an unreadable
// file gives "error ..." in the one and "can't read ..." in the other. The line about a numbered
// backup comes before the result's line, while the line about kept old contents comes after it.
TEST(OutcomeLines, OneTextPerResultAndTheBackupsNameWhenItWasNumbered) {
    const LinesCase cases[] = {
        {"written",
         outcome(FileResult::Changed),
         {"modified Überraschung.json 12 show.patternCue"}},
        {"written, numbered backup",
         renamed(outcome(FileResult::Changed)),
         {"backup of Überraschung.json as Überraschung.json.bak.20260101-120000.2",
          "modified Überraschung.json 12 show.patternCue"}},
        {"written, usual backup name",
         [] {
             FileOutcome o = outcome(FileResult::Changed);
             // A backup under its usual name is set here while backup_renamed keeps its default.
             // The single expected line shows that the flag, and not the mere presence of a
             // backup, brings the additional line.
             o.backup = kFolder / showdoc::path_from_utf8("Überraschung.json.bak.20260101-120000");
             return o;
         }(),
         {"modified Überraschung.json 12 show.patternCue"}},
        // Its whole path: a copy kept apart lies in another folder.
        {"written in place, its old contents kept",
         [] {
             FileOutcome o = outcome(FileResult::Changed);
             // The path ends in an escape character, which the expected line shows as the four
             // characters \x1b. The literal can end there because the closing quote stops the
             // hexadecimal digits.
             o.old_contents = showdoc::path_from_utf8("/var/tmp/orvcopy-0a\x1b");
             return o;
         }(),
         {"modified Überraschung.json 12 show.patternCue",
          "Überraschung.json in place, old in /var/tmp/orvcopy-0a\\x1b"}},
        {"no cue list", outcome(FileResult::NoCueList), {"no cues Überraschung.json"}},
        {"unreadable", outcome(FileResult::Unreadable), {"error Überraschung.json: it broke"}},
        {"backup failed",
         outcome(FileResult::BackupFailed),
         {"backup failed Überraschung.json: it broke"}},
        {"write failed after a numbered backup",
         renamed(outcome(FileResult::WriteFailed)),
         {"backup of Überraschung.json as Überraschung.json.bak.20260101-120000.2",
          "error Überraschung.json: it broke"}},
        {"dry: would change",
         outcome(FileResult::Changed, true),
         {"would change Überraschung.json 12 show.patternCue"}},
        {"dry: no cue list",
         outcome(FileResult::NoCueList, true),
         {"check no cues Überraschung.json"}},
        {"dry: unreadable",
         outcome(FileResult::Unreadable, true),
         {"can't read Überraschung.json: it broke"}},
        {"dry: no backup possible",
         outcome(FileResult::BackupFailed, true),
         {"no backup Überraschung.json: it broke"}},
        {"dry: not writable",
         outcome(FileResult::WriteFailed, true),
         {"can't write Überraschung.json: it broke"}},
        {"changed meanwhile",
         outcome(FileResult::ChangedMeanwhile),
         {"changed meanwhile Überraschung.json"}},
        {"dry: changed meanwhile",
         outcome(FileResult::ChangedMeanwhile, true),
         {"check changed meanwhile Überraschung.json"}},
    };
    const Lang lang = marked_lang();
    // EXPECT_EQ lets the loop go on after a mismatch, and the name tells which case failed.
    for (const LinesCase& c : cases)
        EXPECT_EQ(outcome_lines(lang, c.outcome), c.lines) << c.name;
}

// A name, a cue list's path or a failure holding control characters stays on its line: each
// is shown escaped, so that no line can pass for another.
TEST(OutcomeLines, ShowControlCharactersInNamesEscaped) {
    // These cases set file name, cue path and error text one by one, which outcome() can't do,
    // since it uses fixed values.
    struct Case {
        const char* name;
        std::string file;     // the file's name
        std::string cuepath;  // the document's keys
        std::string error;    // names the path
        FileResult result;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"line feed",
         "fake.json\nmodified other.json 1 show.patternCue",
         "show.patternCue",
         "",
         FileResult::Changed,
         {"modified fake.json\\nmodified other.json 1 show.patternCue 12 show.patternCue"}},
        {"carriage return and escape",
         "a\r\x1b[2Kb.json",
         "show.patternCue",
         "",
         FileResult::Changed,
         {"modified a\\r\\x1b[2Kb.json 12 show.patternCue"}},
        {"key of the cue list",
         "show.json",
         "root.x\ny.cues",
         "",
         FileResult::Changed,
         {"modified show.json 12 root.x\\ny.cues"}},
        {"failure naming the path",
         "t\tab.json",
         "",
         "cannot read '/shows/t\tab.json': gone",
         FileResult::Unreadable,
         {"error t\\tab.json: cannot read '/shows/t\\tab.json': gone"}},
        {"line separator",
         "a\xE2\x80\xA8"
         "b.json",
         "",
         "",
         FileResult::NoCueList,
         {"no cues a\\u2028b.json"}},
    };
    const Lang lang = marked_lang();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileOutcome o;
        o.file = kFolder / showdoc::path_from_utf8(c.file);
        o.result = c.result;
        // Matches what outcome() does for these results: a changed file has 12 cues, while the
        // unreadable file and the one without a cue list have none.
        o.cues = c.result == FileResult::Changed ? 12 : 0;
        o.cuepath = c.cuepath;
        o.failure.description = c.error;
        o.backup = kFolder / showdoc::path_from_utf8(c.file + ".bak.20260101-120000.2");
        // Set for each case whatever its result, so that both names in the backup line are tested
        // with control characters too. Each outcome therefore gives two lines, even the one
        // without a cue list.
        o.backup_renamed = true;
        std::vector<std::string> lines = outcome_lines(lang, o);
        // Stops the test here on a wrong count, because the lines below read the first element and
        // erase it, which an empty vector doesn't allow.
        ASSERT_EQ(lines.size(), 2u);
        // The expected line is built with the same escaping function. The suffix is added after
        // escaping, which gives the same text because it holds no control characters.
        EXPECT_EQ(lines[0], "backup of " + showdoc::escape_controls(c.file) + " as " +
                                showdoc::escape_controls(c.file) + ".bak.20260101-120000.2");
        // The backup line has been checked, so it is dropped and the rest can be compared with the
        // case's own lines.
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.lines);
    }
}

// The counters are passed by position, with the files not reached before those changed meanwhile,
// which default to none. So run_result(false, 1, 0, 1, 0, 0, 2) is a real run with one file
// written, one unreadable and two never started.
RunResult run_result(bool dry_run, std::size_t changed, std::size_t no_cue_list,
                     std::size_t unreadable, std::size_t backup_failed, std::size_t write_failed,
                     std::size_t not_reached, std::size_t changed_meanwhile = 0) {
    RunResult run;
    // A reference into the result, so the counters set through it end up in the run that is
    // returned.
    showdoc::BatchReport& r = run.report;
    r.dry_run = dry_run;
    r.written = changed;
    r.skipped = no_cue_list;
    r.unreadable = unreadable;
    r.backup_failed = backup_failed;
    r.write_failed = write_failed;
    r.changed_meanwhile = changed_meanwhile;
    // Seven cues for each changed file keep the number of cues apart from the number of files:
    // three files written give 21. A text that mixed the two up would show it.
    run.cues = 7 * changed;
    r.not_reached = not_reached;
    // A run counts as stopped exactly when files were left over, so no case can have the one
    // without the other.
    r.stopped = not_reached > 0;
    // The total is the sum of the counters, files not reached included, so the report adds up.
    // With two written and three not reached it is 5, and the stop line reads 2/5.
    r.total = changed + no_cue_list + unreadable + backup_failed + write_failed +
              changed_meanwhile + not_reached;
    return run;
}

// A summary box as a case expects it: a warning, or else an information.
struct ExpectedSummary {
    std::string title;
    std::string text;
    // Stays false unless a case sets it, which means an information box.
    bool warning = false;
};

// Maps the flag to the kind of box, so the cases can say plainly whether a summary warns.
Message::Kind summary_kind(bool warning) {
    return warning ? Message::Kind::Warning : Message::Kind::Information;
}

struct SummaryCase {
    const char* name;
    RunResult run;
    // Empty for a run that wasn't stopped; stop_line then returns an empty string rather than a
    // sentence.
    std::string stop_line;
    ExpectedSummary summary;
};

// In a real run the failed files are the unreadable ones, those whose backup or write failed and
// those changed meanwhile, added up. A file without a cue list counts as skipped and doesn't turn
// the box into a warning, and neither does a stop by itself.
TEST(RunSummaryText, CountsSkippedAndFailedFilesApartAndWarnsAfterFailures) {
    // A dry run groups its files otherwise: the unreadable ones have a place in the main line, and
    // the blocked line adds up failed backups, failed writes and files changed meanwhile. With 2
    // unreadable, 1 without a possible backup and 1 not writable, it shows "unreadable 2" and
    // "blocked 2". Its title stays "checked" even when the box warns. The lines about failed,
    // blocked and not started files appear only when their number isn't zero.
    const SummaryCase cases[] = {
        {"all written",
         run_result(false, 3, 0, 0, 0, 0, 0),
         "",
         {"done", "written 3, skipped 0, cues 21", false}},
        {"no cue list is not a failure",
         run_result(false, 2, 1, 0, 0, 0, 0),
         "",
         {"done", "written 2, skipped 1, cues 14", false}},
        {"failed files are not skipped: only the file without a cue list is",
         run_result(false, 1, 1, 1, 1, 1, 0),
         "",
         {"done with errors", "written 1, skipped 1, cues 7\nfailed 3", true}},
        {"every write failed",
         run_result(false, 0, 0, 0, 0, 4, 0),
         "",
         {"done with errors", "written 0, skipped 0, cues 0\nfailed 4", true}},
        {"a file changed meanwhile failed",
         run_result(false, 2, 0, 0, 0, 0, 0, 1),
         "",
         {"done with errors", "written 2, skipped 0, cues 14\nfailed 1", true}},
        {"every kind of failure, beside files without a cue list",
         run_result(false, 0, 2, 1, 1, 1, 0, 1),
         "",
         {"done with errors", "written 0, skipped 2, cues 0\nfailed 4", true}},
        {"stopped",
         run_result(false, 2, 0, 0, 0, 0, 3),
         "stopped 2/5",
         {"done", "written 2, skipped 0, cues 14\nnot started 3", false}},
        {"stopped after a failure",
         run_result(false, 1, 0, 1, 0, 0, 2),
         "stopped 2/4",
         {"done with errors", "written 1, skipped 0, cues 7\nfailed 1\nnot started 2", true}},
        {"dry run",
         run_result(true, 2, 1, 0, 0, 0, 0),
         "",
         {"checked", "change 2, no cues 1, unreadable 0, cues 14", false}},
        {"dry run with files that can't be read or written",
         run_result(true, 1, 0, 2, 1, 1, 0),
         "",
         {"checked", "change 1, no cues 0, unreadable 2, cues 7\nblocked 2", true}},
        {"dry run with a file changed meanwhile",
         run_result(true, 1, 0, 0, 0, 0, 0, 1),
         "",
         {"checked", "change 1, no cues 0, unreadable 0, cues 7\nblocked 1", true}},
        {"dry run stopped",
         run_result(true, 1, 0, 0, 0, 0, 4),
         "check stopped 1/5",
         {"checked", "change 1, no cues 0, unreadable 0, cues 7\nnot started 4", false}},
    };
    const Lang lang = marked_lang();
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The processed files are the total less those not reached, failures included. One
        // written, one unreadable and two not reached give "stopped 2/4".
        EXPECT_EQ(stop_line(lang, c.run.report), c.stop_line);
        const Message summary = run_summary(lang, c.run);
        EXPECT_EQ(summary.title, c.summary.title);
        EXPECT_EQ(summary.text, c.summary.text);
        EXPECT_EQ(summary.kind, summary_kind(c.summary.warning));
    }
}

// This line takes no table, so its words are fixed. Unlike the box of a dry run, it counts
// unreadable files among the failed ones in both kinds of run.
TEST(SummaryLine, CountsEachKindOfFileOnce) {
    // One unreadable file, one failed backup and one failed write make three failed. The next
    // check adds two files changed meanwhile and gets five, with the other numbers unchanged.
    EXPECT_EQ(summary_line(run_result(false, 3, 1, 1, 1, 1, 0)),
              "written 3, skipped 1, failed 3, cues 21");
    EXPECT_EQ(summary_line(run_result(false, 3, 1, 1, 1, 1, 0, 2)),
              "written 3, skipped 1, failed 5, cues 21");
    EXPECT_EQ(summary_line(run_result(true, 2, 0, 1, 0, 0, 0)),
              "would write 2, skipped 0, failed 1, cues 14");
    // The part about files not started is added only for a run that left some; the lines checked
    // above end with the cues.
    EXPECT_EQ(summary_line(run_result(false, 1, 0, 0, 0, 0, 4)),
              "written 1, skipped 0, failed 0, cues 7, not started 4");
}

// A run and a restore with the same counters fail the same files: the summary box of each (its
// title, whether it warns, its number of failed files) and each summary line for a terminal count
// every failure and only failures, a file changed meanwhile among them.
TEST(RunAndRestoreSummaries, CountTheSameFilesAsFailed) {
    Lang lang = marked_lang();
    // The restore's main text isn't in the marked table, so it is added here. It uses the word
    // "failed" followed by the number, as the run's line does, so one search string fits both
    // boxes.
    lang.data.emplace("restore_done_text", "restored {restored}, left {left}, failed {failed}");
    struct Case {
        const char* name;
        RunResult run;
        std::size_t failed;
    };
    const Case cases[] = {
        {"skipped files are no failure", run_result(false, 2, 3, 0, 0, 0, 0), 0},
        {"a file changed meanwhile", run_result(false, 2, 0, 0, 0, 0, 0, 1), 1},
        {"every kind of failure", run_result(false, 1, 1, 1, 1, 1, 0, 1), 4},
        {"stopped after a failed backup", run_result(false, 1, 0, 0, 1, 0, 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const showdoc::BatchReport& counts = c.run.report;
        // Checks the report's own count first, since the texts below are judged by it. In the case
        // with every kind of failure, one each of four kinds makes 4, and the skipped file isn't
        // counted. The test ends here if this count is off.
        ASSERT_EQ(counts.failed(), c.failed);
        const std::string failed = "failed " + std::to_string(c.failed);
        const Message run = run_summary(lang, c.run);
        // The restore's texts come from showdoc and are given the same table through text_source,
        // so the two titles can be compared as strings.
        const Message restore = showdoc::restore_end_texts(text_source(lang), counts).summary;
        EXPECT_EQ(run.title, restore.title);
        EXPECT_EQ(run.kind, restore.kind);
        // Compares two truth values: the run's box must have a failed line when something failed
        // and must lack it otherwise. The restore's box names the number even when it is 0,
        // because it stands in the middle of its main text.
        EXPECT_EQ(run.text.find(failed) != std::string::npos, c.failed > 0) << run.text;
        EXPECT_NE(restore.text.find(failed), std::string::npos) << restore.text;
        // The comma after the number makes the match exact: "failed 1," isn't found in "failed
        // 12,". The check of the restore line below asks for no comma, so it leaves open what
        // follows the number.
        EXPECT_NE(summary_line(c.run).find(", " + failed + ","), std::string::npos);
        EXPECT_NE(showdoc::restore_summary_line(counts).find(", " + failed), std::string::npos);
    }
}

// The command that undoes a run names its stamp and its folder, the folder as one word for the
// shell that the user pastes it into.
struct UndoCase {
    const char* folder;
    // The whole command as it is to be pasted, quotes included.
    const char* command;
};

// A folder made of plain characters stays unquoted, and an umlaut counts as plain. A space, or a
// character the shell would act on, puts the whole folder in quotes.
TEST(UndoCommand, NamesTheRunsStampAndTheFolderAsOneShellWord) {
    // On Windows the quotes are double ones, and a backslash at the end is doubled, since a single
    // one before the closing quote would be read as escaping it. Elsewhere they are single ones,
    // inside which $HOME stays as written. A single quote in the name closes the quotes, follows
    // as \' and opens them again, so Rock'n becomes 'Rock'\''n'. A leading ~ needs quotes too, or
    // the shell would replace it with the home folder.
    const UndoCase cases[] = {
#ifdef _WIN32
        {"C:\\Shows\\Tour_2026", "showtool restore --stamp 20260314-150926 C:\\Shows\\Tour_2026"},
        {"C:\\Shows\\Bühne 2026",
         "showtool restore --stamp 20260314-150926 \"C:\\Shows\\Bühne 2026\""},
        {"\\\\server\\my shows\\",
         "showtool restore --stamp 20260314-150926 \"\\\\server\\my shows\\\\\""},
        {"C:\\Shows\\Rock&Roll",
         "showtool restore --stamp 20260314-150926 \"C:\\Shows\\Rock&Roll\""},
        {"C:\\Shows\\a,b", "showtool restore --stamp 20260314-150926 \"C:\\Shows\\a,b\""},
#else
        {"/srv/shows/Tour_2026-v2",
         "showtool restore --stamp 20260314-150926 /srv/shows/Tour_2026-v2"},
        {"/srv/shows/Bühne", "showtool restore --stamp 20260314-150926 /srv/shows/Bühne"},
        {"/srv/shows/Bühne 2026",
         "showtool restore --stamp 20260314-150926 '/srv/shows/Bühne 2026'"},
        {"/srv/Rock'n'Roll $HOME",
         "showtool restore --stamp 20260314-150926 '/srv/Rock'\\''n'\\''Roll $HOME'"},
        {"~/shows", "showtool restore --stamp 20260314-150926 '~/shows'"},
#endif
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(undo_command("20260314-150926", showdoc::path_from_utf8(c.folder)), c.command);
    }
}

// The line names the stamp of the run's backups: only when there are some, all with one stamp.
TEST(UndoLine, OnlyAfterARunWhoseBackupsShareOneStamp) {
    const fs::path folder = showdoc::path_from_utf8("shows");
    Lang lang = marked_lang();
    lang.data.emplace("undo_line", "undo: {command}");
    RunResult r = run_result(false, 2, 0, 1, 0, 0, 0);
    // The run has a stamp of its own but lists no backup stamps yet. The empty line expected next
    // shows that the run's stamp alone isn't enough.
    r.report.stamp = {"20260314-150926", 1};
    EXPECT_EQ(undo_line(lang, r, folder), "");
    // The backups' stamp differs from the run's by the number at its end. The command must name
    // the one the backups bear, so it ends in .2 before the folder.
    r.backup_stamps = {"20260314-150926.2"};
    EXPECT_EQ(undo_line(lang, r, folder), "undo: showtool restore --stamp 20260314-150926.2 shows");
    // One restore command names a single stamp, so with two it would put back just a part of the
    // run. No line is given rather than a command that undoes half.
    r.backup_stamps = {"20260314-150926.2", "20260314-150926"};
    EXPECT_EQ(undo_line(lang, r, folder), "");
    r.backup_stamps = {"20260314-150926"};
    // A dry run changes no file, so there is nothing to undo even when a stamp is present.
    r.report.dry_run = true;
    EXPECT_EQ(undo_line(lang, r, folder), "");
}

TEST(SourceTexts, TheLineTheLogLineAndTheFailures) {
    const Lang lang = marked_lang();
    // The line feed sits in the folder's name, which POSIX file systems allow. It lets the test
    // tell the texts that escape a path from those that leave it alone.
    const fs::path path = showdoc::path_from_utf8("/shows/Tour\n2026/master.json");
    // Without a path the other arguments don't matter and the line just says that no source is
    // loaded.
    EXPECT_EQ(source_line(lang, nullptr, "", 0), "no source");
    // The line shows the path as it is; the log line keeps every line on its own.
    EXPECT_EQ(source_line(lang, &path, "root.data.cues", 12),
              "source /shows/Tour\n2026/master.json root.data.cues 12");
    EXPECT_EQ(source_loaded_log_line(lang, path, 12),
              "loaded 12 from /shows/Tour\\n2026/master.json");

    showdoc::Failure unreadable = showdoc::make_failure("line 2, column 1: expected a value");
    // The position is set in the fields as well as in the description. The expected text has it
    // once, so the fields add nothing to what the description says.
    unreadable.line = 2;
    unreadable.column = 1;
    EXPECT_EQ(source_failure_text(lang, unreadable),
              "can't load:\n\nline 2, column 1: expected a value");
    orvtest::TempDir dir;
    const fs::path no_cues = dir.path() / "no-cues.json";
    // A real file is loaded here, so that the failure is the one load_source_show itself gives for
    // a show whose cue list is empty.
    orvtest::write_bytes(no_cues, R"({"show": {"patternCue": []}})");
    const showdoc::Result<SourceShow> refused = load_source_show(no_cues);
    // The failure may be read only from a result that has one, so the test stops here if the show
    // was loaded after all.
    ASSERT_FALSE(refused.ok());
    // This failure gets the table's own sentence, without the heading "can't load:" that other
    // failures have above their description.
    EXPECT_EQ(source_failure_text(lang, refused.failure()), "no cues found");
    // The trace takes no table, so its words are fixed. It escapes both the path and the message,
    // which keeps it on one line.
    EXPECT_EQ(source_failure_trace(path, "bad\rbyte"),
              "blockcaster: loading the source /shows/Tour\\n2026/master.json failed: "
              "bad\\rbyte");
}

TEST(PreviewText, ShowsTheSelectedCuesBlockOrWhyThereIsNone) {
    // The first cue has a name, an id, one block and one block that is null; the second has
    // nothing but an empty block. Together they cover a block with contents, an empty one, a null
    // one and a missing one.
    const showdoc::Result<showdoc::Document> shows = showdoc::parse_json(
        R"([{"name": "Intro", "uuid": "a1", "params": {"dim": 1}, "secondaryParams": null},
            {"quaternaryParams": {}}])");
    ASSERT_TRUE(shows.ok());
    // Points into the parsed document, so shows must outlive the cases that use it. The empty list
    // below is reached in the same way.
    const showdoc::Array* cues = &shows->root().as_array();
    const showdoc::Result<showdoc::Document> none = showdoc::parse_json("[]");
    struct Case {
        const char* name;
        const showdoc::Array* cues;
        // Counted from zero, while the label counts from one: selection 0 is shown as 001.
        std::optional<std::size_t> selected;
        // The group's number from 1 to 4, which the expected texts pair with params,
        // secondaryParams, tertiaryParams and quaternaryParams.
        int g;
        std::string text;
    };
    // A null block is reported just like a missing one, whereas an empty object is a block and is
    // shown as {}. A cue without a name appears as <cue>, and without an id the brackets after it
    // are left out. With two cues, selection 2 is the first one past the end and gives the same
    // text as no selection.
    const Case cases[] = {
        {"block", cues, 0, 1, "001  Intro   (a1) in 1 (params)\n\n{\n  \"dim\": 1\n}"},
        {"empty block", cues, 1, 4, "002  <cue> in 4 (quaternaryParams)\n\n{}"},
        {"null", cues, 0, 2, "no block in 2 (secondaryParams)"},
        {"missing", cues, 1, 3, "no block in 3 (tertiaryParams)"},
        {"no source", nullptr, 0, 1, "nothing selected"},
        {"empty list", &none->root().as_array(), 0, 1, "nothing selected"},
        {"no selection", cues, std::nullopt, 1, "nothing selected"},
        {"selection beyond the list", cues, 2, 1, "nothing selected"},
    };
    const Lang lang = marked_lang();
    for (const Case& c : cases)
        EXPECT_EQ(preview_text(lang, c.cues, c.selected, c.g), c.text) << c.name;
}

TEST(FolderTexts, TheLineTheLogLineTheFailuresAndTheRows) {
    const Lang lang = marked_lang();
    // The tab in the name shows which texts escape: the log line does, while the folder's line and
    // the failure text keep the tab as it is.
    const fs::path folder = showdoc::path_from_utf8("/shows/Tour\t2026");
    EXPECT_EQ(folder_line(lang, nullptr), "no folder");
    EXPECT_EQ(folder_line(lang, &folder), "folder /shows/Tour\t2026");
    // No shows at all has a sentence of its own instead of a count of 0.
    EXPECT_EQ(folder_listed_log_line(lang, folder, 0), "no shows in /shows/Tour\\t2026");
    EXPECT_EQ(folder_listed_log_line(lang, folder, 3), "3 shows in /shows/Tour\\t2026");
    EXPECT_EQ(folder_not_found_text(lang, "gone"), "not a folder: gone");
    EXPECT_EQ(folder_unreadable_text(lang, folder, showdoc::make_failure("Permission denied")),
              "can't list /shows/Tour\t2026: Permission denied");
    // The ampersand must come through unchanged, neither doubled nor dropped. The row shows the
    // file's name without its folder.
    const fs::path file = folder / "a&b.json";
    EXPECT_EQ(target_row_text(lang, file, false), "a&b.json");
    EXPECT_EQ(target_row_text(lang, file, true), "a&b.json (the source)");
}

TEST(BeforeARun, WhatIsMissingTheQuestionAndTheProgressTitle) {
    const Lang lang = marked_lang();
    const std::pair<RunMissing, const char*> missing[] = {
        {RunMissing::None, ""},
        {RunMissing::Source, "no source"},
        {RunMissing::Cue, "no cue"},
        {RunMissing::Folder, "choose a folder"},
        {RunMissing::TickedFiles, "tick a file"},
        {RunMissing::SourceBlock, "no block in group 3"},
    };
    // Group 3 is passed each time, but only the text about the missing block names it. With
    // nothing missing the text is empty.
    for (const auto& [what, text] : missing)
        EXPECT_EQ(run_missing_text(lang, what, 3), text);
    // The number of files comes first, then the source group and the target group. Two different
    // groups make swapped arguments show up in the text.
    const Message asked = confirm_question(lang, 12, 4, 1);
    EXPECT_EQ(asked.kind, Message::Kind::Question);
    EXPECT_EQ(asked.title, "sure?");
    EXPECT_EQ(asked.text, "12 files, 4 (quaternaryParams) into 1 (params)");
    EXPECT_EQ(progress_title(lang, false), "running");
    EXPECT_EQ(progress_title(lang, true), "checking");
}

// The question before a run keeps the question of the groups and the number of files, then names
// the source show, the cue and the folder and says whether backups are made; without backups it
// warns that the run can't be undone, and is asked as a warning.
TEST(BeforeARun, TheQuestionNamesSourceCueFolderAndTheBackups) {
    struct Case {
        const char* name;
        bool make_backup;
        // An empty path means that the run was given single files rather than a folder; the line
        // about the folder is then left out altogether.
        fs::path folder;
        Message::Kind kind;
        std::string more;  // after the groups' question and an empty line
    };
    const Case cases[] = {
        {"backups", true, kFolder, Message::Kind::Question,
         "from Quelle.json, cue 002  Intro   (a1)\nin /shows/Bühne\nbackups first"},
        {"no backups", false, kFolder, Message::Kind::WarningQuestion,
         "from Quelle.json, cue 002  Intro   (a1)\nin /shows/Bühne\nno backups: no undo"},
        {"no folder (the files given)",
         true,
         {},
         Message::Kind::Question,
         "from Quelle.json, cue 002  Intro   (a1)\nbackups first"},
    };
    const Lang lang = marked_lang();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreparedRun run;
        // Two files, so the question must begin with the number 2.
        run.request.files = {kFolder / "a.json", kFolder / "b.json"};
        run.request.make_backup = c.make_backup;
        run.source_group = 4;
        run.target_group = 1;
        run.folder = c.folder;
        // It lies outside the target folder, yet the question names it by its file name alone:
        // "from Quelle.json". The folder is named with its whole path.
        run.source = showdoc::path_from_utf8("/elsewhere/Quelle.json");
        run.cue_label = "002  Intro   (a1)";
        const Message asked = run_question(lang, run);
        EXPECT_EQ(asked.kind, c.kind);
        EXPECT_EQ(asked.title, "sure?");
        // The first part is taken from confirm_question, so this test keeps to what the fuller
        // question adds: an empty line and then the lines in "more".
        EXPECT_EQ(asked.text, confirm_question(lang, 2, 4, 1).text + "\n\n" + c.more);
    }
    // Control characters in the names and the label can't start a line of their own.
    PreparedRun odd;
    odd.folder = showdoc::path_from_utf8("/shows/a\nb");
    odd.source = showdoc::path_from_utf8("/x/so\nurce.json");
    odd.cue_label = "001  In\ntro";
    const std::string text = run_question(lang, odd).text;
    // Skips the groups' question, as this run leaves files and groups at their defaults. Backups
    // are left at their default too, and the expected last line shows that they are on unless a
    // run turns them off.
    EXPECT_EQ(text.substr(text.find("\n\n") + 2),
              "from so\\nurce.json, cue 001  In\\ntro\nin /shows/a\\nb\nbackups first");
}

// Each file's result as its row in the target list shows it, with the file's log lines as the
// reason.
TEST(RowResults, EachOutcomeHasItsLookTextAndReason) {
    struct Case {
        FileOutcome outcome;
        RowLook look;
        std::string text;
    };
    // Only a changed file looks different in a dry run and a real one. A missing cue list has a
    // look of its own in both, and the failures share one look and one text, so what went wrong
    // can be told from the reason alone.
    const Case cases[] = {
        {outcome(FileResult::Changed, true), RowLook::WouldChange, "would change"},
        {outcome(FileResult::Changed), RowLook::Written, "written"},
        {renamed(outcome(FileResult::Changed)), RowLook::Written, "written"},
        {outcome(FileResult::NoCueList), RowLook::NoCueList, "no cue list"},
        {outcome(FileResult::NoCueList, true), RowLook::NoCueList, "no cue list"},
        {outcome(FileResult::Unreadable), RowLook::Failed, "failed"},
        {outcome(FileResult::Unreadable, true), RowLook::Failed, "failed"},
        {outcome(FileResult::BackupFailed), RowLook::Failed, "failed"},
        {outcome(FileResult::BackupFailed, true), RowLook::Failed, "failed"},
        {outcome(FileResult::WriteFailed), RowLook::Failed, "failed"},
        {renamed(outcome(FileResult::WriteFailed)), RowLook::Failed, "failed"},
        {outcome(FileResult::WriteFailed, true), RowLook::Failed, "failed"},
        {outcome(FileResult::ChangedMeanwhile), RowLook::Failed, "failed"},
        {outcome(FileResult::ChangedMeanwhile, true), RowLook::Failed, "failed"},
    };
    const Lang lang = marked_lang();
    for (const Case& c : cases) {
        const std::vector<std::string> lines = outcome_lines(lang, c.outcome);
        // The last line is the one about the result itself, since a numbered backup comes before
        // it, so it names the case well enough for the trace.
        SCOPED_TRACE(lines.back());
        const RowResult result = row_result(lang, c.outcome);
        EXPECT_EQ(result.look, c.look);
        EXPECT_EQ(result.text, c.text);
        // Joins the log lines with line feeds between them and none at the end, as the row's
        // reason must read. Each of these outcomes has at least one line, which front() and back()
        // need.
        std::string reason = lines.front();
        for (std::size_t i = 1; i < lines.size(); ++i)
            reason += "\n" + lines[i];
        EXPECT_EQ(result.reason, reason);
    }
    // The reason names the failure; a numbered backup comes first, on a line of its own.
    EXPECT_EQ(row_result(lang, renamed(outcome(FileResult::WriteFailed))).reason,
              "backup of Überraschung.json as Überraschung.json.bak.20260101-120000.2\n"
              "error Überraschung.json: it broke");
}

// What the window shows when a run has ended: the stop line and the undo line after the files'
// lines, and the summary box with the undo line after an empty line, or the line that says the
// run can't be undone; the box offers the undo after a run that backed up the files it changed.
TEST(RunEndTexts, LogLinesAndTheSummaryWithTheUndoLine) {
    const Lang lang = marked_lang();
    const fs::path folder = showdoc::path_from_utf8("shows");
    struct Case {
        const char* name;
        RunResult run;
        std::vector<std::string> lines;
        std::string text;
        bool offer_undo;
    };
    // Turns a result into one of a run that made backups: one shared stamp, and one entry for each
    // file written. For two files these are 0.json and 1.json. It works on a copy, so it can wrap
    // run_result inside a case.
    const auto backed_up = [](RunResult r) {
        r.make_backup = true;
        r.backup_stamps = {"20260314-150926"};
        for (std::size_t i = 0; i < r.report.written; ++i)
            r.backed_up.push_back({std::to_string(i) + ".json", "x.bak.20260314-150926"});
        return r;
    };
    // Backups were on, but no file was written, so there are no stamps and no backed-up files.
    // Setting make_backup here tells this case from the one with backups off.
    RunResult nothing_written = run_result(false, 0, 1, 1, 0, 0, 0);
    nothing_written.make_backup = true;
    // The line "no undo" is meant for files that were changed without a backup. It is missing when
    // nothing was written, whether backups were on or off, and after a dry run. The undo command,
    // where there is one, stands both in the log, after any stop line, and in the box, after an
    // empty line.
    const Case cases[] = {
        {"written with backups",
         backed_up(run_result(false, 2, 0, 0, 0, 0, 0)),
         {"undo: showtool restore --stamp 20260314-150926 shows"},
         "written 2, skipped 0, cues 14\n\nundo: showtool restore --stamp 20260314-150926 shows",
         true},
        {"without backups",
         run_result(false, 2, 0, 0, 0, 0, 0),
         {},
         "written 2, skipped 0, cues 14\n\nno undo",
         false},
        {"nothing written, backups on",
         nothing_written,
         {},
         "written 0, skipped 1, cues 0\nfailed 1",
         false},
        {"nothing written, backups off",
         run_result(false, 0, 1, 0, 0, 0, 0),
         {},
         "written 0, skipped 1, cues 0",
         false},
        {"stopped",
         backed_up(run_result(false, 1, 0, 0, 0, 0, 2)),
         {"stopped 1/3", "undo: showtool restore --stamp 20260314-150926 shows"},
         "written 1, skipped 0, cues 7\nnot started 2\n\nundo: showtool restore --stamp "
         "20260314-150926 shows",
         true},
        {"dry run stopped",
         run_result(true, 1, 0, 0, 0, 0, 1),
         {"check stopped 1/2"},
         "change 1, no cues 0, unreadable 0, cues 7\nnot started 1",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunEndTexts texts = run_end_texts(lang, c.run, folder);
        EXPECT_EQ(texts.log_lines, c.lines);
        EXPECT_EQ(texts.summary.text, c.text);
        // The title must be that of the plain summary, so the lines about undoing don't alter it.
        EXPECT_EQ(texts.summary.title, run_summary(lang, c.run).title);
        // What the box then offers (undo_offer) follows the same rule.
        EXPECT_EQ(can_be_undone(c.run), c.offer_undo);
    }
}

// ---------------------------------------------------------------------------------------------
// Undo and restore

TEST(UndoAndRestoreQuestions, NameTheFilesAndTheRun) {
    const Lang lang = marked_lang();
    const Message undo = undo_run_question(lang, 3);
    EXPECT_EQ(undo.kind, Message::Kind::Question);
    EXPECT_EQ(undo.title, "undo?");
    EXPECT_EQ(undo.text, "put back 3?");
    const Message restore = restore_run_question(lang, 2, "14.03.26 15:09:26");
    EXPECT_EQ(restore.kind, Message::Kind::Question);
    EXPECT_EQ(restore.title, "restore?");
    // Every error box has one title; running out of memory is one of them.
    EXPECT_EQ(error_box(lang, "broken"),
              (Message{Message::Kind::Error, lang.t("error"), "broken"}));
    // The marked table has no entry for "error", so the title is compared with whatever lang.t
    // gives for that key, here and in the check above.
    EXPECT_EQ(out_of_memory_box(lang),
              (Message{Message::Kind::Error, lang.t("error"), "out of memory"}));
    EXPECT_EQ(restore.text, "put back 2 of 14.03.26 15:09:26?");
    // A run's stamp with its number, then the files whose backups are there, then those that are
    // gone.
    const showdoc::BackupRun run{
        {"20260314-150926", 2}, {kFolder / "a.json", kFolder / "b.json"}, {}};
    const showdoc::RunSummary summary{{"20260314-150926", 2}, showdoc::RunKind::Undo, 2, 2048};
    // The time and the size are passed in ready to show, so the row needs no formatting of its own
    // for them. A stamp with number 2 is written with .2 at its end, one with number 1 without any
    // suffix.
    EXPECT_EQ(backup_run_row(lang, run, summary, "14.03.26 15:09:26", "2 KiB"),
              "undo | 14.03.26 15:09:26 | 2 | 2 KiB | 20260314-150926.2");
    const showdoc::BackupRun with_missing{
        {"20260314-150926", 1}, {kFolder / "a.json"}, {kFolder / "b.json", kFolder / "c.json"}};
    const showdoc::RunSummary missing_summary{{"20260314-150926", 1}, showdoc::RunKind::Run, 3, 30};
    // Missing files switch to the other pattern, which adds "gone 2". The number before it is 1,
    // the files listed as present, and not the 3 of the summary.
    EXPECT_EQ(backup_run_row(lang, with_missing, missing_summary, "14.03.26 15:09:26", "30 bytes"),
              "run | 14.03.26 15:09:26 | 1 | gone 2 | 30 bytes | 20260314-150926");
}

TEST(BackupsDialogTexts, NameEachKindAndWhatADeleteTakes) {
    const Lang lang = marked_lang();
    const std::pair<showdoc::RunKind, const char*> kinds[] = {
        {showdoc::RunKind::Run, "run"},         {showdoc::RunKind::Undo, "undo"},
        {showdoc::RunKind::Restore, "restore"}, {showdoc::RunKind::Save, "save"},
        {showdoc::RunKind::Unknown, "unknown"},
    };
    for (const auto& [kind, text] : kinds)
        EXPECT_EQ(run_kind_text(lang, kind), text);
    // Three runs with their rows; a size as the window writes it.
    const FolderRuns runs{{{{"20260314-150926", 1}, {kFolder / "a.json"}, {}},
                           {{"20260313-150926", 1}, {kFolder / "a.json"}, {}},
                           {{"20260312-150926", 1}, {kFolder / "b.json"}, {}}},
                          {{{"20260314-150926", 1}, showdoc::RunKind::Run, 2, 3072},
                           {{"20260313-150926", 1}, showdoc::RunKind::Run, 3, 1024},
                           {{"20260312-150926", 1}, showdoc::RunKind::Run, 4, 10}}};
    // One label for each run above, in the same order, as the selected indexes apply to both
    // lists.
    const std::vector<std::string> rows = {"row a", "row b", "row c"};
    const auto size = [](std::uintmax_t bytes) { return std::to_string(bytes) + " B"; };
    // The counts come from the summaries: the first run lists a single file, but its summary says
    // 2 files and 3072 bytes, and those are the numbers shown.
    const Message one = delete_runs_question(lang, rows, runs, {0}, size);
    EXPECT_EQ(one.title, "delete?");
    EXPECT_EQ(one.text, "delete row a / 2 / 3072 B?");
    // The rows are named in the order of the selection, not of the list. The numbers are added up
    // before the size is written out: 4 + 2 = 6 files and 10 + 3072 = 3082 bytes.
    const Message two = delete_runs_question(lang, rows, runs, {2, 0}, size);
    EXPECT_EQ(two.text, "delete row c\nrow a / 6 / 3082 B?");
    EXPECT_EQ(two.kind, Message::Kind::Question);
    // Rows outside the list are no part of it.
    EXPECT_EQ(delete_runs_question(lang, rows, runs, {-1, 1, 3}, size).text,
              "delete row b / 3 / 1024 B?");
}

TEST(BackupsDialogTexts, ARowForEachRunWithItsTimeAndSizeAsTheWindowWritesThem) {
    const Lang lang = marked_lang();
    const FolderRuns runs{{{{"20260314-150926", 2}, {kFolder / "a.json", kFolder / "b.json"}, {}},
                           {{"20260313-150926", 1}, {kFolder / "a.json"}, {kFolder / "c.json"}}},
                          {{{"20260314-150926", 2}, showdoc::RunKind::Undo, 2, 2048},
                           {{"20260313-150926", 1}, showdoc::RunKind::Run, 2, 30}}};
    // Time and size are written by functions the caller passes, so the core needn't know the
    // window's formats. The simple ones used here let the expected rows show which run's values
    // each was given.
    const std::vector<std::string> rows = backup_run_rows(
        lang, runs, [](const showdoc::BackupRun& run) { return "at " + run.stamp.time; },
        [](std::uintmax_t bytes) { return std::to_string(bytes) + " B"; });
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "undo | at 20260314-150926 | 2 | 2048 B | 20260314-150926.2",
                        "run | at 20260313-150926 | 1 | gone 1 | 30 B | 20260313-150926"}));
    // Without runs there is nothing to write out, so even null functions give an empty list.
    EXPECT_TRUE(backup_run_rows(lang, {}, nullptr, nullptr).empty());
}

TEST(BackupsDialogTexts, ADeleteLogsEachRunThatLostBackupsAndListsWhatStayed) {
    const Lang lang = marked_lang();
    const std::vector<std::string> rows = {"row a", "row b", "row c"};
    struct Case {
        const char* name;
        // The rows of the runs that lost backups, followed by the failures. The two are
        // independent: either may be empty, and both can be filled after one delete.
        DeletedRuns deleted;
        std::vector<std::string> log_lines;
        // No value means that no box is to be shown, which is so whenever there are no failures.
        std::optional<Message> box;
    };
    // The log lines keep the order in which the rows were deleted, so {2, 0} logs row c first. The
    // failures are listed one to a line, with their control characters escaped so that each stays
    // on its own line. Of three rows, -1 and 5 name none and are passed over.
    const Case cases[] = {
        {"AllDeleted", {{2, 0}, {}}, {"deleted row c", "deleted row a"}, std::nullopt},
        {"NothingDeleted", {}, {}, std::nullopt},
        {"SomeStayed",
         {{1}, {showdoc::make_failure("first\x01one"), showdoc::make_failure("second")}},
         {"deleted row b"},
         error_box(lang, "not deleted:\nfirst\\x01one\nsecond")},
        {"AFailureAlone",
         {{}, {showdoc::make_failure("unlisted")}},
         {},
         error_box(lang, "not deleted:\nunlisted")},
        {"RowsOutsideTheListAreNotLogged", {{-1, 5, 1}, {}}, {"deleted row b"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeletedRunsTexts texts = deleted_runs_texts(lang, rows, c.deleted);
        EXPECT_EQ(texts.log_lines, c.log_lines);
        EXPECT_EQ(texts.failure_box, c.box);
    }
}

TEST(RunFailureText, OutOfMemoryInTheTablesWordsElseTheFailuresOwn) {
    const Lang lang = marked_lang();
    // The text for running out of memory comes from the table and not from the exception's own
    // what(), which another exception does keep.
    EXPECT_EQ(run_failure_text(lang, std::make_exception_ptr(std::bad_alloc())), "out of memory");
    EXPECT_EQ(run_failure_text(lang, std::make_exception_ptr(std::runtime_error("no threads"))),
              "no threads");
    // A null pointer means that there was no exception, and the text is empty.
    EXPECT_EQ(run_failure_text(lang, nullptr), "");
}

TEST(StampedLogLine, StartsWithTheTime) {
    // Hour, minute and second are filled up to two digits, 9:5:7 becoming 09:05:07, and the date
    // is left out.
    EXPECT_EQ(stamped_log_line({2026, 3, 14, 9, 5, 7}, "Loaded"), "[09:05:07] Loaded");
}

// The English texts, as the command-line tool prints them.
TEST(RunTextInEnglish, ReadsAsALogAndASummary) {
    // Loads the real English table, so this test also fails when its wording changes. The folder
    // handed over is the one above the language folder that the build names.
    const Lang lang = load_lang(showdoc::path_from_utf8(BLOCKCASTER_LANG_DIR).parent_path(), "en");
    EXPECT_EQ(outcome_lines(lang, renamed(outcome(FileResult::Changed))),
              (std::vector<std::string>{
                  "Backup of Überraschung.json saved as Überraschung.json.bak.20260101-120000.2 "
                  "(the usual name was taken)",
                  "Modified: Überraschung.json (cues: 12, at show.patternCue)"}));
    // Five files in all, three of them not started, leave two processed.
    EXPECT_EQ(
        stop_line(lang, run_result(false, 2, 0, 0, 0, 0, 3).report),
        "Propagation stopped (files processed: 2 of 5). Files already written keep their changes.");
    // One file each written, skipped and unreadable, with two not started. The 7 cues belong to
    // the one written file.
    const Message summary = run_summary(lang, run_result(false, 1, 1, 1, 0, 0, 2));
    EXPECT_EQ(summary.title, "Finished with errors");
    EXPECT_EQ(summary.text,
              "Propagation finished.\n\nFiles written: 1\nFiles skipped: 1\nCues changed: 7\n"
              "Files that failed: 1 (could not be read, parsed, backed up or written, or were "
              "changed by another program; see the log)\nTicked files not started because of "
              "the stop: 2");
    // The sentence stands alone: the failure's description, "it broke", isn't part of it.
    EXPECT_EQ(outcome_lines(lang, outcome(FileResult::ChangedMeanwhile)),
              std::vector<std::string>{"Überraschung.json was changed by another program during "
                                       "the run and is left as it is"});
    PreparedRun run;
    run.request.files = {kFolder / "a.json"};
    run.request.make_backup = false;
    run.folder = kFolder;
    run.source = kFolder / "source.json";
    run.cue_label = "001  Intro";
    const std::string asked = run_question(lang, run).text;
    // Starts at the empty line before the source show, since the groups' question before it isn't
    // what is checked here. With backups off, the last line says that the run can't be undone.
    EXPECT_EQ(asked.substr(asked.find("\n\nSource show")),
              "\n\nSource show: source.json\nCue: 001  Intro\nFolder: /shows/Bühne\n"
              "No backups will be made: this run can’t be undone.");
}

}  // namespace
}  // namespace blockcaster
