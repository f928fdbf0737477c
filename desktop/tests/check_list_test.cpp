// The check list: rows and ticks, the notice, keyboard and mouse, assistive tools, scrolling.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <utility>
#include <vector>

#include "check_list_actions.h"
#include "desktop/check_list.h"

namespace desktop {
namespace {

// Gives each test a list of its own at a fixed size. The list stays hidden until the test calls
// show(), so tests that need only its data can do without a window.
class CheckListTest : public ::testing::Test {
  protected:
    CheckListTest() { list.resize(300, 200); }

    void show() {
        list.show();
        // Key events and focus need an active window, so show() doesn't end successfully before
        // the list is one.
        QApplication::setActiveWindow(&list);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    }

    // Numbers from 0, so a row's text names its index: numbered(3) gives "row 0", "row 1" and "row
    // 2".
    static QStringList numbered(int n) {
        QStringList rows;
        for (int i = 0; i < n; ++i) {
            rows << QStringLiteral("row %1").arg(i);
        }
        return rows;
    }

    // What the view draws on the row and what it tells an assistive tool.
    QString shown_text(int row) const {
        return list.model()->index(row, 0).data(Qt::DisplayRole).toString();
    }
    // Asks the model as the view does, not is_ticked(), so a tick that the list holds but doesn't
    // show is noticed.
    bool shown_ticked(int row) const {
        return list.model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }

    // Null when the list has no accessible interface or no such child, so tests check the result
    // before they use it.
    QAccessibleInterface* accessible_row(int row) {
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
        return view != nullptr ? view->child(row) : nullptr;
    }

