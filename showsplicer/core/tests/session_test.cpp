#include "showsplicer/core/session.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "step_hook_scope.h"
#include "temp_dir.h"
#include "testsupport/file_bytes.h"
#include "testsupport/run_program.h"

namespace showsplicer {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Tests tick cues by their index here: 0 is Intro, 1 is Strobe, 2 is Finale. The uuids matter too,
// because a save reports the copied ones that the target already holds.
constexpr const char* kSource = R"({"show": {"name": "Sommerfest", "ID": "SF-1", "patternCue": [
  {"name": "Intro", "uuid": "u-0", "duration": 12, "params": {"dim": 1.0}},
  {"name": "Strobe", "uuid": "u-1"},
  {"name": "Finale", "uuid": "u-2", "duration": 4.5}
]}})";

// Written by hand, not in the writer's layout: a backup must hold these bytes exactly.
constexpr const char* kTarget =
    "{\"version\": 3, \"show\": {\"name\": \"Winterball\", \"ID\": \"WB-1\",\r\n"
    "\t\"description\": \"Ballroom\", \"patternCue\": [{\"name\": \"Preset\", \"uuid\": "
    "\"t-0\"}]}}\n";

// This time and kStamp must agree: 2026-12-15 10:15:00 becomes "20261215-101500" in a backup's
// name. Change one without the other and the expected backup paths no longer match.
const showdoc::LocalTime kNow{2026, 12, 15, 10, 15, 0};
constexpr const char* kStamp = "20261215-101500";

// The names go into a set because a directory iterator gives no fixed order, so two listings can
// be compared directly. Only names in the folder itself are seen: a changed content or a file in a
// subfolder doesn't show here.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(showdoc::path_to_utf8(entry.path().filename()));
    }
    return names;
}

// A cue without a "name" member would make find's result unusable here, so the test data has to
// name its cues. The order is that of the document, which lets a test check where copies were
// added.
std::vector<std::string> cue_names(const showdoc::Value& document) {
    std::vector<std::string> names;
    for (const auto& cue : cues_of(document)) {
        names.emplace_back(cue.as_object().find("name")->as_string());
    }
    return names;
}

// The cue names of a show file as written.
std::vector<std::string> file_cue_names(const fs::path& path) {
    // A function that returns a value can't use ASSERT, so a failed read is recorded with EXPECT
    // and an empty list is returned. The caller's comparison then fails as well instead of reading
    // a missing document.
    const auto read = showdoc::read_json(path);
    EXPECT_TRUE(read.ok()) << read.error();
    return read.ok() ? cue_names(read->root()) : std::vector<std::string>{};
}

// Removes everything in folder, for the next case.
void clear(const fs::path& folder) {
    // The paths are collected before anything is removed, since it's unspecified whether a running
    // directory iterator notices entries that are deleted under it.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path());
    for (const fs::path& entry : entries)
        fs::remove_all(entry);
}

// Takes the write permission from owner, group and others together. Reading stays possible, so a
// test can still compare the file's bytes while it is blocked.
void make_read_only(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Gives back the owner's permission only, not those of group and others; that is enough for the
// test to write and delete its own file again.
void make_writable(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

class SplicerSession : public ::testing::Test {
  protected:
    // Loads kSource and the target text from files "source.json" and "target.json".
    void load_both(std::string_view target = kTarget) {
        source_ = dir_.write("source.json", kSource);
        target_ = dir_.write("target.json", target);
        ASSERT_TRUE(session_.load_source(source_).ok());
        ASSERT_TRUE(session_.load_target(target_).ok());
    }
    SaveRequest request(std::vector<std::size_t> ticked, const fs::path& output,
                        bool make_backup = true) const {
        return {std::move(ticked), {}, output, make_backup, {}};
    }
    // The request as the window and showtool make it once the questions were answered yes: it
    // replaces the output in the state the questions found it in.
    SaveRequest answered(std::vector<std::size_t> ticked, const fs::path& output,
                         bool make_backup = true) const {
        SaveRequest r = request(std::move(ticked), output, make_backup);
        r.expected = session_.save_questions(output, r.ticked).output_state;
        return r;
    }
    std::string memory() const { return showdoc::pretty_json(session_.target_document()); }

    // The order of these members matters: session_ is constructed with clock_, so the clock must
    // be declared before it. Destruction runs the other way round, which ends the session before
    // the clock and the folder.
    TempDir dir_;
    showdoc::FixedClock clock_{kNow};
    TransferSession session_{clock_};
    fs::path source_;
    fs::path target_;
};

TEST_F(SplicerSession, LoadsEachSideByItsOwnRules) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no such file
        LoadProblem as_source;
        LoadProblem as_target;
    };
    const Case cases[] = {
        {"show", R"({"show": {"patternCue": [{"name": "A"}]}})", LoadProblem::None,
         LoadProblem::None},
        {"no cue list", R"({"show": {"name": "A"}})", LoadProblem::None, LoadProblem::None},
        {"null cue list", R"({"show": {"patternCue": null}})", LoadProblem::None,
         LoadProblem::None},
        // Written back as an empty list, the target's cue list would lose its content.
        {"object cue list", R"({"show": {"patternCue": {"a": 1}}})", LoadProblem::None,
         LoadProblem::NotAShow},
        {"text cue list", R"({"show": {"patternCue": "cues"}})", LoadProblem::None,
         LoadProblem::NotAShow},
        {"number cue list", R"({"show": {"patternCue": 0}})", LoadProblem::None,
         LoadProblem::NotAShow},
        {"false cue list", R"({"show": {"patternCue": false}})", LoadProblem::None,
         LoadProblem::NotAShow},
        {"no show object", R"({"show": []})", LoadProblem::NotAShow, LoadProblem::NotAShow},
        {"not an object", R"([1, 2])", LoadProblem::NotAShow, LoadProblem::NotAShow},
        {"broken", R"({"show": )", LoadProblem::Unreadable, LoadProblem::Unreadable},
        {"missing", nullptr, LoadProblem::Unreadable, LoadProblem::Unreadable},
    };
    const fs::path good = dir_.write("good.json", R"({"show": {"patternCue": []}})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file =
            c.text != nullptr ? dir_.write("case.json", c.text) : dir_.path() / "missing.json";
        const std::string before = orvtest::read_bytes(file);
        ASSERT_TRUE(session_.load_source(good).ok());
        ASSERT_TRUE(session_.load_target(good).ok());

        const LoadOutcome source = session_.load_source(file);
        EXPECT_EQ(source.problem, c.as_source);
        EXPECT_EQ(session_.source_valid(), c.as_source == LoadProblem::None);
        EXPECT_EQ(session_.source_problem(), c.as_source);
        EXPECT_EQ(session_.both_valid(), c.as_source == LoadProblem::None);
        EXPECT_TRUE(session_.target_valid()) << "the other side is untouched";
        EXPECT_EQ(session_.target_path(), good);

        const LoadOutcome target = session_.load_target(file);
        EXPECT_EQ(target.problem, c.as_target);
        EXPECT_EQ(session_.target_valid(), c.as_target == LoadProblem::None);
        EXPECT_EQ(session_.target_path(), target.ok() ? file : fs::path());
        EXPECT_EQ(session_.source_valid(), c.as_source == LoadProblem::None);

        if (c.as_target == LoadProblem::Unreadable) {
            // The reader's own description.
            EXPECT_EQ(target.failure.description, showdoc::read_json(file).error());
            if (!showdoc::read_json(file).ok()) {
                EXPECT_EQ(target.failure.code, showdoc::read_json(file).failure().code);
            }
            EXPECT_FALSE(target.failure.description.empty());
        } else {
            EXPECT_EQ(target.failure.description, "");
        }
        if (!target.ok()) {
            // A refused target can't be saved over its file.
            const SaveOutcome saved = session_.save(request({0}, file));
            EXPECT_EQ(saved.result, SaveResult::NotLoaded);
            EXPECT_FALSE(saved.failure.description.empty());
        }
        EXPECT_EQ(orvtest::read_bytes(file), before) << "loading never writes";
    }
}

