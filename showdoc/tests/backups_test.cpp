// Backups beside a file: their names, their order, the runs of a folder, and a restore that can be
// undone.
#include "showdoc/backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "files_platform.h"
#include "showdoc/files.h"
#include "showdoc/restore.h"
#include "step_hook_scope.h"
#include "testsupport/file_bytes.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace showdoc {
namespace {

namespace fs = std::filesystem;

using testing::FailureHookScope;
using testing::make_read_only;
using testing::TempFolder;

// ---------------------------------------------------------------------------------------------
// Stamps and names

struct StampCase {
    // The whole text handed to the parser. Accepted rows also compare it with stamp->text(), so a
    // stamp has to print back exactly as it was read.
    const char* text;
    const char* time;  // nullptr: not a stamp
    // A text without a suffix counts as number 1, and written numbers start at 2. Rejected rows
    // carry 0 here, which the test does not look at.
    unsigned number;
};

// The rows walk the edges of the format. 4294967295 is 2^32 - 1, the largest number taken.
// 18446744073709551617 is 2^64 + 1, so a parser that wrapped at 64 bits would read it as 1, and
// one that wrapped at 32 bits would read 4294967296 as 0. "2026121-5101500" has the right length
// of 15 but its hyphen one place too early, while "20261215-10150" is one digit short.
const StampCase kStampCases[] = {
    {"20261215-101500", "20261215-101500", 1},
    {"20261215-101500.2", "20261215-101500", 2},
    {"20261215-101500.10", "20261215-101500", 10},
    {"20261215-101500.100", "20261215-101500", 100},
    {"20261215-101500.4294967295", "20261215-101500", 4294967295u},
    // Larger than 32 bits: not ours, never read as a smaller number.
    {"20261215-101500.4294967296", nullptr, 0},
    {"20261215-101500.18446744073709551617", nullptr, 0},
    // The plain name is the first backup; write_backup never writes ".1".
    {"20261215-101500.1", nullptr, 0},
    {"20261215-101500.0", nullptr, 0},
    {"20261215-101500.02", nullptr, 0},
    {"20261215-101500.", nullptr, 0},
    {"20261215-101500.x", nullptr, 0},
    {"20261215-101500.2.3", nullptr, 0},
    {"20261215-101500.99999999999", nullptr, 0},
    {"20261215-101500 ", nullptr, 0},
    {"20261215-10150", nullptr, 0},
    {"2026121-5101500", nullptr, 0},
    {"20261215_101500", nullptr, 0},
    {"2026121a-101500", nullptr, 0},
    {"", nullptr, 0},
};

TEST(BackupStamps, AreTheRunsTimeAndTheNumberOfATakenName) {
    for (const StampCase& c : kStampCases) {
        SCOPED_TRACE(c.text);
        const std::optional<BackupStamp> stamp = parse_backup_stamp(c.text);
        if (c.time == nullptr) {
            // The message dereferences the optional, which is fine here: gtest evaluates what is
            // streamed only when the expectation fails, and then there is a stamp to print.
            EXPECT_FALSE(stamp.has_value()) << stamp->text();
            continue;
        }
        // An ASSERT because the lines below dereference the optional. It leaves the whole test, so
        // the rows after a failing one are not run.
        ASSERT_TRUE(stamp.has_value());
        EXPECT_EQ(stamp->time, c.time);
        EXPECT_EQ(stamp->number, c.number);
        EXPECT_EQ(stamp->text(), c.text);
    }
}

// Compared as text, ".10" would come before ".2" and ".9". The list has 2, 9 and 10 under one time
// so that only a numeric comparison gives the expected order, with the plain name, number 1, ahead
// of them.
TEST(BackupStamps, SortByTimeThenByTheNumberAsANumber) {
    const std::vector<std::string> oldest_first = {
        "20251231-235959",    "20261215-101500", "20261215-101500.2", "20261215-101500.9",
        "20261215-101500.10", "20261215-101501", "20261216-000000"};
    std::vector<BackupStamp> stamps;
    // Fed newest first, so the sort has to move the stamps rather than leave a list that is
    // already in order. Each text must be a valid stamp, as the result is dereferenced without a
    // check.
    for (auto it = oldest_first.rbegin(); it != oldest_first.rend(); ++it)
        stamps.push_back(*parse_backup_stamp(*it));
    std::sort(stamps.begin(), stamps.end());
    std::vector<std::string> sorted;
    for (const BackupStamp& stamp : stamps)
        sorted.push_back(stamp.text());
    // Comparing the printed texts covers the number as well as the time.
    EXPECT_EQ(sorted, oldest_first);
}

// Either both original and stamp are set or both are nullptr; the test decides by original alone.
struct NameCase {
    const char* name;
    const char* original;  // nullptr: not a backup
    const char* stamp;
};

// The stamp has to end the name: ".bak.x" or ".json" after a good stamp makes it no backup. What
// stands before the last ".bak." is the original, so "a.bak.b.json.bak.20260314-150926" would
// belong to "a.bak.b.json". With nothing before it, as in ".bak.20261215-101500", there is no file
// to restore and the name is refused.
const NameCase kNameCases[] = {
    {"show.json.bak.20261215-101500", "show.json", "20261215-101500"},
    {"show.json.bak.20261215-101500.3", "show.json", "20261215-101500.3"},
    {"a.bak.b.json.bak.20261215-101500", "a.bak.b.json", "20261215-101500"},
    {"notes.bak.20261215-101500", "notes", "20261215-101500"},
    {"Bühne 東京.json.bak.20261215-101500.12", "Bühne 東京.json", "20261215-101500.12"},
    {"show.json.bak.20261215-101500.bak.x", nullptr, nullptr},
    {"show.json.bak.20261215-101500.json", nullptr, nullptr},
    {".bak.20261215-101500", nullptr, nullptr},
    {"show.json.bak.", nullptr, nullptr},
    {"show.json.bak", nullptr, nullptr},
    {"show.json", nullptr, nullptr},
    {".orvtmp-0000abcd0123456789abcdef", nullptr, nullptr},
};

TEST(BackupNames, NameTheFileTheyCopyAndTheirStamp) {
    // Nothing is created at this relative path, so the results can rest only on the text of the
    // path. The non-ASCII folder name checks that the folder part comes through unchanged.
    const fs::path folder = path_from_utf8("shows/Bühne");
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.name);
        const std::optional<FoundBackup> backup =
            parse_backup_name(folder / path_from_utf8(c.name));
        if (c.original == nullptr) {
            EXPECT_FALSE(backup.has_value());
            continue;
        }
        ASSERT_TRUE(backup.has_value());
        EXPECT_EQ(backup->path, folder / path_from_utf8(c.name));
        // The original is given with its folder, not as a bare name, so it can be passed on to
        // backup_path and used as the key of a file.
        EXPECT_EQ(backup->original, folder / path_from_utf8(c.original));
        EXPECT_EQ(backup->stamp.text(), c.stamp);
        // The name write_backup gives a backup of that file with that stamp.
        EXPECT_EQ(backup_path(backup->original, backup->stamp.time, backup->stamp.number),
                  backup->path);
    }
}

// ---------------------------------------------------------------------------------------------
// The backups of a folder

std::vector<std::string> names_of(const std::vector<fs::path>& paths) {
    // Keeps the order of the paths, which the callers compare, and turns the names into UTF-8 so
    // that they match plain string literals on each platform.
    std::vector<std::string> names;
    for (const fs::path& path : paths)
        names.push_back(path_to_utf8(path.filename()));
    return names;
}

