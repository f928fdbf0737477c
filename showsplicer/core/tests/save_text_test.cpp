// The texts of loads and saves, in English as the window logs and shows them and showtool prints
// them.
#include "showsplicer/core/save_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "temp_dir.h"

namespace showsplicer {
namespace {

namespace fs = std::filesystem;

// The shipped English table, so the literal texts expected below are those of en.cfg, and a
// changed wording there needs the same change here. A file that can't be read gives an empty table
// instead of an error, and t would then return bare keys; several tests therefore first assert
// that the table isn't empty.
Table english() {
    // The macro is joined with "/en.cfg" at compile time, so it has to be a string literal. The
    // path is taken as UTF-8, so a source folder with umlauts works on Windows too.
    return load_language_file(showdoc::path_from_utf8(SHOWSPLICER_LANG_SOURCE_DIR "/en.cfg"));
}

// One finished save and its complete log, in order. The outcomes are built by hand, so no file is
// written and endings that are hard to provoke on disk can be tested as easily as a success.
struct SaveTextCase {
    const char* name;
    std::vector<std::size_t> ticked;
    SaveOutcome outcome;
    std::vector<std::string> lines;
};

// An outcome with each optional part of the log filled in. The ID went to "id" and not "ID", which
// the log has to name. There are two repeated UUIDs, the count the box shows, and "7" is what a
// numeric uuid looks like as text. The backup's umlaut checks that paths come out as UTF-8.
SaveOutcome saved_everything() {
    SaveOutcome o;
    o.result = SaveResult::Saved;
    o.transfer.name = "Neujahr";
    o.transfer.id = "NY-1";
    o.transfer.id_key = "id";
    o.transfer.description_set = true;
    o.transfer.copied = 2;
    o.transfer.repeated_uuids = {"u-0", "7"};
    o.backup = showdoc::path_from_utf8("shows/Bühne.json.bak.20261215-101500");
    return o;
}

// The plain success: no name, ID or description set, no backup and no repeated UUIDs. Tests add to
// it what they need.
SaveOutcome saved_without_repeats() {
    SaveOutcome o;
    o.result = SaveResult::Saved;
    o.transfer.copied = 2;
    return o;
}

// The copied count is 1 although the save failed, while the expected failure logs hold no count.
// How a log ends thus depends on the result, not on the number of copies.
SaveOutcome failed(SaveResult result, const char* description) {
    SaveOutcome o;
    o.result = result;
    o.failure = showdoc::make_failure(description);
    o.transfer.copied = 1;
    return o;
}

// The log runs in a fixed order: the ticks, then name, ID and description, then repeated UUIDs,
// then the backup or the kept old contents, and last how the save ended. Name, ID and description
// have a line whether they were set or not, while the lines for UUIDs, backup and kept contents
// appear when there is something to report.
TEST(SaveLogLines, FollowWhatTheSaveSetAndHowItEnded) {
    const Table en = english();
    ASSERT_FALSE(en.empty());
    const SaveTextCase cases[] = {
        {"SavedWithEverythingSet",
         {0, 2},
         saved_everything(),
         {"Cues to copy: [0, 2]", "Target show name set to: Neujahr",
          "Target show ID set to: NY-1 (field “id”)", "Target show description set.",
          "Copied cues whose UUID already occurs in the target show: u-0, 7",
          "Backup written: shows/Bühne.json.bak.20261215-101500", "Done – cues copied: 2"}},
        {"SavedInPlace",
         {1},
         [] {
             SaveOutcome o = saved_without_repeats();
             // The path ends in a real line feed, which the log must show as a backslash and n, or
             // the entry would break into two lines.
             o.old_contents = showdoc::path_from_utf8("/var/tmp/orvcopy-0a\n");
             return o;
         }(),
         {"Cues to copy: [1]", "Target show name left unchanged.", "Target show ID left unchanged.",
          "Target show description left unchanged.",
          "Written in place: the old contents are kept in /var/tmp/orvcopy-0a\\n",
          "Done – cues copied: 2"}},
        {"BackupFailed",
         {1},
         failed(SaveResult::BackupFailed, "cannot write the backup 'x': Permission denied"),
         {"Cues to copy: [1]", "Target show name left unchanged.", "Target show ID left unchanged.",
          "Target show description left unchanged.",
          "Backup failed – the target show was not saved: cannot write the backup 'x': "
          "Permission denied"}},
        {"WriteFailed",
         {1},
         failed(SaveResult::WriteFailed, "cannot write 'x': file is read-only"),
         {"Cues to copy: [1]", "Target show name left unchanged.", "Target show ID left unchanged.",
          "Target show description left unchanged.",
          "Saving failed – the file was left unchanged: cannot write 'x': file is read-only"}},
        // The ticks as the save takes them: ascending, each once.
        {"TickedTwice",
         {2, 0, 2},
         failed(SaveResult::WriteFailed, "cannot write 'x': file is read-only"),
         {"Cues to copy: [0, 2]", "Target show name left unchanged.",
          "Target show ID left unchanged.", "Target show description left unchanged.",
          "Saving failed – the file was left unchanged: cannot write 'x': file is read-only"}},
    };
    for (const SaveTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The ticks go in as given, so the sorting and the removal of repeats happen inside
        // save_log_lines: {2, 0, 2} is logged as [0, 2], the same set that apply_transfer copies.
        EXPECT_EQ(save_log_lines(en, c.ticked, c.outcome), c.lines);
    }
}

// What a failed load says, for each side: in the box, and as showtool names the reason.
TEST(LoadTexts, NameTheSideAndWhyItFailed) {
    const Table en = english();
    ASSERT_FALSE(en.empty());
    // An unreadable file brings a description from the reader. A document that isn't a show has
    // none here, so its text must come from the language table alone.
    LoadOutcome unreadable;
    unreadable.problem = LoadProblem::Unreadable;
    unreadable.failure = showdoc::make_failure("line 1, column 9: expected a value");
    LoadOutcome not_a_show;
    not_a_show.problem = LoadProblem::NotAShow;
    // The box and the bare reason differ for an unreadable file, where the box puts a sentence
    // naming the side above the reason. For a document that isn't a show, both are the same
    // sentence.
    struct Case {
        const char* name;
        Side side;
        LoadOutcome outcome;
        std::string box;
        std::string reason;
    };
    // The target's sentence also mentions “patternCue”, because a target whose cue member is
    // neither null nor a list is refused. A source with such a member loads with an empty cue
    // list, so its sentence speaks of the “show” object alone.
    const Case cases[] = {
        {"source unreadable", Side::Source, unreadable,
         "The source show could not be loaded:\nline 1, column 9: expected a value",
         "line 1, column 9: expected a value"},
        {"target unreadable", Side::Target, unreadable,
         "The target show could not be loaded:\nline 1, column 9: expected a value",
         "line 1, column 9: expected a value"},
        {"source no show", Side::Source, not_a_show,
         "The source file is not a valid show file: the “show” object is missing.",
         "The source file is not a valid show file: the “show” object is missing."},
        {"target no show", Side::Target, not_a_show,
         "The target file is not a valid show file: the “show” object is missing, or its "
         "“patternCue” is not a list of cues.",
         "The target file is not a valid show file: the “show” object is missing, or its "
         "“patternCue” is not a list of cues."},
        {"loaded", Side::Source, LoadOutcome{}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_failure_reason(en, c.side, c.outcome), c.reason);
        // A load that succeeded has an empty reason and no box to build, so the row ends here.
        if (c.outcome.ok())
            continue;
        const Message box = load_failure_box(en, c.side, c.outcome);
        EXPECT_EQ(box.kind, Message::Kind::Error);
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, c.box);
    }
}

// Line feeds, carriage returns and tabs in paths and names are shown as escapes, so a name can't
// split a log line or pass for a second entry.
TEST(LoadTexts, LogLinesKeepEachNameOnItsLineAndNameEmptyEntries) {
    const Table en = english();
    EXPECT_EQ(loading_line(en, Side::Source, "/shows/a\nb.json"),
              "Loading source show: /shows/a\\nb.json");
    EXPECT_EQ(loading_line(en, Side::Target, "t.json"), "Loading target show: t.json");
    // This form takes name and ID as finished text and prints "<no ID>" as it stands. The target's
    // form takes the raw entries and puts in the word for an empty one itself.
    EXPECT_EQ(source_loaded_line(en, "Gala\r", "<no ID>", 3),
              "Source show loaded: “Gala\\r” (ID: <no ID>), cues: 3");
    // The three entries are name, ID and description. The description is given here but has no
    // place in the line.
    EXPECT_EQ(target_loaded_line(en, {"Gala\t2026", "", "a description"}),
              "Target show loaded: “Gala\\t2026” (ID: (empty))");
    EXPECT_EQ(target_loaded_line(en, {"", "G-7", ""}), "Target show loaded: “(empty)” (ID: G-7)");
    // A table without the word for an empty entry has the German one.
    EXPECT_EQ(target_loaded_line({{"log_target_valid", "{name}/{id}"}}, {"", "", ""}),
              "(leer)/(leer)");
    // From the loaded show: its name and ID as the window shows them.
    const showdoc::Result<showdoc::Document> show =
        showdoc::parse_json(R"({"name": "Gala\r", "patternCue": []})");
    // The parsed text is the show object itself, without the outer "show" member, because this
    // form of the function takes the show and not the document.
    ASSERT_TRUE(show);
    // The count comes from the argument: the line says 3 although the parsed patternCue is empty.
    // The show has no ID, so the placeholder for it is expected.
    EXPECT_EQ(
        source_loaded_line(en, show->root().as_object(), 3),
        "Source show loaded: “Gala\\r” (ID: " + t(en, "source_show_id_missing") + "), cues: 3");
    // The window logs an empty line after the loaded line.
    EXPECT_EQ(loaded_log_lines("Target show loaded"),
              (std::vector<std::string>{"Target show loaded", ""}));
}

// Covers the texts shown when memory runs out, which a test can't easily bring about for real.
TEST(LoadTexts, RunningOutOfMemoryIsAnErrorBox) {
    const Message box = out_of_memory_box(english());
    EXPECT_EQ(box.kind, Message::Kind::Error);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, t(english(), "msg_error_out_of_memory"));
    // If the key were not in en.cfg, t would return the key on both sides above and they would
    // still agree. This line rules that out.
    EXPECT_NE(box.text, "msg_error_out_of_memory");
}

