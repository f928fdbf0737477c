/*
 * Checks the conversions between a LocalTime and its text in both directions. A parameterised
 * suite compares the written stamp and clock text with exact strings, while a single test loops
 * over a table of stamps to read back, including ones that must give no time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "showdoc/clock.h"

namespace showdoc {
namespace {

struct StampCase {
    LocalTime time;
    std::string backup;
    std::string log;
};

class Stamps : public ::testing::TestWithParam<StampCase> {};

// Fixed width is what makes text order match time order: unpadded, year 999 would give
// "9990101-000000", which sorts after "20260105-070809".
TEST_P(Stamps, AreZeroPaddedAndOrderedByTime) {
    const StampCase& c = GetParam();
    EXPECT_EQ(backup_stamp(c.time), c.backup);
    EXPECT_EQ(clock_text(c.time), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stamps,
    ::testing::Values(StampCase{{2026, 1, 5, 7, 8, 9}, "20260105-070809", "07:08:09"},
                      StampCase{{2026, 12, 31, 23, 59, 59}, "20261231-235959", "23:59:59"},
                      StampCase{{999, 1, 1, 0, 0, 0}, "09990101-000000", "00:00:00"}));

// A backup stamp's text read back as the time it was written from; no time for a text that
// doesn't start with one that exists.
struct StampTimeCase {
    const char* stamp;
    std::optional<LocalTime> time;
};

TEST(TimeOfStamp, ReadsBackWhatBackupStampWrote) {
    // February 29 passes in 2000, divisible by 400, but not in 1900, divisible only by 100. Text
    // after the seconds, such as ".2", is ignored, yet a hyphen one place early fails even at full
    // length.
    const StampTimeCase cases[] = {
        {"20260314-150926", LocalTime{2026, 3, 14, 15, 9, 26}},
        {"20260314-150926.2", LocalTime{2026, 3, 14, 15, 9, 26}},
        {"00010101-000000", LocalTime{1, 1, 1, 0, 0, 0}},
        {"20241231-235959", LocalTime{2024, 12, 31, 23, 59, 59}},
        {"20240229-120000", LocalTime{2024, 2, 29, 12, 0, 0}},
        {"20000229-120000", LocalTime{2000, 2, 29, 12, 0, 0}},
        {"20250229-120000", std::nullopt},
        {"19000229-120000", std::nullopt},
        {"20261301-120000", std::nullopt},
        {"20260001-120000", std::nullopt},
        {"20260100-120000", std::nullopt},
        {"20260431-120000", std::nullopt},
        {"20260314-240000", std::nullopt},
        {"20260314-156000", std::nullopt},
        {"20260314-150960", std::nullopt},
        {"20260314_150926", std::nullopt},
        {"2026031-4150926", std::nullopt},
        {"2026-314-150926", std::nullopt},
        {"20260314-15092", std::nullopt},
        {"", std::nullopt},
    };
    for (const StampTimeCase& c : cases) {
        SCOPED_TRACE(c.stamp);
        const std::optional<LocalTime> time = time_of_stamp(c.stamp);
        EXPECT_EQ(time.has_value(), c.time.has_value());
        // EXPECT_EQ doesn't stop the test on a mismatch, so both optionals are checked before
        // either is dereferenced.
        if (time && c.time) {
            EXPECT_EQ(*time, *c.time);
        }
    }
}

}  // namespace
}  // namespace showdoc
