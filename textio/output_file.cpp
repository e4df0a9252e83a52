#include "textio/output_file.h"

#include <cerrno>
#include <cstring>

#include "textio/file_identity.h"
#include "textio/pending_outputs.h"
#include "textio/platform.h"

using outputs::Complete;
using outputs::Free;
using outputs::keepFile;
using outputs::KeptFile;
using outputs::keptFile;
using outputs::keptReason;
using outputs::kMaxPending;
using outputs::newTemporaryName;
using outputs::Pending;
using outputs::pending;
using outputs::release;
using outputs::SignalsHeld;
using outputs::Writing;
using platform::EntryInfo;
using platform::EntryKind;
using platform::Handle;

// How an output is written: into a new temporary file beside its name, which commitOutputs
// (output_commit.cpp) puts in place once every output of the run is complete.

namespace {

// A signal that ends the process outside a commit: the temporary files go, then the signal
// ends the process. Every ending signal waits while this runs; a second run finds nothing
// left to do.
extern "C" void removeTemporariesAndEnd(int signalNumber) {
  for (Pending& entry : pending) {
    if (entry.state == Writing || entry.state == Complete) release(entry);
  }
  platform::endBySignal(signalNumber);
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
    if ((other.directoryId == directoryInfo.id &&
         platform::sameEntryName(other.target, found.last)) ||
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

void keepUnwritten(int handle, const std::string& name) { keepFile(handle, name); }

void prepareForOutputs() {
  platform::catchEndingSignals(removeTemporariesAndEnd);
  platform::useBinaryStandardStreams();
}
