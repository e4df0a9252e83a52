#include "textio/output_file.h"

#include <cerrno>
#include <cstring>
#include <random>

#include "textio/file_identity.h"
#include "textio/platform.h"

// How an output takes its place. Each pending output is an entry of the table below, which
// names (in its directory) the temporary file, the target and, without name exchange, a
// backup name; `ours` is the new file, `old` the file the target held when the commit came
// to it. Every change of an entry happens with the ending signals held, and an entry's state
// is recorded BEFORE the system call that moves it on, so that an undo never has to guess:
// it looks at what the names hold (device and inode) before it renames or removes anything.
//
//  state        entered before                the names then hold        undo (takeBack)
//  Writing      creating the temporary file   temporary: part of ours    -
//  Complete     (every record written)        temporary: all of ours     -
//  Creating     link (or rename without       target: ours, if it        remove target if it
//               replacing) temporary ->       worked                     holds ours
//               target, where no file is
//  Exchanging   exchange temporary, target    target: ours, temporary:   exchange back if target
//                                             old, if it worked          holds ours, temporary old
//  BackingUp    link (or, without links,      backup: old, if it worked  as Replacing
//               move) target -> backup,
//               where names cannot be
//               exchanged
//  Replacing    rename temporary -> target    target: ours, if it        if backup holds old and
//                                             worked; backup: old        target ours or nothing:
//                                                                        rename backup -> target
//
// Then, after the last output is in place, or after an undo: the temporary and backup names
// are removed when (and only when) they hold ours or old. A signal handler runs only while
// no entry is changing, and only ever finds Writing and Complete entries: it removes their
// temporary files and ends the process. What this cannot cover is an end the process cannot
// catch (SIGKILL, a power cut) between two system calls of the commit: the outputs already in
// place stay, and the old file of each waits under its temporary or backup name.

