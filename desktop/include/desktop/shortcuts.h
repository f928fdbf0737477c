// Keyboard shortcuts of a window.
#pragma once

#include <QKeySequence>
#include <functional>

class QShortcut;
class QWidget;

namespace desktop {

// Runs action when the keys of a standard action are pressed anywhere in the window: the
// platform's keys for it where it has them, else `fallback` (Windows, for one, has no keys for
// Quit). Returns the shortcut, owned by the window.
QShortcut* add_shortcut(QWidget& window, QKeySequence::StandardKey key, QKeyCombination fallback,
                        std::function<void()> action);

}  // namespace desktop
