// What both windows share beside their controls: showing a message of the Qt-free code, the guard
// against running out of memory, the log view and the language chooser's switch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/language_chooser.h"
#include "desktop/log_view.h"
#include "desktop/message.h"
#include "fake_dialogs.h"
#include "wheel_actions.h"

namespace desktop {
namespace {

using Kind = showdoc::Message::Kind;

// Each kind gets a fresh FakeDialogs, so a call or scripted answer left from one case can't
// satisfy the next.
TEST(ShowMessage, EachKindGoesToItsBoxAndAQuestionAnswersNoOnEnter) {
    struct Case {
        Kind kind;
        const char* call;
    };
    const Case cases[] = {
        {Kind::Information, "information"},
        {Kind::Warning, "warning"},
        {Kind::Error, "error"},
        {Kind::Question, "ask_yes_no"},
        {Kind::WarningQuestion, "ask_yes_no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        FakeDialogs dialogs;
        // A yes is scripted for every kind, even those that ask nothing. The three plain boxes
        // must still make show return false, so a result of true can come only from a question.
        dialogs.yes_no_answers = {true};
        const bool yes = show(dialogs, nullptr, {c.kind, "Title", "Text <b>bold</b>"});
        // An assertion that ends the test here, because front() on an empty list would be
        // undefined.
        ASSERT_EQ(dialogs.calls.size(), 1);
        const FakeDialogs::Call& call = dialogs.calls.front();
        EXPECT_EQ(call.kind, QString::fromLatin1(c.call));
        EXPECT_EQ(call.title, QStringLiteral("Title"));
        EXPECT_EQ(call.text, QStringLiteral("Text <b>bold</b>"));
        // Only a question answers; its default is No.
        const bool question = c.kind == Kind::Question || c.kind == Kind::WarningQuestion;
        EXPECT_EQ(yes, question);
        if (question) {
            EXPECT_EQ(call.default_answer, Answer::No);
            EXPECT_EQ(call.style, c.kind == Kind::WarningQuestion ? QuestionStyle::Warning
                                                                  : QuestionStyle::Question);
        }
    }
    // The loop scripts only yes, so a show that returned true for every question would pass it.
    // This case proves that a no reaches the caller too.
    FakeDialogs no;
    no.yes_no_answers = {false};
    EXPECT_FALSE(show(no, nullptr, {Kind::Question, "Sure?", "Really?"}));
}

TEST(ShowMessage, WithAnActionTheBoxOffersItBesideOk) {
    FakeDialogs dialogs;
    // Taken in order: the first box's action is chosen, the second's is not, and show returns just
    // that.
    dialogs.action_answers = {true, false};
    const BoxAction undo{QStringLiteral("Undo"), QStringLiteral("undo_button")};
    EXPECT_TRUE(show(dialogs, nullptr, {Kind::Warning, "Done", "with errors"}, undo));
    EXPECT_FALSE(show(dialogs, nullptr, {Kind::Information, "Done", "all written"}, undo));
    ASSERT_EQ(dialogs.calls.size(), 2);
    EXPECT_EQ(dialogs.calls[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(dialogs.calls[1].kind, QStringLiteral("information"));
    EXPECT_EQ(dialogs.calls[1].text, QStringLiteral("all written"));
}

TEST(GuardMemory, RunningOutOfMemoryShowsTheBoxInsteadOfEndingTheProgram) {
    FakeDialogs dialogs;
    int built = 0;
    // The box is handed over as a callable, and the counter tells whether and how often
    // guard_memory called it.
    const auto box = [&built] {
        ++built;
        return showdoc::Message{Kind::Error, "Error", "Not enough memory."};
    };
    bool ran = false;
    EXPECT_TRUE(guard_memory(dialogs, nullptr, box, [&ran] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_EQ(built, 0);  // the box's text is built only when memory ran out

    EXPECT_FALSE(guard_memory(dialogs, nullptr, box, [] { throw std::bad_alloc(); }));
    ASSERT_EQ(dialogs.calls_of(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(dialogs.calls.front().text, QStringLiteral("Not enough memory."));
    // The count runs across both guarded calls: 0 after the one that succeeded, 1 after the one
    // that threw.
    EXPECT_EQ(built, 1);
}

TEST(GuardMemory, OtherFailuresAreNotItsToTell) {
    FakeDialogs dialogs;
    // Only std::bad_alloc is turned into a box. A std::runtime_error must leave guard_memory
    // unchanged, with no dialog on the way.
    EXPECT_THROW(guard_memory(
                     dialogs, nullptr, [] { return showdoc::Message{}; },
                     [] { throw std::runtime_error("broken"); }),
                 std::runtime_error);
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST(LogView, LinesGoAtTheEndStampedWhenAStampIsSet) {
    LogView log(nullptr);
    EXPECT_TRUE(log.isReadOnly());
    // The empty string in the middle must still take a line of its own, and the last line ends in
    // a line feed too.
    log.add_lines({"first", "", "third"});
    EXPECT_EQ(log.toPlainText(), QStringLiteral("first\n\nthird\n"));
    // A stamp applies to lines added from now on; the three already in the log stay as they were.
    log.set_stamp([](const std::string& line) { return "[12:00:00] " + line; });
    // The tags must survive as typed: read as rich text, they would be missing from toPlainText.
    log.add_line("fourth <b>plain</b>");
    EXPECT_EQ(log.toPlainText(),
              QStringLiteral("first\n\nthird\n[12:00:00] fourth <b>plain</b>\n"));
}

TEST(LogView, ScrollsToTheLinesAdded) {
    LogView log(nullptr);
    log.set_height_in_lines(3, 2);
    // At the hinted height the 50 lines below can't all fit, which gives the scroll bar a range.
    log.resize(300, log.sizeHint().height());
    log.show();
    std::vector<std::string> lines(50, "a line");
    log.add_lines(lines);
    // Lets pending layout and scroll events run before the bar is read.
    QApplication::processEvents();
    QScrollBar* bar = log.verticalScrollBar();
    // Without a range, value and maximum would both be 0 and the next check would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_LT(log.minimumHeight(), log.sizeHint().height());
}

// The steps a switch took, in order.
struct Steps {
    std::vector<std::string> taken;
    // The callbacks capture this, so the Steps object must stay in place for as long as a chooser
    // may call them.
    LanguageSteps steps() {
        return {[this](const std::string& code) { taken.push_back("load " + code); },
                [this] { taken.push_back("apply"); },
                [this](const std::string& code) { taken.push_back("save " + code); }};
    }
};

TEST(LanguageChooser, OffersTheFourCodesAndShowsAnUnknownOneWithoutAnEntry) {
    Steps steps;
    LanguageChooser chooser(nullptr, "fr", steps.steps());
    ASSERT_EQ(chooser.count(), 4);
    EXPECT_EQ(chooser.itemText(0), QStringLiteral("de"));
    EXPECT_EQ(chooser.itemText(3), QStringLiteral("es"));
    EXPECT_EQ(chooser.currentText(), QStringLiteral("fr"));

    // A code outside the list selects no entry (index -1) and appears as the placeholder, so the
    // list isn't extended for it.
    LanguageChooser odd(nullptr, "it", steps.steps());
    EXPECT_EQ(odd.count(), 4);
    EXPECT_EQ(odd.currentIndex(), -1);
    EXPECT_EQ(odd.placeholderText(), QStringLiteral("it"));
    LanguageChooser none(nullptr, "", steps.steps());
    EXPECT_EQ(none.currentText(), QStringLiteral("de"));
    EXPECT_TRUE(steps.taken.empty());  // showing a code switches nothing
}

TEST(LanguageChooser, ASwitchLoadsAppliesThenSavesAndAWheelTurnSwitchesNothing) {
    QWidget window;
    Steps steps;
    // The window owns the chooser as its Qt parent, so the test doesn't delete it.
    auto* chooser = new LanguageChooser(&window, "de", steps.steps());
    window.show();
    // As a pick in the list does.
    chooser->setCurrentIndex(2);
    // setCurrentIndex doesn't emit activated, which Qt keeps for a user's choice, so the test
    // emits it. Index 2 is "fr", as the recorded steps show.
    emit chooser->activated(2);
    EXPECT_EQ(steps.taken, (std::vector<std::string>{"load fr", "apply", "save fr"}));
    steps.taken.clear();
    // A switch from code runs the same three steps without the signal, and moves the selection as
    // well.
    chooser->switch_to("en");
    EXPECT_EQ(steps.taken, (std::vector<std::string>{"load en", "apply", "save en"}));
    EXPECT_EQ(chooser->currentText(), QStringLiteral("en"));
    steps.taken.clear();
    // One notch down. "en" is neither the first nor the last entry, so an ordinary combo box would
    // have room to move.
    turn_wheel(*chooser, -120);
    EXPECT_TRUE(steps.taken.empty());
    EXPECT_EQ(chooser->currentText(), QStringLiteral("en"));
}

}  // namespace
}  // namespace desktop
