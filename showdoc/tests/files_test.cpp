#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "files_internal.h"
#include "showdoc/files.h"
#include "showdoc/json.h"

#if defined(__linux__)
#include <sys/resource.h>

#include <csignal>
#endif

namespace fs = std::filesystem;

namespace showdoc {
namespace {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        dir_ = fs::temp_directory_path() /
               ("showdoc-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // Read-only files must be writable again before some systems let them go.
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
            if (!entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(dir_, ec);
    }

    static std::string contents(const fs::path& p) {
        std::string error;
        const auto bytes = read_file_bytes(p, error);
        EXPECT_TRUE(bytes.has_value()) << error;
        return bytes.value_or("");
    }

    static void put(const fs::path& p, std::string_view bytes) {
        ASSERT_EQ(write_file_bytes(p, bytes), "");
    }

    // Names of the entries in the folder: shows any temporary file left behind.
    std::set<std::string> listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.insert(path_to_utf8(entry.path().filename()));
        return names;
    }

    fs::path dir_;
};

Document sample() {
    Result<Document> r = parse_json(R"({"show":{"name":"Gala é","patternCue":[{"a":1},[]]}})");
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? std::move(r).value() : Document();
}

using WriteJson = TempFolder;

TEST_F(WriteJson, EndsWithExactlyOneLineEnd) {
    const fs::path file = dir_ / "show.json";
    ASSERT_TRUE(write_json(file, sample().root()).ok());
    const std::string le(platform_line_end());
    std::string expected = to_json_text(sample().root(), le) + le;
    EXPECT_EQ(contents(file), expected);
    EXPECT_NE(contents(file).substr(contents(file).size() - 2 * le.size()), le + le);
}

TEST_F(WriteJson, WithoutFinalLineEndEndsWithTheClosingBrace) {
    const fs::path file = dir_ / "show.json";
    ASSERT_TRUE(write_json(file, sample().root(), FinalLineEnd::No).ok());
    const std::string text = contents(file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '}');
    EXPECT_EQ(text, to_json_text(sample().root(), platform_line_end()));
}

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
    for (int i = 0; i < 60'000; ++i) {
        Object& cue = cues.push_back().set_object();
        cue.set("name").set_string("Cue " + std::to_string(i));
        cue.set("level").set_double(i * 0.25);
    }
    const fs::path file = dir_ / "big.json";
    ASSERT_TRUE(write_json(file, doc.root()).ok());
    EXPECT_EQ(contents(file),
              to_json_text(doc.root(), platform_line_end()) + std::string(platform_line_end()));
    EXPECT_EQ(listing(), std::set<std::string>{"big.json"});
}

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
    put(file, "old contents that are longer than the new ones");
    EXPECT_EQ(replace_file_safely(file, "new"), "");
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(listing(), std::set<std::string>{"show.json"});
}

TEST_F(SafeReplace, CreatesAMissingFile) {
    const fs::path file = dir_ / path_from_utf8("n\xC3\xA9w.json");
    EXPECT_EQ(replace_file_safely(file, "{}"), "");
    EXPECT_EQ(contents(file), "{}");
    EXPECT_EQ(listing(), std::set<std::string>{"n\xC3\xA9w.json"});
}

#if !defined(_WIN32)
TEST_F(SafeReplace, KeepsThePermissions) {
    const fs::path file = dir_ / "show.json";
    put(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(replace_file_safely(file, "new"), "");
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SafeReplace, ReplacesTheFileBehindASymbolicLink) {
    fs::create_directories(dir_ / "real");
    const fs::path real = dir_ / "real" / "show.json";
    const fs::path link = dir_ / "link.json";
    put(real, "old");
    fs::create_symlink(fs::path("real") / "show.json", link);
    EXPECT_EQ(replace_file_safely(link, "new"), "");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link), fs::path("real") / "show.json");
    EXPECT_EQ(contents(real), "new");
    EXPECT_EQ(listing(), (std::set<std::string>{"link.json", "real"}));
    std::set<std::string> inner;
    for (const auto& entry : fs::directory_iterator(dir_ / "real"))
        inner.insert(path_to_utf8(entry.path().filename()));
    EXPECT_EQ(inner, std::set<std::string>{"show.json"});
}
#endif

TEST_F(SafeReplace, RefusesAReadOnlyFileAndLeavesIt) {
    const fs::path file = dir_ / "show.json";
    put(file, "old");
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string error = replace_file_safely(file, "new");
    EXPECT_NE(error.find("file is read-only"), std::string::npos) << error;
    EXPECT_NE(error.find("show.json"), std::string::npos) << error;
    EXPECT_EQ(contents(file), "old");
    EXPECT_EQ(listing(), std::set<std::string>{"show.json"});
    EXPECT_FALSE(write_json(file, sample().root()).ok());
    EXPECT_EQ(contents(file), "old");
}

