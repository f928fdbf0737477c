// The interface language of both programs: the four language codes and the default, the table of
// texts by message key, looking a text up and filling its fields, and the language setting of the
// settings file. The two programs read different language files (blockcaster one JSON object,
// showsplicer key=value lines), and each keeps its own reader; where their rules for looking up
// and for the setting differ, they pass them here as LookupRules and SettingRules.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "showdoc/settings.h"
#include "showdoc/text.h"

namespace showdoc {

// The language codes the programs offer, in their order; "de" is the default everywhere.
inline constexpr std::array<std::string_view, 4> kLanguageCodes = {"de", "en", "fr", "es"};
inline constexpr std::string_view kDefaultLanguage = "de";

// True for exactly one of the four codes (case counts: "EN" is none).
bool is_language_code(std::string_view code);

// A language table: message key -> text.
using TextTable = std::map<std::string, std::string, std::less<>>;

// The text shown for a key that a table lacks, instead of the key itself.
struct FallbackText {
    std::string_view key;
    std::string_view text;
};

// How a program looks up its texts.
struct LookupRules {
    // The two characters backslash and n in a text stand for a line feed.
    bool expand_line_breaks = false;
    // Always: the text is formatted on every lookup, so that doubled braces always collapse.
    // OnlyWithValues: only when values are passed; without, doubled braces stay doubled.
    enum class Format { Always, OnlyWithValues };
    Format format = Format::Always;
    // Texts for keys a table may lack; any other missing key shows as itself.
    std::span<const FallbackText> fallbacks;
};

// The key under which a table holds its language's thousands separator (“.”, “,”, a narrow
// no-break space); a table without it groups no digits.
inline constexpr std::string_view kThousandsSeparatorKey = "thousands_separator";

// The text under key in table (else the key's fallback, else the key itself), its line breaks
// expanded and its fields filled with values by the rules, whole numbers with their digits
// grouped by the table's thousands separator (group_digits). A text that can't be formatted (a
// field names a value that wasn't passed, a brace without its partner) is returned unformatted.
std::string lookup_text(const TextTable& table, std::string_view key, const Args& values,
                        const LookupRules& rules);

// How a program reads the language setting (its "language=" lines, key trimmed and compared
// without regard to case).
struct SettingRules {
    // Bytes that aren't UTF-8: dropped, or a reason to take no setting at all.
    Utf8Errors invalid_utf8 = Utf8Errors::Refuse;
    // True: the first line with a value counts, an empty value is passed over. False: the first
    // language line counts, even with an empty value.
    bool skip_empty_values = false;
    // The value lower-cased, or with its case kept.
    bool lower_case = false;
};

// The language code in the settings file a start reads (settings_file_to_read), trimmed and
// taken by the rules; nothing when the file is missing, can't be read or holds no line that
// counts. write_language_setting (settings.h) writes it.
std::optional<std::string> read_language_setting(const SettingsPlaces& places,
                                                 const SettingRules& rules);

}  // namespace showdoc
