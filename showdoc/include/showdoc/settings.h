// The settings file both programs keep, "config.cfg": lines of key=value, of which only
// "language" is used. Each program applies its own rule to the values it finds (which line wins,
// whether case counts); where the file lies, reading its lines and writing it are done here, once.
//
// The file lies beside the program where the user may write there (a copy in a folder of the
// user's, a build tree). A program installed where the user may not write (/usr, C:\Program Files)
// keeps it in the user's settings folder instead, in a folder both programs share:
// "<user settings folder>/Orvanto Show Tools/config.cfg".
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace showdoc {

// The places the settings file may lie in.
struct SettingsPlaces {
    // The folder that holds the program.
    std::filesystem::path program_dir;
    // The user's settings folder (~/.config, %LOCALAPPDATA%); empty when there is none.
    std::filesystem::path user_config_dir;
};

// <program_dir>/config.cfg
std::filesystem::path settings_path(const std::filesystem::path& program_dir);

// <user_config_dir>/Orvanto Show Tools/config.cfg
std::filesystem::path user_settings_path(const std::filesystem::path& user_config_dir);

// The settings file a start reads: the user's when something is at its name (a file that can't
// be read then gives no setting), else the one beside the program.
std::filesystem::path settings_file_to_read(const SettingsPlaces& places);

// How bytes that aren't UTF-8 are taken: dropped, or as a reason to read nothing.
enum class Utf8Errors { Drop, Refuse };

// The text of a key=value file (the settings file, a language file); nothing when it is missing,
// can't be read, or (Refuse) isn't UTF-8.
std::optional<std::string> read_key_value_file(const std::filesystem::path& file,
                                               Utf8Errors invalid);

// The most of the settings file a start reads. The file holds one short line; a bigger one (a
// file planted or grown by mistake) is read no further, so that a start takes no longer for it.
inline constexpr std::size_t kSettingsReadLimit = 4096;

// The text of the settings file a start reads (settings_file_to_read), as read_key_value_file
// takes it, from no more than its first kSettingsReadLimit bytes. Of a file that goes on beyond
// them, the lines that end within them; the line they cut is no line of it.
std::optional<std::string> read_settings_text(const SettingsPlaces& places, Utf8Errors invalid);

// The values, trimmed and in file order, of the lines whose key is "language" in any case.
std::vector<std::string_view> language_values(std::string_view text);

// Where write_language_setting put the file.
enum class SettingsSaved { BesideProgram, ForUser, Nowhere };

// Writes the settings file, safely, as the one line "language=<code>" and the platform's line
// end, where the next start reads it:
// - the user's file when one exists, since a start reads that one first;
// - else beside the program when a file can be created in the program's folder now (tried, not
//   judged from permission bits);
// - else the user's file, its folder created as needed.
// Returns where it was written, or Nowhere when that write failed. Never throws: the setting is a
// convenience and a failure changes nothing else.
SettingsSaved write_language_setting(const SettingsPlaces& places, std::string_view code);

}  // namespace showdoc
