// Keyboard shortcuts of a window: the platform's keys for a standard action, else the given ones.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include "desktop/shortcuts.h"

namespace desktop {
namespace {

class ShortcutsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window_);
        entry_ = new QLineEdit(&window_);
        layout->addWidget(entry_);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        entry_->setFocus();
    }

    QWidget window_;
    QLineEdit* entry_ = nullptr;
};

TEST_F(ShortcutsTest, UsesThePlatformsKeysWhereItHasThem) {
    ASSERT_FALSE(QKeySequence::keyBindings(QKeySequence::Open).isEmpty());
    int opened = 0;
    QShortcut* shortcut =
        add_shortcut(window_, QKeySequence::Open, Qt::CTRL | Qt::Key_K, [&opened] { ++opened; });
    EXPECT_EQ(shortcut->keys(), QKeySequence::keyBindings(QKeySequence::Open));
    // Pressed while a child has the focus.
    QTest::keySequence(entry_, QKeySequence::keyBindings(QKeySequence::Open).front());
    EXPECT_EQ(opened, 1);
}

// A standard action without keys on this platform takes the given ones.
TEST_F(ShortcutsTest, FallsBackToTheGivenKeys) {
    ASSERT_TRUE(QKeySequence::keyBindings(QKeySequence::UnknownKey).isEmpty());
    int done = 0;
    QShortcut* shortcut =
        add_shortcut(window_, QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_K, [&done] { ++done; });
    EXPECT_EQ(shortcut->keys(), QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_K)}));
    QTest::keyClick(entry_, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(entry_->text(), QString());
}

}  // namespace
}  // namespace desktop