    CheckList list;
};

TEST_F(CheckListTest, RowsStartUntickedAndShowTheirTextAsWritten) {
    // Texts that would come out differently if an ampersand were taken as a shortcut mark, tags as
    // formatting, or the text as plain ASCII.
    const QStringList rows = {QStringLiteral("Rock & Roll"), QStringLiteral("<b>Finale</b>"),
                              QStringLiteral("&&"), QStringLiteral("Überraschung.json")};
    list.set_rows(rows);
    show();
    ASSERT_EQ(list.row_count(), 4);
    for (int row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(list.row_text(row), rows[row]);
        EXPECT_EQ(shown_text(row), rows[row]);
        EXPECT_FALSE(list.is_ticked(row));
        EXPECT_FALSE(shown_ticked(row));
        ASSERT_NE(accessible_row(row), nullptr);
        EXPECT_EQ(accessible_row(row)->text(QAccessible::Name), rows[row]);
    }
    EXPECT_TRUE(list.ticked_rows().empty());
    EXPECT_FALSE(list.has_notice());
    // Rows outside the list are neither shown nor ticked.
    EXPECT_EQ(list.row_text(4), QString());
    EXPECT_FALSE(list.is_ticked(-1));
    // Row 4 is one past the last of the four rows, and the call must change nothing.
    list.set_ticked(4, true);
    EXPECT_TRUE(list.ticked_rows().empty());
}

// A row's text changes (a language change, a mark) without its tick.
TEST_F(CheckListTest, ARowsTextChangesAndItsTickStays) {
    list.set_rows(numbered(3));
    show();
    list.set_ticked(1, true);
    list.set_row_text(1, QStringLiteral("Zwei (Quelle)"));
    list.set_row_text(2, QStringLiteral("<i>drei</i>"));
    // 3 and -1 lie just outside the three rows on either side; neither call may add a row or
    // change one.
    list.set_row_text(3, QStringLiteral("outside"));
    list.set_row_text(-1, QStringLiteral("outside"));
    ASSERT_EQ(list.row_count(), 3);
    EXPECT_EQ(shown_text(0), numbered(3)[0]);
    EXPECT_EQ(shown_text(1), QStringLiteral("Zwei (Quelle)"));
    EXPECT_EQ(list.row_text(2), QStringLiteral("<i>drei</i>"));
    ASSERT_NE(accessible_row(1), nullptr);
    EXPECT_EQ(accessible_row(1)->text(QAccessible::Name), QStringLiteral("Zwei (Quelle)"));
    // Row 1 was ticked before its text changed, and it is still the only ticked row.
    EXPECT_EQ(list.ticked_rows(), std::vector<int>{1});
    EXPECT_TRUE(shown_ticked(1));
}

// A row's status: its icon in front, its text after the row's, the reason as tooltip (shown as
// written, never as markup) and accessible description; the tick and the row's own text stay.
TEST_F(CheckListTest, ARowShowsItsStatusWithIconTextAndReason) {
    list.set_rows(numbered(3));
    show();
    list.set_ticked(1, true);
    const QString reason = QStringLiteral("error <b>row 1</b> & more:\nsecond line");
    list.set_row_status(1, {RowIcon::Error, QStringLiteral("failed"), reason});
    list.set_row_status(3, {RowIcon::Error, QStringLiteral("outside"), reason});
    list.set_row_status(-1, {RowIcon::Error, QStringLiteral("outside"), reason});
    ASSERT_EQ(list.row_count(), 3);

    const QModelIndex failed = list.model()->index(1, 0);
    EXPECT_EQ(list.row_text(1), QStringLiteral("row 1"));
    EXPECT_EQ(list.row_label(1), QStringLiteral("row 1 \u2014 failed"));
    EXPECT_EQ(shown_text(1), list.row_label(1));
    EXPECT_FALSE(failed.data(Qt::DecorationRole).value<QIcon>().isNull());
    QTextDocument tooltip;
    tooltip.setHtml(failed.data(Qt::ToolTipRole).toString());
    EXPECT_EQ(tooltip.toPlainText(), reason);
    EXPECT_EQ(failed.data(Qt::AccessibleDescriptionRole).toString(), reason);
    ASSERT_NE(accessible_row(1), nullptr);
    EXPECT_EQ(accessible_row(1)->text(QAccessible::Name), list.row_label(1));
    EXPECT_EQ(accessible_row(1)->text(QAccessible::Description), reason);
    EXPECT_TRUE(list.is_ticked(1));
    EXPECT_EQ(list.row_status(1).text, QStringLiteral("failed"));

    // The other rows have none.
    const QModelIndex plain = list.model()->index(0, 0);
    EXPECT_EQ(shown_text(0), QStringLiteral("row 0"));
    EXPECT_TRUE(plain.data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(plain.data(Qt::ToolTipRole).isNull());
    EXPECT_EQ(accessible_row(0)->text(QAccessible::Description), QString());
    EXPECT_TRUE(list.row_status(0).empty());
    EXPECT_TRUE(list.row_status(3).empty());

    // Each icon is one of the style's.
    for (const RowIcon icon : {RowIcon::Information, RowIcon::Success, RowIcon::Warning}) {
        list.set_row_status(2, {icon, QStringLiteral("done"), {}});
        EXPECT_FALSE(list.model()->index(2, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_TRUE(list.model()->index(2, 0).data(Qt::ToolTipRole).isNull());
    }

    // Clearing takes every status away; the ticks stay.
    list.clear_statuses();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(shown_text(row), numbered(3)[row]) << row;
        EXPECT_TRUE(list.model()->index(row, 0).data(Qt::DecorationRole).isNull()) << row;
        EXPECT_TRUE(list.model()->index(row, 0).data(Qt::ToolTipRole).isNull()) << row;
        EXPECT_TRUE(list.row_status(row).empty()) << row;
    }
    EXPECT_EQ(list.ticked_rows(), std::vector<int>{1});

    // New rows start without one.
    list.set_row_status(0, {RowIcon::Success, QStringLiteral("written"), reason});
    list.set_rows(numbered(2));
    EXPECT_TRUE(list.row_status(0).empty());
    EXPECT_EQ(shown_text(0), QStringLiteral("row 0"));
}

// A status on a row below the first widens every row by its icon and text: nothing is cut.
TEST_F(CheckListTest, ARowWithAStatusIsNotCut) {
    list.set_rows(numbered(50));
    show();
    list.set_row_status(40, {RowIcon::Information, QString(60, QLatin1Char('W')), {}});
    QApplication::processEvents();
    // The tick box, the icon and the text side by side.
    const int icon = list.iconSize().isValid()
                         ? list.iconSize().width()
                         : list.style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int needed = list.tick_box_rect(40).right() + icon +
                       list.fontMetrics().horizontalAdvance(list.row_label(40));
    EXPECT_GE(list.visualRect(list.model()->index(40, 0)).width(), needed);
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(), needed);
    // Taken away again, it widens nothing.
    const int wide = list.visualRect(list.model()->index(40, 0)).width();
    list.set_row_status(40, {});
    QApplication::processEvents();
    EXPECT_LT(list.visualRect(list.model()->index(40, 0)).width(), wide);
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
}

TEST_F(CheckListTest, TicksAreSetOneByOneOrAllTogether) {
    list.set_rows(numbered(6));
    std::vector<std::pair<int, bool>> changes;
    list.on_tick_changed([&changes](int row, bool ticked) { changes.emplace_back(row, ticked); });
    list.set_ticked(4, true);
    list.set_ticked(1, true);
    list.set_ticked(1, true);  // already ticked: no change
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{1, 4}));
    EXPECT_TRUE(shown_ticked(4));
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{4, true}, {1, true}}));

    changes.clear();
    list.set_all(true);
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(changes.size(), 4u);  // the rows that were unticked
    list.set_ticked(2, false);
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{0, 1, 3, 4, 5}));
    list.set_all(false);
    EXPECT_TRUE(list.ticked_rows().empty());
    for (int row = 0; row < 6; ++row) {
        EXPECT_FALSE(shown_ticked(row)) << row;
    }
}

