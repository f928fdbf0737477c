// The target file list: "*.json" matching and the order of the list follow the platform; on
// Windows both ignore case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "showdoc/files.h"
#include "showdoc/targets.h"
#include "support.h"

namespace portability {
namespace {

// Fills a temporary folder from a table of names, lists it and compares the file names with the
// platform's expected sequence, so a wrong order fails as well as a wrong match. A second test
// asks for folders that can't be listed and checks how the failure is worded.
struct ListCase {
    const char* label;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::vector<std::string> on_windows;
    std::vector<std::string> elsewhere;
};

// Elsewhere names sort by byte, so "C.json" (0x43) comes before "a.json" (0x61). The folder
// "sub.json" matches the pattern but is expected in neither list. The literals are split after
// \x9C because the letters "be" that follow are hex digits and would be read as part of the
// escape.
const ListCase kListCases[] = {
    {"order ignores case on Windows only",
     {"b.json", "C.json", "a.json"},
     {},
     {"a.json", "b.json", "C.json"},
     {"C.json", "a.json", "b.json"}},
    {"extension matched without regard to case on Windows only",
     {"A.JSON", "x.Json", "z.json", "notes.txt", "z.json.bak.20260101-000000", "json", "a.jsonx"},
     {"sub.json"},
     {"A.JSON", "x.Json", "z.json"},
     {"z.json"}},
    {"names outside ASCII",
     {"\xC3\x9C"
      "berraschung.json",
      "\xE6\x9D\xB1\xE4\xBA\xAC.json", "Zebra.json", "apfel.json"},
     {},
     {"apfel.json", "Zebra.json",
      "\xC3\x9C"
      "berraschung.json",
      "\xE6\x9D\xB1\xE4\xBA\xAC.json"},
     {"Zebra.json", "apfel.json",
      "\xC3\x9C"
      "berraschung.json",
      "\xE6\x9D\xB1\xE4\xBA\xAC.json"}},
};

TEST(TargetFiles, MatchAndOrderFollowThePlatform) {
    for (const auto& c : kListCases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        for (const auto& name : c.files)
            write_bytes(dir.path() / showdoc::path_from_utf8(name), "{}");
        for (const auto& name : c.folders)
            fs::create_directory(dir.path() / showdoc::path_from_utf8(name));

        std::vector<std::string> listed;
        const auto files = showdoc::list_target_files(dir.path());
        ASSERT_TRUE(files.ok()) << files.error();
        for (const auto& file : *files) {
            EXPECT_TRUE(fs::equivalent(file.parent_path(), dir.path()));
            listed.push_back(showdoc::path_to_utf8(file.filename()));
        }
        EXPECT_EQ(listed, kWindows ? c.on_windows : c.elsewhere);
    }
}

// The failure carries the system's reason in the user's language, as UTF-8.
TEST(TargetFiles, FolderThatCannotBeListedFailsWithTheSystemsReason) {
    TempDir dir;
    write_bytes(dir.path() / "plain.json", "{}");
    // Two different failures: a path that doesn't exist, and one that exists but is a file.
    for (const fs::path& folder : {dir.path() / "missing", dir.path() / "plain.json"}) {
        const auto files = showdoc::list_target_files(folder);
        ASSERT_FALSE(files.ok());
        const std::string start = "cannot list '" + showdoc::path_to_utf8(folder) + "': ";
        // rfind from position 0 matches only at the very start, so this is a prefix check. The
        // reason's wording depends on the system and its language, so the next check asks only
        // that some text follows the prefix.
        EXPECT_EQ(files.error().rfind(start, 0), 0u) << files.error();
        EXPECT_GT(files.error().size(), start.size()) << files.error();
        EXPECT_TRUE(is_utf8(files.error())) << files.error();
    }
}

}  // namespace
}  // namespace portability
