// Start-up, layout, language switch, log panel, help link and the wheel binding of the file list.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <QWheelEvent>
#include <iostream>

#include "app_fixture.h"
#include "desktop/window_fit.h"
#include "orv_version.h"
#include "showdoc/json.h"
#include "showdoc/settings.h"

namespace bctest {
namespace {

// The window's minimum size: the least room of both programs' windows.
const QSize kLeast(desktop::kLeastRoom.width, desktop::kLeastRoom.height);

// The text a user reads on a control: buttons and frame titles show "&&" as one '&'.
QString shown(QWidget* widget) {
    // A cast to the wrong class gives null, so the first match decides which text is taken. The
    // widget itself must not be null; expect_fixed_texts() asserts that before it calls.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Works on a copy of the text, so the button isn't changed. "Tick && go" becomes "Tick &
        // go", but a single '&' passes through as it is, so this result alone doesn't prove that
        // the button's text was escaped.
        return button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        return box->title().replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        return line->text();
    }
    // Marks the test as failed but lets it go on, so one control of an unexpected class doesn't
    // hide the results of the others.
    ADD_FAILURE() << "no text on " << widget->objectName().toStdString();
    return {};
}

// Controls that show one text of the table without values.
const std::pair<const char*, const char*> kFixedTexts[] = {
    {"lbl_lang", "language"},
    {"lf_src", "src_frame"},
    {"btn_load_source", "load_source_btn"},
    {"lbl_source", "no_source_loaded"},
    {"lbl_source_group", "source_group"},
    {"lf_prev", "preview_frame"},
    {"lf_tgt", "target_frame"},
    {"lbl_target_group", "target_group"},
    {"chk_backup", "make_backup"},
    {"btn_all_on", "select_all"},
    {"btn_all_off", "select_none"},
    {"btn_apply", "apply_btn"},
    {"btn_check", "check_btn"},
    {"btn_folder", "choose_folder_btn"},
    {"ent_folder", "no_folder_selected"},
    {"lf_log", "log_frame"},
    {"lbl_help", "help_link_label"},
};

// Adds two measuring tools to the common fixture: one counts the lines a text area has room for,
// the other compares the fixed labels with the language table. Neither starts the window, so
// start() has to come first.
class StartupTest : public AppTest {
  protected:
    // How many whole lines of text the area shows at once.
    static int visible_lines(QPlainTextEdit* area) {
        // The area is filled with lines of its own because at least two are needed to measure
        // their distance. This replaces whatever the area showed.
        QStringList lines;
        for (int i = 0; i < 60; ++i) {
            lines << QStringLiteral("line %1").arg(i);
        }
        area->setPlainText(lines.join(QLatin1Char('\n')));
        // The layout has to be up to date before positions are read from it.
        settle();
        const QTextBlock first = area->document()->begin();
        // The top of the first line includes the document's margin, which is no room for text and
        // is subtracted below.
        const int top = area->cursorRect(QTextCursor(first)).top();
        const int pitch = area->cursorRect(QTextCursor(first.next())).top() - top;
        // Integer division drops a line that is cut off: with a viewport of 300 pixels, a top of 4
        // and a pitch of 17, 296 / 17 gives 17 whole lines.
        const int count = (area->viewport()->height() - top) / pitch;
        // Leaves the area empty, so a test can't look at its former contents after this call.
        area->clear();
        return count;
    }

