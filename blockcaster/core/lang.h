// blockcaster's interface language: the language table, its files and the settings file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "showdoc/batch_text.h"
#include "showdoc/language.h"
#include "showdoc/settings.h"
#include "showdoc/text.h"

namespace blockcaster {

using showdoc::Arg;
using showdoc::Args;

// The language codes the chooser offers, in order; "de" is the default.
using showdoc::kDefaultLanguage;
using showdoc::kLanguageCodes;

struct Lang {
    showdoc::TextTable data;  // message key -> text
    std::string code;         // the code that was asked for

    // The text under key (the key itself when missing), with its named fields filled. Formatting
    // runs on every call, so doubled braces always collapse; a text that can't be formatted is
    // returned unformatted.
    std::string t(std::string_view key, const Args& args = {}) const;
};

// The table's texts as the texts shared with showdoc take them (showdoc/batch_text.h); lang must
// outlive them.
showdoc::TextSource text_source(const Lang& lang);

// The code a pick in the language chooser asks for: its text trimmed and lower-cased; an empty
// text gives the default, "de".
std::string chosen_language(std::string_view text);

// The table used when no language file can be read: the fallback texts of kTextKeys.
Lang fallback_lang(std::string_view code);

// <program_dir>/lang/<code>.json, else <program_dir>/lang/<code>.cfg when the former doesn't
// exist; the fallback table when neither exists or the chosen file can't be read, parsed, or
// isn't an object. code is always the requested code.
Lang load_lang(const std::filesystem::path& program_dir, std::string_view code = kDefaultLanguage);

// <program_dir>/config.cfg
std::filesystem::path config_path(const std::filesystem::path& program_dir);

// From the settings file a start reads (showdoc::settings_file_to_read): the code of the first
// "language=" line with a non-empty value (key trimmed and compared without regard to case; value
// trimmed and lower-cased), else default_code.
std::string read_config_lang(const showdoc::SettingsPlaces& places,
                             std::string_view default_code = kDefaultLanguage);

// Writes the settings file, where the next start reads it, as the one line "language=<code>"
// (trimmed and lower-cased) and the platform's line end. Failures are ignored.
void write_config_lang(const showdoc::SettingsPlaces& places, std::string_view code);

}  // namespace blockcaster
