// Scratch folders, byte-exact files (testsupport/file_bytes.h) and snapshots of folders for the
// blockcaster core tests.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "blockcaster/core/lang.h"
#include "showdoc/files.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace blockcaster::testing {

namespace fs = std::filesystem;

using TempDir = orvtest::TempDir;

using orvtest::read_bytes;
using orvtest::write_bytes;

// Text written with "\n" line ends, as the writer puts it on this platform.
inline std::string with_platform_line_ends(std::string_view text) {
#ifdef _WIN32
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
#else
    return std::string(text);
#endif
}

// Every entry under folder, by its path relative to folder: a folder as "folder", a link as
// "link to <target>", a file as its bytes, each followed by " (read-only)" when the owner may not
// write it. Shows any byte, name or permission a run changed. Leaves out the stamp reservation
// (".orvstamp-<stamp>") of a run or restore in progress, which is there only while it runs (the
// reservation's own tests see it go).
inline std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = showdoc::path_to_utf8(fs::relative(entry.path(), folder));
        if (name.rfind(".orvstamp-", 0) == 0)
            continue;
        std::string& seen = entries[name];
        if (entry.is_symlink()) {
            seen = "link to " + showdoc::path_to_utf8(fs::read_symlink(entry.path()));
            continue;
        }
        seen = entry.is_directory() ? "folder" : read_bytes(entry.path());
        if ((entry.status().permissions() & fs::perms::owner_write) == fs::perms::none)
            seen += " (read-only)";
    }
    return entries;
}

// A table of texts (code "xx"); a key it doesn't hold shows as itself.
inline Lang table_of(showdoc::TextTable texts) {
    Lang lang;
    lang.code = "xx";
    lang.data = std::move(texts);
    return lang;
}

}  // namespace blockcaster::testing
