#include <cerrno>

#include "textio/output_file.h"
#include "textio/pending_outputs.h"
#include "textio/platform.h"

using outputs::BackingUp;
using outputs::Complete;
using outputs::Creating;
using outputs::Exchanging;
using outputs::Free;
using outputs::holds;
using outputs::KeptFile;
using outputs::keptFile;
using outputs::keptReason;
using outputs::kMaxPending;
using outputs::newTemporaryName;
using outputs::Pending;
using outputs::pending;
using outputs::release;
using outputs::Replacing;
using outputs::SignalsHeld;
using platform::EntryInfo;
using platform::EntryKind;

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
  if (const int cause = platform::mayRemove(entry.directory, entry.target, now); cause != 0)
    return cause;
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
