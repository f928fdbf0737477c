// The operating system's side of the file helpers: open files, the system's error texts, the
// checks of what the running process may do, and the few calls that differ between POSIX systems
// and Windows. files.cpp builds reading, the safe replace and backups on these; files_posix.cpp
// and files_windows.cpp implement them, and the build compiles the one for its platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace showdoc::platform {

// The calling thread's last system error (errno, GetLastError()).
std::error_code last_error();

// The system's text for an error, in the user's language, as UTF-8, without a final full stop.
std::string reason(const std::error_code& code);

// The error says that the name is taken (by a file, a folder or a link).
bool name_taken(const std::error_code& code);

// The error says that the process may not do this (no permission to create, rename or open).
bool refused(const std::error_code& code);

// The error of File::open_read for something that is neither a regular file nor a folder: a
// pipe, a device, a socket.
std::error_code not_a_regular_file();

struct FileFacts;

// The error of File::lock without waiting when another open of the file holds the lock.
std::error_code lock_busy();

// The error of reserve where the file system keeps no locks (flock refused with ENOLCK,
// EOPNOTSUPP, ENOSYS or EINVAL).
std::error_code locks_unsupported();

// The failure a test's failure hook (files_internal.h) gives the named step instead of the
// system's own result; none where no hook is set or it gives none.
std::error_code injected_failure(std::string_view step, const std::filesystem::path& path);

// An open folder, in which files are named by a name that holds no separator, relative to it:
// whatever happens to the folder's path meanwhile (renamed, replaced, a link put at one of its
// parts), the files are looked at, opened, created, renamed and removed in the folder that was
// opened. POSIX: a descriptor of the folder (O_PATH where the system has it, so that a folder the
// user may search and write but not list can be opened); Windows, which names files only by
// their whole paths: the folder's path, with a handle of the folder that tells what it is, and
// every file opened in it checked to lie in it (its final path).
class Folder {
  public:
    Folder() = default;
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Opens the folder at path (links in it followed), relative to base where one is given and
    // the path is relative. A missing folder gives std::errc::no_such_file_or_directory or
    // std::errc::not_a_directory.
    std::error_code open(const std::filesystem::path& path, const Folder* base = nullptr);
    bool is_open() const { return native_ != -1; }
    std::intptr_t native() const { return native_; }
    // The path it was opened by (absolute on Windows), for what only goes by path.
    const std::filesystem::path& path() const { return path_; }
    // The folder's identity on its volume (device and file_id).
    std::error_code identify(FileFacts& facts) const;

  private:
    std::intptr_t native_ = -1;
    std::filesystem::path path_;
};

// An open file, closed when the object goes. The calls return the system's error, or nothing.
class File {
  public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool is_open() const { return native_ != -1; }
    // The descriptor or HANDLE.
    std::intptr_t native() const { return native_; }

    // Opens an existing regular file for reading, without waiting for anything (a pipe without a
    // writer would keep an ordinary open waiting). A folder gives std::errc::is_a_directory, any
    // other kind of file not_a_regular_file(). Without follow_links only a file that the path
    // names itself is opened: a symbolic link at the path gives
    // std::errc::too_many_symbolic_link_levels. Nothing but a regular file is opened for more
    // than a look.
    std::error_code open_read(const std::filesystem::path& path, bool follow_links = true);
    // Creates a new file for writing, never through an existing name or symbolic link
    // (O_CREAT | O_EXCL, CREATE_NEW). mode: the POSIX permission bits asked for (the process's
    // umask applies); ignored on Windows.
    std::error_code create_new(const std::filesystem::path& path, unsigned mode);
    // Opens an existing regular file for writing, without changing it yet, and without waiting
    // for anything (a pipe put in the file's place fails at once with not_a_regular_file()).
    // Without follow_links only a file that the path names itself is opened: a symbolic link at
    // the path gives std::errc::too_many_symbolic_link_levels.
    std::error_code open_write(const std::filesystem::path& path, bool follow_links = true);
    // The same in a folder, by name: a symbolic link at the name is never followed
    // (std::errc::too_many_symbolic_link_levels).
    std::error_code open_read(const Folder& folder, const std::filesystem::path& name);
    std::error_code open_write(const Folder& folder, const std::filesystem::path& name);
    std::error_code create_new(const Folder& folder, const std::filesystem::path& name,
                               unsigned mode);
    // Opens what holds the lock our programs take on the file at name in folder before they
    // replace it (a link at the name is never followed), and tells which file that is
    // (identity: its device and file_id). POSIX: the file itself, for reading, without waiting;
    // anything but a regular file fails as open_read does. Windows, where any open of a file
    // keeps other programs from renaming over it or removing it: a named mutex of the file's
    // identity (its volume's serial number and its file index), so that every spelling of the
    // file's path (a short name, a junction, a substituted drive) takes the one lock; the system
    // lets it go when its holder ends.
    std::error_code open_to_lock(const Folder& folder, const std::filesystem::path& name,
                                 FileFacts& identity);