    // The expected texts follow the settings on disk, so those must name the language the window
    // is showing when this is called.
    void expect_fixed_texts() {
        EXPECT_EQ(title(), t("app_title"));
        for (const auto& [name, key] : kFixedTexts) {
            auto* control = w<QWidget>(name);
            // An assertion in a helper ends the helper, not the test that called it; it keeps a
            // missing control from being used in the next line.
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(shown(control), t(key)) << name;
        }
        // The footer names the version of the build.
        const QString footer = shown(w<QWidget>("lbl_footer"));
        // Compared twice: with the table, and with a literal that doesn't depend on the table. The
        // second check would notice a language file whose text leaves out the version. ORV_VERSION
        // has to be a string literal for the two to join.
        EXPECT_EQ(footer, t("footer_author_duration", {{"version", ORV_VERSION}}));
        EXPECT_TRUE(footer.startsWith(QStringLiteral("blockcaster " ORV_VERSION " · ")))
            << footer.toStdString();
    }
};

TEST_F(StartupTest, WithoutLanguageFilesShowsTheFallbackTitleAndBareKeys) {
    // Has to come before start(), since the window reads its table while it is built.
    remove_language_files();
    start();
    EXPECT_EQ(title(), QStringLiteral("Orvanto Group Propagation Tool"));
    EXPECT_EQ(shown(w<QLabel>("lbl_lang")), QStringLiteral("Language:"));
    for (const auto& [name, key] : kFixedTexts) {
        // Comparing through a string_view compares the characters; two plain pointers would be
        // compared by address. This label is left out because it has a built-in text, checked
        // above, where the others show their bare key.
        if (std::string_view(name) != "lbl_lang") {
            EXPECT_EQ(shown(w<QWidget>(name)), QString::fromLatin1(key)) << name;
        }
    }
    // A bare key has no placeholder, so the version passed for the footer doesn't appear.
    EXPECT_EQ(shown(w<QWidget>("lbl_footer")), QStringLiteral("footer_author_duration"));
    // The missing files affect the texts, not the setting: the chooser still shows the configured
    // code.
    EXPECT_EQ(w<QComboBox>("cmb_lang")->currentText(), QStringLiteral("en"));
}

// Runs the checks of the base fixture once for each language code given as the parameter.
class EachLanguageTest : public StartupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EachLanguageTest, ShowsEveryControlInTheLanguageOfTheSettingsFile) {
    const std::string code = GetParam();
    // The settings are written before the start because the window picks its language from them as
    // it is built.
    set_config("language=" + code + "\n");
    start();
    // The table is the program's file for that language, not the fallback.
    ASSERT_NE(t("load_source_btn"), QStringLiteral("load_source_btn"));
    expect_fixed_texts();
    EXPECT_EQ(w<QComboBox>("cmb_lang")->currentText(), qs(code));
    // At start the preview is blank. The text about a missing selection first appears after a
    // language change.
    EXPECT_TRUE(preview().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, EachLanguageTest, ::testing::Values("de", "en", "fr", "es"));

TEST_F(StartupTest, WithoutSettingsFileStartsInGerman) {
    // No settings file at all is a different case from an unknown code: here German is used with
    // its full table, there the fallback texts appear.
    std::filesystem::remove(program_dir / "config.cfg");
    start();
    EXPECT_EQ(w<QComboBox>("cmb_lang")->currentText(), QStringLiteral("de"));
    set_config("language=de\n");  // only so that t() reads the German table
    expect_fixed_texts();
}

TEST_F(StartupTest, UnknownCodeShowsTheFallbackTableAndTheCodeInTheChooser) {
    set_config("language=nl\n");
    start();
    EXPECT_EQ(title(), QStringLiteral("Orvanto Group Propagation Tool"));
    auto* chooser = w<QComboBox>("cmb_lang");
    // No entry of the chooser fits the code, so none is current and the placeholder shows what the
    // settings asked for.
    EXPECT_EQ(chooser->currentIndex(), -1);
    EXPECT_EQ(chooser->placeholderText(), QStringLiteral("nl"));
}

TEST_F(StartupTest, InitialControlsAndValues) {
    start();
    auto* chooser = w<QComboBox>("cmb_lang");
    // The count is asserted first so that the four lookups below refer to entries that exist.
    ASSERT_EQ(chooser->count(), 4);
    EXPECT_EQ(chooser->itemText(0), QStringLiteral("de"));
    EXPECT_EQ(chooser->itemText(1), QStringLiteral("en"));
    EXPECT_EQ(chooser->itemText(2), QStringLiteral("fr"));
    EXPECT_EQ(chooser->itemText(3), QStringLiteral("es"));
    EXPECT_FALSE(chooser->isEditable());

    // Both rows of radio buttons are checked the same way: four buttons labelled 1 to 4, with
    // group 4 checked at start.
    for (const char* prefix : {"rb_source_group_", "rb_target_group_"}) {
        for (int g = 1; g <= 4; ++g) {
            auto* radio = w<QRadioButton>((prefix + std::to_string(g)).c_str());
            ASSERT_NE(radio, nullptr);
            EXPECT_EQ(radio->text(), QString::number(g));
            EXPECT_EQ(radio->isChecked(), g == 4) << prefix << g;
        }
    }
    EXPECT_TRUE(w<QCheckBox>("chk_backup")->isChecked());
    EXPECT_TRUE(w<QLineEdit>("ent_folder")->isReadOnly());
    EXPECT_EQ(w<QListWidget>("lst_cues")->count(), 0);
    EXPECT_EQ(w<QListWidget>("lst_cues")->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(w<QPlainTextEdit>("txt_log")->toPlainText().isEmpty());
}

TEST_F(StartupTest, SourceDependentControlsAreDisabledAtStart) {
    start();
    // These work on a loaded show or on its result, so they stay off until a source is there.
    for (const char* name : {"lst_cues", "btn_all_on", "btn_all_off", "btn_apply", "btn_check"}) {
        EXPECT_FALSE(w<QWidget>(name)->isEnabled()) << name;
    }
    // The other half of the rule: a user without a source must still be able to pick one, choose a
    // folder, a group or a language, and open the help.
    for (const char* name :
         {"cmb_lang", "btn_load_source", "rb_source_group_1", "txt_preview", "rb_target_group_1",
          "chk_backup", "btn_folder", "ent_folder", "files_canvas", "txt_log", "lbl_help"}) {
        EXPECT_TRUE(w<QWidget>(name)->isEnabled()) << name;
    }
}

// ----------------------------------------------------------------------------------------------
// Layout

TEST_F(StartupTest, LayoutSizesAndSpacing) {
    start();
    EXPECT_EQ(app->minimumSize(), kLeast);
    EXPECT_GE(app->width(), kLeast.width());
    // A fixed width makes the positions below predictable. Of 1300 pixels, two margins of 8 and a
    // gap of 16 leave 1268, or 634 for each column.
    app->resize(1300, app->height());
    settle();

    auto* src = w<QWidget>("lf_src");
    auto* prev = w<QWidget>("lf_prev");
    // One pixel of difference is allowed, since an odd width can't be halved evenly.
    EXPECT_NEAR(src->width(), prev->width(), 1);
    // Positions count from each widget's parent. The sums hold while the frames share a parent
    // that fills the window.
    EXPECT_EQ(src->x(), 8);
    EXPECT_EQ(prev->x() - (src->x() + src->width()), 16);
    EXPECT_EQ(app->width() - (prev->x() + prev->width()), 8);
    EXPECT_EQ(w<QWidget>("lbl_lang")->parentWidget()->y(), 8);
    // The frame below starts 8 pixels under the taller of the two columns, whichever that is.
    EXPECT_EQ(w<QWidget>("lf_tgt")->y() - (src->y() + std::max(src->height(), prev->height())), 8);
    EXPECT_EQ(w<QWidget>("lf_tgt")->x(), 8);
    EXPECT_EQ(w<QWidget>("lf_tgt")->width(), 1300 - 16);
    EXPECT_GE(w<QWidget>("files_canvas")->height(), 300);
}

TEST_F(StartupTest, ShrinksToItsMinimumSizeWithoutOverlaps) {
    start();
    app->resize(kLeast);
    settle();
    EXPECT_EQ(app->size(), kLeast);
    // Listed from top to bottom; the loop compares each frame with the next one, so the order
    // matters.
    const char* const stacked[] = {"lf_src", "lf_tgt", "lf_log"};
    for (std::size_t i = 0; i + 1 < std::size(stacked); ++i) {
        auto* upper = w<QWidget>(stacked[i]);
        auto* lower = w<QWidget>(stacked[i + 1]);
        // Touching is allowed, overlapping isn't.
        EXPECT_LE(upper->y() + upper->height(), lower->y()) << stacked[i];
    }
    // The row that holds the footer is measured, not the label, because the row is what has to end
    // inside the window.
    auto* footer = w<QWidget>("lbl_footer")->parentWidget();
    EXPECT_LE(footer->y() + footer->height(), kLeast.height());
}

TEST_F(StartupTest, ColumnsShareTheWidthEquallyWhateverTheirContents) {
    // A name of 400 letters would widen the left column and a value of 600 the right one, if
    // either could push its column.
    write_bytes(work / "wide.json", R"({"show": {"patternCue": [{"name": ")" +
                                        std::string(400, 'W') + R"(", "params": {"a": ")" +
                                        std::string(600, 'x') + R"("}}]}})");
    start();
    load_source(work / "wide.json");
    // The show has no other block than params, so group 1 must be chosen for the long value to
    // reach the preview.
    choose_source_group(1);
    for (int width : {kLeast.width(), 1300, 1700}) {
        app->resize(width, app->height());
        settle();
        EXPECT_NEAR(w<QWidget>("lf_src")->width(), w<QWidget>("lf_prev")->width(), 1) << width;
        // A window may end up wider than asked only where the request is below its minimum.
        EXPECT_LE(app->width(), std::max(width, kLeast.width()))
            << "the contents widened the window";
    }
}

