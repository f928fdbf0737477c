// The texts of the window for the state of its session: every caption by its key, the lines and
// rows that follow the source, the folder and the results, in each of the four languages, and the
// texts of the choosers, the progress dialog and the backups dialog.
#include "blockcaster/core/window_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "blockcaster/core/cuelist.h"
#include "orv_version.h"
#include "showdoc/files.h"
#include "test_support.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;
using testing::table_of;
using testing::write_bytes;

// A table that holds only the texts with values, which show them: every other text is its key
// (a missing key shows itself), so that each text tells which key it came from.
Lang keyed_lang() {
    // A text that carries a value needs an entry here with its placeholders: a bare key has
    // nowhere to show the value. With the fixture's source loaded, source_loaded reads "source
    // <path> show.patternCue 2".
    return table_of({{"source_loaded", "source {path} {cuepath} {n}"},
                     {"folder_selected", "folder {path}"},
                     {"target_is_source", "{file} (the source)"},
                     {"footer_author_duration", "footer {version}"},
                     {"backups_folder_line", "backups of {path}"},
                     {"result_written", "written"}});
}

// load_lang is handed the parent of BLOCKCASTER_LANG_DIR, not that folder itself.
Lang shipped_lang(const char* code) {
    return load_lang(showdoc::path_from_utf8(BLOCKCASTER_LANG_DIR).parent_path(), code);
}

// The outcome of a changed file, made by hand so that a row can show a result without a batch
// running or a file being written. The index is the file's place among the run's files, which
// equals its row here because run_first ticks both rows.
FileOutcome written(std::size_t index) {
    FileOutcome outcome;
    outcome.index = index;
    outcome.result = FileResult::Changed;
    outcome.cues = 1;
    outcome.cuepath = "cues";
    return outcome;
}

// Each test gets a folder and a session of its own. The files are there from the start, but the
// session has neither source nor folder until load(), so a test can check the empty state first.
// The folder is declared before the session and so outlives it.
class WindowTextsTest : public ::testing::Test {
  protected:
    WindowTextsTest() {
        // Two cues, A with a block in group 1.
        write_bytes(
            dir / "source.json",
            R"({"show": {"patternCue": [{"name": "A", "params": {"dim": 1}}, {"name": "B"}]}})");
        // This file keeps its cues directly under "cues", while the source has them under
        // show.patternCue, so the path in the source's line can't come from the wrong file.
        write_bytes(dir / "a.json", R"({"cues": [{"params": 1}]})");
        fs::create_directory(dir / "empty");
    }

    // The source loaded and the folder that holds it listed: a.json, then the source.
    void load() {
        // The order is free for the session's lines, but both steps must be done before
        // run_first(), which ticks rows of the listed folder. A failed ASSERT here leaves this
        // helper only; the calling test goes on.
        ASSERT_TRUE(session.load_source(dir / "source.json"));
        ASSERT_TRUE(session.open_folder(dir.path()).ok());
    }

    // The first file's result after a run over both rows, from the first cue's group 1.
    void run_first() {
        RunForm form;
        form.ticked = {0, 1};
        form.source_group = 1;  // the first cue's block
        const std::optional<PreparedRun> run = session.prepare_run(form);
        ASSERT_TRUE(run);
        // keep_result answers with the row the outcome belongs to: index 0 of the ticked rows {0,
        // 1} is row 0, which is a.json.
        ASSERT_EQ(session.keep_result(*run, written(0)), std::optional<int>(0));
    }

    testing::TempDir dir;
    PropagationSession session;
};

