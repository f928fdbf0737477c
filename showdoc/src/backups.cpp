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

namespace showdoc {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBackupMark = ".bak.";

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

RestoreOutcome failed(RestoreResult result, Failure failure) {
    RestoreOutcome outcome;
    outcome.result = result;
    outcome.failure = std::move(failure);
    return outcome;
}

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
    if (number <= 1)
        return time;
    return time + '.' + std::to_string(number);
}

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
    if (rest[0] != '.' || digits.empty() || digits[0] == '0' || !all_digits(digits))
        return std::nullopt;
    // A 32-bit number at most, whatever unsigned is.
    std::uint32_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size() || number < 2)
        return std::nullopt;
    stamp.number = number;
    return stamp;
}

std::optional<FoundBackup> parse_backup_name(const fs::path& path) {
    const std::string name = path_to_utf8(path.filename());
    const std::size_t mark = name.rfind(kBackupMark);
    if (mark == std::string::npos || mark == 0)
        return std::nullopt;
    std::optional<BackupStamp> stamp =
        parse_backup_stamp(std::string_view(name).substr(mark + kBackupMark.size()));
    if (!stamp)
        return std::nullopt;
    FoundBackup backup;
    backup.path = path;
    backup.original = path.parent_path() / path_from_utf8(std::string_view(name).substr(0, mark));
    backup.stamp = std::move(*stamp);
    return backup;
}

Result<std::vector<FoundBackup>> list_backups(const fs::path& folder) {
    Result<std::vector<FolderEntry>> entries = list_folder(folder);
    if (!entries)
        return entries.failure();
    std::vector<FoundBackup> backups;
    for (const FolderEntry& entry : *entries) {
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
        out.push_back({stamp, std::move(files)});
    }
    return out;
}

BackupStamp new_run_stamp(const std::vector<fs::path>& files, std::string_view now) {
    std::set<fs::path> folders;
    for (const fs::path& file : files) {
        const fs::path folder = file.parent_path();
        folders.insert(folder.empty() ? fs::path(".") : folder);
    }
    std::set<unsigned> taken;
    for (const fs::path& folder : folders) {
        const Result<std::vector<FoundBackup>> listed = list_backups(folder);
        if (!listed)
            continue;
        for (const FoundBackup& backup : *listed) {
            if (backup.stamp.time == now)
                taken.insert(backup.stamp.number);
        }
    }
    BackupStamp stamp{std::string(now), 1};
    // The numbers taken are fewer than the largest one: a free one comes before it.
    while (taken.contains(stamp.number))
        stamp.number = stamp.number == 1 ? 2 : stamp.number + 1;
    return stamp;
}

