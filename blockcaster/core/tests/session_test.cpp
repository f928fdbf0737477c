// One propagation without a window: the source and its chosen cue, the target folder with the
// source marked among its files, a run made of the form, and the folder's runs of backups.
#include "blockcaster/core/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "blockcaster/core/cuelist.h"
#include "blockcaster/core/run_text.h"
#include "blockcaster/core/undo.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/restore.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;
using orvtest::write_bytes;

// The two cues hold blocks in different groups: the first only under "params" (group 1), the
// second only under "quaternaryParams" (group 4). A test can therefore make a block present or
// missing by changing just the cue or just the group.
constexpr const char* kSource = R"({"show": {"patternCue": [{"name": "A", "params": {"dim": 1}},)"
                                R"( {"name": "B", "quaternaryParams": {"x": 2}}]}})";

// Each test gets a new folder and a new session with nothing loaded. The source lies beside
// "shows", not in it, so opening "shows" lists a.json and b.json with no source among them until a
// test puts one there.
class SessionTest : public ::testing::Test {
  protected:
    SessionTest() {
        fs::create_directories(dir / "shows");
        write_bytes(dir / "source.json", kSource);
        write_bytes(dir / "shows" / "a.json", R"({"cues": [{"params": 1}]})");
        write_bytes(dir / "shows" / "b.json", R"({"cues": []})");
    }

    // Puts each row's file name and its source mark into one text, so that a single comparison
    // checks the listing, its order and the marks. Only the last part of the path is kept, so a
    // test that cares about the folder has to check it separately.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const TargetRow& row : session.files())
            out.push_back(showdoc::path_to_utf8(row.file.filename()) +
                          (row.is_source ? " (source)" : ""));
        return out;
    }

    // Declared before the session, so it is destroyed after it and the files outlast the session
    // that reads them.
    orvtest::TempDir dir;
    PropagationSession session;
};

// A load must succeed in full before it replaces anything: the path, the cue list and the chosen
// cue all stay as they were when it fails.
TEST_F(SessionTest, AFailedLoadKeepsTheSourceLoadedBefore) {
    // With no source the path and the list are null pointers, but the cue list's path is an empty
    // text, so callers must test the pointers before using them.
    EXPECT_EQ(session.source_path(), nullptr);
    EXPECT_EQ(session.source_cues(), nullptr);
    EXPECT_EQ(session.source_cues_path(), "");
    ASSERT_TRUE(session.load_source(dir / "source.json"));
    ASSERT_NE(session.source_cues(), nullptr);
    EXPECT_EQ(session.source_cues()->size(), 2u);
    EXPECT_EQ(session.source_cues_path(), "show.patternCue");
    // A successful load chooses the first cue by itself, counted from 0.
    EXPECT_EQ(session.chosen_cue(), std::optional<std::size_t>(0));
    // Moves off the cue a load chooses by default; otherwise a failed load that reset the choice
    // to 0 would go unnoticed below.
    session.choose_cue(1);

    write_bytes(dir / "broken.json", "{");
    write_bytes(dir / "plain.json", R"({"name": "no cues"})");
    // Four different failures: text that isn't JSON, valid JSON with no cue list, a path with no
    // file, and a folder in place of a file.
    for (const char* name : {"broken.json", "plain.json", "missing.json", "shows"}) {
        SCOPED_TRACE(name);
        const showdoc::Status loaded = session.load_source(dir / name);
        ASSERT_FALSE(loaded);
        EXPECT_FALSE(loaded.error().empty());
        // An assertion rather than an expectation, because the next lines dereference what the
        // session returns.
        ASSERT_NE(session.source_path(), nullptr);
        EXPECT_EQ(*session.source_path(), dir / "source.json");
        EXPECT_EQ(session.source_cues()->size(), 2u);
        EXPECT_EQ(session.chosen_cue(), std::optional<std::size_t>(1));
    }
    EXPECT_TRUE(no_cue_list(session.load_source(dir / "plain.json").failure()));
}

