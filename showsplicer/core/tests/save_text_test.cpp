// The log lines of a save, in English as the window logs them and showtool prints them.
#include "showsplicer/core/save_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "showdoc/files.h"

namespace showsplicer {
namespace {

Table english() {
    return load_language_file(showdoc::path_from_utf8(SHOWSPLICER_SOURCE_DIR "/en.cfg"));
}

struct SaveTextCase {
    const char* name;
    std::vector<std::size_t> ticked;
    SaveOutcome outcome;
    std::vector<std::string> lines;
};

SaveOutcome saved_everything() {
    SaveOutcome o;
    o.result = SaveResult::Saved;
    o.transfer.name = "Neujahr";
    o.transfer.id = "NY-1";
    o.transfer.id_key = "id";
    o.transfer.description_set = true;
    o.transfer.copied = 2;
    o.transfer.repeated_uuids = {"u-0", "7"};
    o.backup = showdoc::path_from_utf8("shows/Bühne.json.bak.20261215-101500");
    return o;
}

SaveOutcome failed(SaveResult result, const char* description) {
    SaveOutcome o;
    o.result = result;
    o.failure = showdoc::make_failure(description);
    o.transfer.copied = 1;
    return o;
}

TEST(SaveLogLines, FollowWhatTheSaveSetAndHowItEnded) {
    const Table en = english();
    ASSERT_FALSE(en.empty());
    const SaveTextCase cases[] = {
        {"SavedWithEverythingSet",
         {0, 2},
         saved_everything(),
         {"Ticked cues: [0, 2]", "Target show name set to: Neujahr",
          "Target show ID set to: NY-1 (field “id”)", "Target show description set.",
          "Copied cues whose UUID already occurs in the target show: u-0, 7",
          "Backup written: shows/Bühne.json.bak.20261215-101500", "Done – cues copied: 2"}},
        {"BackupFailed",
         {1},
         failed(SaveResult::BackupFailed, "cannot write the backup 'x': Permission denied"),
         {"Ticked cues: [1]", "Target show name left unchanged.", "Target show ID left unchanged.",
          "Target show description left unchanged.",
          "Backup failed – the target show was not saved: cannot write the backup 'x': "
          "Permission denied"}},
        {"WriteFailed",
         {1},
         failed(SaveResult::WriteFailed, "cannot write 'x': file is read-only"),
         {"Ticked cues: [1]", "Target show name left unchanged.", "Target show ID left unchanged.",
          "Target show description left unchanged.",
          "Saving failed – the file was left unchanged: cannot write 'x': file is read-only"}},
        // The ticks as the save takes them: ascending, each once.
        {"TickedTwice",
         {2, 0, 2},
         failed(SaveResult::WriteFailed, "cannot write 'x': file is read-only"),
         {"Ticked cues: [0, 2]", "Target show name left unchanged.",
          "Target show ID left unchanged.", "Target show description left unchanged.",
          "Saving failed – the file was left unchanged: cannot write 'x': file is read-only"}},
    };
    for (const SaveTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(save_log_lines(en, c.ticked, c.outcome), c.lines);
    }
}

}  // namespace
}  // namespace showsplicer
