// The one backup-and-replace: its order (state, checks, backup, replace while unchanged), what a
// failure at each step leaves, and its check half, which decides as the replace would.
#include "showdoc/replace.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "file_test_support.h"
#include "files_internal.h"
#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "step_hook_scope.h"
#include "testsupport/file_bytes.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

namespace showdoc {
namespace {

namespace fs = std::filesystem;

using testing::make_read_only;
using testing::StepHookScope;
using testing::TempFolder;

const BackupStamp kStamp{"20260314-150926", 1};
constexpr const char* kBackupName = "show.json.bak.20260314-150926";
constexpr const char* kOld = "old contents";
constexpr const char* kNew = "new contents";

void put_old(const fs::path& file) {
    orvtest::write_bytes(file, kOld);
}

// The system's error code the failure carries, as the caller gets it.
enum class Code {
    None,     // none: a refusal the library makes itself
    Changed,  // changed_meanwhile
    Folder,   // "is a directory"
};

struct ReplaceCase {
    const char* name;
    void (*arrange)(const fs::path& file);      // the file as the caller found it
    bool state_given;                           // the caller passes the state it read the file in
    void (*after_state)(const fs::path& file);  // another program, before the call; or nothing
    void (*meanwhile)(const fs::path& file);    // another program, right before the replace
    std::optional<BackupStamp> backup;
    ReplaceResult result;
    ReplaceResult checked;     // what the check half says
    const char* failure_part;  // nullptr: no failure
    Code code;
    const char* file_after;    // "<missing>" / "<folder>" for none / a folder
    const char* backup_after;  // the backup's contents; nullptr: none is left
};

const ReplaceCase kReplaceCases[] = {
    {"BackedUpThenReplaced", put_old, true, nullptr, nullptr, kStamp, ReplaceResult::Replaced,
     ReplaceResult::Replaced, nullptr, Code::None, kNew, kOld},
    {"StateTakenByTheCall", put_old, false, nullptr, nullptr, kStamp, ReplaceResult::Replaced,
     ReplaceResult::Replaced, nullptr, Code::None, kNew, kOld},
    {"NoBackupAskedFor", put_old, true, nullptr, nullptr, std::nullopt, ReplaceResult::Replaced,
     ReplaceResult::Replaced, nullptr, Code::None, kNew, nullptr},
    {"ANewFileHasNothingToKeep", [](const fs::path&) {}, false, nullptr, nullptr, kStamp,
     ReplaceResult::Replaced, ReplaceResult::Replaced, nullptr, Code::None, kNew, nullptr},
    // A write its checks refuse makes no backup.
    {"ReadOnlyFile",
     [](const fs::path& file) {
         put_old(file);
         make_read_only(file);
     },
     true, nullptr, nullptr, kStamp, ReplaceResult::WriteFailed, ReplaceResult::WriteFailed,
     "file is read-only", Code::None, kOld, nullptr},
    {"FolderAtTheName", [](const fs::path& file) { fs::create_directory(file); }, false, nullptr,
     nullptr, kStamp, ReplaceResult::WriteFailed, ReplaceResult::WriteFailed, "it is a folder",
     Code::Folder, "<folder>", nullptr},
    {"ChangedBeforeTheCall", put_old, true,
     [](const fs::path& file) { orvtest::write_bytes(file, "theirs, longer than ours"); }, nullptr,
     kStamp, ReplaceResult::ChangedMeanwhile, ReplaceResult::ChangedMeanwhile,
     "another program changed", Code::Changed, "theirs, longer than ours", nullptr},
    {"RemovedBeforeTheCall", put_old, true, [](const fs::path& file) { fs::remove(file); }, nullptr,
     kStamp, ReplaceResult::ChangedMeanwhile, ReplaceResult::ChangedMeanwhile,
     "another program changed", Code::Changed, "<missing>", nullptr},
    // Changed after the backup: the backup holds contents that program has replaced, and goes.
    {"ChangedAfterTheBackup", put_old, true, nullptr,
     [](const fs::path& file) { orvtest::write_bytes(file, "theirs, longer than ours"); }, kStamp,
     ReplaceResult::ChangedMeanwhile, ReplaceResult::ChangedMeanwhile, "another program changed",
     Code::Changed, "theirs, longer than ours", nullptr},
    {"ChangedAfterTheStateTakenByTheCall", put_old, false, nullptr,
     [](const fs::path& file) { orvtest::write_bytes(file, "theirs, longer than ours"); }, kStamp,
     ReplaceResult::ChangedMeanwhile, ReplaceResult::Replaced, "another program changed",
     Code::Changed, "theirs, longer than ours", nullptr},
    // A stamp that would make the backup's name end in ".json" is refused: the file stays.
    {"BackupRefused", put_old, true, nullptr, nullptr, BackupStamp{"x.json", 1},
     ReplaceResult::BackupFailed, ReplaceResult::BackupFailed, "can't be part of a file name",
     Code::None, kOld, nullptr},
};

class ReplaceWithBackup : public TempFolder {
  protected:
    fs::path file = dir_ / "show.json";
};

TEST_F(ReplaceWithBackup, TakesItsStepsInOrderAndLeavesWhatEachFailureSays) {
    for (const ReplaceCase& c : kReplaceCases) {
        for (const bool check : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (check ? ", checked" : ", replaced"));
            orvtest::TempDir dir;
            const fs::path case_file = dir / "show.json";
            c.arrange(case_file);
            ReplaceOptions options;
            options.backup = c.backup;
            if (c.state_given) {
                const Result<FileVersion> state = file_version(case_file);
                ASSERT_TRUE(state.ok()) << state.error();
                options.expected = *state;
            }
            if (c.after_state != nullptr)
                c.after_state(case_file);
            if (c.meanwhile != nullptr)
                options.before_replace = c.meanwhile;
            const std::set<std::string> names_before = listing(dir.path());
            const std::string file_before = contents(case_file);

            const ReplaceOutcome outcome = check ? check_replace_with_backup(case_file, options)
                                                 : replace_with_backup(case_file, kNew, options);

            const ReplaceResult expected = check ? c.checked : c.result;
            EXPECT_EQ(outcome.result, expected) << outcome.failure.description;
            if (expected == ReplaceResult::Replaced) {
                EXPECT_EQ(outcome.failure.description, "");
            } else {
                ASSERT_NE(c.failure_part, nullptr);
                EXPECT_NE(outcome.failure.description.find(c.failure_part), std::string::npos)
                    << outcome.failure.description;
                switch (c.code) {
                    case Code::None:
                        EXPECT_FALSE(outcome.failure.code) << outcome.failure.code.message();
                        break;
                    case Code::Changed:
                        EXPECT_TRUE(changed_meanwhile(outcome.failure));
                        break;
                    case Code::Folder:
                        EXPECT_EQ(outcome.failure.code, std::errc::is_a_directory);
                        break;
                }
            }
            if (check) {
                // A check creates and changes nothing; what the other program wrote stays.
                EXPECT_TRUE(outcome.backup.empty());
                EXPECT_EQ(listing(dir.path()), names_before);
                EXPECT_EQ(contents(case_file), c.meanwhile != nullptr ? c.file_after : file_before);
                continue;
            }
            EXPECT_EQ(contents(case_file), c.file_after);
            std::set<std::string> names_after = names_before;
            if (c.backup_after == nullptr) {
                EXPECT_TRUE(outcome.backup.empty()) << path_to_utf8(outcome.backup);
            } else {
                EXPECT_EQ(outcome.backup, dir / kBackupName);
                EXPECT_EQ(contents(dir / kBackupName), c.backup_after);
                names_after.insert(kBackupName);
            }
            if (c.file_after == std::string("<missing>"))
                names_after.erase("show.json");
            else
                names_after.insert("show.json");
            EXPECT_EQ(listing(dir.path()), names_after);
        }
    }
}

// The document form writes what write_json writes, without a final line end when asked.
TEST_F(ReplaceWithBackup, WritesADocumentInTheWritersLayout) {
    orvtest::write_bytes(file, kOld);
    Result<Document> document = parse_json(R"({"show": {"name": "Neujahr", "patternCue": []}})");
    ASSERT_TRUE(document.ok()) << document.error();
    ReplaceOptions options;
    options.backup = kStamp;

    const ReplaceOutcome outcome =
        replace_with_backup(file, document->root(), FinalLineEnd::No, options);

    ASSERT_EQ(outcome.result, ReplaceResult::Replaced) << outcome.failure.description;
    EXPECT_EQ(contents(file), to_json_text(document->root(), platform_line_end()));
    EXPECT_EQ(contents(dir_ / kBackupName), kOld);
}

// The next free name when the stamp's own is taken: nothing at a taken name is touched.
TEST_F(ReplaceWithBackup, TakesTheNextFreeBackupName) {
    orvtest::write_bytes(file, kOld);
    orvtest::write_bytes(dir_ / kBackupName, "an earlier backup");
    ReplaceOptions options;
    options.backup = kStamp;

    const ReplaceOutcome outcome = replace_with_backup(file, kNew, options);

    ASSERT_EQ(outcome.result, ReplaceResult::Replaced) << outcome.failure.description;
    EXPECT_EQ(outcome.backup, backup_path(file, kStamp.time, 2));
    EXPECT_EQ(contents(outcome.backup), kOld);
    EXPECT_EQ(contents(dir_ / kBackupName), "an earlier backup");
}

// Another of our writers, on a thread of its own: start returns once it waits for a file's lock
// (the step "waiting for the lock") or is done without waiting.
class OtherWriter {
  public:
    OtherWriter()
        : hook_([this](std::string_view step, const fs::path&) {
              if (step != "waiting for the lock")
                  return;
              const std::lock_guard<std::mutex> lock(mutex_);
              waits_ = true;
              changed_.notify_all();
          }) {}
    ~OtherWriter() { join(); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    // Whether it waited for the lock.
    bool start(std::function<void()> work) {
        thread_ = std::thread([this, work = std::move(work)] {
            work();
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            changed_.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return waits_ || done_; });
        return waits_;
    }
    void join() {
        if (thread_.joinable())
            thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waits_ = false;
    bool done_ = false;
    std::thread thread_;
    StepHookScope hook_;
};

// Two of our programs replacing one file at once, both having read it in one state. The first
// holds the file's lock from its state check until after its replace; the second, started while
// the first is about to replace, waits for the lock and then finds the first one's version: it
// is refused as changed meanwhile, its backup goes, and the first one's change stays.
struct SecondWriterCase {
    const char* name;
    // The second writer, which read the file in state read; true when it was refused as changed
    // meanwhile and kept no backup.
    std::function<bool(const fs::path& file, const FileVersion& read)> write;
};

const SecondWriterCase kSecondWriterCases[] = {
    {"AReplaceWithABackup",
     [](const fs::path& file, const FileVersion& read) {
         ReplaceOptions options;
         options.backup = BackupStamp{kStamp.time, 2};
         options.expected = read;
         const ReplaceOutcome outcome = replace_with_backup(file, "second's", options);
         return outcome.result == ReplaceResult::ChangedMeanwhile && outcome.backup.empty();
     }},
    {"AReplaceWithoutABackup",
     [](const fs::path& file, const FileVersion& read) {
         ReplaceOptions options;
         options.expected = read;
         return replace_with_backup(file, "second's", options).result ==
                ReplaceResult::ChangedMeanwhile;
     }},
    {"ARestore",
     [](const fs::path& file, const FileVersion&) {
         const fs::path backup = backup_path(file, "20260101-000000");
         orvtest::write_bytes(backup, "restored");
         const RestoreOutcome outcome =
             restore_backup(file, backup, BackupStamp{kStamp.time, 2}, false);
         fs::remove(backup);
         return outcome.result == RestoreResult::WriteFailed &&
                changed_meanwhile(outcome.failure) && outcome.kept.empty();
     }},
};

TEST_F(ReplaceWithBackup, TheSecondOfTwoOfOurWritersFindsTheFirstOnesVersion) {
    for (const SecondWriterCase& c : kSecondWriterCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        const fs::path case_file = dir / "show.json";
        put_old(case_file);
        const FileVersion read = *file_version(case_file);

        OtherWriter second;
        bool second_refused = false;
        ReplaceOptions options;
        options.backup = kStamp;
        options.expected = read;
        options.before_replace = [&](const fs::path&) {
            EXPECT_TRUE(second.start([&] { second_refused = c.write(case_file, read); }))
                << "the second writer went through while the first held the lock";
        };

        const ReplaceOutcome first = replace_with_backup(case_file, kNew, options);
        second.join();

        EXPECT_EQ(first.result, ReplaceResult::Replaced) << first.failure.description;
        EXPECT_TRUE(second_refused);
        EXPECT_EQ(contents(case_file), kNew);
        EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"show.json", kBackupName}));
        EXPECT_EQ(contents(dir / kBackupName), kOld);
    }
}

