// kelvara4-params run as a program in a fresh folder: the files it writes, read back by the
// run's own reader and run through kelvara4; every refusal, with the folder left as it was;
// --explain on the shipped example and on files the run notes, refuses or cannot read to the
// end; --help and --version.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "params/default_parameters.h"
#include "params/params_tool.h"
#include "params/value_text.h"
#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/run_harness.h"
#include "tests/params/params_test_support.h"
#include "tests/status_printing.h"

namespace fs = std::filesystem;

namespace {

// The tests below run the built binaries from fresh folders, so the shipped files are reached
// through the source tree.
const fs::path kSource = KELVARA4_SOURCE_DIR;
const fs::path kDefaultExample = kSource / "examples" / "default" / "Kelvara4.dat";
// kEarlier is written under the output name before a run, so a snapshot taken after the run can
// show that the file stayed as it was.
const std::string kEarlier = "an earlier file, which a refused or failed write leaves alone\n";

// Runs the kelvara4-params binary in dir with args. runProgram given no binary runs kelvara4
// itself, as the tests further down do.
RunResult runParams(const fs::path& dir, const std::vector<std::string>& args) {
  return runProgram(dir, args, "", KELVARA4_PARAMS_BINARY);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Each line keeps its line feed, and a last line that had none gains one, so that lines can be
  // compared with the tool's output one by one.
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

// The note on standard error after a file written without --from, when no record of
// turnFactor, tiltFactor and inclinationAngle is named.
const std::string kShippedBaseNote =
    "kelvara4-params: note: the records not named take the values of the shipped example "
    "examples/default/Kelvara4.dat, among them turnFactor 0.5, tiltFactor 0.01, "
    "inclinationAngle 0.1 rad (each orbit turned and tilted against the one before, all "
    "inclined; name them 0 for bodies on one orbit); kelvara4-params --help lists them, and "
    "--from FILE starts from a file of yours\n";

// Standard error without the one note on the shipped example's values that every file written
// without --from gets (its wording depends on the records named).
std::string withoutShippedBaseNote(const std::string& err) {
  const std::string start =
      "kelvara4-params: note: the records not named take the values of the shipped example "
      "examples/default/Kelvara4.dat";
  // Only the first such note is cut, from its start up to and including its line feed. Text
  // without the note comes back whole.
  const size_t at = err.find(start);
  if (at == std::string::npos) return err;
  return err.substr(0, at) + err.substr(err.find('\n', at) + 1);
}

// The shipped example with columns 60 onward of some records replaced (record k by
// fields[k]), and only its first `records` records.
std::string shippedExampleWith(const std::map<int, std::string>& fields,
                               int records = kRecordCount) {
  std::string text;
  int number = 0;
  // number counts records from 1, and the loop stops once it passes `records`, so a shortened text
  // always ends after a whole line.
  for (std::string line : linesOf(readFile(kDefaultExample))) {
    if (++number > records) break;
    if (const auto field = fields.find(number); field != fields.end()) {
      // The label columns are kept and everything from the value column on is replaced. An empty
      // field leaves a line with the label and dots alone.
      line = line.substr(0, kLabelColumns) + field->second + "\n";
    }
    text += line;
  }
  return text;
}

// The rows --explain shows for the shipped example, record k in kShippedRows[k - 1].
const std::string kTableHead =
    " #  parameter            columns  text in the columns  value read\n";
// The text column shows the raw characters in the record's columns, such as 1.98892D+30 with its D
// exponent as in the file. The value column shows the double printed short with its unit. Integer
// and name fields span columns 60-71, and real fields span 60-70.
const std::vector<std::string> kShippedRows = {
    " 1  orbiterCount         60-71    \"8\"                  8\n",
    " 2  totalMass            60-70    \"1.98892D+30\"        1.98892e+30 kg\n",
    " 3  centralMassFraction  60-70    \"0.999\"              0.999\n",
    " 4  semiMajorAxisAu      60-70    \"5.2\"                5.2 AU\n",
    " 5  eccentricity         60-70    \"0.05\"               0.05\n",
    " 6  turnFactor           60-70    \"0.5\"                0.5\n",
    " 7  tiltFactor           60-70    \"0.01\"               0.01\n",
    " 8  inclinationAngle     60-70    \"0.1\"                0.1 rad\n",
    " 9  bodyDensity          60-70    \"1300.0\"             1300 kg/m^3\n",
    "10  layoutMode           60-71    \"0\"                  0\n",
    "11  headerParameter      60-70    \"0.01\"               0.01\n",
    "12  initialDataFileName  60-71    \"ring8.dat\"          \"ring8.dat\"\n",
    "13  trailerParameter     60-71    \"1000\"               1000\n",
};

// The table of the first `records` rows of the shipped example, some replaced (row k by
// rows[k]), and the blank line after it.
std::string shippedTable(const std::map<int, std::string>& rows, int records = kRecordCount) {
  // A row given in rows replaces the shipped row of that record number, and the other rows stay as
  // shipped.
  std::string table = kTableHead;
  for (int number = 1; number <= records; ++number) {
    const auto row = rows.find(number);
    table += row != rows.end() ? row->second : kShippedRows[number - 1];
  }
  return table + "\n";
}

}  // namespace

// Without arguments: the shipped example on standard output, but for the spelling of
// totalMass, which the tool writes in its shortest form.
TEST(ParamsProgram, WritesTheShippedExamplesValuesWithoutArguments) {
  TempDir dir;
  const RunResult result = runParams(dir.path(), {});
  EXPECT_EQ(0, result.status);
  // The only thing on standard error is the note on the shipped example's values.
  EXPECT_EQ(kShippedBaseNote, result.err);
  std::vector<std::string> expected = linesOf(readFile(kDefaultExample));
  // Index 1 is record 2: the shipped file spells the mass 1.98892D+30, and the tool writes it as
  // 1.98892E30.
  expected[1] = "Total mass of the system, kg...............................1.98892E30\n";
  EXPECT_EQ(expected, linesOf(result.out));
  // Without -o the file goes to standard output, and the folder stays empty.
  EXPECT_TRUE(fs::is_empty(dir.path()));

  // The output is then put in a file and read the way the run reads it, which must give the
  // defaults exactly and without notes.
  writeFile(dir.path() / "Kelvara4.dat", result.out);
  const params_test::ReadBack read = params_test::readAsTheRunDoes(dir.path() / "Kelvara4.dat");
  ASSERT_TRUE(read.report.complete());
  EXPECT_EQ(std::vector<std::string>{}, read.notes);
  params_test::expectSameParameters(kDefaultParameters, read.values);
}

// Each value given is what the run reads, bit for bit, without a note; the others are the
// defaults. A file already there is replaced whole, and nothing else is left in the folder.
TEST(ParamsProgram, WritesFilesTheRunReadsBackBitForBit) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(Parameters&)> expect;
  };
  // The values may come in several forms: a bare 5 for semiMajorAxisAu means 5.0 AU, a D exponent
  // and a leading + are both taken, and -0 keeps its sign. A name may hold a blank and a comma.
  // The last case names all 13 records in reverse order.
  const Case cases[] = {
      {{"totalMass=1.98892e30", "semiMajorAxisAu=5"},
       [](Parameters& p) {
         p.totalMass = 1.98892e30;
         p.semiMajorAxisAu = 5.0;
       }},
      {{"totalMass=4.9e-324", "eccentricity=-0.9999999", "inclinationAngle=0.1",
        "semiMajorAxisAu=1e-5", "trailerParameter=-2147483648"},
       [](Parameters& p) {
         p.totalMass = 4.9e-324;
         p.eccentricity = -0.9999999;
         p.inclinationAngle = 0.1;
         p.semiMajorAxisAu = 1e-5;
         p.trailerParameter = std::numeric_limits<int32_t>::min();
       }},
      {{"orbiterCount=1000", "centralMassFraction=1", "turnFactor=-0", "tiltFactor=1e300",
        "layoutMode=2147483647", "headerParameter=.0123456789", "initialDataFileName=a b,c.dat"},
       [](Parameters& p) {
         p.orbiterCount = 1000;
         p.centralMassFraction = 1.0;
         p.turnFactor = -0.0;
         p.tiltFactor = 1e300;
         p.layoutMode = std::numeric_limits<int32_t>::max();
         p.headerParameter = 0.0123456789;
         p.initialDataFileName = toName12("a b,c.dat");
       }},
      {{"bodyDensity=1.5D3", "eccentricity=+0.3", "orbiterCount=+7", "headerParameter=-1.5e-300"},
       [](Parameters& p) {
         p.bodyDensity = 1500.0;
         p.eccentricity = 0.3;
         p.orbiterCount = 7;
         p.headerParameter = -1.5e-300;
       }},
      {{"trailerParameter=0", "initialDataFileName=tp16.dat", "headerParameter=0", "layoutMode=4",
        "bodyDensity=1000", "inclinationAngle=0", "tiltFactor=0", "turnFactor=0.5",
        "eccentricity=0.1", "semiMajorAxisAu=3", "centralMassFraction=1", "totalMass=1.98892e30",
        "orbiterCount=16"},
       [](Parameters& p) {
         // The aggregate lists every field in record order, so no default is left in this case.
         p = Parameters{16,  1.98892e30,           1.0, 3.0, 0.1, 0.5, 0.0, 0.0, 1000.0, 4,
                        0.0, toName12("tp16.dat"), 0};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TempDir dir;
    // The earlier file must be replaced whole by the new one.
    writeFile(dir.path() / "params.dat", kEarlier);
    std::vector<std::string> args = c.args;
    // -o comes after the NAME=VALUE arguments.
    args.insert(args.end(), {"-o", "params.dat"});
    const RunResult result = runParams(dir.path(), args);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.out);
    // The wording of the base note depends on the records named, and it is absent when all are
    // named, so it is cut before the comparison.
    EXPECT_EQ("", withoutShippedBaseNote(result.err));
    // The folder must hold only params.dat after the write, with nothing left beside it.
    EXPECT_EQ(std::vector<std::string>{"params.dat"}, [&] {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
      }
      return names;
    }());
    const params_test::ReadBack read = params_test::readAsTheRunDoes(dir.path() / "params.dat");
    ASSERT_TRUE(read.report.complete());
    EXPECT_EQ(std::vector<std::string>{}, read.notes);
    Parameters expected = kDefaultParameters;
    c.expect(expected);
    params_test::expectSameParameters(expected, read.values);
  }
}

