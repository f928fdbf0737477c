// The POSIX side of the file helpers (Linux, macOS and the other Unix systems).
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "files_platform.h"
#include "showdoc/files.h"

#if defined(__linux__)
#include <linux/fs.h>
#include <sys/auxv.h>
#endif

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace fs = std::filesystem;

namespace showdoc::platform {

namespace {

std::error_code errno_code(int code) {
    return {code, std::generic_category()};
}

int fd_of(std::intptr_t native) {
    return static_cast<int>(native);
}

// openat() again after an interrupting signal; at AT_FDCWD, the path as open() takes it.
int open_retrying(const fs::path& path, int flags, mode_t mode = 0, int at = AT_FDCWD) {
    int fd = -1;
    do {
        fd = ::openat(at, path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int folder_fd(const Folder& folder) {
    return static_cast<int>(folder.native());
}

void facts_of(const struct stat& st, FileFacts& facts) {
    facts = FileFacts();
    facts.exists = true;
    facts.directory = S_ISDIR(st.st_mode);
    facts.regular = S_ISREG(st.st_mode);
    facts.link = S_ISLNK(st.st_mode);
    facts.read_only = (st.st_mode & S_IWUSR) == 0;
    facts.owner = st.st_uid;
    facts.group = st.st_gid;
    facts.mode = st.st_mode & 07777;
    facts.device = static_cast<std::uint64_t>(st.st_dev);
    facts.file_id = static_cast<std::uint64_t>(st.st_ino);
    facts.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
#if defined(__APPLE__)
    const struct timespec modified = st.st_mtimespec;
    const struct timespec changed = st.st_ctimespec;
#else
    const struct timespec modified = st.st_mtim;
    const struct timespec changed = st.st_ctim;
#endif
    facts.modified = static_cast<std::int64_t>(modified.tv_sec) * 1'000'000'000 + modified.tv_nsec;
    facts.changed = static_cast<std::int64_t>(changed.tv_sec) * 1'000'000'000 + changed.tv_nsec;
}

}  // namespace

std::error_code last_error() {
    return errno_code(errno);
}

std::string reason(const std::error_code& code) {
    return code.message();
}

bool name_taken(const std::error_code& code) {
    return code == std::errc::file_exists;
}

bool refused(const std::error_code& code) {
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
}

File::~File() {
    static_cast<void>(close());
}

namespace {

// Opens an existing regular file with flags (O_RDONLY or O_WRONLY), without waiting for anything
// (O_NONBLOCK: opening a pipe would otherwise wait for the other end, for ever); without
// follow_links a symbolic link at the path itself is refused (ELOOP). A folder gives
// is_a_directory, any other kind of file not_a_regular_file(); only a regular file is opened for
// more than a look. The descriptor, or -1 and the error in ec.
// at: the folder path is relative to (AT_FDCWD: the working folder).
int open_regular(const fs::path& path, int flags, bool follow_links, std::error_code& ec,
                 int at = AT_FDCWD) {
    const int fd = open_retrying(
        path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW), 0, at);
    if (fd < 0) {
        ec = last_error();
        // A socket can't be opened at all (ENXIO), nor a pipe for writing without a reader:
        // say what it is instead.
        struct stat st {};
        const int looked = ::fstatat(at, path.c_str(), &st, follow_links ? 0 : AT_SYMLINK_NOFOLLOW);
        if (looked == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
            ec = not_a_regular_file();
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        ec = last_error();
    else if (S_ISDIR(st.st_mode))
        ec = std::make_error_code(std::errc::is_a_directory);
    else if (!S_ISREG(st.st_mode))
        ec = not_a_regular_file();
    if (ec) {
        static_cast<void>(::close(fd));
        return -1;
    }
    // A regular file never waits; the flag goes all the same, so that the file reads and writes
    // as any other.
    if (const int now = ::fcntl(fd, F_GETFL); now >= 0)
        static_cast<void>(::fcntl(fd, F_SETFL, now & ~O_NONBLOCK));
    return fd;
}

}  // namespace

std::error_code File::open_read(const fs::path& path, bool follow_links) {
    std::error_code ec;
    native_ = open_regular(path, O_RDONLY, follow_links, ec);
    return ec;
}

std::error_code File::create_new(const fs::path& path, unsigned mode) {
    // O_EXCL with O_CREAT fails on any existing name, a symbolic link included.
    const int fd = open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return last_error();
    native_ = fd;
    return {};
}

std::error_code File::open_write(const fs::path& path, bool follow_links) {
    std::error_code ec;
    native_ = open_regular(path, O_WRONLY, follow_links, ec);
    return ec;
}

std::error_code File::open_read(const Folder& folder, const fs::path& name) {
    std::error_code ec;
    native_ = open_regular(name, O_RDONLY, false, ec, folder_fd(folder));
    return ec;
}

std::error_code File::open_write(const Folder& folder, const fs::path& name) {
    std::error_code ec;
    native_ = open_regular(name, O_WRONLY, false, ec, folder_fd(folder));
    return ec;
}

std::error_code File::create_new(const Folder& folder, const fs::path& name, unsigned mode) {
    const int fd =
        open_retrying(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode, folder_fd(folder));
    if (fd < 0)
        return last_error();
    native_ = fd;
    return {};
}

std::error_code File::open_to_lock(const Folder& folder, const fs::path& name,
                                   FileFacts& identity) {
    if (const std::error_code ec = open_read(folder, name))
        return ec;
    return identify(identity);
}

std::error_code lock_busy() {
    return std::make_error_code(std::errc::resource_unavailable_try_again);
}

std::error_code File::lock(bool wait) {
    // flock: the lock belongs to this open of the file, so that two opens in one process (two
    // threads) keep each other out as two processes do.
    for (;;) {
        if (::flock(fd_of(native_), LOCK_EX | (wait ? 0 : LOCK_NB)) == 0)
            return {};
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return lock_busy();
        return last_error();
    }
}

std::error_code File::identify(FileFacts& facts) const {
    struct stat st {};
    if (::fstat(fd_of(native_), &st) != 0)
        return last_error();
    facts_of(st, facts);
    return {};
}

std::uint64_t File::size_hint() const {
    struct stat st {};
    if (::fstat(fd_of(native_), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

std::error_code File::read_some(char* data, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t n = ::read(fd_of(native_), data, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR)
            return last_error();
    }
}

std::error_code File::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_of(native_), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return last_error();
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code File::truncate_to_start() {
    if (::ftruncate(fd_of(native_), 0) != 0 || ::lseek(fd_of(native_), 0, SEEK_SET) != 0)
        return last_error();
    return {};
}

std::error_code File::flush() {
    if (::fsync(fd_of(native_)) != 0)
        return last_error();
    return {};
}

std::error_code File::close() {
    if (native_ == -1)
        return {};
    // Closed even when close() reports an error; never retried.
    const int result = ::close(fd_of(native_));
    native_ = -1;
    return result == 0 ? std::error_code() : last_error();
}

namespace {

// The facts of what a path names (links followed) or of the path's own entry; a missing file is
// no error.
std::error_code facts_at(const fs::path& path, FileFacts& facts, bool follow_links) {
    facts = FileFacts();
    struct stat st {};
    if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return last_error();
    }
    facts_of(st, facts);
    return {};
}

}  // namespace

std::error_code identify(const fs::path& path, FileFacts& facts, bool follow_links) {
    return facts_at(path, facts, follow_links);  // stat tells it all
}

std::error_code identify(const Folder& folder, const fs::path& name, FileFacts& facts) {
    facts = FileFacts();
    struct stat st {};
    if (::fstatat(folder_fd(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return {};
        return last_error();
    }
    facts_of(st, facts);
    return {};
}

std::error_code read_link(const Folder& folder, const fs::path& name, fs::path& target) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n =
            ::readlinkat(folder_fd(folder), name.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return last_error();
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            target = buffer;
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

Folder::~Folder() {
    if (native_ != -1)
        static_cast<void>(::close(static_cast<int>(native_)));
}

std::error_code Folder::open(const fs::path& path, const Folder* base) {
#if defined(O_PATH)
    // Only a place to name files from: no right to list the folder is needed.
    constexpr int kLook = O_PATH;
#else
    constexpr int kLook = O_RDONLY;
#endif
    const int at = base != nullptr && path.is_relative() ? folder_fd(*base) : AT_FDCWD;
    const int fd = open_retrying(path, kLook | O_DIRECTORY | O_CLOEXEC, 0, at);
    if (fd < 0)
        return last_error();
    if (native_ != -1)
        static_cast<void>(::close(static_cast<int>(native_)));
    native_ = fd;
    path_ = at == AT_FDCWD ? path : base->path() / path;
    return {};
}

std::error_code Folder::identify(FileFacts& facts) const {
    struct stat st {};
    if (::fstat(folder_fd(*this), &st) != 0)
        return last_error();
    facts_of(st, facts);
    return {};
}

std::error_code may_read(const Folder& folder, const fs::path& name) {
    if (::faccessat(folder_fd(folder), name.c_str(), R_OK, AT_EACCESS) != 0)
        return last_error();
    return {};
}

std::error_code may_write(const Folder& folder, const fs::path& name) {
    if (::faccessat(folder_fd(folder), name.c_str(), W_OK, AT_EACCESS) != 0)
        return last_error();
    return {};
}

std::error_code may_create_in(const Folder& folder) {
    if (::faccessat(folder_fd(folder), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return last_error();
    return {};
}

std::error_code may_replace(const Folder& folder, const fs::path&, const FileFacts& facts) {
    struct stat st {};
    if (::fstat(folder_fd(folder), &st) != 0)
        return last_error();
    // In a sticky folder only the file's owner, the folder's owner and the administrator may
    // rename over a file.
    const uid_t self = ::geteuid();
    if ((st.st_mode & S_ISVTX) != 0 && self != 0 && self != facts.owner && self != st.st_uid)
        return std::make_error_code(std::errc::operation_not_permitted);
    return {};
}

namespace {

// The extended attributes of the file from (an open descriptor, or else a path, a link at it
// never followed) onto the file fd: the access list among them (system.posix_acl_access). True
// unless the access list could not be kept; other attributes the process may not set (security.*,
// trusted.*) are left out.
bool copy_attributes(int from_fd, const fs::path& from, int fd) {
#if defined(__linux__)
    const auto list = [&](char* names, std::size_t size) {
        return from_fd >= 0 ? ::flistxattr(from_fd, names, size)
                            : ::llistxattr(from.c_str(), names, size);
    };
    const auto get = [&](const char* name, void* value, std::size_t size) {
        return from_fd >= 0 ? ::fgetxattr(from_fd, name, value, size)
                            : ::lgetxattr(from.c_str(), name, value, size);
    };
    const ssize_t size = list(nullptr, 0);
    if (size <= 0)
        return true;  // none, or a file system without them
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t got = list(names.data(), names.size());
    if (got <= 0)
        return true;
    names.resize(static_cast<std::size_t>(got));
    bool acl_kept = true;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        at += std::strlen(name) + 1;
        const bool acl = std::strcmp(name, "system.posix_acl_access") == 0;
        const ssize_t length = get(name, nullptr, 0);
        bool kept = length >= 0;
        if (kept) {
            std::string value(static_cast<std::size_t>(length), '\0');
            const ssize_t read = get(name, value.data(), value.size());
            kept = read >= 0 &&
                   ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(read), 0) == 0;
        }
        if (acl && !kept)
            acl_kept = false;
    }
    return acl_kept;
#else
    static_cast<void>(from_fd);
    static_cast<void>(from);
    static_cast<void>(fd);
    return true;
#endif
}

// Gives fd the group (where the process may) and the permission bits of a file: mode, group and
// the file's extended attributes, access list included (copy_attributes). Where the group or the
// access list can't be kept, access is never wider than the file's: the group's bits beyond
// everyone's (a group not kept) or all but the owner's (an access list not kept) are taken away.
std::error_code keep_access(int fd, std::uint32_t group, std::uint32_t mode, int from_fd,
                            const fs::path& from) {
    std::uint32_t bits = mode & 07777;
    struct stat st {};
    // Another group gets no more than everyone else has.
    if (::fstat(fd, &st) == 0 && st.st_gid != group &&
        ::fchown(fd, static_cast<uid_t>(-1), group) != 0)
        bits &= ~std::uint32_t{070} | ((bits & 07) << 3);
    // After the owner and group: a change of owner clears the set-id bits.
    if (::fchmod(fd, bits) != 0)
        return last_error();
    // The access list sets the group's bits from its mask.
    if (!copy_attributes(from_fd, from, fd) && ::fchmod(fd, bits & 0700) != 0)
        return last_error();
    return {};
}

}  // namespace

std::error_code keep_owner_and_mode(File& file, const FileFacts& old, const Folder& from_folder,
                                    const fs::path& from_name) {
    const int fd = fd_of(file.native());
    // Only the administrator may give a file away; a member of the file's group may still give
    // it that group, so that the team keeps its access (keep_access tries the group alone).
    if (::fchown(fd, old.owner, old.group) != 0) {
        // Not given away: the new file stays the process's.
    }
    // The attributes are read from the open file, else (a file the process may write but not
    // read) from its name.
    File from;
    static_cast<void>(from.open_read(from_folder, from_name));
    return keep_access(fd, old.group, old.mode, from.is_open() ? fd_of(from.native()) : -1,
                       from_folder.path() / from_name);
}

std::error_code move_over(const Folder& folder, const fs::path& from, const fs::path& to,
                          const FileFacts&, bool& old_removed) {
    old_removed = false;  // a rename that fails changes nothing
    if (::renameat(folder_fd(folder), from.c_str(), folder_fd(folder), to.c_str()) != 0)
        return last_error();
    return {};
}

std::error_code exchange(const Folder& folder, const fs::path& a, const fs::path& b) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    const int at = folder_fd(folder);
    if (::renameat2(at, a.c_str(), at, b.c_str(), RENAME_EXCHANGE) != 0)
        return last_error();
    return {};
#else
    static_cast<void>(folder);
    static_cast<void>(a);
    static_cast<void>(b);
    return std::make_error_code(std::errc::operation_not_supported);
#endif
}

namespace {

void sync_descriptor(int at, const fs::path& folder) {
    const int fd = open_retrying(folder, O_RDONLY | O_CLOEXEC | O_DIRECTORY, 0, at);
    if (fd < 0)
        return;
    static_cast<void>(::fsync(fd));
    static_cast<void>(::close(fd));
}

}  // namespace

void sync_folder(const fs::path& folder) {
    sync_descriptor(AT_FDCWD, folder);
}

void sync_folder(const Folder& folder) {
    // A folder opened only as a place (O_PATH) can't be flushed itself.
    sync_descriptor(folder_fd(folder), ".");
}

std::error_code remove_file(const fs::path& path) {
    if (::unlink(path.c_str()) != 0)
        return last_error();
    return {};
}

std::error_code remove_file(const Folder& folder, const fs::path& name) {
    if (::unlinkat(folder_fd(folder), name.c_str(), 0) != 0)
        return last_error();
    return {};
}

void hold(File& file) {
    static_cast<void>(::flock(fd_of(file.native()), LOCK_EX | LOCK_NB));
}

std::error_code remove_if_unheld(const Folder& folder, const fs::path& name) {
    const int at = folder_fd(folder);
    const int fd =
        open_retrying(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0, at);
    if (fd < 0)
        return last_error();
    std::error_code ec;
    struct stat opened {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        ec = errno == EWOULDBLOCK ? lock_busy() : last_error();
    else if (::fstat(fd, &opened) != 0 ||
             ::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        ec = last_error();
    else if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev ||
             opened.st_ino != named.st_ino)
        ec = lock_busy();  // another file at the name by now: not the one looked at
    else if (::unlinkat(at, name.c_str(), 0) != 0)
        ec = last_error();
    static_cast<void>(::close(fd));
    return ec;
}

bool renames_open_files() {
    return true;
}

fs::path folder_for_copies() {
    std::error_code ec;
    if (const char* named = std::getenv("TMPDIR"); named != nullptr && *named != '\0') {
        if (fs::path chosen = fs::temp_directory_path(ec); !ec)
            return chosen;
    }
    if (const fs::path lasting = "/var/tmp"; fs::is_directory(lasting, ec))
        return lasting;
    const fs::path system_temp = fs::temp_directory_path(ec);
    return ec ? fs::path() : system_temp;
}

namespace {

// Copies what is left of in (from its offset on) to out, a byte at a time through a buffer.
std::error_code copy_bytes(int in, int out, bool& reading) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), kChunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            reading = true;
            return last_error();
        }
        if (got == 0)
            return {};
        std::string_view rest(buffer.get(), static_cast<std::size_t>(got));
        while (!rest.empty()) {
            const ssize_t put = ::write(out, rest.data(), rest.size());
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return last_error();
            }
            rest.remove_prefix(static_cast<std::size_t>(put));
        }
    }
}

// Copies in to the empty out: the file system's own copy where it offers one, else the bytes.
std::error_code copy_contents(int in, int out, bool& reading) {
#if defined(__linux__)
    // A clone shares the blocks until either file changes (btrfs, XFS): nothing is copied.
    if (::ioctl(out, FICLONE, in) == 0)
        return {};
    // Copied inside the system, cloned where the file system can. What it leaves (a file system
    // without it, or one that reports the end early) is copied byte by byte from where it
    // stopped: both files' offsets have moved on by what it copied.
    for (;;) {
        const ssize_t copied =
            ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
        if (copied > 0)
            continue;
        if (copied == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == ENOTSUP || errno == EBADF || errno == ETXTBSY)
            break;
        return last_error();
    }
#endif
    return copy_bytes(in, out, reading);
}

}  // namespace

std::error_code copy_to_new(const Folder& from_folder, const fs::path& from,
                            const Folder& to_folder, const fs::path& to, unsigned mode,
                            bool& reading, File* held) {
    reading = true;
    // Opened as every file is read: never waiting on a pipe or a device put in the file's place,
    // and only a regular file.
    File in;
    if (const std::error_code ec = in.open_read(from_folder, from))
        return ec;
    reading = false;
    File made;
    if (const std::error_code ec = made.create_new(to_folder, to, mode))
        return ec;
    hold(made);
    const int out = static_cast<int>(made.native());
    std::error_code ec = copy_contents(static_cast<int>(in.native()), out, reading);
    // The file's group and access, never wider (mode: its bits as asked, the umask applied).
    struct stat source {};
    struct stat made_now {};
    if (!ec && ::fstat(static_cast<int>(in.native()), &source) == 0 && ::fstat(out, &made_now) == 0)
        ec = keep_access(out, source.st_gid, made_now.st_mode & 07777,
                         static_cast<int>(in.native()), from_folder.path() / from);
    if (!ec && ::fsync(out) != 0)
        ec = last_error();
    if (ec) {
        static_cast<void>(remove_file(to_folder, to));
        return ec;
    }
    if (held != nullptr) {
        std::swap(held->native_, made.native_);
        return {};
    }
    if (const std::error_code closed = made.close()) {
        static_cast<void>(remove_file(to_folder, to));
        return closed;
    }
    return {};
}

std::error_code publish_new(const Folder& folder, const fs::path& from, const fs::path& to) {
    const int at = folder_fd(folder);
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(at, from.c_str(), at, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    // Only a system or file system without it goes on to the link.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOTSUP)
        return last_error();
#endif
    // A link never replaces: an existing name, a dangling link included, fails with EEXIST.
    if (::linkat(at, from.c_str(), at, to.c_str(), 0) != 0)
        return last_error();
    static_cast<void>(::unlinkat(at, from.c_str(), 0));
    return {};
}

namespace {

fs::path reservation_name(std::string_view key) {
    std::string name(kReservationPrefix);
    name += key;
    return path_from_utf8(name);
}

// The errors of flock on a file system that keeps no locks.
bool keeps_no_locks(int error) {
    switch (error) {
        case ENOLCK:
        case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
        case ENOTSUP:
#endif
        case ENOSYS:
        case EINVAL:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::error_code reserve(const Folder& folder, std::string_view key, File& holder) {
    static_cast<void>(holder.close());
    const fs::path name = reservation_name(key);
    const int at = folder_fd(folder);
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // A holder that lets go removes the file: whoever got its lock then finds another file, or
    // none, at the name, and tries again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Made here, or found: only a file made here is removed again when it can't be locked.
        bool made = true;
        int fd = open_retrying(name, kFlags | O_CREAT | O_EXCL, 0600, at);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = open_retrying(name, kFlags, 0, at);
            if (fd < 0 && errno == ENOENT)
                continue;  // let go meanwhile
        }
        if (fd < 0)
            return last_error();
        const auto still_named = [&] {
            struct stat opened {};
            struct stat named {};
            return ::fstat(fd, &opened) == 0 &&
                   ::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                   opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
        };
        std::error_code locked = injected_failure("locking a reservation", folder.path() / name);
        if (!locked && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            locked = last_error();
        if (locked) {
            const int error = locked.value();
            if (error == EWOULDBLOCK) {
                static_cast<void>(::close(fd));
                return lock_busy();
            }
            // Nothing is held by it: a file made here goes again, one at the name that isn't the
            // one opened (another program's by now) stays.
            if (made && still_named())
                static_cast<void>(::unlinkat(at, name.c_str(), 0));
            static_cast<void>(::close(fd));
            return keeps_no_locks(error) ? locks_unsupported() : locked;
        }
        if (still_named()) {
            holder.native_ = fd;
            return {};
        }
        static_cast<void>(::close(fd));
    }
    return lock_busy();
}

void release_reservation(const Folder& folder, std::string_view key, File& holder) {
    if (!holder.is_open())
        return;
    static_cast<void>(::unlinkat(folder_fd(folder), reservation_name(key).c_str(), 0));
    static_cast<void>(holder.close());
}

bool reserved_by_another(const Folder& folder, std::string_view key) {
    const int fd =
        open_retrying(reservation_name(key), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0,
                      folder_fd(folder));
    if (fd < 0)
        return errno != ENOENT;
    // Shared: never mistaken by another who tries the same for a holder. Held only where the lock
    // is busy: a file system that keeps no locks holds nothing (reserve makes no reservation
    // there).
    std::error_code locked =
        injected_failure("locking a reservation", folder.path() / reservation_name(key));
    while (!locked && ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if (errno != EINTR)
            locked = last_error();
    }
    static_cast<void>(::close(fd));
    return locked && !keeps_no_locks(locked.value());
}

bool random_bytes(unsigned char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t chunk = std::min<std::size_t>(size, 256);
        if (::getentropy(data, chunk) != 0)
            return false;
        data += chunk;
        size -= chunk;
    }
    return true;
}

std::uint32_t process_id() {
    return static_cast<std::uint32_t>(::getpid());
}

void prefer_huge_pages(char* data, std::size_t size) {
#if defined(__linux__)
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (size < 2 * kHuge)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + size) & ~(kHuge - 1);
    if (last > first)
        static_cast<void>(::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
#else
    static_cast<void>(data);
    static_cast<void>(size);
#endif
}

}  // namespace showdoc::platform

namespace showdoc {

void fail_writes_past_the_size_limit() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    static_cast<void>(::sigaction(SIGXFSZ, &ignore, nullptr));
}

fs::path executable_dir(bool resolve_links) {
    std::error_code ec;
#if defined(__APPLE__)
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
