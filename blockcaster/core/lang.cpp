/*
 * Supplies interface texts by message key and keeps the choice of language. load_lang picks a
 * file, copies its texts into a Lang and falls back to the texts in kTextKeys when the file can't
 * be used; from then on t answers from that table without touching the disk. The code is handled
 * apart from the table: read_config_lang and write_config_lang deal only with the settings file
 * and load no texts.
 */
#include "blockcaster/core/lang.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "blockcaster/core/text_keys.h"
#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/settings.h"
#include "showdoc/text.h"
#include "showdoc/value.h"

namespace blockcaster {

namespace {

namespace fs = std::filesystem;

std::filesystem::path language_file(const fs::path& program_dir, std::string_view code) {
    const fs::path folder = program_dir / showdoc::path_from_utf8("lang");
    const fs::path json = folder / showdoc::path_from_utf8(std::string(code) + ".json");
    std::error_code ec;
    // Only a definite "not found" leads to the .cfg name. A .json that can't be examined is still
    // returned, so the trouble shows when it is read and load_lang ends with the fallback texts.
    // Whether the .cfg exists isn't checked here.
    if (fs::status(json, ec).type() != fs::file_type::not_found)
        return json;
    return folder / showdoc::path_from_utf8(std::string(code) + ".cfg");
}

}  // namespace

std::string Lang::t(std::string_view key, const Args& args) const {
    // Formatted on every lookup, without line breaks of its own or fallback texts.
    static constexpr showdoc::LookupRules kRules{};
    return showdoc::lookup_text(data, key, args, kRules);
}

showdoc::TextSource text_source(const Lang& lang) {
    return [&lang](std::string_view key, const Args& values) { return lang.t(key, values); };
}

std::string chosen_language(std::string_view text) {
    const std::string code = showdoc::ascii_lower(showdoc::trim(text));
    return code.empty() ? std::string(kDefaultLanguage) : code;
}

Lang fallback_lang(std::string_view code) {
    Lang lang;
    lang.code = std::string(code);
    for (const TextKey& text : kTextKeys) {
        // A key with an empty fallback gets no entry, so looking it up shows the key instead of a
        // blank.
        if (!text.fallback.empty())
            lang.data.emplace(text.key, text.fallback);
    }
    return lang;
}

Lang load_lang(const std::filesystem::path& program_dir, std::string_view code) {
    // The try also covers building the path and filling the table: an exception halfway drops the
    // partly filled table and gives the whole fallback one.
    try {
        const showdoc::Result<showdoc::Document> read =
            showdoc::read_json(language_file(program_dir, code));
        if (!read || !read->root().is_object())
            return fallback_lang(code);
        // The table starts empty and isn't topped up from kTextKeys, so a key the file lacks shows
        // as the key even where a fallback text exists.
        Lang lang;
        lang.code = std::string(code);
        for (const showdoc::Member& member : read->root().as_object()) {
            // Only texts are messages; anything else under a key is left out, so the key shows.
            if (member.value.is_string())
                lang.data.insert_or_assign(std::string(member.key()),
                                           std::string(member.value.as_string()));
        }
        return lang;
    } catch (const std::exception&) {
        return fallback_lang(code);
    }
}

std::filesystem::path config_path(const std::filesystem::path& program_dir) {
    return showdoc::settings_path(program_dir);
}

std::string read_config_lang(const showdoc::SettingsPlaces& places, std::string_view default_code) {
    // Bytes that aren't UTF-8 dropped; the first line with a value counts, lower-cased.
    static constexpr showdoc::SettingRules kRules{showdoc::Utf8Errors::Drop, true, true};
    // The default is returned as it was passed, neither trimmed nor lower-cased.
    return showdoc::read_language_setting(places, kRules).value_or(std::string(default_code));
}

void write_config_lang(const showdoc::SettingsPlaces& places, std::string_view code) {
    static_cast<void>(
        showdoc::write_language_setting(places, showdoc::ascii_lower(showdoc::trim(code))));
}

}  // namespace blockcaster
