// Whole runs of the built program around the files it writes: the name checked is the name
// opened, outputs appear whole or not at all, inputs are only read. Each test compares the
// exit status, the messages and every file of the run directory before and after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/run_harness.h"

namespace fs = std::filesystem;

namespace {

using faults::kCases;
using faults::expectedFile;
using faults::temporaryFiles;

const char* const kEarlier = "an earlier run's record\r\n";

}  // namespace

// With a blank record 12 the name comes from the command line or the console, once, and is
// checked and opened as it stands: an argument with blanks names another file than the one
// without them, and a name that lands on the run's own files is refused with its source.
TEST(WholeFiles, BlankRecordNamesAreCheckedAsTheyAreOpened) {
  const std::string refusedParameters =
      "kelvara4: run refused: command-line argument 2 names 'Kelvara4.dat', which is the "
      "parameter file Kelvara4.dat: the initial-data file must not overwrite it\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string stdinText;
    const char* written;  // the initial-data file written, or null when the run is refused
    std::string err;
  };
  const Case cases[] = {
      {"argument with a leading blank", {" Kelvara4.dat"}, "", " Kelvara4.dat", ""},
      {"argument with a trailing blank", {"file_okf.dat "}, "", "file_okf.dat ", ""},
      {"argument beside the report's name", {" Kelvara4Err"}, "", " Kelvara4Err", ""},
      {"blank argument passed over", {" ", "Kelvara4.dat"}, "", nullptr, refusedParameters},
      {"empty argument passed over", {"", "out.dat"}, "", "out.dat", ""},
      {"blank argument, then the console",
       {" "},
       "Kelvara4.dat\n",
       nullptr,
       "kelvara4: run refused: the answer at the console names 'Kelvara4.dat', which is the "
       "parameter file Kelvara4.dat: the initial-data file must not overwrite it\n"},
      {"argument spelled another way",
       {"./sub/../Kelvara4Err"},
       "",
       nullptr,
       "kelvara4: run refused: command-line argument 1 names './sub/../Kelvara4Err', which is "
       "the report file Kelvara4Err: the initial-data file must not overwrite it\n"},
  };
  // What a run of the same parameters writes when it is given the name plainly.
  TempDir reference;
  writeFile(reference.path() / "Kelvara4.dat", faults::withNameField("periN4", ""));
  writeFile(reference.path() / "file_okf.dat", "0.25\n");
  ASSERT_EQ(0, runProgram(reference.path(), {"plain.dat"}).status);
  const std::string data = readFile(reference.path() / "plain.dat");
  const std::string report = readFile(reference.path() / "Kelvara4Err");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir.path() / "sub");
    writeFile(dir.path() / "Kelvara4.dat", faults::withNameField("periN4", ""));
    writeFile(dir.path() / "file_okf.dat", "0.25\n");
    writeFile(dir.path() / "Kelvara4Err", kEarlier);
    auto expected = faults::snapshot(dir.path());
    const RunResult result = runProgramWith(dir.path(), RunOptions{c.args, c.stdinText});
    EXPECT_EQ(c.err, result.err);
    EXPECT_TRUE(temporaryFiles(dir.path()).empty());
    auto after = faults::snapshot(dir.path());
    if (c.written == nullptr) {
      EXPECT_EQ(1, result.status);
      EXPECT_EQ(expected, after);
      continue;
    }
    EXPECT_EQ(0, result.status);
    // Every file as before but the two the run writes, which are those of the plain run.
    ASSERT_EQ(1u, after.count(c.written));
    EXPECT_EQ(data, after.at(c.written).content);
    EXPECT_EQ(report, after.at("Kelvara4Err").content);
    expected[c.written] = after.at(c.written);
    expected["Kelvara4Err"] = after.at("Kelvara4Err");
    EXPECT_EQ(expected, after);
  }
}