// What the window tells after a load: the loaded line and an empty line, or the error box alone.
TEST(LoadTexts, TheWindowLogsALoadedShowAndShowsAFailedOne) {
    const Table en = english();
    const test_support::TempDir dir;
    const showdoc::FixedClock clock{{2026, 12, 15, 10, 15, 0}};
    // Two empty objects are enough for a count of 2, since cues aren't checked for members on
    // loading. The same file serves as source and as target.
    const fs::path show = dir.write(
        "show.json", R"({"show": {"name": "Gala", "ID": "G-7", "patternCue": [{}, {}]}})");
    // Valid JSON whose root is an array: it parses, so the load fails as not being a show and not
    // as unreadable. The path that doesn't exist covers the other kind of failure.
    const fs::path list = dir.write("list.json", "[1, 2]");
    const fs::path missing = dir.path() / "missing.json";
    // The file is a pointer to one of the paths above, which therefore have to outlive the rows.
    struct Case {
        const char* name;
        Side side;
        const fs::path* file;
        std::vector<std::string> log;
        std::string box;  // its start; none when empty
    };
    const Case cases[] = {
        {"source", Side::Source, &show, {"Source show loaded: “Gala” (ID: G-7), cues: 2", ""}, ""},
        {"target", Side::Target, &show, {"Target show loaded: “Gala” (ID: G-7)", ""}, ""},
        {"source no show",
         Side::Source,
         &list,
         {},
         "The source file is not a valid show file: the “show” object is missing."},
        {"target no show",
         Side::Target,
         &list,
         {},
         "The target file is not a valid show file: the “show” object is missing"},
        {"source missing", Side::Source, &missing, {}, "The source show could not be loaded:\n"},
        {"target missing", Side::Target, &missing, {}, "The target show could not be loaded:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each row, so the validity checked below comes from this load and not
        // from an earlier one.
        TransferSession session(clock);
        const LoadOutcome outcome = session.load(c.side, *c.file);
        // An empty box text marks the rows that must load, so the table needs no separate flag for
        // success.
        EXPECT_EQ(outcome.ok(), c.box.empty());
        EXPECT_EQ((c.side == Side::Source ? session.source_valid() : session.target_valid()),
                  outcome.ok());
        const Told told = load_told(en, c.side, session, outcome);
        EXPECT_EQ(told.log, c.log);
        // Checked in both directions: a failed load must have a box, and a successful one must
        // not.
        ASSERT_EQ(told.box.has_value(), !c.box.empty());
        if (told.box) {
            EXPECT_EQ(told.box->kind, Message::Kind::Error);
            EXPECT_EQ(told.box->title, "Error");
            // rfind with position 0 tests for a beginning. The reason after it may hold a path and
            // the system's wording, which differ between machines; the next line compares the full
            // text with load_failure_box.
            EXPECT_EQ(told.box->text.rfind(c.box, 0), 0u) << told.box->text;
            EXPECT_EQ(told.box->text, load_failure_box(en, c.side, outcome).text);
        }
    }
}

// Shows that aren't loaded are an error, while a missing tick is a warning with a title of its
// own. The questions before a save are compared with messages built from the same table.
TEST(SaveTexts, WhatStandsInTheWayAndTheQuestionsBeforeASave) {
    const Table en = english();
    const Message shows = save_missing_box(en, SaveMissing::Shows);
    EXPECT_EQ(shows.kind, Message::Kind::Error);
    EXPECT_EQ(shows.title, "Error");
    EXPECT_EQ(shows.text, t(en, "msg_error_no_source_target"));
    const Message ticks = save_missing_box(en, SaveMissing::TickedCues);
    EXPECT_EQ(ticks.kind, Message::Kind::Warning);
    EXPECT_EQ(ticks.title, t(en, "msg_warn_no_cues_selected_title"));
    EXPECT_EQ(ticks.text, t(en, "msg_warn_no_cues_selected"));

    const std::string path = "/shows/out.json";
    // The title is spelled out, while the text goes through t with the path, so a rewording in
    // en.cfg needs no change here.
    const Message other = {Message::Kind::Question, "Replace file?",
                           t(en, "msg_ask_overwrite", {{"path", path}})};
    const Message changed = {Message::Kind::Question, "Target show changed",
                             t(en, "msg_ask_target_changed", {{"path", path}})};
    const Message again = {Message::Kind::Question, "Copy the same cues again?",
                           "These cues were copied by the last save. Copy them again?"};
    // The first flag stands for replacing another file, the second for a target changed on disk,
    // the third for copying the same cues again. The last member stays empty in these rows.
    struct Case {
        SaveQuestions questions;
        std::vector<Message> asked;
    };
    // The order of the questions isn't the order of the flags: {false, true, true} asks about the
    // repeated cues first and about the changed target after that. Replacing another file likewise
    // comes before the changed target.
    const Case cases[] = {
        {{false, false, false, {}}, {}},       {{true, false, false, {}}, {other}},
        {{false, true, false, {}}, {changed}}, {{true, true, false, {}}, {other, changed}},
        {{false, false, true, {}}, {again}},   {{false, true, true, {}}, {again, changed}},
    };
    for (const Case& c : cases) {
        const std::vector<Message> asked = save_questions_text(en, c.questions, path);
        // The sizes are asserted first because the loop below reads both lists with the same
        // index.
        ASSERT_EQ(asked.size(), c.asked.size());
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].kind, Message::Kind::Question);
            EXPECT_EQ(asked[i].title, c.asked[i].title);
            EXPECT_EQ(asked[i].text, c.asked[i].text);
        }
    }
    // Expected and actual text come from the same table entry, and t accepts values the text
    // doesn't use. An entry that lost its {path} would thus pass the loop; this line would catch
    // it.
    EXPECT_NE(other.text.find(path), std::string::npos);
}