TEST_F(CheckListTest, NewRowsDropTheOldTicks) {
    list.set_rows(numbered(3));
    list.set_all(true);
    // Rows 0 to 2 exist both before and after, yet their ticks must not carry over to the new
    // texts.
    list.set_rows(numbered(5));
    EXPECT_EQ(list.row_count(), 5);
    EXPECT_TRUE(list.ticked_rows().empty());
    list.clear();
    EXPECT_EQ(list.row_count(), 0);
    EXPECT_TRUE(list.ticked_rows().empty());
}

TEST_F(CheckListTest, NoticeTakesThePlaceOfTheRows) {
    list.notice()->setObjectName(QStringLiteral("lbl_notice"));
    list.set_rows(numbered(3));
    show();
    list.set_notice(QStringLiteral("No <b>files</b> & nothing else"));
    // Lets pending layout events run before the notice's place is compared with the viewport.
    QApplication::processEvents();
    EXPECT_EQ(list.row_count(), 0);
    EXPECT_TRUE(list.has_notice());
    auto* notice = list.findChild<QLabel*>(QStringLiteral("lbl_notice"));
    // The label found by its object name must be the very one notice() hands out, as the checks
    // below go through it.
    ASSERT_EQ(notice, list.notice());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
    EXPECT_EQ(notice->text(), QStringLiteral("No <b>files</b> & nothing else"));
    EXPECT_TRUE(list.viewport()->rect().contains(notice->geometry()));
    // An assistive tool reads the notice as the list's one child.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
    ASSERT_EQ(view->childCount(), 1);
    EXPECT_EQ(view->child(0)->text(QAccessible::Name), notice->text());

    list.set_rows(numbered(2));
    EXPECT_FALSE(list.has_notice());
    EXPECT_FALSE(notice->isVisible());
    // The interface was fetched while the notice stood; it has to follow the change and count the
    // two rows now.
    EXPECT_EQ(view->childCount(), 2);
    list.set_notice(QStringLiteral("again"));
    // clear() has to take away a notice as well as rows.
    list.clear();
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(CheckListTest, ClickOnTheBoxTogglesTheRow) {
    // Fifty rows don't fit into a list 200 pixels high, so the clicks must also hit after
    // scrolling.
    list.set_rows(numbered(50));
    show();
    click_tick_box(list, 2);
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{2}));
    click_tick_box(list, 40);  // scrolled into view first
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{2, 40}));
    // Row 2 has to be scrolled back into view after row 40; a second click unticks it and leaves
    // row 40 ticked.
    click_tick_box(list, 2);
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{40}));
}

TEST_F(CheckListTest, SpaceTogglesTheCurrentRow) {
    list.set_rows(numbered(5));
    show();
    list.setFocus();
    // Sets a known start: from row 0, two presses of Down lead to row 2, which Space then toggles.
    list.setCurrentIndex(list.model()->index(0, 0));
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{2}));
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.ticked_rows().empty());
}

