// The shipped language files of both programs, read through each program's own loader: every key
// in all four languages with the same replacement fields, each language's typography, and the same
// text for the same thing in both programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "blockcaster/core/lang.h"
#include "showdoc/files.h"
#include "showsplicer/core/lang.h"

namespace {

namespace fs = std::filesystem;

using Texts = std::map<std::string, std::string, std::less<>>;

// The four codes; showsplicer offers the same ones (its loader finds no file for any other).
constexpr const auto& kCodes = blockcaster::kLanguageCodes;

constexpr std::string_view kNoBreakSpace = "\u00A0";

// ---------------------------------------------------------------------------------------------
// The shipped files

struct Program {
    const char* name;
    std::string (*file)(std::string_view code);  // the file's path in the source tree, for messages
    Texts (*load)(std::string_view code);        // the texts as the program reads them
};

void PrintTo(const Program& p, std::ostream* os) {
    *os << p.name;
}

fs::path blockcaster_dir() {
    return showdoc::path_from_utf8(BLOCKCASTER_PROGRAM_DIR);
}

fs::path showsplicer_dir() {
    return showdoc::path_from_utf8(SHOWSPLICER_PROGRAM_DIR);
}

Texts blockcaster_texts(std::string_view code) {
    const blockcaster::Lang lang = blockcaster::load_lang(blockcaster_dir(), code);
    // The fallback table means the file could not be read: no texts to look at.
    if (lang.data == blockcaster::fallback_lang(code).data)
        return {};
    return lang.data;
}

Texts showsplicer_texts(std::string_view code) {
    for (const showsplicer::LangFile& file : showsplicer::lang_files(showsplicer_dir())) {
        if (file.code == code)
            return showsplicer::load_language_file(file.path);
    }
    return {};
}

const Program kPrograms[] = {
    {"blockcaster",
     [](std::string_view code) { return "blockcaster/lang/" + std::string(code) + ".json"; },
     blockcaster_texts},
    {"showsplicer",
     [](std::string_view code) { return "showsplicer/" + std::string(code) + ".cfg"; },
     showsplicer_texts},
};

// ---------------------------------------------------------------------------------------------
// Replacement fields

// The names of a text's replacement fields ("{name}"; "{{" and "}}" are literal braces), or
// nothing when a brace has no partner.
std::optional<std::set<std::string>> fields_of(std::string_view text) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool doubled = i + 1 < text.size() && text[i + 1] == text[i];
        if (text[i] == '{') {
            if (doubled) {
                ++i;
                continue;
            }
            const std::size_t end = text.find_first_of("{}", i + 1);
            if (end == std::string_view::npos || text[end] != '}')
                return std::nullopt;
            names.emplace(text.substr(i + 1, end - i - 1));
            i = end;
        } else if (text[i] == '}') {
            if (!doubled)
                return std::nullopt;
            ++i;
        }
    }
    return names;
}

struct FieldsCase {
    std::string_view text;
    std::optional<std::set<std::string>> fields;
};

TEST(FieldsOf, NamesTheFieldsAndTakesDoubledBracesAsText) {
    const FieldsCase cases[] = {
        {"plain", std::set<std::string>{}},
        {"{done} of {total}, {done}", std::set<std::string>{"done", "total"}},
        {"{{n}} and {n}", std::set<std::string>{"n"}},
        {"{{{n}}}", std::set<std::string>{"n"}},
        {"}} {{", std::set<std::string>{}},
        {"{n", std::nullopt},
        {"n}", std::nullopt},
        {"{a{b}", std::nullopt},
    };
    for (const FieldsCase& c : cases)
        EXPECT_EQ(fields_of(c.text), c.fields) << c.text;
}

class ShippedLanguages : public ::testing::TestWithParam<Program> {};

