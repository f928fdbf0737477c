// showtool run as a user runs it: the real program on small folders of show files, checked by
// what it prints, its exit status and the files it leaves. The runs themselves (the engine, the
// transfer session, backups) have their own tests; these check that the program drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/text.h"
#include "testsupport/file_bytes.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;
using orvtest::read_bytes;
using orvtest::RunResult;
using orvtest::TempDir;
using orvtest::write_bytes;

constexpr const char* kSource = R"({"show": {"name": "Master", "patternCue": [
  {"name": "Intro", "params": {"dimmer": 10}},
  {"name": "Verse", "params": null, "quaternaryParams": {"color": "blue", "level": 0.5}}
]}})";

constexpr const char* kGood =
    R"({"show": {"name": "Tour 1", "patternCue": [{"name": "a", "params": {"old": 1}},
  {"name": "b"}]}})";
constexpr const char* kGoodAfter =
    R"({"show": {"name": "Tour 1", "patternCue": [
  {"name": "a", "params": {"color": "blue", "level": 0.5}},
  {"name": "b", "params": {"color": "blue", "level": 0.5}}]}})";
constexpr const char* kInvalid = "{\"show\": ";
constexpr const char* kNoCues = R"({"show": {"name": "no cues"}})";
// The first line of a restore without --stamp, before the stamp it takes.
const std::string kNewestRun =
    "No --stamp given: taking the newest run among the targets' backups, ";

fs::path showtool() {
    return orvtest::own_executable().parent_path() / showdoc::path_from_utf8(ORV_SHOWTOOL);
}

// Every file of a folder (not below it) by name, with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[showdoc::path_to_utf8(entry.path().filename())] = read_bytes(entry.path());
    return files;
}

// The lines of a program's output, without line ends ("\r\n" on Windows consoles too).
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The show a file holds, in the layout both programs write, to compare documents.
std::string layout_of(const std::string& text) {
    const auto parsed = showdoc::parse_json(text);
    return parsed ? showdoc::pretty_json(parsed->root()) : "unparsable: " + parsed.error();
}

std::string show_in(const fs::path& file) {
    return layout_of(read_bytes(file));
}

std::string reader_error(const fs::path& file) {
    const auto read = showdoc::read_json(file);
    return read ? std::string("read") : read.error();
}

class ShowtoolTest : public ::testing::Test {
  protected:
    ShowtoolTest() : shows(root / "Bühne 2026"), scratch(root / "scratch") {
        fs::create_directory(shows);
        fs::create_directory(scratch);
        write_bytes(root / "master.json", kSource);
    }

    // In working_folder when one is given, else in the test's own.
    RunResult run(const std::vector<std::string>& arguments,
                  const fs::path& working_folder = {}) const {
        std::vector<fs::path> args;
        for (const std::string& argument : arguments)
            args.push_back(showdoc::path_from_utf8(argument));
        RunResult result = orvtest::run_program(showtool(), args, scratch, working_folder);
        EXPECT_TRUE(result.started) << showdoc::path_to_utf8(showtool());
        return result;
    }

    std::string utf8(const fs::path& path) const { return showdoc::path_to_utf8(path); }

    // propagate from cue 2, group 4 of the master into group 1, with more arguments.
    RunResult propagate(std::vector<std::string> more) const {
        std::vector<std::string> args = {"propagate", "--source", utf8(root / "master.json"),
                                         "--cue",     "2",        "--from",
                                         "4",         "--to",     "1"};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }

    // The stamps of the backups in shows, from their names.
    std::vector<std::string> backup_names() const {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : snapshot(shows)) {
            if (name.find(".bak.") != std::string::npos)
                names.push_back(name);
        }
        return names;
    }

    TempDir root;
    fs::path shows;
    fs::path scratch;
};

// A folder with a good show, an invalid file and a show without cue list; the good show is also
// named on its own, and is still done once.
TEST_F(ShowtoolTest, PropagateRunsOverAFolderAndReportsEachFile) {
    write_bytes(shows / "1_good.json", kGood);
    write_bytes(shows / "2_invalid.json", kInvalid);
    write_bytes(shows / "3_nocues.json", kNoCues);
    write_bytes(shows / "notes.txt", "not a show");

    const RunResult ran = propagate({utf8(shows / "1_good.json"), utf8(shows)});

    EXPECT_EQ(ran.exit_code, 1) << ran.err;
    EXPECT_EQ(lines_of(ran.out),
              (std::vector<std::string>{
                  "Modified: 1_good.json (cues: 2, at show.patternCue)",
                  "Error in 2_invalid.json: " + reader_error(shows / "2_invalid.json"),
                  "Skipped (no cue list): 3_nocues.json",
                  "written 1, skipped 1, failed 1, cues 2",
              }));
    EXPECT_EQ(ran.err, "");  // not a terminal: no progress line
    EXPECT_EQ(show_in(shows / "1_good.json"), layout_of(kGoodAfter));
    EXPECT_EQ(read_bytes(shows / "2_invalid.json"), kInvalid);
    EXPECT_EQ(read_bytes(shows / "3_nocues.json"), kNoCues);
    EXPECT_EQ(read_bytes(root / "master.json"), kSource);
    // One backup, a byte copy of the file before the run.
    const std::vector<std::string> backups = backup_names();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].rfind("1_good.json.bak.", 0), 0u) << backups[0];
    EXPECT_EQ(read_bytes(shows / backups[0]), kGood);
}

TEST_F(ShowtoolTest, PropagateWithoutBackupsOrTargets) {
    write_bytes(shows / "good.json", kGood);
    const RunResult ran = propagate({"--no-backup", utf8(shows)});
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_EQ(show_in(shows / "good.json"), layout_of(kGoodAfter));
    EXPECT_TRUE(backup_names().empty());

    // No target at all: nothing to do, nothing failed.
    const RunResult none = propagate({});
    EXPECT_EQ(none.exit_code, 0) << none.err;
    EXPECT_EQ(lines_of(none.out),
              std::vector<std::string>{"written 0, skipped 0, failed 0, cues 0"});
}