// The keyboard works on the rows in view: the list takes the focus on the top row in view, and
// Space on a row scrolled out of view brings it back into view before it ticks it.
TEST_F(CheckListTest, TheKeyboardWorksOnTheRowsInView) {
    list.set_rows(numbered(200));
    show();
    list.clearFocus();
    list.setCurrentIndex(QModelIndex());
    QScrollBar* bar = list.scroll_bar();
    bar->setValue(100 * list.row_step());
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list.currentIndex().isValid());
    EXPECT_EQ(list.currentIndex().row(), 100);
    EXPECT_EQ(bar->value(), 100 * list.row_step()) << "taking the focus scrolled the list";

    // Scrolled away: the first Space only brings the row back, the second ticks it.
    bar->setValue(0);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.ticked_rows().empty());
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.currentIndex())));
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{100}));
    // Nor with a modifier, which the tick box takes as well.
    bar->setValue(bar->maximum());
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{100}));

    // Leaving and taking the focus again by the keyboard brings the current row into view.
    list.clearFocus();
    bar->setValue(bar->maximum());
    list.setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(list.currentIndex().row(), 100);
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.currentIndex())));
}

// A click that gives the list the focus ticks the row clicked, wherever the current row was.
TEST_F(CheckListTest, AClickThatTakesTheFocusTicksTheRowClicked) {
    list.set_rows(numbered(200));
    show();
    list.setCurrentIndex(list.model()->index(3, 0));
    list.clearFocus();
    click_tick_box(list, 150);
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{150}));
}

// The current row is drawn as focused, as the style draws an item view's focus.
TEST_F(CheckListTest, TheCurrentRowIsDrawnFocused) {
    list.set_rows(numbered(20));
    show();
    list.clearFocus();
    list.setAttribute(Qt::WA_KeyboardFocusChange);
    list.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(list.currentIndex().row(), 0);
    const QRect row = list.visualRect(list.currentIndex());
    const QImage focused = list.viewport()->grab(row).toImage();
    list.clearFocus();
    const QImage unfocused = list.viewport()->grab(row).toImage();
    EXPECT_NE(focused, unfocused);
}

TEST_F(CheckListTest, AnAssistiveToolsToggleTicksTheRow) {
    list.set_rows(numbered(4));
    show();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::List);
    ASSERT_EQ(view->childCount(), 4);

    QAccessibleInterface* row = view->child(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_TRUE(row->state().checkable);
    EXPECT_FALSE(row->state().checked);
    // Parent and child must agree in both directions: the view finds the row at index 1, and the
    // row names the view as its parent.
    EXPECT_EQ(view->indexOfChild(row), 1);
    EXPECT_EQ(row->parent(), view);
    QAccessibleActionInterface* actions = row->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{1}));
    EXPECT_TRUE(shown_ticked(1));
    // The interface obtained before the toggle shows the new state, so it reads the list and keeps
    // no copy of its own.
    EXPECT_TRUE(row->state().checked);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(list.ticked_rows().empty());
    EXPECT_FALSE(row->state().checked);

    // A row found at its place on the screen is the same row.
    const QRect place = row->rect();
    // Compares pointers: looking up by position and by index must give the same interface object
    // for one row.
    EXPECT_EQ(view->childAt(place.center().x(), place.center().y()), row);
}

TEST_F(CheckListTest, ADisabledListTakesNoToggle) {
    list.set_rows(numbered(2));
    show();
    list.setEnabled(false);
    QAccessibleInterface* row = accessible_row(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->state().disabled);
    // Tries both ways in, the assistive tool's toggle on row 0 and a mouse click on row 1; neither
    // may tick while the list is disabled.
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    click_tick_box(list, 1);
    EXPECT_TRUE(list.ticked_rows().empty());
}

