// Copying ticked cues into the target show and writing it.
#include <QAccessible>
#include <QCheckBox>
#include <QFileDevice>
#include <functional>

#include "gui_fixture.h"
#include "showdoc/json.h"

namespace showsplicer::gui_test {
namespace {

constexpr const char* kSource = R"({"show": {"name": "Sommerfest", "ID": "SF-1", "patternCue": [
  {"name": "Intro", "uuid": "u-0", "duration": 12, "params": {"dim": 1.0}},
  {"name": "Strobe", "uuid": "u-1"},
  {"name": "Finale", "uuid": "u-2", "duration": 4.5, "secondaryParams": {"rgb": [255, 0, 0]}}
]}})";

// The stamp of backup names at the fixture clock's time.
const QString kStamp = QStringLiteral("20261215-101500");

constexpr const char* kTarget = R"({"version": 3, "show": {"name": "Winterball", "ID": "WB-1",
  "description": "Ballroom", "patternCue": [{"name": "Preset", "uuid": "t-0"}], "bpm": 120}})";

// Text in the writer's layout with the platform's line ends.
std::string native(std::string text) {
    const std::string_view end = showdoc::platform_line_end();
    if (end == "\n") {
        return text;
    }
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += end;
        } else {
            out += c;
        }
    }
    return out;
}

class SplicerSavingTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        start_in("de");
    }
    QString de(std::string_view key, const showdoc::Args& values = {}) {
        return shipped("de", key, values);
    }
    void load_both(const std::string& target = kTarget) {
        source_path_ = load_source(kSource);
        target_path_ = load_target(target);
        ASSERT_TRUE(save_enabled());
    }
    showdoc::Document written(const QString& path) const {
        auto read = showdoc::read_json(to_path(path));
        EXPECT_TRUE(read.ok()) << read.error();
        return read.ok() ? std::move(read).value() : showdoc::Document();
    }
    const showdoc::Object& written_show(const QString& path) {
        written_doc_ = written(path);
        return written_doc_.root().as_object().find("show")->as_object();
    }
    QStringList written_cue_names(const QString& path) {
        QStringList names;
        for (const auto& cue : written_show(path).find("patternCue")->as_array()) {
            names << QString::fromStdString(std::string(cue.as_object().find("name")->as_string()));
        }
        return names;
    }

    // Ticks or unticks the backup check box with a click.
    void set_backup(bool on) {
        auto* box = find<QCheckBox>("chk_backup");
        if (box->isChecked() != on) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
        ASSERT_EQ(box->isChecked(), on);
    }

    QString source_path_;
    QString target_path_;
    showdoc::Document written_doc_;
};

TEST_F(SplicerSavingTest, FullTransferWritesTheExpectedFile) {
    load_both();
    tick(2);
    tick(0);
    set_entry("ent_target_show_name", "  Neujahr 2027 ");
    set_entry("ent_target_show_id", "NJ-27");
    set_entry("ent_target_show_desc", "Großer Saal – Ü30");
    const QString log_before = log();
    click("btn_save");
    const QString backup = target_path_ + ".bak." + kStamp;

    EXPECT_EQ(read_bytes(target_path_), native(R"({
  "version": 3,
  "show": {
    "name": "Neujahr 2027",
    "ID": "NJ-27",
    "description": "Großer Saal – Ü30",
    "patternCue": [
      {
        "name": "Preset",
        "uuid": "t-0"
      },
      {
        "name": "Intro",
        "uuid": "u-0",
        "duration": 12,
        "params": {
          "dim": 1.0
        }
      },
      {
        "name": "Finale",
        "uuid": "u-2",
        "duration": 4.5,
        "secondaryParams": {
          "rgb": [
            255,
            0,
            0
          ]
        }
      }
    ],
    "bpm": 120
  }
})"));

    EXPECT_EQ(log().mid(log_before.size()),
              de("log_selected_cues", {{"indices", "[0, 2]"}}) + "\n" +
                  de("log_target_name_set", {{"name", "Neujahr 2027"}}) + "\n" +
                  de("log_target_id_set", {{"id", "NJ-27"}, {"key", "ID"}}) + "\n" +
                  de("log_target_desc_set") + "\n" +
                  de("log_backup_written", {{"path", backup.toStdString()}}) + "\n" +
                  de("log_finished", {{"count", 2}}) + "\n\n");
    EXPECT_EQ(log().mid(log_before.size()),
              "Angehakte Cues: [0, 2]\n"
              "Showname der Ziel-Show gesetzt: Neujahr 2027\n"
              "Show-ID der Ziel-Show gesetzt: NJ-27 (Feld „ID“)\n"
              "Beschreibung der Ziel-Show gesetzt.\n"
              "Sicherungskopie angelegt: " +
                  backup + "\nFertig – übernommene Cues: 2\n\n");
    // The backup holds the file as it was.
    EXPECT_EQ(read_bytes(backup), kTarget);
    const auto box = dialogs_.last_box();
    EXPECT_EQ(box.kind, "information");
    EXPECT_EQ(box.title, de("msg_info_success_title"));
    EXPECT_EQ(box.text, de("msg_info_success", {{"count", 2}}));
    // Ticks, entries and both sides stay as they were.
    EXPECT_EQ(ticked_cues(), (QList<int>{0, 2}));
    EXPECT_EQ(entry("ent_target_show_name"), "  Neujahr 2027 ");
    EXPECT_TRUE(save_enabled());
    // The source file is never written.
    EXPECT_EQ(read_bytes(source_path_), kSource);
}

