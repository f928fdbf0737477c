// showdoc-format and showtool format while memory is used up: the one formatting of both prints
// why and fails with status 1, OUT as it was, where the program once died of the exception. The
// heap refuses big requests through the replaced operator new of testsupport/heap_watch.h.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "format_show.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "testsupport/file_bytes.h"
#include "testsupport/heap_watch.h"
#include "testsupport/temp_dir.h"

namespace orvtools {
namespace {

namespace fs = std::filesystem;

// A show of about 2 MB in many small values: reading it takes a buffer of its size, the document
// blocks of their own, and writing it a buffer of its chunk size.
std::string big_show() {
    std::string text = R"({"show": {"patternCue": [)";
    for (int i = 0; i < 40000; ++i)
        text += std::string(i ? ", " : "") + R"({"name": "Cue", "params": {"dim": )" +
                std::to_string(i) + "}}";
    return text + "]}}";
}

struct OutOfMemoryCase {
    const char* name;
    const char* program;
    bool out_exists;    // OUT holds a file before, which must stay as it was
    std::size_t limit;  // the heap refuses requests above this many bytes
};

void PrintTo(const OutOfMemoryCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatWithoutMemory : public ::testing::TestWithParam<OutOfMemoryCase> {};

TEST_P(FormatWithoutMemory, FailsWithAMessageAndLeavesOutAsItWas) {
    const OutOfMemoryCase& c = GetParam();
    const orvtest::TempDir dir;
    const fs::path in = dir / "in.json";
    const fs::path out = dir / "out.json";
    orvtest::write_bytes(in, big_show());
    if (c.out_exists)
        orvtest::write_bytes(out, "{\"old\": 1}\n");

    int status = -1;
    ::testing::internal::CaptureStderr();
    {
        const orvtest::RefuseBigAllocations refuse(c.limit);
        status = format_show_file(c.program, in, out);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, 1);
    EXPECT_EQ(err,
              std::string(c.program) + ": " + showdoc::path_to_utf8(in) + ": not enough memory\n");
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    if (c.out_exists) {
        EXPECT_EQ(names, (std::set<std::string>{"in.json", "out.json"}));
        EXPECT_EQ(orvtest::read_bytes(out), "{\"old\": 1}\n");
    } else {
        EXPECT_EQ(names, std::set<std::string>{"in.json"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatWithoutMemory,
    ::testing::Values(OutOfMemoryCase{"showdoc_format_new_out", "showdoc-format", false, 1 << 20},
                      OutOfMemoryCase{"showtool_format_new_out", "showtool format", false, 1 << 20},
                      OutOfMemoryCase{"showdoc_format_over_a_file", "showdoc-format", true,
                                      1 << 20},
                      OutOfMemoryCase{"no_document_block", "showdoc-format", true, 64 << 10}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(FormatWithoutMemory, FormatsWhenTheHeapGivesWhatItNeeds) {
    const orvtest::TempDir dir;
    orvtest::write_bytes(dir / "in.json", R"({"a": [1, 2.5, "x"]})");
    EXPECT_EQ(format_show_file("showdoc-format", dir / "in.json", dir / "out.json"), 0);
    // The writer's layout, each line ended as on this platform.
    std::string expected;
    for (const char c : std::string_view("{\n  \"a\": [\n    1,\n    2.5,\n    \"x\"\n  ]\n}\n")) {
        if (c == '\n')
            expected += showdoc::platform_line_end();
        else
            expected += c;
    }
    EXPECT_EQ(orvtest::read_bytes(dir / "out.json"), expected);
}

}  // namespace
}  // namespace orvtools
