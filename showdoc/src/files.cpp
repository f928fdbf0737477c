// File and path helpers: whole-file reads, the safe replace through a temporary file (or in place
// where the folder refuses that), exclusive backups, and the checks made before writing. The calls
// into the system are behind files_platform.h.
#include "showdoc/files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "files_internal.h"
#include "files_platform.h"
#include "showdoc/text.h"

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

using Producer = std::function<Status(const ChunkSink&)>;

// Names tried for one backup: the plain one and the suffixes .2 to .100.
constexpr unsigned kBackupNames = 100;
// Random names tried for one temporary file or copy before giving up.
constexpr unsigned kTemporaryTries = 16;
// The piece of a file handed on at once when one file is copied into another.
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

std::string quoted(const fs::path& path) {
    std::string text(1, '\'');
    text += path_to_utf8(path);
    text += '\'';
    return text;
}

// The error File::open_read gives for what the facts describe: a folder, or anything else that
// is no regular file; nothing for a regular file or for nothing at all.
std::error_code unreadable_kind(const platform::FileFacts& facts) {
    if (facts.exists && facts.directory)
        return std::make_error_code(std::errc::is_a_directory);
    if (facts.exists && !facts.regular)
        return platform::not_a_regular_file();
    return {};
}

Failure read_failure(const fs::path& path, const std::error_code& code) {
    if (code == std::errc::is_a_directory)
        return path_failure(FailureAction::Read, path, FailureKind::IsFolder,
                            "it is a folder, not a regular file", code);
    if (code == platform::not_a_regular_file())
        return path_failure(FailureAction::Read, path, FailureKind::NotRegularFile,
                            "not a regular file");
    return system_failure(FailureAction::Read, path, code);
}

Failure write_failure(const fs::path& path, const std::error_code& code) {
    return system_failure(FailureAction::Write, path, code);
}

Failure write_failure(const fs::path& path, FailureKind kind, std::string_view detail,
                      std::error_code code = {}) {
    return path_failure(FailureAction::Write, path, kind, detail, code);
}

// Failures of writing in place, in the words the write and its check share.
Failure old_contents_unreadable(const fs::path& path, const std::error_code& code) {
    Failure failure =
        write_failure(path, FailureKind::OldContentsUnreadable,
                      "its old contents can't be read for a copy: " + platform::reason(code), code);
    failure.reason = platform::reason(code);
    return failure;
}

Failure no_copy_kept(const fs::path& path, const std::error_code& code) {
    Failure failure =
        write_failure(path, FailureKind::NoCopyKept,
                      "no copy of its old contents could be kept: " + platform::reason(code), code);
    failure.reason = platform::reason(code);
    return failure;
}

Failure backup_failure(const fs::path& backup, const std::error_code& code) {
    return system_failure(FailureAction::WriteBackup, backup, code);
}

FileVersion version_of(const platform::FileFacts& facts) {
    FileVersion version;
    if (!facts.exists)
        return version;
    version.exists = true;
    version.device = facts.device;
    version.file = facts.file_id;
    version.size = facts.size;
    version.modified = facts.modified;
    version.changed = facts.changed;
    return version;
}

// Whether the file path names (links followed) is still the version the caller read.
Status still_the_version(const fs::path& path, const FileVersion& expected) {
    const Result<FileVersion> now = file_version(path);
    if (now && *now == expected)
        return {};
    return write_failure(path, FailureKind::ChangedMeanwhile,
                         "another program changed it after it was read");
}

