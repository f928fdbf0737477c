// Picking and loading the source and target shows.
#include "gui_fixture.h"
#include "showdoc/json.h"

namespace showsplicer::gui_test {
namespace {

// Loads shows through the window's "..." buttons and checks what the window then tells: cue rows,
// labels, entries, log, error boxes and whether saving is possible. The load helpers write a file,
// queue its path as the file chooser's answer and click the button, so a load goes the way a
// user's would. Tests start from a German window; those on older language files close it, change
// the files and start again. Source and target are loaded separately, and many tests load both
// first, to show that a failure on one side leaves the other alone. Expected texts mostly come
// from the shipped language file.
constexpr const char* kSource = R"({"show": {"name": "Sommerfest", "ID": "SF-1", "patternCue": [
  {"name": "Intro", "uuid": "u-0", "duration": 12},
  {"uuid": "u-1", "duration": 0},
  {"name": "Strobe", "duration": ""},
  {"name": "Fade", "uuid": "u-3", "duration": 2.50},
  "not a cue"
]}})";

// Loaded next to a valid source, this makes saving possible, so tests use it to see the save
// button change.
constexpr const char* kTarget =
    R"({"show": {"name": "Winterball", "ID": "WB-1", "description": "Ballroom", "patternCue": []}})";

class SplicerLoadingTest : public SplicerTest {
  protected:
    // The window is already open when a test body begins. A test that needs other language files
    // has to reset window_ before it calls start() again.
    void SetUp() override {
        SplicerTest::SetUp();
        start_in("de");
    }
    // Why the reader can't read a file, as the German window tells it.
    static std::string read_error(const QString& path) {
        // Reads the file a second time to get the reader's own reason, so expected texts follow
        // its wording. Use it only for files the reader can't read, since it asks the result for
        // its failure.
        return shipped_failure("de", showdoc::read_json(path_of(path)).failure());
    }
};

TEST_F(SplicerLoadingTest, SourceCuesAreListedExactly) {
    const QString path = load_source(kSource);
    EXPECT_EQ(entry("ent_source_path"), path);
    // Each entry keeps its position in the file as its number. A duration of 0 is shown, an empty
    // one is left out with its label, and 2.50 becomes 2.5. The last entry is a plain string, not
    // an object, yet it gets a row with both placeholders, so the numbers still match the file.
    EXPECT_EQ(cue_texts(), (QStringList{
                               "[0] Intro | UUID: u-0 | Dauer: 12",
                               "[1] <ohne Name> | UUID: u-1 | Dauer: 0",
                               "[2] Strobe | UUID: <ohne UUID>",
                               "[3] Fade | UUID: u-3 | Dauer: 2.5",
                               "[4] <ohne Name> | UUID: <ohne UUID>",
                           }));
    EXPECT_TRUE(ticked_cues().isEmpty());
    EXPECT_TRUE(cue_list()->isVisible());
    EXPECT_FALSE(find<QLabel>("lbl_no_cues")->isVisible());
    EXPECT_EQ(label("lbl_source_show_name"), de("source_show_name_label") + " Sommerfest");
    EXPECT_EQ(label("lbl_source_show_id"), de("source_show_id_label") + " SF-1");
    // The count is 5, so the entry that isn't an object is counted too. The blank line at the end
    // closes the message of a finished load.
    EXPECT_EQ(log(),
              de("log_loading_source", {{"path", path.toStdString()}}) + "\n" +
                  de("log_source_loaded", {{"name", "Sommerfest"}, {"id", "SF-1"}, {"count", 5}}) +
                  "\n\n");
    // The same log once more, spelled out: the check above takes its texts from the language file
    // and would also pass if a text there were wrong.
    EXPECT_EQ(log(), "Quell-Show wird geladen: " + path +
                         "\nQuell-Show geladen: „Sommerfest“ (ID: SF-1), Cues: 5\n\n");
}

