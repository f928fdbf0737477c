/*
 * Places a window on its screen in two passes: fit_to_screen sizes it from its size hint when it
 * is shown, and fit_to_known_frame corrects the geometry it then has once the platform reports a
 * frame. Both turn Qt's values into plain Rect and Margins, leave the arithmetic to window_fit.h
 * and write the result back through place().
 */
#include "desktop/screen_fit.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "desktop/window_fit.h"

namespace desktop {

namespace {

// The frame the platform reports, all zero while it is not known.
Margins reported_frame(const QWidget& window) {
    // A widget has no QWindow before its native window is created; zero margins stand in until
    // then.
    const QMargins frame =
        window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
    return {frame.left(), frame.top(), frame.right(), frame.bottom()};
}

Rect available_area(const QScreen& screen) {
    const QRect area = screen.availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

// The contents at `contents`; the frame goes around them.
void place(QWidget& window, const Rect& contents) {
    window.setGeometry(contents.x, contents.y, contents.width, contents.height);
}

}  // namespace

void fit_to_screen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const Margins frame = frame_to_fit(reported_frame(window));
    const QSize natural = window.sizeHint();
    const QSize minimum = window.minimumSize();
    const Rect fitted =
        fit_window({natural.width(), natural.height()}, {minimum.width(), minimum.height()},
                   available_area(*screen), frame);
    place(window, fitted);
}

bool fit_to_known_frame(QWidget& window) {
    const Margins frame = reported_frame(window);
    // False tells the caller to try again at a later event.
    if (frame == Margins{}) {
        return false;
    }
    const QScreen* screen = window.screen();
    // Without a screen there is nothing to fit, but the answer is still true, which ends the
    // caller's attempts.
    if (screen == nullptr) {
        return true;
    }
    const QRect geometry = window.geometry();
    const QSize minimum = window.minimumSize();
    // An empty result leaves the window where it is.
    if (const std::optional<Rect> fitted =
            refit_window({geometry.x(), geometry.y(), geometry.width(), geometry.height()},
                         {minimum.width(), minimum.height()}, available_area(*screen), frame)) {
        place(window, *fitted);
    }
    return true;
}

}  // namespace desktop
