// The shipped language files of both programs, read through each program's own loader: every key
// in all four languages with the same replacement fields, each language's typography, and the same
// text for the same thing in both programs; and the running text of the four guides, held to the
// same typography.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blockcaster/core/lang.h"
#include "blockcaster/core/run_text.h"
#include "orv_version.h"
#include "showdoc/failure_text.h"
#include "showdoc/files.h"
#include "showdoc/text_keys.h"
#include "showsplicer/core/lang.h"
#include "showsplicer/core/save_text.h"

namespace {

namespace fs = std::filesystem;

using Texts = std::map<std::string, std::string, std::less<>>;

// The four codes; showsplicer offers the same ones (its loader finds no file for any other).
constexpr const auto& kCodes = blockcaster::kLanguageCodes;

// French puts one of these before : ; ? ! and inside « »: the shipped texts use the no-break
// space; the narrow one is as good.
constexpr std::string_view kNoBreakSpace = "\u00A0";
// In UTF-8 this character takes three bytes and the plain no-break space two, so code that steps
// over either has to use the constant's size() and can't skip a single byte.
constexpr std::string_view kNarrowNoBreakSpace = "\u202F";

// ---------------------------------------------------------------------------------------------
// The shipped files

struct Program {
    // Also becomes the suffix of the parameterised test's name, where GoogleTest accepts letters,
    // digits and underscores; a name with a space or hyphen would be refused when the tests are
    // registered.
    const char* name;
    std::string (*file)(std::string_view code);  // the file's path in the source tree, for messages
    // An empty map means that nothing could be read. The tests assert on that before they go
    // through the texts, since a loop over an empty map would pass without checking anything.
    Texts (*load)(std::string_view code);        // the texts as the program reads them
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter, so it must stay
// in the namespace of Program. Without it the parameter would be shown as raw bytes.
void PrintTo(const Program& p, std::ostream* os) {
    *os << p.name;
}

fs::path blockcaster_dir() {
    return showdoc::path_from_utf8(BLOCKCASTER_PROGRAM_DIR);
}

fs::path showsplicer_lang_dir() {
    return showdoc::path_from_utf8(SHOWSPLICER_LANG_DIR);
}

// Turns the loader's silent fallback into an empty map. The tests would otherwise judge the
// built-in table and pass although the shipped file was unreadable.
Texts blockcaster_texts(std::string_view code) {
    const blockcaster::Lang lang = blockcaster::load_lang(blockcaster_dir(), code);
    // The fallback table means the file could not be read: no texts to look at.
    if (lang.data == blockcaster::fallback_lang(code).data)
        return {};
    return lang.data;
}

// Goes through the files that showsplicer itself lists and reads the one whose code matches, so a
// file that the program wouldn't offer is not found here either. An unknown code gives an empty
// map, the same sign of failure as in blockcaster_texts.
Texts showsplicer_texts(std::string_view code) {
    for (const showsplicer::LangFile& file : showsplicer::lang_files(showsplicer_lang_dir())) {
        if (file.code == code)
            return showsplicer::load_language_file(file.path);
    }
    return {};
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// Program. A program added here is taken up by the parameterised tests and by
// expect_shipped_texts_keep; the BothPrograms tests name their two loaders directly.
const Program kPrograms[] = {
    {"blockcaster",
     [](std::string_view code) { return "blockcaster/lang/" + std::string(code) + ".json"; },
     blockcaster_texts},
    {"showsplicer",
     [](std::string_view code) { return "showsplicer/lang/" + std::string(code) + ".cfg"; },
     showsplicer_texts},
};

// ---------------------------------------------------------------------------------------------
// Replacement fields

// The names of a text's replacement fields ("{name}"; "{{" and "}}" are literal braces), or
// nothing when a brace has no partner.
std::optional<std::set<std::string>> fields_of(std::string_view text) {
    // A set, so two translations may name the fields in another order or a different number of
    // times and still compare equal.
    std::set<std::string> names;
    // Reads from left to right, and a brace is judged together with the one after it. In "{{{n}}}"
    // the first two are a literal brace, then "{n}" gives the name n, and the last two are a
    // literal brace again. The inner steps move i to the last character they used up, and the
    // loop's ++i then goes past it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool doubled = i + 1 < text.size() && text[i + 1] == text[i];
        if (text[i] == '{') {
            if (doubled) {
                ++i;
                continue;
            }
            // Looks for either brace, not just the closing one, so that an opening brace inside a
            // field is noticed: in "{a{b}" the search from the first brace stops at the second,
            // and the text is refused instead of giving a field "a{b".
            const std::size_t end = text.find_first_of("{}", i + 1);
            if (end == std::string_view::npos || text[end] != '}')
                return std::nullopt;
            // The name is what stands between the braces, taken as it is; "{}" would give an empty
            // name.
            names.emplace(text.substr(i + 1, end - i - 1));
            i = end;
        } else if (text[i] == '}') {
            // Closing braces that belong to a field were skipped with it, so one met here must be
            // half of a literal "}}". In "n}" it stands alone, and the whole text is refused.
            if (!doubled)
                return std::nullopt;
            ++i;
        }
    }
    return names;
}

// A case that expects nullopt is a text with an unpaired brace; an empty set is a sound text
// without fields. The two must stay apart, as fields_of keeps them apart.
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

// German is the reference. Keys that German lacks are found while going through a language's own
// texts, and keys which that language lacks in the second loop over the German ones, so a
// difference shows up in whichever file it lies. German is compared with itself too, which still
// checks its braces.
TEST_P(ShippedLanguages, EveryKeyInAllFourWithTheSameFields) {
    const Program& program = GetParam();
    const Texts german = program.load("de");
    // Ends the test at once: with an empty reference the loop below would report each key of the
    // other languages as unknown to German and bury the real cause.
    ASSERT_FALSE(german.empty()) << program.file("de") << " was not read";
    for (const std::string_view code : kCodes) {
        SCOPED_TRACE(program.file(code));
        const Texts texts = program.load(code);
        ASSERT_FALSE(texts.empty()) << "the file was not read";
        for (const auto& [key, text] : texts) {
            const auto fields = fields_of(text);
            // Needed beside the comparison below: two texts that both have an unpaired brace give
            // nullopt twice, and those compare equal.
            EXPECT_TRUE(fields.has_value()) << key << ": a brace has no partner: " << text;
            const auto reference = german.find(key);
            // Without this step the comparison below would dereference end(). The failure is
            // recorded and the loop goes on, so one run lists all the keys concerned.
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

// The last argument names the instances after the program, so that a failing test reads
// ".../blockcaster" and not ".../0". The names must differ from one another.
INSTANTIATE_TEST_SUITE_P(Programs, ShippedLanguages, ::testing::ValuesIn(kPrograms),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------------------------
// Typography

// A character sequence that has no place in the texts of the named languages.
struct Banned {
    // A list for each row, because a mark wrong in one language can be right in another: „ opens a
    // quotation in German but is banned in English and French.
    std::vector<std::string_view> codes;  // the languages it applies to
    std::string_view text;
    std::string_view instead;
};

// Found by plain byte search, which can't match in the middle of another character, as UTF-8
// sequences never start inside one another. The Spanish rows include the ordinary space in the
// banned sequence, so « and » themselves remain allowed there. Curly marks that a language uses
// for inner quotations are not listed; quotation_faults judges them by their position.
const Banned kBanned[] = {
    {{"de", "en", "fr", "es"}, "'", "the apostrophe ’"},
    {{"de", "en", "fr", "es"}, "\"", "the language’s own quotation marks"},
    {{"de", "en", "fr", "es"}, "...", "the ellipsis …"},
    {{"de"}, "”", "„…“"},
    {{"de"}, "«", "„…“"},
    {{"de"}, "»", "„…“"},
    {{"en"}, "„", "“…”"},
    {{"en"}, "«", "“…”"},
    {{"fr"}, "„", "«\u00A0…\u00A0»"},
    {{"es"}, "« ", "no space after «"},
    {{"es"}, " »", "no space before »"},
};

bool applies(const Banned& banned, std::string_view code) {
    return std::find(banned.codes.begin(), banned.codes.end(), code) != banned.codes.end();
}

// Counts occurrences by searching on from one byte after the last find. The mark must not be
// empty, because an empty one is found at each position.
std::size_t count(std::string_view text, std::string_view mark) {
    std::size_t n = 0;
    for (std::size_t i = text.find(mark); i != std::string_view::npos; i = text.find(mark, i + 1))
        ++n;
    return n;
}

// The index is the byte offset of a mark. When the mark is the first thing in the text, nothing
// stands before it and the answer is false, so a French text that begins with a colon counts as
// lacking its space.
bool after_french_space(std::string_view text, std::size_t i) {
    const std::string_view before = text.substr(0, i);
    return before.ends_with(kNoBreakSpace) || before.ends_with(kNarrowNoBreakSpace);
}

bool starts_with_french_space(std::string_view text) {
    return text.starts_with(kNoBreakSpace) || text.starts_with(kNarrowNoBreakSpace);
}

// A language's quotation marks, and the marks of a quotation inside a quotation (none for English,
// whose closing ’ is also the apostrophe).
struct QuotationMarks {
    // Must equal one of the language codes exactly: quotation_faults and is_quotation look the row
    // up by it.
    std::string_view code;
    std::string_view open;
    std::string_view close;
    std::string_view inner_open;
    std::string_view inner_close;
};

// One row for a language. The character “ closes in German, opens in English and opens the inner
// quotation in French and Spanish, so a mark has no meaning here without its code. The empty inner
// marks for English make any nested quotation a fault in that language.
const QuotationMarks kQuotationMarks[] = {
    {"de", "„", "“", "‚", "‘"},
    {"en", "“", "”", "", ""},
    {"fr", "«", "»", "“", "”"},
    {"es", "«", "»", "“", "”"},
};

// Quotation marks out of place: each quotation closed, and one inside another in the inner marks.
std::vector<std::string> quotation_faults(std::string_view code, std::string_view text) {
    const auto marks = std::find_if(std::begin(kQuotationMarks), std::end(kQuotationMarks),
                                    [code](const QuotationMarks& m) { return m.code == code; });
    // A code without a row has no quotation rules and so no faults; a new language needs a row
    // above before its quotations are checked at all.
    if (marks == std::end(kQuotationMarks))
        return {};
    // The two pairs as they appear in the messages, for instance „…“ and ‚…‘ for German.
    const std::string outer = std::string(marks->open) + "…" + std::string(marks->close);
    const std::string inner =
        std::string(marks->inner_open) + "…" + std::string(marks->inner_close);
    std::vector<std::string> faults;
    int depth = 0;  // 0 outside, 1 in a quotation, 2 in a quotation inside it
    // Walks byte by byte and changes depth at the marks. After a fault the walk goes on with the
    // depth unchanged, so one slip can give a second message: in «a «b» c» the inner « is
    // reported, the first » returns to depth 0, and the last » is then reported as having no
    // opening mark. Callers look at whether there are faults, not at how many.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i);
        // Tests for a mark at the current position and, when it is there, moves i to the mark's
        // last byte, so the loop goes on with the next character. Since it changes i, it must be
        // called once for a mark, in an else-if chain. An empty mark never matches; starts_with
        // would otherwise accept it everywhere, and English would see inner quotations at each
        // byte.
        const auto at = [&](std::string_view mark) {
            if (mark.empty() || !rest.starts_with(mark))
                return false;
            i += mark.size() - 1;
            return true;
        };
        if (at(marks->open)) {
            // An outer opening mark is right only at depth 0. The message suggests the inner marks
            // where the language has some in the table, and otherwise just names the nesting.
            if (depth > 0)
                faults.push_back(marks->inner_open.empty()
                                     ? "a quotation inside a quotation"
                                     : "a quotation inside a quotation in " + inner);
            else
                depth = 1;
        } else if (at(marks->close)) {
            // Closing is right only from depth 1. At depth 0 nothing was open; at depth 2 an inner
            // quotation such as “show in «l’objet “show est absent» is still open. The depth then
            // stays 2, so the missing close is reported at the end as well.
            if (depth == 1)
                depth = 0;
            else
                faults.push_back(
                    depth == 0
                        ? "a closing " + std::string(marks->close) + " without its opening mark"
                        : "an inner quotation not closed before " + std::string(marks->close));
        } else if (at(marks->inner_open)) {
            // An inner mark is right only directly inside an outer quotation. In French l’objet
            // “show” the depth is 0, so both the opening and the closing mark are reported.
            if (depth == 1)
                depth = 2;
            else
                faults.push_back(inner + " outside a quotation in " + outer);
        } else if (at(marks->inner_close)) {
            if (depth == 2)
                depth = 1;
            else
                faults.push_back("a closing " + std::string(marks->inner_close) +
                                 " without its opening mark");
        }
    }
    // Catches what no single mark can show: a text that ends while a quotation, outer or inner, is
    // still open.
    if (depth > 0)
        faults.push_back("a quotation that is not closed");
    return faults;
}

// Where the language's typography asks for a mark that the text lacks: French puts a no-break
// space before : ; ? ! (a web address aside) and inside « »; Spanish opens questions and
// exclamations with ¿ and ¡.
std::vector<std::string> missing_marks(std::string_view code, std::string_view text) {
    std::vector<std::string> missing;
    if (code == "fr") {
        for (std::size_t i = text.find_first_of(":;?!"); i != std::string_view::npos;
             i = text.find_first_of(":;?!", i + 1)) {
            if (!text.substr(i).starts_with("://") && !after_french_space(text, i))
                missing.push_back(std::string("no-break space before ") + text[i]);
        }
        for (std::size_t i = text.find("«"); i != std::string_view::npos;
             i = text.find("«", i + 1)) {
            // Looks just past the mark, which is two bytes long. When « is the last thing in the
            // text, the rest is empty and the space counts as missing.
            if (!starts_with_french_space(text.substr(i + std::string_view("«").size())))
                missing.push_back("no-break space after «");
        }
        for (std::size_t i = text.find("»"); i != std::string_view::npos;
             i = text.find("»", i + 1)) {
            // The mirror of the check after «. Both ends are checked separately, so «, ordinary
            // space, show, no-break space, » gives one message for the opening side and none for
            // the closing side.
            if (!after_french_space(text, i))
                missing.push_back("no-break space before »");
        }
    }
    // Compares numbers only, not positions: "Copiar?" has one ? and no ¿ and is reported, while
    // any text with as many of one as of the other passes.
    if (code == "es") {
        if (count(text, "?") != count(text, "¿"))
            missing.push_back("¿ before each question");
        if (count(text, "!") != count(text, "¡"))
            missing.push_back("¡ before each exclamation");
    }
    return missing;
}

// Every rule the text breaks, as messages.
std::vector<std::string> typography_faults(std::string_view code, std::string_view text) {
    std::vector<std::string> faults;
    for (const Banned& banned : kBanned) {
        // A banned sequence is reported once for a text, however often it occurs in it.
        if (applies(banned, code) && text.find(banned.text) != std::string_view::npos)
            faults.push_back("has " + std::string(banned.text) + " where " +
                             std::string(banned.instead) + " belongs");
    }
    // missing_marks returns just the name of what is lacking, so the message is completed here:
    // "no-break space before :" becomes "no-break space before : is missing".
    for (const std::string& mark : missing_marks(code, text))
        faults.push_back(mark + " is missing");
    for (std::string& fault : quotation_faults(code, text))
        faults.push_back(std::move(fault));
    return faults;
}

// The rules themselves, on texts that break them and on texts that keep them.
struct TypographyCase {
    // Also serves the tests of counts and of the guide's browse buttons; sound then means sound
    // under the rule under test, which need not be the typography rules.
    std::string_view code;
    std::string_view text;
    bool sound;
};

// Each case's text passes the rules (faults finds none) exactly when the case calls it sound.
using FaultFinder = std::function<std::vector<std::string>(std::string_view, std::string_view)>;
// The finder takes the code first and then the text. Both are string views, so swapped arguments
// would compile and go unnoticed by the compiler.
void expect_judged_as_written(std::span<const TypographyCase> cases, const FaultFinder& faults) {
    for (const TypographyCase& c : cases)
        EXPECT_EQ(faults(c.code, c.text).empty(), c.sound) << c.code << ": " << c.text;
}

TEST(Typography, RulesTellSoundTextsFromFaultyOnes) {
    // The faulty texts mostly differ from a sound one next to them in a single mark, so a rule
    // that stops working shows up as one named row. The cases only say whether there is a fault,
    // not which: „show” in German breaks the ban on ” and also leaves its quotation open.
    const TypographyCase cases[] = {
        {"fr", "Show source\u00A0: «\u00A0{name}\u00A0»", true},
        {"fr", "Show source : x", false},
        {"fr", "Show source: x", false},
        {"fr", "Copier\u00A0?", true},
        {"fr", "Copier\u202F?", true},
        {"fr", "Copier ?", false},
        {"fr", "Copier\u00A0; puis\u00A0!", true},
        {"fr", "Copier\u202F; puis\u202F! «\u202Fshow\u202F»", true},
        {"fr", "« show\u00A0»", false},
        {"fr", "«\u00A0show»", false},
        {"fr", "l'objet", false},
        {"fr", "l’objet", true},
        {"fr", "https://orvanto-showtools.example/docs/", true},
        {"fr", "l’objet «\u00A0show\u00A0» et «\u00A0patternCue\u00A0»", true},
        {"fr", "«\u00A0l’objet “show” est absent\u00A0»", true},
        {"fr", "«\u00A0l’objet «\u00A0show\u00A0» est absent\u00A0»", false},
        {"fr", "l’objet “show”", false},
        {"fr", "«\u00A0l’objet “show est absent\u00A0»", false},
        {"fr", "«\u00A0non fermé", false},
        {"fr", "Choisir un dossier…", true},
        {"fr", "Choisir un dossier...", false},
        {"en", "the target show's cue list", false},
        {"en", "the target show’s cue list", true},
        {"en", "field \"{key}\"", false},
        {"en", "field “{key}”", true},
        {"en", "“the ‘show’ object is missing”", true},
        {"en", "“the “show” object is missing”", false},
        {"en", "“the show object is missing", false},
        {"en", "Choose folder...", false},
        {"de", "Objekt „show“ fehlt.", true},
        {"de", "Objekt „show” fehlt.", false},
        {"de", "Objekt „show fehlt.", false},
        {"de", "Objekt \"show\" fehlt.", false},
        {"de", "„Das Objekt ‚show‘ fehlt.“", true},
        {"de", "„Das Objekt „show“ fehlt.“", false},
        {"de", "Das Objekt ‚show‘ fehlt.", false},
        {"de", "show“ fehlt.", false},
        {"de", "Ordner wählen …", true},
        {"de", "Ordner wählen ...", false},
        {"es", "¿Copiar?", true},
        {"es", "Copiar?", false},
        {"es", "objeto «show»", true},
        {"es", "objeto « show »", false},
        {"es", "«falta el objeto “show”»", true},
        {"es", "«falta el objeto «show»»", false},
        {"es", "falta el objeto “show”", false},
        {"es", "Elegir carpeta...", false},
    };
    expect_judged_as_written(cases, typography_faults);
}

// Every shipped text of both programs in every language, held to a rule.
void expect_shipped_texts_keep(const FaultFinder& faults) {
    // Failures are added rather than asserted for single texts, so one run lists all the faulty
    // ones, with file and key.
    for (const Program& program : kPrograms) {
        for (const std::string_view code : kCodes) {
            SCOPED_TRACE(program.file(code));
            const Texts texts = program.load(code);
            // An ASSERT returns from the function it stands in, which must therefore return void.
            // Here it ends the walk over the remaining languages and programs as well.
            ASSERT_FALSE(texts.empty()) << "the file was not read";
            for (const auto& [key, text] : texts) {
                for (const std::string& fault : faults(code, text))
                    ADD_FAILURE() << key << ": " << fault << ": " << text;
            }
        }
    }
}

// Covers both programs in one test; the trace set in the helper tells in which file a fault lies.
TEST(Typography, ShippedTextsFollowTheirLanguage) {
    expect_shipped_texts_keep(typography_faults);
}

// ---------------------------------------------------------------------------------------------
// Counts

// Nouns in the plural that read wrong after a count of 1 ("after 1 of 1 files"): a count goes
// after its label instead ("files processed: 1 of 1").
struct PluralNouns {
    // Matched against the language code; a language without a row is not checked for counts.
    std::string_view code;
    std::vector<std::string_view> nouns;
};

// Compared byte for byte, so capitals matter: the German nouns stand with theirs, and "Files" at
// the start of an English label is not the listed "files". Words the programs use untranslated,
// such as "cues" and "shows", have to be in the list of each language.
const PluralNouns kPluralNouns[] = {
    {"de",
     {"Dateien", "Cues", "Pfade", "Sicherungskopien", "Durchläufe", "Shows", "Einträge", "Zeilen",
      "Gruppen", "Blöcke", "Änderungen", "Argumente"}},
    {"en",
     {"files", "cues", "paths", "backups", "runs", "shows", "folders", "entries", "lines", "groups",
      "blocks", "changes", "arguments"}},
    {"fr",
     {"fichiers", "cues", "chemins", "sauvegardes", "opérations", "shows", "dossiers", "entrées",
      "lignes", "groupes", "blocs", "modifications", "arguments"}},
    {"es",
     {"archivos", "cues", "rutas", "copias", "operaciones", "shows", "carpetas", "entradas",
      "líneas", "grupos", "bloques", "cambios", "argumentos"}},
};

// Each replacement field followed, after a space (or a no-break one), by one of the language's
// plural nouns.
std::vector<std::string> plurals_after_counts(std::string_view code, std::string_view text) {
    const auto nouns = std::find_if(std::begin(kPluralNouns), std::end(kPluralNouns),
                                    [code](const PluralNouns& p) { return p.code == code; });
    std::vector<std::string> faults;
    if (nouns == std::end(kPluralNouns))
        return faults;
    // Starts from each closing brace and looks back for its opening one, since the noun is
    // searched for directly after the field. In "nach {done} von {total} Dateien" the first field
    // is followed by "von" and passes; the second gives the fault "{total} Dateien".
    for (std::size_t close = text.find('}'); close != std::string_view::npos;
         close = text.find('}', close + 1)) {
        // Searches backwards from the closing brace, so it finds the nearest opening one before
        // it.
        const std::size_t open = text.rfind('{', close);
        // Leaves out braces that are text. In "{{n}} files" the first closing brace is followed by
        // a second, and for that second one the nearest opening brace has another in front of it;
        // without these checks the literal "{n}" would be taken for a count.
        if (open == std::string_view::npos || (open > 0 && text[open - 1] == '{') ||
            text.substr(close, 2) == "}}")
            continue;
        std::string_view rest = text.substr(close + 1);
        // Takes away exactly one space, of either kind. Text that follows the field directly, such
        // as a bracket or a comma, can't be a noun after a count and ends the check of this field.
        if (rest.starts_with(' '))
            rest.remove_prefix(1);
        else if (rest.starts_with(kNoBreakSpace))
            rest.remove_prefix(kNoBreakSpace.size());
        else
            continue;
        for (const std::string_view noun : nouns->nouns) {
            // What follows the noun, if it is there. The min keeps the offset within the text:
            // substr throws when it starts beyond the end, which would happen with a noun longer
            // than the rest.
            const std::string_view after = rest.substr(std::min(noun.size(), rest.size()));
            // The noun has to end where the word ends. In "{n} filesystems" the rest starts with
            // "files", but the next character is s, so it is no match; in "{total} files." the
            // full stop ends the word.
            const bool word_ends =
                after.empty() ||
                std::string_view(" .,;:)!?\n").find(after.front()) != std::string_view::npos;
            // The message repeats the field with its braces and the noun, always joined by an
            // ordinary space, even where the text has a no-break one.
            if (rest.starts_with(noun) && word_ends)
                faults.push_back(std::string(text.substr(open, close + 1 - open)) + " " +
                                 std::string(noun));
        }
    }
    return faults;
}

TEST(Counts, RuleTellsAPluralAfterACountFromALabelBeforeIt) {
    // The sound cases put the label before its number. The others mark the edges of the rule: a
    // longer word that begins like a listed noun, and doubled braces that are no field.
    const TypographyCase cases[] = {
        {"en", "Check stopped after {done} of {total} files.", false},
        {"en", "Check stopped (files checked: {done} of {total}).", true},
        {"en", "at most {count} paths.", false},
        {"en", "Files: {n}", true},
        {"en", "{n} filesystems", true},
        {"en", "{{n}} files", true},
        {"de", "nach {done} von {total} Dateien angehalten", false},
        {"de", "(bearbeitete Dateien: {done} von {total})", true},
        {"fr", "{n} fichiers", false},
        {"fr", "{n}\u00A0fichiers", false},
        {"fr", "fichiers\u00A0: {n}", true},
        {"es", "tras {done} de {total} archivos", false},
        {"es", "{count} rutas como máximo", false},
        {"es", "(archivos procesados: {done} de {total})", true},
    };
    expect_judged_as_written(cases, plurals_after_counts);
}

TEST(Counts, NoTextPutsAPluralAfterACount) {
    expect_shipped_texts_keep(plurals_after_counts);
}

// ---------------------------------------------------------------------------------------------
// The guide

// A paragraph of a guide's running text, with the line it starts on.
struct Prose {
    // Counted from 1, as an editor shows it, and kept from the source page, so it still fits after
    // code blocks have been left out.
    std::size_t line;
    std::string text;

    // Lets the tests compare whole vectors of paragraphs with EXPECT_EQ, line numbers included.
    friend bool operator==(const Prose&, const Prose&) = default;
};

// Shows a paragraph as "5: Two" in a failed comparison, where the line and the text both matter.
void PrintTo(const Prose& p, std::ostream* os) {
    *os << p.line << ": " << p.text;
}

// The running text of a Markdown page, paragraph by paragraph: code blocks and code spans (file
// names, commands, the programs' English descriptions of failures) are left out, as are the
// targets of links and pictures.
std::vector<Prose> prose_of(std::string_view markdown) {
    // Works in two passes: the first joins lines to paragraphs and drops fenced blocks, the second
    // removes spans and link targets within a paragraph. Spans have to wait for the joined text,
    // because one may begin on one line and end on the next.
    std::vector<Prose> paragraphs;
    bool in_code_block = false;
    Prose current{0, {}};
    // Closes the current paragraph and starts afresh. Calling it with nothing collected is
    // harmless, so blank lines in a row, or a fence after a blank line, give no empty paragraphs.
    const auto end_paragraph = [&] {
        if (!current.text.empty())
            paragraphs.push_back(current);
        current = {0, {}};
    };
    std::size_t number = 0;
    // The <= lets the last line be read when no line break follows it: its end is then the size,
    // start becomes size + 1, and the loop stops. If the page does end in a line break, one empty
    // line more is read, which merely closes the paragraph.
    for (std::size_t start = 0; start <= markdown.size();) {
        // find returns npos, the largest value, when there is no further line break; min turns
        // that into the end of the page.
        const std::size_t end = std::min(markdown.find('\n', start), markdown.size());
        const std::string_view line = markdown.substr(start, end - start);
        start = end + 1;
        ++number;
        // npos means a line that is empty or has only spaces. It has to be tested before use,
        // since substr(npos) would throw.
        const std::size_t indent = line.find_first_not_of(' ');
        // Looks past the indentation, because fences inside list items are indented. The fence
        // also ends the paragraph, so text before and after a block is not joined into one.
        if (indent != std::string_view::npos && line.substr(indent).starts_with("```")) {
            end_paragraph();
            in_code_block = !in_code_block;
            continue;
        }
        // Comes after the test for a fence, or the closing fence would be skipped as code and the
        // rest of the page lost with it.
        if (in_code_block)
            continue;
        if (indent == std::string_view::npos) {
            end_paragraph();
            continue;
        }
        // An empty text marks the start of a paragraph, which is when its line number is taken.
        // Later lines are joined with their line break kept, and their indentation stays too.
        if (current.text.empty())
            current.line = number;
        else
            current.text += '\n';
        current.text += line;
    }
    // The last paragraph may end with the page, without a blank line to close it.
    end_paragraph();

    for (Prose& paragraph : paragraphs) {
        std::string text;
        const std::string& in = paragraph.text;
        for (std::size_t i = 0; i < in.size(); ++i) {
            // Skips to the closing backtick, so the span vanishes and the spaces around it both
            // stay: "Run `x` now" becomes "Run", two spaces, "now". A backtick without a partner
            // is ordinary text and is kept.
            if (in[i] == '`') {
                const std::size_t close = in.find('`', i + 1);
                if (close != std::string::npos) {
                    i = close;
                    continue;
                }
            }
            // The exclamation mark must go because the rules would take it for punctuation: French
            // would ask for a no-break space before it and Spanish for an ¡. compare stops at the
            // end of the text, so looking at two characters is fine on the last one.
            if (in.compare(i, 2, "![") == 0)
                continue;  // a picture's mark; its text stays
            // Keeps the label and its closing bracket and drops the target up to the next closing
            // parenthesis. A target such as "#a:b?c" would otherwise be judged as French
            // punctuation.
            if (in.compare(i, 2, "](") == 0) {
                const std::size_t close = in.find(')', i + 2);
                if (close != std::string::npos) {
                    text += ']';
                    i = close;
                    continue;
                }
            }
            text += in[i];
        }
        paragraph.text = std::move(text);
    }
    // A paragraph made of nothing but code spans has only spaces and line breaks left. It is
    // removed here, after the line numbers were fixed, so those of the others don't move.
    std::erase_if(paragraphs, [](const Prose& p) {
        return p.text.find_first_not_of(" \n") == std::string::npos;
    });
    return paragraphs;
}

struct ProseCase {
    std::string_view name;
    std::string_view markdown;
    std::vector<Prose> prose;
};

TEST(GuideProse, KeepsTheRunningTextAndLeavesCodeOut) {
    const ProseCase cases[] = {
        {"paragraphs", "One\nline two\n\n\nTwo", {{1, "One\nline two"}, {5, "Two"}}},
        {"code span", "Run `showtool cues \"a.json\"` now", {{1, "Run  now"}}},
        {"code span over two lines",
         "Text `line 12, column 5:\nexpected ','` end",
         {{1, "Text  end"}}},
        {"code block",
         "Before\n```sh\nshowtool format 'a' \"b\"\n\nstill code\n```\nAfter",
         {{1, "Before"}, {7, "After"}}},
        {"indented code block",
         "1. Step\n   ```\n   x: \"y\"\n   ```\n   more",
         {{1, "1. Step"}, {5, "   more"}}},
        {"picture and link",
         "![The window](img/a-fr.png) and [the layout](#a:b?c)",
         {{1, "[The window] and [the layout]"}}},
        {"a lone backtick stays", "a ` b", {{1, "a ` b"}}},
        {"only code", "`x`\n\nText", {{3, "Text"}}},
        {"table", "| a | b |\n|---|---|\n| `c` | d |", {{1, "| a | b |\n|---|---|\n|  | d |"}}},
    };
    for (const ProseCase& c : cases)
        EXPECT_EQ(prose_of(c.markdown), c.prose) << c.name;
}

// The browse buttons of showsplicer read "..." in every language; the guide quotes them so.
constexpr std::pair<std::string_view, std::string_view> kBrowseButtonQuoted[] = {
    {"de", "„...“"},
    {"en", "“...”"},
    {"fr", "«\u00A0...\u00A0»"},
    {"es", "«...»"},
};

// The rules a guide's paragraph breaks, its quotations of the browse buttons aside.
std::vector<std::string> guide_faults(std::string_view code, std::string text) {
    // Removes the whole quotation, marks included, so the rest stays balanced for
    // quotation_faults. Only the exact form for this language goes: „Ordner wählen ...“ is not the
    // quoted button, keeps its three dots and is reported.
    for (const auto& [language, quoted] : kBrowseButtonQuoted) {
        if (language != code)
            continue;
        // Each round shortens the text, so the search may start from the beginning again and still
        // comes to an end. The text is taken by value because it is changed here.
        for (std::size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted))
            text.erase(at, quoted.size());
    }
    return typography_faults(code, text);
}

TEST(GuideProse, QuotesTheBrowseButtonsAsTheyAre) {
    const TypographyCase cases[] = {
        {"de", "Klicken Sie auf „...“ in der ersten Zeile.", true},
        {"de", "Klicken Sie auf „Ordner wählen ...“.", false},
        {"en", "click “...” in the first row", true},
        {"en", "click ... in the first row", false},
        {"fr", "cliquez sur «\u00A0...\u00A0» dans la première ligne", true},
        {"fr", "cliquez sur «...» dans la première ligne", false},
        {"es", "haga clic en «...» en la primera fila", true},
        {"es", "haga clic en “...” en la primera fila", false},
    };
    // A string_view doesn't convert to std::string by itself, so guide_faults can't be passed
    // directly as a FaultFinder; the lambda makes the copy that it then edits.
    expect_judged_as_written(cases, [](std::string_view code, std::string_view text) {
        return guide_faults(code, std::string(text));
    });
}

fs::path guide_file(std::string_view code) {
    return showdoc::path_from_utf8(GUIDE_DIR) / (std::string(code) + ".md");
}

// The running text of a language's guide; nothing, with a failure, when it can't be read.
std::vector<Prose> guide_prose(std::string_view code) {
    const showdoc::Result<std::string> markdown = showdoc::read_file_bytes(guide_file(code));
    if (!markdown) {
        // Recorded as a failure before the empty result is returned, since callers that loop over
        // no paragraphs would find nothing wrong.
        ADD_FAILURE() << markdown.error();
        return {};
    }
    std::vector<Prose> paragraphs = prose_of(*markdown);
    // Guards against a page that was read but yielded almost no running text, for instance because
    // a fence near its start was never closed. It has to be an EXPECT: the fatal ASSERT macros
    // return without a value and don't compile in a function that returns one.
    EXPECT_GT(paragraphs.size(), 10u) << "the guide was not read";
    return paragraphs;
}

// Every paragraph of the four guides, held to a rule.
void expect_guides_keep(const FaultFinder& faults) {
    for (const std::string_view code : kCodes) {
        // The trace names the file, and the message below the line on which the paragraph starts.
        // The fault may lie further down in it, which is why the whole paragraph is printed.
        SCOPED_TRACE(showdoc::path_to_utf8(guide_file(code)));
        for (const Prose& paragraph : guide_prose(code)) {
            for (const std::string& fault : faults(code, paragraph.text))
                ADD_FAILURE() << "line " << paragraph.line << ": " << fault << ":\n"
                              << paragraph.text;
        }
    }
}

TEST(GuideProse, EachGuideFollowsItsLanguage) {
    expect_guides_keep([](std::string_view code, std::string_view text) {
        return guide_faults(code, std::string(text));
    });
}

// The guides quote the programs' texts with their fields: the same rule for counts holds there.
TEST(GuideProse, PutsNoPluralAfterACount) {
    // Needs no wrapper and no exception for the browse buttons: plurals_after_counts only looks at
    // fields and the words after them.
    expect_guides_keep(plurals_after_counts);
}

// The sentences of a guide's running text, each with the line its paragraph starts on: split at
// the end of a sentence and at the cells of a table, spaces and line breaks as one space.
std::vector<Prose> sentences_of(const std::vector<Prose>& paragraphs) {
    std::vector<Prose> sentences;
    for (const Prose& paragraph : paragraphs) {
        std::string current;
        // Cuts the trailing space and drops a piece with nothing in it, such as the empty text
        // before the first bar of a table row. It can therefore be called at any boundary without
        // checking first.
        const auto end_sentence = [&] {
            const std::size_t last = current.find_last_not_of(' ');
            if (last != std::string::npos)
                sentences.push_back({paragraph.line, current.substr(0, last + 1)});
            current.clear();
        };
        const std::string& text = paragraph.text;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // Each bar ends a piece, so the cells of a row are compared one by one and the same
            // cell is recognised in rows that otherwise differ.
            if (c == '|') {
                end_sentence();
                continue;
            }
            // Any run of spaces and line breaks becomes one space, and none is put at the start of
            // a sentence. A sentence thus stays the same text wherever its lines are broken, which
            // the comparison in repeated_sentences relies on.
            if (c == '\n' || c == ' ') {
                if (!current.empty() && current.back() != ' ')
                    current += ' ';
                continue;
            }
            current += c;
            // A mark ends a sentence only before a space, a line break or the end of the
            // paragraph, so the dots in "a.json.bak.1" don't split it. A full stop before a
            // closing quotation mark doesn't either, which leaves a quoted message in one piece.
            const bool at_end = i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n';
            if ((c == '.' || c == '?' || c == '!') && at_end)
                end_sentence();
        }
        // Headings, labels and cells often have no closing punctuation; what is left at the end of
        // the paragraph is kept as a sentence of its own.
        end_sentence();
    }
    return sentences;
}

// Characters, not bytes: “Ü” counts once.
std::size_t characters(std::string_view text) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Counting the
    // others counts the characters: Ü is the bytes C3 9C, and only C3 is counted.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A program's text quoted whole, as the tables of messages quote it for each program.
bool is_quotation(std::string_view code, std::string_view text) {
    // Looks at the two ends of the text only, with the outer marks of the given language; a
    // quotation in another language's marks is not recognised.
    for (const QuotationMarks& marks : kQuotationMarks) {
        if (marks.code == code && text.starts_with(marks.open) && text.ends_with(marks.close))
            return true;
    }
    return false;
}

// Sentences of at least kLongSentence characters that stand more than once, each with the lines
// of its paragraphs; a program's text quoted whole may stand in the tables of both programs.
constexpr std::size_t kLongSentence = 60;
// Gathers the lines under the exact sentence and reports those found at least twice. The result
// has one message for a repeated sentence, not one for each place, and is in the sorted order of
// the map.
std::vector<std::string> repeated_sentences(std::string_view code,
                                            const std::vector<Prose>& paragraphs) {
    std::map<std::string, std::vector<std::size_t>> lines_of;
    for (const Prose& sentence : sentences_of(paragraphs)) {
        // The length is counted in characters so that accented letters, which take more bytes,
        // don't bring a French or German sentence over the limit sooner than an English one.
        if (characters(sentence.text) >= kLongSentence && !is_quotation(code, sentence.text))
            lines_of[sentence.text].push_back(sentence.line);
    }
    std::vector<std::string> repeated;
    for (const auto& [sentence, lines] : lines_of) {
        if (lines.size() < 2)
            continue;
        std::string where;
        for (const std::size_t line : lines)
            where += (where.empty() ? "lines " : ", ") + std::to_string(line);
        repeated.push_back(where + ": " + sentence);
    }
    return repeated;
}

// The expected number is that of different repeated sentences, so a text standing twice counts 1.
// The page is a std::string because the cases are put together at run time; a view of such a
// temporary would dangle.
struct RepeatCase {
    std::string_view name;
    std::string markdown;
    std::size_t repeated;
};

TEST(GuideProse, RepeatedLongSentencesAreFound) {
    // At 81 characters it is above the limit of 60, while "As above." with 9 is far below it and
    // may repeat.
    const std::string long_sentence =
        "A backup that is a link or not a regular file is never read, and nothing else is.";
    const std::string repeated_paragraphs = long_sentence + "\n\nText.\n\n" + long_sentence;
    const std::string within_a_paragraph = "First. " + long_sentence + " " + long_sentence;
    const std::string over_lines =
        "A backup that is a link or not a regular\nfile is never read, "
        "and nothing else is.\n\n" +
        long_sentence;
    const std::string in_a_table = "| " + long_sentence + " | x |\n\n" + long_sentence;
    const std::string quoted = "“" + long_sentence + "”";
    const RepeatCase cases[] = {
        {"two paragraphs", repeated_paragraphs, 1},
        {"in one paragraph", within_a_paragraph, 1},
        {"over two lines", over_lines, 1},
        {"in a table cell", in_a_table, 1},
        {"short sentences may repeat", "As above.\n\nAs above.", 0},
        {"a sentence once", long_sentence, 0},
        {"in code only", "```\n" + long_sentence + "\n```\n\n" + long_sentence, 0},
        {"a message quoted in two tables", "| " + quoted + " | a |\n\n| " + quoted + " | b |", 0},
        {"a message quoted and the same words", "| " + quoted + " | a |\n\n" + long_sentence, 0},
    };
    for (const RepeatCase& c : cases)
        EXPECT_EQ(repeated_sentences("en", prose_of(c.markdown)).size(), c.repeated) << c.name;
}

// A sentence is compared within one guide at a time. The same words in two languages' guides are
// no repetition.
TEST(GuideProse, NoLongSentenceStandsTwiceInAGuide) {
    for (const std::string_view code : kCodes) {
        SCOPED_TRACE(showdoc::path_to_utf8(guide_file(code)));
        for (const std::string& repeated : repeated_sentences(code, guide_prose(code)))
            ADD_FAILURE() << repeated;
    }
}

// ---------------------------------------------------------------------------------------------
// The same thing in both programs

struct SharedText {
    // The two programs may use different keys for the same text, so a pair is kept instead of a
    // single name.
    const char* blockcaster_key;
    const char* showsplicer_key;
};

// Wording shared by both programs is tied together here: whoever changes one text of a pair has to
// change the other in the same language, or the test below fails.
const SharedText kSharedTexts[] = {
    {"help_link_label", "help_link_label"},
    {"help_no_browser", "help_no_browser"},
    {"help_not_found", "help_not_found"},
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
    {"load_source_title", "dialog_open_source_title"},
    {"out_of_memory", "msg_error_out_of_memory"},
    {"thousands_separator", "thousands_separator"},
};

TEST(BothPrograms, ShowTheSameTextForTheSameThing) {
    for (const std::string_view code : kCodes) {
        SCOPED_TRACE(code);
        const Texts blockcaster = blockcaster_texts(code);
        const Texts showsplicer = showsplicer_texts(code);
        for (const SharedText& shared : kSharedTexts) {
            const auto left = blockcaster.find(shared.blockcaster_key);
            const auto right = showsplicer.find(shared.showsplicer_key);
            // Both searches are asserted before the texts are compared, because an iterator at
            // end() must not be dereferenced. A file that wasn't read gives an empty map and so
            // fails here at the first pair.
            ASSERT_NE(left, blockcaster.end()) << shared.blockcaster_key;
            ASSERT_NE(right, showsplicer.end()) << shared.showsplicer_key;
            EXPECT_EQ(left->second, right->second)
                << shared.blockcaster_key << " / " << shared.showsplicer_key;
        }
    }
}

// Counts of five digits and more read as each language groups them.
TEST(BothPrograms, GroupCountsAsTheirLanguageDoes) {
    // The French group separator is the narrow no-break space, so the expected text is written
    // with its escape; in an editor it would look like an ordinary one.
    const std::pair<std::string_view, std::string_view> kGrouped[] = {
        {"de", "12.345"}, {"en", "12,345"}, {"fr", "12\u202F345"}, {"es", "12.345"}};
    for (const auto& [code, grouped] : kGrouped) {
        SCOPED_TRACE(code);
        const blockcaster::Lang lang = blockcaster::load_lang(blockcaster_dir(), code);
        // Goes through the program's own filling of fields, which is what does the grouping. Only
        // the grouped number is searched for, so the words around it may change freely.
        const std::string found = lang.t("log_found_files", {{"n", 12345}, {"path", "shows"}});
        EXPECT_NE(found.find(grouped), std::string::npos) << found;
        const std::string copied =
            showsplicer::t(showsplicer_texts(code), "log_finished", {{"count", 12345}});
        EXPECT_NE(copied.find(grouped), std::string::npos) << copied;
    }
}

// Both footers name their program and its version in the same words ("Orvanto Show Tools").
TEST(BothPrograms, SignTheFooterInTheSameWords) {
    // Puts the version in place of each field. The search goes on from the start of the inserted
    // text, so this ends only as long as the version itself doesn't contain "{version}".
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
        // Looks at the text before it is filled in. Once filled, a version typed into the file by
        // hand would look the same as one put in for the field.
        EXPECT_NE(right->second.find("{version}"), std::string::npos) << right->second;
        std::string expected = filled(left->second);
        // Asserted because the replacement below overwrites the first 11 characters unseen; with
        // another beginning it would cut into different words and give a misleading comparison.
        ASSERT_TRUE(expected.starts_with("blockcaster ")) << expected;
        // Swaps the program's name in the blockcaster footer, so "blockcaster 1.0 …" becomes
        // "showsplicer 1.0 …", and everything after the name must then agree with the other
        // footer.
        expected.replace(0, std::string_view("blockcaster").size(), "showsplicer");
        EXPECT_EQ(filled(right->second), expected);
        EXPECT_NE(expected.find("Orvanto Show Tools"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------
// Failures

// Both programs tell each failure in the same words.
TEST(BothPrograms, TellFailuresInTheSameWords) {
    for (const std::string_view code : kCodes) {
        SCOPED_TRACE(code);
        const Texts blockcaster = blockcaster_texts(code);
        const Texts showsplicer = showsplicer_texts(code);
        // Takes the keys from the shared list, so a failure text added there is demanded of both
        // programs in all the languages without a change here.
        for (const showdoc::TextKey& text : showdoc::kFailureKeys) {
            const auto left = blockcaster.find(text.key);
            const auto right = showsplicer.find(text.key);
            ASSERT_NE(left, blockcaster.end()) << text.key;
            ASSERT_NE(right, showsplicer.end()) << text.key;
            EXPECT_EQ(left->second, right->second) << text.key;
        }
    }
}

// Completes a failure with what the whole sentence needs, the action and the path. The path is
// fixed because the expected texts quote it.
showdoc::Failure failure_on(showdoc::FailureAction action, showdoc::FailureKind kind,
                            std::string description) {
    showdoc::Failure failure = showdoc::make_failure(kind, std::move(description));
    failure.action = action;
    failure.path = "/shows/a.json";
    return failure;
}

// The failures a window tells, each in the four languages, whole.
struct FailureCase {
    // Shown in the trace, so that a wrong text can be matched to its case.
    const char* name;
    showdoc::Failure failure;
    // Read with the index of the code in kCodes, so the order has to be the same as there; a fifth
    // language would need a fifth entry in each case.
    std::array<const char*, 4> texts;  // de, en, fr, es
};

std::vector<FailureCase> failure_cases() {
    using showdoc::FailureAction;
    using showdoc::FailureKind;
    // The reason is set separately from the description, and it is the reason that appears after
    // the colon in the expected texts. The German words stay German in all four, which shows that
    // they are passed through untranslated.
    showdoc::Failure denied = failure_on(FailureAction::Write, FailureKind::System,
                                         "cannot write ...: Zugriff verweigert");
    denied.reason = "Zugriff verweigert";  // the system's words, in whatever language it speaks
    // Made without an action or a path, so the expected sentence begins with the position and
    // names no file. Line and column are translated around the numbers 2 and 7, while the reason
    // stays as given.
    showdoc::Failure syntax = showdoc::make_failure(FailureKind::Syntax, "line 2, column 7: ...");
    syntax.line = 2;
    syntax.column = 7;
    syntax.reason = "invalid number";
    // The two details are the first and last name of the range that was tried; the expected texts
    // put them into "the names … to …".
    showdoc::Failure taken = failure_on(FailureAction::BackUp, FailureKind::NamesTaken, "...");
    taken.detail = "a.json.bak.1";
    taken.detail_last = "a.json.bak.1.100";
    // Here the detail is the folder, quoted in the sentence beside the path of the file.
    showdoc::Failure missing = failure_on(FailureAction::Write, FailureKind::FolderMissing, "...");
    missing.detail = "/shows";
    showdoc::Failure no_copy = failure_on(FailureAction::Write, FailureKind::NoCopyKept, "...");
    no_copy.reason = "No space left on device";
    // The placeholder "..." given as a description turns up in none of the expected texts, so a
    // text that fell back on the description would be noticed. The last case is the opposite: a
    // failure made from a description alone reads the same in all languages.
    return {
        {"ReadOnly",
         failure_on(FailureAction::Write, FailureKind::ReadOnly, "..."),
         {"„/shows/a.json“ kann nicht geschrieben werden: die Datei ist schreibgeschützt",
          "can’t write “/shows/a.json”: the file is read-only",
          "impossible d’écrire « /shows/a.json » : le fichier est en lecture seule",
          "no se ha podido escribir «/shows/a.json»: el archivo es de solo lectura"}},
        {"SystemReasonAsTheSystemGivesIt",
         denied,
         {"„/shows/a.json“ kann nicht geschrieben werden: Zugriff verweigert",
          "can’t write “/shows/a.json”: Zugriff verweigert",
          "impossible d’écrire « /shows/a.json » : Zugriff verweigert",
          "no se ha podido escribir «/shows/a.json»: Zugriff verweigert"}},
        {"ReadAFolder",
         failure_on(FailureAction::Read, FailureKind::IsFolder, "..."),
         {"„/shows/a.json“ kann nicht gelesen werden: es ist ein Ordner, keine gewöhnliche Datei",
          "can’t read “/shows/a.json”: it is a folder, not a regular file",
          "impossible de lire « /shows/a.json » : c’est un dossier, pas un fichier ordinaire",
          "no se ha podido leer «/shows/a.json»: es una carpeta, no un archivo normal"}},
        {"ChangedMeanwhile",
         failure_on(FailureAction::Write, FailureKind::ChangedMeanwhile, "..."),
         {"„/shows/a.json“ kann nicht geschrieben werden: sie wurde nach dem Lesen von einem "
          "anderen Programm geändert",
          "can’t write “/shows/a.json”: another program changed it after it was read",
          "impossible d’écrire « /shows/a.json » : un autre programme l’a modifié après sa "
          "lecture",
          "no se ha podido escribir «/shows/a.json»: otro programa lo ha modificado después de "
          "leerlo"}},
        {"FolderMissing",
         missing,
         {"„/shows/a.json“ kann nicht geschrieben werden: der Ordner „/shows“ existiert nicht",
          "can’t write “/shows/a.json”: the folder “/shows” does not exist",
          "impossible d’écrire « /shows/a.json » : le dossier « /shows » n’existe pas",
          "no se ha podido escribir «/shows/a.json»: la carpeta «/shows» no existe"}},
        {"NoCopyKept",
         no_copy,
         {"„/shows/a.json“ kann nicht geschrieben werden: von ihrem bisherigen Inhalt ließ sich "
          "keine Kopie aufbewahren: No space left on device",
          "can’t write “/shows/a.json”: no copy of its old contents could be kept: No space left "
          "on device",
          "impossible d’écrire « /shows/a.json » : aucune copie de son contenu précédent "
          "n’a pu être conservée : No space left on device",
          "no se ha podido escribir «/shows/a.json»: no se ha podido conservar una copia de su "
          "contenido anterior: No space left on device"}},
        {"NamesTaken",
         taken,
         {"von „/shows/a.json“ kann keine Sicherungskopie angelegt werden: die Namen "
          "„a.json.bak.1“ bis „a.json.bak.1.100“ sind alle vergeben",
          "can’t back up “/shows/a.json”: the names “a.json.bak.1” to “a.json.bak.1.100” are all "
          "taken",
          "impossible de créer une sauvegarde de « /shows/a.json » : les noms "
          "« a.json.bak.1 » à « a.json.bak.1.100 » sont tous pris",
          "no se ha podido crear una copia de seguridad de «/shows/a.json»: los nombres "
          "«a.json.bak.1» a «a.json.bak.1.100» ya están ocupados"}},
        {"OutOfMemory",
         showdoc::out_of_memory_failure(),
         {"nicht genügend Arbeitsspeicher", "not enough memory", "mémoire insuffisante",
          "no hay memoria suficiente"}},
        {"SyntaxKeepsTheReadersWords",
         syntax,
         {"Zeile 2, Spalte 7: invalid number", "line 2, column 7: invalid number",
          "ligne 2, colonne 7 : invalid number", "línea 2, columna 7: invalid number"}},
        {"OtherIsItsDescription",
         showdoc::make_failure("unexpected failure"),
         {"unexpected failure", "unexpected failure", "unexpected failure", "unexpected failure"}},
    };
}

TEST(BothPrograms, TellEachFailureInTheWindowsLanguage) {
    for (const FailureCase& c : failure_cases()) {
        SCOPED_TRACE(c.name);
        // The index ties the language to its expected text, which is why this loop doesn't run
        // over the codes themselves as the others do.
        for (std::size_t i = 0; i < kCodes.size(); ++i) {
            const std::string_view code = kCodes[i];
            SCOPED_TRACE(code);
            const blockcaster::Lang lang = blockcaster::load_lang(blockcaster_dir(), code);
            // Both programs are held to the same literal, which checks their agreement and the
            // wording in one go. The files are read anew for each case, so no case depends on
            // another.
            EXPECT_EQ(blockcaster::failure_text(lang, c.failure), c.texts[i]);
            EXPECT_EQ(showsplicer::failure_text(showsplicer_texts(code), c.failure), c.texts[i]);
        }
    }
}

}  // namespace
