// Temporary folders for the tests of every component.
#pragma once

#include <filesystem>
#include <string_view>

namespace orvtest {

// A fresh, empty folder under the system's temporary folder, removed with everything in it when
// the object goes. Read-only files and folders left by a test (permission bits, or the read-only
// attribute on Windows) don't stop the clean-up.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // A path inside the folder from a UTF-8 relative name.
    std::filesystem::path operator/(std::string_view utf8_name) const;

  private:
    std::filesystem::path path_;
};

}  // namespace orvtest
