// The run bridge with fake jobs: outcomes reach the window's thread in list order however the
// job's threads finish (the job's workers share showdoc::for_each_in_order), the progress dialog
// counts them and its Stop stops the job, closing the window during a job asks, and what a job
// throws comes back to the caller.
#include "desktop/run_bridge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <future>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fake_dialogs.h"
#include "showdoc/workers.h"

namespace desktop {
namespace {

// An item's outcome: its index and the thread that made it.
struct Outcome {
    int index = 0;
    std::thread::id made_on;
};

using Deliver = RunBridge::Deliver<Outcome>;

class RunBridgeTest : public ::testing::Test {
  protected:
    RunBridgeTest() : bridge(new RunBridge(window, dialogs)) {}

    RunDisplay display(int total) const {
        RunDisplay d;
        d.progress_title = QStringLiteral("Propagating");
        d.stop_text = QStringLiteral("Stop");
        d.close_title = QStringLiteral("Close?");
        d.close_text = QStringLiteral("A run is going on.");
        d.total = total;
        d.item_name = [total](int i) {
            return i < total ? QStringLiteral("item%1").arg(i) : QString();
        };
        return d;
    }

    // Runs the job; each outcome shown is recorded, with whether it came on the window's thread.
    RunEnd run(int total, const RunBridge::Job<Outcome>& job) {
        return bridge->run<Outcome>(display(total), job, [this](const Outcome& outcome) {
            shown.push_back(outcome.index);
            on_window_thread.push_back(QThread::currentThread() == qApp->thread());
            EXPECT_NE(outcome.made_on, std::this_thread::get_id());
            if (on_show)
                on_show(outcome.index);
        });
    }

    // A job that does its items one after another on its own thread, as long as it isn't stopped.
    static RunBridge::Job<Outcome> one_by_one(int total) {
        return [total](const std::atomic<bool>& stop, const Deliver& deliver) {
            for (int i = 0; i < total && !stop.load(); ++i)
                deliver({i, std::this_thread::get_id()});
        };
    }

    QWidget window;
    FakeDialogs dialogs;
    RunBridge* bridge;  // a child of the window
    std::vector<int> shown;
    std::vector<bool> on_window_thread;
    std::function<void(int index)> on_show;
};

// Each item on a worker of its own (showdoc::for_each_in_order, as the run and the restore do
// it), the workers finishing in a scripted order: an item waits for the one finished before it.
// However they finish, the window sees the items in list order.
TEST_F(RunBridgeTest, OutcomesReachTheWindowInListOrderWhateverOrderTheWorkersFinishIn) {
    const std::vector<std::vector<int>> finish_orders = {
        {0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}, {1, 3, 0, 2}};
    for (const std::vector<int>& order : finish_orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        shown.clear();
        on_window_thread.clear();
        const int total = static_cast<int>(order.size());
        const RunEnd end =
            run(total, [&order, total](const std::atomic<bool>& stop, const Deliver& deliver) {
                std::vector<std::size_t> place_of(order.size());
                for (std::size_t place = 0; place < order.size(); ++place)
                    place_of[static_cast<std::size_t>(order[place])] = place;
                std::vector<std::promise<void>> turn(order.size() + 1);
                turn[0].set_value();
                const showdoc::OrderedBatch batch = showdoc::for_each_in_order<Outcome>(
                    static_cast<unsigned>(total), order.size(), [&stop] { return !stop.load(); },
                    [&](std::size_t item) {
                        const std::size_t place = place_of[item];
                        turn[place].get_future().wait();
                        const Outcome outcome{static_cast<int>(item), std::this_thread::get_id()};
                        turn[place + 1].set_value();
                        return outcome;
                    },
                    [&deliver](Outcome&& outcome) { deliver(outcome); });
                EXPECT_EQ(batch.workers, static_cast<unsigned>(total));
            });
        EXPECT_FALSE(end.failure);
        EXPECT_FALSE(end.close_window);
        EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(on_window_thread, std::vector<bool>(4, true));
    }
}

// The progress dialog: its texts, and after each outcome how many are done and which item comes
// next; it is gone when the job is.
TEST_F(RunBridgeTest, TheProgressCountsEachOutcomeAndNamesTheNextItem) {
    const RunEnd end = run(3, one_by_one(3));
    EXPECT_FALSE(end.failure);
    const auto progress = dialogs.calls_of(QStringLiteral("progress"));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress.front().title, QStringLiteral("Propagating"));
    EXPECT_EQ(progress.front().text, QStringLiteral("Stop"));
    EXPECT_EQ(dialogs.progress_updates,
              (QStringList{"0/3 item0", "1/3 item1", "2/3 item2", "3/3 "}));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(bridge->running());
}

// The job's thread waits until its outcome is shown: a Stop pressed after the first item is seen
// before it starts the second.
TEST_F(RunBridgeTest, StopIsSeenBeforeTheJobGoesOn) {
    dialogs.stop_at_done = 1;
    const RunEnd end = run(4, one_by_one(4));
    EXPECT_FALSE(end.failure);
    EXPECT_FALSE(end.close_window);
    EXPECT_EQ(shown, std::vector<int>{0});
    EXPECT_EQ(dialogs.progress_updates, (QStringList{"0/4 item0", "1/4 item1"}));
}

// Closing the window during a job asks, No by default. Yes stops the job and tells the caller to
// close the window; no lets the job go on.
TEST_F(RunBridgeTest, ClosingTheWindowAsksAndOnYesStopsTheJob) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        window.show();
        shown.clear();
        dialogs.calls.clear();
        on_show = [&](int index) {
            if (index == 0) {
                dialogs.yes_no_answers.push_back(yes);
                EXPECT_FALSE(window.close()) << "the window closed during the job";
                // Asked once: a second close during the same job waits for the first answer's
                // outcome.
                if (yes) {
                    EXPECT_FALSE(window.close());
                }
            }
        };
        const RunEnd end = run(3, one_by_one(3));
        on_show = nullptr;
        const auto questions = dialogs.calls_of(QStringLiteral("ask_yes_no"));
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions.front().title, QStringLiteral("Close?"));
        EXPECT_EQ(questions.front().text, QStringLiteral("A run is going on."));
        EXPECT_EQ(questions.front().default_answer, Answer::No);
        EXPECT_EQ(end.close_window, yes);
        EXPECT_EQ(shown, (yes ? std::vector<int>{0} : std::vector<int>{0, 1, 2}));
        EXPECT_TRUE(window.isVisible());
        // Without a job the window closes without a question.
        EXPECT_TRUE(window.close());
        EXPECT_EQ(dialogs.calls_of(QStringLiteral("ask_yes_no")).size(), 1);
    }
}