TEST_F(StartupTest, SourceLineWrapsAt440PixelsAndShowsWhole) {
    // The path mixes a run of 60 letters without a break with a folder name that can wrap at its
    // spaces.
    const fs::path deep =
        work / std::string(60, 'f') / "Main stage programme for the summer festival";
    fs::create_directories(deep);
    write_bytes(deep / "show.json", kSourceShow);
    start();
    load_source(deep / "show.json");
    // At this width a column has about 780 pixels, well over 440, so it is the label's own limit
    // that decides.
    app->resize(1600, app->height());
    settle();
    auto* line = w<QLabel>("lbl_source");
    EXPECT_TRUE(line->wordWrap());
    EXPECT_LE(line->width(), 440);
    // The lower bound makes sure the label uses its room and doesn't wrap much earlier than it has
    // to.
    EXPECT_GE(line->width(), 400);
    // Asks for the height the text needs at the label's present width; a smaller height would cut
    // off the last line.
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    // Proves that the text really takes more than two lines; a path that fitted on one would make
    // the other checks pass without any wrapping.
    EXPECT_GT(line->heightForWidth(line->width()), 2 * line->fontMetrics().height());
    EXPECT_LE(line->y() + line->height(), w<QWidget>("lst_cues")->y());
}

TEST_F(StartupTest, OnlyTheLogTakesExtraHeight) {
    start();
    const int natural = app->height();
    // The width is settled before the first measurement. Otherwise a change of wrapping could
    // alter the heights, and the comparison would mix two causes.
    app->resize(1100, natural);
    settle();
    const QStringList names = {"lf_src", "lf_prev", "lf_tgt", "lf_log", "lbl_footer"};
    QList<int> before;
    for (const auto& name : names) {
        before << w<QWidget>(name.toLatin1().data())->height();
    }
    app->resize(1100, natural + 200);
    settle();
    for (int i = 0; i < names.size(); ++i) {
        const int grown = w<QWidget>(names[i].toLatin1().data())->height() - before[i];
        // All 200 added pixels must show up in the log, and each of the other parts must keep its
        // height to the pixel.
        EXPECT_EQ(grown, names[i] == QStringLiteral("lf_log") ? 200 : 0) << names[i].toStdString();
    }
}

