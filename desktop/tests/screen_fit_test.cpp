// Fitting a real window to its screen: at its first show, and again once its frame is known.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "desktop/screen_fit.h"
#include "desktop/window_fit.h"
#include "desktop/window_kit.h"

namespace desktop {
namespace {

// A window that wants more height than the screen has.
class TallWindow : public QWidget {
  public:
    QSize sizeHint() const override { return {400, 5000}; }
};

bool frame_inside(const QWidget& window) {
    return window.screen()->availableGeometry().contains(window.frameGeometry());
}

TEST(ScreenFit, TheFirstShowFitsTheFramedWindowIntoTheScreen) {
    TallWindow window;
    window.setMinimumSize(200, 100);
    fit_on_first_show(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    EXPECT_TRUE(frame_inside(window));
    EXPECT_EQ(window.width(), 400);
    EXPECT_LT(window.height(), 5000);
}

// Once the frame is known, a window whose title bar lies above the screen moves in; one inside
// stays where it is.
TEST(ScreenFit, AKnownFrameBringsTheWindowIntoTheScreen) {
    QWidget window;
    window.setMinimumSize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    const QMargins frame = window.windowHandle()->frameMargins();
    if (frame.isNull()) {
        GTEST_SKIP() << "this platform draws no frame";
    }
    window.setGeometry(area.x() + 50, area.y(), 300, area.height());
    QApplication::processEvents();
    ASSERT_FALSE(frame_inside(window));
    EXPECT_TRUE(fit_to_known_frame(window));
    QApplication::processEvents();
    EXPECT_TRUE(frame_inside(window));
    EXPECT_EQ(window.x(), area.x() + 50 - frame.left()) << "it moved only as far as needed";
    EXPECT_EQ(window.height(), area.height() - frame.top() - frame.bottom());

    const QRect inside = window.geometry();
    EXPECT_TRUE(fit_to_known_frame(window));
    QApplication::processEvents();
    EXPECT_EQ(window.geometry(), inside);
}

}  // namespace
}  // namespace desktop
