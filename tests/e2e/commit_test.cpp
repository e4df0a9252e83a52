// Whole runs around the moment the outputs take their names: signals at any moment and during
// the commit, a commit that fails with and without name exchange, a commit racing another
// run's, descriptor names, planted links, a console that fails, and links made while the run
// waits at its question. Each test compares the exit status, the messages and the files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/run_harness.h"

namespace fs = std::filesystem;

namespace {

using faults::kCases;
using faults::expectedFile;
using faults::temporaryFiles;

const std::string kOldData = "an earlier initial-data file\r\n";
const std::string kOldReport = "an earlier report\r\n";

// How a started program's standard streams and environment are set.
struct Launch {
  std::string program = KELVARA4_BINARY;
  std::vector<std::string> args;
  std::vector<std::string> environment;  // "NAME=VALUE" added to the program's
  int in = -1;                           // descriptors given to the program; -1: /dev/null,
  int out = -1;                          // closeOut: none at all
  int err = -1;
  bool closeOut = false;
  uid_t user = 0;  // run as this user when not 0 (the tests run as root)
};

// A started program; its standard output and error go to files unless given.
class Started {
 public:
  Started(const fs::path& dir, const Launch& launch) {
    const auto outPath = io_.path() / "stdout";
    const auto errPath = io_.path() / "stderr";
    pid_ = fork();
    if (pid_ != 0) return;
    const int in = launch.in >= 0 ? launch.in : open("/dev/null", O_RDONLY);
    const int out = launch.out >= 0 ? launch.out : open(outPath.c_str(), O_WRONLY | O_CREAT, 0644);
    const int err = launch.err >= 0 ? launch.err : open(errPath.c_str(), O_WRONLY | O_CREAT, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (launch.closeOut) close(1);
    for (int fd = 3; fd < 64; ++fd) close(fd);
    if (launch.user != 0 &&
        (setgroups(0, nullptr) != 0 || setgid(launch.user) != 0 || setuid(launch.user) != 0)) {
      _exit(127);
    }
    for (const std::string& setting : launch.environment) putenv(strdup(setting.c_str()));
    std::vector<char*> argv{const_cast<char*>(launch.program.c_str())};
    for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(launch.program.c_str(), argv.data());
    _exit(127);
  }
  ~Started() {
    if (!finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // Waits until the program has stopped itself (SIGSTOP); false when it ended instead.
  bool waitUntilStopped() {
    int status = 0;
    if (waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status)) {
      finished_ = true;
      return false;
    }
    return true;
  }
  RunResult finish() {
    int status = 0;
    waitpid(pid_, &status, 0);
    finished_ = true;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return RunResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(io_.path() / "stdout"),
                     readFile(io_.path() / "stderr")};
  }
  int signal() const { return signal_; }

 private:
  TempDir io_;
  pid_t pid_ = -1;
  bool finished_ = false;
  int signal_ = 0;
};

RunResult run(const fs::path& dir, const Launch& launch) { return Started(dir, launch).finish(); }

Launch launchOf(const std::string& program, const std::vector<std::string>& args) {
  Launch launch;
  launch.program = program;
  launch.args = args;
  return launch;
}

// A run directory of case periN4 (initial-data file n4.dat) with earlier outputs.
struct PairDir {
  TempDir dir;
  explicit PairDir(const std::string& parameters = readFile(kCases / "periN4" / "Kelvara4.dat"),
                   bool earlierData = true) {
    writeFile(path() / "Kelvara4.dat", parameters);
    if (earlierData) writeFile(path() / "n4.dat", kOldData);
    writeFile(path() / "Kelvara4Err", kOldReport);
  }
  const fs::path& path() const { return dir.path(); }
  std::string data() const {
    return fs::exists(path() / "n4.dat") ? readFile(path() / "n4.dat") : "<none>";
  }
  std::string report() const { return readFile(path() / "Kelvara4Err"); }
};

// The median length of a run of periN4, for signals sent at moments within it.
std::chrono::microseconds typicalRunLength() {
  std::vector<std::chrono::microseconds> lengths;
  for (int k = 0; k < 9; ++k) {
    PairDir pair;
    const auto start = std::chrono::steady_clock::now();
    run(pair.path(), Launch{});
    lengths.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start));
  }
  std::sort(lengths.begin(), lengths.end());
  return lengths[lengths.size() / 2];
}

}  // namespace

