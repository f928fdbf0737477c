// What a user does with a CheckList, for the GUI tests of both windows.
#pragma once

#include <QApplication>
#include <QTest>

#include "desktop/check_list.h"

namespace desktop {

// Scrolls the row into view and clicks its tick box where a user clicks.
inline void click_tick_box(CheckList& list, int row) {
    list.scrollTo(list.model()->index(row, 0));
    QApplication::processEvents();
    const QRect box = list.tick_box_rect(row);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), box.center());
}

}  // namespace desktop