// The save's part of the log: a line feed after each line, and after a save that succeeded an
// empty line; and its box.
TEST(SaveTexts, TheLogAndTheBoxFollowHowTheSaveEnded) {
    const Table en = english();
    // The log is one string with its line feeds, so the empty line after a success is compared
    // too.
    struct Case {
        const char* name;
        SaveOutcome outcome;
        std::string log;
        Message::Kind kind;
        std::string title;
        std::string text;
    };
    // A save with repeated UUIDs succeeded but is shown as a warning, with their number in the box
    // and the UUIDs themselves in the log. A failed backup puts a sentence above the reason,
    // whereas a failed write shows the writer's description alone. The success logs end in two
    // line feeds, the failure logs in one.
    const Case cases[] = {
        {"saved", saved_everything(),
         "Cues to copy: [0, 2]\nTarget show name set to: Neujahr\n"
         "Target show ID set to: NY-1 (field “id”)\nTarget show description set.\n"
         "Copied cues whose UUID already occurs in the target show: u-0, 7\n"
         "Backup written: shows/Bühne.json.bak.20261215-101500\nDone – cues copied: 2\n\n",
         Message::Kind::Warning, "Saved",
         "The target show has been saved.\nCues copied: 2\n\nCopied cues whose UUID already "
         "occurs in the target show: 2. The log lists these UUIDs."},
        {"saved without repeated uuids", saved_without_repeats(),
         "Cues to copy: [0, 2]\nTarget show name left unchanged.\nTarget show ID left unchanged.\n"
         "Target show description left unchanged.\nDone – cues copied: 2\n\n",
         Message::Kind::Information, "Saved", "The target show has been saved.\nCues copied: 2"},
        {"backup failed",
         failed(SaveResult::BackupFailed, "cannot write the backup 'x': Permission denied"),
         "Cues to copy: [0, 2]\nTarget show name left unchanged.\nTarget show ID left unchanged.\n"
         "Target show description left unchanged.\nBackup failed – the target show was not "
         "saved: cannot write the backup 'x': Permission denied\n",
         Message::Kind::Error, "Error",
         "The backup could not be written, so the target show was not saved:\ncannot write the "
         "backup 'x': Permission denied"},
        {"write failed", failed(SaveResult::WriteFailed, "cannot write 'x': file is read-only"),
         "Cues to copy: [0, 2]\nTarget show name left unchanged.\nTarget show ID left unchanged.\n"
         "Target show description left unchanged.\nSaving failed – the file was left unchanged: "
         "cannot write 'x': file is read-only\n",
         Message::Kind::Error, "Error", "cannot write 'x': file is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Joins the lines as the log shows them. An empty last line from save_log becomes the
        // second line feed at the end of a success.
        std::string log;
        for (const std::string& line : save_log(en, {0, 2}, c.outcome))
            log += line + '\n';
        EXPECT_EQ(log, c.log);
        const Message box = save_box(en, c.outcome);
        EXPECT_EQ(box.kind, c.kind);
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.text, c.text);
        // What the window tells: the same log, then the same box.
        const Told told = save_told(en, {0, 2}, c.outcome);
        // save_told has to give the same lines and the same box as the separate functions, so that
        // the window can rely on this one call.
        std::string told_log;
        for (const std::string& line : told.log)
            told_log += line + '\n';
        EXPECT_EQ(told_log, c.log);
        ASSERT_TRUE(told.box.has_value());
        EXPECT_EQ(told.box->kind, c.kind);
        EXPECT_EQ(told.box->text, c.text);
    }
}

