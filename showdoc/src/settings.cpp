#include "showdoc/settings.h"

#include <exception>

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/text.h"

namespace showdoc {

std::filesystem::path settings_path(const std::filesystem::path& program_dir) {
    return program_dir / path_from_utf8("config.cfg");
}

std::optional<std::string> read_key_value_file(const std::filesystem::path& file,
                                               Utf8Errors invalid) {
    try {
        Result<std::string> bytes = read_file_bytes(file);
        if (!bytes)
            return std::nullopt;
        if (invalid == Utf8Errors::Drop)
            return drop_invalid_utf8(*bytes);
        if (!is_valid_utf8(*bytes))
            return std::nullopt;
        return std::move(bytes).value();
    } catch (const std::exception&) {
        return std::nullopt;  // an unreadable file is taken as a missing one
    }
}

std::vector<std::string_view> language_values(std::string_view text) {
    std::vector<std::string_view> values;
    for (const std::string_view line : split_lines(text)) {
        const std::optional<KeyValue> entry = key_value_line(line);
        if (entry && ascii_lower(entry->key) == "language")
            values.push_back(entry->value);
    }
    return values;
}

void write_language_setting(const std::filesystem::path& settings_file, std::string_view code) {
    try {
        std::string line = "language=";
        line += code;
        line += platform_line_end();
        (void)replace_file_safely(settings_file, line);
    } catch (const std::exception&) {
        // Ignored as any other failure of the write.
    }
}

}  // namespace showdoc
