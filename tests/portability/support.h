// Helpers shared by the portability tests: a scratch folder, byte-exact file access that doesn't go
// through the code under test, UTF-8 literals as paths, and the platform's expectations.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "blockcaster/core/engine.h"
#include "showdoc/clock.h"
#include "showdoc/value.h"
#include "testsupport/file_bytes.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"

namespace portability {

namespace fs = std::filesystem;

#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr bool kWindows = true;
#else
inline constexpr std::string_view kLineEnd = "\n";
inline constexpr bool kWindows = false;
#endif

// The bytes of a u8 literal as UTF-8 text in a std::string.
inline std::string utf8(std::u8string_view s) {
    return std::string(s.begin(), s.end());
}

// The path of a u8 literal, built by the standard library alone (C++20 char8_t constructor).
inline fs::path u8path(std::u8string_view s) {
    return fs::path(s);
}

// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_utf8(std::string_view bytes);

using orvtest::read_bytes;
using orvtest::write_bytes;

// text with every "\n" replaced by line_end.
std::string with_line_ends(std::string_view text, std::string_view line_end);

// The names of the entries directly in folder, as UTF-8 and sorted by byte order.
std::vector<std::string> entry_names(const fs::path& folder);

// Makes a file read-only: on Windows through its read-only attribute, elsewhere by removing the
// write permission bits.
void make_read_only(const fs::path& file);
bool is_read_only(const fs::path& file);

using orvtest::own_executable;
using orvtest::run_program;
using orvtest::RunResult;

using TempDir = orvtest::TempDir;

#ifndef _WIN32
// A named pipe (FIFO) at path whose writer, once a reader opens it, writes content and closes it:
// a reader that waits for the writer reads content, one that doesn't wait reads nothing. Gone
// with the object (a writer still waiting is let in and finishes first).
class FeedingPipe {
  public:
    FeedingPipe(const fs::path& path, std::string content);
    ~FeedingPipe();
    FeedingPipe(const FeedingPipe&) = delete;
    FeedingPipe& operator=(const FeedingPipe&) = delete;

  private:
    fs::path path_;
    std::thread writer_;
};
#endif

// A small show with two cues, an ASCII and a non-ASCII text.
const char* sample_show_text();

// One file through the propagation engine as the window runs it, with one worker and a run that
// starts at `now`.
blockcaster::FileOutcome propagate_one(const fs::path& file, const showdoc::Value& block,
                                       std::string_view target_key, bool backup,
                                       const showdoc::LocalTime& now);

}  // namespace portability
