#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "file_test_support.h"
#include "files_internal.h"
#include "files_platform.h"
#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "testsupport/file_bytes.h"

#if defined(__linux__)
#include <sys/resource.h>

#include <csignal>
#endif

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace showdoc {
namespace {

using testing::make_read_only;
using testing::TempFolder;

// Small enough to read in a failure message, yet it has a nested object, a non-ASCII character and
// an empty array inside an array. A parse failure is recorded with EXPECT, since ASSERT needs a
// function that returns void; the caller then goes on with an empty document.
Document sample() {
    Result<Document> r = parse_json(R"({"show":{"name":"Gala é","patternCue":[{"a":1},[]]}})");
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? std::move(r).value() : Document();
}

// An empty part is found in any text, so callers pass real words.
bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

using WriteJson = TempFolder;

// The exact comparison proves the contents; the last check states the rule by itself. With a
// one-byte line end, the last two bytes have to be the closing brace and the line end, not two
// line ends.
TEST_F(WriteJson, EndsWithExactlyOneLineEnd) {
    const fs::path file = dir_ / "show.json";
    ASSERT_TRUE(write_json(file, sample().root()).ok());
    const std::string le(platform_line_end());
    std::string expected = to_json_text(sample().root(), le) + le;
    EXPECT_EQ(contents(file), expected);
    // The subtraction is unsigned, so the text must hold at least two line ends' worth of bytes;
    // the comparison above has already set it against a much longer expected text.
    EXPECT_NE(contents(file).substr(contents(file).size() - 2 * le.size()), le + le);
}

// FinalLineEnd::No drops just the end after the closing brace. Line ends inside the text are still
// the platform's, which the full comparison shows.
TEST_F(WriteJson, WithoutFinalLineEndEndsWithTheClosingBrace) {
    const fs::path file = dir_ / "show.json";
    ASSERT_TRUE(write_json(file, sample().root(), FinalLineEnd::No).ok());
    const std::string text = contents(file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text, to_json_text(sample().root(), platform_line_end()));
}

// Compares documents rather than bytes, so it holds whatever layout the writer picks, as long as
// names, values and their order survive the trip.
TEST_F(WriteJson, ReadsBackWhatItWrote) {
    const fs::path file = dir_ / "show.json";
    ASSERT_TRUE(write_json(file, sample().root()).ok());
    const Result<Document> r = read_json(file);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(*r, sample());
}

TEST_F(WriteJson, WritesBigDocumentsInPieces) {
    // Several times the size of one piece of output.
    Document doc;
    Array& cues = doc.root().set_array();
    // Each cue has its own name and level, so a piece that is lost, doubled or out of order
    // changes the text. Multiples of 0.25 are exact in binary: the last level is 59,999 * 0.25 =
    // 14,999.75, with no rounding to blur the comparison.
    for (int i = 0; i < 60'000; ++i) {
        Object& cue = cues.push_back().set_object();
        cue.set("name").set_string("Cue " + std::to_string(i));
        cue.set("level").set_double(i * 0.25);
    }
    const fs::path file = dir_ / "big.json";
    ASSERT_TRUE(write_json(file, doc.root()).ok());
    EXPECT_EQ(contents(file),
              to_json_text(doc.root(), platform_line_end()) + std::string(platform_line_end()));
    // The temporary file must be gone once its contents carry the final name.
    EXPECT_EQ(listing(), std::set<std::string>{"big.json"});
}

// The writer doesn't create folders. The error has to name both the reason and the file, and the
// empty listing shows that neither the folder nor a stray temporary file was made.
TEST_F(WriteJson, ReportsAMissingFolder) {
    const fs::path file = dir_ / "no such folder" / "show.json";
    const Status w = write_json(file, sample().root());
    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.error().find("does not exist"), std::string::npos) << w.error();
    EXPECT_NE(w.error().find("show.json"), std::string::npos) << w.error();
    EXPECT_TRUE(listing().empty());
}

using SafeReplace = TempFolder;

TEST_F(SafeReplace, ReplacesAnExistingFileAndLeavesNothingElse) {
    const fs::path file = dir_ / "show.json";
    // The old text is longer on purpose: writing over it in place without cutting the file short
    // would leave its tail after "new".
    orvtest::write_bytes(file, "old contents that are longer than the new ones");
    const Status replaced = replace_file_safely(file, "new");
    EXPECT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(listing(), std::set<std::string>{"show.json"});
}

// A target that doesn't exist yet is no error. The name has a two-byte UTF-8 character, so the
// listing also shows that the name reaches the disk unaltered.
TEST_F(SafeReplace, CreatesAMissingFile) {
    const fs::path file = dir_ / "n\xC3\xA9w.json";
    const Status replaced = replace_file_safely(file, "{}");
    EXPECT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(contents(file), "{}");
    EXPECT_EQ(listing(), std::set<std::string>{"n\xC3\xA9w.json"});
}

// The temporary file: a short name of fixed length, whatever the target is called, that no
// listing of show files or backups picks up, new for every write.
TEST_F(SafeReplace, TheTemporaryNameIsShortFixedAndNew) {
    // Collects the temporary names seen while each write is under way.
    std::vector<std::string> seen;
    for (const std::string& target :
         {std::string("a.json"), std::string(100, 'n') + ".json", std::string("show.json")}) {
        // The producer runs while the temporary file is already in the folder, which makes this
        // the moment when its name can be seen. A test that looked after the call would find only
        // the target.
        const Status replaced = replace_file_streaming(dir_ / target, [&](const ChunkSink& sink) {
            for (const std::string& name : listing())
                if (name.rfind(".orvtmp-", 0) == 0)
                    seen.push_back(name);
            sink("new");
            return Status();
        });
        ASSERT_TRUE(replaced.ok()) << replaced.error();
    }
    // One name per write. If temporary files stayed behind, later listings would see them again
    // and the count would be 1 + 2 + 3 = 6.
    ASSERT_EQ(seen.size(), 3u);
    for (const std::string& name : seen) {
        // The targets' names are 6, 105 and 9 bytes long, so equal lengths here mean that the
        // target's name has no influence.
        EXPECT_EQ(name.size(), seen.front().size()) << name;
        EXPECT_LE(name.size(), 32u) << name;
        EXPECT_FALSE(contains(name, ".bak.")) << name;
        EXPECT_FALSE(contains(name, ".json")) << name;
        // Position 8 is the first character after ".orvtmp-"; from there on only lower-case hex
        // digits may follow.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 8), std::string::npos) << name;
    }
    // A set drops duplicates, so equal sizes mean that no name was used twice.
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size());
}

