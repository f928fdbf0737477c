/*
 * Checks how a block of JSON is written into one parameter group of every cue in a show file, how
 * the earlier bytes are kept as a backup, and which files of a folder count as targets. Each file
 * test builds its own temporary folder, writes a show there, runs the call and then compares the
 * returned outcome, the bytes on disk and the names left in the folder. A fixed timestamp makes
 * the backup names predictable. Failures are checked as a table of setups that share one test
 * body, so each must leave the folder as it was.
 */
#include "blockcaster/core/propagate.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blockcaster/core/cuelist.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "test_support.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;
using showdoc::Document;
using testing::read_file;
using testing::TempDir;
using testing::with_platform_line_ends;
using testing::write_file;

// With this stamp the first backup of show.json is named show.json.bak.20260101-120000; several
// tests spell that name out, so a new value here means changing them too.
constexpr std::string_view kTimestamp = "20260101-120000";

// Uses EXPECT because the ASSERT macros return without a value and so can't stand in a function
// that returns one. Text that doesn't parse marks the test as failed and yields a default
// Document, with which the caller goes on.
Document parse(std::string_view text) {
    showdoc::Result<Document> read = showdoc::parse_json(text);
    EXPECT_TRUE(read.ok()) << read.error();
    return read.ok() ? std::move(read).value() : Document();
}

// Lists files and folders alike, but doesn't descend into folders. A directory_iterator gives
// entries in no defined order, hence the sort before a test compares the list.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(showdoc::path_to_utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the order of the given list, unlike names_in, so that the tests of list_target_files check
// its sorting too.
std::vector<std::string> names_of(const std::vector<fs::path>& files) {
    std::vector<std::string> names;
    for (const fs::path& f : files)
        names.push_back(showdoc::path_to_utf8(f.filename()));
    return names;
}

// A show as another program might have written it: compact, members in no particular order.
constexpr std::string_view kShow =
    R"({"show": {"name": "Tour 2026", "patternCue": [)"
    R"({"name": "Intro", "params": {"old": 1}, "quaternaryParams": {"dim": 0.5}, "uuid": "a1"},)"
    R"({"name": "Outro", "quaternaryParams": null}]}})";

// The source block: group 4 of some source cue.
Document source_block() {
    // Returned by value: where a test passes source_block().root(), the temporary document lives
    // until the whole call expression has ended, long enough for propagate_file. A reference to
    // the root kept beyond that statement would dangle.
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

// ---------------------------------------------------------------------------------------------
// propagate_file

TEST(PropagateFile, ReplacesTheTargetGroupInEveryCue) {
    // Group 1 is the member "params". Intro has it, so {"old": 1} is replaced where it stands,
    // ahead of quaternaryParams; Outro lacks it, so it comes after the null quaternaryParams.
    TempDir dir;
    const fs::path file = dir / "show.json";
    write_file(file, kShow);

    const FileOutcome outcome =
        propagate_file(file, source_block().root(), group_key(1), false, kTimestamp);

    EXPECT_EQ(outcome.status, FileOutcome::Status::Written);
    EXPECT_EQ(outcome.cues, 2u);
    EXPECT_EQ(outcome.cuepath, "show.patternCue");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.backup_error, "");
    // An existing member keeps its place, a missing one is appended; nothing else changes.
    EXPECT_EQ(read_file(file), with_platform_line_ends(kShowWithBlockInGroup1));
    // The backup flag was false, so show.json must be the only entry; a temporary file left by the
    // write would show up here as well.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"show.json"});
}

// The block goes into two cues, so moving it into either would empty the caller's document.
// Comparing with a fresh parse of the same text shows such a change.
TEST(PropagateFile, EveryCueGetsItsOwnCopy) {
    TempDir dir;
    const fs::path file = dir / "show.json";
    write_file(file, kShow);
    const Document block = parse(R"({"dim": 1})");
    ASSERT_EQ(propagate_file(file, block.root(), "params", false, kTimestamp).status,
              FileOutcome::Status::Written);
    // The caller's block is left alone.
    EXPECT_EQ(block, parse(R"({"dim": 1})"));
}

