// The propagation run: what it does to each file, its backups and counters, a stop, the dry run,
// and the parallel run against the one-by-one run.
#include "blockcaster/core/engine.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "blockcaster/core/cuelist.h"
#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/target_files.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "test_support.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;
using showdoc::Document;
using testing::read_file;
using testing::snapshot;
using testing::TempDir;
using testing::with_platform_line_ends;
using testing::write_file;

// Every run of these tests starts at this moment, so its backups carry this stamp.
constexpr showdoc::LocalTime kNow{2026, 1, 1, 12, 0, 0};
constexpr std::string_view kStamp = "20260101-120000";

Document parse(std::string_view text) {
    showdoc::Result<Document> read = showdoc::parse_json(text);
    EXPECT_TRUE(read.ok()) << read.error();
    return read.ok() ? std::move(read).value() : Document();
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(showdoc::path_to_utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

void make_read_only(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Removes the entry of a snapshot and returns what it held ("<missing>" when there was none).
std::string take(std::map<std::string, std::string>& entries, const std::string& name) {
    const auto it = entries.find(name);
    if (it == entries.end())
        return "<missing>";
    std::string held = std::move(it->second);
    entries.erase(it);
    return held;
}

bool is_failure(FileResult result) {
    return result == FileResult::Unreadable || result == FileResult::BackupFailed ||
           result == FileResult::WriteFailed;
}

// A show as another program might have written it: compact, members in no particular order.
constexpr std::string_view kShow =
    R"({"show": {"name": "Tour 2026", "patternCue": [)"
    R"({"name": "Intro", "params": {"old": 1}, "quaternaryParams": {"dim": 0.5}, "uuid": "a1"},)"
    R"({"name": "Outro", "quaternaryParams": null}]}})";

// The source block: group 4 of some source cue.
Document source_block() {
    return parse(R"({"dim": 0.75, "color": {"r": 255, "g": 0}, "fx": []})");
}

// kShow after putting source_block() into group 1 of every cue.
constexpr std::string_view kShowWithBlockInGroup1 = R"({
  "show": {
    "name": "Tour 2026",
    "patternCue": [
      {
        "name": "Intro",
        "params": {
          "dim": 0.75,
          "color": {
            "r": 255,
            "g": 0
          },
          "fx": []
        },
        "quaternaryParams": {
          "dim": 0.5
        },
        "uuid": "a1"
      },
      {
        "name": "Outro",
        "quaternaryParams": null,
        "params": {
          "dim": 0.75,
          "color": {
            "r": 255,
            "g": 0
          },
          "fx": []
        }
      }
    ]
  }
}
)";

// A show with n cues.
std::string show_with_cues(std::size_t n) {
    std::string text = R"({"show": {"name": "Many", "patternCue": [)";
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0)
            text += ", ";
        text += R"({"name": "Cue )" + std::to_string(i) + R"(", "params": {"dim": )" +
                std::to_string(i) + R"(}, "tertiaryParams": [1, 2, 3]})";
    }
    return text + "]}}";
}

// ---------------------------------------------------------------------------------------------
// Running the engine in the tests

struct RunOptions {
    std::string key = "params";
    bool backup = false;
    bool dry_run = false;
    unsigned workers = 1;
    bool stop_at_start = false;
    // Called after each outcome is recorded; may ask for a stop.
    std::function<void(const FileOutcome&, std::atomic<bool>& stop)> on_file;
    const showdoc::Clock* clock = nullptr;  // a FixedClock at kNow when not given
};

struct Ran {
    std::vector<FileOutcome> outcomes;  // as the observer got them
    RunReport report;
};

Ran run(const std::vector<fs::path>& files, const showdoc::Value& block,
        const RunOptions& options = {}) {
    RunRequest request;
    request.files = files;
    request.target_key = options.key;
    request.make_backup = options.backup;
    request.dry_run = options.dry_run;
    request.workers = options.workers;
    const showdoc::FixedClock fixed(kNow);
    std::atomic<bool> stop{options.stop_at_start};
    Ran ran;
    ran.report = run_propagation(request, block, options.clock ? *options.clock : fixed, stop,
                                 [&](const FileOutcome& outcome) {
                                     ran.outcomes.push_back(outcome);
                                     if (options.on_file)
                                         options.on_file(outcome, stop);
                                 });
    return ran;
}

