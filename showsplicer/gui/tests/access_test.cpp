// Keyboard and assistive tools: accessible names, the tab order, the shortcuts, check boxes
// toggled without a click, and the wheel over the language menu.
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>

#include "gui_fixture.h"
#include "wheel_actions.h"

namespace showsplicer::gui_test {
namespace {

// Row 0 is Intro and row 1 is Finale; the tests tick cues by these positions. The target below
// starts without cues, so a cue name found in it later came from a save.
constexpr const char* kSource = R"({"show": {"name": "Sommerfest", "patternCue": [
  {"name": "Intro", "uuid": "u-0"}, {"name": "Finale", "uuid": "u-1"}]}})";
constexpr const char* kTarget = R"({"show": {"name": "Winterball", "patternCue": []}})";

// The stamp of backup names at the fixture clock's time.
const QString kStamp = QStringLiteral("20261215-101500");

QString accessible_name(QWidget* widget) {
    // On Linux Qt reads a drop-down list's value as its name and its name only on other systems
    // (Windows, macOS); what those read is the name given.
    if (qobject_cast<QComboBox*>(widget) != nullptr) {
        return widget->accessibleName();
    }
    // Asks Qt's accessibility interface instead of the widget's property, because Qt can also take
    // a name from a control's own text or its label when none was set.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

// What an assistive tool reads for each control: the text of this key.
struct NamedControl {
    const char* control;
    const char* key;
};
// The label, entry and browse button of one row share a key, so all three must read the same text.
const NamedControl kNamedControls[] = {
    {"lbl_source_file", "label_source_show_json"},
    {"ent_source_path", "label_source_show_json"},
    {"btn_browse_source", "label_source_show_json"},
    {"lbl_lang", "label_language"},
    {"opt_lang", "label_language"},
    {"lbl_target_file", "label_target_show_json"},
    {"ent_target_path", "label_target_show_json"},
    {"btn_browse_target", "label_target_show_json"},
    {"hint_label", "hint_under_paths"},
    {"frame_cues", "frame_cues_title"},
    {"cue_canvas", "frame_cues_title"},
    {"btn_tick_all", "button_tick_all"},
    {"btn_untick_all", "button_untick_all"},
    {"frame_target_meta", "frame_target_meta_title"},
    {"lbl_target_show_name", "target_show_name_label"},
    {"ent_target_show_name", "target_show_name_label"},
    {"lbl_target_show_id", "target_show_id_label"},
    {"ent_target_show_id", "target_show_id_label"},
    {"lbl_target_show_desc", "target_show_desc_label"},
    {"ent_target_show_desc", "target_show_desc_label"},
    {"frame_log", "frame_log_title"},
    {"log_text", "frame_log_title"},
    {"chk_backup", "make_backup"},
    {"btn_save", "button_save"},
    {"btn_quit", "button_quit"},
    {"link_label", "help_link_label"},
};

class SplicerAccessTest : public SplicerTest {
  protected:
    // Compares with the shipped language file's text, not with a copy kept here. EXPECT lets the
    // loop go on after a mismatch, so one run reports every control that is wrongly named.
    void expect_names(const std::string& code) {
        for (const auto& [control, key] : kNamedControls) {
            EXPECT_EQ(accessible_name(find<QWidget>(control)), shipped(code, key)) << control;
        }
    }
    // The object names of the controls that Tab visits from the first path entry on.
    QStringList tab_through(int presses) {
        // The window must be active first (activate), since without an active window focusWidget()
        // is null and the next line would dereference it. The result holds the starting entry plus
        // one name per press.
        find<QWidget>("ent_source_path")->setFocus();
        QStringList visited = {QApplication::focusWidget()->objectName()};
        for (int i = 0; i < presses; ++i) {
            // The focus moves with each press, so the receiver is looked up anew every time.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        return visited;
    }
};

TEST_F(SplicerAccessTest, EveryControlIsNamedInTheCurrentLanguage) {
    start_in("de");
    expect_names("de");
    // The window was built in German; these switches go through the running window, so names set
    // only once at construction would show up here as stale.
    for (const std::string code : {"fr", "en", "es"}) {
        SCOPED_TRACE(code);
        choose_language(QString::fromStdString(code));
        expect_names(code);
    }
    // Nothing the keyboard reaches is left without a name.
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
        // TabFocus is one bit of the policy, hence the mask. isVisibleTo leaves out controls
        // hidden within the window, without needing the window itself to be on screen.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window_.get())) {
            EXPECT_FALSE(accessible_name(widget).isEmpty()) << widget->objectName().toStdString();
        }
    }
}

TEST_F(SplicerAccessTest, TabFollowsTheReadingOrder) {
    start_in("en");
    activate();
    // The first name stands again at the end to show that Tab wraps around. The list and the log
    // are one stop each, so Tab must leave them and not be taken as input.
    const QStringList reading_order = {
        "ent_source_path",
        "btn_browse_source",
        "opt_lang",
        "ent_target_path",
        "btn_browse_target",
        "cue_canvas",
        "btn_tick_all",
        "btn_untick_all",
        "ent_target_show_name",
        "ent_target_show_id",
        "ent_target_show_desc",
        "log_text",
        "chk_backup",
        "btn_save",
        "btn_quit",
        "link_label",
        "ent_source_path",
    };
    // Saving is off until both shows are loaded: Tab passes over it.
    QStringList without_save = reading_order;
    without_save.removeAll("btn_save");
    // One press fewer than names, as the start is counted: 16 names without the save button take
    // 15 presses, the full 17 take 16.
    EXPECT_EQ(tab_through(without_save.size() - 1), without_save);

    load_source(kSource);
    load_target(kTarget);
    // The second walk expects the save button as a stop, so it makes sense only once saving is on.
    ASSERT_TRUE(save_enabled());
    EXPECT_EQ(tab_through(reading_order.size() - 1), reading_order);
}