#if !defined(_WIN32)
// Every name the system accepts can be written, the longest included. (Windows limits the whole
// path, too.)
TEST_F(SafeReplace, WritesANameOf255Bytes) {
    // 250 + 5 = 255 bytes, the usual limit for one name. A temporary name made by adding anything
    // to the target's name would be too long, and the write would fail before the rename.
    const std::string name = std::string(250, 'x') + ".json";
    ASSERT_EQ(name.size(), 255u);
    const fs::path file = dir_ / name;
    orvtest::write_bytes(file, "old");
    const Status replaced = replace_file_safely(file, "new");
    EXPECT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_TRUE(check_replace(file).ok());
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(listing(), std::set<std::string>{name});
}
#endif

// Writers racing on one file each use a temporary file of their own: the file ends up holding
// one writer's contents whole, and none of their files is left beside it.
TEST_F(SafeReplace, WritersAtTheSameTimeNeverShareATemporaryFile) {
    // The file starts with bytes that none of the writers produce, so a run in which no write
    // succeeds can't pass the final comparison.
    const fs::path file = dir_ / "show.json";
    orvtest::write_bytes(file, std::string(4096, '-'));
    constexpr int kWriters = 4;
    constexpr int kWrites = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // The writer's number is captured by value because the loop goes on changing it while the
        // threads run; the path and the failure counter are shared by reference, so the threads
        // must be joined before this scope ends.
        writers.emplace_back([&, w] {
            // Length and letter both identify the writer: number 2 writes 4,098 times 'c'. A
            // mixture of two writers' output then can't match what either of them wrote.
            const std::string bytes(4096 + w, static_cast<char>('a' + w));
            for (int i = 0; i < kWrites; ++i)
                if (!replace_file_safely(file, bytes))
                    ++failures;
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    const std::string final_bytes = contents(file);
    ASSERT_GE(final_bytes.size(), 4096u);
    // Works out the winner from the size alone, for example 4,098 - 4,096 = 2, and the comparison
    // below then demands that writer's letter in every byte. Which writer wins is left open, as it
    // depends on timing.
    const int w = static_cast<int>(final_bytes.size()) - 4096;
    ASSERT_LT(w, kWriters);
    EXPECT_EQ(final_bytes, std::string(4096 + w, static_cast<char>('a' + w)));
#if defined(_WIN32)
    // Windows may refuse a replace while another one runs, and wine's replace leaves files of
    // its own ("rfc*.tmp") when that happens; the writers' files must still all be gone.
    for (const std::string& name : listing())
        EXPECT_TRUE(name.rfind(".orvtmp-", 0) != 0 && name.rfind("orvcopy-", 0) != 0) << name;
#else
    // A POSIX rename replaces the target in one step even while others do the same, so here no
    // write has an excuse to fail.
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(listing(), std::set<std::string>{"show.json"});
#endif
}

#if !defined(_WIN32)
// The contents arrive in a new file, which would have a mode of its own unless the old one is
// carried over. Mode 0640 differs from the common defaults 0644 and 0600, so a match is unlikely
// to be luck.
TEST_F(SafeReplace, KeepsThePermissions) {
    const fs::path file = dir_ / "show.json";
    orvtest::write_bytes(file, "old");
    const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, perms);
    EXPECT_TRUE(replace_file_safely(file, "new").ok());
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), perms);
}

// Renaming over the link's own name would turn link.json into a regular file and leave the real
// one with the old contents. The link has to be followed first, and the write done at its target.
TEST_F(SafeReplace, ReplacesTheFileBehindASymbolicLink) {
    fs::create_directories(dir_ / "real");
    const fs::path real = dir_ / "real" / "show.json";
    const fs::path link = dir_ / "link.json";
    orvtest::write_bytes(real, "old");
    // The link's target is relative, so it has to be resolved against the folder that holds the
    // link, not the current directory of the process.
    fs::create_symlink(fs::path("real") / "show.json", link);
    EXPECT_TRUE(replace_file_safely(link, "new").ok());
    // symlink_status looks at the link itself; plain status would follow it and report the file
    // behind it.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), fs::path("real") / "show.json");
    EXPECT_EQ(contents(real), "new");
    // Both folders are listed, since a temporary file could be left beside the link as well as
    // beside the real file.
    EXPECT_EQ(listing(), (std::set<std::string>{"link.json", "real"}));
    EXPECT_EQ(listing(dir_ / "real"), std::set<std::string>{"show.json"});
}

// The new contents are a new file renamed over the name: other names of the old file keep the
// old contents.
TEST_F(SafeReplace, OtherHardLinksKeepTheOldContents) {
    const fs::path file = dir_ / "show.json";
    const fs::path other = dir_ / "other name";
    orvtest::write_bytes(file, "old");
    fs::create_hard_link(file, other);
    EXPECT_TRUE(replace_file_safely(file, "new").ok());
    EXPECT_EQ(contents(file), "new");
    // Both names led to one file before the write, so a write in place would show up here as
    // "new".
    EXPECT_EQ(contents(other), "old");
}
#endif

#if defined(_WIN32)
// The system's replace keeps what the user set on the file; under wine only the attributes can
// be seen.
TEST_F(SafeReplace, KeepsTheAttributes) {
    const fs::path file = dir_ / "show.json";
    orvtest::write_bytes(file, "old");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const Status replaced = replace_file_safely(file, "new");
    EXPECT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(contents(file), "new");
    const DWORD attributes = GetFileAttributesW(file.c_str());
    // The error value has all bits set and would pass the test for the hidden bit below, so it
    // must be ruled out first.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    // Only the hidden attribute tells anything: Windows sets the archive attribute on newly
    // written files anyway.
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(listing(), std::set<std::string>{"show.json"});
}
#endif

TEST_F(SafeReplace, AFailureOfTheProducerLeavesTheTargetAsItWas) {
    const fs::path file = dir_ / "show.json";
    orvtest::write_bytes(file, "old");
    // The producer sends 3 MiB before it fails, so the failure comes after output has been handed
    // over, not before the first byte. Its description must come back word for word, without a
    // path or other text added. The return type is spelled out because the lambda returns a
    // Failure, which has to become a Status.
    const Status replaced = replace_file_streaming(file, [](const ChunkSink& sink) -> Status {
        sink(std::string(3 << 20, 'x'));
        Failure failure;
        failure.description = "ran out of ideas";
        return failure;
    });
    EXPECT_EQ(replaced.error(), "ran out of ideas");
    EXPECT_EQ(contents(file), "old");
    EXPECT_EQ(listing(), std::set<std::string>{"show.json"});
}