// The dry run reports what the run would do and changes no byte and no listing; only a file it
// can't read makes it fail.
TEST_F(ShowtoolTest, TheDryRunChangesNothing) {
    write_bytes(shows / "1_good.json", kGood);
    write_bytes(shows / "3_nocues.json", kNoCues);
    const auto before = snapshot(shows);

    const RunResult clean = propagate({"--dry-run", utf8(shows)});
    EXPECT_EQ(clean.exit_code, 0) << clean.err;
    EXPECT_EQ(lines_of(clean.out),
              (std::vector<std::string>{"Would change: 1_good.json (cues: 2, at show.patternCue)",
                                        "No cue list, would be skipped: 3_nocues.json",
                                        "would write 1, skipped 1, failed 0, cues 2"}));
    EXPECT_EQ(snapshot(shows), before);

    write_bytes(shows / "2_invalid.json", kInvalid);
    const auto with_invalid = snapshot(shows);
    const RunResult failing = propagate({"--dry-run", utf8(shows)});
    EXPECT_EQ(failing.exit_code, 1);
    ASSERT_EQ(lines_of(failing.out).size(), 4u) << failing.out;
    EXPECT_EQ(lines_of(failing.out)[1],
              "Can’t read 2_invalid.json: " + reader_error(shows / "2_invalid.json"));
    EXPECT_EQ(snapshot(shows), with_invalid);
}

// A restore after a run gives back the bytes from before it; running it again undoes the restore.
TEST_F(ShowtoolTest, RestoreUndoesARunAndCanItselfBeUndone) {
    write_bytes(shows / "a.json", kGood);
    write_bytes(shows / "b.json", kGood);
    write_bytes(shows / "c.json", kNoCues);
    ASSERT_EQ(propagate({utf8(shows / "a.json"), utf8(shows / "b.json")}).exit_code, 0);
    const std::string a_after = read_bytes(shows / "a.json");
    const std::vector<std::string> backups = backup_names();
    ASSERT_EQ(backups.size(), 2u);
    const std::string stamp = backups[0].substr(std::string("a.json.bak.").size());

    const RunResult listed = run({"backups", utf8(shows)});
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    // The run's two files, their size, and what made them.
    const std::string run_line =
        stamp + "\t2\t" + std::to_string(2 * std::string_view(kGood).size()) + "\trun";
    EXPECT_EQ(lines_of(listed.out), std::vector<std::string>{run_line});

    // The dry run names what it would do and changes nothing.
    const auto before = snapshot(shows);
    const RunResult check = run({"restore", "--stamp", stamp, "--dry-run", utf8(shows)});
    EXPECT_EQ(check.exit_code, 0) << check.err;
    EXPECT_EQ(lines_of(check.out), (std::vector<std::string>{
                                       "Would restore: a.json from a.json.bak." + stamp,
                                       "Would restore: b.json from b.json.bak." + stamp,
                                       "No backup from " + stamp + ", left alone: c.json",
                                       "would restore 2, left alone 1, failed 0",
                                   }));
    EXPECT_EQ(snapshot(shows), before);

    const RunResult restored = run({"restore", "--stamp", stamp, utf8(shows)});
    EXPECT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_EQ(read_bytes(shows / "a.json"), kGood);
    EXPECT_EQ(read_bytes(shows / "b.json"), kGood);
    EXPECT_EQ(read_bytes(shows / "c.json"), kNoCues);
    const std::vector<std::string> out = lines_of(restored.out);
    ASSERT_EQ(out.size(), 4u) << restored.out;
    EXPECT_EQ(out[0].rfind("Restored: a.json from a.json.bak." + stamp, 0), 0u) << out[0];
    EXPECT_EQ(out[3], "restored 2, left alone 1, failed 0");
    // What the files held is kept: the restore's backups are now the newest.
    EXPECT_EQ(backup_names().size(), 4u);

    // Without a stamp, the newest run: the restore's own, which it names.
    const std::vector<std::string> names = backup_names();
    const auto own = std::find_if(names.begin(), names.end(), [&stamp](const std::string& name) {
        return name.starts_with("a.json.bak.") && !name.ends_with(stamp);
    });
    ASSERT_NE(own, names.end());
    const RunResult undone = run({"restore", utf8(shows / "a.json"), utf8(shows / "b.json")});
    EXPECT_EQ(undone.exit_code, 0) << undone.err;
    ASSERT_FALSE(lines_of(undone.out).empty());
    EXPECT_EQ(lines_of(undone.out).front(),
              kNewestRun + own->substr(std::string("a.json.bak.").size()));
    EXPECT_EQ(read_bytes(shows / "a.json"), a_after);
    EXPECT_EQ(show_in(shows / "b.json"), layout_of(kGoodAfter));
    EXPECT_EQ(backup_names().size(), 6u);
    // Every earlier state is still there.
    const RunResult runs = run({"backups", utf8(shows)});
    EXPECT_EQ(lines_of(runs.out).size(), 3u) << runs.out;
    EXPECT_EQ(lines_of(runs.out).back(), run_line);
    EXPECT_EQ(lines_of(runs.out)[1].substr(lines_of(runs.out)[1].rfind('\t')), "\trestore");
}

// --delete takes away the backups of the one run named, and its note; the shows, the other
// runs' backups and everything else stay.
TEST_F(ShowtoolTest, BackupsDeleteRemovesOnlyThatRunsBackups) {
    write_bytes(shows / "a.json", kGood);
    write_bytes(shows / "b.json", kGood);
    ASSERT_EQ(propagate({utf8(shows / "a.json"), utf8(shows / "b.json")}).exit_code, 0);
    const std::string stamp = backup_names()[0].substr(std::string("a.json.bak.").size());
    ASSERT_EQ(run({"restore", "--stamp", stamp, utf8(shows)}).exit_code, 0);
    const auto before = snapshot(shows);
    ASSERT_EQ(backup_names().size(), 4u);

    const RunResult deleted = run({"backups", "--delete", stamp, utf8(shows)});
    EXPECT_EQ(deleted.exit_code, 0) << deleted.err;
    EXPECT_EQ(lines_of(deleted.out),
              std::vector<std::string>{"backups deleted: 2, bytes: " +
                                       std::to_string(2 * std::string_view(kGood).size()) +
                                       ", not deleted: 0"});
    auto expected = before;
    for (const std::string& name :
         {"a.json.bak." + stamp, "b.json.bak." + stamp, ".run-kind." + stamp})
        EXPECT_EQ(expected.erase(name), 1u) << name;
    EXPECT_EQ(snapshot(shows), expected);
    const RunResult runs = run({"backups", utf8(shows)});
    ASSERT_EQ(lines_of(runs.out).size(), 1u) << runs.out;
    EXPECT_EQ(lines_of(runs.out)[0].substr(lines_of(runs.out)[0].rfind('\t')), "\trestore")
        << "the restore's backups stay";

    // Nothing left of that run: it says so and fails.
    const RunResult again = run({"backups", "--delete", stamp, utf8(shows)});
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_NE(again.err.find("no backup from " + stamp), std::string::npos) << again.err;
    EXPECT_EQ(snapshot(shows), expected);
    // Not a stamp: a usage error, nothing deleted.
    const RunResult wrong = run({"backups", "--delete", "a.json", utf8(shows)});
    EXPECT_EQ(wrong.exit_code, 2);
    EXPECT_EQ(snapshot(shows), expected);
}

