// Where a window opens on a screen: its natural size where that fits, smaller where it doesn't,
// and always inside the screen's available area (without task bars and docks). Plain C++, no Qt.
#pragma once

#include <algorithm>
#include <optional>

namespace desktop {

struct Size {
    int width = 0;
    int height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// The window manager's frame around the window's contents (title bar at the top).
struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const Margins&, const Margins&) = default;
};

// The room every window of these programs fits in with its frame: its contents' minimum size is
// at most this. It leaves room for a frame and a panel of 32 pixels on a screen of 1366×768 pixels
// at 125 % (1092×614 in the window's pixels) and of 1280×720 at 100 %.
inline constexpr Size kLeastRoom{940, 540};

// The frame allowed for while the window manager's is not known yet: on X11 it is known only
// once the window is shown and framed. As large as the title bars and borders of common desktops,
// so that the window, fitted with it, rarely has to be fitted again.
inline constexpr Margins kAssumedFrame{6, 34, 6, 6};

// The frame to fit a window with: the one reported, or kAssumedFrame while none is (a frame of
// nothing at all on every side is one not known yet).
inline Margins frame_to_fit(Margins reported) {
    return reported == Margins{} ? kAssumedFrame : reported;
}

// The contents' rectangle of a window that wants `natural` and can't be smaller than `minimum`,
// placed on a screen whose free area is `available`, with `frame` drawn around it. Each side is
// the natural one where the window and its frame fit, else the space left by the frame (never
// below the minimum). The framed window is centred where it fits; where even its minimum is
// larger than the area it starts at the area's left or top edge, so that its title bar and
// close button stay on the screen.
inline Rect fit_window(Size natural, Size minimum, Rect available, Margins frame) {
    struct Span {
        int start;
        int length;
    };
    // One axis: the contents' start and length, given the area and the frame's two sides.
    const auto fit = [](int want, int least, int area_start, int area_length, int before,
                        int after) {
        const int room = area_length - before - after;
        const int length = std::max(std::min(want, room), std::max(least, 0));
        const int framed = length + before + after;
        const int offset = framed <= area_length ? (area_length - framed) / 2 : 0;
        return Span{area_start + offset + before, length};
    };
    const Span x =
        fit(natural.width, minimum.width, available.x, available.width, frame.left, frame.right);
    const Span y =
        fit(natural.height, minimum.height, available.y, available.height, frame.top, frame.bottom);
    return {x.start, y.start, x.length, y.length};
}

// Once the window's frame is known: the contents' rectangle that brings the whole framed window
// into the area, or nothing where it lies inside already. The window moves in as far as needed
// and gets smaller only where it is larger than the room left by the frame (never below its
// minimum; a window larger than the area starts at the area's left or top edge).
inline std::optional<Rect> refit_window(Rect current, Size minimum, Rect available, Margins frame) {
    struct Span {
        int start;
        int length;
    };
    const auto fit = [](int start, int length, int least, int area_start, int area_length,
                        int before, int after) {
        const int room = area_length - before - after;
        const int fitted = std::max(std::min(length, room), std::max(least, 0));
        const int framed = fitted + before + after;
        const int latest = std::max(area_start, area_start + area_length - framed);
        return Span{std::clamp(start - before, area_start, latest) + before, fitted};
    };
    const Span x = fit(current.x, current.width, minimum.width, available.x, available.width,
                       frame.left, frame.right);
    const Span y = fit(current.y, current.height, minimum.height, available.y, available.height,
                       frame.top, frame.bottom);
    const Rect fitted{x.start, y.start, x.length, y.length};
    if (fitted == current) {
        return std::nullopt;
    }
    return fitted;
}

}  // namespace desktop
