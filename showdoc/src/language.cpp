/*
 * Finds the text for a key and fills in its values, and reads the language from the settings text.
 * A lookup has a fixed order: raw text, written line breaks, digit grouping, then formatting.
 * Nothing is kept between calls.
 */
#include "showdoc/language.h"

#include <algorithm>
#include <vector>

namespace showdoc {

bool is_language_code(std::string_view code) {
    return std::find(kLanguageCodes.begin(), kLanguageCodes.end(), code) != kLanguageCodes.end();
}

namespace {

// The table wins over the fallbacks, and the first fallback with the key wins over later ones. An
// unknown key comes back as its own text.
std::string_view raw_text(const TextTable& table, std::string_view key,
                          std::span<const FallbackText> fallbacks) {
    if (const auto it = table.find(key); it != table.end())
        return it->second;
    for (const FallbackText& fallback : fallbacks) {
        if (fallback.key == key)
            return fallback.text;
    }
    return key;
}

std::string with_line_breaks(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Of two backslashes before an n, the first stays and the second becomes part of the line
        // break.
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += raw[i];
        }
    }
    return text;
}

}  // namespace

std::string lookup_text(const TextTable& table, std::string_view key, const Args& values,
                        const LookupRules& rules) {
    const std::string_view raw = raw_text(table, key, rules.fallbacks);
    // Expanded before the values go in, so a backslash and n within a value are not expanded here.
    std::string text = rules.expand_line_breaks ? with_line_breaks(raw) : std::string(raw);
    if (values.empty() && rules.format == LookupRules::Format::OnlyWithValues)
        return text;
    // Looked up in the table alone, not in the fallbacks; if missing or empty, numbers stay
    // ungrouped.
    const auto separator = table.find(kThousandsSeparatorKey);
    const bool groups =
        separator != table.end() && !separator->second.empty() &&
        std::any_of(values.begin(), values.end(), [](const Arg& value) { return value.number; });
    Args grouped;
    if (groups) {
        grouped = values;
        for (Arg& value : grouped) {
            if (value.number)
                value.text = group_digits(value.text, separator->second);
        }
    }
    // If formatting gives no result, the unformatted text is returned.
    if (std::optional<std::string> formatted = format_named(text, groups ? grouped : values))
        return std::move(*formatted);
    return text;
}

std::optional<std::string> read_language_setting(const SettingsPlaces& places,
                                                 const SettingRules& rules) {
    const std::optional<std::string> text = read_settings_text(places, rules.invalid_utf8);
    if (!text)
        return std::nullopt;
    for (const std::string_view value : language_values(*text)) {
        // Without this rule an empty first value is returned as an empty string, not as nullopt.
        if (rules.skip_empty_values && value.empty())
            continue;
        return rules.lower_case ? ascii_lower(value) : std::string(value);
    }
    return std::nullopt;
}

}  // namespace showdoc
