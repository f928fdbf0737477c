// The source show of a run: loading it, the block a run copies, and what a run still lacks.
#include "blockcaster/core/source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>

#include "blockcaster/core/cuelist.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;

// One file to load and what must come of it. A null cues_path marks a failure, and then the cue
// count isn't looked at.
struct LoadCase {
    const char* name;
    const char* content;    // nullptr: no file; "<folder>": a folder at the path
    const char* cues_path;  // nullptr: the load fails
    std::size_t cues;
    bool no_cues;  // the failure is that there is no cue list
};

// Found by GoogleTest through the argument's namespace, so a failing case is printed by its name
// instead of as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadSource : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadSource, ReadsTheShowAndFindsItsCueList) {
    const LoadCase& c = GetParam();
    orvtest::TempDir dir;
    const fs::path file = dir.path() / "source.json";
    // The null check comes first because making a std::string from a null pointer is undefined.
    // With null content nothing is created, which is the missing file case.
    if (c.content != nullptr && std::string(c.content) == "<folder>")
        fs::create_directory(file);
    else if (c.content != nullptr)
        orvtest::write_bytes(file, c.content);

    showdoc::Result<SourceShow> loaded = load_source_show(file);

    if (c.cues_path == nullptr) {
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(no_cue_list(loaded.failure()), c.no_cues);
        // A failure to read passes on the reader's own message, so the expected text is taken from
        // read_json on the same path instead of being written out here.
        EXPECT_EQ(loaded.error(), c.no_cues ? std::string("no cue list was found")
                                            : showdoc::read_json(file).error());
        return;
    }
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // Moved, the show keeps its cue list: it lies in the document's own memory.
    const SourceShow source = std::move(loaded).value();
    EXPECT_EQ(source.path, file);
    EXPECT_EQ(source.cues_path, c.cues_path);
    ASSERT_NE(source.cues, nullptr);
    EXPECT_EQ(source.cues->size(), c.cues);
    // Reads the first cue through the pointer after the move, which would fail if the cues had
    // stayed behind in the moved-from result.
    EXPECT_EQ(showdoc::pretty_json((*source.cues)[0]),
              "{\n  \"name\": \"first\",\n  \"params\": {\n    \"dim\": 1\n  }\n}");
}

