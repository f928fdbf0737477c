// The backups dialog's list of a folder's runs: a row per run, newest first, the run behind each
// row (none beyond the list), and what Restore and Delete take from the rows chosen.
#include "blockcaster/core/backups_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "test_support.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;
using testing::write_bytes;

// Rows that show the run's kind, time, files and size, and questions that show what they ask.
Lang marked_lang() {
    return testing::table_of({{"backups_row", "{kind} | {when} | {n} | {size} | {stamp}"},
                              {"run_kind_unknown", "unknown"},
                              {"backups_unreadable", "can't list {path}"},
                              {"restore_run_title", "restore?"},
                              {"restore_run_question", "put back {n} of {when}?"},
                              {"restore_run_in_progress", "still going: {when}"},
                              {"delete_runs_title", "delete?"},
                              {"delete_runs_question", "delete {runs} / {n} / {size}?"},
                              {"log_backups_deleted", "deleted {run}"}});
}

// Dates and sizes as a window would write them, marked.
LocalForms marked_forms() {
    return {[](const showdoc::LocalTime& time) {
                return "on " + std::to_string(time.day) + "." + std::to_string(time.month) + ".";
            },
            [](std::uintmax_t bytes) { return std::to_string(bytes) + " B"; }};
}

class BackupsListTest : public ::testing::Test {
  protected:
    BackupsListTest() {
        write_bytes(dir / "a.json", "{}");
        write_bytes(dir / "b.json", "{}");
        write_bytes(dir / "a.json.bak.20260314-150926", "{\"a\": 1}");
        write_bytes(dir / "b.json.bak.20260314-150926", "{\"b\": 2}");
        write_bytes(dir / "a.json.bak.20260315-090000", "{}");
        EXPECT_TRUE(session.open_folder(dir.path()).ok());
    }

    testing::TempDir dir;
    PropagationSession session;
    Lang lang = marked_lang();
};

TEST_F(BackupsListTest, ARowPerRunNewestFirstAndNoRunBeyondThem) {
    BackupsList list(session, lang, marked_forms());
    EXPECT_EQ(list.folder(), dir.path());
    EXPECT_TRUE(list.rows().empty());
    EXPECT_EQ(list.run_at(0), nullptr);
    ASSERT_EQ(list.list(), std::nullopt);
    EXPECT_EQ(list.rows(),
              (std::vector<std::string>{"unknown | on 15.3. | 1 | 2 B | 20260315-090000",
                                        "unknown | on 14.3. | 2 | 16 B | 20260314-150926"}));
    ASSERT_NE(list.run_at(0), nullptr);
    EXPECT_EQ(list.run_at(0)->stamp.text(), "20260315-090000");
    ASSERT_NE(list.run_at(1), nullptr);
    EXPECT_EQ(list.run_at(1)->files, (std::vector<fs::path>{dir / "a.json", dir / "b.json"}));
    for (const int row : {-1, 2, 1000}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.run_at(row), nullptr);
        EXPECT_FALSE(list.restore_choice(row));
    }
}

TEST_F(BackupsListTest, RestoreAsksAboutTheRowsRunAndPutsBackItsFiles) {
    BackupsList list(session, lang, marked_forms());
    ASSERT_EQ(list.list(), std::nullopt);
    const std::optional<BackupsList::RestoreChoice> chosen = list.restore_choice(1);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->question.title, "restore?");
    EXPECT_EQ(chosen->question.text, "put back 2 of on 14.3.?");
    EXPECT_EQ(chosen->request.stamp, list.run_at(1)->stamp);
    ASSERT_EQ(chosen->request.files.size(), 2u);
    EXPECT_EQ(chosen->request.files[0].file, dir / "a.json");
    EXPECT_EQ(chosen->request.files[1].file, dir / "b.json");
}

