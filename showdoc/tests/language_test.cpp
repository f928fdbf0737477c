// The language mechanism both programs share: looking texts up by the rules each program passes,
// and reading the language setting by its rules.
#include "showdoc/language.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "file_test_support.h"
#include "showdoc/settings.h"

namespace showdoc {
namespace {

namespace fs = std::filesystem;

// Comparing the whole array pins the order as well as the members, so adding or moving a code
// fails here. The refused strings are near misses: another case, a trailing space, a cut-off code
// and the empty string. None of them may be trimmed or lowered into a match.
TEST(LanguageCodes, FourInOrderGermanFirstCaseCounts) {
    EXPECT_EQ(kLanguageCodes, (std::array<std::string_view, 4>{"de", "en", "fr", "es"}));
    EXPECT_EQ(kDefaultLanguage, "de");
    for (const std::string_view code : kLanguageCodes)
        EXPECT_TRUE(is_language_code(code)) << code;
    for (const std::string_view code : {"", "EN", "De", "nl", "de ", "d"})
        EXPECT_FALSE(is_language_code(code)) << code;
}

// blockcaster's rules: formatted on every lookup, no line breaks, no fallbacks; showsplicer's:
// line breaks expanded, formatted only with values, a few German fallbacks.
constexpr FallbackText kFallbacks[] = {{"missing_name", "<ohne Namen>"},
                                       {"shadowed", "the fallback"}};
// Rests on the default members of LookupRules, so changing a default there changes what the
// kAlways cases check.
const LookupRules kAlways{};
// The members are filled by position; the leading true is the one that expands line breaks.
const LookupRules kWithValuesOnly{true, LookupRules::Format::OnlyWithValues, kFallbacks};

// The text of "break" holds a backslash followed by n, two characters, so a lookup can be seen to
// expand it or leave it. "shadowed" stands here and in kFallbacks with different texts to show
// which wins, while "missing_name" must stay out of the table for its fallback to be reached.
const TextTable kTable = {
    {"plain", "Load source"},
    {"field", "Loaded {n} cues from {path}"},
    {"braces", "a {{literal}} brace"},
    {"break", "one\\ntwo"},
    {"unpartnered", "a { b"},
    {"shadowed", "from the table"},
    {"empty", ""},
};

struct LookupCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores only and
    // must be unique within its instantiation.
    const char* name;
    const LookupRules* rules;
    const char* key;
    Args values;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LookupCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

// The plain TEST named Lookup further down does not use this fixture. The parameterized cases run
// as Cases/Lookup, so the two suite names do not clash.
class Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, FindsExpandsAndFormatsByTheRules) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(lookup_text(kTable, c.key, c.values, *c.rules), c.text);
}