// Undoing a restore without --stamp takes the restore's own backups only: a file the restore left
// alone keeps a later edit, although an older run's backup of it lies beside it.
TEST_F(ShowtoolTest, RestoreWithoutStampUndoesOnlyTheLastRestore) {
    write_bytes(shows / "a.json", kGood);
    write_bytes(shows / "b.json", kGood);
    ASSERT_EQ(propagate({utf8(shows / "b.json")}).exit_code, 0);
    ASSERT_EQ(propagate({utf8(shows / "a.json")}).exit_code, 0);
    const std::string a_after = read_bytes(shows / "a.json");
    const RunResult runs = run({"backups", utf8(shows)});
    ASSERT_EQ(lines_of(runs.out).size(), 2u) << runs.out;
    const std::string second =
        lines_of(runs.out).front().substr(0, lines_of(runs.out)[0].find('\t'));

    const RunResult restored = run({"restore", "--stamp", second, utf8(shows)});
    ASSERT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_EQ(lines_of(restored.out).back(), "restored 1, left alone 1, failed 0");
    EXPECT_EQ(read_bytes(shows / "a.json"), kGood);
    write_bytes(shows / "b.json", kNoCues);  // the user's edit after the restore
    const RunResult listed = run({"backups", utf8(shows)});
    ASSERT_EQ(lines_of(listed.out).size(), 3u) << listed.out;
    const std::string own =
        lines_of(listed.out).front().substr(0, lines_of(listed.out)[0].find('\t'));

    const RunResult undone = run({"restore", utf8(shows)});
    EXPECT_EQ(undone.exit_code, 0) << undone.err;
    const std::vector<std::string> out = lines_of(undone.out);
    ASSERT_EQ(out.size(), 4u) << undone.out;
    EXPECT_EQ(out[0], kNewestRun + own);
    EXPECT_TRUE(out[1].starts_with("Restored: a.json from a.json.bak." + own + " ")) << out[1];
    EXPECT_EQ(out[2], "No backup from " + own + ", left alone: b.json");
    EXPECT_EQ(out[3], "restored 1, left alone 1, failed 0");
    EXPECT_EQ(read_bytes(shows / "a.json"), a_after);
    EXPECT_EQ(read_bytes(shows / "b.json"), kNoCues);
}

// Run in the shows' folder with the files named as they stand there, without a folder part: the
// restore looks for their backups in that folder, puts back a file that is there and brings back
// one that is gone, and keeps what the first held beside it.
TEST_F(ShowtoolTest, RestoreTakesBareFileNamesInTheirFolder) {
    write_bytes(shows / "a.json", kGood);
    write_bytes(shows / "b.json", kGood);
    ASSERT_EQ(propagate({utf8(shows / "a.json"), utf8(shows / "b.json")}).exit_code, 0);
    const std::vector<std::string> backups = backup_names();
    ASSERT_EQ(backups.size(), 2u);
    const std::string stamp = backups[0].substr(std::string("a.json.bak.").size());
    fs::remove(shows / "b.json");
    const auto before = snapshot(shows);

    const RunResult check = run({"restore", "--dry-run", "a.json", "b.json"}, shows);
    EXPECT_EQ(check.exit_code, 0) << check.err;
    EXPECT_EQ(lines_of(check.out), (std::vector<std::string>{
                                       kNewestRun + stamp,
                                       "Would restore: a.json from a.json.bak." + stamp,
                                       "Would restore: b.json from b.json.bak." + stamp,
                                       "would restore 2, left alone 0, failed 0",
                                   }));
    EXPECT_EQ(snapshot(shows), before);

    const RunResult restored = run({"restore", "--stamp", stamp, "a.json", "b.json"}, shows);
    EXPECT_EQ(restored.exit_code, 0) << restored.err;
    const std::vector<std::string> out = lines_of(restored.out);
    ASSERT_EQ(out.size(), 3u) << restored.out;
    EXPECT_EQ(out[0].rfind("Restored: a.json from a.json.bak." + stamp +
                               " (its previous contents are kept in a.json.bak.",
                           0),
              0u)
        << out[0];
    EXPECT_EQ(out[1], "Restored: b.json from b.json.bak." + stamp + " (the file was missing)");
    EXPECT_EQ(out[2], "restored 2, left alone 0, failed 0");
    EXPECT_EQ(read_bytes(shows / "a.json"), kGood);
    EXPECT_EQ(read_bytes(shows / "b.json"), kGood);
    // The restore's own backup of a.json lies beside it.
    EXPECT_EQ(backup_names().size(), 3u);
}

