// The save's wiring: the ticks, the entries, the typed path and the backup box reach the save;
// its questions are asked with No as their default; its outcome reaches the log and the box. What
// a save does with them is the session's, and tested there (showsplicer/core/tests).
#include <QAccessible>
#include <QCheckBox>
#include <functional>
#include <optional>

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

class SplicerSavingTest : public SplicerTest {
  protected:
    void SetUp() override {
        SplicerTest::SetUp();
        start_in("de");
    }
    void load_both(const std::string& target = kTarget) {
        source_path_ = load_source(kSource);
        target_path_ = load_target(target);
        ASSERT_TRUE(save_enabled());
    }
    // The "show" object of the file as written (the test fails first when there is none).
    const showdoc::Object& written_show(const QString& path) {
        auto read = showdoc::read_json(path_of(path));
        EXPECT_TRUE(read.ok()) << read.error();
        written_doc_ = read.ok() ? std::move(read).value() : showdoc::Document();
        return written_doc_.root().as_object().find("show")->as_object();
    }
    QStringList written_cue_names(const QString& path) {
        QStringList names;
        for (const auto& cue : written_show(path).find("patternCue")->as_array()) {
            names << QString::fromStdString(std::string(cue.as_object().find("name")->as_string()));
        }
        return names;
    }
    std::string bytes(const QString& path) const { return read_bytes(path_of(path)); }

    // Ticks or unticks the backup check box with a click.
    void set_backup(bool on) {
        auto* box = find<QCheckBox>("chk_backup");
        if (box->isChecked() != on) {
            click_mark(box);
        }
        ASSERT_EQ(box->isChecked(), on);
    }

    QString source_path_;
    QString target_path_;
    showdoc::Document written_doc_;
};

// The ticks in the list and the edited entries reach the save; the backup is made; the save's
// lines are appended to the log with an empty line after them, and its box is shown. The ticks,
// the entries, the listed source and both sides stay as they were.
TEST_F(SplicerSavingTest, TheTicksAndEntriesReachTheSaveAndItsOutcomeTheLogAndTheBox) {
    load_both();
    tick(2);
    tick(0);
    set_entry("ent_target_show_name", "  Neujahr 2027 ");
    set_entry("ent_target_show_id", "NJ-27");
    set_entry("ent_target_show_desc", "Großer Saal – Ü30");
    const QString log_before = log();
    click("btn_save");
    const QString backup = target_path_ + ".bak." + kStamp;

    const showdoc::Object& show = written_show(target_path_);
    EXPECT_EQ(show.find("name")->as_string(), "Neujahr 2027");
    EXPECT_EQ(show.find("ID")->as_string(), "NJ-27");
    EXPECT_EQ(show.find("description")->as_string(), "Großer Saal – Ü30");
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro", "Finale"}));
    EXPECT_EQ(bytes(backup), kTarget);

    EXPECT_EQ(log().mid(log_before.size()),
              de("log_selected_cues", {{"indices", "[0, 2]"}}) + "\n" +
                  de("log_target_name_set", {{"name", "Neujahr 2027"}}) + "\n" +
                  de("log_target_id_set", {{"id", "NJ-27"}, {"key", "ID"}}) + "\n" +
                  de("log_target_desc_set") + "\n" +
                  de("log_backup_written", {{"path", backup.toStdString()}}) + "\n" +
                  de("log_finished", {{"count", 2}}) + "\n\n");
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, "information");
    EXPECT_EQ(box.title, de("msg_info_success_title"));
    EXPECT_EQ(box.text, de("msg_info_success", {{"count", 2}}));

    EXPECT_EQ(ticked_cues(), (QList<int>{0, 2}));
    EXPECT_EQ(cue_texts().size(), 3);
    EXPECT_EQ(entry("ent_target_show_name"), "  Neujahr 2027 ");
    EXPECT_TRUE(save_enabled());
}

