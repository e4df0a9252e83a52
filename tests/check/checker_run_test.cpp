// kelvara4-check run as a program: on every initial-data file the golden runs and the examples
// hold, on the shipped example found through its parameter file, and on broken copies of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/run_harness.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = KELVARA4_SOURCE_DIR;

RunResult runChecker(const fs::path& dir, const std::vector<std::string>& args) {
  return runProgram(dir, args, "", KELVARA4_CHECK_BINARY);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

bool hasLine(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = linesOf(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Every run folder whose run wrote an initial-data file: the folder and that file, the one
// file of expected/ besides the report.
std::vector<std::pair<fs::path, fs::path>> completeRuns() {
  std::vector<std::pair<fs::path, fs::path>> runs;
  for (const char* folder : {"tests/e2e/cases", "examples"}) {
    for (const auto& entry : fs::directory_iterator(kSource / folder)) {
      const fs::path expected = entry.path() / "expected";
      if (!fs::exists(entry.path() / "Kelvara4.dat") || fs::exists(expected / ".status")) continue;
      for (const auto& file : fs::directory_iterator(expected)) {
        const std::string name = file.path().filename().string();
        if (name != "Kelvara4Err" && name[0] != '.') runs.emplace_back(entry.path(), file.path());
      }
    }
  }
  std::sort(runs.begin(), runs.end());
  return runs;
}

// Every file is consistent, except where bodies with mass start at one place: no integrator
// can start from that (their potential energy is infinite), and that alone is the problem.
TEST(CheckerRun, FindsEveryGoldenAndExampleFileConsistentUnlessMassesShareAPlace) {
  struct SamePlace {
    const char* file;
    const char* problem;
  };
  const SamePlace samePlace[] = {
      {"flat.dat",
       "bodies 2 and 3 have mass and start at the same place: their potential energy is infinite "
       "(15 pairs in all)"},
  };
  const auto runs = completeRuns();
  EXPECT_GE(runs.size(), 24u);
  for (const auto& [folder, dataFile] : runs) {
    SCOPED_TRACE(dataFile.string());
    const RunResult result =
        runChecker(folder, {"--params", (folder / "Kelvara4.dat").string(), dataFile.string()});
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_FALSE(lines.empty());
    const SamePlace* known = nullptr;
    for (const SamePlace& s : samePlace) {
      if (dataFile.filename() == s.file) known = &s;
    }
    if (known != nullptr) {
      EXPECT_EQ(1, result.status);
      EXPECT_EQ("kelvara4-check: " + dataFile.string() + ": " + known->problem + "\n", result.err);
      EXPECT_EQ("Verdict: NOT consistent: see the problems above.\n", lines.back());
      continue;
    }
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(
        "Verdict: consistent (well-formed, G = 1, barycentric, every orbiting body on its "
        "orbit).\n",
        lines.back());
  }
}

// A copy of the shipped example in a fresh folder: its parameter file and its data file.
class ShippedExample : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(kSource / "examples/default/Kelvara4.dat", dir_.path() / "Kelvara4.dat");
    data_ = readFile(kSource / "examples/default/expected/ring8.dat");
    writeFile(dir_.path() / "ring8.dat", data_);
  }
  TempDir dir_;
  std::string data_;
};

TEST_F(ShippedExample, IsFoundThroughRecord12AndSummarised) {
  const RunResult result = runChecker(dir_.path(), {});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  const char* const expectedLines[] = {
      "kelvara4-check: ring8.dat, 9 bodies (parameters from Kelvara4.dat)\n",
      "  number of bodies            9 body records; header value 20: 9, trailer value 2: 9\n",
      "  orbiting bodies             8 x 0.0001250000000000019, all equal\n",
      "  sum of masses               1 exactly (tolerance 1.2e-15)\n",
      "  mass unit M                 1.98892e+30 kg (the total mass)\n",
      "  length unit L               57078958599560.83 m = 381.5492716 AU\n",
      "                              = 100 initial orbital periods of 11.8616923 years\n",
      "  velocity unit L/T           1524.817463285687 m/s (1 / velocity scale)\n",
      "  These are not the standard N-body (Hénon) units, in which G = M = 1 and E = -1/4.\n",
      "  virial ratio -2T/W          1.047414629\n",
      "  compared with a0 = 5.2 AU and |e0| = 0.05 of Kelvara4.dat\n",
      "  closest for their size      bodies 4 and 5, 0.0001438 (8.208e+09 m) apart\n",
      "  no two bodies overlap\n",
  };
  for (const char* line : expectedLines) {
    EXPECT_TRUE(hasLine(result.out, line)) << line;
  }
}

TEST_F(ShippedExample, WithoutParameterFileComparesTheBodiesWithEachOther) {
  fs::remove(dir_.path() / "Kelvara4.dat");
  const RunResult result = runChecker(dir_.path(), {"ring8.dat"});
  EXPECT_EQ(0, result.status);
  EXPECT_TRUE(hasLine(result.out, "kelvara4-check: ring8.dat, 9 bodies (no parameter file)\n"));
  EXPECT_TRUE(hasLine(result.out,
                      "Verdict: consistent (well-formed, G = 1, barycentric, the orbiting bodies "
                      "on one orbit).\n"));
}

// Broken copies of ring8.dat: each edit, the exit status, and one line that must be among the
// messages on standard error.
TEST_F(ShippedExample, NamesWhatIsWrongWithBrokenCopies) {
  using Edit = std::function<std::string(std::string)>;
  auto replace = [](std::string from, std::string to, int occurrence = 1) -> Edit {
    return [=](std::string text) {
      size_t at = text.find(from);
      for (int i = 1; i < occurrence; ++i) at = text.find(from, at + 1);
      return text.replace(at, from.size(), to);
    };
  };
  // the first `count` lines, each with its CR LF
  auto keepLines = [](int count) -> Edit {
    return [=](std::string text) {
      size_t at = 0;
      for (int i = 0; i < count; ++i) at = text.find("\r\n", at) + 2;
      return text.substr(0, at);
    };
  };
  auto dropLine = [](int number) -> Edit {
    return [=](std::string text) {
      size_t at = 0;
      for (int i = 1; i < number; ++i) at = text.find("\r\n", at) + 2;
      return text.erase(at, text.find("\r\n", at) + 2 - at);
    };
  };
  struct Case {
    const char* what;
    Edit edit;
    int status;
    const char* message;
  };
  const std::string prefix = "kelvara4-check: ring8.dat: ";
  const Case cases[] = {
      {"a body moved off its orbit", replace("9.157824596462704E-003", "9.157924596462704E-003"), 1,
       "body 3 is off its orbit: a = 5.20005978913 AU (a0/a - 1 = -1.1e-05, tolerance 5.1e-14), "
       "e = 0.0500057348451 (e - e0 = 5.7e-06, tolerance 1.2e-13)"},
      {"a mass changed", replace("1.250000000000019E-004", "1.260000000000019E-004", 3), 1,
       "the masses add up to 1 + 1.0e-06, not 1 (tolerance 1.2e-15)"},
      {"a mass changed, the equal masses",
       replace("1.250000000000019E-004", "1.260000000000019E-004", 3), 1,
       "body 4 has mass 0.0001260000000000019, body 2 has 0.0001250000000000019: the orbiting "
       "bodies have equal masses"},
      {"the header's count changed", replace("           9        1.0", "           8        1.0"),
       1, "the header gives 8 bodies (value 20) but the file holds 9 body records"},
      {"the trailer's count changed",
       replace("        1000           9", "        1000           7"), 1,
       "the trailer gives 7 bodies (value 2) but the file holds 9 body records"},
      {"the cube-root count changed",
       replace("   2.500000000000000E-001           2", "   2.500000000000000E-001           3"), 1,
       "the cube-root count (header value 24) is 3, not 2"},
      {"the header's momentum changed", replace("3.059906521956160E-020", "3.059906521956160E-010"),
       1,
       "the header's momentum x (value 5) is 3.1e-10, the bodies give 4.6e-20 (tolerance 1.6e-17)"},
      {"a reserved value set",
       replace(
           "0.000000000000000E+000   0.000000000000000E+000\r\n   0.000000000000000E+000   1.25191",
           "0.000000000000000E+000   1.000000000000000E+000\r\n   0.000000000000000E+000   "
           "1.25191"),
       1, "body 1 value 12 is 1, a run writes 0"},
      {"the file cut inside a record", keepLines(25), 2,
       "cannot be read: the file ends after value 6 of the 15 of record 5 (body 4)"},
      {"a line missing inside a record", dropLine(20), 2,
       "cannot be read: the file ends after value 11 of the 15 of record 11 (the trailer); an "
       "earlier record may have lost values"},
      {"the trailer missing", keepLines(53), 2,
       "cannot be read: the file ends after the 9 body records the header announces: the "
       "trailer is missing"},
      {"an empty file", [](std::string) { return std::string(); }, 2,
       "cannot be read: the file is empty"},
      {"a letter in a number", replace("1.251913260721408E-005", "1.2519132607x1408E-005"), 2,
       "cannot be read: record 2 (body 1), value 14 (radius) is not a number; line 13: \"   "
       "0.000000000000000E+000   1.2519132607x1408E-005   0.000000000000000E+000\""},
      {"a real where the trailer has an integer", replace("        1000 ", "      1000.0 "), 2,
       "cannot be read: record 11 (the trailer), value 1 (trailer parameter) is not an integer; "
       "line 54: \"      1000.0           9   1.988920000000000E+030   5.707895859956083E+013\""},
      {"two commas in a row", replace("\r\n  -6.658380364823939E-007", "\r\n,,"), 2,
       "cannot be read: record 2 (body 1), value 4 (z position) has no value (two commas in a "
       "row, or a slash); the record begins on line 9"},
      {"values after the trailer", [](std::string text) { return text + " 1 2 3\r\n"; }, 2,
       "cannot be read: 3 values follow the trailer, from line 57"},
      {"a line too long to be a record",
       [](std::string text) {  // a new line 20
         size_t at = 0;
         for (int i = 1; i < 20; ++i) at = text.find("\r\n", at) + 2;
         return text.insert(at, std::string(1 << 20, ' ') + "1.0\r\n");
       },
       2,
       "cannot be read: record 4 (body 3), value 4 (z position): line 20 is longer than 1048576 "
       "characters"},
      {"a number too large for a double", replace("-1.355252715606881E-020", "1.0E999"), 2,
       "cannot be read: record 1 (the header), value 7 (momentum z) is too large for a double; "
       "line 3: \"  1.0E999  -6.336304586394975E-007  -2.278915578802778E-006\""},
      {"more bodies than a run writes",
       replace("           9        1.0", "       60000        1.0"), 2,
       "cannot be read: record 1 (the header), value 20 (number of bodies) is 60000: no run "
       "writes more than 1001 bodies (1000 orbiting bodies and the central body)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir_.path() / "ring8.dat", c.edit(data_));
    const RunResult result = runChecker(dir_.path(), {});
    EXPECT_EQ(c.status, result.status);
    EXPECT_TRUE(hasLine(result.err, prefix + c.message + "\n")) << result.err;
    if (c.status == 2) {
      EXPECT_EQ("", result.out);
    }
    if (c.status == 1) {
      EXPECT_TRUE(hasLine(result.out, "Verdict: NOT consistent: see the problems above.\n"));
    }
  }
}

// A data file given as a named pipe is read once, as it comes: the check ends with what it
// says of the same content in a file, whether that reads through or not.
TEST_F(ShippedExample, ReadsANamedPipeOnce) {
  struct Case {
    const char* what;
    std::string content;
    int status;
    const char* errLine;  // a line of standard error, or "" for none
  };
  std::string letter = data_;
  letter.replace(letter.find("1.251913260721408E-005"), 22, "1.2519132607x1408E-005");
  const Case cases[] = {
      {"well-formed", data_, 0, ""},
      {"a letter in a number", letter, 2,
       "kelvara4-check: pipe: cannot be read: record 2 (body 1), value 14 (radius) is not a "
       "number; line 13: \"   0.000000000000000E+000   1.2519132607x1408E-005   "
       "0.000000000000000E+000\"\n"},
  };
  const fs::path pipe = dir_.path() / "pipe";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0666));
    Process checker(dir_.path(), RunOptions{{"--no-params", "pipe"}, "", KELVARA4_CHECK_BINARY});
    std::atomic<bool> written = false;
    std::thread writer([&] {
      const int fd = open(pipe.c_str(), O_WRONLY);
      if (fd >= 0) {
        EXPECT_EQ(static_cast<ssize_t>(c.content.size()),
                  write(fd, c.content.data(), c.content.size()));
        close(fd);
      }
      written = true;
    });
    // A second open of the pipe by the check would wait for a writer for ever: once the
    // content is written, each turn gives it one, which ends that open with an empty file.
    const auto ended = [&checker] {
      siginfo_t info{};
      const id_t pid = static_cast<id_t>(checker.pid());
      return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
    };
    while (!ended()) {
      if (written) {
        const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
      }
      usleep(1000);
    }
    // a check that never opened the pipe leaves the writer waiting for a reader
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (reader >= 0) close(reader);
    const RunResult result = checker.finish();
    EXPECT_EQ(c.status, result.status);
    if (c.status == 0) {
      EXPECT_EQ("", result.err);
    } else {
      EXPECT_TRUE(hasLine(result.err, c.errLine)) << result.err;
    }
    fs::remove(pipe);
  }
}

