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
    // "n" is a number, to show that values needn't be text. "empty" is known but blank, so
    // "[{empty}]" gives "[]", whereas an unknown name such as "{missing}" refuses the whole text.
    const Args args = {{"path", "/shows/a.json"}, {"n", 3}, {"empty", ""}};
    const auto& c = GetParam();
    const auto result = format_named(c.text, args);
    if (c.expected == nullptr) {
        EXPECT_FALSE(result.has_value()) << "formatted to: " << result.value_or("");
    } else {
        // Ends this case before the next line would dereference an empty optional.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.expected);
    }
}

// Doubled braces stand for single ones and pair up from the left: "{{{n}}}" is "{{", then "{n}",
// then "}}", which gives "{3}". A lone brace of either kind is refused, and so is anything but a
// plain known name between braces: positions, format specs, conversions, members and indexes.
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
    // The expected literal is in two pieces because a hex escape takes every hex digit that
    // follows: "\x84b" would be read as one escape.
    EXPECT_EQ(ascii_lower("ÄB"),
              "\xC3\x84"
              "b");  // non-ASCII bytes are kept
}

TEST(Utf8Test, StrictValidation) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The refused rows decode to something if read loosely, which is why they matter: C0 AF and E0
    // 80 AF would both give "/", ED A0 80 gives U+D800, and F4 90 80 80 gives U+110000, one past
    // the last code point. In C3 28 the lead byte is followed by "(", which is no continuation
    // byte.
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

// A line end closes a line rather than opening another, so "a\n" is one line and empty text has
// none. CR LF counts as one end: in "a\r\r\n" the first CR closes "a" and the CR LF closes an
// empty line.
TEST(SplitLinesTest, AllThreeLineEnds) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(split_lines(""), V{});
    EXPECT_EQ(split_lines("a"), V{"a"});
    EXPECT_EQ(split_lines("a\n"), V{"a"});
    // The parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(split_lines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(split_lines("a\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(split_lines("a\r\r\n"), (V{"a", ""}));
}

TEST(Utf8Test, DroppingInvalidBytesKeepsWholeSequences) {
    EXPECT_EQ(drop_invalid_utf8("f\xffr"), "fr");
    EXPECT_EQ(drop_invalid_utf8("\xc3\xa9t\xc3"), "\xc3\xa9t");  // truncated tail dropped
    // All three bytes of the surrogate go, not just the first one.
    EXPECT_EQ(drop_invalid_utf8("a\xed\xa0\x80"
                                "b"),
              "ab");                                                       // encoded surrogate
    EXPECT_EQ(drop_invalid_utf8("\xc0\xafx"), "x");                        // overlong form
    EXPECT_EQ(drop_invalid_utf8("\xf0\x9f\x8e\xad"), "\xf0\x9f\x8e\xad");  // kept whole
}

// Names from files and file systems in a log line or on a terminal: nothing in them can start a
// line of its own or move the cursor, and what is escaped can be told from the rest.
TEST(EscapeControlsTest, WritesControlCharactersAndBrokenBytesAsEscapes) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"Gala 2026.json", "Gala 2026.json"},
        {"fake.json\nModified: other.json", "fake.json\\nModified: other.json"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {"red \x1b[31mtext", "red \\x1b[31mtext"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"bell\a back\b form\f vt\v del\x7f", "bell\\x07 back\\x08 form\\x0c vt\\x0b del\\x7f"},
        // C1 controls, and the separators that break a line in a text area.
        {"next\xC2\x85line csi\xC2\x9b", "next\\u0085line csi\\u009b"},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9"
         "c",
         "a\\u2028b\\u2029c"},
        // Text outside ASCII stays, backslashes of Windows paths too.
        {"B\xC3\xBChne \xC2\xA0\xE2\x80\xA6 \xF0\x9F\x8E\xAD",
         "B\xC3\xBChne \xC2\xA0\xE2\x80\xA6 \xF0\x9F\x8E\xAD"},
        {"C:\\Shows\\a.json", "C:\\Shows\\a.json"},
        // Bytes that aren't UTF-8, each by its value.
        {"bad\xff.json", "bad\\xff.json"},
        {"cut \xC3", "cut \\xc3"},
        {"surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        const std::string shown = escape_controls(c.text);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(is_valid_utf8(shown));
        // The length of 4 puts the NUL into the set searched for; without it the set would end
        // after the escape character.
        EXPECT_EQ(shown.find_first_of(std::string("\n\r\x1b\0", 4)), std::string::npos);
    }
}

// Counts in a language's texts: grouped in threes from five digits on, and only whole numbers.
TEST(GroupDigitsTest, GroupsWholeNumbersFromFiveDigitsOn) {
    struct Case {
        std::string_view number;
        std::string_view separator;
        std::string_view grouped;
    };
    const Case cases[] = {
        {"0", ".", "0"},
        {"1234", ".", "1234"},
        {"12345", ".", "12.345"},
        {"123456", ",", "123,456"},
        {"1234567", ",", "1,234,567"},
        {"18446744073709551615", ".", "18.446.744.073.709.551.615"},
        {"-12345", ".", "-12.345"},
        {"-1234", ".", "-1234"},
        {"12345", "\u202F", "12\u202F345"},
        {"12345", "", "12345"},
        {"12345.5", ".", "12345.5"},
        {"line 12345", ".", "line 12345"},
        {"", ".", ""},
        {"-", ".", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(group_digits(c.number, c.separator), c.grouped) << c.number;
}

// Windows' wide arguments: a lone surrogate can't be UTF-8, and must not turn into another text.
TEST(Utf8Test, FromUtf16KeepsALoneSurrogateInvalid) {
    EXPECT_EQ(utf8_from_utf16(u"B\u00fchne \u6771\u4eac"), "B\xC3\xBChne \xE6\x9D\xB1\xE4\xBA\xAC");
    // Outside the basic plane the input is a surrogate pair, D83C DFAD, which must be joined into
    // one four-byte sequence rather than converted half by half.
    EXPECT_EQ(utf8_from_utf16(u"\U0001F3AD"), "\xF0\x9F\x8E\xAD");
    // The three ways to be alone: a high surrogate at the end, a low one at the start, and a high
    // one followed by an ordinary character. Only invalidity is required, not particular bytes.
    for (const std::u16string& text :
         {std::u16string(u"bad") + char16_t(0xD800), char16_t(0xDC00) + std::u16string(u"x"),
          std::u16string(u"a") + char16_t(0xD83C) + u"b"}) {
        const std::string bytes = utf8_from_utf16(text);
        EXPECT_FALSE(is_valid_utf8(bytes)) << ::testing::PrintToString(bytes);
    }
}

TEST(KeyValueLineTest, SplitsAtTheFirstEqualsSignAndSkipsTheRest) {
    struct Case {
        std::string_view line;
        std::optional<std::pair<std::string_view, std::string_view>> expected;
    };
    // Blanks around key and value are trimmed, but the key's case is kept. A "#" makes a comment
    // only as the first character that isn't blank; later it belongs to the value. An empty key or
    // value still counts as a pair, so "=value" isn't skipped.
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
        // Once both sides agree, a result in hand means the row has an expected pair to
        // dereference too. A mismatch ends the whole test, leaving later rows unchecked.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.line;
        if (got) {
            EXPECT_EQ(got->key, c.expected->first) << c.line;
            EXPECT_EQ(got->value, c.expected->second) << c.line;
        }
    }
}

}  // namespace
}  // namespace showdoc
