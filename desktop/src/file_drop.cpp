#include "desktop/file_drop.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <utility>

namespace desktop {

QString dropped_path(const QMimeData* data, DropKind kind) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return {};
    }
    // In the system's own spelling, as a file chooser gives it (backslashes on Windows).
    const QString path = QDir::toNativeSeparators(urls.front().toLocalFile());
    const QFileInfo info(path);
    const bool fits = kind == DropKind::File ? info.isFile() : info.isDir();
    return fits && !path.isEmpty() ? path : QString();
}

namespace {

bool is_drag_event(const QEvent* event) {
    return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
           event->type() == QEvent::Drop;
}

// Takes the drags of one widget: one item of one of the kinds is accepted and its drop handed on;
// any other drag is ignored. The widget itself never sees either.
class DropTaker : public QObject {
  public:
    using OnDrop = std::function<void(const QString&, DropKind)>;

    DropTaker(QWidget* widget, QList<DropKind> kinds, OnDrop on_drop)
        : QObject(widget), kinds_(std::move(kinds)), on_drop_(std::move(on_drop)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (!is_drag_event(event)) {
            return false;
        }
        // QDragEnterEvent and QDragMoveEvent are QDropEvents.
        auto* drag = static_cast<QDropEvent*>(event);
        QString path;
        DropKind kind = DropKind::File;
        for (const DropKind candidate : kinds_) {
            path = dropped_path(drag->mimeData(), candidate);
            if (!path.isEmpty()) {
                kind = candidate;
                break;
            }
        }
        if (path.isEmpty()) {
            drag->ignore();
            return true;
        }
        drag->acceptProposedAction();
        if (event->type() == QEvent::Drop) {
            // Handed on once the drop has returned: the load may show a message box, which must
            // not hold up the program the item was dragged from (on Windows it waits for the
            // drop to end).
            QMetaObject::invokeMethod(
                this, [this, path, kind] { on_drop_(path, kind); }, Qt::QueuedConnection);
        }
        return true;
    }

  private:
    QList<DropKind> kinds_;
    OnDrop on_drop_;
};

// Ignores drags that carry files or addresses before the widget sees them.
class FileRefuser : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override {
        if (!is_drag_event(event) || !static_cast<QDropEvent*>(event)->mimeData()->hasUrls()) {
            return false;
        }
        event->ignore();
        return true;
    }
};

}  // namespace

void take_drops(const QList<QWidget*>& widgets, DropKind kind,
                std::function<void(const QString&)> on_drop) {
    const auto on_path = [on_drop = std::move(on_drop)](const QString& path, DropKind) {
        on_drop(path);
    };
    for (QWidget* widget : widgets) {
        widget->setAcceptDrops(true);
        widget->installEventFilter(new DropTaker(widget, {kind}, on_path));
    }
}

void take_file_or_folder_drops(QWidget* widget,
                               std::function<void(const QString&, DropKind)> on_drop) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(
        new DropTaker(widget, {DropKind::File, DropKind::Folder}, std::move(on_drop)));
}

void refuse_dropped_files(QWidget* widget) {
    widget->installEventFilter(new FileRefuser(widget));
}

}  // namespace desktop