FileOutcome run_one(const fs::path& file, const showdoc::Value& block,
                    const RunOptions& options = {}) {
    const Ran ran = run({file}, block, options);
    EXPECT_EQ(ran.outcomes.size(), 1u);
    return ran.outcomes.empty() ? FileOutcome{} : ran.outcomes.front();
}

RunOptions with_backup() {
    RunOptions options;
    options.backup = true;
    return options;
}

// ---------------------------------------------------------------------------------------------
// One file

TEST(Run, ReplacesTheTargetGroupInEveryCue) {
    TempDir dir;
    const fs::path file = dir / "show.json";
    write_file(file, kShow);

    const Ran ran = run({file}, source_block().root());

    ASSERT_EQ(ran.outcomes.size(), 1u);
    const FileOutcome& outcome = ran.outcomes.front();
    EXPECT_EQ(outcome.index, 0u);
    EXPECT_EQ(outcome.file, file);
    EXPECT_EQ(outcome.result, FileResult::Changed);
    EXPECT_FALSE(outcome.dry_run);
    EXPECT_EQ(outcome.cues, 2u);
    EXPECT_EQ(outcome.cuepath, "show.patternCue");
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(outcome.backup.empty());
    // An existing member keeps its place, a missing one is appended; nothing else changes.
    EXPECT_EQ(read_file(file), with_platform_line_ends(kShowWithBlockInGroup1));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"show.json"});

    const RunReport& report = ran.report;
    EXPECT_EQ(report.stamp, kStamp);
    EXPECT_EQ(report.workers, 1u);
    EXPECT_EQ(report.total, 1u);
    EXPECT_EQ(report.changed, 1u);
    EXPECT_EQ(report.cues, 2u);
    EXPECT_EQ(report.skipped(), 0u);
    EXPECT_EQ(report.failed(), 0u);
    EXPECT_EQ(report.not_reached, 0u);
    EXPECT_FALSE(report.stopped);
}

TEST(Run, EveryCueGetsItsOwnCopyAndTheBlockIsLeftAlone) {
    TempDir dir;
    const fs::path file = dir / "show.json";
    write_file(file, kShow);
    const Document block = parse(R"({"dim": 1})");
    ASSERT_EQ(run_one(file, block.root()).result, FileResult::Changed);
    EXPECT_EQ(block, parse(R"({"dim": 1})"));
}

TEST(Run, ReportsTheScanPathText) {
    TempDir dir;
    const fs::path file = dir / "scan.json";
    write_file(file, R"({"data": {"cues": [{"params": 1}, {"secondaryParams": 2}]}})");
    RunOptions options;
    options.key = "secondaryParams";

    const FileOutcome outcome = run_one(file, parse("5").root(), options);

    EXPECT_EQ(outcome.result, FileResult::Changed);
    EXPECT_EQ(outcome.cues, 2u);
    EXPECT_EQ(outcome.cuepath, "root.data.cues");
    EXPECT_EQ(read_file(file), with_platform_line_ends(R"({
  "data": {
    "cues": [
      {
        "params": 1,
        "secondaryParams": 5
      },
      {
        "secondaryParams": 5
      }
    ]
  }
}
)"));
}

TEST(Run, RewritesAndBacksUpEvenWhenTheBlockIsAlreadyThere) {
    TempDir dir;
    const fs::path file = dir / "same.json";
    const std::string compact = R"({"cues": [{"params": {"a": 1}}]})";
    write_file(file, compact);
    const FileOutcome outcome = run_one(file, parse(R"({"a": 1})").root(), with_backup());
    EXPECT_EQ(outcome.result, FileResult::Changed);
    EXPECT_EQ(read_file(file),
              with_platform_line_ends("{\n  \"cues\": [\n    {\n      \"params\": "
                                      "{\n        \"a\": 1\n      }\n    }\n  ]\n}\n"));
    EXPECT_EQ(read_file(showdoc::backup_path(file, kStamp)), compact);
}

