/*
 * Sizes and places a window within the area its screen leaves free for programs: the size hint,
 * minimum size and frame margins go to fit_window, and its answer becomes the window's geometry.
 */
#include "desktop/screen_fit.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "desktop/window_fit.h"

namespace desktop {

void fit_to_screen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // Before the native window exists there are no frame margins to read, so the frame counts as
    // zero.
    const QMargins frame =
        window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
    const QSize natural = window.sizeHint();
    const QSize minimum = window.minimumSize();
    const Rect fitted =
        fit_window({natural.width(), natural.height()}, {minimum.width(), minimum.height()},
                   {area.x(), area.y(), area.width(), area.height()},
                   {frame.left(), frame.top(), frame.right(), frame.bottom()});
    window.setGeometry(fitted.x, fitted.y, fitted.width, fitted.height);
}

}  // namespace desktop
