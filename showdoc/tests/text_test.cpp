#include <gtest/gtest.h>

#include "showdoc/text.h"

namespace showdoc {
namespace {

struct FormatCase {
    const char* text;
    const char* expected;  // nullptr: the text can't be formatted
};

class FormatNamedTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNamedTest, FillsFieldsOrRefuses) {
    const Args args = {{"path", "/shows/a.json"}, {"n", 3}, {"empty", ""}};
    const auto& c = GetParam();
    const auto result = format_named(c.text, args);
    if (c.expected == nullptr) {
        EXPECT_FALSE(result.has_value()) << "formatted to: " << result.value_or("");
    } else {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatNamedTest,
    ::testing::Values(FormatCase{"plain text", "plain text"}, FormatCase{"", ""},
                      FormatCase{"{n} cues in {path}", "3 cues in /shows/a.json"},
                      FormatCase{"{n}{n}", "33"}, FormatCase{"[{empty}]", "[]"},
                      FormatCase{"{{n}}", "{n}"}, FormatCase{"{{{n}}}", "{3}"},
                      FormatCase{"a }} b {{", "a } b {"}, FormatCase{"{missing}", nullptr},
                      FormatCase{"{n", nullptr}, FormatCase{"n}", nullptr},
                      FormatCase{"{}", nullptr}, FormatCase{"{0}", nullptr},
                      FormatCase{"{n:>5}", nullptr}, FormatCase{"{n!r}", nullptr},
                      FormatCase{"{path.x}", nullptr}, FormatCase{"{path[0]}", nullptr},
                      FormatCase{"Größe: {n} Stück", "Größe: 3 Stück"}));

TEST(TextTest, TrimAndLower) {
    EXPECT_EQ(trim("  \t language \r\n"), "language");
    EXPECT_EQ(trim(" \t\r\n"), "");
    EXPECT_EQ(ascii_lower("LaNguAGE=EN"), "language=en");
    EXPECT_EQ(ascii_lower("ÄB"),
              "\xC3\x84"
              "b");  // non-ASCII bytes are kept
}

}  // namespace
}  // namespace showdoc