// Why the source holds no show, which the window's source lines tell: the problem of its last
// load, whatever the target's loads do; a source the window forgot counts as unreadable.
TEST_F(SplicerSession, RemembersWhyTheSourceHoldsNoShow) {
    EXPECT_EQ(session_.source_problem(), LoadProblem::None);
    EXPECT_FALSE(session_.both_valid());
    load_both();
    EXPECT_TRUE(session_.both_valid());

    EXPECT_EQ(session_.load(Side::Source, dir_.write("list.json", "[1]")).problem,
              LoadProblem::NotAShow);
    EXPECT_EQ(session_.source_problem(), LoadProblem::NotAShow);
    EXPECT_FALSE(session_.both_valid());
    ASSERT_TRUE(session_.load(Side::Target, target_).ok());
    EXPECT_EQ(session_.source_problem(), LoadProblem::NotAShow);

    ASSERT_TRUE(session_.load(Side::Source, source_).ok());
    EXPECT_EQ(session_.source_problem(), LoadProblem::None);
    EXPECT_EQ(session_.source_cues().size(), 3u);
    session_.forget(Side::Source);
    EXPECT_FALSE(session_.source_valid());
    EXPECT_TRUE(session_.source_cues().empty());
    EXPECT_EQ(session_.source_problem(), LoadProblem::Unreadable);
    EXPECT_TRUE(session_.target_valid()) << "the other side is untouched";

    // Told once: no problem any more until the next load, which tells its own.
    session_.forget_source_problem();
    EXPECT_EQ(session_.source_problem(), LoadProblem::None);
    EXPECT_FALSE(session_.source_valid());
    ASSERT_TRUE(session_.load(Side::Target, target_).ok());
    EXPECT_EQ(session_.source_problem(), LoadProblem::None);
    EXPECT_EQ(session_.load(Side::Source, dir_.write("list.json", "[1]")).problem,
              LoadProblem::NotAShow);
    EXPECT_EQ(session_.source_problem(), LoadProblem::NotAShow);
}

// A target the window forgot is as after a failed load: no show, no path, no entries, nothing to
// save or undo; the source is untouched.
TEST_F(SplicerSession, AForgottenTargetLeavesNothingOfIt) {
    load_both();
    ASSERT_TRUE(session_.save(answered({0}, target_)).saved());
    ASSERT_TRUE(session_.last_save().has_value());
    session_.forget(Side::Target);
    EXPECT_FALSE(session_.target_valid());
    EXPECT_FALSE(session_.both_valid());
    EXPECT_EQ(session_.target_path(), fs::path());
    EXPECT_EQ(session_.entry_texts().name, "");
    EXPECT_EQ(session_.entry_texts().id, "");
    EXPECT_FALSE(session_.last_save().has_value());
    EXPECT_EQ(session_.save(request({0}, target_)).result, SaveResult::NotLoaded);
    EXPECT_TRUE(session_.source_valid());
    EXPECT_EQ(session_.source_problem(), LoadProblem::None);
}

TEST_F(SplicerSession, SavesTheTransferWithoutAFinalLineEnd) {
    load_both();
    // Ticked as 2 then 0, yet the copies arrive as Intro then Finale: the source's order decides,
    // not the order of ticking.
    SaveRequest asked = request({2, 0}, target_);
    // The three texts are name, ID and description. The name is trimmed to "Neujahr", and the
    // empty ID sets nothing, so the outcome reports no ID.
    asked.entries = {" Neujahr ", "", "Großer Saal"};
    const SaveOutcome outcome = session_.save(asked);
    ASSERT_TRUE(outcome.saved()) << outcome.failure.description;
    EXPECT_EQ(outcome.transfer.copied, 2u);
    EXPECT_EQ(outcome.transfer.name, "Neujahr");
    EXPECT_FALSE(outcome.transfer.id.has_value());
    EXPECT_TRUE(outcome.transfer.description_set);

    // The file must equal the target in memory written with the platform's line ends. Comparing
    // raw bytes also catches a wrong line end that a JSON reader would accept.
    const std::string written = orvtest::read_bytes(target_);
    EXPECT_EQ(written,
              showdoc::to_json_text(session_.target_document(), showdoc::platform_line_end()));
    EXPECT_EQ(written.back(), '}');
    EXPECT_EQ(file_cue_names(target_), (std::vector<std::string>{"Preset", "Intro", "Finale"}));
    EXPECT_EQ(session_.target_show().find("name")->as_string(), "Neujahr");
    EXPECT_EQ(orvtest::read_bytes(source_), kSource) << "the source is never written";
}

