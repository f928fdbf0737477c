// The restores of blockcaster's window, in the terms of the one restore (showdoc/restore.h):
// undoing a run, and putting back one of the runs whose backups lie in a folder.
#pragma once

#include <filesystem>

#include "blockcaster/core/engine.h"
#include "showdoc/backups.h"
#include "showdoc/restore.h"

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

}  // namespace blockcaster