// A run another program of ours is still making (its stamp held while it makes its backups) is
// refused with a box that says so, and puts back nothing; once it is done, it is asked about.
TEST_F(BackupsListTest, ARunStillBeingMadeIsRefused) {
    const showdoc::BackupStamp going{"20260316-090000", 1};
    std::optional<showdoc::StampReservation> other = showdoc::reserve_stamp({dir.path()}, going);
    ASSERT_TRUE(other->reserved());
    write_bytes(dir / "a.json.bak.20260316-090000", "{}");
    BackupsList list(session, lang, marked_forms());
    ASSERT_EQ(list.list(), std::nullopt);
    ASSERT_EQ(list.run_at(0)->stamp, going);
    const std::optional<BackupsList::RestoreChoice> refused = list.restore_choice(0);
    ASSERT_TRUE(refused);
    ASSERT_TRUE(refused->refused);
    EXPECT_EQ(refused->refused->kind, Message::Kind::Information);
    EXPECT_EQ(refused->refused->title, "restore?");
    EXPECT_EQ(refused->refused->text, "still going: on 16.3.");
    EXPECT_TRUE(refused->request.files.empty());
    // Another run of the list is asked about as ever.
    const std::optional<BackupsList::RestoreChoice> older = list.restore_choice(1);
    ASSERT_TRUE(older);
    EXPECT_FALSE(older->refused);
    EXPECT_EQ(older->request.files.size(), 1u);

    other.reset();
    const std::optional<BackupsList::RestoreChoice> done = list.restore_choice(0);
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->refused);
    EXPECT_EQ(done->question.text, "put back 1 of on 16.3.?");
    EXPECT_EQ(done->request.stamp, going);
}

TEST_F(BackupsListTest, DeleteTakesTheChosenRowsOnly) {
    BackupsList list(session, lang, marked_forms());
    ASSERT_EQ(list.list(), std::nullopt);
    const std::vector<std::string> rows = list.rows();
    EXPECT_EQ(list.delete_question({1, 7}).text, "delete " + rows[1] + " / 2 / 16 B?");
    // A row beyond the list deletes nothing.
    const DeletedRunsTexts none = list.delete_chosen({7});
    EXPECT_TRUE(none.log_lines.empty());
    EXPECT_FALSE(none.failure_box);
    EXPECT_TRUE(fs::exists(dir / "a.json.bak.20260315-090000"));
    const DeletedRunsTexts told = list.delete_chosen({1});
    EXPECT_EQ(told.log_lines, std::vector<std::string>{"deleted " + rows[1]});
    EXPECT_FALSE(told.failure_box);
    EXPECT_FALSE(fs::exists(dir / "a.json.bak.20260314-150926"));
    EXPECT_FALSE(fs::exists(dir / "b.json.bak.20260314-150926"));
    EXPECT_TRUE(fs::exists(dir / "a.json.bak.20260315-090000"));
    ASSERT_EQ(list.list(), std::nullopt);
    EXPECT_EQ(list.rows(), std::vector<std::string>{rows[0]});
}

TEST_F(BackupsListTest, AFolderThatCantBeListedKeepsTheRowsListedBefore) {
    BackupsList list(session, lang, marked_forms());
    ASSERT_EQ(list.list(), std::nullopt);
    const std::vector<std::string> rows = list.rows();
    fs::remove_all(dir.path());
    EXPECT_EQ(list.list(),
              std::optional<std::string>("can't list " + showdoc::path_to_utf8(dir.path())));
    EXPECT_EQ(list.rows(), rows);
    EXPECT_NE(list.run_at(1), nullptr);
}

TEST(RunTimeText, TheDateAndTimeOfItsStampElseTheStamp) {
    const LocalForms forms = marked_forms();
    EXPECT_EQ(run_time_text({{"20260314-150926", 2}, {}, {}}, forms), "on 14.3.");
    // A stamp that names no real date (a 13th month) shows as it stands.
    EXPECT_EQ(run_time_text({{"20261314-150926", 1}, {}, {}}, forms), "20261314-150926");
}

}  // namespace
}  // namespace blockcaster
