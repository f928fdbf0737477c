// Whole-file reads and writes for the blockcaster core tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "showdoc/files.h"
#include "testsupport/temp_dir.h"

namespace blockcaster::testing {

namespace fs = std::filesystem;

using TempDir = orvtest::TempDir;

inline void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out) << "cannot create " << showdoc::path_to_utf8(path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

}  // namespace blockcaster::testing
