// Listing the target files of a folder.
#include "showdoc/targets.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "showdoc/files.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace showdoc {
namespace {

namespace fs = std::filesystem;
using orvtest::TempDir;
using orvtest::write_bytes;

std::vector<std::string> names_of(const std::vector<fs::path>& files) {
    std::vector<std::string> names;
    for (const fs::path& f : files)
        names.push_back(showdoc::path_to_utf8(f.filename()));
    return names;
}

// The files of a folder that must be listable.
std::vector<fs::path> listed(const fs::path& folder) {
    showdoc::Result<std::vector<fs::path>> files = list_target_files(folder);
    EXPECT_TRUE(files.ok()) << files.error();
    return files.ok() ? std::move(files).value() : std::vector<fs::path>();
}

TEST(ListTargetFiles, ListsOnlyJsonFilesDirectlyInTheFolderSorted) {
    TempDir dir;
    for (const char* name : {"b.json", "a.json", "C.json", "c.txt", "d.json.bak.20260101-120000",
                             "json", "e.json.txt", "f.jsonx"})
        write_bytes(dir / name, "{}");
    fs::create_directory(dir / "x.json");  // a folder, not a file
    fs::create_directory(dir / "sub");
    write_bytes(dir / "sub/z.json", "{}");
#ifndef _WIN32
    // Only regular files are shows: links to them count, a pipe, a socket's stand-in and a broken
    // link don't (reading a pipe would wait for a writer).
    fs::create_symlink("b.json", dir / "link.json");
    fs::create_symlink("missing.json", dir / "broken.json");
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir / "device.json");
#endif

    const std::vector<fs::path> files = listed(dir.path());

    for (const fs::path& f : files)
        EXPECT_EQ(f.parent_path(), dir.path());
#ifdef _WIN32
    EXPECT_EQ(names_of(files), (std::vector<std::string>{"a.json", "b.json", "C.json"}));
#else
    EXPECT_EQ(names_of(files),
              (std::vector<std::string>{"C.json", "a.json", "b.json", "link.json"}));
#endif
}

TEST(ListTargetFiles, ExtensionCaseMattersOnlyOnWindows) {
    TempDir dir;
    write_bytes(dir / "upper.JSON", "{}");
    write_bytes(dir / "mixed.Json", "{}");
    write_bytes(dir / "lower.json", "{}");
#ifdef _WIN32
    EXPECT_EQ(names_of(listed(dir.path())),
              (std::vector<std::string>{"lower.json", "mixed.Json", "upper.JSON"}));
#else
    EXPECT_EQ(names_of(listed(dir.path())), std::vector<std::string>{"lower.json"});
#endif
}

TEST(ListTargetFiles, NonAsciiNames) {
    TempDir dir;
    fs::create_directory(dir / "Bühne 2026");
    write_bytes(dir / "Bühne 2026/Überraschung.json", "{}");
    write_bytes(dir / "Bühne 2026/Akt 1.json", "{}");
    const std::vector<fs::path> files = listed(dir / "Bühne 2026");
    ASSERT_EQ(names_of(files), (std::vector<std::string>{"Akt 1.json", "Überraschung.json"}));
    EXPECT_EQ(files[1], dir / "Bühne 2026/Überraschung.json");
}

// A folder that can't be listed is a failure with the system's reason, never an empty list.
TEST(ListTargetFiles, FailsWithTheSystemsReasonWhenTheFolderCannotBeListed) {
    TempDir dir;
    write_bytes(dir / "file.json", "{}");
    for (const fs::path& folder : {dir / "missing", dir / "file.json", fs::path()}) {
        SCOPED_TRACE(showdoc::path_to_utf8(folder));
        const showdoc::Result<std::vector<fs::path>> files = list_target_files(folder);
        ASSERT_FALSE(files.ok());
        const std::string start = "cannot list '" + showdoc::path_to_utf8(folder) + "': ";
        EXPECT_EQ(files.error().rfind(start, 0), 0u) << files.error();
        EXPECT_GT(files.error().size(), start.size()) << files.error();
        EXPECT_TRUE(files.failure().code);
    }
}

TEST(ListTargetFiles, EmptyFolder) {
    TempDir dir;
    const showdoc::Result<std::vector<fs::path>> files = list_target_files(dir.path());
    ASSERT_TRUE(files.ok()) << files.error();
    EXPECT_TRUE(files->empty());
}