// Every refusal names what it refuses; usage errors exit with 2, refused values with 1, and
// neither writes or changes a file.
TEST(ParamsProgram, RefusesWithTheReasonAndChangesNoFile) {
  const std::string prefix = "kelvara4-params: ";
  // The parameter names in record order, as the message for an unknown name lists them.
  const std::string names =
      "orbiterCount, totalMass, centralMassFraction, semiMajorAxisAu, eccentricity, turnFactor, "
      "tiltFactor, inclinationAngle, bodyDensity, layoutMode, headerParameter, "
      "initialDataFileName, trailerParameter";
  // These hints end the messages for bad reals: realHint after a text that is not a number, and
  // the unit lines after the name of the record that takes them.
  const std::string realHint = " (write a decimal number such as 5.2, -0.25 or 1.5e-3)";
  const std::string refused = prefix + "run refused: parameter file record ";
  const std::string au = "; semiMajorAxisAu takes AU, or m or km (1 AU = 149597870691 m)";
  const std::string kg = "; totalMass takes kg, or Msun (1 Msun = 1.98892e30 kg)";
  struct Case {
    std::vector<std::string> args;  // followed by -o params.dat, unless they hold -o or --explain
    int status;
    std::string err;
  };
  // Command-line misuse exits with 2, and bad values exit with 1. Names match without regard to
  // case, so Eccentricity and ECCENTRICITY are the same record given twice, and a near miss gets a
  // suggestion. An option after -o is not taken as its file. Every bad value is reported in one
  // run. The run's own refusals come in record order, which is why orbiterCount precedes
  // bodyDensity although it was given second. A value with no fitting text names the nearest text
  // that fits and suggests --round.
  const Case cases[] = {
      // The command line.
      {{"-x"}, 2, prefix + "unknown option \"-x\" (kelvara4-params --help explains the options)\n"},
      {{"--output", "params.dat"},
       2,
       prefix + "unknown option \"--output\" (kelvara4-params --help explains the options)\n"},
      {{"nonsense"},
       2,
       prefix + "\"nonsense\" is not NAME=VALUE (kelvara4-params --help lists the parameters)\n"},
      {{"semimajoraxis=5"},
       2,
       prefix +
           "unknown parameter \"semimajoraxis\" in \"semimajoraxis=5\": did you mean "
           "semiMajorAxisAu?\n"},
      {{"speed=5"},
       2,
       prefix + "unknown parameter \"speed\" in \"speed=5\"; the parameters are " + names + "\n"},
      {{"Eccentricity=0.1", "orbiterCount=4", "ECCENTRICITY=0.2"},
       2,
       prefix + "eccentricity is given twice: \"Eccentricity=0.1\" and \"ECCENTRICITY=0.2\"\n"},
      {{"--from"}, 2, prefix + "--from needs a file name\n"},
      {{"--from", "a.dat", "--from", "b.dat"}, 2, prefix + "--from is given twice\n"},
      {{"--strict", "orbiterCount=4"},
       2,
       prefix + "--strict goes with --explain (a file written is always read without notes)\n"},
      {{"--explain", "--from", "a.dat"},
       2,
       prefix + "--explain only reads a file: --from does not go with it\n"},
      {{"=5"}, 2, prefix + "unknown parameter \"\" in \"=5\"; the parameters are " + names + "\n"},
      {{"eccentricity=0.1", "orbiterCount=4", "eccentricity=0.2"},
       2,
       prefix + "eccentricity is given twice: \"eccentricity=0.1\" and \"eccentricity=0.2\"\n"},
      {{"-o"}, 2, prefix + "-o needs a file name\n"},
      {{"-o", ""}, 2, prefix + "-o needs a file name\n"},
      {{"-o", "--explain"}, 2, prefix + "-o needs a file name\n"},
      {{"-o", "params.dat", "-o", "other.dat"}, 2, prefix + "-o is given twice\n"},
      {{"--explain", "-o", "params.dat"},
       2,
       prefix + "--explain only reads a file: -o does not go with it\n"},
      {{"--explain", "a.dat", "b.dat"},
       2,
       prefix + "--explain reads one file, not \"a.dat\" and \"b.dat\"\n"},
      // The values, each refused with its reason, all of them at once.
      {{"semiMajorAxisAu=5x"},
       1,
       prefix + "semiMajorAxisAu: \"5x\" is not a number" + realHint + au + "\n"},
      {{"totalMass=nan", "turnFactor=-inf"},
       1,
       prefix + "totalMass: \"nan\" is not a finite number" + kg + "\n" + prefix +
           "turnFactor: \"-inf\" is not a finite number; turnFactor takes multiples of 2 pi/N, "
           "without a unit\n"},
      {{"totalMass=1e400"},
       1,
       prefix + "totalMass: \"1e400\" is beyond the doubles: its magnitude is above 1.8e308, or "
                "not 0 and below 4.9e-324" + kg + "\n"},
      // Units: one the record does not take, and conversions beyond the doubles.
      {{"eccentricity=0.5deg", "semiMajorAxisAu=1Msun"},
       1,
       prefix + "eccentricity: \"0.5deg\" is in \"deg\", a unit eccentricity does not take; "
                "eccentricity takes a number without a unit\n" +
           prefix + "semiMajorAxisAu: \"1Msun\" is in \"Msun\", a unit semiMajorAxisAu does "
                    "not take" + au + "\n"},
      {{"totalMass=1e300Msun", "semiMajorAxisAu=1e-320m", "bodyDensity=1e306g/cm3"},
       1,
       prefix + "totalMass: \"1e300Msun\" is beyond the doubles in kg" + kg + "\n" + prefix +
           "semiMajorAxisAu: \"1e-320m\" is beyond the doubles in AU" + au + "\n" + prefix +
           "bodyDensity: \"1e306g/cm3\" is beyond the doubles; bodyDensity takes kg/m^3, or "
           "g/cm^3\n"},
      {{"orbiterCount=8.0", "trailerParameter=2147483648"},
       1,
       prefix + "orbiterCount: \"8.0\" is not a whole number (write digits alone, such as 8)\n" +
           prefix +
           "trailerParameter: \"2147483648\" is outside the integers from -2147483648 to "
           "2147483647\n"},
      {{"initialDataFileName=averyveryverylong.dat"},
       1,
       prefix + "initialDataFileName: \"averyveryverylong.dat\" has 21 characters: record 12 "
                "holds at most 12\n"},
      {{"initialDataFileName="},
       1,
       prefix + "initialDataFileName: the name is blank (a blank record 12 makes kelvara4 take "
                "the name from its command line or ask for it: give the name here)\n"},
      {{"initialDataFileName= ring8.dat"},
       1,
       prefix + "initialDataFileName: \" ring8.dat\" begins with a blank, which kelvara4 drops\n"},
      // Values the run refuses, in its words.
      {{"eccentricity=1"}, 1, refused + "5, eccentricity, is 1: it must be above -1 and below 1\n"},
      {{"bodyDensity=-1", "orbiterCount=0"},
       1,
       refused + "1, orbiterCount (number of orbiting bodies), is 0: it must be from 1 to 1000\n" +
           refused + "9, bodyDensity (density of the bodies, kg/m^3), is -1: it must be above 0\n"},
      {{"orbiterCount=1", "centralMassFraction=0"},
       1,
       prefix + "run refused: parameter file records 1 and 3, orbiterCount 1 and "
                "centralMassFraction 0: a single orbiting body about a central body without "
                "mass feels no pull, so it has no orbit\n"},
      {{"initialDataFileName=Kelvara4Err"},
       1,
       prefix + "run refused: parameter file record 12, initialDataFileName, names "
                "'Kelvara4Err', which is the report file Kelvara4Err: the initial-data file "
                "must not overwrite it\n"},
      // Values no text of their field gives back.
      {{"semiMajorAxisAu=1.2345678901234567"},
       1,
       prefix + "semiMajorAxisAu: 1.2345678901234567 AU: no text of at most 11 characters "
                "reads back as this double; the nearest that fits is 1.23456789 (relative "
                "difference -1.0e-10): give --round to write it, or write "
                "semiMajorAxisAu=1.23456789\n"},
      {{"inclinationAngle=30deg"},
       1,
       prefix + "inclinationAngle: \"30deg\" = 0.5235987755982988 rad: no text of at most 11 "
                "characters reads back as this double; the nearest that fits is .5235987756 "
                "(relative difference 3.2e-12): give --round to write it, or write "
                "inclinationAngle=.5235987756\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    TempDir dir;
    writeFile(dir.path() / "params.dat", kEarlier);
    std::vector<std::string> args = c.args;
    // The cases that already give -o or --explain are testing those options together, so -o
    // params.dat is added only to the others.
    if (std::find(args.begin(), args.end(), "-o") == args.end() &&
        std::find(args.begin(), args.end(), "--explain") == args.end()) {
      args.insert(args.end(), {"-o", "params.dat"});
    }
    // The snapshot of the folder before the run must equal the one after it, including the
    // kEarlier file.
    const auto before = faults::snapshot(dir.path());
    const RunResult result = runParams(dir.path(), args);
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(before, faults::snapshot(dir.path()));
  }
}

// A file that cannot be written is not written at all, and the message gives the system's
// reason; whatever was under the name stays as it was.
TEST(ParamsProgram, FailedWritesGiveTheSystemsReasonAndChangeNothing) {
  struct Case {
    const char* output;
    rlim_t fileSizeLimit;
    const char* err;
  };
  // The size limit of 100 bytes is below the size of the 13-record file, so opening succeeds and
  // the write fails with File too large. /dev/full also opens but fails on writing. The other
  // cases fail on opening.
  const Case cases[] = {
      {"folder", RLIM_INFINITY, "kelvara4-params: cannot open file 'folder': Is a directory\n"},
      {".", RLIM_INFINITY, "kelvara4-params: cannot open file '.': Is a directory\n"},
      {"nodir/params.dat", RLIM_INFINITY,
       "kelvara4-params: cannot open file 'nodir/params.dat': No such file or directory\n"},
      {"params.dat", 100, "kelvara4-params: cannot write file 'params.dat': File too large\n"},
      {"/dev/full", RLIM_INFINITY,
       "kelvara4-params: cannot write file '/dev/full': No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // The /dev/full case is skipped where that device cannot be written to.
    if (std::string(c.output) == "/dev/full" && access("/dev/full", W_OK) != 0) continue;
    TempDir dir;
    writeFile(dir.path() / "params.dat", kEarlier);
    // folder is a directory that the first case names as the output.
    fs::create_directory(dir.path() / "folder");
    const auto before = faults::snapshot(dir.path());
    RunOptions options{{"orbiterCount=4", "-o", c.output}, "", KELVARA4_PARAMS_BINARY};
    options.fileSizeLimit = c.fileSizeLimit;
    const RunResult result = runProgramWith(dir.path(), options);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(c.err, result.err);
    // Even params.dat under a size limit must still hold kEarlier afterwards, so a failed write
    // leaves the old file whole.
    EXPECT_EQ(before, faults::snapshot(dir.path()));
  }
}

// What the user may not write is not replaced: a file without write permission, or one in a
// folder that takes no new file.
TEST(ParamsProgram, LeavesAFileTheUserMayNotReplaceAlone) {
  // The cases rely on permission bits binding the child process, so the test is skipped with the
  // helper's reason when it gives one.
  if (const std::string why = whyPermissionsWouldNotBind(KELVARA4_PARAMS_BINARY); !why.empty())
    GTEST_SKIP() << why;
  struct Case {
    mode_t filePermissions;
    mode_t directoryPermissions;
    const char* err;
  };
  // 0444 makes the file read-only in a writable folder. 0555 leaves the file writable but lets the
  // folder take no new entry, and that alone refuses the write. This shows the new content goes to
  // a new file created in the folder.
  const Case cases[] = {
      {0444, 0777, "kelvara4-params: cannot open file 'params.dat': Permission denied\n"},
      {0666, 0555,
       "kelvara4-params: cannot open file 'params.dat': cannot create a file in its directory "
       "'.' for the new content: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    writeFile(dir.path() / "params.dat", kEarlier);
    chmod((dir.path() / "params.dat").c_str(), c.filePermissions);
    chmod(dir.path().c_str(), c.directoryPermissions);
    const auto before = faults::snapshot(dir.path());
    RunOptions options{{"-o", "params.dat"}, "", KELVARA4_PARAMS_BINARY};
    // The child runs unprivileged so that the permissions set above apply to it.
    options.unprivileged = true;
    const RunResult result = runProgramWith(dir.path(), options);
    // The folder is made writable again right after the run, so every later step meets a writable
    // folder.
    chmod(dir.path().c_str(), 0777);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(before, faults::snapshot(dir.path()));
  }
}

// Every shipped example, written anew by the tool from the values the run reads in it, runs
// through kelvara4 without a word and gives exactly the example's expected files; so does a
// file with other values.
TEST(ParamsProgram, WrittenFilesRunThroughKelvara4WithoutAWord) {
  int examples = 0;
  for (const auto& example : fs::directory_iterator(kSource / "examples")) {
    SCOPED_TRACE(example.path().string());
    ++examples;
    // The values are taken as the run reads them from the shipped file, not from its text, so the
    // tool must write them anew in its own spelling.
    const params_test::ReadBack shipped =
        params_test::readAsTheRunDoes(example.path() / "Kelvara4.dat");
    ASSERT_TRUE(shipped.report.complete());
    std::vector<std::string> args;
    // One NAME=VALUE argument is built per record, so every record is named and none falls back to
    // a default.
    for (const ParameterRecord& record : kParameterRecords) {
      std::string value;
      switch (record.kind()) {
        case FieldKind::Integer:
          value = std::to_string(shipped.values.*record.integer());
          break;
        case FieldKind::Real:
          // A real is passed as showReal prints it, the same form the problem messages use for
          // values.
          value = showReal(shipped.values.*record.real());
          break;
        case FieldKind::Text: {
          const Name12& name = shipped.values.*record.text();
          value = std::string(name.begin(), name.end());
          // Name12 is padded with blanks, which are cut so the argument holds the name alone.
          value.erase(value.find_last_not_of(' ') + 1);
          break;
        }
      }
      args.push_back(std::string(record.name) + "=" + value);
    }
    // The file is written as Kelvara4.dat because kelvara4 run without arguments reads that name.
    args.insert(args.end(), {"-o", "Kelvara4.dat"});
    TempDir dir;
    const RunResult written = runParams(dir.path(), args);
    ASSERT_EQ(0, written.status) << written.err;
    const RunResult run = runProgram(dir.path());
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ("", run.err);
    // Every file in the example's expected folder must match, byte for byte, the file of the same
    // name that the run wrote.
    for (const auto& expected : fs::directory_iterator(example.path() / "expected")) {
      SCOPED_TRACE(expected.path().filename().string());
      EXPECT_EQ(readFile(expected.path()), readFile(dir.path() / expected.path().filename()));
    }
  }
  // The count makes sure the loop ran over all four examples and did not pass silently over an
  // empty folder.
  EXPECT_EQ(4, examples);

  TempDir dir;
  // Values that no example holds: three bodies with layoutMode 4, eccentricity 0.6 and a 1 AU
  // orbit, written to a new initial-data name.
  const RunResult written = runParams(
      dir.path(), {"orbiterCount=3", "layoutMode=4", "eccentricity=0.6", "semiMajorAxisAu=1",
                   "initialDataFileName=k3.dat", "-o", "Kelvara4.dat"});
  ASSERT_EQ(0, written.status) << written.err;
  const RunResult run = runProgram(dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  // The run writes its initial-data file under the name from record 12.
  EXPECT_TRUE(fs::exists(dir.path() / "k3.dat"));
}

// The shipped example as the run reads it, from Kelvara4.dat by default; the file is only
// read.
TEST(ParamsProgram, ExplainsTheShippedExample) {
  TempDir dir;
  fs::copy_file(kDefaultExample, dir.path() / "Kelvara4.dat");
  const auto before = faults::snapshot(dir.path());
  // --explain without a file name reads Kelvara4.dat, as the run does.
  const RunResult result = runParams(dir.path(), {"--explain"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
  EXPECT_EQ("Kelvara4.dat, as kelvara4 reads it:\n\n" + shippedTable({}) +
                "kelvara4 reads all 13 records and accepts the values, without notes.\n",
            result.out);
  // Explaining only reads: the folder is unchanged afterwards.
  EXPECT_EQ(before, faults::snapshot(dir.path()));
}

// The run's notes, its refusals and where its read stops, each in the run's words after the
// records read; notes leave the status 0, a refusal or a stop makes it 1.
TEST(ParamsProgram, ExplainsNotesRefusalsAndWhereTheReadStops) {
  struct Case {
    const char* what;
    std::string file;
    int status;
    std::string out;  // after the first line and the blank line
    std::string err;
  };
  // " 1.98892D+30" takes 12 characters, but only columns 60-70 are read. The run therefore takes "
  // 1.98892D+3", which is 1988.92, and notes the 0 left past column 70. Notes keep the status at
  // 0. When a field does not convert, the table ends at the record before it, because the read
  // stops there. A blank name is not a note: the run takes the name from its command line instead.
  const Case cases[] = {
      {"implied decimals and a value past its field",
       shippedExampleWith({{2, " 1.98892D+30"}, {4, "5"}}), 0,
       shippedTable({{2, " 2  totalMass            60-70    \" 1.98892D+3\"        1988.92 kg\n"},
                     {4, " 4  semiMajorAxisAu      60-70    \"5\"                  5e-05 AU\n"}}) +
           "note: parameter file record 2, totalMass: the value goes on past column 70 "
           "(\"1.98892D+3\" then \"0\"); only columns 60-70 are read, giving 1988.92 kg\n"
           "note: parameter file record 4, semiMajorAxisAu, \"5\" has no decimal point and is "
           "read with five implied decimals as 5e-05 AU; write 5.0 for 5 AU, or 0.00005 to keep "
           "5e-05 AU\n"
           "kelvara4 reads all 13 records and accepts the values, with the notes above.\n",
       ""},
      {"a value the run refuses", shippedExampleWith({{5, "1.0"}}), 1,
       shippedTable({{5, " 5  eccentricity         60-70    \"1.0\"                1\n"}}) +
           "run refused: parameter file record 5, eccentricity, is 1: it must be above -1 and "
           "below 1\n"
           "kelvara4 reads all 13 records but refuses the values: it writes no file and exits "
           "with status 1.\n",
       "kelvara4-params: params.dat: kelvara4 refuses its values\n"},
      {"a short file", shippedExampleWith({}, 10), 1,
       shippedTable({}, 10) +
           "cannot read the parameter file params.dat: the file ends before record 11, "
           "headerParameter (13 records are needed)\n"
           "kelvara4 stops reading at record 11: it writes the read-error record and no "
           "initial-data file, and exits with status 1.\n",
       "kelvara4-params: params.dat: kelvara4 stops reading it at record 11\n"},
      {"a field that does not convert", shippedExampleWith({{5, "abc"}}), 1,
       shippedTable({}, 4) +
           "cannot read the parameter file params.dat: record 5, eccentricity, columns 60-62 "
           "hold \"abc\": not a number\n"
           "kelvara4 stops reading at record 5: it writes the read-error record and no "
           "initial-data file, and exits with status 1.\n",
       "kelvara4-params: params.dat: kelvara4 stops reading it at record 5\n"},
      {"a blank name", shippedExampleWith({{12, ""}}), 0,
       shippedTable({{12, "12  initialDataFileName  60-71    \"\"                   (blank)\n"}}) +
           "record 12 is blank: kelvara4 takes the initial-data file's name from its first "
           "command-line argument, or asks for it.\n"
           "kelvara4 reads all 13 records and accepts the values, without notes.\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "params.dat", c.file);
    const auto before = faults::snapshot(dir.path());
    // The file is named explicitly here, so its name heads the output instead of Kelvara4.dat.
    const RunResult result = runParams(dir.path(), {"--explain", "params.dat"});
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ("params.dat, as kelvara4 reads it:\n\n" + c.out, result.out);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(before, faults::snapshot(dir.path()));
  }
}

TEST(ParamsProgram, ExplainGivesTheSystemsReasonForAFileItCannotOpen) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  // The cases cover the default name missing, a named file missing, and a directory given as the
  // file. Each one exits with 1 and gives the system's reason.
  const Case cases[] = {
      {{"--explain"},
       "kelvara4-params: cannot open file 'Kelvara4.dat': No such file or directory\n"},
      {{"--explain", "missing.dat"},
       "kelvara4-params: cannot open file 'missing.dat': No such file or directory\n"},
      {{"--explain", "folder"}, "kelvara4-params: cannot open file 'folder': Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    const RunResult result = runParams(dir.path(), c.args);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(c.err, result.err);
  }
}

TEST(ParamsProgram, TellsItsVersion) {
  TempDir dir;
  const RunResult result = runParams(dir.path(), {"--version"});
  EXPECT_EQ(0, result.status);
  // KELVARA4_VERSION comes from the build and is printed after the program's name.
  EXPECT_EQ(std::string("kelvara4-params ") + KELVARA4_VERSION + "\n", result.out);
  EXPECT_EQ("", result.err);
}

// --help, wherever it stands, shows the usage, every parameter with its unit, range and
// default, and the exit statuses, and writes nothing.
TEST(ParamsProgram, ExplainsItsCommandLine) {
  // --help wins wherever it stands, even after a value and -o: the status is 0 and nothing is
  // written.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"orbiterCount=5", "-o", "x.dat", "--help"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    TempDir dir;
    const RunResult result = runParams(dir.path(), args);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(paramsHelpText(), result.out);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
  // Each line below must be present whole in the help text; the other lines are not checked.
  const std::vector<std::string> lines = linesOf(paramsHelpText());
  for (const char* line : {
           "Usage: kelvara4-params [--from FILE] [--round] [NAME=VALUE ...] [-o FILE]\n",
           "       kelvara4-params --explain [--strict] [FILE]\n",
           "   #  NAME                 kind, unit     valid values          when not named\n",
           "   1  orbiterCount         integer        from 1 to 1000        8\n",
           "   2  totalMass            real, kg       above 0               1.98892E30\n",
           "   5  eccentricity         real           above -1 and below 1  0.05\n",
           "   9  bodyDensity          real, kg/m^3   above 0               1300.0\n",
           "  12  initialDataFileName  name           1 to 12 characters    ring8.dat\n",
           "  13  trailerParameter     integer        any                   1000\n",
           "Exit status:\n",
       }) {
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
  }
}

namespace {

const fs::path kKeplerExample = kSource / "examples" / "kepler-orbit" / "Kelvara4.dat";

// The value the run reads from record `name` of the file at `path`.
double realRead(const fs::path& path, const char* name) {
  // The read must also be complete and give no note. name must name a real record, because the
  // result of findParameter is dereferenced.
  const params_test::ReadBack read = params_test::readAsTheRunDoes(path);
  EXPECT_TRUE(read.report.complete());
  EXPECT_EQ(std::vector<std::string>{}, read.notes);
  return read.values.*findParameter(name)->real();
}

}  // namespace

// --from: the records not named keep the file's values as the run reads them, without the note
// on the shipped example; the records named take the values given, in their units.
TEST(ParamsProgram, StartsFromAFileAsTheRunReadsIt) {
  TempDir dir;
  // --round lets 30deg through, since its radians need more digits than 11 columns hold. 1AU shows
  // that a value may carry the unit the record takes.
  const RunResult result = runParams(
      dir.path(), {"--from", kKeplerExample.string(), "--round", "orbiterCount=100",
                   "semiMajorAxisAu=1AU", "eccentricity=0.2", "inclinationAngle=30deg",
                   "turnFactor=0", "tiltFactor=0", "-o", "Kelvara4.dat"});
  EXPECT_EQ(0, result.status);
  // --from drops the shipped-base note, so the only line left is the rounding of inclinationAngle
  // with its relative difference.
  EXPECT_EQ(
      "kelvara4-params: inclinationAngle: \"30deg\" = 0.5235987755982988 rad is written as "
      ".5235987756 (relative difference 3.2e-12)\n",
      result.err);
  // The records not named keep the values the run reads from the Kepler example.
  Parameters expected = params_test::readAsTheRunDoes(kKeplerExample).values;
  expected.orbiterCount = 100;
  expected.semiMajorAxisAu = 1.0;
  expected.eccentricity = 0.2;
  // The run reads the rounded text back, not the exact radians of 30 degrees.
  expected.inclinationAngle = 0.5235987756;
  expected.turnFactor = 0.0;
  expected.tiltFactor = 0.0;
  const params_test::ReadBack read = params_test::readAsTheRunDoes(dir.path() / "Kelvara4.dat");
  EXPECT_EQ(std::vector<std::string>{}, read.notes);
  params_test::expectSameParameters(expected, read.values);

  // The file just written as the base of the next: unchanged but for the record named.
  const RunResult next =
      runParams(dir.path(), {"--from", "Kelvara4.dat", "eccentricity=0.4", "-o", "next.dat"});
  EXPECT_EQ(0, next.status);
  EXPECT_EQ("", next.err);
  expected.eccentricity = 0.4;
  params_test::expectSameParameters(expected,
                                    params_test::readAsTheRunDoes(dir.path() / "next.dat").values);
}

// A file the run would not read is refused with the run's own message, and nothing is
// written; a file the run reads with notes is taken as read, with the notes.
TEST(ParamsProgram, RefusesToStartFromAFileTheRunCannotRead) {
  struct Case {
    const char* what;
    std::string base;  // the text of base.dat; "" for none
    int status;
    std::string err;
  };
  // When the base cannot be opened or read, the error comes in the run's own words. A value the
  // run refuses is refused even though orbiterCount is named, because eccentricity is not named
  // anew.
  const Case cases[] = {
      {"no file", "", 1,
       "kelvara4-params: cannot open file 'base.dat': No such file or directory\n"},
      {"ten records", shippedExampleWith({}, 10), 1,
       "kelvara4-params: cannot read the parameter file base.dat: the file ends before record "
       "11, headerParameter (13 records are needed)\n"},
      {"a field that is not a number", shippedExampleWith({{5, "abc"}}), 1,
       "kelvara4-params: cannot read the parameter file base.dat: record 5, eccentricity, "
       "columns 60-62 hold \"abc\": not a number\n"},
      {"a value the run refuses, not named", shippedExampleWith({{5, "1.0"}}), 1,
       "kelvara4-params: run refused: parameter file record 5, eccentricity, is 1: it must be "
       "above -1 and below 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // An empty base means the file is not created at all.
    if (!c.base.empty()) writeFile(dir.path() / "base.dat", c.base);
    writeFile(dir.path() / "params.dat", kEarlier);
    const auto before = faults::snapshot(dir.path());
    const RunResult result =
        runParams(dir.path(), {"--from", "base.dat", "orbiterCount=4", "-o", "params.dat"});
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(before, faults::snapshot(dir.path()));
    // --help from it says the same.
    const RunResult help = runParams(dir.path(), {"--from", "base.dat", "--help"});
    EXPECT_EQ(c.status == 1 && c.err.find("run refused") == std::string::npos ? 1 : 0,
              help.status);
  }

  // The refused value named anew: taken. A note of the run on the file: shown, and the value
  // as the run reads it kept.
  TempDir dir;
  // The base holds a refused eccentricity and a bare 5 for semiMajorAxisAu. Naming eccentricity
  // replaces the refused value, and the note on record 4 is passed on with the base's name.
  writeFile(dir.path() / "base.dat", shippedExampleWith({{5, "1.0"}, {4, "5"}}));
  const RunResult result =
      runParams(dir.path(), {"--from", "base.dat", "eccentricity=0.5", "-o", "params.dat"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "kelvara4-params: note: base.dat: parameter file record 4, semiMajorAxisAu, \"5\" has no "
      "decimal point and is read with five implied decimals as 5e-05 AU; write 5.0 for 5 AU, or "
      "0.00005 to keep 5e-05 AU\n",
      result.err);
  // The 5e-05 AU the run reads from the bare 5 is kept as read, not taken as 5 AU.
  EXPECT_EQ(5e-05, realRead(dir.path() / "params.dat", "semiMajorAxisAu"));
  EXPECT_EQ(0.5, realRead(dir.path() / "params.dat", "eccentricity"));
}

// --help shows the values the records not named take, and where they come from.
TEST(ParamsProgram, HelpShowsTheBaseValues) {
  TempDir dir;
  // With no --from, the help names the shipped example as the source of the defaults.
  const RunResult shipped = runParams(dir.path(), {"--help"});
  EXPECT_NE(std::string::npos,
            shipped.out.find("Records not named take the values of the shipped example "
                             "examples/default/Kelvara4.dat,\n"));
  EXPECT_NE(std::string::npos,
            shipped.out.find("   6  turnFactor           real           a finite number       "
                             "0.5\n"));
  // With --from, the last column of the table shows the values read from that file.
  const RunResult kepler = runParams(dir.path(), {"--from", kKeplerExample.string(), "--help"});
  EXPECT_EQ(0, kepler.status);
  EXPECT_EQ("", kepler.err);
  EXPECT_NE(std::string::npos, kepler.out.find("Records not named take the values kelvara4 "
                                               "reads from " + kKeplerExample.string()));
  for (const char* row : {
           "   1  orbiterCount         integer        from 1 to 1000        12\n",
           "   6  turnFactor           real           a finite number       0.1\n",
           "  10  layoutMode           integer        any                   4\n",
           "  12  initialDataFileName  name           1 to 12 characters    kepler12.dat\n",
       }) {
    EXPECT_NE(std::string::npos, kepler.out.find(row)) << row;
  }
  // Help, even with --from, creates nothing in the folder.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// --round: a real no text of its field gives back exactly is written as the nearest text that
// fits; standard error shows that text and its relative difference, which the run reads back.
TEST(ParamsProgram, RoundsARealToTheNearestTextThatFits) {
  struct Case {
    const char* argument;
    const char* written;  // the text in the file
    const char* difference;
  };
  // The difference is (written − given) / given. For example, .3333333333 against
  // 0.3333333333333333 is about -1.0e-10. -.333333333 loses one more digit to its sign, which
  // gives about -1.0e-09. The last two values fit as given and are written without a message.
  const Case cases[] = {
      {"inclinationAngle=30deg", ".5235987756", "3.2e-12"},
      {"inclinationAngle=0.3333333333333333", ".3333333333", "-1.0e-10"},
      {"inclinationAngle=-0.3333333333333333", "-.333333333", "-1.0e-09"},
      {"semiMajorAxisAu=1m", "6.68459E-12", "4.3e-07"},
      {"semiMajorAxisAu=150e6km", "1.002688068", "-4.0e-10"},
      {"totalMass=1.2345678901234567e200", "1.23457E200", "1.7e-06"},
      {"eccentricity=-1e-7", "-0.0000001", ""},  // fits: written as it is, without a word
      {"headerParameter=1234567.891", "1234567.891", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    TempDir dir;
    const RunResult result = runParams(dir.path(), {"--round", c.argument, "-o", "params.dat"});
    EXPECT_EQ(0, result.status);
    const std::string argument = c.argument;
    const std::string name = argument.substr(0, argument.find('='));
    // The shipped-base note is removed, which leaves only the rounding line, or nothing when the
    // value fits.
    const std::string line = withoutShippedBaseNote(result.err);
    if (std::string(c.difference).empty()) {
      EXPECT_EQ("", line);
    } else {
      EXPECT_TRUE(line.starts_with("kelvara4-params: " + name + ": ")) << line;
      EXPECT_TRUE(line.ends_with(std::string(" is written as ") + c.written +
                                 " (relative difference " + c.difference + ")\n"))
          << line;
    }
    const std::string file = readFile(dir.path() / "params.dat");
    const int record = findParameter(name)->number;
    // The written text stands at the start of the value columns of its record.
    EXPECT_EQ(c.written, linesOf(file)[record - 1].substr(kLabelColumns,
                                                          std::string(c.written).size()));
    double expected = 0.0;
    // readRealText turns the written text into the double it stands for, and that double is what
    // the run must read from the file.
    ASSERT_EQ(Kind::Ok, readRealText(c.written, expected));
    EXPECT_EQ(expected, realRead(dir.path() / "params.dat", name.c_str()));
  }
}

// --explain --strict fails on a file the run notes, as kelvara4 --strict refuses it.
TEST(ParamsProgram, ExplainStrictFailsOnNotes) {
  struct Case {
    std::string file;
    int status;
    const char* err;
  };
  // Cases: a clean file passes, a bare 5 gives a note that --strict turns into status 1, and a
  // refused value fails with or without --strict.
  const Case cases[] = {
      {shippedExampleWith({}), 0, ""},
      {shippedExampleWith({{4, "5"}}), 1,
       "kelvara4-params: params.dat: kelvara4 gives notes on it, which kelvara4 --strict "
       "refuses\n"},
      {shippedExampleWith({{5, "1.0"}}), 1,
       "kelvara4-params: params.dat: kelvara4 refuses its values\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeFile(dir.path() / "params.dat", c.file);
    const RunResult strict = runParams(dir.path(), {"--explain", "--strict", "params.dat"});
    EXPECT_EQ(c.status, strict.status);
    EXPECT_EQ(c.err, strict.err);
    const RunResult plain = runParams(dir.path(), {"--explain", "params.dat"});
    // --strict changes only the status and standard error, never the explanation on standard
    // output.
    EXPECT_EQ(plain.out, strict.out);
  }
}