TEST_F(SessionTest, AFolderThatCantBeUsedLeavesTheOneChosenBefore) {
    EXPECT_EQ(session.folder(), nullptr);
    ASSERT_TRUE(session.open_folder(dir / "shows").ok());
    EXPECT_EQ(names(), (std::vector<std::string>{"a.json", "b.json"}));

    // A file, a path with nothing there and an empty path give the same problem, and none of them
    // disturbs the folder or the rows checked afterwards.
    EXPECT_EQ(session.open_folder(dir / "source.json").problem, FolderProblem::NotAFolder);
    EXPECT_EQ(session.open_folder(dir / "gone").problem, FolderProblem::NotAFolder);
    EXPECT_EQ(session.open_folder(fs::path()).problem, FolderProblem::NotAFolder);
    ASSERT_NE(session.folder(), nullptr);
    EXPECT_EQ(*session.folder(), dir / "shows");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.json", "b.json"}));

    // Forgetting the folder also empties its rows, so no row is left that belongs to no folder.
    session.forget_folder();
    EXPECT_EQ(session.folder(), nullptr);
    EXPECT_TRUE(session.files().empty());
}

TEST_F(SessionTest, TheSourceIsMarkedAmongTheFolderFilesByAnyOfItsNames) {
    // The copy goes into the subfolder. Opening the parent then lists source.json alone, which
    // shows that the listing doesn't go down into "shows".
    fs::copy_file(dir / "source.json", dir / "shows" / "copy.json");
    ASSERT_TRUE(session.open_folder(dir.path()).ok());
    EXPECT_EQ(names(), (std::vector<std::string>{"source.json"}));
    // The same file spelled with a detour through "..": the mark can't come from comparing path
    // texts. The folder isn't opened again either, so loading a source must update the marks of
    // rows already listed.
    ASSERT_TRUE(session.load_source(dir / "shows" / ".." / "source.json"));
    EXPECT_EQ(names(), (std::vector<std::string>{"source.json (source)"}));

    // A copy with the same bytes is another file; a hard link is the source itself.
    std::error_code ec;
    // Not every file system can make hard links. The error code form doesn't throw, and the
    // expectations below include hard.json only when the link was made.
    fs::create_hard_link(dir / "source.json", dir / "shows" / "hard.json", ec);
    ASSERT_TRUE(session.open_folder(dir / "shows").ok());
    std::vector<std::string> expected = {"a.json", "b.json", "copy.json"};
    if (!ec)
        expected.push_back("hard.json (source)");
    EXPECT_EQ(names(), expected);
    // The marks follow a new source.
    ASSERT_TRUE(session.load_source(dir / "shows" / "copy.json"));
    // The mark moves: copy.json is now the source, and hard.json loses its mark because it is a
    // link to the former one.
    expected[2] = "copy.json (source)";
    if (!ec)
        expected[3] = "hard.json";
    EXPECT_EQ(names(), expected);
}

