/*
 * Finds, reads and writes a small key=value settings file that lives either in the user's
 * configuration folder or beside the program. Whatever is at the user's path wins, and writing
 * applies the same test as reading, so a saved language lands where the next read looks. Reading
 * and writing turn exceptions into an empty result or SettingsSaved::Nowhere.
 */
#include "showdoc/settings.h"

#include <exception>

#include "showdoc/files.h"
#include "showdoc/json.h"
#include "showdoc/text.h"

namespace showdoc {

std::filesystem::path settings_path(const std::filesystem::path& program_dir) {
    return program_dir / path_from_utf8("config.cfg");
}

std::filesystem::path user_settings_path(const std::filesystem::path& user_config_dir) {
    return user_config_dir / path_from_utf8("Orvanto Show Tools") / path_from_utf8("config.cfg");
}

namespace {

// Anything at the path, even what can't be read; a link that leads nowhere counts as nothing.
bool something_at(const std::filesystem::path& path) {
    std::error_code ec;
    // An error such as a denied permission gives a type other than not_found, so it counts as
    // something.
    return std::filesystem::status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::filesystem::path settings_file_to_read(const SettingsPlaces& places) {
    if (!places.user_config_dir.empty()) {
        std::filesystem::path user_file = user_settings_path(places.user_config_dir);
        // Presence alone decides: a user file that can't be read is still chosen over the one
        // beside the program.
        if (something_at(user_file))
            return user_file;
    }
    return settings_path(places.program_dir);
}

std::optional<std::string> read_key_value_file(const std::filesystem::path& file,
                                               Utf8Errors invalid) {
    try {
        Result<std::string> bytes = read_file_bytes(file);
        if (!bytes)
            return std::nullopt;
        // With Drop, one bad byte costs only itself; otherwise it makes the whole file count as
        // missing.
        if (invalid == Utf8Errors::Drop)
            return drop_invalid_utf8(*bytes);
        if (!is_valid_utf8(*bytes))
            return std::nullopt;
        return std::move(bytes).value();
    } catch (const std::exception&) {
        return std::nullopt;  // an unreadable file is taken as a missing one
    }
}

// Returns views, so the text must outlive them. Repeated keys are kept in file order:
// "Language=de" followed by "language=fr" gives "de" and "fr".
std::vector<std::string_view> language_values(std::string_view text) {
    std::vector<std::string_view> values;
    for (const std::string_view line : split_lines(text)) {
        const std::optional<KeyValue> entry = key_value_line(line);
        if (entry && ascii_lower(entry->key) == "language")
            values.push_back(entry->value);
    }
    return values;
}

SettingsSaved write_language_setting(const SettingsPlaces& places, std::string_view code) {
    try {
        // For the code "de" this is "language=de" and a line end, and it becomes the file's whole
        // content.
        std::string line = "language=";
        line += code;
        line += platform_line_end();

        const bool has_user_folder = !places.user_config_dir.empty();
        const std::filesystem::path user_file =
            has_user_folder ? user_settings_path(places.user_config_dir) : std::filesystem::path();
        // The place beside the program is used only while no user file exists, since an existing
        // one would hide what is written there.
        if (!has_user_folder || !something_at(user_file)) {
            if (can_create_files_in(places.program_dir)) {
                return replace_file_safely(settings_path(places.program_dir), line)
                           ? SettingsSaved::BesideProgram
                           : SettingsSaved::Nowhere;
            }
            if (!has_user_folder)
                return SettingsSaved::Nowhere;
            std::error_code ec;
            std::filesystem::create_directories(user_file.parent_path(), ec);
            // The error code is tested, not the return value, which is also false when the folder
            // already exists.
            if (ec)
                return SettingsSaved::Nowhere;
        }
        // Reached with a user file already there or with its folder just made.
        return replace_file_safely(user_file, line) ? SettingsSaved::ForUser
                                                    : SettingsSaved::Nowhere;
    } catch (const std::exception&) {
        return SettingsSaved::Nowhere;
    }
}

}  // namespace showdoc
