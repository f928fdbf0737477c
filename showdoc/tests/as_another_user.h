// Running a piece of a test as a user who is not the administrator: the tests run as root (as CI
// does) and switch, in a forked child, to the unprivileged ids 65534 (nobody, nogroup). Nothing
// needs to exist in the user database. POSIX only.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/run_program.h"

namespace showdoc {

using orvtest::kCantSwitch;
using orvtest::kNobody;
using orvtest::kNogroup;
// A group the child may be made a member of; no group of that id has to exist.
constexpr gid_t kTeam = 4242;

struct ChildRun {
    bool switched = false;
    std::string output;
};

// Runs body in a forked child as uid 65534 and gid 65534 with the supplementary groups and, when
// temp is given, with it as the system's temporary folder; returns what body returned.
inline ChildRun run_as_nobody(const std::vector<gid_t>& groups, const std::filesystem::path& temp,
                              const std::function<std::string()>& body) {
    ChildRun run;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return run;
    }
    if (pid == 0) {
        ::close(pipe_fds[0]);
        if (!orvtest::become_nobody(groups))
            ::_exit(kCantSwitch);
        if (!temp.empty())
            ::setenv("TMPDIR", temp.c_str(), 1);
        const std::string out = body();
        std::string_view rest = out;
        while (!rest.empty()) {
            const ssize_t n = ::write(pipe_fds[1], rest.data(), rest.size());
            if (n <= 0)
                ::_exit(1);
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCantSwitch)
        return run;
    run.switched = true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
    return run;
}

// Why a test can't run a piece of code as uid 65534 on what lies in folder here, or nothing: the
// test doesn't run as root, the system refuses to switch the ids, or uid 65534 can't reach
// folder (a temporary folder under /root or under a home only its owner may enter). Each makes
// the test skip, as nothing of what it checks could be seen.
inline std::optional<std::string> why_not_as_nobody(const std::filesystem::path& folder) {
    if (::geteuid() != 0)
        return "switching to another user needs root";
    const ChildRun probe = run_as_nobody(
        {}, {}, [&] { return std::string(::access(folder.c_str(), X_OK) == 0 ? "yes" : "no"); });
    if (!probe.switched)
        return "the system refused to switch to uid and gid 65534";
    if (probe.output != "yes")
        return "uid 65534 can't reach " + folder.string();
    return std::nullopt;
}

}  // namespace showdoc
