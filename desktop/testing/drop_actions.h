// Dragging things onto a window and dropping them, for the GUI tests of both windows.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace desktop {

// A drag of local files or folders, as a file manager starts it: their addresses, also as text,
// which a text entry would take.
inline std::unique_ptr<QMimeData> local_items(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    QStringList lines;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
        lines << urls.back().toString();
    }
    data->setUrls(urls);
    data->setText(lines.join(QLatin1Char('\n')));
    return data;
}

// Drags data over the middle of the control and drops it there as a window receives it from the
// system: the entry goes to the widget under the pointer and on to its parents until one takes
// it; the move and the drop go to the one that took it. Returns whether the drop was taken. What
// the drop starts runs before this returns.
inline bool drop_on(QWidget& control, const QMimeData& data) {
    QWidget* window = control.window();
    const QPoint at = control.mapTo(window, control.rect().center());
    QWidget* under = window->childAt(at);
    if (under == nullptr) {
        under = window;
    }
    const QPoint local = under->mapFrom(window, at);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    QDragEnterEvent enter(local, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDragMoveEvent move(local, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(under, &leave);
        return false;
    }
    QDropEvent drop(QPointF(local), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &drop);
    QApplication::processEvents();
    return drop.isAccepted();
}

}  // namespace desktop
