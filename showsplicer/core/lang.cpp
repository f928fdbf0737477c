/*
 * Turns key=value language files into tables and looks texts up in them. A start goes from
 * load_last_language through start_language, which narrows the saved value to a known code, to
 * load_language, which reads that code's table. Problems with a file don't come back as errors: an
 * unreadable one ends as an empty table, and lookups then fall back. The table is passed into each
 * lookup, so nothing here keeps a current language.
 */
#include "showsplicer/core/lang.h"

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/settings.h"

namespace showsplicer {

// Only builds paths and doesn't look at the disk, so a missing file shows up later, as an empty
// table from load_language_file.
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
            // Replacing is what lets a later line win: "a=1" followed by "a=2" leaves "2", where a
            // plain insert would keep "1".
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

// The code only picks from the list and is never made into a path itself. An unlisted code still
// comes back in the result, with an empty table.
Language load_language(const std::filesystem::path& program_dir, std::string_view code) {
    Language language{std::string(code), {}};
    for (const LangFile& file : lang_files(program_dir)) {
        if (file.code == code) {
            language.table = load_language_file(file.path);
        }
    }
    return language;
}

Language saved_language(const showdoc::SettingsPlaces& places) {
    return load_language(places.program_dir, start_language(load_last_language(places)));
}

std::optional<std::string> load_last_language(const showdoc::SettingsPlaces& places) {
    // A file that isn't UTF-8 gives nothing; the first language line decides, even with an empty
    // value, and its case is kept.
    static constexpr showdoc::SettingRules kRules{showdoc::Utf8Errors::Refuse, false, false};
    return showdoc::read_language_setting(places, kRules);
}

std::string start_language(const std::optional<std::string>& saved) {
    // A saved value may be present but empty, since load_last_language passes that on; it is no
    // code, so it ends at the default too.
    if (saved && is_language_code(*saved)) {
        return *saved;
    }
    return std::string(kDefaultLanguage);
}

void save_last_language(const showdoc::SettingsPlaces& places, std::string_view code) {
    static_cast<void>(showdoc::write_language_setting(places, code));
}

std::string t(const Table& tr, std::string_view key, const showdoc::Args& values) {
    // Backslash-n is a line break; fields are filled only when values are passed; the keys of
    // kGermanFallbacks show their German texts where a table lacks them.
    static constexpr showdoc::LookupRules kRules{true, showdoc::LookupRules::Format::OnlyWithValues,
                                                 kGermanFallbacks};
    return showdoc::lookup_text(tr, key, values, kRules);
}

showdoc::TextSource text_source(const Table& tr) {
    // The returned source holds a reference to the table, not a copy, so the table must outlive
    // it.
    return [&tr](std::string_view key, const showdoc::Args& values) { return t(tr, key, values); };
}

ShowTexts show_texts(const Table& tr) {
    // Filled by position: the order must follow the members of ShowTexts, and two swapped texts
    // would still compile.
    return {t(tr, "source_show_name_missing"), t(tr, "source_show_id_missing"),
            t(tr, "cue_name_missing"),         t(tr, "cue_uuid_missing"),
            t(tr, "cue_uuid_label"),           t(tr, "cue_duration_label")};
}

std::string language_label(const Table& tr, std::string_view code) {
    // Asked before the lookup because t never reports a missing key: it would return a fallback or
    // the key itself as the label.
    if (tr.contains("label_language")) {
        return t(tr, "label_language");
    }
    return code == kDefaultLanguage ? "Sprache:" : "Language:";
}

std::string indices_text(const std::vector<std::size_t>& indices) {
    std::string out = "[";
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // The separator goes before each number but the first, so no trailing comma needs
        // removing; an empty list gives "[]".
        if (i > 0) {
            out += ", ";
        }
        out += std::to_string(indices[i]);
    }
    out += ']';
    return out;
}

}  // namespace showsplicer