TEST_F(SplicerSession, FailedWriteChangesNothingAndARetryAppendsOnce) {
    struct Case {
        const char* name;
        std::function<fs::path()> block;  // makes the write fail; returns the output
        std::function<void()> mend;       // removes the cause
    };
    const Case cases[] = {
        {"missing folder", [&] { return dir_.path() / "missing" / "out.json"; }, [] {}},
        {"parent is a file", [&] { return dir_.write("plain.txt", "x") / "out.json"; }, [] {}},
        {"read-only target",
         [&] {
             make_read_only(target_);
             return target_;
         },
         [&] { make_writable(target_); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_both();
        const std::string memory_before = memory();
        const fs::path blocked = c.block();
        const auto files_before = listing(dir_.path());

        const SaveOutcome failed = session_.save(request({0}, blocked));
        EXPECT_EQ(failed.result, SaveResult::WriteFailed);
        EXPECT_FALSE(failed.failure.description.empty());
        EXPECT_EQ(failed.transfer.copied, 1u);
        EXPECT_FALSE(failed.backup.has_value());
        EXPECT_EQ(memory(), memory_before);
        EXPECT_EQ(session_.target_path(), target_);
        EXPECT_EQ(orvtest::read_bytes(target_), kTarget);
        // No backup or temporary file is left for a write that couldn't happen.
        EXPECT_EQ(listing(dir_.path()), files_before);
        // The failure is the writer's own description of why it can't write there.
        const showdoc::Status writer =
            showdoc::write_json(blocked, showdoc::Document().root(), showdoc::FinalLineEnd::No);
        ASSERT_FALSE(writer.ok());
        EXPECT_EQ(failed.failure.description, writer.error());

        c.mend();
        const SaveOutcome retried = session_.save(answered({0}, target_));
        ASSERT_TRUE(retried.saved()) << retried.failure.description;
        EXPECT_EQ(retried.transfer.copied, 1u);
        EXPECT_EQ(file_cue_names(target_), (std::vector<std::string>{"Preset", "Intro"}));
        EXPECT_EQ(cue_names(session_.target_document()),
                  (std::vector<std::string>{"Preset", "Intro"}));
        fs::remove(dir_.path() / "plain.txt");
        fs::remove(showdoc::backup_path(target_, kStamp));
    }
}

TEST_F(SplicerSession, AsksBeforeReplacingAnotherFile) {
    load_both();
    fs::create_directory(dir_.path() / "sub");
    const fs::path other = dir_.write("other.json", R"({"show": {}})");
    struct Case {
        const char* name;
        fs::path output;
        bool replaces_other_file;
    };
    const std::vector<Case> cases = {
        {"the target", target_, false},
        {"the target spelled otherwise", dir_.path() / "sub" / ".." / "." / "target.json", false},
        {"another show", other, true},
        {"a new file", dir_.path() / "new.json", false},
        {"a folder", dir_.path() / "sub", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveQuestions asked = session_.save_questions(c.output, {});
        EXPECT_EQ(asked.replaces_other_file, c.replaces_other_file);
        EXPECT_FALSE(asked.target_changed_on_disk);
    }

    // Links to the target are the target, where the system lets the test make them.
    std::error_code ec;
    fs::create_hard_link(target_, dir_.path() / "hard.json", ec);
    if (!ec) {
        EXPECT_FALSE(session_.save_questions(dir_.path() / "hard.json", {}).replaces_other_file);
    }
    fs::create_symlink(target_, dir_.path() / "link.json", ec);
    if (!ec) {
        EXPECT_FALSE(session_.save_questions(dir_.path() / "link.json", {}).replaces_other_file);
    }

    // Answered yes: the other file is replaced after a backup of it, and is the target now.
    const SaveOutcome saved = session_.save(request({1}, other));
    ASSERT_TRUE(saved.saved()) << saved.failure.description;
    EXPECT_EQ(saved.backup, showdoc::backup_path(other, kStamp));
    EXPECT_EQ(orvtest::read_bytes(showdoc::backup_path(other, kStamp)), R"({"show": {}})");
    EXPECT_EQ(orvtest::read_bytes(target_), kTarget);
    EXPECT_EQ(session_.target_path(), other);
    EXPECT_FALSE(session_.save_questions(other, {}).replaces_other_file);
    EXPECT_TRUE(session_.save_questions(target_, {}).replaces_other_file);

    // Nothing to ask without a target.
    ASSERT_FALSE(session_.load_target(dir_.path() / "missing.json").ok());
    EXPECT_FALSE(session_.save_questions(other, {}).replaces_other_file);
}

TEST_F(SplicerSession, AsksWhenTheTargetChangedOnDisk) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        bool changed;
    };
    const Case cases[] = {
        {"untouched", [](const fs::path&) {}, false},
        {"only its time",
         [](const fs::path& file) {
             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
         },
         false},
        {"written again with the same bytes",
         [this](const fs::path&) { dir_.write("target.json", kTarget); }, false},
        {"one byte other, same size",
         [this](const fs::path&) {
             std::string text = kTarget;
             text[text.find("Ballroom")] = 'b';
             dir_.write("target.json", text);
         },
         true},
        {"longer",
         [this](const fs::path&) { dir_.write("target.json", kTarget + std::string(" ")); }, true},
        {"gone", [](const fs::path& file) { fs::remove(file); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_both();
        c.change(target_);
        const SaveQuestions asked = session_.save_questions(target_, {});
        EXPECT_EQ(asked.target_changed_on_disk, c.changed);
        EXPECT_FALSE(asked.replaces_other_file);

        // Answered yes: once saved, the file written is what the next save compares with.
        const SaveOutcome saved = session_.save(answered({0}, target_, false));
        ASSERT_TRUE(saved.saved()) << saved.failure.description;
        EXPECT_FALSE(session_.save_questions(target_, {}).target_changed_on_disk);
        ASSERT_TRUE(session_.save(request({1}, target_, false)).saved());
        EXPECT_FALSE(session_.save_questions(target_, {}).target_changed_on_disk);
        EXPECT_EQ(file_cue_names(target_), (std::vector<std::string>{"Preset", "Intro", "Strobe"}));
    }
}

TEST_F(SplicerSession, BackupHoldsTheReplacedBytes) {
    struct Case {
        const char* name;
        bool make_backup;
        const char* output;  // a file name in the folder
        std::optional<std::string> backup_bytes;
    };
    const Case cases[] = {
        {"on, the target", true, "target.json", std::string(kTarget)},
        {"off", false, "target.json", std::nullopt},
        {"on, a new file: nothing replaced", true, "new.json", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TransferSession session(clock_);
        ASSERT_TRUE(session.load_source(dir.write("source.json", kSource)).ok());
        ASSERT_TRUE(session.load_target(dir.write("target.json", kTarget)).ok());
        const fs::path output = dir.path() / c.output;

        const SaveOutcome saved = session.save(request({0}, output, c.make_backup));
        ASSERT_TRUE(saved.saved()) << saved.failure.description;
        std::set<std::string> expected = {"source.json", "target.json"};
        expected.insert(c.output);
        if (c.backup_bytes) {
            const fs::path backup = showdoc::backup_path(output, kStamp);
            EXPECT_EQ(saved.backup, backup);
            EXPECT_EQ(orvtest::read_bytes(backup), *c.backup_bytes);
            expected.insert(showdoc::path_to_utf8(backup.filename()));
            // Beside it the note that a save made it.
            expected.insert(".run-kind." + std::string(kStamp));
            EXPECT_EQ(showdoc::run_kind(dir.path(), {std::string(kStamp), 1}),
                      showdoc::RunKind::Save);
        } else {
            EXPECT_FALSE(saved.backup.has_value());
        }
        EXPECT_EQ(listing(dir.path()), expected);
        EXPECT_EQ(file_cue_names(output), (std::vector<std::string>{"Preset", "Intro"}));
    }
}

TEST_F(SplicerSession, BackupNeverReplacesAnExistingOne) {
    load_both();
    const fs::path first = showdoc::backup_path(target_, kStamp);
    // Occupies the name that the save would use first, so the backup has to move on to number 2.
    dir_.write(showdoc::path_to_utf8(first.filename()), "an earlier backup");

    const SaveOutcome saved = session_.save(request({0}, target_));
    ASSERT_TRUE(saved.saved()) << saved.failure.description;
    EXPECT_EQ(saved.backup, showdoc::backup_path(target_, kStamp, 2));
    EXPECT_EQ(orvtest::read_bytes(showdoc::backup_path(target_, kStamp, 2)), kTarget);
    EXPECT_EQ(orvtest::read_bytes(first), "an earlier backup");

    // A second save in the same second keeps the first save's file under the next number.
    const std::string after_first = orvtest::read_bytes(target_);
    ASSERT_TRUE(session_.save(request({1}, target_)).saved());
    EXPECT_EQ(orvtest::read_bytes(showdoc::backup_path(target_, kStamp, 3)), after_first);
}

// Saved after the user said yes to saving over a target changed on disk: the backup holds the
// bytes that were on disk then, not those loaded.
TEST_F(SplicerSession, TheBackupOfATargetChangedOnDiskHoldsWhatTheDiskHeld) {
    load_both();
    const std::string changed = R"({"show": {"name": "Von Hand geändert", "patternCue": []}})";
    orvtest::write_bytes(target_, changed);
    ASSERT_TRUE(session_.save_questions(target_, {}).target_changed_on_disk);
    const SaveOutcome saved = session_.save(answered({0}, target_));
    ASSERT_TRUE(saved.saved()) << saved.failure.description;
    ASSERT_TRUE(saved.backup.has_value());
    EXPECT_EQ(*saved.backup, showdoc::backup_path(target_, kStamp));
    EXPECT_EQ(orvtest::read_bytes(*saved.backup), changed);
}

TEST_F(SplicerSession, FailedBackupStopsTheSave) {
    // The longest name a target may have leaves no room for a backup's: the system refuses it.
    source_ = dir_.write("source.json", kSource);
    // The name has 239 + 5 = 244 characters, within the usual limit of 255. A backup adds ".bak."
    // and the 15 characters of the stamp, 20 in all, and 264 is too long.
    target_ = dir_.write(std::string(239, 's') + ".json", kTarget);
    ASSERT_TRUE(session_.load_source(source_).ok());
    ASSERT_TRUE(session_.load_target(target_).ok());
    const auto files_before = listing(dir_.path());
    const std::string memory_before = memory();

    const SaveOutcome failed = session_.save(request({0}, target_));
    EXPECT_EQ(failed.result, SaveResult::BackupFailed);
    // The same backup is tried directly to get the error text to compare with. It fails as well,
    // and the listing further down confirms that neither attempt left a file.
    EXPECT_EQ(failed.failure.description, showdoc::write_backup(target_, kStamp).error());
    EXPECT_FALSE(failed.backup.has_value());
    EXPECT_EQ(orvtest::read_bytes(target_), kTarget);
    EXPECT_EQ(memory(), memory_before);
    EXPECT_EQ(listing(dir_.path()), files_before);

    // Without a backup the save goes through, once.
    ASSERT_TRUE(session_.save(request({0}, target_, false)).saved());
    EXPECT_EQ(file_cue_names(target_), (std::vector<std::string>{"Preset", "Intro"}));
}

// Another program writes the target between its backup and its replace: what it wrote stays,
// the backup of the contents it replaced is removed, and the save fails with memory unchanged.
TEST_F(SplicerSession, LeavesATargetChangedMeanwhileAsTheOtherProgramLeftIt) {
    for (const bool make_backup : {true, false}) {
        SCOPED_TRACE(make_backup ? "backup on" : "backup off");
        load_both();
        const std::string memory_before = memory();
        const auto files_before = listing(dir_.path());
        // The hook runs inside the save, just before the target is replaced, and gets the output's
        // path. Adding one space stands for the other program's write and is easy to recognise in
        // the bytes afterwards.
        session_.set_before_replace([](const fs::path& output) {
            orvtest::write_bytes(output, orvtest::read_bytes(output) + " ");
        });

        const SaveOutcome failed = session_.save(request({0}, target_, make_backup));
        // Taken out straight after the save, so that no later save on this session runs it.
        session_.set_before_replace({});
        EXPECT_EQ(failed.result, SaveResult::WriteFailed);
        // A read-only file also ends in WriteFailed; this check tells the two causes apart.
        EXPECT_TRUE(showdoc::changed_meanwhile(failed.failure)) << failed.failure.description;
        EXPECT_FALSE(failed.backup.has_value());
        EXPECT_EQ(orvtest::read_bytes(target_), std::string(kTarget) + " ");
        EXPECT_EQ(memory(), memory_before);
        // Equal names before and after mean that the backup made in the first round is gone again
        // and no temporary file was left. The listing can't see content, which is why the target's
        // bytes are compared separately.
        EXPECT_EQ(listing(dir_.path()), files_before);
    }
}

// The target is read as the save finds it: opened once in its folder, its state taken from the
// open file before its bytes are read through it. Another program acts right after the open: the
// target is rewritten, or another file or a link out of the folder is put at its name. The save
// finds the change, leaves the target, and what is outside the folder, as that program left them,
// keeps no backup and leaves the session as it was.
struct TargetOpenedMeanwhileCase {
    const char* name;
    void (*change)(const fs::path& target, const fs::path& outside);
    bool link;  // the target is a link afterwards
};

const TargetOpenedMeanwhileCase kTargetOpenedMeanwhileCases[] = {
    {"Rewritten",
     [](const fs::path& target, const fs::path&) {
         orvtest::write_bytes(target, std::string(kTarget) + " ");
     },
     false},
#if !defined(_WIN32)
    // Windows keeps a file that is open for reading from being renamed or replaced.
    {"AnotherFilePutAtItsName",
     [](const fs::path& target, const fs::path&) {
         orvtest::write_bytes(target.parent_path() / "theirs.tmp", std::string(kTarget) + " ");
         fs::rename(target.parent_path() / "theirs.tmp", target);
     },
     false},
    {"ALinkOutOfTheFolderPutAtItsName",
     [](const fs::path& target, const fs::path& outside) {
         fs::remove(target);
         fs::create_symlink(outside, target);
     },
     true},
#endif
};

TEST_F(SplicerSession, ASaveFindsATargetChangedRightAfterItWasOpened) {
    for (const TargetOpenedMeanwhileCase& c : kTargetOpenedMeanwhileCases) {
        for (const bool make_backup : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (make_backup ? ", backup on" : ", backup off"));
            TempDir shows;
            const fs::path source = dir_.write("source.json", kSource);
            const fs::path outside = dir_.write("outside.json", kTarget);
            const fs::path target = shows.write("target.json", kTarget);
            TransferSession session{clock_};
            ASSERT_TRUE(session.load_source(source).ok());
            int opened = 0;
            std::set<std::string> files_then;
            {
                const showdoc::testing::StepHookScope hook(
                    [&](std::string_view step, const fs::path& at) {
                        if (step != "opened for a replace" || at != target || opened++ > 0)
                            return;
                        c.change(target, outside);
                        files_then = listing(shows.path());
                    });
                ASSERT_TRUE(session.load_target(target).ok());
            }
            EXPECT_EQ(opened, 1);
            const std::string theirs = orvtest::read_bytes(target);
            const std::string memory_before = showdoc::pretty_json(session.target_document());

            const SaveOutcome failed = session.save({{0}, {}, target, make_backup, {}});

            EXPECT_EQ(failed.result, SaveResult::WriteFailed);
            EXPECT_TRUE(showdoc::changed_meanwhile(failed.failure)) << failed.failure.description;
            EXPECT_FALSE(failed.backup.has_value());
            EXPECT_EQ(fs::is_symlink(fs::symlink_status(target)), c.link);
            EXPECT_EQ(orvtest::read_bytes(target), theirs);
            EXPECT_EQ(orvtest::read_bytes(outside), kTarget);
            EXPECT_EQ(listing(shows.path()), files_then);
            EXPECT_EQ(showdoc::pretty_json(session.target_document()), memory_before);
            clear(dir_.path());
        }
    }
}

// Two sessions (two windows, two showtool splice) that loaded one target: the one that saves
// second finds the first one's save and writes nothing, whether it saves at once or asked its
// questions first (before the other save, which they then can't have seen).
struct SecondSaveCase {
    const char* name;
    bool asks_first;  // the second session asks its questions before the first one saves
};

const SecondSaveCase kSecondSaveCases[] = {
    {"SavedWithoutQuestions", false},
    {"QuestionsAskedBeforeTheOtherSave", true},
};

TEST_F(SplicerSession, TheSecondOfTwoSavesOfOneTargetFindsTheFirst) {
    for (const SecondSaveCase& c : kSecondSaveCases) {
        SCOPED_TRACE(c.name);
        load_both();
        TransferSession second{clock_};
        ASSERT_TRUE(second.load_source(source_).ok());
        ASSERT_TRUE(second.load_target(target_).ok());
        SaveRequest second_request = request({1}, target_);
        if (c.asks_first) {
            const SaveQuestions questions = second.save_questions(target_, second_request.ticked);
            EXPECT_FALSE(questions.target_changed_on_disk);
            second_request.expected = questions.output_state;
        }

        const SaveOutcome first = session_.save(request({0}, target_));
        ASSERT_TRUE(first.saved()) << first.failure.description;
        const std::string first_saved = orvtest::read_bytes(target_);
        const auto files_after_first = listing(dir_.path());
        const std::string second_memory = showdoc::pretty_json(second.target_document());

        const SaveOutcome late = second.save(second_request);
        EXPECT_EQ(late.result, SaveResult::WriteFailed);
        EXPECT_TRUE(showdoc::changed_meanwhile(late.failure)) << late.failure.description;
        EXPECT_FALSE(late.backup.has_value());
        EXPECT_EQ(orvtest::read_bytes(target_), first_saved);
        EXPECT_EQ(listing(dir_.path()), files_after_first);
        EXPECT_EQ(showdoc::pretty_json(second.target_document()), second_memory);
        // Its questions now say what happened.
        EXPECT_TRUE(second.save_questions(target_, second_request.ticked).target_changed_on_disk);
        clear(dir_.path());
    }
}

TEST_F(SplicerSession, TextsOfAnyLengthRoundTrip) {
    struct Case {
        const char* name;
        std::string description;
    };
    // At 12 bytes a round, 12,500 rounds reach exactly 150,000 bytes and 112,500 characters. A
    // length counted in bytes where characters are meant, or the reverse, would cut the text
    // visibly.
    std::string mixed;
    while (mixed.size() < 150000) {
        mixed += "Saal – Ü ";  // 9 characters in 12 bytes
    }
    mixed += "Ende";  // the save trims the entry's text
    const Case cases[] = {
        {"32,767 characters", std::string(32767, 'a')},
        {"32,768 characters", std::string(32768, 'b')},
        {"100,000 characters", std::string(99999, 'c') + "!"},
        {"about 100,000 characters outside ASCII too", mixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showdoc::Document show;
        showdoc::Object& members = show.root().set_object().set("show").set_object();
        members.set("description").set_string(c.description);
        members.set("patternCue").set_array();
        load_both(showdoc::pretty_json(show.root()));

        // The entry shows the text whole; an edit that adds spaces at its end sets it again,
        // trimmed, and so whole.
        const TargetEntries& entries = session_.entry_texts();
        // Compared without printing 100,000 characters on a failure.
        ASSERT_TRUE(entries.description == c.description) << entries.description.size();
        SaveRequest asked = request({0}, target_, false);
        // The two added spaces make the text differ from what was filled in, so the save has to
        // set the description. Trimming them gives back the original text, which is what the file
        // is then expected to hold.
        asked.entries.description = entries.description + "  ";
        const SaveOutcome outcome = session_.save(asked);
        ASSERT_TRUE(outcome.saved());
        EXPECT_TRUE(outcome.transfer.description_set);
        // Loading again makes the comparison below use the text that went through the file, not
        // the one still in memory.
        ASSERT_TRUE(session_.load_target(target_).ok());
        const std::string saved = session_.entry_texts().description;
        EXPECT_TRUE(saved == c.description)
            << saved.size() << " bytes instead of " << c.description.size();
    }
}

// The entries are filled in from the target; a save applies only those whose text the user
// changed since. An entry left as it was filled in leaves its member byte for byte as it is, even
// where setting it would trim it, move it from "id" to "ID" or drop a final line feed.
TEST_F(SplicerSession, AppliesOnlyTheEntriesTheUserChanged) {
    // "ID" is empty and "id" holds "G-7", so the entry shows the latter. The spaces around the
    // name and the final line feed are there because setting these members would remove them.
    constexpr const char* kShow =
        R"({"name": "  Gala 2026  ", "ID": "", "id": "G-7", "description": "Saal 1\nSaal 2\n",
            "patternCue": []})";
    const TargetEntries filled = {"  Gala 2026  ", "G-7", "Saal 1\nSaal 2\n"};
    struct Case {
        const char* name;
        TargetEntries typed;  // the entries' texts at the save
        const char* show;     // the target's "show" written, without its cues
        bool name_set, id_set, description_set;
    };
    // An edited ID goes into "ID" and leaves "id" as it was. In the last case all three texts
    // differ from those filled in, but empty or blank text sets nothing, so the show is written
    // unchanged.
    const Case cases[] = {
        {"untouched", filled, kShow, false, false, false},
        {"name edited",
         {"Gala 2027", "G-7", "Saal 1\nSaal 2\n"},
         R"({"name": "Gala 2027", "ID": "", "id": "G-7", "description": "Saal 1\nSaal 2\n",
             "patternCue": []})",
         true,
         false,
         false},
        {"only spaces of the name edited",
         {" Gala 2026 ", "G-7", "Saal 1\nSaal 2\n"},
         R"({"name": "Gala 2026", "ID": "", "id": "G-7", "description": "Saal 1\nSaal 2\n",
             "patternCue": []})",
         true,
         false,
         false},
        {"ID edited: into the empty \"ID\"",
         {"  Gala 2026  ", "G-8", "Saal 1\nSaal 2\n"},
         R"({"name": "  Gala 2026  ", "ID": "G-8", "id": "G-7",
             "description": "Saal 1\nSaal 2\n", "patternCue": []})",
         false,
         true,
         false},
        {"description edited",
         {"  Gala 2026  ", "G-7", "Saal 1"},
         R"({"name": "  Gala 2026  ", "ID": "", "id": "G-7", "description": "Saal 1",
             "patternCue": []})",
         false,
         false,
         true},
        {"all cleared", {"", "  ", ""}, kShow, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_both(std::string(R"({"show": )") + kShow + "}");
        ASSERT_EQ(session_.entry_texts().name, filled.name);
        ASSERT_EQ(session_.entry_texts().id, filled.id);
        ASSERT_EQ(session_.entry_texts().description, filled.description);

        // No cue is ticked, so the differences in the written show can come from the entries
        // alone. A save with nothing to copy still succeeds.
        SaveRequest asked = request({}, target_, false);
        asked.entries = session_.edited_entries(c.typed);
        const SaveOutcome saved = session_.save(asked);
        ASSERT_TRUE(saved.saved()) << saved.failure.description;
        EXPECT_EQ(saved.transfer.name.has_value(), c.name_set);
        EXPECT_EQ(saved.transfer.id.has_value(), c.id_set);
        EXPECT_EQ(saved.transfer.description_set, c.description_set);

        const auto written = showdoc::read_json(target_);
        ASSERT_TRUE(written.ok()) << written.error();
        const auto expected = showdoc::parse_json(c.show);
        ASSERT_TRUE(expected.ok()) << expected.error();
        // Both sides are parsed and written in the same layout, so the line breaks and indents of
        // the raw strings above don't count, but the spaces inside the texts do.
        EXPECT_EQ(showdoc::pretty_json(*written->root().as_object().find("show")),
                  showdoc::pretty_json(expected->root()));

        // What the entries held at the save is what counts as untouched from now on.
        EXPECT_EQ(session_.entry_texts().name, c.typed.name);
        EXPECT_EQ(session_.entry_texts().description, c.typed.description);
        const EntryEdits again = session_.edited_entries(c.typed);
        EXPECT_FALSE(again.name || again.id || again.description);
    }
}