void append_hex(std::string& out, std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

// A new name in folder for a temporary file or a copy: prefix, the process id and 64 random
// bits in hex. Its length doesn't depend on the target's name; it never matches "*.json" and
// never holds ".bak.".
fs::path temporary_name(const fs::path& folder, std::string_view prefix) {
    std::array<unsigned char, 8> random{};
    if (!platform::random_bytes(random.data(), random.size())) {
        // Without the system's source the clock and a counter still differ between calls; the
        // process id tells processes apart.
        static std::atomic<std::uint64_t> counter{0};
        const auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        const std::uint64_t mixed = now ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
        std::memcpy(random.data(), &mixed, random.size());
    }
    std::string name(prefix);
    append_hex(name, platform::process_id(), 8);
    for (const unsigned char byte : random)
        append_hex(name, byte, 2);
    return folder / path_from_utf8(name);
}

// Creates a new file under a fresh temporary name in folder.
std::error_code create_temporary(platform::File& file, const fs::path& folder,
                                 std::string_view prefix, unsigned mode, fs::path& name) {
    std::error_code ec;
    for (unsigned attempt = 0; attempt < kTemporaryTries; ++attempt) {
        name = temporary_name(folder, prefix);
        ec = file.create_new(name, mode);
        if (!ec || !platform::name_taken(ec))
            break;
    }
    // Held while open: no later run's clean-up takes it for one a crash left.
    if (!ec)
        platform::hold(file);
    return ec;
}

// The file a path names once symbolic links are followed (the path itself when it is none).
Result<fs::path> follow_links(const fs::path& path) {
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(target, ec);
        if (ec || !fs::is_symlink(st))
            return target;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec)
            return write_failure(path, ec);
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    const std::error_code loop = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    Failure failure =
        write_failure(path, FailureKind::System, "too many levels of symbolic links", loop);
    failure.reason = platform::reason(loop);
    return failure;
}

