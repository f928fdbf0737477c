// The progress line of a run on a terminal, on a clock the test moves.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console.h"

namespace showtool {
namespace {

using namespace std::chrono_literals;

struct Terminal {
    std::chrono::steady_clock::time_point now{};
    std::string written;

    ProgressLine line(bool enabled) {
        return ProgressLine(
            enabled, [this](std::string_view text) { written += text; }, [this] { return now; });
    }
};

TEST(ProgressLine, ShowsNothingForShortRunsThenRewritesItselfInPlace) {
    Terminal terminal;
    ProgressLine progress = terminal.line(true);
    terminal.now += 499ms;
    progress.show(1, 3, "a.json");
    progress.clear();
    EXPECT_EQ(terminal.written, "");  // a short run leaves no trace

    terminal.now += 1ms;
    progress.show(2, 13, "long_name.json");
    EXPECT_EQ(terminal.written, "\r2/13 long_name.json");
    terminal.written.clear();
    // A shorter line covers what is left of the longer one.
    progress.show(3, 13, "b.json");
    EXPECT_EQ(terminal.written, "\r3/13 b.json" + std::string(8, ' '));
    terminal.written.clear();
    progress.clear();
    EXPECT_EQ(terminal.written, "\r" + std::string(19, ' ') + "\r");
    terminal.written.clear();
    progress.clear();
    EXPECT_EQ(terminal.written, "");
}

TEST(ProgressLine, CutsLongNamesFromTheLeftByCharacters) {
    Terminal terminal;
    ProgressLine progress = terminal.line(true);
    terminal.now += 1s;
    const std::string name = std::string(60, 'x') + "Bühne.json";
    progress.show(1, 1, name);
    // 50 characters: "…" and the last 49 of the name, the "ü" one character of two bytes.
    EXPECT_EQ(terminal.written, "\r1/1 …" + std::string(39, 'x') + "Bühne.json");
}

TEST(ProgressLine, NeverShowsWhenNotATerminal) {
    Terminal terminal;
    ProgressLine progress = terminal.line(false);
    terminal.now += 10s;
    progress.show(1, 2, "a.json");
    progress.clear();
    EXPECT_FALSE(progress.enabled());
    EXPECT_EQ(terminal.written, "");
}

}  // namespace
}  // namespace showtool