// This show has no show.patternCue, so the list is found by scanning, and its path is reported
// with "root." in front, which show.patternCue doesn't get. The block here is a bare number: the
// first cue gains secondaryParams with 5, the second has its 2 replaced by 5.
TEST(PropagateFile, ReportsTheScanPathText) {
    TempDir dir;
    const fs::path file = dir / "scan.json";
    write_file(file, R"({"data": {"cues": [{"params": 1}, {"secondaryParams": 2}]}})");

    const FileOutcome outcome =
        propagate_file(file, parse("5").root(), "secondaryParams", false, kTimestamp);

    EXPECT_EQ(outcome.status, FileOutcome::Status::Written);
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

// The value of params is already {"a": 1}, yet the status is Written, the compact text becomes
// indented, and the backup keeps the compact bytes. Equal content is no reason to skip a file.
TEST(PropagateFile, RewritesEvenWhenTheBlockIsAlreadyThere) {
    TempDir dir;
    const fs::path file = dir / "same.json";
    const std::string compact = R"({"cues": [{"params": {"a": 1}}]})";
    write_file(file, compact);
    const FileOutcome outcome =
        propagate_file(file, parse(R"({"a": 1})").root(), "params", true, kTimestamp);
    EXPECT_EQ(outcome.status, FileOutcome::Status::Written);
    EXPECT_EQ(read_file(file),
              with_platform_line_ends("{\n  \"cues\": [\n    {\n      \"params\": "
                                      "{\n        \"a\": 1\n      }\n    }\n  ]\n}\n"));
    EXPECT_EQ(read_file(backup_path(file, kTimestamp)), compact);
}

struct FailureCase {
    const char* name;
    std::function<void(const fs::path&)> setup;  // prepares the file (or not)
    FileOutcome::Status status;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure message would show the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes away the write permission of owner, group and others. On POSIX a file can be replaced by a
// rename with write permission on its folder alone, so the expected Failed means that the file's
// own permissions must count as well.
void make_read_only(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

class PropagateFileFailure : public ::testing::TestWithParam<FailureCase> {};

// One body serves files, a folder and a missing path: what was there is recorded after the setup
// and compared again after the call. The contents are compared only for an existing file.
TEST_P(PropagateFileFailure, IsReportedAndLeavesTheFileAsItWas) {
    const FailureCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "target.json";
    c.setup(file);
    const bool existed = fs::exists(file);
    const bool was_folder = fs::is_directory(file);
    const std::string before = was_folder ? "" : read_file(file);

    const FileOutcome outcome =
        propagate_file(file, source_block().root(), "params", false, kTimestamp);

    EXPECT_EQ(outcome.status, c.status);
    // The error text must be there exactly when the status is Failed. A show without a cue list is
    // no failure, so NoCueList comes with an empty error.
    EXPECT_EQ(outcome.error.empty(), c.status != FileOutcome::Status::Failed) << outcome.error;
    EXPECT_EQ(outcome.cues, 0u);
    EXPECT_EQ(fs::exists(file), existed);
    EXPECT_EQ(fs::is_directory(file), was_folder);
    if (existed && !was_folder) {
        EXPECT_EQ(read_file(file), before);
    }
    // Nothing else is left in the folder (no temporary file, no backup).
    EXPECT_EQ(names_in(dir.path()).size(), existed ? 1u : 0u);
}

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and made of ASCII letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Files, PropagateFileFailure,
    ::testing::Values(
        FailureCase{"InvalidJson",
                    [](const fs::path& f) { write_file(f, R"({"cues": [{"params": 1},)"); },
                    FileOutcome::Status::Failed},
        FailureCase{
            "ByteOrderMark",
            [](const fs::path& f) { write_file(f, "\xEF\xBB\xBF{\"cues\": [{\"params\": 1}]}"); },
            FileOutcome::Status::Failed},
        FailureCase{"InvalidUtf8",
                    [](const fs::path& f) {
                        // The byte C3 opens a two-byte UTF-8 sequence, but the closing quote
                        // follows instead of a continuation byte. The cue list itself is well
                        // formed, so only the encoding can make this fail.
                        write_file(f, "{\"name\": \"\xC3\", \"cues\": [{\"params\": 1}]}");
                    },
                    FileOutcome::Status::Failed},
        FailureCase{"EmptyFile", [](const fs::path& f) { write_file(f, ""); },
                    FileOutcome::Status::Failed},
        FailureCase{"NoCueList",
                    [](const fs::path& f) {
                        // Neither list qualifies: show.patternCue is empty, and the element of
                        // cues has no parameter group, only "a".
                        write_file(f, R"({"show": {"patternCue": []}, "cues": [{"a": 1}]})");
                    },
                    FileOutcome::Status::NoCueList},
        FailureCase{"ReadOnly",
                    [](const fs::path& f) {
                        // The show is valid and has a cue, so the missing write permission is the
                        // only obstacle. The content has to be written before the permission is
                        // taken away.
                        write_file(f, R"({"cues": [{"params": 1}]})");
                        make_read_only(f);
                    },
                    FileOutcome::Status::Failed},
        FailureCase{"FolderNamedLikeAShow", [](const fs::path& f) { fs::create_directory(f); },
                    FileOutcome::Status::Failed},
        FailureCase{"Vanished", [](const fs::path&) {}, FileOutcome::Status::Failed}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(PropagateFileBackup, IsAByteCopyOfTheOriginalNamedAfterTheFile) {
    TempDir dir;
    const fs::path file = dir / "show.json";
    // Line ends, spacing and escapes that the writer changes.
    const std::string original =
        "{ \"cues\" :\r\n [ {\"name\": \"caf\\u00e9\", \"params\": 1.10} ] }\r\n\r\n";
    // The CRLF line ends, the escaped é and the number 1.10 would not survive parsing and writing
    // unchanged, so the backup has to come from the file's bytes and not from the parsed document.
    write_file(file, original);

    const FileOutcome outcome = propagate_file(file, parse("2").root(), "params", true, kTimestamp);

    EXPECT_EQ(outcome.status, FileOutcome::Status::Written);
    EXPECT_EQ(outcome.backup_error, "");
    const fs::path backup = dir / "show.json.bak.20260101-120000";
    EXPECT_EQ(backup_path(file, kTimestamp), backup);
    EXPECT_EQ(read_file(backup), original);
    EXPECT_NE(read_file(file), original);
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"show.json", "show.json.bak.20260101-120000"}));
    // Backups never appear among the targets.
    EXPECT_EQ(names_of(list_target_files(dir.path())), std::vector<std::string>{"show.json"});
}

// A backup never replaces an earlier one: the second run's backup takes the next free name.
TEST(PropagateFileBackup, SameTimestampTwiceKeepsBothEarlierStates) {
    // The states move along by one: params 0 goes to the plain backup name, params 1 to the name
    // ending in .2, and params 2 stays in show.json. Had the second run overwritten the first
    // backup, the state with 0 would be lost.
    TempDir dir;
    const fs::path file = dir / "show.json";
    const std::string original = R"({"cues": [{"params": 0}]})";
    write_file(file, original);
    ASSERT_EQ(propagate_file(file, parse("1").root(), "params", true, kTimestamp).status,
              FileOutcome::Status::Written);
    const std::string after_first = read_file(file);

    const FileOutcome second = propagate_file(file, parse("2").root(), "params", true, kTimestamp);

    EXPECT_EQ(second.status, FileOutcome::Status::Written);
    EXPECT_EQ(second.backup_error, "");
    EXPECT_EQ(read_file(backup_path(file, kTimestamp)), original);
    EXPECT_EQ(read_file(showdoc::backup_path(file, kTimestamp, 2)), after_first);
    EXPECT_NE(read_file(file), after_first);
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"show.json", "show.json.bak.20260101-120000",
                                        "show.json.bak.20260101-120000.2"}));
}

