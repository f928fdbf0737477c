// A fresh folder for one test with its files written and read by name (byte for byte, through
// testsupport/file_bytes.h), removed afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "testsupport/file_bytes.h"
#include "testsupport/temp_dir.h"

namespace showsplicer::test_support {

// The shared temporary folder, with whole-file writes and reads by name.
class TempDir : public orvtest::TempDir {
  public:
    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        const auto file = path() / name;
        orvtest::write_bytes(file, bytes);
        return file;
    }

    std::string read(const std::string& name) const { return orvtest::read_bytes(path() / name); }
};

}  // namespace showsplicer::test_support