TEST_P(ShippedLanguages, EveryKeyInAllFourWithTheSameFields) {
    const Program& program = GetParam();
    const Texts german = program.load("de");
    ASSERT_FALSE(german.empty()) << program.file("de") << " was not read";
    for (const std::string_view code : kCodes) {
        SCOPED_TRACE(program.file(code));
        const Texts texts = program.load(code);
        ASSERT_FALSE(texts.empty()) << "the file was not read";
        for (const auto& [key, text] : texts) {
            const auto fields = fields_of(text);
            EXPECT_TRUE(fields.has_value()) << key << ": a brace has no partner: " << text;
            const auto reference = german.find(key);
            if (reference == german.end()) {
                ADD_FAILURE() << key << " is not in " << program.file("de");
                continue;
            }
            EXPECT_EQ(fields, fields_of(reference->second))
                << key << ": " << text << "\n  but in German: " << reference->second;
        }
        for (const auto& [key, text] : german)
            EXPECT_TRUE(texts.contains(key)) << key << " is missing";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ShippedLanguages, ::testing::ValuesIn(kPrograms),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------------------------
// Typography

// A character sequence that has no place in the texts of the named languages.
struct Banned {
    std::vector<std::string_view> codes;  // the languages it applies to
    std::string_view text;
    std::string_view instead;
};

const Banned kBanned[] = {
    {{"de", "en", "fr", "es"}, "'", "the apostrophe ’"},
    {{"de", "en", "fr", "es"}, "\"", "the language’s own quotation marks"},
    {{"de"}, "”", "„…“"},
    {{"de"}, "«", "„…“"},
    {{"de"}, "»", "„…“"},
    {{"en"}, "„", "“…”"},
    {{"en"}, "«", "“…”"},
    {{"fr"}, "“", "«\u00A0…\u00A0»"},
    {{"fr"}, "„", "«\u00A0…\u00A0»"},
    {{"es"}, "“", "«…»"},
    {{"es"}, "« ", "no space after «"},
    {{"es"}, " »", "no space before »"},
};

bool applies(const Banned& banned, std::string_view code) {
    return std::find(banned.codes.begin(), banned.codes.end(), code) != banned.codes.end();
}

std::size_t count(std::string_view text, std::string_view mark) {
    std::size_t n = 0;
    for (std::size_t i = text.find(mark); i != std::string_view::npos; i = text.find(mark, i + 1))
        ++n;
    return n;
}

// Where the language's typography asks for a mark that the text lacks: French puts a no-break
// space before : ; ? ! (a web address aside) and inside « »; Spanish opens questions and
// exclamations with ¿ and ¡; German quotes open with „ and close with “.
std::vector<std::string> missing_marks(std::string_view code, std::string_view text) {
    std::vector<std::string> missing;
    const auto after_no_break_space = [&](std::size_t i) {
        return text.substr(0, i).ends_with(kNoBreakSpace);
    };
    if (code == "fr") {
        for (std::size_t i = text.find_first_of(":;?!"); i != std::string_view::npos;
             i = text.find_first_of(":;?!", i + 1)) {
            if (!text.substr(i).starts_with("://") && !after_no_break_space(i))
                missing.push_back(std::string("no-break space before ") + text[i]);
        }
        for (std::size_t i = text.find("«"); i != std::string_view::npos;
             i = text.find("«", i + 1)) {
            if (!text.substr(i + std::string_view("«").size()).starts_with(kNoBreakSpace))
                missing.push_back("no-break space after «");
        }
        for (std::size_t i = text.find("»"); i != std::string_view::npos;
             i = text.find("»", i + 1)) {
            if (!after_no_break_space(i))
                missing.push_back("no-break space before »");
        }
    }
    if (code == "es") {
        if (count(text, "?") != count(text, "¿"))
            missing.push_back("¿ before each question");
        if (count(text, "!") != count(text, "¡"))
            missing.push_back("¡ before each exclamation");
    }
    if (code == "de" && count(text, "„") != count(text, "“"))
        missing.push_back("quotation marks in pairs „…“");
    return missing;
}

bool breaks_no_rule(std::string_view code, std::string_view text) {
    for (const Banned& banned : kBanned) {
        if (applies(banned, code) && text.find(banned.text) != std::string_view::npos)
            return false;
    }
    return missing_marks(code, text).empty();
}

// The rules themselves, on texts that break them and on texts that keep them.
struct TypographyCase {
    std::string_view code;
    std::string_view text;
    bool sound;
};

TEST(Typography, RulesTellSoundTextsFromFaultyOnes) {
    const TypographyCase cases[] = {
        {"fr", "Show source\u00A0: «\u00A0{name}\u00A0»", true},
        {"fr", "Show source : x", false},
        {"fr", "Show source: x", false},
        {"fr", "Copier\u00A0?", true},
        {"fr", "Copier ?", false},
        {"fr", "Copier\u00A0; puis\u00A0!", true},
        {"fr", "« show\u00A0»", false},
        {"fr", "«\u00A0show»", false},
        {"fr", "l'objet", false},
        {"fr", "l’objet", true},
        {"fr", "https://orvanto-showtools.example/docs/", true},
        {"en", "the target show's cue list", false},
        {"en", "the target show’s cue list", true},
        {"en", "field \"{key}\"", false},
        {"en", "field “{key}”", true},
        {"de", "Objekt „show“ fehlt.", true},
        {"de", "Objekt „show” fehlt.", false},
        {"de", "Objekt „show fehlt.", false},
        {"de", "Objekt \"show\" fehlt.", false},
        {"es", "¿Copiar?", true},
        {"es", "Copiar?", false},
        {"es", "objeto «show»", true},
        {"es", "objeto « show »", false},
    };
    for (const TypographyCase& c : cases)
        EXPECT_EQ(breaks_no_rule(c.code, c.text), c.sound) << c.code << ": " << c.text;
}

TEST(Typography, ShippedTextsFollowTheirLanguage) {
    for (const Program& program : kPrograms) {
        for (const std::string_view code : kCodes) {
            SCOPED_TRACE(program.file(code));
            const Texts texts = program.load(code);
            ASSERT_FALSE(texts.empty()) << "the file was not read";
            for (const auto& [key, text] : texts) {
                for (const Banned& banned : kBanned) {
                    if (applies(banned, code)) {
                        EXPECT_EQ(text.find(banned.text), std::string::npos)
                            << key << ": has " << banned.text << " where " << banned.instead
                            << " belongs: " << text;
                    }
                }
                for (const std::string& mark : missing_marks(code, text))
                    ADD_FAILURE() << key << ": " << mark << " is missing: " << text;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The same thing in both programs

struct SharedText {
    const char* blockcaster_key;
    const char* showsplicer_key;
};

const SharedText kSharedTexts[] = {
    {"help_link_label", "help_link_label"},
    {"select_all", "button_tick_all"},
    {"select_none", "button_untick_all"},
    {"log_frame", "frame_log_title"},
    {"error", "msg_error_source_load_title"},
    {"make_backup", "make_backup"},
    // The command line's words and messages.
    {"cli_usage", "cli_usage"},
    {"cli_options_placeholder", "cli_options_placeholder"},
    {"cli_arguments_title", "cli_arguments_title"},
    {"cli_options_title", "cli_options_title"},
    {"cli_source", "cli_source"},
    {"cli_source_help", "cli_source_help"},
    {"cli_lang_placeholder", "cli_lang_placeholder"},
    {"cli_lang_help", "cli_lang_help"},
    {"cli_help_help", "cli_help_help"},
    {"cli_version_help", "cli_version_help"},
    {"cli_unknown_option", "cli_unknown_option"},
    {"cli_missing_value", "cli_missing_value"},
    {"cli_unknown_language", "cli_unknown_language"},
    {"cli_too_many_paths", "cli_too_many_paths"},
    {"cli_see_help", "cli_see_help"},
};

TEST(BothPrograms, ShowTheSameTextForTheSameThing) {
    for (const std::string_view code : kCodes) {
        SCOPED_TRACE(code);
        const Texts blockcaster = blockcaster_texts(code);
        const Texts showsplicer = showsplicer_texts(code);
        for (const SharedText& shared : kSharedTexts) {
            const auto left = blockcaster.find(shared.blockcaster_key);
            const auto right = showsplicer.find(shared.showsplicer_key);
            ASSERT_NE(left, blockcaster.end()) << shared.blockcaster_key;
            ASSERT_NE(right, showsplicer.end()) << shared.showsplicer_key;
            EXPECT_EQ(left->second, right->second)
                << shared.blockcaster_key << " / " << shared.showsplicer_key;
        }
    }
}

// Both footers name their program and its version in the same words ("Orvanto Show Tools").
TEST(BothPrograms, SignTheFooterInTheSameWords) {
    const auto filled = [](std::string text) {
        for (std::size_t at = text.find("{version}"); at != std::string::npos;
             at = text.find("{version}", at)) {
            text.replace(at, std::string_view("{version}").size(), ORV_VERSION);
        }
        return text;
    };
    for (const std::string_view code : kCodes) {
        SCOPED_TRACE(code);
        const Texts blockcaster = blockcaster_texts(code);
        const Texts showsplicer = showsplicer_texts(code);
        const auto left = blockcaster.find("footer_author_duration");
        const auto right = showsplicer.find("footer_credit");
        ASSERT_NE(left, blockcaster.end());
        ASSERT_NE(right, showsplicer.end());
        EXPECT_NE(right->second.find("{version}"), std::string::npos) << right->second;
        std::string expected = filled(left->second);
        ASSERT_TRUE(expected.starts_with("blockcaster ")) << expected;
        expected.replace(0, std::string_view("blockcaster").size(), "showsplicer");
        EXPECT_EQ(filled(right->second), expected);
        EXPECT_NE(expected.find("Orvanto Show Tools"), std::string::npos);
    }
}

}  // namespace
