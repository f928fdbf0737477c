// showdoc-format as a program: file names outside ASCII reach it intact as arguments, and it writes
// the platform's line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "support.h"

#ifndef ORV_SHOWDOC_FORMAT
#error "ORV_SHOWDOC_FORMAT must give showdoc-format's path relative to the test program's folder"
#endif

namespace portability {
namespace {

// Resolves the macro's relative path against the folder of the running test program, so the tool
// is found whatever the working folder is.
fs::path format_tool() {
    return own_executable().parent_path() / showdoc::path_from_utf8(ORV_SHOWDOC_FORMAT);
}

// The names cover a Latin-1 letter, CJK and an emoji that needs a surrogate pair in UTF-16, so a
// conversion that handles only some of these still fails.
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
    // The expected bytes come from the library in this process: the same layout, one final line
    // break, and the platform's line end throughout.
    EXPECT_EQ(read_bytes(out),
              with_line_ends(showdoc::pretty_json(expected->root()) + "\n", kLineEnd));
}

// Files named without a folder are those of the working folder; an existing one is replaced as
// any other (the system's replace once refused a name alone).
TEST(FormatTool, RewritesFilesNamedWithoutAFolder) {
    TempDir root;
    const fs::path folder = root.path() / u8path(u8"Bühne 2026");
    fs::create_directory(folder);
    write_bytes(folder / "in.json", sample_show_text());
    const auto expected = showdoc::parse_json(sample_show_text());
    ASSERT_TRUE(expected.ok()) << expected.error();
    const std::string formatted =
        with_line_ends(showdoc::pretty_json(expected->root()) + "\n", kLineEnd);

    // The new-file round runs first. The second round overwrites its result with "older contents",
    // so output left from the first cannot pass for a fresh write.
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "over an existing file" : "a new file");
        if (exists)
            write_bytes(folder / "out.json", "older contents");
        else
            fs::remove(folder / "out.json");
        const RunResult run =
            run_program(format_tool(), {"in.json", "out.json"}, root.path(), folder);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
        EXPECT_EQ(read_bytes(folder / "out.json"), formatted);
        // The exact listing also catches a temporary file left beside the output.
        EXPECT_EQ(entry_names(folder), (std::vector<std::string>{"in.json", "out.json"}));
    }
}

// The input is never created, while the output starts as "keep" to show whether a failed run
// touches it.
TEST(FormatTool, NamesAMissingInputAndLeavesTheOutput) {
    TempDir root;
    const fs::path missing = root.path() / u8path(u8"Fehlt ü.json");
    const fs::path out = root.path() / u8path(u8"東京.json");
    write_bytes(out, "keep");

    const RunResult run = run_program(format_tool(), {missing, out}, root.path());
    ASSERT_TRUE(run.started);
    EXPECT_NE(run.exit_code, 0);
    // The search is bytewise for UTF-8: "ü" must arrive as C3 BC, so the single byte FC of code
    // page 1252 would not match.
    EXPECT_NE(run.err.find(utf8(u8"Fehlt ü.json")), std::string::npos) << run.err;
    EXPECT_EQ(read_bytes(out), "keep");
}

}  // namespace
}  // namespace portability
