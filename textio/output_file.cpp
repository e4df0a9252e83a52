#include "textio/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "textio/file_identity.h"

namespace {

// A run writes two outputs; room for a few more keeps tests simple.
constexpr int kMaxPending = 4;
// Room for a path of PATH_MAX characters, the temporary name's additions and a terminator.
constexpr size_t kPathRoom = PATH_MAX + 32;
// The part of a file's last component kept in its temporary file's name: the whole name must
// stay below the system's limit of 255 characters.
constexpr size_t kKeptNameLength = 200;
constexpr char kTemporarySuffix[] = ".kelvara4-XXXXXX";

enum State : int {
  Free = 0,
  Writing = 1,   // the temporary file is being written
  Complete = 2,  // the temporary file holds every record, waiting to be put in place
  Swapped = 3,   // put in place by exchanging names: the temporary name holds the old file
  Placed = 4,    // put in place where there was no file (or no exchange): no temporary file
};

// The replacements of the run. Plain character arrays, so that a signal handler may read them.
struct Pending {
  volatile sig_atomic_t state = Free;
  bool replacedFile = false;  // a file was there under the name when it was opened
  char temporary[kPathRoom] = {};
  char target[kPathRoom] = {};
};
Pending pending[kMaxPending];
// The user's name of each file, for messages.
std::string pendingNames[kMaxPending];

mode_t creationMask = 022;

void removeTemporary(Pending& entry) {
  if (entry.state != Free && entry.state != Placed) ::unlink(entry.temporary);
  entry.state = Free;
}

void takeBack(Pending& entry);

// A signal that ends the run while its outputs are being put in place puts back those already
// in place, then every temporary file goes.
extern "C" void removeTemporariesAndRaise(int signalNumber) {
  for (int slot = kMaxPending - 1; slot >= 0; --slot) takeBack(pending[slot]);
  for (Pending& entry : pending) {
    if (entry.state != Free && entry.state != Placed) ::unlink(entry.temporary);
  }
  // The handler was reset to the default action on entry: the signal now ends the process.
  ::raise(signalNumber);
}

IoError failure(const char* operation, const std::string& name, int errorNumber,
                std::string reason = {}) {
  return IoError{operation, name, errorNumber, std::move(reason)};
}

// "ring8.dat" -> ".ring8.dat.kelvara4-XXXXXX", in the directory of `target`.
bool makeTemplate(const std::string& target, char* out) {
  const std::string last = lastComponentOf(target).substr(0, kKeptNameLength);
  std::string temporary = directoryOf(target) + "/." + last + kTemporarySuffix;
  if (temporary.size() >= kPathRoom) return false;
  std::memcpy(out, temporary.c_str(), temporary.size() + 1);
  return true;
}

int openInPlace(const std::string& name, IoError& error) {
  int fd;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) error = failure("open", name, errno);
  return fd;
}

}  // namespace

OutputFile openOutputFile(const std::string& name, IoError& error) {
  OutputFile file;
  if (name.empty() || name.find('\0') != std::string::npos) {
    error = failure("open", name, name.empty() ? ENOENT : EINVAL);
    return file;
  }
  struct stat status;
  const bool exists = ::stat(name.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    error = failure("open", name, EISDIR);
    return file;
  }
  if (exists && !S_ISREG(status.st_mode)) {
    file.fd = openInPlace(name, error);
    return file;
  }

  std::string target;
  if (!followLinks(name, target)) {
    error = failure("open", name, errno);
    return file;
  }
  if (target.empty() || target.back() == '/') {
    error = failure("open", name, EISDIR);
    return file;
  }
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    error = failure("open", name, errno);
    return file;
  }
  int slot = 0;
  while (slot < kMaxPending && pending[slot].state != Free) ++slot;
  if (slot == kMaxPending || target.size() >= kPathRoom) {
    error = failure("open", name, slot == kMaxPending ? EMFILE : ENAMETOOLONG);
    return file;
  }
  Pending& entry = pending[slot];
  if (!makeTemplate(target, entry.temporary)) {
    error = failure("open", name, ENAMETOOLONG);
    return file;
  }
  std::memcpy(entry.target, target.c_str(), target.size() + 1);
  // Marked before the file exists, so that a signal from here on removes it.
  entry.state = Writing;
  const int fd = ::mkostemp(entry.temporary, O_CLOEXEC);
  if (fd < 0) {
    const int cause = errno;
    entry.state = Free;
    // Where the file itself may be written but its directory takes no new file, say so.
    error = exists ? failure("open", name, cause,
                             "cannot create a file in its directory '" + directoryOf(target) +
                                 "' for the new content: " + std::strerror(cause))
                   : failure("open", name, cause);
    return file;
  }
  // The new file takes the place of the old one with its permission bits (and, where the
  // system allows, its owner); a new name gets those of a newly created file.
  if (exists) {
    if (status.st_uid != ::geteuid() || status.st_gid != ::getegid()) {
      (void)::fchown(fd, status.st_uid, status.st_gid);
    }
    (void)::fchmod(fd, status.st_mode & 07777);
  } else {
    (void)::fchmod(fd, 0666 & ~creationMask);
  }
  pendingNames[slot] = name;
  entry.replacedFile = exists;
  file.fd = fd;
  file.pending = slot;
  file.replacesFile = exists;
  return file;
}

