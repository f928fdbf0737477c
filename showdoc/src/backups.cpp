#include "showdoc/backups.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <system_error>
#include <utility>

#include "files_platform.h"
#include "showdoc/files.h"

namespace showdoc {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBackupMark = ".bak.";

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A failure's description, never empty.
std::string described(const std::string& description, std::string_view otherwise) {
    return description.empty() ? std::string(otherwise) : description;
}

RestoreOutcome failed(RestoreResult result, const std::string& description,
                      std::string_view otherwise) {
    RestoreOutcome outcome;
    outcome.result = result;
    outcome.error = described(description, otherwise);
    return outcome;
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
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), stamp.number);
    if (ec != std::errc() || end != digits.data() + digits.size() || stamp.number < 2)
        return std::nullopt;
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
    Result<std::vector<fs::path>> files = list_regular_files(folder);
    if (!files)
        return files.failure();
    std::vector<FoundBackup> backups;
    for (const fs::path& file : *files) {
        if (std::optional<FoundBackup> backup = parse_backup_name(file))
            backups.push_back(std::move(*backup));
    }
    std::sort(backups.begin(), backups.end(), [](const FoundBackup& a, const FoundBackup& b) {
        if (a.stamp != b.stamp)
            return a.stamp < b.stamp;
        return a.original < b.original;
    });
    return backups;
}

std::vector<FoundBackup> backups_of(const std::vector<FoundBackup>& backups, const fs::path& file) {
    std::vector<FoundBackup> found;
    for (const FoundBackup& backup : backups) {
        if (backup.original == file)
            found.push_back(backup);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const FoundBackup& a, const FoundBackup& b) { return a.stamp < b.stamp; });
    return found;
}

std::vector<BackupRun> backup_runs(const std::vector<FoundBackup>& backups) {
    std::map<BackupStamp, std::vector<fs::path>, std::greater<>> runs;
    for (const FoundBackup& backup : backups)
        runs[backup.stamp].push_back(backup.original);
    std::vector<BackupRun> out;
    out.reserve(runs.size());
    for (auto& [stamp, files] : runs) {
        std::sort(files.begin(), files.end());
        out.push_back({stamp, std::move(files)});
    }
    return out;
}

BackupStamp next_backup_stamp(const std::vector<FoundBackup>& backups_of_file,
                              std::string_view now) {
    const auto newest = std::max_element(
        backups_of_file.begin(), backups_of_file.end(),
        [](const FoundBackup& a, const FoundBackup& b) { return a.stamp < b.stamp; });
    if (newest == backups_of_file.end() || std::string_view(newest->stamp.time) < now)
        return {std::string(now), 1};
    return {newest->stamp.time, newest->stamp.number + 1};
}

RestoreOutcome restore_backup(const fs::path& file, const fs::path& backup,
                              const BackupStamp& keep_as, bool dry_run) {
    try {
        const Result<std::string> bytes = read_file_bytes(backup);
        if (!bytes)
            return failed(RestoreResult::Unreadable, bytes.error(), "could not read the backup");
        std::error_code ec;
        const bool exists = fs::exists(file, ec);
        if (ec)
            return failed(RestoreResult::Unreadable,
                          "cannot read '" + path_to_utf8(file) + "': " + platform::reason(ec),
                          "could not read the file");
        std::optional<std::string> current;
        if (exists) {
            Result<std::string> read = read_file_bytes(file);
            if (!read)
                return failed(RestoreResult::Unreadable, read.error(), "could not read the file");
            current = std::move(read).value();
        }

        if (const Status writable = check_replace(file); !writable)
            return failed(RestoreResult::WriteFailed, writable.error(), "could not write the file");
        RestoreOutcome outcome;
        if (dry_run) {
            if (current) {
                const Status keep = check_backup(file, keep_as.time, keep_as.number);
                if (!keep)
                    return failed(RestoreResult::BackupFailed, keep.error(),
                                  "could not write the backup");
            }
            outcome.result = RestoreResult::Restored;
            return outcome;
        }
        std::optional<Backup> kept;
        if (current) {
            Result<Backup> made = write_backup(file, *current, keep_as.time, keep_as.number);
            if (!made)
                return failed(RestoreResult::BackupFailed, made.error(),
                              "could not write the backup");
            kept = std::move(made).value();
            outcome.kept = kept->path;
        }
        if (const Status written = replace_file_safely(file, *bytes, kept ? &*kept : nullptr);
            !written) {
            outcome.result = RestoreResult::WriteFailed;
            outcome.error = described(written.error(), "could not write the file");
            return outcome;
        }
        outcome.result = RestoreResult::Restored;
        return outcome;
    } catch (const std::exception& e) {
        return failed(RestoreResult::WriteFailed, e.what(), "unexpected failure");
    }
}

}  // namespace showdoc
