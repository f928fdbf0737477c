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

}  // namespace
}  // namespace showdoc
