// What a process stopped part-way leaves: stopped at a chosen step (a test hook that throws, or
// that ends a child process there as a crash would), or stopped by the size limit of its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "file_test_support.h"
#include "files_platform.h"
#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/restore.h"
#include "step_hook_scope.h"
#include "testsupport/file_bytes.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace showdoc {
namespace {

namespace fs = std::filesystem;

using testing::StepHookScope;
using testing::Stopped;
using testing::TempFolder;

constexpr std::string_view kStamp = "20260101-120000";
constexpr std::string_view kTemporaryPrefix = ".orvtmp-";

#if !defined(_WIN32)
// Runs body in a child process and returns how the child ended (as waitpid tells it).
int in_child(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

bool killed(int status) {
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool exited_with(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// A child's write of at most limit bytes per file; going past it fails the write (EFBIG).
void limit_file_size(rlim_t limit) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit rl { limit, limit };
    ::setrlimit(RLIMIT_FSIZE, &rl);
}
#endif

// The entries of a folder other than the given names, which must all be temporary files of ours.
void expect_only_temporary_files_besides(const fs::path& folder,
                                         const std::set<std::string>& names) {
    for (const std::string& name : TempFolder::listing(folder)) {
        if (!names.contains(name)) {
            EXPECT_EQ(name.rfind(kTemporaryPrefix, 0), 0u) << name;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// A backup is whole under its name, or not there

struct BackupStopCase {
    const char* name;
    // Makes the backup of file with kStamp, stopped part-way; true when it was stopped as asked.
    std::function<bool(const fs::path& file)> stop;
};

const BackupStopCase kBackupStopCases[] = {
    {"StoppedOnceCopied",
     [](const fs::path& file) {
         const StepHookScope hook([](std::string_view step, const fs::path&) {
             if (step == "backup copied")
                 throw Stopped();
         });
         try {
             static_cast<void>(write_backup(file, kStamp));
         } catch (const Stopped&) {
             return true;
         }
         return false;
     }},
#if !defined(_WIN32)
    {"KilledOnceCopied",
     [](const fs::path& file) {
         return killed(in_child([&] {
             set_step_hook([](std::string_view step, const fs::path&) {
                 if (step == "backup copied")
                     ::raise(SIGKILL);
             });
             static_cast<void>(write_backup(file, kStamp));
         }));
     }},
    {"SizeLimitWhileCopying",
     [](const fs::path& file) {
         return exited_with(in_child([&] {
                                limit_file_size(64 << 10);
                                ::_exit(write_backup(file, kStamp).ok() ? 1 : 7);
                            }),
                            7);
     }},
#endif
};

TEST(BackupStopped, LeavesNoBackupForAListingOrARestoreToTake) {
    for (const BackupStopCase& c : kBackupStopCases) {
        SCOPED_TRACE(c.name);
        orvtest::TempDir dir;
        const fs::path file = dir / "show.json";
        const std::string original = "{\"show\": \"" + std::string(1 << 20, 'x') + "\"}\n";
        orvtest::write_bytes(file, original);

        ASSERT_TRUE(c.stop(file));

        const Result<std::vector<FoundBackup>> listed = list_backups(dir.path());
        ASSERT_TRUE(listed.ok()) << listed.error();
        EXPECT_TRUE(listed->empty());
        {
            RestoreRequest request;
            request.files = {{file, dir.path(), {}}};
            request.stamp = parse_backup_stamp(kStamp);
            const Restore restore(std::move(request), "20260101-130000");
            EXPECT_EQ(restore.restore_file(0).result, RestoreFileResult::NoBackup);
        }
        EXPECT_EQ(orvtest::read_bytes(file), original);
        expect_only_temporary_files_besides(dir.path(), {"show.json"});

        // The next backup is whole and takes the name.
        const Result<Backup> backup = write_backup(file, kStamp);
        ASSERT_TRUE(backup.ok()) << backup.error();
        EXPECT_EQ(backup->path, backup_path(file, kStamp));
        EXPECT_EQ(orvtest::read_bytes(backup->path), original);
    }
}

// Between the copy and its name, the copy is whole and no backup name is taken yet.
TEST(BackupStopped, TheCopyIsWholeBeforeItTakesItsName) {
    orvtest::TempDir dir;
    const fs::path file = dir / "show.json";
    orvtest::write_bytes(file, "old contents");
    std::vector<std::string> seen;
    const StepHookScope hook([&](std::string_view step, const fs::path& temp) {
        seen.emplace_back(step);
        EXPECT_EQ(temp.parent_path(), dir.path());
        EXPECT_EQ(path_to_utf8(temp.filename()).rfind(kTemporaryPrefix, 0), 0u);
        EXPECT_EQ(orvtest::read_bytes(temp), "old contents");
        EXPECT_FALSE(fs::exists(fs::symlink_status(backup_path(file, kStamp))));
    });
    const Result<Backup> backup = write_backup(file, kStamp);
    ASSERT_TRUE(backup.ok()) << backup.error();
    EXPECT_EQ(seen, std::vector<std::string>{"backup copied"});
    EXPECT_EQ(TempFolder::listing(dir.path()),
              (std::set<std::string>{"show.json", "show.json.bak.20260101-120000"}));
}

// ---------------------------------------------------------------------------------------------
// Temporary files a crash left are removed by the next run or restore in the folder

constexpr const char* kOurs = ".orvtmp-0000abcd0123456789abcdef";

// The name of the temporary file of ours in dir; "<none>" without one.
std::string temporary_file_in(const fs::path& dir) {
    for (const std::string& name : TempFolder::listing(dir)) {
        if (name.rfind(kTemporaryPrefix, 0) == 0)
            return name;
    }
    return "<none>";
}

struct StrayCase {
    const char* name;
    // Puts a file at dir; returns its name. held: kept open (as a running program of ours
    // would) until the clean-up is done.
    std::function<std::string(const fs::path& dir, platform::File& held)> arrange;
    bool removed;
};

const StrayCase kStrayCases[] = {
    {"LeftByABackupStoppedPartWay",
     [](const fs::path& dir, platform::File&) {
         const StepHookScope hook([](std::string_view step, const fs::path&) {
             if (step == "backup copied")
                 throw Stopped();
         });
         try {
             static_cast<void>(write_backup(dir / "show.json", kStamp));
         } catch (const Stopped&) {
         }
         return temporary_file_in(dir);
     },
     true},
    {"OursAndHeldByNoOne",
     [](const fs::path& dir, platform::File&) {
         orvtest::write_bytes(dir / kOurs, "left");
         return std::string(kOurs);
     },
     true},
    {"OursAndHeldByARunningProgram",
     [](const fs::path& dir, platform::File& held) {
         EXPECT_FALSE(held.create_new(dir / kOurs, 0600));
         platform::hold(held);
         return std::string(kOurs);
     },
     false},
    {"ANameLikeOursButShorter",
     [](const fs::path& dir, platform::File&) {
         orvtest::write_bytes(dir / ".orvtmp-0000abcd", "someone's");
         return std::string(".orvtmp-0000abcd");
     },
     false},
    {"ANameLikeOursInCapitals",
     [](const fs::path& dir, platform::File&) {
         orvtest::write_bytes(dir / ".orvtmp-0000ABCD0123456789ABCDEF", "someone's");
         return std::string(".orvtmp-0000ABCD0123456789ABCDEF");
     },
     false},
#if !defined(_WIN32)
    {"KilledOnceCopied",
     [](const fs::path& dir, platform::File&) {
         EXPECT_TRUE(killed(in_child([&] {
             set_step_hook([](std::string_view step, const fs::path&) {
                 if (step == "backup copied")
                     ::raise(SIGKILL);
             });
             static_cast<void>(write_backup(dir / "show.json", kStamp));
         })));
         return temporary_file_in(dir);
     },
     true},
    {"ALinkWithOurName",
     [](const fs::path& dir, platform::File&) {
         fs::create_symlink("show.json", dir / kOurs);
         return std::string(kOurs);
     },
     false},
#endif
};

TEST(StrayTemporaryFiles, OfOursThatNoOneHoldsAreRemovedByTheNextRun) {
    for (const StrayCase& c : kStrayCases) {
        for (const bool restore : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (restore ? ", a restore" : ", a run"));
            orvtest::TempDir dir;
            orvtest::write_bytes(dir / "show.json", "show");
            platform::File held;
            const std::string name = c.arrange(dir.path(), held);
            ASSERT_TRUE(TempFolder::listing(dir.path()).contains(name)) << name;

            if (restore) {
                RestoreRequest request;
                request.files = {{dir / "show.json", dir.path(), {}}};
                const Restore restoring(std::move(request), "20260101-130000");
            } else {
                static_cast<void>(reserve_run_stamp({dir / "show.json"}, kStamp));
            }

            EXPECT_EQ(TempFolder::listing(dir.path()).contains(name), !c.removed);
            EXPECT_EQ(orvtest::read_bytes(dir / "show.json"), "show");
        }
    }
}

}  // namespace
}  // namespace showdoc
