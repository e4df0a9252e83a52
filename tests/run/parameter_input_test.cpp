/*
 * Tests readParameters, which reads the thirteen records of the parameter file named in the
 * RunState into its fields by fixed columns, and applyOverride, which may then replace turnFactor
 * from the override file and returns its notes instead of printing them. The fixture moves into a
 * fresh temporary directory for each test, so the bare file names set in SetUp resolve there, and
 * moves back afterwards. The last test runs the whole program and checks that a failed read writes
 * a read-error record to the console and the report, a cause to standard error, and exits with 1
 * without making the data file.
 */
#include "run/parameter_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/run_harness.h"

namespace {

// A record of the parameter file: a 59-column label, then the value from column 60.
std::string record(const std::string& value) { return std::string(59, '.') + value + "\n"; }

// The thirteen records of a complete parameter file.
std::vector<std::string> completeRecords() {
  // Records in order: orbiterCount, totalMass (D marks the exponent, read as 1.98892e30),
  // centralMassFraction, semiMajorAxisAu, eccentricity, turnFactor, tiltFactor, inclinationAngle,
  // bodyDensity, layoutMode, headerParameter, initialDataFileName, trailerParameter.
  return {record("7"),      record("1.98892D+30"), record("0.99"),   record("2.5"),
          record("0.1"),    record("0.25"),        record("0.05"),   record("0.3"),
          record("1000.0"), record("4"),           record("0.5"),    record("data.dat"),
          record("-12")};
}

std::string joined(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& line : records) text += line;
  return text;
}

// A complete parameter file whose record k (1 to 13) is replaced by `line`.
std::string fileWithRecord(int k, const std::string& line) {
  // Records are numbered from 1, so record k sits at index k - 1.
  std::vector<std::string> records = completeRecords();
  records[k - 1] = line;
  return joined(records);
}

std::string completeFile() { return joined(completeRecords()); }

