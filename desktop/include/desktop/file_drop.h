// Files and folders dragged onto a window: what a drag carries, and the controls that take it.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QMimeData;
class QWidget;

namespace desktop {

enum class DropKind { File, Folder };

// The local path that a drag carries when it carries exactly one item and that item is an
// existing local file (DropKind::File) or folder (DropKind::Folder); an empty string for anything
// else: several items, the other kind, a missing file, a web address, plain text.
QString dropped_path(const QMimeData* data, DropKind kind);

// Lets the widgets (a row's label, entry and button) take a dropped item of the kind and hands
// its path to on_drop from the event loop, right after the drop. Whatever else is dragged onto them
// is refused, including the text that an entry would take on its own; the drag then goes on to
// their parent, which takes none.
void take_drops(const QList<QWidget*>& widgets, DropKind kind,
                std::function<void(const QString&)> on_drop);

// Refuses drags that carry files or addresses over an entry that would otherwise paste them as
// text; dragged plain text is still taken.
void refuse_dropped_files(QWidget* widget);

}  // namespace desktop