fs::path folder_of(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// The file a safe replace writes, with what it must keep, checked as far as can be without
// writing.
struct Target {
    fs::path file;    // symbolic links followed
    fs::path folder;  // the folder that holds it
    platform::FileFacts facts;
    bool through_link = false;  // the path was a symbolic link when it was followed
};

Result<Target> inspect_target(const fs::path& path) {
    Result<fs::path> followed = follow_links(path);
    if (!followed)
        return followed.failure();
    Target target;
    target.file = std::move(followed).value();
    target.through_link = target.file != path;
    target.folder = folder_of(target.file);
    if (const std::error_code ec = platform::inspect(target.file, target.facts))
        return write_failure(path, ec);
    const platform::FileFacts& facts = target.facts;
    if (facts.exists && facts.directory)
        return write_failure(path, FailureKind::IsFolder, "it is a folder, not a file",
                             std::make_error_code(std::errc::is_a_directory));
    if (facts.exists && !facts.regular)
        return write_failure(path, FailureKind::NotRegularFile, "it is not a regular file");
    if (!facts.exists) {
        std::error_code ec;
        const fs::file_status folder = fs::status(target.folder, ec);
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            return write_failure(path, ec);
        if (!fs::is_directory(folder)) {
            Failure missing =
                write_failure(path, FailureKind::FolderMissing,
                              "the folder " + quoted(target.folder) + " does not exist",
                              std::make_error_code(std::errc::no_such_file_or_directory));
            missing.detail = path_to_utf8(target.folder);
            return missing;
        }
        return target;
    }
    // Read-only for everyone, the administrator included, as the user marked it.
    if (facts.read_only)
        return write_failure(path, FailureKind::ReadOnly, "file is read-only");
    if (const std::error_code ec = platform::may_write(target.file))
        return write_failure(path, ec);
    return target;
}

// The folders a copy of a file's old contents is kept in, the first that takes it: beside the
// file, where the user finds it, else the folder for copies (platform::folder_for_copies).
std::vector<fs::path> copy_folders(const fs::path& folder) {
    std::vector<fs::path> folders{folder};
    if (fs::path apart = platform::folder_for_copies(); !apart.empty())
        folders.push_back(std::move(apart));
    return folders;
}

// Whether the file could be written in place: its old contents must be readable and a copy of
// them must have a place.
Status check_in_place(const fs::path& path, const Target& target) {
    if (const std::error_code ec = platform::may_read(target.file))
        return old_contents_unreadable(path, ec);
    const std::vector<fs::path> folders = copy_folders(target.folder);
    for (const fs::path& folder : folders) {
        if (!platform::may_create_in(folder))
            return {};
    }
    return no_copy_kept(path, platform::may_create_in(target.folder));
}

// Keeps a flushed copy of bytes (a file's old contents), in the first of copy_folders that takes
// it; returns its name.
Result<fs::path> keep_copy(const fs::path& path, const Target& target, std::string_view bytes) {
    std::error_code ec;
    std::error_code first;
    for (const fs::path& folder : copy_folders(target.folder)) {
        if (folder.empty())
            continue;
        platform::File copy;
        fs::path name;
        ec = create_temporary(copy, folder, "orvcopy-", 0600, name);
        if (!ec) {
            ec = copy.write_all(bytes);
            if (!ec)
                ec = copy.flush();
            const std::error_code closed = copy.close();
            if (!ec)
                ec = closed;
            if (!ec) {
                platform::sync_folder(folder);
                return name;
            }
            static_cast<void>(platform::remove_file(name));
        }
        if (!first)
            first = ec;
    }
    return no_copy_kept(path, first);
}

// Runs the producer, writing what it hands over into file; the first failure, naming path.
std::optional<Failure> produce_into(platform::File& file, const fs::path& path,
                                    const Producer& produce) {
    std::optional<Failure> failure;
    const ChunkSink sink = [&](std::string_view chunk) {
        if (failure)
            return false;
        if (const std::error_code ec = file.write_all(chunk))
            failure = write_failure(path, ec);
        return !failure;
    };
    Status produced;
    try {
        produced = produce(sink);
    } catch (const std::bad_alloc&) {
        // A failure like any other: the caller takes the temporary file away or puts the old
        // contents back.
        produced = write_failure(path, FailureKind::OutOfMemory, kOutOfMemoryText);
    }
    if (!produced)
        failure = produced.failure();
    return failure;
}

// Writes the file in place (emptied, then written), after keeping a copy of its old contents.
// Every name of the file sees the new contents. On success the copy is removed, or, with
// old_contents, kept and named there; on failure the old contents are put back and the failure
// names the copy, which stays. With expected, the file must still be that version when it is
// about to be emptied.
Status write_in_place(const fs::path& path, const Target& target, const Producer& produce,
                      const FileVersion* expected, fs::path* old_contents) {
    Result<FileBuffer> old = read_file_buffer(target.file);
    if (!old)
        return old_contents_unreadable(path, old.failure().code);
    Result<fs::path> copy = keep_copy(path, target, old->view());
    if (!copy)
        return copy.failure();
    step_reached("old contents kept", *copy);

    platform::File file;
    // A path that named the file itself is opened so: never through a link put there since.
    if (const std::error_code ec = file.open_write(target.file, target.through_link)) {
        static_cast<void>(platform::remove_file(*copy));
        return write_failure(path, ec);
    }
    if (expected != nullptr) {
        if (Status same = still_the_version(path, *expected); !same) {
            static_cast<void>(file.close());
            static_cast<void>(platform::remove_file(*copy));
            return same;
        }
    }
    std::optional<Failure> failure;
    if (const std::error_code ec = file.truncate_to_start())
        failure = write_failure(path, ec);
    if (!failure)
        failure = produce_into(file, path, produce);
    if (!failure) {
        if (const std::error_code ec = file.flush())
            failure = write_failure(path, ec);
    }
    if (!failure) {
        if (const std::error_code ec = file.close())
            failure = write_failure(path, ec);
    }
    if (!failure) {
        if (old_contents != nullptr)
            *old_contents = *copy;
        else
            static_cast<void>(platform::remove_file(*copy));
        return {};
    }

    // Put the old contents back; the copy stays for the user either way.
    bool restored = file.is_open() || !file.open_write(target.file, target.through_link);
    restored = restored && !file.truncate_to_start();
    restored = restored && !file.write_all(old->view());
    restored = restored && !file.flush();
    if (file.is_open())
        restored = !file.close() && restored;
    failure->description += restored ? "; its old contents were put back, and a copy of them is at "
                                     : "; its old contents could not be put back: a copy of them "
                                       "is at ";
    failure->description += quoted(*copy);
    return *failure;
}

// Hands bytes held in memory to a sink in pieces.
Producer contents_of(const FileBuffer& buffer) {
    return [&buffer](const ChunkSink& sink) -> Status {
        std::string_view rest = buffer.view();
        while (!rest.empty()) {
            const std::string_view chunk = rest.substr(0, kCopyChunk);
            if (!sink(chunk))
                break;
            rest.remove_prefix(chunk.size());
        }
        return {};
    };
}

// Room for at least `needed` bytes, keeping the first `used`.
void grow(FileBuffer& buffer, std::size_t& capacity, std::size_t needed, std::size_t used) {
    if (needed <= capacity && buffer.data)
        return;
    std::size_t next = capacity < 65536 ? 65536 : capacity;
    while (next < needed)
        next *= 2;
    std::unique_ptr<char[]> bigger(new char[next]);
    // Far fewer page faults while a big file is read in.
    platform::prefer_huge_pages(bigger.get(), next);
    if (used > 0)
        std::memcpy(bigger.get(), buffer.data.get(), used);
    buffer.data = std::move(bigger);
    capacity = next;
}

// A stamp that can't be part of a backup's name: a path separator, a stream separator (Windows)
// or NUL, or an ending that would make the name match "*.json".
Status check_stamp(const fs::path& file, std::string_view stamp) {
    constexpr std::string_view kJson = ".json";
    const bool separator = stamp.find_first_of(std::string_view("/\\:\0", 4)) != stamp.npos;
    const bool json = stamp.size() >= kJson.size() &&
                      ascii_lower(stamp.substr(stamp.size() - kJson.size())) == kJson;
    if (!separator && !json)
        return {};
    Failure failure =
        path_failure(FailureAction::BackUp, file, FailureKind::BadStamp,
                     "the stamp \"" + std::string(stamp) + "\" can't be part of a file name");
    failure.detail = std::string(stamp);
    return failure;
}

// The numbers a backup may take from first on: kBackupNames of them, never past the largest
// unsigned number.
unsigned last_backup_number(unsigned first) {
    constexpr unsigned kLargest = std::numeric_limits<unsigned>::max();
    return first > kLargest - (kBackupNames - 1) ? kLargest : first + (kBackupNames - 1);
}

Failure backup_names_taken(const fs::path& file, std::string_view stamp, unsigned first,
                           unsigned last) {
    const fs::path first_name = backup_path(file, stamp, first);
    const fs::path last_name = backup_path(file, stamp, last);
    Failure failure = path_failure(
        FailureAction::BackUp, file, FailureKind::NamesTaken,
        "the names " + quoted(first_name) + " to " + quoted(last_name) + " are all taken",
        std::make_error_code(std::errc::file_exists));
    failure.detail = path_to_utf8(first_name);
    failure.detail_last = path_to_utf8(last_name);
    return failure;
}

StepHook& step_hook() {
    static StepHook hook;
    return hook;
}

}  // namespace

