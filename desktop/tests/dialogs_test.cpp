// The address filter in front of the browser, and the message boxes QtDialogs shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <ostream>
#include <stdexcept>

#include "desktop/dialogs.h"
#include "fake_dialogs.h"

namespace desktop {
namespace {

// Checks which addresses count as web addresses and reach the browser, how the Qt message boxes
// and the progress dialog look and react to keys, and what FakeDialogs records and answers. The
// address tests run a table through is_web_address, then drive open_help_address with the fake
// standing in for the browser. The box tests build real, parentless widgets and read their
// properties or send keys to them; the progress tests go through QtDialogs and find the dialog by
// object name under its window. Each test makes its own fake or widgets, and the widgets need a
// running QApplication.
struct AddressCase {
    const char* address;
    bool web;

    // GoogleTest finds this friend by argument-dependent lookup when it prints the parameter;
    // without it a failing case would show as raw bytes. The case for calc.exe prints as
    // "calc.exe" is not.
    friend void PrintTo(const AddressCase& c, std::ostream* os) {
        *os << '"' << c.address << (c.web ? "\" is a web address" : "\" is not");
    }
};

class WebAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddressTest, OnlyHttpAndHttpsWithAHostPass) {
    EXPECT_EQ(is_web_address(QString::fromUtf8(GetParam().address)), GetParam().web);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddressTest,
    ::testing::Values(
        // Web addresses.
        AddressCase{"https://orvanto-showtools.example/docs/showsplicer/", true},
        AddressCase{"http://example.org/help?lang=en#cues", true},
        AddressCase{"http://localhost:8080/help", true}, AddressCase{"https://[::1]/help", true},
        AddressCase{"HTTPS://Example.example/x", true}, AddressCase{"Http://example.org", true},
        AddressCase{"  https://example.org/  ", true},
        AddressCase{"https://example.org/a%20b", true},
        // No host.
        AddressCase{"https://", false}, AddressCase{"http:relative", false},
        AddressCase{"http:/docs/readme.html", false}, AddressCase{"https:///etc/passwd", false},
        // Other schemes, which could open a file or start a program.
        AddressCase{"file:///bin/sh", false}, AddressCase{"file://server/share/tool.exe", false},
        AddressCase{"javascript:alert(1)", false}, AddressCase{"ftp://example.org/", false},
        AddressCase{"mailto:help@example.org", false}, AddressCase{"httpfoo://example.org/", false},
        // Paths and other texts.
        AddressCase{"", false}, AddressCase{"   ", false}, AddressCase{"help_link_url", false},
        AddressCase{"calc.exe", false}, AddressCase{"/usr/bin/xterm", false},
        AddressCase{"docs/index.html", false},
        AddressCase{"C:\\Windows\\System32\\calc.exe", false},
        AddressCase{"\\\\server\\share\\tool.exe", false}, AddressCase{"//example.org/help", false},
        // Spaces inside the address.
        AddressCase{"https://exa mple.org/", false},
        AddressCase{"https://example.org/a b", false}));

// Folds the outcome into yes or no, so a refused address and a failing browser both count as not
// opened.
bool opened(const HelpOpening& opening) {
    return opening.outcome == HelpOpening::Outcome::Opened;
}

TEST(OpenHelpAddress, HandsOnlyWebAddressesToTheBrowser) {
    FakeDialogs dialogs;
    EXPECT_TRUE(
        opened(open_help_address(dialogs, QStringLiteral(" https://example.org/help \n"), {})));
    // With an empty program folder as the third argument there is no help page to fall back on, so
    // an address that isn't a web address has nothing to open.
    EXPECT_FALSE(opened(open_help_address(dialogs, QStringLiteral("file:///bin/sh"), {})));
    EXPECT_FALSE(opened(open_help_address(dialogs, QStringLiteral("help_link_url"), {})));
    const auto calls = dialogs.calls_of(QStringLiteral("open_url"));
    // One recorded call for three attempts shows that the two refused addresses never got as far
    // as open_url. It must be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(calls.size(), 1);
    // The fake keeps the address in the title field. The spaces and the newline around it are
    // gone, so the browser gets the trimmed form.
    EXPECT_EQ(calls.front().title, QStringLiteral("https://example.org/help"));
}

TEST(OpenHelpAddress, ABrowserThatFailsIsReportedWithTheAddress) {
    FakeDialogs dialogs;
    // Makes the fake's open_url report failure, as a desktop without a working browser would.
    dialogs.open_url_result = false;
    const HelpOpening opening =
        open_help_address(dialogs, QStringLiteral(" https://example.org/ "), {});
    EXPECT_EQ(opening.outcome, HelpOpening::Outcome::NoBrowser);
    EXPECT_EQ(opening.where, QStringLiteral("https://example.org/"));
    // Counts calls of every kind, so a box shown after the failed open_url would make it two.
    EXPECT_EQ(dialogs.calls.size(), 1) << "it shows no box itself";
}

// ----------------------------------------------------------------------------------------------
// Message boxes

const QString kMarkup = QStringLiteral("<b>Finale</b> & <i>more</i>\nsecond line");

TEST(MessageBoxes, ShowTheirTextAsPlainTextWithOneOkButton) {
    for (const auto icon :
         {QMessageBox::Critical, QMessageBox::Warning, QMessageBox::Information}) {
        SCOPED_TRACE(static_cast<int>(icon));
        const auto box = make_message_box(nullptr, icon, QStringLiteral("Title & more"), kMarkup);
        // With Qt's default AutoText the tags in kMarkup would be taken for rich text and vanish
        // from the message. Names that come from a user's file must appear as they are written.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), kMarkup);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Title & more"));
        EXPECT_EQ(box->icon(), icon);
        EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        // defaultButton() returns a QPushButton and button() a QAbstractButton, so the cast gives
        // both sides one type to compare.
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                  box->button(QMessageBox::Ok));
    }
}

