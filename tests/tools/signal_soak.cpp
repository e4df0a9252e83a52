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
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void spill(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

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
      const pid_t pid = fork();
      if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      waitpid(pid, nullptr, 0);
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
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (chdir(dir.c_str()) != 0) _exit(127);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const struct timespec pause = {0, 1000L * delay(random)};
    nanosleep(&pause, nullptr);
    kill(pid, signalNumber);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++endedBySignal;
    const std::string data = slurp(dir / "ring8.dat");
    const std::string report = slurp(dir / "Kelvara4Err");
    const char* dataIs = data == oldData       ? "old"
                         : data == newData     ? "new"
                         : data == "<missing>" ? "missing"
                                               : "torn";
    const char* reportIs = report == oldReport     ? "old"
                           : report == newReport   ? "new"
                           : report == "<missing>" ? "missing"
                                                   : "torn";
    const std::string outcome = std::string(signalNumber == SIGINT ? "SIGINT " : "SIGTERM ") +
                                "data " + dataIs + ", report " + reportIs;
    ++outcomes[outcome];
    const bool consistent =
        (data == oldData && report == oldReport) || (data == newData && report == newReport);
    if (!consistent) ++mixed;
    if (data != oldData && data != newData) ++lost;
    if (report != oldReport && report != newReport) ++lost;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().find(".kelvara4-") != std::string::npos)
        ++leftTemporaries;
    }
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
