/*
 * Tests how the interface language is chosen, stored and turned into displayed text. Most tests
 * write raw bytes into a temporary program folder, call one function and compare the result, so
 * broken files and odd line ends can be set up byte for byte. The settings tests cover reading and
 * writing the language code, the `Lang::t` tests cover lookup and field formatting, and the
 * `load_lang` tests cover which file is picked and when the fixed fallback table is used. The last
 * group loads the real language files and checks them against the program's own key list and
 * against each other.
 */
#include "blockcaster/core/lang.h"

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blockcaster/core/text_keys.h"
#include "orv_version.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/text.h"
#include "test_support.h"

namespace blockcaster {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// ---------------------------------------------------------------------------------------------
// Settings file

struct ConfigCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // made of letters, digits or underscores.
    const char* name;
    std::string bytes;
    std::string expected;
};

// GoogleTest finds this overload through the namespace of its argument and uses it to print the
// parameter. Without it, a failure would show a dump of the struct, including bytes that are not
// valid text.
void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadConfigLang : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ReadConfigLang, GivesTheCodeOfTheFirstUsableLine) {
    const ConfigCase& c = GetParam();
    TempDir dir;
    // The path comes from `config_path`, the same function the file name test checks, so these
    // cases depend only on the contents of the file.
    write_bytes(config_path(dir.path()), c.bytes);
    EXPECT_EQ(read_config_lang({dir.path(), {}}), c.expected);
}