// The cue list takes the keyboard where the user looks, as blockcaster's file list does.
TEST_F(SplicerAccessTest, TheCueListsKeyboardWorksOnTheRowsInView) {
    start_in("en");
    std::string text = R"({"show": {"patternCue": [)";
    // Puts a comma before each cue but the first: i = 0 adds {"name": "Cue 0"}, i = 1 adds
    // ,{"name": "Cue 1"}.
    for (int i = 0; i < 60; ++i) {
        text += (i ? "," : "") + std::string(R"({"name": "Cue )") + std::to_string(i) + "\"}";
    }
    text += "]}}";
    load_source(text);
    activate();
    expect_keyboard_on_rows_in_view(*cue_list());
}

TEST_F(SplicerAccessTest, CtrlOLoadsTheSourceShow) {
    start_in("en");
    activate();
    const QString path = data_file("source.json", kSource);
    // The answer must be queued before the key press, because the chooser is asked while the press
    // is being handled.
    dialogs.file_answers.push_back(path);
    // The key goes to a target entry, so the shortcut has to work away from the source row.
    QTest::keyClick(find<QWidget>("ent_target_show_name"), Qt::Key_O, Qt::ControlModifier);
    const auto asked = dialogs.calls_of("open_file");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "Open the source show");
    EXPECT_EQ(entry("ent_source_path"), path);
    EXPECT_EQ(cue_texts().size(), 2);
}

TEST_F(SplicerAccessTest, CtrlSSavesOnlyWhenSavingIsOn) {
    start_in("en");
    activate();
    load_source(kSource);
    tick(1);
    // A cue is ticked but no target is loaded, so the shortcut must do nothing at all: neither a
    // save nor an error box.
    QTest::keyClick(find<QWidget>("ent_target_show_name"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.calls_of("error").isEmpty());
    EXPECT_TRUE(dialogs.calls_of("information").isEmpty());

    const QString target = load_target(kTarget);
    const std::string before = read_bytes(path_of(target));
    QTest::keyClick(find<QWidget>("ent_target_show_name"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.last_box().kind, "information");
    EXPECT_NE(read_bytes(path_of(target)), before);
    // Finale was ticked before the target was loaded, so finding it also shows that loading a
    // target keeps the source's ticks.
    EXPECT_NE(read_bytes(path_of(target)).find("Finale"), std::string::npos);
}

TEST_F(SplicerAccessTest, CtrlQClosesTheWindow) {
    start_in("en");
    activate();
    // Nothing is loaded or ticked, so closing has nothing unsaved to ask about.
    QTest::keyClick(find<QWidget>("ent_source_path"), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(SplicerAccessTest, BackupBoxUntickedByAnAssistiveToolMakesNoBackup) {
    start_in("de");
    load_source(kSource);
    const QString target = load_target(kTarget);
    tick(0);
    auto* box = find<QCheckBox>("chk_backup");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(face->state().checked);
    // Toggles through the accessibility interface with no mouse or key event, so the save has to
    // follow the box's state and not a click on it.
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(face->state().checked);
    EXPECT_FALSE(box->isChecked());

    click("btn_save");
    EXPECT_EQ(dialogs.last_box().kind, "information");
    // The fixture's clock fixes the stamp, so the exact backup name can be checked: the target's
    // path, then .bak.20261215-101500.
    EXPECT_FALSE(QFile::exists(target + ".bak." + kStamp));

    // Ticked again by the tool, the next save keeps a backup.
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(box->isChecked());
    // The first save left no file of this name, so the one found below is from this save, even
    // though the stamp is the same.
    save_again();
    EXPECT_TRUE(QFile::exists(target + ".bak." + kStamp));
}

TEST_F(SplicerAccessTest, WheelOverTheLanguageMenuChangesNothing) {
    copy_language_files();
    // The comment line and the CRLF endings make a rewrite of the settings file visible in the
    // comparison at the end.
    const std::string config = "# mine\r\nlanguage=de\r\n";
    write_program_file(QStringLiteral("config.cfg"), config);
    start();
    auto* menu = find<QComboBox>("opt_lang");
    // Qt counts 120 per wheel notch: single notches both ways, three at once, and the partial
    // steps 40 and -15 that fine-grained wheels send. Turning both ways matters because a menu at
    // one end of its list could move only in the other direction.
    for (const int delta : {-120, -120, 120, -360, 40, -15}) {
        desktop::turn_wheel(*menu, delta);
        EXPECT_EQ(menu->currentText(), "de");
        EXPECT_EQ(label("lbl_lang"), shipped("de", "label_language"));
        EXPECT_EQ(window_->windowTitle(), shipped("de", "app_title"));
    }
    // The file must be unchanged byte for byte: no language choice was saved on the way.
    EXPECT_EQ(config_text(), config);
}

}  // namespace
}  // namespace showsplicer::gui_test
