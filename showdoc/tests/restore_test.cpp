// The restore of many files: which backup each file gets, which files are left alone, the one
// stamp of the restore's own backups, and a run over the files with its counts and a stop.
#include "showdoc/restore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "file_test_support.h"
#include "showdoc/batch_text.h"
#include "showdoc/files.h"
#include "showdoc/language.h"
#include "step_hook_scope.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace showdoc {
namespace {

namespace fs = std::filesystem;

using testing::TempFolder;

// The restore's clock: later than every backup below.
constexpr std::string_view kNow = "20260301-000000";

// A folder of shows and their backups, from two runs (1 January and 2 January), and what takes a
// backup's name without being one.
//   a.json    backups of both runs
//   b.json    a backup of the first run
//   c.json    no backup
//   f.json    a backup of another run of the first run's second (".2")
//   d.json    a folder at the second run's backup name
//   e.json    a symbolic link at the second run's backup name (where there are links)
//   out.json  a symbolic link to a show outside the folder, with a backup (where there are links)
//   gone.json deleted since its backup of the first run
void make_shows(const fs::path& folder) {
    fs::create_directories(folder);
    const std::map<std::string, std::string> files = {
        {"a.json", "a now"},
        {"a.json.bak.20260101-090000", "a before run 1"},
        {"a.json.bak.20260102-090000", "a before run 2"},
        {"b.json", "b now"},
        {"b.json.bak.20260101-090000", "b before run 1"},
        {"c.json", "c now"},
        {"f.json", "f now"},
        {"f.json.bak.20260101-090000.2", "f before the other run"},
        {"d.json", "d now"},
        {"e.json", "e now"},
        {"gone.json.bak.20260101-090000", "gone before run 1"},
    };
    for (const auto& [name, bytes] : files)
        orvtest::write_bytes(folder / name, bytes);
    fs::create_directory(folder / "d.json.bak.20260102-090000");
#if !defined(_WIN32)
    fs::create_symlink("a.json.bak.20260101-090000", folder / "e.json.bak.20260102-090000");
    fs::create_directories(folder.parent_path() / "elsewhere");
    orvtest::write_bytes(folder.parent_path() / "elsewhere" / "x.json", "x now");
    fs::create_symlink("../elsewhere/x.json", folder / "out.json");
    orvtest::write_bytes(folder / "out.json.bak.20260102-090000", "planted");
#endif
}

// make_shows's folder in place / "shows", and beside it place / other with one backup of a show
// that isn't there. The folder of shows.
fs::path make_shows_beside(const orvtest::TempDir& place, const char* other, const char* backup) {
    const fs::path folder = place / "shows";
    make_shows(folder);
    fs::create_directories(place / other);
    orvtest::write_bytes(place / other / backup, "elsewhere");
    return folder;
}

RestoreRequest request_of(std::vector<RestoreTarget> files) {
    RestoreRequest request;
    request.files = std::move(files);
    return request;
}

struct ChoiceCase {
    const char* name;
    const char* file;
    bool found_in_folder;  // else named itself
    const char* backup;    // the backup the target names; nullptr: none
    const char* stamp;     // the request's; nullptr: each file's newest
    RestoreFileResult result;
    const char* chosen;            // the backup put back (or in the way, or named and gone)
    const char* stamp_looked_for;  // nullptr: the newest was looked for
    const char* contents;          // what the file holds afterwards (where it lies)
};

const ChoiceCase kChoiceCases[] = {
    {"TheNewestWithoutAStamp", "a.json", true, nullptr, nullptr, RestoreFileResult::Restored,
     "a.json.bak.20260102-090000", nullptr, "a before run 2"},
    {"TheStampsBackup", "a.json", true, nullptr, "20260101-090000", RestoreFileResult::Restored,
     "a.json.bak.20260101-090000", "20260101-090000", "a before run 1"},
    {"TheBackupTheTargetNames", "a.json", true, "a.json.bak.20260101-090000", "20260102-090000",
     RestoreFileResult::Restored, "a.json.bak.20260101-090000", "20260101-090000",
     "a before run 1"},
    {"NoBackupFromTheStamp", "b.json", true, nullptr, "20260102-090000",
     RestoreFileResult::NoBackup, nullptr, "20260102-090000", "b now"},
    {"NoBackupAtAll", "c.json", true, nullptr, nullptr, RestoreFileResult::NoBackup, nullptr,
     nullptr, "c now"},
    // Two runs of one second: a restore by the first one's stamp leaves the other's files alone.
    {"NotTheOtherRunOfTheSameSecond", "f.json", true, nullptr, "20260101-090000",
     RestoreFileResult::NoBackup, nullptr, "20260101-090000", "f now"},
    {"TheOtherRunOfTheSameSecond", "f.json", true, nullptr, "20260101-090000.2",
     RestoreFileResult::Restored, "f.json.bak.20260101-090000.2", "20260101-090000.2",
     "f before the other run"},
    {"TheNamedBackupIsGone", "a.json", true, "a.json.bak.20260103-000000", nullptr,
     RestoreFileResult::NoBackup, "a.json.bak.20260103-000000", "20260103-000000", "a now"},
    {"TheBackupIsAFolder", "d.json", true, nullptr, nullptr, RestoreFileResult::BackupNotAFile,
     "d.json.bak.20260102-090000", nullptr, "d now"},
    {"AShowThatIsGoneIsBroughtBack", "gone.json", true, nullptr, nullptr,
     RestoreFileResult::Restored, "gone.json.bak.20260101-090000", nullptr, "gone before run 1"},
#if !defined(_WIN32)
    {"TheBackupIsALink", "e.json", true, nullptr, nullptr, RestoreFileResult::BackupIsLink,
     "e.json.bak.20260102-090000", nullptr, "e now"},
    {"ALinkOutOfTheFolder", "out.json", true, nullptr, nullptr, RestoreFileResult::OutOfFolder,
     nullptr, nullptr, "x now"},
    {"ALinkNamedItself", "out.json", false, nullptr, nullptr, RestoreFileResult::Restored,
     "out.json.bak.20260102-090000", nullptr, "planted"},
#endif
};

TEST(RestoreChoice, EachFileGetsItsBackupOrIsLeftAlone) {
    for (const ChoiceCase& c : kChoiceCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir place;
        const fs::path folder = place / "shows";
        make_shows(folder);
        const fs::path file = folder / c.file;
        RestoreRequest request;
        request.files = {{file, c.found_in_folder ? folder : fs::path(),
                          c.backup != nullptr ? folder / c.backup : fs::path()}};
        if (c.stamp != nullptr)
            request.stamp = parse_backup_stamp(c.stamp);
        const Restore restore(request, kNow);
        ASSERT_EQ(restore.keep_as(), (BackupStamp{std::string(kNow), 1}));

        const RestoreFileOutcome outcome = restore.restore_file(0);
        EXPECT_EQ(outcome.result, c.result) << outcome.failure.description;
        EXPECT_EQ(outcome.file, file);
        EXPECT_EQ(outcome.backup, c.chosen != nullptr ? folder / c.chosen : fs::path());
        EXPECT_EQ(outcome.stamp ? outcome.stamp->text() : "",
                  c.stamp_looked_for != nullptr ? c.stamp_looked_for : "");
        EXPECT_EQ(outcome.left_alone(), c.result != RestoreFileResult::Restored);
        EXPECT_EQ(TempFolder::contents(file), c.contents);
        // What the file held is kept at the restore's stamp, where there was a file to keep.
        const bool kept =
            c.result == RestoreFileResult::Restored && c.file != std::string("gone.json");
        EXPECT_EQ(outcome.kept, kept ? backup_path(file, kNow) : fs::path());
    }
#if !defined(_WIN32)
    // Found in the folder, the link never let the planted backup reach the file outside.
    orvtest::TempDir place;
    make_shows(place / "shows");
    const Restore restore(request_of({{place / "shows" / "out.json", place / "shows", {}}}), kNow);
    EXPECT_EQ(restore.restore_file(0).result, RestoreFileResult::OutOfFolder);
    EXPECT_EQ(TempFolder::contents(place / "elsewhere" / "x.json"), "x now");
#endif
}

#if !defined(_WIN32)
// A show swapped for a link out of its folder while the restore works on it (as a loop of
// another program would): nothing is written outside, and the show isn't reported restored,
// whenever the swap comes.
struct SwapCase {
    const char* name;
    const char* step;  // the step hook's step; nullptr: right before the replace
    const char* show;  // the show found in the folder (missing: "gone.json")
};

const SwapCase kSwapCases[] = {
    {"OnceFoundInTheFolder", "restore target checked", "a.json"},
    {"RightBeforeTheReplace", nullptr, "a.json"},
    {"AMissingShowOnceFound", "restore target checked", "gone.json"},
    {"AMissingShowRightBeforeTheReplace", nullptr, "gone.json"},
};

TEST(RestoreInFolder, NeverWritesThroughALinkSwappedIn) {
    for (const SwapCase& c : kSwapCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir place;
        const fs::path folder = place / "shows";
        make_shows(folder);
        const fs::path show = folder / c.show;
        const fs::path outside = place / "elsewhere" / "x.json";
        int swaps = 0;
        const auto swap = [&](const fs::path& file) {
            if (file != show || swaps++ > 0)
                return;
            fs::remove(file);
            fs::create_symlink("../elsewhere/x.json", file);
        };
        const testing::StepHookScope hook([&](std::string_view step, const fs::path& file) {
            if (c.step != nullptr && step == c.step)
                swap(file);
        });
        RestoreRequest request = request_of({{show, folder, {}}});
        if (c.step == nullptr)
            request.before_replace = swap;
        const Restore restore(request, kNow);

        const RestoreFileOutcome outcome = restore.restore_file(0);

        EXPECT_EQ(swaps, 1);
        EXPECT_NE(outcome.result, RestoreFileResult::Restored);
        EXPECT_FALSE(outcome.failure.description.empty());
        EXPECT_EQ(TempFolder::contents(outside), "x now");
        EXPECT_EQ(TempFolder::listing(place / "elsewhere"), std::set<std::string>{"x.json"});
    }
}

// A show of the folder that is a link to another show of it is put back into the show the link
// led to when the restore found it: a link re-pointed while the restore works on it redirects
// nothing, whenever it comes, and the show it points to now is left as it is.
TEST(RestoreInFolder, PutsBackTheShowALinkLedToWhenFound) {
    for (const char* step : {"restore target checked", "backup copied", "new contents ready",
                             static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(step != nullptr ? step : "right before the replace");
        orvtest::TempDir place;
        const fs::path folder = place / "shows";
        make_shows(folder);
        const fs::path link = folder / "link.json";
        fs::create_symlink("b.json", link);
        orvtest::write_bytes(folder / "link.json.bak.20260101-090000", "b through the link");
        int repointed = 0;
        const auto repoint = [&] {
            if (repointed++ > 0)
                return;
            fs::remove(link);
            fs::create_symlink("c.json", link);
        };
        const testing::StepHookScope hook([&](std::string_view reached, const fs::path&) {
            if (step != nullptr && reached == step)
                repoint();
        });
        RestoreRequest request = request_of({{link, folder, {}}});
        request.stamp = parse_backup_stamp("20260101-090000");
        if (step == nullptr)
            request.before_replace = [&](const fs::path&) { repoint(); };
        const Restore restore(request, kNow);

        const RestoreFileOutcome outcome = restore.restore_file(0);

        EXPECT_EQ(repointed, 1);
        EXPECT_EQ(outcome.result, RestoreFileResult::Restored) << outcome.failure.description;
        EXPECT_EQ(TempFolder::contents(folder / "b.json"), "b through the link");
        EXPECT_EQ(TempFolder::contents(folder / "c.json"), "c now");
        EXPECT_EQ(fs::read_symlink(link), "c.json");
        // What b.json held is kept beside the link, named after it.
        EXPECT_EQ(outcome.kept, backup_path(link, kNow));
        EXPECT_EQ(TempFolder::contents(outcome.kept), "b now");
    }
}
#endif

// The folder found is the one put back from and into: the show's folder moved away once the
// restore found the show, and another folder, with a show and a backup of the same names, put at
// its path. Where files are named relative to the opened folder (POSIX), the moved folder's show
// gets its own backup back; where they are named by path (Windows), the show at the path is
// another one, which is refused as a change. The other folder is left alone either way.
TEST(RestoreInFolder, NeverMixesTheFolderFoundWithAnotherPutAtItsPath) {
    orvtest::TempDir place;
    const fs::path folder = place / "shows";
    const fs::path moved = place / "moved";
    make_shows(folder);
    std::error_code renamed;
    const testing::StepHookScope hook([&](std::string_view step, const fs::path&) {
        if (step != "restore target checked")
            return;
        fs::rename(folder, moved, renamed);
        if (renamed)
            return;
        fs::create_directory(folder);
        orvtest::write_bytes(folder / "a.json", "another a");
        orvtest::write_bytes(folder / "a.json.bak.20260102-090000", "another backup");
    });
    const Restore restore(request_of({{folder / "a.json", folder, {}}}), kNow);

    const RestoreFileOutcome outcome = restore.restore_file(0);

    if (renamed)
        GTEST_SKIP() << "the system keeps a folder in use from being moved: " << renamed.message();
    EXPECT_EQ(TempFolder::contents(folder / "a.json"), "another a");
    EXPECT_EQ(TempFolder::listing(folder),
              (std::set<std::string>{"a.json", "a.json.bak.20260102-090000"}));
#if defined(_WIN32)
    EXPECT_NE(outcome.result, RestoreFileResult::Restored);
#else
    EXPECT_EQ(outcome.result, RestoreFileResult::Restored) << outcome.failure.description;
    EXPECT_EQ(TempFolder::contents(moved / "a.json"), "a before run 2");
    EXPECT_EQ(TempFolder::contents(moved / path_to_utf8(backup_path("a.json", kNow))), "a now");
#endif
}

// The restore's own backups must be the newest, so that restoring the newest undoes it: a clock
// behind the backups gives the next number of the newest one's time. Nothing sorts after the
// largest stamp (a name anyone can plant): the restore then takes now, or the next stamp no
// backup carries, and goes on.
TEST(RestoreStamp, SortsAfterEveryBackupOfTheFolders) {
    struct Case {
        const char* now;
        const char* extra_backup;  // besides make_shows's; nullptr: none
        bool in_other_folder;      // the extra backup lies in a folder listed besides the files'
        const char* keep_as;
    };
    const Case cases[] = {
        {"20260301-000000", nullptr, false, "20260301-000000"},
        {"20251231-235959", nullptr, false, "20260102-090000.2"},
        // Nothing sorts after the largest stamp: a planted one never stops the restore, which
        // takes a stamp of its own.
        {"20260301-000000", "c.json.bak.99999999-999999.4294967295", false, "20260301-000000"},
        {"20260301-000000", "x.json.bak.20260401-000000", true, "20260401-000000.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " " + (c.extra_backup != nullptr ? c.extra_backup : ""));
        orvtest::TempDir place;
        const fs::path folder = place / "shows";
        make_shows(folder);
        const fs::path other = place / "other";
        fs::create_directories(other);
        if (c.extra_backup != nullptr)
            orvtest::write_bytes((c.in_other_folder ? other : folder) / c.extra_backup,
                                 "far ahead");
        RestoreRequest request = request_of({{folder / "a.json", folder, {}}});
        request.folders = {other};
        const Restore restore(request, c.now);
        EXPECT_EQ(restore.keep_as().text(), c.keep_as);
        const RestoreFileOutcome outcome = restore.restore_file(0);
        EXPECT_EQ(outcome.result, RestoreFileResult::Restored);
        EXPECT_EQ(path_to_utf8(outcome.kept.filename()), std::string("a.json.bak.") + c.keep_as);
    }
}

// The files' folder named besides in another spelling, as `showtool restore shows/` names it: one
// folder, where the restore holds its stamp, now, as for one spelling.
TEST(RestoreStamp, AFolderNamedTwoWaysIsOneFolder) {
    orvtest::TempDir place;
    const fs::path folder = place / "shows";
    make_shows(folder);
    RestoreRequest request = request_of({{folder / "a.json", folder, {}}});
    request.folders = {folder / ""};
    const Restore restore(request, "20260301-000000");
    EXPECT_EQ(restore.keep_as().text(), "20260301-000000");
    const RestoreFileOutcome outcome = restore.restore_file(0);
    EXPECT_EQ(outcome.result, RestoreFileResult::Restored);
    EXPECT_EQ(path_to_utf8(outcome.kept.filename()), "a.json.bak.20260301-000000");
}

// What the restore knows of the folders: the stamps the files could be put back from (no folder,
// no link), and every backup of a folder listed besides the files' own.
TEST(RestoreListing, TellsTheStampsOfTheFilesAndTheBackupsOfEveryFolder) {
    orvtest::TempDir place;
    const fs::path folder = make_shows_beside(place, "empty", "old.json.bak.20250101-000000");
    RestoreRequest request;
    request.files = {{folder / "b.json", folder, {}}, {folder / "d.json", folder, {}}};
    request.folders = {place / "empty"};
    const Restore restore(request, kNow);
    EXPECT_EQ(restore.stamps(), (std::set<BackupStamp>{{"20260101-090000", 1}}));
    ASSERT_EQ(restore.backups_in(place / "empty").size(), 1u);
    EXPECT_EQ(restore.backups_in(place / "empty")[0].original, place / "empty" / "old.json");
    EXPECT_TRUE(restore.backups_in(place / "other").empty());
}

// Without a stamp, a request for the newest run takes the newest stamp among the files' backups
// that can be put back (never a folder's or a link's at a backup's name, nor one of another
// folder listed besides), so that it puts back one run; a stamp given stays, and with no backup
// there is none to take.
TEST(RestoreListing, TheNewestRunIsTakenFromTheSameListing) {
    struct Case {
        const char* what;
        std::vector<const char*> files;
        const char* stamp;  // given; nullptr: none
        bool newest_run;
        const char* taken;  // the request's stamp afterwards; nullptr: none
    };
    const Case cases[] = {
        {"the newest of the files'", {"a.json", "b.json"}, nullptr, true, "20260102-090000"},
        {"a folder at a backup's name counts not",
         {"b.json", "d.json"},
         nullptr,
         true,
         "20260101-090000"},
        {"a stamp given stays", {"a.json", "b.json"}, "20260101-090000", true, "20260101-090000"},
        {"no backup: none", {"c.json"}, nullptr, true, nullptr},
        {"each file's newest without asking", {"a.json", "b.json"}, nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvtest::TempDir place;
        const fs::path folder = make_shows_beside(place, "other", "x.json.bak.20260201-000000");
        RestoreRequest request;
        for (const char* name : c.files)
            request.files.push_back({folder / name, folder, {}});
        request.folders = {place / "other"};
        if (c.stamp != nullptr)
            request.stamp = parse_backup_stamp(c.stamp);
        request.newest_run = c.newest_run;
        const Restore restore(request, kNow);
        const std::optional<BackupStamp>& taken = restore.request().stamp;
        EXPECT_EQ(taken ? taken->text() : "none", c.taken != nullptr ? c.taken : "none");
        // The same listing tells the folder's entries.
        ASSERT_NE(restore.entries_in(folder), nullptr);
        EXPECT_EQ(restore.entries_in(folder)->size(), TempFolder::listing(folder).size());
        EXPECT_EQ(restore.entries_in(place / "elsewhere"), nullptr);
    }
}

// A run another program of ours is still making (its stamp reserved, its backups appearing one by
// one) is never the newest run taken: the next newest is, and the one passed over is told. Where
// every run there is still going, none is taken and nothing is put back. Once the run has let its
// stamp go, it is the newest again.
TEST(RestoreListing, TheNewestRunPassesOverARunStillBeingMade) {
    struct Case {
        const char* what;
        std::vector<const char*> files;
        std::vector<const char*> going_backups;  // made by the run still going
        bool dry_run;
        const char* taken;  // nullptr: none
    };
    const Case cases[] = {
        {"the run before it", {"a.json", "b.json"}, {"a.json"}, false, "20260102-090000"},
        {"the same in a dry run", {"a.json", "b.json"}, {"a.json"}, true, "20260102-090000"},
        {"nothing else to take", {"c.json"}, {"c.json"}, false, nullptr},
    };
    const BackupStamp going{"20260103-090000", 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvtest::TempDir place;
        const fs::path folder = place / "shows";
        make_shows(folder);
        RestoreRequest request;
        for (const char* name : c.files)
            request.files.push_back({folder / name, folder, {}});
        request.newest_run = true;
        request.dry_run = c.dry_run;
        // After a restore that put back files, its own backups are the newest run.
        BackupStamp newest_after = going;
        {
            // The other program: its stamp held before its backups are made.
            const StampReservation other = reserve_stamp({folder}, going);
            ASSERT_TRUE(other.reserved());
            ASSERT_EQ(other.stamp(), going);
            for (const char* name : c.going_backups)
                orvtest::write_bytes(backup_path(folder / name, going.text()), "half a run");
            const Restore restore(request, kNow);
            const std::optional<BackupStamp>& taken = restore.request().stamp;
            EXPECT_EQ(taken ? taken->text() : "none", c.taken != nullptr ? c.taken : "none");
            EXPECT_EQ(restore.runs_in_progress(), std::vector<BackupStamp>{going});
            std::vector<RestoreFileOutcome> outcomes;
            static_cast<void>(
                restore.run(1, std::atomic<bool>(false),
                            [&](const RestoreFileOutcome& o) { outcomes.push_back(o); }));
            ASSERT_EQ(outcomes.size(), c.files.size());
            for (const RestoreFileOutcome& outcome : outcomes) {
                EXPECT_NE(outcome.backup, backup_path(outcome.file, going.text())) << outcome.file;
                if (c.taken == nullptr) {
                    EXPECT_EQ(outcome.result, RestoreFileResult::NoBackup) << outcome.file;
                }
                if (outcome.result == RestoreFileResult::Restored && !c.dry_run)
                    newest_after = restore.keep_as();
            }
            EXPECT_EQ(TempFolder::contents(folder / "c.json"), "c now");
            // Asked again, the other program's reservation is still there.
            EXPECT_TRUE(stamp_reserved(folder, going));
        }
        // Done: its run (or the restore's own) is the newest one.
        const Restore later(request, kNow);
        EXPECT_EQ(later.request().stamp, newest_after);
        EXPECT_TRUE(later.runs_in_progress().empty());
    }
}

// What made the restore's backups is noted once per folder (and stamp), with the first backup
// reported there, whatever the number of workers; a folder where nothing was kept, and a dry run,
// get no note.
TEST(RestoreRun, NotesWhatMadeItsBackupsOncePerFolder) {
    for (const unsigned workers : {1u, 4u}) {
        for (const RunKind kind : {RunKind::Restore, RunKind::Undo}) {
            for (const bool dry_run : {false, true}) {
                SCOPED_TRACE(std::to_string(workers) + " workers, " +
                             std::string(run_kind_name(kind)) + (dry_run ? ", dry run" : ""));
                orvtest::TempDir place;
                const fs::path one = place / "one";
                const fs::path two = place / "two";
                const fs::path three = place / "three";
                make_shows(one);
                make_shows(two);
                fs::create_directories(three);
                orvtest::write_bytes(three / "c.json", "no backup");
                RestoreRequest request;
                for (const char* name : {"a.json", "b.json", "c.json", "f.json"})
                    request.files.push_back({one / name, one, {}});
                for (const char* name : {"b.json", "a.json"})
                    request.files.push_back({two / name, two, {}});
                request.files.push_back({three / "c.json", three, {}});
                request.kind = kind;
                request.dry_run = dry_run;
                const Restore restore(request, kNow);
                std::map<fs::path, int> asked;
                const testing::StepHookScope hook(
                    [&](std::string_view step, const fs::path& backup) {
                        if (step == "noting the run's kind")
                            ++asked[backup.parent_path()];
                    });
                const std::atomic<bool> no_stop{false};
                const BatchReport report = restore.run(workers, no_stop, {});
                EXPECT_EQ(report.written, 5u);
                if (dry_run) {
                    EXPECT_TRUE(asked.empty());
                    EXPECT_EQ(run_kind(one, restore.keep_as()), RunKind::Unknown);
                    continue;
                }
                EXPECT_EQ(asked, (std::map<fs::path, int>{{one, 1}, {two, 1}}));
                EXPECT_EQ(run_kind(one, restore.keep_as()), kind);
                EXPECT_EQ(run_kind(two, restore.keep_as()), kind);
                EXPECT_EQ(TempFolder::contents(run_kind_path(one, restore.keep_as())),
                          std::string(run_kind_name(kind)) + "\n");
                EXPECT_FALSE(fs::exists(run_kind_path(three, restore.keep_as())));
            }
        }
    }
}

// A run over the files reports each one once with the counts, whatever the number of workers;
// one worker reports in list order. A dry run changes nothing.
TEST(RestoreRun, ReportsEveryFileOnceAndCountsThem) {
    for (const unsigned workers : {1u, 3u}) {
        for (const bool dry_run : {false, true}) {
            SCOPED_TRACE(std::to_string(workers) + (dry_run ? " workers, dry run" : " workers"));
            orvtest::TempDir place;
            const fs::path folder = place / "shows";
            make_shows(folder);
            const auto before = TempFolder::listing(folder);
            RestoreRequest request;
            for (const char* name : {"a.json", "b.json", "c.json", "d.json"})
                request.files.push_back({folder / name, folder, {}});
            request.stamp = parse_backup_stamp("20260101-090000");
            request.dry_run = dry_run;
            const Restore restore(request, kNow);
            std::map<std::size_t, RestoreFileResult> seen;
            std::vector<std::size_t> order;
            const std::atomic<bool> no_stop{false};
            const BatchReport report =
                restore.run(workers, no_stop, [&](const RestoreFileOutcome& outcome) {
                    EXPECT_TRUE(seen.emplace(outcome.index, outcome.result).second);
                    EXPECT_EQ(outcome.dry_run, dry_run);
                    order.push_back(outcome.index);
                });
            EXPECT_EQ(seen,
                      (std::map<std::size_t, RestoreFileResult>{{0, RestoreFileResult::Restored},
                                                                {1, RestoreFileResult::Restored},
                                                                {2, RestoreFileResult::NoBackup},
                                                                {3, RestoreFileResult::NoBackup}}));
            if (workers == 1) {
                EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
            }
            EXPECT_EQ(report.total, 4u);
            EXPECT_EQ(report.written, 2u);
            EXPECT_EQ(report.skipped, 2u);
            EXPECT_EQ(report.failed(), 0u);
            EXPECT_EQ(report.stamp.text(), kNow);
            EXPECT_EQ(report.workers, workers);
            EXPECT_FALSE(report.stopped);
            EXPECT_EQ(TempFolder::contents(folder / "a.json"),
                      dry_run ? "a now" : "a before run 1");
            if (dry_run) {
                EXPECT_EQ(TempFolder::listing(folder), before);
            }
        }
    }
}

// A file another program changes while the restore works on it fails as it fails a run: counted
// as changed meanwhile, which is a failure and no write failure, and left as that program left it,
// without the restore's backup of it; its line and the summary read as they always have.
TEST(RestoreRun, AFileChangedMeanwhileFailsAsInARun) {
    static const TextTable table = {
        {"done_title", "done"},
        {"done_failed_title", "done with errors"},
        {"log_restore_error", "error {file}: {err}"},
        {"log_check_restore_write_blocked", "check: can't write {file}: {err}"},
        {"restore_done_text", "restored {restored}, left {left}, failed {failed}"},
        {"restore_undo_line", "undo with {stamp}"},
    };
    const TextSource texts = [](std::string_view key, const Args& values) {
        return lookup_text(table, key, values, {});
    };
    for (const bool dry_run : {false, true}) {
        SCOPED_TRACE(dry_run ? "dry run" : "restore");
        orvtest::TempDir place;
        const fs::path folder = place / "shows";
        make_shows(folder);
        RestoreRequest request =
            request_of({{folder / "a.json", folder, {}}, {folder / "b.json", folder, {}}});
        request.stamp = parse_backup_stamp("20260101-090000");
        request.dry_run = dry_run;
        request.before_replace = [&folder](const fs::path& file) {
            if (file == folder / "a.json")
                orvtest::write_bytes(file, "another program's a");
        };
        const Restore restore(request, kNow);
        std::vector<std::string> lines;
        const std::atomic<bool> no_stop{false};
        const BatchReport report = restore.run(1, no_stop, [&](const RestoreFileOutcome& outcome) {
            if (outcome.index == 0) {
                EXPECT_EQ(outcome.result, RestoreFileResult::WriteFailed);
                EXPECT_TRUE(changed_meanwhile(outcome.failure));
            }
            lines.push_back(restore_line(texts, outcome));
        });
        ASSERT_EQ(lines.size(), 2u);
        const std::string expected_start =
            dry_run ? "check: can't write a.json: " : "error a.json: ";
        EXPECT_EQ(lines[0].substr(0, expected_start.size()), expected_start) << lines[0];
        EXPECT_NE(lines[0].find("another program changed it"), std::string::npos) << lines[0];

        EXPECT_EQ(report.changed_meanwhile, 1u);
        EXPECT_EQ(report.write_failed, 0u);
        EXPECT_EQ(report.failed(), 1u);
        EXPECT_EQ(report.written, 1u);
        const EndTexts end = restore_end_texts(texts, report);
        EXPECT_EQ(end.summary.title, "done with errors");
        EXPECT_EQ(end.summary.kind, Message::Kind::Warning);
        EXPECT_EQ(end.summary.text,
                  dry_run ? "restored 1, left 0, failed 1"
                          : "restored 1, left 0, failed 1\n\nundo with " + std::string(kNow));
        EXPECT_EQ(restore_summary_line(report), dry_run ? "would restore 1, left alone 0, failed 1"
                                                        : "restored 1, left alone 0, failed 1");

        EXPECT_EQ(TempFolder::contents(folder / "a.json"), "another program's a");
        EXPECT_FALSE(fs::exists(backup_path(folder / "a.json", std::string(kNow), 1)));
        EXPECT_EQ(TempFolder::contents(folder / "b.json"), dry_run ? "b now" : "b before run 1");
    }
}

// A stop starts no new file: the files not reached are counted, and those done stay done.
TEST(RestoreRun, AStopStartsNoNewFile) {
    orvtest::TempDir place;
    const fs::path folder = place / "shows";
    make_shows(folder);
    RestoreRequest request;
    for (const char* name : {"a.json", "b.json", "c.json"})
        request.files.push_back({folder / name, folder, {}});
    const Restore restore(request, kNow);
    std::atomic<bool> stop{false};
    const BatchReport report =
        restore.run(1, stop, [&stop](const RestoreFileOutcome&) { stop = true; });
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.done(), 1u);
    EXPECT_EQ(report.not_reached, 2u);
    EXPECT_EQ(TempFolder::contents(folder / "a.json"), "a before run 2");
    EXPECT_EQ(TempFolder::contents(folder / "b.json"), "b now");
}

// An observer that throws stops the restore; the failure reaches the caller.
TEST(RestoreRun, AnObserverThatThrowsStopsIt) {
    orvtest::TempDir place;
    const fs::path folder = place / "shows";
    make_shows(folder);
    const Restore restore(
        request_of({{folder / "a.json", folder, {}}, {folder / "b.json", folder, {}}}), kNow);
    const std::atomic<bool> no_stop{false};
    EXPECT_THROW(restore.run(1, no_stop,
                             [](const RestoreFileOutcome&) { throw std::runtime_error("full"); }),
                 std::runtime_error);
    EXPECT_EQ(TempFolder::contents(folder / "b.json"), "b now");
}

}  // namespace
}  // namespace showdoc