// Two of our programs creating one file that didn't exist when they looked (a save to a new
// target, a restore of a show that is gone): no lock can be taken on a file that isn't there, so
// the new file gets its name in a step that never replaces. The second one to get there, the
// first here, stopped right before its new file takes the name while the other one goes through,
// finds that one's file and reports a change; the other one's contents stay.
struct CreatorCase {
    const char* name;
    // A creator of file; its outcome as a replace's result, with its failure.
    std::function<ReplaceOutcome(const fs::path& file)> create;
};

const CreatorCase kCreatorCases[] = {
    {"AReplaceGivenTheStateItFound",
     [](const fs::path& file) {
         ReplaceOptions options;
         options.backup = kStamp;
         options.expected = *file_version(file);
         return replace_with_backup(file, "created by " + path_to_utf8(file.filename()), options);
     }},
    {"AReplaceThatTakesTheState",
     [](const fs::path& file) {
         ReplaceOptions options;
         options.backup = kStamp;
         return replace_with_backup(file, "created by " + path_to_utf8(file.filename()), options);
     }},
    {"ARestoreOfAShowThatIsGone",
     [](const fs::path& file) {
         const fs::path backup = backup_path(file, "20260101-000000");
         if (!fs::exists(backup))
             orvtest::write_bytes(backup, "created by " + path_to_utf8(file.filename()));
         const RestoreOutcome restored =
             restore_backup(file, backup, BackupStamp{kStamp.time, 2}, false);
         ReplaceOutcome outcome;
         outcome.result = restored.result == RestoreResult::Restored ? ReplaceResult::Replaced
                          : changed_meanwhile(restored.failure) ? ReplaceResult::ChangedMeanwhile
                                                                : ReplaceResult::WriteFailed;
         outcome.failure = restored.failure;
         return outcome;
     }},
};

