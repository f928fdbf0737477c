// The one way both windows show what the Qt-free code tells the user, and the one guard that turns
// running out of memory into a box instead of ending the program.
#pragma once

#include <functional>

#include "desktop/dialogs.h"
#include "showdoc/message.h"

class QWidget;

namespace desktop {

// Shows message beside parent through dialogs: a box with OK of its kind, or a yes/no question
// that Enter answers No. True when a question was answered yes; false for every other box.
bool show(Dialogs& dialogs, QWidget* parent, const showdoc::Message& message);

// A box with OK (the default) and action beside it; true when the user chose the action. A
// question is shown as a warning.
bool show(Dialogs& dialogs, QWidget* parent, const showdoc::Message& message,
          const BoxAction& action);

// Runs action. When memory runs out in it, shows the box out_of_memory gives beside parent and
// returns false; true when action returned. The box's text is built only then.
bool guard_memory(Dialogs& dialogs, QWidget* parent,
                  const std::function<showdoc::Message()>& out_of_memory,
                  const std::function<void()>& action);

}  // namespace desktop
