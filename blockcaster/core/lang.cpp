#include "blockcaster/core/lang.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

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
    if (fs::status(json, ec).type() != fs::file_type::not_found)
        return json;
    return folder / showdoc::path_from_utf8(std::string(code) + ".cfg");
}

}  // namespace

std::string Lang::t(std::string_view key, const Args& args) const {
    const auto it = data.find(key);
    const std::string_view text = it != data.end() ? std::string_view(it->second) : key;
    if (auto formatted = showdoc::format_named(text, args))
        return std::move(*formatted);
    return std::string(text);
}

Lang fallback_lang(std::string_view code) {
    Lang lang;
    lang.code = std::string(code);
    lang.data.emplace("app_title", "Orvanto Group Propagation Tool");
    lang.data.emplace("language", "Language:");
    return lang;
}

Lang load_lang(const std::filesystem::path& program_dir, std::string_view code) {
    try {
        const showdoc::Result<showdoc::Document> read =
            showdoc::read_json(language_file(program_dir, code));
        if (!read || !read->root().is_object())
            return fallback_lang(code);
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
    const std::optional<std::string> text = showdoc::read_key_value_file(
        showdoc::settings_file_to_read(places), showdoc::Utf8Errors::Drop);
    if (text) {
        // The first line with a value counts; an empty value is passed over.
        for (const std::string_view value : showdoc::language_values(*text)) {
            if (!value.empty())
                return showdoc::ascii_lower(value);
        }
    }
    return std::string(default_code);
}

void write_config_lang(const showdoc::SettingsPlaces& places, std::string_view code) {
    static_cast<void>(
        showdoc::write_language_setting(places, showdoc::ascii_lower(showdoc::trim(code))));
}

}  // namespace blockcaster
