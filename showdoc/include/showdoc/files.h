// File and path helpers shared by both programs and their tools. Paths are carried as UTF-8 text
// and converted to std::filesystem::path without passing through the system's narrow code page.
// Failures name the path and the system's reason ("cannot write '/shows/a.json': Permission
// denied") and carry the system's error code where there is one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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

// An entry directly in a folder, as list_folder finds it.
struct FolderEntry {
    std::filesystem::path path;
    bool regular = false;     // a regular file, or a symbolic link to one
    bool plain_file = false;  // a regular file itself, not a symbolic link
};

// Every entry directly in folder, in the order the system lists them. Fails with the system's
// reason ("cannot list '/shows': Permission denied") when the folder can't be listed, also
// part-way.
Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder);

// What tells one state of a file from another without reading it: which file it is (its identity
// on its volume), its size, its modification time and its change time. The change time is set by
// the system on every change of the file's contents or facts and can't be set back by a program,
// so that a change that keeps the size and sets the modification time back (cp -p) is seen too.
// A missing file has its own state, exists false; the other members are then 0.
struct FileVersion {
    bool exists = false;
    std::uint64_t device = 0;  // the volume
    std::uint64_t file = 0;    // the file on the volume (inode, file index)
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // in the system's own units
    std::int64_t changed = 0;   // the same (POSIX st_ctim, Windows FILE_BASIC_INFO.ChangeTime)

    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// The state of the file a path names now, symbolic links followed. Fails, as reading it would
// ("cannot read '<path>': ..."), for a folder, for anything else that is not a regular file, and
// when the system can't tell. Without follow_links, the state of what is at the path itself: a
// symbolic link there fails as no regular file. Given to a replace (which follows links), such a
// state holds only while the path names that file itself: a link put at the path meanwhile,
// wherever it leads, is a change.
Result<FileVersion> file_version(const std::filesystem::path& path, bool follow_links = true);

// A file by its name in an opened folder (the file helpers' own).
struct Place;
// The file a replace works on, found once (the file helpers' own).
struct FileTarget;
// A whole file's bytes in one buffer (the file helpers' own).
struct FileBuffer;

// A file read to be replaced later (a show that a run or a save changes), read as the replace
// finds it: found once (its folder opened, a symbolic link at its name followed), then opened by
// its name in that folder, never through a link at that name; its state taken from the open file,
// before its bytes are read through that same open file. So the state is that of the bytes read,
// and the replace it is handed to (replace_with_backup, check_replace_with_backup in replace.h)
// works on the same file in the same folder, and only while the file is still in that state: a
// file changed after it was opened, or another one put at its name, is found changed. Only a
// regular file is read, into one buffer the size of the file. The file itself is closed once read;
// only its folder stays open.
class ShowFile {
  public:
    ShowFile();
    ~ShowFile();
    ShowFile(ShowFile&&) noexcept;
    ShowFile& operator=(ShowFile&&) noexcept;

    // The path as the caller named it.
    const std::filesystem::path& path() const;
    // The state of the file the bytes were read from, taken from the open file.
    const FileVersion& version() const { return version_; }
    // The bytes read, until a document takes them over (read_json in json.h).
    std::string_view bytes() const;

  private:
    friend Result<ShowFile> open_for_replace(const std::filesystem::path& path);
    friend const FileTarget& target_of(const ShowFile& file);
    friend FileBuffer take_bytes(ShowFile& file);
    struct Open;
    std::unique_ptr<Open> open_;
    FileVersion version_;
};

// Finds, opens and reads the file at path for a later replace (ShowFile). Fails as
// read_file_bytes does: with the system's reason, for a folder, and for anything else that is no
// regular file; and, as a replace would, where a symbolic link on the way can't be followed.
Result<ShowFile> open_for_replace(const std::filesystem::path& path);

// The lock our programs take on a file from the check of its state until after it was replaced
// (replace_with_backup takes it for the replace of a run, a save, an undo and a restore), so that
// two of our programs never both find a file unchanged and both replace it: the second one waits
// for the first and then finds the first one's version. An advisory lock on the file itself
// (flock; on Windows, where an open file can't be renamed over, a named mutex of the file's
// identity, its volume's serial number and file index): it keeps out only our programs' locks,
// never another program's reads or writes, and a file has one lock by whichever name or spelling
// of its path it is reached. Held until the object goes.
class FileLock {
  public:
    FileLock();
    ~FileLock();
    FileLock(FileLock&&) noexcept;
    FileLock& operator=(FileLock&&) noexcept;

    // Whether a file was locked. Nothing is held for a file that isn't there, isn't a regular
    // file, can't be opened for reading, or on a system that takes no locks.
    bool held() const;
    // The state of the locked file, taken from the open file: the file the path names now.
    const FileVersion& version() const { return version_; }

