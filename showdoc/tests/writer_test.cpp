/*
 * Checks the text that the JSON writer makes of a document: its layout, its escapes and the form
 * of its numbers. Most tests parse a short text with read() and compare the writer's output with
 * an exact string, so they rest on the parser as well; others build the document in code, to reach
 * depths and values that a text wouldn't give. Tables of cases drive the parameterized tests. The
 * number tests also go the other way and parse the written text again, to show that no value
 * changes. Each test makes its own documents, so the order of the tests doesn't matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "showdoc/json.h"

namespace showdoc {
namespace {

// Parses a text that the test expects to be valid. A parse error fails the test without ending it,
// so an empty document is returned then instead of taking a value from a failed result.
Document read(std::string_view text) {
    Result<Document> r = parse_json(text);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? std::move(r).value() : Document();
}

// --- Layout: each expected output line is one string literal -----------------------------------

struct LayoutCase {
    // Becomes the end of the test's name: it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* input;
    const char* expected;
};

class WriterLayout : public ::testing::TestWithParam<LayoutCase> {};

// Compares the whole text, so a line end after the last bracket would fail as well.
TEST_P(WriterLayout, WritesTheFixedLayout) {
    const auto& c = GetParam();
    EXPECT_EQ(pretty_json(read(c.input).root()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterLayout,
    ::testing::Values(
        LayoutCase{"scalar_top_level", "  3 ", "3"}, LayoutCase{"empty_array", "[ ]", "[]"},
        LayoutCase{"empty_object", "{ }", "{}"},
        LayoutCase{"array", "[1,\"a\",null,true,false]",
                   "[\n"
                   "  1,\n"
                   "  \"a\",\n"
                   "  null,\n"
                   "  true,\n"
                   "  false\n"
                   "]"},
        LayoutCase{"show",
                   R"({"show":{"name":"Gala","ID":7,"patternCue":[{"name":"Intro",)"
                   R"("params":{"level":0.5,"colors":[],"fx":{}},"secondaryParams":[[1],[]]}]}})",
                   "{\n"
                   "  \"show\": {\n"
                   "    \"name\": \"Gala\",\n"
                   "    \"ID\": 7,\n"
                   "    \"patternCue\": [\n"
                   "      {\n"
                   "        \"name\": \"Intro\",\n"
                   "        \"params\": {\n"
                   "          \"level\": 0.5,\n"
                   "          \"colors\": [],\n"
                   "          \"fx\": {}\n"
                   "        },\n"
                   "        \"secondaryParams\": [\n"
                   "          [\n"
                   "            1\n"
                   "          ],\n"
                   "          []\n"
                   "        ]\n"
                   "      }\n"
                   "    ]\n"
                   "  }\n"
                   "}"},
        LayoutCase{"keys_are_escaped", R"({"a\"b\\c\nd":1,"\u0001":2})",
                   "{\n"
                   "  \"a\\\"b\\\\c\\nd\": 1,\n"
                   "  \"\\u0001\": 2\n"
                   "}"},
        LayoutCase{"keys_as_read", R"({"caf\u00e9":1,"é€":2,"a\/b":3,"":4,"\"":5})",
                   "{\n"
                   "  \"café\": 1,\n"
                   "  \"é€\": 2,\n"
                   "  \"a/b\": 3,\n"
                   "  \"\": 4,\n"
                   "  \"\\\"\": 5\n"
                   "}"},
        LayoutCase{"string_escapes",
                   R"(["tab\there","\"q\"","back\\slash","\b\f\n\r","\u0000\u001f\u001b",)"
                   R"("a/b","\u007f","é€😀"])",
                   "[\n"
                   "  \"tab\\there\",\n"
                   "  \"\\\"q\\\"\",\n"
                   "  \"back\\\\slash\",\n"
                   "  \"\\b\\f\\n\\r\",\n"
                   "  \"\\u0000\\u001f\\u001b\",\n"
                   "  \"a/b\",\n"
                   "  \"\x7F\",\n"
                   "  \"é€😀\"\n"
                   "]"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The writer writes keys the reader found plain as they are: a key must come out the same
// whether it was read, copied, moved by its object's growth or set in code.
TEST(WriterLayout, KeysAreWrittenAlikeHoweverTheyCame) {
    // Mixes keys that need no escape with keys that do, so that a wrong note of which is which
    // would show in the text.
    const std::string text = R"({"plain": 1, "é": 2, "a\"b": 3, "tab\t": 4, "\u0001": 5})";
    const std::string expected =
        "{\"plain\": 1, \"é\": 2, \"a\\\"b\": 3, \"tab\\t\": 4, "
        "\"\\u0001\": 5}";
    Document read_doc = read(text);
    EXPECT_EQ(display_text(read_doc.root()), expected);
    // First other way: a copy of the whole tree into a new document.
    const Document copy = Document::copy_of(read_doc.root());
    EXPECT_EQ(display_text(copy.root()), expected);
    Document set;
    Object& o = set.root().set_object();
    // Second other way: each key is set anew from its unescaped text, and only the value is
    // copied.
    for (const Member& m : read_doc.root().as_object())
        o.set(m.key()).assign_copy(m.value);
    EXPECT_EQ(display_text(set.root()), expected);
    // The read object grows: its members move.
    Object& grown = read_doc.root().as_object();
    // Twenty more members make the object outgrow the room it had for five.
    for (int i = 0; i < 20; ++i)
        grown.set("k" + std::to_string(i)).set_integer(i);
    // The last character, the closing brace, is left out of the comparison: in the grown object a
    // comma follows the 5 instead.
    EXPECT_EQ(display_text(read_doc.root()).substr(0, expected.size() - 1),
              expected.substr(0, expected.size() - 1));
}

TEST(WriterLayout, LineEndIsAParameter) {
    const Document doc = read(R"({"a":[1,{}],"b":"x"})");
    const Value& v = doc.root();
    // The line end given goes between lines only, never after the last one.
    EXPECT_EQ(to_json_text(v, "\r\n"),
              "{\r\n"
              "  \"a\": [\r\n"
              "    1,\r\n"
              "    {}\r\n"
              "  ],\r\n"
              "  \"b\": \"x\"\r\n"
              "}");
    // pretty_json is the same writer output with a bare newline as the line end.
    EXPECT_EQ(to_json_text(v, "\n"), pretty_json(v));
}

TEST(WriterLayout, NoLineEndsWithASpace) {
    // Nested empty containers and an empty string are the places where indentation or the space
    // after a colon could be left at the end of a line.
    const Document doc = read(R"({"a":[1,[[]],{"b":{"c":[null]}}],"d":""})");
    const Value& v = doc.root();
    const std::string text = pretty_json(v);
    EXPECT_EQ(text.find(" \n"), std::string::npos) << text;
    EXPECT_EQ(text.find(" ,"), std::string::npos) << text;
    EXPECT_NE(text.back(), '\n');
}

TEST(WriterLayout, WritesDeepDocumentsWithoutRecursion) {
    // Built by hand, deeper than the reader accepts (the indentation grows with the square of the
    // depth, which keeps this moderate).
    constexpr std::size_t kDepth = 3'000;
    Document doc;
    // v points at the innermost value so far. Each step makes it an array with one new element and
    // moves on to that element. No array gets a second element, so none of them grows again and
    // the pointers stay good.
    Value* v = &doc.root();
    for (std::size_t i = 0; i < kDepth; ++i)
        v = &v->set_array().push_back();
    // The innermost value becomes an empty array, so there are 3,001 arrays, of which 3,000 have
    // an element.
    v->set_array();
    const std::string text = pretty_json(doc.root());
    EXPECT_EQ(text.substr(0, 4), "[\n  ");
    EXPECT_EQ(text.substr(text.size() - 2), "\n]");
    // Each array with an element has one line end after its opening bracket and one before its
    // closing bracket; the empty one has none. That makes 6,000.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(2 * kDepth));
}

// --- Numbers -----------------------------------------------------------------------------------

struct NumberCase {
    const char* input;
    const char* written;
};

class WriterNumbers : public ::testing::TestWithParam<NumberCase> {};

// The input goes through the parser first, so a case covers both the value read and the form
// chosen for it.
TEST_P(WriterNumbers, WritesTheShortestForm) {
    const auto& c = GetParam();
    EXPECT_EQ(pretty_json(read(c.input).root()), c.written) << "read from " << c.input;
}

// Doubles from 1e16 up and below 0.0001 are written with an exponent, the others with a point.
// Whole doubles keep ".0", so that they read back as doubles: 1E2 gives 100.0. An integer -0 loses
// its sign, -0.0 keeps it. The double nearest to 1234567890123456.7 is 1234567890123456.75; it is
// written ending in .8, which reads back as the same double.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterNumbers,
    ::testing::Values(
        NumberCase{"1.10", "1.1"}, NumberCase{"1E2", "100.0"}, NumberCase{"0.00001", "1e-05"},
        NumberCase{"0.0001", "0.0001"}, NumberCase{"0.000123", "0.000123"},
        NumberCase{"1e15", "1000000000000000.0"}, NumberCase{"1e16", "1e+16"},
        NumberCase{"1.5e16", "1.5e+16"}, NumberCase{"123456789012345.6", "123456789012345.6"},
        NumberCase{"1234567890123456.7", "1234567890123456.8"}, NumberCase{"1e300", "1e+300"},
        NumberCase{"-2.5E-7", "-2.5e-07"}, NumberCase{"1e100", "1e+100"},
        NumberCase{"1000.0", "1000.0"}, NumberCase{"0.1", "0.1"},
        NumberCase{"0.30000000000000004", "0.30000000000000004"},
        NumberCase{"1.7976931348623157e308", "1.7976931348623157e+308"},
        NumberCase{"12345678901234567890", "12345678901234567890"}, NumberCase{"-0", "0"},
        NumberCase{"-0.0", "-0.0"}, NumberCase{"0.0", "0.0"}, NumberCase{"0e10", "0.0"},
        NumberCase{"1e400", "1e400"}, NumberCase{"-1e400", "-1e400"},
        NumberCase{"1e-400", "1e-400"}, NumberCase{"5e-324", "5e-324"},
        NumberCase{"4.9406564584124654e-324", "5e-324"},
        NumberCase{"2.2250738585072014e-308", "2.2250738585072014e-308"},
        NumberCase{"1e-310", "1e-310"}, NumberCase{"NaN", "NaN"},
        NumberCase{"Infinity", "Infinity"}, NumberCase{"-Infinity", "-Infinity"},
        // Decimals around the six decimals and 15 digits of the quick way to a double's text.
        NumberCase{"120.50", "120.5"}, NumberCase{"1234.000001", "1234.000001"},
        NumberCase{"-0.1234567", "-0.1234567"}, NumberCase{"999999999.5", "999999999.5"},
        NumberCase{"99999999999999.5", "99999999999999.5"},
        NumberCase{"999999999999999.0", "999999999999999.0"}, NumberCase{"25000.000", "25000.0"}));

// Numbers beyond the range of a double would become infinity, which isn't JSON, or zero: each is
// kept as it was written, as whole numbers too big for 64 bits are, and written back unchanged,
// also through a file. A double still reads the nearest it can (as_double); literals that read
// as zero for being zero, and subnormal doubles, stay doubles.
struct BeyondRangeCase {
    const char* literal;
    bool kept;            // beyond the range: kept as written
    const char* written;  // the writer's text
    double value;         // as_double
};

class BeyondRange : public ::testing::TestWithParam<BeyondRangeCase> {};

TEST_P(BeyondRange, IsKeptDigitForDigit) {
    const auto& c = GetParam();
    // The literal stands once as an array element and once as a member's value, so copying and
    // reading back are tried in both kinds of container.
    const Document doc = read(std::string("[") + c.literal + ", {\"k\": " + c.literal + "}]");
    const Value& number = doc.root().as_array()[0];
    ASSERT_TRUE(number.is_double());
    const bool kept = c.kept;
    // An empty literal means that the number is held as a plain double only.
    EXPECT_EQ(number.double_literal(), kept ? c.literal : "");
    // 0.0 and -0.0 compare equal, so the sign is checked separately: -2E-400 has to read as -0.0.
    if (c.value == 0.0) {
        EXPECT_EQ(number.as_double(), 0.0);
        EXPECT_EQ(std::signbit(number.as_double()), std::signbit(c.value));
    } else {
        // Infinity equals itself, so this serves the literals that are too large as well.
        EXPECT_EQ(number.as_double(), c.value);
    }
    EXPECT_EQ(pretty_json(number), c.written);
    EXPECT_EQ(display_text(number), c.written);
    // Copies keep the literal, into another document too, and compare equal only to it.
    const Document copy = Document::copy_of(doc.root());
    EXPECT_EQ(pretty_json(copy.root()), pretty_json(doc.root()));
    EXPECT_TRUE(copy == doc);
    Document made;
    // Makes a plain double of the same value. It equals the number only if no literal was kept:
    // 1e400 differs from an infinity set in code, while 1e-310 equals its double.
    made.root().set_double(number.as_double());
    EXPECT_EQ(number == made.root(), !kept);
    // What the writer writes reads back to the same document.
    const Document again = read(to_json_text(doc.root(), "\r\n"));
    EXPECT_EQ(pretty_json(again.root()), pretty_json(doc.root()));
}

// Digits and exponent count together: 123456789.5e305 is about 1.2e313 and too large, though its
// exponent alone would fit, and 0.000001e-320 is 1e-326 and too small. A zero with a huge
// exponent, such as 0e500, is still just zero and keeps no literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, BeyondRange,
    ::testing::Values(
        BeyondRangeCase{"1e400", true, "1e400", std::numeric_limits<double>::infinity()},
        BeyondRangeCase{"-1e400", true, "-1e400", -std::numeric_limits<double>::infinity()},
        BeyondRangeCase{"1.8e308", true, "1.8e308", std::numeric_limits<double>::infinity()},
        BeyondRangeCase{"2e-400", true, "2e-400", 0.0},
        BeyondRangeCase{"-2E-400", true, "-2E-400", -0.0},
        BeyondRangeCase{"1E+400", true, "1E+400", std::numeric_limits<double>::infinity()},
        BeyondRangeCase{"123456789.5e305", true, "123456789.5e305",
                        std::numeric_limits<double>::infinity()},
        BeyondRangeCase{"0.000001e-320", true, "0.000001e-320", 0.0},
        BeyondRangeCase{"100000000000000000000e-344", true, "100000000000000000000e-344", 0.0},
        // Halfway below the least subnormal reads as zero, just above it as the subnormal.
        BeyondRangeCase{"2.4703282292062327e-324", true, "2.4703282292062327e-324", 0.0},
        BeyondRangeCase{"2.4703282292062328e-324", false, "5e-324", 4.9406564584124654e-324},
        BeyondRangeCase{"1.7976931348623157e308", false, "1.7976931348623157e+308",
                        1.7976931348623157e308},
        BeyondRangeCase{"0e500", false, "0.0", 0.0},
        BeyondRangeCase{"-0.0e-999", false, "-0.0", -0.0},
        BeyondRangeCase{"1e-310", false, "1e-310", 1e-310}),
    [](const auto& tp) {
        std::string name;
        // Test names allow only letters, digits and underscores, so 1.8e308 becomes 1_8e308. The
        // literals must still differ after this. The cast is needed because isalnum is undefined
        // for negative char values.
        for (const char c : std::string_view(tp.param.literal))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(WriterNumbers, NumbersMadeInCode) {
    // Runs one setter on the root of a new document and returns the text, so nothing carries over
    // from one value to the next.
    const auto written = [](auto set) {
        Document doc;
        set(doc.root());
        return pretty_json(doc.root());
    };
    // The sign of a NaN isn't written.
    EXPECT_EQ(written([](Value& v) { v.set_double(-std::numeric_limits<double>::quiet_NaN()); }),
              "NaN");
    EXPECT_EQ(written([](Value& v) { v.set_double(-0.0); }), "-0.0");
    EXPECT_EQ(written([](Value& v) { v.set_double(3.0); }), "3.0");
    EXPECT_EQ(written([](Value& v) { v.set_double(std::numeric_limits<double>::denorm_min()); }),
              "5e-324");
    EXPECT_EQ(written([](Value& v) { v.set_integer(-1234); }), "-1234");
    // This value doesn't fit in 64 bits, so it is given as digits and must come out unchanged.
    EXPECT_EQ(written([](Value& v) { v.set_integer_digits("-98765432109876543210"); }),
              "-98765432109876543210");
}

// The significant digits of a number's text: no sign, point, exponent or leading zeros.
std::string significant_digits(std::string_view text) {
    std::string digits;
    // Without an exponent, find_first_of returns npos and substr takes the whole text.
    for (const char c : text.substr(0, text.find_first_of("eE"))) {
        // A zero is dropped only while no other digit has come before it: 0.000123 gives 123, but
        // 1.05 keeps its zero and gives 105.
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0'))
            digits += c;
    }
    // Zeros at the end only tell the size, as an exponent would: 100.0 and 1e+02 both give 1.
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    return digits;
}

// Doubles with few decimals, as show files hold them, and their neighbours: each is written with
// the digits of the shortest text that reads back as it (std::to_chars finds those) and reads
// back as itself.
TEST(WriterNumbers, DoublesAreWrittenShortestAndReadBack) {
    std::vector<double> samples;
    // Gives 60,010 quotients. The powers of ten give up to seven decimals, 4 and 8 give exact
    // binary fractions, and 3 gives mostly values that need 16 or 17 digits.
    for (int i = -3000; i <= 3000; ++i) {
        for (const double divisor : {1.0, 4.0, 8.0, 10.0, 100.0, 1e3, 1e5, 1e6, 1e7, 3.0})
            samples.push_back(i / divisor);
    }
    // Values at the limits where the written form or the number of digits changes, each with the
    // next double below and above it, which often needs more digits.
    for (const double big : {99999999999999.9, 999999999999999.0, 999999999999999.9, 1e15,
                             123456789012.345678, 0.0001, 0.00009999, 0.000123456, 1e-5}) {
        samples.push_back(big);
        samples.push_back(std::nextafter(big, 0.0));
        samples.push_back(std::nextafter(big, 1e300));
    }
    for (const double d : samples) {
        // All the digits of a zero count as leading zeros, so there would be nothing to compare.
        if (d == 0.0)
            continue;
        Document doc;
        doc.root().set_double(d);
        const std::string text = pretty_json(doc.root());
        // The longest shortest form of a double has 24 characters, so the buffer is large enough.
        // to_chars writes no terminating null; r.ptr marks the end of the text.
        char shortest[64];
        const auto r = std::to_chars(shortest, shortest + sizeof shortest, d);
        // Only the digits are compared, because the notations differ: the writer gives 100.0 where
        // to_chars gives 100.
        ASSERT_EQ(significant_digits(text), significant_digits({shortest, r.ptr}))
            << text << " for " << std::string_view(shortest, r.ptr);
        const Result<Document> back = parse_json(text);
        // Ends the test at the first failure, before back is used, and spares thousands of
        // repeated messages.
        ASSERT_TRUE(back.ok()) << back.error();
        ASSERT_EQ(back->root().as_double(), d) << text;
    }
}

// The line end depends on the platform the code is compiled for, so each build checks just its
// own.
TEST(WriterLineEnd, PlatformLineEnd) {
#if defined(_WIN32)
    EXPECT_EQ(platform_line_end(), "\r\n");
#else
    EXPECT_EQ(platform_line_end(), "\n");
#endif
}

}  // namespace
}  // namespace showdoc