#if defined(__linux__)
// A file size limit makes the write fail part-way, as a full disk would.
TEST_F(SafeReplace, AWriteThatFailsPartWayLeavesTheTargetAsItWas) {
    const fs::path file = dir_ / "show.json";
    orvtest::write_bytes(file, "old");
    Document doc;
    Array& cues = doc.root().set_array();
    // 20,000 strings of 28 characters are 560,000 bytes before quotes and separators, far beyond
    // the 65,536 allowed below, so the limit is hit in the middle of the write.
    for (int i = 0; i < 20'000; ++i)
        cues.push_back().set_string("cue text that fills the file");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write call fails with an
    // error instead, which is what the code under test has to handle.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit goes down. A process may raise it again up to the hard limit without
    // privileges, which restoring it depends on.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status w = write_json(file, doc.root());
    // The limit holds for the whole process, including any output of the test run itself, so it is
    // lifted before the first expectation can print.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.error().find("show.json"), std::string::npos) << w.error();
    EXPECT_EQ(contents(file), "old");
    EXPECT_EQ(listing(), std::set<std::string>{"show.json"});
}
#endif

// What the safe replace refuses or accepts, and the check that makes the same decision without
// writing: same outcome, same words.
struct ReplaceCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Arranges the scene in the folder; returns the path to write.
    std::function<fs::path(const fs::path& dir)> arrange;
    // A part of the failure's description; nullptr where the write succeeds.
    const char* refused;
};

// Returns the path so that a case can create its file and name it in one expression.
fs::path make_file(const fs::path& file, std::string_view bytes) {
    orvtest::write_bytes(file, bytes);
    return file;
}

// Each scene is built in a folder of its own. The links to files come in two kinds because the
// decision has to follow the file behind the link: a writable target is accepted and a read-only
// one refused, though the link itself is the same in both.
const ReplaceCase kReplaceCases[] = {
    {"NewFile", [](const fs::path& dir) { return dir / "new.json"; }, nullptr},
    {"ExistingFile", [](const fs::path& dir) { return make_file(dir / "show.json", "old"); },
     nullptr},
    {"ReadOnlyFile",
     [](const fs::path& dir) {
         const fs::path file = make_file(dir / "show.json", "old");
         make_read_only(file);
         return file;
     },
     "file is read-only"},
    {"Folder",
     [](const fs::path& dir) {
         fs::create_directory(dir / "shows.json");
         return dir / "shows.json";
     },
     "it is a folder, not a file"},
    {"MissingFolder", [](const fs::path& dir) { return dir / "gone" / "show.json"; },
     "does not exist"},
#if !defined(_WIN32)
    {"LinkToAFile",
     [](const fs::path& dir) {
         make_file(dir / "real.json", "old");
         fs::create_symlink("real.json", dir / "link.json");
         return dir / "link.json";
     },
     nullptr},
    {"LinkToAReadOnlyFile",
     [](const fs::path& dir) {
         make_read_only(make_file(dir / "real.json", "old"));
         fs::create_symlink("real.json", dir / "link.json");
         return dir / "link.json";
     },
     "file is read-only"},
    {"LinkLoop",
     [](const fs::path& dir) {
         // Each link leads to the other, so following them never reaches a file. The write has to
         // end with an error rather than go round for ever or replace one of the links.
         fs::create_symlink("b.json", dir / "a.json");
         fs::create_symlink("a.json", dir / "b.json");
         return dir / "a.json";
     },
     "too many levels of symbolic links"},
#endif
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it, failures would show the parameter as raw bytes.
void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}

// TempFolder already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class ReplaceAndCheck : public TempFolder, public ::testing::WithParamInterface<ReplaceCase> {};

// The check has to run first: after a successful replace the scene is another one, for example
// "new.json" would exist. Comparing the two errors in full, not just success, keeps a user from
// being told one thing before a write and another by the write.
TEST_P(ReplaceAndCheck, AgreeAndTheCheckChangesNothing) {
    const ReplaceCase& c = GetParam();
    const fs::path file = c.arrange(dir_.path());
    const std::set<std::string> before = listing();
    // Taken for folders and missing files too; whatever the helper returns for those has to be the
    // same afterwards.
    const std::string old_bytes = contents(file);

    const Status checked = check_replace(file);
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(contents(file), old_bytes);

    const Status replaced = replace_file_safely(file, "new");
    EXPECT_EQ(checked.ok(), replaced.ok());
    EXPECT_EQ(checked.error(), replaced.error());
    if (c.refused == nullptr) {
        EXPECT_TRUE(replaced.ok()) << replaced.error();
        EXPECT_EQ(contents(file), "new");
    } else {
        EXPECT_TRUE(contains(replaced.error(), c.refused)) << replaced.error();
        // The name is that of the path passed in, so for a link to a read-only file the message
        // has to mention link.json, whatever it says about real.json.
        EXPECT_TRUE(contains(replaced.error(), path_to_utf8(file.filename()))) << replaced.error();
        EXPECT_EQ(contents(file), old_bytes);
        EXPECT_EQ(listing(), before);
    }
}