TEST_F(ReplaceWithBackup, OfTwoCreatorsOfOneNewFileTheSecondFindsTheFirstOnesFile) {
    for (const CreatorCase& c : kCreatorCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        const fs::path show = dir / "show.json";
        std::optional<ReplaceOutcome> other;
        const StepHookScope ready([&](std::string_view step, const fs::path&) {
            if (step != "new contents ready" || other)
                return;
            other = ReplaceOutcome{};
            // Another of our programs, which looked when the file wasn't there either.
            ReplaceOptions options;
            options.expected = FileVersion{};
            *other = replace_with_backup(show, "the other one's", options);
        });

        const ReplaceOutcome first = c.create(show);

        ASSERT_TRUE(other.has_value()) << "the step before the new file takes its name";
        EXPECT_EQ(other->result, ReplaceResult::Replaced) << other->failure.description;
        EXPECT_EQ(first.result, ReplaceResult::ChangedMeanwhile) << first.failure.description;
        EXPECT_TRUE(changed_meanwhile(first.failure));
        EXPECT_NE(first.failure.description.find("show.json"), std::string::npos)
            << first.failure.description;
        EXPECT_EQ(contents(show), "the other one's");
        // No temporary file stays, and no backup of the other one's file was kept.
        std::set<std::string> names = listing(dir.path());
        names.erase("show.json.bak.20260101-000000");
        EXPECT_EQ(names, std::set<std::string>{"show.json"});
    }
}