TEST_F(SplicerLoadingTest, BrowseAsksWithTitleAndFiltersInTheCurrentLanguage) {
    // Each chooser has its own title, not the row's label with its colon.
    struct Expected {
        const char* code;
        const char* source_title;
        const char* target_title;
        const char* json;
        const char* all;
    };
    for (const Expected& language :
         {Expected{"de", "Quell-Show öffnen", "Ziel-Show öffnen", "JSON-Dateien", "Alle Dateien"},
          Expected{"es", "Abrir el show de origen", "Abrir el show de destino", "Archivos JSON",
                   "Todos los archivos"}}) {
        SCOPED_TRACE(language.code);
        choose_language(QString::fromLatin1(language.code));
        // Drops the calls of the round before, so that exactly two choosers are counted for this
        // language.
        dialogs.calls.clear();
        // An empty path is the answer of a cancelled chooser. Nothing needs to load here, as only
        // the recorded question matters.
        browse("btn_browse_source", QString());
        browse("btn_browse_target", QString());
        const auto asked = dialogs.calls_of("open_file");
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0].title, QString::fromUtf8(language.source_title));
        EXPECT_EQ(asked[1].title, QString::fromUtf8(language.target_title));
        // The order counts as well: the JSON filter comes first, the one for all files second.
        for (const auto& call : asked) {
            ASSERT_EQ(call.filters.size(), 2);
            EXPECT_EQ(call.filters[0].name, language.json);
            EXPECT_EQ(call.filters[0].pattern, "*.json");
            EXPECT_EQ(call.filters[1].name, language.all);
            EXPECT_EQ(call.filters[1].pattern, "*.*");
        }
    }
}

// A language file made before the texts for missing values, the cue line's labels and the file
// filters could be translated shows them in German, as they always were.
TEST_F(SplicerLoadingTest, AnOlderLanguageFileShowsTheseTextsInGerman) {
    // The window must be gone before its files change, because start() builds a new one from them.
    // The two lines written next replace the full English file that the first start had copied.
    window_.reset();
    write_program_file(QStringLiteral("en.cfg"),
                       "source_show_name_label=Source show:\nlog_target_valid=Target: {name}\n");
    write_program_file(QStringLiteral("config.cfg"), "language=en\n");
    start();
    load_source(R"({"show": {"patternCue": [{"duration": 3}]}})");
    // The missing texts are filled in one by one: "Source show:" is in the file and stays English,
    // while the placeholder after it is German. A cue without a name and a show without one have
    // different placeholders, "<ohne Name>" and "<ohne Namen>".
    EXPECT_EQ(cue_texts(), QStringList{"[0] <ohne Name> | UUID: <ohne UUID> | Dauer: 3"});
    EXPECT_EQ(label("lbl_source_show_name"), "Source show: <ohne Namen>");
    load_target(R"({"show": {"name": ""}})");
    // The older text has only {name}, so the ID simply doesn't appear. An empty target name is
    // logged as "(leer)".
    EXPECT_TRUE(log().endsWith("Target: (leer)\n\n"));
    const auto asked = dialogs.calls_of("open_file");
    // The two loads above went through the chooser, so its calls are already recorded.
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked[0].filters[0].name, "JSON-Dateien");
    EXPECT_EQ(asked[0].filters[1].name, "Alle Dateien");
    // The menu's label stays English for a reader who doesn't know German.
    EXPECT_EQ(label("lbl_lang"), "Language:");
}

// A language file made before the choosers had titles of their own titles them with the rows'
// labels, as they always were, never with a bare key.
TEST_F(SplicerLoadingTest, AnOlderLanguageFileTitlesTheChoosersWithTheRowLabels) {
    window_.reset();
    write_program_file(QStringLiteral("en.cfg"),
                       "label_source_show_json=Source:\nlabel_target_show_json=Target:\n");
    write_program_file(QStringLiteral("config.cfg"), "language=en\n");
    start();
    browse("btn_browse_source", QString());
    browse("btn_browse_target", QString());
    const auto asked = dialogs.calls_of("open_file");
    ASSERT_EQ(asked.size(), 2);
    // The row label is used as it stands, with its colon, unlike the choosers' own titles.
    EXPECT_EQ(asked[0].title, "Source:");
    EXPECT_EQ(asked[1].title, "Target:");
}