// A fresh folder for each test, holding six real backups of three files plus entries that only
// resemble backups. Two stamps are shared by two files each, which gives the grouping something to
// join, and a.json has three backups within one second, which gives the ordering by number
// something to tell apart.
class FolderBackups : public TempFolder {
  protected:
    // Backups whose file times run against their stamps: the newest stamp has the oldest time.
    void SetUp() override {
        const std::vector<std::string> names = {
            "a.json.bak.20260101-090000",    "a.json.bak.20260101-090000.2",
            "a.json.bak.20260101-090000.10", "b.json.bak.20260101-090000",
            "b.json.bak.20260102-080000",    "cue notes.txt.bak.20260102-080000",
        };
        const auto now = fs::file_time_type::clock::now();
        // Entry i is dated i hours before now. The first name, with the oldest stamp, gets the
        // latest time, and the two names stamped 20260102 get times four and five hours back. Code
        // that sorted by file time would therefore give the wrong order.
        for (std::size_t i = 0; i < names.size(); ++i) {
            const fs::path file = dir_ / names[i];
            orvtest::write_bytes(file, names[i]);
            fs::last_write_time(file, now - std::chrono::hours(static_cast<int>(i)));
        }
        orvtest::write_bytes(dir_ / "a.json", "current");
        orvtest::write_bytes(dir_ / "a.json.bak.20260101-090000.1", "not a backup name");
        orvtest::write_bytes(dir_ / "readme.bak.txt", "not a backup name");
        // A folder is no backup, whatever its name, nor (where there are links) a link.
        fs::create_directory(dir_ / "c.json.bak.20260103-000000");
#if !defined(_WIN32)
        fs::create_symlink("a.json", dir_ / "b.json.bak.20260104-000000");
#endif
    }
};

TEST_F(FolderBackups, AreGroupedIntoRunsNewestFirstWhateverTheFileTimes) {
    const Result<std::vector<FoundBackup>> backups = list_backups(dir_.path());
    ASSERT_TRUE(backups.ok()) << backups.error();
    const std::vector<BackupRun> runs = backup_runs(*backups);
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
    for (const BackupRun& run : runs)
        seen.emplace_back(run.stamp.text(), names_of(run.files));
    // The number is part of a run's identity: a.json's ".2" and ".10" are runs of their own, while
    // the plain stamp joins a.json and b.json. The folder stamped 20260103 and the link stamped
    // 20260104 would head this list if they counted as backups, so their absence is checked too.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"20260102-080000", {"b.json", "cue notes.txt"}},
        {"20260101-090000.10", {"a.json"}},
        {"20260101-090000.2", {"a.json"}},
        {"20260101-090000", {"a.json", "b.json"}},
    };
    EXPECT_EQ(seen, expected);
}

// The opposite order to the runs: here the last element is the newest backup of the file.
TEST_F(FolderBackups, OfOneFileAreOrderedOldestFirst) {
    const Result<std::vector<FoundBackup>> backups = list_backups(dir_.path());
    ASSERT_TRUE(backups.ok()) << backups.error();
    const BackupsByFile by_file = backups_by_file(*backups);
    std::vector<fs::path> paths;
    for (const FoundBackup& backup : by_file.at(dir_ / "a.json"))
        paths.push_back(backup.path);
    EXPECT_EQ(names_of(paths), (std::vector<std::string>{"a.json.bak.20260101-090000",
                                                         "a.json.bak.20260101-090000.2",
                                                         "a.json.bak.20260101-090000.10"}));
    EXPECT_FALSE(by_file.contains(dir_ / "readme.bak.txt"));
}

// What takes a backup's name without being one is listed as such, told without following links.
TEST_F(FolderBackups, ThatAreNoFilesAreTold) {
    const Result<std::vector<FoundBackup>> backups = list_backups(dir_.path());
    ASSERT_TRUE(backups.ok()) << backups.error();
    std::vector<std::string> no_files;
    // list_backups does return such entries, with is_file false. Code that uses the list has to
    // look at that flag before it treats an entry as a backup.
    for (const FoundBackup& backup : *backups) {
        if (!backup.is_file)
            no_files.push_back(path_to_utf8(backup.path.filename()));
    }
#if defined(_WIN32)
    EXPECT_EQ(no_files, std::vector<std::string>{"c.json.bak.20260103-000000"});
#else
    // The comparison depends on order: c.json, stamped 20260103, comes before b.json, stamped
    // 20260104, although its name sorts after it.
    EXPECT_EQ(no_files, (std::vector<std::string>{"c.json.bak.20260103-000000",
                                                  "b.json.bak.20260104-000000"}));
#endif
}

TEST(FolderBackupsListing, FailsForAFolderThatIsNotThere) {
    orvtest::TempDir dir;
    const Result<std::vector<FoundBackup>> backups = list_backups(dir / "gone");
    ASSERT_FALSE(backups.ok());
    // A missing folder is an error that names the folder, not an empty list, so a mistyped path
    // can't pass for a folder without backups.
    EXPECT_NE(backups.error().find("gone"), std::string::npos) << backups.error();
}

// ---------------------------------------------------------------------------------------------
// The stamp of a new backup

struct NextStampCase {
    const char* name;
    // In no particular order: SameSecondNumbered has ".10" last but the plain name in the middle,
    // and NewerThanTheClock has its newest first. The function has to look for the newest itself.
    std::vector<const char*> existing;
    const char* now;
    const char* expected;
};

// The clock's time is used when it is later than all the stamps there; otherwise the newest stamp
// is counted on. With 2, 1 and 10 taken in the same second the result is 11. When the number is at
// its limit the time moves on as plain digits with a carry, 109999 to 110000, without regard to
// real minutes and seconds. If all the digits are nines and the number is at its limit, there is
// no later stamp and the result is empty.
const NextStampCase kNextStampCases[] = {
    {"NoBackupYet", {}, "20260314-150926", "20260314-150926"},
    {"OlderBackups",
     {"20260314-150925", "20260101-000000.4"},
     "20260314-150926",
     "20260314-150926"},
    {"SameSecond", {"20260314-150926"}, "20260314-150926", "20260314-150926.2"},
    {"SameSecondNumbered",
     {"20260314-150926.2", "20260314-150926", "20260314-150926.10"},
     "20260314-150926",
     "20260314-150926.11"},
    // The clock went back (end of summer time): the new backup must still be the newest.
    {"NewerThanTheClock",
     {"20261025-023000", "20261025-020000"},
     "20261025-021000",
     "20261025-023000.2"},
    // The largest number is followed by the next time text, never by a number that wraps.
    {"LargestNumber", {"20261215-101500.4294967295"}, "20261215-101500", "20261215-101501"},
    {"LargestNumberCarried",
     {"20261215-109999.4294967295", "20261215-109999"},
     "20261201-000000",
     "20261215-110000"},
    {"NothingSortsAfter", {"99999999-999999.4294967295"}, "20261215-101500", nullptr},
};

TEST(NextBackupStamp, SortsAfterEveryBackup) {
    const fs::path file = path_from_utf8("shows/show.json");
    for (const NextStampCase& c : kNextStampCases) {
        SCOPED_TRACE(c.name);
        std::vector<FoundBackup> backups;
        for (const char* text : c.existing) {
            const std::optional<BackupStamp> stamp = parse_backup_stamp(text);
            ASSERT_TRUE(stamp.has_value()) << text;
            // The path is built from the same text as the stamp, so name and stamp agree as they
            // would in a listed folder. No file is created; the function works on the list it is
            // given.
            backups.push_back({backup_path(file, text), file, *stamp});
        }
        const std::optional<BackupStamp> next = next_backup_stamp(backups, c.now);
        if (c.expected == nullptr) {
            EXPECT_FALSE(next.has_value()) << next->text();
            continue;
        }
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->text(), c.expected);
        // A stamp that the parser refused would make a backup that later listings do not
        // recognise.
        EXPECT_TRUE(parse_backup_stamp(next->text()).has_value());
        // Strictly less, so a stamp equal to an existing one fails as well.
        for (const FoundBackup& backup : backups)
            EXPECT_LT(backup.stamp, *next);
    }
}

// ---------------------------------------------------------------------------------------------
// The stamp of a run

// A run's one stamp: the time it started, or that time with the smallest number that nothing in
// the folders of its files carries, whichever file it was.
struct RunStampCase {
    const char* name;
    std::vector<const char*> in_folder;  // names in the folder besides a.json, b.json and c.json
    std::vector<const char*> files;      // the run's files
    const char* expected;
};

