// File and path helpers: whole-file reads, safe replacement through a temporary file, and the
// program's own folder.
#include "showdoc/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "files_internal.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#if defined(__linux__)
#include <sys/auxv.h>
#endif

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace fs = std::filesystem;

namespace showdoc {

fs::path path_from_utf8(std::string_view utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string path_to_utf8(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

namespace {

std::string quoted(const fs::path& path) {
    std::string text(1, '\'');
    text += path_to_utf8(path);
    text += '\'';
    return text;
}

#if defined(_WIN32)

// The system's text for an error code, in the user's language, as UTF-8 (the narrow forms of
// the system's messages are in the ANSI code page, which isn't UTF-8).
std::string system_reason(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length != 0 && buffer != nullptr) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr,
                                              0, nullptr, nullptr);
        if (bytes > 0) {
            text.resize(static_cast<std::size_t>(bytes));
            WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), bytes,
                                nullptr, nullptr);
        }
    }
    if (buffer != nullptr)
        LocalFree(buffer);
    if (text.empty())
        text = "system error " + std::to_string(code);
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

std::string last_reason() {
    return system_reason(GetLastError());
}

// Closes a handle when it goes out of scope.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle() { close(); }
    bool close() {
        bool ok = true;
        if (h != INVALID_HANDLE_VALUE)
            ok = CloseHandle(h) != 0;
        h = INVALID_HANDLE_VALUE;
        return ok;
    }
};

bool write_all(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr))
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

#else

std::string errno_reason(int code) {
    return std::generic_category().message(code);
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { close(); }
    bool close() {
        bool ok = true;
        if (fd >= 0)
            ok = ::close(fd) == 0;
        fd = -1;
        return ok;
    }
};

// Writes all bytes; returns 0 or the errno of the failure.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

#endif

// The text of an error code from the standard library, as UTF-8.
std::string reason(const std::error_code& ec) {
#if defined(_WIN32)
    if (ec.category() == std::system_category())
        return system_reason(static_cast<DWORD>(ec.value()));
#endif
    return ec.message();
}

// A name for a temporary file beside target that no other writer picks at the same time.
fs::path temporary_name(const fs::path& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
#if defined(_WIN32)
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    fs::path name = target;
    std::string file(1, '.');
    file += path_to_utf8(target.filename());
    file += ".tmp-";
    file += std::to_string(pid);
    file += '-';
    file += std::to_string(counter.fetch_add(1) + attempt);
    file += '-';
    file += std::to_string(stamp % 1000000007ULL);
    name.replace_filename(path_from_utf8(file));
    return name;
}

// The file a path names once symbolic links are followed (the path itself when it is none).
// Returns false with a description for a loop or a link that can't be read.
bool follow_links(const fs::path& path, fs::path& target, std::string& error) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(target, ec);
        if (ec || !fs::is_symlink(st))
            return true;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) {
            error = "cannot write " + quoted(path) + ": " + reason(ec);
            return false;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    error = "cannot write " + quoted(path) + ": too many levels of symbolic links";
    return false;
}

}  // namespace

