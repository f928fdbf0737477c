// Putting copies of one group block into every cue of target show files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "showdoc/value.h"

namespace blockcaster {

// The regular files directly in folder whose names match "*.json" (case-insensitive on Windows),
// sorted by path (on Windows without regard to case). Empty when the folder can't be listed.
std::vector<std::filesystem::path> list_target_files(const std::filesystem::path& folder);

// The local time as "YYYYMMDD-HHMMSS", used in backup names.
std::string now_ts();

// <file name>.bak.<timestamp> beside the file: the first name a backup tries.
std::filesystem::path backup_path(const std::filesystem::path& file, std::string_view timestamp);

struct FileOutcome {
    enum class Status { Written, NoCueList, Failed };
    Status status = Status::Failed;
    std::size_t cues = 0;      // cues changed (Written)
    std::string cuepath;       // path text of the cue list (Written)
    std::string error;         // reader's or writer's description (Failed)
    std::string backup_error;  // set when a backup was asked for and couldn't be written
};

// Reads file fresh, finds its cue list, sets target_key in every cue to its own deep copy of
// block (in place when present, appended when missing), writes a byte-for-byte backup first when
// make_backup is on (a new file named with timestamp, numbered when that name is taken; see
// showdoc::write_backup), and writes the document back safely. A backup failure is reported in
// backup_error and the file is still written.
FileOutcome propagate_file(const std::filesystem::path& file, const showdoc::Value& block,
                           std::string_view target_key, bool make_backup,
                           std::string_view timestamp);

}  // namespace blockcaster
