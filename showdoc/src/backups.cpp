#include "showdoc/backups.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "files_internal.h"
#include "files_platform.h"
#include "showdoc/files.h"
#include "showdoc/replace.h"
#include "showdoc/targets.h"

namespace showdoc {

namespace {

namespace fs = std::filesystem;

// Must stay equal to the mark backup_path puts into names, or written backups would no longer be
// found.
constexpr std::string_view kBackupMark = ".bak.";

// True for empty text as well, so a caller that needs at least one digit has to check for that
// itself.
bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

RestoreOutcome failed(RestoreResult result, Failure failure) {
    RestoreOutcome outcome;
    outcome.result = result;
    outcome.failure = std::move(failure);
    return outcome;
}

// A file that changed meanwhile counts as a write failure here; only a failed backup keeps a
// result of its own.
RestoreResult restore_result(ReplaceResult replaced) {
    switch (replaced) {
        case ReplaceResult::Replaced:
            return RestoreResult::Restored;
        case ReplaceResult::BackupFailed:
            return RestoreResult::BackupFailed;
        case ReplaceResult::WriteFailed:
        case ReplaceResult::ChangedMeanwhile:
            break;
    }
    return RestoreResult::WriteFailed;
}

}  // namespace

std::string BackupStamp::text() const {
    // The first backup of a time carries no number, matching backup_path: number 1 gives
    // "20240102-030405", number 2 gives "20240102-030405.2".
    if (number <= 1)
        return time;
    return time + '.' + std::to_string(number);
}

// Reads back what text() writes. Only the shape is checked, not the calendar, so "99999999-999999"
// passes.
std::optional<BackupStamp> parse_backup_stamp(std::string_view text) {
    // "YYYYMMDD-HHMMSS" is 15 characters.
    constexpr std::size_t kTime = 15;
    if (text.size() < kTime)
        return std::nullopt;
    const std::string_view time = text.substr(0, kTime);
    if (!all_digits(time.substr(0, 8)) || time[8] != '-' || !all_digits(time.substr(9)))
        return std::nullopt;
    BackupStamp stamp;
    stamp.time = std::string(time);
    const std::string_view rest = text.substr(kTime);
    if (rest.empty())
        return stamp;
    const std::string_view digits = rest.substr(1);
    // With leading zeros refused, each number has one spelling, and text() reproduces the name
    // that was parsed.
    if (rest[0] != '.' || digits.empty() || digits[0] == '0' || !all_digits(digits))
        return std::nullopt;
    // A 32-bit number at most, whatever unsigned is.
    std::uint32_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Refuses numbers beyond 32 bits, and ".1" too, since number 1 is written without a suffix.
    if (ec != std::errc() || end != digits.data() + digits.size() || number < 2)
        return std::nullopt;
    stamp.number = number;
    return stamp;
}

std::optional<FoundBackup> parse_backup_name(const fs::path& path) {
    const std::string name = path_to_utf8(path.filename());
    // The last mark counts, so a backup of a backup, "a.json.bak.X.bak.Y", has "a.json.bak.X" as
    // its original. A name that starts with its last mark has no original and is refused.
    const std::size_t mark = name.rfind(kBackupMark);
    if (mark == std::string::npos || mark == 0)
        return std::nullopt;
    std::optional<BackupStamp> stamp =
        parse_backup_stamp(std::string_view(name).substr(mark + kBackupMark.size()));
    if (!stamp)
        return std::nullopt;
    FoundBackup backup;
    backup.path = path;
    // The original is derived from the name alone; nothing here checks that it exists.
    backup.original = path.parent_path() / path_from_utf8(std::string_view(name).substr(0, mark));
    backup.stamp = std::move(*stamp);
    return backup;
}

Result<std::vector<FoundBackup>> list_backups(const fs::path& folder) {
    const Result<std::vector<FolderEntry>> entries = list_folder(folder);
    if (!entries)
        return entries.failure();
    return backups_among(*entries);
}

std::vector<FoundBackup> backups_among(const std::vector<FolderEntry>& entries) {
    std::vector<FoundBackup> backups;
    for (const FolderEntry& entry : entries) {
        std::optional<FoundBackup> backup = parse_backup_name(entry.path);
        if (!backup)
            continue;
        // The entry itself, not what a link at it leads to.
        backup->is_file = entry.plain_file;
        backups.push_back(std::move(*backup));
    }
    std::sort(backups.begin(), backups.end(), [](const FoundBackup& a, const FoundBackup& b) {
        if (a.stamp != b.stamp)
            return a.stamp < b.stamp;
        return a.original < b.original;
    });
    return backups;
}

BackupsByFile backups_by_file(const std::vector<FoundBackup>& backups) {
    BackupsByFile by_file;
    for (const FoundBackup& backup : backups)
        by_file[backup.original].push_back(backup);
    for (auto& [file, found] : by_file) {
        // The input need not be sorted: each file's backups end up oldest first, and equal stamps
        // keep their input order.
        std::stable_sort(
            found.begin(), found.end(),
            [](const FoundBackup& a, const FoundBackup& b) { return a.stamp < b.stamp; });
    }
    return by_file;
}

std::vector<BackupRun> backup_runs(const std::vector<FoundBackup>& backups) {
    std::map<BackupStamp, std::vector<fs::path>, std::greater<>> runs;
    for (const FoundBackup& backup : backups) {
        if (backup.is_file)
            runs[backup.stamp].push_back(backup.original);
    }
    std::vector<BackupRun> out;
    out.reserve(runs.size());
    for (auto& [stamp, files] : runs) {
        std::sort(files.begin(), files.end());
        out.push_back({stamp, std::move(files), {}});
    }
    return out;
}

namespace {

std::optional<std::string> next_time_text(std::string time);

// The stamp that sorts right after stamp; nothing after "99999999-999999.4294967295".
std::optional<BackupStamp> next_stamp(const BackupStamp& stamp) {
    if (stamp.number < std::numeric_limits<std::uint32_t>::max())
        return BackupStamp{stamp.time, stamp.number == 1 ? 2 : stamp.number + 1};
    std::optional<std::string> later = next_time_text(stamp.time);
    if (!later)
        return std::nullopt;
    return BackupStamp{std::move(*later), 1};
}

// Each folder once, in the order of the set, as list_folder finds it.
std::vector<FolderListing> list_each(const std::set<fs::path>& folders) {
    std::vector<FolderListing> listings;
    listings.reserve(folders.size());
    for (const fs::path& folder : folders)
        listings.push_back({folder, list_folder(folder)});
    return listings;
}

// The stamps the backups in the listings carry (a folder that couldn't be listed carries none).
std::set<BackupStamp> stamps_in(const std::vector<FolderListing>& listings) {
    std::set<BackupStamp> stamps;
    for (const FolderListing& listing : listings) {
        if (!listing.entries)
            continue;
        for (const FolderEntry& entry : *listing.entries) {
            if (std::optional<FoundBackup> backup = parse_backup_name(entry.path))
                stamps.insert(std::move(backup->stamp));
        }
    }
    return stamps;
}

// The first stamp from stamp on, in next_stamp's order, that taken doesn't hold.
std::optional<BackupStamp> first_free(std::optional<BackupStamp> stamp,
                                      const std::set<BackupStamp>& taken) {
    while (stamp && taken.contains(*stamp))
        stamp = next_stamp(*stamp);
    return stamp;
}

// Removes what crashed programs of ours left in a listed folder: the reservations that no program
// holds (but own, this reservation's key) and the temporary files older than started that no
// program holds.
void remove_leftovers(const FolderListing& listing, std::string_view own,
                      fs::file_time_type started) {
    platform::Folder folder;
    if (!listing.entries || folder.open(listing.folder))
        return;
    for (const FolderEntry& entry : *listing.entries) {
        const std::string name = path_to_utf8(entry.path.filename());
        if (!entry.plain_file || name.rfind(platform::kReservationPrefix, 0) != 0)
            continue;
        const std::string key = name.substr(platform::kReservationPrefix.size());
        if (key == own)
            continue;
        platform::File holder;
        if (!platform::reserve(folder, key, holder))
            platform::release_reservation(folder, key, holder);
    }
    remove_stray_temporary_files(folder, *listing.entries, started);
}

}  // namespace

BackupStamp new_run_stamp(const std::vector<fs::path>& files, std::string_view now) {
    std::set<fs::path> folders;
    for (const fs::path& file : files)
        folders.insert(folder_of(file));
    // The numbers taken are fewer than the largest one: a free one comes before it.
    return first_free(BackupStamp{std::string(now), 1}, stamps_in(list_each(folders)))
        .value_or(BackupStamp{std::string(now), 1});
}

struct StampReservation::Held {
    platform::Folder folder;
    std::string key;
    platform::File holder;
};

StampReservation::StampReservation() = default;
StampReservation::StampReservation(BackupStamp stamp) : stamp_(std::move(stamp)) {}
StampReservation::StampReservation(StampReservation&&) noexcept = default;

// What this one held is let go first, as its end would.
StampReservation& StampReservation::operator=(StampReservation&& other) noexcept {
    if (this == &other)
        return *this;
    release();
    held_ = std::move(other.held_);
    listings_ = std::move(other.listings_);
    stamp_ = std::move(other.stamp_);
    reserved_ = other.reserved_;
    return *this;
}

StampReservation::~StampReservation() {
    release();
}

void StampReservation::release() noexcept {
    for (const std::unique_ptr<Held>& held : held_)
        platform::release_reservation(held->folder, held->key, held->holder);
    held_.clear();
}

namespace {

// How a try to reserve a stamp in one folder ended: the one rule for a folder where the
// reservation's file can't be made (reserve_stamp in backups.h).
enum class FolderHold {
    Held,           // reserved there
    Taken,          // held by another of our programs, or its name blocked: try the next stamp
    NothingToHold,  // the folder takes no new file from this process, no backup either, or its
                    // file system keeps no locks: counts as held, the listing alone tells the
                    // stamps there
};

// The reservation is made, and later let go, in the folder opened here.
FolderHold hold_in(const fs::path& path, platform::Folder& folder, std::string_view key,
                   platform::File& holder) {
    // A folder that can't be opened (missing) takes no new file either.
    if (!folder.is_open() && folder.open(path))
        return FolderHold::NothingToHold;
    const std::error_code ec = platform::reserve(folder, key, holder);
    if (!ec)
        return FolderHold::Held;
    if (ec == platform::lock_busy())
        return FolderHold::Taken;
    if (ec == platform::locks_unsupported() || platform::may_create_in(folder))
        return FolderHold::NothingToHold;
    return FolderHold::Taken;
}

}  // namespace

StampReservation reserve_stamp(const std::vector<fs::path>& folders, BackupStamp first) {
    // What crashed programs of ours left is what is older than this reservation.
    const fs::file_time_type started = fs::file_time_type::clock::now();
    const std::set<fs::path> each(folders.begin(), folders.end());
    // Enough for every program of ours that can run at once, and never an endless search.
    constexpr int kTries = 1000;
    bool cleaned = false;
    BackupStamp last = first;
    std::optional<BackupStamp> candidate = first;
    for (int attempt = 0; attempt < kTries && candidate; ++attempt) {
        last = *candidate;
        StampReservation reservation(*candidate);
        bool taken = false;
        const std::string key = candidate->text();
        for (const fs::path& folder : each) {
            auto held = std::make_unique<StampReservation::Held>();
            held->key = key;
            // Another spelling of a folder held already in this try ("shows" and "shows/"): our
            // own hold would count as another program's.
            const bool held_already =
                !held->folder.open(folder) &&
                std::any_of(reservation.held_.begin(), reservation.held_.end(),
                            [&held](const std::unique_ptr<StampReservation::Held>& other) {
                                return same_folder(other->folder, held->folder);
                            });
            if (held_already)
                continue;
            const FolderHold hold = hold_in(folder, held->folder, key, held->holder);
            if (hold == FolderHold::Taken) {
                taken = true;
                break;
            }
            if (hold == FolderHold::Held)
                reservation.held_.push_back(std::move(held));
        }
        if (taken) {
            candidate = next_stamp(*candidate);
            continue;
        }
        // Held now: a backup with the stamp that is there was made before, by a run that has let
        // it go, and this listing shows it.
        std::vector<FolderListing> listings = list_each(each);
        if (!cleaned) {
            for (const FolderListing& listing : listings)
                remove_leftovers(listing, key, started);
            cleaned = true;
        }
        const std::set<BackupStamp> carried = stamps_in(listings);
        if (!carried.contains(*candidate)) {
            reservation.listings_ = std::move(listings);
            reservation.reserved_ = true;
            return reservation;
        }
        candidate = first_free(next_stamp(*candidate), carried);
    }
    // Every try taken: unreserved, but never a stamp that a backup there carries already. After
    // the ones tried, which others hold; from first where none is left after them.
    const std::set<BackupStamp> carried = stamps_in(list_each(each));
    std::optional<BackupStamp> free = first_free(std::move(candidate), carried);
    if (!free)
        free = first_free(first, carried);
    return StampReservation(free.value_or(std::move(last)));
}

StampReservation reserve_run_stamp(const std::vector<fs::path>& files, std::string_view now) {
    std::vector<fs::path> folders;
    folders.reserve(files.size());
    for (const fs::path& file : files)
        folders.push_back(folder_of(file));
    return reserve_stamp(folders, BackupStamp{std::string(now), 1});
}

namespace {

// The time text that sorts right after time ("YYYYMMDD-HHMMSS" read as a number of 14 digits),
// nothing after "99999999-999999".
std::optional<std::string> next_time_text(std::string time) {
    // Adds one from the right with carry, stepping over the dash: "20240102-030459" becomes
    // "20240102-030460". That is no real time, but parse_backup_stamp accepts it and it sorts
    // correctly.
    for (std::size_t i = time.size(); i-- > 0;) {
        if (time[i] == '-')
            continue;
        if (time[i] != '9') {
            ++time[i];
            return time;
        }
        time[i] = '0';
    }
    return std::nullopt;
}

}  // namespace

std::optional<BackupStamp> next_backup_stamp(const std::vector<FoundBackup>& backups,
                                             std::string_view now) {
    const auto newest = std::max_element(
        backups.begin(), backups.end(),
        [](const FoundBackup& a, const FoundBackup& b) { return a.stamp < b.stamp; });
    if (newest == backups.end() || std::string_view(newest->stamp.time) < now)
        return BackupStamp{std::string(now), 1};
    return next_stamp(newest->stamp);
}

RestoreOutcome restore_backup(const FileTarget& target, const fs::path& backup,
                              const BackupStamp& keep_as, bool dry_run,
                              const std::function<void(const fs::path&)>& before_replace) {
    try {
        // Only a regular file at the backup's own name is read, in the folder found for the
        // file: never what a link leads to.
        Result<FileBuffer> bytes = read_file_buffer(beside(target, backup));
        if (!bytes) {
            Failure why = bytes.failure();
            if (why.code == std::errc::too_many_symbolic_link_levels)
                why = path_failure(FailureAction::Read, backup, FailureKind::SymbolicLink,
                                   "it is a symbolic link, not a backup file", why.code);
            return failed(RestoreResult::Unreadable, std::move(why));
        }
        // The state of the file found, at its name: a link put there since is a change.
        const Result<FileVersion> version = file_version(target);
        if (!version)
            return failed(RestoreResult::Unreadable, version.failure());
        ReplaceOptions options;
        options.backup = keep_as;
        options.expected = *version;
        options.before_replace = before_replace;
        // A show that is gone comes back with the access its backup kept.
        options.access_like = backup;
        ReplaceOutcome replaced =
            dry_run ? check_replace_with_backup(target, options)
                    : replace_with_backup(target, bytes_producer(bytes->view()), options);
        RestoreOutcome outcome;
        outcome.result = restore_result(replaced.result);
        outcome.failure = std::move(replaced.failure);
        outcome.kept = std::move(replaced.backup);
        return outcome;
    } catch (const std::exception&) {
        return failed(RestoreResult::WriteFailed, failure_of(std::current_exception()));
    }
}

RestoreOutcome restore_backup(const fs::path& file, const fs::path& backup,
                              const BackupStamp& keep_as, bool dry_run,
                              const std::function<void(const fs::path&)>& before_replace) {
    try {
        FileTarget target;
        if (const std::error_code ec = find_target(file, target))
            return failed(RestoreResult::Unreadable,
                          unfound_failure(file, FailureAction::Read, ec));
        return restore_backup(target, backup, keep_as, dry_run, before_replace);
    } catch (const std::exception&) {
        return failed(RestoreResult::WriteFailed, failure_of(std::current_exception()));
    }
}

// ---------------------------------------------------------------------------------------------
// What a run was, how much its backups hold, and deleting them

namespace {

constexpr std::string_view kKindNoteStart = ".run-kind.";

struct KindWord {
    RunKind kind;
    std::string_view word;
};

constexpr KindWord kKindWords[] = {{RunKind::Run, "run"},
                                   {RunKind::Undo, "undo"},
                                   {RunKind::Restore, "restore"},
                                   {RunKind::Save, "save"}};

// A regular file itself at path, not a symbolic link or anything else; nothing there is no error.
bool plain_file_at(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

std::uintmax_t size_of(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

Failure delete_failure(const fs::path& path, const std::error_code& code) {
    return system_failure(FailureAction::Delete, path, code);
}

}  // namespace

std::string_view run_kind_name(RunKind kind) {
    for (const KindWord& known : kKindWords) {
        if (known.kind == kind)
            return known.word;
    }
    return "unknown";
}

namespace {

// The name of the note of stamp in its folder.
fs::path note_name(const BackupStamp& stamp) {
    return path_from_utf8(std::string(kKindNoteStart) + stamp.text());
}

// Whether a regular file itself is at name in folder, not a symbolic link or anything else.
bool plain_file_in(const platform::Folder& folder, const fs::path& name) {
    platform::FileFacts facts;
    return !platform::identify(folder, name, facts) && facts.exists && facts.regular && !facts.link;
}

// The kind the note of stamp in folder gives (run_kind), read by its name there.
RunKind run_kind_in(const platform::Folder& folder, const BackupStamp& stamp) {
    platform::File file;
    if (file.open_read(folder, note_name(stamp)))
        return RunKind::Unknown;
    // One word and a line feed; anything longer is no note of ours.
    char text[16];
    std::size_t length = 0;
    for (;;) {
        std::size_t got = 0;
        if (file.read_some(text + length, sizeof text - length, got))
            return RunKind::Unknown;
        if (got == 0)
            break;
        length += got;
        if (length == sizeof text)
            return RunKind::Unknown;
    }
    const std::string_view read(text, length);
    for (const KindWord& known : kKindWords) {
        if (read.size() == known.word.size() + 1 && read.starts_with(known.word) &&
            read.back() == '\n')
            return known.kind;
    }
    return RunKind::Unknown;
}

}  // namespace

fs::path run_kind_path(const fs::path& folder, const BackupStamp& stamp) {
    return folder / note_name(stamp);
}

bool note_run_kind(const fs::path& backup, RunKind kind) {
    if (kind == RunKind::Unknown)
        return false;
    const std::string_view word = run_kind_name(kind);
    try {
        step_reached("noting the run's kind", backup);
        // Only beside a backup that is there: a run whose backup was taken back leaves nothing.
        const std::optional<FoundBackup> found = parse_backup_name(backup);
        if (!found)
            return false;
        // The backup looked at, and the note read, removed and made, by their names in one
        // opened folder: never through a link, nor in another folder put at the path meanwhile.
        platform::Folder folder;
        if (folder.open(folder_of(backup)) || !plain_file_in(folder, backup.filename()))
            return false;
        if (run_kind_in(folder, found->stamp) == kind)
            return true;
        const fs::path note = note_name(found->stamp);
        // Left from a run whose backups are gone: anything but a regular file stays as it is.
        if (plain_file_in(folder, note))
            platform::remove_file(folder, note);
        platform::File file;
        if (file.create_new(folder, note, 0644))
            return false;
        if (file.write_all(std::string(word) + '\n') || file.close()) {
            platform::remove_file(folder, note);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        // Out of memory for a path: the run's kind stays unknown.
    }
    return false;
}

void RunKindNotes::backup_made(const fs::path& backup) {
    if (backup.empty())
        return;
    const std::optional<FoundBackup> found = parse_backup_name(backup);
    if (!found)
        return;
    std::pair<fs::path, BackupStamp> folder_and_stamp(backup.parent_path(), found->stamp);
    if (!noted_.contains(folder_and_stamp) && note_run_kind(backup, kind_))
        noted_.insert(std::move(folder_and_stamp));
}

RunKind run_kind(const fs::path& folder, const BackupStamp& stamp) {
    try {
        platform::Folder opened;
        if (opened.open(folder.empty() ? fs::path(".") : folder))
            return RunKind::Unknown;
        return run_kind_in(opened, stamp);
    } catch (const std::exception&) {
    }
    return RunKind::Unknown;
}

std::vector<RunSummary> run_summaries(const fs::path& folder,
                                      const std::vector<FoundBackup>& backups) {
    std::map<BackupStamp, std::uintmax_t> bytes;
    for (const FoundBackup& backup : backups) {
        if (backup.is_file)
            bytes[backup.stamp] += size_of(backup.path);
    }
    std::vector<RunSummary> summaries;
    for (const BackupRun& run : backup_runs(backups)) {
        summaries.push_back(
            {run.stamp, run_kind(folder, run.stamp), run.files.size(), bytes[run.stamp]});
    }
    return summaries;
}

namespace {

// delete_listed_run_backups with entries, the folder's listing taken for it.
DeletedBackups delete_listed(const fs::path& folder, const BackupStamp& stamp,
                             const std::vector<fs::path>& backups,
                             const std::vector<FolderEntry>& entries) {
    // By their names directly in folder, wherever the paths given lead.
    std::vector<fs::path> run;
    for (const fs::path& listed : backups) {
        const fs::path name = listed.filename();
        const std::optional<FoundBackup> backup = parse_backup_name(name);
        if (backup && backup->stamp == stamp &&
            std::find(run.begin(), run.end(), name) == run.end())
            run.push_back(name);
    }
    DeletedBackups deleted;
    // A run still going: its backups are what it undoes its files from.
    if (stamp_reserved(folder, stamp)) {
        const std::error_code busy = std::make_error_code(std::errc::device_or_resource_busy);
        for (const fs::path& name : run)
            deleted.failed.emplace_back(folder / name, delete_failure(folder / name, busy));
        return deleted;
    }
    // The regular files there now; backups of the run's shows that weren't asked about (made
    // after the listing) stay, and so does the note that tells their kind.
    std::set<fs::path> files;
    bool others = false;
    for (const FolderEntry& entry : entries) {
        if (!entry.plain_file)
            continue;
        const fs::path name = entry.path.filename();
        files.insert(name);
        const std::optional<FoundBackup> backup = parse_backup_name(name);
        if (backup && backup->stamp == stamp && is_target_name(backup->original) &&
            std::find(run.begin(), run.end(), name) == run.end())
            others = true;
    }
    for (const fs::path& name : run) {
        const fs::path path = folder / name;
        // Still a regular file of its own right before it goes.
        if (!files.contains(name) || !plain_file_at(path))
            continue;
        const std::uintmax_t size = size_of(path);
        if (const std::error_code ec = platform::remove_file(path)) {
            deleted.failed.emplace_back(path, delete_failure(path, ec));
            continue;
        }
        ++deleted.deleted;
        deleted.bytes += size;
    }
    // The note goes with the run's last backup: backups that stayed keep telling their kind.
    const fs::path note = run_kind_path(folder, stamp);
    if (deleted.failed.empty() && !others && plain_file_at(note)) {
        if (const std::error_code ec = platform::remove_file(note))
            deleted.failed.emplace_back(note, delete_failure(note, ec));
    }
    if (deleted.deleted > 0 || !deleted.failed.empty())
        platform::sync_folder(folder);
    return deleted;
}

}  // namespace

Result<DeletedBackups> delete_listed_run_backups(const fs::path& folder, const BackupStamp& stamp,
                                                 const std::vector<fs::path>& backups) {
    const Result<std::vector<FolderEntry>> entries = list_folder(folder);
    if (!entries)
        return entries.failure();
    return delete_listed(folder, stamp, backups, *entries);
}

Result<DeletedBackups> delete_run_backups(const fs::path& folder, const BackupStamp& stamp) {
    Result<std::vector<FolderEntry>> entries = list_folder(folder);
    if (!entries)
        return entries.failure();
    std::vector<fs::path> run;
    for (const FolderEntry& entry : *entries) {
        const std::optional<FoundBackup> backup = parse_backup_name(entry.path);
        // A run backs up shows: the backup of another file is no part of it, whatever its stamp.
        if (backup && backup->stamp == stamp && entry.plain_file &&
            is_target_name(backup->original.filename()))
            run.push_back(entry.path);
    }
    // The same listing tells what is there when they go.
    return delete_listed(folder, stamp, run, *entries);
}

bool stamp_reserved(const fs::path& folder, const BackupStamp& stamp) {
    try {
        platform::Folder opened;
        if (opened.open(folder.empty() ? fs::path(".") : folder))
            return false;
        return platform::reserved_by_another(opened, stamp.text());
    } catch (const std::exception&) {
        // Out of memory for a path: told as held, so that nothing of it is touched.
        return true;
    }
}

}  // namespace showdoc