// One expected value is carried through all the states, and each step changes just the fields that
// should differ. Comparing the whole struct each time thus also proves that no other text moved.
TEST_F(WindowTextsTest, EveryCaptionByItsKeyAndTheLinesOfTheState) {
    const Lang lang = keyed_lang();
    WindowTexts expected;
    expected.title = "app_title";
    expected.language = "language";
    expected.source_frame = "src_frame";
    expected.load_source = "load_source_btn";
    expected.source_line = "no_source_loaded";
    expected.source_group = "source_group";
    expected.preview_frame = "preview_frame";
    expected.target_frame = "target_frame";
    expected.target_group = "target_group";
    expected.make_backup = "make_backup";
    expected.select_all = "select_all";
    expected.select_none = "select_none";
    expected.check = "check_btn";
    expected.apply = "apply_btn";
    expected.choose_folder = "choose_folder_btn";
    expected.backups = "backups_button";
    expected.folder_line = "no_folder_selected";
    expected.log_frame = "log_frame";
    // Built from the version macro, so that a new version number doesn't break the test.
    expected.footer = std::string("footer ") + ORV_VERSION;
    expected.help_link = "help_link_label";
    // The captions of the buttons are plain group numbers to the eye, so each text here joins the
    // group caption's key with its number, from 1 to 4.
    expected.source_group_buttons = {"source_group 1", "source_group 2", "source_group 3",
                                     "source_group 4"};
    expected.target_group_buttons = {"target_group 1", "target_group 2", "target_group 3",
                                     "target_group 4"};
    // Nothing loaded, no folder: no rows and no notice.
    EXPECT_EQ(window_texts(lang, session), expected);

    // The source and its folder: their lines, a row per file with the source marked.
    load();
    // The three values in order: the file's path, the place of its cue list and the number of its
    // cues, 2.
    expected.source_line =
        "source " + showdoc::path_to_utf8(dir / "source.json") + " show.patternCue 2";
    expected.folder_line = "folder " + showdoc::path_to_utf8(dir.path());
    // Rows follow the names, a.json before source.json, and have no result until a run's outcome
    // is kept.
    expected.files.rows = {{"a.json", std::nullopt}, {"source.json (the source)", std::nullopt}};
    EXPECT_EQ(window_texts(lang, session), expected);

    // A result shows on its row, in the table's words, until the state changes.
    run_first();
    expected.files.rows[0].result = row_result(lang, written(0));
    EXPECT_EQ(window_texts(lang, session), expected);
    // The expected result above came from row_result itself, so this literal is what pins the
    // words: "written" is the table's text for result_written.
    EXPECT_EQ(expected.files.rows[0].result->text, "written");
    EXPECT_EQ(target_row_texts(lang, session, 0), expected.files.rows[0]);
    EXPECT_EQ(target_row_texts(lang, session, 1), expected.files.rows[1]);
    // There are two rows, so row 2 is past the end and gives empty texts instead of failing.
    EXPECT_EQ(target_row_texts(lang, session, 2), TargetRowTexts{});
    // The kept result came from a run with cue A. Choosing cue B drops it, so that the row doesn't
    // show an outcome for a cue no longer chosen.
    session.choose_cue(1);
    expected.files.rows[0].result.reset();
    EXPECT_EQ(window_texts(lang, session), expected);

    // A folder without show files: the notice instead of rows.
    ASSERT_TRUE(session.open_folder(dir / "empty").ok());
    expected.folder_line = "folder " + showdoc::path_to_utf8(dir / "empty");
    // Notice and rows exclude each other: the notice is set just when the folder gives no rows.
    expected.files = {"no_json_found", {}};
    EXPECT_EQ(window_texts(lang, session), expected);
    EXPECT_EQ(target_list_texts(lang, session), expected.files);
    ASSERT_TRUE(session.open_folder(dir.path()).ok());
    // Back in the first folder the rows return without the notice. row_texts takes each row's text
    // alone, leaving out its result.
    EXPECT_EQ(row_texts(target_list_texts(lang, session)),
              (std::vector<std::string>{"a.json", "source.json (the source)"}));
}

TEST_F(WindowTextsTest, TheCueListHasALinePerCue) {
    EXPECT_TRUE(cue_lines(session).empty());
    load();
    // The source's cues are reached through a pointer into the session, so load() has to come
    // before this line.
    const showdoc::Array& cues = *session.source_cues();
    EXPECT_EQ(cue_lines(session),
              (std::vector<std::string>{get_cue_label(cues[0], 0), get_cue_label(cues[1], 1)}));
    // The comparison above uses the same label function on both sides, so this literal fixes the
    // format: index 0 is shown as 001, then two spaces and the name.
    EXPECT_EQ(cue_lines(session).front(), "001  A");
}

