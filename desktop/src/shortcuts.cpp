/*
 * Binds an action to the platform's own keys for a standard command, or to the fallback
 * combination where the platform has none.
 */
#include "desktop/shortcuts.h"

#include <QShortcut>
#include <QWidget>
#include <utility>

namespace desktop {

QShortcut* add_shortcut(QWidget& window, QKeySequence::StandardKey key, QKeyCombination fallback,
                        std::function<void()> action) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) {
        keys = {QKeySequence(fallback)};
    }
    auto* shortcut = new QShortcut(&window);
    shortcut->setKeys(keys);
    // The window is the connection's context: the action isn't called once it is destroyed.
    QObject::connect(shortcut, &QShortcut::activated, &window, std::move(action));
    return shortcut;
}

}  // namespace desktop