// Signals sent at random moments of runs (most near the end, where the outputs take their
// names), one or two in a row: every run leaves either both earlier files or both new ones,
// never a new initial-data file beside an earlier report, never a lost file, and no temporary
// file. The moments are drawn, never timed: they follow the end of the runs, coming earlier
// after a run that finished before its signal and later after one the signal ended, so that a
// loaded machine still sends them into the runs. A bounded number of rounds, more when no run
// has yet been ended by its signal.
TEST(Commit, SignalsAtRandomMomentsNeverLeaveAMixedPair) {
  const std::string newData = expectedFile("periN4", "n4.dat");
  const std::string newReport = expectedFile("periN4", "Kelvara4Err");
  const double typical = static_cast<double>(typicalRunLength().count());
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> share(0.5, 1.1);
  struct Case {
    const char* what;
    std::vector<int> signals;
  };
  const Case cases[] = {
      {"SIGINT", {SIGINT}},
      {"SIGTERM", {SIGTERM}},
      {"SIGINT and SIGTERM in a row", {SIGINT, SIGTERM}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int caught = 0;
    double reach = typical;  // microseconds; signals go at a share of it after the start
    for (int round = 0; round < 600 && (round < 120 || caught == 0); ++round) {
      PairDir pair;
      Started started(pair.path(), Launch{});
      usleep(static_cast<useconds_t>(share(random) * reach));
      for (const int number : c.signals) kill(started.pid(), number);
      const RunResult result = started.finish();
      const std::string data = pair.data();
      const std::string report = pair.report();
      const bool old = data == kOldData && report == kOldReport;
      const bool whole = data == newData && report == newReport;
      ASSERT_TRUE(old || whole) << "round " << round << ": initial-data file "
                                << (data == kOldData  ? "earlier"
                                    : data == newData ? "new"
                                                      : data)
                                << ", report " << (report == kOldReport ? "earlier" : "new");
      ASSERT_TRUE(temporaryFiles(pair.path()).empty()) << "round " << round;
      if (started.signal() != 0) {
        ++caught;
        reach = std::min(reach * 1.05, 4 * typical);
      } else {
        reach *= 0.8;
      }
    }
    // A run that finished before its signal counts for nothing; as the moments come earlier
    // after each of those, some run is always ended by its signal.
    EXPECT_GT(caught, 0);
  }
}

// A signal (or two) that arrives while the outputs take their names waits until both are in
// place, then ends the run: both files new, no temporary file. The run is held just before the
// report takes its name, with the initial-data file already in place.
TEST(Commit, SignalsDuringTheCommitEndTheRunAfterIt) {
  const std::vector<std::vector<int>> cases = {
      {SIGINT}, {SIGTERM}, {SIGHUP}, {SIGINT, SIGTERM}, {SIGTERM, SIGTERM, SIGUSR1}};
  for (const std::vector<int>& signals : cases) {
    SCOPED_TRACE(strsignal(signals[0]));
    PairDir pair;
    Launch launch;
    launch.program = KELVARA4_FAULTS_BINARY;
    launch.environment = {"KELVARA4_FAULT_STOP=Kelvara4Err"};
    Started started(pair.path(), launch);
    ASSERT_TRUE(started.waitUntilStopped());
    EXPECT_EQ(expectedFile("periN4", "n4.dat"), pair.data());
    for (const int number : signals) kill(started.pid(), number);
    kill(started.pid(), SIGCONT);
    const RunResult result = started.finish();
    EXPECT_NE(std::find(signals.begin(), signals.end(), started.signal()), signals.end());
    EXPECT_EQ("", result.err);
    EXPECT_EQ(expectedFile("periN4", "n4.dat"), pair.data());
    EXPECT_EQ(expectedFile("periN4", "Kelvara4Err"), pair.report());
    EXPECT_TRUE(temporaryFiles(pair.path()).empty());
  }
}

// When the report cannot take its name, the initial-data file this run put in place goes back,
// on every way of putting files in place: exchanging names, or (where the file system cannot
// exchange them) a backup link, or (without hard links either) the old file moved aside. A
// new file where there was none goes again. Where even putting back fails, the message says
// where the earlier file is kept.
TEST(Commit, FailedCommitPutsBackWhatItPlaced) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    bool earlierData;
    const char* keptIn;  // a file that the message says holds the earlier initial-data file
  };
  const std::string reportFails = "KELVARA4_FAULT_TARGET=Kelvara4Err:13";
  const Case cases[] = {
      {"names exchanged", {reportFails}, true, nullptr},
      {"no exchange (EINVAL)", {reportFails, "KELVARA4_FAULT_NO_EXCHANGE=22"}, true, nullptr},
      {"no exchange (ENOSYS)", {reportFails, "KELVARA4_FAULT_NO_EXCHANGE=38"}, true, nullptr},
      {"no exchange, no hard links",
       {"KELVARA4_FAULT_TARGET=Kelvara4Err:13:0:1", "KELVARA4_FAULT_NO_EXCHANGE=22",
        "KELVARA4_FAULT_NO_LINKS=1"},
       true,
       nullptr},
      {"new initial-data file", {reportFails}, false, nullptr},
      {"new initial-data file, no exchange",
       {reportFails, "KELVARA4_FAULT_NO_EXCHANGE=22"},
       false,
       nullptr},
      {"no exchange, putting back fails",
       {"KELVARA4_FAULT_TARGET=Kelvara4Err:13,n4.dat:5:1", "KELVARA4_FAULT_NO_EXCHANGE=22"},
       true,
       ".n4.dat.kelvara4-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PairDir pair(readFile(kCases / "periN4" / "Kelvara4.dat"), c.earlierData);
    faults::makeOld(pair.path() / "Kelvara4Err");
    if (c.earlierData) faults::makeOld(pair.path() / "n4.dat");
    const auto before = faults::snapshot(pair.path());
    Launch launch;
    launch.program = KELVARA4_FAULTS_BINARY;
    launch.environment = c.environment;
    const RunResult result = run(pair.path(), launch);
    EXPECT_EQ(1, result.status);
    if (c.keptIn == nullptr) {
      EXPECT_EQ("kelvara4: cannot replace file 'Kelvara4Err': Permission denied\n", result.err);
      EXPECT_EQ(before, faults::snapshot(pair.path()));
      EXPECT_TRUE(temporaryFiles(pair.path()).empty());
      continue;
    }
    std::smatch kept;
    ASSERT_TRUE(std::regex_match(
        result.err, kept,
        std::regex("kelvara4: cannot replace file 'Kelvara4Err': Permission denied; the earlier "
                   "'n4.dat' could not be put back and is kept as '(\\.n4\\.dat\\.kelvara4-"
                   "[A-Za-z0-9]{6})'\n")))
        << result.err;
    EXPECT_EQ(kOldData, readFile(pair.path() / kept[1].str()));
    EXPECT_EQ(kOldReport, pair.report());
  }
  // Without exchange, a commit that succeeds leaves both new files and nothing else.
  PairDir pair;
  Launch launch;
  launch.program = KELVARA4_FAULTS_BINARY;
  launch.environment = {"KELVARA4_FAULT_NO_EXCHANGE=22"};
  EXPECT_EQ(0, run(pair.path(), launch).status);
  EXPECT_EQ(expectedFile("periN4", "n4.dat"), pair.data());
  EXPECT_EQ(expectedFile("periN4", "Kelvara4Err"), pair.report());
  EXPECT_TRUE(temporaryFiles(pair.path()).empty());
}

