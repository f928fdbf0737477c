// Who may write what: the safe replace, its check and backups run by a user who is not the
// administrator. The tests run as root (as CI does); each case runs in a forked child that
// switches to the unprivileged ids 65534 (nobody, nogroup), with a supplementary group where the
// case needs one, on files in a fresh folder that id can reach. Nothing needs to exist in the
// user database. Where switching is impossible the tests are skipped with the reason.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "as_another_user.h"
#include "file_test_support.h"
#include "showdoc/files.h"

namespace fs = std::filesystem;

namespace showdoc {
namespace {

std::string outcome(const Status& status) {
    return status.ok() ? std::string("ok") : status.error();
}

struct Inode {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    ino_t number = 0;
};

Inode inode_of(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777), st.st_ino};
}

class AsAnotherUser : public testing::TempFolder {
  protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "switching to another user needs root";
        fs::permissions(dir_.path(), static_cast<fs::perms>(0755));
        scene_ = dir_ / "scene";
        temp_ = dir_ / "temp";
        fs::create_directory(scene_);
        fs::create_directory(temp_);
        fs::permissions(temp_, static_cast<fs::perms>(01777));
        const ChildRun probe = run_as_nobody({}, {}, [&] {
            return std::string(::access(scene_.c_str(), X_OK) == 0 ? "yes" : "no");
        });
        if (!probe.switched)
            GTEST_SKIP() << "the system refused to switch to uid and gid 65534";
        if (probe.output != "yes")
            GTEST_SKIP() << "uid 65534 can't reach " << dir_.path();
    }

    // A file in the scene owned by uid:gid with mode.
    fs::path make_owned_file(std::string_view name, uid_t uid, gid_t gid, mode_t mode) {
        const fs::path file = scene_ / name;
        put(file, "old contents");
        EXPECT_EQ(::chown(file.c_str(), uid, gid), 0);
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
        return file;
    }

    void set_scene_mode(mode_t mode) { EXPECT_EQ(::chmod(scene_.c_str(), mode), 0); }

    fs::path scene_;  // the folder the cases write in, owned by root
    fs::path temp_;   // the child's temporary folder
};

// The effect a write by uid 65534 has on a file owned by someone else.
struct PermissionCase {
    const char* name;
    mode_t folder_mode;
    bool file_exists;
    uid_t file_owner;
    gid_t file_group;
    mode_t file_mode;
    std::vector<gid_t> child_groups;
    // nullptr when the write succeeds, else a part of the failure's description.
    const char* refused;
    // After a successful write: the owner, group and mode, and whether the file was written in
    // place (same inode) or replaced.
    uid_t owner_after;
    gid_t group_after;
    mode_t mode_after;
    bool in_place;
};

const PermissionCase kPermissionCases[] = {
    {"OwnerKept", 0777, true, kNobody, kTeam, 0640, {kTeam}, nullptr, kNobody, kTeam, 0640, false},
    {"GroupKeptForAGroupMember",
     0777,
     true,
     0,
     kTeam,
     0664,
     {kTeam},
     nullptr,
     kNobody,
     kTeam,
     0664,
     false},
    {"ModeKeptWhereOwnerAndGroupCantBe",
     0777,
     true,
     0,
     0,
     0666,
     {},
     nullptr,
     kNobody,
     kNogroup,
     0666,
     false},
    {"NoWritePermissionRefused", 0777, true, 0, 0, 0644, {}, "Permission denied", 0, 0, 0, false},
    {"ReadOnlyRefusedForItsOwner",
     0777,
     true,
     kNobody,
     kNogroup,
     0444,
     {},
     "file is read-only",
     0,
     0,
     0,
     false},
    {"StickySharedFolderWrittenInPlace",
     01777,
     true,
     0,
     kTeam,
     0666,
     {},
     nullptr,
     0,
     kTeam,
     0666,
     true},
    {"FolderWithoutCreateRightWrittenInPlace",
     0755,
     true,
     0,
     kTeam,
     0666,
     {},
     nullptr,
     0,
     kTeam,
     0666,
     true},
    {"InPlaceNeedsToReadTheOldContents",
     01777,
     true,
     0,
     0,
     0622,
     {},
     "can't be read for a copy",
     0,
     0,
     0,
     false},
    {"NewFileInAFolderWithoutCreateRight",
     0755,
     false,
     0,
     0,
     0,
     {},
     "Permission denied",
     0,
     0,
     0,
     false},
};

