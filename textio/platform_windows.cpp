// The platform layer on Windows, with the Win32 API (wide-character calls throughout).
//
// Handles are small integers, as on POSIX: each stands for a slot of a fixed table that holds
// the system's HANDLE and, for a directory, its full path, to which the names given with it
// are joined (Windows has no calls relative to a directory handle). An open directory is
// held without FILE_SHARE_DELETE, so that it cannot be renamed or removed while its path is in
// use. Numbers 0, 1 and 2 stand for standard input, output and error.
//
// Where POSIX and Windows differ:
// - Names are UTF-8 and go to the wide-character calls; a name that is not valid UTF-8 is
//   taken in the process's ANSI code page, the encoding of the command line a C program is
//   given. '\' and '/' both separate components; drives ("C:\", "C:"), shares
//   ("\\server\share\") and long paths (given to the system as "\\?\...") are understood.
// - A file is identified by the volume's serial number and the file's index
//   (GetFileInformationByHandle), never by st_ino, which the C library gives as 0.
// - There is no name exchange: a file is replaced as in the generic POSIX form, a hard link
//   (CreateHardLinkW) keeping the old file under a backup name, then MoveFileExW with
//   MOVEFILE_REPLACE_EXISTING; where the file system has no hard links (FAT, exFAT), the old
//   file is moved to the backup name by MoveFileExW without replacing. ReplaceFileW is not
//   used: it gives the new file the old one's attributes and may leave the names half-moved
//   in ways the caller cannot tell apart, while these single renames are each one step.
// - Symbolic links and junctions are followed by the system itself: no entry is reported as
//   a link, so an output named by a link replaces the link with the new file. There are no
//   sticky directories: mayFollowLink always allows, and mayRemove asks the file system
//   whether the file may be deleted (its access control, and no program holding it open
//   without FILE_SHARE_DELETE).
// - Permission bits: a read-only file reads as 0444, any other as 0666; a new file gets the
//   access control its folder passes on, as every new file there does (setPermissions does
//   nothing). There are no owners to copy.
// - Descriptor names do not exist (descriptorNamed is always -1); the devices "CON",
//   "CONOUT$", "NUL", "COM1", ... (in any folder, in any case) and "\\.\pipe\..." named pipes
//   are written in place, like devices and named pipes on POSIX.
// - Ending signals are console control events (Ctrl-C, Ctrl-Break, closing the console,
//   logging off, shutting down), which the system hands to a handler on a thread of its own.
//   Holding them is a critical section that the main thread enters; the handler enters it
//   before it runs, so that it waits for the end of a commit, and never leaves it: the
//   process ends inside it (TerminateProcess, with the status the system's own Ctrl-C
//   handler gives, STATUS_CONTROL_C_EXIT). A process whose parent made it ignore Ctrl-C
//   (SetConsoleCtrlHandler(NULL, TRUE), inherited) is not given the event at all.
// windows.h comes with platform_windows_text.h.
#include <cerrno>

#include "textio/platform.h"
#include "textio/platform_windows_text.h"
#include "textio/windows_paths.h"