namespace {

// The folder a file lies in, "." for a name without one.
fs::path folder_of(const fs::path& file) {
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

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

// Whether a backup in one of the folders carries stamp (a folder that can't be listed carries
// none).
bool carried(const std::vector<fs::path>& folders, const BackupStamp& stamp) {
    for (const fs::path& folder : folders) {
        const Result<std::vector<FoundBackup>> listed = list_backups(folder);
        if (!listed)
            continue;
        for (const FoundBackup& backup : *listed) {
            if (backup.stamp == stamp)
                return true;
        }
    }
    return false;
}

// Removes the reservations in folder that no program holds: a crashed one's.
void remove_stale_reservations(const fs::path& folder) {
    const Result<std::vector<FolderEntry>> entries = list_folder(folder);
    if (!entries)
        return;
    for (const FolderEntry& entry : *entries) {
        const std::string name = path_to_utf8(entry.path.filename());
        if (!entry.plain_file || name.rfind(platform::kReservationPrefix, 0) != 0)
            continue;
        const std::string key = name.substr(platform::kReservationPrefix.size());
        platform::File holder;
        if (!platform::reserve(folder, key, holder))
            platform::release_reservation(folder, key, holder);
    }
}

}  // namespace

struct StampReservation::Held {
    fs::path folder;
    std::string key;
    platform::File holder;
};

StampReservation::StampReservation() = default;
StampReservation::StampReservation(BackupStamp stamp) : stamp_(std::move(stamp)) {}
StampReservation::StampReservation(StampReservation&&) noexcept = default;
StampReservation& StampReservation::operator=(StampReservation&&) noexcept = default;

StampReservation::~StampReservation() {
    for (const std::unique_ptr<Held>& held : held_)
        platform::release_reservation(held->folder, held->key, held->holder);
}

StampReservation reserve_stamp(const std::vector<fs::path>& folders, BackupStamp first) {
    const fs::file_time_type started = fs::file_time_type::clock::now();
    const std::set<fs::path> unique(folders.begin(), folders.end());
    const std::vector<fs::path> each(unique.begin(), unique.end());
    // What crashed programs of ours left in these folders: reservations and temporary files
    // older than this one that no program holds.
    for (const fs::path& folder : each) {
        remove_stale_reservations(folder);
        remove_stray_temporary_files(folder, started);
    }
    // Enough for every program of ours that can run at once, and never an endless search.
    constexpr int kTries = 1000;
    BackupStamp last = first;
    std::optional<BackupStamp> candidate = std::move(first);
    for (int attempt = 0; attempt < kTries && candidate; ++attempt) {
        last = *candidate;
        StampReservation reservation(*candidate);
        bool busy = false;
        const std::string key = candidate->text();
        for (const fs::path& folder : each) {
            auto held = std::make_unique<StampReservation::Held>();
            held->folder = folder;
            held->key = key;
            const std::error_code ec = platform::reserve(folder, key, held->holder);
            if (ec == platform::lock_busy()) {
                busy = true;
                break;
            }
            if (!ec)
                reservation.held_.push_back(std::move(held));
        }
        // Held now: a backup with the stamp was made before, by a run that has let it go.
        if (!busy && !carried(each, *candidate)) {
            reservation.reserved_ = true;
            return reservation;
        }
        candidate = next_stamp(*candidate);
    }
    return StampReservation(std::move(last));
}

StampReservation reserve_run_stamp(const std::vector<fs::path>& files, std::string_view now) {
    std::vector<fs::path> folders;
    folders.reserve(files.size());
    for (const fs::path& file : files)
        folders.push_back(folder_of(file));
    return reserve_stamp(folders, new_run_stamp(files, now));
}

namespace {

// The time text that sorts right after time ("YYYYMMDD-HHMMSS" read as a number of 14 digits),
// nothing after "99999999-999999".
std::optional<std::string> next_time_text(std::string time) {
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
    if (newest->stamp.number < std::numeric_limits<std::uint32_t>::max())
        return BackupStamp{newest->stamp.time, newest->stamp.number + 1};
    std::optional<std::string> later = next_time_text(newest->stamp.time);
    if (!later)
        return std::nullopt;
    return BackupStamp{std::move(*later), 1};
}

RestoreOutcome restore_backup(const fs::path& file, const fs::path& backup,
                              const BackupStamp& keep_as, bool dry_run,
                              const std::function<void(const fs::path&)>& before_replace,
                              bool follow_links) {
    try {
        // Only a regular file at the backup's own name is read: never what a link leads to.
        Result<FileBuffer> bytes = read_file_buffer(backup, false);
        if (!bytes) {
            Failure why = bytes.failure();
            if (why.code == std::errc::too_many_symbolic_link_levels)
                why.description = "cannot read '" + path_to_utf8(backup) +
                                  "': it is a symbolic link, not a backup file";
            return failed(RestoreResult::Unreadable, std::move(why));
        }
        const Result<FileVersion> version = file_version(file, follow_links);
        if (!version)
            return failed(RestoreResult::Unreadable, version.failure());
        ReplaceOptions options;
        options.backup = keep_as;
        options.expected = *version;
        options.before_replace = before_replace;
        // A show that is gone comes back with the access its backup kept.
        options.access_like = backup;
        ReplaceOutcome replaced = dry_run ? check_replace_with_backup(file, options)
                                          : replace_with_backup(file, bytes->view(), options);
        RestoreOutcome outcome;
        outcome.result = restore_result(replaced.result);
        outcome.failure = std::move(replaced.failure);
        outcome.kept = std::move(replaced.backup);
        return outcome;
    } catch (const std::exception& e) {
        return failed(RestoreResult::WriteFailed, make_failure(e.what()));
    }
}

}  // namespace showdoc