void PrintTo(const PermissionCase& c, std::ostream* os) {
    *os << c.name;
}

class PermissionCases : public AsAnotherUser,
                        public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionCases, WriteAndCheckAgreeAndKeepWhatTheyShould) {
    const PermissionCase& c = GetParam();
    const fs::path file =
        c.file_exists ? make_owned_file("show.json", c.file_owner, c.file_group, c.file_mode)
                      : scene_ / "show.json";
    set_scene_mode(c.folder_mode);
    const Inode before = c.file_exists ? inode_of(file) : Inode{};
    const std::set<std::string> listed = listing(scene_);

    const ChildRun run = run_as_nobody(c.child_groups, temp_, [&] {
        const std::string checked = outcome(check_replace(file));
        return checked + '\n' + outcome(replace_file_safely(file, "new contents"));
    });
    ASSERT_TRUE(run.switched);
    const std::size_t split = run.output.find('\n');
    ASSERT_NE(split, std::string::npos) << run.output;
    const std::string checked = run.output.substr(0, split);
    const std::string written = run.output.substr(split + 1);

    EXPECT_EQ(checked, written);
    // Nothing is left beside the file, nor in the temporary folder.
    EXPECT_EQ(listing(scene_), listed);
    EXPECT_TRUE(listing(temp_).empty());
    if (c.refused != nullptr) {
        EXPECT_NE(written.find(c.refused), std::string::npos) << written;
        EXPECT_NE(written.find("show.json"), std::string::npos) << written;
        if (c.file_exists) {
            EXPECT_EQ(contents(file), "old contents");
            const Inode after = inode_of(file);
            EXPECT_EQ(after.number, before.number);
            EXPECT_EQ(after.mode, before.mode);
        }
        return;
    }
    EXPECT_EQ(written, "ok");
    EXPECT_EQ(contents(file), "new contents");
    const Inode after = inode_of(file);
    EXPECT_EQ(after.owner, c.owner_after);
    EXPECT_EQ(after.group, c.group_after);
    EXPECT_EQ(after.mode, c.mode_after);
    EXPECT_EQ(after.number == before.number, c.in_place);
}