    // Takes that exclusive lock (flock on the file; the mutex on Windows, to be let go by the
    // thread that took it). It holds until the file is closed. Without wait, a lock held by
    // another open gives lock_busy() at once; with wait, the call waits until it is free.
    std::error_code lock(bool wait);
    // The facts of the open file, as identify tells them of a path.
    std::error_code identify(FileFacts& facts) const;

    // The file's size where the system knows it up front, else 0.
    std::uint64_t size_hint() const;
    // Reads up to size bytes; got is 0 at the end of the file.
    std::error_code read_some(char* data, std::size_t size, std::size_t& got);
    std::error_code write_all(std::string_view bytes);
    // Empties the file; writing goes on at its start.
    std::error_code truncate_to_start();
    // Makes what was written durable (fsync, FlushFileBuffers).
    std::error_code flush();
    std::error_code close();

  private:
    friend std::error_code reserve(const Folder& folder, std::string_view key, File& holder);
    friend std::error_code copy_to_new(const Folder& from_folder, const std::filesystem::path& from,
                                       const Folder& to_folder, const std::filesystem::path& to,
                                       unsigned mode, bool& reading, File* held);

#if defined(_WIN32)
    // The result of an open of name in folder, failed where the file opened isn't the one at
    // that name in it (closed again then).
    std::error_code opened_inside(const Folder& folder, const std::filesystem::path& name,
                                  std::error_code opened);
#endif

    // A descriptor or a HANDLE; -1 (INVALID_HANDLE_VALUE) when closed.
    std::intptr_t native_ = -1;
    // Windows: the mutex of open_to_lock is this thread's, to be let go on close.
    bool owns_mutex_ = false;
};

// What the replace of an existing file must know about it and keep.
struct FileFacts {
    bool exists = false;
    bool directory = false;
    bool regular = false;
    bool link = false;  // a symbolic link (a reparse point on Windows), as identify tells of a name
    // Without its owner's write bit, or with the read-only attribute on Windows.
    bool read_only = false;
    // POSIX owner, group and permission bits (with set-id and sticky bits).
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;
    // Windows file attributes.
    std::uint32_t attributes = 0;
    // Filled by identify only (inspect fills them where the system tells them at no cost): the
    // volume, the file on it, the size, the modification and the change time in the system's
    // units.
    std::uint64_t device = 0;
    std::uint64_t file_id = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
};

// Facts about the file a path names, symbolic links followed (a missing file is no error), with
// the file's identity, size, modification and change time. Without
// follow_links, the facts of what is at the path itself: a symbolic link is no regular file.
std::error_code identify(const std::filesystem::path& path, FileFacts& facts,
                         bool follow_links = true);
// The facts, identity included, of what is at name in folder itself: a symbolic link there is
// told as one (link), never followed. A missing file is no error.
std::error_code identify(const Folder& folder, const std::filesystem::path& name, FileFacts& facts);
// What the symbolic link at name in folder holds.
std::error_code read_link(const Folder& folder, const std::filesystem::path& name,
                          std::filesystem::path& target);

// Whether the running process may open the file for reading or for writing, judged as the system
// would (effective ids and groups, access lists), without opening it for writing.
std::error_code may_read(const Folder& folder, const std::filesystem::path& name);
std::error_code may_write(const Folder& folder, const std::filesystem::path& name);
// Whether the running process may create files in the folder.
std::error_code may_create_in(const Folder& folder);
// Whether the running process may put another file in the place of the existing file at name
// (a sticky folder refuses this to everyone but the owners of the file and of the folder).
std::error_code may_replace(const Folder& folder, const std::filesystem::path& name,
                            const FileFacts& facts);

// Gives a new file the owner (where allowed, else at least the group) and the permission bits of
// the file it will replace. Nothing to do on Windows, where the replace keeps them.
// from (at from_name in from_folder, never through a link at that name): the file it will replace
// (or another whose access it takes), whose extended attributes and access list it gets as well;
// where its group or access list can't be kept, the new file's access is narrowed, never wider
// than the old one's.
std::error_code keep_owner_and_mode(File& file, const FileFacts& old, const Folder& from_folder,
                                    const std::filesystem::path& from_name);

// Puts the file at from in the place of the one at to, both in folder, in one step. An existing
// to (old.exists) is replaced keeping what the user set on it where the system offers that
// (access list, attributes and streams on Windows). On a failure, old_removed tells whether the
// system took the old file away without putting the new one in its place (only Windows' replace
// can leave that state).
std::error_code move_over(const Folder& folder, const std::filesystem::path& from,
                          const std::filesystem::path& to, const FileFacts& old, bool& old_removed);