// The file a replace works on is found once, its folder opened and a symbolic link at its name
// followed then: a link re-pointed afterwards, by another program, doesn't redirect the write, and
// a link put in the place of the file found is a change, wherever it leads. Where the target is a
// link, the file it pointed to is replaced and the link stays.
#if !defined(_WIN32)
struct NameCase {
    const char* name;
    const char* step;    // the step hook's step the other program acts at; nullptr: before_replace
    bool through_link;   // show.json is a link to real.json, else a file itself
    const char* change;  // what the other program does: "repoint" show.json to other.json,
                         // "link out" (the file found becomes a link to ../outside/x.json)
    ReplaceResult result;
    const char* real_after;  // what real.json holds afterwards (through_link only)
};

const NameCase kNameCases[] = {
    {"ALinkRepointedBeforeTheReplace", nullptr, true, "repoint", ReplaceResult::Replaced, kNew},
    {"ALinkRepointedRightBeforeTheRename", "new contents ready", true, "repoint",
     ReplaceResult::Replaced, kNew},
    {"AShowThatBecameALinkOutBeforeTheReplace", nullptr, false, "link out",
     ReplaceResult::ChangedMeanwhile, nullptr},
    {"ALinksTargetThatBecameALinkOutBeforeTheReplace", nullptr, true, "link out",
     ReplaceResult::ChangedMeanwhile, "<link>"},
#if defined(__linux__)
    // After the last look: the system swaps the new file and what is at the name, and what it
    // took away is looked at once more (and put back).
    {"AShowThatBecameALinkOutRightBeforeTheRename", "new contents ready", false, "link out",
     ReplaceResult::ChangedMeanwhile, nullptr},
    {"ALinksTargetThatBecameALinkOutRightBeforeTheRename", "new contents ready", true, "link out",
     ReplaceResult::ChangedMeanwhile, "<link>"},
#endif
};