// A folder that holds the source show stands for the other shows; named as a file, the source
// is a target like any other.
TEST_F(ShowtoolTest, AFolderHoldingTheSourceLeavesItOut) {
    write_bytes(shows / "master.json", kSource);
    write_bytes(shows / "tour.json", kGood);
    const std::vector<std::string> expected = {
        "Source show left out: master.json",
        "Modified: tour.json (cues: 2, at show.patternCue)",
        "written 1, skipped 0, failed 0, cues 2",
    };
    for (const bool dry_run : {true, false}) {
        SCOPED_TRACE(dry_run ? "dry run" : "run");
        std::vector<std::string> args = {
            "--source",   utf8(shows / "master.json"), "--cue", "2", "--from", "4", "--to", "1",
            "--no-backup"};
        if (dry_run)
            args.push_back("--dry-run");
        args.push_back(utf8(shows));
        args.insert(args.begin(), "propagate");
        const RunResult ran = run(args);
        EXPECT_EQ(ran.exit_code, 0) << ran.err;
        const std::vector<std::string> lines = lines_of(ran.out);
        ASSERT_EQ(lines.size(), 3u) << ran.out;
        EXPECT_EQ(lines[0], expected[0]);
        EXPECT_EQ(read_bytes(shows / "master.json"), kSource);
    }
    EXPECT_EQ(show_in(shows / "tour.json"), layout_of(kGoodAfter));

    // Named as a file as well, it is changed (its group 1 gets its own group 4).
    const RunResult named =
        run({"propagate", "--source", utf8(shows / "master.json"), "--cue", "2", "--from", "4",
             "--to", "1", "--no-backup", utf8(shows), utf8(shows / "master.json")});
    EXPECT_EQ(named.exit_code, 0) << named.err;
    EXPECT_EQ(lines_of(named.out).front(), "Modified: master.json (cues: 2, at show.patternCue)");
    EXPECT_NE(read_bytes(shows / "master.json"), kSource);
}

// A stamp that no backup of the targets carries is most likely mistyped: nothing is done, the
// exit status is 1, and the message names the newest stamps there are.
TEST_F(ShowtoolTest, RestoreByAStampThatMatchesNothingFails) {
    write_bytes(shows / "a.json", kGood);
    write_bytes(shows / "b.json", kGood);
    const std::vector<std::string> stamps = {"20261210-100000", "20261211-100000",
                                             "20261212-100000", "20261212-100000.2",
                                             "20261213-100000", "20261214-100000"};
    for (const std::string& stamp : stamps)
        write_bytes(shows / ("a.json.bak." + stamp), kNoCues);
    write_bytes(shows / "b.json.bak.20261209-100000", kNoCues);
    const auto before = snapshot(shows);

    for (const bool dry_run : {false, true}) {
        SCOPED_TRACE(dry_run ? "dry run" : "restore");
        std::vector<std::string> args = {"restore", "--stamp", "20261215-101500"};
        if (dry_run)
            args.push_back("--dry-run");
        args.push_back(utf8(shows));
        const RunResult ran = run(args);
        EXPECT_EQ(ran.exit_code, 1);
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(lines_of(ran.err),
                  std::vector<std::string>{
                      "showtool restore: no backup from 20261215-101500 among the targets' "
                      "backups; the newest there are from 20261214-100000, 20261213-100000, "
                      "20261212-100000.2, 20261212-100000, 20261211-100000"});
        EXPECT_EQ(snapshot(shows), before);
    }
    const RunResult none =
        run({"restore", "--stamp", "20261215-101500", utf8(root / "master.json")});
    EXPECT_EQ(none.exit_code, 1);
    EXPECT_NE(none.err.find("; they have none"), std::string::npos) << none.err;
}

// Two runs, the second over another show of the folder: a restore by the first run's stamp puts
// back the first run's shows and leaves the second run's change alone.
TEST_F(ShowtoolTest, RestoreByStampTakesBackOneRun) {
    for (const char* name : {"a.json", "b.json", "c.json"})
        write_bytes(shows / name, kGood);
    ASSERT_EQ(propagate({utf8(shows / "a.json"), utf8(shows / "b.json")}).exit_code, 0);
    const std::vector<std::string> first = backup_names();
    ASSERT_EQ(first.size(), 2u);
    const std::string stamp = first[0].substr(std::string("a.json.bak.").size());
    ASSERT_EQ(propagate({utf8(shows / "c.json")}).exit_code, 0);
    const std::string c_after = read_bytes(shows / "c.json");
    ASSERT_NE(c_after, kGood);

    const RunResult restored = run({"restore", "--stamp", stamp, utf8(shows)});
    EXPECT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_EQ(read_bytes(shows / "a.json"), kGood);
    EXPECT_EQ(read_bytes(shows / "b.json"), kGood);
    EXPECT_EQ(read_bytes(shows / "c.json"), c_after);
    EXPECT_EQ(lines_of(restored.out).back(), "restored 2, left alone 1, failed 0");
}