TEST_F(SplicerLoadingTest, CancellingTheChooserChangesNothing) {
    // Both sides are loaded first, so that a cancel has something to lose.
    const QString source = load_source(kSource);
    const QString target = load_target(kTarget);
    const QString log_before = log();
    browse("btn_browse_source", QString());
    browse("btn_browse_target", QString());
    EXPECT_EQ(entry("ent_source_path"), source);
    EXPECT_EQ(entry("ent_target_path"), target);
    EXPECT_EQ(cue_texts().size(), 5);
    // Compares the whole log: a cancelled chooser must not even leave a line about loading.
    EXPECT_EQ(log(), log_before);
    EXPECT_TRUE(save_enabled());
}

TEST_F(SplicerLoadingTest, ShowNameAndIdPlaceholders) {
    struct Case {
        const char* show;
        const char* name;
        const char* id;
    };
    // "ID" is asked before "id", but 0 and "" count as missing there, so {"ID": 0, "id": "low"}
    // gives "low". With "ID" empty and "id" null the placeholder appears. Other numbers are shown
    // as text: the name 7 becomes "7" and the id 9 becomes "9".
    const Case cases[] = {
        {R"({})", "<ohne Namen>", "<ohne ID>"},
        {R"({"name": "A", "ID": 0, "id": "low"})", "A", "low"},
        {R"({"name": "A", "ID": "", "id": null})", "A", "<ohne ID>"},
        {R"({"name": 7, "id": 9})", "7", "9"},
        {R"({"name": "<b>Finale</b>", "ID": "<i>x</i>"})", "<b>Finale</b>", "<i>x</i>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        load_source(std::string(R"({"show": )") + c.show + "}");
        EXPECT_EQ(label("lbl_source_show_name"), de("source_show_name_label") + " " + c.name);
        EXPECT_EQ(label("lbl_source_show_id"), de("source_show_id_label") + " " + c.id);
        // The log grows with each round, so only its end is compared. None of these shows has a
        // cue list, hence the count of 0.
        EXPECT_TRUE(log().endsWith(
            de("log_source_loaded", {{"name", c.name}, {"id", c.id}, {"count", 0}}) + "\n\n"));
        // Names are shown as they are, never as markup.
        EXPECT_EQ(find<QLabel>("lbl_source_show_name")->textFormat(), Qt::PlainText);
    }
}

// A show's name or ID holding control characters can't start a log line of its own: they are
// shown escaped in the log, and the label shows the name as it is.
TEST_F(SplicerLoadingTest, ControlCharactersInNamesAreEscapedInTheLog) {
    const QString source =
        load_source(R"({"show": {"name": "Gala\nZiel-Show geladen: X", "ID": "a\u001b[2Kb"}})");
    EXPECT_EQ(label("lbl_source_show_name"),
              de("source_show_name_label") + " Gala\nZiel-Show geladen: X");
    // The doubled backslashes stand for visible text: the log holds a backslash and an n, not a
    // line break, and \x1b for the escape character.
    EXPECT_TRUE(log().endsWith(
        de("log_source_loaded",
           {{"name", "Gala\\nZiel-Show geladen: X"}, {"id", "a\\x1b[2Kb"}, {"count", 0}}) +
        "\n\n"))
        << log().toStdString();
    // U+2028 is a line separator outside ASCII, so escaping only the ASCII control characters
    // would not be enough.
    load_target(R"({"show": {"name": "Tour\r\n2026", "id": "\u2028"}})");
    EXPECT_TRUE(log().endsWith(
        de("log_target_valid", {{"name", "Tour\\r\\n2026"}, {"id", "\\u2028"}}) + "\n\n"))
        << log().toStdString();
}

TEST_F(SplicerLoadingTest, CueTextsFromFilesAreShownLiterally) {
    load_source(R"({"show": {"patternCue": [
        {"name": "Rock & Roll", "uuid": "<b>u</b>"},
        {"name": "&&", "uuid": "x"}]}})");
    // Plain text: no tags, and an '&' is no shortcut marker.
    EXPECT_EQ(cue_texts(), (QStringList{"[0] Rock & Roll | UUID: <b>u</b>", "[1] && | UUID: x"}));
}

