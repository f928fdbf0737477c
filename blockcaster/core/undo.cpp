#include "blockcaster/core/undo.h"

#include <system_error>

namespace blockcaster {

showdoc::RestoreRequest undo_run_request(const RunReport& report,
                                         const std::filesystem::path& folder) {
    showdoc::RestoreRequest request;
    request.files.reserve(report.backed_up.size());
    for (const BackedUpFile& changed : report.backed_up)
        request.files.push_back({changed.file, folder, changed.backup});
    return request;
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

showdoc::RestoreRequest targets_restore_request(const std::vector<showdoc::TargetFile>& files,
                                                const std::vector<std::filesystem::path>& targets,
                                                const std::optional<showdoc::BackupStamp>& stamp,
                                                bool dry_run) {
    showdoc::RestoreRequest request;
    for (const showdoc::TargetFile& target : files)
        request.files.push_back({target.path, target.folder, {}});
    for (const std::filesystem::path& target : targets) {
        std::error_code ec;
        if (std::filesystem::is_directory(target, ec))
            request.folders.push_back(target);
    }
    request.stamp = stamp;
    request.dry_run = dry_run;
    return request;
}

MissingShows missing_shows(const showdoc::Restore& restore,
                           const std::vector<showdoc::TargetFile>& files) {
    namespace fs = std::filesystem;
    const std::optional<showdoc::BackupStamp>& stamp = restore.request().stamp;
    std::set<fs::path> listed;
    std::set<fs::path::string_type> named;
    for (const showdoc::TargetFile& target : files) {
        listed.insert(target.path);
        if (target.folder.empty())
            named.insert(showdoc::file_identity(target.path));
    }
    MissingShows missing;
    for (const fs::path& folder : restore.request().folders) {
        for (const showdoc::FoundBackup& backup : restore.backups_in(folder)) {
            std::error_code ec;
            if (!backup.is_file || listed.contains(backup.original) ||
                !showdoc::is_target_name(backup.original) ||
                fs::exists(fs::symlink_status(backup.original, ec)) ||
                named.contains(showdoc::file_identity(backup.original)))
                continue;
            missing.stamps.insert(backup.stamp);
            if (!stamp || backup.stamp == *stamp)
                ++missing.backups;
        }
    }
    return missing;
}

}  // namespace blockcaster