// A run that another program of ours is still making (this test holds its stamp, as that
// program would, while showtool runs): restore without --stamp passes it over for the run before
// and says so, or fails where there is no other run; --delete leaves its backups, each told.
TEST_F(ShowtoolTest, ARunStillBeingMadeIsNeitherRestoredNorDeleted) {
    struct Case {
        const char* what;
        bool older_run;  // a.json has a backup of an earlier run
        int exit_code;
        std::vector<std::string> out;
    };
    const std::string passed =
        " (passed over, still being made by another program: "
        "20261214-100000)";
    const Case cases[] = {
        {"the run before it is taken",
         true,
         0,
         {kNewestRun + "20261213-100000" + passed,
          "Would restore: a.json from a.json.bak.20261213-100000",
          "would restore 1, left alone 0, failed 0"}},
        {"no other run", false, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        const fs::path folder = place / "shows";
        fs::create_directories(folder);
        write_bytes(folder / "a.json", kGood);
        if (c.older_run)
            write_bytes(folder / "a.json.bak.20261213-100000", kNoCues);
        const showdoc::StampReservation other =
            showdoc::reserve_stamp({folder}, showdoc::BackupStamp{"20261214-100000", 1});
        ASSERT_TRUE(other.reserved());
        write_bytes(folder / "a.json.bak.20261214-100000", kSource);
        const auto before = snapshot(folder);

        const RunResult restored = run({"restore", "--dry-run", utf8(folder)});
        EXPECT_EQ(restored.exit_code, c.exit_code) << restored.err;
        EXPECT_EQ(lines_of(restored.out), c.out);
        if (c.exit_code != 0) {
            EXPECT_NE(restored.err.find("still being made by another program (20261214-100000)"),
                      std::string::npos)
                << restored.err;
        }

        const RunResult deleted = run({"backups", "--delete", "20261214-100000", utf8(folder)});
        EXPECT_EQ(deleted.exit_code, 1) << deleted.err;
        EXPECT_EQ(lines_of(deleted.out),
                  (std::vector<std::string>{"backups deleted: 0, bytes: 0, not deleted: 1"}));
        EXPECT_NE(deleted.err.find("a.json.bak.20261214-100000"), std::string::npos) << deleted.err;
        EXPECT_EQ(snapshot(folder), before);
    }
}

// Backups of shows that are gone are counted in one line; naming the show brings it back.
TEST_F(ShowtoolTest, RestoreCountsTheBackupsOfMissingShows) {
    write_bytes(shows / "a.json", kGood);
    write_bytes(shows / "a.json.bak.20261214-100000", kNoCues);
    write_bytes(shows / "gone.json.bak.20261214-100000", kGood);
    write_bytes(shows / "gone.json.bak.20261213-100000", kGood);
    write_bytes(shows / "notes.txt.bak.20261214-100000", "not a show's");

    // The folder's runs: its shows' backups, and those of missing shows counted apart; the
    // backup of a file that is no show is no part of a run.
    const RunResult runs = run({"backups", utf8(shows)});
    EXPECT_EQ(runs.exit_code, 0) << runs.err;
    // Their sizes are those of the shows' backups alone, the missing show's included.
    const std::string newest =
        std::to_string(std::string_view(kNoCues).size() + std::string_view(kGood).size());
    const std::string oldest = std::to_string(std::string_view(kGood).size());
    EXPECT_EQ(lines_of(runs.out),
              (std::vector<std::string>{"20261214-100000\t1\t" + newest + "\tunknown\t1 missing",
                                        "20261213-100000\t0\t" + oldest + "\tunknown\t1 missing"}));

    const RunResult listed = run({"restore", "--dry-run", utf8(shows)});
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(
        lines_of(listed.out),
        (std::vector<std::string>{
            kNewestRun + "20261214-100000", "Would restore: a.json from a.json.bak.20261214-100000",
            "backups left alone because their show is missing: 1 (name the file to bring it back)",
            "would restore 1, left alone 0, failed 0"}));
    const RunResult by_stamp =
        run({"restore", "--dry-run", "--stamp", "20261213-100000", utf8(shows)});
    EXPECT_EQ(by_stamp.exit_code, 0) << by_stamp.err;
    EXPECT_EQ(
        lines_of(by_stamp.out),
        (std::vector<std::string>{
            "No backup from 20261213-100000, left alone: a.json",
            "backups left alone because their show is missing: 1 (name the file to bring it back)",
            "would restore 0, left alone 1, failed 0"}));
    EXPECT_FALSE(fs::exists(shows / "gone.json"));

    const RunResult named = run({"restore", utf8(shows), utf8(shows / "gone.json")});
    EXPECT_EQ(named.exit_code, 0) << named.err;
    EXPECT_EQ(read_bytes(shows / "gone.json"), kGood);
    EXPECT_EQ(lines_of(named.out).back(), "restored 2, left alone 0, failed 0");
}

#if !defined(_WIN32)
// In a folder others can write to, links planted at a show's or a backup's name never make the
// restore read or write a file elsewhere.
struct PlantedCase {
    const char* name;
    // Plants in shows, with the victim's file at victim/notes.txt; returns the expected lines
    // before the summary.
    std::function<std::vector<std::string>(const fs::path& shows)> plant;
};

TEST_F(ShowtoolTest, RestoreFollowsNoPlantedLink) {
    const PlantedCase cases[] = {
        {"ShowLinkedOutOfTheFolder",
         [](const fs::path& folder) {
             fs::create_symlink("../victim/notes.txt", folder / "evil.json");
             write_bytes(folder / "evil.json.bak.29991231-235959", "planted");
             // The planted backup is a file: its run is the newest, and taken.
             return std::vector<std::string>{
                 kNewestRun + "29991231-235959",
                 "Left alone: evil.json is a link to a file outside its folder"};
         }},
        {"BackupLinkedToAPrivateFile",
         [](const fs::path& folder) {
             write_bytes(folder / "evil.json", kGood);
             fs::create_symlink("../victim/notes.txt", folder / "evil.json.bak.29991231-235959");
             // A backup that is a link is no run to take.
             return std::vector<std::string>{
                 "Left alone: evil.json (its backup "
                 "evil.json.bak.29991231-235959 is a symbolic link, not a file)"};
         }},
    };
    for (const PlantedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir place;
        const fs::path folder = place / "shared";
        fs::create_directories(folder);
        fs::create_directories(place / "victim");
        write_bytes(place / "victim" / "notes.txt", "private notes");
        const std::vector<std::string> lines = c.plant(folder);
        const auto before = snapshot(folder);

        for (const bool dry_run : {true, false}) {
            std::vector<std::string> args = {"restore"};
            if (dry_run)
                args.push_back("--dry-run");
            args.push_back(utf8(folder));
            const RunResult ran = run(args);
            EXPECT_EQ(ran.exit_code, 0) << ran.err;
            std::vector<std::string> expected = lines;
            expected.push_back(std::string(dry_run ? "would restore" : "restored") +
                               " 0, left alone 1, failed 0");
            EXPECT_EQ(lines_of(ran.out), expected);
        }
        EXPECT_EQ(read_bytes(place / "victim" / "notes.txt"), "private notes");
        EXPECT_EQ(snapshot(folder), before);
    }
}
#endif

class SpliceTest : public ShowtoolTest {
  protected:
    SpliceTest() {
        write_bytes(root / "source.json", R"({"show": {"name": "S", "patternCue": [
  {"name": "s0", "uuid": "u0"}, {"name": "s1"}, {"name": "s2", "uuid": "u2"}]}})");
        write_bytes(target, kTarget);
    }

    RunResult splice(std::vector<std::string> more) const {
        std::vector<std::string> args = {"splice",     "--source", utf8(root / "source.json"),
                                         "--cues",     "2,0",      "--target",
                                         utf8(target), "--name",   "  Tour 2  ",
                                         "--id",       "T2"};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }

    static constexpr const char* kTarget =
        R"({"show": {"name": "T", "id": "t-1", "patternCue": [{"name": "t0"}]}})";
    static constexpr const char* kSpliced =
        R"({"show": {"name": "Tour 2", "id": "T2", "patternCue": [{"name": "t0"},
  {"name": "s0", "uuid": "u0"}, {"name": "s2", "uuid": "u2"}]}})";
    const fs::path target = shows / "target.json";
};

