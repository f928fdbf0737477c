// Failure descriptions reach the windows' message boxes and log lines as UTF-8 text. The system's
// own reasons come in the user's language: on Windows they must be converted from UTF-16, never
// taken in the system's narrow code page ("Accès refusé" in code page 1252 is not UTF-8). Under
// wine the suite also runs in French and Japanese (see CMakeLists.txt), where these tests bite.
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

void expect_utf8_description(const std::string& error) {
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(is_utf8(error)) << "not UTF-8: " << testing::PrintToString(error);
}

// The system's reason as a window tells it (showdoc::failure_text): kept apart, as the system gave
// it, and the end of the English description.
void expect_system_reason(const showdoc::Failure& failure) {
    EXPECT_EQ(failure.kind, showdoc::FailureKind::System) << failure.description;
    expect_utf8_description(failure.reason);
    EXPECT_TRUE(failure.description.ends_with(": " + failure.reason)) << failure.description;
}

TEST(ErrorTexts, SystemReasonsAreUtf8) {
    TempDir dir;
    const fs::path missing = dir.path() / u8path(u8"Fehlt ü.json");
    const fs::path locked = dir.path() / u8path(u8"Gesperrt é.json");
    write_bytes(locked, "{}");
    make_read_only(locked);
    {
        SCOPED_TRACE("replacing a read-only file");
        expect_utf8_description(showdoc::replace_file_safely(locked, "new").error());
        expect_utf8_description(showdoc::check_replace(locked).error());
    }

    {
        SCOPED_TRACE("reading a missing file");
        const auto bytes = showdoc::read_file_bytes(missing);
        EXPECT_FALSE(bytes.ok());
        expect_utf8_description(bytes.error());
        expect_system_reason(bytes.failure());
        const auto read = showdoc::read_json(missing);
        EXPECT_FALSE(read.ok());
        expect_utf8_description(read.error());
        expect_system_reason(read.failure());
    }
    {
        SCOPED_TRACE("writing into a missing folder");
        const fs::path file = dir.path() / u8path(u8"kein Ordner ö") / "a.json";
        const auto written = showdoc::write_json(file, showdoc::Document().root());
        EXPECT_FALSE(written.ok());
        expect_utf8_description(written.error());
        expect_utf8_description(showdoc::replace_file_safely(file, "").error());
    }
    {
        SCOPED_TRACE("backing up a file in a missing folder (the system's reason)");
        const fs::path file = dir.path() / u8path(u8"kein Ordner ö") / "a.json";
        const auto backup = showdoc::write_backup(file, "20260101-000000");
        EXPECT_FALSE(backup.ok());
        expect_utf8_description(backup.error());
        expect_system_reason(backup.failure());
        EXPECT_FALSE(backup.failure().code.message().empty());
        const auto check = showdoc::check_backup(file, "20260101-000000");
        EXPECT_EQ(check.error(), backup.error());
    }
}

#ifdef _WIN32
// A show file that another program holds open without sharing it.
TEST(ErrorTexts, AFileHeldOpenIsReportedInUtf8) {
    TempDir dir;
    const fs::path file = dir.path() / u8path(u8"Überraschung.json");
    write_bytes(file, sample_show_text());
    HANDLE lock = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    const auto read = showdoc::read_file_bytes(file);
    const showdoc::Status replaced = showdoc::replace_file_safely(file, "{}");
    const auto outcome =
        propagate_one(file, showdoc::Document().root(), "params", false, {2026, 1, 1, 0, 0, 0});
    CloseHandle(lock);

    EXPECT_FALSE(read.ok());
    expect_utf8_description(read.error());
    expect_utf8_description(replaced.error());
    EXPECT_EQ(outcome.result, blockcaster::FileResult::Unreadable);
    expect_utf8_description(outcome.failure.description);
    EXPECT_EQ(read_bytes(file), sample_show_text());
}
#endif

}  // namespace
}  // namespace portability
