// The log lines of a save, in the table's language: the window logs them and the command-line
// tool prints them, the same lines in the same order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "showsplicer/core/lang.h"
#include "showsplicer/core/session.h"

namespace showsplicer {

// log_selected_cues with the ticked indices (ticked_once: ascending, each once); the name, ID and
// description lines (set or left unchanged); log_repeated_uuids when copied cues repeat uuids of
// the target; log_backup_written when a backup was written; then log_finished after a save,
// log_backup_failed when the backup failed, or log_save_failed when the write failed. Names, IDs,
// uuids, paths and failures are given with their control characters escaped
// (showdoc::escape_controls): each line stays one.
std::vector<std::string> save_log_lines(const Table& tr, const std::vector<std::size_t>& ticked,
                                        const SaveOutcome& outcome);

}  // namespace showsplicer