TEST_F(SpliceTest, AppendsTheCuesToTheTargetAndBacksItUp) {
    const RunResult ran = splice({});
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_EQ(show_in(target), layout_of(kSpliced));
    const std::vector<std::string> backups = backup_names();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(read_bytes(shows / backups[0]), kTarget);
    const std::vector<std::string> out = lines_of(ran.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), "Cues to copy: [0, 2]");
    EXPECT_EQ(out.back(), "Done – cues copied: 2");
}

// A cue is ticked or not: one named twice is copied once, as the window can tick it only once,
// and is no copy of itself whose uuid the target already holds.
TEST_F(SpliceTest, ACueNamedTwiceIsCopiedOnce) {
    struct Case {
        const char* cues;
        const char* ticked;   // the log's line
        const char* spliced;  // the target's cue list afterwards
        const char* copied;   // the last line
    };
    const Case cases[] = {
        {"2,2", "Cues to copy: [2]", R"([{"name": "t0"}, {"name": "s2", "uuid": "u2"}])",
         "Done – cues copied: 1"},
        {"2,0,2,0", "Cues to copy: [0, 2]",
         R"([{"name": "t0"}, {"name": "s0", "uuid": "u0"}, {"name": "s2", "uuid": "u2"}])",
         "Done – cues copied: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cues);
        write_bytes(target, kTarget);
        const RunResult ran = run({"splice", "--source", utf8(root / "source.json"), "--cues",
                                   c.cues, "--target", utf8(target), "--no-backup"});
        EXPECT_EQ(ran.exit_code, 0) << ran.err;
        EXPECT_EQ(show_in(target),
                  layout_of(std::string(R"({"show": {"name": "T", "id": "t-1", "patternCue": )") +
                            c.spliced + "}}"));
        EXPECT_EQ(lines_of(ran.out), (std::vector<std::string>{
                                         c.ticked,
                                         "Target show name left unchanged.",
                                         "Target show ID left unchanged.",
                                         "Target show description left unchanged.",
                                         c.copied,
                                     }));
    }
}

TEST_F(SpliceTest, WritesToAnOutputAndReplacesAnotherFileOnlyWhenForced) {
    const fs::path output = shows / "out.json";
    const RunResult fresh = splice({"--output", utf8(output), "--no-backup"});
    EXPECT_EQ(fresh.exit_code, 0) << fresh.err;
    EXPECT_EQ(show_in(output), layout_of(kSpliced));
    EXPECT_EQ(read_bytes(target), kTarget);
    EXPECT_TRUE(backup_names().empty());

    // out.json now exists and isn't the target: refused without --force, nothing changes.
    write_bytes(output, "keep me");
    const auto before = snapshot(shows);
    const RunResult refused = splice({"--output", utf8(output)});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(snapshot(shows), before);

    const RunResult forced = splice({"--output", utf8(output), "--force"});
    EXPECT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_EQ(show_in(output), layout_of(kSpliced));
    EXPECT_EQ(read_bytes(target), kTarget);
    // The file replaced is the one backed up.
    const std::vector<std::string> backups = backup_names();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].rfind("out.json.bak.", 0), 0u) << backups[0];
    EXPECT_EQ(read_bytes(shows / backups[0]), "keep me");
}

// A file that holds no show is refused with the window's own words for it, as the English
// language file has them: a source as an unusable source (2), a target as a failure (1).
TEST_F(SpliceTest, AFileWithoutAShowIsNamedAsTheWindowNamesIt) {
    struct Case {
        const char* name;
        const char* option;
        const char* content;
        int exit_code;
        const char* message;
    };
    const Case cases[] = {
        {"source", "--source", R"({"show": []})", 2,
         "The source file is not a valid show file: the \u201cshow\u201d object is missing."},
        {"target", "--target", R"({"show": {"patternCue": {"a": 1}}})", 1,
         "The target file is not a valid show file: the \u201cshow\u201d object is missing, or "
         "its \u201cpatternCue\u201d is not a list of cues."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = shows / "not-a-show.json";
        orvtest::write_bytes(file, c.content);
        const auto before = snapshot(shows);
        std::vector<std::string> args = {"splice",    "--source", utf8(root / "source.json"),
                                         "--cues",    "0",        "--target",
                                         utf8(target)};
        const auto at = std::find(args.begin(), args.end(), std::string(c.option));
        ASSERT_NE(at, args.end());
        *(at + 1) = utf8(file);
        const RunResult ran = run(args);
        EXPECT_EQ(ran.exit_code, c.exit_code);
        EXPECT_EQ(lines_of(ran.err),
                  std::vector<std::string>{"showtool splice: " + utf8(file) + ": " + c.message});
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(snapshot(shows), before);
    }
}

TEST_F(ShowtoolTest, CuesNamesEachFilesCueList) {
    write_bytes(shows / "good.json", kGood);
    write_bytes(shows / "nocues.json", kNoCues);
    write_bytes(shows / "bad.json", kInvalid);
    const fs::path good = shows / "good.json";
    const fs::path nocues = shows / "nocues.json";
    const fs::path bad = shows / "bad.json";
    const RunResult ran = run({"cues", utf8(good), utf8(bad), utf8(nocues)});
    EXPECT_EQ(ran.exit_code, 1);
    EXPECT_EQ(lines_of(ran.out), (std::vector<std::string>{utf8(good) + "\tshow.patternCue\t2",
                                                           utf8(nocues) + "\t-\t0"}));
    EXPECT_EQ(lines_of(ran.err), std::vector<std::string>{utf8(bad) + ": " + reader_error(bad)});
}

TEST_F(ShowtoolTest, FormatRewritesAShowFile) {
    const fs::path out = shows / "Überraschung.json";
    const RunResult ran = run({"format", utf8(root / "master.json"), utf8(out)});
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_EQ(show_in(out), layout_of(kSource));
    const RunResult missing = run({"format", utf8(shows / "missing.json"), utf8(out)});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("missing.json"), std::string::npos) << missing.err;
}

// Usage errors and unusable sources: exit status 2, a message on standard error, nothing on
// standard output and nothing written.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;  // "{master}" stands for the source show, "{shows}" the folder
    const char* message;            // part of what standard error says
};

