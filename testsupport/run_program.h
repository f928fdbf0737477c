// Starting a built program from a test and collecting what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvtest {

struct RunResult {
    bool started = false;
    int exit_code = -1;
    std::string out;  // standard output, as the program wrote it
    std::string err;  // standard error, as the program wrote it
};

// The path of the running test program, found without showdoc (GetModuleFileNameW on Windows,
// /proc/self/exe elsewhere): programs built with it are found relative to it.
std::filesystem::path own_executable();

// Runs program with the arguments, each passed as one argument whatever it holds (wide on
// Windows, so text outside the system code page arrives intact), with an empty standard input and
// the working directory of the test, and waits for it. Its output goes through two files in
// scratch_folder, so neither stream is a terminal.
RunResult run_program(const std::filesystem::path& program,
                      const std::vector<std::filesystem::path>& arguments,
                      const std::filesystem::path& scratch_folder);

}  // namespace orvtest