// A save that fails leaves the texts counted as untouched as they were.
TEST_F(SplicerSession, AFailedSaveKeepsTheEntriesAsFilledIn) {
    load_both();
    const TargetEntries typed = {"Neu", "N-1", "Neu"};
    // The folder "missing" doesn't exist, so the write fails after the entries were already part
    // of the request.
    SaveRequest asked = request({0}, dir_.path() / "missing" / "x.json", false);
    asked.entries = session_.edited_entries(typed);
    ASSERT_FALSE(session_.save(asked).saved());
    EXPECT_EQ(session_.entry_texts().name, "Winterball");
    EXPECT_EQ(session_.entry_texts().id, "WB-1");
    EXPECT_EQ(session_.entry_texts().description, "Ballroom");
    // The same typed texts still count as edits, so a second try would apply them. Had the failed
    // save remembered them, that try would silently leave them out.
    const EntryEdits edits = session_.edited_entries(typed);
    EXPECT_EQ(edits.name, "Neu");
    EXPECT_EQ(edits.id, "N-1");
    EXPECT_EQ(edits.description, "Neu");
}

TEST_F(SplicerSession, NamesCopiedUuidsTheTargetAlreadyHolds) {
    // The target's one cue has Finale's uuid "u-2". Of the ticked cues Intro with "u-0" is new, so
    // only "u-2" is reported; a repeated uuid is a notice and the cue is copied all the same.
    load_both(R"({"show": {"patternCue": [{"name": "Preset", "uuid": "u-2"}]}})");
    const SaveOutcome first = session_.save(request({0, 2}, target_));
    ASSERT_TRUE(first.saved());
    EXPECT_EQ(first.transfer.repeated_uuids, std::vector<std::string>{"u-2"});
    EXPECT_EQ(first.transfer.copied, 2u);
    // The copies are in the target now: saving them again names both.
    const SaveOutcome second = session_.save(request({0, 1, 2}, target_));
    ASSERT_TRUE(second.saved());
    EXPECT_EQ(second.transfer.repeated_uuids, (std::vector<std::string>{"u-0", "u-2"}));
    EXPECT_EQ(file_cue_names(target_),
              (std::vector<std::string>{"Preset", "Intro", "Finale", "Intro", "Strobe", "Finale"}));
}

