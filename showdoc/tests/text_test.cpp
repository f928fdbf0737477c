#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

TEST(Utf8Test, StrictValidation) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xc3\xa9", true},          // é
        {"\xe2\x82\xac", true},      // €
        {"\xf0\x9f\x8e\xad", true},  // 🎭
        {"\xef\xbb\xbf"
         "a",
         true},                       // a byte-order mark is valid UTF-8
        {"\xc0\xaf", false},          // overlong
        {"\xe0\x80\xaf", false},      // overlong
        {"\xed\xa0\x80", false},      // surrogate
        {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xc3", false},              // truncated
        {"\xe2\x82", false},          // truncated
        {"\x80", false},              // lone continuation
        {"\xff", false},
        {"\xc3\x28", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
    }
}

TEST(SplitLinesTest, AllThreeLineEnds) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_lines(""), V{});
    EXPECT_EQ(split_lines("a"), V{"a"});
    EXPECT_EQ(split_lines("a\n"), V{"a"});
    EXPECT_EQ(split_lines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(split_lines("a\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(split_lines("a\r\r\n"), (V{"a", ""}));
}

TEST(Utf8Test, DroppingInvalidBytesKeepsWholeSequences) {
    EXPECT_EQ(drop_invalid_utf8("f\xffr"), "fr");
    EXPECT_EQ(drop_invalid_utf8("\xc3\xa9t\xc3"), "\xc3\xa9t");  // truncated tail dropped
    EXPECT_EQ(drop_invalid_utf8("a\xed\xa0\x80"
                                "b"),
              "ab");                                                       // encoded surrogate
    EXPECT_EQ(drop_invalid_utf8("\xc0\xafx"), "x");                        // overlong form
    EXPECT_EQ(drop_invalid_utf8("\xf0\x9f\x8e\xad"), "\xf0\x9f\x8e\xad");  // kept whole
}

TEST(KeyValueLineTest, SplitsAtTheFirstEqualsSignAndSkipsTheRest) {
    struct Case {
        std::string_view line;
        std::optional<std::pair<std::string_view, std::string_view>> expected;
    };
    const Case cases[] = {
        {"language=en", {{"language", "en"}}},
        {"  Language \t=  EN  ", {{"Language", "EN"}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"key=", {{"key", ""}}},
        {"=value", {{"", "value"}}},
        {"note=# kept", {{"note", "# kept"}}},
        {"# language=en", std::nullopt},
        {"   #language=en", std::nullopt},
        {"no equals sign", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<KeyValue> got = key_value_line(c.line);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.line;
        if (got) {
            EXPECT_EQ(got->key, c.expected->first) << c.line;
            EXPECT_EQ(got->value, c.expected->second) << c.line;
        }
    }
}

}  // namespace
}  // namespace showdoc