TEST_F(CheckListTest, RowsThatAreGoneAreNoLongerOffered) {
    list.set_rows(numbered(5));
    // This pointer is used again after the list shrinks from five rows to two. The interface
    // object must therefore outlive its row and report itself invalid; if it went with the row,
    // the calls below would use a deleted object.
    QAccessibleInterface* last = accessible_row(4);
    ASSERT_NE(last, nullptr);
    list.set_rows(numbered(2));
    EXPECT_FALSE(last->isValid());
    EXPECT_EQ(accessible_row(4), nullptr);
    // Toggling a row that is gone changes nothing.
    last->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(list.ticked_rows().empty());
}

TEST_F(CheckListTest, OneStepOfTheScrollBarIsOneRow) {
    list.set_rows(numbered(200));
    show();
    QScrollBar* bar = list.scroll_bar();
    ASSERT_EQ(bar, list.verticalScrollBar());
    // Leaves room for the three steps below; near its end the bar would cut them short and the row
    // would not move by three.
    ASSERT_GT(bar->maximum(), 10);
    // A point just inside the top edge, so the row found there is the topmost one in view.
    const int top = list.indexAt(QPoint(5, 2)).row();
    // row_step() is one row in the bar's own units, so the test holds whether the bar counts
    // pixels or rows.
    bar->setValue(bar->value() + 3 * list.row_step());
    EXPECT_EQ(list.indexAt(QPoint(5, 2)).row(), top + 3);
}

TEST_F(CheckListTest, LongRowsScrollSidewaysInsteadOfBeingCut) {
    QStringList rows = numbered(2000);
    // The long row lies far below the part in view, so the sideways range has to allow for rows
    // that haven't been scrolled to.
    rows[1234] = QString(300, QLatin1Char('W'));
    list.set_rows(rows);
    show();
    QApplication::processEvents();
    const int text_width = list.fontMetrics().horizontalAdvance(QString(300, QLatin1Char('W')));
    // The bar's maximum plus the visible width is how far the content reaches. A text 3000 pixels
    // wide in a viewport of 280 needs a maximum of at least 2720.
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(), text_width);
}

// Relabelling: the same rows in another language, or other rows.
class RelabelRowsTest : public ::testing::Test {
  protected:
    RelabelRowsTest() { list.resize(300, 120); }

    static QStringList rows(const QString& word, int n) {
        QStringList texts;
        for (int i = 0; i < n; ++i) {
            texts << QStringLiteral("[%1] %2").arg(i).arg(word);
        }
        return texts;
    }

    CheckList list;
};

// The same rows in another language: each keeps its tick, the current row and the scrolling stay.
TEST_F(RelabelRowsTest, TheSameRowsKeepTheirTicksCurrentRowAndScrolling) {
    list.set_rows(rows(QStringLiteral("Dauer"), 40));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.set_ticked(3, true);
    list.set_ticked(31, true);
    list.setCurrentIndex(list.model()->index(31, 0));
    list.scroll_bar()->setValue(list.scroll_bar()->maximum() / 2);
    const int scrolled = list.scroll_bar()->value();
    ASSERT_GT(scrolled, 0);

    relabel_rows(list, rows(QStringLiteral("Duration"), 40));
    QApplication::processEvents();
    ASSERT_EQ(list.row_count(), 40);
    EXPECT_EQ(list.row_text(0), QStringLiteral("[0] Duration"));
    EXPECT_EQ(list.row_text(39), QStringLiteral("[39] Duration"));
    EXPECT_EQ(list.ticked_rows(), (std::vector<int>{3, 31}));
    EXPECT_EQ(list.currentIndex().row(), 31);
    EXPECT_EQ(list.scroll_bar()->value(), scrolled);
}

// Other rows replace the old ones, unticked; a notice goes.
TEST_F(RelabelRowsTest, OtherRowsReplaceTheOldOnesUnticked) {
    list.set_rows(rows(QStringLiteral("a"), 5));
    list.set_all(true);
    relabel_rows(list, rows(QStringLiteral("b"), 2));
    ASSERT_EQ(list.row_count(), 2);
    EXPECT_EQ(list.row_text(1), QStringLiteral("[1] b"));
    EXPECT_TRUE(list.ticked_rows().empty());

    list.set_notice(QStringLiteral("no cues"));
    relabel_rows(list, rows(QStringLiteral("c"), 3));
    EXPECT_FALSE(list.has_notice());
    EXPECT_EQ(list.row_count(), 3);
}

}  // namespace
}  // namespace desktop
