// Paths with characters outside ASCII: carried as UTF-8 and never through the system's narrow code
// page; show files in such folders are listed, read, backed up and written; the program directory
// is found from the executable's own path, also in such a folder.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "blockcaster/core/cuelist.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/targets.h"
#include "support.h"

#ifndef ORV_TEST_PROGRAM_NAME
#error "ORV_TEST_PROGRAM_NAME must name the test program's file"
#endif

namespace portability {
namespace {

// Latin-1 letters, CJK, a character beyond the basic plane (a surrogate pair in UTF-16), spaces.
const std::u8string_view kNames[] = {u8"Bühne 2026", u8"Überraschung.json", u8"東京.json",
                                     u8"Maske 🎭.json", u8"ñandú façade.json"};

TEST(Utf8Paths, ConvertExactlyBothWays) {
    for (auto name : kNames) {
        SCOPED_TRACE(utf8(name));
        const fs::path path = showdoc::path_from_utf8(utf8(name));
        EXPECT_EQ(path, u8path(name));
        EXPECT_EQ(utf8(path.u8string()), utf8(name));
        EXPECT_EQ(showdoc::path_to_utf8(u8path(name)), utf8(name));
        EXPECT_EQ(showdoc::path_to_utf8(path), utf8(name));
    }
}

TEST(Utf8Paths, NestedFoldersKeepEveryPart) {
    const std::string text = utf8(u8"Bühne 2026/Überraschung.json");
    const fs::path path = showdoc::path_from_utf8(text);
    EXPECT_EQ(path.filename(), u8path(u8"Überraschung.json"));
    EXPECT_EQ(path.parent_path(), u8path(u8"Bühne 2026"));
#ifdef _WIN32
    EXPECT_EQ(path.wstring(), L"B\u00fchne 2026/\u00dcberraschung.json");
#endif
}

showdoc::Document parse(const char* text) {
    auto parsed = showdoc::parse_json(text);
    if (!parsed.ok())
        throw std::runtime_error(parsed.error());
    return std::move(parsed).value();
}

TEST(NonAsciiShowFiles, AreListedReadBackedUpAndWritten) {
    TempDir root;
    const fs::path folder = root.path() / showdoc::path_from_utf8(utf8(u8"Bühne 2026"));
    fs::create_directory(folder);
    const showdoc::Document show = parse(sample_show_text());
    const std::u8string_view files[] = {u8"Überraschung.json", u8"東京.json"};

    for (auto name : files) {
        const auto written =
            showdoc::write_json(folder / showdoc::path_from_utf8(utf8(name)), show.root());
        ASSERT_TRUE(written.ok()) << written.error();
    }
    // The files carry the intended names, seen by the standard library alone.
    EXPECT_EQ(entry_names(folder), (std::vector<std::string>{utf8(files[0]), utf8(files[1])}));
    EXPECT_TRUE(fs::is_directory(root.path() / u8path(u8"Bühne 2026")));

    const auto listing = showdoc::list_target_files(folder);
    ASSERT_TRUE(listing.ok()) << listing.error();
    const std::vector<fs::path>& listed = *listing;
    ASSERT_EQ(listed.size(), 2u);
    const showdoc::Document block = parse(R"({"dim": 7, "text": "Grüße"})");
    const std::string ts = "20260315-101112";
    const showdoc::LocalTime now{2026, 3, 15, 10, 11, 12};
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const fs::path& file = listed[i];
        SCOPED_TRACE(showdoc::path_to_utf8(file));
        EXPECT_EQ(showdoc::path_to_utf8(file.filename()), utf8(files[i]));
        EXPECT_TRUE(fs::equivalent(file.parent_path(), folder));

        const auto read = showdoc::read_json(file);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(*read, show);
        const std::string before = read_bytes(folder / u8path(files[i]));

        const auto outcome = propagate_one(file, block.root(), "tertiaryParams", true, now);
        ASSERT_EQ(outcome.result, blockcaster::FileResult::Changed) << outcome.failure.description;
        EXPECT_EQ(outcome.cues, 2u);

        // Each run of this second takes the next number: runs before this one left backups in
        // the folder.
        const unsigned run_number = 2 * static_cast<unsigned>(i) + 1;
        const std::string number = run_number > 1 ? "." + std::to_string(run_number) : "";
        const fs::path backup =
            folder / showdoc::path_from_utf8(utf8(files[i]) + ".bak." + ts + number);
        EXPECT_EQ(outcome.backup, backup);
        EXPECT_EQ(showdoc::backup_path(file, ts, run_number), backup);
        ASSERT_TRUE(fs::is_regular_file(backup));
        EXPECT_EQ(read_bytes(backup), before);

        auto after = showdoc::read_json(file);
        ASSERT_TRUE(after.ok()) << after.error();
        const auto cues = blockcaster::find_cue_list(after->root());
        ASSERT_TRUE(cues.has_value());
        for (const auto& cue : *cues->cues) {
            const auto* copied = cue.as_object().find("tertiaryParams");
            ASSERT_NE(copied, nullptr);
            EXPECT_EQ(*copied, block.root());
        }

        // A second run within the same second keeps the first backup and numbers its own.
        const std::string between = read_bytes(file);
        const showdoc::Document other = parse(R"({"dim": 8})");
        const auto again = propagate_one(file, other.root(), "params", true, now);
        ASSERT_EQ(again.result, blockcaster::FileResult::Changed) << again.failure.description;
        EXPECT_EQ(read_bytes(backup), before);
        const fs::path second = showdoc::backup_path(file, ts, run_number + 1);
        EXPECT_EQ(again.backup, second);
        EXPECT_EQ(read_bytes(second), between);
        EXPECT_NE(read_bytes(file), between);
    }
    // The backups, and the notes of the four runs that made them, sit beside the files but are
    // not listed as targets.
    EXPECT_EQ(entry_names(folder).size(), 10u);
    const auto again = showdoc::list_target_files(folder);
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(*again, listed);
}

const fs::path kProgramName = ORV_TEST_PROGRAM_NAME;

TEST(ProgramDirectory, IsTheFolderOfTheRunningExecutable) {
    const fs::path own = own_executable();
    ASSERT_EQ(own.filename(), kProgramName);
    for (bool resolve : {true, false}) {
        SCOPED_TRACE(resolve ? "links resolved" : "as started");
        const fs::path dir = showdoc::executable_dir(resolve);
        EXPECT_TRUE(dir.is_absolute()) << showdoc::path_to_utf8(dir);
        EXPECT_TRUE(fs::is_regular_file(dir / kProgramName)) << showdoc::path_to_utf8(dir);
        EXPECT_TRUE(fs::equivalent(dir, own.parent_path())) << showdoc::path_to_utf8(dir);
    }
}

// A copy of this program in a folder named outside ASCII finds that folder: its path must not go
// through the narrow code page (GetModuleFileNameA would turn the letters into '?').
TEST(ProgramDirectory, IsFoundInAFolderWithANonAsciiName) {
    TempDir root;
    const fs::path folder = root.path() / u8path(u8"Bühne 2026") / u8path(u8"東京 🎭");
    fs::create_directories(folder);
    const fs::path copy = folder / kProgramName;
    fs::copy_file(own_executable(), copy);

    const RunResult run = run_program(copy, {"--print-program-dir"}, root.path());
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const std::string& printed = run.out;
    std::istringstream lines(printed);
    std::vector<std::string> dirs;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        dirs.push_back(line);
    }
    ASSERT_EQ(dirs.size(), 2u) << printed;
    for (const auto& dir : dirs) {
        const fs::path found = showdoc::path_from_utf8(dir);
        EXPECT_TRUE(found.is_absolute()) << dir;
        EXPECT_EQ(found.filename(), u8path(u8"東京 🎭")) << dir;
        EXPECT_TRUE(fs::exists(found) && fs::equivalent(found, folder)) << dir;
    }
}

}  // namespace
}  // namespace portability