// In each language every text comes from its file (none is a key), and the texts made of
// several pieces read in that language.
struct LanguageCase {
    // Handed to load_lang, and also the last part of the test's name.
    const char* code;
    const char* group_button;  // the first source group's name for assistive tools
    // Stands in place of the rows when the opened folder has no show files.
    const char* notice;
    // The source's own row, which is row 1 because a.json sorts before it.
    const char* source_row;
    // The result on row 0 for a file whose outcome is Changed.
    const char* written;
};

// WindowTextsTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class WindowTextsInEachLanguage : public WindowTextsTest,
                                  public ::testing::WithParamInterface<LanguageCase> {};

// The rows and the result are checked before the empty folder is opened, since opening it replaces
// them. Both load() and run_first() are needed: without them the source's line, the folder's line
// and row 0's result would have no values to show.
TEST_P(WindowTextsInEachLanguage, ComeFromItsFile) {
    const LanguageCase& c = GetParam();
    const Lang lang = shipped_lang(c.code);
    load();
    run_first();
    const WindowTexts texts = window_texts(lang, session);
    const std::pair<const char*, const std::string*> fields[] = {
        {"app_title", &texts.title},
        {"language", &texts.language},
        {"src_frame", &texts.source_frame},
        {"load_source_btn", &texts.load_source},
        {"source_loaded", &texts.source_line},
        {"source_group", &texts.source_group},
        {"preview_frame", &texts.preview_frame},
        {"target_frame", &texts.target_frame},
        {"target_group", &texts.target_group},
        {"make_backup", &texts.make_backup},
        {"select_all", &texts.select_all},
        {"select_none", &texts.select_none},
        {"check_btn", &texts.check},
        {"apply_btn", &texts.apply},
        {"choose_folder_btn", &texts.choose_folder},
        {"backups_button", &texts.backups},
        {"folder_selected", &texts.folder_line},
        {"log_frame", &texts.log_frame},
        {"footer_author_duration", &texts.footer},
        {"help_link_label", &texts.help_link},
    };
    // Three ways a text can go wrong: it is empty, it equals its key because the language file
    // lacks it, or it still has a "{" because a placeholder was not filled in.
    for (const auto& [key, text] : fields) {
        // Names the key in the message of any check that fails in this round of the loop.
        SCOPED_TRACE(key);
        EXPECT_FALSE(text->empty());
        EXPECT_NE(*text, key);
        EXPECT_EQ(text->find('{'), std::string::npos) << *text;
    }
    EXPECT_NE(texts.footer.find(ORV_VERSION), std::string::npos) << texts.footer;
    // Checks the punctuation between caption and number as well: French has a no-break space
    // before the colon, the other three have none.
    EXPECT_EQ(texts.source_group_buttons[0], c.group_button);
    EXPECT_EQ(texts.files.rows.at(1).text, c.source_row);
    ASSERT_TRUE(texts.files.rows.at(0).result);
    EXPECT_EQ(texts.files.rows[0].result->text, c.written);
    ASSERT_TRUE(session.open_folder(dir / "empty").ok());
    EXPECT_EQ(window_texts(lang, session).files.notice, std::optional<std::string>(c.notice));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WindowTextsInEachLanguage,
    ::testing::Values(LanguageCase{"de", "Quell-Gruppe: 1", "Keine JSON-Dateien in diesem Ordner.",
                                   "source.json (Quelle)", "geschrieben"},
                      LanguageCase{"en", "Source group: 1", "No JSON files in this folder.",
                                   "source.json (source)", "written"},
                      LanguageCase{"fr", "Groupe source\u00a0: 1",
                                   "Aucun fichier JSON dans ce dossier.", "source.json (source)",
                                   "écrit"},
                      LanguageCase{"es", "Grupo de origen: 1",
                                   "No hay archivos JSON en esta carpeta.", "source.json (origen)",
                                   "escrito"}),
    [](const ::testing::TestParamInfo<LanguageCase>& param) {
        // Test names may hold letters, digits and underscores, which the two-letter codes keep to.
        return std::string(param.param.code);
    });

