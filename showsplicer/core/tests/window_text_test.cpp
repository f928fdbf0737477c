// The window's texts as the transfer stands, in the four shipped languages: the source lines
// after each kind of load, the cue list, the file choosers, and which key each control shows.
#include "showsplicer/core/window_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "orv_version.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "temp_dir.h"

namespace showsplicer {
namespace {

using test_support::TempDir;

// Loads a language from the folder SHOWSPLICER_LANG_SOURCE_DIR names. The expected texts below are
// compared with what these files hold, so a change of wording there needs the same change here.
Language shipped(const std::string& code) {
    return load_language(showdoc::path_from_utf8(SHOWSPLICER_LANG_SOURCE_DIR), code);
}

// The first cue has a name and a duration. The second has no name and an empty duration, so its
// row must show the placeholder for the name and leave out the duration part.
constexpr const char* kSource = R"({"show": {"name": "Sommerfest", "ID": "SF-1", "patternCue": [
  {"name": "Intro", "uuid": "u-0", "duration": 12},
  {"uuid": "u-1", "duration": ""}
]}})";

// A session in one of the states the source lines tell apart, made by the loads a user makes.
enum class SourceState {
    // No load at all, so the session has neither a show nor a failure to tell of.
    NotLoaded,
    Loaded,
    LoadedWithoutNameOrId,
    // A good load followed by a file that is not JSON: the failure has to replace the show loaded
    // before it.
    Unreadable,
    // Well-formed JSON that holds a list at its top, where an object with a show is expected.
    NotAShow,
    Forgotten,   // loaded, then dropped when the window ran out of memory showing it
    LoadedAgain  // a failed load, then a good one
};

// Holds one session at a time, with the folder its files are written to and a clock that stands
// still. A test walks through its cases by asking session_in for a new session in each.
class SplicerWindowTexts : public ::testing::Test {
  protected:
    // Runs the loads that lead to state in a fresh session.
    TransferSession& session_in(SourceState state) {
        // Replaces and destroys the session of the case before, so nothing loaded, failed or
        // forgotten there reaches this one.
        session_ = std::make_unique<TransferSession>(clock_);
        // Takes the way of a real load: the text becomes a file in the test's folder, and the
        // session gets its path.
        const auto load = [&](const char* name, const char* text) {
            session_->load_source(dir_.write(name, text));
        };
        switch (state) {
            case SourceState::NotLoaded:
                break;
            case SourceState::Loaded:
                load("source.json", kSource);
                break;
            case SourceState::LoadedWithoutNameOrId:
                // This loads as a valid show, but it has no name, and its ID is the number 0,
                // which the window shows as no ID. The empty patternCue also brings the notice in
                // place of rows.
                load("plain.json", R"({"show": {"id": 0, "patternCue": []}})");
                break;
            case SourceState::Unreadable:
                load("source.json", kSource);
                load("broken.json", "{ broken");
                break;
            case SourceState::NotAShow:
                load("list.json", "[1, 2]");
                break;
            case SourceState::Forgotten:
                load("source.json", kSource);
                // The same call OrvantoCueGUI::_load makes when its guarded part did not finish.
                session_->forget(Side::Source);
                break;
            case SourceState::LoadedAgain:
                // The failure comes first here, so the good load after it must leave no trace of
                // it in the texts.
                load("broken.json", "{ broken");
                load("source.json", kSource);
                break;
        }
        // The reference holds until the next call, which destroys this session.
        return *session_;
    }

    TempDir dir_;
    // Declared before session_, so it is still there when the session made with it is destroyed.
    showdoc::FixedClock clock_{{2026, 12, 15, 10, 15, 0}};
    std::unique_ptr<TransferSession> session_;
};