// Unlike next_backup_stamp, this looks for a free stamp, not for the newest one. A backup stamped
// 150927 does not push the result past 150926, and with the plain name, ".2" and ".4" taken the
// gap at ".3" is used.
const RunStampCase kRunStampCases[] = {
    {"NoBackups", {}, {"a.json", "b.json"}, "20260314-150926"},
    {"OlderAndNewerRuns",
     {"a.json.bak.20260314-150925", "a.json.bak.20260314-150927"},
     {"a.json"},
     "20260314-150926"},
    {"AnEarlierRunOfTheSecondOnTheSameFile",
     {"a.json.bak.20260314-150926"},
     {"a.json"},
     "20260314-150926.2"},
    // Another file of the folder: the stamp would be shared, and a restore by it would take both.
    {"AnEarlierRunOfTheSecondOnAnotherFile",
     {"b.json.bak.20260314-150926"},
     {"a.json", "c.json"},
     "20260314-150926.2"},
    {"TheSmallestFreeNumber",
     {"a.json.bak.20260314-150926", "b.json.bak.20260314-150926.2", "c.json.bak.20260314-150926.4"},
     {"a.json"},
     "20260314-150926.3"},
    // Anything at a backup's name takes it.
    {"AFolderAtTheName", {"a.json.bak.20260314-150926/"}, {"a.json"}, "20260314-150926.2"},
    // No stamp of ours: ignored.
    {"ANumberTooLarge", {"a.json.bak.20260314-150926.4294967296"}, {"a.json"}, "20260314-150926"},
};

TEST(NewRunStamp, IsSharedWithNoBackupInTheFilesFolders) {
    for (const RunStampCase& c : kRunStampCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        for (const char* name : {"a.json", "b.json", "c.json"})
            orvtest::write_bytes(dir / name, "{}");
        // Copied into a std::string for back() and substr(). A trailing slash in the table asks
        // for a folder of that name, and the slash is cut off before it is created.
        for (const std::string name : c.in_folder) {
            if (name.back() == '/')
                fs::create_directory(dir / name.substr(0, name.size() - 1));
            else
                orvtest::write_bytes(dir / name, "earlier");
        }
        std::vector<fs::path> files;
        for (const char* name : c.files)
            files.push_back(dir / name);
        // The time is passed in, not read from the clock, so that the results are the same on each
        // run.
        EXPECT_EQ(new_run_stamp(files, "20260314-150926").text(), c.expected);
    }
}

// Runs, saves and restores of ours that take stamps in one folder while the others still work:
// each holds a stamp of its own until it is done, whatever earlier runs, a crash or a planted
// name left in the folder.
enum class Taker { Run, Restore };

struct ReservationCase {
    const char* name;
    std::vector<const char*> in_folder;  // besides a.json and b.json
    std::vector<Taker> takers;           // each takes its stamp while those before it hold theirs
    std::vector<const char*> expected;   // their stamps
};

constexpr const char* kReserveNow = "20260314-150926";

const ReservationCase kReservationCases[] = {
    {"OneRun", {}, {Taker::Run}, {"20260314-150926"}},
    {"TwoRunsAtOnce", {}, {Taker::Run, Taker::Run}, {"20260314-150926", "20260314-150926.2"}},
    {"ThreeRunsAfterAnEarlierOne",
     {"b.json.bak.20260314-150926"},
     {Taker::Run, Taker::Run, Taker::Run},
     {"20260314-150926.2", "20260314-150926.3", "20260314-150926.4"}},
    {"TwoRestoresAtOnce",
     {},
     {Taker::Restore, Taker::Restore},
     {"20260314-150926", "20260314-150926.2"}},
    {"ARestoreThenARun",
     {},
     {Taker::Restore, Taker::Run},
     {"20260314-150926", "20260314-150926.2"}},
    {"ARunThenARestore",
     {},
     {Taker::Run, Taker::Restore},
     {"20260314-150926", "20260314-150926.2"}},
    // A crash left its reservation: no one holds it, and it is taken over.
    {"AReservationACrashLeft",
     {".orvstamp-20260314-150926", ".orvstamp-20260101-000000"},
     {Taker::Run},
     {"20260314-150926"}},
    // A planted name that sorts after every stamp stops neither.
    {"APlantedFarFutureName",
     {"zzz.json.bak.99999999-999999.4294967295"},
     {Taker::Restore, Taker::Run},
     {"20260314-150926", "20260314-150926.2"}},
};

TEST(StampReservation, GivesEachRunSaveAndRestoreAtOnceAStampOfItsOwn) {
    for (const ReservationCase& c : kReservationCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        for (const char* name : {"a.json", "b.json"})
            orvtest::write_bytes(dir / name, "{}");
        for (const char* name : c.in_folder)
            orvtest::write_bytes(dir / name, "");
        {
            std::vector<StampReservation> runs;
            std::vector<std::unique_ptr<Restore>> restores;
            std::vector<std::string> taken;
            for (const Taker taker : c.takers) {
                if (taker == Taker::Run) {
                    runs.push_back(reserve_run_stamp({dir / "a.json"}, kReserveNow));
                    EXPECT_TRUE(runs.back().reserved());
                    taken.push_back(runs.back().stamp().text());
                    continue;
                }
                RestoreRequest request;
                request.files = {{dir / "b.json", dir.path(), {}}};
                restores.push_back(std::make_unique<Restore>(std::move(request), kReserveNow));
                taken.push_back(restores.back()->keep_as().text());
            }
            EXPECT_EQ(taken, std::vector<std::string>(c.expected.begin(), c.expected.end()));
        }
#if !defined(_WIN32)
        // Done, each lets its stamp go; what a crash left is gone as well.
        for (const std::string& name : TempFolder::listing(dir.path()))
            EXPECT_NE(name.rfind(".orvstamp-", 0), 0u) << name;
#endif
        // Free again for the next run.
        EXPECT_EQ(reserve_run_stamp({dir / "a.json"}, kReserveNow).stamp().text(),
                  new_run_stamp({dir / "a.json"}, kReserveNow).text());
    }
}

// Files in several folders: each folder is asked.
TEST(NewRunStamp, LooksIntoEveryFolderOfTheRun) {
    orvtest::TempDir dir;
    fs::create_directory(dir / "one");
    fs::create_directory(dir / "two");
    orvtest::write_bytes(dir / "two" / "x.json.bak.20260314-150926", "earlier");
    // The stamp is taken only in the second folder, and by x.json, which is not in the run.
    // Looking just into the first file's folder, or just at the run's own files, would miss it.
    const std::vector<fs::path> files = {dir / "one" / "a.json", dir / "two" / "b.json"};
    EXPECT_EQ(new_run_stamp(files, "20260314-150926").text(), "20260314-150926.2");
    // The counterpart: with the file in "one" alone, the backup in "two" is not in the way and the
    // plain time is free.
    EXPECT_EQ(new_run_stamp({files[0]}, "20260314-150926").text(), "20260314-150926");
}

// The reservation's listing: each folder once, taken while the stamp is held, with what it held
// then; a folder that can't be listed is there with its failure.
TEST(StampReservation, ListsEachFolderOnceWhileTheStampIsHeld) {
    orvtest::TempDir dir;
    fs::create_directory(dir / "one");
    fs::create_directory(dir / "two");
    orvtest::write_bytes(dir / "one" / "a.json", "{}");
    orvtest::write_bytes(dir / "two" / "b.json.bak.20260101-000000", "{}");
    const StampReservation reservation = reserve_stamp(
        {dir / "one", dir / "two", dir / "one", dir / "gone"}, BackupStamp{kReserveNow, 1});
    ASSERT_TRUE(reservation.reserved());
    std::map<fs::path, std::set<std::string>> listed;
    for (const FolderListing& listing : reservation.listings()) {
        std::set<std::string> names;
        if (listing.entries) {
            for (const FolderEntry& entry : *listing.entries)
                names.insert(path_to_utf8(entry.path.filename()));
        }
        EXPECT_TRUE(listed.emplace(listing.folder, names).second) << listing.folder;
        EXPECT_EQ(listing.entries.ok(), listing.folder != dir / "gone");
    }
    std::set<std::string> one = {"a.json"};
    std::set<std::string> two = {"b.json.bak.20260101-000000"};
#if !defined(_WIN32)
    // Its own reservations, held while listed.
    one.insert(std::string(".orvstamp-") + kReserveNow);
    two.insert(std::string(".orvstamp-") + kReserveNow);
#endif
    using Listed = std::map<fs::path, std::set<std::string>>;
    EXPECT_EQ(listed, (Listed{{dir / "gone", {}}, {dir / "one", one}, {dir / "two", two}}));
    // A stamp with nothing reserved lists nothing.
    EXPECT_TRUE(StampReservation(BackupStamp{kReserveNow, 1}).listings().empty());
}

