// The programs that render the pictures of the README and the guide work on demo shows in a
// temporary folder, whose name (/tmp/…-XXXXXX) no user has. The pictures show a folder a user
// would have instead: every path that a window's texts show is rewritten just before the grab.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QWidget>

namespace desktop {

// The folder the pictures show in place of their temporary one.
inline const QString kPictureFolder = QStringLiteral("/home/alex/Shows");

// Replaces real with shown in the texts of widget and its children as the user sees them: labels,
// entries, text areas and list rows. Only for pictures: the widgets no longer hold the paths the
// program works with.
inline void show_folder_as(QWidget& widget, const QString& real, const QString& shown) {
    const auto swapped = [&](QString text) { return text.replace(real, shown); };
    QList<QWidget*> widgets = widget.findChildren<QWidget*>();
    widgets.prepend(&widget);
    for (QWidget* child : widgets) {
        if (auto* label = qobject_cast<QLabel*>(child)) {
            label->setText(swapped(label->text()));
        } else if (auto* entry = qobject_cast<QLineEdit*>(child)) {
            entry->setText(swapped(entry->text()));
            entry->setCursorPosition(0);
        } else if (auto* area = qobject_cast<QPlainTextEdit*>(child)) {
            // Scrolled as it was: a log that showed its last lines still does.
            QScrollBar* bar = area->verticalScrollBar();
            const bool at_end = bar->value() == bar->maximum();
            const int at = bar->value();
            area->setPlainText(swapped(area->toPlainText()));
            bar->setValue(at_end ? bar->maximum() : at);
        } else if (auto* list = qobject_cast<QListWidget*>(child)) {
            for (int row = 0; row < list->count(); ++row) {
                list->item(row)->setText(swapped(list->item(row)->text()));
            }
        }
    }
}

}  // namespace desktop