// What the job throws comes back in the RunEnd, after the outcomes it delivered before.
TEST_F(RunBridgeTest, AFailureOfTheJobComesBackToTheCaller) {
    const RunEnd end = run(3, [](const std::atomic<bool>&, const Deliver& deliver) {
        deliver({0, std::this_thread::get_id()});
        throw std::runtime_error("the disk is on fire");
    });
    ASSERT_TRUE(end.failure);
    try {
        std::rethrow_exception(end.failure);
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "the disk is on fire");
    }
    EXPECT_EQ(shown, std::vector<int>{0});
    EXPECT_FALSE(bridge->running());
    // The bridge takes the next job.
    EXPECT_FALSE(run(1, one_by_one(1)).failure);
    EXPECT_EQ(shown, (std::vector<int>{0, 0}));
}

// What showing an outcome throws on the window's thread stops the job and comes back in the
// RunEnd; the window goes on.
TEST_F(RunBridgeTest, AFailureToShowAnOutcomeStopsTheJobAndComesBack) {
    on_show = [](int index) {
        if (index == 1)
            throw std::bad_alloc();
    };
    const RunEnd end = run(5, one_by_one(5));
    on_show = nullptr;
    ASSERT_TRUE(end.failure);
    EXPECT_THROW(std::rethrow_exception(end.failure), std::bad_alloc);
    EXPECT_LT(shown.size(), 5u);
    EXPECT_FALSE(bridge->running());
    EXPECT_FALSE(run(1, one_by_one(1)).failure);
}

// One job at a time: a job asked for while another runs is refused and starts nothing.
TEST_F(RunBridgeTest, ASecondJobDuringAJobIsRefused) {
    RunEnd nested;
    on_show = [&](int index) {
        if (index == 0) {
            EXPECT_TRUE(bridge->running());
            nested = bridge->run<Outcome>(display(1), one_by_one(1), [](const Outcome&) {
                ADD_FAILURE() << "the second job ran";
            });
        }
    };
    EXPECT_FALSE(run(2, one_by_one(2)).failure);
    ASSERT_TRUE(nested.failure);
    EXPECT_THROW(std::rethrow_exception(nested.failure), std::logic_error);
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));
    EXPECT_EQ(dialogs.calls_of(QStringLiteral("progress")).size(), 1);
}

// A job's items given by their names: as many as there are, each named, nothing past the last.
TEST(RunDisplayItems, NameEachItemAndNothingOutsideThem) {
    RunDisplay display;
    set_items(display, {"a.json", "Bühne.json"});
    EXPECT_EQ(display.total, 2);
    ASSERT_TRUE(display.item_name);
    EXPECT_EQ(display.item_name(0), QStringLiteral("a.json"));
    EXPECT_EQ(display.item_name(1), QString::fromUtf8("Bühne.json"));
    EXPECT_EQ(display.item_name(2), QString());
    EXPECT_EQ(display.item_name(-1), QString());
    set_items(display, {});
    EXPECT_EQ(display.total, 0);
    EXPECT_EQ(display.item_name(0), QString());
}

}  // namespace
}  // namespace desktop