// Whether another of ours holds a stamp, told without taking it over or removing anything: held by
// another reservation (asked twice, still held, and a reservation asked for it meanwhile gets the
// next), free once let go; a file left by a crash holds nothing and stays for the next reservation
// to take over; a stamp of another folder or another stamp is free; the folder named another way
// (a separator at its end, a way through a subfolder) is the same folder.
TEST(StampReservation, TellsAStampHeldByAnotherWithoutTakingIt) {
    struct Case {
        const char* what;
        const char* asked;  // the stamp asked about in the folder
        const char* where;  // the folder asked, from the one holding it; nullptr: that one
        bool expected;
    };
    const Case cases[] = {
        {"held", kReserveNow, nullptr, true},
        {"another stamp", "20260314-150927", nullptr, false},
        {"another folder", kReserveNow, "other", false},
        {"a separator at its end", kReserveNow, "", true},
        {"through a subfolder", kReserveNow, "other/..", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvtest::TempDir dir;
        fs::create_directory(dir / "other");
        const BackupStamp asked = *parse_backup_stamp(c.asked);
        const fs::path where =
            c.where ? dir.path() / fs::path(c.where).make_preferred() : dir.path();
        {
            const StampReservation held = reserve_stamp({dir.path()}, BackupStamp{kReserveNow, 1});
            ASSERT_TRUE(held.reserved());
            const std::set<std::string> before = TempFolder::listing(dir.path());
            EXPECT_EQ(stamp_reserved(where, asked), c.expected);
            EXPECT_EQ(stamp_reserved(where, asked), c.expected);
            EXPECT_EQ(TempFolder::listing(dir.path()), before);
            EXPECT_EQ(reserve_stamp({dir.path()}, BackupStamp{kReserveNow, 1}).stamp().text(),
                      std::string(kReserveNow) + ".2");
        }
        EXPECT_FALSE(stamp_reserved(where, asked));
        EXPECT_FALSE(stamp_reserved(dir / "missing", asked));
    }
#if !defined(_WIN32)
    // A reservation's file left by a crash: unlocked, so nothing holds it; it stays.
    orvtest::TempDir dir;
    orvtest::write_bytes(dir / (std::string(".orvstamp-") + kReserveNow), "");
    EXPECT_FALSE(stamp_reserved(dir.path(), BackupStamp{kReserveNow, 1}));
    EXPECT_TRUE(fs::exists(dir / (std::string(".orvstamp-") + kReserveNow)));
    // Something planted at its name that can't be looked at counts as held, as a reservation
    // counts it as taken.
    fs::create_symlink("elsewhere", dir / ".orvstamp-20260314-150927");
    EXPECT_TRUE(stamp_reserved(dir.path(), BackupStamp{"20260314-150927", 1}));
#endif
}

// One folder named in several spellings ("shows", "shows/", "shows/.") is one folder: the stamp
// asked for is reserved there once, and a reservation made meanwhile gets the next.
TEST(StampReservation, AFolderNamedSeveralWaysIsOneFolder) {
    orvtest::TempDir dir;
    const StampReservation first =
        reserve_stamp({dir.path(), dir / "", dir / "."}, BackupStamp{kReserveNow, 1});
    EXPECT_TRUE(first.reserved());
    EXPECT_EQ(first.stamp().text(), kReserveNow);
    const StampReservation second = reserve_stamp({dir / ""}, BackupStamp{kReserveNow, 1});
    EXPECT_TRUE(second.reserved());
    EXPECT_EQ(second.stamp().text(), std::string(kReserveNow) + ".2");
}

// With no stamp left after the ones tried (the last one there is carried by a backup), the stamp
// asked for itself is given, unreserved, as another program holds it.
TEST(StampReservation, WithNoStampLeftAfterTheTriesTheOneAskedForIsGiven) {
    orvtest::TempDir dir;
    const BackupStamp asked{"99999999-999999", 4294967294U};
    const StampReservation held = reserve_stamp({dir.path()}, asked);
    ASSERT_TRUE(held.reserved());
    orvtest::write_bytes(dir / "show.json.bak.99999999-999999.4294967295", "kept");

    const StampReservation second = reserve_stamp({dir.path()}, asked);

    EXPECT_FALSE(second.reserved());
    EXPECT_EQ(second.stamp().text(), asked.text());
    EXPECT_EQ(orvtest::read_bytes(dir / "show.json.bak.99999999-999999.4294967295"), "kept");
}

// A reservation given a new one lets its own stamp go, as its end would.
TEST(StampReservation, OneAssignedAnotherLetsItsStampGo) {
    orvtest::TempDir dir;
    StampReservation reservation = reserve_stamp({dir.path()}, BackupStamp{kReserveNow, 1});
    EXPECT_EQ(reservation.stamp().text(), kReserveNow);
    reservation = reserve_stamp({dir.path()}, BackupStamp{"20260314-150927", 1});
    EXPECT_EQ(reservation.stamp().text(), "20260314-150927");
#if !defined(_WIN32)
    // Nothing of it left in the folder.
    EXPECT_EQ(TempFolder::listing(dir.path()),
              (std::set<std::string>{".orvstamp-20260314-150927"}));
#endif
    // Free again.
    EXPECT_EQ(reserve_stamp({dir.path()}, BackupStamp{kReserveNow, 1}).stamp().text(), kReserveNow);
}

// The reservations in a folder (POSIX keeps them as files; Windows none).
std::set<std::string> reservation_files(const fs::path& folder) {
    std::set<std::string> found;
    for (const std::string& name : TempFolder::listing(folder)) {
        if (name.rfind(".orvstamp-", 0) == 0)
            found.insert(name);
    }
    return found;
}

// A folder whose file system keeps no locks holds nothing: it is tried once per stamp, keeps no
// reservation's file, and the listing alone tells the stamp (one a backup carries is passed).
TEST(StampReservation, AFolderWithoutLocksRestsOnItsListing) {
    std::vector<std::errc> no_locks = {std::errc::no_lock_available};
#if !defined(_WIN32)
    // What flock gives there.
    no_locks.insert(no_locks.end(),
                    {std::errc::operation_not_supported, std::errc::function_not_supported,
                     std::errc::invalid_argument});
#endif
    for (const std::errc error : no_locks) {
        SCOPED_TRACE(std::make_error_code(error).message());
        orvtest::TempDir dir;
        orvtest::write_bytes(dir / (std::string("a.json.bak.") + kReserveNow), "earlier");
        int locks = 0;
        const FailureHookScope hook([&](std::string_view step, const fs::path&) {
            if (step != "locking a reservation")
                return std::error_code();
            ++locks;
            return std::make_error_code(error);
        });
        const StampReservation reservation = reserve_run_stamp({dir / "a.json"}, kReserveNow);
        EXPECT_TRUE(reservation.reserved());
        EXPECT_EQ(reservation.stamp().text(), std::string(kReserveNow) + ".2");
        EXPECT_EQ(locks, 2);
        EXPECT_EQ(reservation_files(dir.path()), std::set<std::string>{});
    }
}

// A lock that fails for a moment takes the stamp: the next one is held, and the file of the try
// that failed is gone.
TEST(StampReservation, ALockThatFailsForAMomentLeavesNoFile) {
    orvtest::TempDir dir;
    int locks = 0;
    const FailureHookScope hook([&](std::string_view step, const fs::path&) {
        if (step != "locking a reservation" || ++locks > 1)
            return std::error_code();
        return std::make_error_code(std::errc::io_error);
    });
    const StampReservation reservation = reserve_run_stamp({dir / "a.json"}, kReserveNow);
    EXPECT_TRUE(reservation.reserved());
    EXPECT_EQ(reservation.stamp().text(), std::string(kReserveNow) + ".2");
    std::set<std::string> held;
#if !defined(_WIN32)
    held.insert(std::string(".orvstamp-") + kReserveNow + ".2");
#endif
    EXPECT_EQ(reservation_files(dir.path()), held);
}

#if !defined(_WIN32)
// Where nothing can be locked, only the file made for the try goes: a file that was at the name
// before, or that took the name while it was being locked, is another program's and stays.
TEST(StampReservation, AFolderWithoutLocksKeepsOtherProgramsFiles) {
    const std::string name = std::string(".orvstamp-") + kReserveNow;
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "there before" : "put there meanwhile");
        orvtest::TempDir dir;
        if (before)
            orvtest::write_bytes(dir / name, "theirs");
        const FailureHookScope hook([&](std::string_view step, const fs::path& file) {
            if (step != "locking a reservation")
                return std::error_code();
            if (!before) {
                fs::rename(file, dir / "moved");
                orvtest::write_bytes(file, "theirs");
            }
            return platform::locks_unsupported();
        });
        const StampReservation reservation = reserve_run_stamp({dir / "a.json"}, kReserveNow);
        EXPECT_EQ(reservation.stamp().text(), kReserveNow);
        EXPECT_EQ(orvtest::read_bytes(dir / name), "theirs");
        // Nor does that file hold the stamp for a restore's or a delete's look: nothing is held
        // where nothing can be locked.
        EXPECT_FALSE(stamp_reserved(dir.path(), BackupStamp{kReserveNow, 1}));
    }
}