TEST_F(StartupTest, PreviewAndLogTextAreas) {
    start();
    auto* preview = w<QPlainTextEdit>("txt_preview");
    EXPECT_TRUE(preview->isReadOnly());
    EXPECT_TRUE(preview->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(preview->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(preview->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(preview->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Without any font (Qt's offscreen platform on Windows reads fonts only from its own folder,
    // QT_QPA_FONTDIR, not the system's) no font is fixed-pitch: that check is skipped.
    const bool fonts = !QFontDatabase::families().isEmpty();
    if (fonts) {
        EXPECT_TRUE(QFontInfo(preview->font()).fixedPitch());
    }
    EXPECT_EQ(preview->font().pointSize(), 10);
    // Measured after the font checks because the count depends on the font, and the call replaces
    // the area's text.
    EXPECT_GE(visible_lines(preview), 22);

    auto* log = w<QPlainTextEdit>("txt_log");
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(log->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(log->wordWrapMode(), QTextOption::WordWrap);
    EXPECT_EQ(log->font().pointSize(), 10);
    EXPECT_GE(visible_lines(log), 6);

    auto* list = w<QListWidget>("lst_cues");
    // An empty list has no row to measure and reports -1 as its row height, so a row is put in
    // directly, without loading a show.
    list->addItem(QStringLiteral("001  probe"));
    EXPECT_GE(list->viewport()->height(), 10 * list->sizeHintForRow(0));
    // The preferred height includes the frame at top and bottom, which has to come off before it
    // is compared with ten rows.
    EXPECT_GE(list->sizeHint().height() - 2 * list->frameWidth(), 10 * list->sizeHintForRow(0));
    // The colours are compared with fixed values, so the list must not take them from the system's
    // theme.
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(Qt::black));
    // The skip comes last because it ends the test: all checks that don't need a font have run by
    // then.
    if (!fonts) {
        GTEST_SKIP() << "no fonts here: the preview's fixed-pitch font can't be checked";
    }
}

// ----------------------------------------------------------------------------------------------
// Language switch

TEST_F(StartupTest, LanguageChangeBeforeAnySourceOrFolderShowsTheNotChosenTexts) {
    start();
    pick_language(QStringLiteral("fr"));
    EXPECT_EQ(read_bytes(program_dir / "config.cfg"), platform_text("language=fr\n"));
    expect_fixed_texts();  // t() reads French now
    EXPECT_EQ(shown(w<QLabel>("lbl_source")), t("no_source_loaded"));
    EXPECT_EQ(shown(w<QLineEdit>("ent_folder")), t("no_folder_selected"));
    // The preview was blank after the start; the language change renders it again, and with no cue
    // selected it now says so.
    EXPECT_EQ(preview(), t("preview_no_selection"));
}

TEST_F(StartupTest, LanguageChangeRelabelsTheSourceAndFolderLinesWithTheirValues) {
    // Both lines get real values before the language changes, so the new texts have to be filled
    // in again with the path, the cue path and the count.
    write_bytes(work / "source.json", kSourceShow);
    std::filesystem::create_directories(work / "shows");
    write_bytes(work / "shows" / "a.json", kSourceShow);
    start();
    load_source(work / "source.json");
    choose_folder(work / "shows");

    pick_language(QStringLiteral("de"));
    EXPECT_EQ(read_bytes(program_dir / "config.cfg"), platform_text("language=de\n"));
    EXPECT_EQ(title(), t("app_title"));
    EXPECT_EQ(shown(w<QLabel>("lbl_source")),
              t("source_loaded", {{"path", showdoc::path_to_utf8(work / "source.json")},
                                  {"cuepath", "show.patternCue"},
                                  {"n", 4}}));
    EXPECT_EQ(shown(w<QLineEdit>("ent_folder")),
              t("folder_selected", {{"path", showdoc::path_to_utf8(work / "shows")}}));
    EXPECT_EQ(shown(w<QLabel>("lbl_source_group")), t("source_group"));
    EXPECT_EQ(shown(w<QLabel>("lbl_target_group")), t("target_group"));
    // Only the header depends on the language, so the comparison stops at the empty line before
    // the block.
    EXPECT_TRUE(preview().startsWith(
        t("preview_header",
          {{"cue", "001  Intro   (a1)"}, {"g", 4}, {"group_key", "quaternaryParams"}}) +
        QStringLiteral("\n\n")))
        << preview().toStdString();
}

TEST_F(StartupTest, NoFilesNoticeFollowsALanguageChange) {
    // The folder exists but has no files in it, so a notice takes the place of the list. It must
    // be translated again like any fixed label.
    std::filesystem::create_directories(work / "empty");
    start();
    choose_folder(work / "empty");
    pick_language(QStringLiteral("es"));
    EXPECT_EQ(shown(w<QLabel>("lbl_no_files")), t("no_json_found"));
}

TEST_F(StartupTest, EveryChoiceRewritesTheSettingsFile) {
    // The starting file has a comment, another spelling of key and value, and a foreign entry.
    // After the first choice the expected content is a single line.
    set_config("# chosen by hand\nLanguage = EN\nother=1\n");
    start();
    const std::pair<const char*, const char*> steps[] = {
        {"en", "language=en\n"},  // the same language again
        {"es", "language=es\n"},
        {"es", "language=es\n"},
        {"de", "language=de\n"},
    };
    for (const auto& [code, expected] : steps) {
        // The file is changed behind the window's back before each choice. For the first step the
        // window is in English while the file says French: if picking the same language skipped
        // the write, "fr" would still be there.
        write_bytes(program_dir / "config.cfg", "language=fr\nextra line\n");
        pick_language(QString::fromLatin1(code));
        EXPECT_EQ(read_bytes(program_dir / "config.cfg"), platform_text(expected)) << code;
        EXPECT_EQ(title(), t("app_title")) << code;
        EXPECT_EQ(shown(w<QPushButton>("btn_apply")), t("apply_btn")) << code;
    }
}

TEST_F(StartupTest, PickingTheSameLanguageReloadsItsTable) {
    start();
    // The window already holds the table it read at the start, so the new text can appear only if
    // choosing the language reads the file again.
    patch_language("en", {{"apply_btn", "Apply now"}});
    pick_language(QStringLiteral("en"));
    EXPECT_EQ(shown(w<QPushButton>("btn_apply")), QStringLiteral("Apply now"));
}

// An installed program reads the user's settings file first and saves the choice there.
TEST_F(StartupTest, UsersSettingsFileWinsAndTakesTheChoice) {
    // The program folder's settings say English and the user's file says Spanish, so the first
    // check below shows which one is used.
    const fs::path user_file = showdoc::user_settings_path(user_config);
    fs::create_directories(user_file.parent_path());
    write_bytes(user_file, "language=es\n");
    start();
    EXPECT_EQ(w<QComboBox>("cmb_lang")->currentText(), QStringLiteral("es"));
    EXPECT_EQ(title(), t("app_title"));  // t() reads the settings as a start does
    pick_language(QStringLiteral("fr"));
    EXPECT_EQ(read_bytes(user_file), platform_text("language=fr\n"));
    // The choice went to the user's file; the one in the program folder keeps its bytes.
    EXPECT_EQ(read_bytes(program_dir / "config.cfg"), "language=en\n");
}

// Where the settings can't be written, the language still changes for the rest of the run.
TEST_F(StartupTest, LanguageChangesWhenItsSettingCantBeWritten) {
    // A folder where the user's settings file would be: it can be neither read nor replaced.
    const fs::path user_file = showdoc::user_settings_path(user_config);
    fs::create_directories(user_file);
    start();
    // The program folder's file names English, yet the window starts in German: a user's settings
    // path that can't be read isn't passed over in favour of that file.
    EXPECT_EQ(w<QComboBox>("cmb_lang")->currentText(), QStringLiteral("de"));
    pick_language(QStringLiteral("fr"));
    // The French texts are loaded directly here, because the settings on disk can't name French
    // and so can't lead to them.
    EXPECT_EQ(title(), qs(blockcaster::load_lang(program_dir, "fr").t("app_title")));
    EXPECT_EQ(shown(w<QPushButton>("btn_apply")),
              qs(blockcaster::load_lang(program_dir, "fr").t("apply_btn")));
    // The failed write is not reported in a box; the user sees just the changed language.
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_TRUE(fs::is_directory(user_file));
    EXPECT_EQ(read_bytes(program_dir / "config.cfg"), "language=en\n");
}

TEST_F(StartupTest, AmpersandsInLanguageTextsAreShownAsWritten) {
    patch_language("en", {{"select_all", "Tick & go"}, {"src_frame", "Source & preview"}});
    start();
    EXPECT_EQ(shown(w<QPushButton>("btn_all_on")), QStringLiteral("Tick & go"));
    // An unescaped '&' would look the same to shown() but would give the button a keyboard
    // shortcut, so the empty shortcut proves the escaping.
    EXPECT_TRUE(w<QPushButton>("btn_all_on")->shortcut().isEmpty());
    EXPECT_EQ(shown(w<QGroupBox>("lf_src")), QStringLiteral("Source & preview"));
}

// ----------------------------------------------------------------------------------------------
// Log panel

// Each line carries the window clock's time when it was logged.
TEST_F(StartupTest, LogLinesAreTimeStampedAndEndWithALineFeed) {
    std::filesystem::create_directories(work / "empty");
    start();
    choose_folder(work / "empty");
    // The same folder is chosen twice with different clock times, so the two lines differ in
    // nothing but the stamp. Hour 9, minute 5 and second 7 show that each part is padded to two
    // digits.
    clock.set({2026, 3, 14, 9, 5, 7});
    choose_folder(work / "empty");
    const QString line = t("log_no_json", {{"path", showdoc::path_to_utf8(work / "empty")}});
    // The raw text of the panel is compared here, so the stamps and the line feed after the last
    // line count too.
    EXPECT_EQ(w<QPlainTextEdit>("txt_log")->toPlainText(),
              "[15:09:26] " + line + "\n[09:05:07] " + line + "\n");
}

TEST_F(StartupTest, LogScrollsToItsEnd) {
    std::filesystem::create_directories(work / "empty");
    start();
    // Choosing the empty folder again adds a line each time, and thirty lines are more than the
    // panel can show.
    for (int i = 0; i < 30; ++i) {
        choose_folder(work / "empty");
    }
    auto* bar = w<QPlainTextEdit>("txt_log")->verticalScrollBar();
    // With nothing to scroll, value and maximum would both be 0 and the next check would pass
    // without meaning.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(log_lines().size(), 30);
}

// ----------------------------------------------------------------------------------------------
// Help link

struct HelpCase {
    // Goes into the language table as the address of the help link, and is what the browser call
    // is expected to receive.
    const char* url;
    bool opened;

    // GoogleTest finds this function through the type's namespace and uses it to describe a case.
    // Without it the struct would be printed as raw bytes, including a pointer that can change
    // from run to run.
    friend void PrintTo(const HelpCase& c, std::ostream* os) {
        *os << '"' << c.url << (c.opened ? "\" opened" : "\" not opened");
    }
};

// Each case starts a window whose language file carries the address under test.
class HelpLinkTest : public AppTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpLinkTest, OnlyWebAddressesReachTheBrowser) {
    // Pages that exist, but outside the program folder or not as a relative path.
    write_bytes(tmp.path() / "x.html", "<!DOCTYPE html>\n");
    // This one does lie in the program folder and is given as a relative path; its case still
    // expects that nothing opens.
    write_bytes(program_dir / "lang" / "notes.txt", "notes\n");
    // The table is changed before the start, so the window has the address from the beginning. The
    // label gets a known text to check that the changed table is in use.
    patch_language("en", {{"help_link_url", GetParam().url}, {"help_link_label", "Help"}});
    start();
    auto* link = w<QLabel>("lbl_help");
    EXPECT_EQ(link->text(), QStringLiteral("Help"));
    // The right button is tried first, while the list of calls is still empty, so any call it
    // caused would be seen on its own.
    QTest::mouseClick(link, Qt::RightButton);
    EXPECT_TRUE(dialogs.calls_of(QStringLiteral("open_url")).isEmpty());
    QTest::mouseClick(link, Qt::LeftButton);
    const auto opened = dialogs.calls_of(QStringLiteral("open_url"));
    if (GetParam().opened) {
        ASSERT_EQ(opened.size(), 1);
        // The recorded title of the call holds the address, which has to arrive exactly as
        // written, including a query.
        EXPECT_EQ(opened.front().title, QString::fromUtf8(GetParam().url));
    } else {
        EXPECT_TRUE(opened.isEmpty());
    }
}

// Addresses with the http and https schemes are opened. The others are a file address, program
// paths, a script, paths that climb out of a folder, an existing text file, a page that doesn't
// exist and an empty address.
INSTANTIATE_TEST_SUITE_P(
    Addresses, HelpLinkTest,
    ::testing::Values(HelpCase{"https://docs.example.org/blockcaster", true},
                      HelpCase{"http://example.org/help?lang=en", true},
                      HelpCase{"file:///bin/sh", false}, HelpCase{"calc.exe", false},
                      HelpCase{"C:\\Windows\\System32\\calc.exe", false},
                      HelpCase{"javascript:alert(1)", false}, HelpCase{"../x.html", false},
                      HelpCase{"lang/../../x.html", false}, HelpCase{"lang/notes.txt", false},
                      HelpCase{"lang/missing.html", false}, HelpCase{"", false}));

// The shipped language files name the guide beside the program, one page per language.
TEST_F(StartupTest, HelpLinkOpensTheGuideOfTheCurrentLanguage) {
    fs::create_directories(program_dir / "guide");
    // Pages exist for two languages only, which the third click below relies on.
    for (const char* code : {"en", "fr"}) {
        write_bytes(program_dir / "guide" / (std::string(code) + ".html"), "<!DOCTYPE html>\n");
    }
    const auto page_url = [&](const char* code) {
        // The canonical path resolves symbolic links, which a temporary folder may contain, and it
        // needs the page to exist. The result is encoded in full so that it can be compared as
        // text.
        const fs::path page = fs::canonical(program_dir / "guide" / (std::string(code) + ".html"));
        return QUrl::fromLocalFile(path_qs(page)).toString(QUrl::FullyEncoded);
    };
    start();
    QTest::mouseClick(w<QLabel>("lbl_help"), Qt::LeftButton);
    pick_language(QStringLiteral("fr"));
    QTest::mouseClick(w<QLabel>("lbl_help"), Qt::LeftButton);
    // German has no page in this folder: nothing is opened.
    pick_language(QStringLiteral("de"));
    // The third click must add no call, so the count below stays at two.
    QTest::mouseClick(w<QLabel>("lbl_help"), Qt::LeftButton);
    const auto opened = dialogs.calls_of(QStringLiteral("open_url"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].title, page_url("en"));
    EXPECT_EQ(opened[1].title, page_url("fr"));
}

TEST_F(StartupTest, HelpLinkLooksLikeALink) {
    start();
    auto* link = w<QLabel>("lbl_help");
    // The label holds plain text, so it gets no link styling from markup; the pointer and the
    // colour are what show that it can be clicked.
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(QStringLiteral("#0000EE")));
}

// A click never fails in silence: without a browser a box names the guide's path (or the web
// address), and without the guide where the program looks for it.
TEST_F(StartupTest, WithoutABrowserOrTheGuideABoxSaysWhereTheGuideIs) {
    fs::create_directories(program_dir / "guide");
    write_bytes(program_dir / "guide" / "en.html", "<!DOCTYPE html>\n");
    // Makes the recorded browser call report failure, as on a system without a browser.
    dialogs.open_url_result = false;
    start();
    QTest::mouseClick(w<QLabel>("lbl_help"), Qt::LeftButton);
    fs::path page = fs::canonical(program_dir / "guide" / "en.html");
    auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, QStringLiteral("warning"));
    EXPECT_EQ(box.title, t("help_link_label"));
    // The path is shown with the platform's own separators, so the expected one is converted the
    // same way.
    EXPECT_EQ(box.text,
              t("help_no_browser", {{"path", showdoc::path_to_utf8(page.make_preferred())}}));

    // French has no page in this folder, so the same click now takes the other branch.
    pick_language(QStringLiteral("fr"));
    QTest::mouseClick(w<QLabel>("lbl_help"), Qt::LeftButton);
    box = dialogs.last_box();
    EXPECT_EQ(box.kind, QStringLiteral("warning"));
    // A canonical path can't be asked for here, as that throws for a file that doesn't exist; the
    // path is tidied by its text alone.
    fs::path missing = (program_dir / "guide" / "fr.html").lexically_normal();
    EXPECT_EQ(box.text,
              t("help_not_found", {{"path", showdoc::path_to_utf8(missing.make_preferred())}}));
    // The count is still one, from the English page: without a guide the browser isn't tried at
    // all.
    EXPECT_EQ(dialogs.calls_of(QStringLiteral("open_url")).size(), 1);
}

TEST_F(StartupTest, AFailingBrowserForAWebAddressIsReported) {
    patch_language("en", {{"help_link_url", "https://docs.example.org/"}});
    dialogs.open_url_result = false;
    start();
    QTest::mouseClick(w<QLabel>("lbl_help"), Qt::LeftButton);
    EXPECT_EQ(dialogs.calls_of(QStringLiteral("open_url")).size(), 1);
    EXPECT_EQ(dialogs.last_box().kind, QStringLiteral("warning"));
    // A web address has no file path, so the address itself fills the place of the path in the
    // text.
    EXPECT_EQ(dialogs.last_box().text,
              t("help_no_browser", {{"path", "https://docs.example.org/"}}));
}

// ----------------------------------------------------------------------------------------------
// Wheel binding

class WheelTest : public AppTest {
  protected:
    // Prepares a window in which the file list, the cue list and the preview all have more than
    // they can show. Files are written before the start, then the show is loaded and the folder
    // chosen.
    void SetUp() override {
        std::filesystem::create_directories(work / "many");
        for (int i = 0; i < 60; ++i) {
            // Numbers are padded to two digits, as in show_07.json, so that order by name is also
            // order by number.
            write_bytes(
                work / "many" /
                    QStringLiteral("show_%1.json").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
                kSourceShow);
        }
        write_bytes(work / "long.json", long_show());
        start();
        load_source(work / "long.json");
        choose_folder(work / "many");
        bar = w<QScrollBar>("files_scroll");
        // The tests below move down by up to three steps from the starting position of two, so
        // position five must be reachable; otherwise the bar would stop at its end and the sums
        // would be wrong.
        ASSERT_GT(bar->maximum(), 5 * bar->singleStep()) << "the file list must be scrollable";
        // Starting two steps down leaves room to scroll up as well as down.
        bar->setValue(2 * bar->singleStep());
    }

    // Builds 80 cues with 60 values each. The values are in quaternaryParams because group 4 is
    // chosen at start, so the preview is long right after the load.
    static std::string long_show() {
        std::string block;
        for (int i = 0; i < 60; ++i) {
            // The comma goes before every entry but the first, giving "p0": 0,"p1": 1 and so on
            // without one at the end.
            block += std::string(i == 0 ? "" : ",") + "\"p" + std::to_string(i) +
                     "\": " + std::to_string(i);
        }
        std::string cues;
        for (int i = 0; i < 80; ++i) {
            cues += std::string(i == 0 ? "" : ",") + R"({"name": "Cue )" + std::to_string(i) +
                    R"(", "quaternaryParams": {)" + block + "}}";
        }
        return R"({"show": {"patternCue": [)" + cues + "]}}";
    }

    // Delivers one wheel turn over the middle of `over` as Qt does: to the widget under the
    // pointer, then up through its parents until one takes it.
    void turn_wheel(QWidget* over, int delta) { turn_wheel_at(over, over->rect().center(), delta); }

    void turn_wheel_at(QWidget* over, QPoint at, int delta) {
        // The point is converted to window coordinates first, because the widget that gets the
        // event is looked up from the window and may be a child of the one named.
        const QPoint in_window = over->mapTo(app.get(), at);
        QWidget* target = app->childAt(in_window);
        // No child lies at that point, so the turn belongs to the window itself.
        if (target == nullptr) {
            target = app.get();
        }
        QPointF position = target->mapFrom(app.get(), in_window);
        const QPointF global = app->mapToGlobal(QPointF(in_window));
        // Every widget on the way up gets a new event with the position in its own coordinates, so
        // nothing one of them changed in the event reaches the next.
        for (QWidget* widget = target; widget != nullptr; widget = widget->parentWidget()) {
            // The turn is given as an angle of 120 units for one notch, negative toward the user;
            // the pixel distance stays empty, as with a plain mouse wheel.
            QWheelEvent event(position, global, QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // The event starts out accepted, and a widget that doesn't want it has to ignore it;
            // this is how the loop can tell the two apart.
            event.setAccepted(true);
            QApplication::sendEvent(widget, &event);
            if (event.isAccepted() || widget->isWindow()) {
                break;
            }
            // Adding the widget's place in its parent turns the position into the parent's
            // coordinates: (10, 5) in a widget placed at (100, 40) is (110, 45) in its parent.
            position += widget->pos();
        }
    }

    // Belongs to the window; SetUp() looks it up once the window exists.
    QScrollBar* bar = nullptr;
};