TEST_F(SplicerSession, AnotherPathLeavesTheLoadedFileAlone) {
    load_both();
    const fs::path copy = dir_.path() / "copy.json";
    const SaveOutcome saved = session_.save(request({1}, copy));
    ASSERT_TRUE(saved.saved()) << saved.failure.description;
    EXPECT_EQ(orvtest::read_bytes(target_), kTarget);
    EXPECT_EQ(file_cue_names(copy), (std::vector<std::string>{"Preset", "Strobe"}));
    // After saving to another path the session works on that file, so a later save to it is no
    // longer a save to a foreign one.
    EXPECT_EQ(session_.target_path(), copy);
}

TEST_F(SplicerSession, EachSaveAppendsTheTickedCuesAgain) {
    load_both();
    ASSERT_TRUE(session_.save(request({0}, target_, false)).saved());
    // A source loaded later doesn't reach into the copies already made.
    ASSERT_TRUE(session_
                    .load_source(dir_.write("other.json",
                                            R"({"show": {"patternCue": [{"name": "Other"}]}})"))
                    .ok());
    // Index 0 now means the cue "Other", since a tick refers to the source loaded at the moment.
    // Loading the first source again makes it Intro once more, hence the expected order Intro,
    // Other, Intro.
    ASSERT_TRUE(session_.save(request({0}, target_, false)).saved());
    ASSERT_TRUE(session_.load_source(source_).ok());
    ASSERT_TRUE(session_.save(request({0}, target_, false)).saved());
    EXPECT_EQ(file_cue_names(target_),
              (std::vector<std::string>{"Preset", "Intro", "Other", "Intro"}));
    EXPECT_EQ(cue_names(session_.target_document()), file_cue_names(target_));
}