// Files a run can't change, in a run and in a dry run, with backups on and off: each is reported
// with its reason and left exactly as it was.
struct FileCase {
    const char* name;
    std::function<void(const fs::path&)> setup;  // prepares the file (or not)
    FileResult result;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class RunFileFailure : public ::testing::TestWithParam<FileCase> {};

TEST_P(RunFileFailure, IsReportedAndLeavesTheFileAsItWas) {
    const FileCase& c = GetParam();
    for (const bool dry_run : {false, true}) {
        for (const bool backup : {false, true}) {
            SCOPED_TRACE(dry_run ? "dry run" : "run");
            SCOPED_TRACE(backup ? "backups on" : "backups off");
            TempDir dir;
            const fs::path file = dir / "target.json";
            c.setup(file);
            const auto before = snapshot(dir.path());
            RunOptions options;
            options.backup = backup;
            options.dry_run = dry_run;

            const Ran ran = run({file}, source_block().root(), options);

            ASSERT_EQ(ran.outcomes.size(), 1u);
            const FileOutcome& outcome = ran.outcomes.front();
            EXPECT_EQ(outcome.result, c.result);
            EXPECT_EQ(outcome.dry_run, dry_run);
            EXPECT_EQ(outcome.error.empty(), !is_failure(c.result)) << outcome.error;
            EXPECT_EQ(ran.report.changed, 0u);
            EXPECT_EQ(ran.report.cues, 0u);
            EXPECT_EQ(ran.report.failed(), is_failure(c.result) ? 1u : 0u);
            EXPECT_EQ(ran.report.skipped(), 1u);
            EXPECT_EQ(ran.report.backup_stamps,
                      outcome.backup.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{std::string(kStamp)});
            // A write refused after the backup was made leaves that backup, a byte copy; nothing
            // else appears, changes or goes.
            auto after = snapshot(dir.path());
            if (!outcome.backup.empty()) {
                EXPECT_TRUE(backup && !dry_run && c.result == FileResult::WriteFailed);
                EXPECT_EQ(outcome.backup, showdoc::backup_path(file, kStamp));
                EXPECT_EQ(read_file(outcome.backup), read_file(file));
                take(after, showdoc::path_to_utf8(outcome.backup.filename()));
            }
            EXPECT_EQ(after, before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunFileFailure,
    ::testing::Values(
        FileCase{"InvalidJson",
                 [](const fs::path& f) { write_file(f, R"({"cues": [{"params": 1},)"); },
                 FileResult::Unreadable},
        FileCase{
            "ByteOrderMark",
            [](const fs::path& f) { write_file(f, "\xEF\xBB\xBF{\"cues\": [{\"params\": 1}]}"); },
            FileResult::Unreadable},
        FileCase{"InvalidUtf8",
                 [](const fs::path& f) {
                     write_file(f, "{\"name\": \"\xC3\", \"cues\": [{\"params\": 1}]}");
                 },
                 FileResult::Unreadable},
        FileCase{"EmptyFile", [](const fs::path& f) { write_file(f, ""); }, FileResult::Unreadable},
        FileCase{"NoCueList",
                 [](const fs::path& f) {
                     write_file(f, R"({"show": {"patternCue": []}, "cues": [{"a": 1}]})");
                 },
                 FileResult::NoCueList},
        FileCase{"ReadOnly",
                 [](const fs::path& f) {
                     write_file(f, R"({"cues": [{"params": 1}]})");
                     make_read_only(f);
                 },
                 FileResult::WriteFailed},
        FileCase{"ReplacedByAFolder", [](const fs::path& f) { fs::create_directory(f); },
                 FileResult::Unreadable},
        FileCase{"Vanished", [](const fs::path&) {}, FileResult::Unreadable}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------------------------
// Backups

TEST(RunBackup, IsAByteCopyOfTheOriginalNamedAfterTheFile) {
    TempDir dir;
    const fs::path file = dir / "show.json";
    // Line ends, spacing and escapes that the writer changes.
    const std::string original =
        "{ \"cues\" :\r\n [ {\"name\": \"caf\\u00e9\", \"params\": 1.10} ] }\r\n\r\n";
    write_file(file, original);

    const FileOutcome outcome = run_one(file, parse("2").root(), with_backup());

    EXPECT_EQ(outcome.result, FileResult::Changed);
    const fs::path backup = dir / "show.json.bak.20260101-120000";
    EXPECT_EQ(outcome.backup, backup);
    EXPECT_FALSE(outcome.backup_renamed);
    EXPECT_EQ(read_file(backup), original);
    EXPECT_NE(read_file(file), original);
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"show.json", "show.json.bak.20260101-120000"}));
    // Backups never appear among the targets.
    const showdoc::Result<std::vector<fs::path>> targets = list_target_files(dir.path());
    ASSERT_TRUE(targets.ok()) << targets.error();
    EXPECT_EQ(*targets, std::vector<fs::path>{file});
}

// Backup names already taken by earlier runs or anything else: the backup takes the next free
// name and touches nothing at a taken one; when it can't be written at all, the file is left
// alone, counts as failed, and the run goes on.
struct BackupCase {
    const char* name;
    const char* file;                              // the target's name
    std::function<void(const fs::path&)> arrange;  // given the folder
    const char* backup;                            // the name the backup takes; null: none
};

void PrintTo(const BackupCase& c, std::ostream* os) {
    *os << c.name;
}

void fill(const fs::path& path, std::string_view bytes) {
    write_file(path, bytes);
}

const BackupCase kBackupCases[] = {
    {"NameFree", "show.json", [](const fs::path&) {}, "show.json.bak.20260101-120000"},
    {"NameTakenByAnEarlierBackup", "show.json",
     [](const fs::path& dir) { fill(dir / "show.json.bak.20260101-120000", "earlier"); },
     "show.json.bak.20260101-120000.2"},
    {"NameAndSecondNameTaken", "show.json",
     [](const fs::path& dir) {
         fill(dir / "show.json.bak.20260101-120000", "earlier");
#ifdef _WIN32
         fill(dir / "show.json.bak.20260101-120000.2", "earlier too");
#else
         fill(dir / "victim.txt", "someone else's");
         fs::create_symlink("victim.txt", dir / "show.json.bak.20260101-120000.2");
#endif
     },
     "show.json.bak.20260101-120000.3"},
    {"NameTakenByAFolder", "show.json",
     [](const fs::path& dir) { fs::create_directory(dir / "show.json.bak.20260101-120000"); },
     "show.json.bak.20260101-120000.2"},
    {"EveryNameTaken", "show.json",
     [](const fs::path& dir) {
         fill(dir / "show.json.bak.20260101-120000", "earlier");
         for (int n = 2; n <= 100; ++n)
             fill(dir / ("show.json.bak.20260101-120000." + std::to_string(n)), "earlier");
     },
     nullptr},
    // The backup's name is too long for the system; the file's own is not.
    {"NameTooLong",
     "sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
     "sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
     "sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
     "ssssssss.json",
     [](const fs::path&) {}, nullptr},
};

class RunBackupName : public ::testing::TestWithParam<BackupCase> {};

TEST_P(RunBackupName, TakesTheNextFreeNameOrLeavesTheFileAlone) {
    const BackupCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / c.file;
    const fs::path other = dir / "zz_other.json";
    write_file(file, kShow);
    write_file(other, kShow);
    c.arrange(dir.path());
    const auto before = snapshot(dir.path());

    const Ran ran = run({file, other}, source_block().root(), with_backup());

    ASSERT_EQ(ran.outcomes.size(), 2u);
    const FileOutcome& outcome = ran.outcomes[0];
    auto after = snapshot(dir.path());
    if (c.backup != nullptr) {
        EXPECT_EQ(outcome.result, FileResult::Changed) << outcome.error;
        EXPECT_EQ(outcome.backup, dir / c.backup);
        EXPECT_EQ(outcome.backup_renamed, outcome.backup != showdoc::backup_path(file, kStamp));
        EXPECT_EQ(take(after, c.backup), kShow);
        EXPECT_EQ(after.at(c.file), with_platform_line_ends(kShowWithBlockInGroup1));
        after[c.file] = before.at(c.file);
    } else {
        EXPECT_EQ(outcome.result, FileResult::BackupFailed);
        EXPECT_NE(outcome.error, "");
        EXPECT_TRUE(outcome.backup.empty());
        EXPECT_EQ(ran.report.backup_failed, 1u);
        EXPECT_EQ(ran.report.failed(), 1u);
    }
    // The next file is still done.
    EXPECT_EQ(ran.outcomes[1].result, FileResult::Changed);
    EXPECT_EQ(take(after, "zz_other.json"), with_platform_line_ends(kShowWithBlockInGroup1));
    // The report names the stamps of the backups the run left, each once: a numbered name gives
    // the run a second one.
    std::vector<std::string> stamps;
    if (c.backup != nullptr) {
        const std::string name = c.backup;
        stamps.push_back(name.substr(name.rfind(".bak.") + 5));
    }
    if (stamps.empty() || stamps.front() != kStamp)
        stamps.emplace_back(kStamp);
    EXPECT_EQ(ran.report.backup_stamps, stamps);
    EXPECT_EQ(take(after, "zz_other.json.bak.20260101-120000"), kShow);
    // Everything else, what was at the taken names included, is as it was.
    auto expected = before;
    expected.erase("zz_other.json");
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, RunBackupName, ::testing::ValuesIn(kBackupCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(RunBackup, TwoRunsWithTheSameStampKeepBothEarlierStates) {
    TempDir dir;
    const fs::path file = dir / "show.json";
    const std::string original = R"({"cues": [{"params": 0}]})";
    write_file(file, original);
    ASSERT_EQ(run_one(file, parse("1").root(), with_backup()).result, FileResult::Changed);
    const std::string after_first = read_file(file);

    const FileOutcome second = run_one(file, parse("2").root(), with_backup());

    EXPECT_EQ(second.result, FileResult::Changed);
    EXPECT_TRUE(second.backup_renamed);
    EXPECT_EQ(read_file(showdoc::backup_path(file, kStamp)), original);
    EXPECT_EQ(read_file(showdoc::backup_path(file, kStamp, 2)), after_first);
    EXPECT_NE(read_file(file), after_first);
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"show.json", "show.json.bak.20260101-120000",
                                        "show.json.bak.20260101-120000.2"}));
}

// A clock that moves on by a second each time it is read.
class TickingClock : public showdoc::Clock {
  public:
    showdoc::LocalTime now() const override {
        showdoc::LocalTime time = kNow;
        time.second += reads_++;
        return time;
    }
    int reads() const { return reads_; }

  private:
    mutable int reads_ = 0;
};

TEST(RunBackup, EveryBackupOfARunCarriesTheStampOfItsStart) {
    TempDir dir;
    std::vector<fs::path> files;
    for (const char* name : {"a.json", "b.json", "c.json", "d.json"}) {
        files.push_back(dir / name);
        write_file(files.back(), kShow);
    }
    const TickingClock clock;
    RunOptions options = with_backup();
    options.clock = &clock;
    options.workers = 2;

    const Ran ran = run(files, source_block().root(), options);

    EXPECT_EQ(clock.reads(), 1);
    EXPECT_EQ(ran.report.stamp, kStamp);
    for (const fs::path& file : files)
        EXPECT_EQ(read_file(showdoc::backup_path(file, kStamp)), kShow);
    EXPECT_EQ(names_in(dir.path()).size(), 8u);
}

// ---------------------------------------------------------------------------------------------
// Stop

// One worker, five files, a stop asked for once `stop_after` files were reported (before the run
// for 0): exactly those files are done, the others are not reached and untouched.
class RunStop : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RunStop, StartsNoFileAfterTheStop) {
    const std::size_t stop_after = GetParam();
    TempDir dir;
    std::vector<fs::path> files;
    for (const char* name : {"1.json", "2.json", "3.json", "4.json", "5.json"}) {
        files.push_back(dir / name);
        write_file(files.back(), kShow);
    }
    RunOptions options = with_backup();
    options.stop_at_start = stop_after == 0;
    options.on_file = [stop_after](const FileOutcome& outcome, std::atomic<bool>& stop) {
        if (outcome.index + 1 == stop_after)
            stop = true;
    };

