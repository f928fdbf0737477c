// Where a window opens on a screen: its natural size where that fits, smaller where it doesn't,
// and always inside the screen's available area (without task bars and docks). Plain C++, no Qt.
#pragma once

#include <algorithm>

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
};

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

}  // namespace desktop