namespace {

// Room for at least `needed` bytes, keeping the first `used`.
void grow(FileBuffer& buffer, std::size_t& capacity, std::size_t needed, std::size_t used) {
    if (needed <= capacity && buffer.data)
        return;
    std::size_t next = capacity < 65536 ? 65536 : capacity;
    while (next < needed)
        next *= 2;
    std::unique_ptr<char[]> bigger(new char[next]);
#if defined(__linux__)
    // Big buffers in huge pages where the system offers them: far fewer page faults while the
    // file is read in.
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (next >= 2 * kHuge) {
        const auto begin = reinterpret_cast<std::uintptr_t>(bigger.get());
        const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t last = (begin + next) & ~(kHuge - 1);
        if (last > first)
            static_cast<void>(
                ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
    }
#endif
    if (used > 0)
        std::memcpy(bigger.get(), buffer.data.get(), used);
    buffer.data = std::move(bigger);
    capacity = next;
}

}  // namespace

bool read_file_buffer(const fs::path& path, FileBuffer& buffer, std::string& error) {
    const std::string what = "cannot read " + quoted(path) + ": ";
    buffer = FileBuffer();
    std::size_t capacity = 0;
    std::size_t used = 0;
#if defined(_WIN32)
    Handle file;
    file.h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            error = what + "it is a folder, not a file";
            return false;
        }
        error = what + system_reason(code);
        return false;
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.h, &size) && size.QuadPart > 0)
        grow(buffer, capacity, static_cast<std::size_t>(size.QuadPart) + 1, 0);
    for (;;) {
        if (used == capacity)
            grow(buffer, capacity, capacity + 1, used);
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(capacity - used, 1u << 30));
        if (!ReadFile(file.h, buffer.data.get() + used, want, &got, nullptr)) {
            error = what + last_reason();
            return false;
        }
        if (got == 0)
            break;
        used += got;
    }
