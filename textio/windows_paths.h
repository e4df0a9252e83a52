#pragma once

#include <cstddef>
#include <string>

// How Windows spells a path, as the Windows platform layer reads it; plain text, with no call
// to the system, so that it builds and is tested everywhere.

// '\' and '/' both separate components.
constexpr bool isWindowsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the root that begins `path`, up to and including its separator: "C:\" 3,
// "C:" 2 (the drive's working folder), "\" 1 (the working drive's top), a share
// "\\server\share\", and in the system's own namespaces "\\?\C:\", "\\?\UNC\server\share\"
// and "\\.\" (whose components are devices: "\\.\NUL", "\\.\pipe\NAME"). 0 for a
// relative path.
std::size_t windowsRootLength(const std::string& path);
