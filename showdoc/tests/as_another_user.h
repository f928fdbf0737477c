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
    const orvtest::NobodyRun child = orvtest::run_as_nobody(groups, temp, {}, body);
    ChildRun run;
    if (!child.switched)
        return run;
    run.switched = true;
    run.output = child.output;
    EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0)
        << "the child failed: " << child.status;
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
