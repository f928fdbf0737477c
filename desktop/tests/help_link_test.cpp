// The help link: opened by a left click, by Enter or Space once reached with Tab, and by an
// assistive tool's press.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "desktop/help_link.h"

namespace desktop {
namespace {

class HelpLinkTest : public ::testing::Test {
  protected:
    HelpLinkTest() {
        auto* column = new QVBoxLayout(&window);
        entry = new QLineEdit(&window);
        link = new HelpLink(&window);
        link->setText(QStringLiteral("<b>Help</b> & guide"));
        column->addWidget(entry);
        column->addWidget(link);
    }

    // Shows the window with the focus in the entry before the link.
    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        entry->setFocus();
        ASSERT_TRUE(entry->hasFocus());
    }

    QWidget window;
    QLineEdit* entry = nullptr;
    HelpLink* link = nullptr;
};

TEST_F(HelpLinkTest, LooksLikeAPlainTextLink) {
    link->set_colour(QColor(QStringLiteral("#0000EE")));
    EXPECT_EQ(link->textFormat(), Qt::PlainText);
    EXPECT_EQ(link->text(), QStringLiteral("<b>Help</b> & guide"));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(QStringLiteral("#0000EE")));
}

TEST_F(HelpLinkTest, OpensOnALeftClickOnly) {
    show();
    QSignalSpy opened(link, &HelpLink::activated);
    QTest::mouseClick(link, Qt::RightButton);
    QTest::mouseClick(link, Qt::MiddleButton);
    EXPECT_EQ(opened.count(), 0);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(opened.count(), 1);
    // Pressed on the link but released away from it: not opened, as with a button.
    QTest::mousePress(link, Qt::LeftButton);
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-10, -10));
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(HelpLinkTest, TabReachesItAndEnterOrSpaceOpensIt) {
    show();
    QSignalSpy opened(link, &HelpLink::activated);
    QTest::keyClick(entry, Qt::Key_Tab);
    ASSERT_TRUE(link->hasFocus()) << "Tab didn't reach the link";
    int expected = 0;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(opened.count(), ++expected) << key;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    EXPECT_EQ(opened.count(), expected);
}

TEST_F(HelpLinkTest, AnAssistiveToolSeesALinkItCanPress) {
    show();
    QSignalSpy opened(link, &HelpLink::activated);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Link);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("<b>Help</b> & guide"));
    EXPECT_TRUE(access->state().focusable);
    QAccessibleActionInterface* actions = access->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened.count(), 1);
}

}  // namespace
}  // namespace desktop