TEST(MessageBoxes, QuestionHasYesAndNoAndTheGivenDefault) {
    struct Case {
        QuestionStyle style;
        QMessageBox::Icon icon;
    };
    // Pairs each style with the icon it must produce. Together with the two default answers the
    // loops below build four boxes.
    const Case styles[] = {{QuestionStyle::Question, QMessageBox::Question},
                           {QuestionStyle::Warning, QMessageBox::Warning}};
    for (const Case& c : styles) {
        for (const auto answer : {Answer::Yes, Answer::No}) {
            const bool yes = answer == Answer::Yes;
            SCOPED_TRACE(yes ? "default yes" : "default no");
            SCOPED_TRACE(c.style == QuestionStyle::Warning ? "warning" : "question");
            const auto box =
                make_question_box(nullptr, QStringLiteral("Sure?"), kMarkup, answer, c.style);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->text(), kMarkup);
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                      box->button(yes ? QMessageBox::Yes : QMessageBox::No));
            // This doesn't vary with the default answer: when Yes is the default, Enter agrees but
            // Escape still declines.
            EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
        }
    }
}

// Closing with unsaved work: Save is what Enter gives, Escape stays; the text is plain text.
TEST(MessageBoxes, CloseQuestionSavesOnEnterAndCancelsOnEscape) {
    const auto box = make_close_question_box(nullptr, QStringLiteral("Unsaved changes"), kMarkup);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), kMarkup);
    // Comparing the whole set of flags also fails on an extra button, not just on a missing one.
    EXPECT_EQ(box->standardButtons(),
              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Save));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
}

// The button that a key press on the shown question clicks ("Yes", "No" or "" for none). The key
// goes to the widget that has the focus, as a user's key does.
QString answer_by_key(Answer default_answer, Qt::Key key) {
    const auto box = make_question_box(nullptr, QStringLiteral("Sure?"), QStringLiteral("Rewrite?"),
                                       default_answer);
    // Uses show() and not exec(), which would block in its own event loop before the key could be
    // sent.
    box->show();
    // Qt has a focus widget only while one of the program's windows is active, so the box is
    // activated and waited for before the focus is read.
    QApplication::setActiveWindow(box.get());
    if (!QTest::qWaitForWindowActive(box.get())) {
        // An ASSERT macro returns without a value and can't be used in a function that returns a
        // QString. The failure is recorded here, and the empty result then fails the caller's
        // comparison too.
        ADD_FAILURE() << "the box didn't become active";
        return {};
    }
    QWidget* focus = QApplication::focusWidget();
    // Falls back to the box itself when nothing has the focus, since keyClick needs a widget to
    // send to.
    QTest::keyClick(focus != nullptr ? focus : box.get(), key);
    const QAbstractButton* clicked = box->clickedButton();
    // The null check matters when no button was clicked: if the box also lacked a Yes button, null
    // would equal null and be reported as "Yes".
    if (clicked != nullptr && clicked == box->button(QMessageBox::Yes)) {
        return QStringLiteral("Yes");
    }
    if (clicked != nullptr && clicked == box->button(QMessageBox::No)) {
        return QStringLiteral("No");
    }
    return {};
}

