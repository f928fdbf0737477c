// Show files dropped on the source or target row.
#include <QGroupBox>
#include <QMimeData>

#include "drop_actions.h"
#include "gui_fixture.h"

namespace showsplicer::gui_test {
namespace {

constexpr const char* kSource = R"({"show": {"name": "Sommerfest", "ID": "SF-1", "patternCue": [
  {"name": "Intro", "uuid": "u-0"}, {"name": "Finale", "uuid": "u-1"}]}})";
constexpr const char* kTarget =
    R"({"show": {"name": "Winterball", "ID": "WB-1", "description": "Ballroom", "patternCue": []}})";

class SplicerDropTest : public SplicerTest {
  protected:
    void SetUp() override {
        SplicerTest::SetUp();
        // A window in German makes the expected messages differ from the English ones, and both
        // shows are written to disk because a drop is judged by the file behind it.
        start_in("de");
        source_ = data_file("source.json", kSource);
        target_ = data_file("target.json", kTarget);
    }
    // Drops exactly one local file on the control and returns whether the drop was taken.
    bool drop_file(const char* control, const QString& path) {
        return desktop::drop_on(*find<QWidget>(control), *desktop::local_items({path}));
    }

    // What a drop may change, to compare before and after.
    struct Seen {
        QStringList entries;
        QStringList cues;
        QString log;
        QString source_name;
        bool save_enabled;
        // The number of dialog calls so far: a box that opened between two snapshots makes them
        // unequal.
        qsizetype dialogs;

        // Compares all fields in turn, so a field added to Seen is covered without further code.
        bool operator==(const Seen&) const = default;
    };
    Seen seen() const {
        QStringList entries;
        for (const char* name : {"ent_source_path", "ent_target_path", "ent_target_show_name",
                                 "ent_target_show_id", "ent_target_show_desc"}) {
            entries << entry(name);
        }
        return {entries,        cue_texts(),         log(), label("lbl_source_show_name"),
                save_enabled(), dialogs.calls.size()};
    }

    QString source_;
    QString target_;
};

// The label, the entry and the button of a row each have to take the drop, so the tests go through
// all three.
const char* const kSourceRow[] = {"lbl_source_file", "ent_source_path", "btn_browse_source"};
const char* const kTargetRow[] = {"lbl_target_file", "ent_target_path", "btn_browse_target"};

TEST_F(SplicerDropTest, AShowDroppedOnTheSourceRowLoadsAsTheSource) {
    for (const char* part : kSourceRow) {
        SCOPED_TRACE(part);
        // Text that the drop must replace. From the second round on it also keeps the path left by
        // the round before from passing as the new one.
        find<QLineEdit>("ent_source_path")->setText("typed before");
        const QString log_before = log();
        EXPECT_TRUE(drop_file(part, source_));
        // As if chosen with "...": the path in the entry, then the load; no chooser.
        EXPECT_EQ(entry("ent_source_path"), source_);
        EXPECT_EQ(cue_texts(), (QStringList{"[0] Intro | UUID: u-0", "[1] Finale | UUID: u-1"}));
        // The log keeps growing over the rounds, so only what was added since log_before is
        // compared.
        EXPECT_EQ(
            log().mid(log_before.size()),
            de("log_loading_source", {{"path", source_.toStdString()}}) + "\n" +
                de("log_source_loaded", {{"name", "Sommerfest"}, {"id", "SF-1"}, {"count", 2}}) +
                "\n\n");
        EXPECT_EQ(entry("ent_target_path"), QString());
    }
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(SplicerDropTest, AShowDroppedOnTheTargetRowLoadsAsTheTarget) {
    // The source is loaded first, so that saving can become possible and the checks below can show
    // that a target drop leaves the source alone.
    drop_file("ent_source_path", source_);
    for (const char* part : kTargetRow) {
        SCOPED_TRACE(part);
        // Makes each round prove its own load: "Winterball" can only come back if the target is
        // read again.
        find<QLineEdit>("ent_target_show_name")->setText("edited");
        EXPECT_TRUE(drop_file(part, target_));
        EXPECT_EQ(entry("ent_target_path"), target_);
        EXPECT_EQ(entry("ent_target_show_name"), "Winterball");
        EXPECT_EQ(entry("ent_target_show_id"), "WB-1");
        EXPECT_EQ(entry("ent_target_show_desc"), "Ballroom");
        EXPECT_TRUE(save_enabled());
        EXPECT_EQ(entry("ent_source_path"), source_);
        EXPECT_EQ(cue_texts().size(), 2);
    }
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(SplicerDropTest, ADroppedFileThatIsNoShowIsReportedAsWhenChosen) {
    const QString broken = data_file("broken.json", "{ broken");
    EXPECT_TRUE(drop_file("btn_browse_source", broken));
    ASSERT_EQ(dialogs.calls_of("error").size(), 1);
    EXPECT_EQ(dialogs.last_box().title, de("msg_error_source_load_title"));
    EXPECT_EQ(label("lbl_source_show_name"), de("source_show_name_error"));
    // The path stays in the entry although the load failed, as it does after a choice with "...".
    EXPECT_EQ(entry("ent_source_path"), broken);
}

TEST_F(SplicerDropTest, AnythingElseIsRefusedWithNoChange) {
    drop_file("ent_source_path", source_);
    drop_file("ent_target_path", target_);
    // An edit that differs from the file: were a refused target loaded after all, the name would
    // return to "Winterball" and the snapshots would differ.
    find<QLineEdit>("ent_target_show_name")->setText("edited");
    ASSERT_TRUE(fs::create_directory(work / "shows"));

    // Both files would be taken one at a time, so here it is their number that has to be refused.
    const auto several = desktop::local_items({source_, target_});
    const auto a_folder = desktop::local_items({work_file("shows")});
    const auto missing = desktop::local_items({work_file("gone.json")});
    QMimeData web;
    web.setUrls({QUrl("https://example.org/show.json")});
    QMimeData text;
    // A valid path, but as plain text and not as a file URL, which is what a file manager hands
    // over.
    text.setText(source_);
    const QMimeData* refused[] = {several.get(), a_folder.get(), missing.get(), &web, &text};

    // Taken after the loads and the edit, and compared once at the end, so a change made by any of
    // the drops in between shows up.
    const Seen before = seen();
    for (const QMimeData* data : refused) {
        for (const char* part : {"lbl_source_file", "ent_source_path", "btn_browse_source",
                                 "lbl_target_file", "ent_target_path", "btn_browse_target"}) {
            EXPECT_FALSE(desktop::drop_on(*find<QWidget>(part), *data))
                << part << " took " << data->formats().join(", ").toStdString();
        }
    }
    // A show dropped anywhere but on a path row.
    const auto show = desktop::local_items({source_});
    for (const char* elsewhere :
         {"hint_label", "lbl_source_show_name", "cue_canvas", "btn_tick_all", "frame_target_meta",
          "ent_target_show_name", "ent_target_show_desc", "log_text", "chk_backup", "btn_save",
          "opt_lang", "lbl_credit", "link_label"}) {
        // This is the file the source row takes, so a refusal can only be due to the place.
        EXPECT_FALSE(desktop::drop_on(*find<QWidget>(elsewhere), *show)) << elsewhere;
    }
    EXPECT_EQ(seen(), before);
}

}  // namespace
}  // namespace showsplicer::gui_test