// A name longer than the limit is refused, never cut to a name that may be another file.
TEST(WholeFiles, NameLongerThanTheLimitIsRefused) {
  std::string folder = "results/";
  folder.append(243, 'r');
  const std::string kept = folder + "/out.dat";  // 259 characters
  const std::string longer = kept + ".new";      // 263 characters
  ASSERT_EQ(259u, kept.size());
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string stdinText;
    const char* source;
  };
  const Case cases[] = {
      {"argument", {longer}, "", "command-line argument 1"},
      {"console answer", {}, longer + "\n", "the answer at the console"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir.path() / folder);
    writeFile(dir.path() / "Kelvara4.dat", faults::withNameField("periN4", ""));
    writeFile(dir.path() / kept, kEarlier);
    const RunResult result = runProgramWith(dir.path(), RunOptions{c.args, c.stdinText});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(std::string("kelvara4: run refused: ") + c.source +
                  " is 263 characters long: a file name may have at most 259\n",
              result.err);
    EXPECT_EQ(kEarlier, readFile(dir.path() / kept));
    EXPECT_FALSE(fs::exists(dir.path() / longer));
  }
}

// Dangling links are followed to the file they would create: a report name that leads to the
// initial-data file, or the other way round, is refused before anything is written.
TEST(WholeFiles, DanglingLinksBetweenTheOutputsAreRefused) {
  struct Case {
    const char* what;
    const char* link;
    const char* target;
    std::string nameField;
    std::string err;
  };
  const Case cases[] = {
      {"report leads to the initial-data file", "Kelvara4Err", "ring8.dat", "ring8.dat",
       "kelvara4: run refused: parameter file record 12, initialDataFileName, names "
       "'ring8.dat', which is the report file Kelvara4Err: the initial-data file must not "
       "overwrite it\n"},
      {"initial-data file leads to the report", "out.dat", "Kelvara4Err", "out.dat",
       "kelvara4: run refused: parameter file record 12, initialDataFileName, names 'out.dat', "
       "which is the report file Kelvara4Err: the initial-data file must not overwrite it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", faults::withNameField("periN4", c.nameField));
    fs::create_symlink(c.target, dir.path() / c.link);
    const auto before = faults::snapshot(dir.path());
    const RunResult result = runProgram(dir.path());
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(before, faults::snapshot(dir.path()));
    EXPECT_FALSE(fs::exists(dir.path() / c.target));
  }
}

// A name that is a symbolic link writes the file it leads to; the link stays.
TEST(WholeFiles, SymbolicLinkOutputWritesTheFileItLeadsTo) {
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", faults::withNameField("periN4", "current.dat"));
  fs::create_directory(dir.path() / "runs");
  writeFile(dir.path() / "runs" / "n4.dat", kEarlier);
  fs::create_symlink("runs/n4.dat", dir.path() / "current.dat");
  const RunResult result = runProgram(dir.path());
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "current.dat"));
  EXPECT_EQ(expectedFile("periN4", "n4.dat"), readFile(dir.path() / "runs" / "n4.dat"));
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

// A write that fails part of the way (here past a file-size limit, which the run meets as a
// failed write, not as a signal that kills it) leaves every earlier file byte for byte as it
// was, and no temporary file. (A report that cannot be written after a complete initial-data
// file: FileFaults.ReportFileNameTakenByADirectoryStopsTheRun.)
TEST(WholeFiles, RunStoppedMidWriteLeavesEarlierFilesWhole) {
  struct Case {
    rlim_t limit;
    const char* failedFile;
  };
  // The first records reach the file, the later ones do not; the initial-data file is
  // about 386 KB, the report about 91 KB.
  const Case cases[] = {{20000, "n1000.dat"}, {100000, "n1000.dat"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", readFile(kCases / "periN1000" / "Kelvara4.dat"));
    writeFile(dir.path() / "n1000.dat", kEarlier);
    writeFile(dir.path() / "Kelvara4Err", kEarlier);
    const auto before = faults::snapshot(dir.path());
    RunOptions options;
    options.fileSizeLimit = c.limit;
    const RunResult result = runProgramWith(dir.path(), options);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(expectedFile("periN1000", ".stderr") + "kelvara4: cannot write file '" +
                  c.failedFile + "': File too large\n",
              result.err);
    EXPECT_EQ(before, faults::snapshot(dir.path()));
  }
}

// Two runs writing one initial-data file at once: the file is always that of one complete run.
TEST(WholeFiles, RacingRunsLeaveTheFileOfOneCompleteRun) {
  TempDir shared;
  const std::string target = (shared.path() / "out.dat").string();
  const char* caseNames[] = {"periN1000", "keplerN1000"};
  const std::string results[] = {expectedFile("periN1000", "n1000.dat"),
                                 expectedFile("keplerN1000", "k1000.dat")};
  TempDir dirs[2];
  for (int k = 0; k < 2; ++k) {
    writeFile(dirs[k].path() / "Kelvara4.dat", faults::withNameField(caseNames[k], ""));
  }
  // Runs written in place spliced about one pair in 25; a hundred pairs catch that nearly
  // always.
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    RunOptions options;
    options.args = {target};
    Process first(dirs[0].path(), options);
    Process second(dirs[1].path(), options);
    const RunResult firstResult = first.finish();
    const RunResult secondResult = second.finish();
    EXPECT_EQ(0, firstResult.status);
    EXPECT_EQ(0, secondResult.status);
    EXPECT_EQ(expectedFile("periN1000", ".stderr"), firstResult.err);
    EXPECT_EQ(expectedFile("keplerN1000", ".stderr"), secondResult.err);
    const std::string written = readFile(target);
    EXPECT_TRUE(written == results[0] || written == results[1]);
  }
  EXPECT_TRUE(temporaryFiles(shared.path()).empty());
}