TEST_F(WheelTest, TurnOverThePreviewScrollsTheFileListAndThePreview) {
    auto* preview_bar = w<QPlainTextEdit>("txt_preview")->verticalScrollBar();
    // A preview that fits whole couldn't scroll, and the check of its value would fail for the
    // wrong reason.
    ASSERT_GT(preview_bar->maximum(), 0) << "the preview must be scrollable";
    ASSERT_EQ(preview_bar->value(), 0);
    const int start_value = bar->value();
    turn_wheel(w<QWidget>("txt_preview"), -120);  // one notch toward the user
    // One notch moves the file list by exactly one step. How far the preview moves is left to the
    // text area, so for it any movement counts.
    EXPECT_EQ(bar->value(), start_value + bar->singleStep());
    EXPECT_GT(preview_bar->value(), 0);
    turn_wheel(w<QWidget>("txt_preview"), 240);  // two notches away from the user
    // One step down and two steps up end one step above the start.
    EXPECT_EQ(bar->value(), start_value - bar->singleStep());
}

// Scroll areas hand the turn on to their scroll bar with the position it had in the text area;
// near the text area's left edge that position also lies inside the scroll bar.
TEST_F(WheelTest, TurnNearTheLeftEdgeOfATextAreaScrollsTheFileListOnce) {
    for (const char* name : {"txt_preview", "txt_log", "lst_cues"}) {
        auto* area = w<QAbstractScrollArea>(name);
        // Read again for each area because the turns add up. If the same turn were counted a
        // second time at the scroll bar, the list would move by two steps.
        const int before = bar->value();
        turn_wheel_at(area->viewport(), QPoint(2, 5), -120);
        EXPECT_EQ(bar->value(), before + bar->singleStep()) << name;
    }
}