TEST_F(SplicerLoadingTest, EmptyOrMissingCueListIsValid) {
    // The target is loaded first, so that save_enabled() below shows whether a source without cues
    // counts as loaded.
    load_target(kTarget);
    // An empty list, a value of the wrong type, null and a missing key all give the same result:
    // no rows and no error.
    for (const char* cues : {R"("patternCue": [])", R"("patternCue": {"a": 1})",
                             R"("patternCue": null)", R"("other": 1)"}) {
        SCOPED_TRACE(cues);
        load_source(std::string(R"({"show": {"name": "Leer", )") + cues + "}}");
        EXPECT_TRUE(cue_texts().isEmpty());
        // Searched below cue_inner_frame, so the message has to sit inside the cue list's own
        // area.
        auto* message = find<QWidget>("cue_inner_frame")->findChild<QLabel*>("lbl_no_cues");
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->textFormat(), Qt::PlainText);
        EXPECT_EQ(message->text(), de("no_cues_in_source"));
        EXPECT_TRUE(save_enabled());
        EXPECT_TRUE(log().endsWith(
            de("log_source_loaded", {{"name", "Leer"}, {"id", "<ohne ID>"}, {"count", 0}}) +
            "\n\n"));
    }
}

TEST_F(SplicerLoadingTest, UnreadableSourceResetsTheSource) {
    // Saving is possible before the bad file arrives; otherwise the disabled button below would
    // prove nothing.
    load_target(kTarget);
    load_source(kSource);
    ASSERT_TRUE(save_enabled());

    const QString path = load_source("{\"show\": {", "broken.json");
    ASSERT_EQ(dialogs.calls_of("error").size(), 1);
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.title, de("msg_error_source_load_title"));
    EXPECT_EQ(box.text, de("msg_error_source_load", {{"error", read_error(path)}}));
    // Guards the comparison above, which would also hold if the reader gave an empty reason on
    // both sides.
    EXPECT_FALSE(read_error(path).empty());
    EXPECT_EQ(label("lbl_source_show_name"), de("source_show_name_error"));
    EXPECT_EQ(label("lbl_source_show_id"), de("source_show_id_error"));
    EXPECT_TRUE(cue_texts().isEmpty());
    EXPECT_FALSE(save_enabled());
    // The log ends with the line about loading and a single line break: neither a success message
    // nor the closing blank line follows a failed load. The reason is told in the error box.
    EXPECT_TRUE(log().endsWith(de("log_loading_source", {{"path", path.toStdString()}}) + "\n"));
    // The target side is untouched.
    EXPECT_EQ(entry("ent_target_show_name"), "Winterball");

    // A valid source afterwards makes saving possible again.
    load_source(kSource);
    // The target was kept through the failure, so a good source alone is enough.
    EXPECT_TRUE(save_enabled());
    EXPECT_EQ(cue_texts().size(), 5);
}

// A failed source load is told in the language of its moment: a new language shows the
// not-loaded lines, and they stay when the target is loaded, saved into or put back afterwards.
TEST_F(SplicerLoadingTest, ALanguageChangeLeavesTheFailedSourceToldOnce) {
    // Three kinds of label text are told apart here: "error" for a file that can't be read,
    // "invalid" for one without a show object, and "not loaded" once a language change has
    // replaced the error.
    load_source("{\"show\": {", "broken.json");
    ASSERT_EQ(label("lbl_source_show_name"), de("source_show_name_error"));
    choose_language(QStringLiteral("en"));
    EXPECT_EQ(label("lbl_source_show_name"), shipped("en", "source_show_name_not_loaded"));
    EXPECT_EQ(label("lbl_source_show_id"), shipped("en", "source_show_id_not_loaded"));

    // Loading a target must not bring the old error text back, in either language.
    load_target(kTarget);
    EXPECT_EQ(entry("ent_target_show_name"), "Winterball");
    EXPECT_EQ(label("lbl_source_show_name"), shipped("en", "source_show_name_not_loaded"));
    EXPECT_EQ(label("lbl_source_show_id"), shipped("en", "source_show_id_not_loaded"));

    // The next failed load is told again, in the window's language now.
    load_source(R"([1, 2])", "list.json");
    EXPECT_EQ(label("lbl_source_show_name"), shipped("en", "source_show_name_invalid"));
    // Without a language change in between, the failure text stays as it is when a target is
    // loaded.
    load_target(kTarget);
    EXPECT_EQ(label("lbl_source_show_name"), shipped("en", "source_show_name_invalid"));
}