// The inputs are opened for reading only: a watcher sees no write to them, and a parameter
// file the user may write but not read is refused with the system's reason.
TEST(WholeFiles, InputsAreOnlyRead) {
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", readFile(kCases / "periN4" / "Kelvara4.dat"));
  writeFile(dir.path() / "file_okf.dat", "0.25\n");
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const char* name : {"Kelvara4.dat", "file_okf.dat"}) {
    ASSERT_GE(inotify_add_watch(watch, (dir.path() / name).c_str(),
                                IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CLOSE_NOWRITE),
              0);
  }
  EXPECT_EQ(0, runProgram(dir.path()).status);
  alignas(struct inotify_event) char events[4096];
  const ssize_t length = read(watch, events, sizeof events);
  close(watch);
  ASSERT_GT(length, 0);  // both files were opened and closed
  for (ssize_t at = 0; at < length;) {
    const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
    EXPECT_EQ(static_cast<uint32_t>(IN_CLOSE_NOWRITE), event->mask);
    at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
  }

  if (const std::string why = whyPermissionsWouldNotBind(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(0, chmod((dir.path() / "Kelvara4.dat").c_str(), 0222));
  RunOptions unprivileged;
  unprivileged.unprivileged = true;
  const RunResult refused = runProgramWith(dir.path(), unprivileged);
  if (geteuid() != 0 && access((dir.path() / "Kelvara4.dat").c_str(), R_OK) == 0) {
    GTEST_SKIP() << "permission bits do not bind for this user";
  }
  EXPECT_EQ(1, refused.status);
  EXPECT_EQ("", refused.out);
  EXPECT_EQ("kelvara4: cannot open file 'Kelvara4.dat': Permission denied\n", refused.err);
}

// What the user may not write is not replaced: an existing output without write permission,
// or one in a directory that takes no new file.
TEST(WholeFiles, OutputsTheUserMayNotWriteAreLeftAlone) {
  if (const std::string why = whyPermissionsWouldNotBind(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* what;
    mode_t filePermissions;
    mode_t directoryPermissions;
    std::string err;
  };
  const Case cases[] = {
      {"read-only initial-data file", 0444, 0777,
       "kelvara4: cannot open file 'n4.dat': Permission denied\n"},
      {"directory that takes no new file", 0666, 0555,
       "kelvara4: cannot open file 'n4.dat': cannot create a file in its directory '.' for the "
       "new content: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", readFile(kCases / "periN4" / "Kelvara4.dat"));
    writeFile(dir.path() / "n4.dat", kEarlier);
    chmod((dir.path() / "n4.dat").c_str(), c.filePermissions);
    chmod(dir.path().c_str(), c.directoryPermissions);
    const auto before = faults::snapshot(dir.path());
    RunOptions options;
    options.unprivileged = true;
    const RunResult result = runProgramWith(dir.path(), options);
    chmod(dir.path().c_str(), 0777);
    if (geteuid() != 0 && result.status == 0) {
      GTEST_SKIP() << "permission bits do not bind for this user";
    }
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(before, faults::snapshot(dir.path()));
  }
}

// An output that cannot be put in place after another one already is: the one in place goes
// back, so the failed run leaves both files as they were. Here the directory is sticky and
// the old report belongs to another user, whom the run may not replace there, while the
// initial-data file, in a directory of the run's own user, has already been replaced.
TEST(WholeFiles, ReportThatCannotReplaceItsFileTakesBackTheInitialDataFile) {
  if (const std::string why = whyPermissionsWouldNotBind(); !why.empty()) GTEST_SKIP() << why;
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the files their owners";
  TempDir dir;
  ASSERT_EQ(0, chmod(dir.path().c_str(), 01777));
  writeFile(dir.path() / "Kelvara4.dat", faults::withNameField("periN4", "mine/n4.dat"));
  writeFile(dir.path() / "Kelvara4Err", kEarlier);
  ASSERT_EQ(0, chmod((dir.path() / "Kelvara4Err").c_str(), 0666));
  fs::create_directory(dir.path() / "mine");
  writeFile(dir.path() / "mine" / "n4.dat", kEarlier);
  ASSERT_EQ(0, chown((dir.path() / "mine").c_str(), 65534, 65534));
  ASSERT_EQ(0, chown((dir.path() / "mine" / "n4.dat").c_str(), 65534, 65534));
  // The files, not the directory "mine", whose time changes as the temporary file comes and
  // goes.
  auto before = faults::snapshot(dir.path());
  before.erase("mine");
  const auto beforeMine = faults::snapshot(dir.path() / "mine");
  RunOptions options;
  options.unprivileged = true;
  const RunResult result = runProgramWith(dir.path(), options);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("kelvara4: cannot replace file 'Kelvara4Err': Operation not permitted\n", result.err);
  auto after = faults::snapshot(dir.path());
  after.erase("mine");
  EXPECT_EQ(before, after);
  EXPECT_EQ(beforeMine, faults::snapshot(dir.path() / "mine"));
  EXPECT_TRUE(temporaryFiles(dir.path()).empty());
}

// A run ended by a signal while its initial-data file waits, complete, to be put in place
// (the report goes to a named pipe that nobody reads, so the run waits at its open): a signal
// the run can catch leaves every earlier file as it was and no temporary file; SIGKILL, which
// no program can catch, leaves the earlier files as they were too, and its temporary file under
// a name no run takes for an output.
TEST(WholeFiles, RunEndedBySignalLeavesEarlierFilesWhole) {
  const std::string expected = expectedFile("periN4", "n4.dat");
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGKILL}) {
    SCOPED_TRACE(strsignal(signalNumber));
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", readFile(kCases / "periN4" / "Kelvara4.dat"));
    writeFile(dir.path() / "n4.dat", kEarlier);
    ASSERT_EQ(0, mkfifo((dir.path() / "Kelvara4Err").c_str(), 0666));
    Process run(dir.path(), RunOptions{});
    // Wait (at most a minute, for a loaded machine) until the initial-data file is complete in
    // its temporary file.
    bool waiting = false;
    for (int tries = 0; tries < 6000 && !waiting; ++tries) {
      for (const std::string& name : temporaryFiles(dir.path())) {
        waiting = waiting || readFile(dir.path() / name) == expected;
      }
      if (!waiting) usleep(10000);
    }
    ASSERT_TRUE(waiting);
    kill(run.pid(), signalNumber);
    const RunResult result = run.finish();
    EXPECT_EQ(signalNumber, run.signal());
    EXPECT_EQ("", result.err);
    EXPECT_EQ(kEarlier, readFile(dir.path() / "n4.dat"));
    const std::vector<std::string> left = temporaryFiles(dir.path());
    if (signalNumber != SIGKILL) {
      EXPECT_TRUE(left.empty());
      continue;
    }
    ASSERT_EQ(1u, left.size());
    EXPECT_TRUE(left[0].starts_with(".n4.dat.kelvara4-")) << left[0];
  }
}