// A reservation is held, and let go, in the folder it was made in: with the folder moved away
// and another one put at its path, holding another run's reservation of the same stamp, letting
// go removes its own file from the moved folder and leaves the other one alone.
TEST(StampReservation, IsLetGoInTheFolderItWasMadeIn) {
    orvtest::TempDir dir;
    const fs::path shows = dir / "shows";
    const fs::path moved = dir / "moved";
    const std::string name = std::string(".orvstamp-") + kReserveNow;
    fs::create_directory(shows);
    {
        const StampReservation reservation = reserve_run_stamp({shows / "a.json"}, kReserveNow);
        ASSERT_TRUE(reservation.reserved());
        fs::rename(shows, moved);
        fs::create_directory(shows);
        orvtest::write_bytes(shows / name, "");
    }
    EXPECT_EQ(TempFolder::listing(moved), std::set<std::string>{});
    EXPECT_EQ(TempFolder::listing(shows), std::set<std::string>{name});
}

// Something else at a reservation's name in a folder that takes files (a folder, a link; it can't
// be opened as a reservation) never lets two runs take the stamp: each tries the next one.
TEST(StampReservation, ANameBlockedBySomethingElseIsTakenNotShared) {
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a folder");
        orvtest::TempDir dir;
        const fs::path blocked = dir / (std::string(".orvstamp-") + kReserveNow);
        if (link)
            fs::create_symlink(dir / "elsewhere", blocked);
        else
            fs::create_directory(blocked);
        const StampReservation first = reserve_run_stamp({dir / "a.json"}, kReserveNow);
        const StampReservation second = reserve_run_stamp({dir / "a.json"}, kReserveNow);
        EXPECT_TRUE(first.reserved());
        EXPECT_TRUE(second.reserved());
        EXPECT_EQ(first.stamp().text(), std::string(kReserveNow) + ".2");
        EXPECT_EQ(second.stamp().text(), std::string(kReserveNow) + ".3");
        EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    }
}

// Where every try is taken (each name blocked), the stamp given unreserved is still one that no
// backup in the folder carries: the first after those tried.
TEST(StampReservation, WithEveryTryTakenTheStampGivenIsCarriedByNoBackup) {
    orvtest::TempDir dir;
    const BackupStamp first{kReserveNow, 1};
    // The stamps of one second in the order they are tried: the plain one, then ".2", ".3" …
    const auto after = [](const BackupStamp& stamp) {
        return BackupStamp{stamp.time, stamp.number + 1};
    };
    BackupStamp last = first;
    for (BackupStamp blocked = first; blocked.number <= 1000; blocked = after(blocked)) {
        fs::create_directory(dir / (".orvstamp-" + blocked.text()));
        last = blocked;
    }
    // Backups of the last stamp tried and of the one after it: runs that held them.
    orvtest::write_bytes(dir / ("a.json.bak." + last.text()), "the last tried");
    orvtest::write_bytes(dir / ("a.json.bak." + after(last).text()), "the next");
    const StampReservation given = reserve_stamp({dir.path()}, first);
    EXPECT_FALSE(given.reserved());
    EXPECT_EQ(given.stamp().text(), after(after(last)).text());
}
#endif

// ---------------------------------------------------------------------------------------------
// Restoring

class Restore : public TempFolder {
  protected:
    // Built from dir_, which the base class has constructed before these members are initialised.
    // Only the paths are set up here; each test writes the files it needs.
    const fs::path file = dir_ / "show.json";
    const fs::path backup = dir_ / "show.json.bak.20260314-150926";
    // Number 1 means the plain name, so what the file held is kept as
    // "show.json.bak.20260314-160000" unless that name is taken.
    const BackupStamp keep_as{"20260314-160000", 1};
};

TEST_F(Restore, PutsTheBackupBackAndKeepsWhatTheFileHeldAsTheNewestBackup) {
    orvtest::write_bytes(backup, "before the run");
    orvtest::write_bytes(file, "after the run");

    const RestoreOutcome restored = restore_backup(file, backup, keep_as, false);
    ASSERT_EQ(restored.result, RestoreResult::Restored) << restored.failure.description;
    EXPECT_EQ(contents(file), "before the run");
    // A restore copies the backup and does not move it, so the same backup can be restored again.
    EXPECT_EQ(contents(backup), "before the run");
    EXPECT_EQ(restored.kept, dir_ / "show.json.bak.20260314-160000");
    EXPECT_EQ(contents(restored.kept), "after the run");

    // Its own backup undoes it, and is kept in turn.
    const RestoreOutcome undone =
        restore_backup(file, restored.kept, {"20260314-160000", 2}, false);
    ASSERT_EQ(undone.result, RestoreResult::Restored) << undone.failure.description;
    EXPECT_EQ(contents(file), "after the run");
    // The second restore is given number 2 because number 1's name holds the very backup it
    // restores from.
    EXPECT_EQ(undone.kept, dir_ / "show.json.bak.20260314-160000.2");
    EXPECT_EQ(contents(undone.kept), "before the run");
    // The whole listing is compared, so a temporary file left behind by either restore would fail
    // the test.
    EXPECT_EQ(listing(), (std::set<std::string>{"show.json", "show.json.bak.20260314-150926",
                                                "show.json.bak.20260314-160000",
                                                "show.json.bak.20260314-160000.2"}));
}

TEST_F(Restore, NeverWritesOverABackupThatIsInTheWay) {
    orvtest::write_bytes(backup, "before the run");
    orvtest::write_bytes(file, "after the run");
    orvtest::write_bytes(dir_ / "show.json.bak.20260314-160000", "someone else's");

    const RestoreOutcome restored = restore_backup(file, backup, keep_as, false);
    ASSERT_EQ(restored.result, RestoreResult::Restored) << restored.failure.description;
    EXPECT_EQ(contents(dir_ / "show.json.bak.20260314-160000"), "someone else's");
    // The stamp passed in is a starting point. When its name is taken the next number is used, so
    // callers must read the real path from kept and not work it out from the stamp.
    EXPECT_EQ(restored.kept, dir_ / "show.json.bak.20260314-160000.2");
    EXPECT_EQ(contents(restored.kept), "after the run");
}

