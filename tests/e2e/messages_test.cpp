// What the program says on standard output and standard error, run by run: where and why a
// read failed, notes on runs that are probably not meant, refusals, and the command line's
// --help and --version. Every case compares the exit status, both streams and the files the
// run leaves, which are those the same run gives without the message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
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
using faults::withField;

// The files of `dir` other than the inputs, by name.
std::map<std::string, std::string> outputsIn(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "Kelvara4.dat" || name == "file_okf.dat") continue;
    files[name] = entry.is_regular_file() ? readFile(entry.path()) : "<not a file>";
  }
  return files;
}

// The two files of a golden case.
std::map<std::string, std::string> goldenOutputs(const char* caseName, const char* dataName) {
  return {{"Kelvara4Err", expectedFile(caseName, "Kelvara4Err")},
          {dataName, expectedFile(caseName, dataName)}};
}

const std::string kNote = "kelvara4: note: ";
const std::string kCannotRead = "kelvara4: cannot read the parameter file Kelvara4.dat: ";

}  // namespace

// A read that fails says where and why on standard error, after the read-error record, which
// the console and the report show as always.
TEST(Messages, ReadErrorsSayWhereAndWhy) {
  std::string tenRecords = readFile(kCases / "periN4" / "Kelvara4.dat");
  for (int k = 0; k < 3; ++k) tenRecords.erase(tenRecords.rfind('\n', tenRecords.size() - 2) + 1);
  struct Case {
    const char* what;
    std::string parameters;
    std::string cause;
  };
  const Case cases[] = {
      {"not a number", withField("periN4", 5, "abc"),
       "record 5, eccentricity, columns 60-62 hold \"abc\": not a number"},
      {"a real in an integer field", withField("periN4", 10, "   4.0"),
       "record 10, layoutMode, columns 60-65 hold \"   4.0\": a real in an integer field (write "
       "the whole number without a decimal point or exponent)"},
      {"an integer out of range", withField("periN4", 13, "-2147483649"),
       "record 13, trailerParameter, columns 60-70 hold \"-2147483649\": outside the integers "
       "from -2147483648 to 2147483647"},
      {"a real too large", withField("periN4", 2, "1.0D999"),
       "record 2, totalMass, columns 60-66 hold \"1.0D999\": too large for a double"},
      {"an end-of-file mark", withField("periN4", 3, std::string("0.5\x1a", 4)),
       "record 3, centralMassFraction, columns 60-63 hold \"0.5\\x1a\": an end-of-file mark "
       "(character 26)"},
      {"a comma ending the field", withField("periN4", 7, "x,0.1"),
       "record 7, tiltFactor, columns 60-61 hold \"x\": not a number"},
      {"ten records", tenRecords,
       "the file ends before record 11, headerParameter (13 records are needed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", c.parameters);
    const RunResult result = runProgram(dir.path());
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(kCannotRead + c.cause + "\n", result.err);
    // The console shows the report's one record, each line without its first character.
    const auto outputs = outputsIn(dir.path());
    ASSERT_EQ(1u, outputs.size());
    const std::string& report = outputs.at("Kelvara4Err");
    std::string shown;
    for (size_t at = 0, end; (end = report.find("\r\n", at)) != std::string::npos; at = end + 2) {
      shown += report.substr(at + 1, end - at - 1) + "\r\n";
    }
    EXPECT_EQ(shown, result.out);
    EXPECT_TRUE(report.starts_with(" *01Rt Error reading file Kelvara4.dat *** "));
  }
}