// The generator turns the case names into test names such as
// Files/ReplaceAndCheck.AgreeAndTheCheckChangesNothing/LinkLoop, so that a single scene can be run
// by filter.
INSTANTIATE_TEST_SUITE_P(Files, ReplaceAndCheck, ::testing::ValuesIn(kReplaceCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Another program at work between the read and the replace: the replace that is given the
// file's state as read puts the new contents in only while the file is still in that state,
// checked at the last moment before the rename; otherwise the file keeps what the other program
// left, and the check before a write finds the same.
// The file system's clock moves in ticks: changes within one tick get the same change time. So
// that a change made next is told by its change time, a scratch file beside the file is changed
// until the clock has moved past the file's change time.
void wait_for_the_next_change_time(const fs::path& file) {
    const fs::path scratch = file.parent_path() / "clock.tick";
    const std::int64_t changed = file_version(file)->changed;
    for (int tries = 0; tries < 100'000; ++tries) {
        orvtest::write_bytes(scratch, "tick");
        if (file_version(scratch)->changed > changed)
            break;
    }
    fs::remove(scratch);
}

// Another program at work between the read and the replace: the replace that is given the
// file's state as read puts the new contents in only while the file is still in that state,
// checked at the last moment before the rename; otherwise the file keeps what the other program
// left, and the check before a write finds the same.
struct MeanwhileCase {
    // Shown as a trace in failure messages; these cases share one test, so it isn't part of a test
    // name.
    const char* name;
    bool exists;  // whether the file exists when its state is taken
    // What the other program does to dir/show.json.
    std::function<void(const fs::path& file)> change;
    // Whether the replace must give up because of the change.
    bool refused;
};

const MeanwhileCase kMeanwhileCases[] = {
    {"Nothing", true, [](const fs::path&) {}, false},
    {"NothingToAMissingFile", false, [](const fs::path&) {}, false},
    {"RewrittenInPlace", true,
     [](const fs::path& file) { orvtest::write_bytes(file, "someone else's longer contents"); },
     true},
    {"ReplacedByAFileOfTheSameSize", true,
     [](const fs::path& file) {
         orvtest::write_bytes(file.parent_path() / "theirs.tmp", "OLD");
         fs::rename(file.parent_path() / "theirs.tmp", file);
     },
     true},
    {"TouchedOnly", true,
     [](const fs::path& file) {
         fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
     },
     true},
    // As cp -p would: the same size, the modification time set back to what it was.
    {"RewrittenWithTheSameSizeAndTime", true,
     [](const fs::path& file) {
         const fs::file_time_type modified = fs::last_write_time(file);
         wait_for_the_next_change_time(file);
         orvtest::write_bytes(file, "OLD");
         fs::last_write_time(file, modified);
     },
     true},
    {"Removed", true, [](const fs::path& file) { fs::remove(file); }, true},
    {"CreatedWhereThereWasNone", false,
     [](const fs::path& file) { orvtest::write_bytes(file, "theirs"); }, true},
};

using ReplaceWhenUnchanged = TempFolder;

TEST_F(ReplaceWhenUnchanged, LeavesAFileChangedMeanwhileAsTheOtherProgramLeftIt) {
    for (const MeanwhileCase& c : kMeanwhileCases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, as the loop runs inside one fixture and leftovers of one case
        // would disturb the next.
        orvtest::TempDir dir;
        const fs::path file = dir / "show.json";
        if (c.exists)
            orvtest::write_bytes(file, "old");
        // A missing file is a valid state, not a failure: exists is false, and the replace then
        // accepts only a file that is still missing.
        const Result<FileVersion> read = file_version(file);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(read->exists, c.exists);

        // The other program's change is made inside the producer, after the replace has begun. A
        // comparison done only at the start of the call would miss it and overwrite the other
        // program's work.
        const Status replaced = replace_file_streaming(
            file,
            [&](const ChunkSink& sink) {
                c.change(file);
                sink("new");
                return Status();
            },
            &*read);

        if (!c.refused) {
            EXPECT_TRUE(replaced.ok()) << replaced.error();
            EXPECT_EQ(contents(file), "new");
            continue;
        }
        // Read before the check below runs, so that the last expectation can show that the check
        // left the file alone as well.
        const std::string theirs = contents(file);
        ASSERT_FALSE(replaced.ok());
        // Callers tell this failure from the others through changed_meanwhile, not by its wording.
        EXPECT_TRUE(changed_meanwhile(replaced.failure())) << replaced.error();
        EXPECT_TRUE(contains(replaced.error(), "show.json")) << replaced.error();
        EXPECT_TRUE(contains(replaced.error(), "another program changed it")) << replaced.error();
        EXPECT_NE(theirs, "new");
        // The helper gives "<missing>" for a file that isn't there, as after the Removed case; the
        // folder must then be empty, since the refused write may not bring the file back. In the
        // other cases the one entry is show.json, so the temporary file is gone too.
        EXPECT_EQ(listing(dir.path()).size(), theirs == "<missing>" ? 0u : 1u);
        // The check finds the same; other failures are not taken for a change.
        const Status checked = check_replace(file, &*read);
        EXPECT_EQ(checked.error(), replaced.error());
        EXPECT_TRUE(changed_meanwhile(checked.failure()));
        EXPECT_EQ(contents(file), theirs);
    }
}

TEST_F(ReplaceWhenUnchanged, OnlyAChangeIsTakenForOne) {
    const fs::path file = dir_ / "show.json";
    orvtest::write_bytes(file, "old");
    const Result<FileVersion> read = file_version(file);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(check_replace(file, &*read).ok());
    // The same state again: nothing changed.
    EXPECT_EQ(*file_version(file), *read);
    // A failure that is no change.
    const Status missing_folder = replace_file_safely(dir_ / "gone" / "show.json", "new", &*read);
    ASSERT_FALSE(missing_folder.ok());
    // The version passed in belongs to another path, but the missing folder is what stops the
    // write, and it must not be reported as a change by another program.
    EXPECT_FALSE(changed_meanwhile(missing_folder.failure())) << missing_folder.error();
    // A folder has no state a show could be in.
    fs::create_directory(dir_ / "shows.json");
    const Result<FileVersion> folder = file_version(dir_ / "shows.json");
    ASSERT_FALSE(folder.ok());
    EXPECT_TRUE(contains(folder.error(), "it is a folder, not a regular file")) << folder.error();
}

// Backups: always a new file, never through what is at the name already, which stays as it was.
struct BackupCase {
    // Also the test's name suffix, with the same limits as in ReplaceCase.
    const char* name;
    // Arranges what is at the backup names of dir/show.json with the stamp "20260101-120000".
    std::function<void(const fs::path& dir)> arrange;
    // The name the backup gets; nullptr when it can't be written.
    const char* expected;
};

// The cases below spell this stamp out in their file names, so the two have to change together.
constexpr const char* kStamp = "20260101-120000";

// Candidates are tried in order: the plain name, then the same with ".2", ".3" and so on up to
// ".100". Anything at a name makes it taken, whether file, folder or link.
const BackupCase kBackupCases[] = {
    {"NameFree", [](const fs::path&) {}, "show.json.bak.20260101-120000"},
    {"NameTakenByAFile",
     [](const fs::path& dir) { make_file(dir / "show.json.bak.20260101-120000", "earlier"); },
     "show.json.bak.20260101-120000.2"},
    {"TwoNamesTaken",
     [](const fs::path& dir) {
         make_file(dir / "show.json.bak.20260101-120000", "earlier");
         make_file(dir / "show.json.bak.20260101-120000.2", "earlier too");
     },
     "show.json.bak.20260101-120000.3"},
    {"NameTakenByAFolder",
     [](const fs::path& dir) { fs::create_directory(dir / "show.json.bak.20260101-120000"); },
     "show.json.bak.20260101-120000.2"},
    {"EveryNameTaken",
     [](const fs::path& dir) {
         make_file(dir / "show.json.bak.20260101-120000", "earlier");
         // The plain name and the numbers 2 to 100 make 100 taken names, which is where the search
         // gives up.
         for (int n = 2; n <= 100; ++n)
             make_file(dir / ("show.json.bak.20260101-120000." + std::to_string(n)), "earlier");
     },
     nullptr},
#if !defined(_WIN32)
    {"NameTakenByALinkToAFile",
     [](const fs::path& dir) {
         make_file(dir / "victim.txt", "someone else's");
         // Opening this name for writing would follow the link and overwrite victim.txt, which the
         // comparison of the whole folder would reveal.
         fs::create_symlink("victim.txt", dir / "show.json.bak.20260101-120000");
     },
     "show.json.bak.20260101-120000.2"},
    {"NameTakenByADanglingLink",
     [](const fs::path& dir) {
         // An existence test that follows links calls this name free, and creating a file through
         // it would make nowhere.txt. The name still counts as taken.
         fs::create_symlink("nowhere.txt", dir / "show.json.bak.20260101-120000");
     },
     "show.json.bak.20260101-120000.2"},
#endif
};

// Every entry of a folder with its kind and contents (a link's target for links).
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // A directory is listed in no particular order; the map sorts by name, so two snapshots can be
    // compared directly.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = path_to_utf8(entry.path().filename());
        // Links come first because is_directory follows them: a link to a folder would otherwise
        // be recorded as a folder, and a dangling one would be read as a file.
        if (entry.is_symlink())
            entries[name] = "link to " + path_to_utf8(fs::read_symlink(entry.path()));
        else if (entry.is_directory())
            entries[name] = "folder";
        else
            entries[name] = TempFolder::contents(entry.path());
    }
    return entries;
}

