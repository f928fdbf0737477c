// Scratch folders and byte-exact file access for the file helpers' tests, independent of the code
// under test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "showdoc/files.h"
#include "testsupport/temp_dir.h"

namespace showdoc::testing {

namespace fs = std::filesystem;

// A test with a fresh folder of its own.
class TempFolder : public ::testing::Test {
  public:
    // Creates or truncates a file with the bytes.
    static void put(const fs::path& p, std::string_view bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out) << "cannot create " << path_to_utf8(p);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // The file's bytes, or "<missing>" or "<folder>".
    static std::string contents(const fs::path& p) {
        std::error_code ec;
        if (fs::is_directory(p, ec))
            return "<folder>";
        std::ifstream in(p, std::ios::binary);
        if (!in)
            return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Names of the entries in a folder (the test's own by default): shows any temporary file or
    // copy left behind.
    static std::set<std::string> listing(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(path_to_utf8(entry.path().filename()));
        return names;
    }
    std::set<std::string> listing() const { return listing(dir_.path()); }

  protected:
    orvtest::TempDir dir_;
};

}  // namespace showdoc::testing