TEST_F(SplicerSavingTest, BlankEntriesLeaveNameIdAndDescriptionUnchanged) {
    set_backup(false);
    for (const char* blank : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + blank + "'");
        load_both();
        tick(1);
        set_entry("ent_target_show_name", blank);
        set_entry("ent_target_show_id", blank);
        set_entry("ent_target_show_desc", blank);
        const QString log_before = log();
        click("btn_save");
        const auto& show = written_show(target_path_);
        EXPECT_EQ(show.find("name")->as_string(), "Winterball");
        EXPECT_EQ(show.find("ID")->as_string(), "WB-1");
        EXPECT_EQ(show.find("description")->as_string(), "Ballroom");
        EXPECT_EQ(log().mid(log_before.size()), de("log_selected_cues", {{"indices", "[1]"}}) +
                                                    "\n" + de("log_target_name_not_changed") +
                                                    "\n" + de("log_target_id_not_changed") + "\n" +
                                                    de("log_target_desc_not_changed") + "\n" +
                                                    de("log_finished", {{"count", 1}}) + "\n\n");
    }
}

// The entries are filled in from the target; only those the user changed are applied, so a
// value that the entry's rules would trim or move stays byte for byte as it was.
TEST_F(SplicerSavingTest, OnlyEditedEntriesChangeTheTarget) {
    set_backup(false);
    const std::string target =
        R"({"show": {"name": "  Gala 2026  ", "ID": "", "id": "G-7", "description": "Saal 1\n",
            "patternCue": []}})";
    load_both(target);
    EXPECT_EQ(entry("ent_target_show_name"), "  Gala 2026  ");
    EXPECT_EQ(entry("ent_target_show_id"), "G-7");
    EXPECT_EQ(entry("ent_target_show_desc"), "Saal 1\n");
    tick(0);
    QString log_before = log();
    click("btn_save");
    EXPECT_EQ(showdoc::pretty_json(*written(target_path_).root().as_object().find("show")),
              R"({
  "name": "  Gala 2026  ",
  "ID": "",
  "id": "G-7",
  "description": "Saal 1\n",
  "patternCue": [
    {
      "name": "Intro",
      "uuid": "u-0",
      "duration": 12,
      "params": {
        "dim": 1.0
      }
    }
  ]
})");
    EXPECT_EQ(log().mid(log_before.size()), de("log_selected_cues", {{"indices", "[0]"}}) + "\n" +
                                                de("log_target_name_not_changed") + "\n" +
                                                de("log_target_id_not_changed") + "\n" +
                                                de("log_target_desc_not_changed") + "\n" +
                                                de("log_finished", {{"count", 1}}) + "\n\n");

    // An edited ID goes in by the usual rules (into "ID", which exists); the rest stays.
    set_entry("ent_target_show_id", " G-8 ");
    log_before = log();
    click("btn_save");
    const auto& show = written_show(target_path_);
    EXPECT_EQ(show.find("ID")->as_string(), "G-8");
    EXPECT_EQ(show.find("id")->as_string(), "G-7");
    EXPECT_EQ(show.find("name")->as_string(), "  Gala 2026  ");
    EXPECT_EQ(show.find("description")->as_string(), "Saal 1\n");
    EXPECT_TRUE(log()
                    .mid(log_before.size())
                    .contains(de("log_target_id_set", {{"id", "G-8"}, {"key", "ID"}}) + "\n" +
                              de("log_target_desc_not_changed") + "\n"));

    // Saved, the entry's text counts as untouched: saving again leaves the ID alone.
    log_before = log();
    click("btn_save");
    EXPECT_TRUE(log().mid(log_before.size()).contains(de("log_target_id_not_changed")));
}