void PrintTo(const BackupCase& c, std::ostream* os) {
    *os << c.name;
}

// Same combination as ReplaceAndCheck: the folder from one base, the case from the other.
class Backups : public TempFolder, public ::testing::WithParamInterface<BackupCase> {};

// Works on the difference between two snapshots: the folder afterwards, less the one expected
// backup, must equal the folder before. That covers the original, the earlier backups and the
// targets of links in one comparison.
TEST_P(Backups, TakeTheFirstFreeNameAndTouchNothingElse) {
    const BackupCase& c = GetParam();
    const fs::path file = dir_ / "show.json";
    orvtest::write_bytes(file, "original");
    c.arrange(dir_.path());
    const auto before = snapshot(dir_.path());

    // Runs before the backup is written, which would take a name and make the check find the next
    // one.
    const Status checked = check_backup(file, kStamp);
    EXPECT_EQ(snapshot(dir_.path()), before);
    const Result<Backup> backup = write_backup(file, kStamp);

    EXPECT_EQ(checked.ok(), backup.ok());
    EXPECT_EQ(checked.error(), backup.error());
    auto after = snapshot(dir_.path());
    if (c.expected == nullptr) {
        ASSERT_FALSE(backup.ok());
        // The message names the last candidate tried, so the user can see how far the search went.
        EXPECT_TRUE(contains(backup.error(), "show.json.bak.20260101-120000.100"))
            << backup.error();
        EXPECT_EQ(after, before);
        return;
    }
    ASSERT_TRUE(backup.ok()) << backup.error();
    EXPECT_EQ(backup->path, dir_ / c.expected);
    // If the backup isn't there, the lookup adds an empty entry and the comparison fails, rather
    // than throwing.
    EXPECT_EQ(after[c.expected], "original");
    after.erase(c.expected);
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Files, Backups, ::testing::ValuesIn(kBackupCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

using BackupFiles = TempFolder;

TEST_F(BackupFiles, RefuseStampsThatCantBePartOfAName) {
    const fs::path file = dir_ / "show.json";
    orvtest::write_bytes(file, "original");
    // Separators would move the backup to another folder, and on Windows a colon names a stream
    // within a file. A stamp ending in ".json", in either case, would give show.json.bak.x.json,
    // which has a show file's ending. All of them are refused on each platform, so a stamp doesn't
    // work on one system and fail on another.
    for (const char* stamp : {"x/y", "x\\y", "x.json", "x.JSON", "x:stream"}) {
        SCOPED_TRACE(stamp);
        const Result<Backup> backup = write_backup(file, stamp);
        EXPECT_FALSE(backup.ok());
        EXPECT_TRUE(contains(backup.error(), "can't be part of a file name")) << backup.error();
        EXPECT_EQ(check_backup(file, stamp).error(), backup.error());
    }
    EXPECT_EQ(listing(), std::set<std::string>{"show.json"});
}

// A backup copies the file as it is on disk: one that can't be read gives no backup, and the
// check says the same.
struct UnreadableCase {
    // Used for the trace only.
    const char* name;
    std::function<fs::path(const fs::path& dir)> arrange;  // returns the file to back up
    const char* reason;                                    // a part of the failure
};

// Each reason is just the part that tells the case from the others; the words "cannot read" are
// common to all and checked in the test.
const UnreadableCase kUnreadableCases[] = {
    {"Missing", [](const fs::path& dir) { return dir / "gone.json"; }, "gone.json"},
    {"InAMissingFolder", [](const fs::path& dir) { return dir / "gone" / "show.json"; },
     "show.json"},
    {"AFolder",
     [](const fs::path& dir) {
         fs::create_directory(dir / "shows.json");
         return dir / "shows.json";
     },
     "it is a folder, not a regular file"},
#if !defined(_WIN32)
    {"APipe",
     [](const fs::path& dir) {
         // Opening a pipe for reading normally waits until someone opens it for writing, so a
         // backup that simply opened the path could hang here. EXPECT is used because the lambda
         // returns a value.
         EXPECT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
         return dir / "pipe.json";
     },
     "not a regular file"},
#endif
};

TEST_F(BackupFiles, OfAFileThatCantBeReadAreNotMade) {
    for (const UnreadableCase& c : kUnreadableCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        const fs::path file = c.arrange(dir.path());
        const std::set<std::string> before = listing(dir.path());
        const Result<Backup> backup = write_backup(file, kStamp);
        ASSERT_FALSE(backup.ok());
        EXPECT_TRUE(contains(backup.error(), "cannot read")) << backup.error();
        EXPECT_TRUE(contains(backup.error(), c.reason)) << backup.error();
        EXPECT_EQ(check_backup(file, kStamp).error(), backup.error());
        // A failed backup may not leave an empty or partial file behind, nor create the missing
        // folder.
        EXPECT_EQ(listing(dir.path()), before);
    }
}

// What is on disk at the file's name, and whether the backup and the file are one file.
struct FileIdentity {
    // File numbers are unique only within one device, so both are needed to tell two files apart.
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    // The defaulted comparison also supplies the != that EXPECT_NE uses.
    bool operator==(const FileIdentity&) const = default;
};

// A failed lookup is recorded and gives zeros. Two failed lookups would then compare equal, so a
// test that expects different files can't pass by accident.
FileIdentity identity_of(const fs::path& path) {
    const Result<FileVersion> version = file_version(path);
    EXPECT_TRUE(version.ok()) << version.error();
    return version.ok() ? FileIdentity{version->device, version->file} : FileIdentity{};
}

// A backup is a file of its own, whatever the file is: writing the file afterwards, in place as
// any program may, or through the safe replace, never changes it.
struct OwnFileCase {
    const char* name;
    std::string contents;
    // Arranges the file (dir/show.json, holding contents) and returns the path to back up.
    std::function<fs::path(const fs::path& dir)> arrange;
};

// Nothing to arrange: the test has written dir/show.json before it calls this.
fs::path plain_show(const fs::path& dir) {
    return dir / "show.json";
}

// The 5 MiB case ends in "end", so a copy that loses its tail or stops after a first block doesn't
// match. The empty case shows that a backup with no bytes is still a success.
const OwnFileCase kOwnFileCases[] = {
    {"OneName", "old contents", plain_show},
    {"Empty", "", plain_show},
    {"SeveralMegabytes", std::string(5 << 20, 'x') + "end", plain_show},
#if !defined(_WIN32)
    {"WithAnotherName", "old contents",
     [](const fs::path& dir) {
         // The file has two names from here on, and the backup must not become a third.
         fs::create_hard_link(dir / "show.json", dir / "other name.json");
         return dir / "show.json";
     }},
    {"BehindASymbolicLink", "old contents",
     [](const fs::path& dir) {
         fs::create_symlink("show.json", dir / "link.json");
         return dir / "link.json";
     }},
#endif
};

TEST_F(BackupFiles, AreFilesOfTheirOwn) {
    for (const OwnFileCase& c : kOwnFileCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        orvtest::write_bytes(dir / "show.json", c.contents);
        const fs::path file = c.arrange(dir.path());
        const auto links_before = fs::hard_link_count(dir / "show.json");

        const Result<Backup> backup = write_backup(file, kStamp);
        ASSERT_TRUE(backup.ok()) << backup.error();
        EXPECT_EQ(backup->path, backup_path(file, kStamp));
        EXPECT_EQ(contents(backup->path), c.contents);
        EXPECT_NE(identity_of(backup->path), identity_of(file));
        EXPECT_EQ(fs::hard_link_count(backup->path), 1u);
        EXPECT_EQ(fs::hard_link_count(dir / "show.json"), links_before);
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(backup->path)));

        // Another program saves in place, then the file is replaced safely.
        orvtest::write_bytes(file, "written in place");
        EXPECT_EQ(contents(backup->path), c.contents);
        ASSERT_TRUE(replace_file_safely(file, "replaced").ok());
        EXPECT_EQ(contents(backup->path), c.contents);
    }
}

