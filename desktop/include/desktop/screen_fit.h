// Opening a window within its screen; the arithmetic is fit_window (window_fit.h).
#pragma once

class QWidget;

namespace desktop {

// Sizes and places a top-level window within the available area of its screen: its natural size
// (sizeHint) where that fits with the window frame, smaller where it doesn't (never below its
// minimum size), centred where it fits, else from the area's top left. Call it when the window is
// first shown (from showEvent), once its frame is known; nothing happens without a screen.
void fit_to_screen(QWidget& window);

}  // namespace desktop
