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

// The state of what is at place itself now (a link there is no regular file's state).
Result<FileVersion> version_at(const Place& place, const fs::path& shown) {
    platform::FileFacts facts;
    std::error_code ec;
    if (place.folder)
        ec = platform::identify(*place.folder, place.name, facts);
    if (!ec)
        ec = unreadable_kind(facts);
    if (ec)
        return read_failure(shown, ec);
    return version_of(facts);
}

Failure changed_failure(const fs::path& path) {
    return write_failure(path, FailureKind::ChangedMeanwhile,
                         "another program changed it after it was read");
}

// Whether the file at the target's name is still the version the caller read: the same file,
// in the same state, and no link put in its place.
Status still_the_version(const FileTarget& target, const FileVersion& expected) {
    const Result<FileVersion> now = version_at(target.file, target.given);
    if (now && *now == expected)
        return {};
    return changed_failure(target.given);
}

void append_hex(std::string& out, std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

// A new name for a temporary file or a copy: prefix, the process id and 64 random bits in hex.
// Its length doesn't depend on the target's name; it never matches "*.json" and never holds
// ".bak.".
fs::path temporary_name(std::string_view prefix) {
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
    return path_from_utf8(name);
}

// Creates a new file under a fresh temporary name in folder; name: that name.
std::error_code create_temporary(platform::File& file, const platform::Folder& folder,
                                 std::string_view prefix, unsigned mode, fs::path& name) {
    std::error_code ec;
    for (unsigned attempt = 0; attempt < kTemporaryTries; ++attempt) {
        name = temporary_name(prefix);
        ec = file.create_new(folder, name, mode);
        if (!ec || !platform::name_taken(ec))
            break;
    }
    // Held while open: no later run's clean-up takes it for one a crash left.
    if (!ec)
        platform::hold(file);
    return ec;
}

// The name a path gives its file in its folder ("." for a path that ends in a separator: the
// folder itself).
fs::path name_of(const fs::path& path) {
    fs::path name = path.filename();
    return name.empty() ? fs::path(".") : name;
}

bool missing_folder(const std::error_code& ec) {
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// What stands in the way of writing the target, as far as can be told without writing, and the
// facts of its file; then, with expected, whether it is still in that state. A link put in the
// place of the file found is a change, wherever it leads.
Status examine(const FileTarget& target, const FileVersion* expected, platform::FileFacts& facts) {
    const fs::path& path = target.given;
    facts = platform::FileFacts();
    if (target.folder_missing) {
        const fs::path folder = folder_of(target.file.path);
        Failure missing = write_failure(path, FailureKind::FolderMissing,
                                        "the folder " + quoted(folder) + " does not exist",
                                        std::make_error_code(std::errc::no_such_file_or_directory));
        missing.detail = path_to_utf8(folder);
        return missing;
    }
    const Place& file = target.file;
    if (const std::error_code ec = platform::identify(*file.folder, file.name, facts))
        return write_failure(path, ec);
    if (expected != nullptr && facts.link)
        return changed_failure(path);
    if (facts.exists && facts.directory)
        return write_failure(path, FailureKind::IsFolder, "it is a folder, not a file",
                             std::make_error_code(std::errc::is_a_directory));
    if (facts.exists && !facts.regular)
        return write_failure(path, FailureKind::NotRegularFile, "it is not a regular file");
    if (facts.exists) {
        // Read-only for everyone, the administrator included, as the user marked it.
        if (facts.read_only)
            return write_failure(path, FailureKind::ReadOnly, "file is read-only");
        if (const std::error_code ec = platform::may_write(*file.folder, file.name))
            return write_failure(path, ec);
    }
    if (expected != nullptr && version_of(facts) != *expected)
        return changed_failure(path);
    return {};
}

// The folders a copy of a file's old contents is kept in, the first that takes it: beside the
// file, where the user finds it, else the folder for copies (platform::folder_for_copies).
std::vector<std::shared_ptr<const platform::Folder>> copy_folders(const Place& file) {
    std::vector<std::shared_ptr<const platform::Folder>> folders{file.folder};
    if (const fs::path apart = platform::folder_for_copies(); !apart.empty()) {
        auto opened = std::make_shared<platform::Folder>();
        if (!opened->open(apart))
            folders.push_back(std::move(opened));
    }
    return folders;
}

// Whether the file could be written in place: its old contents must be readable and a copy of
// them must have a place.
Status check_in_place(const FileTarget& target) {
    const Place& file = target.file;
    if (const std::error_code ec = platform::may_read(*file.folder, file.name))
        return old_contents_unreadable(target.given, ec);
    for (const auto& folder : copy_folders(file)) {
        if (!platform::may_create_in(*folder))
            return {};
    }
    return no_copy_kept(target.given, platform::may_create_in(*file.folder));
}

// Reads the whole file at place (never through a link at its name); a failure names shown.
Result<FileBuffer> read_place(const Place& place, const fs::path& shown);

// Keeps a flushed copy of bytes (a file's old contents), in the first of copy_folders that takes
// it; returns where.
Result<Place> keep_copy(const FileTarget& target, std::string_view bytes) {
    std::error_code ec;
    std::error_code first;
    for (const auto& folder : copy_folders(target.file)) {
        platform::File copy;
        fs::path name;
        ec = create_temporary(copy, *folder, "orvcopy-", 0600, name);
        if (!ec) {
            ec = copy.write_all(bytes);
            if (!ec)
                ec = copy.flush();
            const std::error_code closed = copy.close();
            if (!ec)
                ec = closed;
            if (!ec) {
                platform::sync_folder(*folder);
                return Place{folder, name, folder->path() / name};
            }
            static_cast<void>(platform::remove_file(*folder, name));
        }
        if (!first)
            first = ec;
    }
    return no_copy_kept(target.given, first);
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
Status write_in_place(const FileTarget& target, const Producer& produce,
                      const FileVersion* expected, Place* old_contents) {
    const fs::path& path = target.given;
    const Place& place = target.file;
    Result<FileBuffer> old = read_place(place, path);
    if (!old)
        return old_contents_unreadable(path, old.failure().code);
    Result<Place> copy = keep_copy(target, old->view());
    if (!copy)
        return copy.failure();
    step_reached("old contents kept", copy->path);
    const auto drop_copy = [&copy] {
        static_cast<void>(platform::remove_file(*copy->folder, copy->name));
    };

    platform::File file;
    // Never through a link put at the name since.
    if (const std::error_code ec = file.open_write(*place.folder, place.name)) {
        drop_copy();
        return write_failure(path, ec);
    }
    if (expected != nullptr) {
        if (Status same = still_the_version(target, *expected); !same) {
            static_cast<void>(file.close());
            drop_copy();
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
            drop_copy();
        return {};
    }

    // Put the old contents back; the copy stays for the user either way.
    bool restored = file.is_open() || !file.open_write(*place.folder, place.name);
    restored = restored && !file.truncate_to_start();
    restored = restored && !file.write_all(old->view());
    restored = restored && !file.flush();
    if (file.is_open())
        restored = !file.close() && restored;
    failure->description += restored ? "; its old contents were put back, and a copy of them is at "
                                     : "; its old contents could not be put back: a copy of them "
                                       "is at ";
    failure->description += quoted(copy->path);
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

FailureHook& failure_hook() {
    static FailureHook hook;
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

void set_failure_hook(FailureHook hook) {
    failure_hook() = std::move(hook);
}

namespace platform {

std::error_code injected_failure(std::string_view step, const fs::path& path) {
    if (const FailureHook& hook = failure_hook())
        return hook(step, path);
    return {};
}

std::error_code locks_unsupported() {
    return std::make_error_code(std::errc::no_lock_available);
}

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

namespace {

// The rest of an open file, in one buffer; a failure names path.
Result<FileBuffer> read_open_file(platform::File& file, const fs::path& path) {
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

Result<FileBuffer> read_place(const Place& place, const fs::path& shown) {
    platform::File file;
    if (const std::error_code ec = file.open_read(*place.folder, place.name))
        return read_failure(shown, ec);
    return read_open_file(file, shown);
}

}  // namespace

Result<FileBuffer> read_file_buffer(const fs::path& path, bool follow_links) {
    platform::File file;
    if (const std::error_code ec = file.open_read(path, follow_links))
        return read_failure(path, ec);
    return read_open_file(file, path);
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

Result<FileVersion> file_version(const fs::path& path, bool follow_links) {
    platform::FileFacts facts;
    std::error_code ec = platform::identify(path, facts, follow_links);
    if (!ec)
        ec = unreadable_kind(facts);
    if (ec)
        return read_failure(path, ec);
    return version_of(facts);
}

fs::path folder_of(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

Producer bytes_producer(std::string_view bytes) {
    return [bytes](const ChunkSink& sink) -> Status {
        sink(bytes);
        return {};
    };
}

std::error_code find_target(const fs::path& path, FileTarget& target, const fs::path& within,
                            bool* out_of_folder) {
    constexpr int kLinks = 40;
    target = FileTarget();
    target.given = path;
    if (out_of_folder != nullptr)
        *out_of_folder = false;
    Place at{nullptr, name_of(path), path};
    auto folder = std::make_shared<platform::Folder>();
    if (const std::error_code ec = folder->open(folder_of(path))) {
        if (!missing_folder(ec))
            return ec;
        target.named = target.file = at;
        target.folder_missing = true;
        target.folder_missing_code = ec;
        return {};
    }
    at.folder = std::move(folder);
    target.named = at;
    bool through_link = false;
    for (int links = 0;; ++links) {
        platform::FileFacts facts;
        if (const std::error_code ec = platform::identify(*at.folder, at.name, facts))
            return ec;
        if (!facts.link)
            break;
        if (links == kLinks)
            return std::make_error_code(std::errc::too_many_symbolic_link_levels);
        fs::path next;
        if (const std::error_code ec = platform::read_link(*at.folder, at.name, next))
            return ec;
        through_link = true;
        Place to{at.folder, name_of(next),
                 next.is_absolute() ? next : at.path.parent_path() / next};
        if (next.has_parent_path()) {
            // Another folder, named relative to this one's handle (or a whole path).
            auto other = std::make_shared<platform::Folder>();
            if (const std::error_code ec = other->open(next.parent_path(), at.folder.get())) {
                if (!missing_folder(ec))
                    return ec;
                to.folder = nullptr;
                target.file = to;
                target.folder_missing = true;
                target.folder_missing_code = ec;
                if (out_of_folder != nullptr && !within.empty())
                    *out_of_folder = true;
                return {};
            }
            to.folder = std::move(other);
        }
        at = std::move(to);
    }
    target.file = at;
    if (through_link && !within.empty() && out_of_folder != nullptr) {
        platform::Folder home;
        *out_of_folder = home.open(within) || !same_folder(home, *at.folder) || at.name == "." ||
                         at.name == "..";
    }
    return {};
}

bool same_identity(const platform::FileFacts& a, const platform::FileFacts& b) {
    return a.device == b.device && a.file_id == b.file_id;
}

bool same_folder(const platform::Folder& a, const platform::Folder& b) {
    platform::FileFacts fa;
    platform::FileFacts fb;
    return !a.identify(fa) && !b.identify(fb) && same_identity(fa, fb);
}

Failure unfound_failure(const fs::path& path, FailureAction action, const std::error_code& code) {
    if (code != std::errc::too_many_symbolic_link_levels)
        return system_failure(action, path, code);
    Failure failure =
        path_failure(action, path, FailureKind::System, "too many levels of symbolic links", code);
    failure.reason = platform::reason(code);
    return failure;
}

Result<FileVersion> file_version(const FileTarget& target) {
    return version_at(target.file, target.given);
}

Place beside(const FileTarget& target, const fs::path& path) {
    Place place{target.named.folder, name_of(path), path};
    if (!place.folder || folder_of(path) != folder_of(target.given)) {
        auto folder = std::make_shared<platform::Folder>();
        place.folder = folder->open(folder_of(path)) ? nullptr : std::move(folder);
    }
    return place;
}

Result<FileBuffer> read_file_buffer(const Place& place) {
    if (!place.folder)
        return read_failure(place.path, std::make_error_code(std::errc::no_such_file_or_directory));
    return read_place(place, place.path);
}

struct ShowFile::Open {
    FileTarget target;
    FileBuffer bytes;
};

ShowFile::ShowFile() = default;
ShowFile::~ShowFile() = default;
ShowFile::ShowFile(ShowFile&&) noexcept = default;
ShowFile& ShowFile::operator=(ShowFile&&) noexcept = default;

const fs::path& ShowFile::path() const {
    return target_of(*this).given;
}

std::string_view ShowFile::bytes() const {
    return open_ ? open_->bytes.view() : std::string_view();
}

const FileTarget& target_of(const ShowFile& file) {
    static const FileTarget none = [] {
        FileTarget target;
        target.folder_missing = true;
        target.folder_missing_code = std::make_error_code(std::errc::no_such_file_or_directory);
        return target;
    }();
    return file.open_ ? file.open_->target : none;
}

FileBuffer take_bytes(ShowFile& file) {
    return file.open_ ? std::move(file.open_->bytes) : FileBuffer();
}

Result<ShowFile> open_for_replace(const fs::path& path) {
    ShowFile show;
    show.open_ = std::make_unique<ShowFile::Open>();
    FileTarget& target = show.open_->target;
    if (const std::error_code ec = find_target(path, target))
        return read_failure(path, ec);
    if (target.folder_missing) {
        // In the system's own words, as a plain read of the path tells them (Windows has its own
        // for a missing folder); opened nothing meanwhile, it was missing when found.
        platform::File plain;
        std::error_code ec = plain.open_read(path);
        if (!ec)
            ec = target.folder_missing_code;
        return read_failure(path, ec);
    }
    platform::File file;
    if (const std::error_code ec = file.open_read(*target.file.folder, target.file.name))
        return read_failure(path, ec);
    // The state before the first byte is read: a change after it is a change of the file read.
    platform::FileFacts facts;
    if (const std::error_code ec = file.identify(facts))
        return read_failure(path, ec);
    show.version_ = version_of(facts);
    step_reached("opened for a replace", path);
    Result<FileBuffer> bytes = read_open_file(file, path);
    if (!bytes)
        return bytes.failure();
    show.open_->bytes = std::move(bytes).value();
    return show;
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

FileLock lock_file(const Place& place) {
    if (!place.folder)
        return {};
    // A file put at the name while the lock was awaited is locked in its turn; a name whose file
    // changes that often gets no lock, and the replace's state check stays.
    constexpr int kTries = 16;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        auto open = std::make_unique<FileLock::Open>();
        platform::FileFacts locked;
        if (open->file.open_to_lock(*place.folder, place.name, locked))
            return {};
        std::error_code ec = open->file.lock(false);
        if (ec == platform::lock_busy()) {
            step_reached("waiting for the lock", place.path);
            ec = open->file.lock(true);
        }
        if (ec)
            return {};
        // Still the file at the name, now that it is locked: its state is taken there.
        platform::FileFacts named;
        if (platform::identify(*place.folder, place.name, named) || !named.exists || !named.regular)
            return {};
        if (same_identity(named, locked)) {
            FileLock lock;
            lock.open_ = std::move(open);
            lock.version_ = version_of(named);
            return lock;
        }
    }
    return {};
}

FileLock lock_file(const fs::path& path) {
    FileTarget target;
    if (find_target(path, target))
        return {};
    return lock_file(target.file);
}

bool changed_meanwhile(const Failure& failure) {
    return failure.kind == FailureKind::ChangedMeanwhile;
}

Status replace_file_safely(const fs::path& path, std::string_view bytes,
                           const FileVersion* expected, fs::path* old_contents) {
    return replace_file_streaming(path, bytes_producer(bytes), expected, {}, old_contents);
}

Status replace_file_streaming(const fs::path& path, const Producer& produce,
                              const FileVersion* expected, const fs::path& access_like,
                              fs::path* old_contents) {
    if (old_contents != nullptr)
        old_contents->clear();
    FileTarget target;
    if (const std::error_code ec = find_target(path, target))
        return unfound_failure(path, FailureAction::Write, ec);
    Place copy;
    Status written = replace_file_streaming(target, produce, expected, access_like,
                                            old_contents != nullptr ? &copy : nullptr);
    if (old_contents != nullptr)
        *old_contents = copy.path;
    return written;
}

namespace {

// Gives the new file the owner, group, permission bits and access list of the file at like
// (never through a link at that name), where it is a regular file.
std::error_code keep_access_of(platform::File& out, const Place& like) {
    platform::FileFacts facts;
    if (!like.folder || platform::identify(*like.folder, like.name, facts) || !facts.exists ||
        !facts.regular)
        return {};
    return platform::keep_owner_and_mode(out, facts, *like.folder, like.name);
}

}  // namespace

Status replace_file_streaming(const FileTarget& target, const Producer& produce,
                              const FileVersion* expected, const fs::path& access_like,
                              Place* old_contents) {
    if (old_contents != nullptr)
        *old_contents = Place();
    const fs::path& path = target.given;
    platform::FileFacts facts;
    if (Status writable = examine(target, expected, facts); !writable)
        return writable;
    const Place& file = target.file;
    const platform::Folder& folder = *file.folder;
    const bool exists = facts.exists;

    // Private until it has its final owner and permissions.
    platform::File out;
    fs::path temp;
    if (const std::error_code ec =
            create_temporary(out, folder, ".orvtmp-", exists ? 0600 : 0666, temp)) {
        if (exists && platform::refused(ec))
            return write_in_place(target, produce, expected, old_contents);
        return write_failure(path, ec);
    }
    std::optional<Failure> failure = produce_into(out, path, produce);
    if (!failure && exists) {
        if (const std::error_code ec = platform::keep_owner_and_mode(out, facts, folder, file.name))
            failure = write_failure(path, ec);
    }
    if (!failure && !exists && !access_like.empty()) {
        if (const std::error_code ec = keep_access_of(out, beside(target, access_like)))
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
        if (Status same = still_the_version(target, *expected); !same)
            failure = same.failure();
    }
    if (failure) {
        static_cast<void>(platform::remove_file(folder, temp));
        return *failure;
    }
    step_reached("new contents ready", folder.path() / temp);

    // A file that didn't exist when it was read gets its name in a step that never replaces:
    // of two programs creating it at once, the second finds the first one's file there.
    if (expected != nullptr && !expected->exists) {
        const std::error_code published = platform::publish_new(folder, temp, file.name);
        static_cast<void>(out.close());
        if (!published) {
            platform::sync_folder(folder);
            return {};
        }
        static_cast<void>(platform::remove_file(folder, temp));
        if (platform::name_taken(published))
            return changed_failure(path);
        return write_failure(path, published);
    }

    // The new file's identity, taken while it is open: only the new file is removed again.
    platform::FileFacts made;
    if (exists && expected != nullptr && out.is_open() && out.identify(made))
        made = platform::FileFacts();
    // Where the system can swap the two names, what was at the file's name is checked once more
    // after the swap, so that nothing put there after the last look is ever replaced: it is
    // swapped back, and the write reports the change.
    const std::error_code swap = exists && expected != nullptr
                                     ? platform::exchange(folder, temp, file.name)
                                     : std::make_error_code(std::errc::operation_not_supported);
    if (swap == std::errc::no_such_file_or_directory) {
        // Removed after the last look: a change like any other, never made again by a rename.
        static_cast<void>(out.close());
        static_cast<void>(platform::remove_file(folder, temp));
        return changed_failure(path);
    }
    if (exists && expected != nullptr && !swap) {
        static_cast<void>(out.close());
        // The swap itself sets the file's change time: the rest tells it.
        platform::FileFacts was;
        FileVersion swapped;
        if (!platform::identify(folder, temp, was) && !was.link)
            swapped = version_of(was);
        swapped.changed = expected->changed;
        if (swapped == *expected) {
            static_cast<void>(platform::remove_file(folder, temp));
            platform::sync_folder(folder);
            return {};
        }
        step_reached("swapped to check", folder.path() / file.name);
        if (const std::error_code back = platform::exchange(folder, temp, file.name)) {
            // Not put back (the folder's rights changed between the two swaps): the other
            // program's file keeps the temporary name, where the failure says it is.
            Failure kept = write_failure(path, back);
            kept.description +=
                "; what another program had put there is now at " + quoted(folder.path() / temp);
            return kept;
        }
        // What came back is removed only where it is the new file: another program that put its
        // file at the name between the two swaps keeps it, at the temporary name.
        platform::FileFacts back;
        if (!made.exists || (!platform::identify(folder, temp, back) && back.exists && !back.link &&
                             same_identity(back, made))) {
            static_cast<void>(platform::remove_file(folder, temp));
            return changed_failure(path);
        }
        Failure kept = changed_failure(path);
        kept.description += "; what another program had put there meanwhile is now at " +
                            quoted(folder.path() / temp);
        return kept;
    }
    bool old_removed = false;
    std::error_code moved = platform::move_over(folder, temp, file.name, facts, old_removed);
    // Flushed before the rename: the file holds the new contents whatever close says.
    static_cast<void>(out.close());
    if (!moved) {
        platform::sync_folder(folder);
        return {};
    }
    if (exists && platform::refused(moved)) {
        // The folder lets this user create files but not rename over this one (the sticky bit):
        // the new contents go into the file itself. They are taken back into memory first so
        // that an interruption leaves one file of this write behind, the copy of the old
        // contents.
        Result<FileBuffer> contents = read_place(Place{file.folder, temp, {}}, path);
        static_cast<void>(platform::remove_file(folder, temp));
        if (!contents)
            return write_failure(path, contents.failure().code);
        return write_in_place(target, contents_of(*contents), expected, old_contents);
    }
    platform::FileFacts now;
    if (old_removed && !platform::identify(folder, file.name, now) && !now.exists) {
        // The system took the old file away but couldn't put the new one in its place, and no
        // other writer has put one there since: the new contents are all there is, and stay.
        Failure lost = write_failure(path, moved);
        lost.description += "; its new contents are at " + quoted(folder.path() / temp);
        return lost;
    }
    static_cast<void>(platform::remove_file(folder, temp));
    return write_failure(path, moved);
}

Status check_replace(const FileTarget& target, const FileVersion* expected) {
    platform::FileFacts facts;
    if (Status writable = examine(target, expected, facts); !writable)
        return writable;
    const Place& file = target.file;
    std::error_code ec = platform::may_create_in(*file.folder);
    if (!facts.exists)
        return ec ? Status(write_failure(target.given, ec)) : Status();
    if (!ec)
        ec = platform::may_replace(*file.folder, file.name, facts);
    if (!ec)
        return {};
    if (!platform::refused(ec))
        return write_failure(target.given, ec);
    return check_in_place(target);
}

Status check_replace(const fs::path& path, const FileVersion* expected) {
    FileTarget target;
    if (const std::error_code ec = find_target(path, target))
        return unfound_failure(path, FailureAction::Write, ec);
    return check_replace(target, expected);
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
    platform::Folder opened;
    if (opened.open(folder))
        return;
    if (const Result<std::vector<FolderEntry>> entries = list_folder(folder))
        remove_stray_temporary_files(opened, *entries, started);
}

void remove_stray_temporary_files(const platform::Folder& folder,
                                  const std::vector<FolderEntry>& entries,
                                  fs::file_time_type started) {
    for (const FolderEntry& entry : entries) {
        const fs::path name = entry.path.filename();
        if (!entry.plain_file || !is_temporary_name(path_to_utf8(name)))
            continue;
        // Its age as the listing's path tells it; what is removed, and only while no program
        // holds it, is the file at its name in the folder opened.
        std::error_code ec;
        const fs::file_time_type modified = fs::last_write_time(entry.path, ec);
        if (ec || modified >= started)
            continue;
        static_cast<void>(platform::remove_if_unheld(folder, name));
    }
}

bool can_create_files_in(const fs::path& folder) {
    platform::Folder opened;
    if (opened.open(folder))
        return false;
    platform::File probe;
    fs::path name;
    if (create_temporary(probe, opened, ".orvtmp-", 0600, name))
        return false;
    static_cast<void>(probe.close());
    static_cast<void>(platform::remove_file(opened, name));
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

Result<Backup> write_backup(const FileTarget& target, std::string_view stamp,
                            unsigned first_number) {
    const fs::path& file = target.given;
    if (Status valid = check_stamp(file, stamp); !valid)
        return valid.failure();
    const Place& from = target.file;
    if (!from.folder || !target.named.folder)
        return read_failure(file, std::make_error_code(std::errc::no_such_file_or_directory));
    const platform::Folder& folder = *target.named.folder;
    // The permission bits of the file it copies (less execution), so that a backup is no more
    // open than its original; the process's umask applies as to any new file.
    unsigned mode = 0666;
    platform::FileFacts facts;
    if (!platform::identify(*from.folder, from.name, facts) && facts.exists && facts.regular)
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
        temp = temporary_name(".orvtmp-");
        ec = platform::copy_to_new(*from.folder, from.name, folder, temp, mode, reading, &held);
        if (!ec || reading || !platform::name_taken(ec))
            break;
    }
    if (ec && reading)
        return read_failure(file, ec);
    if (ec)
        return backup_failure(backup_path(file, stamp, first), ec);
    step_reached("backup copied", folder.path() / temp);
    for (unsigned number = first;; ++number) {
        const fs::path name = backup_path(file, stamp, number);
        // The folder's entry is made durable by the replace, which syncs the same folder.
        ec = platform::publish_new(folder, temp, name.filename());
        if (!ec)
            return Backup{name};
        if (!platform::name_taken(ec) || number == last) {
            static_cast<void>(platform::remove_file(folder, temp));
            if (!platform::name_taken(ec))
                return backup_failure(name, ec);
            return backup_names_taken(file, stamp, first, last);
        }
    }
}

Result<Backup> write_backup(const fs::path& file, std::string_view stamp, unsigned first_number) {
    FileTarget target;
    if (const std::error_code ec = find_target(file, target))
        return unfound_failure(file, FailureAction::Read, ec);
    return write_backup(target, stamp, first_number);
}

Status check_backup(const FileTarget& target, std::string_view stamp, unsigned first_number) {
    const fs::path& file = target.given;
    if (Status valid = check_stamp(file, stamp); !valid)
        return valid;
    // The copy reads the file first.
    const Place& from = target.file;
    if (!from.folder || !target.named.folder)
        return read_failure(file, std::make_error_code(std::errc::no_such_file_or_directory));
    platform::FileFacts facts;
    std::error_code unreadable = platform::identify(*from.folder, from.name, facts);
    if (!unreadable)
        unreadable = unreadable_kind(facts);
    if (!unreadable)
        unreadable = platform::may_read(*from.folder, from.name);
    if (unreadable)
        return read_failure(file, unreadable);
    const platform::Folder& folder = *target.named.folder;
    const unsigned first = std::max(first_number, 1u);
    const unsigned last = last_backup_number(first);
    for (unsigned number = first;; ++number) {
        const fs::path name = backup_path(file, stamp, number);
        // Anything at the name, a dangling link included, makes the backup take the next one;
        // a name the system refuses (too long) is told by the system's own look at it.
        platform::FileFacts at_name;
        if (const std::error_code refused = platform::identify(folder, name.filename(), at_name))
            return backup_failure(name, refused);
        if (!at_name.exists) {
            if (const std::error_code denied = platform::may_create_in(folder))
                return backup_failure(name, denied);
            return {};
        }
        if (number == last)
            return backup_names_taken(file, stamp, first, last);
    }
}

Status check_backup(const fs::path& file, std::string_view stamp, unsigned first_number) {
    FileTarget target;
    if (const std::error_code ec = find_target(file, target))
        return unfound_failure(file, FailureAction::Read, ec);
    return check_backup(target, stamp, first_number);
}

}  // namespace showdoc