#if defined(__linux__)
// Where the system's copy can't copy (another file system, or files whose size the system
// doesn't know up front, such as those of /proc), the bytes are copied.
TEST_F(BackupFiles, TheBytesAreCopiedWhereTheSystemCantCopy) {
    std::vector<fs::path> sources = {"/proc/version"};
    const fs::path in_memory =
        fs::path("/dev/shm") / ("orv-copy-test-" + std::to_string(::getpid()) + ".json");
    struct stat shm {};
    struct stat here {};
    if (::stat("/dev/shm", &shm) == 0 && ::stat(dir_.path().c_str(), &here) == 0 &&
        shm.st_dev != here.st_dev) {
        orvtest::write_bytes(in_memory, std::string(3 << 20, 'y') + "end");
        sources.push_back(in_memory);
    }
    for (const fs::path& source : sources) {
        SCOPED_TRACE(path_to_utf8(source));
        const std::string expected = orvtest::read_bytes(source);
        ASSERT_NE(expected, "<missing>");
        ASSERT_FALSE(expected.empty());
        const fs::path copy = dir_ / "copy";
        platform::Folder from;
        platform::Folder to;
        ASSERT_FALSE(from.open(source.parent_path()));
        ASSERT_FALSE(to.open(dir_.path()));
        bool reading = true;
        EXPECT_FALSE(platform::copy_to_new(from, source.filename(), to, "copy", 0600, reading));
        EXPECT_FALSE(reading);
        EXPECT_EQ(contents(copy), expected);
        fs::remove(copy);
    }
    std::error_code ec;
    fs::remove(in_memory, ec);
}
#endif

#if !defined(_WIN32)
// A backup is no more open than the file it copies.
TEST_F(BackupFiles, HaveThePermissionsOfTheirOriginal) {
    const fs::path file = dir_ / "show.json";
    orvtest::write_bytes(file, "original");
    const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, perms);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const Result<Backup> backup = write_backup(file, kStamp);
    ASSERT_TRUE(backup.ok()) << backup.error();
    EXPECT_EQ(fs::status(backup->path).permissions(), perms & ~static_cast<fs::perms>(mask));
}
#endif

#if !defined(_WIN32)
// Opening a file to write it in place never waits, and opens nothing but a regular file: a pipe
// put in a show's place, with or without a reader, is refused at once. Each open runs in a child
// that an alarm ends should the open wait.
struct OpenWriteCase {
    const char* name;
    // Arranges dir/show.json; returns a descriptor to close afterwards, or -1.
    std::function<int(const fs::path& file)> arrange;
    bool opens;
};

const OpenWriteCase kOpenWriteCases[] = {
    {"ARegularFile",
     [](const fs::path& file) {
         orvtest::write_bytes(file, "show");
         return -1;
     },
     true},
    {"APipeWithoutAReader",
     [](const fs::path& file) {
         EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
         return -1;
     },
     false},
    {"APipeWithAReader",
     [](const fs::path& file) {
         EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
         return ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
     },
     false},
};

