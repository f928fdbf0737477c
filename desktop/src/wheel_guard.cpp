/*
 * Keeps a widget from acting on the wheel, so that its parent gets the turn instead.
 */
#include "desktop/wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace desktop {

namespace {

class WheelGuard : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) {
            return false;
        }
        event->ignore();  // goes on to the parent
        // True keeps the event from the widget's own handler.
        return true;
    }
};

}  // namespace

void ignore_wheel(QWidget* widget) {
    widget->installEventFilter(new WheelGuard(widget));
}

}  // namespace desktop