TEST_F(SafeReplace, RefusesAFolder) {
    fs::create_directories(dir_ / "shows.json");
    const std::string error = replace_file_safely(dir_ / "shows.json", "new");
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir_ / "shows.json"));
    EXPECT_EQ(listing(), std::set<std::string>{"shows.json"});
}

TEST_F(SafeReplace, AFailureOfTheProducerLeavesTheTargetAsItWas) {
    const fs::path file = dir_ / "show.json";
    put(file, "old");
    const std::string error = replace_file_streaming(file, [](const ChunkSink& sink) {
        sink(std::string(3 << 20, 'x'));
        return std::string("ran out of ideas");
    });
    EXPECT_EQ(error, "ran out of ideas");
    EXPECT_EQ(contents(file), "old");
    EXPECT_EQ(listing(), std::set<std::string>{"show.json"});
}

#if defined(__linux__)
// A file size limit makes the write fail part-way, as a full disk would.
TEST_F(SafeReplace, AWriteThatFailsPartWayLeavesTheTargetAsItWas) {
    const fs::path file = dir_ / "show.json";
    put(file, "old");
    Document doc;
    Array& cues = doc.root().set_array();
    for (int i = 0; i < 20'000; ++i)
        cues.push_back().set_string("cue text that fills the file");

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status w = write_json(file, doc.root());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.error().find("show.json"), std::string::npos) << w.error();
    EXPECT_EQ(contents(file), "old");
    EXPECT_EQ(listing(), std::set<std::string>{"show.json"});
}
#endif

using ReadFiles = TempFolder;

TEST_F(ReadFiles, ReadsBytesExactly) {
    const std::string bytes("a\r\nb\0c\xFF", 7);
    put(dir_ / "bytes.bin", bytes);
    EXPECT_EQ(contents(dir_ / "bytes.bin"), bytes);
    put(dir_ / "empty", "");
    EXPECT_EQ(contents(dir_ / "empty"), "");
}

TEST_F(ReadFiles, MissingFileNamesPathAndReason) {
    const fs::path file = dir_ / "missing.json";
    std::string error;
    EXPECT_FALSE(read_file_bytes(file, error).has_value());
    EXPECT_NE(error.find(path_to_utf8(file)), std::string::npos) << error;
    const Result<Document> r = read_json(file);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find("missing.json"), std::string::npos) << r.error();
    EXPECT_GT(r.error().size(), path_to_utf8(file).size() + 16) << "no reason given: " << r.error();
    EXPECT_EQ(r.failure().line, 0u);
}

TEST_F(ReadFiles, FolderFailsCleanly) {
    const Result<Document> r = read_json(dir_);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find("folder"), std::string::npos) << r.error();
}

TEST_F(ReadFiles, SyntaxErrorsNamePosition) {
    put(dir_ / "bad.json", "{\r\n  \"a\": 1\r\n  \"b\": 2\r\n}\r\n");
    const Result<Document> r = read_json(dir_ / "bad.json");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "line 3, column 3: expected ',' or '}' after an object member");
    EXPECT_EQ(r.failure().line, 3u);
    EXPECT_EQ(r.failure().column, 3u);
}

// The document keeps the bytes it was read from, exactly, and reads its strings, keys and numbers
// from them; escapes are decoded.
TEST_F(ReadFiles, DocumentKeepsTheBytesItWasReadFrom) {
    const std::string bytes =
        "{\r\n  \"n\xC3\xA4me\": \"B\xC3\xBChne \\u00e9\",\r\n"
        "  \"cues\": [12345678901234567890, -0, \"\\u0000\"]\r\n}";
    put(dir_ / "show.json", bytes);
    Result<Document> r = read_json(dir_ / "show.json");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->source_text(), bytes);
    EXPECT_EQ(*r, *parse_json(bytes));
    // Taken over by another document, the bytes stay with it.
    Document moved = std::move(r).value();
    EXPECT_EQ(moved.source_text(), bytes);
    EXPECT_EQ(pretty_json(moved.root()),
              "{\n  \"n\xC3\xA4me\": \"B\xC3\xBChne \xC3\xA9\",\n  \"cues\": [\n"
              "    12345678901234567890,\n    0,\n    \"\\u0000\"\n  ]\n}");
    EXPECT_TRUE(Document().source_text().empty());
    EXPECT_TRUE(moved.clone().source_text().empty());
}

TEST(Paths, Utf8RoundTrip) {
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

}  // namespace
}  // namespace showdoc