TEST_F(SplicerSession, SourceAndTargetMayBeOneFile) {
    const fs::path file = dir_.write("show.json", kSource);
    ASSERT_TRUE(session_.load_source(file).ok());
    ASSERT_TRUE(session_.load_target(file).ok());
    EXPECT_FALSE(session_.save_questions(file, {}).target_changed_on_disk);
    const SaveOutcome saved = session_.save(request({1}, file, false));
    ASSERT_TRUE(saved.saved()) << saved.failure.description;
    EXPECT_EQ(file_cue_names(file),
              (std::vector<std::string>{"Intro", "Strobe", "Finale", "Strobe"}));
    EXPECT_EQ(saved.transfer.repeated_uuids, std::vector<std::string>{"u-1"});
    // The source in memory stays as loaded.
    EXPECT_EQ(session_.source_cues().size(), 3u);
}

TEST_F(SplicerSession, NothingIsSavedWithoutBothSides) {
    // Only the target is loaded. The missing source gives an empty cue list instead of an error,
    // and the save is refused before it makes a backup or writes.
    const fs::path target = dir_.write("target.json", kTarget);
    ASSERT_TRUE(session_.load_target(target).ok());
    EXPECT_TRUE(session_.source_cues().empty());
    const SaveOutcome refused = session_.save(request({0}, target));
    EXPECT_EQ(refused.result, SaveResult::NotLoaded);
    EXPECT_EQ(orvtest::read_bytes(target), kTarget);
    EXPECT_EQ(listing(dir_.path()), std::set<std::string>{"target.json"});
}