// Covers the three ways out of source_lines: a show is held, its last load failed, or there is
// nothing to tell. A case runs its loads, lets the failure be forgotten where it says so, and
// compares both lines.
TEST_F(SplicerWindowTexts, TheSourceLinesTellWhatTheLastLoadLeftInEachLanguage) {
    struct Case {
        const char* code;
        SourceState state;
        bool language_changed;  // since the loads: the window lets the session forget why it failed
        const char* name;
        const char* id;
    };
    // The two values for language_changed: kChanged is false and leaves the session as the loads
    // left it, kLanguage is true and has the failure forgotten.
    constexpr bool kChanged = false;
    constexpr bool kLanguage = true;
    const Case cases[] = {
        {"de", SourceState::NotLoaded, kChanged, "Quell-Show: (nicht geladen)",
         "Show-ID: (nicht geladen)"},
        {"de", SourceState::Loaded, kChanged, "Quell-Show: Sommerfest", "Show-ID: SF-1"},
        {"de", SourceState::LoadedWithoutNameOrId, kChanged, "Quell-Show: <ohne Namen>",
         "Show-ID: <ohne ID>"},
        {"de", SourceState::Unreadable, kChanged, "Quell-Show: Fehler beim Laden", "Show-ID: –"},
        {"de", SourceState::NotAShow, kChanged,
         "Quell-Show: ungültige Struktur (kein „show“-Objekt)", "Show-ID: –"},
        {"de", SourceState::Forgotten, kChanged, "Quell-Show: Fehler beim Laden", "Show-ID: –"},
        {"de", SourceState::LoadedAgain, kChanged, "Quell-Show: Sommerfest", "Show-ID: SF-1"},
        {"en", SourceState::NotLoaded, kChanged, "Source show: (not loaded)",
         "Show ID: (not loaded)"},
        {"en", SourceState::Loaded, kLanguage, "Source show: Sommerfest", "Show ID: SF-1"},
        {"en", SourceState::LoadedWithoutNameOrId, kChanged, "Source show: <no name>",
         "Show ID: <no ID>"},
        {"en", SourceState::Unreadable, kChanged, "Source show: loading failed", "Show ID: –"},
        {"en", SourceState::NotAShow, kChanged, "Source show: invalid structure (no “show” object)",
         "Show ID: –"},
        // The failure was told in the language before: a new one shows the not-loaded texts.
        {"en", SourceState::Unreadable, kLanguage, "Source show: (not loaded)",
         "Show ID: (not loaded)"},
        {"fr", SourceState::Loaded, kChanged, "Show source\u00a0: Sommerfest",
         "ID du show\u00a0: SF-1"},
        {"fr", SourceState::LoadedWithoutNameOrId, kChanged, "Show source\u00a0: <sans nom>",
         "ID du show\u00a0: <sans ID>"},
        {"fr", SourceState::Unreadable, kChanged, "Show source\u00a0: échec du chargement",
         "ID du show\u00a0: –"},
        {"fr", SourceState::NotAShow, kLanguage, "Show source\u00a0: (non chargé)",
         "ID du show\u00a0: (non chargé)"},
        {"es", SourceState::NotLoaded, kLanguage, "Show de origen: (sin cargar)",
         "ID del show: (sin cargar)"},
        {"es", SourceState::Loaded, kChanged, "Show de origen: Sommerfest", "ID del show: SF-1"},
        {"es", SourceState::NotAShow, kChanged,
         "Show de origen: estructura no válida (sin objeto «show»)", "ID del show: –"},
        {"es", SourceState::Forgotten, kLanguage, "Show de origen: (sin cargar)",
         "ID del show: (sin cargar)"},
    };
    for (const Case& c : cases) {
        // c refers to an element of the array, so its address less the array's start is its index:
        // the second row is traced as "de case 1".
        SCOPED_TRACE(std::string(c.code) + " case " + std::to_string(&c - cases));
        const Language language = shipped(c.code);
        // A missing text comes out as its key or a fallback, so an empty table would fail in case
        // after case. Stopping here points at the language file instead.
        ASSERT_FALSE(language.table.empty());
        TransferSession& session = session_in(c.state);
        // After the loads and before the texts are made, the order the window keeps when its
        // language changes.
        if (c.language_changed)
            session.forget_source_problem();
        const WindowTexts texts = window_texts(language, session);
        EXPECT_EQ(texts.source_name, c.name);
        EXPECT_EQ(texts.source_id, c.id);
    }
}

