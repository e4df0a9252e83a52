#include "textio/pending_outputs.h"

#include <random>

namespace outputs {

using platform::EntryInfo;
using platform::EntryKind;
using platform::FileId;

Pending pending[kMaxPending];

namespace {

// The part of a file's last component kept in its temporary file's name: the whole name must
// stay below the system's limit of 255 characters.
constexpr size_t kKeptNameLength = 200;
constexpr char kTemporaryMark[] = ".kelvara4-";
// Inputs held so that no output replaces them.
constexpr int kMaxKept = 4;

KeptFile kept[kMaxKept];
int keptNext = 0;

}  // namespace

// Whether `name` in the entry's directory holds the file `id`.
bool holds(const Pending& entry, const std::string& name, const FileId& id) {
  EntryInfo info;
  return !name.empty() && platform::inspect(entry.directory, name, false, info) == 0 &&
         info.kind != EntryKind::Missing && info.id == id;
}

// Removes the temporary and backup names when they hold the new or the old file; frees the
// entry. Safe in a signal handler.
void release(Pending& entry) {
  if (entry.state == Free) return;
  for (const std::string* name : {&entry.temporary, &entry.backup}) {
    if (holds(entry, *name, entry.ours) || (entry.replacedFile && holds(entry, *name, entry.old))) {
      (void)platform::removeEntry(entry.directory, *name);
    }
  }
  entry.state = Free;
}

// ".ring8.dat.kelvara4-" and six random letters or digits.
std::string newTemporaryName(const std::string& last) {
  static std::minstd_rand random(std::random_device{}());
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = "." + last.substr(0, kKeptNameLength) + kTemporaryMark;
  for (int k = 0; k < 6; ++k) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

const KeptFile* keptFile(const FileId& id) {
  for (const KeptFile& file : kept) {
    if (file.handle != platform::kNoHandle && file.id == id) return &file;
  }
  return nullptr;
}

std::string keptReason(const KeptFile& file) {
  return "it is '" + file.name + "', which the run reads: no output may overwrite it";
}

void keepFile(int handle, const std::string& name) {
  KeptFile& slot = kept[keptNext];
  keptNext = (keptNext + 1) % kMaxKept;
  (void)platform::closeHandle(slot.handle);
  slot = KeptFile{};
  EntryInfo info;
  if (platform::duplicate(handle, slot.handle) != 0) return;
  if (platform::inspectHandle(slot.handle, info) != 0 || info.kind != EntryKind::Regular) {
    (void)platform::closeHandle(slot.handle);
    slot.handle = platform::kNoHandle;
    return;
  }
  slot.id = info.id;
  slot.name = name;
}

}  // namespace outputs
