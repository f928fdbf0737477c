#include "blockcaster/core/undo.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "blockcaster/core/target_files.h"

namespace blockcaster {

showdoc::RestoreRequest undo_run_request(const RunReport& report,
                                         const std::filesystem::path& folder) {
    showdoc::RestoreRequest request;
    request.files.reserve(report.backed_up.size());
    for (const BackedUpFile& changed : report.backed_up)
        request.files.push_back({changed.file, folder, changed.backup});
    return request;
}

showdoc::Result<FolderBackups> folder_backups(const std::filesystem::path& folder,
                                              const std::vector<showdoc::FoundBackup>& backups) {
    const showdoc::Result<std::vector<std::filesystem::path>> listed = list_target_files(folder);
    if (!listed)
        return listed.failure();
    const std::set<std::filesystem::path> shows(listed->begin(), listed->end());
    FolderBackups sorted;
    for (const showdoc::FoundBackup& backup : backups) {
        if (shows.contains(backup.original)) {
            sorted.shows.push_back(backup);
            continue;
        }
        std::error_code ec;
        const std::filesystem::file_status status =
            std::filesystem::symlink_status(backup.original, ec);
        if (is_target_name(backup.original.filename()) &&
            status.type() == std::filesystem::file_type::not_found)
            sorted.missing.push_back(backup);
    }
    return sorted;
}

std::vector<showdoc::BackupRun> folder_runs(const FolderBackups& backups) {
    std::vector<showdoc::FoundBackup> all = backups.shows;
    all.insert(all.end(), backups.missing.begin(), backups.missing.end());
    std::set<std::filesystem::path> missing;
    for (const showdoc::FoundBackup& backup : backups.missing)
        missing.insert(backup.original);
    std::vector<showdoc::BackupRun> runs = showdoc::backup_runs(all);
    for (showdoc::BackupRun& run : runs) {
        const auto gone = std::stable_partition(
            run.files.begin(), run.files.end(),
            [&](const std::filesystem::path& file) { return !missing.contains(file); });
        run.missing.assign(gone, run.files.end());
        run.files.erase(gone, run.files.end());
    }
    return runs;
}

showdoc::RestoreRequest restore_run_request(const std::filesystem::path& folder,
                                            const showdoc::BackupRun& run) {
    showdoc::RestoreRequest request;
    request.stamp = run.stamp;
    request.files.reserve(run.files.size());
    for (const std::filesystem::path& file : run.files)
        request.files.push_back({file, folder, {}});
    return request;
}

}  // namespace blockcaster