TEST_F(Restore, CreatesAFileThatIsGoneWithoutKeepingAnything) {
    orvtest::write_bytes(backup, "before the run");
    const RestoreOutcome restored = restore_backup(file, backup, keep_as, false);
    ASSERT_EQ(restored.result, RestoreResult::Restored) << restored.failure.description;
    // An empty path is how the outcome says that nothing was kept, and here it comes with a
    // successful result.
    EXPECT_TRUE(restored.kept.empty());
    EXPECT_EQ(contents(file), "before the run");
    EXPECT_EQ(listing(), (std::set<std::string>{"show.json", "show.json.bak.20260314-150926"}));
}

// Restores that can't be done change nothing, and a dry run never does.
struct RefusedCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything; what they need
    // comes in through the two paths.
    void (*arrange)(const fs::path& file, const fs::path& backup);
    // The modes the case runs in; where both, a dry run tells what the restore does.
    bool restore;
    bool dry_run;
    RestoreResult result;
    const char* error_part;  // nullptr: no failure
};

// DryRun is the one row that expects Restored: a dry run reports the result a real restore would
// have, yet the test still requires the folder to be unchanged. The rows for a folder and for a
// pipe run only as real restores.
const RefusedCase kRefusedCases[] = {
    {"MissingBackup",
     [](const fs::path& file, const fs::path&) { orvtest::write_bytes(file, "after"); }, true, true,
     RestoreResult::Unreadable, "show.json.bak.20260314-150926"},
    {"ReadOnlyFile",
     [](const fs::path& file, const fs::path& backup) {
         orvtest::write_bytes(file, "after");
         orvtest::write_bytes(backup, "before");
         make_read_only(file);
     },
     true, true, RestoreResult::WriteFailed, "file is read-only"},
    {"FileIsAFolder",
     [](const fs::path& file, const fs::path& backup) {
         fs::create_directory(file);
         orvtest::write_bytes(backup, "before");
     },
     true, false, RestoreResult::Unreadable, "it is a folder"},
    {"DryRun",
     [](const fs::path& file, const fs::path& backup) {
         orvtest::write_bytes(file, "after");
         orvtest::write_bytes(backup, "before");
     },
     false, true, RestoreResult::Restored, nullptr},
#if !defined(_WIN32)
    // A link at the backup's name (planted in a shared folder, say) is never followed: the file
    // it leads to is no backup of ours.
    {"BackupIsALink",
     [](const fs::path& file, const fs::path& backup) {
         orvtest::write_bytes(file, "after");
         orvtest::write_bytes(file.parent_path() / "private.txt", "someone's private notes");
         fs::create_symlink("private.txt", backup);
     },
     true, true, RestoreResult::Unreadable, "it is a symbolic link, not a backup file"},
    {"BackupIsAPipe",
     [](const fs::path& file, const fs::path& backup) {
         orvtest::write_bytes(file, "after");
         EXPECT_EQ(::mkfifo(backup.c_str(), 0600), 0);
     },
     true, false, RestoreResult::Unreadable, "not a regular file"},
#endif
};

TEST_F(Restore, ThatCantBeDoneOrIsOnlyCheckedChangesNothing) {
    for (const RefusedCase& c : kRefusedCases) {
        for (const bool dry_run : {false, true}) {
            if (!(dry_run ? c.dry_run : c.restore))
                continue;
            SCOPED_TRACE(std::string(c.name) + (dry_run ? ", dry run" : ""));
            // A new folder for each row and mode, in place of the fixture's, so that a read-only
            // file, link or pipe from one row can't affect the next.
            orvtest::TempDir dir;
            const fs::path case_file = dir / "show.json";
            const fs::path case_backup = dir / "show.json.bak.20260314-150926";
            c.arrange(case_file, case_backup);
            const std::set<std::string> names_before = listing(dir.path());
            const std::string file_before = contents(case_file);
            // Opening a pipe for reading waits until someone opens it for writing, which would
            // hang the test, so a pipe gets a marker in place of contents. symlink_status looks at
            // the entry itself and not at what a link leads to.
            const std::string backup_before =
                fs::is_fifo(fs::symlink_status(case_backup)) ? "<pipe>" : contents(case_backup);

            const RestoreOutcome outcome = restore_backup(case_file, case_backup, keep_as, dry_run);
            EXPECT_EQ(outcome.result, c.result) << outcome.failure.description;
            if (c.error_part != nullptr)
                EXPECT_NE(outcome.failure.description.find(c.error_part), std::string::npos)
                    << outcome.failure.description;
            else
                EXPECT_EQ(outcome.failure.description, "");
            // Holds for the successful dry run too: kept names a backup that was really made, not
            // one that would have been.
            EXPECT_TRUE(outcome.kept.empty());
            // Together with the contents below, this shows that a refused restore leaves no new
            // backup and no temporary file.
            EXPECT_EQ(listing(dir.path()), names_before);
            EXPECT_EQ(contents(case_file), file_before);
            if (backup_before != "<pipe>") {
                EXPECT_EQ(contents(case_backup), backup_before);
            }
        }
    }
}

// Another program writes the file while it is being restored: what it wrote stays, and the
// backup of the contents it replaced is removed (restoring it would undo that program's work).
TEST_F(Restore, LeavesAFileChangedMeanwhileAsTheOtherProgramLeftIt) {
    for (const bool dry_run : {false, true}) {
        SCOPED_TRACE(dry_run ? "dry run" : "restore");
        orvtest::TempDir dir;
        const fs::path case_file = dir / "show.json";
        const fs::path case_backup = dir / "show.json.bak.20260314-150926";
        orvtest::write_bytes(case_backup, "before the run");
        orvtest::write_bytes(case_file, "after the run");
        const RestoreOutcome outcome =
            restore_backup(case_file, case_backup, keep_as, dry_run, [](const fs::path& changed) {
                // The last argument of restore_backup is a callback that gets the file's path.
                // Writing from inside it puts the other program's change in the middle of the
                // call, with no second process and no dependence on timing.
                orvtest::write_bytes(changed, "another program's contents");
            });
        EXPECT_EQ(outcome.result, RestoreResult::WriteFailed);
        EXPECT_NE(outcome.failure.description.find("another program changed it"), std::string::npos)
            << outcome.failure.description;
        // Lets callers tell this failure from other failed writes, such as a read-only file, which
        // give the same WriteFailed result.
        EXPECT_TRUE(changed_meanwhile(outcome.failure));
        EXPECT_TRUE(outcome.kept.empty());
        // Also shows that the callback ran, in the dry run as well: without it the file would
        // still hold "after the run".
        EXPECT_EQ(contents(case_file), "another program's contents");
        // No "show.json.bak.20260314-160000" remains, which agrees with the empty kept above.
        EXPECT_EQ(listing(dir.path()),
                  (std::set<std::string>{"show.json", "show.json.bak.20260314-150926"}));
    }
}

// ---------------------------------------------------------------------------------------------
// What a run was, how much its backups hold, and deleting them

const BackupStamp kRunStamp{"20260314-150926", 1};

class RunKindTest : public TempFolder {};

