// Texts of the Qt-free code as the controls take them: a list of lines, a table's lookup, and a
// check list's rows relabelled in another language.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "desktop/dialogs.h"
#include "showdoc/failure_text.h"

namespace desktop {

class CheckList;

// UTF-8 lines as a QStringList, in order.
QStringList qs_list(const std::vector<std::string>& lines);

// A lookup of the Qt-free code (a table's texts) as the help link and the command line's answers
// take it.
WindowText window_text(const showdoc::TextSource& texts);

// Shows texts in the list's rows: one by one where there are as many texts as rows, so that each
// row keeps its tick, the current row and the scrolling stay (the same rows in another
// language); else as new, unticked rows (set_rows).
void relabel_rows(CheckList& list, const QStringList& texts);

}  // namespace desktop