#else
    Descriptor file;
    do {
        file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) {
        error = what + errno_reason(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        error = what + errno_reason(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = what + "it is a folder, not a file";
        return false;
    }
    // One allocation for a regular file (one byte more, to see the end at once); files whose size
    // isn't known up front grow as they are read.
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        grow(buffer, capacity, static_cast<std::size_t>(st.st_size) + 1, 0);
    for (;;) {
        if (used == capacity)
            grow(buffer, capacity, capacity + 1, used);
        const ssize_t n = ::read(file.fd, buffer.data.get() + used, capacity - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = what + errno_reason(errno);
            return false;
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
#endif
    buffer.size = used;
    return true;
}

std::optional<std::string> read_file_bytes(const fs::path& path, std::string& error) {
    FileBuffer buffer;
    if (!read_file_buffer(path, buffer, error))
        return std::nullopt;
    return std::string(buffer.view());
}

std::string write_file_bytes(const fs::path& path, std::string_view bytes) {
    const std::string what = "cannot write " + quoted(path) + ": ";
#if defined(_WIN32)
    Handle file;
    file.h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.h == INVALID_HANDLE_VALUE)
        return what + last_reason();
    if (!write_all(file.h, bytes))
        return what + last_reason();
    if (!file.close())
        return what + last_reason();
#else
    Descriptor file;
    do {
        file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0)
        return what + errno_reason(errno);
    if (const int code = write_all(file.fd, bytes); code != 0)
        return what + errno_reason(code);
    if (!file.close())
        return what + errno_reason(errno);
#endif
    return {};
}

std::string replace_file_safely(const fs::path& path, std::string_view bytes) {
    return replace_file_streaming(path, [bytes](const ChunkSink& sink) -> std::string {
        sink(bytes);
        return {};
    });
}

std::string replace_file_streaming(const fs::path& path,
                                   const std::function<std::string(const ChunkSink&)>& produce) {
    const std::string what = "cannot write " + quoted(path) + ": ";
    fs::path target;
    std::string error;
    if (!follow_links(path, target, error))
        return error;

    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    const bool exists = !ec && fs::exists(status);
    if (exists) {
        if (fs::is_directory(status))
            return what + "it is a folder, not a file";
        if (!fs::is_regular_file(status))
            return what + "it is not a regular file";
    }
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    if (!fs::is_directory(folder, ec))
        return what + "the folder " + quoted(folder) + " does not exist";

#if defined(_WIN32)
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (exists) {
        attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            return what + "file is read-only";
    }
    fs::path temp;
    Handle file;
    for (unsigned attempt = 0; attempt < 100 && file.h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = temporary_name(target, attempt);
        file.h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return what + last_reason();
    }
    if (file.h == INVALID_HANDLE_VALUE)
        return what + "no temporary file could be created beside it";
    std::string write_error;
    const ChunkSink sink = [&](std::string_view chunk) {
        if (!write_error.empty())
            return false;
        if (!write_all(file.h, chunk))
            write_error = what + last_reason();
        return write_error.empty();
    };
    std::string produce_error = produce(sink);
    if (write_error.empty() && produce_error.empty()) {
        if (!FlushFileBuffers(file.h))
            write_error = what + last_reason();
    }
    if (!file.close() && write_error.empty())
        write_error = what + last_reason();
    if (write_error.empty() && produce_error.empty()) {
        if (!MoveFileExW(temp.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            write_error = what + last_reason();
        } else {
            if (attributes != INVALID_FILE_ATTRIBUTES)
                SetFileAttributesW(target.c_str(), attributes);
            return {};
        }
    }
    DeleteFileW(temp.c_str());
    return !produce_error.empty() ? produce_error : write_error;
#else
    struct stat st {};
    const bool have_stat = exists && ::stat(target.c_str(), &st) == 0;
    if (have_stat && (st.st_mode & S_IWUSR) == 0)
        return what + "file is read-only";
    fs::path temp;
    Descriptor file;
    for (unsigned attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temp = temporary_name(target, attempt);
        file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno != EEXIST && errno != EINTR)
            return what + errno_reason(errno);
    }
    if (file.fd < 0)
        return what + "no temporary file could be created beside it";
    std::string write_error;
    const ChunkSink sink = [&](std::string_view chunk) {
        if (!write_error.empty())
            return false;
        if (const int code = write_all(file.fd, chunk); code != 0)
            write_error = what + errno_reason(code);
        return write_error.empty();
    };
    const std::string produce_error = produce(sink);
    if (write_error.empty() && produce_error.empty()) {
        if (have_stat) {
            // Same owner (where allowed) and permissions as the file it replaces.
            if (::fchown(file.fd, st.st_uid, st.st_gid) != 0) {
                // Only privileged writers may give a file away; the permissions still apply.
            }
            if (::fchmod(file.fd, st.st_mode & 07777) != 0)
                write_error = what + errno_reason(errno);
        }
        if (write_error.empty() && ::fsync(file.fd) != 0)
            write_error = what + errno_reason(errno);
    }
    if (!file.close() && write_error.empty())
        write_error = what + errno_reason(errno);
    if (write_error.empty() && produce_error.empty()) {
        if (::rename(temp.c_str(), target.c_str()) == 0) {
            // Make the rename itself durable; a folder that can't be synced is no failure.
            Descriptor dir;
            dir.fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
            if (dir.fd >= 0)
                static_cast<void>(::fsync(dir.fd));
            return {};
        }
        write_error = what + errno_reason(errno);
    }
    ::unlink(temp.c_str());
    return !produce_error.empty() ? produce_error : write_error;
#endif
}

fs::path executable_dir(bool resolve_links) {
    std::error_code ec;
#if defined(_WIN32)
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return fs::current_path(ec);
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    fs::path exe(buffer);
    if (resolve_links) {
        fs::path resolved = fs::canonical(exe, ec);
        if (!ec)
            exe = resolved;
    }
    return exe.parent_path();
#elif defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0)
        return fs::current_path(ec);
    buffer.resize(std::strlen(buffer.c_str()));
    fs::path exe = fs::absolute(path_from_utf8(buffer), ec).lexically_normal();
    if (resolve_links) {
        fs::path resolved = fs::canonical(exe, ec);
        if (!ec)
            exe = resolved;
    }
    return exe.parent_path();
#else
    const fs::path resolved = fs::canonical("/proc/self/exe", ec);
    if (!resolve_links) {
#if defined(__linux__)
        if (const char* started_as = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
            started_as != nullptr && *started_as != '\0') {
            std::error_code abs_ec;
            const fs::path exe = fs::absolute(fs::path(started_as), abs_ec);
            if (!abs_ec)
                return exe.lexically_normal().parent_path();
        }
#endif
    }
    if (!ec)
        return resolved.parent_path();
    return fs::current_path(ec);
#endif
}

}  // namespace showdoc