TEST_F(ReplaceWithBackup, WorksOnTheFileItFoundWhateverIsPutAtItsNameLater) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir place;
        const fs::path dir = place / "shows";
        fs::create_directories(dir);
        fs::create_directories(place / "outside");
        const fs::path outside = place / "outside" / "x.json";
        orvtest::write_bytes(outside, "outside");
        orvtest::write_bytes(dir / "other.json", "other");
        const fs::path show = dir / "show.json";
        const fs::path found = c.through_link ? dir / "real.json" : show;
        put_old(found);
        if (c.through_link)
            fs::create_symlink("real.json", show);
        const FileVersion read = *file_version(show);
        int changes = 0;
        const auto change = [&] {
            if (changes++ > 0)
                return;
            if (std::string(c.change) == "repoint") {
                fs::remove(show);
                fs::create_symlink("other.json", show);
            } else {
                fs::remove(found);
                fs::create_symlink("../outside/x.json", found);
            }
        };
        const StepHookScope hook([&](std::string_view step, const fs::path&) {
            if (c.step != nullptr && step == c.step)
                change();
        });
        ReplaceOptions options;
        options.backup = kStamp;
        options.expected = read;
        if (c.step == nullptr)
            options.before_replace = [&](const fs::path&) { change(); };

        const ReplaceOutcome outcome = replace_with_backup(show, kNew, options);

        EXPECT_EQ(changes, 1);
        EXPECT_EQ(outcome.result, c.result) << outcome.failure.description;
        EXPECT_EQ(contents(outside), "outside");
        EXPECT_EQ(contents(dir / "other.json"), "other");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.through_link ? show : found)));
        if (c.through_link && c.real_after == std::string("<link>")) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "real.json")));
        } else if (c.through_link) {
            EXPECT_EQ(contents(dir / "real.json"), c.real_after);
        }
        if (c.result == ReplaceResult::Replaced) {
            EXPECT_EQ(contents(dir / kBackupName), kOld);
        } else {
            EXPECT_TRUE(changed_meanwhile(outcome.failure));
            EXPECT_TRUE(outcome.backup.empty());
        }
        // Nothing of the write stays behind.
        for (const std::string& name : listing(dir))
            EXPECT_FALSE(is_temporary_name(name)) << name;
    }
}
#endif

#if defined(__linux__)
// A show removed after the last look, right before the swap that checks it: the removal is a
// change like any other, so the show isn't made again under its name.
TEST_F(ReplaceWithBackup, AShowRemovedRightBeforeTheSwapIsNotMadeAgain) {
    put_old(file);
    ReplaceOptions options;
    options.backup = kStamp;
    options.expected = *file_version(file);
    const StepHookScope hook([&](std::string_view step, const fs::path&) {
        if (step == "new contents ready")
            fs::remove(file);
    });

    const ReplaceOutcome outcome = replace_with_backup(file, kNew, options);

    EXPECT_EQ(outcome.result, ReplaceResult::ChangedMeanwhile) << outcome.failure.description;
    EXPECT_TRUE(changed_meanwhile(outcome.failure));
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_TRUE(outcome.backup.empty());
    for (const std::string& name : listing(dir_.path()))
        EXPECT_FALSE(is_temporary_name(name)) << name;
}
#endif

#if defined(__linux__)
// Where the system swaps the new file and what is at the name to look at it once more, a change
// found is swapped back; a third program that put its file at the name between the two swaps (in
// the new file's place) keeps it: it comes back at the temporary name, which the failure tells,
// and is never removed as if it were the new file.
TEST_F(ReplaceWithBackup, AFileSwappedBackThatIsntTheNewOneStays) {
    put_old(file);
    const FileVersion read = *file_version(file);
    const auto replaced_by = [&](const char* bytes) {
        orvtest::write_bytes(dir_ / "incoming", bytes);
        fs::rename(dir_ / "incoming", file);
    };
    const StepHookScope hook([&](std::string_view step, const fs::path&) {
        if (step == "new contents ready")
            replaced_by("the second one's");
        else if (step == "swapped to check")
            replaced_by("the third one's");
    });

    const Status written = replace_file_safely(file, kNew, &read);

    ASSERT_FALSE(written);
    EXPECT_TRUE(changed_meanwhile(written.failure()));
    EXPECT_EQ(contents(file), "the second one's");
    std::vector<std::string> others;
    for (const std::string& name : listing(dir_.path()))
        if (name != "show.json")
            others.push_back(name);
    ASSERT_EQ(others.size(), 1U);
    EXPECT_TRUE(is_temporary_name(others[0])) << others[0];
    EXPECT_EQ(contents(dir_ / others[0]), "the third one's");
    EXPECT_NE(written.failure().description.find(others[0]), std::string::npos)
        << written.failure().description;
}
#endif

