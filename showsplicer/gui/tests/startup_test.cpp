// Start-up, language switching, the settings file and the help link.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QScreen>
#include <QScrollBar>
#include <QUrl>
#include <string>
#include <string_view>

#include "gui_fixture.h"
#include "orv_version.h"
#include "showdoc/json.h"
#include "showdoc/settings.h"

namespace showsplicer::gui_test {
namespace {

// The settings file as the window saves it: its one line, ending as lines end on the platform
// (CR LF on Windows).
std::string saved_setting(std::string_view code) {
    // Only for a file the window has written itself. A config.cfg planted by a test ends in a
    // plain \n and is compared as such.
    return "language=" + std::string(code) + std::string(showdoc::platform_line_end());
}

// The window's texts that come from the table, by control.
struct TableText {
    // The object name by which find() or label() looks the control up in the window.
    const char* control;
    // Key of the text in the language files. It is also the expected text itself when no language
    // file is there.
    const char* key;
};
// The two source labels are listed with their "not loaded" keys, so a check against this table
// holds only while no source show is loaded.
const TableText kLabelTexts[] = {
    {"lbl_source_file", "label_source_show_json"},
    {"lbl_target_file", "label_target_show_json"},
    {"hint_label", "hint_under_paths"},
    {"lbl_source_show_name", "source_show_name_not_loaded"},
    {"lbl_source_show_id", "source_show_id_not_loaded"},
    {"lbl_target_show_name", "target_show_name_label"},
    {"lbl_target_show_id", "target_show_id_label"},
    {"lbl_target_show_desc", "target_show_desc_label"},
    {"link_label", "help_link_label"},
};
// Kept apart from the labels because a group box shows its text as a title, not as a text.
const TableText kFrameTexts[] = {
    {"frame_cues", "frame_cues_title"},
    {"frame_target_meta", "frame_target_meta_title"},
    {"frame_log", "frame_log_title"},
};
// QAbstractButton is the common base of push buttons and check boxes, which lets chk_backup stand
// in the same table.
const TableText kButtonTexts[] = {
    {"btn_save", "button_save"},         {"btn_quit", "button_quit"},
    {"btn_tick_all", "button_tick_all"}, {"btn_untick_all", "button_untick_all"},
    {"chk_backup", "make_backup"},
};

// Adds one whole-window check to the fixture. Tests here often drop window_ and start a second
// time within one test, so the check looks each control up afresh and keeps no pointers to them.
class SplicerStartupTest : public SplicerTest {
  protected:
    // Every table text of the window shows the given language's text (or the bare key when
    // table is empty), and the language label and menu match.
    void expect_texts(const std::string& code, bool bare_keys = false) {
        // Gives the text to expect for a key: the key unchanged when there are no language files,
        // otherwise the text of the given language.
        const auto text = [&](const char* key) {
            return bare_keys ? QString::fromLatin1(key) : shipped(code, key);
        };
        EXPECT_EQ(window_->windowTitle(), text("app_title"));
        for (const auto& [control, key] : kLabelTexts) {
            EXPECT_EQ(label(control), text(key)) << control;
        }
        for (const auto& [control, key] : kFrameTexts) {
            EXPECT_EQ(find<QGroupBox>(control)->title(), text(key)) << control;
        }
        for (const auto& [control, key] : kButtonTexts) {
            EXPECT_EQ(find<QAbstractButton>(control)->text(), text(key)) << control;
        }
        // A language file without a label for the menu names it in German or in English.
        EXPECT_EQ(label("lbl_lang"),
                  bare_keys ? QString::fromLatin1(code == "de" ? "Sprache:" : "Language:")
                            : text("label_language"));
        // The credit has the program's version filled into a placeholder. A bare key has no
        // placeholder, so there it is expected as it stands.
        EXPECT_EQ(label("lbl_credit"),
                  bare_keys ? QStringLiteral("footer_credit")
                            : shipped(code, "footer_credit", {{"version", ORV_VERSION}}));
        // The menu lists the codes themselves, such as "fr", not the names of the languages.
        EXPECT_EQ(find<QComboBox>("opt_lang")->currentText(), QString::fromStdString(code));
    }
};

TEST_F(SplicerStartupTest, StartsInTheSavedLanguage) {
    for (const std::string code : {"de", "en", "fr", "es"}) {
        SCOPED_TRACE(code);
        // The old window goes first, then its folder is emptied, so that each pass sees only the
        // files it sets up and nothing left by the language before.
        window_.reset();
        fs::remove_all(program_dir);
        fs::create_directories(program_dir);
        start_in(code);
        expect_texts(code);
        // Starting writes nothing.
        EXPECT_EQ(config_text(), "language=" + code + "\n");
    }
}

// Four ways for the setting to be unusable: a known code in the wrong case, an empty value, a code
// the program doesn't offer, and bytes that aren't valid UTF-8. In the second, the usable
// "language=fr" on the next line must not be picked up, because the first language line decides.
TEST_F(SplicerStartupTest, SettingsThatNameNoCodeStartInGerman) {
    for (const std::string config :
         {"language=EN\n", "language=\nlanguage=fr\n", "language=it\n", "\xff\xfe"}) {
        SCOPED_TRACE(config);
        window_.reset();
        fs::remove_all(program_dir);
        fs::create_directories(program_dir);
        // The folder was just emptied. Without the language files the window would show bare keys
        // and expect_texts would fail, whatever language was chosen.
        copy_language_files();
        write_program_file(QStringLiteral("config.cfg"), config);
        start();
        expect_texts("de");
    }
}

TEST_F(SplicerStartupTest, WithoutSettingsFileStartsInGerman) {
    copy_language_files();
    start();
    expect_texts("de");
    // German as the fallback is not written back, so starting without a settings file leaves none
    // behind.
    EXPECT_FALSE(fs::exists(program_dir / "config.cfg"));
}

TEST_F(SplicerStartupTest, InitialState) {
    start_in("en");
    // Nothing is loaded yet, so there is nothing to save.
    EXPECT_FALSE(save_enabled());
    EXPECT_TRUE(find<QPushButton>("btn_quit")->isEnabled());
    EXPECT_TRUE(find<QCheckBox>("chk_backup")->isChecked());
    EXPECT_EQ(log(), QString());
    for (const char* name : {"ent_source_path", "ent_target_path", "ent_target_show_name",
                             "ent_target_show_id", "ent_target_show_desc"}) {
        EXPECT_EQ(entry(name), QString()) << name;
    }
    EXPECT_TRUE(cue_texts().isEmpty());
    // The browse buttons show a fixed "..." in every language, which is why they are missing from
    // the text tables.
    EXPECT_EQ(find<QPushButton>("btn_browse_source")->text(), "...");
    EXPECT_EQ(find<QPushButton>("btn_browse_target")->text(), "...");
    // The label shows a name taken from a show file. With QLabel's default format, a name that
    // looks like markup would be rendered instead of shown letter by letter.
    EXPECT_EQ(find<QLabel>("lbl_source_show_name")->textFormat(), Qt::PlainText);
    // The window can be made smaller than its contents.
    EXPECT_EQ(window_->minimumSize(), QSize(0, 0));
    // The cue list scrolls with its own scroll bar; its rows show in cue_inner_frame.
    auto* canvas = find<QAbstractScrollArea>("cue_canvas");
    // Compares pointers: the area must use this very scroll bar and viewport, not ones that Qt
    // made for it.
    EXPECT_EQ(canvas->verticalScrollBar(), find<QScrollBar>("cue_scrollbar"));
    EXPECT_EQ(canvas->viewport(), find<QWidget>("cue_inner_frame"));
}

TEST_F(SplicerStartupTest, OnlyTheCueFrameTakesExtraHeight) {
    start_in("en");
    // Opens as tall as its contents want, within the screen.
    EXPECT_EQ(window_->height(), window_->sizeHint().height());
    EXPECT_TRUE(window_->screen()->availableGeometry().contains(window_->frameGeometry()));
    // Lets the layout finish, since heights read before that might not be the final ones. The same
    // wait is needed after the resize.
    settle();
    const int frame_before = find<QWidget>("frame_cues")->height();
    const int meta_before = find<QWidget>("frame_target_meta")->height();
    const int log_before = find<QWidget>("frame_log")->height();
    window_->resize(window_->width(), window_->height() + 200);
    settle();
    // All 200 added pixels must land in the cue frame. Together with the two unchanged heights
    // below, this fails as soon as another frame gets a share of them.
    EXPECT_EQ(find<QWidget>("frame_cues")->height(), frame_before + 200);
    EXPECT_EQ(find<QWidget>("frame_target_meta")->height(), meta_before);
    EXPECT_EQ(find<QWidget>("frame_log")->height(), log_before);
}

TEST_F(SplicerStartupTest, EntriesAreSizedInCharacters) {
    start_in("en");
    // The width of one digit in the entry's own font is the unit, so the limits below hold for
    // whatever font the platform picks.
    const int digit = find<QLineEdit>("ent_source_path")->fontMetrics().horizontalAdvance('0');
    const int path_width = find<QLineEdit>("ent_source_path")->sizeHint().width();
    const int meta_width = find<QLineEdit>("ent_target_show_name")->sizeHint().width();
    EXPECT_GE(path_width, 60 * digit);
    // Allows one more character and 20 pixels for frame and margins. With a digit 8 pixels wide, a
    // path entry of 60 characters may ask for 480 to 507 pixels, and a show entry of 50 characters
    // for 400 to 427.
    EXPECT_LT(path_width, 61 * digit + 20);
    EXPECT_GE(meta_width, 50 * digit);
    EXPECT_LT(meta_width, 51 * digit + 20);
    EXPECT_EQ(find<QLineEdit>("ent_target_path")->sizeHint().width(), path_width);
}

TEST_F(SplicerStartupTest, WithoutLanguageFilesEveryTextShowsItsKey) {
    // Neither settings nor language files are set up here, so the window falls back to German and
    // has only the keys to show.
    start();
    expect_texts("de", /*bare_keys=*/true);
    auto* menu = find<QComboBox>("opt_lang");
    QStringList codes;
    for (int i = 0; i < menu->count(); ++i) {
        codes << menu->itemText(i);
    }
    // The codes and their order don't depend on which language files are found.
    EXPECT_EQ(codes, (QStringList{"de", "en", "fr", "es"}));

    choose_language("fr");
    expect_texts("fr", /*bare_keys=*/true);
    // The choice is saved even though the chosen language has no file.
    EXPECT_EQ(config_text(), saved_setting("fr"));

    // The missing help address is the key itself, which isn't a web address.
    QTest::mouseClick(find<QLabel>("link_label"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.calls_of("open_url").isEmpty());
}

TEST_F(SplicerStartupTest, ChoosingALanguageRelabelsAndSaves) {
    start_in("de");
    // German comes last, so the language the window started in is also reached by a choice, and
    // each step changes to a different language.
    for (const std::string code : {"en", "es", "fr", "de"}) {
        SCOPED_TRACE(code);
        choose_language(QString::fromStdString(code));
        expect_texts(code);
        EXPECT_EQ(config_text(), saved_setting(code));
    }
}

// An installed program reads the user's settings file first and saves the choice there; where
// that can't be written, the language still changes for the rest of the run.
TEST_F(SplicerStartupTest, UsersSettingsFileWinsAndTakesTheChoice) {
    copy_language_files();
    // The two settings files name different languages, which shows in the window which of them was
    // read.
    write_program_file(QStringLiteral("config.cfg"), "language=de\n");
    const std::filesystem::path user_file = showdoc::user_settings_path(places().user_config_dir);
    std::filesystem::create_directories(user_file.parent_path());
    write_bytes(user_file, "language=fr\n");
    start();
    expect_texts("fr");
    choose_language("es");
    expect_texts("es");
    EXPECT_EQ(read_bytes(user_file), saved_setting("es"));
    // The program's own file keeps its old code: a choice is written to the user's file only.
    EXPECT_EQ(config_text(), "language=de\n");

    // The user's file made a folder: neither read nor written, and nothing is said.
    window_.reset();
    std::filesystem::remove(user_file);
    // A folder of the same name makes both reading and writing fail without relying on
    // permissions.
    std::filesystem::create_directory(user_file);
    start();
    // German is what config.cfg names and also the fallback, so this shows that the folder did no
    // harm, not which of the two was used.
    expect_texts("de");
    choose_language("en");
    expect_texts("en");
    // When the user's file can't be written, the choice is not saved to the program's file
    // instead.
    EXPECT_EQ(config_text(), "language=de\n");
    EXPECT_TRUE(std::filesystem::is_directory(user_file));
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(SplicerStartupTest, UnknownCodeChangesNothing) {
    start_in("en");
    // Calls the window directly, because the menu offers no such codes. "EN" shows that codes are
    // compared with their case.
    window_->set_language(QStringLiteral("it"));
    window_->set_language(QStringLiteral("EN"));
    expect_texts("en");
    EXPECT_EQ(config_text(), "language=en\n");
}

TEST_F(SplicerStartupTest, SettingsFileIsWrittenAfterRelabelling) {
    copy_language_files();
    write_program_file(QStringLiteral("config.cfg"), "language=de\n");
    // The file still holds the old code while the window is relabelled, the new one afterwards.
    start();
    std::string seen_while_relabelling;
    auto* title_watch = new QObject(window_.get());
    // The title is one of the relabelled texts, so its change signal comes in the middle of
    // relabelling, and the handler reads the file at that moment. The German and Spanish titles
    // must differ: Qt sends no signal for an unchanged title, and the string would stay empty.
    QObject::connect(window_.get(), &QWidget::windowTitleChanged, title_watch,
                     [&] { seen_while_relabelling = config_text(); });
    choose_language("es");
    EXPECT_EQ(seen_while_relabelling, "language=de\n");
    EXPECT_EQ(config_text(), saved_setting("es"));
}

TEST_F(SplicerStartupTest, RelabellingKeepsALoadedSourceName) {
    start_in("de");
    // The name and ID come from the show, not from the table, so relabelling must put the new
    // label in front of the same value.
    load_source(R"({"show": {"name": "Finale", "ID": "F-1", "patternCue": []}})");
    EXPECT_EQ(label("lbl_source_show_name"), shipped("de", "source_show_name_label") + " Finale");
    EXPECT_EQ(label("lbl_source_show_id"), shipped("de", "source_show_id_label") + " F-1");

    choose_language("en");
    EXPECT_EQ(label("lbl_source_show_name"), shipped("en", "source_show_name_label") + " Finale");
    EXPECT_EQ(label("lbl_source_show_id"), shipped("en", "source_show_id_label") + " F-1");
}

TEST_F(SplicerStartupTest, RelabellingRelistsTheCuesAndKeepsTheirTicks) {
    start_in("de");
    // The first cue lacks a name and a UUID, the second a duration. Missing names and UUIDs get a
    // placeholder, while a missing duration drops its whole part of the row.
    load_source(R"({"show": {"patternCue": [{"duration": 3}, {"name": "B", "uuid": "u"}]}})");
    tick(0);
    EXPECT_EQ(cue_texts(),
              (QStringList{"[0] <ohne Name> | UUID: <ohne UUID> | Dauer: 3", "[1] B | UUID: u"}));
    EXPECT_EQ(label("lbl_source_show_name"),
              shipped("de", "source_show_name_label") + " <ohne Namen>");

    choose_language("fr");
    // French puts a no-break space, U+00A0, before the colon. An ordinary space here would make
    // the comparison fail.
    EXPECT_EQ(cue_texts(), (QStringList{"[0] <sans nom> | UUID\u00A0: <sans UUID> | Durée\u00A0: 3",
                                        "[1] B | UUID\u00A0: u"}));
    // The rows have new texts, yet the tick set on row 0 before the change must still be there.
    EXPECT_EQ(ticked_cues(), QList<int>{0});
    EXPECT_EQ(label("lbl_source_show_name"), shipped("fr", "source_show_name_label") + " " +
                                                 shipped("fr", "source_show_name_missing"));
    EXPECT_EQ(label("lbl_source_show_id"), shipped("fr", "source_show_id_label") + " " +
                                               shipped("fr", "source_show_id_missing"));

    // The notice of a source without cues follows as well.
    load_source(R"({"show": {"name": "", "patternCue": []}})");
    choose_language("en");
    EXPECT_EQ(find<QLabel>("lbl_no_cues")->text(), shipped("en", "no_cues_in_source"));
    // A show whose name is empty is still a loaded show.
    EXPECT_EQ(label("lbl_source_show_name"), shipped("en", "source_show_name_label") + " ");
}

TEST_F(SplicerStartupTest, RelabellingAfterAFailedLoadShowsTheNotLoadedTexts) {
    start_in("de");
    // Not valid JSON, so the load fails and the labels change to their error texts.
    load_source("{ broken");
    EXPECT_EQ(label("lbl_source_show_name"), shipped("de", "source_show_name_error"));
    EXPECT_EQ(label("lbl_source_show_id"), shipped("de", "source_show_id_error"));

    choose_language("en");
    // The error texts belong to the failed attempt and are not translated. After a language change
    // the labels say only that nothing is loaded.
    EXPECT_EQ(label("lbl_source_show_name"), shipped("en", "source_show_name_not_loaded"));
    EXPECT_EQ(label("lbl_source_show_id"), shipped("en", "source_show_id_not_loaded"));
}

TEST_F(SplicerStartupTest, HelpLinkOpensOnlyWebAddresses) {
    struct Case {
        const char* line;  // the help_link_url line of de.cfg, or nothing
        // The address that must reach open_url, or null when the click must open nothing.
        const char* opened;
    };
    // The first three are opened exactly as written, capitals included. Of the rest, some only
    // begin with the letters "http" or lack a host, some use another scheme, and some are paths,
    // including one to a guide page that doesn't exist here.
    const Case cases[] = {
        {"help_link_url=https://orvanto-showtools.example/docs/",
         "https://orvanto-showtools.example/docs/"},
        {"help_link_url=http://localhost:8080/help", "http://localhost:8080/help"},
        {"help_link_url=HTTPS://Example.example/x", "HTTPS://Example.example/x"},
        {"help_link_url=", nullptr},
        {"", nullptr},
        {"help_link_url=httpfoo", nullptr},
        {"help_link_url=http-docs/readme.html", nullptr},
        {"help_link_url=http:relative", nullptr},
        {"help_link_url=ftp://example.example/", nullptr},
        {"help_link_url=file:///etc/passwd", nullptr},
        {"help_link_url=/usr/bin/xterm", nullptr},
        {"help_link_url=javascript:alert(1)", nullptr},
        {"help_link_url=../x.html", nullptr},
        {"help_link_url=guide/missing.html", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        window_.reset();
        // Clears the calls of the case before, so that the count below is for this click alone.
        dialogs.calls.clear();
        // There is no config.cfg, so the window starts in German and reads its link from this
        // de.cfg.
        write_program_file(QStringLiteral("de.cfg"),
                           std::string("help_link_label=Help\n") + c.line + "\n");
        start();
        auto* link = find<QLabel>("link_label");
        EXPECT_EQ(link->text(), "Help");
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        // Only the left button follows the link, so the right click is tried first, while the list
        // of calls is still empty.
        QTest::mouseClick(link, Qt::RightButton);
        EXPECT_TRUE(dialogs.calls_of("open_url").isEmpty());
        QTest::mouseClick(link, Qt::LeftButton);
        const auto opened = dialogs.calls_of("open_url");
        if (c.opened == nullptr) {
            EXPECT_TRUE(opened.isEmpty());
        } else {
            // Must stop the test here, since the next line reads the first element.
            ASSERT_EQ(opened.size(), 1);
            // For open_url the recorded call carries the address in its title field.
            EXPECT_EQ(opened[0].title, c.opened);
        }
    }
}

// The shipped language files name the guide beside the program, one page per language.
TEST_F(SplicerStartupTest, HelpLinkOpensTheGuideOfTheCurrentLanguage) {
    ASSERT_TRUE(fs::create_directories(program_dir / "guide"));
    // Only two of the languages get a page. English is left out on purpose for the last click.
    for (const char* code : {"de", "es"}) {
        write_program_file(QStringLiteral("guide/%1.html").arg(QLatin1String(code)),
                           "<!DOCTYPE html>\n");
    }
    const auto page_url = [&](const char* code) {
        // The canonical path has symbolic links resolved, so the test still matches where the
        // temporary folder is reached through one.
        const QString page =
            QFileInfo(path_qs(program_dir / "guide" / (std::string(code) + ".html")))
                .canonicalFilePath();
        return QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
    };
    start_in("de");
    QTest::mouseClick(find<QLabel>("link_label"), Qt::LeftButton);
    choose_language("es");
    QTest::mouseClick(find<QLabel>("link_label"), Qt::LeftButton);
    // English has no page in this folder: nothing is opened.
    choose_language("en");
    QTest::mouseClick(find<QLabel>("link_label"), Qt::LeftButton);
    const auto opened = dialogs.calls_of("open_url");
    // Three clicks but two calls: the English one adds none, and the order of the two shows that
    // each click used the language current at that time.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].title, page_url("de"));
    EXPECT_EQ(opened[1].title, page_url("es"));
}

// A click never fails in silence: without a browser a box names the guide's path, and without
// the guide where the program looks for it.
TEST_F(SplicerStartupTest, WithoutABrowserOrTheGuideABoxSaysWhereTheGuideIs) {
    ASSERT_TRUE(fs::create_directories(program_dir / "guide"));
    write_program_file(QStringLiteral("guide/de.html"), "<!DOCTYPE html>\n");
    dialogs.open_url_result = false;
    start_in("de");
    QTest::mouseClick(find<QLabel>("link_label"), Qt::LeftButton);
    const QString page = QDir::toNativeSeparators(
        QFileInfo(path_qs(program_dir / "guide" / "de.html")).canonicalFilePath());
    auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, "warning");
    EXPECT_EQ(box.title, shipped("de", "help_link_label"));
    EXPECT_EQ(box.text, shipped("de", "help_no_browser", {{"path", page.toStdString()}}));

    choose_language("en");
    QTest::mouseClick(find<QLabel>("link_label"), Qt::LeftButton);
    box = dialogs.last_box();
    EXPECT_EQ(box.kind, "warning");
    // canonicalFilePath() gives an empty string for a file that doesn't exist, so the expected
    // path of the missing page is only cleaned, not resolved.
    const QString missing =
        QDir::toNativeSeparators(QDir::cleanPath(path_qs(program_dir / "guide" / "en.html")));
    EXPECT_EQ(box.text, shipped("en", "help_not_found", {{"path", missing.toStdString()}}));
}

TEST_F(SplicerStartupTest, QuitClosesTheWindow) {
    start_in("de");
    ASSERT_TRUE(window_->isVisible());
    click("btn_quit");
    EXPECT_FALSE(window_->isVisible());
}

}  // namespace
}  // namespace showsplicer::gui_test
