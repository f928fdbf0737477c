// Scratch folders for the file helpers' tests, and what a path holds, read independently of the
// code under test (testsupport/file_bytes.h); files are written with orvtest::write_bytes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "showdoc/files.h"
#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace showdoc::testing {

namespace fs = std::filesystem;

// A test with a fresh folder of its own.
class TempFolder : public ::testing::Test {
  public:
    // The file's bytes (orvtest::read_bytes: "<missing>" for none), or "<folder>".
    static std::string contents(const fs::path& p) {
        std::error_code ec;
        if (fs::is_directory(p, ec))
            return "<folder>";
        return orvtest::read_bytes(p);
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

// Takes every write bit from the file (Windows: sets its read-only attribute).
inline void make_read_only(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

}  // namespace showdoc::testing
