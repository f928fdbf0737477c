// The Windows side of the file helpers. Paths go to the system's wide ("W") calls as they are, so
// names outside the system's code page work.
#include <windows.h>
// after windows.h
#include <bcrypt.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "files_platform.h"
#include "showdoc/files.h"

namespace fs = std::filesystem;

namespace showdoc::platform {

namespace {

HANDLE handle_of(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

std::error_code system_code(DWORD code) {
    return {static_cast<int>(code), std::system_category()};
}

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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

using CopyFile2Function = HRESULT(WINAPI*)(PCWSTR, PCWSTR, COPYFILE2_EXTENDED_PARAMETERS*);

// The system's CopyFile2, looked up where Windows implements it (KernelBase.dll). Where it is
// missing (wine, which names it in kernel32 without implementing it), nothing: the copy then goes
// through CopyFileExW.
CopyFile2Function system_copy_file2() {
    static const CopyFile2Function found = [] {
        const HMODULE base = GetModuleHandleW(L"kernelbase.dll");
        const FARPROC address = base != nullptr ? GetProcAddress(base, "CopyFile2") : nullptr;
        return reinterpret_cast<CopyFile2Function>(reinterpret_cast<void*>(address));
    }();
    return found;
}

// Whether the process may open the path with the given access: opened and closed at once,
// nothing read or written. Folders need FILE_FLAG_BACKUP_SEMANTICS.
std::error_code may_open(const fs::path& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    const HANDLE h =
        CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return last_error();
    CloseHandle(h);
    return {};
}

// The identity, size, modification and change time of an open file, into facts.
std::error_code identify_handle(HANDLE h, FileFacts& facts) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(h, &info) ||
        !GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        return last_error();
    facts.device = info.dwVolumeSerialNumber;
    facts.file_id = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    facts.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    facts.modified =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime);
    facts.changed = static_cast<std::int64_t>(basic.ChangeTime.QuadPart);
    return {};
}

// FNV-1a, 64 bits, of a path as the system compares paths, without regard to case.
std::uint64_t path_hash(const fs::path& path) {
    std::error_code ec;
    fs::path whole = fs::absolute(path, ec);
    std::wstring name = (ec ? path : whole).lexically_normal().wstring();
    if (!name.empty())
        CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const wchar_t c : name) {
        hash ^= static_cast<std::uint64_t>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

std::error_code last_error() {
    return system_code(GetLastError());
}

std::string reason(const std::error_code& code) {
    if (code.category() == std::system_category())
        return system_reason(static_cast<DWORD>(code.value()));
    return code.message();
}

bool name_taken(const std::error_code& code) {
    if (code.category() == std::system_category())
        return code.value() == ERROR_FILE_EXISTS || code.value() == ERROR_ALREADY_EXISTS;
    return code == std::errc::file_exists;
}

bool refused(const std::error_code& code) {
    if (code.category() == std::system_category())
        return code.value() == ERROR_ACCESS_DENIED ||
               code.value() == ERROR_UNABLE_TO_REMOVE_REPLACED;
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
}

File::~File() {
    static_cast<void>(close());
}

std::error_code File::open_read(const fs::path& path, bool follow_links) {
    // Without following links, the path's own entry, a link (reparse point) included, is opened
    // for a look first.
    const DWORD flags = follow_links ? FILE_ATTRIBUTE_NORMAL
                                     : FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const std::error_code ec = last_error();
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return std::make_error_code(std::errc::is_a_directory);
        return ec;
    }
    native_ = reinterpret_cast<std::intptr_t>(h);
    std::error_code ec;
    if (!follow_links) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(h, &info))
            ec = last_error();
        else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            ec = std::make_error_code(std::errc::is_a_directory);
    }
    // A device (NUL, CON, COM1) or a pipe opens like a file: only files on a disk are read.
    if (!ec && GetFileType(h) != FILE_TYPE_DISK)
        ec = not_a_regular_file();
    if (ec) {
        static_cast<void>(close());
        return ec;
    }
    return {};
}