// A list at the fixed place is named "show.patternCue", while one found by the scan has a path
// that starts at "root". An empty list at the fixed place counts as no cue list, the same as a
// show without cues, whereas unreadable input is a failure of another kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSource,
    ::testing::Values(
        LoadCase{"FixedPath",
                 R"({"show": {"patternCue": [{"name": "first", "params": {"dim": 1}}, {}]}})",
                 "show.patternCue", 2, false},
        LoadCase{"FoundByTheScan",
                 R"({"data": {"cues": [{"name": "first", "params": {"dim": 1}}]}})",
                 "root.data.cues", 1, false},
        LoadCase{"EmptyCueList", R"({"show": {"patternCue": []}})", nullptr, 0, true},
        LoadCase{"NoCueAnywhere", R"({"show": {"name": "x"}})", nullptr, 0, true},
        LoadCase{"InvalidJson", R"({"show": )", nullptr, 0, false},
        LoadCase{"Missing", nullptr, nullptr, 0, false},
        LoadCase{"AFolder", "<folder>", nullptr, 0, false}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The first failure has the very text of the real one and is still not taken for it, so the
// message can be reworded without breaking callers, but the test can't be replaced by comparing
// texts.
TEST(NoCueList, TellsOnlyThatFailureApart) {
    EXPECT_FALSE(no_cue_list(showdoc::make_failure("no cue list was found")));
    showdoc::Failure missing = showdoc::make_failure(showdoc::FailureKind::System, "x");
    missing.code = std::make_error_code(std::errc::no_such_file_or_directory);
    EXPECT_FALSE(no_cue_list(missing));
}

// One cue, the group asked for and the block expected there.
struct BlockCase {
    const char* name;
    const char* cue;
    int g;
    const char* block;  // the block as JSON text; nullptr: none
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class SourceBlock : public ::testing::TestWithParam<BlockCase> {};

// Covers both what counts as a block and that the result points into the cue, which means the
// document must outlive the pointer.
TEST_P(SourceBlock, IsTheValueUnderTheGroupsKeyUnlessMissingOrNull) {
    const BlockCase& c = GetParam();
    const showdoc::Result<showdoc::Document> cue = showdoc::parse_json(c.cue);
    ASSERT_TRUE(cue.ok()) << cue.error();
    const showdoc::Value* block = source_block(cue->root(), c.g);
    if (c.block == nullptr) {
        EXPECT_EQ(block, nullptr);
        return;
    }
    ASSERT_NE(block, nullptr);
    // The block itself, inside the cue, not a copy.
    EXPECT_EQ(block, cue->root().as_object().find(group_key(c.g)));
    EXPECT_EQ(showdoc::pretty_json(*block), c.block);
}

// One cue for most cases: group 1 has a filled block, group 2 a null, group 3 no key at all, and
// group 4 an empty object.
constexpr const char* kCue =
    R"({"params": {"dim": 1}, "secondaryParams": null, "quaternaryParams": {}})";

// Only null and a missing key mean no block; an empty object and even the number 0 are blocks.
// Groups outside 1 to 4 give null rather than an error, and so does a cue that is an array,
// although an object inside it has "params".
INSTANTIATE_TEST_SUITE_P(Cases, SourceBlock,
                         ::testing::Values(BlockCase{"Group1", kCue, 1, "{\n  \"dim\": 1\n}"},
                                           BlockCase{"EmptyObjectIsABlock", kCue, 4, "{}"},
                                           BlockCase{"NullIsNone", kCue, 2, nullptr},
                                           BlockCase{"MissingIsNone", kCue, 3, nullptr},
                                           BlockCase{"ANumberIsABlock", R"({"params": 0})", 1, "0"},
                                           BlockCase{"GroupZero", kCue, 0, nullptr},
                                           BlockCase{"GroupFive", kCue, 5, nullptr},
                                           BlockCase{"CueNotAnObject", R"([{"params": 1}])", 1,
                                                     nullptr}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The preconditions of a run in their order: the first that fails is named.
TEST(RunMissing, NamesTheFirstThingARunLacks) {
    // The first cue has a block only in group 1. The second has a null there and a block in group
    // 3, so it is ready or not depending on the group.
    const showdoc::Result<showdoc::Document> list =
        showdoc::parse_json(R"([{"params": {}}, {"params": null, "tertiaryParams": 1}])");
    ASSERT_TRUE(list.ok());
    // A pointer into the parsed document, which has to stay alive for as long as the cases use it.
    const showdoc::Array* cues = &list->root().as_array();
    const showdoc::Result<showdoc::Document> none = showdoc::parse_json("[]");
    const showdoc::Array* empty = &none->root().as_array();
    struct Case {
        const char* name;
        RunInputs inputs;
        RunMissing missing;
    };
    // The inputs are the cue list, the chosen index, whether there is a folder, the number of
    // ticked files and the source group. Some cases lack several things to prove the order: "no
    // cue selected" has no folder and no files either, yet names the cue. An index of 2 in a list
    // of two counts as no cue.
    const Case cases[] = {
        {"ready", {cues, 0, true, 2, 1}, RunMissing::None},
        {"ready in group 3 of cue 2", {cues, 1, true, 1, 3}, RunMissing::None},
        {"nothing at all", {nullptr, std::nullopt, false, 0, 1}, RunMissing::Source},
        {"no source but the rest", {nullptr, 0, true, 2, 1}, RunMissing::Source},
        {"an empty cue list", {empty, 0, true, 2, 1}, RunMissing::Source},
        {"no cue selected", {cues, std::nullopt, false, 0, 1}, RunMissing::Cue},
        {"a selection beyond the list", {cues, 2, true, 2, 1}, RunMissing::Cue},
        {"no folder", {cues, 0, false, 0, 1}, RunMissing::Folder},
        {"no ticked file", {cues, 0, true, 0, 1}, RunMissing::TickedFiles},
        {"no block in the group", {cues, 0, true, 1, 2}, RunMissing::SourceBlock},
        {"a null block", {cues, 1, true, 1, 1}, RunMissing::SourceBlock},
    };
    // An expectation with the case's name, so one wrong answer doesn't hide the cases after it.
    for (const Case& c : cases)
        EXPECT_EQ(run_missing(c.inputs), c.missing) << c.name;
}

}  // namespace
}  // namespace blockcaster
