/*
 * Finds where a Windows path's root ends from its first characters alone: a doubled separator
 * leads to the system's namespaces or a share, a drive letter with a colon to a drive, and a lone
 * separator to the working drive's top.
 */
#include "textio/windows_paths.h"

std::size_t windowsRootLength(const std::string& path) {
  const auto separator = [&](size_t at) {
    return at < path.size() && isWindowsSeparator(path[at]);
  };
  const auto drive = [&](size_t at) {
    return at + 1 < path.size() && path[at + 1] == ':' &&
           ((path[at] >= 'A' && path[at] <= 'Z') || (path[at] >= 'a' && path[at] <= 'z'));
  };
  if (separator(0) && separator(1)) {
    size_t at = 2;
    if (path.size() > 3 && (path[2] == '?' || path[2] == '.') && separator(3)) {
      at = 4;
      if (drive(at)) return separator(at + 2) ? at + 3 : at + 2;
      if (path.compare(at, 3, "UNC") == 0 && separator(at + 3)) {
        at += 4;
      } else {
        // "\\.\NUL", "\\.\pipe\NAME": devices are components of the namespace.
        return at;
      }
    }
    // A share: the server and the share's name.
    for (int component = 0; component < 2 && at < path.size(); ++component) {
      while (at < path.size() && !isWindowsSeparator(path[at])) ++at;
      // Stepping past each separator puts a share's closing separator in the root; "\\srv\sh",
      // which has none, gives 8, its whole length.
      if (at < path.size()) ++at;
    }
    return at;
  }
  if (drive(0)) return separator(2) ? 3 : 2;
  return separator(0) ? 1 : 0;
}
