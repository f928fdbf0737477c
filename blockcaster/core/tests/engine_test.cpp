// The propagation run: what it does to each file, its backups and counters, a stop, the dry run,
// and the parallel run against the one-by-one run.
#include "blockcaster/core/engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "blockcaster/core/cuelist.h"
#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/undo.h"
#include "showdoc/backups.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/restore.h"
#include "showdoc/targets.h"
#include "step_hook_scope.h"
#include "test_support.h"
#include "testsupport/run_program.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;
using showdoc::Document;
using testing::read_bytes;
using testing::snapshot;
using testing::TempDir;
using testing::with_platform_line_ends;
using testing::write_bytes;

// Every run of these tests starts at this moment, so its backups carry this stamp.
constexpr showdoc::LocalTime kNow{2026, 1, 1, 12, 0, 0};
constexpr std::string_view kStamp = "20260101-120000";

// The folder whose lang/ holds the program's language files.
const fs::path kLangProgramDir = showdoc::path_from_utf8(BLOCKCASTER_LANG_DIR).parent_path();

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
           result == FileResult::WriteFailed || result == FileResult::ChangedMeanwhile;
}

// Which file a path names: its volume and its number there.
std::pair<std::uint64_t, std::uint64_t> identity_of(const fs::path& path) {
    const showdoc::Result<showdoc::FileVersion> version = showdoc::file_version(path);
    EXPECT_TRUE(version.ok()) << version.error();
    return version.ok() ? std::pair{version->device, version->file}
                        : std::pair<std::uint64_t, std::uint64_t>{};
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
    std::function<void(const fs::path&)> before_replace;
};

struct Ran {
    std::vector<FileOutcome> outcomes;  // as the observer got them
    RunResult result;
};

Ran run(const std::vector<fs::path>& files, const showdoc::Value& block,
        const RunOptions& options = {}) {
    RunRequest request;
    request.files = files;
    request.target_key = options.key;
    request.make_backup = options.backup;
    request.dry_run = options.dry_run;
    request.workers = options.workers;
    request.before_replace = options.before_replace;
    const showdoc::FixedClock fixed(kNow);
    std::atomic<bool> stop{options.stop_at_start};
    Ran ran;
    ran.result = run_propagation(request, block, options.clock ? *options.clock : fixed, stop,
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
    write_bytes(file, kShow);

    const Ran ran = run({file}, source_block().root());

    ASSERT_EQ(ran.outcomes.size(), 1u);
    const FileOutcome& outcome = ran.outcomes.front();
    EXPECT_EQ(outcome.index, 0u);
    EXPECT_EQ(outcome.file, file);
    EXPECT_EQ(outcome.result, FileResult::Changed);
    EXPECT_FALSE(outcome.dry_run);
    EXPECT_EQ(outcome.cues, 2u);
    EXPECT_EQ(outcome.cuepath, "show.patternCue");
    EXPECT_EQ(outcome.failure.description, "");
    EXPECT_TRUE(outcome.backup.empty());
    // An existing member keeps its place, a missing one is appended; nothing else changes.
    EXPECT_EQ(read_bytes(file), with_platform_line_ends(kShowWithBlockInGroup1));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"show.json"});

    const showdoc::BatchReport& report = ran.result.report;
    EXPECT_EQ(report.stamp.text(), kStamp);
    EXPECT_EQ(report.workers, 1u);
    EXPECT_EQ(report.total, 1u);
    EXPECT_EQ(report.written, 1u);
    EXPECT_EQ(ran.result.cues, 2u);
    EXPECT_EQ(report.skipped, 0u);
    EXPECT_EQ(report.failed(), 0u);
    EXPECT_EQ(report.not_reached, 0u);
    EXPECT_FALSE(report.stopped);
}

TEST(Run, EveryCueGetsItsOwnCopyAndTheBlockIsLeftAlone) {
    TempDir dir;
    const fs::path file = dir / "show.json";
    write_bytes(file, kShow);
    const Document block = parse(R"({"dim": 1})");
    ASSERT_EQ(run_one(file, block.root()).result, FileResult::Changed);
    EXPECT_EQ(block, parse(R"({"dim": 1})"));
}

