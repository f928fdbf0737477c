// File and path helpers shared by both programs and their tools. Paths are carried as UTF-8 text
// and converted to std::filesystem::path without passing through the system's narrow code page.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace showdoc {

// UTF-8 text <-> path, exact on every platform (Windows included).
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

// Reads a whole file as bytes. On failure returns nullopt and sets error to a description
// that names the system's reason.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path, std::string& error);

// Replaces the file's contents with bytes via a temporary file in the same folder and a rename.
// Keeps the target's permissions; where the target is a symbolic link, the file it points to is
// replaced and the link stays. Refuses read-only targets. Returns an empty string on success,
// else a description. A failure leaves the target as it was and no temporary file behind.
std::string replace_file_safely(const std::filesystem::path& path, std::string_view bytes);

// Writes bytes to a new or existing file directly (truncate and write); used for backups.
// Returns an empty string on success, else a description.
std::string write_file_bytes(const std::filesystem::path& path, std::string_view bytes);

// The absolute path of the running executable's folder. With resolve_links the path of the
// executable has its symbolic links resolved; without, it is the path the program was started by
// made absolute (where the platform tells it), else the resolved one.
std::filesystem::path executable_dir(bool resolve_links);

}  // namespace showdoc