TEST_F(SplicerSavingTest, AnotherTypedPathLeavesTheLoadedFileUntouched) {
    load_both();
    tick(1);
    const QString other = data_.filePath(QStringLiteral("copy.json"));
    set_entry("ent_target_path", "  " + other + "  ");
    click("btn_save");
    EXPECT_EQ(read_bytes(target_path_), kTarget);
    EXPECT_EQ(written_cue_names(other), (QStringList{"Preset", "Strobe"}));
    // No final line end.
    EXPECT_EQ(read_bytes(other).back(), '}');
}

TEST_F(SplicerSavingTest, TickAllAndUntickAllReachEveryCue) {
    load_both();
    tick(1);
    click("btn_tick_all");
    EXPECT_EQ(ticked_cues(), (QList<int>{0, 1, 2}));
    click("btn_save");
    EXPECT_EQ(written_cue_names(target_path_),
              (QStringList{"Preset", "Intro", "Strobe", "Finale"}));

    click("btn_untick_all");
    EXPECT_TRUE(ticked_cues().isEmpty());
    const std::string saved = read_bytes(target_path_);
    click("btn_save");
    EXPECT_EQ(dialogs_.last_box().kind, "warning");
    EXPECT_EQ(read_bytes(target_path_), saved);
}

TEST_F(SplicerSavingTest, ACueTickedByAnAssistiveToolIsCopied) {
    load_both();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(cue_list());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 3);
    QAccessibleInterface* strobe = list->child(1);
    EXPECT_EQ(strobe->text(QAccessible::Name), cue_texts()[1]);
    strobe->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(ticked_cues(), QList<int>{1});
    click("btn_save");
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Strobe"}));
}

TEST_F(SplicerSavingTest, SavingTwiceAppendsTwice) {
    load_both();
    tick(0);
    click("btn_save");
    click("btn_save");
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro", "Intro"}));
    EXPECT_EQ(dialogs_.calls_of("information").size(), 2);
}

TEST_F(SplicerSavingTest, SourceAndTargetMayBeTheSameFile) {
    const QString path = load_source(kSource);
    browse("btn_browse_target", path);
    ASSERT_TRUE(save_enabled());
    tick(1);
    click("btn_save");
    EXPECT_EQ(written_cue_names(path), (QStringList{"Intro", "Strobe", "Finale", "Strobe"}));
    // The listed source stays as loaded.
    EXPECT_EQ(cue_texts().size(), 3);
}

TEST_F(SplicerSavingTest, NoTickedCueShowsAWarning) {
    load_both();
    const QString log_before = log();
    click("btn_save");
    const auto box = dialogs_.last_box();
    EXPECT_EQ(box.kind, "warning");
    EXPECT_EQ(box.title, de("msg_warn_no_cues_selected_title"));
    EXPECT_EQ(box.text, de("msg_warn_no_cues_selected"));
    EXPECT_EQ(log(), log_before);
    EXPECT_EQ(read_bytes(target_path_), kTarget);
}

TEST_F(SplicerSavingTest, SaveWithoutBothSidesIsRefused) {
    load_source(kSource);
    tick(0);
    EXPECT_FALSE(save_enabled());
    window_->save_selected_cues();
    const auto box = dialogs_.last_box();
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.title, de("msg_error_source_load_title"));
    EXPECT_EQ(box.text, de("msg_error_no_source_target"));
}