TEST_F(ShowtoolTest, UsageErrorsExitWith2AndWriteNothing) {
    write_bytes(shows / "good.json", kGood);
    const UsageCase cases[] = {
        {"NoSubcommand", {}, "no subcommand"},
        {"UnknownSubcommand", {"frobnicate"}, "unknown subcommand"},
        {"UnknownOption", {"propagate", "--colour", "red"}, "unknown option --colour"},
        {"MissingSource",
         {"propagate", "--cue", "1", "--from", "1", "--to", "2", "{shows}"},
         "--source is required"},
        {"CueZero",
         {"propagate", "--source", "{master}", "--cue", "0", "--from", "1", "--to", "2", "{shows}"},
         "--cue"},
        {"GroupFive",
         {"propagate", "--source", "{master}", "--cue", "1", "--from", "5", "--to", "2", "{shows}"},
         "--from and --to"},
        {"ValueMissing", {"propagate", "--source"}, "--source needs a value"},
        {"OptionTwice",
         {"propagate", "--source", "{master}", "--source", "{master}"},
         "--source is given twice"},
        {"SourceMissing",
         {"propagate", "--source", "{shows}/missing.json", "--cue", "1", "--from", "1", "--to", "2",
          "{shows}"},
         "missing.json"},
        {"SourceCueMissing",
         {"propagate", "--source", "{master}", "--cue", "3", "--from", "1", "--to", "2", "{shows}"},
         "there is no cue 3"},
        {"SourceBlockMissing",
         {"propagate", "--source", "{master}", "--cue", "2", "--from", "1", "--to", "2", "{shows}"},
         "no block in group 1"},
        {"SpliceIndices",
         {"splice", "--source", "{master}", "--cues", "1,x", "--target", "{shows}/good.json"},
         "--cues"},
        {"SpliceIndexOutOfRange",
         {"splice", "--source", "{master}", "--cues", "5", "--target", "{shows}/good.json"},
         "there is no cue 5"},
        {"RestoreStamp", {"restore", "--stamp", "yesterday", "{shows}"}, "--stamp"},
        {"FormatOneFile", {"format", "{master}"}, "expected IN and OUT"},
        {"BackupsNoFolder", {"backups"}, "expected one FOLDER"},
    };
    const auto before = snapshot(shows);
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args;
        for (std::string arg : c.args) {
            for (const auto& [field, value] :
                 {std::pair<std::string, std::string>{"{master}", utf8(root / "master.json")},
                  {"{shows}", utf8(shows)}}) {
                if (const auto at = arg.find(field); at != std::string::npos)
                    arg.replace(at, field.size(), value);
            }
            args.push_back(arg);
        }
        const RunResult ran = run(args);
        EXPECT_EQ(ran.exit_code, 2);
        EXPECT_NE(ran.err.find(c.message), std::string::npos) << ran.err;
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(snapshot(shows), before);
    }
}