std::error_code File::create_new(const fs::path& path, unsigned) {
    // CREATE_NEW fails on any existing name, a symbolic link included.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const std::error_code ec = last_error();
        // A folder at the name is refused as "access denied": the name is taken all the same.
        if (ec.value() == ERROR_ACCESS_DENIED &&
            GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return system_code(ERROR_FILE_EXISTS);
        return ec;
    }
    native_ = reinterpret_cast<std::intptr_t>(h);
    return {};
}

std::error_code File::open_write(const fs::path& path, bool follow_links) {
    const DWORD flags =
        follow_links ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return last_error();
    native_ = reinterpret_cast<std::intptr_t>(h);
    if (!follow_links) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(h, &info) &&
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            static_cast<void>(close());
            return std::make_error_code(std::errc::too_many_symbolic_link_levels);
        }
    }
    // A device or a pipe opens like a file: only a file on a disk is written.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        static_cast<void>(close());
        return not_a_regular_file();
    }
    return {};
}

namespace {

// The file's path as the system resolved it for the open handle, without the "\\?\" prefix;
// empty where the system can't tell.
std::wstring final_path(HANDLE h) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(n + 1);
    }
    if (!path.empty())
        CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

std::wstring upper(std::wstring text) {
    if (!text.empty())
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// Whether the file open at h is the one at name in the folder: the folder's path still leads to
// the folder opened (its identity), and the file's final path is the folder's final path and the
// name (or the name's long form, for a short 8.3 name), without regard to case. A folder put at
// the folder's path since, or a junction on the way, is no longer it.
std::error_code inside(const Folder& folder, const fs::path& name, HANDLE h) {
    const std::error_code elsewhere = std::make_error_code(std::errc::no_such_file_or_directory);
    FileFacts opened;
    FileFacts now;
    const HANDLE at_path = CreateFileW(folder.path().c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (at_path == INVALID_HANDLE_VALUE)
        return elsewhere;
    const std::error_code looked = identify_handle(at_path, now);
    CloseHandle(at_path);
    if (looked || folder.identify(opened) || now.device != opened.device ||
        now.file_id != opened.file_id)
        return elsewhere;
    const std::wstring in = final_path(handle_of(folder.native()));
    const std::wstring file = final_path(h);
    if (in.empty() || file.empty())
        return {};  // the system can't tell
    const fs::path opened_as(file);
    if (opened_as.parent_path() != fs::path(in))
        return elsewhere;
    const std::wstring got = opened_as.filename().wstring();
    if (got == upper(name.wstring()))
        return {};
    const fs::path whole = folder.path() / name;
    std::wstring long_form(MAX_PATH, L'\0');
    const DWORD n =
        GetLongPathNameW(whole.c_str(), long_form.data(), static_cast<DWORD>(long_form.size()));
    if (n > 0 && n < long_form.size()) {
        long_form.resize(n);
        if (upper(fs::path(long_form).filename().wstring()) == got)
            return {};
    }
    return elsewhere;
}

fs::path at(const Folder& folder, const fs::path& name) {
    return folder.path() / name;
}

}  // namespace

std::error_code File::open_read(const Folder& folder, const fs::path& name) {
    return opened_inside(folder, name, open_read(at(folder, name), false));
}

std::error_code File::open_write(const Folder& folder, const fs::path& name) {
    return opened_inside(folder, name, open_write(at(folder, name), false));
}

std::error_code File::opened_inside(const Folder& folder, const fs::path& name,
                                    std::error_code opened) {
    if (!opened)
        opened = inside(folder, name, handle_of(native_));
    if (opened)
        static_cast<void>(close());
    return opened;
}

std::error_code File::create_new(const Folder& folder, const fs::path& name, unsigned mode) {
    return create_new(at(folder, name), mode);
}

std::error_code File::open_to_lock(const Folder& folder, const fs::path& name,
                                   FileFacts& identity) {
    // An open of the show would keep other programs from saving it by a rename while the lock is
    // held: the lock is a mutex named after the file's identity instead, which the file is
    // opened for only a look to tell.
    const HANDLE file = CreateFileW(
        at(folder, name).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return last_error();
    identity = FileFacts();
    std::error_code ec = identify_handle(file, identity);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!ec && !GetFileInformationByHandle(file, &info))
        ec = last_error();
    if (!ec && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    if (!ec && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        ec = std::make_error_code(std::errc::is_a_directory);
    if (!ec)
        ec = inside(folder, name, file);
    CloseHandle(file);
    if (ec)
        return ec;
    wchar_t mutex_name[80];
    swprintf(mutex_name, 80, L"Global\\orvanto-show-%08llx-%016llx",
             static_cast<unsigned long long>(identity.device),
             static_cast<unsigned long long>(identity.file_id));
    const HANDLE h = CreateMutexW(nullptr, FALSE, mutex_name);
    if (h == nullptr)
        return last_error();
    native_ = reinterpret_cast<std::intptr_t>(h);
    return {};
}

std::error_code lock_busy() {
    return system_code(ERROR_LOCK_VIOLATION);
}

std::error_code File::lock(bool wait) {
    // A mutex its holder left when it ended (WAIT_ABANDONED) is taken all the same.
    const DWORD got = WaitForSingleObject(handle_of(native_), wait ? INFINITE : 0);
    if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) {
        owns_mutex_ = true;
        return {};
    }
    if (got == WAIT_TIMEOUT)
        return lock_busy();
    return last_error();
}

std::error_code File::identify(FileFacts& facts) const {
    facts = FileFacts();
    facts.exists = true;
    facts.regular = true;
    return identify_handle(handle_of(native_), facts);
}

std::uint64_t File::size_hint() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_of(native_), &size) || size.QuadPart < 0)
        return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::error_code File::read_some(char* data, std::size_t size, std::size_t& got) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
    if (!ReadFile(handle_of(native_), data, want, &n, nullptr))
        return last_error();
    got = n;
    return {};
}