    const Ran ran = run(files, source_block().root(), options);

    ASSERT_EQ(ran.outcomes.size(), stop_after);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        const bool done = i < stop_after;
        if (done) {
            EXPECT_EQ(ran.outcomes[i].index, i);
        }
        EXPECT_EQ(read_file(files[i]),
                  done ? with_platform_line_ends(kShowWithBlockInGroup1) : std::string(kShow));
        EXPECT_EQ(fs::exists(showdoc::backup_path(files[i], kStamp)), done);
    }
    const RunReport& report = ran.report;
    EXPECT_EQ(report.total, 5u);
    EXPECT_EQ(report.done(), stop_after);
    EXPECT_EQ(report.changed, stop_after);
    EXPECT_EQ(report.cues, 2 * stop_after);
    EXPECT_EQ(report.not_reached, 5 - stop_after);
    // A stop after the last file leaves nothing out: the run was not cut short.
    EXPECT_EQ(report.stopped, stop_after < 5);
}

INSTANTIATE_TEST_SUITE_P(AfterFiles, RunStop, ::testing::Values(0u, 1u, 3u, 4u, 5u));

TEST(RunStopWithWorkers, FinishesWhatWasStartedAndNothingElse) {
    TempDir dir;
    std::vector<fs::path> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back(dir / ("show_" + std::to_string(100 + i) + ".json"));
        write_file(files.back(), show_with_cues(50));
    }
    RunOptions options = with_backup();
    options.workers = 4;
    options.on_file = [](const FileOutcome&, std::atomic<bool>& stop) { stop = true; };

    const Ran ran = run(files, source_block().root(), options);

    // The files reported are the first of the list, and only they were touched.
    const std::size_t done = ran.outcomes.size();
    ASSERT_GE(done, 1u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        if (i < done) {
            EXPECT_EQ(ran.outcomes[i].index, i);
            EXPECT_EQ(ran.outcomes[i].result, FileResult::Changed);
        }
        EXPECT_EQ(read_file(files[i]) == show_with_cues(50), i >= done);
        EXPECT_EQ(fs::exists(showdoc::backup_path(files[i], kStamp)), i < done);
    }
    EXPECT_EQ(ran.report.done(), done);
    EXPECT_EQ(ran.report.changed, done);
    EXPECT_EQ(ran.report.not_reached, files.size() - done);
    EXPECT_EQ(ran.report.stopped, done < files.size());
}