TEST_F(SplicerLoadingTest, MissingSourceFileIsReportedWithTheReadersDescription) {
    // Only the path is built; the file is never written, so the chooser hands over a name that
    // doesn't exist.
    const QString path = work_file(QStringLiteral("does-not-exist.json"));
    browse("btn_browse_source", path);
    EXPECT_EQ(dialogs.last_box().text, de("msg_error_source_load", {{"error", read_error(path)}}));
    EXPECT_EQ(label("lbl_source_show_name"), de("source_show_name_error"));
}

TEST_F(SplicerLoadingTest, SourceWithoutShowObjectIsInvalid) {
    load_target(kTarget);
    // All four are readable JSON, so the reader reports no failure; what they lack is an object
    // under "show". Hence the text about the structure and the "invalid" labels, not the "error"
    // ones.
    for (const char* text : {R"([1, 2])", R"({"show": []})", R"({"name": "x"})", R"("show")"}) {
        SCOPED_TRACE(text);
        // Each round starts again from a loaded source, so the reset is seen for each text and
        // isn't left over from the round before.
        load_source(kSource);
        ASSERT_TRUE(save_enabled());
        // Also forgets the chooser call of the good load, so that the two calls counted below
        // belong to the bad one.
        dialogs.calls.clear();
        load_source(text);
        ASSERT_EQ(dialogs.calls.size(), 2);  // the chooser and one error box
        EXPECT_EQ(dialogs.last_box().kind, "error");
        EXPECT_EQ(dialogs.last_box().title, de("msg_error_source_load_title"));
        EXPECT_EQ(dialogs.last_box().text, de("msg_error_source_structure"));
        EXPECT_EQ(label("lbl_source_show_name"), de("source_show_name_invalid"));
        EXPECT_EQ(label("lbl_source_show_id"), de("source_show_id_invalid"));
        EXPECT_TRUE(cue_texts().isEmpty());
        EXPECT_FALSE(save_enabled());
    }
}

