/*
 * Expands named files and folders into one list in which each file stands once. A folder gives the
 * regular .json files directly in it, sorted; a path that isn't a folder is taken as named,
 * whatever its extension and even if nothing is there. Repeats are found by file_identity, a
 * resolved path string, which same_file uses only when neither path exists. On Windows names are
 * compared without regard to case.
 */
#include "showdoc/targets.h"

#include <algorithm>
#include <map>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "showdoc/files.h"
#include "showdoc/text.h"

namespace showdoc {

namespace {

namespace fs = std::filesystem;

bool json_name(const fs::path& name) {
    const std::string text = showdoc::path_to_utf8(name);
    constexpr std::string_view kExtension = ".json";
    // Without this check the subtraction below would wrap and substr would throw. A name that is
    // just ".json" passes.
    if (text.size() < kExtension.size())
        return false;
    const std::string_view tail = std::string_view(text).substr(text.size() - kExtension.size());
#ifdef _WIN32
    return showdoc::ascii_lower(tail) == kExtension;
#else
    return tail == kExtension;
#endif
}

#ifdef _WIN32
// For comparing and ordering only: the paths handed out keep their own spelling.
std::wstring folded(const fs::path& path) {
    std::wstring text = path.native();
    if (!text.empty())
        CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}
#endif

bool path_before(const fs::path& a, const fs::path& b) {
#ifdef _WIN32
    const std::wstring fa = folded(a);
    const std::wstring fb = folded(b);
    // Names that differ only in case fall through to the exact comparison, so "A.json" and
    // "a.json" still have a fixed order.
    if (fa != fb)
        return fa < fb;
#endif
    return a < b;
}

}  // namespace

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const bool a_exists = fs::exists(a, ec);
    const bool b_exists = fs::exists(b, ec);
    // Existing files are compared by the file system, so two hard links to one file are the same
    // here though their identities differ. An error counts as not the same.
    if (a_exists && b_exists)
        return fs::equivalent(a, b, ec) && !ec;
    if (a_exists != b_exists)
        return false;
    return file_identity(a) == file_identity(b);
}

fs::path::string_type file_identity(const fs::path& path) {
    std::error_code ec;
    // Resolves links in the part of the path that exists and tidies the rest as text, so a file
    // not made yet has an identity too.
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) {
        std::error_code absolute_ec;
        resolved = fs::absolute(path, absolute_ec).lexically_normal();
        // A failed fs::absolute gives an empty path, which would make unrelated files look alike.
        if (absolute_ec)
            resolved = path.lexically_normal();
    }
#ifdef _WIN32
    return folded(resolved);
#else
    return resolved.native();
#endif
}

showdoc::Result<std::vector<std::filesystem::path>> list_target_files(
    const std::filesystem::path& folder) {
    const showdoc::Result<std::vector<FolderEntry>> listed = showdoc::list_folder(folder);
    if (!listed)
        return listed.failure();
    return target_files_among(*listed);
}

std::vector<std::filesystem::path> target_files_among(const std::vector<FolderEntry>& entries) {
    std::vector<fs::path> files;
    // Links are followed: a link to a regular file counts, a broken one doesn't.
    for (const FolderEntry& entry : entries) {
        if (entry.regular && json_name(entry.path.filename()))
            files.push_back(entry.path);
    }
    // The file system lists entries in no promised order; sorting makes the result the same each
    // time.
    std::sort(files.begin(), files.end(), path_before);
    return files;
}

bool is_target_name(const std::filesystem::path& name) {
    return json_name(name.filename());
}

// False on an error as well, so expand_targets takes a missing path as a file.
bool is_target_folder(const std::filesystem::path& target) {
    std::error_code ec;
    return fs::is_directory(target, ec);
}

ExpandedTargets expand_targets(const std::vector<std::filesystem::path>& targets) {
    ExpandedTargets expanded;
    std::vector<TargetFile>& files = expanded.files;
    // Where each file is in files, by its identity.
    std::map<fs::path::string_type, std::size_t> seen;
    const auto add = [&](const fs::path& file, const fs::path& folder) {
        // files.size() is the index a new file is about to get. The order of naming doesn't
        // matter: "d" then "d/a.json" adds the file with folder "d" and then clears it; the other
        // way round it has no folder from the start and keeps none. The spelling met first stays.
        const auto [at, added] = seen.emplace(file_identity(file), files.size());
        if (added)
            files.push_back({file, folder});
        else if (folder.empty())
            files[at->second].folder.clear();  // named itself as well
    };
    for (const fs::path& target : targets) {
        if (is_target_folder(target)) {
            showdoc::Result<std::vector<fs::path>> listed = list_target_files(target);
            if (!listed) {
                // A folder that can't be listed is noted for the caller, and the other targets are
                // still expanded.
                expanded.unlisted.push_back(listed.failure());
                continue;
            }
            for (const fs::path& file : *listed)
                add(file, target);
        } else {
            add(target, {});
        }
    }
    return expanded;
}

}  // namespace showdoc
