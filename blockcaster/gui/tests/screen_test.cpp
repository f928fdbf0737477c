// The window on a laptop's screen of 1366×768 pixels and on a smaller one of 1024×600: it opens
// within the screen, the preview and the lists give up height before the log does, and nothing
// is cut off at its minimum size.
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include "app_fixture.h"
#include "desktop/window_fit.h"

namespace bctest {
namespace {

QScreen* screen_named(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    return nullptr;
}

// The number of whole text lines a text area shows.
int visible_lines(const QPlainTextEdit* area) {
    return area->viewport()->height() / area->fontMetrics().lineSpacing();
}

class ScreenTest : public AppTest {
  protected:
    // Builds the window in the language and shows it where the system would open it: on the
    // named screen.
    void open_on(const QString& screen_name, const std::string& code) {
        screen_ = screen_named(screen_name);
        ASSERT_NE(screen_, nullptr) << "the test's screens were not set up";
        app.reset();
        set_config("language=" + code + "\n");
        build();
        app->move(screen_->geometry().topLeft());
        app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        settle();
    }

    // Every named control that is shown lies whole inside the window.
    void expect_nothing_cut_off() {
        for (QWidget* control : app->findChildren<QWidget*>()) {
            if (!control->objectName().isEmpty() && control->isVisible() &&
                control->objectName() != QStringLiteral("qt_scrollarea_viewport")) {
                const QRect placed(control->mapTo(app.get(), QPoint(0, 0)), control->size());
                EXPECT_TRUE(app->rect().contains(placed))
                    << control->objectName().toStdString() << " is cut off";
            }
        }
    }

    QScreen* screen_ = nullptr;
};

TEST_F(ScreenTest, OpensWithinALaptopScreenInEveryLanguage) {
    for (const std::string code : {"de", "en", "fr", "es"}) {
        SCOPED_TRACE(code);
        open_on(QStringLiteral("laptop"), code);
        const QRect area = screen_->availableGeometry();
        EXPECT_TRUE(area.contains(app->frameGeometry()))
            << app->frameGeometry().width() << "x" << app->frameGeometry().height() << " on "
            << area.width() << "x" << area.height();
        EXPECT_LT(app->height(), app->sizeHint().height()) << "the window had room to spare";
        EXPECT_EQ(app->minimumSize(), QSize(desktop::kLeastRoom.width, desktop::kLeastRoom.height));
        expect_nothing_cut_off();

        // The preview and the lists gave up the height; the log kept what it wants.
        auto* log = w<QGroupBox>("lf_log");
        EXPECT_EQ(log->height(), log->sizeHint().height());
        EXPECT_LT(w<QWidget>("txt_preview")->height(),
                  w<QWidget>("txt_preview")->sizeHint().height());
        EXPECT_GE(visible_lines(w<QPlainTextEdit>("txt_log")), 6);
        EXPECT_GE(visible_lines(w<QPlainTextEdit>("txt_preview")), 4);
        auto* cues = w<QListWidget>("lst_cues");
        EXPECT_GE(cues->viewport()->height(), 3 * cues->fontMetrics().height());
    }
}

// A netbook's screen of 1024×600: the window fits whole with its frame, the log gives up height
// too but still shows three lines.
TEST_F(ScreenTest, FitsWholeOnASmallerScreen) {
    open_on(QStringLiteral("small"), "de");
    const QRect area = screen_->availableGeometry();
    EXPECT_TRUE(area.contains(app->frameGeometry()))
        << app->frameGeometry().width() << "x" << app->frameGeometry().height() << " on "
        << area.width() << "x" << area.height();
    EXPECT_GE(app->width(), desktop::kLeastRoom.width);
    EXPECT_GE(app->height(), desktop::kLeastRoom.height);
    expect_nothing_cut_off();
    EXPECT_GE(visible_lines(w<QPlainTextEdit>("txt_log")), 3);
    EXPECT_GE(visible_lines(w<QPlainTextEdit>("txt_preview")), 4);
}

// At its minimum size, the least room of both windows, nothing is cut off.
TEST_F(ScreenTest, NothingIsCutOffAtItsMinimumSize) {
    for (const std::string code : {"de", "en", "fr", "es"}) {
        SCOPED_TRACE(code);
        open_on(QStringLiteral("laptop"), code);
        app->resize(app->minimumSize());
        settle();
        EXPECT_EQ(app->size(), QSize(desktop::kLeastRoom.width, desktop::kLeastRoom.height));
        expect_nothing_cut_off();
        EXPECT_GE(visible_lines(w<QPlainTextEdit>("txt_log")), 3);
        EXPECT_TRUE(w<QWidget>("lbl_help")->isVisible());
    }
}

// Made taller by the user, the window gives the room back to the preview up to its natural
// height; only beyond that does the log grow.
TEST_F(ScreenTest, AWindowMadeTallerGivesThePreviewItsRoomBack) {
    open_on(QStringLiteral("laptop"), "en");
    auto* preview = w<QWidget>("txt_preview");
    auto* log = w<QGroupBox>("lf_log");
    const int preview_before = preview->height();
    const int log_before = log->height();
    app->resize(app->width(), app->height() + 100);
    settle();
    EXPECT_GT(preview->height(), preview_before);
    EXPECT_EQ(log->height(), log_before);

    app->resize(app->width(), app->sizeHint().height() + 100);
    settle();
    EXPECT_EQ(preview->height(), preview->sizeHint().height());
    EXPECT_EQ(log->height(), log->sizeHint().height() + 100);
}

}  // namespace
}  // namespace bctest