// A line counts when its trimmed, lower-cased key is `language` and its value is not empty; the
// first such line wins and "de" stands in when there is none. Undecodable bytes vanish before the
// comparison, so `f\xFFr` reads as "fr". A byte order mark is valid text and stays, so the first
// key no longer matches. A lone carriage return must end a line, or the comment in `#
// settings\rlanguage=es` would swallow the setting. The literal after `\x80\xBF` is split because
// the `e` of "en" would otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadConfigLang,
    ::testing::Values(ConfigCase{"MixedCaseKeySpacesUpperValue", "  LaNgUaGe  =  EN  \n", "en"},
                      ConfigCase{"EmptyValueThenFr", "language=\nlanguage = fr\n", "fr"},
                      ConfigCase{"FirstNonEmptyWins", "language=es\nlanguage=fr\n", "es"},
                      ConfigCase{"OnlyComments", "# language=en\n   # language=fr\n", "de"},
                      ConfigCase{"CommentedLineSkipped", "  #language=en\nlanguage=es\n", "es"},
                      ConfigCase{"ByteOrderMarkIsPartOfTheFirstKey", "\xEF\xBB\xBFlanguage=en\n",
                                 "de"},
                      ConfigCase{"ByteOrderMarkLineSkippedNextUsed",
                                 "\xEF\xBB\xBFlanguage=en\nlanguage=fr\n", "fr"},
                      ConfigCase{"UndecodableByteDropped", "language=f\xFFr\n", "fr"},
                      ConfigCase{"TruncatedSequenceDropped", "language=e\xC3s\n", "es"},
                      ConfigCase{"StrayContinuationBytesDropped",
                                 "language=\x80\xBF"
                                 "en\n",
                                 "en"},
                      ConfigCase{"UndecodableKeyByteDropped", "lang\xFEuage=es\n", "es"},
                      ConfigCase{"ValidMultiByteKept", "language=fr\xC3\xA9\n", "fr\xC3\xA9"},
                      ConfigCase{"CarriageReturnLineEnds", "# settings\rlanguage=es\r", "es"},
                      ConfigCase{"CrLfLineEnds", "\r\n# x\r\nlanguage = en\r\n", "en"},
                      ConfigCase{"NoFinalLineEnd", "language=en", "en"},
                      ConfigCase{"LineWithoutEqualsSkipped", "language en\nlanguage=fr\n", "fr"},
                      ConfigCase{"OtherKeysSkipped", "lang=en\nlanguages=fr\nlanguage=es\n", "es"},
                      ConfigCase{"SplitAtFirstEquals", "language=a=b\n", "a=b"},
                      ConfigCase{"TabsAndBlankLines", "\n   \n\tlanguage\t=\tFR\t\n", "fr"},
                      ConfigCase{"UnknownCodeKept", "language=nl\n", "nl"},
                      ConfigCase{"EmptyFile", "", "de"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(ReadConfigLangFallback, MissingFileGivesTheDefault) {
    TempDir dir;
    EXPECT_EQ(read_config_lang({dir.path(), {}}), "de");
    // The second argument replaces the built-in "de" only as the result of last resort; it is what
    // the caller gets when no file supplies a code.
    EXPECT_EQ(read_config_lang({dir.path(), {}}, "en"), "en");
}

TEST(ReadConfigLangFallback, NoUsableLineGivesTheGivenDefault) {
    TempDir dir;
    write_bytes(config_path(dir.path()), "# nothing here\n");
    EXPECT_EQ(read_config_lang({dir.path(), {}}, "fr"), "fr");
}

TEST(ReadConfigLangFallback, UnreadableFileGivesTheDefault) {
    TempDir dir;
    // A folder in place of the file makes the path exist while its contents cannot be read as a
    // file, which is a different failure from a missing file. It must also end in the default, not
    // in an exception.
    fs::create_directory(config_path(dir.path()));
    EXPECT_EQ(read_config_lang({dir.path(), {}}), "de");
}

TEST(ConfigPath, IsConfigCfgInTheProgramFolder) {
    // The umlaut checks that a folder name outside ASCII survives when the file name is appended.
    const fs::path dir = showdoc::path_from_utf8("/opt/Bühne");
    EXPECT_EQ(config_path(dir), dir / "config.cfg");
}

TEST(WriteConfigLang, WritesExactlyOneLineWithThePlatformLineEnd) {
    TempDir dir;
    // Padding and capitals are removed before writing: "  EN " is stored as "en". The comparison
    // below is on raw bytes, so the line end itself is checked too.
    write_config_lang({dir.path(), {}}, "  EN ");
#ifdef _WIN32
    EXPECT_EQ(read_bytes(config_path(dir.path())), "language=en\r\n");
#else
    EXPECT_EQ(read_bytes(config_path(dir.path())), "language=en\n");
#endif
}

// Writing replaces the whole file and does not edit it in place: the comment, the unrelated `foo`
// entry and both old language lines are gone afterwards. Anything else kept in this file would be
// lost on a language change.
TEST(WriteConfigLang, ReplacesEveryOtherLine) {
    TempDir dir;
    write_bytes(config_path(dir.path()), "# mine\nfoo=bar\nlanguage=fr\nlanguage=en\n");
    write_config_lang({dir.path(), {}}, "es");
    EXPECT_EQ(read_bytes(config_path(dir.path())),
              std::string("language=es") + std::string(showdoc::platform_line_end()));
    EXPECT_EQ(read_config_lang({dir.path(), {}}), "es");
}

TEST(WriteConfigLang, FailureIsIgnored) {
    TempDir dir;
    const fs::path missing = dir / "no such folder";
    write_config_lang({missing, {}}, "en");  // must neither throw nor create anything
    EXPECT_FALSE(fs::exists(missing));
}

// ---------------------------------------------------------------------------------------------
// Lang::t

struct TCase {
    const char* name;
    std::string text;
    Args args;
    std::string expected;
};

void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.name;
}

class LangT : public ::testing::TestWithParam<TCase> {};

// The text is put straight into the table under one key, so no file is involved. When formatting
// fails, the expected result is the stored text exactly as it stands, so a bad translation still
// shows something readable.
TEST_P(LangT, FormatsOrReturnsTheTextUnformatted) {
    const TCase& c = GetParam();
    Lang lang;
    lang.data["k"] = c.text;
    EXPECT_EQ(lang.t("k", c.args), c.expected);
}

// Formatting is all or nothing: `{n} of {total}` with only `n` given stays untouched and does not
// become "1 of {total}". Doubled braces stand for one literal brace, so `{{{n}}}` with 5 is read
// as `{{`, `{n}`, `}}` and gives "{5}". Substituted values are not scanned again, which is why an
// error message containing `{x}` comes through intact. Braces collapse even when no values are
// passed, so a literal brace in a text must always be doubled.
INSTANTIATE_TEST_SUITE_P(
    Texts, LangT,
    ::testing::Values(
        TCase{"Plain", "Quelle laden", {}, "Quelle laden"},
        TCase{"NamedFields",
              "{n} Cues in {path}",
              {Arg("n", 3), Arg("path", "/shows/a.json")},
              "3 Cues in /shows/a.json"},
        TCase{"FieldUsedTwice", "{g}/{g}", {Arg("g", 4)}, "4/4"},
        TCase{"UnusedValuesIgnored", "Fertig", {Arg("n", 1)}, "Fertig"},
        TCase{
            "MissingValueGivesUnformattedText", "{n} of {total}", {Arg("n", 1)}, "{n} of {total}"},
        TCase{"DoubledBracesWithoutValuesCollapse", "{{x}} and }}", {}, "{x} and }"},
        TCase{"DoubledBracesAroundAField", "{{{n}}}", {Arg("n", 5)}, "{5}"},
        TCase{"UnpairedOpeningBrace", "{n", {Arg("n", 1)}, "{n"},
        TCase{"UnpairedClosingBrace", "a } b", {}, "a } b"},
        TCase{"FormatSpecificationNotSupported", "{n:03}", {Arg("n", 7)}, "{n:03}"},
        TCase{"EmptyField", "x {} y", {}, "x {} y"},
        TCase{"ValueTextNotFormattedAgain", "{err}", {Arg("err", "bad {x}")}, "bad {x}"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(ChosenLanguage, TrimmedAndLowerCasedGermanWhenEmpty) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "en"}, {" FR ", "fr"}, {"Es", "es"}, {"", "de"}, {"  ", "de"}, {"nl", "nl"}};
    // The quotes in the failure message make the empty and the blank input distinguishable.
    for (const auto& [text, code] : cases)
        EXPECT_EQ(chosen_language(text), code) << '"' << text << '"';
}

TEST(LangT, MissingKeyGivesTheKey) {
    const Lang lang = fallback_lang("de");
    EXPECT_EQ(lang.t("load_source_btn"), "load_source_btn");
    // Passing values does not change the result for a missing key: there is no text to format, so
    // the key itself comes back.
    EXPECT_EQ(lang.t("log_error_file", {Arg("file", "a.json"), Arg("err", "x")}), "log_error_file");
}

// ---------------------------------------------------------------------------------------------
// load_lang

const std::map<std::string, std::string, std::less<>> kFallback = {
    {"app_title", "Orvanto Group Propagation Tool"}, {"language", "Language:"}};

// GoogleTest builds a new fixture object for each test, so every test has its own `dir` and files
// put by one are not seen by another.
class LoadLang : public ::testing::Test {
  protected:
    // Creates the `lang` folder on demand; a test that never calls this runs without one, which is
    // itself one of the cases covered.
    void put(std::string_view name, std::string_view bytes) {
        fs::create_directories(dir.path() / "lang");
        write_bytes(dir.path() / "lang" / showdoc::path_from_utf8(name), bytes);
    }
    TempDir dir;
};

// Both files are usable here, so only the order of preference decides the result.
TEST_F(LoadLang, PrefersTheJsonFile) {
    put("xx.json", R"({"app_title": "from json"})");
    put("xx.cfg", R"({"app_title": "from cfg"})");
    const Lang lang = load_lang(dir.path(), "xx");
    EXPECT_EQ(lang.code, "xx");
    EXPECT_EQ(lang.t("app_title"), "from json");
}

TEST_F(LoadLang, UsesTheCfgFileWhenNoJsonFileExists) {
    // The .cfg file holds a JSON object just like the .json one; only the extension differs.
    put("xx.cfg", R"({"app_title": "from cfg", "language": "Sprache:"})");
    const Lang lang = load_lang(dir.path(), "xx");
    EXPECT_EQ(lang.code, "xx");
    EXPECT_EQ(lang.t("app_title"), "from cfg");
    EXPECT_EQ(lang.t("language"), "Sprache:");
}

TEST_F(LoadLang, DefaultCodeIsGerman) {
    put("de.json", R"({"app_title": "Deutsch"})");
    const Lang lang = load_lang(dir.path());
    EXPECT_EQ(lang.code, "de");
    EXPECT_EQ(lang.t("app_title"), "Deutsch");
}

TEST_F(LoadLang, KeepsOnlyTextValues) {
    put("xx.json", R"({"a": "text", "b": 1, "c": null, "d": ["x"], "e": {"f": "g"}, "h": true})");
    const Lang lang = load_lang(dir.path(), "xx");
    // The map type must be spelled with `std::less<>` to match `Lang::data`. The extra parentheses
    // are needed because the preprocessor would otherwise split the macro argument at the commas
    // inside the braces and angle brackets.
    EXPECT_EQ(lang.data, (std::map<std::string, std::string, std::less<>>{{"a", "text"}}));
    // A dropped entry behaves like a missing key, so the number 1 is not shown as text.
    EXPECT_EQ(lang.t("b"), "b");
}

TEST_F(LoadLang, KeepsNonAsciiTexts) {
    put("fr.json", "{\"apply_btn\": \"Appliquer aux fichiers coch\xC3\xA9s\"}");
    EXPECT_EQ(load_lang(dir.path(), "fr").t("apply_btn"), "Appliquer aux fichiers coch\xC3\xA9s");
}

struct BrokenCase {
    const char* name;
    const char* file;
    std::string bytes;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

// `LoadLang` already derives from `::testing::Test`, so only the parameter interface is added.
// Using `TestWithParam` here would bring in a second `Test` base and make the class ambiguous.
class LoadLangFallback : public LoadLang, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(LoadLangFallback, GivesTheFallbackTableWithTheRequestedCode) {
    const BrokenCase& c = GetParam();
    put(c.file, c.bytes);
    // A usable .cfg beside a broken .json is never tried.
    if (std::string_view(c.file).ends_with(".json"))
        put("xx.cfg", R"({"app_title": "from cfg"})");
    const Lang lang = load_lang(dir.path(), "xx");
    // The requested code is kept even though its file was rejected, so `code` alone does not tell
    // whether a table was loaded.
    EXPECT_EQ(lang.code, "xx");
    EXPECT_EQ(lang.data, kFallback);
}

// Each file is rejected as a whole; no entry is rescued from it. The top level must be an object,
// and a byte order mark or one invalid UTF-8 byte is enough to fail. The `app_title=x` case shows
// that key=value lines are not accepted in a .cfg file, and an empty file is not valid JSON
// either.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadLangFallback,
    ::testing::Values(BrokenCase{"BrokenJson", "xx.json", R"({"app_title": "x",)"},
                      BrokenCase{"TopLevelArray", "xx.json", R"(["app_title", "x"])"},
                      BrokenCase{"TopLevelText", "xx.json", R"("app_title")"},
                      BrokenCase{"ByteOrderMark", "xx.json", "\xEF\xBB\xBF{\"app_title\": \"x\"}"},
                      BrokenCase{"InvalidUtf8", "xx.json", "{\"app_title\": \"\xFF\"}"},
                      BrokenCase{"BrokenCfg", "xx.cfg", "app_title=x\n"},
                      BrokenCase{"EmptyCfg", "xx.cfg", ""}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(LoadLang, UnknownCodeWithoutFileGivesTheFallbackWithThatCode) {
    const Lang lang = load_lang(dir.path(), "nl");
    EXPECT_EQ(lang.code, "nl");
    EXPECT_EQ(lang.data, kFallback);
    EXPECT_EQ(lang.t("app_title"), "Orvanto Group Propagation Tool");
    EXPECT_EQ(lang.t("language"), "Language:");
    EXPECT_EQ(lang.t("load_source_btn"), "load_source_btn");
}

TEST_F(LoadLang, JsonPathThatIsAFolderGivesTheFallback) {
    // A folder named `xx.json` still claims the .json slot, so the usable .cfg file beside it is
    // not consulted and the fallback table results.
    fs::create_directories(dir.path() / "lang" / "xx.json");
    put("xx.cfg", R"({"app_title": "from cfg"})");
    EXPECT_EQ(load_lang(dir.path(), "xx").data, kFallback);
}

TEST_F(LoadLang, MissingProgramFolderGivesTheFallback) {
    EXPECT_EQ(load_lang(dir / "gone", "de").data, kFallback);
}

TEST(FallbackLang, HoldsTheTwoFixedTexts) {
    const Lang lang = fallback_lang("es");
    EXPECT_EQ(lang.code, "es");
    EXPECT_EQ(lang.data, kFallback);
}

// ---------------------------------------------------------------------------------------------
// The shipped language files

// Every key the window looks up, with the names of the values it passes: the program's own list.
const std::map<std::string, std::vector<std::string>> kRequiredKeys =
    showdoc::key_fields({kTextKeys, showdoc::kCommandLineKeys, showdoc::kFailureKeys});

// `load_lang` appends `lang` itself, so it needs the folder above the configured one. The
// configured path must not end in a separator, because `parent_path` would then strip only that
// separator.
fs::path shipped_program_dir() {
    return showdoc::path_from_utf8(BLOCKCASTER_LANG_DIR).parent_path();
}

class ShippedLanguage : public ::testing::TestWithParam<std::string_view> {};

TEST_P(ShippedLanguage, HoldsEveryKeyAndEachFormatsWithExactlyItsValues) {
    const Lang lang = load_lang(shipped_program_dir(), GetParam());
    // `load_lang` reports no error, so a table equal to the fallback is the sign of a failed load.
    // Stopping here avoids a misleading complaint about a missing key.
    ASSERT_NE(lang.data, kFallback) << "the file was not read";
    for (const auto& [key, names] : kRequiredKeys) {
        SCOPED_TRACE(key);
        const auto it = lang.data.find(key);
        ASSERT_NE(it, lang.data.end());
        EXPECT_FALSE(showdoc::trim(it->second).empty());
        Args args;
        // Each value is its own name in angle brackets, so a text such as "{n} Cues" must become
        // "<n> Cues". This shows which value landed in the text, and a translation that leaves one
        // out is caught below.
        for (const std::string& name : names)
            args.emplace_back(name, "<" + name + ">");
        // `format_named` is called directly because `Lang::t` would hide a failure by returning
        // the unformatted text. The empty result makes a misspelt field or an unpaired brace
        // visible.
        const std::optional<std::string> formatted = showdoc::format_named(it->second, args);
        ASSERT_TRUE(formatted.has_value()) << it->second;
        // Every value is shown, and no text is left with a field or a stray brace.
        for (const std::string& name : names)
            EXPECT_NE(formatted->find("<" + name + ">"), std::string::npos) << name;
        EXPECT_EQ(lang.t(key, args), *formatted);
    }
}

// Together with the test above, this makes the key set of each file exactly the required one. A
// key removed from the program must therefore also be removed from every language file.
TEST_P(ShippedLanguage, HasNoKeyBeyondTheRequiredOnes) {
    const Lang lang = load_lang(shipped_program_dir(), GetParam());
    for (const auto& [key, text] : lang.data)
        EXPECT_TRUE(kRequiredKeys.contains(key)) << key;
}

TEST_P(ShippedLanguage, FooterNamesTheProgramAndItsVersion) {
    // The version comes from the build header and is passed in as a value, so the check keeps
    // holding when the version changes. The program name and one space must stand directly before
    // it in every language.
    const Lang lang = load_lang(shipped_program_dir(), GetParam());
    EXPECT_NE(lang.t("footer_author_duration", {{"version", ORV_VERSION}})
                  .find(std::string("blockcaster ") + ORV_VERSION),
              std::string::npos);
}

// The help link opens the guide installed beside the program, in the same language.
TEST_P(ShippedLanguage, HelpAddressIsTheGuideOfItsLanguage) {
    const Lang lang = load_lang(shipped_program_dir(), GetParam());
    // For "fr" the expected address is "guide/fr.html". `append` is used because the parameter is
    // a `string_view`, which `+` does not join to a string.
    EXPECT_EQ(lang.t("help_link_url"), std::string("guide/").append(GetParam()).append(".html"));
}

// The language code itself becomes the test name suffix, so a new entry in `kLanguageCodes` is
// tested without further changes here, as long as it holds only characters allowed in test names.
INSTANTIATE_TEST_SUITE_P(Codes, ShippedLanguage, ::testing::ValuesIn(kLanguageCodes),
                         [](const auto& tc) { return std::string(tc.param); });

TEST(ShippedLanguages, AllHoldTheSameKeys) {
    const Lang de = load_lang(shipped_program_dir(), "de");
    std::set<std::string> de_keys;
    for (const auto& [key, text] : de.data)
        de_keys.insert(key);
    for (const std::string_view code : kLanguageCodes) {
        const Lang lang = load_lang(shipped_program_dir(), code);
        std::set<std::string> keys;
        for (const auto& [key, text] : lang.data)
            keys.insert(key);
        // Comparing whole sets catches a key missing on either side, and the failure output lists
        // both sets.
        EXPECT_EQ(keys, de_keys) << code;
    }
}

TEST(ShippedLanguages, TextsDifferBetweenLanguages) {
    // Guards against a file copied over without translation.
    const Lang de = load_lang(shipped_program_dir(), "de");
    for (const std::string_view code : {"en", "fr", "es"}) {
        const Lang lang = load_lang(shipped_program_dir(), code);
        // A key missing from both tables would come back as the same key twice and fail here as
        // well.
        EXPECT_NE(lang.t("load_source_btn"), de.t("load_source_btn")) << code;
        EXPECT_NE(lang.t("confirm_text"), de.t("confirm_text")) << code;
    }
}

}  // namespace
}  // namespace blockcaster
