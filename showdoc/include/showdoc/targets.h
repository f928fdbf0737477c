// The show files a run or a restore works on: those of a folder, those a list of targets names, and
// whether two paths name one file.
#pragma once

#include <filesystem>
#include <vector>

#include "showdoc/files.h"
#include "showdoc/result.h"

namespace showdoc {

// The regular files (and symbolic links to them) directly in folder whose names match "*.json"
// (case-insensitive on Windows), sorted by path (on Windows without regard to case). Fails with
// the system's reason when the folder can't be listed.
showdoc::Result<std::vector<std::filesystem::path>> list_target_files(
    const std::filesystem::path& folder);

// The same files among the entries of one listing of a folder (list_folder), for a caller that
// lists the folder once for its shows and its backups alike.
std::vector<std::filesystem::path> target_files_among(const std::vector<FolderEntry>& entries);

// Whether a file's name is a target file's: "*.json" (on Windows without regard to case).
bool is_target_name(const std::filesystem::path& name);

// The one rule of both programs for whether two paths name the same file now (the loaded source
// among a folder's shows, the loaded target as a save's output): existing files are compared as
// files, so that a symbolic link to a file, a hard link to it and another spelling of its path are
// that file; when neither exists, the paths are compared with the links of their existing parts
// resolved (file_identity); when only one exists, they are two files.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// What tells two spellings of one path apart from two paths, as a key: the absolute path with its
// symbolic links resolved as far as it exists (on Windows folded to lower case). A hard link has a
// key of its own; same_file tells it apart.
std::filesystem::path::string_type file_identity(const std::filesystem::path& path);

// Whether a target names a folder (through symbolic links as well), which stands for its target
// files; false for anything else, a path that can't be looked at and the empty path included.
bool is_target_folder(const std::filesystem::path& target);

// A file of a list of targets.
struct TargetFile {
    std::filesystem::path path;
    // The folder of the list that stands for it; empty when the list names the file itself.
    std::filesystem::path folder;

    friend bool operator==(const TargetFile&, const TargetFile&) = default;
};

// The files that a list of targets names, and the folders among them that couldn't be listed.
struct ExpandedTargets {
    std::vector<TargetFile> files;
    std::vector<showdoc::Failure> unlisted;  // one per folder, in order
};

// The files that a list of targets names, in order: a folder stands for its target files
// (list_target_files), anything else for the file it names, whether it exists or not. A file
// named twice, or also through its folder, is kept once, at its first place, and counts as
// named itself when the list names it anywhere; paths are compared by their file_identity.
// A folder that can't be listed adds no file and its failure.
ExpandedTargets expand_targets(const std::vector<std::filesystem::path>& targets);

}  // namespace showdoc
