// showsplicer's interface language: the key=value language files beside the program, the
// settings file config.cfg and the text lookup.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "showdoc/failure_text.h"
#include "showdoc/language.h"
#include "showdoc/settings.h"
#include "showdoc/text.h"
#include "showsplicer/core/show.h"
#include "showsplicer/core/text_keys.h"

namespace showsplicer {

// The language codes the menu offers, in this order; "de" is the default.
using showdoc::kDefaultLanguage;
using showdoc::kLanguageCodes;

// Message key -> text.
using Table = showdoc::TextTable;

// Keys that language files made before these texts could be translated lack (those of kTextKeys
// with a fallback). A table without one of them shows its German text, not the key.
inline constexpr auto kGermanFallbacks = [] {
    constexpr auto has_fallback = [](const TextKey& text) { return !text.fallback.empty(); };
    std::array<showdoc::FallbackText,
               static_cast<std::size_t>(
                   std::count_if(std::begin(kTextKeys), std::end(kTextKeys), has_fallback))>
        fallbacks{};
    std::size_t at = 0;
    for (const TextKey& text : kTextKeys) {
        if (has_fallback(text))
            fallbacks[at++] = {text.key, text.fallback};
    }
    return fallbacks;
}();

struct LangFile {
    std::string code;
    std::filesystem::path path;  // <program_dir>/<code>.cfg
};

struct Language {
    std::string code;
    Table table;
};

// The four codes in order, each with its file in the program directory.
std::vector<LangFile> lang_files(const std::filesystem::path& program_dir);

// <program_dir>/config.cfg
std::filesystem::path config_path(const std::filesystem::path& program_dir);

// Reads a key=value language file: lines trimmed; empty lines, lines starting with '#' and lines
// without '=' skipped; split at the first '='; key and value trimmed; a later key replaces an
// earlier one. A file that is missing, unreadable or not valid UTF-8 gives an empty table.
Table load_language_file(const std::filesystem::path& path);

// One table per language file, in the files' order.
std::vector<Language> load_languages(const std::vector<LangFile>& files);

// The language a start without a code of its own opens in: the saved one (start_language of
// load_last_language), its table read (load_language).
Language saved_language(const showdoc::SettingsPlaces& places);

// The language of code with the table of its file in the program directory (load_language_file);
// an empty table for a code that is none of the four.
Language load_language(const std::filesystem::path& program_dir, std::string_view code);

// The value of the first line of the settings file a start reads (showdoc::settings_file_to_read)
// whose trimmed key is "language" (any case): trimmed, case kept, possibly empty. Nothing when the
// file is missing, unreadable, not valid UTF-8 or has no such line.
std::optional<std::string> load_last_language(const showdoc::SettingsPlaces& places);

// True for exactly one of the four codes (case counts).
using showdoc::is_language_code;

// The saved code when it is exactly one of the four codes, else "de".
std::string start_language(const std::optional<std::string>& saved);

// Writes the settings file, where the next start reads it, as "language=<code>" and the
// platform's line end. Failures are ignored.
void save_last_language(const showdoc::SettingsPlaces& places, std::string_view code);

// The key's text in the table (for a key of kGermanFallbacks its German text when missing, for any
// other the key itself) with every backslash-n pair turned into a line feed. Only when values are
// passed is the text formatted with them ("{name}" fields, doubled braces for single ones); a text
// that can't be formatted is returned unformatted.
std::string t(const Table& tr, std::string_view key, const showdoc::Args& values = {});

// The table's texts as showdoc's text helpers take them: t with the table.
showdoc::TextSource text_source(const Table& tr);

// The texts for missing show and cue values and the cue line's labels, from the table.
ShowTexts show_texts(const Table& tr);

// The label of the language menu: the table's "label_language", or, in a table without it,
// "Sprache:" for German and "Language:" for every other language, so that a reader who doesn't
// know the language still finds the menu.
std::string language_label(const Table& tr, std::string_view code);

// "[0, 2, 5]"
std::string indices_text(const std::vector<std::size_t>& indices);

}  // namespace showsplicer
