#include <gtest/gtest.h>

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

}  // namespace
}  // namespace showdoc