// Each control's text comes from its own key: in a table without texts every one shows its key,
// the language menu's label excepted, which is German or English then.
TEST_F(SplicerWindowTexts, EachTextComesFromItsKey) {
    // One German code and one other, since the language menu's label depends on the code when the
    // table has none.
    for (const char* code : {"de", "fr"}) {
        SCOPED_TRACE(code);
        // With an empty table a lookup gives back the key. window_texts fills its struct by
        // position, so two swapped texts would still compile, and this is where they show.
        const WindowTexts texts = window_texts({code, {}}, session_in(SourceState::Loaded));
        // The source lines are made of two parts, so they show the label's key, a space and the
        // value from kSource.
        const std::vector<std::pair<std::string, std::string>> shown = {
            {texts.title, "app_title"},
            {texts.source_file, "label_source_show_json"},
            {texts.target_file, "label_target_show_json"},
            {texts.hint, "hint_under_paths"},
            {texts.cues_frame, "frame_cues_title"},
            {texts.target_frame, "frame_target_meta_title"},
            {texts.log_frame, "frame_log_title"},
            {texts.tick_all, "button_tick_all"},
            {texts.untick_all, "button_untick_all"},
            {texts.source_name, "source_show_name_label Sommerfest"},
            {texts.source_id, "source_show_id_label SF-1"},
            {texts.target_name, "target_show_name_label"},
            {texts.target_id, "target_show_id_label"},
            {texts.target_description, "target_show_desc_label"},
            {texts.make_backup, "make_backup"},
            {texts.save, "button_save"},
            {texts.undo_save, "undo_save_button"},
            {texts.quit, "button_quit"},
            {texts.help_link, "help_link_label"},
            {texts.credit, "footer_credit"},
        };
        for (const auto& [text, key] : shown) {
            EXPECT_EQ(text, key);
        }
        // The exception: German gets its own word and French falls back to the English one.
        EXPECT_EQ(texts.language, std::string(code) == "de" ? "Sprache:" : "Language:");
    }
}

TEST_F(SplicerWindowTexts, TheFooterNamesTheVersionInEachLanguage) {
    // The expected credit is built from the same macro as the shown one, so a new version needs no
    // change here, while a placeholder left unfilled in a language file fails.
    const std::string version = ORV_VERSION;
    const std::pair<const char*, std::string> cases[] = {
        {"de", "showsplicer " + version + " · vom Team der Orvanto Show Tools"},
        {"en", "showsplicer " + version + " · by the Orvanto Show Tools team"},
        {"fr", "showsplicer " + version + " · par l’équipe Orvanto Show Tools"},
        {"es", "showsplicer " + version + " · por el equipo de Orvanto Show Tools"},
    };
    for (const auto& [code, credit] : cases) {
        SCOPED_TRACE(code);
        const WindowTexts texts = window_texts(shipped(code), session_in(SourceState::NotLoaded));
        EXPECT_EQ(texts.credit, credit);
        // Where the table has a label for the menu, that one is shown. If a shipped file lacked
        // it, t and language_label would give different texts and this would fail.
        EXPECT_EQ(texts.language, t(shipped(code).table, "label_language"));
    }
}

