// The Windows platform layer's handle table: the small integers that stand for the system's
// HANDLEs (see platform_windows.cpp), and the full paths the system is given for names relative
// to a directory's handle. windows.h comes with platform_windows_text.h.
#include <array>
#include <cerrno>

#include "textio/platform.h"
#include "textio/platform_windows_text.h"

namespace platform {

namespace windows {

namespace {

// Handles are slot numbers from 3, so that 0, 1 and 2 can stand for the standard streams. A
// fixed table, never moved: the console handler may read a directory's slot while the main
// thread opens and closes others.
constexpr int kFirstHandle = 3;
std::array<Slot, 256> slots;

}  // namespace

Slot* slotOf(Handle handle) {
  const int index = handle - kFirstHandle;
  if (index < 0 || index >= static_cast<int>(slots.size()) || !slots[index].used) return nullptr;
  return &slots[static_cast<size_t>(index)];
}

int newSlot(HANDLE handle, bool directory, std::wstring path, Handle& out) {
  for (size_t index = 0; index < slots.size(); ++index) {
    if (slots[index].used) continue;
    slots[index].handle = handle;
    slots[index].directory = directory;
    slots[index].path = std::move(path);
    slots[index].used = true;
    out = kFirstHandle + static_cast<int>(index);
    return 0;
  }
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  out = kNoHandle;
  return EMFILE;
}

HANDLE systemHandle(Handle handle) {
  if (handle >= 0 && handle <= 2) {
    return GetStdHandle(handle == 0   ? STD_INPUT_HANDLE
                        : handle == 1 ? STD_OUTPUT_HANDLE
                                      : STD_ERROR_HANDLE);
  }
  const Slot* slot = slotOf(handle);
  return slot != nullptr ? slot->handle : INVALID_HANDLE_VALUE;
}

int resolve(Handle base, const std::string& path, std::wstring& full) {
  std::wstring name;
  if (!wide(path, name)) return EINVAL;
  if (name.empty()) return ENOENT;
  if (std::wstring device; deviceName(name, device)) {
    full = device;
    return 0;
  }
  std::wstring joined = name;
  if (base != kWorkingDirectory && rootLength(path) == 0) {
    const Slot* slot = slotOf(base);
    if (slot == nullptr || !slot->directory) return EBADF;
    joined = slot->path;
    if (!joined.empty() && !wideSeparator(joined.back())) joined += L'\\';
    joined += name;
  }
  if (joined.starts_with(L"\\\\?\\")) {
    full = joined;
    return 0;
  }
  const DWORD size = GetFullPathNameW(joined.c_str(), 0, nullptr, nullptr);
  if (size == 0) return lastError();
  full.resize(size);
  const DWORD length = GetFullPathNameW(joined.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return length == 0 ? lastError() : ENAMETOOLONG;
  full.resize(length);
  if (full.size() >= MAX_PATH - 12 && !full.starts_with(L"\\\\")) {
    full = L"\\\\?\\" + full;
  } else if (full.size() >= MAX_PATH - 12 && !full.starts_with(L"\\\\.\\")) {
    full = L"\\\\?\\UNC\\" + full.substr(2);
  }
  return 0;
}

bool inDeviceNamespace(const std::wstring& full) { return full.starts_with(L"\\\\.\\"); }

void describe(HANDLE handle, EntryInfo& info) {
  info = EntryInfo{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    info.kind = EntryKind::Other;
    info.permissions = 0666;
    return;
  }
  BY_HANDLE_FILE_INFORMATION file;
  if (!GetFileInformationByHandle(handle, &file)) {
    info.kind = EntryKind::Other;
    return;
  }
  info.kind = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Directory
                                                                      : EntryKind::Regular;
  info.id = FileId{file.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) | file.nFileIndexLow};
  info.permissions = (file.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
}

}  // namespace windows

int closeHandle(Handle handle) {
  if (handle < 0) return 0;
  windows::Slot* slot = windows::slotOf(handle);
  if (slot == nullptr) return EBADF;
  const HANDLE system = slot->handle;
  slot->used = false;
  slot->handle = INVALID_HANDLE_VALUE;
  slot->path.clear();
  if (system == INVALID_HANDLE_VALUE) return 0;
  return CloseHandle(system) ? 0 : windows::lastError();
}

}  // namespace platform