// One field without a value leaves the whole text unformatted: with n alone given, {n} is not
// filled either. Under OnlyWithValues a value the text never uses is enough to switch formatting
// on, as x does for the doubled braces. An empty text in the table counts as found, whereas a key
// found nowhere comes back as the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lookup,
    ::testing::Values(
        LookupCase{"plain", &kAlways, "plain", {}, "Load source"},
        LookupCase{"fields_filled",
                   &kAlways,
                   "field",
                   {{"n", 3}, {"path", "/a"}},
                   "Loaded 3 cues from /a"},
        LookupCase{"field_not_passed_unformatted",
                   &kAlways,
                   "field",
                   {{"n", 3}},
                   "Loaded {n} cues from {path}"},
        LookupCase{"braces_collapse_without_values", &kAlways, "braces", {}, "a {literal} brace"},
        LookupCase{
            "braces_stay_without_values", &kWithValuesOnly, "braces", {}, "a {{literal}} brace"},
        LookupCase{"braces_collapse_with_values",
                   &kWithValuesOnly,
                   "braces",
                   {{"x", 1}},
                   "a {literal} brace"},
        LookupCase{"fields_stay_without_values",
                   &kWithValuesOnly,
                   "field",
                   {},
                   "Loaded {n} cues from {path}"},
        LookupCase{"unpartnered_brace_unformatted", &kAlways, "unpartnered", {}, "a { b"},
        LookupCase{"break_kept", &kAlways, "break", {}, "one\\ntwo"},
        LookupCase{"break_expanded", &kWithValuesOnly, "break", {}, "one\ntwo"},
        LookupCase{"missing_key_shows_itself", &kAlways, "missing_name", {}, "missing_name"},
        LookupCase{
            "missing_key_takes_its_fallback", &kWithValuesOnly, "missing_name", {}, "<ohne Namen>"},
        LookupCase{"table_before_fallback", &kWithValuesOnly, "shadowed", {}, "from the table"},
        LookupCase{"missing_key_without_fallback", &kWithValuesOnly, "nowhere", {}, "nowhere"},
        LookupCase{"empty_text_is_a_text", &kWithValuesOnly, "empty", {}, ""},
        LookupCase{"numbers_ungrouped_without_a_separator",
                   &kAlways,
                   "field",
                   {{"n", 12345}, {"path", "/a"}},
                   "Loaded 12345 cues from /a"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A table with a thousands separator groups the digits of the numbers it is given, by either
// program's rules, and leaves texts alone, even those made of digits.
TEST(Lookup, GroupsTheNumbersByTheTablesSeparator) {
    // kTable is const and shared with the cases above, so the separator goes into a copy.
    TextTable table = kTable;
    table.emplace(kThousandsSeparatorKey, ".");
    for (const LookupRules* rules : {&kAlways, &kWithValuesOnly}) {
        // 1234567 is passed as a number and becomes 1.234.567; the path is passed as a string and
        // stays 12345.
        EXPECT_EQ(lookup_text(table, "field", {{"n", 1234567}, {"path", "12345"}}, *rules),
                  "Loaded 1.234.567 cues from 12345");
        // Four digits stay ungrouped: 1234 does not become 1.234.
        EXPECT_EQ(lookup_text(table, "field", {{"n", 1234}, {"path", "/a"}}, *rules),
                  "Loaded 1234 cues from /a");
    }
    // An empty separator acts like a missing one, so 12345 stays as it is.
    table[std::string(kThousandsSeparatorKey)] = "";
    EXPECT_EQ(lookup_text(table, "field", {{"n", 12345}, {"path", "/a"}}, kAlways),
              "Loaded 12345 cues from /a");
}

// The setting by each program's rules.
struct SettingCase {
    const char* name;
    std::string bytes;                   // the settings file; empty: none
    // In both expectations nullopt means that no setting was found, and an empty string that one
    // was found with nothing after its equals sign.
    std::optional<std::string> lenient;  // blockcaster: drop bad bytes, skip empty values, lower
    std::optional<std::string> strict;   // showsplicer: refuse bad bytes, first line, case kept
};

void PrintTo(const SettingCase& c, std::ostream* os) {
    *os << c.name;
}

// TempFolder supplies dir_ and is a fixture itself, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second ::testing::Test base.
class LanguageSetting : public testing::TempFolder,
                        public ::testing::WithParamInterface<SettingCase> {};

TEST_P(LanguageSetting, IsReadByTheRulesGiven) {
    const SettingCase& c = GetParam();
    const SettingsPlaces places{dir_.path(), {}};
    // Empty bytes write no file at all, so this table cannot express a file that exists but is
    // empty.
    if (!c.bytes.empty())
        orvtest::write_bytes(settings_path(places.program_dir), c.bytes);
    // The same file is read twice, so each case shows where the two sets of rules part: an empty
    // value followed by es gives es here and the empty string below.
    EXPECT_EQ(read_language_setting(places, {Utf8Errors::Drop, true, true}), c.lenient);
    EXPECT_EQ(read_language_setting(places, {Utf8Errors::Refuse, false, false}), c.strict);
}

// The cases at the limit count bytes. A line end and language=fr take 12, so after
// kSettingsReadLimit - 12 fill bytes they end exactly at the limit and are read, even without a
// closing line end. With language=fren the limit falls after fr, and the cut line must be dropped
// rather than read as fr. In the split character's case 12 + (limit - 13) bytes leave room for one
// of its two bytes, and the strict rules must not refuse the file for that.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageSetting,
    ::testing::Values(
        SettingCase{"no_file", "", std::nullopt, std::nullopt},
        SettingCase{"plain", "language=fr\n", "fr", "fr"},
        SettingCase{"spaces_and_case", "  Language =  EN \r\n", "en", "EN"},
        SettingCase{"empty_then_value", "language=\nlanguage=es\n", "es", ""},
        SettingCase{"first_of_two", "language=es\nlanguage=fr\n", "es", "es"},
        SettingCase{"comments_only", "# language=fr\n\n", std::nullopt, std::nullopt},
        SettingCase{"invalid_utf8", "language=f\xffr\n", "fr", std::nullopt},
        SettingCase{"byte_order_mark_is_part_of_the_key", "\xEF\xBB\xBFlanguage=fr\n", std::nullopt,
                    std::nullopt},
        // Only the first kSettingsReadLimit bytes are read, and of a file that goes
        // on beyond them the lines that end within them.
        SettingCase{"line_before_a_long_tail",
                    "language=FR\n" + std::string(4 * kSettingsReadLimit, '#'), "fr", "FR"},
        SettingCase{"line_beyond_the_limit",
                    std::string(kSettingsReadLimit, '#') + "\nlanguage=fr\n", std::nullopt,
                    std::nullopt},
        SettingCase{"line_cut_by_the_limit",
                    std::string(kSettingsReadLimit - 12, '#') + "\nlanguage=fren\n", std::nullopt,
                    std::nullopt},
        SettingCase{"file_of_exactly_the_limit",
                    std::string(kSettingsReadLimit - 12, '#') + "\nlanguage=fr", "fr", "fr"},
        SettingCase{"character_cut_by_the_limit_on_a_later_line",
                    "language=es\n" + std::string(kSettingsReadLimit - 13, '#') + "\xC3\xA9\n",
                    "es", "es"},
        SettingCase{"carriage_return_before_the_limit",
                    "language=de\r" + std::string(kSettingsReadLimit - 12, '#') + "\nlanguage=fr",
                    "de", "de"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A plain TEST gets no dir_ from the fixture of the same name, so it makes its own folder. The
// path exists but cannot be read as a file, which has to end in nullopt like a missing file.
TEST(LanguageSetting, AFolderAtTheFilesNameGivesNothing) {
    orvtest::TempDir dir;
    fs::create_directory(settings_path(dir.path()));
    EXPECT_EQ(read_language_setting({dir.path(), {}}, {}), std::nullopt);
}

}  // namespace
}  // namespace showdoc
