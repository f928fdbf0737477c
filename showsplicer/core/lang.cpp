#include "showsplicer/core/lang.h"

#include <algorithm>

#include "showdoc/files.h"
#include "showdoc/json.h"

namespace showsplicer {

namespace {

// The file's text when it exists, can be read and is valid UTF-8.
std::optional<std::string> read_utf8_text(const std::filesystem::path& path) {
    showdoc::Result<std::string> bytes = showdoc::read_file_bytes(path);
    if (!bytes || !showdoc::is_valid_utf8(*bytes)) {
        return std::nullopt;
    }
    return std::move(bytes).value();
}

// A trimmed line split at its first '=' into trimmed key and value; nothing for lines that are
// empty, start with '#' or hold no '='.
struct Entry {
    std::string_view key;
    std::string_view value;
};

std::optional<Entry> parse_line(std::string_view raw) {
    const std::string_view line = showdoc::trim(raw);
    if (line.empty() || line.front() == '#') {
        return std::nullopt;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return Entry{showdoc::trim(line.substr(0, eq)), showdoc::trim(line.substr(eq + 1))};
}

}  // namespace

std::vector<LangFile> lang_files(const std::filesystem::path& program_dir) {
    std::vector<LangFile> files;
    for (const auto code : kLanguageCodes) {
        files.push_back(
            {std::string(code), program_dir / showdoc::path_from_utf8(std::string(code) + ".cfg")});
    }
    return files;
}

std::filesystem::path config_path(const std::filesystem::path& program_dir) {
    return program_dir / "config.cfg";
}

Table load_language_file(const std::filesystem::path& path) {
    Table table;
    const auto text = read_utf8_text(path);
    if (!text) {
        return table;
    }
    for (const auto raw : showdoc::split_lines(*text)) {
        if (const auto entry = parse_line(raw)) {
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

std::optional<std::string> load_last_language(const std::filesystem::path& config_path) {
    const auto text = read_utf8_text(config_path);
    if (!text) {
        return std::nullopt;
    }
    for (const auto raw : showdoc::split_lines(*text)) {
        const auto entry = parse_line(raw);
        if (entry && showdoc::ascii_lower(entry->key) == "language") {
            return std::string(entry->value);
        }
    }
    return std::nullopt;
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

void save_last_language(const std::filesystem::path& config_path, std::string_view code) {
    std::string line = "language=";
    line += code;
    line += showdoc::platform_line_end();
    (void)showdoc::replace_file_safely(config_path, line);  // a failed write is ignored
}

std::string t(const Table& tr, std::string_view key, const showdoc::Args& values) {
    const auto it = tr.find(key);
    const std::string_view raw = it != tr.end() ? std::string_view(it->second) : key;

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
