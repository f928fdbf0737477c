#include "showsplicer/core/lang.h"

#include <algorithm>

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/settings.h"

namespace showsplicer {

std::vector<LangFile> lang_files(const std::filesystem::path& program_dir) {
    std::vector<LangFile> files;
    for (const auto code : kLanguageCodes) {
        files.push_back(
            {std::string(code), program_dir / showdoc::path_from_utf8(std::string(code) + ".cfg")});
    }
    return files;
}

std::filesystem::path config_path(const std::filesystem::path& program_dir) {
    return showdoc::settings_path(program_dir);
}

Table load_language_file(const std::filesystem::path& path) {
    Table table;
    const auto text = showdoc::read_key_value_file(path, showdoc::Utf8Errors::Refuse);
    if (!text) {
        return table;
    }
    for (const auto raw : showdoc::split_lines(*text)) {
        if (const auto entry = showdoc::key_value_line(raw)) {
            table.insert_or_assign(std::string(entry->key), std::string(entry->value));
        }
    }
    return table;
}

std::vector<Language> load_languages(const std::vector<LangFile>& files) {
    std::vector<Language> languages;
    for (const auto& file : files) {
        languages.push_back({file.code, load_language_file(file.path)});
    }
    return languages;
}

std::optional<std::string> load_last_language(const showdoc::SettingsPlaces& places) {
    const std::optional<std::string> text = showdoc::read_key_value_file(
        showdoc::settings_file_to_read(places), showdoc::Utf8Errors::Refuse);
    if (!text) {
        return std::nullopt;
    }
    // The first language line decides, even with an empty value.
    const std::vector<std::string_view> values = showdoc::language_values(*text);
    if (values.empty()) {
        return std::nullopt;
    }
    return std::string(values.front());
}

bool is_language_code(std::string_view code) {
    return std::find(kLanguageCodes.begin(), kLanguageCodes.end(), code) != kLanguageCodes.end();
}

std::string start_language(const std::optional<std::string>& saved) {
    if (saved && is_language_code(*saved)) {
        return *saved;
    }
    return std::string(kDefaultLanguage);
}

void save_last_language(const showdoc::SettingsPlaces& places, std::string_view code) {
    static_cast<void>(showdoc::write_language_setting(places, code));
}

namespace {

std::string_view lookup(const Table& tr, std::string_view key) {
    if (const auto it = tr.find(key); it != tr.end()) {
        return it->second;
    }
    for (const FallbackText& fallback : kGermanFallbacks) {
        if (fallback.key == key) {
            return fallback.german;
        }
    }
    return key;
}

}  // namespace

std::string t(const Table& tr, std::string_view key, const showdoc::Args& values) {
    const std::string_view raw = lookup(tr, key);

    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += raw[i];
        }
    }

    if (values.empty()) {
        return text;
    }
    if (auto formatted = showdoc::format_named(text, values)) {
        return std::move(*formatted);
    }
    return text;
}

ShowTexts show_texts(const Table& tr) {
    return {t(tr, "source_show_name_missing"), t(tr, "source_show_id_missing"),
            t(tr, "cue_name_missing"),         t(tr, "cue_uuid_missing"),
            t(tr, "cue_uuid_label"),           t(tr, "cue_duration_label")};
}

std::string language_label(const Table& tr, std::string_view code) {
    if (tr.contains("label_language")) {
        return t(tr, "label_language");
    }
    return code == kDefaultLanguage ? "Sprache:" : "Language:";
}

std::string indices_text(const std::vector<std::size_t>& indices) {
    std::string out = "[";
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += std::to_string(indices[i]);
    }
    out += ']';
    return out;
}

}  // namespace showsplicer