// Run A puts its initial-data file in place and is held; run B then writes both files and
// succeeds; A's report fails, and A takes back only what is still its own: B's files stay.
TEST(Commit, RollbackLeavesAnotherRunsSuccessAlone) {
  const std::string parametersB = faults::withField("periN4", 13, "2000");
  TempDir reference;
  writeFile(reference.path() / "Kelvara4.dat", parametersB);
  ASSERT_EQ(0, run(reference.path(), Launch{}).status);
  const std::string dataB = readFile(reference.path() / "n4.dat");
  const std::string reportB = readFile(reference.path() / "Kelvara4Err");
  ASSERT_NE(dataB, expectedFile("periN4", "n4.dat"));
  for (const bool earlierData : {false, true}) {
    SCOPED_TRACE(earlierData ? "earlier initial-data file" : "no earlier initial-data file");
    PairDir pair(readFile(kCases / "periN4" / "Kelvara4.dat"), earlierData);
    Launch a;
    a.program = KELVARA4_FAULTS_BINARY;
    a.environment = {"KELVARA4_FAULT_STOP=Kelvara4Err", "KELVARA4_FAULT_TARGET=Kelvara4Err:13"};
    Started runA(pair.path(), a);
    ASSERT_TRUE(runA.waitUntilStopped());
    writeFile(pair.path() / "Kelvara4.dat", parametersB);
    EXPECT_EQ(0, run(pair.path(), Launch{}).status);
    kill(runA.pid(), SIGCONT);
    const RunResult resultA = runA.finish();
    EXPECT_EQ(1, resultA.status);
    EXPECT_EQ("kelvara4: cannot replace file 'Kelvara4Err': Permission denied\n", resultA.err);
    EXPECT_EQ(dataB, pair.data());
    EXPECT_EQ(reportB, pair.report());
    EXPECT_TRUE(temporaryFiles(pair.path()).empty());
  }
}