// Names, IDs, descriptions and paths given as text must be UTF-8 once the system has passed them
// on (on Windows: wide text without a lone surrogate). Anything else is a usage error that names
// the option (or the argument), shown escaped: exit status 2, and nothing is written.
TEST_F(SpliceTest, TextThatIsNotUtf8IsAUsageError) {
#ifdef _WIN32
    const fs::path bad[] = {fs::path(std::wstring(L"bad") + wchar_t(0xD800)),
                            fs::path(wchar_t(0xDC00) + std::wstring(L"x.json"))};
    const char* shown[] = {"bad\\xed\\xa0\\x80", "\\xed\\xb0\\x80x.json"};
#else
    const fs::path bad[] = {fs::path("bad\xff"), fs::path("\xc3(x.json"), fs::path("\xed\xa0\x80"),
                            fs::path("\xc0\xaf.json")};
    const char* shown[] = {"bad\\xff", "\\xc3(x.json", "\\xed\\xa0\\x80", "\\xc0\\xaf.json"};
#endif
    const fs::path source = root / "source.json";
    struct Case {
        const char* name;
        // An empty path stands for the text that isn't UTF-8; it follows one that ends in '='.
        std::vector<fs::path> args;
        const char* names;  // what the message names
    };
    const std::vector<fs::path> splice = {"splice", "--source", source, "--cues",
                                          "0",      "--target", target};
    const auto with = [](std::vector<fs::path> args, std::vector<fs::path> more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const Case cases[] = {
        {"name", with(splice, {"--name", {}}), "--name"},
        {"ID", with(splice, {"--id", {}}), "--id"},
        {"description", with(splice, {"--description="}), "--description"},
        {"output", with(splice, {"--output", {}}), "--output"},
        {"target", {"splice", "--source", source, "--cues", "0", "--target", {}}, "--target"},
        {"source",
         {"propagate", "--source", {}, "--cue", "1", "--from", "1", "--to", "2", shows},
         "--source"},
        {"propagate's target",
         {"propagate", "--source", source, "--cue", "1", "--from", "1", "--to", "2", {}},
         "argument"},
        {"cues", {"cues", {}}, "argument"},
        {"format", {"format", {}, root / "out.json"}, "argument"},
        {"restore", {"restore", "--stamp", {}, shows}, "--stamp"},
    };
    const auto before = snapshot(shows);
    std::size_t next = 0;
    for (const Case& c : cases) {
        const std::size_t which = next++ % std::size(bad);
        SCOPED_TRACE(std::string(c.name) + " with " + shown[which]);
        std::vector<fs::path> args;
        for (fs::path arg : c.args) {
            if (arg.empty())
                arg = bad[which];
            else if (arg.native().back() == '=')
                arg += bad[which];  // --option=VALUE
            args.push_back(arg);
        }
        const RunResult ran = orvtest::run_program(showtool(), args, scratch);
        ASSERT_TRUE(ran.started);
        EXPECT_EQ(ran.exit_code, 2);
        EXPECT_NE(ran.err.find(c.names), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find("not valid UTF-8"), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find(shown[which]), std::string::npos) << ran.err;
        EXPECT_TRUE(showdoc::is_valid_utf8(ran.err)) << ran.err;
        EXPECT_EQ(ran.out, "");
        EXPECT_EQ(snapshot(shows), before);
        EXPECT_FALSE(fs::exists(root / "out.json"));
    }
}

#ifndef _WIN32
// A folder that can't be listed is no empty folder: each command that takes folders names it with
// the system's reason and ends with exit status 1; the files it could reach are still handled.
// Run as an unprivileged user, for whom a folder without read permission can't be listed.
TEST_F(ShowtoolTest, AFolderThatCantBeListedIsAFailure) {
    const fs::path locked = root / "locked";
    fs::create_directory(locked);
    write_bytes(locked / "hidden.json", kGood);
    fs::permissions(locked, fs::perms::owner_write | fs::perms::owner_exec);
    write_bytes(shows / "good.json", kGood);
    const std::string master = utf8(root / "master.json");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> out;  // the lines of the files reached
    };
    const Case cases[] = {
        {"cues",
         {"cues", utf8(locked), utf8(shows / "good.json")},
         {utf8(shows / "good.json") + "\tshow.patternCue\t2"}},
        {"propagate (dry run)",
         {"propagate", "--source", master, "--cue", "2", "--from", "4", "--to", "1", "--dry-run",
          utf8(locked)},
         {"would write 0, skipped 0, failed 0, cues 0"}},
        {"restore", {"restore", utf8(locked)}, {"restored 0, left alone 0, failed 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<fs::path> args;
        for (const std::string& arg : c.args)
            args.push_back(showdoc::path_from_utf8(arg));
        const RunResult ran = orvtest::run_program_as_nobody(showtool(), args, scratch);
        if (!ran.started)
            GTEST_SKIP() << ran.why_not_started;
        EXPECT_EQ(ran.exit_code, 1) << ran.err;
        const std::string subcommand = c.args.front();
        EXPECT_NE(ran.err.find("showtool " + subcommand + ": cannot list '" + utf8(locked) + "': "),
                  std::string::npos)
            << ran.err;
        EXPECT_NE(ran.err.find(std::make_error_code(std::errc::permission_denied).message()),
                  std::string::npos)
            << ran.err;
        EXPECT_EQ(lines_of(ran.out), c.out);
    }
    fs::permissions(locked, fs::perms::owner_all);
}
#endif

#ifndef _WIN32
// Under a file size limit (ulimit -f) a write past it fails its file with "File too large", as
// any failed write: the program isn't ended, later files are done, the summary is printed, and
// no temporary file stays.
struct SizeLimitCase {
    const char* name;
    bool showdoc_format;            // showdoc-format rather than showtool
    std::vector<std::string> args;  // "{big}", "{shows}", "{master}", "{out}" stand for paths
    const char* said;               // part of what the program prints
};

TEST_F(ShowtoolTest, AWritePastTheSizeLimitFailsItsFileNotTheProgram) {
    constexpr rlim_t kLimit = 256 << 10;
    const std::string big =
        R"({"show": {"name": "big", "description": ")" + std::string(kLimit + 1, 'x') +
        R"(", "patternCue": [{"name": "a", "params": {"old": 1}}, {"name": "b"}]}})";
    const SizeLimitCase cases[] = {
        {"Propagate",
         false,
         {"propagate", "--source", "{master}", "--cue", "2", "--from", "4", "--to", "1", "{shows}"},
         "failed 2"},
        {"Format", false, {"format", "{big}", "{out}"}, "File too large"},
        {"ShowdocFormat", true, {"{big}", "{out}"}, "File too large"},
    };
    for (const SizeLimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(shows);
        fs::create_directory(shows);
        // Listed before and after the good one: the big one fails, the good one is done.
        write_bytes(shows / "a big.json", big);
        write_bytes(shows / "good.json", kGood);
        write_bytes(shows / "z big.json", big);
        std::vector<fs::path> args;
        for (const std::string& arg : c.args) {
            const std::string path = arg == "{big}"      ? utf8(shows / "a big.json")
                                     : arg == "{shows}"  ? utf8(shows)
                                     : arg == "{master}" ? utf8(root / "master.json")
                                     : arg == "{out}"    ? utf8(shows / "out.json")
                                                         : arg;
            args.push_back(showdoc::path_from_utf8(path));
        }
        const fs::path program = c.showdoc_format ? orvtest::own_executable().parent_path() /
                                                        showdoc::path_from_utf8(ORV_SHOWDOC_FORMAT)
                                                  : showtool();

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = kLimit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const RunResult ran = orvtest::run_program(program, args, scratch);
        setrlimit(RLIMIT_FSIZE, &saved);

        ASSERT_TRUE(ran.started);
        EXPECT_EQ(ran.exit_code, 1) << ran.out << ran.err;
        EXPECT_NE((ran.out + ran.err).find(c.said), std::string::npos) << ran.out << ran.err;
        for (const auto& [name, bytes] : snapshot(shows))
            EXPECT_EQ(name.find(".orvtmp-"), std::string::npos) << name;
        EXPECT_EQ(read_bytes(shows / "a big.json"), big);
        EXPECT_EQ(read_bytes(shows / "z big.json"), big);
        if (c.args.front() == "propagate")
            EXPECT_EQ(show_in(shows / "good.json"), layout_of(kGoodAfter));
        else
            EXPECT_FALSE(fs::exists(shows / "out.json"));
    }
}
#endif

TEST_F(ShowtoolTest, EverySubcommandExplainsItself) {
    for (const char* subcommand : {"format", "cues", "propagate", "splice", "restore", "backups"}) {
        SCOPED_TRACE(subcommand);
        const RunResult ran = run({subcommand, "--help"});
        EXPECT_EQ(ran.exit_code, 0);
        EXPECT_EQ(ran.out.rfind(std::string("Usage: showtool ") + subcommand, 0), 0u) << ran.out;
    }
    const RunResult ran = run({"--help"});
    EXPECT_EQ(ran.exit_code, 0);
    for (const char* subcommand : {"format", "cues", "propagate", "splice", "restore", "backups"})
        EXPECT_NE(ran.out.find(std::string("  ") + subcommand), std::string::npos) << subcommand;
}

// As the windows answer --version: the name and the version on one line, exit status 0.
TEST_F(ShowtoolTest, TellsItsVersion) {
    for (const char* option : {"--version", "-v"}) {
        SCOPED_TRACE(option);
        const RunResult ran = run({option});
        EXPECT_EQ(ran.exit_code, 0);
        EXPECT_EQ(lines_of(ran.out), std::vector<std::string>{"showtool " ORV_VERSION});
        EXPECT_EQ(ran.err, "");
    }
}

}  // namespace
