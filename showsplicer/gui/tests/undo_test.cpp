// The undo of the last save: when its button shows, its question with No as the default, and the
// target loaded again once the file is put back. What the undo does to the file is the session's
// and the restore's, tested there.
#include <QCheckBox>
#include <filesystem>
#include <functional>

#include "gui_fixture.h"

namespace showsplicer::gui_test {
namespace {

constexpr const char* kSource = R"({"show": {"name": "Sommerfest", "patternCue": [
  {"name": "Intro", "uuid": "u-0"}, {"name": "Finale", "uuid": "u-1"}]}})";

constexpr const char* kTarget =
    R"({"show": {"name": "Winterball", "ID": "WB-1", "patternCue": [{"name": "Preset"}]}})";

class SplicerUndoTest : public SplicerTest {
  protected:
    void SetUp() override {
        SplicerTest::SetUp();
        start_in("de");
        load_source(kSource);
        target_path_ = load_target(kTarget);
        // Saves here copy the same cue again and again.
        dialogs.answers_by_title[de("msg_ask_copy_again_title")] = true;
    }
    QPushButton* undo_button() const { return find<QPushButton>("undo_save_button"); }
    bool undo_shown() const { return !undo_button()->isHidden(); }
    // Ticks the first cue, sets the name and saves, with or without a backup.
    void save(bool backup, const QString& name = QStringLiteral("Neujahr")) {
        auto* box = find<QCheckBox>("chk_backup");
        if (box->isChecked() != backup)
            click_mark(box);
        if (ticked_cues().isEmpty())
            tick(0);
        set_entry("ent_target_show_name", name);
        click("btn_save");
        ASSERT_EQ(dialogs.last_box().title, de("msg_info_success_title"));
    }
    std::string target_bytes() const { return read_bytes(path_of(target_path_)); }

    QString target_path_;
};

