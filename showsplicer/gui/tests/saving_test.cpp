// Copying ticked cues into the target show and writing it.
#include <QAccessible>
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
                  de("log_target_desc_set") + "\n" + de("log_finished", {{"count", 2}}) + "\n\n");
    EXPECT_EQ(log().mid(log_before.size()),
              "Angehakte Cues: [0, 2]\n"
              "Showname der Ziel-Show gesetzt: Neujahr 2027\n"
              "Show-ID der Ziel-Show gesetzt: NJ-27 (Feld „ID“)\n"
              "Beschreibung der Ziel-Show gesetzt.\n"
              "Fertig – übernommene Cues: 2\n\n");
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

TEST_F(SplicerSavingTest, IdGoesToIdThenLowerIdThenNewLastMember) {
    struct Case {
        const char* show_members;
        const char* expected_key_order;
        const char* key;
    };
    const Case cases[] = {
        {R"("ID": "old", "name": "n", "patternCue": [])", "ID name patternCue", "ID"},
        {R"("id": "old", "name": "n", "patternCue": [])", "id name patternCue", "id"},
        {R"("id": "a", "ID": "", "patternCue": [])", "id ID patternCue", "ID"},
        {R"("name": "n", "patternCue": [])", "name patternCue ID", "ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show_members);
        load_both(std::string(R"({"show": {)") + c.show_members + "}}");
        tick(0);
        set_entry("ent_target_show_id", " NEW-ID ");
        click("btn_save");
        const auto& show = written_show(target_path_);
        QStringList keys;
        for (const showdoc::Member& member : show) {
            keys << QString::fromStdString(std::string(member.key()));
        }
        EXPECT_EQ(keys.join(' '), c.expected_key_order);
        EXPECT_EQ(show.find(c.key)->as_string(), "NEW-ID");
        EXPECT_TRUE(
            log().contains(de("log_target_id_set", {{"id", "NEW-ID"}, {"key", c.key}}) + "\n"));
    }
}

TEST_F(SplicerSavingTest, NumericTargetIdLeavesTheEntryEmptyAndTheIdUnchanged) {
    load_both(R"({"show": {"name": "n", "ID": 42, "patternCue": []}})");
    EXPECT_EQ(entry("ent_target_show_id"), QString());
    tick(0);
    click("btn_save");
    const auto& show = written_show(target_path_);
    EXPECT_EQ(show.find("ID")->as_integer(), "42");
    EXPECT_TRUE(log().contains(de("log_target_id_not_changed") + "\n"));
}

TEST_F(SplicerSavingTest, TickingTwoThenZeroAppendsZeroThenTwo) {
    load_both();
    tick(2);
    tick(0);
    click("btn_save");
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro", "Finale"}));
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

TEST_F(SplicerSavingTest, CopiesAreIndependentOfLaterSourceLoads) {
    load_both();
    tick(0);
    click("btn_save");
    // Loading another source doesn't reach into the copies already appended in memory.
    load_source(R"({"show": {"patternCue": [{"name": "Other"}]}})");
    tick(0);
    click("btn_save");
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro", "Other"}));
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
        // The metadata lines are logged, nothing after them.
        EXPECT_EQ(log().mid(log_before.size()),
                  de("log_selected_cues", {{"indices", "[0]"}}) + "\n" +
                      de("log_target_name_set", {{"name", "Winterball"}}) + "\n" +
                      de("log_target_id_set", {{"id", "WB-1"}, {"key", "ID"}}) + "\n" +
                      de("log_target_desc_set") + "\n");
        QFile::setPermissions(target_path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

TEST_F(SplicerSavingTest, FailedWriteKeepsTheChangesInMemory) {
    load_both();
    tick(0);
    const QString blocked = data_.filePath(QStringLiteral("missing/out.json"));
    set_entry("ent_target_path", blocked);
    click("btn_save");
    ASSERT_EQ(dialogs_.last_box().kind, "error");
    set_entry("ent_target_path", target_path_);
    click("btn_save");
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro", "Intro"}));
}

}  // namespace
}  // namespace showsplicer::gui_test
