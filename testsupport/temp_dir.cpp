/*
 * Gives each test a folder of its own: the constructor builds a name from process id, clock and
 * counter and creates it, operator/ forms paths inside it, and the destructor loosens permissions
 * before it deletes the tree.
 */
#include "testsupport/temp_dir.h"

#include <atomic>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "showdoc/files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvtest {

namespace fs = std::filesystem;

namespace {

// Unique across the processes ctest runs side by side and the tests within one process.
fs::path unique_temp_folder() {
    static std::atomic<unsigned> counter{0};
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::ostringstream name;
    name << "orv_test_" << process << '_' << now << '_' << counter++;
    return fs::temp_directory_path() / name.str();
}

}  // namespace

TempDir::TempDir() : path_(unique_temp_folder()) {
    // create_directories returns false, with no error, for a folder that already exists, so a name
    // clash throws here and two tests never share files.
    if (!fs::create_directories(path_)) {
        throw std::runtime_error("cannot create a temporary folder");
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // An entry's permissions are widened before the next increment steps into it, so a locked
    // subfolder can still be walked.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
#ifdef _WIN32
        SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
#else
        std::error_code ignored;
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
#endif
    }
    fs::remove_all(path_, ec);
}

fs::path TempDir::operator/(std::string_view utf8_name) const {
    return path_ / showdoc::path_from_utf8(utf8_name);
}

}  // namespace orvtest
