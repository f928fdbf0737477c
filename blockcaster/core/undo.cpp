#include "blockcaster/core/undo.h"

namespace blockcaster {

showdoc::RestoreRequest undo_run_request(const RunReport& report,
                                         const std::filesystem::path& folder) {
    showdoc::RestoreRequest request;
    request.kind = showdoc::RunKind::Undo;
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

}  // namespace blockcaster
