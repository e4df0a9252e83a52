/*
 * Tests parameterNotes, which looks at the values readParameterRecords read, together with its
 * report, and returns notes for values that were read but probably not as meant. Each case starts
 * from the four-body example parameter file in the source tree and rewrites one record from column
 * 60 on, and optionally its column 59. notesOf writes the text to a temporary file, reads it
 * through a FileChannel, and closes the channel before asking for the notes.
 */
#include "state/parameter_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/status_printing.h"
#include "tests/test_files.h"

namespace {

// The parameter file of the four-body case with the columns from 60 on of record `number`
// replaced by `field` (and column 59 by `label59` when it is set).
std::string parametersWith(int number, const std::string& field, char label59 = '\0') {
  // KELVARA4_SOURCE_DIR gives the source tree, so the test reads the example file where it is
  // kept.
  std::istringstream lines(readFile(std::filesystem::path(KELVARA4_SOURCE_DIR) / "tests" /
                                    "e2e" / "cases" / "periN4" / "Kelvara4.dat"));
  std::string text;
  int record = 0;
  for (std::string line; std::getline(lines, line);) {
    if (++record == number) {
      // The first 59 characters are the label, so the new field begins at column 60; line[58]
      // below is column 59.
      line = line.substr(0, 59) + field;
      if (label59 != '\0') line[58] = label59;
    }
    text += line + "\n";
  }
  return text;
}

// Reads the parameter text as the run does and returns its notes.
std::vector<std::string> notesOf(const std::string& parameters) {
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", parameters);
  FileChannel channel;
  EXPECT_EQ(Kind::Ok, openExisting(channel, dir.file("Kelvara4.dat")));
  // The values are filled in by the read and then judged together with the report it returns.
  Parameters values;
  const ParameterFileReport report = readParameterRecords(channel, values);
  (void)closeChannel(channel);
  EXPECT_TRUE(report.complete());
  return parameterNotes(report, values);
}

}  // namespace

// Values read, but probably not as meant: digits without a decimal point, and values that do
// not stand in their columns. Each note says what was read and how to write what was meant.
TEST(ParameterNotes, SayWhatWasReadAndHowToWriteWhatWasMeant) {
  struct Case {
    const char* what;
    std::string parameters;
    std::vector<std::string> notes;
  };
  const std::string record4 = "parameter file record 4, semiMajorAxisAu, ";
  // "99000" read with implied decimals gives 0.99, which is in range, while 99000 as written is
  // not, so only the reading with a point is offered. With the leading blank, " 1.98892D+30" fills
  // columns 60-70 with " 1.98892D+3" and spills "0", so the value becomes 1.98892e3, or 1988.92.
  // Record 12 is 12 wide, so "results/ring" is kept. A zero needs no point because it reads the
  // same either way.
  const Case cases[] = {
      {"a decimal point", parametersWith(4, "5.0"), {}},
      {"zero needs none", parametersWith(8, "0"), {}},
      {"zero with an exponent needs none", parametersWith(8, "-0E5"), {}},
      {"digits alone",
       parametersWith(4, "5"),
       {record4 + "\"5\" has no decimal point and is read with five implied decimals as 5e-05 "
                  "AU; write 5.0 for 5 AU, or 0.00005 to keep 5e-05 AU"}},
      {"digits with an exponent",
       parametersWith(4, "12345E2"),
       {record4 + "\"12345E2\" has no decimal point and is read with five implied decimals as "
                  "12.345 AU; write 1234500.0 for 1234500 AU, or 12.345 to keep 12.345 AU"}},
      {"a negative number",
       parametersWith(8, "-3"),
       {"parameter file record 8, inclinationAngle, \"-3\" has no decimal point and is read "
        "with five implied decimals as -3e-05 rad; write -3.0 for -3 rad, or -0.00003 to keep "
        "-3e-05 rad"}},
      {"digits whose value as written would be refused",
       parametersWith(3, "99000"),
       {"parameter file record 3, centralMassFraction, \"99000\" has no decimal point and is "
        "read with five implied decimals as 0.99; 99000 would be outside the valid range (from "
        "0 to 1); write 0.99 to say 0.99 with a decimal point"}},
      {"a value that goes on past its field",
       parametersWith(2, " 1.98892D+30"),
       {"parameter file record 2, totalMass: the value goes on past column 70 (\"1.98892D+3\" "
        "then \"0\"); only columns 60-70 are read, giving 1988.92 kg"}},
      {"a name that goes on past its field",
       parametersWith(12, "results/ring8.dat"),
       {"parameter file record 12, initialDataFileName: the value goes on past column 71 "
        "(\"results/ring\" then \"8.dat\"); only columns 60-71 are read, giving "
        "\"results/ring\""}},
      {"a comment after a blank", parametersWith(4, "2.5        ! the orbit of body 2"), {}},
      {"a sign in the label's last column",
       parametersWith(5, "0.2", '-'),
       {"parameter file record 5, eccentricity: the value seems to begin before column 60 "
        "(column 59 holds \"-\"); only columns 60-70 are read, giving 0.2"}},
      {"dots before the value", parametersWith(5, "0.2", '.'), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.notes, notesOf(c.parameters));
  }
}