TEST(PropagateFileBackup, FailedBackupIsReportedAndTheFileStillWritten) {
    // 245 letters and ".json" make 250 characters, which fits the usual limit of 255 for a name.
    // The suffix ".bak." with the 15 characters of the stamp adds 20, and 270 is over the limit. A
    // failed backup fills backup_error and leaves error empty, since the write itself succeeds.
    TempDir dir;
    // The file's name is as long as the system allows less the stamp: the backup's name is
    // too long for the system.
    const fs::path file = dir / (std::string(245, 's') + ".json");
    write_file(file, kShow);

    const FileOutcome outcome =
        propagate_file(file, source_block().root(), "params", true, kTimestamp);

    EXPECT_EQ(outcome.status, FileOutcome::Status::Written);
    EXPECT_NE(outcome.backup_error, "");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.cues, 2u);
    EXPECT_EQ(read_file(file), with_platform_line_ends(kShowWithBlockInGroup1));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{std::string(245, 's') + ".json"});
}

// Backups are switched on, yet none may appear: a copy is due only once a cue list has been found
// and the file is going to be rewritten.
TEST(PropagateFileBackup, NoBackupForAFileThatIsNotChanged) {
    TempDir dir;
    const fs::path file = dir / "plain.json";
    write_file(file, R"({"name": "no cues"})");
    EXPECT_EQ(propagate_file(file, source_block().root(), "params", true, kTimestamp).status,
              FileOutcome::Status::NoCueList);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"plain.json"});
}

TEST(PropagateFile, NonAsciiFolderAndFileNames) {
    TempDir dir;
    fs::create_directory(dir / "Bühne 2026");
    const fs::path file = dir / "Bühne 2026/Überraschung.json";
    write_file(file, kShow);

    const FileOutcome outcome =
        propagate_file(file, source_block().root(), "params", true, kTimestamp);

    EXPECT_EQ(outcome.status, FileOutcome::Status::Written) << outcome.error;
    EXPECT_EQ(read_file(file), with_platform_line_ends(kShowWithBlockInGroup1));
    EXPECT_EQ(read_file(dir / "Bühne 2026/Überraschung.json.bak.20260101-120000"), kShow);
}

// ---------------------------------------------------------------------------------------------
// Names and timestamps