INSTANTIATE_TEST_SUITE_P(Files, PermissionCases, ::testing::ValuesIn(kPermissionCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A write in place that fails part-way puts the old contents back and names the copy it kept.
TEST_F(AsAnotherUser, AFailedWriteInPlacePutsTheOldContentsBack) {
    const fs::path file = make_owned_file("show.json", 0, 0, 0666);
    set_scene_mode(0755);
    const Inode before = inode_of(file);

    const ChildRun run = run_as_nobody({}, temp_, [&] {
        // A file size limit makes the write fail part-way, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &small);
        return outcome(replace_file_safely(file, std::string(4096, 'x')));
    });
    ASSERT_TRUE(run.switched);

    EXPECT_NE(run.output.find("cannot write"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("its old contents were put back"), std::string::npos) << run.output;
    EXPECT_EQ(contents(file), "old contents");
    EXPECT_EQ(inode_of(file).number, before.number);
    const std::set<std::string> copies = listing(temp_);
    ASSERT_EQ(copies.size(), 1u);
    const fs::path copy = temp_ / *copies.begin();
    EXPECT_NE(run.output.find(path_to_utf8(copy)), std::string::npos) << run.output;
    EXPECT_EQ(contents(copy), "old contents");
}

TEST_F(AsAnotherUser, ABackupWhereNoFileMayBeCreatedIsRefusedAndTheCheckSaysSo) {
    const fs::path file = make_owned_file("show.json", 0, 0, 0666);
    set_scene_mode(0755);
    const ChildRun run = run_as_nobody({}, temp_, [&] {
        const std::string checked = outcome(check_backup(file, "20260101-120000"));
        const Result<Backup> backup = write_backup(file, "old contents", "20260101-120000");
        return checked + '\n' + (backup.ok() ? std::string("ok") : backup.error());
    });
    ASSERT_TRUE(run.switched);
    const std::size_t split = run.output.find('\n');
    ASSERT_NE(split, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(0, split), run.output.substr(split + 1));
    EXPECT_NE(run.output.find("cannot write the backup"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Permission denied"), std::string::npos) << run.output;
    EXPECT_EQ(listing(scene_), std::set<std::string>{"show.json"});
}

// A backup that is another name of the file would change with a write in place: where the
// folder refuses the rename (a shared folder with the sticky bit, a file of another owner), the
// backup is a copy and the write in place leaves it alone; where the rename is allowed, the
// backup is another name and the new contents are a new file.
TEST_F(AsAnotherUser, ABackupIsACopyWhereTheWriteGoesInPlace) {
    struct Case {
        const char* name;
        uid_t owner;
        mode_t folder_mode;
        bool shares_file;
        bool in_place;
    };
    const Case cases[] = {
        {"another owner's file in a sticky folder", 0, 01777, false, true},
        {"own file in a sticky folder", kNobody, 01777, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(scene_);
        fs::create_directory(scene_);
        const fs::path file = make_owned_file("show.json", c.owner, kNogroup, 0666);
        set_scene_mode(c.folder_mode);
        const Inode before = inode_of(file);
        const ChildRun run = run_as_nobody({}, temp_, [&] {
            const Result<Backup> backup = write_backup(file, "old contents", "20260101-120000");
            if (!backup)
                return backup.error();
            const Status written = replace_file_safely(file, "new contents", &*backup);
            return std::string(backup->shares_file ? "shared " : "copy ") +
                   (written.ok() ? std::string("ok") : written.error());
        });
        ASSERT_TRUE(run.switched);
        EXPECT_EQ(run.output, std::string(c.shares_file ? "shared " : "copy ") + "ok");
        EXPECT_EQ(contents(file), "new contents");
        EXPECT_EQ(inode_of(file).number == before.number, c.in_place);
        EXPECT_EQ(contents(backup_path(file, "20260101-120000")), "old contents");
    }
}

// Told that its backup is another name of the file, a replace that could only write in place
// refuses: the backup would change with the file.
TEST_F(AsAnotherUser, NoWriteInPlaceOverABackupThatSharesTheFile) {
    const fs::path file = make_owned_file("show.json", 0, kNogroup, 0666);
    set_scene_mode(01777);
    const Backup shared{scene_ / "show.bak.20260101-120000.json", true};
    const ChildRun run = run_as_nobody(
        {}, temp_, [&] { return outcome(replace_file_safely(file, "new contents", &shared)); });
    ASSERT_TRUE(run.switched);
    EXPECT_NE(run.output, "ok");
    EXPECT_NE(run.output.find("show.json"), std::string::npos) << run.output;
    EXPECT_EQ(contents(file), "old contents");
    EXPECT_EQ(listing(scene_), std::set<std::string>{"show.json"});
}

// The administrator may give the new file away: it keeps the old file's owner and group.
TEST_F(AsAnotherUser, TheAdministratorKeepsTheOwner) {
    const fs::path file = make_owned_file("show.json", kNobody, kTeam, 0640);
    const Status replaced = replace_file_safely(file, "new contents");
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    const Inode after = inode_of(file);
    EXPECT_EQ(after.owner, kNobody);
    EXPECT_EQ(after.group, kTeam);
    EXPECT_EQ(after.mode, 0640u);
    EXPECT_EQ(contents(file), "new contents");
}

}  // namespace
}  // namespace showdoc
