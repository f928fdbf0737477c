/*
 * Shows a read-only, word-wrapped log that grows at its end and scrolls down to the newest line.
 */
#include "desktop/log_view.h"

#include <QScrollBar>
#include <QTextCursor>
#include <utility>

#include "desktop/window_kit.h"

namespace desktop {

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WordWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LogView::set_height_in_lines(int lines, int least_lines) {
    // Kept for sizeHint as the preferred height, while least_lines sets how far a layout may
    // shrink the view.
    height_hint_ = text_lines_height(*this, lines);
    setMinimumHeight(text_lines_height(*this, least_lines));
    updateGeometry();
}

void LogView::set_stamp(std::function<std::string(const std::string& line)> stamp) {
    stamp_ = std::move(stamp);
}

void LogView::add_lines(const std::vector<std::string>& lines) {
    QString text;
    for (const std::string& line : lines) {
        text += qs(stamp_ ? stamp_(line) : line);
        text += QLatin1Char('\n');
    }
    // Read-only blocks the user's editing, not changes through a cursor, so the text can go in at
    // the end in one insertion.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void LogView::add_line(const std::string& line) {
    add_lines({line});
}

QSize LogView::sizeHint() const {
    QSize size = QPlainTextEdit::sizeHint();
    // Zero means that no height was set, and Qt's own hint stands.
    if (height_hint_ > 0) {
        size.setHeight(height_hint_);
    }
    return size;
}

}  // namespace desktop