// What a save leaves to undo: only a save that made a backup; a save without one, a failed save
// and loading a target change it as a user expects.
TEST_F(SplicerSession, OnlyASaveWithABackupCanBeUndone) {
    struct Case {
        const char* name;
        std::function<void()> after_a_save_with_backup;
        bool undoable;
    };
    // A save without a backup ends the undo, because the older backup no longer holds what the
    // file was just before the latest save. A failed save changed no file, so the undo before it
    // still fits.
    const Case cases[] = {
        {"nothing more", [] {}, true},
        {"a save without a backup",
         [this] { ASSERT_TRUE(session_.save(request({1}, target_, false)).saved()); }, false},
        {"a failed save",
         [this] {
             ASSERT_FALSE(session_.save(request({1}, dir_.path() / "no/such.json")).saved());
         },
         true},
        {"a target loaded again", [this] { ASSERT_TRUE(session_.load_target(target_).ok()); },
         false},
        {"a target that failed to load",
         [this] { EXPECT_FALSE(session_.load_target(dir_.path() / "missing.json").ok()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load_both();
        // In later rounds the case before may have left a save to undo, so this also checks that
        // loading forgets it.
        EXPECT_FALSE(session_.last_save().has_value());
        ASSERT_TRUE(session_.save(request({0}, target_)).saved());
        ASSERT_EQ(session_.last_save(), (LastSave{target_, showdoc::backup_path(target_, kStamp)}));
        c.after_a_save_with_backup();
        EXPECT_EQ(session_.last_save().has_value(), c.undoable);
        // Removes the backups too. With the stamp unchanged, a leftover would push the next
        // round's backup to number 2 and break the path expected above.
        clear(dir_.path());
    }
}

// The undo puts the file back as it was before the save, through the restore: what it held is
// kept as the newest backup, so restoring that undoes the undo. The undo can't be repeated, and
// the file's change on disk since the save is told.
TEST_F(SplicerSession, UndoPutsTheFileBackAndKeepsWhatItHeld) {
    load_both();
    ASSERT_TRUE(session_.save(request({0, 2}, target_)).saved());
    const std::string saved = orvtest::read_bytes(target_);
    EXPECT_FALSE(session_.last_save_changed_on_disk());
    orvtest::write_bytes(target_, saved + " ");
    EXPECT_TRUE(session_.last_save_changed_on_disk());
    orvtest::write_bytes(target_, saved);
    EXPECT_FALSE(session_.last_save_changed_on_disk());

    const showdoc::RestoreFileOutcome undone = session_.undo_last_save();
    ASSERT_EQ(undone.result, showdoc::RestoreFileResult::Restored) << undone.failure.description;
    EXPECT_EQ(orvtest::read_bytes(target_), kTarget);
    EXPECT_EQ(undone.backup, showdoc::backup_path(target_, kStamp));
    // The save's backup carries the clock's time; the undo's own comes after it.
    EXPECT_EQ(undone.kept, showdoc::backup_path(target_, kStamp, 2));
    EXPECT_EQ(orvtest::read_bytes(undone.kept), saved);
    EXPECT_FALSE(session_.last_save().has_value());
    EXPECT_EQ(session_.undo_last_save().result, showdoc::RestoreFileResult::NoBackup);
    EXPECT_EQ(orvtest::read_bytes(target_), kTarget);
    EXPECT_EQ(listing(dir_.path()),
              (std::set<std::string>{
                  "source.json", "target.json", "target.json.bak." + std::string(kStamp),
                  "target.json.bak." + std::string(kStamp) + ".2",
                  ".run-kind." + std::string(kStamp), ".run-kind." + std::string(kStamp) + ".2"}));
    EXPECT_EQ(showdoc::run_kind(dir_.path(), {std::string(kStamp), 1}), showdoc::RunKind::Save);
    EXPECT_EQ(showdoc::run_kind(dir_.path(), {std::string(kStamp), 2}), showdoc::RunKind::Undo);
}

// An undo that can't put the file back leaves it as it is; one that failed may be tried again
// once the cause is mended, one whose backup is gone can't.
TEST_F(SplicerSession, AnUndoThatFailsChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& backup)> arrange;
        showdoc::RestoreFileResult result;
        bool undoable_after;
    };
    // With its backup gone the undo has nothing to restore and is dropped. A read-only file can be
    // made writable, so there the save stays available for another try.
    const Case cases[] = {
        {"the backup is gone", [](const fs::path&, const fs::path& backup) { fs::remove(backup); },
         showdoc::RestoreFileResult::NoBackup, false},
        {"the file is read-only",
         [](const fs::path& file, const fs::path&) { make_read_only(file); },
         showdoc::RestoreFileResult::WriteFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load_both();
        ASSERT_TRUE(session_.save(request({0}, target_)).saved());
        // The path is copied out now because a failed undo may forget the last save, and with it
        // the path.
        const fs::path backup = session_.last_save()->backup;
        c.arrange(target_, backup);
        // Read after the case is arranged and before the undo, so the comparison shows what the
        // undo itself did to the file.
        const std::string before = orvtest::read_bytes(target_);
        const showdoc::RestoreFileOutcome undone = session_.undo_last_save();
        EXPECT_EQ(undone.result, c.result);
        EXPECT_EQ(orvtest::read_bytes(target_), before);
        EXPECT_EQ(session_.last_save().has_value(), c.undoable_after);
        // Needed before the clearing, since some systems refuse to delete a read-only file. For
        // the other case it changes nothing that matters.
        make_writable(target_);
        clear(dir_.path());
    }
}

// After a save, a second save of exactly the same cues into the same file is asked about; any
// other cues, another file, or a load in between is a save like the first.
TEST_F(SplicerSession, AsksBeforeCopyingTheLastSavesCuesAgain) {
    struct Case {
        const char* name;
        std::vector<std::size_t> second;  // the cues ticked for the second save
        std::function<void()> between;
        bool to_other_file;
        bool asked;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"same cues", {0, 2}, nothing, false, true},
        {"same cues in another order, one twice", {2, 0, 2}, nothing, false, true},
        {"fewer cues", {0}, nothing, false, false},
        {"more cues", {0, 1, 2}, nothing, false, false},
        {"none ticked", {}, nothing, false, false},
        {"same cues into another file", {0, 2}, nothing, true, false},
        {"target loaded again",
         {0, 2},
         [this] { ASSERT_TRUE(session_.load_target(target_).ok()); },
         false,
         false},
        {"source loaded again",
         {0, 2},
         [this] { ASSERT_TRUE(session_.load_source(source_).ok()); },
         false,
         false},
        {"last save undone",
         {0, 2},
         [this] {
             ASSERT_EQ(session_.undo_last_save().result, showdoc::RestoreFileResult::Restored);
         },
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(dir_.path());
        load_both();
        EXPECT_FALSE(session_.save_questions(target_, {0, 2}).copies_again);
        ASSERT_TRUE(session_.save(request({2, 0}, target_)).saved());
        c.between();
        const fs::path output = c.to_other_file ? dir_.path() / "other.json" : target_;
        EXPECT_EQ(session_.save_questions(output, c.second).copies_again, c.asked);
    }
}

TEST_F(SplicerSession, AFailedSaveCopiedNothingToAskAbout) {
    load_both();
    make_read_only(target_);
    ASSERT_FALSE(session_.save(request({0}, target_)).saved());
    make_writable(target_);
    EXPECT_FALSE(session_.save_questions(target_, {0}).copies_again);
}

// Work is unsaved while ticked cues or edited entries are not what the last save wrote.
TEST_F(SplicerSession, TellsWhetherClosingWouldLoseWork) {
    load_both();
    const TargetEntries filled = session_.entry_texts();
    TargetEntries renamed = filled;
    renamed.name = "Frühlingsfest";

    EXPECT_FALSE(session_.unsaved_work({}, filled));
    EXPECT_TRUE(session_.unsaved_work({1}, filled));
    EXPECT_TRUE(session_.unsaved_work({}, renamed));

    SaveRequest save = request({1}, target_);
    save.entries = session_.edited_entries(renamed);
    ASSERT_TRUE(session_.save(save).saved());
    EXPECT_FALSE(session_.unsaved_work({1}, renamed)) << "what the save wrote";
    EXPECT_FALSE(session_.unsaved_work({}, renamed)) << "ticks cleared after the save";
    EXPECT_TRUE(session_.unsaved_work({1, 2}, renamed)) << "another cue ticked";
    EXPECT_TRUE(session_.unsaved_work({1}, filled)) << "the name edited back";

    ASSERT_TRUE(session_.load_source(source_).ok());
    EXPECT_TRUE(session_.unsaved_work({1}, renamed)) << "ticked again after a new load";

    session_.forget_source();
    session_.forget_target();
    EXPECT_FALSE(session_.unsaved_work({1}, renamed)) << "nothing loaded, nothing to save";
}

#if !defined(_WIN32)
// In a shared folder with the sticky bit a user may create files but not replace another's: the
// save goes into the file itself, and without a backup the outcome names the copy of the old
// contents kept beside it, which stays.
TEST(SplicerSaveInPlace, NamesTheCopyOfTheOldContentsThatStays) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    TempDir dir;
    fs::permissions(dir.path(), static_cast<fs::perms>(01777));
    const fs::path source = dir.write("source.json", kSource);
    const fs::path target = dir.write("target.json", kTarget);
    fs::permissions(target, static_cast<fs::perms>(0666));

    // Skipped where the ids can't be switched, or where that user can't reach the folder.
    const orvtest::NobodyRun child = orvtest::run_as_nobody({}, {}, dir.path(), [&] {
        const showdoc::FixedClock clock(kNow);
        TransferSession session(clock);
        if (!session.load_source(source).ok() || !session.load_target(target).ok())
            return std::string("not loaded");
        const SaveOutcome saved = session.save({{0}, {}, target, false, {}});
        if (!saved.saved())
            return saved.failure.description;
        return showdoc::path_to_utf8(saved.old_contents.value_or(fs::path("<none>")));
    });
    if (!child.switched)
        GTEST_SKIP() << "uid and gid 65534 can't be switched to, or can't reach " << dir.path();
    ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
    const std::string& output = child.output;

    const fs::path copy = showdoc::path_from_utf8(output);
    EXPECT_EQ(copy.parent_path(), dir.path()) << output;
    EXPECT_EQ(showdoc::path_to_utf8(copy.filename()).rfind("orvcopy-", 0), 0u) << output;
    EXPECT_EQ(orvtest::read_bytes(copy), kTarget);
    EXPECT_EQ(file_cue_names(target), (std::vector<std::string>{"Preset", "Intro"}));
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"source.json", "target.json",
                                                          showdoc::path_to_utf8(copy.filename())}));
}
#endif

}  // namespace
}  // namespace showsplicer
