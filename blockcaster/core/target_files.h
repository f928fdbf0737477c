// The target files of a folder: the show files a run can be asked to change.
#pragma once

#include <filesystem>
#include <vector>

namespace blockcaster {

// The regular files directly in folder whose names match "*.json" (case-insensitive on Windows),
// sorted by path (on Windows without regard to case). Empty when the folder can't be listed.
std::vector<std::filesystem::path> list_target_files(const std::filesystem::path& folder);

}  // namespace blockcaster
