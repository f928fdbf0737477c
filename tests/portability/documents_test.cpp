// Show documents on disk: the platform's line ends, the safe replacement of a file, and read-only
// files that must be reported and left alone.
#include <gtest/gtest.h>

#include <string>

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace portability {
namespace {

showdoc::Document sample_show() {
    auto parsed = showdoc::parse_json(sample_show_text());
    if (!parsed.ok())
        throw std::runtime_error(parsed.error());
    return std::move(parsed).value();
}

TEST(LineEnds, PlatformLineEndIsCrLfOnWindowsOnly) {
    EXPECT_EQ(showdoc::platform_line_end(), kLineEnd);
}

TEST(LineEnds, PrettyJsonUsesLineFeedsOnly) {
    const std::string text = showdoc::pretty_json(sample_show().root());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("\n  \"show\": {\n"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '}');
}

// Every line break of the written file, the final one included, is the platform's line end; a
// text-mode stream on Windows would turn "\r\n" into "\r\r\n", a missing branch would leave "\n".
TEST(LineEnds, WriteJsonUsesThePlatformLineEnd) {
    TempDir dir;
    const auto file = dir.path() / "show.json";
    const showdoc::Document doc = sample_show();
    const std::string layout = showdoc::pretty_json(doc.root());

    const auto with_final = showdoc::write_json(file, doc.root());
    ASSERT_TRUE(with_final.ok()) << with_final.error();
    EXPECT_EQ(read_bytes(file), with_line_ends(layout + "\n", kLineEnd));

    const auto without_final = showdoc::write_json(file, doc.root(), showdoc::FinalLineEnd::No);
    ASSERT_TRUE(without_final.ok()) << without_final.error();
    EXPECT_EQ(read_bytes(file), with_line_ends(layout, kLineEnd));

    const auto back = showdoc::read_json(file);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, doc);
}

TEST(LineEnds, FilesWithEitherLineEndReadTheSame) {
    TempDir dir;
    const std::string layout = showdoc::pretty_json(sample_show().root());
    for (std::string_view line_end : {"\n", "\r\n"}) {
        const auto file = dir.path() / "in.json";
        write_bytes(file, with_line_ends(layout + "\n", line_end));
        const auto read = showdoc::read_json(file);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(*read, sample_show());
    }
}

TEST(SafeWrite, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const auto file = dir.path() / "show.json";
    write_bytes(file, std::string(5000, 'x'));

    const auto written = showdoc::write_json(file, sample_show().root());
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(read_bytes(file),
              with_line_ends(showdoc::pretty_json(sample_show().root()) + "\n", kLineEnd));

    const showdoc::Status replaced = showdoc::replace_file_safely(file, "short");
    EXPECT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(read_bytes(file), "short");
    EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"show.json"});
}

// Ways a write can fail on this platform; each must leave the old file as it was.
struct WriteFailure {
    const char* label;
    void (*arrange)(const fs::path& file);
    void (*release)(const fs::path& file);
};

#ifdef _WIN32
// Another program holds the file open without sharing it (an editor, a virus scanner): Windows
// refuses to replace it.
HANDLE g_lock = INVALID_HANDLE_VALUE;
void lock_file(const fs::path& file) {
    g_lock = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(g_lock, INVALID_HANDLE_VALUE);
}
void unlock_file(const fs::path&) {
    if (g_lock != INVALID_HANDLE_VALUE)
        CloseHandle(g_lock);
    g_lock = INVALID_HANDLE_VALUE;
}
#endif

const WriteFailure kWriteFailures[] = {
    {"read-only file", [](const fs::path& file) { make_read_only(file); }, [](const fs::path&) {}},
#ifdef _WIN32
    {"file held open without sharing", lock_file, unlock_file},
#endif
};

TEST(SafeWrite, LeavesTheFileIntactWhenTheWriteFails) {
    const std::string old_bytes = "{\n  \"keep\": true\n}\n";
    for (const auto& failure : kWriteFailures) {
        SCOPED_TRACE(failure.label);
        TempDir dir;
        const auto file = dir.path() / "show.json";
        write_bytes(file, old_bytes);
        failure.arrange(file);

        const auto written = showdoc::write_json(file, sample_show().root());
        const showdoc::Status replaced = showdoc::replace_file_safely(file, "new");
        const showdoc::Status checked = showdoc::check_replace(file);
        failure.release(file);

        EXPECT_FALSE(written.ok());
        EXPECT_FALSE(written.error().empty());
        EXPECT_FALSE(replaced.ok());
        EXPECT_FALSE(replaced.error().empty());
        EXPECT_EQ(checked.error(), replaced.error());
        EXPECT_EQ(read_bytes(file), old_bytes);
        EXPECT_EQ(entry_names(dir.path()), std::vector<std::string>{"show.json"});
    }
}

// Ways to make a file read-only: the platform's own (the read-only attribute on Windows) and the
// standard library's (which sets that attribute on Windows).
struct ReadOnlyWay {
    const char* label;
    void (*apply)(const fs::path& file);
};

const ReadOnlyWay kReadOnlyWays[] = {
    {"platform", make_read_only},
    {"std::filesystem::permissions",
     [](const fs::path& file) {
         fs::permissions(file,
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
     }},
};

// A read-only show file among the targets: reported as failed, never replaced, still read-only.
TEST(ReadOnlyTarget, FailsAndIsLeftAsItWas) {
    const showdoc::Document block = showdoc::parse_json(R"({"dim": 9})").value();
    for (const auto& way : kReadOnlyWays) {
        for (bool backup : {false, true}) {
            SCOPED_TRACE(way.label);
            SCOPED_TRACE(backup ? "with backup" : "without backup");
            TempDir dir;
            const auto file = dir.path() / "locked.json";
            const std::string old_bytes = sample_show_text();
            write_bytes(file, old_bytes);
            way.apply(file);

            const auto outcome =
                propagate_one(file, block.root(), "params", backup, {2026, 1, 2, 3, 4, 5});

            EXPECT_EQ(outcome.result, blockcaster::FileResult::WriteFailed);
            EXPECT_FALSE(outcome.failure.description.empty());
            EXPECT_EQ(read_bytes(file), old_bytes);
            EXPECT_TRUE(is_read_only(file));
            const auto names = entry_names(dir.path());
            for (const auto& name : names)
                EXPECT_TRUE(name == "locked.json" ||
                            (backup && name == "locked.json.bak.20260102-030405"))
                    << name;
        }
    }
}

}  // namespace
}  // namespace portability
