/*
 * Tests the writer of the parameter file: the layout of a record (label, dots, value), the text
 * chosen for each kind of value, the whole file made from the defaults, and that the run's reader
 * gets every written value back bit for bit. formatParameterRecord and formatValueText build one
 * record, and formatParameterFile joins all of them into one text. formatParameterFile also
 * collects a problem for each value that no text fits. readBackProblems checks a text against the
 * values it should give. Each case starts from kDefaultParameters and changes only the fields
 * under test, so every other record keeps its default.
 */
#include "params/parameter_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>

#include "params/default_parameters.h"
#include "tests/params/params_test_support.h"
#include "tests/status_printing.h"

namespace fs = std::filesystem;

namespace {

// Every entry of the examples folder is taken as an example holding a Kelvara4.dat, since the
// first test reads that file from each of them.
const fs::path kExamples = fs::path(KELVARA4_SOURCE_DIR) / "examples";

// The lines of a text, each without its line feed.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each line feed and keeps a last line that has none, and a text that ends in a
  // line feed gives no empty last entry.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// Every record of every shipped example is its label, dots to column 59 and the value: the
// tool writes the labels exactly as they stand there.
TEST(FormatParameterRecord, LaysOutRecordsAsTheShippedExamples) {
  for (const auto& example : fs::directory_iterator(kExamples)) {
    const std::vector<std::string> lines = linesOf(readFile(example.path() / "Kelvara4.dat"));
    // Each example must have exactly kRecordCount lines, which keeps the indexing by record number
    // below in range.
    ASSERT_EQ(static_cast<size_t>(kRecordCount), lines.size()) << example.path();
    for (const ParameterRecord& record : kParameterRecords) {
      // Records are numbered from 1 and lines from 0.
      const std::string& line = lines[record.number - 1];
      SCOPED_TRACE(line);
      // The value is taken from the shipped line itself, from column kLabelColumns on, so only the
      // label and its dots are checked against what the writer makes.
      EXPECT_EQ(line, formatParameterRecord(record, line.substr(kLabelColumns)));
    }
  }
  // A worked record: the label, dots up to the value column, then 8 with nothing after it.
  EXPECT_EQ("Number of orbiting bodies N................................8",
            formatParameterRecord(kParameterRecords[0], "8"));
}

// Reals in the shortest text with a decimal point that gives the same double back in 11
// columns: fixed where it fits, else with an exponent.
TEST(FormatValueText, WritesTheShortestTextThatReadsBack) {
  struct Case {
    const char* name;
    double real;
    const char* text;
  };
  // How the rule picks: 1e-5 in fixed form is 0.00001, which fits, while 1.98892e30 needs an
  // exponent. 0.0123456789 would take 12 characters, so its leading zero is dropped to make the 11
  // of .0123456789. 0.123456789 and 123456789.0 already take exactly 11. The smallest subnormal is
  // written 5.0E-324, which reads back as that same double. The sign of -0.0 is kept.
  const Case cases[] = {
      {"semiMajorAxisAu", 5.0, "5.0"},
      {"semiMajorAxisAu", 0.1, "0.1"},
      {"semiMajorAxisAu", 1e-5, "0.00001"},
      {"totalMass", 1.98892e30, "1.98892E30"},
      {"totalMass", 4.9e-324, "5.0E-324"},
      {"bodyDensity", 1300.0, "1300.0"},
      {"eccentricity", -0.9999999, "-0.9999999"},
      {"headerParameter", -0.0, "-0.0"},
      {"headerParameter", 123456789.0, "123456789.0"},
      {"headerParameter", 0.123456789, "0.123456789"},
      {"headerParameter", 0.0123456789, ".0123456789"},
      {"headerParameter", -1e-300, "-1.0E-300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Parameters values = kDefaultParameters;
    // Each name in the table must name a real record, because the result of findParameter is
    // dereferenced and used through real().
    const ParameterRecord& record = *findParameter(c.name);
    // real() is a pointer to a double member of Parameters, so this sets the one field of the
    // record under test.
    values.*record.real() = c.real;
    EXPECT_EQ(c.text, formatValueText(record, values));
  }
  Parameters values = kDefaultParameters;
  // The smallest int32_t is written with all ten digits and its sign, 11 characters.
  values.trailerParameter = std::numeric_limits<int32_t>::min();
  EXPECT_EQ("-2147483648", formatValueText(*findParameter("trailerParameter"), values));
  // The name record gives the default name without any padding.
  EXPECT_EQ("ring8.dat", formatValueText(*findParameter("initialDataFileName"), values));
}

TEST(FormatParameterFile, WritesTheDefaultsAsThirteenLinesEndedByLineFeeds) {
  const ParameterFileText file = formatParameterFile(kDefaultParameters);
  // causesOf turns the problems into their messages, and an empty vector means every default fits
  // its field.
  EXPECT_EQ(std::vector<std::string>{}, causesOf(file.problems));
  // Each line is the label with dots up to the value column, then the value, and a line feed ends
  // every record including record 13. totalMass is in its short E form, and 1300.0 keeps its
  // decimal point.
  EXPECT_EQ(
      "Number of orbiting bodies N................................8\n"
      "Total mass of the system, kg...............................1.98892E30\n"
      "Share of the total mass in the central body................0.999\n"
      "Semi-major axis of the orbit, AU...........................5.2\n"
      "Eccentricity of the orbit..................................0.05\n"
      "Turn between successive orbits about z, x 2pi/N............0.5\n"
      "Tilt between successive orbits about x, x 2pi/N............0.01\n"
      "Inclination of the configuration about x, rad..............0.1\n"
      "Density of the bodies, kg/m^3..............................1300.0\n"
      "Layout: 4 = along the Kepler orbit, else at pericentre.....0\n"
      "Header parameter (passed to the integrator)................0.01\n"
      "Name of the initial-data file..............................ring8.dat\n"
      "Trailer parameter (passed to the integrator)...............1000\n",
      file.text);
}

// The run's own reader gives back every value bit for bit, and has nothing to note.
TEST(FormatParameterFile, ReadsBackBitForBitWithoutNotes) {
  struct Case {
    const char* what;
    std::function<void(Parameters&)> set;
  };
  // Values at the edges of what fits: the smallest subnormal, a -0.0 whose sign must survive,
  // 1e300, and numbers that need all 11 columns.
  const Case cases[] = {
      {"the defaults", [](Parameters&) {}},
      {"extreme reals",
       [](Parameters& p) {
         p.totalMass = 4.9e-324;
         p.centralMassFraction = 0.0;
         p.semiMajorAxisAu = 1e-5;
         p.eccentricity = -0.9999999;
         p.turnFactor = -0.0;
         p.tiltFactor = 1e300;
         p.inclinationAngle = 0.1;
         p.bodyDensity = 1.98892e30;
         p.headerParameter = 0.0123456789;
       }},
      {"the widest integers and name",
       [](Parameters& p) {
         p.orbiterCount = 1000;
         p.layoutMode = std::numeric_limits<int32_t>::max();
         p.trailerParameter = std::numeric_limits<int32_t>::min();
         // The name holds a comma and a blank and fills all 12 characters, and the read-back must
         // still give all of it.
         p.initialDataFileName = toName12("a,b 12345678");
       }},
      {"next to the bounds",
       [](Parameters& p) {
         p.centralMassFraction = 1.0;
         // -0.99999999 and 1.000000001 each take 11 characters, one more digit than the values in
         // the cases above, and they still fit.
         p.eccentricity = -0.99999999;
         p.headerParameter = 1.000000001;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parameters values = kDefaultParameters;
    c.set(values);
    const ParameterFileText file = formatParameterFile(values);
    // A refused value would leave no text for it, so a problem here ends the case before the
    // read-back checks.
    ASSERT_EQ(std::vector<std::string>{}, causesOf(file.problems));
    EXPECT_EQ(std::vector<std::string>{}, causesOf(readBackProblems(file.text, values)));
    // The text is also read the way the run reads it: all 13 records must be read, there must be
    // no note, and each field must come back exactly.
    const params_test::ReadBack read = params_test::readTextAsTheRunDoes(file.text);
    ASSERT_TRUE(read.report.complete());
    EXPECT_EQ(std::vector<std::string>{}, read.notes);
    params_test::expectSameParameters(values, read.values);
  }
}

// Over the whole range of the doubles: short decimals at every exponent, and their
// neighbours, which need all 17 digits. Whatever text is written reads back as the value
// without a note; a value no text fits is a problem, never a wrong text.
TEST(FormatParameterFile, EveryRealItWritesReadsBackAndTheRestAreProblems) {
  int written = 0;
  int refused = 0;
  // The exponents from -324 to 308 span the decimal exponents of the finite doubles. Texts that
  // strtod turns into zero or infinity are skipped below.
  for (int exponent = -324; exponent <= 308; ++exponent) {
    // Mantissas with 1, 2, 3 and 11 significant digits.
    for (const char* mantissa : {"1", "-2.5", "9.99", "3.0517578125"}) {
      double value = 0.0;
      const std::string text = std::string(mantissa) + "e" + std::to_string(exponent);
      value = std::strtod(text.c_str(), nullptr);
      // nextafter toward zero gives the neighbour one unit in the last place smaller in magnitude,
      // which usually needs 17 digits and so has no 11-column text.
      for (const double v : {value, std::nextafter(value, 0.0)}) {
        if (!std::isfinite(v) || v == 0.0) continue;
        SCOPED_TRACE(showReal(v));
        Parameters values = kDefaultParameters;
        values.headerParameter = v;
        const ParameterFileText file = formatParameterFile(values);
        // A refused value gives exactly one problem, on headerParameter, and its message starts
        // with the name and the value in full.
        if (!file.problems.empty()) {
          ++refused;
          EXPECT_EQ(1u, file.problems.size());
          EXPECT_TRUE(
              file.problems[0].cause().starts_with("headerParameter " + showReal(v) + ": "));
          continue;
        }
        ++written;
        EXPECT_EQ(std::vector<std::string>{}, causesOf(readBackProblems(file.text, values)));
      }
    }
  }
  // Both counters above 1000 show that the sweep reaches each outcome many times and does not all
  // go one way.
  EXPECT_GT(written, 1000);
  EXPECT_GT(refused, 1000);
}

// A value with more digits than 11 columns hold is refused, with a nearby value that fits.
TEST(FormatParameterFile, NamesEachRealNoTextFitsAndAValueThatDoes) {
  // Three values that need more digits than 11 columns hold; the smallest normal double is one of
  // them.
  Parameters values = kDefaultParameters;
  values.semiMajorAxisAu = 1.2345678901234567;
  values.totalMass = std::numeric_limits<double>::max();
  values.headerParameter = std::numeric_limits<double>::min();
  const ParameterFileText file = formatParameterFile(values);
  // The problems come in record order (totalMass is record 2, semiMajorAxisAu record 4,
  // headerParameter record 11), not in the order the fields were set. Each one suggests a shorter
  // text that fits.
  EXPECT_EQ(
      (std::vector<std::string>{
          "totalMass 1.7976931348623157e+308: no text of at most 11 characters reads back as "
          "this double; write a value with fewer digits, such as 1.79769E308",
          "semiMajorAxisAu 1.2345678901234567: no text of at most 11 characters reads back as "
          "this double; write a value with fewer digits, such as 1.23456789",
          "headerParameter 2.2250738585072014e-308: no text of at most 11 characters reads back "
          "as this double; write a value with fewer digits, such as 2.2251E-308"}),
      causesOf(file.problems));
}

// The check before a file is written sees what the run would see.
TEST(ReadBackProblems, TellsWhereTheRunWouldReadOtherValues) {
  const std::string text = formatParameterFile(kDefaultParameters).text;
  // record4 is the offset of record 4's value and its line feed, "5.2\n", so the cases below
  // splice out those 4 characters.
  const size_t record4 = text.find("5.2\n");
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> problems;
  };
  // A bare 5 is read with five implied decimals, 5 × 10^-5 = 5e-05, so the check reports both the
  // changed value and the run's own note. A cut-off file reports the first record missing.
  const Case cases[] = {
      {"the file as written", text, {}},
      {"digits without a point",
       text.substr(0, record4) + "5\n" + text.substr(record4 + 4),
       {"record 4, semiMajorAxisAu, reads back as 5e-05 instead of 5.2",
        "parameter file record 4, semiMajorAxisAu, \"5\" has no decimal point and is read with "
        "five implied decimals as 5e-05 AU; write 5.0 for 5 AU, or 0.00005 to keep 5e-05 AU"}},
      {"a record that does not convert",
       text.substr(0, record4) + "5.2x\n" + text.substr(record4 + 4),
       {"record 4, semiMajorAxisAu, \"5.2x\" does not convert"}},
      {"a record missing",
       text.substr(0, text.rfind("Trailer")),
       {"record 13, trailerParameter, is missing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each text is checked against the defaults, which is what the file as written must give back.
    EXPECT_EQ(c.problems, causesOf(readBackProblems(c.text, kDefaultParameters)));
  }
}