TEST(OpenWrite, NeverWaitsAndOpensOnlyARegularFile) {
    for (const OpenWriteCase& c : kOpenWriteCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        const fs::path file = dir / "show.json";
        const int reader = c.arrange(file);
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(20);
            platform::File out;
            const std::error_code ec = out.open_write(file);
            ::_exit(!ec ? 0 : ec == platform::not_a_regular_file() ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the open waited";
        EXPECT_EQ(WEXITSTATUS(status), c.opens ? 0 : 3);
        if (reader >= 0)
            ::close(reader);
    }
}
#endif

#if defined(__linux__)
// What a replace, a backup and the restore of a show that is gone keep of the show's access: its
// group, its mode, its access list and its other extended attributes.
std::string attribute(const fs::path& file, const char* name) {
    std::string value(4096, '\0');
    const ssize_t got = ::getxattr(file.c_str(), name, value.data(), value.size());
    return got < 0 ? "<none>" : value.substr(0, static_cast<std::size_t>(got));
}

// user::rw-, user:65534:rw-, group::---, mask::rw-, other::--- as the system stores it.
std::string access_list() {
    std::string blob;
    const auto put = [&blob](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            blob += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);  // version
    const std::uint32_t kUndefined = 0xFFFFFFFFu;
    for (const auto& [tag, perm, id] : {std::tuple{0x01u, 6u, kUndefined},
                                        {0x02u, 6u, 65534u},
                                        {0x04u, 0u, kUndefined},
                                        {0x10u, 6u, kUndefined},
                                        {0x20u, 0u, kUndefined}}) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return blob;
}

struct AccessCase {
    const char* name;
    mode_t mode;
    gid_t group;     // the show's group (-1: the runner's)
    bool with_list;  // an access list on the show
    // Makes the file to look at from dir/show.json; returns it.
    std::function<fs::path(const fs::path& show)> make;
};

const AccessCase kAccessCases[] = {
    {"Replaced", 0640, 100, true,
     [](const fs::path& show) {
         EXPECT_TRUE(replace_file_safely(show, "new contents").ok());
         return show;
     }},
    {"BackedUp", 0640, 100, true,
     [](const fs::path& show) {
         const Result<Backup> backup = write_backup(show, kStamp);
         EXPECT_TRUE(backup.ok()) << backup.error();
         return backup.ok() ? backup->path : show;
     }},
    {"RestoredOnceGone", 0600, 100, true,
     [](const fs::path& show) {
         const Result<Backup> backup = write_backup(show, kStamp);
         EXPECT_TRUE(backup.ok()) << backup.error();
         fs::remove(show);
         const RestoreOutcome restored =
             restore_backup(show, backup->path, BackupStamp{"20260101-130000", 1}, false);
         EXPECT_EQ(restored.result, RestoreResult::Restored) << restored.failure.description;
         return show;
     }},
};

TEST(AccessKept, OnReplaceBackupAndRestore) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another group takes the administrator";
    const mode_t mask = ::umask(0);
    for (const AccessCase& c : kAccessCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        const fs::path show = dir / "show.json";
        orvtest::write_bytes(show, "old contents");
        ASSERT_EQ(::chown(show.c_str(), static_cast<uid_t>(-1), c.group), 0);
        ASSERT_EQ(::chmod(show.c_str(), c.mode), 0);
        if (::setxattr(show.c_str(), "user.orvanto", "cue 7", 5, 0) != 0) {
            ::umask(mask);
            GTEST_SKIP() << "the file system takes no extended attributes";
        }
        const std::string list = access_list();
        if (c.with_list) {
            ASSERT_EQ(
                ::setxattr(show.c_str(), "system.posix_acl_access", list.data(), list.size(), 0),
                0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(show.c_str(), &before), 0);

        const fs::path made = c.make(show);

        struct stat after {};
        ASSERT_EQ(::stat(made.c_str(), &after), 0);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(attribute(made, "user.orvanto"), "cue 7");
        if (c.with_list) {
            EXPECT_EQ(attribute(made, "system.posix_acl_access"), list);
        }
    }
    ::umask(mask);
}
#endif

// Only names are worked out, so the folder doesn't have to exist. Leaving the number out is the
// same as passing 1, and neither adds a suffix; from 2 on, the number follows the stamp.
TEST(BackupPath, NamesTheStampAndTheNumberAfterTheFileName) {
    const fs::path file = path_from_utf8("/shows/B\xC3\xBChne/show.json");
    EXPECT_EQ(path_to_utf8(backup_path(file, kStamp)),
              "/shows/B\xC3\xBChne/show.json.bak.20260101-120000");
    EXPECT_EQ(path_to_utf8(backup_path(file, kStamp, 1)),
              "/shows/B\xC3\xBChne/show.json.bak.20260101-120000");
    EXPECT_EQ(path_to_utf8(backup_path(file, kStamp, 2)),
              "/shows/B\xC3\xBChne/show.json.bak.20260101-120000.2");
    EXPECT_EQ(path_to_utf8(backup_path(file, kStamp, 100)),
              "/shows/B\xC3\xBChne/show.json.bak.20260101-120000.100");
}

using ReadFiles = TempFolder;

TEST_F(ReadFiles, ReadsBytesExactly) {
    // The length is given because the bytes include a zero, which would otherwise end the string
    // after four of the seven. The line end and the 0xFF, which is never valid in UTF-8, would
    // show any translation on the way.
    const std::string bytes("a\r\nb\0c\xFF", 7);
    orvtest::write_bytes(dir_ / "bytes.bin", bytes);
    const Result<std::string> read = read_file_bytes(dir_ / "bytes.bin");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, bytes);
    // No bytes is a valid result, not a failure to read.
    orvtest::write_bytes(dir_ / "empty", "");
    const Result<std::string> empty = read_file_bytes(dir_ / "empty");
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_EQ(*empty, "");
}

TEST_F(ReadFiles, InPiecesOfAtMostTheChunkSize) {
    const std::string bytes("0123456789a\r\nb\0c\xFF", 17);
    orvtest::write_bytes(dir_ / "bytes.bin", bytes);
    // The sizes lie around the 17 bytes of the file: one below, equal and one above, where a wrong
    // last piece would show, besides very small and very large ones.
    for (const std::size_t chunk : {1u, 2u, 16u, 17u, 18u, 1000u}) {
        SCOPED_TRACE(chunk);
        std::string joined;
        std::size_t pieces = 0;
        const Status read = read_file_chunks(
            dir_ / "bytes.bin",
            [&](std::string_view piece) {
                EXPECT_LE(piece.size(), chunk);
                EXPECT_FALSE(piece.empty());
                joined += piece;
                ++pieces;
            },
            chunk);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(joined, bytes);
        // The rounded-up quotient is the least number of pieces that can hold the file: (17 + 16 -
        // 1) / 16 = 2 for pieces of 16. More are allowed, as a read may return less than was asked
        // for.
        EXPECT_GE(pieces, (bytes.size() + chunk - 1) / chunk);
    }
    orvtest::write_bytes(dir_ / "empty", "");
    bool called = false;
    EXPECT_TRUE(read_file_chunks(dir_ / "empty", [&](std::string_view) { called = true; }).ok());
    // For an empty file the callback isn't called at all, so a caller can't count on at least one
    // piece.
    EXPECT_FALSE(called);
    // Failures are read_file_bytes' own.
    for (const fs::path& unreadable : {dir_ / "missing.json", dir_.path()}) {
        const Status read = read_file_chunks(unreadable, [](std::string_view) {});
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), read_file_bytes(unreadable).error());
    }
}