TEST(MessageBoxes, EnterGivesTheDefaultAnswerAndEscapeNo) {
    EXPECT_EQ(answer_by_key(Answer::No, Qt::Key_Return), QStringLiteral("No"));
    EXPECT_EQ(answer_by_key(Answer::Yes, Qt::Key_Return), QStringLiteral("Yes"));
    EXPECT_EQ(answer_by_key(Answer::No, Qt::Key_Escape), QStringLiteral("No"));
    // The telling case for Escape: with No as the default, Escape and Return give the same answer,
    // but here Return gives Yes and Escape must still give No.
    EXPECT_EQ(answer_by_key(Answer::Yes, Qt::Key_Escape), QStringLiteral("No"));
}

// A box with an action beside OK (the summary box that offers to undo a run): OK is what Enter
// and Escape choose, the action only a click on it.
TEST(MessageBoxes, AnActionBesideOkIsChosenOnlyByItsButton) {
    const BoxAction undo{QStringLiteral("Undo & more"), QStringLiteral("undo_run_button")};
    for (const auto kind : {BoxKind::Information, BoxKind::Warning, BoxKind::Error}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Filled in by make_action_box as an out parameter. It starts as null so that the ASSERT
        // below catches a box that never set it, before the pointer is used.
        QPushButton* action = nullptr;
        const auto box =
            make_action_box(nullptr, kind, QStringLiteral("Done"), kMarkup, undo, &action);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), kMarkup);
        // Error maps to Qt's Critical icon; the other two kinds have icons of the same name.
        EXPECT_EQ(box->icon(), kind == BoxKind::Error     ? QMessageBox::Critical
                               : kind == BoxKind::Warning ? QMessageBox::Warning
                                                          : QMessageBox::Information);
        EXPECT_EQ(action->text(), undo.text);
        EXPECT_EQ(action->objectName(), undo.name);
        EXPECT_EQ(box->buttonRole(action), QMessageBox::ActionRole);
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                  box->button(QMessageBox::Ok));
        // OK is both the default and the escape button, so no key that merely dismisses the box
        // can start the action.
        EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Ok));
    }
    // The properties above say what should happen; this loop presses the keys for real. Each key
    // gets a new box, because a click closes the box and is remembered in clickedButton().
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        QPushButton* action = nullptr;
        const auto box = make_action_box(nullptr, BoxKind::Information, QStringLiteral("Done"),
                                         kMarkup, undo, &action);
        box->show();
        QApplication::setActiveWindow(box.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : box.get(), key);
        EXPECT_EQ(box->clickedButton(), box->button(QMessageBox::Ok)) << key;
    }
}

// ----------------------------------------------------------------------------------------------
// Progress