Failure path_failure(FailureAction action, const fs::path& path, FailureKind kind,
                     std::string_view detail, std::error_code code) {
    Failure failure;
    failure.description =
        std::string(action_words(action)) + ' ' + quoted(path) + ": " + std::string(detail);
    failure.code = code;
    failure.kind = kind;
    failure.action = action;
    failure.path = path_to_utf8(path);
    return failure;
}

Failure system_failure(FailureAction action, const fs::path& path, const std::error_code& code) {
    std::string reason = platform::reason(code);
    Failure failure = path_failure(action, path, FailureKind::System, reason, code);
    failure.reason = std::move(reason);
    return failure;
}

void set_step_hook(StepHook hook) {
    step_hook() = std::move(hook);
}

void step_reached(std::string_view step, const fs::path& path) {
    if (const StepHook& hook = step_hook())
        hook(step, path);
}

namespace platform {

std::error_code not_a_regular_file() {
    class Category : public std::error_category {
      public:
        const char* name() const noexcept override { return "showdoc file kind"; }
        std::string message(int) const override { return "not a regular file"; }
    };
    static const Category category;
    return {1, category};
}

}  // namespace platform

Result<FileBuffer> read_file_buffer(const fs::path& path, bool follow_links) {
    platform::File file;
    if (const std::error_code ec = file.open_read(path, follow_links))
        return read_failure(path, ec);
    FileBuffer buffer;
    std::size_t capacity = 0;
    std::size_t used = 0;
    // One allocation for a file whose size is known (one byte more, to see the end at once);
    // others grow as they are read.
    if (const std::uint64_t size = file.size_hint(); size > 0)
        grow(buffer, capacity, static_cast<std::size_t>(size) + 1, 0);
    for (;;) {
        if (used == capacity)
            grow(buffer, capacity, capacity + 1, used);
        std::size_t got = 0;
        if (const std::error_code ec =
                file.read_some(buffer.data.get() + used, capacity - used, got))
            return read_failure(path, ec);
        if (got == 0)
            break;
        used += got;
    }
    buffer.size = used;
    return buffer;
}

