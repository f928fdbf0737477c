// The counters of a batch, the propagation run's and the restore's: the files a stop left not
// started, and the one rule of what failed.
#include "showdoc/batch_report.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace showdoc {
namespace {

// Once a batch has ended, the files it did not hand on are those a stop left not started.
TEST(BatchReport, TheFilesNotHandedOnWereNotReached) {
    struct Case {
        const char* name;
        std::size_t total;
        std::size_t delivered;
        std::size_t not_reached;
        bool stopped;
    };
    const Case cases[] = {
        {"every file", 5, 5, 0, false},
        {"stopped after two", 5, 2, 3, true},
        {"stopped before the first", 3, 0, 3, true},
        {"no files", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchReport counts;
        counts.total = c.total;
        counts.ended(OrderedBatch{2, c.delivered});
        EXPECT_EQ(counts.not_reached, c.not_reached);
        EXPECT_EQ(counts.stopped, c.stopped);
        EXPECT_EQ(counts.done(), c.delivered);
        EXPECT_EQ(counts.workers, 2u);
    }
}

// Each file is counted once, under one counter: the four failures count as failed, the files
// written and skipped never do, whichever batch counted them.
TEST(BatchReport, FailedAreTheFourFailuresAndNothingElse) {
    struct Case {
        const char* name;
        std::size_t BatchReport::*counter;
        bool failure;
    };
    const Case cases[] = {
        {"written", &BatchReport::written, false},
        {"skipped", &BatchReport::skipped, false},
        {"unreadable", &BatchReport::unreadable, true},
        {"backup failed", &BatchReport::backup_failed, true},
        {"write failed", &BatchReport::write_failed, true},
        {"changed meanwhile", &BatchReport::changed_meanwhile, true},
        {"not reached", &BatchReport::not_reached, false},
    };
    BatchReport all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BatchReport report;
        report.total = 3;
        report.*c.counter = 3;
        EXPECT_EQ(report.failed(), c.failure ? 3u : 0u);
        all.*c.counter += 1;
        all.total += 1;
    }
    EXPECT_EQ(all.failed(), 4u);
    EXPECT_EQ(all.done(), 6u);
    // A dry run counts by the same rule.
    all.dry_run = true;
    EXPECT_EQ(all.failed(), 4u);
}

}  // namespace
}  // namespace showdoc