std::error_code File::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
        DWORD written = 0;
        if (!WriteFile(handle_of(native_), bytes.data(), chunk, &written, nullptr))
            return last_error();
        bytes.remove_prefix(written);
    }
    return {};
}

std::error_code File::truncate_to_start() {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle_of(native_), start, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(handle_of(native_)))
        return last_error();
    return {};
}

std::error_code File::flush() {
    if (!FlushFileBuffers(handle_of(native_)))
        return last_error();
    return {};
}

std::error_code File::close() {
    if (native_ == -1)
        return {};
    if (owns_mutex_) {
        ReleaseMutex(handle_of(native_));
        owns_mutex_ = false;
    }
    const BOOL closed = CloseHandle(handle_of(native_));
    native_ = -1;
    return closed ? std::error_code() : last_error();
}

namespace {

// Facts about the file a path names, links followed, without its identity (identify adds it).
// A missing file is no error.
std::error_code inspect(const fs::path& path, FileFacts& facts) {
    facts = FileFacts();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return {};
        return system_code(code);
    }
    facts.exists = true;
    facts.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.regular = !facts.directory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
    facts.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    facts.attributes = attributes;
    return {};
}

}  // namespace

std::error_code identify(const fs::path& path, FileFacts& facts, bool follow_links) {
    if (const std::error_code ec = inspect(path, facts); ec || !facts.exists)
        return ec;
    // GetFileAttributesW tells of the link itself.
    if (!follow_links && (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        facts.regular = false;
        facts.link = true;
        return {};
    }
    // No access asked for: the file's facts only, whoever has it open.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE h =
        CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return last_error();
    const std::error_code ec = identify_handle(h, facts);
    CloseHandle(h);
    return ec;
}

std::error_code identify(const Folder& folder, const fs::path& name, FileFacts& facts) {
    return identify(at(folder, name), facts, false);
}

std::error_code read_link(const Folder& folder, const fs::path& name, fs::path& target) {
    std::error_code ec;
    target = fs::read_symlink(at(folder, name), ec);
    return ec;
}

Folder::~Folder() {
    if (native_ != -1)
        CloseHandle(handle_of(native_));
}

std::error_code Folder::open(const fs::path& path, const Folder* base) {
    const fs::path whole = base != nullptr && path.is_relative() ? base->path() / path : path;
    const HANDLE h = CreateFileW(whole.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return std::make_error_code(std::errc::no_such_file_or_directory);
        return system_code(code);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(h);
        return std::make_error_code(std::errc::not_a_directory);
    }
    if (native_ != -1)
        CloseHandle(handle_of(native_));
    native_ = reinterpret_cast<std::intptr_t>(h);
    path_ = whole;
    return {};
}

std::error_code Folder::identify(FileFacts& facts) const {
    facts = FileFacts();
    facts.exists = true;
    facts.directory = true;
    return identify_handle(handle_of(native_), facts);
}

std::error_code may_read(const Folder& folder, const fs::path& name) {
    return may_open(at(folder, name), GENERIC_READ);
}

std::error_code may_write(const Folder& folder, const fs::path& name) {
    return may_open(at(folder, name), FILE_WRITE_DATA);
}

std::error_code may_create_in(const Folder& folder) {
    const std::error_code ec = may_open(folder.path(), FILE_ADD_FILE, FILE_FLAG_BACKUP_SEMANTICS);
    // Creating a file in a missing folder fails for its path, as the real creation reports it.
    if (ec.value() == ERROR_FILE_NOT_FOUND)
        return system_code(ERROR_PATH_NOT_FOUND);
    return ec;
}

std::error_code may_replace(const Folder& folder, const fs::path& name, const FileFacts&) {
    // The replace removes the old file's name.
    return may_open(at(folder, name), DELETE);
}

std::error_code keep_owner_and_mode(File&, const FileFacts&, const Folder&, const fs::path&) {
    return {};  // ReplaceFileW keeps the access list and the attributes
}

namespace {

std::error_code move_over(const fs::path& from, const fs::path& to, const FileFacts& old,
                          bool& old_removed) {
    old_removed = false;
    if (old.exists) {
        // Keeps the replaced file's access list, attributes, streams and creation time. It is
        // given whole paths: a name alone (a file of the working folder) fails with "The
        // directory name is invalid".
        std::error_code ec;
        const fs::path replaced = fs::absolute(to, ec);
        if (ec)
            return ec;
        const fs::path replacement = fs::absolute(from, ec);
        if (ec)
            return ec;
        if (ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr)) {
            // Where the system's replace doesn't keep the attributes (wine), they are set again.
            constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
            const DWORD now = GetFileAttributesW(to.c_str());
            if (now != INVALID_FILE_ATTRIBUTES && (now & kKept) != (old.attributes & kKept))
                SetFileAttributesW(to.c_str(), (now & ~kKept) | (old.attributes & kKept));
            return {};
        }
        const DWORD code = GetLastError();
        // The file vanished meanwhile, or the system took it away but couldn't rename the new
        // one: a plain move puts the new file in its place.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_UNABLE_TO_MOVE_REPLACEMENT)
            return system_code(code);
        if (!MoveFileExW(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            old_removed = code == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
            return last_error();
        }
        return {};
    }
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return last_error();
    return {};
}

}  // namespace

std::error_code move_over(const Folder& folder, const fs::path& from, const fs::path& to,
                          const FileFacts& old, bool& old_removed) {
    return move_over(at(folder, from), at(folder, to), old, old_removed);
}

void sync_folder(const fs::path&) {
    // NTFS keeps its own journal of renames; a folder can't be flushed like a file.
}

void sync_folder(const Folder&) {}

std::error_code exchange(const Folder&, const fs::path&, const fs::path&) {
    // ReplaceFileW keeps what the user set on the file; there is no swap of two names.
    return std::make_error_code(std::errc::operation_not_supported);
}

std::error_code remove_file(const fs::path& path) {
    if (!DeleteFileW(path.c_str()))
        return last_error();
    return {};
}

std::error_code remove_file(const Folder& folder, const fs::path& name) {
    // Opened first, never through a link at the name, and removed only when it is that name in
    // the folder: a folder put at the folder's path since keeps its files.
    const HANDLE h = CreateFileW(
        at(folder, name).c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return last_error();
    std::error_code ec = inside(folder, name, h);
    if (!ec) {
        FILE_DISPOSITION_INFO removed{};
        removed.DeleteFile = TRUE;
        if (!SetFileInformationByHandle(h, FileDispositionInfo, &removed, sizeof removed))
            ec = last_error();
    }
    CloseHandle(h);
    return ec;
}

void hold(File&) {}

std::error_code remove_if_unheld(const Folder& folder, const fs::path& name) {
    // Only a plain file, never a link; one that is open (shared without deletion, as ours are)
    // can't be removed.
    const fs::path path = at(folder, name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return last_error();
    if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return not_a_regular_file();
    if (!DeleteFileW(path.c_str())) {
        const DWORD code = GetLastError();
        return code == ERROR_SHARING_VIOLATION ? lock_busy() : system_code(code);
    }
    return {};
}

bool renames_open_files() {
    return false;
}

fs::path folder_for_copies() {
    std::error_code ec;
    const fs::path system_temp = fs::temp_directory_path(ec);
    return ec ? fs::path() : system_temp;
}

std::error_code copy_to_new(const Folder& from_folder, const fs::path& from_name,
                            const Folder& to_folder, const fs::path& to_name, unsigned,
                            bool& reading, File*) {
    const fs::path from = at(from_folder, from_name);
    const fs::path to = at(to_folder, to_name);
    // Only a regular file of the folder, never through a link at its name, is copied: found out
    // on a handle before the copy opens it again.
    reading = true;
    const HANDLE in =
        CreateFileW(from.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return last_error();
    BY_HANDLE_FILE_INFORMATION info{};
    std::error_code ec;
    if (!GetFileInformationByHandle(in, &info))
        ec = last_error();
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        ec = std::make_error_code(std::errc::is_a_directory);
    else if (GetFileType(in) != FILE_TYPE_DISK)
        ec = not_a_regular_file();
    if (!ec)
        ec = inside(from_folder, from_name, in);
    CloseHandle(in);
    if (ec)
        return ec;

    // The system's copy: never over an existing name; it keeps the file's attributes and streams.
    // Anything at the name (a folder, which the copy would refuse as "access denied", a link)
    // takes it.
    reading = false;
    if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES)
        return system_code(ERROR_FILE_EXISTS);
    DWORD code = ERROR_SUCCESS;
    if (const CopyFile2Function copy_file2 = system_copy_file2()) {
        COPYFILE2_EXTENDED_PARAMETERS parameters{};
        parameters.dwSize = sizeof parameters;
        parameters.dwCopyFlags = COPY_FILE_FAIL_IF_EXISTS;
        const HRESULT copied = copy_file2(from.c_str(), to.c_str(), &parameters);
        if (FAILED(copied))
            code = HRESULT_FACILITY(copied) == FACILITY_WIN32 ? HRESULT_CODE(copied)
                                                              : static_cast<DWORD>(copied);
    } else if (!CopyFileExW(from.c_str(), to.c_str(), nullptr, nullptr, nullptr,
                            COPY_FILE_FAIL_IF_EXISTS)) {
        code = GetLastError();
    }
    if (code != ERROR_SUCCESS) {
        // The name taken meanwhile is the system's own refusal; anything else may have left a
        // part of the copy.
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            DeleteFileW(to.c_str());
        return system_code(code);
    }
    // Flushed to disk: a copy of a read-only file is read-only too, and can be opened for
    // writing only while the attribute is off.
    const DWORD attributes = GetFileAttributesW(to.c_str());
    const bool read_only =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only)
        SetFileAttributesW(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    const HANDLE out = CreateFileW(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        ec = last_error();
    } else {
        if (!FlushFileBuffers(out))
            ec = last_error();
        if (!CloseHandle(out) && !ec)
            ec = last_error();
    }
    if (read_only)
        SetFileAttributesW(to.c_str(), attributes);
    if (ec) {
        SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(to.c_str());
    }
    return ec;
}

std::error_code publish_new(const Folder& folder, const fs::path& from_name,
                            const fs::path& to_name) {
    const fs::path from = at(folder, from_name);
    const fs::path to = at(folder, to_name);
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces what is at to.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return {};
    const std::error_code ec = last_error();
    // A folder at the name is refused as "access denied": the name is taken all the same.
    if (ec.value() == ERROR_ACCESS_DENIED &&
        GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES)
        return system_code(ERROR_FILE_EXISTS);
    return ec;
}

namespace {

// The name of the semaphore that reserves key in folder: the folder by its identity, as a show's
// lock is named, so that every spelling of one folder ("shows", "shows\", an 8.3 name, a
// junction) reserves under one name; by its path where it can't tell.
std::wstring reservation_name(const Folder& folder, std::string_view key) {
    wchar_t folder_id[48];
    FileFacts facts;
    if (!folder.identify(facts))
        swprintf(folder_id, 48, L"%08llx-%016llx", static_cast<unsigned long long>(facts.device),
                 static_cast<unsigned long long>(facts.file_id));
    else
        swprintf(folder_id, 48, L"%016llx",
                 static_cast<unsigned long long>(path_hash(folder.path())));
    std::wstring name = L"Global\\orvanto-stamp-";
    name += folder_id;
    name += L'-';
    for (const char c : key.substr(0, 40))
        name += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return name;
}

}  // namespace

std::error_code reserve(const Folder& folder, std::string_view key, File& holder) {
    static_cast<void>(holder.close());
    // A semaphore of one, not a mutex: a mutex is taken again by the thread that holds it.
    const HANDLE h = CreateSemaphoreW(nullptr, 1, 1, reservation_name(folder, key).c_str());
    if (h == nullptr)
        return last_error();
    // The semaphore is the system's own: no file system keeps it from locking.
    if (const std::error_code injected = injected_failure("locking a reservation", folder.path())) {
        CloseHandle(h);
        return injected;
    }
    if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0) {
        CloseHandle(h);
        return lock_busy();
    }
    holder.native_ = reinterpret_cast<std::intptr_t>(h);
    return {};
}

void release_reservation(const Folder&, std::string_view, File& holder) {
    if (!holder.is_open())
        return;
    ReleaseSemaphore(handle_of(holder.native()), 1, nullptr);
    static_cast<void>(holder.close());
}

bool reserved_by_another(const Folder& folder, std::string_view key) {
    const HANDLE h = OpenSemaphoreW(SYNCHRONIZE | SEMAPHORE_MODIFY_STATE, FALSE,
                                    reservation_name(folder, key).c_str());
    // The system removes the semaphore with its last holder: none, no reservation.
    if (h == nullptr)
        return GetLastError() != ERROR_FILE_NOT_FOUND;
    const bool free = WaitForSingleObject(h, 0) == WAIT_OBJECT_0;
    if (free)
        ReleaseSemaphore(h, 1, nullptr);
    CloseHandle(h);
    return !free;
}

bool random_bytes(unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 20));
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, data, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            return false;
        data += chunk;
        size -= chunk;
    }
    return true;
}

std::uint32_t process_id() {
    return static_cast<std::uint32_t>(GetCurrentProcessId());
}

void prefer_huge_pages(char*, std::size_t) {}

}  // namespace showdoc::platform

namespace showdoc {

void fail_writes_past_the_size_limit() {}

fs::path executable_dir(bool resolve_links) {
    std::error_code ec;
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
}

}  // namespace showdoc