// Entries left as they were filled in reach the save as untouched: their members stay byte for
// byte, even where the rules for an edited entry would trim or move them.
TEST_F(SplicerSavingTest, EntriesLeftAsFilledInLeaveTheirMembersAlone) {
    set_backup(false);
    load_both(R"({"show": {"name": "  Gala 2026  ", "ID": "", "id": "G-7",
                  "description": "Saal 1\n", "patternCue": []}})");
    tick(0);
    const QString log_before = log();
    click("btn_save");
    const showdoc::Object& show = written_show(target_path_);
    EXPECT_EQ(show.find("name")->as_string(), "  Gala 2026  ");
    EXPECT_EQ(show.find("ID")->as_string(), "");
    EXPECT_EQ(show.find("id")->as_string(), "G-7");
    EXPECT_EQ(show.find("description")->as_string(), "Saal 1\n");
    EXPECT_TRUE(log().mid(log_before.size()).contains(de("log_target_name_not_changed")));
}

TEST_F(SplicerSavingTest, TheTypedPathIsWhereTheSaveWrites) {
    load_both();
    tick(1);
    const QString other = work_file(QStringLiteral("copy.json"));
    set_entry("ent_target_path", "  " + other + "  ");
    click("btn_save");
    EXPECT_EQ(bytes(target_path_), kTarget);
    EXPECT_EQ(written_cue_names(other), (QStringList{"Preset", "Strobe"}));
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
    const std::string saved = bytes(target_path_);
    click("btn_save");
    EXPECT_EQ(dialogs.last_box().kind, "warning");
    EXPECT_EQ(bytes(target_path_), saved);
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

// What stands in the way of a save is said in its box, before anything is logged or written.
TEST_F(SplicerSavingTest, ASaveWithoutBothShowsOrWithoutATickIsRefusedInABox) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* kind;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {"no target",
         [this] {
             load_source(kSource);
             tick(0);
             EXPECT_FALSE(save_enabled());
         },
         "error", de("msg_error_source_load_title"), de("msg_error_no_source_target")},
        {"no tick", [this] { load_both(); }, "warning", de("msg_warn_no_cues_selected_title"),
         de("msg_warn_no_cues_selected")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_in("de");
        c.prepare();
        const QString log_before = log();
        const auto files_before = read_bytes(work / "target.json");
        // The button, or Ctrl+S, reaches the save only while it is enabled; the save itself
        // checks again.
        window_->save_selected_cues();
        const auto box = dialogs.last_box();
        EXPECT_EQ(box.kind, c.kind);
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(log(), log_before);
        EXPECT_EQ(read_bytes(work / "target.json"), files_before);
    }
}

// A target the save can't write is told in German from start to end, in the box and the log.
TEST_F(SplicerSavingTest, AFailedWriteReadsGermanFromStartToEnd) {
    load_both();
    fs::permissions(path_of(target_path_),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    tick(0);
    const std::string before = bytes(target_path_);
    click("btn_save");

    const QString why =
        "„" + target_path_ + "“ kann nicht geschrieben werden: die Datei ist schreibgeschützt";
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.text, why);
    EXPECT_TRUE(
        log().endsWith("Speichern fehlgeschlagen – die Datei bleibt unverändert: " + why + "\n"))
        << log().toStdString();
    EXPECT_EQ(bytes(target_path_), before);
}

