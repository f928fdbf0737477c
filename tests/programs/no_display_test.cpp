// --help, --version and a wrong command line of both window programs on a terminal without a
// display: answered before any window system is needed, where a window program once aborted
// ("could not connect to display"). The programs run with every variable that leads Qt to a
// display taken away, through env(1).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct NoDisplayCase {
    const char* name;
    const char* program;  // its path relative to the test program
    std::vector<std::string> arguments;
    int exit_code;
    const char* out_start;  // what standard output starts with; "" for nothing at all
    const char* err_part;   // a part of standard error; "" for nothing at all
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class WithoutADisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(WithoutADisplay, TheProgramAnswersWithoutAWindow) {
    const NoDisplayCase& c = GetParam();
    const orvtest::TempDir scratch;
    std::vector<fs::path> arguments = {"-u", "DISPLAY",        "-u", "WAYLAND_DISPLAY",
                                       "-u", "QT_QPA_PLATFORM"};
    arguments.push_back(orvtest::own_executable().parent_path() / c.program);
    for (const std::string& argument : c.arguments)
        arguments.emplace_back(argument);

    const orvtest::RunResult run = orvtest::run_program("/usr/bin/env", arguments, scratch.path());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    EXPECT_EQ(run.out.substr(0, std::string(c.out_start).size()), c.out_start) << run.out;
    if (*c.out_start == '\0') {
        EXPECT_EQ(run.out, "");
    }
    if (*c.err_part == '\0') {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WithoutADisplay,
    ::testing::Values(
        NoDisplayCase{"blockcaster_version",
                      ORV_BLOCKCASTER,
                      {"--version"},
                      0,
                      "blockcaster " ORV_VERSION "\n",
                      ""},
        NoDisplayCase{"blockcaster_help_in_english",
                      ORV_BLOCKCASTER,
                      {"--lang", "en", "--help"},
                      0,
                      "Usage: blockcaster [",
                      ""},
        NoDisplayCase{"blockcaster_wrong_option", ORV_BLOCKCASTER, {"--bogus"}, 2, "", "--bogus"},
        NoDisplayCase{
            "showsplicer_version", ORV_SHOWSPLICER, {"-v"}, 0, "showsplicer " ORV_VERSION "\n", ""},
        NoDisplayCase{"showsplicer_help_in_english",
                      ORV_SHOWSPLICER,
                      {"--lang", "en", "-h"},
                      0,
                      "Usage: showsplicer [",
                      ""},
        NoDisplayCase{"showsplicer_too_many_paths",
                      ORV_SHOWSPLICER,
                      {"a.json", "b.json", "c.json"},
                      2,
                      "",
                      "c.json"}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
