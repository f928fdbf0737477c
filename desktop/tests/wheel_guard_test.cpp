// A control kept from the wheel passes the turn on to its parent.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "desktop/wheel_guard.h"
#include "wheel_actions.h"

namespace desktop {
namespace {

class WheelGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        guarded_ = new QComboBox(content);
        plain_ = new QComboBox(content);
        for (QComboBox* menu : {guarded_, plain_}) {
            menu->addItems({"de", "en", "fr", "es"});
            layout->addWidget(menu);
        }
        layout->addSpacing(2000);
        area_.setWidget(content);
        area_.resize(300, 200);
        ignore_wheel(guarded_);
        area_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
    }

    QScrollArea area_;
    QComboBox* guarded_ = nullptr;
    QComboBox* plain_ = nullptr;
};

TEST_F(WheelGuardTest, TheTurnScrollsTheParentAndLeavesTheChoice) {
    int activated = 0;
    QObject::connect(guarded_, &QComboBox::activated, [&] { ++activated; });
    turn_wheel(*guarded_, -120);
    EXPECT_EQ(guarded_->currentText(), "de");
    EXPECT_EQ(activated, 0);
    EXPECT_GT(area_.verticalScrollBar()->value(), 0);
}

TEST_F(WheelGuardTest, AnUnguardedMenuWouldChangeItsChoice) {
    // What the guard keeps from happening: the menu takes the turn as a choice.
    turn_wheel(*plain_, -120);
    EXPECT_EQ(plain_->currentText(), "en");
    EXPECT_EQ(area_.verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace desktop