Result<std::string> read_file_bytes(const fs::path& path) {
    Result<FileBuffer> buffer = read_file_buffer(path);
    if (!buffer)
        return buffer.failure();
    return std::string(buffer->view());
}

Status read_file_chunks(const fs::path& path, const std::function<void(std::string_view)>& consume,
                        std::size_t chunk_size) {
    platform::File file;
    if (const std::error_code ec = file.open_read(path))
        return read_failure(path, ec);
    const std::size_t size = chunk_size > 0 ? chunk_size : 1;
    const std::unique_ptr<char[]> buffer(new char[size]);
    for (;;) {
        std::size_t got = 0;
        if (const std::error_code ec = file.read_some(buffer.get(), size, got))
            return read_failure(path, ec);
        if (got == 0)
            return {};
        consume(std::string_view(buffer.get(), got));
    }
}

Result<std::vector<FolderEntry>> list_folder(const fs::path& folder) {
    const auto cannot_list = [&folder](const std::error_code& ec) {
        return system_failure(FailureAction::List, folder, ec);
    };
    std::vector<FolderEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return cannot_list(ec);
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return cannot_list(ec);
        FolderEntry entry;
        entry.path = it->path();
        std::error_code type_ec;
        entry.regular = it->is_regular_file(type_ec) && !type_ec;
        entry.plain_file = fs::is_regular_file(it->symlink_status(type_ec)) && !type_ec;
        entries.push_back(std::move(entry));
    }
    if (ec)
        return cannot_list(ec);
    return entries;
}

Result<std::vector<fs::path>> list_regular_files(const fs::path& folder) {
    Result<std::vector<FolderEntry>> entries = list_folder(folder);
    if (!entries)
        return entries.failure();
    std::vector<fs::path> files;
    // Links are followed: a link to a regular file counts, a broken one doesn't.
    for (FolderEntry& entry : *entries) {
        if (entry.regular)
            files.push_back(std::move(entry.path));
    }
    return files;
}

Result<FileVersion> file_version(const fs::path& path, bool follow_links) {
    platform::FileFacts facts;
    std::error_code ec = platform::identify(path, facts, follow_links);
    if (!ec)
        ec = unreadable_kind(facts);
    if (ec)
        return read_failure(path, ec);
    return version_of(facts);
}

struct FileLock::Open {
    platform::File file;
};

FileLock::FileLock() = default;
FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;

bool FileLock::held() const {
    return open_ != nullptr;
}

FileLock lock_file(const fs::path& path) {
    // A file put in the path's place while the lock was awaited is locked in its turn; a path
    // that changes that often gets no lock, and the replace's state check stays.
    constexpr int kTries = 16;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        auto open = std::make_unique<FileLock::Open>();
        if (open->file.open_to_lock(path))
            return {};
        std::error_code ec = open->file.lock(false);
        if (ec == platform::lock_busy()) {
            step_reached("waiting for the lock", path);
            ec = open->file.lock(true);
        }
        if (ec)
            return {};
        platform::FileFacts named;
        if (platform::identify(path, named) || !named.exists || !named.regular)
            return {};
        platform::FileFacts locked = named;  // a lock on the name: whatever file it names now
        if (platform::lock_is_on_the_file() && open->file.identify(locked))
            return {};
        if (named.device == locked.device && named.file_id == locked.file_id) {
            FileLock lock;
            lock.open_ = std::move(open);
            lock.version_ = version_of(locked);
            return lock;
        }
    }
    return {};
}

bool changed_meanwhile(const Failure& failure) {
    return failure.kind == FailureKind::ChangedMeanwhile;
}

Status replace_file_safely(const fs::path& path, std::string_view bytes,
                           const FileVersion* expected, fs::path* old_contents) {
    return replace_file_streaming(
        path,
        [bytes](const ChunkSink& sink) -> Status {
            sink(bytes);
            return {};
        },
        expected, {}, old_contents);
}

