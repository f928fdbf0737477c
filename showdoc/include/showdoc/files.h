// File and path helpers shared by both programs and their tools. Paths are carried as UTF-8 text
// and converted to std::filesystem::path without passing through the system's narrow code page.
// Failures name the path and the system's reason ("cannot write '/shows/a.json': Permission
// denied") and carry the system's error code where there is one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "showdoc/result.h"

namespace showdoc {

// UTF-8 text <-> path, exact on every platform (Windows included).
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

// Reads a whole file as bytes.
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// Reads a whole file in pieces of at most chunk_size bytes, handing each to consume in order, so
// that a big file is never held in memory whole. Fails as read_file_bytes does; pieces handed on
// before a failure stay handed on.
Status read_file_chunks(const std::filesystem::path& path,
                        const std::function<void(std::string_view)>& consume,
                        std::size_t chunk_size = std::size_t{1} << 20);

// The regular files directly in folder, symbolic links to them included, in the order the
// system lists them. Fails with the system's reason ("cannot list '/shows': Permission denied")
// when the folder can't be listed, also part-way.
Result<std::vector<std::filesystem::path>> list_regular_files(const std::filesystem::path& folder);

// A backup of a file, as write_backup made it.
struct Backup {
    std::filesystem::path path;
    // The backup is another name of the file itself (a hard link), made where a replace will put a
    // new file in the old one's place: the old contents then stay with the backup. A replace
    // that is told of such a backup never writes the file in place, which would change the
    // backup too.
    bool shares_file = false;
};

// Replaces the file's contents with bytes, or creates the file. The bytes go to a new file beside
// it (a short name of fixed length, ".orvtmp-" and hex digits), are flushed to disk and renamed
// over the target, so that the target holds either its old or its new contents, never a part.
// - Where the target is a symbolic link, the file it points to is replaced and the link stays.
// - A file without its owner's write bit (Windows: the read-only attribute) is refused with
//   "file is read-only", whoever runs the program; a file the process may not open for writing
//   is refused with the system's reason.
// - The new file gets the old one's permission bits, its owner where the process may give it
//   away, else at least its group (on Windows the system's replace keeps access list,
//   attributes and streams).
// - Where the folder refuses the temporary file or the rename (a folder the user may not create
//   files in, a shared folder with the sticky bit), the file is written in place instead, after a
//   flushed copy of its old contents was kept beside it (else in the system's temporary folder).
//   On success the copy is removed; on failure the old contents are put back and the failure
//   names the copy.
// Other names of the file (hard links) keep the old contents: the new contents are a new file.
// A failure leaves the target as it was and no temporary file behind.
// backup_made_before: the backup of this file that the caller made just before, if any.
Status replace_file_safely(const std::filesystem::path& path, std::string_view bytes,
                           const Backup* backup_made_before = nullptr);

// Makes the checks replace_file_safely makes before it writes, without creating or changing
// anything: the same failure, with the same description, that the write would report for a file
// that is read-only, may not be written, is a folder, lies in a missing folder, or can be
// written neither through a temporary file nor in place.
Status check_replace(const std::filesystem::path& path);

// "<name>.bak.<stamp>" beside the file for number 1, "<name>.bak.<stamp>.<number>" after it.
std::filesystem::path backup_path(const std::filesystem::path& file, std::string_view stamp,
                                  unsigned number = 1);

// Makes a backup of a file, holding its contents as they are on disk now: creates
// backup_path(file, stamp, first_number) as a new name, never through an existing file or
// symbolic link; when that name is taken, the next free one of the numbers after it (up to 100).
// - Where the file's contents can stay with the backup when a replace puts a new file in its
//   place (a regular file with no other name, in a folder that lets this process replace it, on
//   a system with hard links), the backup is another name of the file, after the file's pending
//   writes have reached the disk: nothing is copied. Pass the backup to the replace that follows.
// - Otherwise the backup is a new file holding bytes, the file's contents as the caller read
//   them, flushed to disk.
// A stamp that holds a path separator or would make the name end in ".json" is refused. Nothing
// that exists is opened for writing; a failure leaves no file.
Result<Backup> write_backup(const std::filesystem::path& file, std::string_view bytes,
                            std::string_view stamp, unsigned first_number = 1);

// Makes the checks write_backup makes before it writes, without creating anything: the same
// failure, with the same description, for a refused stamp, a missing folder, a folder the
// process may not create files in, or every backup name taken.
Status check_backup(const std::filesystem::path& file, std::string_view stamp,
                    unsigned first_number = 1);

// Whether this process can create a file in the folder now, found by trying: a new file under a
// temporary name (as the safe replace uses) is created and removed at once. Permission bits alone
// can't tell (an administrator, access lists, a read-only mount).
bool can_create_files_in(const std::filesystem::path& folder);

// The absolute path of the running executable's folder. With resolve_links the path of the
// executable has its symbolic links resolved; without, it is the path the program was started by
// made absolute (where the platform tells it), else the resolved one.
std::filesystem::path executable_dir(bool resolve_links);

}  // namespace showdoc