// Runs that go on, with a note saying what was probably not meant; the files are those the run
// gives without the note.
TEST(Messages, NotesLeaveTheFilesAsTheyWere) {
  const std::string periN4 = readFile(kCases / "periN4" / "Kelvara4.dat");
  const std::string fromFile = "turnFactor 0.25 from the parameter file is used\n";
  struct Case {
    const char* what;
    std::string parameters;
    const char* override;  // the override file, or null
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {"implied decimals in two fields",
       faults::withFields("periN4", {{4, "    250000"}, {11, "50000"}}),
       nullptr,
       {},
       kNote +
           "parameter file record 4, semiMajorAxisAu, \"250000\" has no decimal point and is "
           "read with five implied decimals as 2.5 AU; write 250000.0 for 250000 AU, or 2.5 to "
           "keep 2.5 AU\n" +
           kNote +
           "parameter file record 11, headerParameter, \"50000\" has no decimal point and is "
           "read with five implied decimals as 0.5; write 50000.0 for 50000, or 0.5 to keep "
           "0.5\n"},
      {"a value that goes on past its field",
       withField("periN4", 13, "           7x"),
       nullptr,
       {},
       kNote + "parameter file record 13, trailerParameter: the value goes on past column 71 "
               "(\"7\" then \"x\"); only columns 60-71 are read, giving 7\n"},
      {"an unused argument",
       periN4,
       nullptr,
       {"extra.dat"},
       kNote + "command-line argument 1, \"extra.dat\", is not used: record 12 of the parameter "
               "file names the initial-data file, \"n4.dat\"\n"},
      {"an empty override file",
       periN4,
       "",
       {},
       kNote + "the override file file_okf.dat holds no value: " + fromFile},
      {"an override value that is not a number",
       periN4,
       "quarter\n",
       {},
       kNote + "the override file file_okf.dat begins with \"quarter\", which is not a number: " +
           fromFile},
      {"an override value too large",
       periN4,
       "1e999 0.5\n",
       {},
       kNote +
           "the override file file_okf.dat begins with \"1e999\", which is too large for a "
           "double: " +
           fromFile},
      {"an override value repeated, of no number",
       periN4,
       "2**3\n",
       {},
       kNote + "the override file file_okf.dat begins with \"2**3\", which is not a number: " +
           fromFile},
      {"an override file that is a directory",
       periN4,
       nullptr,
       {},
       kNote + "the override file file_okf.dat cannot be read (Is a directory): " + fromFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", c.parameters);
    if (c.override != nullptr) writeFile(dir.path() / "file_okf.dat", c.override);
    if (std::string(c.what).ends_with("directory"))
      fs::create_directory(dir.path() / "file_okf.dat");
    RunOptions options;
    options.args = c.args;
    const RunResult result = runProgramWith(dir.path(), options);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(goldenOutputs("periN4", "n4.dat"), outputsIn(dir.path()));
  }
}

// Bodies with mass at one place get a note; massless ones at one place are harmless and get
// none.
TEST(Messages, NotesBodiesWithMassAtOnePlaceOnly) {
  const std::string samePlace =
      " both have mass and start at the same place (the initial-data file writes their "
      "coordinates alike): their potential energy is infinite and no integrator can start from "
      "this file; ";
  const std::string onAxis =
      "turnFactor 0, a multiple of N/4 = 1.5: the orbits are turned by whole half turns, so "
      "every pericentre lies on the x axis";
  const std::string noTilt =
      "tiltFactor 0, a multiple of N/2 = 3: with no tilt between the orbits, each body of the "
      "second chain starts where one of the first chain does, moving the other way.\n";
  struct Case {
    const char* what;
    std::map<int, std::string> fields;  // of periFlat: six bodies, no turn, no tilt
    std::string err;
  };
  const Case cases[] = {
      {"massless orbiting bodies", {{3, "1.0"}}, ""},
      {"massless central body",
       {{3, "0.0"}},
       kNote + "bodies 7 and 6" + samePlace +
           "15 pairs of bodies with mass start at the same place. In the pericentre layout this "
           "comes from " + onAxis + ", and from " + noTilt},
      {"the golden case", {}, expectedFile("periFlat", ".stderr")},
      {"no turn alone",
       {{7, "0.3"}},
       kNote + "bodies 7 and 6" + samePlace +
           "15 pairs of bodies with mass start at the same place. In the pericentre layout this "
           "comes from " + onAxis + ".\n"},
      {"no tilt alone",
       {{6, "0.3"}},
       kNote + "bodies 7 and 6" + samePlace +
           "2 pairs of bodies with mass start at the same place. In the pericentre layout this "
           "comes from " + noTilt},
      {"half-turn tilts, apart by rounding only",
       {{6, "0.3"}, {7, "3.0"}},
       kNote + "bodies 7 and 6 both have mass and overlap: 2.15e-05 m apart, 3.97e-14 times the "
               "sum of their radii (5.42e+08 m); 6 pairs of bodies with mass overlap. In the "
               "pericentre layout this comes from tiltFactor 3, a multiple of N/2 = 3: with the "
               "orbits tilted by half a turn about x, each body of the second chain starts where "
               "one of the first chain does, moving the other way.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", faults::withFields("periFlat", c.fields));
    const RunResult result = runProgram(dir.path());
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(c.err, result.err);
  }
}

TEST(Messages, RefusesABodyWithMassAndNoRadius) {
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", withField("periN4", 9, "1.0D+300"));
  const RunResult result = runProgram(dir.path());
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(
      "kelvara4: run refused: the result bodyRadius of body 1 is 0 for a body with mass: the "
      "parameters are too extreme for double precision (with bodyDensity 1e+300 kg/m^3 the "
      "radius's cube, 3 m / (4 pi density), is too small for a double)\n",
      result.err);
  EXPECT_TRUE(outputsIn(dir.path()).empty());
}

// An override file the user may not read is passed over with a note, as one that is absent
// is passed over in silence.
TEST(Messages, UnreadableOverrideFileIsPassedOverWithANote) {
  if (const std::string why = whyPermissionsWouldNotBind(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", readFile(kCases / "periN4" / "Kelvara4.dat"));
  writeFile(dir.path() / "file_okf.dat", "0.75\n");
  ASSERT_EQ(0, chmod((dir.path() / "file_okf.dat").c_str(), 0));
  RunOptions options;
  options.unprivileged = true;
  const RunResult result = runProgramWith(dir.path(), options);
  if (geteuid() != 0 && access((dir.path() / "file_okf.dat").c_str(), R_OK) == 0) {
    GTEST_SKIP() << "permission bits do not bind for this user";
  }
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kNote +
                "the override file file_okf.dat cannot be read (Permission denied): turnFactor "
                "0.25 from the parameter file is used\n",
            result.err);
  EXPECT_EQ(goldenOutputs("periN4", "n4.dat"), outputsIn(dir.path()));
}

// A name that holds a control character (a line feed, a tab, an escape) is shown escaped in
// the failures and refusals of all three programs: each stays one line on standard error, and
// no name can forge a second line.
TEST(Messages, NamesWithControlCharactersStayOnOneLine) {
  struct Case {
    const char* what;
    const char* program;
    std::vector<std::string> args;  // '@' stands for the control character
    std::string stdinText;          // '@' too
    std::string err;                // '@' stands for its escape
    bool fromALine = false;         // the name is read from a line, which a line feed ends
  };
  const std::string blankName = faults::withNameField("periN4", "");
  const Case cases[] = {
      {"kelvara4, an output that cannot be opened",
       KELVARA4_BINARY,
       {"no@such/n4.dat"},
       "",
       "kelvara4: cannot open file 'no@such/n4.dat': No such file or directory\n"},
      {"kelvara4, an answer at the console that cannot be opened",
       KELVARA4_BINARY,
       {},
       "no@such/n4.dat\n",
       "kelvara4: cannot open file 'no@such/n4.dat': No such file or directory\n",
       true},
      {"kelvara4, a name that lands on the parameter file",
       KELVARA4_BINARY,
       {"in@side/../Kelvara4.dat"},
       "",
       "kelvara4: run refused: command-line argument 1 names 'in@side/../Kelvara4.dat', which is "
       "the parameter file Kelvara4.dat: the initial-data file must not overwrite it\n"},
      {"kelvara4-check, a data file that cannot be opened",
       KELVARA4_CHECK_BINARY,
       {"--no-params", "no@such.dat"},
       "",
       "kelvara4-check: \"no@such.dat\": cannot be read: cannot be opened: No such file or "
       "directory\n"},
      {"kelvara4-check, a parameter file that cannot be opened",
       KELVARA4_CHECK_BINARY,
       {"--params", "no@such.dat", "ring8.dat"},
       "",
       "kelvara4-check: \"no@such.dat\": cannot be read as a parameter file: cannot be opened: "
       "No such file or directory\n"},
      {"kelvara4-check, a CSV file that cannot be written",
       KELVARA4_CHECK_BINARY,
       {"--no-params", "ring8.dat", "--csv", "no@such/out.csv"},
       "",
       "kelvara4-check: \"no@such/out.csv\": cannot be written: No such file or directory\n"},
      {"kelvara4-params, a file that cannot be written",
       KELVARA4_PARAMS_BINARY,
       {"-o", "no@such/params.dat"},
       "",
       "kelvara4-params: cannot open file 'no@such/params.dat': No such file or directory\n"},
      {"kelvara4-params, a file to explain that cannot be opened",
       KELVARA4_PARAMS_BINARY,
       {"--explain", "no@such.dat"},
       "",
       "kelvara4-params: cannot open file 'no@such.dat': No such file or directory\n"},
      {"kelvara4-params, a file to explain that the run stops reading",
       KELVARA4_PARAMS_BINARY,
       {"--explain", "in@side/../short.dat"},
       "",
       "kelvara4-params: \"in@side/../short.dat\": kelvara4 stops reading it at record 13\n"},
  };
  const struct {
    char character;
    const char* escape;
  } controls[] = {{'\n', "\\x0a"}, {'\t', "\\x09"}, {'\x1b', "\\x1b"}};
  const auto put = [](std::string text, const std::string& what) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
      text.replace(at, 1, what);
      at += what.size();
    }
    return text;
  };
  for (const auto& control : controls) {
    for (const Case& c : cases) {
      if (c.fromALine && control.character == '\n') continue;
      SCOPED_TRACE(std::string(c.what) + ", " + control.escape);
      const std::string character(1, control.character);
      TempDir dir;
      // record 12 blank, so that the name comes from the command line or the console
      writeFile(dir.path() / "Kelvara4.dat", blankName);
      // a parameter file that ends before its record 13
      writeFile(dir.path() / "short.dat",
                blankName.substr(0, blankName.rfind("\n", blankName.size() - 2) + 1));
      fs::create_directory(dir.path() / ("in" + character + "side"));
      writeFile(dir.path() / "ring8.dat",
                readFile(fs::path(KELVARA4_SOURCE_DIR) / "examples/default/expected/ring8.dat"));
      RunOptions options{{}, put(c.stdinText, character), c.program};
      for (const std::string& arg : c.args) options.args.push_back(put(arg, character));
      const RunResult result = runProgramWith(dir.path(), options);
      EXPECT_NE(0, result.status);
      EXPECT_EQ(put(c.err, control.escape), result.err);
    }
  }
}