Status replace_file_streaming(const fs::path& path, const Producer& produce,
                              const FileVersion* expected, const fs::path& access_like,
                              fs::path* old_contents) {
    if (old_contents != nullptr)
        old_contents->clear();
    Result<Target> inspected = inspect_target(path);
    if (!inspected)
        return inspected.failure();
    const Target& target = *inspected;
    if (expected != nullptr) {
        if (Status same = still_the_version(path, *expected); !same)
            return same;
    }
    const bool exists = target.facts.exists;

    // Private until it has its final owner and permissions.
    platform::File out;
    fs::path temp;
    if (const std::error_code ec =
            create_temporary(out, target.folder, ".orvtmp-", exists ? 0600 : 0666, temp)) {
        if (exists && platform::refused(ec))
            return write_in_place(path, target, produce, expected, old_contents);
        return write_failure(path, ec);
    }
    std::optional<Failure> failure = produce_into(out, path, produce);
    if (!failure && exists) {
        if (const std::error_code ec =
                platform::keep_owner_and_mode(out, target.facts, target.file))
            failure = write_failure(path, ec);
    }
    platform::FileFacts like;
    if (!failure && !exists && !access_like.empty() && !platform::inspect(access_like, like) &&
        like.exists && like.regular) {
        if (const std::error_code ec = platform::keep_owner_and_mode(out, like, access_like))
            failure = write_failure(path, ec);
    }
    if (!failure) {
        if (const std::error_code ec = out.flush())
            failure = write_failure(path, ec);
    }
    // Held until it has its name, where the system renames an open file.
    if (!platform::renames_open_files()) {
        if (const std::error_code ec = out.close(); ec && !failure)
            failure = write_failure(path, ec);
    }
    // The last moment before the new file takes the old one's place.
    if (!failure && expected != nullptr) {
        if (Status same = still_the_version(path, *expected); !same)
            failure = same.failure();
    }
    if (failure) {
        static_cast<void>(platform::remove_file(temp));
        return *failure;
    }

    bool old_removed = false;
    std::error_code moved = platform::move_over(temp, target.file, target.facts, old_removed);
    // Flushed before the rename: the file holds the new contents whatever close says.
    static_cast<void>(out.close());
    if (!moved) {
        platform::sync_folder(target.folder);
        return {};
    }
    if (exists && platform::refused(moved)) {
        // The folder lets this user create files but not rename over this one (the sticky bit):
        // the new contents go into the file itself. They are taken back into memory first so
        // that an interruption leaves one file of this write behind, the copy of the old
        // contents.
        Result<FileBuffer> contents = read_file_buffer(temp);
        static_cast<void>(platform::remove_file(temp));
        if (!contents)
            return write_failure(path, contents.failure().code);
        return write_in_place(path, target, contents_of(*contents), expected, old_contents);
    }
    std::error_code ec;
    if (old_removed && !fs::exists(fs::symlink_status(target.file, ec))) {
        // The system took the old file away but couldn't put the new one in its place, and no
        // other writer has put one there since: the new contents are all there is, and stay.
        Failure lost = write_failure(path, moved);
        lost.description += "; its new contents are at " + quoted(temp);
        return lost;
    }
    static_cast<void>(platform::remove_file(temp));
    return write_failure(path, moved);
}

Status check_replace(const fs::path& path, const FileVersion* expected) {
    Result<Target> inspected = inspect_target(path);
    if (!inspected)
        return inspected.failure();
    const Target& target = *inspected;
    if (expected != nullptr) {
        if (Status same = still_the_version(path, *expected); !same)
            return same;
    }
    std::error_code ec = platform::may_create_in(target.folder);
    if (!target.facts.exists)
        return ec ? Status(write_failure(path, ec)) : Status();
    if (!ec)
        ec = platform::may_replace(target.file, target.facts, target.folder);
    if (!ec)
        return {};
    if (!platform::refused(ec))
        return write_failure(path, ec);
    return check_in_place(path, target);
}