TEST_F(ShippedExample, ComparesWithTheParameterFile) {
  const std::string parameters = readFile(dir_.path() / "Kelvara4.dat");
  struct Case {
    const char* from;
    const char* to;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {".5.2\n", ".5.3\n", 1,
       "kelvara4-check: ring8.dat: body 2 is off its orbit: a = 5.2 AU (a0/a - 1 = 1.9e-02, "
       "tolerance 5.3e-14), e = 0.05 (e - e0 = 4.9e-16, tolerance 1.2e-13)"},
      {"...1000\n", "...1001\n", 1,
       "kelvara4-check: ring8.dat: the trailer parameter (trailer value 1) is 1000, the "
       "parameter file gives 1001"},
      {".8\n", ".7\n", 1,
       "kelvara4-check: ring8.dat: the parameter file gives 7 orbiting bodies, the file holds 8"},
      {".0.999\n", ".1.5\n", 1,
       "kelvara4-check: ring8.dat: the parameter file holds values a run refuses "
       "(centralMassFraction): no run wrote this file from it; nothing compared"},
      {".5.2\n", ".5.x\n", 2,
       "kelvara4-check: Kelvara4.dat: cannot be read as a parameter file: record 4, "
       "semiMajorAxisAu, columns 60-62 hold \"5.x\": not a number"},
      {".ring8.dat\n", ".         \n", 2,
       "kelvara4-check: Kelvara4.dat: record 12 (initialDataFileName) is blank, so the run took "
       "the name from its command line or asked for it: name the initial-data file as the "
       "argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string edited = parameters;
    const size_t at = edited.find(c.from);
    ASSERT_NE(std::string::npos, at);
    edited.replace(at, std::string(c.from).size(), c.to);
    writeFile(dir_.path() / "Kelvara4.dat", edited);
    const RunResult result = runChecker(dir_.path(), {});
    EXPECT_EQ(c.status, result.status);
    EXPECT_TRUE(hasLine(result.err, std::string(c.message) + "\n")) << result.err;
  }
}

TEST_F(ShippedExample, DrawsThePicture) {
  const RunResult result = runChecker(dir_.path(), {"--plot", "ring8.svg"});
  EXPECT_EQ(0, result.status);
  const std::string svg = readFile(dir_.path() / "ring8.svg");
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // two panels, each with nine bodies and the ring around the central body
  size_t circles = 0;
  for (size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) {
    ++circles;
  }
  EXPECT_EQ(20u, circles);

  const RunResult unwritable = runChecker(dir_.path(), {"--plot", "no/such/folder/x.svg"});
  EXPECT_EQ(2, unwritable.status);
  EXPECT_EQ("kelvara4-check: no/such/folder/x.svg: cannot be written: No such file or directory\n",
            unwritable.err);
}

// Splits one CSV row at its commas.
std::vector<std::string> csvFields(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// The CSV rows hold the file's values exactly (shortest round-trip text), or those values
// times the trailer's units; the rows of body 1 and body 9 are compared with the values
// the file holds for them.
TEST_F(ShippedExample, WritesTheBodiesAsCsvInFileOrSiUnits) {
  const double massUnit = 1.98892e30;
  const double lengthUnit = 5.707895859956083e13;
  const double velocityScale = 6.558162036295105e-04;
  struct Case {
    std::vector<std::string> args;
    const char* header;
    double massFactor, lengthFactor, velocityDivisor;
  };
  const Case cases[] = {
      {{"--csv", "ring8.csv"}, "body,mass,x,y,z,vx,vy,vz,radius\n", 1.0, 1.0, 1.0},
      {{"--csv", "ring8.csv", "--si"},
       "body,mass_kg,x_m,y_m,z_m,vx_m_s,vy_m_s,vz_m_s,radius_m\n",
       massUnit,
       lengthUnit,
       velocityScale},
  };
  // body 1 and body 9 as ring8.dat holds them: mass, x, y, z, vx, vy, vz, radius
  const double bodies[2][8] = {
      {9.990000000000000E-001, 2.761911797814751E-006, -6.636170953101133E-006,
       -6.658380364823939E-007, 7.956957719111652E-004, -1.907736665519525E-003,
       -2.284636133176579E-004, 1.251913260721408E-005},
      {1.250000000000019E-004, -1.294212454437233E-002, -3.210221676040564E-005,
       2.434891079722062E-004, 1.465981905706907E-003, 8.948330353314972, 9.688444753081664E-001,
       6.261654217805811E-007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const RunResult result = runChecker(dir_.path(), c.args);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    const std::vector<std::string> lines = linesOf(readFile(dir_.path() / "ring8.csv"));
    ASSERT_EQ(10u, lines.size());
    EXPECT_EQ(c.header, lines[0]);
    const int rows[2] = {1, 9};
    for (int i = 0; i < 2; ++i) {
      std::string row = lines[rows[i]];
      row.pop_back();
      const std::vector<std::string> fields = csvFields(row);
      ASSERT_EQ(9u, fields.size());
      EXPECT_EQ(std::to_string(rows[i]), fields[0]);
      const double expected[8] = {
          bodies[i][0] * c.massFactor,      bodies[i][1] * c.lengthFactor,
          bodies[i][2] * c.lengthFactor,    bodies[i][3] * c.lengthFactor,
          bodies[i][4] / c.velocityDivisor, bodies[i][5] / c.velocityDivisor,
          bodies[i][6] / c.velocityDivisor, bodies[i][7] * c.lengthFactor};
      for (int k = 0; k < 8; ++k) EXPECT_EQ(expected[k], std::stod(fields[k + 1])) << k;
    }
  }
}

// The CSV file never overwrites the files it comes from, and a failed write leaves nothing.
TEST_F(ShippedExample, RefusesOrFailsCsvFilesWithoutLeavingAny) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--csv", "ring8.dat"},
       "kelvara4-check: ring8.dat: is the initial-data file: the CSV file must not overwrite "
       "it\n"},
      {{"--csv", "./Kelvara4.dat"},
       "kelvara4-check: ./Kelvara4.dat: is the parameter file: the CSV file must not "
       "overwrite it\n"},
      {{"--si"}, "kelvara4-check: --si needs --csv (kelvara4-check --help explains the options)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult result = runChecker(dir_.path(), c.args);
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(c.message, result.err);
  }
  EXPECT_EQ(data_, readFile(dir_.path() / "ring8.dat"));

  const RunResult unwritable = runChecker(dir_.path(), {"--csv", "no/such/folder/x.csv"});
  EXPECT_EQ(2, unwritable.status);
  EXPECT_EQ("kelvara4-check: no/such/folder/x.csv: cannot be written: No such file or directory\n",
            unwritable.err);
  // a folder in the way of the name: the rename fails, and the new file is removed
  fs::create_directory(dir_.path() / "taken.csv");
  const RunResult taken = runChecker(dir_.path(), {"--csv", "taken.csv"});
  EXPECT_EQ(2, taken.status);
  EXPECT_EQ("kelvara4-check: taken.csv: cannot be written: Is a directory\n", taken.err);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"Kelvara4.dat", "ring8.dat", "taken.csv"}), names);
}