// A save as the window's form asks for it: the box of what stands in its way, or the request with
// the questions to ask first, the request bound to the state of the file the questions saw.
TEST(SaveTexts, APlanRefusesOrAsksBeforeTheSave) {
    const Table en = english();
    const test_support::TempDir dir;
    const showdoc::FixedClock clock{{2026, 12, 15, 10, 15, 0}};
    const fs::path show =
        dir.write("show.json", R"({"show": {"name": "Gala", "patternCue": [{}, {}, {}]}})");
    // The content doesn't matter: it is enough that the file exists and isn't the loaded target,
    // which calls for the question about replacing it.
    const fs::path other = dir.write("other.json", "{}");
    // The output arrives as typed text, so the rows need the paths as UTF-8 strings. The fs::path
    // values are kept for comparing with the finished request.
    const std::string show_path = showdoc::path_to_utf8(show);
    const std::string other_path = showdoc::path_to_utf8(other);
    // A row either has a refusal, and then neither questions nor a bound file, or it has a
    // request. The ticks are row numbers as int, as a list in a window would supply them.
    struct Case {
        const char* name;
        bool loaded;  // source and target: show.json
        std::vector<int> ticked_rows;
        std::string output;  // as typed
        std::optional<Message::Kind> refused;
        std::string refused_text;
        std::vector<std::string> questions;  // their texts
        const fs::path* bound_to;            // the file whose state the request expects
    };
    // Blanks and a tab around the typed path must be trimmed, or the output would not be
    // recognised as the loaded target and a question would be asked. Saving into the loaded target
    // asks nothing here, because the file hasn't changed since it was loaded. The ticks {2, 0} are
    // given out of order on purpose: the request must hold them ascending.
    const Case cases[] = {
        {"nothing loaded",
         false,
         {0},
         show_path,
         Message::Kind::Error,
         "Please load a valid source show and a valid target show first.",
         {},
         nullptr},
        {"no tick",
         true,
         {},
         show_path,
         Message::Kind::Warning,
         "Please tick at least one cue of the source show.",
         {},
         nullptr},
        {"into the target", true, {2, 0}, "  " + show_path + "\t", std::nullopt, "", {}, &show},
        {"over another file",
         true,
         {1},
         other_path + " ",
         std::nullopt,
         "",
         {"The file " + other_path +
          " already exists and is not the loaded target show.\nReplace it with the target show "
          "and the copied cues?"},
         &other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each row, since the first row depends on nothing being loaded.
        TransferSession session(clock);
        if (c.loaded) {
            // One file plays both parts, which the session allows: the source is read, and a save
            // would write the target.
            ASSERT_TRUE(session.load_source(show).ok());
            ASSERT_TRUE(session.load_target(show).ok());
        }
        const SavePlan plan = plan_save(en, session, {c.ticked_rows, {}, c.output, true});
        // Stops the test when one side has a refusal and the other doesn't, because both are
        // dereferenced below.
        ASSERT_EQ(plan.refused.has_value(), c.refused.has_value());
        if (plan.refused) {
            EXPECT_EQ(plan.refused->kind, *c.refused);
            EXPECT_EQ(plan.refused->text, c.refused_text);
            // A refused save must not come with questions, or the user would be asked about
            // something that can't go ahead.
            EXPECT_TRUE(plan.questions.empty());
            continue;
        }
        std::vector<std::string> asked;
        for (const Message& question : plan.questions) {
            EXPECT_EQ(question.kind, Message::Kind::Question);
            asked.push_back(question.text);
        }
        EXPECT_EQ(asked, c.questions);
        // Compares the trimmed path of the request with the file itself, not with the typed text.
        EXPECT_EQ(plan.request.output, *c.bound_to);
        // Converts the row numbers to the index type of the request and sorts them, so that {2, 0}
        // is expected as {0, 2}. Rows have to be non-negative for this conversion.
        std::vector<std::size_t> ticked(c.ticked_rows.begin(), c.ticked_rows.end());
        std::sort(ticked.begin(), ticked.end());
        EXPECT_EQ(plan.request.ticked, ticked);
        // Read after plan_save, yet it must equal the state in the request, since nothing writes
        // the file in between. A save can compare this state with the disk and so notice a change
        // made while the user was still answering.
        const showdoc::Result<showdoc::FileVersion> state = showdoc::file_version(*c.bound_to);
        ASSERT_TRUE(state.ok());
        ASSERT_TRUE(plan.request.expected.has_value());
        EXPECT_EQ(*plan.request.expected, *state);
    }
}

// The undo of the last save: its question, whether the file changed since or not; its lines and
// its box, as it put the file back or not.
TEST(UndoSaveTexts, AskTellAndSumUp) {
    const Table en = english();
    ASSERT_FALSE(en.empty());
    // The last argument tells whether the file has changed since the save. Both forms of the
    // question promise a backup of the current contents; the second also says that the later
    // changes go into it.
    const Message asked = undo_save_question(en, "shows/Bühne.json", false);
    EXPECT_EQ(asked.kind, Message::Kind::Question);
    EXPECT_EQ(asked.title, "Undo last save");
    EXPECT_EQ(asked.text,
              "Put shows/Bühne.json back as it was before the last save? Its current contents are "
              "kept as a backup first.");
    EXPECT_EQ(undo_save_question(en, "shows/Bühne.json", true).text,
              "shows/Bühne.json has been changed since the last save.\nPut it back as it was "
              "before the last save anyway? Its current contents, those changes included, "
              "are kept as a backup first.");

    // The expected log, box and reload of one undo. The outcome is put together by hand in the
    // loop, so no file is restored.
    struct Case {
        const char* name;
        showdoc::RestoreFileResult result;
        const char* kept;         // nullptr: nothing kept
        const char* description;  // the failure's
        std::vector<std::string> lines;
        Message::Kind kind;
        std::string box_text;
        bool reload;  // the window loads the file again as the target
    };
    // A control character in the reason is escaped in the log but reaches the box unchanged: \x1b
    // becomes a backslash followed by x1b in the log line. When the backup is gone there is no
    // description from the writer, so the reason is built from the language table and the backup's
    // path. A successful undo ends its log with an empty line, a failed one doesn't.
    const Case cases[] = {
        {"put back",
         showdoc::RestoreFileResult::Restored,
         "shows/Bühne.json.bak.20261215-101600",
         "",
         {"Backup written: shows/Bühne.json.bak.20261215-101600",
          "Last save undone: shows/Bühne.json put back from shows/Bühne.json.bak.20261215-101500",
          ""},
         Message::Kind::Information,
         "shows/Bühne.json is back as it was before the last save.",
         true},
        {"put back where the file was gone",
         showdoc::RestoreFileResult::Restored,
         nullptr,
         "",
         {"Last save undone: shows/Bühne.json put back from shows/Bühne.json.bak.20261215-101500",
          ""},
         Message::Kind::Information,
         "shows/Bühne.json is back as it was before the last save.",
         true},
        {"not writable",
         showdoc::RestoreFileResult::WriteFailed,
         nullptr,
         "file is read-only\x1b",
         {"Undoing the last save failed – shows/Bühne.json was left unchanged: file is "
          "read-only\\x1b"},
         Message::Kind::Error,
         "The last save could not be undone:\nfile is read-only\x1b",
         false},
        {"the backup is gone",
         showdoc::RestoreFileResult::NoBackup,
         nullptr,
         "",
         {"Undoing the last save failed – shows/Bühne.json was left unchanged: the backup "
          "shows/Bühne.json.bak.20261215-101500 is no longer there, or is no longer a file"},
         Message::Kind::Error,
         "The last save could not be undone:\nthe backup shows/Bühne.json.bak.20261215-101500 is "
         "no longer there, or is no longer a file",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showdoc::RestoreFileOutcome outcome;
        outcome.file = showdoc::path_from_utf8("shows/Bühne.json");
        outcome.backup = showdoc::path_from_utf8("shows/Bühne.json.bak.20261215-101500");
        outcome.result = c.result;
        // The member stays unset when nothing was kept, as when the file was gone before the undo,
        // and the log then has no line about a backup.
        if (c.kept != nullptr)
            outcome.kept = showdoc::path_from_utf8(c.kept);
        // Set in each row, empty or not; the texts of a successful undo don't use it.
        outcome.failure = showdoc::make_failure(c.description);
        EXPECT_EQ(undo_save_log_lines(en, outcome), c.lines);
        const Message box = undo_save_box(en, outcome);
        EXPECT_EQ(box.kind, c.kind);
        EXPECT_EQ(box.title, c.kind == Message::Kind::Error ? "Error" : "Save undone");
        EXPECT_EQ(box.text, c.box_text);
        // What the window tells: these lines, the reload where the file is back, this box.
        const UndoTold told = undo_told(en, outcome);
        EXPECT_EQ(told.log, c.lines);
        // The window has to load the target again after a successful undo, because the file's
        // contents were replaced. After a failure the file is as it was, and the loaded show
        // stays.
        EXPECT_EQ(told.reload_target, c.reload);
        // An undo ends with a box whether it succeeded or not, so the box is a plain member here,
        // unlike the optional one that load_told and save_told return.
        EXPECT_EQ(told.box.kind, c.kind);
        EXPECT_EQ(told.box.text, c.box_text);
    }
}

}  // namespace
}  // namespace showsplicer