namespace {

using platform::EntryInfo;
using platform::EntryKind;
using platform::FileId;
using platform::Handle;

// A run writes two outputs; room for a few more keeps tests simple.
constexpr int kMaxPending = 4;
// The part of a file's last component kept in its temporary file's name: the whole name must
// stay below the system's limit of 255 characters.
constexpr size_t kKeptNameLength = 200;
constexpr char kTemporaryMark[] = ".kelvara4-";
// Inputs held so that no output replaces them.
constexpr int kMaxKept = 4;

enum State : int { Free, Writing, Complete, Creating, Exchanging, BackingUp, Replacing };

struct Pending {
  volatile State state = Free;
  Handle directory = platform::kNoHandle;
  FileId directoryId;
  std::string temporary;  // names in `directory`
  std::string backup;
  std::string target;
  std::string shownDirectory;  // the directory as the user would name it, for messages
  FileId ours;
  FileId old;
  bool replacedFile = false;  // a file was there under the name when it was opened
  std::string name;           // the user's name of the output, for messages
};
Pending pending[kMaxPending];

struct KeptFile {
  Handle handle = platform::kNoHandle;
  FileId id;
  std::string name;
};
KeptFile kept[kMaxKept];
int keptNext = 0;

// Holds the ending signals for its lifetime.
class SignalsHeld {
 public:
  SignalsHeld() { platform::holdEndingSignals(); }
  ~SignalsHeld() { platform::releaseEndingSignals(); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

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

// A signal that ends the process outside a commit: the temporary files go, then the signal
// ends the process. Every ending signal waits while this runs; a second run finds nothing
// left to do.
extern "C" void removeTemporariesAndEnd(int signalNumber) {
  for (Pending& entry : pending) {
    if (entry.state == Writing || entry.state == Complete) release(entry);
  }
  platform::endBySignal(signalNumber);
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

}  // namespace

OutputFile openOutputFile(const std::string& name, Status& error) {
  OutputFile file;
  if (name.empty() || name.find('\0') != std::string::npos) {
    error = Status::failure(Status::Kind::Open, name, name.empty() ? ENOENT : EINVAL);
    return file;
  }
  Destination found;
  if (error = findDestination(name, found); error.failed()) return file;
  if (found.descriptor >= 0) {
    if (const int cause = platform::duplicate(found.descriptor, file.fd); cause != 0) {
      error = Status::failure(Status::Kind::Open, name, cause);
    }
    return file;
  }
  const Handle directory = found.directory;
  const bool exists = found.info.kind != EntryKind::Missing;
  auto fail = [&](Status why) {
    (void)platform::closeHandle(directory);
    error = std::move(why);
    return OutputFile{};
  };
  if (found.info.kind == EntryKind::Directory)
    return fail(Status::failure(Status::Kind::Open, name, EISDIR));
  if (found.info.kind == EntryKind::Other) {
    if (const int cause = platform::openInPlace(directory, found.last, file.fd); cause != 0) {
      return fail(Status::failure(Status::Kind::Open, name, cause));
    }
    (void)platform::closeHandle(directory);
    return file;
  }
  if (exists) {
    if (const KeptFile* input = keptFile(found.info.id); input != nullptr) {
      return fail(Status::failure(Status::Kind::Open, name, EPERM, keptReason(*input)));
    }
    if (const int cause = platform::mayWrite(directory, found.last); cause != 0) {
      return fail(Status::failure(Status::Kind::Open, name, cause));
    }
  }
  EntryInfo directoryInfo;
  (void)platform::inspectHandle(directory, directoryInfo);
  for (const Pending& other : pending) {
    if (other.state == Free) continue;
    if ((other.directoryId == directoryInfo.id && platform::sameEntryName(other.target, found.last)) ||
        (exists && other.replacedFile && other.old == found.info.id)) {
      return fail(Status::failure(
          Status::Kind::Open, name, EPERM,
          "it is the file another output of the run goes to, '" + other.name + "'"));
    }
  }

  SignalsHeld held;
  int slot = 0;
  while (slot < kMaxPending && pending[slot].state != Free) ++slot;
  if (slot == kMaxPending) return fail(Status::failure(Status::Kind::Open, name, EMFILE));
  Pending& entry = pending[slot];
  int cause = EEXIST;
  std::string temporary;
  for (int tries = 0; tries < 100 && cause == EEXIST; ++tries) {
    temporary = newTemporaryName(found.last);
    cause = platform::createExclusive(directory, temporary, file.fd);
  }
  if (cause != 0) {
    // Where the file itself may be written but its directory takes no new file, say so.
    return fail(exists ? Status::failure(Status::Kind::Open, name, cause,
                                         "cannot create a file in its directory '" +
                                             directoryOf(found.shownPath) +
                                             "' for the new content: " + std::strerror(cause))
                       : Status::failure(Status::Kind::Open, name, cause));
  }
  // The new file takes the place of the old one with its permission bits (and, where the
  // system allows, its owner); a new name gets those of a newly created file.
  platform::setPermissions(file.fd, exists ? &found.info : nullptr);
  EntryInfo ours;
  (void)platform::inspectHandle(file.fd, ours);
  entry.directory = directory;
  entry.directoryId = directoryInfo.id;
  entry.temporary = temporary;
  entry.backup.clear();
  entry.target = found.last;
  entry.shownDirectory = directoryOf(found.shownPath);
  entry.ours = ours.id;
  entry.old = found.info.id;
  entry.replacedFile = exists;
  entry.name = name;
  entry.state = Writing;
  file.pending = slot;
  file.replacesFile = exists;
  return file;
}

Status closeOutputFile(OutputFile& file, const std::string& name, bool complete) {
  Status error;
  if (file.fd >= 0) {
    if (const int cause = platform::closeHandle(file.fd); cause != 0) {
      error = Status::failure(Status::Kind::Close, name, cause);
    }
  }
  file.fd = -1;
  SignalsHeld held;
  // An entry discarded meanwhile (by a stop) stays discarded.
  if (file.pending >= 0 && complete && !error.failed() && pending[file.pending].state == Writing) {
    pending[file.pending].state = Complete;
  }
  file.pending = -1;
  return error;
}

namespace {

// Puts a complete temporary file in place (the table above). Returns 0 or the reason.
int putInPlace(Pending& entry) {
  EntryInfo now;
  if (const int cause = platform::inspect(entry.directory, entry.target, false, now); cause != 0) {
    return cause;
  }
  if (now.kind == EntryKind::Missing) {
    // A new name: it must still be free when the file takes it.
    entry.state = Creating;
    int cause = platform::linkEntry(entry.directory, entry.temporary, entry.target);
    if (cause == platform::kNotSupported) {
      cause = platform::renameIfAbsent(entry.directory, entry.temporary, entry.target);
    }
    if (cause == platform::kNotSupported) {
      cause = platform::renameEntry(entry.directory, entry.temporary, entry.target);
    }
    if (cause != EEXIST) return cause;
    // Another program made the file meanwhile: it is replaced like any other.
    entry.state = Complete;
    if (const int again = platform::inspect(entry.directory, entry.target, false, now);
        again != 0) {
      return again;
    }
  }
  if (now.kind == EntryKind::Regular && keptFile(now.id) != nullptr) return EPERM;
  entry.old = now.id;
  entry.replacedFile = true;
  entry.state = Exchanging;
  const int exchanged = platform::exchangeEntries(entry.directory, entry.temporary, entry.target);
  if (exchanged == 0) {
    // The temporary name holds the old file, even where another program replaced the target
    // since it was looked at.
    EntryInfo swapped;
    if (platform::inspect(entry.directory, entry.temporary, false, swapped) == 0 &&
        swapped.kind != EntryKind::Missing) {
      entry.old = swapped.id;
    }
  }
  if (exchanged != platform::kNotSupported) return exchanged;

  // Without exchange, the old file is kept under a backup name until the commit is over: a
  // second link where the file system has them, else the old file moved aside (its name is
  // then empty for a moment). A backup is made only of a file the run may replace, so that
  // it can always be removed again.
  entry.state = Complete;
  if (const int cause = platform::mayRemove(entry.directory, entry.target, now); cause != 0) return cause;
  int cause = EEXIST;
  for (int tries = 0; tries < 100 && cause == EEXIST; ++tries) {
    entry.backup = newTemporaryName(entry.target);
    entry.state = BackingUp;
    cause = platform::linkEntry(entry.directory, entry.target, entry.backup);
    if (cause == platform::kNotSupported) {
      cause = platform::renameIfAbsent(entry.directory, entry.target, entry.backup);
    }
    if (cause == platform::kNotSupported) {
      cause = platform::renameEntry(entry.directory, entry.target, entry.backup);
    }
  }
  if (cause != 0) return cause;
  // What the backup holds is the old file, even where another program replaced the target
  // since it was looked at.
  EntryInfo backup;
  if (platform::inspect(entry.directory, entry.backup, false, backup) == 0 &&
      backup.kind != EntryKind::Missing) {
    entry.old = backup.id;
  }
  entry.state = Replacing;
  return platform::renameEntry(entry.directory, entry.temporary, entry.target);
}

// Undoes putInPlace as far as it went (the table above), touching only names that hold this
// run's files. Returns "" or, when the old file could not be put back, where it is kept.
std::string takeBack(Pending& entry) {
  EntryInfo target;
  (void)platform::inspect(entry.directory, entry.target, false, target);
  const bool ours = target.kind != EntryKind::Missing && target.id == entry.ours;
  std::string keptAs;
  switch (entry.state) {
    case Creating:
      if (ours) (void)platform::removeEntry(entry.directory, entry.target);
      break;
    case Exchanging:
      if (ours && holds(entry, entry.temporary, entry.old) &&
          platform::exchangeEntries(entry.directory, entry.temporary, entry.target) != 0) {
        keptAs = entry.temporary;
      }
      break;
    case BackingUp:
    case Replacing:
      if (holds(entry, entry.backup, entry.old) && (ours || target.kind == EntryKind::Missing) &&
          platform::renameEntry(entry.directory, entry.backup, entry.target) != 0) {
        keptAs = entry.backup;
      }
      break;
    default:
      break;
  }
  entry.state = Complete;
  if (keptAs.empty()) return "";
  // The old file stays where it is: the entry forgets the name, so nothing removes it.
  (keptAs == entry.temporary ? entry.temporary : entry.backup).clear();
  const std::string shown =
      entry.shownDirectory == "." ? keptAs : entry.shownDirectory + "/" + keptAs;
  return "; the earlier '" + entry.name + "' could not be put back and is kept as '" + shown + "'";
}

}  // namespace

Status commitOutputs() {
  SignalsHeld held;
  // Entries are taken in the order their files were opened: slots are used from the lowest,
  // and a run frees none before it commits.
  for (int slot = 0; slot < kMaxPending; ++slot) {
    Pending& entry = pending[slot];
    if (entry.state != Complete) continue;
    const int cause = putInPlace(entry);
    if (cause == 0) continue;
    Status error = Status::failure(Status::Kind::Replace, entry.name, cause);
    if (cause == EPERM && entry.state == Complete) {
      EntryInfo now;
      (void)platform::inspect(entry.directory, entry.target, false, now);
      if (const KeptFile* input = keptFile(now.id); input != nullptr)
        error.setWords(keptReason(*input));
    }
    // The outputs already in place go back, latest first: a run that fails leaves every
    // earlier output as it was.
    std::string kept;
    for (int earlier = slot; earlier >= 0; --earlier) kept += takeBack(pending[earlier]);
    if (!kept.empty()) error.setWords(error.cause() + kept);
    discardOutputs();
    return error;
  }
  // Every output is in place; what the temporary and backup names still hold are the old
  // files.
  discardOutputs();
  return {};
}

Status writeWholeFile(const std::string& name, std::string_view text) {
  Status error;
  OutputFile file = openOutputFile(name, error);
  if (file.fd < 0) return error;
  if (const int cause = platform::writeAll(file.fd, text.data(), text.size()); cause != 0) {
    error = Status::failure(Status::Kind::Write, name, cause);
  }
  const Status closed = closeOutputFile(file, name, !error.failed());
  if (!error.failed()) error = closed;
  if (!error.failed()) error = commitOutputs();
  if (error.failed()) discardOutputs();
  return error;
}

void discardOutputs() {
  SignalsHeld held;
  for (Pending& entry : pending) {
    if (entry.state == Free) continue;
    release(entry);
    (void)platform::closeHandle(entry.directory);
    entry.directory = platform::kNoHandle;
  }
}

void keepUnwritten(int handle, const std::string& name) {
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

void prepareForOutputs() {
  platform::catchEndingSignals(removeTemporariesAndEnd);
  platform::useBinaryStandardStreams();
}
