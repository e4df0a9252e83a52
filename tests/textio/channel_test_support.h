#pragma once

// File channels on real files for tests, so that the code under test reads and writes through
// the channel exactly as the programs do: an input channel over given bytes, an output channel
// whose bytes are read back after its close, and a small file system that fills up. Nothing
// here needs GoogleTest, so the fuzz targets use it too.
//
// A step of the set-up that fails (no room for a scratch file) is a fault of the machine, not
// of the code under test: it is told on standard error and the process aborts.

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mount.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/status_printing.h"
#include "textio/file_channel.h"
#include "textio/status.h"

namespace channel_test {

[[noreturn]] inline void stopSetUp(const std::string& what) {
  std::fprintf(stderr, "channel test set-up: %s\n", what.c_str());
  std::abort();
}

[[noreturn]] inline void stopSetUp(const char* operation, const std::string& path) {
  stopSetUp(std::string("cannot ") + operation + " '" + path + "': " + std::strerror(errno));
}

// Where scratch files go: /dev/shm, which lives in memory, where there is one; else the
// system's temporary directory (TMPDIR).
inline std::string scratchDirectory() {
  if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path().string();
}

inline void writeAllBytes(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) stopSetUp("write", path);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Every byte of the open file `fd`, from its start.
inline std::string readAllBytes(int fd, const std::string& path) {
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) stopSetUp("read", path);
    if (n == 0) return bytes;
    bytes.append(chunk, static_cast<size_t>(n));
  }
}

// A new file of the scratch directory, created exclusively; returns its descriptor.
inline int createScratchFile(std::string& path) {
  path = scratchDirectory() + "/kelvara4-test-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) stopSetUp("create", path);
  return fd;
}

// A scratch file holding given bytes, removed at the end of the scope. refill replaces what
// it holds, so that one file serves input after input (a fuzz target's).
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view bytes = {}) {
    const int fd = createScratchFile(path_);
    writeAllBytes(fd, bytes, path_);
    if (::close(fd) != 0) stopSetUp("close", path_);
  }
  ~ScratchFile() { ::unlink(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  void refill(std::string_view bytes) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) stopSetUp("open", path_);
    writeAllBytes(fd, bytes, path_);
    if (::close(fd) != 0) stopSetUp("close", path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// An input channel open on a scratch file that holds `bytes`; closed at the end of the scope.
//   InputChannel input("1 2\r\n3\n");
//   readRecord(input.channel(), record);  // record: "1 2"
class InputChannel {
 public:
  explicit InputChannel(std::string_view bytes) : file_(bytes) {
    if (openExisting(channel_, file_.path()) != Kind::Ok) {
      stopSetUp(closeChannel(channel_).describe());
    }
  }
  ~InputChannel() { (void)closeChannel(channel_); }
  InputChannel(const InputChannel&) = delete;
  InputChannel& operator=(const InputChannel&) = delete;

  FileChannel& channel() { return channel_; }

 private:
  ScratchFile file_;
  FileChannel channel_;
};

// An output channel on a new scratch file. The channel opens the file by its descriptor's name
// ("/dev/fd/N"), so that it is written in place, as the programs write such a name: any number
// of these may be open at once, and none waits for commitOutputs. text() closes the channel and
// returns every byte that reached the file.
class OutputChannel {
 public:
  OutputChannel() {
    std::string path;
    fd_ = createScratchFile(path);
    ::unlink(path.c_str());  // the file lives as long as the descriptor
    name_ = "/dev/fd/" + std::to_string(fd_);
    if (openForOutput(channel_, name_) != Kind::Ok) {
      stopSetUp(closeChannel(channel_).describe());
    }
  }
  ~OutputChannel() {
    (void)closeChannel(channel_);
    ::close(fd_);
  }
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  FileChannel& channel() { return channel_; }

  // Closes the channel, which must not have failed, and returns what the file holds.
  std::string text() {
    if (const Status closed = closeChannel(channel_); closed.failed()) {
      stopSetUp(closed.describe());
    }
    return readAllBytes(fd_, name_);
  }

 private:
  int fd_ = -1;
  std::string name_;
  FileChannel channel_;
};

// Runs `body` in a child process in which the existing empty directory `directory` holds a new
// file system in memory with room for `bytes` bytes of file data (a tmpfs, mounted in a mount
// namespace of the child's own, which no other process sees), so that writes past that room
// fail as writes to a full disk do (ENOSPC). Returns true and the texts `body` returned in
// `results`; or false and, in `results[0]`, why the system allows no such file system (Linux
// only, and it needs the right to mount: root, or a user namespace). `body` must not use
// GoogleTest's assertions: its failures would stay in the child.
inline bool runOnSmallFileSystem(const std::string& directory, std::size_t bytes,
                                 const std::function<std::vector<std::string>()>& body,
                                 std::vector<std::string>& results) {
  results.clear();
#if !defined(__linux__)
  (void)directory;
  (void)bytes;
  (void)body;
  results.push_back("a file system of limited size is mounted only on Linux");
  return false;
#else
  int fds[2];
  if (::pipe(fds) != 0) stopSetUp("make a pipe to", directory);
  const pid_t child = ::fork();
  if (child < 0) stopSetUp("fork for", directory);
  if (child == 0) {
    ::close(fds[0]);
    // Each text goes as its length in 8 bytes, then its bytes; a first byte 'N' says the file
    // system could not be made, 'Y' that the texts of `body` follow.
    auto send = [&](char mark, const std::vector<std::string>& texts) {
      std::string message(1, mark);
      for (const std::string& text : texts) {
        const std::uint64_t length = text.size();
        message.append(reinterpret_cast<const char*>(&length), sizeof length);
        message += text;
      }
      writeAllBytes(fds[1], message, "the pipe");
      ::_exit(0);
    };
    const std::string options = "size=" + std::to_string(bytes);
    // Mounts made here must not reach the parent's namespace: the new namespace's mounts are
    // made private first.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      send('N', {std::string("cannot mount a small file system: ") + std::strerror(errno)});
    }
    send('Y', body());
  }
  ::close(fds[1]);
  std::string message;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fds[0], chunk, sizeof chunk)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) stopSetUp("read the pipe of", directory);
    message.append(chunk, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (message.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    stopSetUp("the child process on the small file system ended without its results");
  }
  for (size_t at = 1; at < message.size();) {
    std::uint64_t length;
    std::memcpy(&length, message.data() + at, sizeof length);
    at += sizeof length;
    results.push_back(message.substr(at, length));
    at += length;
  }
  return message[0] == 'Y';
#endif
}

}  // namespace channel_test