TEST_F(ReadFiles, MissingFileNamesPathReasonAndCode) {
    const fs::path file = dir_ / "missing.json";
    const Result<std::string> bytes = read_file_bytes(file);
    ASSERT_FALSE(bytes.ok());
    EXPECT_TRUE(contains(bytes.error(), path_to_utf8(file))) << bytes.error();
    // Compared with the portable condition, so it holds for the error codes of both Windows and
    // POSIX systems.
    EXPECT_EQ(bytes.failure().code, std::errc::no_such_file_or_directory);
    // The path alone isn't enough. At least 17 more characters leave room for a reason and a code
    // without tying the test to the system's wording, which varies.
    EXPECT_GT(bytes.error().size(), path_to_utf8(file).size() + 16) << bytes.error();
    const Result<Document> r = read_json(file);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), bytes.error());
    EXPECT_EQ(r.failure().code, std::errc::no_such_file_or_directory);
    EXPECT_EQ(r.failure().line, 0u);
}

// Some systems let a folder be opened and fail only at the read, so the kind of the entry has to
// be named in the message instead of a bare read error.
TEST_F(ReadFiles, FolderFailsCleanly) {
    const Result<std::string> bytes = read_file_bytes(dir_.path());
    ASSERT_FALSE(bytes.ok());
    EXPECT_TRUE(contains(bytes.error(), "it is a folder, not a regular file")) << bytes.error();
    const Result<Document> r = read_json(dir_.path());
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(contains(r.error(), "folder")) << r.error();
}

TEST_F(ReadFiles, SyntaxErrorsNamePosition) {
    orvtest::write_bytes(dir_ / "bad.json", "{\r\n  \"a\": 1\r\n  \"b\": 2\r\n}\r\n");
    const Result<Document> r = read_json(dir_ / "bad.json");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "line 3, column 3: expected ',' or '}' after an object member");
    EXPECT_EQ(r.failure().line, 3u);
    EXPECT_EQ(r.failure().column, 3u);
}

// The document keeps the bytes it was read from, exactly, and reads its strings, keys and numbers
// from them; escapes are decoded.
TEST_F(ReadFiles, DocumentKeepsTheBytesItWasReadFrom) {
    // Mixes plain UTF-8 with escapes, and has a number that a double can't hold exactly, a
    // negative zero and an escaped zero byte.
    const std::string bytes =
        "{\r\n  \"n\xC3\xA4me\": \"B\xC3\xBChne \\u00e9\",\r\n"
        "  \"cues\": [12345678901234567890, -0, \"\\u0000\"]\r\n}";
    orvtest::write_bytes(dir_ / "show.json", bytes);
    Result<Document> r = read_json(dir_ / "show.json");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->source_text(), bytes);
    // Reading through a file and parsing the same bytes in memory must give equal documents.
    EXPECT_EQ(*r, *parse_json(bytes));
    // Taken over by another document, the bytes stay with it.
    Document moved = std::move(r).value();
    EXPECT_EQ(moved.source_text(), bytes);
    EXPECT_EQ(pretty_json(moved.root()),
              "{\n  \"n\xC3\xA4me\": \"B\xC3\xBChne \xC3\xA9\",\n  \"cues\": [\n"
              "    12345678901234567890,\n    0,\n    \"\\u0000\"\n  ]\n}");
    EXPECT_TRUE(Document().source_text().empty());
    // A clone takes over the values but not the text they were read from.
    EXPECT_TRUE(moved.clone().source_text().empty());
}

TEST(Paths, Utf8RoundTrip) {
    // Characters of two, three and four bytes. The last one needs two units in the UTF-16 that
    // Windows uses for paths, so a conversion that handles one unit at a time would break it.
    const std::string name = "Sh\xC3\xB6w \xE2\x82\xAC \xF0\x9F\x8E\xB5/cue.json";
    const fs::path p = path_from_utf8(name);
    EXPECT_EQ(path_to_utf8(p), name);
    EXPECT_EQ(path_to_utf8(p.filename()), "cue.json");
    EXPECT_EQ(path_to_utf8(p.parent_path()), "Sh\xC3\xB6w \xE2\x82\xAC \xF0\x9F\x8E\xB5");
}

TEST(Paths, ExecutableDirHoldsTheRunningProgram) {
    for (bool resolve : {false, true}) {
        const fs::path dir = executable_dir(resolve);
        EXPECT_TRUE(dir.is_absolute()) << path_to_utf8(dir);
        EXPECT_TRUE(fs::is_directory(dir)) << path_to_utf8(dir);
        bool found = false;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = path_to_utf8(entry.path().filename());
            found = found || name.rfind("showdoc_tests", 0) == 0;
        }
        EXPECT_TRUE(found) << path_to_utf8(dir);
    }
}

#if !defined(_WIN32)
// A copy of a file's old contents that can't stay beside it goes where the user asked temporary
// files to go, else where it outlasts a restart (/tmp is emptied at a restart on many systems).
TEST(FolderForCopies, TheUsersTemporaryFolderElseOneThatOutlastsARestart) {
    if (!fs::is_directory("/var/tmp"))
        GTEST_SKIP() << "the system has no /var/tmp";
    const char* was = std::getenv("TMPDIR");
    const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
    orvtest::TempDir chosen;
    struct Case {
        const char* name;
        std::optional<std::string> tmpdir;
        fs::path expected;
    };
    const fs::path lasting = "/var/tmp";
    const Case cases[] = {
        {"named", chosen.path().string(), chosen.path()},
        {"not named", std::nullopt, lasting},
        {"named empty", std::string(), lasting},
        {"named but missing", (chosen / "missing").string(), lasting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tmpdir)
            ::setenv("TMPDIR", c.tmpdir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        EXPECT_EQ(platform::folder_for_copies(), c.expected);
    }
    if (saved)
        ::setenv("TMPDIR", saved->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}
#endif

}  // namespace
}  // namespace showdoc
