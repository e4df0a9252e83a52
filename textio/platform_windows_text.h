#pragma once

// What the Windows platform layer's files share: the system's errors as errno values, and
// names as the wide-character calls take them. Only textio/platform_windows*.cpp include it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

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

}  // namespace platform::windows