TEST_F(SessionTest, ARunIsMadeOfTheFormOnlyWhenNothingIsMissing) {
    RunForm form;
    // Two real rows in reverse order, then two outside the two-row list. The run must keep the
    // order 1, 0 and drop 7 and -1 without failing.
    form.ticked = {1, 0, 7, -1};
    form.source_group = 4;
    form.target_group = 1;
    // The same form is asked again after each step, so the answers show the order of the checks:
    // source, cue, folder, ticked files, block. prepare_run gives no run while one of them is
    // missing.
    EXPECT_EQ(session.run_missing(form), RunMissing::Source);
    EXPECT_FALSE(session.prepare_run(form));
    ASSERT_TRUE(session.load_source(dir / "source.json"));
    // The load has already chosen the first cue, so the choice must be taken away to reach the
    // missing cue.
    session.choose_cue(std::nullopt);
    EXPECT_EQ(session.run_missing(form), RunMissing::Cue);
    session.choose_cue(1);
    EXPECT_EQ(session.run_missing(form), RunMissing::Folder);
    ASSERT_TRUE(session.open_folder(dir / "shows").ok());
    // Row 7 isn't in the list, so a form that ticks only that row counts as having no ticked file.
    EXPECT_EQ(session.run_missing({{7}, 4, 1, true, false, 0}), RunMissing::TickedFiles);
    // Row 0 is a real file, but the chosen cue B has no "params", so group 1 offers no block.
    // Group 4 in the full form does.
    EXPECT_EQ(session.run_missing({{0}, 1, 1, true, false, 0}), RunMissing::SourceBlock);
    EXPECT_EQ(session.run_missing(form), RunMissing::None);

    form.make_backup = false;
    form.dry_run = true;
    form.workers = 3;
    const std::optional<PreparedRun> run = session.prepare_run(form);
    ASSERT_TRUE(run);
    // The ticked rows in the order given, those outside the list left out.
    EXPECT_EQ(run->request.files,
              (std::vector<fs::path>{dir / "shows" / "b.json", dir / "shows" / "a.json"}));
    // The key comes from the target group, 1, although the block is read from group 4; swapping
    // the two would write under the wrong key.
    EXPECT_EQ(run->request.target_key, group_key(1));
    EXPECT_FALSE(run->request.make_backup);
    EXPECT_TRUE(run->request.dry_run);
    EXPECT_EQ(run->request.workers, 3u);
    EXPECT_EQ(run->source_group, 4);
    EXPECT_EQ(run->target_group, 1);
    EXPECT_EQ(run->folder, dir / "shows");
    // The rows of those files, for their results in the list; where the block comes from.
    EXPECT_EQ(run->rows, (std::vector<int>{1, 0}));
    EXPECT_EQ(run->source, dir / "source.json");
    // The label is made from the cue and its index counted from 0, here 1 for cue B.
    EXPECT_EQ(run->cue_label, get_cue_label((*session.source_cues())[1], 1));
    // The text is taken before the source is replaced, so it can be compared with the block
    // afterwards. A block that only pointed into the old source would no longer be valid then.
    const std::string block = showdoc::pretty_json(run->block.root());
    EXPECT_NE(block.find("\"x\": 2"), std::string::npos) << block;
    // The block is a copy of its own: a new source leaves it as it was.
    ASSERT_TRUE(session.load_source(dir / "shows" / "a.json"));
    EXPECT_EQ(showdoc::pretty_json(run->block.root()), block);
}

TEST_F(SessionTest, TheFolderBackupRunsNewestFirst) {
    // Without a folder there is no result at all, while a folder without backups gives a result
    // with an empty list; callers can tell the two apart.
    EXPECT_FALSE(session.backup_runs());
    ASSERT_TRUE(session.open_folder(dir / "shows").ok());
    ASSERT_TRUE(session.backup_runs());
    EXPECT_TRUE(session.backup_runs()->runs.empty());
    // Backups are grouped by stamp, not by show: a.json and b.json share the first stamp and form
    // one run of two files, and the later backup of a.json forms a run of its own.
    write_bytes(dir / "shows" / "a.json.bak.20260314-150926", "{}");
    write_bytes(dir / "shows" / "b.json.bak.20260314-150926", "{}");
    write_bytes(dir / "shows" / "a.json.bak.20260315-090000", "{}");
    const showdoc::Result<FolderRuns> listed = session.backup_runs();
    ASSERT_TRUE(listed);
    // A reference into the listing, so the listing must stay alive while the runs are used.
    const std::vector<showdoc::BackupRun>& runs = listed->runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].stamp.text(), "20260315-090000");
    EXPECT_EQ(runs[0].files.size(), 1u);
    EXPECT_EQ(runs[1].stamp.text(), "20260314-150926");
    EXPECT_EQ(runs[1].files.size(), 2u);
    // Each run's summary stands beside it: its stamp, its backups and their size.
    ASSERT_EQ(listed->summaries.size(), 2u);
    EXPECT_EQ(listed->summaries[0].stamp, runs[0].stamp);
    EXPECT_EQ(listed->summaries[1].stamp, runs[1].stamp);
    EXPECT_EQ(listed->summaries[1].files, 2u);
    // Two backups of "{}", two bytes each, make 4.
    EXPECT_EQ(listed->summaries[1].bytes, 4u);
}

