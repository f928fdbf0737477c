// The window by keyboard and assistive tools: radio buttons and check boxes changed however the
// user changes them, the names assistive tools read, the tab order, the shortcuts; and files
// dropped on the window.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "app_fixture.h"
#include "drop_actions.h"

namespace bctest {
namespace {

QAccessibleInterface* accessible(QWidget* widget) {
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
    if (access == nullptr) {
        ADD_FAILURE() << "no accessible interface for " << widget->objectName().toStdString();
    }
    return access;
}

// What an assistive tool does with the button's action: press, or toggle. Returns once the button
// was toggled or clicked (a pressed button clicks itself a moment later).
void do_action(QAbstractButton* button, const QString& action) {
    ASSERT_NE(button, nullptr);
    QAccessibleInterface* access = accessible(button);
    ASSERT_NE(access, nullptr);
    QAccessibleActionInterface* actions = access->actionInterface();
    ASSERT_NE(actions, nullptr) << button->objectName().toStdString();
    ASSERT_TRUE(actions->actionNames().contains(action))
        << button->objectName().toStdString() << " offers no " << action.toStdString();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QSignalSpy toggled(button, &QAbstractButton::toggled);
    actions->doAction(action);
    if (clicked.isEmpty() && toggled.isEmpty()) {
        ASSERT_TRUE(clicked.wait()) << button->objectName().toStdString() << " wasn't clicked";
    }
}

class AccessTest : public AppTest {
  protected:
    void SetUp() override {
        write_bytes(work / "source.json", kSourceShow);
        fs::create_directories(work / "targets");
        write_bytes(work / "targets" / "a.json", kSourceShow);
        write_bytes(work / "targets" / "b.json", kSourceShow);
    }

    // A source loaded, its first cue selected (it has blocks in groups 1 and 4), a folder chosen.
    void start_with_source_and_folder() {
        start();
        load_source(work / "source.json");
        select_cue(0);
        choose_folder(work / "targets");
    }

    static constexpr const char* kGroupKeys[] = {"params", "secondaryParams", "tertiaryParams",
                                                 "quaternaryParams"};

    // The preview's first line for the first cue and group g: its header, or that it has no
    // block there.
    QString preview_header() const { return preview().section(QLatin1Char('\n'), 0, 0); }
    QString header(int g) const {
        return t("preview_header",
                 {{"cue", "001  Intro   (a1)"}, {"g", g}, {"group_key", kGroupKeys[g - 1]}});
    }
    QString missing(int g) const {
        return t("preview_group_missing", {{"g", g}, {"group_key", kGroupKeys[g - 1]}});
    }

    QRadioButton* source_radio(int g) const {
        return w<QRadioButton>(QStringLiteral("rb_source_group_%1").arg(g).toLatin1().data());
    }