TEST_F(WheelTest, TurnOverOtherControlsScrollsTheFileListAsWell) {
    for (const char* name : {"lst_cues", "txt_log", "btn_apply", "lbl_footer", "lbl_lang"}) {
        const int before = bar->value();
        turn_wheel(w<QWidget>(name), -120);
        EXPECT_EQ(bar->value(), before + bar->singleStep()) << name;
        // Turning back returns the list to where it was, so every control is tested from the same
        // position.
        turn_wheel(w<QWidget>(name), 120);
        EXPECT_EQ(bar->value(), before) << name;
    }
}

// The chooser would switch the language and rewrite config.cfg on every notch scrolled past it.
TEST_F(WheelTest, TurnOverTheLanguageChooserKeepsTheLanguageAndScrollsTheFileList) {
    auto* chooser = w<QComboBox>("cmb_lang");
    const std::string config = read_bytes(program_dir / "config.cfg");
    const QString title_before = title();
    const int before = bar->value();
    // Two notches down and one up leave one step down; the last -15 is an eighth of a notch and
    // moves nothing yet.
    for (const int delta : {-120, -120, 120, -15}) {
        turn_wheel(chooser, delta);
    }
    EXPECT_EQ(chooser->currentText(), QStringLiteral("en"));
    EXPECT_EQ(title(), title_before);
    // The bytes are compared because a choice of the same language would also rewrite the file,
    // which the chooser's text wouldn't show.
    EXPECT_EQ(read_bytes(program_dir / "config.cfg"), config);
    EXPECT_EQ(bar->value(), before + bar->singleStep());
}

