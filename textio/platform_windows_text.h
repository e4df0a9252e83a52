#pragma once

// What the Windows platform layer's files share: the system's errors as errno values, names as
// the wide-character calls take them, and the table of handles. Only
// textio/platform_windows*.cpp include it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "textio/platform.h"

namespace platform::windows {

// The errno value for a Win32 error (EIO for one without a match), and for GetLastError().
int errnoFor(DWORD error);
int lastError();

// Whether the error says the file system makes no hard links.
bool noLinks(DWORD error);

// UTF-8 to UTF-16; a name that is not valid UTF-8 is taken in the ANSI code page. False when
// neither can (a character of code 0).
bool wide(const std::string& text, std::wstring& out);

bool wideSeparator(wchar_t c);

// The name's last component, when it is one of the devices every folder has ("NUL",
// "con", "COM1", ...): the device's name in the device namespace ("\\.\NUL").
bool deviceName(const std::wstring& path, std::wstring& device);

// --- The handle table (platform_windows_handles.cpp) ------------------------------------------

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A slot of the table: the system's handle and, for a directory, its full path (no separator at
// its end but a root's).
struct Slot {
  bool used = false;
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool directory = false;
  std::wstring path;
};

// The slot of `handle`, or nullptr when it is not open.
Slot* slotOf(Handle handle);

// Takes a free slot for `handle` (INVALID_HANDLE_VALUE for a directory in the device
// namespace) and gives its number in `out`; EMFILE, with `handle` closed, when none is free.
int newSlot(HANDLE handle, bool directory, std::wstring path, Handle& out);

// The system's handle for `handle`, the standard streams' for 0, 1 and 2.
HANDLE systemHandle(Handle handle);

// The full path the system is given for `path` relative to `base`: joined to the directory's
// path, made absolute and normal ('/' to '\', "." and ".." resolved), a device's name in the
// device namespace, and a path too long for the plain calls marked "\\?\".
int resolve(Handle base, const std::string& path, std::wstring& full);

// Whether a full path names a device ("\\.\NUL", "\\.\pipe\...").
bool inDeviceNamespace(const std::wstring& full);

// What the file open through `handle` is.
void describe(HANDLE handle, EntryInfo& info);

}  // namespace platform::windows
