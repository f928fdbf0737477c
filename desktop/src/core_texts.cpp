/*
 * Bridges the program's standard strings to the Qt strings of the window, for lists, keyed texts
 * and check list rows.
 */
#include "desktop/core_texts.h"

#include "desktop/check_list.h"
#include "desktop/window_kit.h"

namespace desktop {

QStringList qs_list(const std::vector<std::string>& lines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) {
        list << qs(line);
    }
    return list;
}

WindowText window_text(const showdoc::TextSource& texts) {
    // Captured by value: the returned function keeps no reference to the caller's variable.
    return [texts](std::string_view key, const showdoc::Args& values) {
        return qs(texts(key, values));
    };
}

void relabel_rows(CheckList& list, const QStringList& texts) {
    // Only an unchanged row count allows replacing texts row by row.
    if (texts.size() != list.row_count()) {
        list.set_rows(texts);
        return;
    }
    for (int row = 0; row < list.row_count(); ++row) {
        list.set_row_text(row, texts[row]);
    }
}

}  // namespace desktop
