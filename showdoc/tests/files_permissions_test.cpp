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

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "as_another_user.h"
#include "file_test_support.h"
#include "files_internal.h"
#include "showdoc/backups.h"
#include "showdoc/files.h"
#include "showdoc/replace.h"
#include "testsupport/file_bytes.h"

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
        if (const std::optional<std::string> why = why_not_as_nobody(scene_))
            GTEST_SKIP() << *why;
    }

    // A file in the scene owned by uid:gid with mode.
    fs::path make_owned_file(std::string_view name, uid_t uid, gid_t gid, mode_t mode) {
        const fs::path file = scene_ / name;
        orvtest::write_bytes(file, "old contents");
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
        const Result<Backup> backup = write_backup(file, "20260101-120000");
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

// A backup is a file of its own, also when the write after it fails or goes in place: it never
// shares the show's identity, neither has another name, and a later write in place (here our own,
// in a folder that refuses new files) leaves the backup's bytes as they were.
struct BackupThenWriteCase {
    const char* name;
    mode_t folder_mode;  // while the backup and the first write are made
    uid_t file_owner;
    mode_t file_mode;
    rlim_t size_limit;    // for the write, as a full disk would; 0: none
    const char* refused;  // a part of the write's failure; nullptr: it succeeds
};

const BackupThenWriteCase kBackupThenWriteCases[] = {
    {"ReadOnlyShow", 0777, kNobody, 0444, 0, "file is read-only"},
    {"FullDisk", 0777, kNobody, 0644, 1024, "cannot write"},
    {"RenameRefusedWrittenInPlace", 01777, 0, 0666, 0, nullptr},
    {"RenameRefusedFullDisk", 01777, 0, 0666, 1024, "cannot write"},
};

void PrintTo(const BackupThenWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class BackupThenWrite : public AsAnotherUser,
                        public ::testing::WithParamInterface<BackupThenWriteCase> {};

TEST_P(BackupThenWrite, LeavesABackupOfItsOwnThatALaterWriteInPlaceLeavesAlone) {
    const BackupThenWriteCase& c = GetParam();
    const fs::path file = make_owned_file("show.json", c.file_owner, kNogroup, c.file_mode);
    set_scene_mode(c.folder_mode);
    const fs::path backup = backup_path(file, "20260101-120000");

    const ChildRun run = run_as_nobody({}, temp_, [&] {
        const Result<Backup> made = write_backup(file, "20260101-120000");
        if (!made)
            return "backup: " + made.error();
        if (c.size_limit > 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small{};
            ::getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = c.size_limit;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        return outcome(replace_file_safely(file, std::string(4096, 'n')));
    });
    ASSERT_TRUE(run.switched);
    if (c.refused == nullptr)
        EXPECT_EQ(run.output, "ok");
    else
        EXPECT_NE(run.output.find(c.refused), std::string::npos) << run.output;
    EXPECT_EQ(contents(file), c.refused == nullptr ? std::string(4096, 'n') : "old contents");
    EXPECT_EQ(contents(backup), "old contents");
    EXPECT_NE(inode_of(backup).number, inode_of(file).number);
    EXPECT_EQ(fs::hard_link_count(file), 1u);
    EXPECT_EQ(fs::hard_link_count(backup), 1u);

    // Later, the file is writable again and its folder takes no new files: the next write goes
    // into the file itself.
    EXPECT_EQ(::chmod(file.c_str(), 0666), 0);
    set_scene_mode(0755);
    const ChildRun later = run_as_nobody(
        {}, temp_, [&] { return outcome(replace_file_safely(file, "a later write")); });
    ASSERT_TRUE(later.switched);
    EXPECT_EQ(later.output, "ok");
    EXPECT_EQ(contents(file), "a later write");
    EXPECT_EQ(contents(backup), "old contents");
}

INSTANTIATE_TEST_SUITE_P(Files, BackupThenWrite, ::testing::ValuesIn(kBackupThenWriteCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Written in place, the file keeps its identity: its other names see the new contents, as after
// any plain save; written through a new file, they keep the old ones.
TEST_F(AsAnotherUser, OtherNamesSeeAWriteInPlace) {
    const fs::path file = make_owned_file("show.json", 0, kNogroup, 0666);
    const fs::path other = scene_ / "other name.json";
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    set_scene_mode(0755);
    const ChildRun run =
        run_as_nobody({}, temp_, [&] { return outcome(replace_file_safely(file, "new")); });
    ASSERT_TRUE(run.switched);
    EXPECT_EQ(run.output, "ok");
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(contents(other), "new");
    EXPECT_EQ(listing(scene_), (std::set<std::string>{"other name.json", "show.json"}));
}

// Written in place, the file is checked for a change just before it is emptied.
TEST_F(AsAnotherUser, AWriteInPlaceLeavesAFileChangedMeanwhile) {
    const fs::path file = make_owned_file("show.json", 0, kNogroup, 0666);
    set_scene_mode(0755);
    const ChildRun run = run_as_nobody({}, temp_, [&] {
        const Result<FileVersion> read = file_version(file);
        if (!read)
            return read.error();
        orvtest::write_bytes(file, "another program's contents");
        const Status written = replace_file_safely(file, "new", &*read);
        return std::string(!written.ok() && changed_meanwhile(written.failure()) ? "changed "
                                                                                 : "? ") +
               outcome(written);
    });
    ASSERT_TRUE(run.switched);
    EXPECT_EQ(run.output.rfind("changed ", 0), 0u) << run.output;
    EXPECT_EQ(contents(file), "another program's contents");
    EXPECT_EQ(listing(scene_), std::set<std::string>{"show.json"});
    EXPECT_TRUE(listing(temp_).empty());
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

// ---------------------------------------------------------------------------------------------
// The copy of the old contents a write in place keeps

// The names in folder that a copy of old contents has ("orvcopy-" and hex digits).
std::vector<fs::path> copies_in(const fs::path& folder) {
    std::vector<fs::path> copies;
    for (const std::string& name : testing::TempFolder::listing(folder)) {
        if (name.rfind("orvcopy-", 0) == 0)
            copies.push_back(folder / name);
    }
    return copies;
}

// Where a write in place keeps the copy of the old contents once it succeeded.
enum class KeptCopy { None, Beside, Apart };

struct KeptCopyCase {
    const char* name;
    mode_t folder_mode;
    uid_t file_owner;
    bool backup;    // the replace makes a backup first
    KeptCopy kept;  // where the copy stays, named by the outcome
};

const KeptCopyCase kKeptCopyCases[] = {
    // The folder takes no new file: the copy goes to the folder for temporary files (TMPDIR).
    {"FolderWithoutCreateRightKeepsItApart", 0755, 0, false, KeptCopy::Apart},
    // A shared folder with the sticky bit takes a new file, but no rename over another's file.
    {"StickyFolderKeepsItBeside", 01777, 0, false, KeptCopy::Beside},
    // The backup holds the same old contents: no second copy stays.
    {"WithABackupOnlyTheBackupStays", 01777, 0, true, KeptCopy::None},
    // Replaced through a new file: no copy at all.
    {"ReplacedThroughANewFileKeepsNone", 0777, kNobody, false, KeptCopy::None},
};

void PrintTo(const KeptCopyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeptCopies : public AsAnotherUser, public ::testing::WithParamInterface<KeptCopyCase> {};

TEST_P(KeptCopies, AWriteInPlaceNamesTheCopyOfTheOldContentsThatStays) {
    const KeptCopyCase& c = GetParam();
    const fs::path file = make_owned_file("show.json", c.file_owner, kNogroup, 0666);
    set_scene_mode(c.folder_mode);

    const ChildRun run = run_as_nobody({}, temp_, [&] {
        ReplaceOptions options;
        if (c.backup)
            options.backup = BackupStamp{"20260101-120000", 1};
        const ReplaceOutcome replaced = replace_with_backup(file, "new contents", options);
        return std::string(replaced.result == ReplaceResult::Replaced
                               ? "replaced"
                               : replaced.failure.description) +
               '\n' + path_to_utf8(replaced.old_contents) + '\n' + path_to_utf8(replaced.backup);
    });
    ASSERT_TRUE(run.switched);
    const std::size_t first = run.output.find('\n');
    const std::size_t second = run.output.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(0, first), "replaced");
    const fs::path named = path_from_utf8(run.output.substr(first + 1, second - first - 1));
    const fs::path backup = path_from_utf8(run.output.substr(second + 1));
    EXPECT_EQ(contents(file), "new contents");

    const std::vector<fs::path> beside = copies_in(scene_);
    const std::vector<fs::path> apart = copies_in(temp_);
    switch (c.kept) {
        case KeptCopy::None:
            EXPECT_TRUE(named.empty()) << named;
            EXPECT_TRUE(beside.empty());
            EXPECT_TRUE(apart.empty());
            break;
        case KeptCopy::Beside:
            EXPECT_EQ(beside, std::vector<fs::path>{named});
            EXPECT_TRUE(apart.empty());
            break;
        case KeptCopy::Apart:
            EXPECT_TRUE(beside.empty());
            EXPECT_EQ(apart, std::vector<fs::path>{named});
            break;
    }
    if (!named.empty()) {
        EXPECT_EQ(contents(named), "old contents");
    }
    EXPECT_EQ(backup.empty(), !c.backup) << backup;
    if (c.backup) {
        EXPECT_EQ(contents(backup), "old contents");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, KeptCopies, ::testing::ValuesIn(kKeptCopyCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct InPlaceKillCase {
    const char* name;
    mode_t folder_mode;  // 0755: the copy goes apart; 01777: beside the file
    bool half_written;   // killed after a part of the new contents, else once the copy is kept
};

const InPlaceKillCase kInPlaceKillCases[] = {
    {"KilledOnceTheCopyIsKeptApart", 0755, false},
    {"KilledOnceTheCopyIsKeptBeside", 01777, false},
    {"KilledHalfWritten", 0755, true},
};

void PrintTo(const InPlaceKillCase& c, std::ostream* os) {
    *os << c.name;
}

class InPlaceKilled : public AsAnotherUser,
                      public ::testing::WithParamInterface<InPlaceKillCase> {};

// A write in place can't be made in one step: killed part-way, the file may be cut, and the copy
// of its old contents stays whole where the write keeps it, left alone by the clean-up of stray
// temporary files that a later run makes.
TEST_P(InPlaceKilled, LeavesTheOldContentsWholeInTheCopy) {
    const InPlaceKillCase& c = GetParam();
    const fs::path file = make_owned_file("show.json", 0, kNogroup, 0666);
    set_scene_mode(c.folder_mode);

    const orvtest::NobodyRun child = orvtest::run_as_nobody({}, temp_, {}, [&] {
        if (!c.half_written) {
            set_step_hook([](std::string_view step, const fs::path&) {
                if (step == "old contents kept")
                    ::raise(SIGKILL);
            });
        }
        static_cast<void>(replace_file_streaming(file, [&](const ChunkSink& sink) -> Status {
            sink("new");
            if (c.half_written)
                ::raise(SIGKILL);
            sink(" contents");
            return {};
        }));
        return std::string();
    });
    ASSERT_TRUE(child.switched);
    ASSERT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL) << child.status;

    EXPECT_EQ(contents(file), c.half_written ? "new" : "old contents");
    const fs::path kept_in = c.folder_mode == 0755 ? temp_ : scene_;
    const std::vector<fs::path> copies = copies_in(kept_in);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(contents(copies.front()), "old contents");
    EXPECT_EQ(listing(scene_).size(), c.folder_mode == 0755 ? 1u : 2u);

    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
    remove_stray_temporary_files(scene_, later);
    remove_stray_temporary_files(temp_, later);
    EXPECT_EQ(contents(copies.front()), "old contents");
}

INSTANTIATE_TEST_SUITE_P(Files, InPlaceKilled, ::testing::ValuesIn(kInPlaceKillCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A run's stamp taken by another user in a folder of shows: where the folder takes no new file
// from it, the stamp counts as held (no backup can be made there either, so none is shared);
// where it does, a reservation of another user's that can't be opened is taken, never shared.
struct ReserveAsNobodyCase {
    const char* name;
    mode_t folder_mode;
    bool root_holds;    // a run of root's holds the stamp in the folder meanwhile
    const char* stamp;  // the one the other user's run gets
    bool backup_made;   // whether a backup with it can then be made there
};

constexpr const char* kNobodyNow = "20260314-150926";

const ReserveAsNobodyCase kReserveAsNobodyCases[] = {
    {"NoNewFileCountsAsHeld", 0755, false, "20260314-150926", false},
    {"NoNewFileWhileRootHoldsIt", 0755, true, "20260314-150926", false},
    {"AnotherUsersReservationIsTaken", 0777, true, "20260314-150926.2", true},
    {"AFreeFolder", 0777, false, "20260314-150926", true},
};

class ReserveAsNobody : public AsAnotherUser,
                        public ::testing::WithParamInterface<ReserveAsNobodyCase> {};

TEST_P(ReserveAsNobody, NeverSharesAStampWhereBackupsCanBeMade) {
    const ReserveAsNobodyCase& c = GetParam();
    const fs::path file = make_owned_file("show.json", 0, 0, 0666);
    std::optional<StampReservation> roots;
    if (c.root_holds)
        roots.emplace(reserve_run_stamp({file}, kNobodyNow));
    set_scene_mode(c.folder_mode);
    const std::set<std::string> before = listing(scene_);

    const ChildRun run = run_as_nobody({}, temp_, [&] {
        const StampReservation reservation = reserve_run_stamp({file}, kNobodyNow);
        const BackupStamp& stamp = reservation.stamp();
        const Result<Backup> backup = write_backup(file, stamp.time, stamp.number);
        return stamp.text() + (reservation.reserved() ? " reserved" : " unreserved") +
               (backup.ok() ? " backed up" : " no backup");
    });
    ASSERT_TRUE(run.switched);
    EXPECT_EQ(run.output,
              std::string(c.stamp) + " reserved" + (c.backup_made ? " backed up" : " no backup"));
    if (!c.backup_made) {
        EXPECT_EQ(listing(scene_), before);
    }
    if (roots) {
        EXPECT_EQ(roots->stamp().text(), kNobodyNow);
    }
}

INSTANTIATE_TEST_SUITE_P(Stamps, ReserveAsNobody, ::testing::ValuesIn(kReserveAsNobodyCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace showdoc
