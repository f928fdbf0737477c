// Which backups of a folder belong to its runs: those of the shows a run over the folder is
// handed, and those of missing shows, counted apart; nothing else at a backup's name is part of a
// run, so that restoring a run never creates or overwrites a file that is no show of the folder.
#include "blockcaster/core/undo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "showdoc/backups.h"
#include "test_support.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

enum class Kind { File, Folder, LinkToFile, LinkToNothing };

struct Entry {
    const char* name;
    Kind kind = Kind::File;
};

struct RunsCase {
    const char* name;
    std::vector<Entry> entries;        // besides the backups, all files
    std::vector<const char*> backups;  // files, "NAME.bak.STAMP"
    std::vector<const char*> shows;    // the originals of FolderBackups::shows, in order
    std::vector<const char*> missing;  // the originals of FolderBackups::missing
    std::vector<std::string> runs;     // "STAMP: a.json b.json | gone.json", newest first
};

void PrintTo(const RunsCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> names(const std::vector<showdoc::FoundBackup>& backups) {
    std::vector<std::string> out;
    for (const showdoc::FoundBackup& backup : backups)
        out.push_back(showdoc::path_to_utf8(backup.original.filename()));
    return out;
}

std::string run_text(const showdoc::BackupRun& run) {
    std::string text = run.stamp.text() + ":";
    for (const fs::path& file : run.files)
        text += " " + showdoc::path_to_utf8(file.filename());
    if (!run.missing.empty()) {
        text += " |";
        for (const fs::path& file : run.missing)
            text += " " + showdoc::path_to_utf8(file.filename());
    }
    return text;
}

class FolderRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(FolderRuns, AreTheBackupsOfTheFoldersShowsAndOfMissingOnes) {
    const RunsCase& c = GetParam();
    TempDir dir;
    write_bytes(dir / "elsewhere.json", "{}");
    for (const Entry& entry : c.entries) {
        switch (entry.kind) {
            case Kind::File:
                write_bytes(dir / entry.name, "{}");
                break;
            case Kind::Folder:
                fs::create_directory(dir / entry.name);
                break;
            case Kind::LinkToFile:
                fs::create_symlink(dir / "elsewhere.json", dir / entry.name);
                break;
            case Kind::LinkToNothing:
                fs::create_symlink(dir / "nothing.json", dir / entry.name);
                break;
        }
    }
    for (const char* backup : c.backups)
        write_bytes(dir / backup, "old");

    const showdoc::Result<std::vector<showdoc::FolderEntry>> listed =
        showdoc::list_folder(dir.path());
    ASSERT_TRUE(listed.ok()) << listed.error();
    const FolderBackups sorted = folder_backups(*listed);
    EXPECT_EQ(names(sorted.shows), std::vector<std::string>(c.shows.begin(), c.shows.end()));
    EXPECT_EQ(names(sorted.missing), std::vector<std::string>(c.missing.begin(), c.missing.end()));
    std::vector<std::string> runs;
    for (const showdoc::BackupRun& run : folder_runs(sorted))
        runs.push_back(run_text(run));
    EXPECT_EQ(runs, c.runs);
}

std::vector<RunsCase> runs_cases() {
    std::vector<RunsCase> cases = {

        RunsCase{"shows_of_two_runs",
                 {{"a.json"}, {"b.json"}},
                 {"a.json.bak.20260101-090000", "b.json.bak.20260101-090000",
                  "a.json.bak.20260102-090000.2"},
                 {"a.json", "b.json", "a.json"},
                 {},
                 {"20260102-090000.2: a.json", "20260101-090000: a.json b.json"}},
        // A planted backup of a file that is no show is no part of the run; one of a show that
        // is missing is counted apart.
        RunsCase{"planted_beside_a_run",
                 {{"a.json"}, {"notes.txt"}},
                 {"a.json.bak.20260101-090000", "evil.json.bak.20260101-090000",
                  "notes.txt.bak.20260101-090000", "gone.bak.20260101-090000"},
                 {"a.json"},
                 {"evil.json"},
                 {"20260101-090000: a.json | evil.json"}},
        RunsCase{"a_run_of_missing_shows_alone",
                 {},
                 {"gone.json.bak.20260101-090000", "gone.json.bak.20260102-090000"},
                 {},
                 {"gone.json", "gone.json"},
                 {"20260102-090000: | gone.json", "20260101-090000: | gone.json"}},
        // A show's name that is a folder is neither there as a show nor missing.
        RunsCase{"a_folder_at_a_shows_name",
                 {{"dir.json", Kind::Folder}},
                 {"dir.json.bak.20260101-090000"},
                 {},
                 {},
                 {}},
        RunsCase{"no_backups", {{"a.json"}}, {}, {}, {}, {}},
    };
#ifndef _WIN32
    cases.push_back(
        // A link to a show is one the run is handed (the restore decides whether it stays in the
        // folder); a link that leads nowhere is something at the name, so no missing show.
        RunsCase{"links_at_shows_names",
                 {{"linked.json", Kind::LinkToFile}, {"dangling.json", Kind::LinkToNothing}},
                 {"linked.json.bak.20260101-090000", "dangling.json.bak.20260101-090000"},
                 {"linked.json"},
                 {},
                 {"20260101-090000: linked.json"}});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderRuns, ::testing::ValuesIn(runs_cases()),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(FolderRuns, AFolderThatCantBeListedIsAFailure) {
    TempDir dir;
    const showdoc::Result<blockcaster::FolderRuns> sorted = folder_backup_runs(dir / "gone");
    EXPECT_FALSE(sorted.ok());
}

// ---------------------------------------------------------------------------------------------
// Deleting chosen runs

// A folder with two shows and three runs of backups, newest first: rows 0 (3 January: b, 4
// bytes), 1 (2 January: a, 3 bytes) and 2 (1 January: a and b, 5 bytes).
class DeletingRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        write_bytes(dir_ / "a.json", "{}");
        write_bytes(dir_ / "b.json", "{}");
        for (const auto& [name, bytes] : kBackups)
            write_bytes(dir_ / name, bytes);
    }

    auto listed() const {
        const showdoc::Result<blockcaster::FolderRuns> found = folder_backup_runs(dir_.path());
        EXPECT_TRUE(found.ok());
        return *found;
    }

    std::set<std::string> backups_left() const {
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            const std::string name = showdoc::path_to_utf8(entry.path().filename());
            if (name.find(".bak.") != std::string::npos)
                left.insert(name);
        }
        return left;
    }

    static constexpr std::pair<const char*, const char*> kBackups[] = {
        {"b.json.bak.20260103-090000", "b333"},
        {"a.json.bak.20260102-090000", "a22"},
        {"a.json.bak.20260101-090000", "a1"},
        {"b.json.bak.20260101-090000", "bb1"},
    };
    TempDir dir_;
};