TEST(DialogTexts, TheChoosersTheProgressAndTheBackupsDialog) {
    const Lang lang = keyed_lang();
    const FileChooserTexts chooser = source_chooser_texts(lang);
    EXPECT_EQ(chooser.title, "load_source_title");
    // Each filter is a caption and its pattern. The captions are looked up in the table and so
    // show as keys here, while the patterns are the same in every language.
    EXPECT_EQ(chooser.filters, (std::vector<std::pair<std::string, std::string>>{
                                   {"json_files", "*.json"}, {"all_files", "*.*"}}));
    EXPECT_EQ(folder_chooser_title(lang), "choose_folder_title");

    // The kind of batch decides the title alone; the stop button and the question on closing are
    // the same for all three.
    const std::pair<BatchKind, const char*> kinds[] = {
        {BatchKind::Run, "progress_title"},
        {BatchKind::Check, "check_progress_title"},
        {BatchKind::Restore, "restore_progress_title"}};
    for (const auto& [kind, title] : kinds) {
        SCOPED_TRACE(title);
        const ProgressTexts progress = progress_texts(lang, kind);
        EXPECT_EQ(progress.title, title);
        EXPECT_EQ(progress.stop, "progress_stop");
        EXPECT_EQ(progress.close_title, "close_running_title");
        EXPECT_EQ(progress.close_text, "close_running_text");
    }

    // A name with a letter outside ASCII, to see that it comes through the path and back into
    // UTF-8 unharmed.
    const BackupsDialogTexts backups =
        backups_dialog_texts(lang, showdoc::path_from_utf8("/shows/Bühne"));
    EXPECT_EQ(backups.title, "backups_title");
    // The expected path makes the same way through fs::path, so that the check doesn't depend on
    // how the platform spells it.
    EXPECT_EQ(backups.folder_line,
              "backups of " + showdoc::path_to_utf8(showdoc::path_from_utf8("/shows/Bühne")));
    EXPECT_EQ(backups.notice, "no_backups_notice");
    EXPECT_EQ(backups.restore, "restore_run_button");
    EXPECT_EQ(backups.remove, "delete_runs_button");
    EXPECT_EQ(backups.close, "close_button");
}

// What the window's actions show: the failure of a load or a folder, what a run lacks or asks
// first, and the undo a run's summary offers.
Lang action_lang() {
    // Keys left out here, such as no_cues_found and confirm_title, still show as themselves, so
    // the tests below expect a mix of texts and keys.
    return table_of({{"failed_load", "can't load:"},
                     {"log_loaded_source", "{n} cues from {path}"},
                     {"folder_not_found", "not a folder: {path}"},
                     {"log_found_files", "{n} shows in {path}"},
                     {"log_no_json", "no shows in {path}"},
                     {"source_group_missing", "no block in group {g}"},
                     {"confirm_text", "{n} files"},
                     {"undo_run_question", "put back {n}?"}});
}

TEST_F(WindowTextsTest, ALoadThatFailsSaysWhyAndKeepsTheSource) {
    const Lang lang = action_lang();
    write_bytes(dir / "plain.json", R"({"name": "no cues"})");
    // Valid JSON without cues is refused with an error and no line for the log. A load that
    // succeeds gives the reverse, as the next check shows.
    EXPECT_EQ(open_source_in(session, lang, dir / "plain.json"),
              (OpenedTexts{"no_cues_found", {}}));
    EXPECT_EQ(session.source_path(), nullptr);
    EXPECT_EQ(
        open_source_in(session, lang, dir / "source.json"),
        (OpenedTexts{std::nullopt, "2 cues from " + showdoc::path_to_utf8(dir / "source.json")}));
    // The reason after the blank line is not fixed by this test, so just the start of the message
    // is compared: rfind with position 0 matches at the beginning or not at all.
    const std::optional<std::string> missing =
        open_source_in(session, lang, dir / "gone.json").error;
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->rfind("can't load:\n\n", 0), 0u) << *missing;
    // The source loaded before must still be there after the failure, or a mistaken choice would
    // cost the user the working one.
    ASSERT_NE(session.source_path(), nullptr);
    EXPECT_EQ(*session.source_path(), dir / "source.json");
}

