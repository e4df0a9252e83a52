// The Windows platform layer's shared pieces: errors and names (platform_windows_text.h).
#include "textio/platform_windows_text.h"

#include <cerrno>

namespace platform::windows {

// --- Errors ---------------------------------------------------------------------------------

int errnoFor(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANNOT_MAKE:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    default:
      return EIO;
  }
}

int lastError() { return errnoFor(GetLastError()); }

// A link the file system cannot make: the caller keeps its file another way.
bool noLinks(DWORD error) {
  return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_TOO_MANY_LINKS || error == ERROR_NOT_SAME_DEVICE ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

// --- Names ----------------------------------------------------------------------------------

// UTF-8 to UTF-16; a name that is not valid UTF-8 is taken in the ANSI code page. False when
// neither can (a character of code 0).
bool wide(const std::string& text, std::wstring& out) {
  out.clear();
  if (text.empty()) return true;
  if (text.find('\0') != std::string::npos) return false;
  for (const UINT page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    const DWORD flags = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(page, flags, text.data(), size, nullptr, 0);
    if (length <= 0) continue;
    out.resize(static_cast<size_t>(length));
    if (MultiByteToWideChar(page, flags, text.data(), size, out.data(), length) == length) {
      return true;
    }
  }
  out.clear();
  return false;
}

bool wideSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The name's last component, when it is one of the devices every folder has ("NUL",
// "con", "COM1", ...): the device's name in the device namespace ("\\.\NUL").
bool deviceName(const std::wstring& path, std::wstring& device) {
  size_t start = path.size();
  while (start > 0 && !wideSeparator(path[start - 1]) && path[start - 1] != L':') --start;
  std::wstring last = path.substr(start);
  for (wchar_t& c : last) c = static_cast<wchar_t>(c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c);
  bool known = last == L"CON" || last == L"NUL" || last == L"PRN" || last == L"AUX" ||
               last == L"CONIN$" || last == L"CONOUT$";
  if (!known && last.size() == 4 && (last.starts_with(L"COM") || last.starts_with(L"LPT"))) {
    known = last[3] >= L'1' && last[3] <= L'9';
  }
  if (!known) return false;
  device = L"\\\\.\\" + last;
  return true;
}

}  // namespace platform::windows
