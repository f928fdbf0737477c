// Which backups of a folder belong to its runs: those of the shows a run over the folder is
// handed, and those of missing shows, counted apart; nothing else at a backup's name is part of a
// run, so that restoring a run never creates or overwrites a file that is no show of the folder.
#include "blockcaster/core/undo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "showdoc/backups.h"
#include "test_support.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

enum class Kind { File, Folder, LinkToFile, LinkToNothing };

struct Entry {
    const char* name;
    Kind kind = Kind::File;
};

struct RunsCase {
    const char* name;
    std::vector<Entry> entries;        // besides the backups, all files
    std::vector<const char*> backups;  // files, "NAME.bak.STAMP"
    std::vector<const char*> shows;    // the originals of FolderBackups::shows, in order
    std::vector<const char*> missing;  // the originals of FolderBackups::missing
    std::vector<std::string> runs;     // "STAMP: a.json b.json | gone.json", newest first
};

void PrintTo(const RunsCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> names(const std::vector<showdoc::FoundBackup>& backups) {
    std::vector<std::string> out;
    for (const showdoc::FoundBackup& backup : backups)
        out.push_back(showdoc::path_to_utf8(backup.original.filename()));
    return out;
}

std::string run_text(const showdoc::BackupRun& run) {
    std::string text = run.stamp.text() + ":";
    for (const fs::path& file : run.files)
        text += " " + showdoc::path_to_utf8(file.filename());
    if (!run.missing.empty()) {
        text += " |";
        for (const fs::path& file : run.missing)
            text += " " + showdoc::path_to_utf8(file.filename());
    }
    return text;
}

class FolderRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(FolderRuns, AreTheBackupsOfTheFoldersShowsAndOfMissingOnes) {
    const RunsCase& c = GetParam();
    TempDir dir;
    write_bytes(dir / "elsewhere.json", "{}");
    for (const Entry& entry : c.entries) {
        switch (entry.kind) {
            case Kind::File:
                write_bytes(dir / entry.name, "{}");
                break;
            case Kind::Folder:
                fs::create_directory(dir / entry.name);
                break;
            case Kind::LinkToFile:
                fs::create_symlink(dir / "elsewhere.json", dir / entry.name);
                break;
            case Kind::LinkToNothing:
                fs::create_symlink(dir / "nothing.json", dir / entry.name);
                break;
        }
    }
    for (const char* backup : c.backups)
        write_bytes(dir / backup, "old");

    const showdoc::Result<std::vector<showdoc::FoundBackup>> listed =
        showdoc::list_backups(dir.path());
    ASSERT_TRUE(listed.ok()) << listed.error();
    const showdoc::Result<FolderBackups> sorted = folder_backups(dir.path(), *listed);
    ASSERT_TRUE(sorted.ok()) << sorted.error();
    EXPECT_EQ(names(sorted->shows), std::vector<std::string>(c.shows.begin(), c.shows.end()));
    EXPECT_EQ(names(sorted->missing), std::vector<std::string>(c.missing.begin(), c.missing.end()));
    std::vector<std::string> runs;
    for (const showdoc::BackupRun& run : folder_runs(*sorted))
        runs.push_back(run_text(run));
    EXPECT_EQ(runs, c.runs);
}

std::vector<RunsCase> runs_cases() {
    std::vector<RunsCase> cases = {

        RunsCase{"shows_of_two_runs",
                 {{"a.json"}, {"b.json"}},
                 {"a.json.bak.20260101-090000", "b.json.bak.20260101-090000",
                  "a.json.bak.20260102-090000.2"},
                 {"a.json", "b.json", "a.json"},
                 {},
                 {"20260102-090000.2: a.json", "20260101-090000: a.json b.json"}},
        // A planted backup of a file that is no show is no part of the run; one of a show that
        // is missing is counted apart.
        RunsCase{"planted_beside_a_run",
                 {{"a.json"}, {"notes.txt"}},
                 {"a.json.bak.20260101-090000", "evil.json.bak.20260101-090000",
                  "notes.txt.bak.20260101-090000", "gone.bak.20260101-090000"},
                 {"a.json"},
                 {"evil.json"},
                 {"20260101-090000: a.json | evil.json"}},
        RunsCase{"a_run_of_missing_shows_alone",
                 {},
                 {"gone.json.bak.20260101-090000", "gone.json.bak.20260102-090000"},
                 {},
                 {"gone.json", "gone.json"},
                 {"20260102-090000: | gone.json", "20260101-090000: | gone.json"}},
        // A show's name that is a folder is neither there as a show nor missing.
        RunsCase{"a_folder_at_a_shows_name",
                 {{"dir.json", Kind::Folder}},
                 {"dir.json.bak.20260101-090000"},
                 {},
                 {},
                 {}},
        RunsCase{"no_backups", {{"a.json"}}, {}, {}, {}, {}},
    };
#ifndef _WIN32
    cases.push_back(
        // A link to a show is one the run is handed (the restore decides whether it stays in the
        // folder); a link that leads nowhere is something at the name, so no missing show.
        RunsCase{"links_at_shows_names",
                 {{"linked.json", Kind::LinkToFile}, {"dangling.json", Kind::LinkToNothing}},
                 {"linked.json.bak.20260101-090000", "dangling.json.bak.20260101-090000"},
                 {"linked.json"},
                 {},
                 {"20260101-090000: linked.json"}});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderRuns, ::testing::ValuesIn(runs_cases()),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(FolderRuns, AFolderThatCantBeListedIsAFailure) {
    TempDir dir;
    const showdoc::Result<FolderBackups> sorted = folder_backups(dir / "gone", {});
    EXPECT_FALSE(sorted.ok());
}

}  // namespace
}  // namespace blockcaster