IoError closeOutputFile(OutputFile& file, const std::string& name, bool complete) {
  IoError error;
  if (file.fd >= 0 && ::close(file.fd) != 0 && errno != EINTR) {
    error = failure("close", name, errno);
  }
  file.fd = -1;
  // An entry discarded meanwhile (by a stop) stays discarded.
  if (file.pending >= 0 && complete && !error.failed() && pending[file.pending].state == Writing) {
    pending[file.pending].state = Complete;
  }
  file.pending = -1;
  return error;
}

namespace {

// Puts a complete temporary file in place. Where a file is there under the name, the two names
// are exchanged in one step, so that the old file stays under the temporary name until the
// run's last output is in place, and can be put back. Where there is none, or the file system
// cannot exchange names, the temporary file is renamed.
bool putInPlace(Pending& entry) {
#ifdef RENAME_EXCHANGE
  if (::renameat2(AT_FDCWD, entry.temporary, AT_FDCWD, entry.target, RENAME_EXCHANGE) == 0) {
    entry.state = Swapped;
    return true;
  }
  if (errno != ENOENT && errno != EINVAL && errno != ENOSYS) return false;
#endif
  if (::rename(entry.temporary, entry.target) != 0) return false;
  entry.state = Placed;
  return true;
}

// Undoes putInPlace: the old file goes back under its name, and a file the run created where
// there was none is removed. (A file replaced by a plain rename cannot be brought back.)
void takeBack(Pending& entry) {
#ifdef RENAME_EXCHANGE
  if (entry.state == Swapped) {
    (void)::renameat2(AT_FDCWD, entry.temporary, AT_FDCWD, entry.target, RENAME_EXCHANGE);
    return;
  }
#endif
  if (entry.state == Placed && !entry.replacedFile) (void)::unlink(entry.target);
}

}  // namespace

IoError commitOutputs() {
  // Entries are taken in the order their files were opened: slots are used from the lowest,
  // and a run frees none before it commits.
  for (int slot = 0; slot < kMaxPending; ++slot) {
    Pending& entry = pending[slot];
    if (entry.state != Complete) continue;
    if (!putInPlace(entry)) {
      const IoError error = failure("replace", pendingNames[slot], errno);
      // The outputs already in place go back, latest first: a run that fails leaves every
      // earlier output as it was.
      for (int earlier = slot - 1; earlier >= 0; --earlier) takeBack(pending[earlier]);
      discardOutputs();
      return error;
    }
  }
  // Every output is in place; what the temporary names still hold are the old files.
  discardOutputs();
  return {};
}

IoError writeWholeFile(const std::string& name, std::string_view text) {
  IoError error;
  OutputFile file = openOutputFile(name, error);
  if (file.fd < 0) return error;
  while (!text.empty()) {
    const ssize_t written = ::write(file.fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that makes no progress without a reason would repeat for ever: take it as a
      // full device.
      error = IoError{"write", name, written < 0 ? errno : ENOSPC, {}};
      break;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  const IoError closed = closeOutputFile(file, name, !error.failed());
  if (!error.failed()) error = closed;
  if (!error.failed()) error = commitOutputs();
  if (error.failed()) discardOutputs();
  return error;
}

void discardOutputs() {
  for (Pending& entry : pending) removeTemporary(entry);
}

void prepareForOutputs() {
  creationMask = ::umask(0);
  ::umask(creationMask);
  struct sigaction action {};
  action.sa_handler = removeTemporariesAndRaise;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  // Every signal whose default action ends the process and that a program may catch, but the
  // faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), which only a defect
  // raises.
  std::vector<int> endingSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGXCPU,
                                    SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};
#ifdef SIGPOLL
  endingSignals.push_back(SIGPOLL);
#endif
#ifdef SIGPWR
  endingSignals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  endingSignals.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    endingSignals.push_back(signalNumber);
  }
#endif
  for (const int signalNumber : endingSignals) {
    struct sigaction previous {};
    // A signal the parent process set to be ignored stays ignored.
    if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(signalNumber, &action, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}