TEST(Progress, StopIsAskedForOnceAndTheDialogStaysUntilTheRunEnds) {
    QWidget window;
    window.show();
    QtDialogs dialogs;
    // The last two arguments are the number of steps and the delay in milliseconds before the
    // dialog appears. The total of 3 comes back in the label below.
    std::unique_ptr<Progress> progress = dialogs.start_progress(
        &window, QStringLiteral("Propagating"), QStringLiteral("Stop"), 3, 0);
    int stops = 0;
    // The callback only counts, so a second request to stop would show as 2 and not go unnoticed.
    progress->on_stop([&stops] { ++stops; });
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("progress_dialog"));
    ASSERT_NE(dialog, nullptr);
    QApplication::processEvents();  // the zero delay is over
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Propagating"));

    // The name holds markup and a %1. Markup would be lost in a rich-text label, and a later
    // QString::arg() call on the assembled text would take the %1 for its own placeholder.
    progress->update(1, QStringLiteral("<b>b.json</b> & %1"));
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("progress_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The 1 is the step passed to update(), the 3 the total given to start_progress, and the text
    // follows on its own line unchanged.
    EXPECT_EQ(label->text(), QStringLiteral("1 / 3\n<b>b.json</b> & %1"));
    EXPECT_EQ(dialog->findChild<QProgressBar*>(QStringLiteral("progress_bar"))->value(), 1);

    auto* stop = dialog->findChild<QPushButton*>(QStringLiteral("btn_stop"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    // The disabled button shows that the request was taken and stops a second click from repeating
    // it.
    EXPECT_FALSE(stop->isEnabled());
    // Escape and the close button don't close it either, nor ask again.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    // The run is still going after the request, so the dialog has to stay up until its Progress
    // object is destroyed.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(stops, 1);

    // Destroying the Progress removes the dialog at once. No events are processed before the
    // search below, so a dialog merely scheduled for deletion would still be found.
    progress.reset();
    EXPECT_EQ(window.findChild<QDialog*>(QStringLiteral("progress_dialog")), nullptr);
}

TEST(Progress, EscapeAsksToStopAndAShortRunShowsNoDialog) {
    QWidget window;
    QtDialogs dialogs;
    // A delay of a minute can't run out during the test, so this stands for a run that ends before
    // the dialog is due.
    std::unique_ptr<Progress> progress = dialogs.start_progress(&window, QStringLiteral("Checking"),
                                                                QStringLiteral("Stop"), 2, 60000);
    int stops = 0;
    progress->on_stop([&stops] { ++stops; });
    QApplication::processEvents();
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("progress_dialog"));
    // The dialog exists from the start and is only hidden during the delay, which is why it can be
    // found here.
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    // The key event is sent directly to the hidden dialog, so a request to stop counts even before
    // the dialog appears.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(stops, 1);
}

TEST(FakeDialogsRecord, TheDefaultAnswerOfAQuestion) {
    FakeDialogs dialogs;
    // The scripted answers are the opposite of the default answers passed below (true against No,
    // false against Yes), so a fake that simply returned the default would fail.
    dialogs.yes_no_answers = {true, false};
    EXPECT_TRUE(dialogs.ask_yes_no(nullptr, QStringLiteral("T"), QStringLiteral("Q1"), Answer::No,
                                   QuestionStyle::Question));
    EXPECT_FALSE(dialogs.ask_yes_no(nullptr, QStringLiteral("T"), QStringLiteral("Q2"), Answer::Yes,
                                    QuestionStyle::Warning));
    dialogs.error(nullptr, QStringLiteral("E"), QStringLiteral("boom"));
    const auto questions = dialogs.calls_of(QStringLiteral("ask_yes_no"));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].default_answer, Answer::No);
    EXPECT_EQ(questions[1].default_answer, Answer::Yes);
    EXPECT_EQ(questions[0].style, QuestionStyle::Question);
    EXPECT_EQ(questions[1].style, QuestionStyle::Warning);
    // An error box asks nothing, so both fields stay empty. That keeps it distinct from a question
    // whose default was No.
    EXPECT_EQ(dialogs.calls_of(QStringLiteral("error")).front().default_answer, std::nullopt);
    EXPECT_EQ(dialogs.calls_of(QStringLiteral("error")).front().style, std::nullopt);
}

// The fake records a box's action and answers from its script (OK when there is none); it shows
// the program's own dialog while the script acts in it, and refuses one it wasn't told of.
TEST(FakeDialogsRecord, ActionsAndDialogs) {
    FakeDialogs dialogs;
    const BoxAction undo{QStringLiteral("Undo"), QStringLiteral("undo_run_button")};
    // One answer for two boxes: the first call uses it up, and the second finds the script empty
    // and returns false, which means OK.
    dialogs.action_answers = {true};
    EXPECT_TRUE(dialogs.message_with_action(nullptr, BoxKind::Warning, QStringLiteral("T"),
                                            QStringLiteral("some failed"), undo));
    EXPECT_FALSE(dialogs.message_with_action(nullptr, BoxKind::Information, QStringLiteral("T"),
                                             QStringLiteral("done"), undo));
    const auto box = dialogs.last_box();
    EXPECT_EQ(box.kind, QStringLiteral("information"));
    ASSERT_TRUE(box.action.has_value());
    EXPECT_EQ(box.action->name, undo.name);
    // A box is recorded under the name of its kind, so the Warning box above is found as "warning"
    // and not under the method's name.
    EXPECT_EQ(dialogs.calls_of(QStringLiteral("warning")).size(), 1);

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Backups"));
    // No on_dialog script is set yet, so the fake throws instead of showing a dialog that nobody
    // would close.
    EXPECT_THROW(dialogs.open_dialog(dialog), std::logic_error);
    bool shown = false;
    // Reads the visibility while the script runs; after open_dialog returns the dialog is hidden
    // again.
    dialogs.on_dialog = [&shown](QDialog& open) { shown = open.isVisible(); };
    dialogs.open_dialog(dialog);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dialog.isVisible());
    // Two, because the refused attempt is recorded before the exception is thrown.
    EXPECT_EQ(dialogs.calls_of(QStringLiteral("dialog")).size(), 2);
    EXPECT_EQ(dialogs.calls.back().title, QStringLiteral("Backups"));
}

}  // namespace
}  // namespace desktop
