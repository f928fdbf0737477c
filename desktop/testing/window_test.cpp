/*
 * Drives a window in GUI tests by mouse clicks and key presses and reads back from the model what
 * a CheckList holds. The constructor gives a test its own folders under a temporary one. Most
 * helpers check their own outcome with ASSERT macros, which return only from the helper: the
 * calling test runs on after a failure unless it checks for one.
 */
#include "window_test.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "check_list_actions.h"

namespace desktop::testing {

// The three folders and their paths come from tmp, so tmp must be declared before them in the
// class.
WindowTest::WindowTest(const showdoc::LocalTime& now)
    : program_dir(tmp.path() / "program"),
      user_config(tmp.path() / "user config"),
      work(tmp.path() / "work"),
      clock(now) {
    // The user's settings folder is not made: a program that writes nothing leaves it absent.
    std::filesystem::create_directories(program_dir);
    std::filesystem::create_directories(work);
}

void WindowTest::click(QWidget* control) {
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton);
}

void WindowTest::click_mark(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QStyleOptionButton option;
    // initFrom fills in only what widgets have in common; the text has to be added by hand. The
    // style then says where the mark is, since the middle of the control may be its text or blank
    // space. A button that isn't a radio button is measured as a check box.
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    const QRect mark = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::KeyboardModifiers(), mark.center());
}

void WindowTest::pick(QComboBox* list, const QString& text) {
    ASSERT_NE(list, nullptr);
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // The choice goes through the open popup because setCurrentIndex on the box itself wouldn't
    // emit the activated signal that a user's choice does.
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->isVisible());
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_FALSE(view->isVisible()) << "the drop-down list didn't take the key";
    ASSERT_EQ(list->currentText(), text);
}

void WindowTest::type_into(QLineEdit* entry, const QString& text) {
    ASSERT_NE(entry, nullptr);
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(entry, Qt::Key_Backspace);
    // Each character travels as the event's text with an unknown key, so letters without a Qt key
    // code can be typed too. The check below catches an entry that refused or changed some of
    // them.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString(c), Qt::NoModifier);
    ASSERT_EQ(entry->text(), text);
}

void WindowTest::activate() {
    ASSERT_NE(window(), nullptr);
    window()->activateWindow();
    // A widget's hasFocus stays false while its window is inactive, so tests of the keyboard focus
    // need this first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
}

void WindowTest::settle() {
    QCoreApplication::processEvents();
}

QStringList WindowTest::rows_of(const CheckList& list) {
    QStringList texts;
    const QAbstractItemModel* rows = list.model();
    for (int row = 0; row < rows->rowCount(); ++row)
        texts << rows->index(row, 0).data(Qt::DisplayRole).toString();
    return texts;
}

QList<int> WindowTest::ticked_of(const CheckList& list) {
    QList<int> ticked;
    const QAbstractItemModel* rows = list.model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        // A partially checked row doesn't count as ticked.
        if (rows->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            ticked << row;
    }
    return ticked;
}

void WindowTest::wait_for_rows(const CheckList& list) {
    const QAbstractItemModel* rows = list.model();
    // The view lays its rows out later than the model gets them; until then the last row's
    // rectangle is empty. A list without rows passes at once.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return rows->rowCount() == 0 ||
               !list.visualRect(rows->index(rows->rowCount() - 1, 0)).isEmpty();
    })) << "the list didn't lay out its rows";
}

void WindowTest::tick(CheckList& list, int row) {
    ASSERT_LT(row, list.row_count());
    // Only a change is asked for, so the same helper ticks and unticks.
    const bool before = ticked_of(list).contains(row);
    click_tick_box(list, row);
    ASSERT_NE(ticked_of(list).contains(row), before) << "the click missed row " << row;
}

void WindowTest::expect_keyboard_on_rows_in_view(CheckList& list) {
    wait_for_rows(list);
    ASSERT_TRUE(ticked_of(list).isEmpty());
    QScrollBar* bar = list.scroll_bar();
    ASSERT_GT(bar->maximum(), 4 * list.row_step()) << "the list must be scrollable";
    // The control Tab leaves for the list.
    QWidget* before = list.previousInFocusChain();
    // Walks back past controls that Tab would skip. Coming round to the list itself means there is
    // no other stop, which the check below reports.
    while (before != &list && !(before->isVisible() && before->isEnabled() &&
                                (before->focusPolicy() & Qt::TabFocus))) {
        before = before->previousInFocusChain();
    }
    ASSERT_NE(before, &list);
    before->setFocus(Qt::OtherFocusReason);
    // Halfway down, the top row isn't row 0, so a focus that jumps to the first row or scrolls the
    // list shows up.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    const int top = list.indexAt(QPoint(0, 0)).row();
    ASSERT_GT(top, 0);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(list.hasFocus()) << "Tab didn't reach the list";
    EXPECT_EQ(list.currentIndex().row(), top);
    EXPECT_EQ(bar->value(), scrolled) << "taking the focus scrolled the list";

    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(ticked_of(list), QList<int>{top});
    // The current row is now meant to be out of view: the first Space may only scroll it back,
    // leaving its tick alone, and the second takes the tick away.
    bar->setValue(bar->maximum());
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(ticked_of(list), QList<int>{top}) << "Space toggled a row out of view";
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.currentIndex())));
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(ticked_of(list).isEmpty());
}

}  // namespace desktop::testing
