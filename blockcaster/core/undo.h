// The restores of blockcaster's window and of showtool restore, in the terms of the one restore
// (showdoc/restore.h): undoing a run, putting back one of the runs whose backups lie in a folder,
// and putting back the files a list of targets names, with the backups of shows that are gone.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "blockcaster/core/engine.h"
#include "showdoc/backups.h"
#include "showdoc/restore.h"
#include "showdoc/targets.h"

namespace blockcaster {

// What undoing a run over the files of folder puts back: each file the run changed, from the
// backup the run made of it (RunReport::backed_up), as a file found in folder (a link there to a
// file outside it is left alone).
showdoc::RestoreRequest undo_run_request(const RunReport& report,
                                         const std::filesystem::path& folder);

// What restoring one of the runs of folder (showdoc::backup_runs) puts back: every file it backed
// up, from its backup with the run's stamp, as a file found in folder. A file that is gone is
// brought back.
showdoc::RestoreRequest restore_run_request(const std::filesystem::path& folder,
                                            const showdoc::BackupRun& run);

// What restoring a list of targets puts back: the files it names (showdoc::expand_targets: files,
// each as found in its folder or named itself), from their backups with stamp (each file's newest
// without one); the targets that are folders are listed too, for the backups of shows that are
// gone (missing_shows).
showdoc::RestoreRequest targets_restore_request(const std::vector<showdoc::TargetFile>& files,
                                                const std::vector<std::filesystem::path>& targets,
                                                const std::optional<showdoc::BackupStamp>& stamp,
                                                bool dry_run);

// The backups in the request's folders whose show is gone: a backup (a regular file) of a show
// file's name that lies in no list of the restore, that isn't there any more, and that wasn't
// named itself among files. A restore leaves them alone; naming the file brings it back.
struct MissingShows {
    std::size_t backups = 0;  // those with the restore's stamp; every one without a stamp
    std::set<showdoc::BackupStamp> stamps;  // of every one of them
};
MissingShows missing_shows(const showdoc::Restore& restore,
                           const std::vector<showdoc::TargetFile>& files);

}  // namespace blockcaster