// A failed save: its lines end in the failure, its box says why, and the file is as it was.
TEST_F(SplicerSavingTest, AFailedSaveReachesTheLogAndTheBox) {
    struct Case {
        const char* name;
        std::function<QString()> target;  // loads the target, returns the path to save to
        std::function<showdoc::Failure(const QString&)> failure;  // what the save says went wrong
        const char* log_key;
        const char* box_key;  // nullptr: the failure's description alone
    };
    const Case cases[] = {
        {"write",
         [this] {
             load_both();
             return work_file(QStringLiteral("no-such-folder/out.json"));
         },
         [](const QString& output) {
             return showdoc::write_json(path_of(output), showdoc::Document().root(),
                                        showdoc::FinalLineEnd::No)
                 .failure();
         },
         "log_save_failed", nullptr},
        {"backup",
         [this] {
             // The longest name a target may have leaves no room for a backup's.
             load_source(kSource);
             return load_target(kTarget, QString(239, QLatin1Char('s')) + ".json");
         },
         [](const QString& output) {
             return showdoc::write_backup(path_of(output), kStamp.toStdString()).failure();
         },
         "log_backup_failed", "msg_error_backup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = c.target();
        set_entry("ent_target_path", output);
        tick(0);
        const std::string before = bytes(output);
        dialogs.calls.clear();
        const QString log_before = log();
        click("btn_save");

        const std::string failure = shipped_failure("de", c.failure(output));
        ASSERT_FALSE(failure.empty());
        ASSERT_EQ(dialogs.calls.size(), 1);
        const auto box = dialogs.last_box();
        EXPECT_EQ(box.kind, "error");
        EXPECT_EQ(box.title, de("msg_error_source_load_title"));
        EXPECT_EQ(box.text, c.box_key != nullptr ? de(c.box_key, {{"error", failure}})
                                                 : QString::fromStdString(failure));
        EXPECT_TRUE(
            log().mid(log_before.size()).startsWith(de("log_selected_cues", {{"indices", "[0]"}})));
        EXPECT_TRUE(log()
                        .mid(log_before.size())
                        .endsWith(de("log_target_desc_not_changed") + "\n" +
                                  de(c.log_key, {{"error", failure}}) + "\n"));
        EXPECT_EQ(bytes(output), before);
    }
}

// Before replacing another file, or a target changed on disk, the save asks, No by default. No
// changes nothing and logs nothing; yes saves.
TEST_F(SplicerSavingTest, TheQuestionsAreAskedWithNoAsTheirDefault) {
    struct Case {
        const char* name;
        std::function<QString()> prepare;  // returns the path saved to
        const char* title_key;
        const char* text_key;
    };
    const std::string other_text = R"({"show": {"name": "Andere", "patternCue": []}})";
    const Case cases[] = {
        {"another existing file",
         [&] {
             const QString other = data_file(QStringLiteral("other.json"), other_text);
             set_entry("ent_target_path", other);
             return other;
         },
         "msg_ask_overwrite_title", "msg_ask_overwrite"},
        {"the target changed on disk",
         [&] {
             write_bytes(path_of(target_path_), other_text);
             return target_path_;
         },
         "msg_ask_target_changed_title", "msg_ask_target_changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_in("de");
        load_both();
        tick(0);
        const QString output = c.prepare();
        const QString log_before = log();

        dialogs.calls.clear();
        dialogs.yes_no_answers = {false};
        click("btn_save");
        ASSERT_EQ(dialogs.calls_of("ask_yes_no").size(), 1);
        const auto asked = dialogs.last_box();
        EXPECT_EQ(asked.title, de(c.title_key));
        EXPECT_EQ(asked.text, de(c.text_key, {{"path", output.toStdString()}}));
        EXPECT_EQ(asked.default_answer, desktop::Answer::No);
        EXPECT_EQ(bytes(output), other_text);
        EXPECT_FALSE(QFile::exists(output + ".bak." + kStamp));
        EXPECT_EQ(log(), log_before);

        dialogs.yes_no_answers = {true};
        click("btn_save");
        EXPECT_EQ(dialogs.last_box().kind, "information");
        EXPECT_EQ(written_cue_names(output).back(), "Intro");
    }
}

TEST_F(SplicerSavingTest, TheBackupBoxDecidesWhetherABackupIsMade) {
    load_both();
    tick(0);
    ASSERT_TRUE(find<QCheckBox>("chk_backup")->isChecked());
    click("btn_save");
    EXPECT_EQ(bytes(target_path_ + ".bak." + kStamp), kTarget);

    set_backup(false);
    const QString log_before = log();
    save_again();
    EXPECT_FALSE(QFile::exists(target_path_ + ".bak." + kStamp + ".2"));
    EXPECT_FALSE(log().mid(log_before.size()).contains(de("log_backup_written", {{"path", ""}})));
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro", "Intro"}));
}

// A second save of the cues the last one copied asks first, with No as its default; No writes
// nothing, yes appends them again.
TEST_F(SplicerSavingTest, CopyingTheLastSavesCuesAgainIsAskedFirst) {
    load_both();
    tick(0);
    click("btn_save");
    ASSERT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro"}));
    const std::string saved = bytes(target_path_);

    dialogs.calls.clear();
    dialogs.yes_no_answers = {false};
    click("btn_save");
    ASSERT_EQ(dialogs.calls.size(), 1);
    const auto asked = dialogs.last_box();
    EXPECT_EQ(asked.kind, "ask_yes_no");
    EXPECT_EQ(asked.text, de("msg_ask_copy_again"));
    EXPECT_EQ(asked.default_answer, desktop::Answer::No);
    EXPECT_EQ(bytes(target_path_), saved);

    save_again();
    EXPECT_EQ(written_cue_names(target_path_), (QStringList{"Preset", "Intro", "Intro"}));
    // The copy repeats a uuid of the target: the box says so, not only the log.
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, "warning");
    EXPECT_TRUE(box.text.contains(de("msg_warn_repeated_uuids", {{"count", 1}})))
        << box.text.toStdString();

    // Another choice of cues is saved without a question.
    tick(1);
    dialogs.calls.clear();
    click("btn_save");
    EXPECT_TRUE(dialogs.calls_of("ask_yes_no").isEmpty());
    EXPECT_EQ(written_cue_names(target_path_),
              (QStringList{"Preset", "Intro", "Intro", "Intro", "Strobe"}));
}

// Closing with ticked cues or edited entries that no save wrote asks Save, Discard or Cancel;
// with nothing unsaved the window closes without a word.
TEST_F(SplicerSavingTest, ClosingWithUnsavedWorkAsksFirst) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::optional<desktop::CloseChoice> answer;  // none: no question expected
        bool closes;
        QStringList cues_written;  // the target file's cues afterwards
    };
    const auto tick_first = [this] { tick(0); };
    const auto rename = [this] { set_entry("ent_target_show_name", QStringLiteral("Neujahr")); };
    const auto saved = [this] {
        tick(0);
        click("btn_save");
    };
    const Case cases[] = {
        {"nothing ticked or edited", [] {}, std::nullopt, true, {"Preset"}},
        {"saved, ticks kept", saved, std::nullopt, true, {"Preset", "Intro"}},
        {"ticked, cancel", tick_first, desktop::CloseChoice::Cancel, false, {"Preset"}},
        {"ticked, discard", tick_first, desktop::CloseChoice::Discard, true, {"Preset"}},
        {"ticked, save", tick_first, desktop::CloseChoice::Save, true, {"Preset", "Intro"}},
        {"renamed, cancel", rename, desktop::CloseChoice::Cancel, false, {"Preset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_in("de");
        load_both();
        c.arrange();
        dialogs.calls.clear();
        if (c.answer)
            dialogs.close_answers = {*c.answer};
        const bool closed = window()->close();
        EXPECT_EQ(closed, c.closes);
        const auto asked = dialogs.calls_of("ask_save");
        ASSERT_EQ(asked.size(), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(asked.front().title, de("msg_ask_unsaved_title"));
            EXPECT_EQ(asked.front().text, de("msg_ask_unsaved"));
        }
        EXPECT_EQ(written_cue_names(target_path_), c.cues_written);
    }
}

// A save chosen on closing that doesn't succeed keeps the window open with the work in it.
TEST_F(SplicerSavingTest, ASaveOnClosingThatFailsKeepsTheWindowOpen) {
    load_both();
    tick(0);
    set_entry("ent_target_path", work_file(QStringLiteral("no-such-folder/x.json")));
    dialogs.close_answers = {desktop::CloseChoice::Save};
    EXPECT_FALSE(window()->close());
    EXPECT_EQ(dialogs.last_box().kind, "error");
    EXPECT_EQ(ticked_cues(), (QList<int>{0}));
}

// The entries hold texts of any length (a line edit cuts them at 32,767 characters unless told
// otherwise), and the save takes them whole.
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