TEST_F(SplicerLoadingTest, TargetFillsTheEntriesFromStringsOnly) {
    struct Case {
        const char* show;
        const char* name;
        const char* id;
        const char* desc;
        const char* logged_name;
        const char* logged_id;
    };
    // Unlike the source labels, the entries take only strings: a source name of 7 is shown as "7",
    // while a target name of 3 leaves the entry empty. "ID" set to 0 still gives way to "id", so
    // "second" is used. Where the entry is empty, the log says "(leer)".
    const Case cases[] = {
        {R"({"name": "Winterball", "ID": "WB-1", "description": "Ballroom"})", "Winterball", "WB-1",
         "Ballroom", "Winterball", "WB-1"},
        {R"({"name": "", "id": "low", "description": 5})", "", "low", "", "(leer)", "low"},
        {R"({"name": 3, "ID": 42})", "", "", "", "(leer)", "(leer)"},
        {R"({"ID": 0, "id": "second"})", "", "second", "", "(leer)", "second"},
        {R"({"name": ["x"], "ID": "", "description": {"a": 1}})", "", "", "", "(leer)", "(leer)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        const QString path = load_target(std::string(R"({"show": )") + c.show + "}");
        EXPECT_EQ(entry("ent_target_path"), path);
        EXPECT_EQ(entry("ent_target_show_name"), c.name);
        EXPECT_EQ(entry("ent_target_show_id"), c.id);
        EXPECT_EQ(entry("ent_target_show_desc"), c.desc);
        EXPECT_TRUE(log().endsWith(
            de("log_loading_target", {{"path", path.toStdString()}}) + "\n" +
            de("log_target_valid", {{"name", c.logged_name}, {"id", c.logged_id}}) + "\n\n"));
        EXPECT_FALSE(save_enabled());  // no source yet
    }
}

TEST_F(SplicerLoadingTest, InvalidTargetResetsTheTargetSide) {
    struct Case {
        const char* text;
        bool unreadable;
    };
    // The flag picks the expected box text. A UTF-8 byte order mark before valid JSON counts as
    // unreadable. A cue list that is an object is an error in a target, although a source with one
    // loads as a show without cues.
    const Case cases[] = {{"{ nope", true},
                          {"\xef\xbb\xbf{\"show\": {}}", true},
                          {R"({"show": "x"})", false},
                          {R"({"show": {"patternCue": {"cue": 1}}})", false},
                          {R"([])", false}};
    // Loaded once, outside the loop, because it has to survive each of the bad targets.
    load_source(kSource);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A good target each round fills the entries and enables saving, so that there is
        // something to clear.
        load_target(kTarget);
        ASSERT_TRUE(save_enabled());
        ASSERT_EQ(entry("ent_target_show_name"), "Winterball");
        const QString path = load_target(c.text, "bad.json");
        const auto box = dialogs.last_box();
        EXPECT_EQ(box.kind, "error");
        // A bad target uses the same box title as a bad source.
        EXPECT_EQ(box.title, de("msg_error_source_load_title"));
        EXPECT_EQ(box.text, c.unreadable
                                ? de("msg_error_target_load", {{"error", read_error(path)}})
                                : de("msg_error_target_structure"));
        for (const char* name :
             {"ent_target_show_name", "ent_target_show_id", "ent_target_show_desc"}) {
            EXPECT_EQ(entry(name), QString()) << name;
        }
        // Only the show's entries are emptied; the path entry names the file that failed.
        EXPECT_EQ(entry("ent_target_path"), path);
        EXPECT_FALSE(save_enabled());
        // The source side is untouched.
        EXPECT_EQ(cue_texts().size(), 5);
    }
    load_target(kTarget);
    EXPECT_TRUE(save_enabled());
}

TEST_F(SplicerLoadingTest, TargetLoadKeepsTheCueTicks) {
    load_source(kSource);
    // The tick is set before the target is loaded, the only order in which the load could lose it.
    tick(1);
    load_target(kTarget);
    EXPECT_EQ(ticked_cues(), QList<int>{1});
    // A new source load clears them.
    load_source(kSource);
    EXPECT_TRUE(ticked_cues().isEmpty());
}

TEST_F(SplicerLoadingTest, LargeShowListsEveryCue) {
    std::string text = R"({"show": {"patternCue": [)";
    for (int i = 0; i < 5000; ++i) {
        // A comma goes before each cue but the first, which keeps the list valid JSON. The
        // duration repeats from 0 to 6, so a row's expected text can be worked out from its
        // number.
        text += (i ? "," : "") + std::string(R"({"name": "Cue )") + std::to_string(i) +
                R"(", "uuid": "u)" + std::to_string(i) + R"(", "duration": )" +
                std::to_string(i % 7) + "}";
    }
    text += "]}}";
    load_source(text);
    const auto lines = cue_texts();
    ASSERT_EQ(lines.size(), 5000);
    EXPECT_EQ(lines.front(), "[0] Cue 0 | UUID: u0 | Dauer: 0");
    // 4999 is 7 * 714 + 1, so the last cue's duration is 1.
    EXPECT_EQ(lines.back(), "[4999] Cue 4999 | UUID: u4999 | Dauer: 1");
    // Clicks the very last row, to show that a long list stays usable to its end and that the
    // click reaches the right cue.
    tick(4999);
    EXPECT_EQ(ticked_cues(), QList<int>{4999});
}

}  // namespace
}  // namespace showsplicer::gui_test