TEST(RunFiles, TheSourceIsATargetOnlyWhenNamedAsAFile) {
    orvtest::TempDir dir;
    write_bytes(dir / "source.json", "{}");
    write_bytes(dir / "a.json", "{}");
    // The second member is the folder a file was found through. It is empty for a file named
    // directly, and that difference decides whether the source may be a target.
    const std::vector<showdoc::TargetFile> through_folder = {{dir / "a.json", dir.path()},
                                                             {dir / "source.json", dir.path()}};
    std::vector<fs::path> left_out;
    // The source is recognised although its path is spelled with an extra ".", and it is handed
    // back in left_out rather than dropped silently.
    EXPECT_EQ(run_files(through_folder, dir / "." / "source.json", left_out),
              std::vector<fs::path>{dir / "a.json"});
    EXPECT_EQ(left_out, std::vector<fs::path>{dir / "source.json"});
    // Emptied so that the last check speaks of the second call alone.
    left_out.clear();
    const std::vector<showdoc::TargetFile> named = {{dir / "source.json", {}}};
    EXPECT_EQ(run_files(named, dir / "source.json", left_out),
              std::vector<fs::path>{dir / "source.json"});
    EXPECT_TRUE(left_out.empty());
}

TEST_F(SessionTest, TheCommandLineRunsOverItsOwnFiles) {
    ASSERT_TRUE(session.load_source(dir / "source.json"));
    const showdoc::Array& cues = *session.source_cues();
    // Cue numbers in these messages count from 1, unlike the session's index: with two cues, 3 is
    // the first number beyond the list.
    EXPECT_EQ(source_choice_problem(cues, "show.patternCue", 3, 4),
              "there is no cue 3; cues in its cue list (show.patternCue): 2");
    EXPECT_EQ(source_choice_problem(cues, "show.patternCue", 1, 4),
              "cue 1 has no block in group 4 (quaternaryParams)");
    // An empty text means that the choice can be used.
    EXPECT_EQ(source_choice_problem(cues, "show.patternCue", 2, 4), "");
    // Index 1 is the cue that the check above called 2.
    session.choose_cue(1);
    RunForm form;
    form.source_group = 4;
    form.target_group = 2;
    // Neither file comes from an opened folder, and elsewhere.json was never written. The run
    // takes the paths as given, in their order, without needing a ticked row or an existing file.
    const std::vector<fs::path> files = {dir / "shows" / "b.json", dir / "elsewhere.json"};
    const std::optional<PreparedRun> run = session.prepare_run(files, form);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->request.files, files);
    EXPECT_EQ(run->request.target_key, group_key(2));
    EXPECT_TRUE(run->folder.empty());
    EXPECT_TRUE(run->rows.empty());
    EXPECT_EQ(run->source, dir / "source.json");
    form.source_group = 1;  // cue 2 has no block there
    EXPECT_FALSE(session.prepare_run(files, form));
}