// Rows and notice exclude each other: a show with cues gives rows, a show without cues gives the
// notice, and no valid show gives neither.
TEST_F(SplicerWindowTexts, TheCueListHoldsARowPerCueOrItsNotice) {
    struct Case {
        const char* code;
        SourceState state;
        std::vector<std::string> rows;
        // Empty rows with std::nullopt mean that no source is loaded; a loaded one without cues
        // has its notice here.
        std::optional<std::string> notice;
    };
    const Case cases[] = {
        {"de", SourceState::NotLoaded, {}, std::nullopt},
        {"de",
         SourceState::Loaded,
         {"[0] Intro | UUID: u-0 | Dauer: 12", "[1] <ohne Name> | UUID: u-1"},
         std::nullopt},
        {"es",
         SourceState::Loaded,
         {"[0] Intro | UUID: u-0 | Duración: 12", "[1] <sin nombre> | UUID: u-1"},
         std::nullopt},
        {"fr",
         SourceState::Loaded,
         {"[0] Intro | UUID\u00a0: u-0 | Durée\u00a0: 12", "[1] <sans nom> | UUID\u00a0: u-1"},
         std::nullopt},
        {"en", SourceState::LoadedWithoutNameOrId, {}, "The source show contains no cues."},
        {"de", SourceState::LoadedWithoutNameOrId, {}, "Die Quell-Show enthält keine Cues."},
        // A failed load empties the list, whatever was listed before.
        {"en", SourceState::Unreadable, {}, std::nullopt},
        {"en", SourceState::NotAShow, {}, std::nullopt},
        {"en", SourceState::Forgotten, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " case " + std::to_string(&c - cases));
        // Takes the table without the language's code, as a cue row needs nothing else of the
        // language.
        const CueListTexts list = cue_list_texts(shipped(c.code).table, session_in(c.state));
        EXPECT_EQ(list.rows, c.rows);
        EXPECT_EQ(list.notice, c.notice);
    }
}

using Filters = std::vector<std::pair<std::string, std::string>>;

// Both sides share their filters and differ in their titles.
TEST(SplicerChooserTexts, TitleAndFiltersOfEachSide) {
    struct Case {
        const char* code;
        const char* source_title;
        const char* target_title;
        const char* shows;
        const char* all;
    };
    const Case cases[] = {
        {"de", "Quell-Show öffnen", "Ziel-Show öffnen", "JSON-Dateien", "Alle Dateien"},
        {"en", "Open the source show", "Open the target show", "JSON files", "All files"},
        {"fr", "Ouvrir le show source", "Ouvrir le show cible", "Fichiers JSON",
         "Tous les fichiers"},
        {"es", "Abrir el show de origen", "Abrir el show de destino", "Archivos JSON",
         "Todos los archivos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Table tr = shipped(c.code).table;
        const ChooserTexts source = chooser_texts(tr, Side::Source);
        const ChooserTexts target = chooser_texts(tr, Side::Target);
        EXPECT_EQ(source.title, c.source_title);
        EXPECT_EQ(target.title, c.target_title);
        // The vectors are compared in order, so "*.json" has to come first. The patterns stay the
        // same in the four languages, and their names alone are translated.
        const Filters filters = {{c.shows, "*.json"}, {c.all, "*.*"}};
        EXPECT_EQ(source.filters, filters);
        EXPECT_EQ(target.filters, filters);
    }
}

// A language file made before the choosers had titles and filters of their own: the rows' labels
// title them, and the filters are named in German, as they always were; never a bare key.
TEST(SplicerChooserTexts, AnOlderTableTitlesThemWithTheRowLabels) {
    // Just the two labels: neither the choosers' titles nor the filter names are in it.
    // chooser_texts looks up the filters with a plain t, so their German names come from there,
    // while the change to the row labels is its own doing.
    const Table older = {{"label_source_show_json", "Source:"},
                         {"label_target_show_json", "Target:"}};
    const ChooserTexts source = chooser_texts(older, Side::Source);
    const ChooserTexts target = chooser_texts(older, Side::Target);
    EXPECT_EQ(source.title, "Source:");
    EXPECT_EQ(target.title, "Target:");
    const Filters filters = {{"JSON-Dateien", "*.json"}, {"Alle Dateien", "*.*"}};
    EXPECT_EQ(source.filters, filters);
    EXPECT_EQ(target.filters, filters);
}

}  // namespace
}  // namespace showsplicer