    void activate() {
        app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    }
};

// ----------------------------------------------------------------------------------------------
// Radio buttons and check boxes

TEST_F(AccessTest, ASourceGroupChosenByAnAssistiveToolShowsItsBlock) {
    start_with_source_and_folder();
    ASSERT_EQ(preview_header(), header(4));
    for (const int group : {1, 3, 4}) {
        do_action(source_radio(group), QAccessibleActionInterface::toggleAction());
        EXPECT_TRUE(source_radio(group)->isChecked());
        EXPECT_EQ(preview_header(), group == 3 ? missing(3) : header(group));
    }
}

TEST_F(AccessTest, ASourceGroupChosenByTheArrowKeysShowsItsBlock) {
    start_with_source_and_folder();
    activate();
    source_radio(4)->setFocus();
    QTest::keyClick(source_radio(4), Qt::Key_Left);
    EXPECT_TRUE(source_radio(3)->isChecked());
    EXPECT_EQ(preview_header(), missing(3));
    QTest::keyClick(source_radio(3), Qt::Key_Left);
    QTest::keyClick(source_radio(2), Qt::Key_Left);
    EXPECT_TRUE(source_radio(1)->isChecked());
    EXPECT_EQ(preview_header(), header(1));
}

// The backup check box and the target group are read when the run starts, whoever set them.
TEST_F(AccessTest, TheBackupBoxAndTargetGroupSetByAnAssistiveToolAreThoseOfTheRun) {
    start_with_source_and_folder();
    do_action(w<QCheckBox>("chk_backup"), QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(w<QCheckBox>("chk_backup")->isChecked());
    do_action(w<QRadioButton>("rb_target_group_2"), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(w<QRadioButton>("rb_target_group_2")->isChecked());
    tick_files({0});
    apply_yes();
    EXPECT_TRUE(files_starting_with(work / "targets", "a.json.bak.").empty())
        << "a backup was made";
    // Group 2 was replaced (the last cue's {"x": true} is gone), group 4 was left as it was.
    const std::string written = read_bytes(work / "targets" / "a.json");
    EXPECT_EQ(written.find("\"x\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"color\""), std::string::npos) << written;
}

// ----------------------------------------------------------------------------------------------
// Names read by assistive tools

class AccessibleNameTest : public AccessTest {
  protected:
    // Each control and the name an assistive tool reads for it, in the current language.
    QList<std::pair<const char*, QString>> expected_names() const {
        QList<std::pair<const char*, QString>> names = {
            {"cmb_lang", t("language")},       {"btn_load_source", t("load_source_btn")},
            {"lst_cues", t("src_frame")},      {"txt_preview", t("preview_frame")},
            {"chk_backup", t("make_backup")},  {"btn_all_on", t("select_all")},
            {"btn_all_off", t("select_none")}, {"btn_check", t("check_btn")},
            {"btn_apply", t("apply_btn")},     {"btn_folder", t("choose_folder_btn")},
            {"ent_folder", t("target_frame")}, {"files_canvas", t("target_frame")},
            {"txt_log", t("log_frame")},       {"lbl_help", t("help_link_label")},
        };
        static const char* const kSource[] = {"rb_source_group_1", "rb_source_group_2",
                                              "rb_source_group_3", "rb_source_group_4"};
        static const char* const kTarget[] = {"rb_target_group_1", "rb_target_group_2",
                                              "rb_target_group_3", "rb_target_group_4"};
        for (int g = 1; g <= 4; ++g) {
            names.append({kSource[g - 1], t("source_group") + QStringLiteral(" %1").arg(g)});
            names.append({kTarget[g - 1], t("target_group") + QStringLiteral(" %1").arg(g)});
        }
        return names;
    }

    void expect_names() {
        for (const auto& [name, text] : expected_names()) {
            QAccessibleInterface* access = accessible(w<QWidget>(name));
            ASSERT_NE(access, nullptr);
            if (std::string_view(name) == "cmb_lang") {
                // A chooser's name is its current entry on Linux; tools there read the label
                // that names it, elsewhere the name set on it.
                EXPECT_EQ(w<QWidget>(name)->accessibleName(), text);
                const auto labels = access->relations(QAccessible::Label);
                ASSERT_EQ(labels.size(), 1);
                EXPECT_EQ(labels.front().first->text(QAccessible::Name), text);
                continue;
            }
            EXPECT_EQ(access->text(QAccessible::Name), text) << name;
        }
    }
};

TEST_F(AccessibleNameTest, EveryControlIsNamedInTheLanguageOfTheWindow) {
    set_config("language=de\n");
    start_with_source_and_folder();
    expect_names();
    pick_language(QStringLiteral("es"));
    ASSERT_EQ(t("src_frame"), qs(blockcaster::load_lang(program_dir, "es").t("src_frame")));
    expect_names();
}

// A button's text from a language file is read as it is: an '&' is no shortcut marker.
TEST_F(AccessibleNameTest, NamesKeepTheTextsOfTheLanguageFile) {
    patch_language("en", {{"select_all", "Tick &all"}, {"src_frame", "Shows & <b>cues</b>"}});
    start_with_source_and_folder();
    EXPECT_EQ(accessible(w<QWidget>("btn_all_on"))->text(QAccessible::Name),
              QStringLiteral("Tick &all"));
    EXPECT_EQ(accessible(w<QWidget>("lst_cues"))->text(QAccessible::Name),
              QStringLiteral("Shows & <b>cues</b>"));
}

// ----------------------------------------------------------------------------------------------
// Keyboard

TEST_F(AccessTest, TabGoesThroughTheControlsInReadingOrder) {
    start_with_source_and_folder();
    activate();
    // Tab stops at the chosen button of each group.
    w<QRadioButton>("rb_source_group_2")->setChecked(true);
    w<QWidget>("cmb_lang")->setFocus();
    const QStringList expected = {"cmb_lang",          "btn_load_source", "lst_cues",
                                  "rb_source_group_2", "txt_preview",     "rb_target_group_4",
                                  "chk_backup",        "btn_all_on",      "btn_all_off",
                                  "btn_check",         "btn_apply",       "btn_folder",
                                  "backups_button",    "ent_folder",      "files_canvas",
                                  "txt_log",           "lbl_help",        "cmb_lang"};
    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, expected) << visited.join(" ").toStdString();
}

// The file list takes the keyboard where the user looks, as showsplicer's cue list does.
TEST_F(AccessTest, TheFileListsKeyboardWorksOnTheRowsInView) {
    fs::create_directories(work / "many");
    for (int i = 0; i < 60; ++i) {
        write_bytes(work / "many" / ("show_" + std::to_string(100 + i) + ".json"), kSourceShow);
    }
    start();
    load_source(work / "source.json");
    choose_folder(work / "many");
    activate();
    expect_keyboard_on_rows_in_view(*file_list());
}

TEST_F(AccessTest, CtrlOLoadsTheSourceShow) {
    start();
    activate();
    dialogs.file_answers.push_back(path_qs(work / "source.json"));
    QTest::keyClick(app.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(cue_lines().size(), 4);
    EXPECT_TRUE(w<QLabel>("lbl_source")->text().contains(path_qs(work / "source.json")));
    EXPECT_TRUE(dialogs.file_answers.empty()) << "the chooser wasn't asked";
}

TEST_F(AccessTest, CtrlQClosesTheWindow) {
    start();
    activate();
    QTest::keyClick(app.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(app->isVisible());
}

// ----------------------------------------------------------------------------------------------
// Dropped files

class DropTest : public AccessTest {
  protected:
    // Places on the window where a user might let go: the source line, the preview, the folder
    // line, the file list and the log.
    QList<QWidget*> drop_places() const {
        return {w<QWidget>("lbl_source"), w<QWidget>("txt_preview"), w<QWidget>("ent_folder"),
                w<QWidget>("files_frame"), w<QWidget>("txt_log")};
    }
};

TEST_F(DropTest, ADroppedShowFileLoadsAsTheSourceAsIfChosen) {
    start();
    for (QWidget* place : drop_places()) {
        SCOPED_TRACE(place->objectName().toStdString());
        EXPECT_TRUE(
            desktop::drop_on(*place, *desktop::local_items({path_qs(work / "source.json")})));
        EXPECT_EQ(cue_lines().size(), 4);
        const std::string path = showdoc::path_to_utf8(work / "source.json");
        EXPECT_EQ(w<QLabel>("lbl_source")->text(),
                  t("source_loaded", {{"path", path}, {"cuepath", "show.patternCue"}, {"n", 4}}));
        EXPECT_EQ(last_log_line(), t("log_loaded_source", {{"n", 4}, {"path", path}}));
    }
    EXPECT_TRUE(w<QWidget>("lst_cues")->isEnabled());
    EXPECT_TRUE(dialogs.calls.isEmpty()) << "a dialog was opened";
}

TEST_F(DropTest, ADroppedFolderBecomesTheTargetFolderAsIfChosen) {
    start();
    EXPECT_TRUE(desktop::drop_on(*w<QWidget>("files_frame"),
                                 *desktop::local_items({path_qs(work / "targets")})));
    EXPECT_EQ(w<QLineEdit>("ent_folder")->text(),
              t("folder_selected", {{"path", showdoc::path_to_utf8(work / "targets")}}));
    EXPECT_EQ(file_rows(), QStringList({"a.json", "b.json"}));
    EXPECT_TRUE(dialogs.calls.isEmpty()) << "a dialog was opened";
}

// A dropped file that is no show is reported as one chosen with the button is.
TEST_F(DropTest, ADroppedFileThatIsNoShowIsReportedAndChangesNothing) {
    start();
    load_source(work / "source.json");
    write_bytes(work / "broken.json", "{\"show\": ");
    const QStringList cues = cue_lines();
    EXPECT_TRUE(desktop::drop_on(*w<QWidget>("txt_preview"),
                                 *desktop::local_items({path_qs(work / "broken.json")})));
    EXPECT_TRUE(error_text().startsWith(t("failed_load"))) << error_text().toStdString();
    EXPECT_EQ(cue_lines(), cues);
}

TEST_F(DropTest, AnythingElseIsRefusedWithNoChange) {
    start();
    choose_folder(work / "targets");
    const qsizetype dialogs_before = dialogs.calls.size();
    const QString folder_line = w<QLineEdit>("ent_folder")->text();
    const QStringList log = log_lines();
    const QString source = path_qs(work / "source.json");
    std::vector<std::unique_ptr<QMimeData>> refused;
    refused.push_back(desktop::local_items({source, path_qs(work / "targets" / "a.json")}));
    refused.push_back(desktop::local_items({source, path_qs(work / "targets")}));
    refused.push_back(desktop::local_items({path_qs(work / "missing.json")}));
    refused.push_back(std::make_unique<QMimeData>());
    refused.back()->setUrls({QUrl(QStringLiteral("https://example.org/show.json"))});
    refused.push_back(std::make_unique<QMimeData>());
    refused.back()->setText(source);
    for (std::size_t i = 0; i < refused.size(); ++i) {
        for (QWidget* place : drop_places()) {
            EXPECT_FALSE(desktop::drop_on(*place, *refused[i]))
                << i << " on " << place->objectName().toStdString();
        }
    }
    EXPECT_TRUE(cue_lines().isEmpty());
    EXPECT_EQ(w<QLineEdit>("ent_folder")->text(), folder_line);
    EXPECT_EQ(log_lines(), log);
    EXPECT_EQ(dialogs.calls.size(), dialogs_before) << "a dialog was opened";
}

}  // namespace
}  // namespace bctest