TEST(RunObserver, AFailureInItStopsTheRunAndIsPassedOn) {
    TempDir dir;
    std::vector<fs::path> files;
    for (const char* name : {"1.json", "2.json", "3.json"}) {
        files.push_back(dir / name);
        write_file(files.back(), kShow);
    }
    RunOptions options;
    options.on_file = [](const FileOutcome&, std::atomic<bool>&) {
        throw std::runtime_error("observer broke");
    };
    EXPECT_THROW(run(files, source_block().root(), options), std::runtime_error);
    EXPECT_EQ(read_file(files[0]), with_platform_line_ends(kShowWithBlockInGroup1));
    EXPECT_EQ(read_file(files[1]), kShow);
    EXPECT_EQ(read_file(files[2]), kShow);
}

TEST(Run, AnEmptyListReportsNothing) {
    const Ran ran = run({}, source_block().root(), with_backup());
    EXPECT_TRUE(ran.outcomes.empty());
    EXPECT_EQ(ran.report.total, 0u);
    EXPECT_EQ(ran.report.workers, 0u);
    EXPECT_EQ(ran.report.done(), 0u);
    EXPECT_FALSE(ran.report.stopped);
    EXPECT_EQ(ran.report.stamp, kStamp);
}

// ---------------------------------------------------------------------------------------------
// Workers