// The folder found is the one worked in, never mixed with another put at its path: the show's
// folder is moved away while the show is replaced (after its backup), and a folder holding another
// show, and a file at the backup's name, is put at its path. Where files are named relative to the
// opened folder (POSIX), the show in the moved folder is replaced, its backup beside it, or, when
// that show was changed as well, left as it is and its backup taken back there; where they are
// named by path (Windows), the file at the path is another one, and the write is refused as a
// change. The other folder's files are left alone either way.
TEST_F(ReplaceWithBackup, NeverMixesTheFolderFoundWithAnotherPutAtItsPath) {
    for (const bool changed_too : {false, true}) {
        SCOPED_TRACE(changed_too ? "the show changed as well" : "the show unchanged");
        orvtest::TempDir dir;
        const fs::path folder = dir / "shows";
        const fs::path moved = dir / "moved";
        fs::create_directory(folder);
        put_old(folder / "show.json");
        ReplaceOptions options;
        options.backup = kStamp;
        options.expected = *file_version(folder / "show.json");
        std::error_code renamed;
        options.before_replace = [&](const fs::path&) {
            fs::rename(folder, moved, renamed);
            if (renamed)
                return;
            if (changed_too)
                orvtest::write_bytes(moved / "show.json", "changed, longer than before");
            fs::create_directory(folder);
            orvtest::write_bytes(folder / "show.json", "another show");
            orvtest::write_bytes(folder / kBackupName, "another backup");
        };

        const ReplaceOutcome outcome = replace_with_backup(folder / "show.json", kNew, options);

        if (renamed)
            GTEST_SKIP() << "the system keeps a folder in use from being moved: "
                         << renamed.message();
        EXPECT_EQ(contents(folder / "show.json"), "another show");
        EXPECT_EQ(contents(folder / kBackupName), "another backup");
        EXPECT_EQ(listing(folder), (std::set<std::string>{"show.json", kBackupName}));
#if defined(_WIN32)
        EXPECT_EQ(outcome.result, ReplaceResult::ChangedMeanwhile) << outcome.failure.description;
#else
        if (changed_too) {
            EXPECT_EQ(outcome.result, ReplaceResult::ChangedMeanwhile)
                << outcome.failure.description;
            EXPECT_EQ(contents(moved / "show.json"), "changed, longer than before");
            EXPECT_EQ(listing(moved), std::set<std::string>{"show.json"});
        } else {
            EXPECT_EQ(outcome.result, ReplaceResult::Replaced) << outcome.failure.description;
            EXPECT_EQ(contents(moved / "show.json"), kNew);
            EXPECT_EQ(listing(moved), (std::set<std::string>{"show.json", kBackupName}));
            EXPECT_EQ(contents(moved / kBackupName), kOld);
        }
#endif
    }
}

// One file has one lock, by whatever name or spelling our programs reach it: another name of it
// (a hard link), a symbolic link to it, a path that passes through another folder. The second
// lock waits for the first.
struct LockNameCase {
    const char* name;
    // Makes another way to name dir/show.json; returns it.
    fs::path (*other_name)(const fs::path& dir);
};

const LockNameCase kLockNameCases[] = {
    {"TheSameName", [](const fs::path& dir) { return dir / "show.json"; }},
    {"AnotherSpelling",
     [](const fs::path& dir) {
         fs::create_directory(dir / "sub");
         return dir / "sub" / ".." / "show.json";
     }},
    {"AHardLink",
     [](const fs::path& dir) {
         fs::create_hard_link(dir / "show.json", dir / "other.json");
         return dir / "other.json";
     }},
#if !defined(_WIN32)
    {"ASymbolicLink",
     [](const fs::path& dir) {
         fs::create_symlink("show.json", dir / "link.json");
         return dir / "link.json";
     }},
#endif
};