TEST(Run, ReportsTheScanPathText) {
    TempDir dir;
    const fs::path file = dir / "scan.json";
    write_bytes(file, R"({"data": {"cues": [{"params": 1}, {"secondaryParams": 2}]}})");
    RunOptions options;
    options.key = "secondaryParams";

    const FileOutcome outcome = run_one(file, parse("5").root(), options);

    EXPECT_EQ(outcome.result, FileResult::Changed);
    EXPECT_EQ(outcome.cues, 2u);
    EXPECT_EQ(outcome.cuepath, "root.data.cues");
    EXPECT_EQ(read_bytes(file), with_platform_line_ends(R"({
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
    write_bytes(file, compact);
    const FileOutcome outcome = run_one(file, parse(R"({"a": 1})").root(), with_backup());
    EXPECT_EQ(outcome.result, FileResult::Changed);
    EXPECT_EQ(read_bytes(file),
              with_platform_line_ends("{\n  \"cues\": [\n    {\n      \"params\": "
                                      "{\n        \"a\": 1\n      }\n    }\n  ]\n}\n"));
    EXPECT_EQ(read_bytes(showdoc::backup_path(file, kStamp)), compact);
}

// The error code a failure carries to the caller.
enum class Code {
    None,    // none: the reader's own failure, or a refusal the library makes itself
    System,  // the system's, whatever it is on this platform
    Folder,  // "is a directory"
};

// Files a run can't change, in a run and in a dry run, with backups on and off: each is reported
// with its reason and its error code, and left exactly as it was, without a backup.
struct FileCase {
    const char* name;
    std::function<void(const fs::path&)> setup;  // prepares the file (or not)
    FileResult result;
    Code code = Code::None;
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
            EXPECT_EQ(outcome.failure.description.empty(), !is_failure(c.result))
                << outcome.failure.description;
            switch (c.code) {
                case Code::None:
                    EXPECT_FALSE(outcome.failure.code) << outcome.failure.code.message();
                    break;
                case Code::System:
                    EXPECT_TRUE(outcome.failure.code);
                    break;
                case Code::Folder:
                    EXPECT_EQ(outcome.failure.code, std::errc::is_a_directory)
                        << outcome.failure.code.message();
                    break;
            }
            EXPECT_EQ(ran.result.report.written, 0u);
            EXPECT_EQ(ran.result.cues, 0u);
            // Each file is counted once: failed, or skipped for want of a cue list.
            EXPECT_EQ(ran.result.report.failed(), is_failure(c.result) ? 1u : 0u);
            EXPECT_EQ(ran.result.report.skipped, is_failure(c.result) ? 0u : 1u);
            // A write its checks refuse (a read-only file) makes no backup: nothing appears,
            // changes or goes.
            EXPECT_TRUE(outcome.backup.empty()) << showdoc::path_to_utf8(outcome.backup);
            EXPECT_TRUE(ran.result.backup_stamps.empty());
            EXPECT_EQ(snapshot(dir.path()), before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunFileFailure,
    ::testing::Values(
        FileCase{"InvalidJson",
                 [](const fs::path& f) { write_bytes(f, R"({"cues": [{"params": 1},)"); },
                 FileResult::Unreadable},
        FileCase{
            "ByteOrderMark",
            [](const fs::path& f) { write_bytes(f, "\xEF\xBB\xBF{\"cues\": [{\"params\": 1}]}"); },
            FileResult::Unreadable},
        FileCase{"InvalidUtf8",
                 [](const fs::path& f) {
                     write_bytes(f, "{\"name\": \"\xC3\", \"cues\": [{\"params\": 1}]}");
                 },
                 FileResult::Unreadable},
        FileCase{"EmptyFile", [](const fs::path& f) { write_bytes(f, ""); },
                 FileResult::Unreadable},
        FileCase{"NoCueList",
                 [](const fs::path& f) {
                     write_bytes(f, R"({"show": {"patternCue": []}, "cues": [{"a": 1}]})");
                 },
                 FileResult::NoCueList},
        FileCase{"ReadOnly",
                 [](const fs::path& f) {
                     write_bytes(f, R"({"cues": [{"params": 1}]})");
                     make_read_only(f);
                 },
                 FileResult::WriteFailed},
        FileCase{"ReplacedByAFolder", [](const fs::path& f) { fs::create_directory(f); },
                 FileResult::Unreadable, Code::Folder},
        FileCase{"Vanished", [](const fs::path&) {}, FileResult::Unreadable, Code::System}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------------------------
// Backups

TEST(RunBackup, IsAByteCopyOfTheOriginalNamedAfterTheFile) {
    TempDir dir;
    const fs::path file = dir / "show.json";
    // Line ends, spacing and escapes that the writer changes.
    const std::string original =
        "{ \"cues\" :\r\n [ {\"name\": \"caf\\u00e9\", \"params\": 1.10} ] }\r\n\r\n";
    write_bytes(file, original);

    const FileOutcome outcome = run_one(file, parse("2").root(), with_backup());

    EXPECT_EQ(outcome.result, FileResult::Changed);
    const fs::path backup = dir / "show.json.bak.20260101-120000";
    EXPECT_EQ(outcome.backup, backup);
    EXPECT_FALSE(outcome.backup_renamed);
    EXPECT_EQ(read_bytes(backup), original);
    EXPECT_NE(read_bytes(file), original);
    // A file of its own: no other name of the show, nor the show one of its names.
    EXPECT_NE(identity_of(backup), identity_of(file));
    EXPECT_EQ(fs::hard_link_count(backup), 1u);
    EXPECT_EQ(fs::hard_link_count(file), 1u);
    // Beside it the note that a run made it.
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{".run-kind.20260101-120000", "show.json",
                                        "show.json.bak.20260101-120000"}));
    EXPECT_EQ(showdoc::run_kind(dir.path(), {std::string(kStamp), 1}), showdoc::RunKind::Run);
    // Backups never appear among the targets.
    const showdoc::Result<std::vector<fs::path>> targets = showdoc::list_target_files(dir.path());
    ASSERT_TRUE(targets.ok()) << targets.error();
    EXPECT_EQ(*targets, std::vector<fs::path>{file});
}

// A run takes one stamp before its first backup: the time it started, or that time with the
// smallest number that nothing in the folder carries yet (an earlier run of the same second, or
// anything else at a backup's name). Every backup of the run carries it, and nothing at a taken
// name is touched; a backup that can't be written leaves its file alone, counted as failed, and
// the run goes on.
struct BackupCase {
    const char* name;
    const char* file;                              // the target's name
    std::function<void(const fs::path&)> arrange;  // given the folder
    const char* stamp;                             // the run's stamp
    bool backed_up;                                // whether the file's backup can be written
};

void PrintTo(const BackupCase& c, std::ostream* os) {
    *os << c.name;
}

void fill(const fs::path& path, std::string_view bytes) {
    write_bytes(path, bytes);
}

const BackupCase kBackupCases[] = {
    {"NameFree", "show.json", [](const fs::path&) {}, "20260101-120000", true},
    {"NameTakenByAnEarlierBackup", "show.json",
     [](const fs::path& dir) { fill(dir / "show.json.bak.20260101-120000", "earlier"); },
     "20260101-120000.2", true},
    {"EarlierBackupOfAFileNotInTheRun", "show.json",
     [](const fs::path& dir) { fill(dir / "notes.json.bak.20260101-120000", "earlier"); },
     "20260101-120000.2", true},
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
     "20260101-120000.3", true},
    {"NameTakenByAFolder", "show.json",
     [](const fs::path& dir) { fs::create_directory(dir / "show.json.bak.20260101-120000"); },
     "20260101-120000.2", true},
    {"HundredNamesTaken", "show.json",
     [](const fs::path& dir) {
         fill(dir / "show.json.bak.20260101-120000", "earlier");
         for (int n = 2; n <= 100; ++n)
             fill(dir / ("show.json.bak.20260101-120000." + std::to_string(n)), "earlier");
     },
     "20260101-120000.101", true},
    // The backup's name is too long for the system; the file's own is not.
    {"NameTooLong",
     "sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
     "sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
     "sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss"
     "ssssssss.json",
     [](const fs::path&) {}, "20260101-120000", false},
};

class RunBackupName : public ::testing::TestWithParam<BackupCase> {};

TEST_P(RunBackupName, EveryBackupCarriesTheRunsStamp) {
    const BackupCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / c.file;
    const fs::path other = dir / "zz_other.json";
    write_bytes(file, kShow);
    write_bytes(other, kShow);
    c.arrange(dir.path());
    const auto before = snapshot(dir.path());

    const Ran ran = run({file, other}, source_block().root(), with_backup());

    ASSERT_EQ(ran.outcomes.size(), 2u);
    EXPECT_EQ(ran.result.report.stamp.text(), c.stamp);
    const std::optional<showdoc::BackupStamp> stamp = showdoc::parse_backup_stamp(c.stamp);
    ASSERT_TRUE(stamp.has_value());
    const FileOutcome& outcome = ran.outcomes[0];
    auto after = snapshot(dir.path());
    if (c.backed_up) {
        EXPECT_EQ(outcome.result, FileResult::Changed) << outcome.failure.description;
        EXPECT_EQ(outcome.backup, showdoc::backup_path(file, stamp->time, stamp->number));
        EXPECT_FALSE(outcome.backup_renamed);
        EXPECT_EQ(take(after, showdoc::path_to_utf8(outcome.backup.filename())), kShow);
        EXPECT_EQ(after.at(c.file), with_platform_line_ends(kShowWithBlockInGroup1));
        after[c.file] = before.at(c.file);
    } else {
        EXPECT_EQ(outcome.result, FileResult::BackupFailed);
        EXPECT_NE(outcome.failure.description, "");
        EXPECT_TRUE(outcome.backup.empty());
        EXPECT_EQ(ran.result.report.backup_failed, 1u);
        EXPECT_EQ(ran.result.report.failed(), 1u);
    }
    // The next file is still done, and its backup carries the same stamp.
    EXPECT_EQ(ran.outcomes[1].result, FileResult::Changed);
    EXPECT_EQ(ran.outcomes[1].backup, showdoc::backup_path(other, stamp->time, stamp->number));
    EXPECT_EQ(take(after, "zz_other.json"), with_platform_line_ends(kShowWithBlockInGroup1));
    EXPECT_EQ(take(after, showdoc::path_to_utf8(ran.outcomes[1].backup.filename())), kShow);
    // The note of the run's kind beside its backups.
    EXPECT_EQ(take(after, showdoc::path_to_utf8(showdoc::run_kind_path({}, *stamp))), "run\n");
    // One stamp: one command undoes the run.
    EXPECT_EQ(ran.result.backup_stamps, std::vector<std::string>{c.stamp});
    EXPECT_NE(undo_line(load_lang(kLangProgramDir, "en"), ran.result, dir.path()), "");
    // Everything else, what was at the taken names included, is as it was.
    auto expected = before;
    expected.erase("zz_other.json");
    EXPECT_EQ(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Names, RunBackupName, ::testing::ValuesIn(kBackupCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A name taken after the run took its stamp (by another program meanwhile): that file's backup
// takes the next free number, the log names it, and no one command undoes the run.
TEST(RunBackup, ANameTakenMeanwhileTakesTheNextNumber) {
    TempDir dir;
    const fs::path first = dir / "a.json";
    const fs::path second = dir / "b.json";
    write_bytes(first, kShow);
    write_bytes(second, kShow);
    RunOptions options = with_backup();
    options.before_replace = [&](const fs::path& file) {
        if (file == first)
            write_bytes(showdoc::backup_path(second, kStamp), "another program's");
    };

    const Ran ran = run({first, second}, source_block().root(), options);

    ASSERT_EQ(ran.outcomes.size(), 2u);
    EXPECT_EQ(ran.outcomes[0].backup, showdoc::backup_path(first, kStamp));
    EXPECT_FALSE(ran.outcomes[0].backup_renamed);
    EXPECT_EQ(ran.outcomes[1].result, FileResult::Changed);
    EXPECT_EQ(ran.outcomes[1].backup, showdoc::backup_path(second, kStamp, 2));
    EXPECT_TRUE(ran.outcomes[1].backup_renamed);
    EXPECT_EQ(read_bytes(showdoc::backup_path(second, kStamp)), "another program's");
    EXPECT_EQ(read_bytes(showdoc::backup_path(second, kStamp, 2)), kShow);
    EXPECT_EQ(ran.result.backup_stamps,
              (std::vector<std::string>{std::string(kStamp), std::string(kStamp) + ".2"}));
    EXPECT_EQ(undo_line(load_lang(kLangProgramDir, "en"), ran.result, dir.path()), "");
}

// Two runs in one second, over the same files, some of them, or others of the folder: the second
// run's backups carry a stamp of their own, so that the backups of the first run's stamp are
// exactly the first run's, and a restore by it takes back nothing of the second run.
struct TwoRunsCase {
    const char* name;
    std::vector<const char*> first;
    std::vector<const char*> second;
};

TEST(RunBackup, TwoRunsInOneSecondNeverShareAStamp) {
    const TwoRunsCase cases[] = {
        {"SameFiles", {"a.json", "b.json"}, {"a.json", "b.json"}},
        {"SomeOfThem", {"a.json", "b.json"}, {"b.json", "c.json"}},
        {"OtherFilesOfTheFolder", {"a.json"}, {"b.json", "c.json"}},
    };
    for (const TwoRunsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const char* name : {"a.json", "b.json", "c.json"})
            write_bytes(dir / name, kShow);
        const auto files_of = [&dir](const std::vector<const char*>& names) {
            std::vector<fs::path> files;
            for (const char* name : names)
                files.push_back(dir / name);
            return files;
        };
        const Ran first = run(files_of(c.first), parse("1").root(), with_backup());
        const Ran second = run(files_of(c.second), parse("2").root(), with_backup());

        EXPECT_EQ(first.result.report.stamp.text(), kStamp);
        EXPECT_EQ(second.result.report.stamp.text(), std::string(kStamp) + ".2");
        EXPECT_EQ(second.result.backup_stamps,
                  std::vector<std::string>{second.result.report.stamp.text()});
        const showdoc::Result<std::vector<showdoc::FoundBackup>> backups =
            showdoc::list_backups(dir.path());
        ASSERT_TRUE(backups.ok()) << backups.error();
        std::vector<fs::path> of_first;
        for (const showdoc::FoundBackup& backup : *backups) {
            if (backup.stamp.text() == first.result.report.stamp.text()) {
                of_first.push_back(backup.original);
                // The state before the first run.
                EXPECT_EQ(read_bytes(backup.path), kShow);
            }
        }
        EXPECT_EQ(of_first, files_of(c.first));
    }
}

// Undoing a run puts back exactly the files it changed, from its own backups: two runs in one
// second, the second over another show of the folder, and the undo of the first leaves the
// second's show as the second left it. What the first run's files held is kept at a stamp of the
// undo's own, after both runs' (the clock stands still), and restoring that stamp, as the window
// restores a folder's run, gives the first run's output back. A file the first run found no cue
// list in, and one it failed to read, are not its to undo.
TEST(RunUndo, PutsBackExactlyTheRunsFilesAndIsItselfUndone) {
    TempDir dir;
    for (const char* name : {"a.json", "b.json", "c.json"})
        write_bytes(dir / name, kShow);
    write_bytes(dir / "nocues.json", R"({"show": {"name": "no cues"}})");
    write_bytes(dir / "broken.json", "{");
    const auto folder_now = [&dir] { return snapshot(dir.path()); };
    const Ran first =
        run({dir / "a.json", dir / "nocues.json", dir / "b.json", dir / "broken.json"},
            parse("1").root(), with_backup());
    const std::string a_first = read_bytes(dir / "a.json");
    const std::string b_first = read_bytes(dir / "b.json");
    const Ran second = run({dir / "c.json"}, parse("2").root(), with_backup());
    const std::string c_second = read_bytes(dir / "c.json");
    ASSERT_EQ(second.result.report.stamp.text(), std::string(kStamp) + ".2");
    EXPECT_EQ(first.result.backed_up,
              (std::vector<BackedUpFile>{{dir / "a.json", dir / "a.json.bak.20260101-120000"},
                                         {dir / "b.json", dir / "b.json.bak.20260101-120000"}}));

    const showdoc::RestoreRequest undo = undo_run_request(first.result, dir.path());
    const showdoc::Restore restore(undo, showdoc::backup_stamp(kNow));
    EXPECT_EQ(restore.keep_as().text(), std::string(kStamp) + ".3");
    std::vector<showdoc::RestoreFileResult> results;
    const std::atomic<bool> no_stop{false};
    const showdoc::BatchReport undone = restore.run(
        1, no_stop,
        [&](const showdoc::RestoreFileOutcome& outcome) { results.push_back(outcome.result); });
    EXPECT_EQ(results,
              (std::vector<showdoc::RestoreFileResult>(2, showdoc::RestoreFileResult::Restored)));
    EXPECT_EQ(undone.written, 2u);
    EXPECT_EQ(read_bytes(dir / "a.json"), kShow);
    EXPECT_EQ(read_bytes(dir / "b.json"), kShow);
    EXPECT_EQ(read_bytes(dir / "c.json"), c_second);
    EXPECT_FALSE(fs::exists(dir / "c.json.bak.20260101-120000.3"));
    EXPECT_EQ(showdoc::run_kind(dir.path(), restore.keep_as()), showdoc::RunKind::Undo);

    // The folder's runs, newest first: the undo, the second run, the first run.
    const showdoc::Result<std::vector<showdoc::FoundBackup>> listed =
        showdoc::list_backups(dir.path());
    ASSERT_TRUE(listed.ok()) << listed.error();
    const std::vector<showdoc::BackupRun> runs = showdoc::backup_runs(*listed);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].stamp.text(), std::string(kStamp) + ".3");
    EXPECT_EQ(runs[0].files, (std::vector<fs::path>{dir / "a.json", dir / "b.json"}));
    const auto before_redo = folder_now();
    const showdoc::Restore redo(restore_run_request(dir.path(), runs[0]),
                                showdoc::backup_stamp(kNow));
    const showdoc::BatchReport redone = redo.run(1, no_stop, {});
    EXPECT_EQ(redone.written, 2u);
    EXPECT_EQ(read_bytes(dir / "a.json"), a_first);
    EXPECT_EQ(read_bytes(dir / "b.json"), b_first);
    EXPECT_EQ(read_bytes(dir / "c.json"), c_second);
    // The redo's own two backups and the note that a restore made them.
    EXPECT_EQ(folder_now().size(), before_redo.size() + 3);
    EXPECT_EQ(showdoc::run_kind(dir.path(), redone.stamp), showdoc::RunKind::Restore);
}

// Another program changes a file between its read and its replace: the file keeps what that
// program left, the run's backup of it is removed (putting it back would undo that program's
// work), the file counts as failed, and the run goes on. A dry run finds the same.
struct MeanwhileCase {
    const char* name;
    std::function<void(const fs::path&)> change;
};

const MeanwhileCase kMeanwhileCases[] = {
    {"RewrittenLonger",
     [](const fs::path& file) { write_bytes(file, std::string(kShow) + "\n\n"); }},
    {"ReplacedByANewFile",
     [](const fs::path& file) {
         write_bytes(file.parent_path() / "theirs.tmp", std::string(kShow));
         fs::rename(file.parent_path() / "theirs.tmp", file);
     }},
    {"Touched",
     [](const fs::path& file) {
         fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
     }},
    {"Removed", [](const fs::path& file) { fs::remove(file); }},
};

void PrintTo(const MeanwhileCase& c, std::ostream* os) {
    *os << c.name;
}

class RunMeanwhile : public ::testing::TestWithParam<MeanwhileCase> {};

TEST_P(RunMeanwhile, KeepsTheOtherProgramsChangeAndNoBackupOfTheFile) {
    const MeanwhileCase& c = GetParam();
    const Lang lang = load_lang(kLangProgramDir, "en");
    for (const bool dry_run : {false, true}) {
        for (const bool backup : {true, false}) {
            SCOPED_TRACE(dry_run ? "dry run" : "run");
            SCOPED_TRACE(backup ? "backups on" : "backups off");
            TempDir dir;
            const fs::path file = dir / "a.json";
            const fs::path other = dir / "b.json";
            write_bytes(file, kShow);
            write_bytes(other, kShow);
            RunOptions options;
            options.backup = backup;
            options.dry_run = dry_run;
            std::map<std::string, std::string> theirs;
            options.before_replace = [&](const fs::path& at) {
                if (at != file)
                    return;
                c.change(at);
                theirs = snapshot(dir.path());
            };

            const Ran ran = run({file, other}, source_block().root(), options);

            ASSERT_EQ(ran.outcomes.size(), 2u);
            const FileOutcome& outcome = ran.outcomes[0];
            EXPECT_EQ(outcome.result, FileResult::ChangedMeanwhile) << outcome.failure.description;
            EXPECT_NE(outcome.failure.description, "");
            EXPECT_TRUE(showdoc::changed_meanwhile(outcome.failure));
            EXPECT_TRUE(outcome.backup.empty());
            EXPECT_EQ(outcome_lines(lang, outcome),
                      std::vector<std::string>{
                          dry_run ? "a.json was changed by another program during the check"
                                  : "a.json was changed by another program during the run and "
                                    "is left as it is"});
            EXPECT_EQ(ran.result.report.changed_meanwhile, 1u);
            EXPECT_EQ(ran.result.report.failed(), 1u);
            EXPECT_EQ(ran.outcomes[1].result, FileResult::Changed);
            // a.json as the other program left it, no backup of it; b.json done as usual.
            auto after = snapshot(dir.path());
            if (!dry_run) {
                EXPECT_EQ(take(after, "b.json"), with_platform_line_ends(kShowWithBlockInGroup1));
                take(theirs, "b.json");
                if (backup) {
                    EXPECT_EQ(take(after, "b.json.bak.20260101-120000"), kShow);
                    take(theirs, "b.json.bak.20260101-120000");
                    EXPECT_EQ(take(after, ".run-kind.20260101-120000"), "run\n");
                    theirs.erase(".run-kind.20260101-120000");
                }
            }
            theirs.erase("a.json.bak.20260101-120000");  // made before the change
            EXPECT_EQ(after, theirs);
            EXPECT_EQ(ran.result.backup_stamps, backup && !dry_run
                                                    ? std::vector<std::string>{std::string(kStamp)}
                                                    : std::vector<std::string>{});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RunMeanwhile, ::testing::ValuesIn(kMeanwhileCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A show is read as its replace finds it: opened once in its folder, its state taken from the
// open file before the bytes are read through it. Another program acts right after the open: the
// file is rewritten, another file or a link out of the folder is put at its name, or it goes. The
// run (and a dry run) reports the file as changed by another program, leaves it, and what is
// outside the folder, as that program left them, and keeps no backup of it; the next file is done
// as usual.
struct OpenedMeanwhileCase {
    const char* name;
    void (*change)(const fs::path& file, const fs::path& outside);
};

const OpenedMeanwhileCase kOpenedMeanwhileCases[] = {
    {"RewrittenLonger",
     [](const fs::path& file, const fs::path&) { write_bytes(file, std::string(kShow) + "\n\n"); }},
#if !defined(_WIN32)
    // Windows keeps a file that is open for reading from being renamed, replaced or removed.
    {"AnotherFilePutAtItsName",
     [](const fs::path& file, const fs::path&) {
         write_bytes(file.parent_path() / "theirs.tmp", std::string(kShow) + " ");
         fs::rename(file.parent_path() / "theirs.tmp", file);
     }},
    {"ALinkOutOfTheFolderPutAtItsName",
     [](const fs::path& file, const fs::path& outside) {
         fs::remove(file);
         fs::create_symlink(outside, file);
     }},
    {"Removed", [](const fs::path& file, const fs::path&) { fs::remove(file); }},
#endif
};

TEST(RunOpenedMeanwhile, KeepsTheOtherProgramsChangeAndNoBackupOfTheFile) {
    for (const OpenedMeanwhileCase& c : kOpenedMeanwhileCases) {
        for (const bool dry_run : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dry_run ? ", dry run" : ", run"));
            TempDir dir;
            TempDir elsewhere;
            const fs::path outside = elsewhere / "outside.json";
            write_bytes(outside, kShow);
            const fs::path file = dir / "a.json";
            const fs::path other = dir / "b.json";
            write_bytes(file, kShow);
            write_bytes(other, kShow);
            std::map<std::string, std::string> theirs;
            int opened = 0;
            const showdoc::testing::StepHookScope hook(
                [&](std::string_view step, const fs::path& at) {
                    if (step != "opened for a replace" || at != file || opened++ > 0)
                        return;
                    c.change(at, outside);
                    theirs = snapshot(dir.path());
                });
            RunOptions options;
            options.backup = true;
            options.dry_run = dry_run;

            const Ran ran = run({file, other}, source_block().root(), options);

            EXPECT_EQ(opened, 1);
            ASSERT_EQ(ran.outcomes.size(), 2u);
            const FileOutcome& outcome = ran.outcomes[0];
            EXPECT_EQ(outcome.result, FileResult::ChangedMeanwhile) << outcome.failure.description;
            EXPECT_TRUE(showdoc::changed_meanwhile(outcome.failure));
            EXPECT_TRUE(outcome.backup.empty());
            EXPECT_EQ(ran.result.report.changed_meanwhile, 1u);
            EXPECT_EQ(ran.outcomes[1].result, FileResult::Changed);
            auto after = snapshot(dir.path());
            if (!dry_run) {
                EXPECT_EQ(take(after, "b.json"), with_platform_line_ends(kShowWithBlockInGroup1));
                take(theirs, "b.json");
                EXPECT_EQ(take(after, "b.json.bak.20260101-120000"), kShow);
                EXPECT_EQ(take(after, ".run-kind.20260101-120000"), "run\n");
            }
            EXPECT_EQ(after, theirs);
            EXPECT_EQ(read_bytes(outside), kShow);
        }
    }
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
        write_bytes(files.back(), kShow);
    }
    const TickingClock clock;
    RunOptions options = with_backup();
    options.clock = &clock;
    options.workers = 2;

    const Ran ran = run(files, source_block().root(), options);

    EXPECT_EQ(clock.reads(), 1);
    EXPECT_EQ(ran.result.report.stamp.text(), kStamp);
    for (const fs::path& file : files)
        EXPECT_EQ(read_bytes(showdoc::backup_path(file, kStamp)), kShow);
    EXPECT_EQ(names_in(dir.path()).size(), 9u);  // with the note of the run
    EXPECT_EQ(showdoc::run_kind(dir.path(), {std::string(kStamp), 1}), showdoc::RunKind::Run);
}

// ---------------------------------------------------------------------------------------------
// Stop

// One worker, five files, a stop asked for once `stop_after` files were reported (before the run
// for 0): exactly those files are done, the others are not started and untouched.
class RunStop : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RunStop, StartsNoFileAfterTheStop) {
    const std::size_t stop_after = GetParam();
    TempDir dir;
    std::vector<fs::path> files;
    for (const char* name : {"1.json", "2.json", "3.json", "4.json", "5.json"}) {
        files.push_back(dir / name);
        write_bytes(files.back(), kShow);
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
        EXPECT_EQ(read_bytes(files[i]),
                  done ? with_platform_line_ends(kShowWithBlockInGroup1) : std::string(kShow));
        EXPECT_EQ(fs::exists(showdoc::backup_path(files[i], kStamp)), done);
    }
    const showdoc::BatchReport& report = ran.result.report;
    EXPECT_EQ(report.total, 5u);
    EXPECT_EQ(report.done(), stop_after);
    EXPECT_EQ(report.written, stop_after);
    EXPECT_EQ(ran.result.cues, 2 * stop_after);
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
        write_bytes(files.back(), show_with_cues(50));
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
        EXPECT_EQ(read_bytes(files[i]) == show_with_cues(50), i >= done);
        EXPECT_EQ(fs::exists(showdoc::backup_path(files[i], kStamp)), i < done);
    }
    EXPECT_EQ(ran.result.report.done(), done);
    EXPECT_EQ(ran.result.report.written, done);
    EXPECT_EQ(ran.result.report.not_reached, files.size() - done);
    EXPECT_EQ(ran.result.report.stopped, done < files.size());
}

TEST(RunObserver, AFailureInItStopsTheRunAndIsPassedOn) {
    TempDir dir;
    std::vector<fs::path> files;
    for (const char* name : {"1.json", "2.json", "3.json"}) {
        files.push_back(dir / name);
        write_bytes(files.back(), kShow);
    }
    RunOptions options;
    options.on_file = [](const FileOutcome&, std::atomic<bool>&) {
        throw std::runtime_error("observer broke");
    };
    EXPECT_THROW(run(files, source_block().root(), options), std::runtime_error);
    EXPECT_EQ(read_bytes(files[0]), with_platform_line_ends(kShowWithBlockInGroup1));
    EXPECT_EQ(read_bytes(files[1]), kShow);
    EXPECT_EQ(read_bytes(files[2]), kShow);
}

TEST(Run, AnEmptyListReportsNothing) {
    const Ran ran = run({}, source_block().root(), with_backup());
    EXPECT_TRUE(ran.outcomes.empty());
    EXPECT_EQ(ran.result.report.total, 0u);
    EXPECT_EQ(ran.result.report.workers, 0u);
    EXPECT_EQ(ran.result.report.done(), 0u);
    EXPECT_FALSE(ran.result.report.stopped);
    EXPECT_EQ(ran.result.report.stamp.text(), kStamp);
}

// ---------------------------------------------------------------------------------------------
// Workers

TEST(RunOrder, OutcomesComeInListOrderOneAtATime) {
    TempDir dir;
    std::vector<fs::path> files;
    // Big files first, so that later, smaller ones are often done before earlier ones.
    for (int i = 0; i < 60; ++i) {
        files.push_back(dir / ("show_" + std::to_string(100 + i) + ".json"));
        write_bytes(files.back(), show_with_cues(static_cast<std::size_t>(300 - 4 * i)));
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
    EXPECT_EQ(ran.result.report.workers, 4u);
    ASSERT_EQ(ran.outcomes.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(ran.outcomes[i].index, i);
        EXPECT_EQ(ran.outcomes[i].file, files[i]);
        EXPECT_EQ(ran.outcomes[i].cues, 300 - 4 * i);
    }
}

// ---------------------------------------------------------------------------------------------
// A folder of good, broken and cue-less files

// Writes the folder and returns its target list in list order: good files of many sizes among
// invalid, cue-less, read-only files, a folder and a file that is gone, and a file whose backup
// name is taken.
std::vector<fs::path> make_mixed_folder(const fs::path& dir) {
    fs::create_directories(dir);
    std::vector<fs::path> files;
    const auto add = [&](const std::string& name, std::string_view bytes) {
        files.push_back(dir / name);
        write_bytes(files.back(), bytes);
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
                write_bytes(showdoc::backup_path(files.back(), kStamp), "an earlier backup");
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
        EXPECT_EQ(parallel.result.report.workers, 4u);

        const std::vector<std::string> lines = log_of(one_by_one, lang);
        // The files whose backup name was taken make the run take the next number: no backup is
        // renamed.
        EXPECT_EQ(lines.size(), files.size());
        EXPECT_EQ(log_of(parallel, lang), lines);
        EXPECT_EQ(snapshot(dir), files_after_one_by_one);
        EXPECT_EQ(run_summary(lang, parallel.result).text,
                  run_summary(lang, one_by_one.result).text);
        // Every kind of file is there, three of each.
        const showdoc::BatchReport& report = parallel.result.report;
        EXPECT_EQ(report.written, 9u);
        EXPECT_EQ(report.skipped, 3u);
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
    // A name as long as the system allows leaves no room for the backup's. (Under wine the
    // system's look at such a name finds nothing rather than refusing it: only the write fails.)
    const std::string too_long(239 - 3, 'x');
#if !defined(_WIN32)
    files.push_back(dir / ("90_" + too_long + ".json"));
    write_bytes(files.back(), kShow);
    const std::size_t blocked_backups = 1;
#else
    const std::size_t blocked_backups = 0;
#endif
    const auto before = snapshot(dir);
    RunOptions options = with_backup();
    options.dry_run = true;
    options.workers = 0;

    const Ran ran = run(files, source_block().root(), options);

    EXPECT_EQ(snapshot(dir), before);
    ASSERT_EQ(ran.outcomes.size(), files.size());
    // By the kind in the name "NN_kind.json".
    const std::map<std::string, FileResult> expected = {
        {"good", FileResult::Changed},         {"invalid", FileResult::Unreadable},
        {"nocues", FileResult::NoCueList},     {"scan", FileResult::Changed},
        {"readonly", FileResult::WriteFailed}, {"folder", FileResult::Unreadable},
        {"vanished", FileResult::Unreadable},  {"taken", FileResult::Changed},
        {too_long, FileResult::BackupFailed},
    };
    for (const FileOutcome& outcome : ran.outcomes) {
        const std::string name = showdoc::path_to_utf8(outcome.file.filename());
        SCOPED_TRACE(name);
        EXPECT_TRUE(outcome.dry_run);
        EXPECT_TRUE(outcome.backup.empty());
        const auto kind = expected.find(name.substr(3, name.size() - 3 - 5));
        ASSERT_NE(kind, expected.end());
        EXPECT_EQ(outcome.result, kind->second) << outcome.failure.description;
        if (outcome.result == FileResult::Changed) {
            EXPECT_GT(outcome.cues, 0u);
            EXPECT_EQ(outcome.cuepath,
                      kind->first == "scan" ? "root.data.cues" : "show.patternCue");
        }
    }
    EXPECT_EQ(ran.result.report.written, 9u);
    EXPECT_EQ(ran.result.report.backup_failed, blocked_backups);
    EXPECT_EQ(ran.result.report.write_failed, 3u);
}

#if !defined(_WIN32)
// A file whose folder lets the user change it but not replace it is written in place: without a
// backup, the run's outcome and its log line name the copy of the old contents that stays; with
// one, the backup is the only copy kept.
struct InPlaceRunCase {
    const char* name;
    mode_t folder_mode;  // 0755: no new file; 01777: new files, but no rename over root's
    bool backup;
};

TEST(RunInPlace, NamesTheCopyOfTheOldContentsWhenNoBackupHoldsThem) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    const InPlaceRunCase cases[] = {
        {"FolderWithoutCreateRight", 0755, false},
        {"StickyFolderWithABackup", 01777, true},
    };
    const Lang english = load_lang(kLangProgramDir, "en");
    for (const InPlaceRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        fs::permissions(tmp.path(), static_cast<fs::perms>(0755));
        const fs::path dir = tmp / "shows";
        const fs::path temp = tmp / "temp";
        fs::create_directory(dir);
        fs::create_directory(temp);
        fs::permissions(temp, static_cast<fs::perms>(01777));
        const fs::path file = dir / "show.json";
        write_bytes(file, kShow);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.folder_mode), 0);

        // Skipped where the ids can't be switched, or where that user can't reach the folder
        // (a temporary folder under a home only its owner may enter).
        const orvtest::NobodyRun child = orvtest::run_as_nobody({}, temp, dir, [&] {
            RunOptions options;
            options.backup = c.backup;
            const FileOutcome outcome = run_one(file, source_block().root(), options);
            std::string text = showdoc::path_to_utf8(outcome.old_contents) + '\n';
            for (const std::string& line : outcome_lines(english, outcome))
                text += line + '\n';
            return text;
        });
        ::chmod(dir.c_str(), 0755);
        if (!child.switched)
            GTEST_SKIP() << "uid and gid 65534 can't be switched to, or can't reach " << dir;
        ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
        const std::string& output = child.output;

        EXPECT_EQ(read_bytes(file), with_platform_line_ends(kShowWithBlockInGroup1));
        const std::size_t first = output.find('\n');
        ASSERT_NE(first, std::string::npos) << output;
        const fs::path copy = showdoc::path_from_utf8(output.substr(0, first));
        std::vector<std::string> lines;
        for (std::size_t at = first + 1, next; (next = output.find('\n', at)) != std::string::npos;
             at = next + 1)
            lines.push_back(output.substr(at, next - at));
        const std::string modified = "Modified: show.json (cues: 2, at show.patternCue)";
        if (c.backup) {
            EXPECT_TRUE(copy.empty()) << copy;
            EXPECT_EQ(lines, std::vector<std::string>{modified});
            EXPECT_EQ(read_bytes(showdoc::backup_path(file, kStamp)), kShow);
            EXPECT_EQ(names_in(temp), std::vector<std::string>{});
        } else {
            EXPECT_EQ(copy.parent_path(), temp);
            EXPECT_EQ(read_bytes(copy), kShow);
            EXPECT_EQ(lines, (std::vector<std::string>{
                                 modified,
                                 "show.json was written in place: its old contents are "
                                 "kept in " +
                                     showdoc::path_to_utf8(copy)}));
            EXPECT_EQ(names_in(dir), std::vector<std::string>{"show.json"});
        }
    }
}
#endif

}  // namespace
}  // namespace blockcaster
