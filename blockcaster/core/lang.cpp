#include "blockcaster/core/lang.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/text.h"
#include "showdoc/value.h"

namespace blockcaster {

namespace {

namespace fs = std::filesystem;

// The code in a "language=" line, or nullopt when the line isn't one or its value is empty.
std::optional<std::string> language_of_line(std::string_view line) {
    const std::string_view stripped = showdoc::trim(line);
    if (stripped.empty() || stripped.front() == '#')
        return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    if (showdoc::ascii_lower(showdoc::trim(line.substr(0, eq))) != "language")
        return std::nullopt;
    std::string value = showdoc::ascii_lower(showdoc::trim(line.substr(eq + 1)));
    if (value.empty())
        return std::nullopt;
    return value;
}

std::optional<std::string> language_of_text(std::string_view text) {
    for (const std::string_view line : showdoc::split_lines(text)) {
        if (auto code = language_of_line(line))
            return code;
    }
    return std::nullopt;
}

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
    return program_dir / showdoc::path_from_utf8("config.cfg");
}

std::string read_config_lang(const std::filesystem::path& program_dir,
                             std::string_view default_code) {
    try {
        const showdoc::Result<std::string> bytes =
            showdoc::read_file_bytes(config_path(program_dir));
        if (bytes) {
            if (auto code = language_of_text(showdoc::drop_invalid_utf8(*bytes)))
                return std::move(*code);
        }
    } catch (const std::exception&) {
        // An unreadable settings file means the default language.
    }
    return std::string(default_code);
}

void write_config_lang(const std::filesystem::path& program_dir, std::string_view code) {
    try {
        std::string line = "language=";
        line += showdoc::ascii_lower(showdoc::trim(code));
        line += showdoc::platform_line_end();
        (void)showdoc::replace_file_safely(config_path(program_dir), line);
    } catch (const std::exception&) {
        // The settings file is a convenience; failing to write it changes nothing else.
    }
}

}  // namespace blockcaster
