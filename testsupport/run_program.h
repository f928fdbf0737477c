// Starting a built program from a test and collecting what it printed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace orvtest {

struct RunResult {
    bool started = false;
    std::string why_not_started;  // when started is false and the reason is known
    int exit_code = -1;
    std::string out;  // standard output, as the program wrote it
    std::string err;  // standard error, as the program wrote it
};

// The path of the running test program, found without showdoc (GetModuleFileNameW on Windows,
// /proc/self/exe elsewhere): programs built with it are found relative to it.
std::filesystem::path own_executable();

// Runs program with the arguments, each passed as one argument whatever it holds (wide on
// Windows, so text outside the system code page arrives intact), with an empty standard input, in
// working_folder (when empty: the working directory of the test), and waits for it. Its output
// goes through two files in scratch_folder, so neither stream is a terminal.
RunResult run_program(const std::filesystem::path& program,
                      const std::vector<std::filesystem::path>& arguments,
                      const std::filesystem::path& scratch_folder,
                      const std::filesystem::path& working_folder = {});

#ifndef _WIN32
// The unprivileged user and group (nobody, nogroup) that tests run a piece of code or a program
// as; nothing needs to exist in the user database.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;
// The exit status of a forked child whose ids the system refused to switch.
inline constexpr int kCantSwitch = 77;

// Makes the calling process (a child forked by a test that runs as root) user kNobody and group
// kNogroup, with the supplementary groups given and no others: the real, effective and saved ids
// alike. False where the system refuses.
bool become_nobody(const std::vector<gid_t>& groups = {});

// What a piece of code run as kNobody in a forked child (run_as_nobody) left.
struct NobodyRun {
    // False where the ids couldn't be switched or that user can't enter the folder to reach:
    // a test then can't see what it checks here, and skips.
    bool switched = false;
    int status = -1;     // how the child ended, as waitpid tells it (-1: no child)
    std::string output;  // what body returned, as far as the child got
};

// Runs body in a forked child (POSIX, started as root) that became kNobody (become_nobody with
// the groups) and, when temp is given, has it as TMPDIR; body may end the child itself, as a
// crash would. The child ends with status 0 once body's text is passed on.
NobodyRun run_as_nobody(const std::vector<gid_t>& groups, const std::filesystem::path& temp,
                        const std::filesystem::path& reach,
                        const std::function<std::string()>& body);

// The same run (POSIX, started as root) with the program running as the unprivileged user and
// group 65534 (nobody, nogroup) and no other groups; its output files are opened before the
// switch. started is false, why_not_started saying why, where the ids can't be switched (not
// root) or that user can't execute the program (a build under /root, or under a home only its
// owner may enter): a test then can't be run here and skips.
RunResult run_program_as_nobody(const std::filesystem::path& program,
                                const std::vector<std::filesystem::path>& arguments,
                                const std::filesystem::path& scratch_folder);
#endif

}  // namespace orvtest
