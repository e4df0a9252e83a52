// Sends SIGINT or SIGTERM to runs of kelvara4 on the shipped example at random moments and
// counts what each run left: both earlier files, both new files, or a mixed pair (a new
// initial-data file beside an earlier report, or the other way round, or an output gone).
// Built and run by scripts/signal-soak.sh.
//
//   signal_soak PROGRAM EXAMPLE_DIR RUNS MAX_DELAY_MICROSECONDS
//
// A MAX_DELAY_MICROSECONDS of 0 measures the run first (the median of 30 runs without a
// signal, D) and sends each signal at a moment drawn from 0.5 D to 1.1 D, where the run
// puts its outputs in place.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "soak_support.h"

namespace fs = std::filesystem;
using soak::slurp;
using soak::spill;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PROGRAM EXAMPLE_DIR RUNS MAX_DELAY_MICROSECONDS\n", argv[0]);
    return 2;
  }
  const std::string program = fs::absolute(argv[1]).string();
  const fs::path example = argv[2];
  const int runs = std::atoi(argv[3]);
  const int maxDelay = std::atoi(argv[4]);
  const std::string parameters = slurp(example / "Kelvara4.dat");
  const std::string newData = slurp(example / "expected" / "ring8.dat");
  const std::string newReport = slurp(example / "expected" / "Kelvara4Err");
  const std::string oldData = "old data\r\n";
  const std::string oldReport = "old report\r\n";
  std::mt19937 random(static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(getpid()));
  const fs::path base = fs::temp_directory_path() / ("signal-soak-" + std::to_string(getpid()));
  fs::create_directories(base);
  int minDelay = 0;
  int topDelay = maxDelay;
  if (maxDelay == 0) {
    std::vector<long> durations;
    for (int run = 0; run < 30; ++run) {
      const fs::path dir = base / "measure";
      fs::create_directories(dir);
      spill(dir / "Kelvara4.dat", parameters);
      struct timespec start, end;
      clock_gettime(CLOCK_MONOTONIC, &start);
      waitpid(soak::startInFolder(dir, {program}), nullptr, 0);
      clock_gettime(CLOCK_MONOTONIC, &end);
      durations.push_back((end.tv_sec - start.tv_sec) * 1000000L +
                          (end.tv_nsec - start.tv_nsec) / 1000);
      fs::remove_all(dir);
    }
    std::sort(durations.begin(), durations.end());
    const long median = durations[durations.size() / 2];
    minDelay = static_cast<int>(median / 2);
    topDelay = static_cast<int>(median * 11 / 10);
    std::printf("a run takes %ld microseconds (median of 30); signals from %d to %d\n", median,
                minDelay, topDelay);
  }
  std::uniform_int_distribution<int> delay(minDelay, topDelay);
  std::map<std::string, int> outcomes;
  int mixed = 0;
  int lost = 0;
  int leftTemporaries = 0;
  int endedBySignal = 0;
  for (int run = 0; run < runs; ++run) {
    const int signalNumber = run % 2 == 0 ? SIGINT : SIGTERM;
    const fs::path dir = base / std::to_string(run);
    fs::create_directories(dir);
    spill(dir / "Kelvara4.dat", parameters);
    spill(dir / "ring8.dat", oldData);
    spill(dir / "Kelvara4Err", oldReport);
    const pid_t pid = soak::startInFolder(dir, {program});
    const struct timespec pause = {0, 1000L * delay(random)};
    nanosleep(&pause, nullptr);
    kill(pid, signalNumber);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++endedBySignal;
    const std::string data = slurp(dir / "ring8.dat");
    const std::string report = slurp(dir / "Kelvara4Err");
    const std::string dataIs = soak::stateOf(data, oldData, newData);
    const std::string reportIs = soak::stateOf(report, oldReport, newReport);
    const std::string outcome = std::string(signalNumber == SIGINT ? "SIGINT " : "SIGTERM ") +
                                "data " + dataIs + ", report " + reportIs;
    ++outcomes[outcome];
    if (dataIs != reportIs || (dataIs != "old" && dataIs != "new")) ++mixed;
    if (dataIs != "old" && dataIs != "new") ++lost;
    if (reportIs != "old" && reportIs != "new") ++lost;
    leftTemporaries += soak::temporaryFilesIn(dir);
    fs::remove_all(dir);
  }
  fs::remove_all(base);
  for (const auto& [outcome, count] : outcomes) std::printf("%6d  %s\n", count, outcome.c_str());
  std::printf(
      "runs %d (%d ended by the signal), mixed pairs %d, outputs lost or torn %d, "
      "temporary files left %d\n",
      runs, endedBySignal, mixed, lost, leftTemporaries);
  return mixed == 0 && lost == 0 ? 0 : 1;
}
