// Wheel deltas adding up to whole steps.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

#include "desktop/wheel_steps.h"

namespace desktop {
namespace {

// Feeds runs of wheel deltas to a WheelSteps and checks the whole steps each add returns and the
// part left over at the end. The cases put a step at 120 units, with the sign as its direction.
// Each row of the table becomes a test of its own, named by its text in failure output through
// PrintTo.
struct WheelCase {
    const char* what;
    std::vector<int> deltas;
    std::vector<int> steps;  // returned by each add, in order
    int remainder;           // left over after the last delta

    friend void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.what; }
};

class WheelStepsTest : public ::testing::TestWithParam<WheelCase> {};

TEST_P(WheelStepsTest, AddsDeltasUpToWholeSteps) {
    const WheelCase& c = GetParam();
    ASSERT_EQ(c.deltas.size(), c.steps.size());
    // One object takes all deltas of a case, so what one add leaves over counts toward the next.
    WheelSteps wheel;
    std::vector<int> steps;
    for (int delta : c.deltas) {
        steps.push_back(wheel.add(delta));
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(wheel.remainder(), c.remainder);
}

// Division cuts toward zero: -250 gives -2 and leaves -10, which -110 fills up to a third step. A
// delta of the opposite sign first drops the carry, so -30 after 100 leaves -30, not 70.
INSTANTIATE_TEST_SUITE_P(
    Cases, WheelStepsTest,
    ::testing::Values(
        WheelCase{"one notch each way", {120, -120}, {1, -1}, 0},
        WheelCase{"eight eighths of a notch make one step",
                  {15, 15, 15, 15, 15, 15, 15, 15},
                  {0, 0, 0, 0, 0, 0, 0, 1},
                  0},
        WheelCase{"toward the user", {-40, -40, -40, -40}, {0, 0, -1, 0}, -40},
        WheelCase{"a partial notch is carried, not rounded", {-250, -110}, {-2, -1}, 0},
        WheelCase{"several notches in one event", {600, -361}, {5, -3}, -1},
        WheelCase{"a turn back drops the carried part", {100, -30, 100}, {0, 0, 0}, 100},
        WheelCase{"a turn back then a whole notch", {-119, 60, -250}, {0, 0, -2}, -10},
        WheelCase{"a zero delta changes nothing", {60, 0, 60}, {0, 0, 1}, 0},
        WheelCase{"the largest deltas don't overflow",
                  {119, INT_MAX, -1, INT_MIN},
                  {0, 17895698, 0, -17895697},
                  -9}));

TEST(WheelSteps, ResetDropsTheCarriedPart) {
    WheelSteps wheel;
    EXPECT_EQ(wheel.add(90), 0);
    wheel.reset();
    EXPECT_EQ(wheel.remainder(), 0);
    // Had the first 90 survived the reset, this add would reach 180 and return 1.
    EXPECT_EQ(wheel.add(90), 0);
    EXPECT_EQ(wheel.add(30), 1);
}

}  // namespace
}  // namespace desktop