TEST_F(WheelTest, TurnOverTheListBoxScrollsItToo) {
    auto* list_bar = w<QListWidget>("lst_cues")->verticalScrollBar();
    // Confirms that the cue list has something to scroll, so a value above 0 can be reached.
    ASSERT_GT(list_bar->maximum(), 0);
    turn_wheel(w<QWidget>("lst_cues"), -120);
    EXPECT_GT(list_bar->value(), 0);
}

TEST_F(WheelTest, TurnOverTheFileListScrollsItOnce) {
    ASSERT_FALSE(file_rows().isEmpty());
    // Over the rows and over the scroll bar.
    const int before = bar->value();
    // Remembers which row is at the top, to show that one step of the bar moves the list by
    // exactly one row.
    const int top_row = file_list()->indexAt(QPoint(5, 2)).row();
    turn_wheel(w<QWidget>("files_frame"), -120);
    EXPECT_EQ(bar->value(), before + bar->singleStep());
    EXPECT_EQ(file_list()->indexAt(QPoint(5, 2)).row(), top_row + 1);
    // The bar handles wheel turns of its own, so a turn right over it must also count once.
    turn_wheel(bar, -120);
    EXPECT_EQ(bar->value(), before + 2 * bar->singleStep());
    // Three notches up from two steps below the first position end one step above it. That is
    // still one step from the top, so the bar's limit doesn't interfere.
    turn_wheel(w<QWidget>("files_frame"), 360);
    EXPECT_EQ(bar->value(), before - bar->singleStep());
}

