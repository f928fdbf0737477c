// The batch of items on a few threads: each item once, started in order, a stop, and the number
// of threads for a batch.
#include "showdoc/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace showdoc {
namespace {

struct CountCase {
    unsigned requested;
    std::size_t items;
    unsigned expected;  // 0: one per hardware thread, at most items
};

TEST(WorkerCount, IsAtLeastOneAndAtMostTheItems) {
    // hardware_concurrency() may return 0 when the number isn't known, and one thread is expected
    // then.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const CountCase cases[] = {
        {0, 0, 0}, {4, 0, 0},  {1, 10, 1},   {4, 10, 4}, {4, 3, 3},
        {4, 2, 2}, {3, 10, 3}, {64, 64, 64}, {0, 1, 1},  {0, 1000, 0},
    };
    for (const CountCase& c : cases) {
        // An expected 0 is meant literally when there are no items. Otherwise it stands for the
        // computed count: with 8 hardware threads, 1000 items give 8 and 1 item gives 1.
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
        // Guards both done and started, which the item function changes from several threads.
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
        EXPECT_EQ(used, workers);
        EXPECT_EQ(done, std::vector<int>(50, 1));
        // With more threads, the order in which they get the lock may differ from the order in
        // which items were started, so the order is checked for one thread only.
        if (workers == 1) {
            for (std::size_t i = 0; i < started.size(); ++i)
                EXPECT_EQ(started[i], i);
        }
    }
    // Without items no thread is used, and the item function must not be called at all.
    EXPECT_EQ(for_each_item(
                  4, 0, [] { return true; }, [](std::size_t) { FAIL(); }),
              0u);
}

TEST(ForEachItem, StartsNoItemOnceToldToStop) {
    std::atomic<bool> go{true};
    std::vector<std::size_t> worked;
    // A single worker makes the outcome exact: the stop set during item 2 is seen before item 3
    // would start.
    for_each_item(
        1, 10, [&go] { return go.load(); },
        [&](std::size_t index) {
            worked.push_back(index);
            if (index == 2)
                go = false;
        });
    EXPECT_EQ(worked, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace showdoc