TEST_F(ReplaceWithBackup, OneFileHasOneLockWhateverItsName) {
    for (const LockNameCase& c : kLockNameCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        put_old(dir / "show.json");
        const fs::path other = c.other_name(dir.path());
        std::optional<FileLock> first = lock_file(dir / "show.json");
        ASSERT_TRUE(first->held());

        OtherWriter second;
        bool second_held = false;
        EXPECT_TRUE(second.start([&] { second_held = lock_file(other).held(); }))
            << "the second lock was taken while the first was held";
        first.reset();
        second.join();
        EXPECT_TRUE(second_held);
    }
}

// A file read for a replace (open_for_replace) is replaced as it was read: its state is that of
// the file its bytes came from, taken from the open file, and the replace (and its check) work on
// the file found then. Another program acts right after the open (the step hook), or between the
// read and the replace: a change of the file read, or another file or a link out of the folder
// put at its name, is reported as a change, and every file stays as that program left it. The
// bytes read are those of the file opened, even where another file is at its name by the read; one
// put back after that is still a change (its move changed it), and stays as it is.
struct ReadForReplaceCase {
    const char* name;
    void (*after_open)(const fs::path& dir);      // at "opened for a replace"; or nothing
    void (*before_replace)(const fs::path& dir);  // once read, before the replace; or nothing
    ReplaceResult result;
    const char* show_after;  // show.json afterwards: "<new>" for the document written, "<link>"
    const char* read;        // the bytes read
};

constexpr const char* kReadShow = R"({"show": "old"})";
constexpr const char* kTheirs = R"({"show": "theirs, longer than ours"})";

const ReadForReplaceCase kReadForReplaceCases[] = {
    {"NothingMeanwhile", nullptr, nullptr, ReplaceResult::Replaced, "<new>", kReadShow},
    // The bytes read are theirs, but the state taken before them is the file as it was opened.
    {"RewrittenRightAfterTheOpen",
     [](const fs::path& dir) { orvtest::write_bytes(dir / "show.json", kTheirs); }, nullptr,
     ReplaceResult::ChangedMeanwhile, kTheirs, kTheirs},
    {"RewrittenBeforeTheReplace", nullptr,
     [](const fs::path& dir) { orvtest::write_bytes(dir / "show.json", kTheirs); },
     ReplaceResult::ChangedMeanwhile, kTheirs, kReadShow},
#if !defined(_WIN32)
    // Windows keeps a file that is open for reading from being renamed or replaced.
    {"AnotherFilePutAtItsNameRightAfterTheOpen",
     [](const fs::path& dir) {
         orvtest::write_bytes(dir / "theirs.json", kTheirs);
         fs::rename(dir / "theirs.json", dir / "show.json");
     },
     nullptr, ReplaceResult::ChangedMeanwhile, kTheirs, kReadShow},
    {"ALinkOutPutAtItsNameRightAfterTheOpen",
     [](const fs::path& dir) {
         fs::remove(dir / "show.json");
         fs::create_symlink("../outside/x.json", dir / "show.json");
     },
     nullptr, ReplaceResult::ChangedMeanwhile, "<link>", kReadShow},
    {"SwappedRightAfterTheOpenAndPutBack",
     [](const fs::path& dir) {
         fs::rename(dir / "show.json", dir / "aside.json");
         orvtest::write_bytes(dir / "show.json", kTheirs);
     },
     [](const fs::path& dir) { fs::rename(dir / "aside.json", dir / "show.json"); },
     ReplaceResult::ChangedMeanwhile, kReadShow, kReadShow},
#endif
};

