/*
 * Shows the core's messages through the Dialogs interface and reports the user's answer as a bool.
 * The kind of a message picks the dialog; a message with an extra action goes through box_kind
 * instead. guard_memory uses the same path to report a failed allocation.
 */
#include "desktop/message.h"

#include <new>

#include "desktop/window_kit.h"

namespace desktop {

namespace {

BoxKind box_kind(showdoc::Message::Kind kind) {
    switch (kind) {
        case showdoc::Message::Kind::Information:
            return BoxKind::Information;
        case showdoc::Message::Kind::Error:
            return BoxKind::Error;
        case showdoc::Message::Kind::Warning:
        case showdoc::Message::Kind::Question:
        case showdoc::Message::Kind::WarningQuestion:
            break;
    }
    // The question kinds also come out as Warning, since a box with an action has no question
    // form.
    return BoxKind::Warning;
}

}  // namespace

// True only when a question is answered with yes; a plain notice returns false.
bool show(Dialogs& dialogs, QWidget* parent, const showdoc::Message& message) {
    const QString title = qs(message.title);
    const QString text = qs(message.text);
    switch (message.kind) {
        case showdoc::Message::Kind::Information:
            dialogs.information(parent, title, text);
            return false;
        case showdoc::Message::Kind::Warning:
            dialogs.warning(parent, title, text);
            return false;
        case showdoc::Message::Kind::Error:
            dialogs.error(parent, title, text);
            return false;
        case showdoc::Message::Kind::Question:
            return dialogs.ask_yes_no(parent, title, text, Answer::No, QuestionStyle::Question);
        case showdoc::Message::Kind::WarningQuestion:
            break;
    }
    return dialogs.ask_yes_no(parent, title, text, Answer::No, QuestionStyle::Warning);
}

bool show(Dialogs& dialogs, QWidget* parent, const showdoc::Message& message,
          const BoxAction& action) {
    return dialogs.message_with_action(parent, box_kind(message.kind), qs(message.title),
                                       qs(message.text), action);
}

bool guard_memory(Dialogs& dialogs, QWidget* parent,
                  const std::function<showdoc::Message()>& out_of_memory,
                  const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::bad_alloc&) {
        // The stack of the action is unwound by now, so what its locals held is released before
        // the message is built. Other exceptions pass through to the caller.
        show(dialogs, parent, out_of_memory());
        return false;
    }
}

}  // namespace desktop