TEST_F(RunKindTest, TheNoteOfEachKindReadsBack) {
    const RunKind kinds[] = {RunKind::Run, RunKind::Undo, RunKind::Restore, RunKind::Save};
    unsigned number = 1;
    for (const RunKind kind : kinds) {
        const BackupStamp stamp{kRunStamp.time, number++};
        orvtest::write_bytes(backup_path(dir_ / "a.json", stamp.time, stamp.number), "a");
        orvtest::write_bytes(backup_path(dir_ / "b.json", stamp.time, stamp.number), "b");
        EXPECT_EQ(run_kind(dir_.path(), stamp), RunKind::Unknown) << "no note yet";
        note_run_kind(backup_path(dir_ / "a.json", stamp.time, stamp.number), kind);
        EXPECT_EQ(run_kind(dir_.path(), stamp), kind);
        EXPECT_EQ(contents(run_kind_path(dir_.path(), stamp)),
                  std::string(run_kind_name(kind)) + "\n");
        // The run's next backup finds the note there.
        note_run_kind(backup_path(dir_ / "b.json", stamp.time, stamp.number), kind);
        EXPECT_EQ(run_kind(dir_.path(), stamp), kind);
    }
    // A note's name is neither a backup's nor a show's.
    const fs::path note = run_kind_path(dir_.path(), kRunStamp);
    EXPECT_EQ(path_to_utf8(note.filename()), ".run-kind.20260314-150926");
    EXPECT_EQ(contents(note), "run\n");
    EXPECT_EQ(run_kind_name(RunKind::Unknown), "unknown");
    note_run_kind(dir_ / "a.json.bak.20260314-150926.2", RunKind::Unknown);
    EXPECT_EQ(run_kind(dir_.path(), BackupStamp{kRunStamp.time, 2}), RunKind::Undo)
        << "an unknown kind is never noted";
    EXPECT_FALSE(parse_backup_name(note).has_value());
    const Result<std::vector<FoundBackup>> listed = list_backups(dir_.path());
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->size(), 8u) << "only the backups";
}

TEST_F(RunKindTest, EachFolderOfTheRunGetsItsNote) {
    fs::create_directories(dir_ / "other");
    for (const fs::path& backup :
         {dir_ / "a.json.bak.20260314-150926", dir_ / "other" / "b.json.bak.20260314-150926",
          dir_ / "c.json.bak.20260314-150926.2"})
        orvtest::write_bytes(backup, "backup");
    note_run_kind(dir_ / "a.json.bak.20260314-150926", RunKind::Restore);
    note_run_kind(dir_ / "other" / "b.json.bak.20260314-150926", RunKind::Restore);
    EXPECT_EQ(run_kind(dir_.path(), kRunStamp), RunKind::Restore);
    EXPECT_EQ(run_kind(dir_ / "other", kRunStamp), RunKind::Restore);
    EXPECT_EQ(run_kind(dir_.path(), BackupStamp{kRunStamp.time, 2}), RunKind::Unknown);
    // A backup whose name got the next number: the note of that stamp.
    note_run_kind(dir_ / "c.json.bak.20260314-150926.2", RunKind::Run);
    EXPECT_EQ(run_kind(dir_.path(), BackupStamp{kRunStamp.time, 2}), RunKind::Run);
    EXPECT_EQ(run_kind(dir_.path(), kRunStamp), RunKind::Restore);
    // No backup's name, or no backup there: no note.
    note_run_kind(dir_ / "c.json", RunKind::Run);
    note_run_kind(dir_ / "c.json.bak.20260314-160000", RunKind::Run);
    EXPECT_EQ(listing(), (std::set<std::string>{
                             "other", "a.json.bak.20260314-150926", "c.json.bak.20260314-150926.2",
                             ".run-kind.20260314-150926", ".run-kind.20260314-150926.2"}));
}

TEST_F(RunKindTest, ANoteLeftFromDeletedBackupsIsReplaced) {
    orvtest::write_bytes(dir_ / "a.json.bak.20260314-150926", "backup");
    orvtest::write_bytes(run_kind_path(dir_.path(), kRunStamp), "save\n");
    note_run_kind(dir_ / "a.json.bak.20260314-150926", RunKind::Undo);
    EXPECT_EQ(run_kind(dir_.path(), kRunStamp), RunKind::Undo);
}

struct NoteCase {
    const char* what;
    const char* contents;  // nullptr: a folder at the note's name
};

class UnreadableNote : public TempFolder, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(UnreadableNote, GivesAnUnknownKind) {
    const fs::path note = run_kind_path(dir_.path(), kRunStamp);
    if (GetParam().contents == nullptr)
        fs::create_directory(note);
    else
        orvtest::write_bytes(note, GetParam().contents);
    EXPECT_EQ(run_kind(dir_.path(), kRunStamp), RunKind::Unknown);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, UnreadableNote,
    ::testing::Values(NoteCase{"Empty", ""}, NoteCase{"NoLineFeed", "run"},
                      NoteCase{"CrLf", "run\r\n"}, NoteCase{"Capitals", "RUN\n"},
                      NoteCase{"Longer", "runs\n"}, NoteCase{"TwoWords", "run\nsave\n"},
                      NoteCase{"Unknown", "unknown\n"},
                      NoteCase{"Large", "restore\nrestore\nrestore\nrestore\n"},
                      NoteCase{"Folder", nullptr}),
    [](const ::testing::TestParamInfo<NoteCase>& param) { return param.param.what; });

// A batch notes its kind with the next backup of the folder and stamp while the note can't be
// written (something in the way at its name), and stops once it is there.
TEST_F(RunKindTest, ABatchTriesTheNoteAgainUntilItIsThere) {
    for (const char* name : {"a", "b", "c"})
        orvtest::write_bytes(dir_ / (std::string(name) + ".json.bak.20260314-150926"), "backup");
    const fs::path note = run_kind_path(dir_.path(), kRunStamp);
    fs::create_directory(note);
    int tries = 0;
    const testing::StepHookScope hook([&](std::string_view step, const fs::path&) {
        if (step == "noting the run's kind")
            ++tries;
    });
    RunKindNotes notes(RunKind::Run);
    notes.backup_made(dir_ / "a.json.bak.20260314-150926");
    EXPECT_EQ(run_kind(dir_.path(), kRunStamp), RunKind::Unknown);
    fs::remove(note);
    notes.backup_made(dir_ / "b.json.bak.20260314-150926");
    EXPECT_EQ(run_kind(dir_.path(), kRunStamp), RunKind::Run);
    notes.backup_made(dir_ / "c.json.bak.20260314-150926");
    EXPECT_EQ(tries, 2);
    // What note_run_kind tells: whether the note of the kind is there now.
    EXPECT_TRUE(note_run_kind(dir_ / "c.json.bak.20260314-150926", RunKind::Run));
    EXPECT_FALSE(note_run_kind(dir_ / "c.json.bak.20260314-150926", RunKind::Unknown));
    EXPECT_FALSE(note_run_kind(dir_ / "d.json.bak.20260314-150926", RunKind::Run));
}

#if !defined(_WIN32)
// A link planted at a note's name is neither read nor written through.
TEST_F(RunKindTest, ALinkAtTheNotesNameIsLeftAlone) {
    orvtest::write_bytes(dir_ / "private.txt", "run\n");
    orvtest::write_bytes(dir_ / "a.json.bak.20260314-150926", "backup");
    const fs::path note = run_kind_path(dir_.path(), kRunStamp);
    fs::create_symlink("private.txt", note);
    EXPECT_EQ(run_kind(dir_.path(), kRunStamp), RunKind::Unknown);
    note_run_kind(dir_ / "a.json.bak.20260314-150926", RunKind::Save);
    EXPECT_EQ(contents(dir_ / "private.txt"), "run\n");
    EXPECT_TRUE(fs::is_symlink(note));
    EXPECT_EQ(run_kind(dir_.path(), kRunStamp), RunKind::Unknown);
}
#endif

// A folder after a run (a, b), its undo (a, b) and a save of one show on the same second (c, ".2").
class RunsOfAFolder : public TempFolder {
  protected:
    void SetUp() override {
        orvtest::write_bytes(dir_ / "a.json", "show a");
        orvtest::write_bytes(dir_ / "b.json", "show b");
        orvtest::write_bytes(dir_ / "c.json", "show c");
        orvtest::write_bytes(dir_ / "a.json.bak.20260314-150926", "12345");
        orvtest::write_bytes(dir_ / "b.json.bak.20260314-150926", "1234567");
        note_run_kind(dir_ / "a.json.bak.20260314-150926", RunKind::Run);
        orvtest::write_bytes(dir_ / "a.json.bak.20260314-151000", "1");
        orvtest::write_bytes(dir_ / "b.json.bak.20260314-151000", "22");
        note_run_kind(dir_ / "a.json.bak.20260314-151000", RunKind::Undo);
        orvtest::write_bytes(dir_ / "c.json.bak.20260314-150926.2", "abc");
        // Backups from before notes: no kind.
        orvtest::write_bytes(dir_ / "a.json.bak.20260101-080000", "old");
        // Not backups of the run, whatever their names.
        fs::create_directory(dir_ / "d.json.bak.20260314-150926");
        fs::create_directories(dir_ / "sub");
        orvtest::write_bytes(dir_ / "sub" / "a.json.bak.20260314-150926", "in a subfolder");
        orvtest::write_bytes(dir_ / "a.json.bak.20260314-150926.1", "not a stamp");
#if !defined(_WIN32)
        fs::create_symlink("a.json", dir_ / "e.json.bak.20260314-150926");
#endif
    }