// A restore of a folder: the backups whose show is gone are counted, and put back only when the
// show is named itself.
TEST(RestoreTargets, BackupsOfShowsThatAreGoneAreCountedNotRestored) {
    orvtest::TempDir dir;
    write_bytes(dir / "a.json", "{}");
    write_bytes(dir / "a.json.bak.20260314-150926", "{\"a\": 1}");
    write_bytes(dir / "gone.json.bak.20260314-150926", "{}");
    write_bytes(dir / "gone.json.bak.20260315-090000", "{}");
    // A backup of a file that isn't a .json show. It must not add to the counts below, which stay
    // at the two backups of gone.json.
    write_bytes(dir / "notes.txt.bak.20260314-150926", "not a show");
    const std::vector<fs::path> targets = {dir.path()};
    const showdoc::ExpandedTargets expanded = showdoc::expand_targets(targets);
    struct Case {
        const char* name;
        std::optional<showdoc::BackupStamp> stamp;
        std::size_t missing;
    };
    // gone.json has one backup under each of two stamps: both count without a stamp, one counts
    // for 20260315-090000, and none for a stamp that no backup has.
    const Case cases[] = {
        {"every stamp", std::nullopt, 2},
        {"one stamp", showdoc::parse_backup_stamp("20260315-090000"), 1},
        {"a stamp none has", showdoc::parse_backup_stamp("20270101-000000"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const showdoc::RestoreRequest request =
            targets_restore_request(expanded.files, targets, c.stamp, true);
        // Only a.json is a target: the expansion lists neither the backups themselves nor the show
        // that is gone.
        ASSERT_EQ(request.files.size(), 1u);
        EXPECT_EQ(request.files[0].file, dir / "a.json");
        EXPECT_EQ(request.files[0].folder, dir.path());
        EXPECT_EQ(request.folders, targets);
        EXPECT_EQ(request.stamp, c.stamp);
        EXPECT_TRUE(request.dry_run);
        // A fixed time instead of the clock, later than each backup in the folder, so the test
        // gives the same result whenever it runs.
        const showdoc::Restore restore(request, showdoc::backup_stamp({2026, 12, 1, 8, 0, 0}));
        const MissingShows missing = missing_shows(restore, expanded.files);
        EXPECT_EQ(missing.backups, c.missing);
        // The set of stamps isn't narrowed by the requested one: both stamps are there even when
        // the count is 0, in ascending order with the oldest first.
        ASSERT_EQ(missing.stamps.size(), 2u);
        EXPECT_EQ(missing.stamps.begin()->text(), "20260314-150926");
    }
    // Named itself, the show that is gone is a file of the restore, not a missing one.
    std::vector<showdoc::TargetFile> named = expanded.files;
    // An empty folder marks the show as named directly, so its two backups no longer count as
    // missing.
    named.push_back({dir / "gone.json", {}});
    const showdoc::Restore restore(targets_restore_request(named, targets, std::nullopt, true),
                                   showdoc::backup_stamp({2026, 12, 1, 8, 0, 0}));
    EXPECT_EQ(missing_shows(restore, named).backups, 0u);
}

// The result of a Check or a run stays with its file's row until what it was found with changes:
// the source, its cue, the folder, or the window says so (a group, a new batch).
TEST_F(SessionTest, EachFilesResultStaysOnItsRowUntilTheStateChanges) {
    ASSERT_TRUE(session.load_source(dir / "source.json"));
    session.choose_cue(1);
    ASSERT_TRUE(session.open_folder(dir / "shows").ok());
    RunForm form;
    // Ticked in reverse, so that a file's index in the run differs from its row; a mix-up of the
    // two would show at once.
    form.ticked = {1, 0};
    const std::optional<PreparedRun> run = session.prepare_run(form);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->rows, (std::vector<int>{1, 0}));
    const auto outcome = [](std::size_t index, FileResult result) {
        FileOutcome made;
        made.index = index;
        made.result = result;
        return made;
    };
    // The run's first file is row 1, its second row 0; an index the run doesn't have is no row.
    EXPECT_EQ(session.keep_result(*run, outcome(0, FileResult::Changed)), std::optional<int>(1));
    EXPECT_EQ(session.keep_result(*run, outcome(1, FileResult::NoCueList)), std::optional<int>(0));
    // The run has two files, so index 2 is one past the end.
    EXPECT_EQ(session.keep_result(*run, outcome(2, FileResult::Changed)), std::nullopt);
    ASSERT_EQ(session.results().size(), 2u);
    EXPECT_EQ(session.results().at(1).result, FileResult::Changed);
    EXPECT_EQ(session.results().at(0).result, FileResult::NoCueList);
    // A later outcome of the same row takes its place.
    EXPECT_EQ(session.keep_result(*run, outcome(0, FileResult::WriteFailed)),
              std::optional<int>(1));
    EXPECT_EQ(session.results().at(1).result, FileResult::WriteFailed);

    // A run over files given instead of rows, and a row the list doesn't have, keep nothing.
    const std::optional<PreparedRun> given = session.prepare_run({dir / "shows" / "a.json"}, form);
    ASSERT_TRUE(given);
    EXPECT_EQ(session.keep_result(*given, outcome(0, FileResult::Changed)), std::nullopt);
    std::optional<PreparedRun> beyond = session.prepare_run(form);
    ASSERT_TRUE(beyond);
    // Set by hand, since prepare_run leaves rows outside the list out of a run. keep_result must
    // still check them: 5 is beyond the two rows and -1 is before them.
    beyond->rows = {5, -1};
    EXPECT_EQ(session.keep_result(*beyond, outcome(0, FileResult::Changed)), std::nullopt);
    EXPECT_EQ(session.keep_result(*beyond, outcome(1, FileResult::Changed)), std::nullopt);
    EXPECT_EQ(session.results().size(), 2u);

    // A folder opened while the run went on: its rows hold other files, which keep nothing of it.
    fs::create_directory(dir / "others");
    for (const char* name : {"x.json", "y.json", "z.json"})
        write_bytes(dir / "others" / name, "{}");
    ASSERT_TRUE(session.open_folder(dir / "others").ok());
    // The new folder must have rows 0 and 1 too, or the refusals below could come from the row
    // being out of range instead of from the file being a different one.
    ASSERT_GE(session.files().size(), run->rows.size());
    EXPECT_EQ(session.keep_result(*run, outcome(0, FileResult::Changed)), std::nullopt);
    EXPECT_EQ(session.keep_result(*run, outcome(1, FileResult::NoCueList)), std::nullopt);
    EXPECT_TRUE(session.results().empty());
    // Opening the first folder again makes the rows match the run's files, so the same old run can
    // keep its results once more.
    ASSERT_TRUE(session.open_folder(dir / "shows").ok());
    ASSERT_TRUE(session.keep_result(*run, outcome(0, FileResult::Changed)));
    ASSERT_TRUE(session.keep_result(*run, outcome(1, FileResult::NoCueList)));

    // What takes them away, and what doesn't.
    struct Change {
        const char* name;
        std::function<void()> change;
        bool keeps;
    };
    // The cases run in this order on one session. Loading the same source or opening the same
    // folder again still clears the results, while the two failed attempts leave them. An ASSERT
    // inside a lambda leaves only that lambda, not the test.
    const Change changes[] = {
        {"a failed load", [&] { (void)session.load_source(dir / "gone.json"); }, true},
        {"a folder that can't be used", [&] { (void)session.open_folder(dir / "source.json"); },
         true},
        {"clear_results", [&] { session.clear_results(); }, false},
        {"another cue", [&] { session.choose_cue(0); }, false},
        {"no cue", [&] { session.choose_cue(std::nullopt); }, false},
        {"a new source", [&] { ASSERT_TRUE(session.load_source(dir / "source.json")); }, false},
        {"the folder again", [&] { ASSERT_TRUE(session.open_folder(dir / "shows").ok()); }, false},
        {"no folder", [&] { session.forget_folder(); }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // Needed when a case follows one that dropped the folder, because a result can be kept
        // only for a listed row.
        if (session.folder() == nullptr) {
            ASSERT_TRUE(session.open_folder(dir / "shows").ok());
        }
        // Each case starts with a kept result, so an empty map afterwards is the work of that
        // change. The run was made with cue 2, yet it is accepted after the cue or the source has
        // changed: keep_result doesn't compare those.
        ASSERT_TRUE(session.keep_result(*run, outcome(0, FileResult::Changed)));
        c.change();
        EXPECT_EQ(session.results().empty(), !c.keeps);
    }
}

// What the window opens of its command line's paths.
TEST(StartPaths, OnePathIsTheFolderWhenItIsOneElseTheSource) {
    orvtest::TempDir dir;
    write_bytes(dir / "show.json", "{}");
    fs::create_directory(dir / "shows");
    const fs::path show = dir / "show.json";
    const fs::path folder = dir / "shows";
    struct Case {
        const char* name;
        std::vector<fs::path> paths;
        StartPaths opened;
    };
    // The expected pairs are the source, then the folder. A single path becomes the folder only if
    // a folder exists there; a file, a path with nothing there and an empty path all become the
    // source, so that loading them reports the failure.
    const Case cases[] = {
        {"none", {}, {}},
        {"a folder", {folder}, {std::nullopt, folder}},
        {"a show", {show}, {show, std::nullopt}},
        {"nothing there", {dir / "gone"}, {dir / "gone", std::nullopt}},
        // An empty argument fails as a source that can't be read.
        {"empty", {fs::path()}, {fs::path(), std::nullopt}},
        {"a show and a folder", {show, folder}, {show, folder}},
        // Two paths are the source and the folder, whatever they name: each fails on its own.
        {"a folder and a show", {folder, show}, {folder, show}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(start_paths(c.paths), c.opened);
    }
}

}  // namespace
}  // namespace blockcaster
