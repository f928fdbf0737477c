/*
 * Gives the portability tests their platform-dependent groundwork: folder listings, read-only
 * files, line ends, a sample show, a single-file propagation run and, outside Windows, a pipe with
 * a waiting writer. The Windows branches work on file attributes, the others on permission bits
 * and POSIX calls. Failed setup in make_read_only and in the pipe's constructor throws, so that a
 * test doesn't go on with a file it didn't get. The pipe runs a thread of its own, which its
 * destructor releases and joins.
 */
#include "support.h"

#include "showdoc/text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace portability {

bool is_utf8(std::string_view bytes) {
    return showdoc::is_valid_utf8(bytes);
}

// The text must come with bare "\n": an existing "\r\n" would turn into "\r\r\n" when line_end is
// "\r\n".
std::string with_line_ends(std::string_view text, std::string_view line_end) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += line_end;
        else
            out += c;
    }
    return out;
}

std::vector<std::string> entry_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // u8string gives UTF-8 on each platform, while string() would use the code page on
        // Windows. Directory order is unspecified, hence the sort below.
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void make_read_only(const fs::path& file) {
#ifdef _WIN32
    // The present attributes are read first and kept, because setting the read-only flag alone
    // would clear the others.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !SetFileAttributesW(file.c_str(), attributes | FILE_ATTRIBUTE_READONLY))
        throw std::runtime_error("cannot set the read-only attribute");
#else
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
#endif
}

bool is_read_only(const fs::path& file) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
    // The owner's bit decides; make_read_only clears it along with those of the group and the
    // others.
    return (fs::status(file).permissions() & fs::perms::owner_write) == fs::perms::none;
#endif
}

const char* sample_show_text() {
    return R"({
  "show": {
    "name": "Überraschung",
    "ID": "a1",
    "description": "",
    "patternCue": [
      {"name": "Intro", "params": {"dim": 1}},
      {"name": "Outro", "secondaryParams": {"dim": 2, "colour": "grün"}}
    ]
  }
})";
}

blockcaster::FileOutcome propagate_one(const fs::path& file, const showdoc::Value& block,
                                       std::string_view target_key, bool backup,
                                       const showdoc::LocalTime& now) {
    blockcaster::RunRequest request;
    request.files = {file};
    request.target_key = std::string(target_key);
    request.make_backup = backup;
    request.workers = 1;
    const showdoc::FixedClock clock(now);
    const std::atomic<bool> stop{false};
    blockcaster::FileOutcome outcome;
    // Stands until the callback replaces it, so a run that reports nothing comes back as a failure
    // instead of an empty outcome.
    outcome.failure.description = "the run reported no file";
    blockcaster::run_propagation(request, block, clock, stop,
                                 [&outcome](const blockcaster::FileOutcome& o) { outcome = o; });
    return outcome;
}

#ifndef _WIN32
FeedingPipe::FeedingPipe(const fs::path& path, std::string content) : path_(path) {
    // A reader that opens and closes the pipe before the writer writes ends the write with
    // EPIPE, not the test program.
    std::signal(SIGPIPE, SIG_IGN);
    // The pipe must exist before the thread starts, or the writer's open would fail at once.
    // mkfifo also fails when the path is already taken.
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path.string() + " failed");
    writer_ = std::thread([path, content = std::move(content)] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
        if (fd < 0)
            return;
        static_cast<void>(::write(fd, content.data(), content.size()));
        ::close(fd);
    });
}

FeedingPipe::~FeedingPipe() {
    // A reader of our own lets a writer that still waits in, so that it ends.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Our reading end stays open until the writer has ended. Its non-blocking open doesn't wait
    // for a writer that is already done.
    writer_.join();
    if (fd >= 0)
        ::close(fd);
}
#endif

}  // namespace portability
