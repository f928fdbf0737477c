// The batch of items on a few threads: each item once, started in order, a stop, and the number
// of threads for a batch; the ordered batch's outcomes in list order, whatever order its workers
// finish in.
#include "showdoc/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace showdoc {
namespace {

// One call of worker_count and the number of threads it must give; requested 0 leaves the choice
// to the hardware.
struct CountCase {
    unsigned requested;
    std::size_t items;
    unsigned expected;  // 0: one per hardware thread, at most items
};

TEST(WorkerCount, IsAtLeastOneAndAtMostTheItems) {
    // hardware_concurrency may return 0 where the number isn't known; the lower bound of 1 keeps
    // the case {0, 1, 1} true there.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const CountCase cases[] = {
        {0, 0, 0}, {4, 0, 0},  {1, 10, 1},   {4, 10, 4}, {4, 3, 3},
        {4, 2, 2}, {3, 10, 3}, {64, 64, 64}, {0, 1, 1},  {0, 1000, 0},
    };
    for (const CountCase& c : cases) {
        // A 0 in the table has two meanings. Without items it is the result itself, as in {4, 0,
        // 0}; with items it is worked out here, so {0, 1000, 0} expects 8 on a machine with 8
        // hardware threads.
        const unsigned expected =
            c.expected != 0 || c.items == 0
                ? c.expected
                : static_cast<unsigned>(std::min<std::size_t>(hardware, c.items));
        EXPECT_EQ(worker_count(c.requested, c.items), expected)
            << c.requested << " asked for " << c.items << " items";
    }
}

TEST(ForEachItem, WorksEachItemOnceOnTheThreadsAskedFor) {
    for (const unsigned workers : {1u, 2u, 4u}) {
        SCOPED_TRACE(workers);
        // Guards done and started, which the callback changes from up to four threads at once.
        std::mutex mutex;
        std::vector<int> done(50, 0);
        std::vector<std::size_t> started;
        const unsigned used = for_each_item(
            workers, done.size(), [] { return true; },
            [&](std::size_t index) {
                const std::lock_guard<std::mutex> lock(mutex);
                ++done[index];
                started.push_back(index);
            });
        // 50 items are more than any of the numbers asked for, so none of them is cut down to the
        // items.
        EXPECT_EQ(used, workers);
        EXPECT_EQ(done, std::vector<int>(50, 1));
        // With more threads, one that took a later item may get the lock first, so the list shows
        // the starting order for a single thread only.
        if (workers == 1) {
            for (std::size_t i = 0; i < started.size(); ++i)
                EXPECT_EQ(started[i], i);
        }
    }
    // An empty batch uses no thread and never calls the work, which would fail the test.
    EXPECT_EQ(for_each_item(
                  4, 0, [] { return true; }, [](std::size_t) { FAIL(); }),
              0u);
}

TEST(ForEachItem, StartsNoItemOnceToldToStop) {
    std::atomic<bool> go{true};
    std::vector<std::size_t> worked;
    for_each_item(
        1, 10, [&go] { return go.load(); },
        [&](std::size_t index) {
            worked.push_back(index);
            // The flag is cleared while item 2 is being worked: that item still completes, and the
            // check before item 3 ends the batch.
            if (index == 2)
                go = false;
        });
    EXPECT_EQ(worked, (std::vector<std::size_t>{0, 1, 2}));
}

// The first item waits until the second is finished: the second finishes first, and the outcomes
// still come in list order, one call at a time.
TEST(ForEachInOrder, HandsOnOutcomesInListOrderWhateverOrderTheyFinishIn) {
    std::mutex mutex;
    std::condition_variable second_done;
    bool second_finished = false;
    std::vector<std::size_t> finished;
    std::vector<std::string> delivered;
    std::atomic<int> delivering{0};
    const OrderedBatch batch = for_each_in_order<std::string>(
        2, 20, [] { return true; },
        [&](std::size_t index) {
            std::unique_lock<std::mutex> lock(mutex);
            // Waiting releases the mutex, so the other worker can get through item 1. This needs
            // two workers: a single one would wait here forever. The predicate covers the case
            // that item 1 is finished before the wait begins.
            if (index == 0)
                second_done.wait(lock, [&] { return second_finished; });
            if (index == 1) {
                second_finished = true;
                second_done.notify_all();
            }
            // Item 1 sets the flag and adds itself under one hold of the lock, so item 0 can't
            // wake and get in before it.
            finished.push_back(index);
            return "item " + std::to_string(index);
        },
        [&](std::string&& outcome) {
            // fetch_add returns the value before the addition, so anything but 0 means that
            // another delivery is still running. The push below takes no lock and relies on this.
            EXPECT_EQ(delivering.fetch_add(1), 0) << "two calls at a time";
            delivered.push_back(std::move(outcome));
            delivering.fetch_sub(1);
        });
    EXPECT_EQ(batch.workers, 2u);
    EXPECT_EQ(batch.delivered, 20u);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(finished.size(), 20u);
    EXPECT_EQ(finished.front(), 1u) << "the second item finished first";
    ASSERT_EQ(delivered.size(), 20u);
    for (std::size_t i = 0; i < delivered.size(); ++i)
        EXPECT_EQ(delivered[i], "item " + std::to_string(i));
}

TEST(ForEachInOrder, AStopDeliversTheItemsStartedAndNoMore) {
    std::atomic<bool> go{true};
    std::vector<std::size_t> worked;
    std::vector<std::size_t> delivered;
    const OrderedBatch batch = for_each_in_order<std::size_t>(
        1, 10, [&go] { return go.load(); },
        [&](std::size_t index) {
            worked.push_back(index);
            return index;
        },
        [&](std::size_t&& index) {
            delivered.push_back(index);
            // The stop comes from the delivery this time. With one worker, outcome 1 is handed on
            // before item 2 would start, so both lists end at 1.
            if (index == 1)
                go = false;
        });
    EXPECT_EQ(worked, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(batch.delivered, 2u);
}

TEST(ForEachInOrder, AFailureOfTheDeliveryStopsTheBatchAndReachesTheCaller) {
    std::vector<std::size_t> worked;
    std::vector<std::size_t> delivered;
    const auto run = [&] {
        return for_each_in_order<std::size_t>(
            1, 10, [] { return true; },
            [&](std::size_t index) {
                worked.push_back(index);
                return index;
            },
            [&](std::size_t&& index) {
                // Item 2 has been worked by the time its delivery throws, so it is in worked but
                // not in delivered, and items 3 to 9 never start.
                if (index == 2)
                    throw std::runtime_error("the log is full");
                delivered.push_back(index);
            });
    };
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_EQ(worked, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1}));
    // Without items neither callback runs, and both counts are 0 although four workers were asked
    // for.
    const OrderedBatch none = for_each_in_order<int>(
        4, 0, [] { return true; }, [](std::size_t) { return 0; }, [](int&&) { FAIL(); });
    EXPECT_EQ(none.workers, 0u);
    EXPECT_EQ(none.delivered, 0u);
}

}  // namespace
}  // namespace showdoc
