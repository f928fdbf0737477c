#include "desktop/wheel_binding.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include "desktop/check_list.h"
#include "desktop/wheel_steps.h"

namespace desktop {

namespace {

class WheelBinding : public QObject {
  public:
    WheelBinding(QWidget& window, CheckList& list)
        : QObject(&window), window_(window), list_(list) {
        if (auto* application = QCoreApplication::instance())
            application->installEventFilter(this);
    }
    ~WheelBinding() override {
        if (auto* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel && watched->isWidgetType())
            return scroll(static_cast<QWidget*>(watched), static_cast<const QWheelEvent*>(event));
        return QObject::eventFilter(watched, event);
    }

  private:
    // Qt hands one turn to the widget under the pointer and then to each parent that doesn't take
    // it, and scroll areas forward it to their scroll bars; the application filter sees every one
    // of those deliveries. Only the delivery to the widget under the pointer counts, so one turn
    // scrolls once.
    bool scroll(QWidget* receiver, const QWheelEvent* wheel) {
        if (receiver->window() != window_.window())
            return false;
        const QPointF local = wheel->position();
        const QPoint point = local.toPoint();
        if (!receiver->rect().contains(point) || receiver->childAt(point) != nullptr)
            return false;  // passed up from a child
        if ((receiver->mapToGlobal(local) - wheel->globalPosition()).manhattanLength() > 1.0)
            return false;  // forwarded from another widget with that widget's position
        const int rows = -steps_.add(wheel->angleDelta().y());
        if (rows != 0) {
            QScrollBar* bar = list_.scroll_bar();
            bar->setValue(bar->value() + rows * list_.row_step());
        }
        // Over the list itself the turn above is its scrolling: keep the list from scrolling a
        // second time on its own.
        return receiver == &list_ || list_.isAncestorOf(receiver);
    }

    QWidget& window_;
    CheckList& list_;
    WheelSteps steps_;  // wheel deltas toward the next whole row
};

}  // namespace

void scroll_on_every_wheel_turn(QWidget& window, CheckList& list) {
    new WheelBinding(window, list);
}

}  // namespace desktop
