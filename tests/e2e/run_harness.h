#pragma once

// Helpers for tests that run the built program as a process in a temporary directory.

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_files.h"

struct RunResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// How to run the program.
struct RunOptions {
  std::vector<std::string> args;
  std::string stdinText;
  std::string program = KELVARA4_BINARY;
  rlim_t fileSizeLimit = RLIM_INFINITY;  // the largest file the process may write, in bytes
  // Run as the unprivileged user nobody (65534) when the tests run as root, so that permission
  // bits bind; as another user, nothing changes.
  bool unprivileged = false;
};

// The program started as a process in a directory, its standard streams in files.
class Process {
 public:
  Process(const std::filesystem::path& dir, const RunOptions& options) {
    // the user nobody runs a copy it can reach: the build may lie where it cannot
    const bool dropsPrivileges = options.unprivileged && geteuid() == 0;
    const std::string program = dropsPrivileges ? reachableCopy(options.program) : options.program;
    writeFile(io_.path() / "stdin", options.stdinText);
    const auto inPath = io_.path() / "stdin";
    const auto outPath = io_.path() / "stdout";
    const auto errPath = io_.path() / "stderr";
    pid_ = fork();
    if (pid_ != 0) return;
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (options.fileSizeLimit != RLIM_INFINITY) {
      const struct rlimit limit = {options.fileSizeLimit, options.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    if (dropsPrivileges) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(127);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the process to end. The status is -1 when it did not exit normally (a signal
  // ended it): see signal().
  RunResult finish() {
    int waitStatus = 0;
    waitpid(pid_, &waitStatus, 0);
    signal_ = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    RunResult result;
    result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    result.out = readFile(io_.path() / "stdout");
    result.err = readFile(io_.path() / "stderr");
    return result;
  }
  int signal() const { return signal_; }

 private:
  TempDir io_;
  pid_t pid_ = -1;
  int signal_ = 0;
};

// Why permission bits would not bind for runs of `program` with RunOptions::unprivileged, for
// a test to skip with: the tests run as root, and the user nobody (65534) cannot be taken on,
// or cannot run a copy of the program (reachableCopy) in a temporary directory. Empty when
// they bind (as root that can do both, or as another user, for whom they bind anyway).
inline std::string whyPermissionsWouldNotBind(const std::string& program = KELVARA4_BINARY) {
  if (geteuid() != 0) return {};
  const std::string copy = reachableCopy(program);
  if (copy.empty()) {
    return "running as root, and no folder the user nobody (65534) can reach takes a copy of " +
           program + ": permission bits would not bind";
  }
  TempDir dir;
  if (const std::string why = whyUnreachableByOthers(dir.path()); !why.empty()) {
    return "running as root, and the user nobody (65534) cannot reach the temporary directory: " +
           why + "; permission bits would not bind";
  }
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_RDWR);
    if (quiet < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0) _exit(126);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
    if (chdir(dir.path().c_str()) != 0) _exit(124);
    char* argv[] = {const_cast<char*>(copy.c_str()), const_cast<char*>("--version"), nullptr};
    execv(copy.c_str(), argv);
    _exit(127);
  }
  int waitStatus = 0;
  waitpid(child, &waitStatus, 0);
  const int status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  switch (status) {
    case 0:
      return {};
    case 125:
      return "running as root, and the user nobody (65534) cannot be taken on here: "
             "permission bits would not bind";
    default:
      return "running as root, and the user nobody (65534) cannot run " + copy + " (status " +
             std::to_string(status) + "): permission bits would not bind";
  }
}

inline RunResult runProgramWith(const std::filesystem::path& dir, const RunOptions& options) {
  return Process(dir, options).finish();
}

// Runs `program` (the built kelvara4 by default) in `dir` with `args` and `stdinText` as its
// standard input.
inline RunResult runProgram(const std::filesystem::path& dir,
                            const std::vector<std::string>& args = {},
                            const std::string& stdinText = "",
                            const std::string& program = KELVARA4_BINARY) {
  return runProgramWith(dir, RunOptions{args, stdinText, program});
}