// The button shows after a save that made a backup, until the target is loaded again or a save
// makes none; it speaks the window's language.
TEST_F(SplicerUndoTest, TheButtonShowsAfterASaveWithABackupOnly) {
    struct Step {
        const char* name;
        std::function<void()> act;
        bool shown;
    };
    const Step steps[] = {
        {"loaded", [] {}, false},
        {"saved without a backup", [this] { save(false); }, false},
        {"saved with a backup", [this] { save(true); }, true},
        {"a failed save",
         [this] {
             set_entry("ent_target_path", work_file(QStringLiteral("no-such-folder/x.json")));
             click("btn_save");
             set_entry("ent_target_path", target_path_);
         },
         true},
        {"the target loaded again", [this] { browse("btn_browse_target", target_path_); }, false},
        {"saved with a backup again", [this] { save(true, QStringLiteral("Gala")); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(undo_shown(), step.shown);
    }
    EXPECT_EQ(undo_button()->text(), de("undo_save_button"));
    choose_language(QStringLiteral("fr"));
    EXPECT_EQ(undo_button()->text(), shipped("fr", "undo_save_button"));
}

// The question names the file, and says so when it changed on disk since the save; it answers
// No by default, and No changes nothing.
TEST_F(SplicerUndoTest, TheQuestionHasNoAsItsDefaultAndNoChangesNothing) {
    struct Case {
        const char* name;
        bool change_on_disk;
        const char* key;
    };
    const Case cases[] = {
        {"as saved", false, "undo_save_question"},
        {"changed since", true, "undo_save_changed_question"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save(true);
        if (c.change_on_disk)
            write_bytes(path_of(target_path_), target_bytes() + "\n");
        const std::string before = target_bytes();
        const QString log_before = log();
        dialogs.calls.clear();
        dialogs.yes_no_answers = {false};
        click(undo_button());
        ASSERT_EQ(dialogs.calls.size(), 1);
        const auto asked = dialogs.last_box();
        EXPECT_EQ(asked.kind, "ask_yes_no");
        EXPECT_EQ(asked.title, de("undo_save_title"));
        EXPECT_EQ(asked.text, de(c.key, {{"file", target_path_.toStdString()}}));
        EXPECT_EQ(asked.default_answer, desktop::Answer::No);
        EXPECT_EQ(target_bytes(), before);
        EXPECT_EQ(log(), log_before);
        EXPECT_TRUE(undo_shown());
    }
}

// Yes puts the file back as it was before the save; the window loads it again, so the entries
// show what it holds, and the button hides. The lines and the box say what was done.
TEST_F(SplicerUndoTest, YesPutsTheFileBackLoadsItAgainAndHidesTheButton) {
    save(true);
    ASSERT_EQ(entry("ent_target_show_name"), "Neujahr");
    const std::string saved = target_bytes();
    const QString log_before = log();
    dialogs.yes_no_answers = {true};
    click(undo_button());

    EXPECT_EQ(target_bytes(), kTarget);
    EXPECT_EQ(entry("ent_target_show_name"), "Winterball");
    EXPECT_EQ(entry("ent_target_path"), target_path_);
    EXPECT_FALSE(undo_shown());
    EXPECT_TRUE(save_enabled());
    const QString backup = target_path_ + ".bak.20261215-101500";
    const QString kept = backup + ".2";
    EXPECT_EQ(read_bytes(path_of(kept)), saved);
    EXPECT_TRUE(log()
                    .mid(log_before.size())
                    .startsWith(de("log_backup_written", {{"path", kept.toStdString()}}) + "\n" +
                                de("log_save_undone", {{"file", target_path_.toStdString()},
                                                       {"backup", backup.toStdString()}}) +
                                "\n\n" +
                                de("log_loading_target", {{"path", target_path_.toStdString()}})))
        << log().mid(log_before.size()).toStdString();
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, "information");
    EXPECT_EQ(box.title, de("msg_info_undo_title"));
    EXPECT_EQ(box.text, de("msg_info_undo", {{"file", target_path_.toStdString()}}));

    // Saving again appends to what the file holds now.
    save(true, QStringLiteral("Gala"));
    EXPECT_TRUE(undo_shown());
}

// An undo that can't put the file back: its line and its error box say why, the file is left as
// it is, and the button stays only while the undo may still succeed.
TEST_F(SplicerUndoTest, AFailedUndoReachesTheLogAndTheBox) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& backup)> arrange;
        bool shown_after;
    };
    const Case cases[] = {
        {"the backup is gone", [](const fs::path&, const fs::path& backup) { fs::remove(backup); },
         false},
        {"the file is read-only",
         [](const fs::path& file, const fs::path&) {
             fs::permissions(
                 file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                 fs::perm_options::remove);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save(true);
        const fs::path file = path_of(target_path_);
        const fs::path backup = path_of(target_path_ + ".bak.20261215-101500");
        ASSERT_TRUE(fs::exists(backup));
        c.arrange(file, backup);
        const std::string before = target_bytes();
        const QString log_before = log();
        dialogs.calls.clear();
        dialogs.yes_no_answers = {true};
        click(undo_button());

        EXPECT_EQ(target_bytes(), before);
        EXPECT_EQ(entry("ent_target_show_name"), "Neujahr");
        EXPECT_EQ(undo_shown(), c.shown_after);
        const auto box = dialogs.last_box();
        EXPECT_EQ(box.kind, "error");
        EXPECT_EQ(box.title, de("msg_error_source_load_title"));
        EXPECT_TRUE(box.text.startsWith(de("msg_error_undo", {{"error", ""}})))
            << box.text.toStdString();
        const QString added = log().mid(log_before.size());
        EXPECT_TRUE(added.startsWith(
            de("log_undo_save_failed", {{"file", target_path_.toStdString()}, {"error", ""}})))
            << added.toStdString();
        EXPECT_EQ(added.count(QLatin1Char('\n')), 1) << added.toStdString();
        if (!c.shown_after) {
            // The reason in full where it is the window's own text.
            const std::string gone =
                de("undo_backup_gone", {{"backup", path_qs(backup).toStdString()}}).toStdString();
            EXPECT_EQ(box.text, de("msg_error_undo", {{"error", gone}}));
            EXPECT_EQ(added, de("log_undo_save_failed",
                                {{"file", target_path_.toStdString()}, {"error", gone}}) +
                                 "\n");
        }

        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        fs::remove(backup);
        browse("btn_browse_target", target_path_);
    }
}

}  // namespace
}  // namespace showsplicer::gui_test
