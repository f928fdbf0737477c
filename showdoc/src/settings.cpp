/*
 * Picks the settings file in effect, reads text from it and stores the language choice. Reading
 * and writing share one preference: whatever stands at the user's path wins, otherwise the file
 * beside the program counts. A new file goes beside the program if that folder takes files, else
 * into the user's folder. The functions that read or write contents turn a std::exception into an
 * empty optional or SettingsSaved::Nowhere, so a caller sees a failed read as having no settings.
 */
#include "showdoc/settings.h"

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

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
    // With an error_code a refused lookup doesn't throw; it gives a type other than not_found, so
    // the path counts as taken.
    std::error_code ec;
    return std::filesystem::status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

// The two files are never merged: a user file hides the program's one even when it is empty or
// can't be read.
std::filesystem::path settings_file_to_read(const SettingsPlaces& places) {
    if (!places.user_config_dir.empty()) {
        std::filesystem::path user_file = user_settings_path(places.user_config_dir);
        if (something_at(user_file))
            return user_file;
    }
    return settings_path(places.program_dir);
}

namespace {

// Stops reading a file once as much as is wanted has come.
struct EnoughRead {};

// The first limit bytes of file and whether the file goes on beyond them.
Result<std::string> read_file_start(const std::filesystem::path& file, std::size_t limit,
                                    bool& cut) {
    std::string text;
    cut = false;
    try {
        const Status read = read_file_chunks(
            file,
            [&](std::string_view piece) {
                // Takes at most one byte more than limit, as proof that the file goes on. With
                // limit 10 and 8 bytes held, a piece of 6 adds 3 and makes 11. The size is at most
                // limit on entry, since going above it throws, so the subtraction can't wrap.
                text.append(piece.substr(0, limit + 1 - text.size()));
                if (text.size() > limit)
                    throw EnoughRead{};
            },
            limit + 1);
        if (!read)
            return read.failure();
    } catch (const EnoughRead&) {
        // EnoughRead isn't a std::exception, so the callers' handlers would let it pass; it must
        // be caught here. A file of exactly limit bytes never comes this way and isn't marked as
        // cut.
        text.resize(limit);
        cut = true;
    }
    return text;
}

// Drop keeps what is valid and loses the rest; otherwise a single bad byte refuses the whole text.
std::optional<std::string> key_value_text(std::string bytes, Utf8Errors invalid) {
    if (invalid == Utf8Errors::Drop)
        return drop_invalid_utf8(bytes);
    if (!is_valid_utf8(bytes))
        return std::nullopt;
    return bytes;
}

}  // namespace

// Reads the file whole, without the limit that read_settings_text sets.
std::optional<std::string> read_key_value_file(const std::filesystem::path& file,
                                               Utf8Errors invalid) {
    try {
        Result<std::string> bytes = read_file_bytes(file);
        if (!bytes)
            return std::nullopt;
        return key_value_text(std::move(bytes).value(), invalid);
    } catch (const std::exception&) {
        return std::nullopt;  // an unreadable file is taken as a missing one
    }
}

std::optional<std::string> read_settings_text(const SettingsPlaces& places, Utf8Errors invalid) {
    try {
        bool cut = false;
        Result<std::string> bytes =
            read_file_start(settings_file_to_read(places), kSettingsReadLimit, cut);
        if (!bytes)
            return std::nullopt;
        if (cut) {
            // The whole lines read: up to the last line end ("\r\n" ends where its "\n" does).
            const std::size_t end = bytes->find_last_of("\r\n");
            // "a=1\nb=2\nc" has its last line end at 7 and keeps 8 bytes, "a=1\nb=2\n". Half a
            // line could pass for a shorter value, and a UTF-8 sequence split at the limit would
            // make the strict check below refuse everything, so this comes first. Without a line
            // end nothing is kept.
            bytes->resize(end == std::string::npos ? 0 : end + 1);
        }
        return key_value_text(std::move(bytes).value(), invalid);
    } catch (const std::exception&) {
        return std::nullopt;  // as read_key_value_file
    }
}

// Gives every value in file order, repeated and empty ones too, and leaves the choice to the
// caller. The views point into text, which must outlive them.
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
        std::string line = "language=";
        line += code;
        line += platform_line_end();

        const bool has_user_folder = !places.user_config_dir.empty();
        const std::filesystem::path user_file =
            has_user_folder ? user_settings_path(places.user_config_dir) : std::filesystem::path();
        // A user file already there is written straight away: reading prefers it, so a choice
        // saved beside the program would stay hidden.
        if (!has_user_folder || !something_at(user_file)) {
            // Once this folder is chosen, a failed replacement gives Nowhere; the user's folder
            // isn't tried after it.
            if (can_create_files_in(places.program_dir)) {
                return replace_file_safely(settings_path(places.program_dir), line)
                           ? SettingsSaved::BesideProgram
                           : SettingsSaved::Nowhere;
            }
            if (!has_user_folder)
                return SettingsSaved::Nowhere;
            std::error_code ec;
            // A folder that already exists is no error here, so ec means it couldn't be made.
            std::filesystem::create_directories(user_file.parent_path(), ec);
            if (ec)
                return SettingsSaved::Nowhere;
        }
        return replace_file_safely(user_file, line) ? SettingsSaved::ForUser
                                                    : SettingsSaved::Nowhere;
    } catch (const std::exception&) {
        return SettingsSaved::Nowhere;
    }
}

}  // namespace showdoc