// Every entry of a folder, sorted, with what it is and holds: a file's bytes and permission
// bits, a link's target, or the kind of a special file.
std::vector<std::string> folderState(const fs::path& dir) {
  std::vector<std::string> state;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const fs::path& path = entry.path();
    std::string item = fs::relative(path, dir).string() + ": ";
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status)) {
      item += "link to " + fs::read_symlink(path).string();
    } else if (fs::is_regular_file(status)) {
      item += std::to_string(static_cast<int>(status.permissions())) + " " + readFile(path);
    } else {
      item += fs::is_directory(status) ? "folder" : "special file";
    }
    state.push_back(item);
  }
  std::sort(state.begin(), state.end());
  return state;
}

// A picture or a CSV file never lands on a file of the run, however it is named (another
// spelling, a symbolic link, also one that leads nowhere yet, a hard link), also when the
// check leaves the parameter file out, nor on the other output; an empty name is a mistake of
// the command line. Nothing in the folder changes.
TEST_F(ShippedExample, RefusesOutputsThatLandOnTheRunsFiles) {
  const fs::path dir = dir_.path();
  writeFile(dir / "Kelvara4Err", "the report\r\n");
  fs::create_directory(dir / "sub");
  fs::create_directory(dir / "run");
  fs::copy_file(dir / "Kelvara4.dat", dir / "run/Kelvara4.dat");
  fs::copy_file(dir / "ring8.dat", dir / "run/ring8.dat");
  fs::create_symlink("Kelvara4Err", dir / "report.csv");
  fs::create_symlink("file_okf.dat", dir / "override.svg");  // leads to no file yet
  fs::create_symlink("../Kelvara4.dat", dir / "sub/parameters.svg");
  fs::create_hard_link(dir / "ring8.dat", dir / "hard.csv");
  const std::vector<std::string> before = folderState(dir);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::string usage = " (kelvara4-check --help explains the options)\n";
  const Case cases[] = {
      {{"--plot", "ring8.dat"},
       "ring8.dat: is the initial-data file: the picture must not overwrite it\n"},
      {{"--plot", "sub/../ring8.dat"},
       "sub/../ring8.dat: is the initial-data file: the picture must not overwrite it\n"},
      {{"--csv", "hard.csv"},
       "hard.csv: is the initial-data file: the CSV file must not overwrite it\n"},
      {{"--no-params", "ring8.dat", "--csv", "Kelvara4.dat"},
       "Kelvara4.dat: is Kelvara4.dat, a run's parameter file: the CSV file must not overwrite "
       "it\n"},
      {{"--no-params", "ring8.dat", "--plot", "sub/parameters.svg"},
       "sub/parameters.svg: is Kelvara4.dat, a run's parameter file: the picture must not "
       "overwrite it\n"},
      {{"--csv", "Kelvara4Err"},
       "Kelvara4Err: is Kelvara4Err, a run's report: the CSV file must not overwrite it\n"},
      {{"--csv", "report.csv"},
       "report.csv: is Kelvara4Err, a run's report: the CSV file must not overwrite it\n"},
      {{"--plot", "file_okf.dat"},
       "file_okf.dat: is file_okf.dat, a run's override file: the picture must not overwrite "
       "it\n"},
      {{"--plot", "override.svg"},
       "override.svg: is file_okf.dat, a run's override file: the picture must not overwrite "
       "it\n"},
      {{"--params", "run/Kelvara4.dat", "--csv", "run/Kelvara4Err"},
       "run/Kelvara4Err: is Kelvara4Err, a run's report: the CSV file must not overwrite it\n"},
      {{"--params", "run/Kelvara4.dat", "--plot", "run/Kelvara4.dat"},
       "run/Kelvara4.dat: is the parameter file: the picture must not overwrite it\n"},
      {{"--csv", "both.out", "--plot", "./both.out"},
       "./both.out: is the CSV file too: --plot and --csv must name two files\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult result = runChecker(dir, c.args);
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(std::string("kelvara4-check: ") + c.message, result.err);
    EXPECT_EQ(before, folderState(dir));
  }
  const Case usageCases[] = {
      {{"--csv", ""}, "--csv needs a file name, not an empty one"},
      {{"--plot", ""}, "--plot needs a file name, not an empty one"},
      {{"--params", "", "ring8.dat"}, "--params needs a file name, not an empty one"},
      {{"", "--csv", "x.csv"}, "an empty argument names no initial-data file"},
  };
  for (const Case& c : usageCases) {
    SCOPED_TRACE(c.message);
    const RunResult result = runChecker(dir, c.args);
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(std::string("kelvara4-check: ") + c.message + usage, result.err);
    EXPECT_EQ(before, folderState(dir));
  }
}

// An output goes where its name leads, as the run's own outputs do: through a symbolic link to
// the file it names (the link stays), into a named pipe or a device in place (neither is
// replaced by a file), and over a file with its permission bits kept.
TEST_F(ShippedExample, WritesOutputsWhereTheirNamesLead) {
  const fs::path dir = dir_.path();
  const RunResult plain = runChecker(dir, {"--csv", "plain.csv", "--plot", "plain.svg"});
  ASSERT_EQ(0, plain.status) << plain.err;
  const std::string csv = readFile(dir / "plain.csv");
  const std::string svg = readFile(dir / "plain.svg");
  ASSERT_TRUE(csv.starts_with("body,mass,x,y,z,vx,vy,vz,radius\n"));
  ASSERT_TRUE(svg.ends_with("</svg>\n"));

  // a link to a file in a folder, and a file of mode 0640
  fs::create_directory(dir / "out");
  writeFile(dir / "out/target.csv", "old\n");
  fs::create_symlink("out/target.csv", dir / "link.csv");
  writeFile(dir / "kept.svg", "old\n");
  fs::permissions(dir / "kept.svg", fs::perms(0640));
  const RunResult linked = runChecker(dir, {"--csv", "link.csv", "--plot", "kept.svg"});
  EXPECT_EQ(0, linked.status);
  EXPECT_EQ("", linked.err);
  EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
  EXPECT_EQ(csv, readFile(dir / "out/target.csv"));
  EXPECT_EQ(svg, readFile(dir / "kept.svg"));
  EXPECT_EQ(fs::perms(0640), fs::status(dir / "kept.svg").permissions() & fs::perms::mask);

  // a named pipe, its reader already there
  ASSERT_EQ(0, ::mkfifo((dir / "pipe.csv").c_str(), 0644));
  const int reader = ::open((dir / "pipe.csv").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const RunResult piped = runChecker(dir, {"--csv", "pipe.csv"});
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  ::close(reader);
  EXPECT_EQ(0, piped.status);
  EXPECT_EQ("", piped.err);
  EXPECT_EQ(csv, received);
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.csv"));

  // a device that takes no byte, through a link: the write fails and says why; the device and
  // the link stay
  if (fs::is_character_file("/dev/full")) {
    fs::create_symlink("/dev/full", dir / "full.svg");
    const RunResult full = runChecker(dir, {"--plot", "full.svg"});
    EXPECT_EQ(2, full.status);
    EXPECT_EQ("kelvara4-check: full.svg: cannot be written: No space left on device\n", full.err);
    EXPECT_TRUE(fs::is_symlink(dir / "full.svg"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
  // no temporary file is left behind
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

// A file the user may not write is not replaced, and the failure says why; as root that needs
// the user nobody, since root may write any file.
TEST_F(ShippedExample, LeavesAReadOnlyFileAsItIs) {
  if (const std::string why = whyPermissionsWouldNotBind(KELVARA4_CHECK_BINARY); !why.empty())
    GTEST_SKIP() << why;
  const fs::path dir = dir_.path();
  writeFile(dir / "fixed.csv", "old\n");
  fs::permissions(dir / "fixed.csv", fs::perms(0444));
  RunOptions options;
  options.program = KELVARA4_CHECK_BINARY;
  options.args = {"--csv", "fixed.csv"};
  options.unprivileged = true;
  const RunResult result = runProgramWith(dir, options);
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("kelvara4-check: fixed.csv: cannot be written: Permission denied\n", result.err);
  EXPECT_EQ("old\n", readFile(dir / "fixed.csv"));
  EXPECT_EQ(fs::perms(0444), fs::status(dir / "fixed.csv").permissions() & fs::perms::mask);
}

// A parameter file of the run from its thirteen values, each from column 60.
std::string parameterText(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += std::string(59, '.') + value + "\n";
  return text;
}

// Whole runs: bodies with mass that overlap are a warning, and the file is consistent; bodies
// with mass at one place make it inconsistent, naming the pair. kelvara4 notes both.
TEST(CheckerRun, WarnsOfOverlapsAndRefusesMassesAtOnePlace) {
  struct Case {
    const char* what;
    std::vector<std::string> parameters;
    const char* note;  // a part of kelvara4's note
    int status;
    const char* err;
    const char* summaryLine;
  };
  const Case cases[] = {
      {"the Kepler-orbit layout with large bodies",
       {"8", "1.98892E30", "0.5", "1.0", "0.1", "1.0", "0.5", "0.3", "1.0E-5", "4", "0.0",
        "out.dat", "1"},
       "both have mass and overlap",
       0,
       "",
       "  bodies 4 and 8 overlap at the start: their distance is 0.254 x the sum of their radii "
       "(31 pairs overlap)\n"},
      {"the pericentre layout without tilt",
       {"6", "1.98892E30", "0.9", "1.0", "0.1", "0.3", "0.0", "0.3", "1000.0", "0", "0.0",
        "out.dat", "1"},
       "both have mass and start at the same place",
       1,
       "kelvara4-check: out.dat: bodies 4 and 5 have mass and start at the same place: their "
       "potential energy is infinite (2 pairs in all)\n",
       "  potential energy W          -infinite: bodies 4 and 5 have mass and the same place\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", parameterText(c.parameters));
    const RunResult run = runProgram(dir.path());
    ASSERT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.err.find(c.note)) << run.err;
    const RunResult result = runChecker(dir.path(), {});
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ(c.err, result.err);
    EXPECT_TRUE(hasLine(result.out, c.summaryLine)) << result.out;
  }
}

// The orbit table keeps a blank between its columns whatever their values: a semi-major axis
// of 1e-6 AU with 14 digits in exponent form is wider than its column.
TEST(CheckerRun, KeepsTheOrbitTableColumnsApart) {
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat",
            parameterText({"30", "1.98892E30", "0.5", "1.0E-6", "0.999", "0.3", "0.2", "0.3",
                           "1000.0", "4", "0.0", "out.dat", "1"}));
  ASSERT_EQ(0, runProgram(dir.path()).status);
  const RunResult result = runChecker(dir.path(), {});
  const std::vector<std::string> lines = linesOf(result.out);
  const auto header =
      std::find(lines.begin(), lines.end(),
                "   body      r (AU)            a (AU)   a/a0 - 1                 e     e - e0    "
                "sense\n");
  ASSERT_NE(lines.end(), header) << result.out;
  int rows = 0;
  for (auto line = header + 1; line != lines.end() && !line->starts_with("  largest"); ++line) {
    if (line->starts_with("    ... ") || *line == "  the extremes:\n") continue;
    SCOPED_TRACE(*line);
    std::istringstream fields(*line);
    int body = 0;
    double distance = 0.0, axis = 0.0, axisDeviation = 0.0, e = 0.0, eDeviation = 0.0;
    std::string sense, rest;
    fields >> body >> distance >> axis >> axisDeviation >> e >> eDeviation >> sense;
    ASSERT_FALSE(fields.fail());
    EXPECT_TRUE(sense == "with" || sense == "against") << sense;
    EXPECT_FALSE(fields >> rest);
    EXPECT_NEAR(1e-6, axis, 1e-15);
    EXPECT_NEAR(0.999, e, 1e-12);
    ++rows;
  }
  EXPECT_EQ(2 * 10 + 1, rows);
}

TEST(CheckerRun, TellsItsVersion) {
  TempDir dir;
  const RunResult result = runChecker(dir.path(), {"--version"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(std::string("kelvara4-check ") + KELVARA4_VERSION + "\n", result.out);
  EXPECT_EQ("", result.err);
}

TEST(CheckerRun, ExplainsItsCommandLine) {
  TempDir dir;
  const RunResult help = runChecker(dir.path(), {"--help"});
  EXPECT_EQ(0, help.status);
  EXPECT_TRUE(help.out.starts_with(
      "Usage: kelvara4-check [--params FILE | --no-params] [--plot PICTURE.svg]\n"
      "                      [--csv FILE [--si]] [--preview [PERIODS]] [DATAFILE]\n"));

  // The tolerances are summarised; their list is in the README and their derivation in the
  // sources, each written once.
  EXPECT_NE(std::string::npos,
            help.out.find("README.md, \"Checking an initial-data file\" (installed in\n"
                          "share/doc/kelvara4/), lists them; check/tolerances.h in the sources "
                          "derives each.\n"));
  EXPECT_EQ(std::string::npos, help.out.find("8u + 25 eps"));

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{},
       "kelvara4-check: no initial-data file given, and no Kelvara4.dat in the working "
       "directory to name one\n"},
      {{"--frobnicate"},
       "kelvara4-check: unknown option --frobnicate (kelvara4-check --help explains the "
       "options)\n"},
      {{"a.dat", "b.dat"},
       "kelvara4-check: more than one initial-data file: a.dat and b.dat (kelvara4-check --help "
       "explains the options)\n"},
      {{"--plot"},
       "kelvara4-check: --plot needs a file name (kelvara4-check --help explains the options)\n"},
      {{"missing.dat"},
       "kelvara4-check: missing.dat: cannot be read: cannot be opened: No such file or "
       "directory\n"},
      {{"--params", "missing.dat", "x.dat"},
       "kelvara4-check: missing.dat: cannot be read as a parameter file: cannot be opened: No "
       "such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult result = runChecker(dir.path(), c.args);
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(c.message, result.err);
  }
}

}  // namespace

// The sense of motion: in the shipped example's pericentre layout the second chain of orbits
// (bodies 5, 7 and 9) goes the other way.
TEST_F(ShippedExample, ShowsEachBodysSenseOfMotion) {
  const RunResult result = runChecker(dir_.path(), {});
  EXPECT_EQ(0, result.status);
  const char* const rows[] = {
      "      2        4.94               5.2    4.4e-16              0.05    4.9e-16     with\n",
      "      5        4.94               5.2    2.2e-16              0.05    3.3e-16  against\n",
      "      6        4.94               5.2   -2.2e-16              0.05    1.5e-16     with\n",
      "      7        4.94               5.2   -3.3e-16              0.05   -2.1e-17  against\n",
      "      9        4.94               5.2   -6.7e-16              0.05    2.1e-17  against\n",
  };
  for (const char* row : rows) EXPECT_TRUE(hasLine(result.out, row)) << row;
}

#ifdef KELVARA4_WITH_PREVIEW
// The preview of the shipped example: bodies 3 and 5 pass within 1.1e-3 a of each other 5.7 %
// into the first period; the summary and the verdict are those of the check alone.
TEST_F(ShippedExample, PreviewFindsTheFirstCloseEncounter) {
  const RunResult plain = runChecker(dir_.path(), {});
  const RunResult result = runChecker(dir_.path(), {"--preview"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  ASSERT_TRUE(result.out.starts_with(plain.out));
  const std::string preview = result.out.substr(plain.out.size());
  const char* const expectedLines[] = {
      "Preview: 1 period of motion, integrated (P = 0.01 time units, the initial orbital "
      "period)\n",
      "  first close encounter       bodies 3 and 5 at 0.05672 P, 0.00113 a apart\n",
      "                              = 0.0259 x their mutual Hill radius (0.0437 a)\n",
      "  collisions                  none (no pair came closer than the sum of its radii)\n",
      "  bodies that leave           none: at the end every body is bound to the barycentre\n",
      "   body      t = 1 P\n",
  };
  for (const char* line : expectedLines) EXPECT_TRUE(hasLine(preview, line)) << line << preview;
}

// Test particles return to their start after a period: every drift is tiny.
TEST(CheckerRun, PreviewOfTestParticlesReturnsToTheStart) {
  TempDir dir;
  fs::copy_file(kSource / "examples/test-particles/Kelvara4.dat", dir.path() / "Kelvara4.dat");
  writeFile(dir.path() / "tp16.dat", readFile(kSource / "examples/test-particles/expected/tp16.dat"));
  const RunResult result = runChecker(dir.path(), {"--preview", "2", "--plot", "paths.svg"});
  EXPECT_EQ(0, result.status) << result.err;
  const size_t at = result.out.find("  largest drift               body ");
  ASSERT_NE(std::string::npos, at) << result.out;
  const std::string line = result.out.substr(at, result.out.find('\n', at) - at);
  const double largest = std::stod(line.substr(line.find(", ") + 2));
  EXPECT_LT(largest, 1e-9) << line;
  // the picture draws the paths
  const std::string svg = readFile(dir.path() / "paths.svg");
  EXPECT_NE(std::string::npos, svg.find("<polyline"));
  EXPECT_NE(std::string::npos, svg.find("paths over 2 periods"));
}

TEST(CheckerRun, PreviewTakesAnOptionalNumberOfPeriods) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--preview", "0", "x.dat"},
       "kelvara4-check: --preview takes a number of periods above 0 and at most 1000, not 0 "
       "(kelvara4-check --help explains the options)\n"},
      {{"--preview", "1e4"},
       "kelvara4-check: --preview takes a number of periods above 0 and at most 1000, not 1e4 "
       "(kelvara4-check --help explains the options)\n"},
      // a name that is not a number is the data file
      {{"--preview", "missing.dat"},
       "kelvara4-check: missing.dat: cannot be read: cannot be opened: No such file or "
       "directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult result = runChecker(dir.path(), c.args);
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(c.message, result.err);
  }
}
#else
TEST(CheckerRun, SaysThatThePreviewIsLeftOutOfThisBuild) {
  TempDir dir;
  const RunResult result = runChecker(dir.path(), {"--preview", "x.dat"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(
      "kelvara4-check: --preview is left out of this build: it integrates with Boost.Odeint, "
      "whose headers were not there when kelvara4-check was built\n",
      result.err);
  EXPECT_EQ("", result.out);
}
#endif
