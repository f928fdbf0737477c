// The settings file both programs keep beside them, "config.cfg": lines of key=value, of which
// only "language" is used. Each program applies its own rule to the values it finds (which line
// wins, whether case counts); reading the lines and writing the file are done here, once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace showdoc {

// <program_dir>/config.cfg
std::filesystem::path settings_path(const std::filesystem::path& program_dir);

// How bytes that aren't UTF-8 are taken: dropped, or as a reason to read nothing.
enum class Utf8Errors { Drop, Refuse };

// The text of a key=value file (the settings file, a language file); nothing when it is missing,
// can't be read, or (Refuse) isn't UTF-8.
std::optional<std::string> read_key_value_file(const std::filesystem::path& file,
                                               Utf8Errors invalid);

// The values, trimmed and in file order, of the lines whose key is "language" in any case.
std::vector<std::string_view> language_values(std::string_view text);

// Replaces the settings file, safely, with the one line "language=<code>" and the platform's line
// end. A failure is ignored: the setting is a convenience and changes nothing else.
void write_language_setting(const std::filesystem::path& settings_file, std::string_view code);

}  // namespace showdoc