TEST_F(ReplaceWithBackup, ReplacesAFileReadForItOnlyAsItWasRead) {
    Result<Document> written = parse_json(R"({"show": "new"})");
    ASSERT_TRUE(written.ok());
    const std::string new_text = to_json_text(written->root(), platform_line_end());
    for (const ReadForReplaceCase& c : kReadForReplaceCases) {
        for (const bool dry_run : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (dry_run ? ", checked" : ", replaced"));
            orvtest::TempDir place;
            const fs::path dir = place / "shows";
            fs::create_directories(dir);
            fs::create_directories(place / "outside");
            orvtest::write_bytes(place / "outside" / "x.json", "outside");
            const fs::path show = dir / "show.json";
            orvtest::write_bytes(show, kReadShow);
            int opened = 0;
            const StepHookScope hook([&](std::string_view step, const fs::path& at) {
                if (step != "opened for a replace")
                    return;
                EXPECT_EQ(at, show);
                if (opened++ == 0 && c.after_open != nullptr)
                    c.after_open(dir);
            });

            Result<ShowFile> read = open_for_replace(show);
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(read->path(), show);
            EXPECT_EQ(read->bytes(), c.read);
            if (c.before_replace != nullptr)
                c.before_replace(dir);
            ReplaceOptions options;
            options.backup = kStamp;
            const ReplaceOutcome outcome =
                dry_run ? check_replace_with_backup(*read, options)
                        : replace_with_backup(*read, written->root(), FinalLineEnd::No, options);

            EXPECT_EQ(outcome.result, c.result) << outcome.failure.description;
            EXPECT_EQ(contents(place / "outside" / "x.json"), "outside");
            const std::string show_after = c.show_after;
            if (dry_run && c.result == ReplaceResult::Replaced) {
                EXPECT_EQ(contents(show), kReadShow);
            } else if (show_after == "<link>") {
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(show)));
            } else {
                EXPECT_EQ(contents(show), show_after == "<new>" ? new_text : show_after);
            }
            if (c.result == ReplaceResult::Replaced && !dry_run) {
                EXPECT_EQ(outcome.backup, dir / kBackupName);
                EXPECT_EQ(contents(dir / kBackupName), kReadShow);
            } else {
                EXPECT_TRUE(outcome.backup.empty());
                EXPECT_FALSE(fs::exists(fs::symlink_status(dir / kBackupName)));
            }
            if (c.result == ReplaceResult::ChangedMeanwhile) {
                EXPECT_TRUE(changed_meanwhile(outcome.failure)) << outcome.failure.description;
            }
            for (const std::string& name : listing(dir))
                EXPECT_FALSE(is_temporary_name(name)) << name;
        }
    }
}

// A file that can't be read for a replace fails as a plain read of it does, with the same words.
struct UnreadableCase {
    const char* name;
    void (*arrange)(const fs::path& dir);
    const char* path;  // in dir
};

const UnreadableCase kUnreadableCases[] = {
    {"AMissingFile", [](const fs::path&) {}, "show.json"},
    {"AMissingFolder", [](const fs::path&) {}, "gone/show.json"},
    {"AFileWhereAFolderShouldBe",
     [](const fs::path& dir) { orvtest::write_bytes(dir / "file", "x"); }, "file/show.json"},
    {"AFolder", [](const fs::path& dir) { fs::create_directory(dir / "show.json"); }, "show.json"},
#if !defined(_WIN32)
    {"ALinkToAMissingFile",
     [](const fs::path& dir) { fs::create_symlink("gone.json", dir / "show.json"); }, "show.json"},
    {"ALinkToItself",
     [](const fs::path& dir) { fs::create_symlink("show.json", dir / "show.json"); }, "show.json"},
    {"APipe",
     [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "show.json").c_str(), 0600), 0); },
     "show.json"},
#endif
};

TEST_F(ReplaceWithBackup, AFileThatCantBeReadForAReplaceFailsAsItsRead) {
    for (const UnreadableCase& c : kUnreadableCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        c.arrange(dir.path());
        const fs::path path = dir / c.path;
        const Result<std::string> plain = read_file_bytes(path);
        ASSERT_FALSE(plain.ok());

        const Result<ShowFile> read = open_for_replace(path);

        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error(), plain.error());
        EXPECT_EQ(read.failure().code, plain.failure().code);
        EXPECT_EQ(read.failure().kind, plain.failure().kind);
    }
}

#if !defined(_WIN32)
// A write that fails after its backup was made, as on a full disk (a file size limit here): the
// file is as it was, and the backup stays, a byte copy and a file of its own.
TEST_F(ReplaceWithBackup, AWriteThatFailsAfterItsBackupKeepsTheBackup) {
    orvtest::write_bytes(file, kOld);
    ReplaceOptions options;
    options.backup = kStamp;
    options.expected = *file_version(file);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ReplaceOutcome outcome = replace_with_backup(file, std::string(4096, 'n'), options);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(outcome.result, ReplaceResult::WriteFailed);
    EXPECT_NE(outcome.failure.description.find("cannot write"), std::string::npos)
        << outcome.failure.description;
    EXPECT_TRUE(outcome.failure.code) << "the system's reason reaches the caller";
    EXPECT_EQ(contents(file), kOld);
    EXPECT_EQ(outcome.backup, dir_ / kBackupName);
    EXPECT_EQ(contents(outcome.backup), kOld);
    EXPECT_EQ(fs::hard_link_count(outcome.backup), 1u);
    EXPECT_EQ(fs::hard_link_count(file), 1u);
    EXPECT_EQ(listing(), (std::set<std::string>{"show.json", kBackupName}));
}
#endif

}  // namespace
}  // namespace showdoc
