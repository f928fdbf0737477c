// Where a window opens on a screen.
#include <gtest/gtest.h>

#include <ostream>

#include "desktop/window_fit.h"

namespace desktop {

// Checks the rectangle fit_window gives a window's contents from its natural and minimum size, the
// screen's available area and the frame's margins. Each row is compared with an exact result and
// then with general bounds on the framed window, which also test the row's own numbers. This
// PrintTo stands outside the unnamed namespace because GoogleTest finds it by argument-dependent
// lookup, which would not look in there.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}

namespace {

struct FitCase {
    const char* what;
    Size natural;
    Size minimum;
    Rect available;
    Margins frame;
    Rect expected;  // the contents, inside the frame

    friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.what; }
};

class FitWindowTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWindowTest, OpensWithinTheAvailableArea) {
    const FitCase& c = GetParam();
    const Rect fitted = fit_window(c.natural, c.minimum, c.available, c.frame);
    EXPECT_EQ(fitted, c.expected);
    // The framed window lies inside the area whenever its minimum allows.
    const int left = fitted.x - c.frame.left;
    const int top = fitted.y - c.frame.top;
    // These two hold without a condition: a window too large for the area sticks out at the right
    // and bottom, so its top left corner stays in reach.
    EXPECT_GE(left, c.available.x);
    EXPECT_GE(top, c.available.y);
    // Each side is judged by itself. A minimum width of 1000 with margins of 8 and 8 needs 1016,
    // more than an area of 800, so the right edge is not checked there.
    if (c.minimum.width + c.frame.left + c.frame.right <= c.available.width) {
        EXPECT_LE(left + c.frame.left + fitted.width + c.frame.right,
                  c.available.x + c.available.width);
    }
    if (c.minimum.height + c.frame.top + c.frame.bottom <= c.available.height) {
        EXPECT_LE(top + c.frame.top + fitted.height + c.frame.bottom,
                  c.available.y + c.available.height);
    }
}

// The framed window is centred, then the frame's left and top are added to reach the contents. In
// the first row (1366 - 804) / 2 + 2 = 283 and (768 - 632) / 2 + 30 = 98. A side that doesn't fit
// shrinks to the area less the frame, 768 - 31 - 8 = 729, but not below the minimum, nor below 0
// when the frame alone is larger than the area.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitWindowTest,
    ::testing::Values(
        FitCase{"fits: natural size, centred with its frame",
                {800, 600},
                {0, 0},
                {0, 0, 1366, 768},
                {2, 30, 2, 2},
                {283, 98, 800, 600}},
        FitCase{"too tall for a laptop screen: as tall as the area less the frame",
                {850, 767},
                {0, 0},
                {0, 0, 1366, 768},
                {8, 31, 8, 8},
                {258, 31, 850, 729}},
        FitCase{"too wide and too tall: the whole area",
                {1600, 1000},
                {0, 0},
                {0, 0, 1366, 728},
                {8, 31, 8, 8},
                {8, 31, 1350, 689}},
        FitCase{"a second screen with a task bar at its top",
                {850, 767},
                {0, 0},
                {1920, 40, 1366, 728},
                {8, 31, 8, 8},
                {2178, 71, 850, 689}},
        FitCase{"a screen left of the main one",
                {400, 300},
                {0, 0},
                {-1280, 0, 1280, 1024},
                {0, 0, 0, 0},
                {-840, 362, 400, 300}},
        FitCase{"never below the minimum; then from the area's top left",
                {1200, 1029},
                {1000, 900},
                {0, 0, 800, 600},
                {8, 31, 8, 8},
                {8, 31, 1000, 900}},
        FitCase{"the minimum decides one side only",
                {900, 800},
                {500, 700},
                {0, 0, 800, 600},
                {0, 0, 0, 0},
                {0, 0, 800, 700}},
        FitCase{"exactly the area", {100, 100}, {0, 0}, {0, 0, 100, 100}, {}, {0, 0, 100, 100}},
        FitCase{"a frame larger than the area leaves no room",
                {100, 100},
                {0, 0},
                {0, 0, 50, 50},
                {30, 30, 30, 30},
                {30, 30, 0, 0}}));

}  // namespace
}  // namespace desktop
