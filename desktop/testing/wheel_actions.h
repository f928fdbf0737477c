// Turning the wheel over a widget, for the GUI tests of both windows.
#pragma once

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace desktop {

// A wheel turn of `delta` eighths of a degree (120: one notch away from the user, negative:
// toward the user) over the middle of the widget, delivered as the system delivers it: a widget
// that ignores it passes it on to its parent.
inline void turn_wheel(QWidget& widget, int delta) {
    const QPointF at = QRectF(widget.rect()).center();
    QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As QTest delivers mouse events: sendEvent would take the event for the program's own.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(&widget, &wheel);
}

}  // namespace desktop