TEST(BackupPath, AppendsBakAndTheTimestampToTheFileName) {
    // Both conversions go through UTF-8, so the comparison doesn't depend on the platform's own
    // encoding of narrow path strings.
    const fs::path file = showdoc::path_from_utf8("/shows/Bühne/Überraschung.json");
    EXPECT_EQ(showdoc::path_to_utf8(backup_path(file, "20261215-071713")),
              "/shows/Bühne/Überraschung.json.bak.20261215-071713");
}

// Takes the time before and after the call and expects the stamp between them, so a second that
// ticks over in the middle doesn't fail the test. Comparing as text works because the fields have
// a fixed width and run from year to second.
TEST(NowTs, IsTheLocalTimeAsDateHyphenTime) {
    auto format = [](std::time_t t) {
        std::tm local{};
#ifdef _WIN32
        // The two functions take their arguments in opposite order: the result comes first on
        // Windows and last on POSIX.
        localtime_s(&local, &t);
#else
        localtime_r(&t, &local);
#endif
        char text[32];
        // strftime fills the buffer while the constructor's arguments are evaluated, so the text
        // is there before the string copies it. It returns the length without the terminating
        // zero, here 15 of the 32 bytes.
        return std::string(text, std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local));
    };
    const std::string before = format(std::time(nullptr));
    const std::string ts = now_ts();
    const std::string after = format(std::time(nullptr));
    EXPECT_TRUE(std::regex_match(ts, std::regex(R"(\d{8}-\d{6})"))) << ts;
    EXPECT_LE(before, ts);
    EXPECT_LE(ts, after);
}

// ---------------------------------------------------------------------------------------------
// list_target_files

TEST(ListTargetFiles, ListsOnlyJsonFilesDirectlyInTheFolderSorted) {
    // The names probe the edges of the extension test: "json" has no extension at all, "f.jsonx"
    // merely begins like one, and a backup ends in its stamp, not in .json.
    TempDir dir;
    for (const char* name : {"b.json", "a.json", "C.json", "c.txt", "d.json.bak.20260101-120000",
                             "json", "e.json.txt", "f.jsonx"})
        write_file(dir / name, "{}");
    fs::create_directory(dir / "x.json");  // a folder, not a file
    fs::create_directory(dir / "sub");
    write_file(dir / "sub/z.json", "{}");

    const std::vector<fs::path> files = list_target_files(dir.path());

    for (const fs::path& f : files)
        EXPECT_EQ(f.parent_path(), dir.path());
#ifdef _WIN32
    // The expected order differs by platform: here case is ignored and C.json comes last,
    // elsewhere the capital C sorts before the small letters.
    EXPECT_EQ(names_of(files), (std::vector<std::string>{"a.json", "b.json", "C.json"}));
#else
    EXPECT_EQ(names_of(files), (std::vector<std::string>{"C.json", "a.json", "b.json"}));
#endif
}

TEST(ListTargetFiles, ExtensionCaseMattersOnlyOnWindows) {
    TempDir dir;
    write_file(dir / "upper.JSON", "{}");
    write_file(dir / "mixed.Json", "{}");
    write_file(dir / "lower.json", "{}");
#ifdef _WIN32
    EXPECT_EQ(names_of(list_target_files(dir.path())),
              (std::vector<std::string>{"lower.json", "mixed.Json", "upper.JSON"}));
#else
    EXPECT_EQ(names_of(list_target_files(dir.path())), std::vector<std::string>{"lower.json"});
#endif
}

TEST(ListTargetFiles, NonAsciiNames) {
    TempDir dir;
    fs::create_directory(dir / "Bühne 2026");
    write_file(dir / "Bühne 2026/Überraschung.json", "{}");
    write_file(dir / "Bühne 2026/Akt 1.json", "{}");
    const std::vector<fs::path> files = list_target_files(dir / "Bühne 2026");
    // ASSERT and not EXPECT, because the next line reads files[1], which must exist.
    ASSERT_EQ(names_of(files), (std::vector<std::string>{"Akt 1.json", "Überraschung.json"}));
    EXPECT_EQ(files[1], dir / "Bühne 2026/Überraschung.json");
}

// A missing folder, a path that names a file and an empty path all give an empty list and no
// exception, so a caller can't tell them from a folder without shows by the result alone.
TEST(ListTargetFiles, EmptyWhenTheFolderCannotBeListed) {
    TempDir dir;
    write_file(dir / "file.json", "{}");
    EXPECT_TRUE(list_target_files(dir / "missing").empty());
    EXPECT_TRUE(list_target_files(dir / "file.json").empty());
    EXPECT_TRUE(list_target_files(fs::path()).empty());
}

TEST(ListTargetFiles, EmptyFolder) {
    TempDir dir;
    EXPECT_TRUE(list_target_files(dir.path()).empty());
}

}  // namespace
}  // namespace blockcaster
