// showdoc-format as a program: file names outside ASCII reach it intact as arguments, and it writes
// the platform's line ends.
#include <gtest/gtest.h>

#include <string>

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "support.h"

#ifndef ORV_SHOWDOC_FORMAT
#error "ORV_SHOWDOC_FORMAT must give showdoc-format's path relative to the test program's folder"
#endif

namespace portability {
namespace {

fs::path format_tool() {
    return own_executable().parent_path() / showdoc::path_from_utf8(ORV_SHOWDOC_FORMAT);
}

TEST(FormatTool, RewritesFilesNamedOutsideAscii) {
    ASSERT_TRUE(fs::is_regular_file(format_tool())) << showdoc::path_to_utf8(format_tool());
    TempDir root;
    const fs::path folder = root.path() / u8path(u8"Bühne 2026");
    fs::create_directory(folder);
    const fs::path in = folder / u8path(u8"Überraschung.json");
    const fs::path out = folder / u8path(u8"東京 🎭.json");
    write_bytes(in, sample_show_text());

    const RunResult run = run_program(format_tool(), {in, out}, root.path());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    const auto expected = showdoc::parse_json(sample_show_text());
    ASSERT_TRUE(expected.ok()) << expected.error();
    EXPECT_EQ(read_bytes(out),
              with_line_ends(showdoc::pretty_json(expected->root()) + "\n", kLineEnd));
}

TEST(FormatTool, NamesAMissingInputAndLeavesTheOutput) {
    TempDir root;
    const fs::path missing = root.path() / u8path(u8"Fehlt ü.json");
    const fs::path out = root.path() / u8path(u8"東京.json");
    write_bytes(out, "keep");

    const RunResult run = run_program(format_tool(), {missing, out}, root.path());
    ASSERT_TRUE(run.started);
    EXPECT_NE(run.exit_code, 0);
    EXPECT_NE(run.err.find(utf8(u8"Fehlt ü.json")), std::string::npos) << run.err;
    EXPECT_EQ(read_bytes(out), "keep");
}

}  // namespace
}  // namespace portability