TEST_F(WindowTextsTest, AFolderOpenedSaysWhatItHoldsOrWhyItIsNone) {
    const Lang lang = action_lang();
    const std::string shown = showdoc::path_to_utf8(dir.path());
    // The count is 2, for a.json and source.json; the subfolder "empty" is not counted.
    EXPECT_EQ(open_folder_in(session, lang, dir.path()),
              (OpenedTexts{std::nullopt, "2 shows in " + shown}));
    // A folder without shows is still opened: the message goes to the log line, not to the error,
    // and the session's folder changes.
    EXPECT_EQ(open_folder_in(session, lang, dir / "empty"),
              (OpenedTexts{std::nullopt, "no shows in " + showdoc::path_to_utf8(dir / "empty")}));
    // A path that names no folder leaves the folder chosen before.
    EXPECT_EQ(open_folder_in(session, lang, dir / "a.json"),
              (OpenedTexts{"not a folder: " + showdoc::path_to_utf8(dir / "a.json"), {}}));
    ASSERT_NE(session.folder(), nullptr);
    EXPECT_EQ(*session.folder(), dir / "empty");
}

// The same form goes from lacking a source, to lacking a block, to a run with a question, to a dry
// run without one. A lack is told in missing and leaves run and question unset.
TEST_F(WindowTextsTest, ARunStartsWhenNothingLacksAndOnlyARunAsksFirst) {
    const Lang lang = action_lang();
    RunForm form;
    form.ticked = {0};
    form.source_group = 1;
    RunStart start = run_start(lang, session, form);
    EXPECT_FALSE(start.run);
    // No folder is open at this point either, yet the missing source is the one named: it is
    // looked at first.
    EXPECT_EQ(start.missing, "no_source_loaded");
    EXPECT_FALSE(start.question);
    load();
    form.source_group = 4;  // the first cue has no block there
    EXPECT_EQ(run_start(lang, session, form).missing, "no block in group 4");
    form.source_group = 1;
    start = run_start(lang, session, form);
    ASSERT_TRUE(start.run);
    // The form's ticked row 0 has become the path of a.json.
    EXPECT_EQ(start.run->request.files, std::vector<fs::path>{dir / "a.json"});
    EXPECT_EQ(start.missing, "");
    ASSERT_TRUE(start.question);
    EXPECT_EQ(start.question->title, "confirm_title");
    // Just the start is compared, as more text may follow the count of files.
    EXPECT_EQ(start.question->text.rfind("1 files", 0), 0u) << start.question->text;
    form.dry_run = true;
    start = run_start(lang, session, form);
    ASSERT_TRUE(start.run);
    EXPECT_TRUE(start.run->request.dry_run);
    // A check gets its run at once: it changes no file, so there is nothing to confirm.
    EXPECT_FALSE(start.question);
}

// The offer is made from the run's result alone, so these paths need not exist on the disk.
TEST(UndoOffer, OnlyForARunThatBackedFilesUp) {
    const Lang lang = action_lang();
    const fs::path folder = showdoc::path_from_utf8("/shows");
    RunResult run;
    EXPECT_FALSE(undo_offer(lang, run, folder));
    // Each pair is the changed file and its backup. Two pairs give the 2 in the question and two
    // files in the request, in the same order.
    run.backed_up = {{folder / "a.json", folder / "a.json.bak.20260314-150926"},
                     {folder / "b.json", folder / "b.json.bak.20260314-150926"}};
    const std::optional<UndoOffer> offer = undo_offer(lang, run, folder);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->button, "undo_run_button");
    EXPECT_EQ(offer->question.title, "undo_run_title");
    EXPECT_EQ(offer->question.text, "put back 2?");
    ASSERT_EQ(offer->request.files.size(), 2u);
    EXPECT_EQ(offer->request.files[1].file, folder / "b.json");
    EXPECT_EQ(offer->request.files[1].backup, folder / "b.json.bak.20260314-150926");
    EXPECT_EQ(offer->request.kind, showdoc::RunKind::Undo);
    // A dry run changed nothing: there is nothing to undo.
    run.report.dry_run = true;
    // backed_up still holds both pairs here, so the dry-run flag by itself is enough to withhold
    // the offer.
    EXPECT_FALSE(undo_offer(lang, run, folder));
}

}  // namespace
}  // namespace blockcaster
