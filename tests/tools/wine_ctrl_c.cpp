// Ctrl-C for the Windows program under Wine, which turns a SIGINT sent to the process into a
// console Ctrl-C event (CTRL_C_EVENT), handed to the program's handler on a thread of its own.
// Built and run by scripts/check-windows.sh.
//
//   wine_ctrl_c WINE PROGRAM CASE_DIR DATA_NAME RUNS WANTED
//
// Runs PROGRAM (through WINE) on CASE_DIR/Kelvara4.dat in a folder that already holds an
// earlier initial-data file DATA_NAME and report. The folder is watched (inotify): as soon as
// the run creates its first temporary file, SIGINT follows after a random delay drawn from
// zero to a little more than the time a run takes from that moment to its end (measured by
// a run without a signal first, whose files are the new ones). Each run must leave both
// earlier files or both new ones, and no temporary file. Stops once WANTED runs were ended by
// the event while their outputs were being written (both earlier files left, status
// STATUS_CONTROL_C_EXIT), or after RUNS runs; fails when a pair is mixed, a file is lost or
// torn, a temporary file is left, or no run was ended while writing.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "soak_support.h"

namespace fs = std::filesystem;
using soak::slurp;
using soak::spill;

namespace {

// What a Windows process ended by Ctrl-C exits with (0xC000013A), as Wine gives it to Linux.
constexpr int kControlCExit = 0x3A;

struct Run {
  bool watched = true;  // the folder could be watched for the temporary file
  bool temporarySeen = false;
  int status = -1;             // exit status, -1 when ended by a Linux signal
  long microsecondsToEnd = 0;  // from the first temporary file to the end of the process
};

// Runs the program in `dir`; when `delay` >= 0, sends SIGINT that many microseconds after the
// first temporary file appears.
Run runOnce(const std::string& wine, const std::string& program, const fs::path& dir, long delay) {
  Run run;
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    std::perror("inotify");
    run.watched = false;
    return run;
  }
  const pid_t pid = soak::startInFolder(dir, {wine, program});
  auto seenAt = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (!run.temporarySeen) {
      struct pollfd ready = {watch, POLLIN, 0};
      if (poll(&ready, 1, 5) <= 0) continue;
      alignas(inotify_event) char events[4096];
      const ssize_t size = read(watch, events, sizeof events);
      for (ssize_t at = 0; at < size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::string(event->name).find(".kelvara4-") != std::string::npos) {
          run.temporarySeen = true;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      if (!run.temporarySeen) continue;
      seenAt = std::chrono::steady_clock::now();
      if (delay >= 0) {
        const struct timespec pause = {delay / 1000000, 1000L * (delay % 1000000)};
        nanosleep(&pause, nullptr);
        kill(pid, SIGINT);
      }
      continue;
    }
    waitpid(pid, &status, 0);
    break;
  }
  run.microsecondsToEnd = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - seenAt)
                                                .count());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  close(watch);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s WINE PROGRAM CASE_DIR DATA_NAME RUNS WANTED\n", argv[0]);
    return 2;
  }
  const std::string wine = argv[1];
  const std::string program = fs::absolute(argv[2]).string();
  const fs::path example = argv[3];
  const std::string dataName = argv[4];
  const int runs = std::atoi(argv[5]);
  const int wanted = std::atoi(argv[6]);
  const std::string parameters = slurp(example / "Kelvara4.dat");
  const std::string oldData = "old data\r\n";
  const std::string oldReport = "old report\r\n";
  const fs::path base = fs::temp_directory_path() / ("wine-ctrl-c-" + std::to_string(getpid()));
  fs::create_directories(base);

  // The new files, and how long a run goes on after its first temporary file appears.
  const fs::path reference = base / "reference";
  fs::create_directories(reference);
  spill(reference / "Kelvara4.dat", parameters);
  const Run plain = runOnce(wine, program, reference, -1);
  if (!plain.watched) return 2;
  const std::string newData = slurp(reference / dataName);
  const std::string newReport = slurp(reference / "Kelvara4Err");
  if (plain.status != 0 || !plain.temporarySeen || newData == soak::kMissing) {
    std::fprintf(stderr, "the run without a signal failed (status %d)\n", plain.status);
    fs::remove_all(base);
    return 1;
  }
  // The Ctrl-C comes at a random moment within the window; the window narrows after each run
  // that ended before its Ctrl-C, so that a loaded machine still sends some into the writing.
  long window = plain.microsecondsToEnd * 12 / 10;
  std::printf("a run ends %ld microseconds after its first temporary file; Ctrl-C within %ld\n",
              plain.microsecondsToEnd, window);

  std::mt19937 random(static_cast<unsigned>(getpid()));
  std::map<std::string, int> outcomes;
  int done = 0, mixed = 0, lost = 0, leftTemporaries = 0, endedWhileWriting = 0;
  while (done < runs && endedWhileWriting < wanted) {
    const fs::path dir = base / std::to_string(done++);
    fs::create_directories(dir);
    spill(dir / "Kelvara4.dat", parameters);
    spill(dir / dataName, oldData);
    spill(dir / "Kelvara4Err", oldReport);
    const Run run =
        runOnce(wine, program, dir, std::uniform_int_distribution<long>(0, window)(random));
    if (!run.watched) return 2;
    const std::string data = slurp(dir / dataName);
    const std::string report = slurp(dir / "Kelvara4Err");
    const std::string dataIs = soak::stateOf(data, oldData, newData);
    const std::string reportIs = soak::stateOf(report, oldReport, newReport);
    const bool byEvent = run.status == kControlCExit;
    if (run.status == 0) window = window * 8 / 10;
    ++outcomes[std::string(byEvent ? "ended by Ctrl-C" : "status " + std::to_string(run.status)) +
               ", data " + dataIs + ", report " + reportIs];
    if (dataIs != reportIs || (dataIs != "old" && dataIs != "new")) ++mixed;
    if (dataIs != "old" && dataIs != "new") ++lost;
    if (reportIs != "old" && reportIs != "new") ++lost;
    if (byEvent && run.temporarySeen && dataIs == "old" && reportIs == "old") ++endedWhileWriting;
    leftTemporaries += soak::temporaryFilesIn(dir);
    fs::remove_all(dir);
  }
  fs::remove_all(base);
  for (const auto& [outcome, count] : outcomes) std::printf("%6d  %s\n", count, outcome.c_str());
  std::printf(
      "runs %d, ended by Ctrl-C while writing %d, mixed pairs %d, outputs lost or torn %d, "
      "temporary files left %d\n",
      done, endedWhileWriting, mixed, lost, leftTemporaries);
  return mixed == 0 && lost == 0 && leftTemporaries == 0 && endedWhileWriting > 0 ? 0 : 1;
}