struct WorkersCase {
    unsigned requested;
    std::size_t files;
    unsigned expected;  // 0 with files > 0: one per hardware thread, at most `files`
};

TEST(RunWorkers, AtLeastOneAndNeverMoreThanTheFiles) {
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const WorkersCase cases[] = {
        {0, 0, 0},  {4, 0, 0}, {1, 10, 1},   {4, 2, 2},
        {3, 10, 3}, {0, 1, 1}, {64, 64, 64}, {0, 1000, std::min(hardware, 1000u)},
    };
    for (const WorkersCase& c : cases)
        EXPECT_EQ(run_workers(c.requested, c.files), c.expected)
            << c.requested << " asked for, " << c.files << " files";
}

TEST(RunOrder, OutcomesComeInListOrderOneAtATime) {
    TempDir dir;
    std::vector<fs::path> files;
    // Big files first, so that later, smaller ones are often done before earlier ones.
    for (int i = 0; i < 60; ++i) {
        files.push_back(dir / ("show_" + std::to_string(100 + i) + ".json"));
        write_file(files.back(), show_with_cues(static_cast<std::size_t>(300 - 4 * i)));
    }
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    RunOptions options;
    options.workers = 4;
    options.on_file = [&](const FileOutcome&, std::atomic<bool>&) {
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        std::this_thread::yield();
        inside.fetch_sub(1);
    };

    const Ran ran = run(files, source_block().root(), options);

    EXPECT_FALSE(overlapped);
    EXPECT_EQ(ran.report.workers, 4u);
    ASSERT_EQ(ran.outcomes.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(ran.outcomes[i].index, i);
        EXPECT_EQ(ran.outcomes[i].file, files[i]);
        EXPECT_EQ(ran.outcomes[i].cues, 300 - 4 * i);
    }
}

