// The target files of a folder: the show files a run can be asked to change.
#pragma once

#include <filesystem>
#include <vector>

namespace blockcaster {

// The regular files directly in folder whose names match "*.json" (case-insensitive on Windows),
// sorted by path (on Windows without regard to case). Empty when the folder can't be listed.
std::vector<std::filesystem::path> list_target_files(const std::filesystem::path& folder);

// The files that a list of targets names, in order: a folder stands for its target files
// (list_target_files), anything else for the file it names, whether it exists or not. A file
// named twice, or also through its folder, is kept once, at its first place; paths are compared
// with their symbolic links resolved (on Windows without regard to case).
std::vector<std::filesystem::path> expand_targets(
    const std::vector<std::filesystem::path>& targets);

}  // namespace blockcaster
