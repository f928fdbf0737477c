// What a save takes from the window's controls: what stands in its way, and the request it makes.
#include "showsplicer/core/save_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "showdoc/clock.h"
#include "showdoc/files.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace showsplicer {
namespace {

namespace fs = std::filesystem;

// Two empty cues make 0 and 1 valid ticks. The description ends in a line feed, so an entry counts
// as unedited only if that line feed is still there.
constexpr const char* kShow =
    R"({"show": {"name": "Gala", "id": "G-7", "description": "Saal 1\n", "patternCue": [{}, {}]}})";

class SplicerSaveForm : public ::testing::Test {
  protected:
    SplicerSaveForm() : file(dir.path() / "show.json") { orvtest::write_bytes(file, kShow); }

    // The order of these members matters, since they are built as declared: file takes its path
    // from dir, and session takes clock. The constructor's body writes the show once all four
    // exist.
    orvtest::TempDir dir;
    fs::path file;
    showdoc::FixedClock clock{{2026, 12, 15, 10, 15, 0}};
    TransferSession session{clock};
};

// The shows first, then the ticks: the first that is missing is named.
TEST_F(SplicerSaveForm, NamesWhatStandsInTheWayOfASave) {
    struct Case {
        const char* name;
        bool source;
        bool target;
        std::vector<int> ticked;
        SaveMissing missing;
    };
    const Case cases[] = {
        {"ready", true, true, {1}, SaveMissing::None},
        {"nothing loaded", false, false, {}, SaveMissing::Shows},
        {"no source", false, true, {0}, SaveMissing::Shows},
        {"no target", true, false, {0}, SaveMissing::Shows},
        {"no tick", true, true, {}, SaveMissing::TickedCues},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so that a show loaded by one case cannot make the next one
        // look ready.
        TransferSession fresh(clock);
        if (c.source) {
            ASSERT_TRUE(fresh.load_source(file).ok());
        }
        if (c.target) {
            ASSERT_TRUE(fresh.load_target(file).ok());
        }
        // Path and backup box are the same in each case; only the loaded shows and the ticks
        // decide the answer.
        EXPECT_EQ(save_missing(fresh, {c.ticked, {}, "x.json", true}), c.missing);
    }
}

// The request: the ticks in ascending order, the typed path without surrounding whitespace, the
// backup box, and of the entries only those the user changed since they were filled in.
TEST_F(SplicerSaveForm, AsksForTheTickedCuesTheTrimmedPathAndTheEditedEntriesOnly) {
    // One file serves as both sides. The target's name, ID and description are what the form's
    // entries are compared with.
    ASSERT_TRUE(session.load_source(file).ok());
    ASSERT_TRUE(session.load_target(file).ok());
    struct Case {
        const char* name;
        SaveForm form;
        std::vector<std::size_t> ticked;
        std::string output;
        // Nothing means that the entry was not edited; an empty string means that the user cleared
        // it and the target's text is to be emptied.
        std::optional<std::string> name_set, id_set, description_set;
    };
    const std::string typed = showdoc::path_to_utf8(dir.path() / "out.json");
    // Ticks 1, 0 come out as 0, 1. Only the path is trimmed: the name " Gala 2027" keeps its
    // leading space, because there it is part of what the user typed.
    const Case cases[] = {
        {"entries as filled in",
         {{1, 0}, {"Gala", "G-7", "Saal 1\n"}, typed, true},
         {0, 1},
         typed,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"name and description edited, path with spaces around",
         {{0}, {" Gala 2027", "G-7", ""}, " \t" + typed + "  ", false},
         {0},
         typed,
         " Gala 2027",
         std::nullopt,
         ""},
        {"ID edited",
         {{1}, {"Gala", "G-8", "Saal 1\n"}, typed, true},
         {1},
         typed,
         std::nullopt,
         "G-8",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveRequest request = save_request(session, c.form);
        EXPECT_EQ(request.ticked, c.ticked);
        // The request holds a path and output_text the same trimmed text, so both must agree on
        // what was cut off.
        EXPECT_EQ(request.output, showdoc::path_from_utf8(c.output));
        EXPECT_EQ(output_text(c.form), c.output);
        EXPECT_EQ(request.make_backup, c.form.make_backup);
        EXPECT_EQ(request.entries.name, c.name_set);
        EXPECT_EQ(request.entries.id, c.id_set);
        EXPECT_EQ(request.entries.description, c.description_set);
    }
}

}  // namespace
}  // namespace showsplicer
