// The platform layer on POSIX systems. Built in two forms: on Linux (the default there) files
// are put in place by exchanging names (renameat2) where the file system can; the generic form
// (-DKELVARA4_GENERIC_POSIX=ON, what the BSDs and macOS build) uses only POSIX calls, so
// exchangeEntries and renameIfAbsent say kNotSupported and the output layer keeps a hard-link
// backup instead.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include "textio/platform.h"

#if defined(__linux__) && !defined(KELVARA4_GENERIC_POSIX) && defined(RENAME_EXCHANGE)
#define KELVARA4_NAME_EXCHANGE 1
#endif

namespace platform {

namespace {

int at(Handle handle) { return handle == kWorkingDirectory ? AT_FDCWD : handle; }

void describe(const struct stat& status, EntryInfo& info) {
  info.kind = S_ISREG(status.st_mode)   ? EntryKind::Regular
              : S_ISDIR(status.st_mode) ? EntryKind::Directory
              : S_ISLNK(status.st_mode) ? EntryKind::Link
                                        : EntryKind::Other;
  info.id =
      FileId{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  info.permissions = static_cast<std::uint32_t>(status.st_mode & 07777);
  info.owner = static_cast<std::uint32_t>(status.st_uid);
  info.group = static_cast<std::uint32_t>(status.st_gid);
}

// A link the file system cannot make: the caller keeps its file another way.
bool noLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK ||
         error == EXDEV;
}

// A descriptor the process opens is never one of the standard streams' numbers: with standard
// output closed, a file opened as descriptor 1 would take the console's text.
int aboveStandardStreams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int cause = errno;
  ::close(fd);
  errno = cause;
  return moved;
}

// "123" -> 123; -1 for anything but digits.
int descriptorNumber(const std::string& digits) {
  if (digits.empty() || digits.size() > 9) return -1;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The ending signals, and the mask before the outermost holdEndingSignals.
sigset_t endingSignals;
bool endingSignalsKnown = false;
sigset_t maskBeforeHold;
int holdDepth = 0;

const sigset_t& endingSignalSet() {
  if (endingSignalsKnown) return endingSignals;
  sigemptyset(&endingSignals);
  // Every signal whose default action ends the process and that a program may catch, but the
  // faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), which only a defect
  // raises.
  for (const int number :
       {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF}) {
    sigaddset(&endingSignals, number);
  }
#ifdef SIGPOLL
  sigaddset(&endingSignals, SIGPOLL);
#endif
#ifdef SIGPWR
  sigaddset(&endingSignals, SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigaddset(&endingSignals, SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaddset(&endingSignals, number);
#endif
  endingSignalsKnown = true;
  return endingSignals;
}

}  // namespace

bool isSeparator(char c) { return c == '/'; }

std::size_t rootLength(const std::string& path) { return path.starts_with('/') ? 1 : 0; }

bool sameEntryName(const std::string& a, const std::string& b) { return a == b; }

int inspect(Handle base, const std::string& path, bool follow, EntryInfo& info) {
  info = EntryInfo{};
  struct stat status;
  if (::fstatat(at(base), path.c_str(), &status, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  describe(status, info);
  return 0;
}

int inspectHandle(Handle handle, EntryInfo& info) {
  info = EntryInfo{};
  struct stat status;
  if (::fstat(handle, &status) != 0) return errno;
  describe(status, info);
  return 0;
}

int readLink(Handle directory, const std::string& name, std::string& target) {
  std::vector<char> text(PATH_MAX + 1);
  const ssize_t length = ::readlinkat(at(directory), name.c_str(), text.data(), text.size());
  if (length < 0) return errno;
  if (static_cast<size_t>(length) >= text.size()) return ENAMETOOLONG;
  target.assign(text.data(), static_cast<size_t>(length));
  return 0;
}

int mayFollowLink(Handle directory, const EntryInfo& link) {
  struct stat status;
  const int found =
      directory == kWorkingDirectory ? ::stat(".", &status) : ::fstat(directory, &status);
  if (found != 0) return errno;
  const bool planted = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
  if (!planted || link.owner == ::geteuid() || link.owner == status.st_uid) return 0;
  return EACCES;
}

int mayRemove(Handle directory, const std::string& name, const EntryInfo& entry) {
  (void)name;
  struct stat status;
  const int found =
      directory == kWorkingDirectory ? ::stat(".", &status) : ::fstat(directory, &status);
  if (found != 0) return errno;
  const uid_t user = ::geteuid();
  if ((status.st_mode & S_ISVTX) == 0 || user == 0 || entry.owner == user ||
      status.st_uid == user) {
    return 0;
  }
  return EPERM;
}

int mayWrite(Handle directory, const std::string& name) {
  return ::faccessat(at(directory), name.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int descriptorNamed(const std::string& name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                    std::string("/proc/thread-self/fd/"), own}) {
    if (name.starts_with(prefix)) return descriptorNumber(name.substr(prefix.size()));
  }
  return -1;
}

int openDirectory(Handle base, const std::string& path, Handle& directory) {
#if defined(O_PATH)
  constexpr int kLookOnly = O_PATH;
#elif defined(O_SEARCH)
  constexpr int kLookOnly = O_SEARCH;
#else
  constexpr int kLookOnly = O_RDONLY;
#endif
  do {
    directory =
        aboveStandardStreams(::openat(at(base), path.c_str(), kLookOnly | O_DIRECTORY | O_CLOEXEC));
  } while (directory < 0 && errno == EINTR);
  return directory < 0 ? errno : 0;
}

int openForReading(const std::string& path, Handle& file) {
  do {
    file = aboveStandardStreams(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  } while (file < 0 && errno == EINTR);
  if (file < 0) return errno;
  struct stat status;
  const int cause = ::fstat(file, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (cause != 0) {
    // A directory opens for reading but is not a file of records.
    ::close(file);
    file = kNoHandle;
  }
  return cause;
}

int openInPlace(Handle directory, const std::string& name, Handle& file) {
  do {
    file = aboveStandardStreams(
        ::openat(at(directory), name.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  } while (file < 0 && errno == EINTR);
  return file < 0 ? errno : 0;
}

int duplicate(int number, Handle& file) {
  file = ::fcntl(number, F_DUPFD_CLOEXEC, 3);
  return file < 0 ? errno : 0;
}

int createExclusive(Handle directory, const std::string& name, Handle& file) {
  do {
    file = aboveStandardStreams(
        ::openat(at(directory), name.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
  } while (file < 0 && errno == EINTR);
  return file < 0 ? errno : 0;
}

void setPermissions(Handle file, const EntryInfo* old) {
  if (old != nullptr) {
    if (old->owner != ::geteuid() || old->group != ::getegid()) {
      (void)::fchown(file, old->owner, old->group);
    }
    (void)::fchmod(file, old->permissions);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(file, 0666 & ~mask);
}

int closeHandle(Handle handle) {
  if (handle < 0) return 0;
  // A close interrupted by a signal has closed the descriptor all the same.
  return ::close(handle) == 0 || errno == EINTR ? 0 : errno;
}

int writeAll(Handle file, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(file, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int readSome(Handle file, char* data, std::size_t size, std::size_t& got) {
  ssize_t n;
  do {
    n = ::read(file, data, size);
  } while (n < 0 && errno == EINTR);
  got = n < 0 ? 0 : static_cast<size_t>(n);
  return n < 0 ? errno : 0;
}

int exchangeEntries(Handle directory, const std::string& a, const std::string& b) {
#ifdef KELVARA4_NAME_EXCHANGE
  if (::renameat2(at(directory), a.c_str(), at(directory), b.c_str(), RENAME_EXCHANGE) == 0) {
    return 0;
  }
  return errno == EINVAL || errno == ENOSYS ? kNotSupported : errno;
#else
  (void)directory;
  (void)a;
  (void)b;
  return kNotSupported;
#endif
}

int linkEntry(Handle directory, const std::string& from, const std::string& to) {
  if (::linkat(at(directory), from.c_str(), at(directory), to.c_str(), 0) == 0) return 0;
  return noLinks(errno) ? kNotSupported : errno;
}

int renameEntry(Handle directory, const std::string& from, const std::string& to) {
  return ::renameat(at(directory), from.c_str(), at(directory), to.c_str()) == 0 ? 0 : errno;
}

int renameIfAbsent(Handle directory, const std::string& from, const std::string& to) {
#ifdef KELVARA4_NAME_EXCHANGE
  if (::renameat2(at(directory), from.c_str(), at(directory), to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  return errno == EINVAL || errno == ENOSYS ? kNotSupported : errno;
#else
  (void)directory;
  (void)from;
  (void)to;
  return kNotSupported;
#endif
}

int removeEntry(Handle directory, const std::string& name) {
  return ::unlinkat(at(directory), name.c_str(), 0) == 0 ? 0 : errno;
}

void catchEndingSignals(void (*handler)(int)) {
  const sigset_t& ending = endingSignalSet();
  struct sigaction action {};
  action.sa_handler = handler;
  // No SA_NODEFER and no SA_RESETHAND: while the handler runs, every ending signal waits.
  action.sa_mask = ending;
  action.sa_flags = 0;
  for (int number = 1; number < NSIG; ++number) {
    if (sigismember(&ending, number) != 1) continue;
    struct sigaction previous {};
    // A signal the parent process set to be ignored stays ignored.
    if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(number, &action, nullptr);
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void holdEndingSignals() {
  if (holdDepth++ == 0) ::sigprocmask(SIG_BLOCK, &endingSignalSet(), &maskBeforeHold);
}

void releaseEndingSignals() {
  if (holdDepth > 0 && --holdDepth == 0) ::sigprocmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

void endBySignal(int signalNumber) {
  ::signal(signalNumber, SIG_DFL);
  // The signal waits while its handler runs: raised again, it ends the process as soon as it
  // is let through.
  ::raise(signalNumber);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::_exit(128 + signalNumber);
}

void useBinaryStandardStreams() {}

}  // namespace platform