// Runs readParameters and applyOverride in a fresh directory holding the given files.
class ParameterInput : public testing::Test {
 protected:
  void SetUp() override {
    // Saved before the directory changes so that TearDown can return to it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    run_ = std::make_unique<RunState>();
    // The run's three file names, relative to the temporary directory; overrideFileName is the
    // file applyOverride looks for.
    setName(run_->parameterFileName, "Kelvara4.dat");
    setName(run_->reportFileName, "Kelvara4Err");
    setName(run_->overrideFileName, "file_okf.dat");
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Writes the name from the first column and blanks the rest of the 12 columns.
  static void setName(Name12& field, const char* value) {
    field.fill(' ');
    std::memcpy(field.data(), value, std::strlen(value));
  }

  TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<RunState> run_;
};

TEST_F(ParameterInput, ReadsThirteenRecordsByColumn) {
  // A fourteenth record and text after the field change nothing.
  writeFile("Kelvara4.dat", completeFile() + record("garbage that is never read"));
  // complete() holds only when all thirteen records were read.
  ASSERT_TRUE(readParameters(*run_).complete());
  EXPECT_EQ(7, run_->orbiterCount);
  EXPECT_EQ(1.98892e30, run_->totalMass);
  EXPECT_EQ(0.99, run_->centralMassFraction);
  EXPECT_EQ(2.5, run_->semiMajorAxisAu);
  EXPECT_EQ(0.1, run_->eccentricity);
  EXPECT_EQ(0.25, run_->turnFactor);
  EXPECT_EQ(0.05, run_->tiltFactor);
  EXPECT_EQ(0.3, run_->inclinationAngle);
  EXPECT_EQ(1000.0, run_->bodyDensity);
  EXPECT_EQ(4, run_->layoutMode);
  EXPECT_EQ(0.5, run_->headerParameter);
  // The name keeps its trailing blanks to the full kNameLength columns.
  EXPECT_EQ(std::string("data.dat    "),
            std::string(run_->initialDataFileName.data(), kNameLength));
  EXPECT_EQ(-12, run_->trailerParameter);
}

TEST_F(ParameterInput, ReadsFieldsByTheirColumnRules) {
  struct Case {
    const char* what;
    std::string recordFour;  // the whole fourth line, label included
    double value;
  };
  // The field of record 4 is columns 60-70. Without a point, five decimals are implied: "15" is
  // 0.00015, and "12345E2" is 0.12345 times 10^2, so 12.345. Blanks inside are dropped, so "1 5"
  // reads as 15 and becomes 0.00015. A comma ends the field, leaving "1", so 0.00001. With 57
  // label columns, "12" falls in columns 58-59 and the field holds "3.5". A tab counts as one
  // column, so 58 dots and a tab put the value at column 60.
  const Case cases[] = {
      {"point anywhere", record("   1.5     "), 1.5},
      {"implied decimals", record("         15"), 0.00015},
      {"implied decimals with exponent", record("12345E2"), 12.345},
      {"exponent as a bare sign", record("1.5-3"), 0.0015},
      {"blank inside the number", record("1 5"), 0.00015},
      {"comma ends the field", record("1,5"), 0.00001},
      {"text after column 70 ignored", record("2.0        999"), 2.0},
      {"value before column 60 loses its start", std::string(57, '.') + "123.5\n", 3.5},
      {"record ends before the field", std::string(40, '.') + "\n", 0.0},
      {"CR LF line end", std::string(59, '.') + "2.75\r\n", 2.75},
      {"tab counts as one column", std::string(58, '.') + "\t4.25\n", 4.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("Kelvara4.dat", fileWithRecord(4, c.recordFour));
    // A fresh state for each case, so a value read in an earlier case cannot make a later one
    // pass.
    run_ = std::make_unique<RunState>();
    setName(run_->parameterFileName, "Kelvara4.dat");
    setName(run_->reportFileName, "Kelvara4Err");
    ASSERT_TRUE(readParameters(*run_).complete());
    EXPECT_EQ(c.value, run_->semiMajorAxisAu);
  }
}

TEST_F(ParameterInput, BlankNameRecordIsNoFailure) {
  // Both a field of blanks and a record ending at column 30 leave record 12 all blank.
  for (const std::string& twelve : {record("            "), std::string(30, '.') + "\n"}) {
    writeFile("Kelvara4.dat", fileWithRecord(12, twelve));
    ASSERT_TRUE(readParameters(*run_).complete());
    EXPECT_EQ(std::string(12, ' '), std::string(run_->initialDataFileName.data(), kNameLength));
  }
}

// An override file replaces turnFactor or is passed over: in silence when it is absent, with a
// note saying why when it is there but cannot be used.
TEST_F(ParameterInput, OverrideReplacesTurnFactorOrIsPassedOverWithANote) {
  struct Case {
    const char* what;
    const char* override;  // null: no override file
    double turnFactor;
    const char* why;       // the reason in the note; null: no note
  };
  // Unlike the parameter file, the override value has no implied decimals ("15" is 15), is taken
  // up to the first blank, and comes from the first line that is not blank. count*value is the
  // repeat form: a zero count, or a value that is not a number, is refused.
  const Case cases[] = {
      {"absent", nullptr, 0.25, nullptr},
      {"single value", "0.25e1\n", 2.5, nullptr},
      {"empty file", "", 0.25, "holds no value"},
      {"blank first line", "\n   \n 0.75 rest of line\n", 0.75, nullptr},
      {"null value", ",0.5\n", 0.25, "gives no value before its first comma or slash"},
      {"slash", "/0.5\n", 0.25, "gives no value before its first comma or slash"},
      {"not a number", "abc\n", 0.25, "begins with \"abc\", which is not a number"},
      {"too large", " 1e999\n", 0.25, "begins with \"1e999\", which is too large for a double"},
      {"repeated no times", "0*7\n", 0.25, "begins with \"0*7\", which repeats a value 0 times"},
      {"repeat of no number", "2**3\n", 0.25, "begins with \"2**3\", which is not a number"},
      {"repeat too large", "2*1e999\n", 0.25,
       "begins with \"2*1e999\", which is too large for a double"},
      {"no implied decimals", "15\n", 15.0, nullptr},
  };
  writeFile("Kelvara4.dat", completeFile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed each time, so a file written for one case is never seen by the next, above all the
    // absent case.
    std::filesystem::remove("file_okf.dat");
    if (c.override != nullptr) writeFile("file_okf.dat", c.override);
    // Reading again resets turnFactor to 0.25 from record 6 before each override is tried.
    ASSERT_TRUE(readParameters(*run_).complete());
    // Standard output is captured to show that applyOverride only returns its notes and prints
    // nothing.
    testing::internal::CaptureStdout();
    const std::vector<std::string> notes = applyOverride(*run_);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(c.turnFactor, run_->turnFactor);
    if (c.why == nullptr) {
      EXPECT_TRUE(notes.empty());
    } else {
      EXPECT_EQ(std::vector<std::string>{std::string("the override file file_okf.dat ") + c.why +
                                         ": turnFactor 0.25 from the parameter file is used"},
                notes);
    }
  }
}

// The read-error record as the report file holds it for a failure in record 4: the message and
// the values read before the failure, zeros (and a name of twelve code-0 characters) after it.
TEST(ReadErrorRecord, GoesToConsoleAndReportAndExitsWithOne) {
  // A zero as the report writes a double, 25 columns wide.
  const std::string zero = "   0.000000000000000E+000";
  const std::string nul(12, '\0');
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> lines;  // the report's lines, without CR LF
    const char* cause;               // the line on standard error
  };
  // Records 1-12 only, so the file ends before record 13.
  std::vector<std::string> twelve = completeRecords();
  twelve.pop_back();
  const Case cases[] = {
      {"record 4 does not convert",
       fileWithRecord(4, record("abc")),
       {" *01Rt Error reading file Kelvara4.dat ***           7   1.988920000000000E+030",
        "   9.900000000000000E-001" + zero + zero, zero + zero + zero,
        zero + zero + zero + nul.substr(0, 4), " " + nul.substr(4) + "          0"},
       "record 4, semiMajorAxisAu, columns 60-62 hold \"abc\": not a number"},
      {"record 1 does not convert",
       fileWithRecord(1, record("1.0")),
       {" *01Rt Error reading file Kelvara4.dat ***           0" + zero, zero + zero + zero,
        zero + zero + zero, zero + zero + zero + nul.substr(0, 4),
        " " + nul.substr(4) + "          0"},
       "record 1, orbiterCount, columns 60-62 hold \"1.0\": a real in an integer field (write "
       "the whole number without a decimal point or exponent)"},
      {"twelve records",
       joined(twelve),
       {" *01Rt Error reading file Kelvara4.dat ***           7   1.988920000000000E+030",
        "   9.900000000000000E-001        2.500000000000000" + zero,
        "   1.000000000000000E-001   2.500000000000000E-001   5.000000000000000E-002",
        "   3.000000000000000E-001     1000.000000000000000   5.000000000000000E-001data",
        " .dat" + std::string(4 + 10, ' ') + "0"},
       "the file ends before record 13, trailerParameter (13 records are needed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", c.file);
    // Runs the whole program with the temporary directory as the place it works in.
    const RunResult result = runProgram(dir.path());
    std::string report;
    std::string console;
    // The report holds each line followed by CR LF; the console shows the same lines without their
    // first column, joined by CR LF.
    for (size_t i = 0; i < c.lines.size(); ++i) {
      report += c.lines[i] + "\r\n";
      console += (i == 0 ? "" : "\r\n") + c.lines[i].substr(1);
    }
    console += "\r\n";
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(console, result.out);
    EXPECT_EQ(std::string("kelvara4: cannot read the parameter file Kelvara4.dat: ") + c.cause +
                  "\n",
              result.err);
    EXPECT_EQ(report, readFile(dir.path() / "Kelvara4Err"));
    // The run stops after the read error, before the data file named in record 12 is made.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data.dat"));
  }
}

}  // namespace