// Targets named as a command line names them: files and folders, some twice or through a link.
TEST(ExpandTargets, KeepsEachFileOnceAtItsFirstPlace) {
    TempDir dir;
    const fs::path shows = dir / "Bühne 2026";
    fs::create_directory(shows);
    for (const char* name : {"x.json", "y.json", "notes.txt"})
        write_bytes(shows / name, "{}");
    write_bytes(dir / "a.json", "{}");
    write_bytes(dir / "c.txt", "{}");

    std::vector<fs::path> targets = {
        shows / "y.json",
        shows,
        dir / "a.json",
        dir.path() / "." / "a.json",
        dir / "missing.json",
        dir / "c.txt",
        shows / ".." / showdoc::path_from_utf8("Bühne 2026") / "x.json",
        dir / "missing.json",
    };
#ifdef _WIN32
    targets.push_back(dir / "A.JSON");
    targets.push_back(dir / "BÜHNE 2026/x.json");
#else
    fs::create_symlink("a.json", dir / "link.json");
    targets.push_back(dir / "link.json");
#endif

    // y.json is named itself (before its folder), x.json too (after it); only z.json stands
    // for its folder alone.
    write_bytes(shows / "z.json", "{}");
    const ExpandedTargets expanded = expand_targets(targets);
    EXPECT_EQ(expanded.files, (std::vector<TargetFile>{{shows / "y.json", {}},
                                                       {shows / "x.json", {}},
                                                       {shows / "z.json", shows},
                                                       {dir / "a.json", {}},
                                                       {dir / "missing.json", {}},
                                                       {dir / "c.txt", {}}}));
    EXPECT_TRUE(expanded.unlisted.empty());
    EXPECT_TRUE(expand_targets({}).files.empty());
}

// Two names of one file, and two files.
// A folder stands for its files, whichever way it is named; nothing else does.
TEST(IsTargetFolder, OnlyAFolderIs) {
    TempDir dir;
    fs::create_directory(dir / "shows");
    write_bytes(dir / "a.json", "{}");
    EXPECT_TRUE(is_target_folder(dir / "shows"));
    EXPECT_TRUE(is_target_folder(dir / "shows" / ""));
    EXPECT_FALSE(is_target_folder(dir / "a.json"));
    EXPECT_FALSE(is_target_folder(dir / "missing"));
    EXPECT_FALSE(is_target_folder(dir / "a.json" / "below"));
    EXPECT_FALSE(is_target_folder(fs::path()));
#if !defined(_WIN32)
    fs::create_directory_symlink(dir / "shows", dir / "linked");
    EXPECT_TRUE(is_target_folder(dir / "linked"));
#endif
}

TEST(FileIdentity, ComparesFilesNotSpellings) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    write_bytes(dir / "a.json", "{}");
    write_bytes(dir / "b.json", "{}");
    struct Case {
        fs::path one;
        fs::path other;
        bool same;
    };
    std::vector<Case> cases = {
        {dir / "a.json", dir / "a.json", true},
        {dir / "a.json", dir / "sub" / ".." / "a.json", true},
        {dir / "a.json", dir / "b.json", false},
        {dir / "missing.json", dir / "sub" / ".." / "missing.json", true},
        {dir / "missing.json", dir / "a.json", false},
    };
#ifdef _WIN32
    cases.push_back({dir / "a.json", dir / "A.JSON", true});
#else
    fs::create_symlink("../a.json", dir / "sub" / "link.json");
    cases.push_back({dir / "a.json", dir / "sub" / "link.json", true});
    cases.push_back({dir / "a.json", dir / "A.JSON", false});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(showdoc::path_to_utf8(c.one) + " / " + showdoc::path_to_utf8(c.other));
        EXPECT_EQ(file_identity(c.one) == file_identity(c.other), c.same);
        EXPECT_EQ(file_identity(c.other) == file_identity(c.one), c.same);
        EXPECT_EQ(same_file(c.one, c.other), c.same);
        EXPECT_EQ(same_file(c.other, c.one), c.same);
    }
}

// A hard link is the file it links to for same_file (both programs' rule: the loaded source
// through a hard link is the source), while its path is a key of its own.
TEST(SameFile, AHardLinkIsTheFile) {
    TempDir dir;
    write_bytes(dir / "a.json", "{}");
    write_bytes(dir / "b.json", "{}");
    std::error_code ec;
    fs::create_hard_link(dir / "a.json", dir / "hard.json", ec);
    if (ec)
        GTEST_SKIP() << "no hard links here: " << ec.message();
    EXPECT_TRUE(same_file(dir / "a.json", dir / "hard.json"));
    EXPECT_TRUE(same_file(dir / "hard.json", dir / "a.json"));
    EXPECT_FALSE(same_file(dir / "hard.json", dir / "b.json"));
    EXPECT_NE(file_identity(dir / "a.json"), file_identity(dir / "hard.json"));
    // Two copies with the same bytes are two files.
    EXPECT_FALSE(same_file(dir / "a.json", dir / "b.json"));
}

}  // namespace
}  // namespace showdoc