// --help, -h and --version as the first argument answer and touch no file; anywhere else they
// are arguments like any other.
TEST(Messages, HelpAndVersionTouchNoFile) {
  struct Case {
    std::vector<std::string> args;
    const char* starts;  // how standard output begins
  };
  const Case cases[] = {
      {{"--help"}, "Usage: kelvara4 [FILE...]\n"},
      {{"-h", "ignored"}, "Usage: kelvara4 [FILE...]\n"},
      {{"--version"}, "kelvara4 " KELVARA4_VERSION "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;  // no parameter file: none is read
    RunOptions options;
    options.args = c.args;
    const RunResult result = runProgramWith(dir.path(), options);
    EXPECT_EQ(0, result.status);
    EXPECT_TRUE(result.out.starts_with(c.starts)) << result.out;
    EXPECT_EQ("", result.err);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }

  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", readFile(kCases / "periN4" / "Kelvara4.dat"));
  RunOptions options;
  options.args = {"n4.dat", "--help"};
  const RunResult result = runProgramWith(dir.path(), options);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(kNote +
                "command-line argument 1, \"n4.dat\", is not used: record 12 of the parameter "
                "file names the initial-data file, \"n4.dat\"\n" +
                kNote +
                "command-line argument 2, \"--help\", is not used: record 12 of the parameter "
                "file names the initial-data file, \"n4.dat\"\n",
            result.err);
  EXPECT_EQ(goldenOutputs("periN4", "n4.dat"), outputsIn(dir.path()));
}

// One orbiting body with mass: the orbit is built about the central mass alone, and the note
// gives the relative orbit the pair follows. Its figures against the two-body formulas, taken
// here from the start state by vis-viva with mu' = G (m1 + m2) (G and the units drop out of
// the ratios): the body starts at an apsis r0 = a (1 - e) with v0^2 = mu (1 + e) / r0, mu = G m1.
TEST(Messages, NotesTheRelativeOrbitOfOneOrbitingBodyWithMass) {
  struct Case {
    const char* fraction;
    const char* eccentricity;
    double axisRatio;     // a'/a
    double eccentricityAfter;
    double periodRatio;   // P'/P
    const char* start;
  };
  // the worked case: f = 0.5, e = 0.6: r0 = 0.4 a, v0^2 = 4 mu / a, mu' = 2 mu;
  // 1/a' = 2/r0 - v0^2/mu' = 5/a - 2/a, a' = a/3; r0 = a'(1 + e') gives e' = 0.2 at the
  // apocentre; P'/P = (1/3)^(3/2) sqrt(mu/mu') = 0.136083
  const Case cases[] = {
      {"0.5", "0.6", 1.0 / 3.0, 0.2, std::pow(1.0 / 3.0, 1.5) * std::sqrt(0.5),
       "starts at its apocentre"},
      // f = 0.9, e = 0.3: q = 0.9 x 1.3 = 1.17 > 1, the pericentre; a' = 0.7 / (2 - 1.17)
      {"0.9", "0.3", 0.7 / 0.83, 0.17, std::pow(0.7 / 0.83, 1.5) * std::sqrt(0.9),
       "starts at its pericentre"},
      // e < 0 starts at the far end: r0 = 1.4 a; q = 0.8 x 0.6 = 0.48; a' = 1.4 / 1.52
      {"0.8", "-0.4", 1.4 / 1.52, 0.52, std::pow(1.4 / 1.52, 1.5) * std::sqrt(0.8),
       "starts at its apocentre"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fraction) + " " + c.eccentricity);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat",
              faults::withFields("periN1", {{3, c.fraction}, {5, c.eccentricity}}));
    const RunResult result = runProgram(dir.path());
    EXPECT_EQ(0, result.status);
    ASSERT_TRUE(result.err.starts_with(kNote + "one orbiting body with mass: ")) << result.err;
    // "... a = X AU (R of the 1 AU asked for) and e = E, starts at ..., and takes Y years
    // (Q of the stated period of Z years) ..."
    const std::string& note = result.err;
    const auto numberAfter = [&](const std::string& marker) {
      const size_t at = note.find(marker);
      EXPECT_NE(std::string::npos, at) << marker;
      return at == std::string::npos ? 0.0 : std::stod(note.substr(at + marker.size()));
    };
    EXPECT_NEAR(c.axisRatio, numberAfter("AU ("), 1e-5);
    EXPECT_NEAR(c.axisRatio, numberAfter("a = "), 1e-5);  // a = 1 AU
    EXPECT_NEAR(c.eccentricityAfter, numberAfter(" and e = "), 1e-5);
    EXPECT_NEAR(c.periodRatio, numberAfter("years ("), 1e-5);
    EXPECT_NE(std::string::npos, note.find(c.start));
    EXPECT_EQ(std::string::npos, note.find('\n', note.find('\n') + 1)) << "one line only";

    // The checker shows the same figures, recovered from the file's bodies.
    const RunResult check = runProgram(dir.path(), {}, "", KELVARA4_CHECK_BINARY);
    EXPECT_EQ(0, check.status) << check.err;
    const size_t at = check.out.find("their relative orbit has a = ");
    ASSERT_NE(std::string::npos, at) << check.out;
    const std::string section = check.out.substr(at);
    EXPECT_NEAR(c.axisRatio, std::stod(section.substr(section.find("AU (") + 4)), 1e-5);
    EXPECT_NEAR(c.eccentricityAfter, std::stod(section.substr(section.find("e = ") + 4)), 1e-5);
    EXPECT_NEAR(c.periodRatio, std::stod(section.substr(section.find("years, ") + 7)), 1e-5);
    EXPECT_NE(std::string::npos,
              section.find(std::string(c.start).replace(0, 6, "starting")));
  }
  // Test particles (centralMassFraction 1) and several bodies get no such note.
  for (const auto& parameters :
       {faults::withField("periN1", 3, "1.0"), readFile(kCases / "periN4" / "Kelvara4.dat")}) {
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", parameters);
    EXPECT_EQ("", runProgram(dir.path()).err);
  }
}
