// A list that every wheel turn in its window scrolls: blockcaster's target files.
#pragma once

class QWidget;

namespace desktop {

class CheckList;

// Binds wheel turns anywhere in window to scrolling list: each turn scrolls the list by
// trunc(-delta / 120) rows, in addition to what the control under the pointer does with it; one
// notch away from the user (delta +120) scrolls one row toward the top. Smaller deltas
// (touchpads, fine wheels) add up until they make a whole row. Over the list itself the turn
// scrolls it once. The binding is an application-wide event filter, a child of the window, and
// ends with it.
void scroll_on_every_wheel_turn(QWidget& window, CheckList& list);

}  // namespace desktop
