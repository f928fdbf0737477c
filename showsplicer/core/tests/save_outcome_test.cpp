// What a save reports and keeps, as the window's log and box show it: a failed write names the
// writer's own reason, and the backup of a target changed on disk keeps what the disk held.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "showdoc/backups.h"
#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showsplicer/core/session.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace showsplicer {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSource = R"({"show": {"patternCue": [{"name": "Intro"}]}})";
constexpr const char* kTarget = R"({"show": {"name": "T", "patternCue": []}})";
constexpr const char* kStamp = "20261215-101500";

class SplicerSaveOutcome : public ::testing::Test {
  protected:
    SplicerSaveOutcome() : source(dir.path() / "source.json"), target(dir.path() / "target.json") {
        orvtest::write_bytes(source, kSource);
        orvtest::write_bytes(target, kTarget);
    }
    void load_both() {
        ASSERT_TRUE(session.load_source(source).ok());
        ASSERT_TRUE(session.load_target(target).ok());
    }

    orvtest::TempDir dir;
    fs::path source;
    fs::path target;
    showdoc::FixedClock clock{{2026, 12, 15, 10, 15, 0}};
    TransferSession session{clock};
};

// The failure is the writer's own description of why it can't write there, whatever the cause.
TEST_F(SplicerSaveOutcome, AFailedWriteNamesTheWritersReason) {
    struct Case {
        const char* name;
        std::function<fs::path()> output;
    };
    const Case cases[] = {
        {"missing folder", [&] { return dir.path() / "no-such-folder" / "out.json"; }},
        {"parent is a file",
         [&] {
             orvtest::write_bytes(dir.path() / "plain.txt", "x");
             return dir.path() / "plain.txt" / "out.json";
         }},
        {"read-only target",
         [&] {
             fs::permissions(
                 target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                 fs::perm_options::remove);
             return target;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load_both();
        const fs::path output = c.output();
        const SaveOutcome failed = session.save({{0}, {}, output, true});
        const showdoc::Status expected =
            showdoc::write_json(output, showdoc::Document().root(), showdoc::FinalLineEnd::No);
        ASSERT_FALSE(expected.ok());
        EXPECT_EQ(failed.result, SaveResult::WriteFailed);
        EXPECT_EQ(failed.failure.description, expected.error());
        fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    }
}

// Saved after the user said yes to saving over a target changed on disk: the backup holds the
// bytes that were on disk then, not those loaded.
TEST_F(SplicerSaveOutcome, TheBackupOfATargetChangedOnDiskHoldsWhatTheDiskHeld) {
    load_both();
    const std::string changed = R"({"show": {"name": "Von Hand geändert", "patternCue": []}})";
    orvtest::write_bytes(target, changed);
    ASSERT_TRUE(session.save_questions(target).target_changed_on_disk);
    const SaveOutcome saved = session.save({{0}, {}, target, true});
    ASSERT_TRUE(saved.saved()) << saved.failure.description;
    ASSERT_TRUE(saved.backup.has_value());
    EXPECT_EQ(*saved.backup, showdoc::backup_path(target, kStamp));
    EXPECT_EQ(orvtest::read_bytes(*saved.backup), changed);
}

}  // namespace
}  // namespace showsplicer