struct DeleteRunsCase {
    const char* name;
    std::vector<int> chosen;
    std::vector<int> rows;  // chosen_runs: the rows taken, in order
    std::size_t files;
    std::uintmax_t bytes;
    std::set<std::string> left;  // the backups still in the folder after delete_runs
};

class DeleteRuns : public DeletingRuns, public ::testing::WithParamInterface<DeleteRunsCase> {};

void PrintTo(const DeleteRunsCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(DeleteRuns, TakeTheChosenRunsInTheirOrderAndDeleteOnlyTheirBackups) {
    const DeleteRunsCase& c = GetParam();
    const auto runs = listed();
    ASSERT_EQ(runs.summaries.size(), 3u);
    const ChosenRuns chosen = chosen_runs(runs, c.chosen);
    EXPECT_EQ(chosen.rows, c.rows);
    EXPECT_EQ(chosen.files, c.files);
    EXPECT_EQ(chosen.bytes, c.bytes);

    const DeletedRuns deleted = delete_runs(dir_.path(), runs, c.chosen);
    EXPECT_EQ(deleted.deleted, c.rows);
    EXPECT_TRUE(deleted.failures.empty());
    EXPECT_EQ(backups_left(), c.left);
    EXPECT_EQ(read_bytes(dir_ / "a.json"), "{}");
    EXPECT_EQ(read_bytes(dir_ / "b.json"), "{}");
}

INSTANTIATE_TEST_SUITE_P(
    Chosen, DeleteRuns,
    ::testing::Values(
        DeleteRunsCase{"OneRun",
                       {1},
                       {1},
                       1,
                       3,
                       {"b.json.bak.20260103-090000", "a.json.bak.20260101-090000",
                        "b.json.bak.20260101-090000"}},
        DeleteRunsCase{
            "TwoRunsInTheOrderChosen", {2, 0}, {2, 0}, 3, 9, {"a.json.bak.20260102-090000"}},
        DeleteRunsCase{"EveryRun", {0, 1, 2}, {0, 1, 2}, 4, 12, {}},
        DeleteRunsCase{"RowsOutsideTheListAreLeftOut",
                       {-1, 3, 1, 99},
                       {1},
                       1,
                       3,
                       {"b.json.bak.20260103-090000", "a.json.bak.20260101-090000",
                        "b.json.bak.20260101-090000"}},
        DeleteRunsCase{"ARowGivenTwiceCountsOnce",
                       {0, 0},
                       {0},
                       1,
                       4,
                       {"a.json.bak.20260102-090000", "a.json.bak.20260101-090000",
                        "b.json.bak.20260101-090000"}},
        DeleteRunsCase{"NoneChosen",
                       {},
                       {},
                       0,
                       0,
                       {"b.json.bak.20260103-090000", "a.json.bak.20260102-090000",
                        "a.json.bak.20260101-090000", "b.json.bak.20260101-090000"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A run whose backups another program removed meanwhile lost none to the delete and is no
// failure; the others are deleted.
TEST_F(DeletingRuns, ARunAlreadyGoneIsNeitherDeletedNorAFailure) {
    const auto runs = listed();
    fs::remove(dir_ / "a.json.bak.20260102-090000");
    const DeletedRuns deleted = delete_runs(dir_.path(), runs, {1, 0});
    EXPECT_EQ(deleted.deleted, (std::vector<int>{0}));
    EXPECT_TRUE(deleted.failures.empty());
    EXPECT_EQ(backups_left(),
              (std::set<std::string>{"a.json.bak.20260101-090000", "b.json.bak.20260101-090000"}));
}

// Another program of ours works in the folder after the listing: the backups the question counted
// go, and nothing else. Row 0's run is still going (its stamp reserved; it backs up a.json after
// the listing), row 2's got a backup of b.json after the listing from a run that took the same
// stamp: the run still going loses none of its backups, each told as a failure, and the later
// backup stays.
TEST_F(DeletingRuns, OnlyTheBackupsListedGoAndNoneOfARunStillGoing) {
    const showdoc::BackupStamp going{"20260104-090000", 1};
    std::optional<showdoc::StampReservation> other = showdoc::reserve_stamp({dir_.path()}, going);
    ASSERT_TRUE(other->reserved());
    write_bytes(dir_ / "b.json.bak.20260104-090000", "b4");
    const auto runs = listed();
    ASSERT_EQ(runs.summaries.size(), 4u);
    ASSERT_EQ(runs.summaries[0].stamp, going);
    write_bytes(dir_ / "a.json.bak.20260104-090000", "a4");
    write_bytes(dir_ / "b.json.bak.20260102-090000", "b made later");
    const DeletedRuns deleted = delete_runs(dir_.path(), runs, {0, 2});
    EXPECT_EQ(deleted.deleted, (std::vector<int>{2}));
    ASSERT_EQ(deleted.failures.size(), 1u);
    EXPECT_EQ(deleted.failures[0].action, showdoc::FailureAction::Delete);
    EXPECT_NE(deleted.failures[0].description.find("b.json.bak.20260104-090000"), std::string::npos)
        << deleted.failures[0].description;
    EXPECT_EQ(backups_left(),
              (std::set<std::string>{"b.json.bak.20260104-090000", "a.json.bak.20260104-090000",
                                     "b.json.bak.20260103-090000", "a.json.bak.20260101-090000",
                                     "b.json.bak.20260101-090000", "b.json.bak.20260102-090000"}));
    EXPECT_EQ(read_bytes(dir_ / "b.json.bak.20260102-090000"), "b made later");
    // Done, the run's listed backup can go; the one it made after the listing stays.
    other.reset();
    const DeletedRuns later = delete_runs(dir_.path(), runs, {0});
    EXPECT_EQ(later.deleted, (std::vector<int>{0}));
    EXPECT_TRUE(later.failures.empty());
    EXPECT_EQ(read_bytes(dir_ / "a.json.bak.20260104-090000"), "a4");
    EXPECT_FALSE(fs::exists(dir_ / "b.json.bak.20260104-090000"));
}

// A folder that can't be listed any more fails each chosen run, and deletes nothing.
TEST_F(DeletingRuns, AFolderThatCantBeListedFailsEveryRun) {
    const auto runs = listed();
    const DeletedRuns deleted = delete_runs(dir_ / "gone", runs, {0, 2});
    EXPECT_TRUE(deleted.deleted.empty());
    ASSERT_EQ(deleted.failures.size(), 2u);
    for (const showdoc::Failure& failure : deleted.failures)
        EXPECT_NE(failure.description.find("gone"), std::string::npos) << failure.description;
    EXPECT_EQ(backups_left().size(), 4u);
}

}  // namespace
}  // namespace blockcaster