// ---------------------------------------------------------------------------------------------
// A folder of good, broken and cue-less files

const fs::path kLangProgramDir = showdoc::path_from_utf8(BLOCKCASTER_LANG_DIR).parent_path();

// Writes the folder and returns its target list in list order: good files of many sizes among
// invalid, cue-less, read-only files, a folder and a file that is gone, and a file whose backup
// name is taken.
std::vector<fs::path> make_mixed_folder(const fs::path& dir) {
    fs::create_directories(dir);
    std::vector<fs::path> files;
    const auto add = [&](const std::string& name, std::string_view bytes) {
        files.push_back(dir / name);
        write_file(files.back(), bytes);
    };
    for (int i = 0; i < 24; ++i) {
        const std::string number = std::to_string(10 + i);
        switch (i % 8) {
            case 1:
                add(number + "_invalid.json", R"({"show": {"patternCue": [{"params": 1},)");
                break;
            case 2:
                add(number + "_nocues.json", R"({"show": {"name": "no cues"}})");
                break;
            case 3:
                add(number + "_scan.json", R"({"data": {"cues": [{"params": 1}, {"x": 2}]}})");
                break;
            case 4:
                add(number + "_readonly.json", kShow);
                make_read_only(files.back());
                break;
            case 5:
                files.push_back(dir / (number + "_folder.json"));
                fs::create_directory(files.back());
                break;
            case 6:
                files.push_back(dir / (number + "_vanished.json"));
                break;
            case 7:
                add(number + "_taken.json", kShow);
                write_file(showdoc::backup_path(files.back(), kStamp), "an earlier backup");
                break;
            default:
                add(number + "_good.json", show_with_cues(static_cast<std::size_t>(400 - 15 * i)));
                break;
        }
    }
    return files;
}

// Removes everything in the folder, read-only files included.
void clear_folder(const fs::path& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
}

std::vector<std::string> log_of(const Ran& ran, const Lang& lang) {
    std::vector<std::string> lines;
    for (const FileOutcome& outcome : ran.outcomes) {
        for (std::string& line : outcome_lines(lang, outcome))
            lines.push_back(std::move(line));
    }
    return lines;
}