bool is_temporary_name(std::string_view name) {
    constexpr std::string_view kPrefix = ".orvtmp-";
    // The prefix, the process id in 8 and 64 random bits in 16 hex digits (temporary_name).
    if (name.size() != kPrefix.size() + 24 || name.substr(0, kPrefix.size()) != kPrefix)
        return false;
    const std::string_view digits = name.substr(kPrefix.size());
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void remove_stray_temporary_files(const fs::path& folder, fs::file_time_type started) {
    if (const Result<std::vector<FolderEntry>> entries = list_folder(folder))
        remove_stray_temporary_files(*entries, started);
}

void remove_stray_temporary_files(const std::vector<FolderEntry>& entries,
                                  fs::file_time_type started) {
    for (const FolderEntry& entry : entries) {
        if (!entry.plain_file || !is_temporary_name(path_to_utf8(entry.path.filename())))
            continue;
        std::error_code ec;
        const fs::file_time_type modified = fs::last_write_time(entry.path, ec);
        if (ec || modified >= started)
            continue;
        static_cast<void>(platform::remove_if_unheld(entry.path));
    }
}

bool can_create_files_in(const fs::path& folder) {
    platform::File probe;
    fs::path name;
    if (create_temporary(probe, folder, ".orvtmp-", 0600, name))
        return false;
    static_cast<void>(probe.close());
    static_cast<void>(platform::remove_file(name));
    return true;
}

fs::path backup_path(const fs::path& file, std::string_view stamp, unsigned number) {
    std::string suffix = ".bak.";
    suffix += stamp;
    if (number > 1) {
        suffix += '.';
        suffix += std::to_string(number);
    }
    fs::path backup = file;
    backup += path_from_utf8(suffix);
    return backup;
}

Result<Backup> write_backup(const fs::path& file, std::string_view stamp, unsigned first_number) {
    if (Status valid = check_stamp(file, stamp); !valid)
        return valid.failure();
    // The permission bits of the file it copies (less execution), so that a backup is no more
    // open than its original; the process's umask applies as to any new file.
    unsigned mode = 0666;
    platform::FileFacts facts;
    if (!platform::inspect(file, facts) && facts.exists && facts.regular)
        mode = facts.mode & 0666;
    const unsigned first = std::max(first_number, 1u);
    const unsigned last = last_backup_number(first);

    // The copy is made whole under a temporary name of ours, flushed, and only then given a
    // backup's name: a crash, a full disk or a size limit part-way leaves no backup, only a
    // temporary file that no listing of backups takes for one.
    fs::path temp;
    std::error_code ec;
    bool reading = false;
    // Held until it has its name (where the system renames open files).
    platform::File held;
    for (unsigned attempt = 0; attempt < kTemporaryTries; ++attempt) {
        temp = temporary_name(folder_of(file), ".orvtmp-");
        ec = platform::copy_to_new(file, temp, mode, reading, &held);
        if (!ec || reading || !platform::name_taken(ec))
            break;
    }
    if (ec && reading)
        return read_failure(file, ec);
    if (ec)
        return backup_failure(backup_path(file, stamp, first), ec);
    step_reached("backup copied", temp);
    for (unsigned number = first;; ++number) {
        const fs::path name = backup_path(file, stamp, number);
        // The folder's entry is made durable by the replace, which syncs the same folder.
        ec = platform::publish_new(temp, name);
        if (!ec)
            return Backup{name};
        if (!platform::name_taken(ec) || number == last) {
            static_cast<void>(platform::remove_file(temp));
            if (!platform::name_taken(ec))
                return backup_failure(name, ec);
            return backup_names_taken(file, stamp, first, last);
        }
    }
}

Status check_backup(const fs::path& file, std::string_view stamp, unsigned first_number) {
    if (Status valid = check_stamp(file, stamp); !valid)
        return valid;
    // The copy reads the file first.
    platform::FileFacts facts;
    std::error_code unreadable = platform::inspect(file, facts);
    if (!unreadable)
        unreadable = unreadable_kind(facts);
    if (!unreadable)
        unreadable = platform::may_read(file);
    if (unreadable)
        return read_failure(file, unreadable);
    const unsigned first = std::max(first_number, 1u);
    const unsigned last = last_backup_number(first);
    for (unsigned number = first;; ++number) {
        const fs::path name = backup_path(file, stamp, number);
        std::error_code ec;
        // Anything at the name, a dangling link included, makes the backup take the next one.
        if (!fs::exists(fs::symlink_status(name, ec))) {
            // A name the system refuses (too long) is told by the system's own look at it.
            platform::FileFacts at_name;
            if (const std::error_code refused = platform::inspect(name, at_name))
                return backup_failure(name, refused);
            if (const std::error_code denied = platform::may_create_in(folder_of(name)))
                return backup_failure(name, denied);
            return {};
        }
        if (number == last)
            return backup_names_taken(file, stamp, first, last);
    }
}

}  // namespace showdoc
