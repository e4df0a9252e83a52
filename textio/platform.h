#pragma once

// The operating system's part of textio: every call the programs make on files, descriptors
// and signals goes through these functions, so that the code above them is the same on every
// system. One implementation per system: platform_posix.cpp for Linux, the BSDs and macOS
// (built in its generic form, without name exchange, with -DKELVARA4_GENERIC_POSIX=ON), and
// platform_windows*.cpp for Windows.
//
// Files and directories are handles (small integers, as the system's descriptors are); a file
// is known by a FileId. Names given with a directory handle are one component (no slash, and
// on Windows no backslash) of that directory, unless said otherwise. Functions that can fail
// return 0 or the system's reason as an errno value (<cerrno>), and never leave a failure in
// errno for the caller.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using Handle = int;
constexpr Handle kNoHandle = -1;
// The working directory, where a directory handle is asked for.
constexpr Handle kWorkingDirectory = -2;

// The reason a system without name exchange gives (see exchangeEntries).
constexpr int kNotSupported = -1;

// A file as the system knows it, whatever its names: two names with one FileId are one file.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

enum class EntryKind { Missing, Regular, Directory, Link, Other };

// What a name (or a handle) stands for.
struct EntryInfo {
  EntryKind kind = EntryKind::Missing;
  FileId id;
  std::uint32_t permissions = 0;  // the permission bits (07777)
  std::uint32_t owner = 0;        // the owning user and group, as numbers
  std::uint32_t group = 0;
};

// --- Spelling of names --------------------------------------------------------------------

// Whether `c` separates the components of a path: '/' on every system, and '\' on Windows.
bool isSeparator(char c);
// The length of the root that begins `path`, the part that is no component: 1 for "/" on
// POSIX; on Windows also a drive ("C:\" 3, "C:" 2), "\" and a share ("\\server\share\").
// 0 for a relative path.
std::size_t rootLength(const std::string& path);
// Whether two components name one entry of a directory: the same bytes on POSIX; on Windows
// also names that differ only in the case of letters, as its file systems compare them.
bool sameEntryName(const std::string& a, const std::string& b);

// --- Looking at names ---------------------------------------------------------------------

// What `path` (any path, relative to `base`) stands for, the last component's symbolic link
// followed when `follow`. A missing entry is EntryKind::Missing and returns 0.
int inspect(Handle base, const std::string& path, bool follow, EntryInfo& info);
// What an open handle stands for.
int inspectHandle(Handle handle, EntryInfo& info);
// The text of the symbolic link `name` in `directory`.
int readLink(Handle directory, const std::string& name, std::string& target);
// Whether the symbolic link `link` in `directory` may be followed: a link in a sticky
// directory that everyone may write is followed only when it belongs to the user or to the
// directory's owner (others could have planted it there). Returns 0 or EACCES.
int mayFollowLink(Handle directory, const EntryInfo& link);
// Whether the user may remove or replace the entry `name` of `directory`, which holds `entry`:
// in a sticky directory only the file's owner, the directory's owner (or the system's
// administrator) may (else EPERM); on Windows not while another program holds the file open
// without letting it be deleted, nor where its access control forbids (else EACCES).
int mayRemove(Handle directory, const std::string& name, const EntryInfo& entry);
// Whether the user may write the existing file `name` in `directory` (by the effective user).
int mayWrite(Handle directory, const std::string& name);

// The number of the open descriptor that `name` stands for ("/dev/stdout", "/dev/fd/3",
// "/proc/self/fd/3"), or -1 when it names a file.
int descriptorNamed(const std::string& name);

// --- Opening and closing ------------------------------------------------------------------

// Opens the directory `path` (relative to `base`; links on the way followed) for the calls
// below.
int openDirectory(Handle base, const std::string& path, Handle& directory);
// Opens `path` for reading only (a named pipe waits for its writer).
int openForReading(const std::string& path, Handle& file);
// Opens the existing entry `name` of `directory` for writing in place, not following a link.
int openInPlace(Handle directory, const std::string& name, Handle& file);
// A new handle on the open descriptor `number`, sharing its offset and append mode.
int duplicate(int number, Handle& file);
// Creates the file `name` in `directory` for writing, failing with EEXIST when any entry has
// the name; only the user may read or write it until setPermissions.
int createExclusive(Handle directory, const std::string& name, Handle& file);
// Gives a new file the owner and permission bits of `old` (the owner where the system lets
// the user), or, with no old file, those of a newly created file (0666 less the umask).
void setPermissions(Handle file, const EntryInfo* old);
int closeHandle(Handle handle);

// --- Reading and writing ------------------------------------------------------------------

// Writes all `size` bytes, going on after short writes.
int writeAll(Handle file, const char* data, std::size_t size);
// Reads at most `size` bytes; `got` 0 at the end of the file.
int readSome(Handle file, char* data, std::size_t size, std::size_t& got);

// --- Putting files in place (names of one directory) --------------------------------------

// Exchanges the files under two existing names in one step. kNotSupported where the system or
// the file system cannot.
int exchangeEntries(Handle directory, const std::string& a, const std::string& b);
// Gives the file `from` the further name `to`, failing with EEXIST when `to` exists; `from`
// keeps its name. kNotSupported where the file system has no hard links.
int linkEntry(Handle directory, const std::string& from, const std::string& to);
// Renames `from` to `to`, replacing a file under `to` in one step.
int renameEntry(Handle directory, const std::string& from, const std::string& to);
// Renames `from` to `to` only when no entry has the name `to` (EEXIST otherwise).
// kNotSupported where the system cannot do so in one step.
int renameIfAbsent(Handle directory, const std::string& from, const std::string& to);
int removeEntry(Handle directory, const std::string& name);

// --- Signals that end the process ---------------------------------------------------------

// From now on each signal that ends the process and that a program may catch (interrupt,
// terminate, hang-up, the user and real-time signals, ...; not the faults only a defect
// raises) calls `handler` with the signal's number, with all of them held while it runs; one
// the parent process set to be ignored stays ignored. The signals of a pipe whose reader has
// gone and of the file-size limit are ignored, so that such writes fail with their reason.
// Also notes the umask. May be called again.
void catchEndingSignals(void (*handler)(int));
// Holds (blocks) every ending signal until releaseEndingSignals; one that arrives meanwhile
// is delivered then. Calls may nest; the outermost release delivers.
void holdEndingSignals();
void releaseEndingSignals();
// From inside the handler: ends the process by the signal, as it would have ended without
// the handler.
[[noreturn]] void endBySignal(int signalNumber);

// --- Standard streams ---------------------------------------------------------------------

// Makes standard input, output and error pass bytes as they stand (no line-end translation).
void useBinaryStandardStreams();

}  // namespace platform