// Touchpads and fine wheels send parts of a notch; they add up to whole rows.
TEST_F(WheelTest, SmallStepsAddUpToWholeRows) {
    const int before = bar->value();
    // Seven times 15 is 105, which is short of the 120 of a full notch, so the list must not have
    // moved.
    for (int i = 0; i < 7; ++i) {
        turn_wheel(w<QWidget>("txt_log"), -15);
    }
    EXPECT_EQ(bar->value(), before);
    turn_wheel(w<QWidget>("txt_log"), -15);  // the eighth eighth of a notch
    EXPECT_EQ(bar->value(), before + bar->singleStep());
    // Eight parts in the other direction make one whole notch back. Nothing was left over from the
    // way down, so exactly 120 is enough.
    for (int i = 0; i < 8; ++i) {
        turn_wheel(w<QWidget>("files_frame"), 15);
    }
    EXPECT_EQ(bar->value(), before);
}

TEST_F(WheelTest, PartsOfANotchAreCarriedTowardZeroAndDroppedOnATurnBack) {
    const int before = bar->value();
    // One unit short of a notch: nothing moves and -119 is kept.
    turn_wheel(w<QWidget>("txt_log"), -119);
    turn_wheel(w<QWidget>("txt_log"), 60);  // back: the 119 are dropped
    EXPECT_EQ(bar->value(), before);
    // This turns back again, so the 60 are dropped as well. Had they been kept, -250 would shrink
    // to -190 and give one step instead of two.
    turn_wheel(w<QWidget>("txt_log"), -250);  // 2.08 notches
    EXPECT_EQ(bar->value(), before + 2 * bar->singleStep());
    // Two notches used 240 of the 250, so -10 remained; with -110 it makes -120, exactly one more
    // step.
    turn_wheel(w<QWidget>("txt_log"), -110);  // with the 10 carried: one more
    EXPECT_EQ(bar->value(), before + 3 * bar->singleStep());
}

}  // namespace
}  // namespace bctest