// Swaps the files at a and b in folder in one step, both names staying taken, where the system
// offers that (Linux: renameat2 with RENAME_EXCHANGE); elsewhere, and where the file system
// can't, an error (std::errc::operation_not_supported, or the system's).
std::error_code exchange(const Folder& folder, const std::filesystem::path& a,
                         const std::filesystem::path& b);

// Makes a change to the folder's entries durable where the system offers that; no failure.
void sync_folder(const std::filesystem::path& folder);
void sync_folder(const Folder& folder);

std::error_code remove_file(const std::filesystem::path& path);
// Removes the file at name in folder (a link there itself, never what it leads to).
std::error_code remove_file(const Folder& folder, const std::filesystem::path& name);

// Marks a temporary file of ours as held while it is open, so that a later run's clean-up
// (remove_if_unheld) leaves it: POSIX flock; nothing to do on Windows, where a file open without
// sharing can't be removed.
void hold(File& file);
// Removes the regular file at name in folder (never through a symbolic link) unless a program
// holds it (hold, or on Windows any open): lock_busy() then, and the file stays.
std::error_code remove_if_unheld(const Folder& folder, const std::filesystem::path& name);
// Whether the platform's rename takes a file that is still open (POSIX), so that a temporary
// file stays held until it has its name.
bool renames_open_files();

// The folder for a copy that can't be kept beside its file: the one the user named for temporary
// files (POSIX TMPDIR), else one whose files outlast a restart (POSIX /var/tmp; those in /tmp are
// removed at a restart on many systems), else the system's temporary folder (Windows: its own,
// kept over a restart); empty when there is none.
std::filesystem::path folder_for_copies();

// Creates to in to_folder as a new file, never through an existing name or symbolic link, holding
// a copy of the contents of the regular file from in from_folder (never through a link at that
// name), flushed to disk. The file system's own
// copy where it has one (Linux: a clone, else copy_file_range; Windows: CopyFile2), else a copy
// of the bytes. mode: the POSIX permission bits asked for (the umask applies); ignored on
// Windows. On a failure no file is left at to, and reading tells whether from could not be read
// (opened, or found to be no regular file) rather than to written.
// With held, the new file stays open in it, held (hold), where the platform renames open files.
std::error_code copy_to_new(const Folder& from_folder, const std::filesystem::path& from,
                            const Folder& to_folder, const std::filesystem::path& to, unsigned mode,
                            bool& reading, File* held = nullptr);

// Gives the file at from in folder the name to there in one step that never replaces anything
// at to: an existing name, a dangling link included, fails with an error name_taken() tells, and
// from stays as it was. Linux: renameat2 with RENAME_NOREPLACE, else a hard link and the removal
// of from; Windows: MoveFileExW without MOVEFILE_REPLACE_EXISTING.
std::error_code publish_new(const Folder& folder, const std::filesystem::path& from,
                            const std::filesystem::path& to);

// Reserves key (a backup stamp) in folder among our programs, until release_reservation or the
// holder's end (a crash included): lock_busy() while another of our programs, or another
// reservation of this one, holds it. POSIX: the file ".orvstamp-<key>" in the folder, created
// by its name there when missing (never through a link), locked with flock and checked to be
// still at its name once locked; a file left by a crash holds nothing and is taken over. Windows:
// a named semaphore of the folder's path and key, which the system removes with its last holder.
// A file system without locks gives locks_unsupported(); another failure (a folder that takes no
// new file) reserves nothing. On a failure the file it created is removed again, unless another
// file has taken its name meanwhile.
std::error_code reserve(const Folder& folder, std::string_view key, File& holder);
// Lets go of a reservation: its file is removed from the folder (while still locked, so that no
// one who waits for it takes it for held), then closed.
void release_reservation(const Folder& folder, std::string_view key, File& holder);
// Whether another holder, of this process or another, has key reserved in folder right now: told
// without taking the reservation over and without removing anything. POSIX: the reservation's file
// is opened by its name (never through a link) and its lock tried for a moment, shared, and let
// go at once (a reserve of the key at that very moment finds it busy and takes the next stamp);
// no file at the name holds nothing, and a file left by a crash holds nothing either. Windows:
// the named semaphore is opened where it exists, and tried for a moment the same way. A
// reservation that is there but can't be looked at (another user's, something else planted at
// its name) counts as held, as reserve counts it as taken.
bool reserved_by_another(const Folder& folder, std::string_view key);
// The prefix of a reservation file's name (POSIX; Windows keeps none in the folder).
inline constexpr std::string_view kReservationPrefix = ".orvstamp-";

// Random bytes from the system's source for keys; false when it fails.
bool random_bytes(unsigned char* data, std::size_t size);
std::uint32_t process_id();

// Asks the system to back a large buffer with huge pages where it offers them on request.
void prefer_huge_pages(char* data, std::size_t size);

}  // namespace showdoc::platform
