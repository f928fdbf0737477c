// The window on a laptop's screen of 1366×768 pixels and on a smaller one: it opens within the
// screen, and only the cue list and the log give up height.
#include <QFontDatabase>
#include <QGroupBox>
#include <QLayout>
#include <QScreen>
#include <QWindow>

#include "desktop/window_fit.h"
#include "gui_fixture.h"

namespace showsplicer::gui_test {
namespace {

// The sections from top to bottom; only the cue list and the log may be shorter than they want.
const char* const kFixedHeights[] = {"ent_source_path", "hint_label",        "frame_source_info",
                                     "btn_tick_all",    "frame_target_meta", "chk_backup",
                                     "btn_save",        "btn_quit",          "lbl_credit"};
const char* const kShrinking[] = {"cue_canvas", "log_text"};

QScreen* screen_named(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    return nullptr;
}

class SplicerScreenTest : public SplicerTest {
  protected:
    // Shows the window on the named screen in each language and checks that it fits there.
    void expect_fit(const QString& screen_name, bool must_shrink) {
        if (QFontDatabase::families().isEmpty()) {
            // As with Qt's offscreen platform on Windows, which reads fonts only from its own
            // folder (QT_QPA_FONTDIR), not the system's: the window's heights come from no font.
            GTEST_SKIP() << "no fonts here: the window's heights can't be judged";
        }
        QScreen* screen = screen_named(screen_name);
        ASSERT_NE(screen, nullptr) << "the test's screens were not set up";
        for (const std::string code : {"de", "en", "fr", "es"}) {
            SCOPED_TRACE(code);
            window_.reset();
            fs::remove_all(program_dir);
            fs::create_directories(program_dir);
            copy_language_files();
            write_program_file(QStringLiteral("config.cfg"), "language=" + code + "\n");
            window_ = std::make_unique<OrvantoCueGUI>(places(), dialogs, clock,
                                                      showsplicer::saved_language(places()));
            // Where the system would open it: on that screen.
            window_->move(screen->geometry().topLeft());
            window_->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
            settle();
            expect_within(*screen, must_shrink);
        }
    }

    void expect_within(const QScreen& screen, bool must_shrink) {
        const QRect area = screen.availableGeometry();
        EXPECT_TRUE(area.contains(window_->frameGeometry()))
            << "window " << window_->frameGeometry().width() << "x"
            << window_->frameGeometry().height() << " on " << area.width() << "x" << area.height();
        const QSize natural = window_->sizeHint();
        EXPECT_LE(window_->height(), natural.height());
        if (must_shrink) {
            EXPECT_LT(window_->height(), natural.height());
        }
        // Every control lies whole inside the window.
        for (QWidget* control : window_->findChildren<QWidget*>()) {
            if (!control->objectName().isEmpty() && control->isVisible()) {
                const QRect placed(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
                EXPECT_TRUE(window_->rect().contains(placed))
                    << control->objectName().toStdString() << " is cut off";
            }
        }
        // The fixed sections have the height they want; the cue list and the log gave up the
        // rest, and the log still shows three lines.
        for (const char* name : kFixedHeights) {
            auto* control = find<QWidget>(name);
            EXPECT_EQ(control->height(), control->heightForWidth(control->width()) > 0
                                             ? control->heightForWidth(control->width())
                                             : control->sizeHint().height())
                << name;
        }
        int given_up = 0;
        for (const char* name : kShrinking) {
            auto* control = find<QWidget>(name);
            EXPECT_LE(control->height(), control->sizeHint().height()) << name;
            given_up += control->sizeHint().height() - control->height();
        }
        EXPECT_EQ(given_up, natural.height() - window_->height());
        auto* log_text = find<QPlainTextEdit>("log_text");
        EXPECT_GE(log_text->height(), 3 * log_text->fontMetrics().lineSpacing());
    }
};

TEST_F(SplicerScreenTest, FitsALaptopScreen) {
    expect_fit(QStringLiteral("laptop"), /*must_shrink=*/true);
}

TEST_F(SplicerScreenTest, FitsASmallerScreen) {
    expect_fit(QStringLiteral("small"), /*must_shrink=*/true);
}

// The contents fit the least room of both programs' windows in every language, so that the window
// fits a laptop's screen at 125 % with nothing cut off.
TEST_F(SplicerScreenTest, ItsContentsFitTheLeastRoom) {
    for (const std::string code : {"de", "en", "fr", "es"}) {
        SCOPED_TRACE(code);
        start_in(code);
        const QSize least = window_->layout()->totalMinimumSize();
        EXPECT_LE(least.width(), desktop::kLeastRoom.width);
        EXPECT_LE(least.height(), desktop::kLeastRoom.height);
    }
}

TEST_F(SplicerScreenTest, AWindowMadeTallerGivesTheCueListTheRoom) {
    start_in("en");
    const QRect area = window_->screen()->availableGeometry();
    const int cues_before = find<QWidget>("cue_canvas")->height();
    window_->resize(window_->width(), window_->height() - 100);
    settle();
    EXPECT_LT(find<QWidget>("cue_canvas")->height(), cues_before);
    window_->resize(window_->width(), area.height() + 200);
    settle();
    EXPECT_GT(find<QWidget>("cue_canvas")->height(), cues_before);
}

}  // namespace
}  // namespace showsplicer::gui_test