// A descriptor name is written through the descriptor as it stands: a file opened for
// appending keeps what it held, and stays the same file. So for kelvara4's initial-data file,
// kelvara4-check's CSV file and kelvara4-params's output.
TEST(Commit, DescriptorNamesWriteThroughTheDescriptor) {
  const std::string earlier = "earlier lines\nof the log\n";
  TempDir reference;
  writeFile(reference.path() / "Kelvara4.dat", faults::withNameField("periN4", ""));
  ASSERT_EQ(0, run(reference.path(), launchOf(KELVARA4_BINARY, {"plain.dat"})).status);
  const std::string data = readFile(reference.path() / "plain.dat");
  ASSERT_EQ(0, run(reference.path(), launchOf(KELVARA4_CHECK_BINARY,
                                              {"--no-params", "--csv", "plain.csv", "plain.dat"}))
                   .status);
  const std::string csv = readFile(reference.path() / "plain.csv");
  ASSERT_EQ(0, run(reference.path(),
                   launchOf(KELVARA4_PARAMS_BINARY, {"orbiterCount=5", "-o", "plain.par"}))
                   .status);
  const std::string params = readFile(reference.path() / "plain.par");
  struct Case {
    std::string program;
    std::vector<std::string> args;  // "NAME" stands for the descriptor name
    std::string name;
    int descriptor;
    std::string written;
  };
  std::vector<Case> cases;
  for (const auto& [name, descriptor] :
       std::vector<std::pair<std::string, int>>{{"/dev/stdout", 1},
                                                {"/dev/fd/1", 1},
                                                {"/proc/self/fd/1", 1},
                                                {"/dev/stderr", 2},
                                                {"/dev/fd/2", 2},
                                                {"/proc/self/fd/2", 2}}) {
    cases.push_back({KELVARA4_BINARY, {"NAME"}, name, descriptor, data});
  }
  cases.push_back({KELVARA4_CHECK_BINARY,
                   {"--no-params", "--csv", "NAME", "plain.dat"},
                   "/dev/stderr",
                   2,
                   csv});
  cases.push_back(
      {KELVARA4_CHECK_BINARY, {"--no-params", "--csv", "NAME", "plain.dat"}, "/dev/fd/1", 1, csv});
  cases.push_back(
      {KELVARA4_PARAMS_BINARY, {"orbiterCount=5", "-o", "NAME"}, "/dev/stdout", 1, params});
  cases.push_back(
      {KELVARA4_PARAMS_BINARY, {"orbiterCount=5", "-o", "NAME"}, "/proc/self/fd/2", 2, params});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.name);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", faults::withNameField("periN4", ""));
    writeFile(dir.path() / "plain.dat", data);
    writeFile(dir.path() / "log.txt", earlier);
    struct stat before {};
    ASSERT_EQ(0, stat((dir.path() / "log.txt").c_str(), &before));
    const int log = open((dir.path() / "log.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(log, 0);
    Launch launch = launchOf(c.program, c.args);
    for (std::string& arg : launch.args) {
      if (arg == "NAME") arg = c.name;
    }
    (c.descriptor == 1 ? launch.out : launch.err) = log;
    const RunResult result = run(dir.path(), launch);
    close(log);
    EXPECT_EQ(0, result.status) << result.err;
    const std::string logText = readFile(dir.path() / "log.txt");
    EXPECT_TRUE(logText.starts_with(earlier)) << logText.substr(0, 80);
    EXPECT_NE(std::string::npos, logText.find(c.written, earlier.size()));
    struct stat after {};
    ASSERT_EQ(0, stat((dir.path() / "log.txt").c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino) << "the log was replaced";
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
  }
}

// A symbolic link in a sticky directory that everyone may write is followed only when it
// belongs to the user or to the directory's owner: one planted by another user is refused
// with a message naming it, and the file it leads to (here in a folder only root may enter)
// stays as it was.
TEST(Commit, LinksPlantedInAStickyDirectoryAreNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the links their owners";
  if (const std::string why = whyPermissionsWouldNotBind(); !why.empty()) GTEST_SKIP() << why;
  // A copy of the program that the unprivileged user can reach wherever the build lies.
  TempDir programs;
  const fs::path program = programs.path() / "kelvara4";
  fs::copy_file(KELVARA4_BINARY, program);
  ASSERT_EQ(0, chmod(program.c_str(), 0755));
  const std::string refused =
      "kelvara4: cannot open file 'n4.dat': the symbolic link 'n4.dat' lies in '.', a sticky "
      "directory that everyone may write, and belongs neither to the user nor to the "
      "directory's owner: it is not followed\n";
  struct Case {
    const char* what;
    uid_t linkOwner;
    uid_t runAs;  // 0: root
    bool followed;
  };
  const Case cases[] = {
      {"root's run, link of another user", 65534, 0, false},
      {"root's run, its own link", 0, 0, true},
      {"a user's run, link of a third user", 65533, 65534, false},
      {"a user's run, link of the directory's owner", 0, 65534, true},
      {"a user's run, its own link", 65534, 65534, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(0, chmod(dir.path().c_str(), 01777));
    writeFile(dir.path() / "Kelvara4.dat", readFile(kCases / "periN4" / "Kelvara4.dat"));
    fs::create_directory(dir.path() / "kept");
    writeFile(dir.path() / "kept" / "n4.dat", kOldData);
    ASSERT_EQ(0, chown((dir.path() / "kept").c_str(), c.runAs, c.runAs));
    ASSERT_EQ(0, chmod((dir.path() / "kept").c_str(), 0700));
    ASSERT_EQ(0, chown((dir.path() / "kept" / "n4.dat").c_str(), c.runAs, c.runAs));
    fs::create_symlink("kept/n4.dat", dir.path() / "n4.dat");
    ASSERT_EQ(0, lchown((dir.path() / "n4.dat").c_str(), c.linkOwner, c.linkOwner));
    Launch launch;
    launch.program = program.string();
    launch.user = c.runAs;
    const RunResult result = run(dir.path(), launch);
    if (c.followed) {
      EXPECT_EQ(0, result.status) << result.err;
      EXPECT_EQ(expectedFile("periN4", "n4.dat"), readFile(dir.path() / "kept" / "n4.dat"));
    } else {
      EXPECT_EQ(1, result.status);
      EXPECT_EQ(refused, result.err);
      EXPECT_EQ(kOldData, readFile(dir.path() / "kept" / "n4.dat"));
      EXPECT_FALSE(fs::exists(dir.path() / "Kelvara4Err"));
    }
    EXPECT_TRUE(fs::is_symlink(dir.path() / "n4.dat"));
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
  }
}

// The console comes first: a standard output that fails at the question, or when the
// read-error record is shown, stops the run before any output takes its name, and on the
// read-error path the cause of the read error still reaches standard error.
TEST(Commit, FailingConsoleStopsTheRunBeforeAnyFileChanges) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
  const std::string readError = expectedFile("readErrorRecord4", ".stderr");
  struct Case {
    const char* what;
    std::string parameters;
    bool closed;  // standard output closed; else /dev/full
    std::string err;
  };
  const Case cases[] = {
      {"question, full device", faults::withNameField("periN4", ""), false,
       "kelvara4: cannot write standard output: No space left on device\n"},
      {"question, closed", faults::withNameField("periN4", ""), true,
       "kelvara4: cannot write standard output: Bad file descriptor\n"},
      {"read error, full device", readFile(kCases / "readErrorRecord4" / "Kelvara4.dat"), false,
       readError + "kelvara4: cannot write standard output: No space left on device\n"},
      {"read error, closed", readFile(kCases / "readErrorRecord4" / "Kelvara4.dat"), true,
       readError + "kelvara4: cannot write standard output: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PairDir pair(c.parameters);
    writeFile(pair.path() / "answer.dat", kOldData);
    faults::makeOld(pair.path() / "answer.dat");
    faults::makeOld(pair.path() / "Kelvara4Err");
    faults::makeOld(pair.path() / "n4.dat");
    const auto before = faults::snapshot(pair.path());
    TempDir io;
    writeFile(io.path() / "answer", "answer.dat\n");
    Launch launch;
    launch.in = open((io.path() / "answer").c_str(), O_RDONLY);
    launch.out = open("/dev/full", O_WRONLY);
    launch.closeOut = c.closed;
    const RunResult result = run(pair.path(), launch);
    close(launch.in);
    close(launch.out);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(before, faults::snapshot(pair.path()));
  }
}

// The report never replaces the run's inputs, nor the initial-data file, however it is linked
// when it is opened: links made while the run waits at the question for the initial-data
// file's name (after the checks at the start) are refused when the report is opened.
TEST(Commit, LinksMadeWhileTheRunWaitsAreRefused) {
  struct Case {
    const char* what;
    const char* target;
    bool hard;
    std::string err;
  };
  const Case cases[] = {
      {"symbolic link to the parameter file", "Kelvara4.dat", false,
       "kelvara4: cannot open file 'Kelvara4Err': it is 'Kelvara4.dat', which the run reads: no "
       "output may overwrite it\n"},
      {"hard link to the parameter file", "Kelvara4.dat", true,
       "kelvara4: cannot open file 'Kelvara4Err': it is 'Kelvara4.dat', which the run reads: no "
       "output may overwrite it\n"},
      {"symbolic link to the override file", "file_okf.dat", false,
       "kelvara4: cannot open file 'Kelvara4Err': it is 'file_okf.dat', which the run reads: no "
       "output may overwrite it\n"},
      {"symbolic link to the initial-data file", "answer.dat", false,
       "kelvara4: run refused: the answer at the console names 'answer.dat', which is the report "
       "file Kelvara4Err: the initial-data file must not overwrite it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", faults::withNameField("periN4", ""));
    writeFile(dir.path() / "file_okf.dat", "0.25\n");
    int answer[2];
    ASSERT_EQ(0, pipe(answer));
    TempDir io;
    Launch launch;
    launch.in = answer[0];
    launch.out = open((io.path() / "stdout").c_str(), O_WRONLY | O_CREAT, 0644);
    Started started(dir.path(), launch);
    close(answer[0]);
    close(launch.out);
    // The run asks once it is about to write its files; wait for the question (at most a
    // minute, for a loaded machine).
    bool asked = false;
    for (int tries = 0; tries < 6000 && !asked; ++tries) {
      asked = readFile(io.path() / "stdout").find("UNIT 5? ") != std::string::npos;
      if (!asked) usleep(10000);
    }
    ASSERT_TRUE(asked);
    fs::remove(dir.path() / "Kelvara4Err");
    if (c.hard) {
      fs::create_hard_link(dir.path() / c.target, dir.path() / "Kelvara4Err");
    } else {
      fs::create_symlink(c.target, dir.path() / "Kelvara4Err");
    }
    const auto before = faults::snapshot(dir.path());
    ASSERT_EQ(11, write(answer[1], "answer.dat\n", 11));
    close(answer[1]);
    const RunResult result = started.finish();
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(before, faults::snapshot(dir.path()));
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
  }
}

// A file name with a slash at its end names a directory: a file under the name is "Not a
// directory", nothing is written.
TEST(Commit, NameEndingInASlashIsNotADirectory) {
  PairDir pair(faults::withNameField("periN4", "n4.dat/"));
  const auto before = faults::snapshot(pair.path());
  const RunResult result = run(pair.path(), Launch{});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("kelvara4: cannot open file 'n4.dat/': Not a directory\n", result.err);
  EXPECT_EQ(before, faults::snapshot(pair.path()));
}
