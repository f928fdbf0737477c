// Where a window opens on a screen.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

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

// Once the frame is known, a window partly outside the area moves in and gets smaller only as
// far as needed.
struct RefitCase {
    const char* what;
    Rect current;
    Size minimum;
    Rect available;
    Margins frame;
    std::optional<Rect> expected;

    friend void PrintTo(const RefitCase& c, std::ostream* os) { *os << c.what; }
};

class RefitWindowTest : public ::testing::TestWithParam<RefitCase> {};

TEST_P(RefitWindowTest, BringsTheWholeFrameIntoTheArea) {
    const RefitCase& c = GetParam();
    EXPECT_EQ(refit_window(c.current, c.minimum, c.available, c.frame), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefitWindowTest,
    ::testing::Values(RefitCase{"inside with its frame: stays",
                                {100, 100, 800, 500},
                                {},
                                {0, 0, 1366, 768},
                                {4, 30, 4, 4},
                                std::nullopt},
                      RefitCase{"title bar above the area: moves down, keeps its size",
                                {283, 0, 800, 600},
                                {},
                                {0, 0, 1366, 768},
                                {4, 30, 4, 4},
                                Rect{283, 30, 800, 600}},
                      RefitCase{"as tall as the area: moves down and gives up the frame's height",
                                {100, 0, 800, 768},
                                {400, 300},
                                {0, 0, 1366, 768},
                                {4, 30, 4, 4},
                                Rect{100, 30, 800, 734}},
                      RefitCase{"past the right and bottom edges: moves left and up",
                                {1000, 500, 400, 300},
                                {},
                                {0, 0, 1366, 768},
                                {4, 30, 4, 4},
                                Rect{962, 464, 400, 300}},
                      RefitCase{"a screen right of the main one, with a panel at its top",
                                {1366, 0, 600, 400},
                                {},
                                {1366, 32, 1024, 568},
                                {1, 22, 1, 5},
                                Rect{1367, 54, 600, 400}},
                      RefitCase{"its minimum larger than the area: from the area's top left",
                                {50, 50, 1000, 900},
                                {1000, 900},
                                {0, 0, 800, 600},
                                {4, 30, 4, 4},
                                Rect{4, 30, 1000, 900}},
                      RefitCase{"its minimum larger than the area, at the top left already: stays",
                                {4, 30, 1000, 900},
                                {1000, 900},
                                {0, 0, 800, 600},
                                {4, 30, 4, 4},
                                std::nullopt}));

// Both windows on common screens: the screen's pixels, a panel, the scale, and the frame known
// at the first show or only afterwards (X11). The window is fitted at its first show, allowing
// for a frame not known yet, and fitted again once its frame is known.
struct Screen {
    const char* what;
    Size pixels;
    int panel;            // pixels at the screen's bottom taken by a panel
    bool must_fit_whole;  // the least room of both windows must fit here with its frame

    friend void PrintTo(const Screen& s, std::ostream* os) { *os << s.what; }
};

struct Frame {
    const char* what;
    Margins pixels;  // as the window manager draws it, in the screen's pixels
    bool known_at_first_show;
    bool common;  // no larger than the frames of common desktops

    friend void PrintTo(const Frame& f, std::ostream* os) { *os << f.what; }
};

struct Window {
    const char* what;
    Size natural;

    friend void PrintTo(const Window& w, std::ostream* os) { *os << w.what; }
};

const Screen kScreens[] = {
    {"1366x768 laptop", {1366, 768}, 0, true},
    {"1366x768 laptop with a panel", {1366, 768}, 32, true},
    {"1280x720 with a panel", {1280, 720}, 32, true},
    {"1920x1080 with a panel", {1920, 1080}, 40, true},
    {"1024x600 netbook", {1024, 600}, 0, false},
};
const Frame kFrames[] = {
    {"openbox frame known", {1, 24, 1, 5}, true, true},
    {"openbox frame known later", {1, 24, 1, 5}, false, true},
    {"Windows frame known later", {8, 31, 8, 8}, false, true},
    {"tall frame known later", {8, 48, 8, 8}, false, false},
    {"no frame", {0, 0, 0, 0}, false, true},
};
const double kScales[] = {1.0, 1.25, 1.5};
// Natural sizes the windows want in English and German, with their least room as minimum.
const Window kWindows[] = {{"blockcaster", {980, 1029}}, {"showsplicer", {857, 767}}};

using ScreenParam = std::tuple<Screen, Frame, double, Window>;

class WindowOnScreenTest : public ::testing::TestWithParam<ScreenParam> {};

// Screen pixels as the window's pixels at a scale (Qt rounds the screen's size down).
int scaled(int pixels, double scale) {
    return static_cast<int>(std::floor(pixels / scale));
}
int scaled_up(int pixels, double scale) {
    return static_cast<int>(std::ceil(pixels / scale));
}

TEST_P(WindowOnScreenTest, TheWholeFrameEndsUpInsideTheArea) {
    const auto& [screen, frame_px, scale, window] = GetParam();
    const Rect area{0, 0, scaled(screen.pixels.width, scale),
                    scaled(screen.pixels.height - screen.panel, scale)};
    const Margins frame{
        scaled_up(frame_px.pixels.left, scale), scaled_up(frame_px.pixels.top, scale),
        scaled_up(frame_px.pixels.right, scale), scaled_up(frame_px.pixels.bottom, scale)};
    const Size minimum = kLeastRoom;

    // The first show: the frame is reported, or not yet.
    const Margins reported = frame_px.known_at_first_show ? frame : Margins{};
    const Margins allowed = frame_to_fit(reported);
    const Rect first = fit_window(window.natural, minimum, area, allowed);
    EXPECT_GE(first.width, minimum.width);
    EXPECT_GE(first.height, minimum.height);
    // The contents stay where they were placed; the window manager draws the frame around them.
    const Rect framed_at = first;
    // Once the frame is known.
    const std::optional<Rect> again = refit_window(framed_at, minimum, area, frame);
    if (frame_px.known_at_first_show) {
        EXPECT_EQ(again, std::nullopt) << "a frame known at once needs no second fit";
    }
    const Rect last = again.value_or(framed_at);
    EXPECT_GE(last.width, minimum.width);
    EXPECT_GE(last.height, minimum.height);

    // The title bar is always inside the area; all of the frame wherever the minimum allows.
    EXPECT_GE(last.x - frame.left, area.x);
    EXPECT_GE(last.y - frame.top, area.y);
    const bool room_wide = minimum.width + frame.left + frame.right <= area.width;
    const bool room_tall = minimum.height + frame.top + frame.bottom <= area.height;
    if (room_wide) {
        EXPECT_LE(last.x + last.width + frame.right, area.x + area.width);
    }
    if (room_tall) {
        EXPECT_LE(last.y + last.height + frame.bottom, area.y + area.height);
    }
    // The screens the windows are made for: 1366x768 at up to 125 %, 1280x720 at 100 %, and
    // larger ones at any of the scales.
    const bool made_for =
        screen.must_fit_whole && (scale <= 1.0 || (scale <= 1.25 && screen.pixels.width >= 1366) ||
                                  screen.pixels.width >= 1920);
    if (made_for) {
        EXPECT_TRUE(room_wide && room_tall) << "the least room doesn't fit";
        // The first fit allowed enough for common frames: no second fit shrinks the window.
        if (frame_px.common) {
            EXPECT_EQ(last.width, first.width);
            EXPECT_EQ(last.height, first.height);
        }
    }
}

std::string screen_param_name(const ::testing::TestParamInfo<ScreenParam>& info) {
    const auto& [screen, frame, scale, window] = info.param;
    std::string name = std::string(window.what) + "_" + screen.what + "_" + frame.what + "_" +
                       std::to_string(static_cast<int>(scale * 100));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowOnScreenTest,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::ValuesIn(kFrames),
                                            ::testing::ValuesIn(kScales),
                                            ::testing::ValuesIn(kWindows)),
                         screen_param_name);

}  // namespace
}  // namespace desktop