    const BackupStamp run_{"20260314-150926", 1};
    const BackupStamp undo_{"20260314-151000", 1};
    const BackupStamp save_{"20260314-150926", 2};
};

TEST_F(RunsOfAFolder, EachRunWithItsKindFilesAndSizeNewestFirst) {
    const Result<std::vector<FoundBackup>> listed = list_backups(dir_.path());
    ASSERT_TRUE(listed.ok()) << listed.error();
    const std::vector<RunSummary> runs = run_summaries(dir_.path(), *listed);
    struct Seen {
        std::string stamp;
        RunKind kind;
        std::size_t files;
        std::uintmax_t bytes;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const RunSummary& run : runs)
        seen.push_back({run.stamp.text(), run.kind, run.files, run.bytes});
    const std::vector<Seen> expected = {
        {"20260314-151000", RunKind::Undo, 2, 3},
        {"20260314-150926.2", RunKind::Unknown, 1, 3},
        {"20260314-150926", RunKind::Run, 2, 12},
        {"20260101-080000", RunKind::Unknown, 1, 3},
    };
    EXPECT_TRUE(seen == expected);
}

struct DeleteCase {
    const char* what;
    BackupStamp stamp;
    std::set<std::string> gone;  // the names deleted from the folder
    std::size_t deleted;
    std::uintmax_t bytes;
};

class DeleteRun : public RunsOfAFolder, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteRun, DeletesOnlyThatRunsBackupsAndNote) {
    const DeleteCase& c = GetParam();
    // The backup of a file that is no show carries the stamp but is no part of the run.
    orvtest::write_bytes(dir_ / ("notes.txt.bak." + c.stamp.text()), "not a show's");
    const std::set<std::string> before = listing();
    const std::string show_a = contents(dir_ / "a.json");
    const Result<DeletedBackups> result = delete_run_backups(dir_.path(), c.stamp);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->deleted, c.deleted);
    EXPECT_EQ(result->bytes, c.bytes);
    EXPECT_TRUE(result->failed.empty());
    std::set<std::string> expected = before;
    for (const std::string& name : c.gone)
        expected.erase(name);
    EXPECT_EQ(listing(), expected);
    // The shows, the subfolder's file and whatever a link led to stay as they were.
    EXPECT_EQ(contents(dir_ / "a.json"), show_a);
    EXPECT_EQ(contents(dir_ / "sub" / "a.json.bak.20260314-150926"), "in a subfolder");
    EXPECT_EQ(run_kind(dir_.path(), c.stamp), RunKind::Unknown);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DeleteRun,
    ::testing::Values(
        DeleteCase{"TheRun",
                   {"20260314-150926", 1},
                   {"a.json.bak.20260314-150926", "b.json.bak.20260314-150926",
                    ".run-kind.20260314-150926"},
                   2,
                   12},
        DeleteCase{"TheUndo",
                   {"20260314-151000", 1},
                   {"a.json.bak.20260314-151000", "b.json.bak.20260314-151000",
                    ".run-kind.20260314-151000"},
                   2,
                   3},
        DeleteCase{"ASecondRunOfTheSameSecond",
                   {"20260314-150926", 2},
                   {"c.json.bak.20260314-150926.2"},
                   1,
                   3},
        DeleteCase{"ARunWithoutNote", {"20260101-080000", 1}, {"a.json.bak.20260101-080000"}, 1, 3},
        DeleteCase{"NoSuchRun", {"20250101-000000", 1}, {}, 0, 0}),
    [](const ::testing::TestParamInfo<DeleteCase>& param) { return param.param.what; });

// The backups a listing showed are deleted, by name; one the run made after the listing was never
// asked about and stays, with the run's note, which still tells its kind.
TEST_F(RunsOfAFolder, ABackupMadeAfterTheListingStays) {
    const Result<std::vector<FoundBackup>> listed = list_backups(dir_.path());
    ASSERT_TRUE(listed.ok()) << listed.error();
    std::vector<fs::path> asked;
    for (const FoundBackup& backup : *listed) {
        if (backup.stamp == run_ && backup.is_file)
            asked.push_back(backup.path);
    }
    ASSERT_EQ(asked.size(), 2u);
    // Named twice, and a name of another run among them: each of the run's once, nothing else.
    asked.push_back(asked.front());
    asked.push_back(dir_ / "c.json.bak.20260314-150926.2");
    orvtest::write_bytes(dir_ / "c.json.bak.20260314-150926", "made later");
    const Result<DeletedBackups> deleted = delete_listed_run_backups(dir_.path(), run_, asked);
    ASSERT_TRUE(deleted.ok()) << deleted.error();
    EXPECT_EQ(deleted->deleted, 2u);
    EXPECT_EQ(deleted->bytes, 12u);
    EXPECT_TRUE(deleted->failed.empty());
    const std::set<std::string> left = listing();
    EXPECT_FALSE(left.contains("a.json.bak.20260314-150926"));
    EXPECT_FALSE(left.contains("b.json.bak.20260314-150926"));
    EXPECT_EQ(contents(dir_ / "c.json.bak.20260314-150926"), "made later");
    EXPECT_EQ(contents(dir_ / "c.json.bak.20260314-150926.2"), "abc");
    EXPECT_EQ(run_kind(dir_.path(), run_), RunKind::Run);
}

// A run another program of ours is still making (its stamp reserved) keeps its backups and note:
// each backup asked about is told as not deleted. Once the stamp is let go, they are deleted.
TEST_F(RunsOfAFolder, ARunStillBeingMadeKeepsItsBackups) {
    const BackupStamp going{"20260314-160000", 1};
    std::optional<StampReservation> other = reserve_stamp({dir_.path()}, going);
    ASSERT_TRUE(other->reserved());
    ASSERT_EQ(other->stamp(), going);
    orvtest::write_bytes(dir_ / "a.json.bak.20260314-160000", "aa");
    orvtest::write_bytes(dir_ / "b.json.bak.20260314-160000", "bbb");
    note_run_kind(dir_ / "a.json.bak.20260314-160000", RunKind::Run);
    const std::set<std::string> before = listing();
    const Result<DeletedBackups> refused = delete_run_backups(dir_.path(), going);
    ASSERT_TRUE(refused.ok()) << refused.error();
    EXPECT_EQ(refused->deleted, 0u);
    EXPECT_EQ(refused->bytes, 0u);
    std::set<fs::path> told;
    for (const auto& [path, failure] : refused->failed) {
        told.insert(path);
        EXPECT_EQ(failure.action, FailureAction::Delete);
        EXPECT_FALSE(failure.description.empty());
    }
    EXPECT_EQ(told, (std::set<fs::path>{dir_ / "a.json.bak.20260314-160000",
                                        dir_ / "b.json.bak.20260314-160000"}));
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(run_kind(dir_.path(), going), RunKind::Run);
    EXPECT_TRUE(stamp_reserved(dir_.path(), going));

    other.reset();
    const Result<DeletedBackups> done = delete_run_backups(dir_.path(), going);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(done->deleted, 2u);
    EXPECT_EQ(done->bytes, 5u);
    EXPECT_TRUE(done->failed.empty());
    EXPECT_EQ(run_kind(dir_.path(), going), RunKind::Unknown);
}

TEST_F(RunsOfAFolder, AFolderThatCantBeListedFails) {
    const Result<DeletedBackups> result = delete_run_backups(dir_ / "missing", run_);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error().find("missing"), std::string::npos) << result.error();
}

}  // namespace
}  // namespace showdoc