namespace platform {

using namespace windows;

// --- Spelling of names ------------------------------------------------------------------------

bool isSeparator(char c) { return isWindowsSeparator(c); }

std::size_t rootLength(const std::string& path) { return windowsRootLength(path); }

bool sameEntryName(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::wstring wa, wb;
  if (!wide(a, wa) || !wide(b, wb)) return false;
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                              static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

// --- Looking at names -------------------------------------------------------------------------

int inspect(Handle base, const std::string& path, bool follow, EntryInfo& info) {
  // Links are always followed: the system follows them on every open (see the top).
  (void)follow;
  info = EntryInfo{};
  std::wstring full;
  if (const int cause = resolve(base, path, full); cause != 0) return cause == ENOENT ? 0 : cause;
  if (inDeviceNamespace(full)) {
    // A device or a named pipe: opening it to look could take a pipe's one connection.
    info.kind = EntryKind::Other;
    info.permissions = 0666;
    return 0;
  }
  // Only the attributes: no other program's sharing mode keeps this open from working.
  const HANDLE handle = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int cause = lastError();
    return cause == ENOENT ? 0 : cause;
  }
  describe(handle, info);
  CloseHandle(handle);
  return 0;
}

int inspectHandle(Handle handle, EntryInfo& info) {
  info = EntryInfo{};
  const HANDLE system = systemHandle(handle);
  if (system == INVALID_HANDLE_VALUE || system == nullptr) return EBADF;
  describe(system, info);
  return 0;
}

int readLink(Handle directory, const std::string& name, std::string& target) {
  // No entry is reported as a link (see the top).
  (void)directory;
  (void)name;
  target.clear();
  return EINVAL;
}

int mayFollowLink(Handle directory, const EntryInfo& link) {
  (void)directory;
  (void)link;
  return 0;
}

int mayRemove(Handle directory, const std::string& name, const EntryInfo& entry) {
  // No sticky rule; but a file open in another program that did not let it be deleted (an
  // editor, a viewer) can be neither renamed over nor, once it has a backup name, have that
  // name removed: it is refused before the backup is made.
  (void)entry;
  std::wstring full;
  if (const int cause = resolve(directory, name, full); cause != 0) return cause;
  const HANDLE handle = CreateFileW(full.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : errnoFor(error);
  }
  CloseHandle(handle);
  return 0;
}

int mayWrite(Handle directory, const std::string& name) {
  std::wstring full;
  if (const int cause = resolve(directory, name, full); cause != 0) return cause;
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
  // What the file's access control allows the user; another program holding the file open
  // is no refusal here (the replace says so if it still does then).
  const HANDLE handle = CreateFileW(full.c_str(), FILE_WRITE_DATA, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION ? 0 : errnoFor(error);
  }
  CloseHandle(handle);
  return 0;
}

int descriptorNamed(const std::string& name) {
  // Windows has no names for open descriptors; its devices are written in place.
  (void)name;
  return -1;
}

// --- Opening and closing --------------------------------------------------------------------

int openDirectory(Handle base, const std::string& path, Handle& directory) {
  directory = kNoHandle;
  std::wstring full;
  if (const int cause = resolve(base, path, full); cause != 0) return cause;
  if (inDeviceNamespace(full)) {
    // "\\.\pipe\": the device namespace, where nothing is created but pipes; no handle.
    return newSlot(INVALID_HANDLE_VALUE, true, full, directory);
  }
  // Held without FILE_SHARE_DELETE, so that the folder keeps its path while the run uses it;
  // a folder that another program holds open for deleting is used unpinned.
  HANDLE handle =
      CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
    handle = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  BY_HANDLE_FILE_INFORMATION file;
  if (!GetFileInformationByHandle(handle, &file) ||
      (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    return ENOTDIR;
  }
  return newSlot(handle, true, full, directory);
}

int openForReading(const std::string& path, Handle& file) {
  file = kNoHandle;
  std::wstring full;
  if (const int cause = resolve(kWorkingDirectory, path, full); cause != 0) return cause;
  const HANDLE handle = CreateFileW(full.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder opens only for its attributes: say what POSIX says of reading one.
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return EISDIR;
    }
    return errnoFor(error);
  }
  return newSlot(handle, false, {}, file);
}

int openInPlace(Handle directory, const std::string& name, Handle& file) {
  file = kNoHandle;
  std::wstring full;
  if (const int cause = resolve(directory, name, full); cause != 0) return cause;
  const HANDLE handle = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  return newSlot(handle, false, {}, file);
}

int duplicate(int number, Handle& file) {
  file = kNoHandle;
  const HANDLE from = systemHandle(number);
  if (from == INVALID_HANDLE_VALUE || from == nullptr) return EBADF;
  HANDLE copy;
  if (!DuplicateHandle(GetCurrentProcess(), from, GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return lastError();
  }
  return newSlot(copy, false, {}, file);
}

int createExclusive(Handle directory, const std::string& name, Handle& file) {
  file = kNoHandle;
  std::wstring full;
  if (const int cause = resolve(directory, name, full); cause != 0) return cause;
  // Others may read it, and it may be renamed or removed while open (by the console handler
  // among others); no other program may write it.
  const HANDLE handle =
      CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  return newSlot(handle, false, {}, file);
}

void setPermissions(Handle file, const EntryInfo* old) {
  // The folder's inherited access control is what a new file there has (see the top); an old
  // file replaced is never read-only (mayWrite refuses it).
  (void)file;
  (void)old;
}

// --- Reading and writing ----------------------------------------------------------------------

int writeAll(Handle file, const char* data, std::size_t size) {
  const HANDLE handle = systemHandle(file);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return EBADF;
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr)) return lastError();
    if (written == 0) return EIO;
    data += written;
    size -= written;
  }
  return 0;
}

int readSome(Handle file, char* data, std::size_t size, std::size_t& got) {
  got = 0;
  const HANDLE handle = systemHandle(file);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return EBADF;
  const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD read = 0;
  if (!ReadFile(handle, data, chunk, &read, nullptr)) {
    const DWORD error = GetLastError();
    // A pipe whose writer has gone has ended.
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : errnoFor(error);
  }
  got = read;
  return 0;
}

// --- Putting files in place -----------------------------------------------------------------

int exchangeEntries(Handle directory, const std::string& a, const std::string& b) {
  (void)directory;
  (void)a;
  (void)b;
  return kNotSupported;
}

int linkEntry(Handle directory, const std::string& from, const std::string& to) {
  std::wstring source, link;
  if (const int cause = resolve(directory, from, source); cause != 0) return cause;
  if (const int cause = resolve(directory, to, link); cause != 0) return cause;
  if (CreateHardLinkW(link.c_str(), source.c_str(), nullptr)) return 0;
  const DWORD error = GetLastError();
  return noLinks(error) ? kNotSupported : errnoFor(error);
}

int renameEntry(Handle directory, const std::string& from, const std::string& to) {
  std::wstring source, target;
  if (const int cause = resolve(directory, from, source); cause != 0) return cause;
  if (const int cause = resolve(directory, to, target); cause != 0) return cause;
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : lastError();
}

int renameIfAbsent(Handle directory, const std::string& from, const std::string& to) {
  std::wstring source, target;
  if (const int cause = resolve(directory, from, source); cause != 0) return cause;
  if (const int cause = resolve(directory, to, target); cause != 0) return cause;
  // Without MOVEFILE_REPLACE_EXISTING the rename fails, in the one step, where `to` exists.
  return MoveFileExW(source.c_str(), target.c_str(), 0) ? 0 : lastError();
}

int removeEntry(Handle directory, const std::string& name) {
  std::wstring full;
  if (const int cause = resolve(directory, name, full); cause != 0) return cause;
  return DeleteFileW(full.c_str()) ? 0 : lastError();
}

}  // namespace platform
