// Opening a window within its screen; the arithmetic is fit_window and refit_window
// (window_fit.h).
#pragma once

class QWidget;

namespace desktop {

// Sizes and places a top-level window within the available area of its screen: its natural size
// (sizeHint) where that fits with the window frame, smaller where it doesn't (never below its
// minimum size), centred where it fits, else from the area's top left. A frame not known yet
// (X11 reports it only once the window is framed) is allowed for as kAssumedFrame. Call it when
// the window is first shown (from showEvent); nothing happens without a screen.
void fit_to_screen(QWidget& window);

// Once the window's frame is known: moves the window, and makes it smaller where it must, so that
// the whole frame lies inside the available area; a window inside already stays as it is. False
// while the frame is not known yet (nothing happens then).
bool fit_to_known_frame(QWidget& window);

}  // namespace desktop