  private:
    friend FileLock lock_file(const Place& place);
    struct Open;
    std::unique_ptr<Open> open_;
    FileVersion version_;
};

// Locks the file a path names (symbolic links followed once, and the file then taken by its name
// in its opened folder), waiting while another of our programs holds its lock. Once the lock is
// taken, the name must still lead to the locked file; where another program has put a new file
// there meanwhile, that one is locked instead.
FileLock lock_file(const std::filesystem::path& path);

// Whether a failure of replace_file_safely (or check_replace) says that the file was no longer
// the version it was given: another program changed, replaced or removed it meanwhile.
bool changed_meanwhile(const Failure& failure);

// Replaces the file's contents with bytes, or creates the file. The bytes go to a new file beside
// it (a short name of fixed length, ".orvtmp-" and hex digits), are flushed to disk and renamed
// over the target, so that the target holds either its old or its new contents, never a part.
// The file is found once: its folder is opened and a symbolic link at its name read, and from
// then on the file is looked at, written and renamed over by its name in that folder, never
// through a link at that name, so that a link re-pointed or a file put at the path meanwhile
// redirects nothing.
// - Where the target is a symbolic link, the file it points to is replaced and the link stays.
// - A file without its owner's write bit (Windows: the read-only attribute) is refused with
//   "file is read-only", whoever runs the program; a file the process may not open for writing
//   is refused with the system's reason.
// - The new file gets the old one's permission bits, its owner where the process may give it
//   away, else at least its group (on Windows the system's replace keeps access list,
//   attributes and streams).
// - Where the folder refuses the temporary file or the rename (a folder the user may not create
//   files in, a shared folder with the sticky bit), the file is written in place instead, after a
//   flushed copy of its old contents ("orvcopy-" and hex digits) was kept beside it, else in the
//   folder the user named for temporary files (TMPDIR), else in one whose files outlast a restart
//   (/var/tmp; Windows: the system's temporary folder). A write in place can't be made in one step:
//   a crash part-way leaves the file cut, and the copy, which no clean-up removes, holds its old
//   contents. On success the copy is removed, or, with old_contents, kept and named there (so that
//   the caller can tell the user where it is); on failure the old contents are put back and the
//   failure names the copy. Written in place, the file keeps its identity: all of its names (hard
//   links) hold the new contents, as after any plain save.
// Where the file is replaced by the new one, its other names (hard links) keep the old contents.
// - expected: the version of the file the caller read (file_version, taken before reading it).
//   Right before the new contents take the file's place (before the rename, or before the file
//   is emptied to be written in place), the file at the name found must still be that version;
//   otherwise nothing is replaced and the failure says so (changed_meanwhile). Where the system
//   can swap two names in one step (Linux), the new file and the old one are swapped and what was
//   taken away is looked at once more: anything but the file read is swapped back. A file that
//   expected says didn't exist gets its name in a step that never replaces: one another program
//   created meanwhile stays, and the failure says so.
// A failure leaves the target as it was and no temporary file behind.
// - old_contents: emptied first; after a write in place that succeeded, the copy of the old
//   contents, which then stays.
Status replace_file_safely(const std::filesystem::path& path, std::string_view bytes,
                           const FileVersion* expected = nullptr,
                           std::filesystem::path* old_contents = nullptr);

// Makes the checks replace_file_safely makes before it writes, without creating or changing
// anything: the same failure, with the same description, that the write would report for a file
// that is read-only, may not be written, is a folder, lies in a missing folder, can be written
// neither through a temporary file nor in place, or is no longer the expected version.
Status check_replace(const std::filesystem::path& path, const FileVersion* expected = nullptr);

// "<name>.bak.<stamp>" beside the file for number 1, "<name>.bak.<stamp>.<number>" after it.
std::filesystem::path backup_path(const std::filesystem::path& file, std::string_view stamp,
                                  unsigned number = 1);

// A backup of a file, as write_backup made it: a file of its own.
struct Backup {
    std::filesystem::path path;
};

// Makes a backup of a file, holding its contents as they are on disk now, as a file of its own
// that nothing but a restore reads or changes. The copy is made whole under a temporary name
// beside the file (as the safe replace names its temporary files, never taken for a backup),
// flushed to disk, and then given the name backup_path(file, stamp, first_number) in one step
// that never replaces anything (an existing file, folder or symbolic link); when that name is
// taken, the next free one of the 100 numbers from first_number on. So a backup's name never
// holds a part of a copy, whenever the process is stopped. The contents are copied by the file
// system where it offers a copy of its own (a clone on file systems that share blocks, a copy
// inside the system elsewhere; CopyFile2 on Windows), else byte by byte. The backup gets the file's
// permission bits less execution (the process's umask applies). A stamp that holds a path separator
// or would make the name end in ".json" is refused. Nothing that exists is opened for writing; a
// failure leaves no file.
Result<Backup> write_backup(const std::filesystem::path& file, std::string_view stamp,
                            unsigned first_number = 1);

// Makes the checks write_backup makes before it writes, without creating anything: the same
// failure, with the same description, for a refused stamp, a file that can't be read, a missing
// folder, a folder the process may not create files in, a name the system refuses, or every
// backup name taken.
Status check_backup(const std::filesystem::path& file, std::string_view stamp,
                    unsigned first_number = 1);

// Whether this process can create a file in the folder now, found by trying: a new file under a
// temporary name (as the safe replace uses) is created and removed at once. Permission bits alone
// can't tell (an administrator, access lists, a read-only mount).
bool can_create_files_in(const std::filesystem::path& folder);

// Makes a write past the process's file size limit (ulimit -f) fail with the system's error
// ("File too large"), as any failed write, instead of ending the process (SIGXFSZ ignored).
// Programs call it first thing; nothing to do on Windows.
void fail_writes_past_the_size_limit();

// The absolute path of the running executable's folder. With resolve_links the path of the
// executable has its symbolic links resolved; without, it is the path the program was started by
// made absolute (where the platform tells it), else the resolved one.
std::filesystem::path executable_dir(bool resolve_links);

}  // namespace showdoc
