/*
 * Checks the JSON reader from both sides: accepted texts are parsed and compared with what
 * pretty_json writes back, and refused ones must name the fault with its line and column. Both
 * kinds run from tables of cases. The later tests look into the parsed values directly, for number
 * kinds and rounding, nesting around the depth limit, a large object with repeated keys, and line
 * ends. They assert that the read succeeded before touching the document, and hold references or
 * pointers into it, so the Result has to outlive them.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "showdoc/json.h"

namespace showdoc {
namespace {

// --- Accepted inputs and the text they are written back as ------------------------------------

struct AcceptCase {
    const char* name;
    std::string input;
    std::string written;  // pretty_json of the value read
};

class ReaderAccepts : public ::testing::TestWithParam<AcceptCase> {};

// Comparing the written text checks structure, member order and escapes in one step, but it also
// means that a change in pretty_json's layout fails these cases though the reader is unchanged.
TEST_P(ReaderAccepts, WritesBackCanonically) {
    const auto& c = GetParam();
    const Result<Document> r = parse_json(c.input);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(pretty_json(r->root()), c.written);
}

// The last value of a repeated key wins but takes the place of the first, so {"a":1,"b":2,"a":3}
// is written with a, now 3, before b. Whole numbers come back digit for digit, however long,
// except that -0 loses its sign. The pair d83d, de00 gives 0x10000 + (0x3D << 10) + 0x200 =
// U+1F600, four bytes in UTF-8. In unicode_escapes the expected literal is split before the A,
// which would otherwise be taken as a further hex digit of \xA9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderAccepts,
    ::testing::Values(
        AcceptCase{"null", "null", "null"}, AcceptCase{"true", "true", "true"},
        AcceptCase{"false", " \t\r\n false \n", "false"}, AcceptCase{"integer", "42", "42"},
        AcceptCase{"negative", "-17", "-17"}, AcceptCase{"minus_zero_integer", "-0", "0"},
        AcceptCase{"twenty_digits", "12345678901234567890", "12345678901234567890"},
        AcceptCase{"huge_whole", "-123456789012345678901234567890123456789",
                   "-123456789012345678901234567890123456789"},
        AcceptCase{"nan", "NaN", "NaN"}, AcceptCase{"infinity", "Infinity", "Infinity"},
        AcceptCase{"minus_infinity", "-Infinity", "-Infinity"},
        AcceptCase{"empty_string", "\"\"", "\"\""},
        AcceptCase{"escapes", R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\b\f\n\r\t")"},
        AcceptCase{"unicode_escapes", R"("\u00e9\u0041\u001F\u007f")",
                   "\"\xC3\xA9"
                   "A\\u001f\x7F\""},
        AcceptCase{"surrogate_pair", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
        AcceptCase{"nul_escape", R"("a\u0000b")", R"("a\u0000b")"},
        // Strings with escapes are decoded straight into the document, one after another.
        AcceptCase{
            "escaped_strings_in_a_row", R"(["a\nb", "\u00e9\"", {"k\t": "x\/y"}, "z"])",
            "[\n  \"a\\nb\",\n  \"\xC3\xA9\\\"\",\n  {\n    \"k\\t\": \"x/y\"\n  },\n  \"z\"\n]"},
        AcceptCase{"utf8_kept", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5\xF4\x8F\xBF\xBF\"",
                   "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5\xF4\x8F\xBF\xBF\""},
        AcceptCase{"empty_containers", R"({"a":[],"b":{}})", "{\n  \"a\": [],\n  \"b\": {}\n}"},
        AcceptCase{"nested", R"([[1,[2]],{"k":{"x":null}}])",
                   "[\n  [\n    1,\n    [\n      2\n    ]\n  ],\n  {\n    \"k\": {\n      \"x\": "
                   "null\n    }\n  }\n]"},
        AcceptCase{"duplicate_keys", R"({"a":1,"b":2,"a":3})", "{\n  \"a\": 3,\n  \"b\": 2\n}"},
        AcceptCase{
            "duplicate_keys_many",
            R"({"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9,"k10":10,)"
            R"("k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k17":17,"k2":"x",)"
            R"("k17":"y","k1":[]})",
            "{\n  \"k1\": [],\n  \"k2\": \"x\",\n  \"k3\": 3,\n  \"k4\": 4,\n  \"k5\": 5,\n"
            "  \"k6\": 6,\n  \"k7\": 7,\n  \"k8\": 8,\n  \"k9\": 9,\n  \"k10\": 10,\n"
            "  \"k11\": 11,\n  \"k12\": 12,\n  \"k13\": 13,\n  \"k14\": 14,\n  \"k15\": 15,\n"
            "  \"k16\": 16,\n  \"k17\": \"y\"\n}"},
        AcceptCase{"crlf_lines", "{\r\n\"a\": 1,\r\n\"b\": [\r\n2\r\n]\r\n}\r\n",
                   "{\n  \"a\": 1,\n  \"b\": [\n    2\n  ]\n}"},
        AcceptCase{"cr_lines", "{\r\"a\": 1\r}\r", "{\n  \"a\": 1\n}"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// --- Rejected inputs: what went wrong and where ------------------------------------------------

struct RejectCase {
    const char* name;
    std::string input;
    const char* kind;  // a part of the description
    // Lines and columns count from 1, and CR LF or a lone CR ends one line. Columns count
    // characters, not bytes: in columns_count_characters the x is the ninth byte but stands at
    // column 7, since two characters before it take two bytes each.
    int line;
    int column;
};

class ReaderRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ReaderRejects, DescribesWhatAndWhere) {
    const auto& c = GetParam();
    const Result<Document> r = parse_json(c.input);
    // If the text is accepted after all, r holds a document, so the message can show what it was
    // taken for.
    ASSERT_FALSE(r.ok()) << "accepted, written as: " << pretty_json(r->root());
    EXPECT_NE(r.error().find(c.kind), std::string::npos) << r.error();
    const std::string where =
        "line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": ";
    // Searching backwards from position 0 can match only at the very start, so the place has to
    // open the message and not merely occur in it.
    EXPECT_EQ(r.error().rfind(where, 0), 0u) << r.error();
    // The failure carries the place as numbers too, and these must agree with the wording.
    EXPECT_EQ(r.failure().line, static_cast<std::size_t>(c.line));
    EXPECT_EQ(r.failure().column, static_cast<std::size_t>(c.column));
    EXPECT_FALSE(r.failure().code);
}

// The place depends on the fault: an unclosed string is reported at its opening quote, a bad
// number at its first character, a bad escape at its backslash. Where two faults meet, the earlier
// one is named, so an unclosed "ab\x is an invalid escape at column 4. A backslash that ends the
// text is reported as an unclosed string, but at the backslash. 0x10 fails at column 2, because 0
// is already a whole value and the x follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderRejects,
    ::testing::Values(
        RejectCase{"empty", "", "expected a value", 1, 1},
        RejectCase{"only_space", "  \n ", "expected a value", 2, 2},
        RejectCase{"bom", "\xEF\xBB\xBF{}", "byte-order mark", 1, 1},
        RejectCase{"trailing_text", "{} x", "unexpected text after", 1, 4},
        RejectCase{"two_values", "1 2", "unexpected text after", 1, 3},
        RejectCase{"missing_comma_object", "{\n  \"a\": 1\n  \"b\": 2\n}",
                   "expected ',' or '}' after an object member", 3, 3},
        RejectCase{"missing_comma_array", "[1 2]", "expected ',' or ']' after an array element", 1,
                   4},
        RejectCase{"trailing_comma_array", "[1,]", "expected a value", 1, 4},
        RejectCase{"trailing_comma_object", "{\"a\":1,}", "expected a member key", 1, 8},
        RejectCase{"missing_colon", "{\"a\" 1}", "expected ':'", 1, 6},
        RejectCase{"unquoted_key", "{a:1}", "expected a member key", 1, 2},
        RejectCase{"unclosed_array", "[1", "found the end of the text", 1, 3},
        RejectCase{"unclosed_string", "\"abc", "string not closed", 1, 1},
        RejectCase{"control_char", "\"a\tb\"", "control character", 1, 3},
        RejectCase{"raw_newline_in_string", "[\"a\nb\"]", "control character", 1, 4},
        RejectCase{"bad_escape", R"("\x")", "invalid escape", 1, 2},
        // Unclosed strings with escapes: the first fault in the text is the one named.
        RejectCase{"unclosed_after_escape", R"(["a\nb)", "string not closed", 1, 2},
        RejectCase{"bad_escape_unclosed", R"("ab\x)", "invalid escape", 1, 4},
        RejectCase{"escape_cut_at_the_end", R"("ab\)", "string not closed", 1, 4},
        RejectCase{"short_u_escape_unclosed", R"("\u12)", "invalid \\u escape", 1, 2},
        RejectCase{"control_char_after_escape", "\"\\n\x01\"", "control character", 1, 4},
        RejectCase{"invalid_utf8_after_escape", "\"\\t\xff\"", "invalid UTF-8", 1, 4},
        RejectCase{"short_u_escape", R"("\u12")", "invalid \\u escape", 1, 2},
        RejectCase{"lone_high_surrogate", R"("a\ud800")", "lone high surrogate", 1, 3},
        RejectCase{"high_then_other", R"("\ud800\u0041")", "lone high surrogate", 1, 2},
        RejectCase{"lone_low_surrogate", R"("\udc00")", "lone low surrogate", 1, 2},
        RejectCase{"leading_zero", "012", "leading zero", 1, 1},
        RejectCase{"bare_minus", "-", "invalid number", 1, 1},
        RejectCase{"dot_without_digits", "1.", "invalid number", 1, 1},
        RejectCase{"leading_dot", ".5", "expected a value", 1, 1},
        RejectCase{"plus_sign", "+1", "expected a value", 1, 1},
        RejectCase{"empty_exponent", "1e+", "invalid number", 1, 1},
        RejectCase{"hex_number", "0x10", "unexpected text after", 1, 2},
        RejectCase{"lowercase_nan", "nan", "expected a value", 1, 1},
        RejectCase{"truncated_literal", "tru", "expected a value", 1, 1},
        RejectCase{"single_quotes", "'a'", "expected a value", 1, 1},
        RejectCase{"comment", "[1] // note", "unexpected text after", 1, 5},
        RejectCase{"overlong_two_bytes", "\"\xC0\xAF\"", "invalid UTF-8", 1, 2},
        RejectCase{"overlong_three_bytes", "\"\xE0\x80\xAF\"", "invalid UTF-8", 1, 2},
        RejectCase{"overlong_four_bytes", "\"\xF0\x80\x80\xAF\"", "invalid UTF-8", 1, 2},
        RejectCase{"encoded_surrogate", "\"\xED\xA0\x80\"", "invalid UTF-8", 1, 2},
        RejectCase{"above_max", "\"\xF4\x90\x80\x80\"", "invalid UTF-8", 1, 2},
        RejectCase{"f5_lead", "\"\xF5\x80\x80\x80\"", "invalid UTF-8", 1, 2},
        RejectCase{"stray_continuation", "\"a\x80\"", "invalid UTF-8", 1, 3},
        RejectCase{"truncated_sequence", "\"\xE2\x82\"", "invalid UTF-8", 1, 2},
        RejectCase{"truncated_at_end", "\"\xE2\x82", "invalid UTF-8", 1, 2},
        RejectCase{"latin1_outside_string", "[\xE9]", "invalid UTF-8", 1, 2},
        RejectCase{"columns_count_characters", "[\"\xC3\xA9\xC3\xA9\" x]", "expected ','", 1, 7},
        RejectCase{"crlf_counts_one_line", "[\r\n1\r\n,\r\n]", "expected a value", 4, 1},
        RejectCase{"cr_counts_one_line", "[\r1\r,\r]", "expected a value", 4, 1}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Faults inside an array of small values, which the reader keeps packed, are named as anywhere.
INSTANTIATE_TEST_SUITE_P(
    InPackedArrays, ReaderRejects,
    ::testing::Values(RejectCase{"missing_comma", "[0, 1 2]",
                                 "expected ',' or ']' after an array element", 1, 7},
                      RejectCase{"truncated_literal", "[1, nul]", "expected a value", 1, 5},
                      RejectCase{"bare_minus", "[true, -]", "invalid number", 1, 8},
                      RejectCase{"leading_zero", "[1, 01]", "leading zero", 1, 5},
                      RejectCase{"plus_sign", "[1, +1]", "expected a value", 1, 5},
                      RejectCase{"trailing_comma", "[null, 1,]", "expected a value", 1, 10},
                      RejectCase{"unclosed", "[1, 2", "found the end of the text", 1, 6},
                      RejectCase{"latin1", "[1, \xE9]", "invalid UTF-8", 1, 5},
                      RejectCase{"closed_as_object", "[1, 2}", "expected ',' or ']'", 1, 6}),
    [](const auto& tp) { return std::string(tp.param.name); });

// --- Numbers -----------------------------------------------------------------------------------

TEST(ReaderNumbers, WholeNumbersAndDoublesStayApart) {
    // A fraction or an exponent makes a double even when the value is whole, so 1.0 and 1e0 are
    // doubles and 1 is an integer. As an integer -0 becomes 0; as a double -0.0 keeps its sign.
    const Result<Document> r = parse_json("[1, 1.0, 1e0, -0, -0.0]");
    ASSERT_TRUE(r.ok()) << r.error();
    const Array& a = r->root().as_array();
    EXPECT_EQ(a[0].as_integer(), "1");
    EXPECT_TRUE(a[1].is_double());
    EXPECT_TRUE(a[2].is_double());
    EXPECT_EQ(a[3].as_integer(), "0");
    EXPECT_TRUE(a[4].is_double());
    // -0.0 compares equal to 0.0, so only the sign bit can show that the minus survived.
    EXPECT_TRUE(std::signbit(a[4].as_double()));
}

TEST(ReaderNumbers, OutOfRangeDoublesBecomeInfinityOrZero) {
    // Numbers beyond the range of a double are accepted, not refused: too large gives infinity,
    // too small gives zero, each with the sign of the text. The last one has an exponent far past
    // any a double can hold and must still end as infinity.
    const Result<Document> r = parse_json("[1e400, -1e400, 1e-400, -1e-400, 123456789e999999999]");
    ASSERT_TRUE(r.ok()) << r.error();
    const Array& a = r->root().as_array();
    EXPECT_EQ(a[0].as_double(), HUGE_VAL);
    EXPECT_EQ(a[1].as_double(), -HUGE_VAL);
    EXPECT_EQ(a[2].as_double(), 0.0);
    EXPECT_FALSE(std::signbit(a[2].as_double()));
    EXPECT_EQ(a[3].as_double(), 0.0);
    EXPECT_TRUE(std::signbit(a[3].as_double()));
    EXPECT_EQ(a[4].as_double(), HUGE_VAL);
}

TEST(ReaderNumbers, SubnormalsReadExactly) {
    // Covers the smallest subnormal, the smallest normal double and the step between the two
    // ranges. The comparisons are exact, so an error of one unit in the last place fails.
    const Result<Document> r = parse_json(
        "[5e-324, 4.9406564584124654e-324, 2.2250738585072014e-308, 2.225073858507201e-308, "
        "1e-310, 2.4703282292062328e-324]");
    ASSERT_TRUE(r.ok()) << r.error();
    const Array& a = r->root().as_array();
    EXPECT_EQ(a[0].as_double(), 4.9406564584124654e-324);
    EXPECT_EQ(a[0].as_double(), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(a[1].as_double(), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(a[2].as_double(), std::numeric_limits<double>::min());
    // One digit fewer than the text before it, and the nearest double is the largest subnormal,
    // directly below min().
    EXPECT_EQ(a[3].as_double(), std::nextafter(std::numeric_limits<double>::min(), 0.0));
    EXPECT_EQ(a[4].as_double(), 1e-310);
    // Just above half the smallest subnormal: rounds up to it rather than to zero.
    EXPECT_EQ(a[5].as_double(), std::numeric_limits<double>::denorm_min());
}

// Decimals without an exponent, as show files hold them, of every length around the 15 digits up
// to which the reader divides exactly: each reads as the nearest double (std::from_chars).
TEST(ReaderNumbers, DecimalsReadAsTheNearestDouble) {
    // A fixed start value makes each run test the same 20000 texts, so a failure can be repeated.
    std::uint64_t state = 12345;
    const auto next = [&state] {
        // The product wraps modulo 2^64, which is well defined for unsigned numbers. The low bits
        // of such a generator repeat after short periods, so the lowest 11 are dropped before use.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    };
    for (int i = 0; i < 20000; ++i) {
        // Gives 1 to 19 digits, on both sides of the 15 at which the reader changes its method.
        const std::size_t length = 1 + static_cast<std::size_t>(next() % 19);
        std::string digits;
        for (std::size_t d = 0; d < length; ++d)
            digits += static_cast<char>('0' + next() % 10);
        // Between 1 and length, so at least one digit stands before the point, as JSON demands.
        // When it equals length nothing follows the point, and the 5 added below completes the
        // number.
        const std::size_t point = 1 + static_cast<std::size_t>(next() % length);
        std::string text = digits.substr(0, point) + "." + digits.substr(point);
        if (text.back() == '.')
            text += '5';
        // JSON refuses leading zeros, so they are removed up to the last one before the point:
        // 0047.5 becomes 47.5, and 00.5 becomes 0.5.
        while (text.size() > 3 && text[0] == '0' && text[1] != '.')
            text.erase(0, 1);
        // The minus goes in last, because the loop above looks for zeros at the first character.
        if (next() % 2 == 0)
            text.insert(0, "-");
        const Result<Document> r = parse_json(text);
        ASSERT_TRUE(r.ok()) << text << ": " << r.error();
        double expected = 0;
        // from_chars reads the same text, minus included, and rounds to the nearest double. The
        // comparison is exact on purpose: a tolerance would hide a wrong last bit.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(r->root().as_double(), expected) << text;
        // Equality cannot tell -0.0 from 0.0, so a text such as -0.0 needs this check of its own.
        ASSERT_EQ(std::signbit(r->root().as_double()), text[0] == '-') << text;
    }
}

// --- Nesting and size --------------------------------------------------------------------------

std::string nested_arrays(std::size_t depth) {
    // A depth of 3 gives [[[]]]: the innermost array is empty and counts as a level.
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(ReaderNesting, AcceptsTheDeepestAllowedNesting) {
    const Result<Document> r = parse_json(nested_arrays(kMaxDepth));
    ASSERT_TRUE(r.ok()) << r.error();
    const Value* v = &r->root();
    std::size_t depth = 0;
    // Counts a level before looking inside, so the empty innermost array is included. It has no
    // element 0, which is why the loop must leave there.
    while (v->is_array()) {
        ++depth;
        if (v->as_array().empty())
            break;
        v = &v->as_array()[0];
    }
    EXPECT_EQ(depth, kMaxDepth);
}

TEST(ReaderNesting, RejectsOneLevelMore) {
    // The brackets are balanced, so depth is the only fault. Bracket number 1001 is the first one
    // too deep and gives column 1001; the message is spelled out here, so a different kMaxDepth
    // needs a different text.
    const Result<Document> r = parse_json(nested_arrays(kMaxDepth + 1));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "line 1, column 1001: arrays and objects nested deeper than 1000 levels");
}

TEST(ReaderNesting, RejectsDeepObjectsToo) {
    std::string text;
    // Runs up to and including kMaxDepth, which opens kMaxDepth + 1 objects, and the same number
    // of braces closes them. Objects must count towards the limit just as arrays do.
    for (std::size_t i = 0; i <= kMaxDepth; ++i)
        text += "{\"k\":";
    text += "1" + std::string(kMaxDepth + 1, '}');
    const Result<Document> r = parse_json(text);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("nested deeper than 1000"), std::string::npos) << r.error();
}

TEST(ReaderNesting, MillionOpeningBracketsFailWithoutCrashing) {
    // Nothing is closed here, yet the depth is the fault to be named: the reader has to stop at
    // the limit instead of going on to the end of the text. Descending a million levels by
    // recursion could exhaust the stack.
    const Result<Document> r = parse_json(std::string(1'000'000, '['));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("nested deeper"), std::string::npos) << r.error();
}

// Writes 200000 different keys and then 20000 of them again, so the object must end with 200000
// members.
TEST(ReaderObjects, ReadsTwoHundredThousandKeysWithDuplicates) {
    constexpr int kKeys = 200'000;
    std::string text = "{";
    for (int i = 0; i < kKeys; ++i)
        text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Every tenth key again, with a new value.
    for (int i = 0; i < kKeys; i += 10)
        text += "\"key" + std::to_string(i) + "\":\"again\",";
    // The text ends in a comma at this point, and turning it into the closing brace avoids a
    // trailing comma, which the reader refuses.
    text.back() = '}';
    const Result<Document> r = parse_json(text);
    ASSERT_TRUE(r.ok()) << r.error();
    const Object& o = r->root().as_object();
    ASSERT_EQ(o.size(), static_cast<std::size_t>(kKeys));
    // at() goes by position. key0 was repeated after all the others but must stay first, with its
    // new value, and the last place still belongs to key199999.
    EXPECT_EQ(o.at(0).key(), "key0");
    EXPECT_EQ(o.at(0).value.as_string(), "again");
    EXPECT_EQ(o.at(1).value.as_integer(), "1");
    EXPECT_EQ(o.at(kKeys - 1).key(), "key199999");
    // find() goes by key: 123450 is a multiple of ten and has the new value, 123451 is not and
    // keeps its number, and key200000 was never written and gives nullptr.
    ASSERT_NE(o.find("key123450"), nullptr);
    EXPECT_EQ(o.find("key123450")->as_string(), "again");
    EXPECT_EQ(o.find("key123451")->as_integer(), "123451");
    EXPECT_EQ(o.find("key200000"), nullptr);
}

TEST(ReaderLineEnds, CrLfReadsTheSameAsLf) {
    // Has no line end inside a string, where the reader would refuse it as a control character;
    // here they stand only between tokens.
    const std::string lf =
        "{\n  \"show\": {\n    \"name\": \"A\",\n    \"cues\": [\n      1,\n"
        "      2.5\n    ]\n  }\n}\n";
    std::string crlf;
    std::string cr;
    // Each LF becomes CR LF in one copy and a lone CR in the other; all other characters are
    // copied unchanged.
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    const Result<Document> a = parse_json(lf);
    const Result<Document> b = parse_json(crlf);
    const Result<Document> c = parse_json(cr);
    ASSERT_TRUE(a.ok() && b.ok() && c.ok()) << a.error() << b.error() << c.error();
    // Compares the parsed values, so line ends must leave no trace in the document.
    EXPECT_EQ(a->root(), b->root());
    EXPECT_EQ(a->root(), c->root());
}

}  // namespace
}  // namespace showdoc