TEST_F(SplicerSavingTest, FailedWriteShowsTheWritersDescription) {
    struct Case {
        const char* name;
        std::function<QString()> output;  // prepares and returns the output path
    };
    const Case cases[] = {
        {"missing folder",
         [this] { return data_.filePath(QStringLiteral("no-such-folder/out.json")); }},
        {"parent is a file",
         [this] {
             return data_file(QStringLiteral("plain.txt"), "x") + QStringLiteral("/out.json");
         }},
        {"read-only target",
         [this] {
             QFile::setPermissions(target_path_, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
             return target_path_;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_both();
        tick(0);
        const QString output = c.output();
        set_entry("ent_target_path", output);
        const std::string before = read_bytes(output);
        dialogs_.calls.clear();
        const QString log_before = log();
        click("btn_save");

        ASSERT_EQ(dialogs_.calls.size(), 1);
        const auto box = dialogs_.last_box();
        EXPECT_EQ(box.kind, "error");
        EXPECT_EQ(box.title, de("msg_error_source_load_title"));
        // The writer's own description, alone.
        const auto expected = showdoc::write_json(to_path(output), showdoc::Document().root(),
                                                  showdoc::FinalLineEnd::No);
        ASSERT_FALSE(expected.ok());
        EXPECT_EQ(box.text, QString::fromStdString(expected.error()));
        EXPECT_EQ(read_bytes(output), before);
        // The metadata lines (the entries are as filled in), then the failure; no backup is made
        // for a write that can't happen.
        EXPECT_EQ(log().mid(log_before.size()),
                  de("log_selected_cues", {{"indices", "[0]"}}) + "\n" +
                      de("log_target_name_not_changed") + "\n" + de("log_target_id_not_changed") +
                      "\n" + de("log_target_desc_not_changed") + "\n" +
                      de("log_save_failed", {{"error", expected.error()}}) + "\n");
        EXPECT_FALSE(QFile::exists(target_path_ + ".bak." + kStamp));
        QFile::setPermissions(target_path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

TEST_F(SplicerSavingTest, FailedWriteThenRetryCopiesOnce) {
    load_both();
    tick(0);
    const QString blocked = data_.filePath(QStringLiteral("missing/out.json"));
    set_entry("ent_target_path", blocked);
    click("btn_save");
    ASSERT_EQ(dialogs_.last_box().kind, "error");
    set_entry("ent_target_path", target_path_);
    click("btn_save");
    EXPECT_EQ(dialogs_.last_box().kind, "information");
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro"}));
}

TEST_F(SplicerSavingTest, AnotherExistingFileIsReplacedOnlyAfterYes) {
    load_both();
    tick(1);
    const std::string other_text = R"({"show": {"name": "Andere", "patternCue": []}})";
    const QString other = data_file(QStringLiteral("other.json"), other_text);
    set_entry("ent_target_path", other);
    const QString log_before = log();

    dialogs_.yes_no_answers = {false};
    click("btn_save");
    ASSERT_EQ(dialogs_.calls_of("ask_yes_no").size(), 1);
    const auto asked = dialogs_.last_box();
    EXPECT_EQ(asked.title, de("msg_ask_overwrite_title"));
    EXPECT_EQ(asked.text, de("msg_ask_overwrite", {{"path", other.toStdString()}}));
    EXPECT_EQ(asked.default_answer, desktop::Answer::No);
    // No changes nothing: no file, no backup, no log line.
    EXPECT_EQ(read_bytes(other), other_text);
    EXPECT_EQ(read_bytes(target_path_), kTarget);
    EXPECT_FALSE(QFile::exists(other + ".bak." + kStamp));
    EXPECT_EQ(log(), log_before);

    dialogs_.yes_no_answers = {true};
    click("btn_save");
    EXPECT_EQ(dialogs_.last_box().kind, "information");
    EXPECT_EQ(written_cue_names(other), (QStringList{"Preset", "Strobe"}));
    EXPECT_EQ(read_bytes(other + ".bak." + kStamp), other_text);
    EXPECT_EQ(read_bytes(target_path_), kTarget);

    // The file written is the target now: saving there again asks nothing.
    dialogs_.yes_no_answers = {false};
    click("btn_save");
    EXPECT_EQ(dialogs_.yes_no_answers.size(), 1u) << "asked again";
    EXPECT_EQ(written_cue_names(other), (QStringList{"Preset", "Strobe", "Strobe"}));
}

TEST_F(SplicerSavingTest, TargetChangedOnDiskIsReplacedOnlyAfterYes) {
    load_both();
    tick(0);
    const std::string changed = R"({"show": {"name": "Von Hand geändert", "patternCue": []}})";
    write_bytes(target_path_, changed);
    const QString log_before = log();

    dialogs_.yes_no_answers = {false};
    click("btn_save");
    ASSERT_EQ(dialogs_.calls_of("ask_yes_no").size(), 1);
    const auto asked = dialogs_.last_box();
    EXPECT_EQ(asked.title, de("msg_ask_target_changed_title"));
    EXPECT_EQ(asked.text, de("msg_ask_target_changed", {{"path", target_path_.toStdString()}}));
    EXPECT_EQ(asked.default_answer, desktop::Answer::No);
    EXPECT_EQ(read_bytes(target_path_), changed);
    EXPECT_EQ(log(), log_before);

    dialogs_.yes_no_answers = {true};
    click("btn_save");
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro"}));
    EXPECT_EQ(read_bytes(target_path_ + ".bak." + kStamp), changed);
}

TEST_F(SplicerSavingTest, BackupOnlyWhileTicked) {
    load_both();
    tick(0);
    auto* backup = find<QCheckBox>("chk_backup");
    ASSERT_TRUE(backup->isChecked());
    click("btn_save");
    EXPECT_EQ(read_bytes(target_path_ + ".bak." + kStamp), kTarget);

    set_backup(false);
    const QString log_before = log();
    click("btn_save");
    EXPECT_FALSE(QFile::exists(target_path_ + ".bak." + kStamp + ".2"));
    EXPECT_FALSE(log().mid(log_before.size()).contains(de("log_backup_written", {{"path", ""}})));
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro", "Intro"}));
}

TEST_F(SplicerSavingTest, FailedBackupIsLoggedAndStopsTheSave) {
    // The longest name a target may have leaves no room for a backup's: the system refuses it.
    source_path_ = load_source(kSource);
    target_path_ = load_target(kTarget, QString(239, QLatin1Char('s')) + QStringLiteral(".json"));
    ASSERT_TRUE(save_enabled());
    tick(0);
    const QString log_before = log();
    click("btn_save");
    const auto failure = showdoc::write_backup(to_path(target_path_), kStamp.toStdString());
    ASSERT_FALSE(failure.ok());
    const auto box = dialogs_.last_box();
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.title, de("msg_error_source_load_title"));
    EXPECT_EQ(box.text, de("msg_error_backup", {{"error", failure.error()}}));
    EXPECT_TRUE(log()
                    .mid(log_before.size())
                    .endsWith(de("log_target_desc_not_changed") + "\n" +
                              de("log_backup_failed", {{"error", failure.error()}}) + "\n"));
    EXPECT_EQ(read_bytes(target_path_), kTarget);

    // Without a backup the cue goes in once.
    set_backup(false);
    click("btn_save");
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro"}));
}

TEST_F(SplicerSavingTest, CopiedUuidsAlreadyInTheTargetAreLogged) {
    load_both(R"({"show": {"patternCue": [{"name": "Preset", "uuid": "u-2"}, {"uuid": "u-0"}]}})");
    tick(0);
    tick(1);
    tick(2);
    click("btn_save");
    EXPECT_TRUE(log().contains(de("log_repeated_uuids", {{"uuids", "u-0, u-2"}}) + "\n"));
    EXPECT_EQ(dialogs_.last_box().kind, "information");
}

TEST_F(SplicerSavingTest, EntriesKeepTextsOfAnyLength) {
    std::string description;
    for (int i = 0; i < 10000; ++i) {
        description += "Saal – Ü! ";  // ten characters
    }
    description += "Ende";
    showdoc::Document target;
    showdoc::Object& show = target.root().set_object().set("show").set_object();
    show.set("description").set_string(description);
    show.set("patternCue").set_array();
    load_both(showdoc::pretty_json(target.root()));
    const QString shown = entry("ent_target_show_desc");
    EXPECT_EQ(shown.size(), 100004);
    EXPECT_TRUE(shown.toStdString() == description);

    tick(0);
    click("btn_save");
    const std::string saved(written_show(target_path_).find("description")->as_string());
    EXPECT_TRUE(saved == description) << saved.size() << " bytes of " << description.size();
}

}  // namespace
}  // namespace showsplicer::gui_test