TEST(RunParallel, GivesTheLogAndTheFilesOfTheOneByOneRun) {
    const Lang lang = load_lang(kLangProgramDir, "en");
    ASSERT_TRUE(lang.data.contains("log_modified_file"));
    TempDir tmp;
    const fs::path dir = tmp / "shows";
    for (const bool dry_run : {false, true}) {
        SCOPED_TRACE(dry_run ? "dry run" : "run");
        RunOptions options = with_backup();
        options.dry_run = dry_run;

        const std::vector<fs::path> files = make_mixed_folder(dir);
        options.workers = 1;
        const Ran one_by_one = run(files, source_block().root(), options);
        const auto files_after_one_by_one = snapshot(dir);
        clear_folder(dir);

        ASSERT_EQ(make_mixed_folder(dir), files);
        options.workers = 4;
        const Ran parallel = run(files, source_block().root(), options);
        EXPECT_EQ(parallel.report.workers, 4u);

        const std::vector<std::string> lines = log_of(one_by_one, lang);
        EXPECT_EQ(lines.size(), files.size() + (dry_run ? 0 : 3));  // three renamed backups
        EXPECT_EQ(log_of(parallel, lang), lines);
        EXPECT_EQ(snapshot(dir), files_after_one_by_one);
        EXPECT_EQ(run_summary(lang, parallel.report).text,
                  run_summary(lang, one_by_one.report).text);
        // Every kind of file is there, three of each.
        const RunReport& report = parallel.report;
        EXPECT_EQ(report.changed, 9u);
        EXPECT_EQ(report.no_cue_list, 3u);
        EXPECT_EQ(report.unreadable, 9u);
        EXPECT_EQ(report.write_failed, 3u);
        clear_folder(dir);
    }
}

// ---------------------------------------------------------------------------------------------
// Dry run

TEST(RunDry, ReportsWhatARunWouldDoAndChangesNothing) {
    TempDir tmp;
    const fs::path dir = tmp / "shows";
    std::vector<fs::path> files = make_mixed_folder(dir);
    files.push_back(dir / "90_every_backup_name_taken.json");
    write_file(files.back(), kShow);
    write_file(showdoc::backup_path(files.back(), kStamp), "earlier");
    for (unsigned n = 2; n <= 100; ++n)
        write_file(showdoc::backup_path(files.back(), kStamp, n), "earlier");
    const auto before = snapshot(dir);
    RunOptions options = with_backup();
    options.dry_run = true;
    options.workers = 0;

    const Ran ran = run(files, source_block().root(), options);

    EXPECT_EQ(snapshot(dir), before);
    ASSERT_EQ(ran.outcomes.size(), files.size());
    // By the kind in the name "NN_kind.json".
    const std::map<std::string, FileResult> expected = {
        {"good", FileResult::Changed},
        {"invalid", FileResult::Unreadable},
        {"nocues", FileResult::NoCueList},
        {"scan", FileResult::Changed},
        {"readonly", FileResult::WriteFailed},
        {"folder", FileResult::Unreadable},
        {"vanished", FileResult::Unreadable},
        {"taken", FileResult::Changed},
        {"every_backup_name_taken", FileResult::BackupFailed},
    };
    for (const FileOutcome& outcome : ran.outcomes) {
        const std::string name = showdoc::path_to_utf8(outcome.file.filename());
        SCOPED_TRACE(name);
        EXPECT_TRUE(outcome.dry_run);
        EXPECT_TRUE(outcome.backup.empty());
        const auto kind = expected.find(name.substr(3, name.size() - 3 - 5));
        ASSERT_NE(kind, expected.end());
        EXPECT_EQ(outcome.result, kind->second) << outcome.error;
        if (outcome.result == FileResult::Changed) {
            EXPECT_GT(outcome.cues, 0u);
            EXPECT_EQ(outcome.cuepath,
                      kind->first == "scan" ? "root.data.cues" : "show.patternCue");
        }
    }
    EXPECT_EQ(ran.report.changed, 9u);
    EXPECT_EQ(ran.report.backup_failed, 1u);
    EXPECT_EQ(ran.report.write_failed, 3u);
}

}  // namespace
}  // namespace blockcaster
