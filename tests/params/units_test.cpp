// Values typed with a unit: each converted into its record's unit as documented, in any case
// of the unit's name; a unit the record does not take is refused, naming the units it takes.
#include "params/units.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include "params/params_tool.h"
#include "params/value_text.h"
#include "tests/status_printing.h"

// Each case is read through the record it names, so that record decides which units apply. The
// value is compared as bits, so "0msun" must give +0.0 and not -0.0. The half-AU text of
// 74798935345.5 m must land exactly on 0.5.
TEST(ValueUnits, ConvertIntoTheRecordsUnit) {
  struct Case {
    const char* name;
    const char* text;
    double value;
    // Differently written names come back as one name: "MSUN", "msun" and "Msun" all report
    // "Msun", and "g/cm3" reports "g/cm^3". An empty unit means the text had none, as for
    // eccentricity.
    const char* unit;  // as the conversion names it
  };
  const Case cases[] = {
      {"totalMass", "1Msun", 1.98892e30, "Msun"},
      {"totalMass", "1 MSUN", 1.98892e30, "Msun"},
      {"totalMass", "0msun", 0.0, "Msun"},
      {"totalMass", "5.5e3kg", 5500.0, "kg"},
      {"semiMajorAxisAu", "1AU", 1.0, "AU"},
      {"semiMajorAxisAu", "2.5 au", 2.5, "AU"},
      {"semiMajorAxisAu", "149597870691m", 1.0, "m"},
      {"semiMajorAxisAu", "74798935345.5 m", 0.5, "m"},
      {"semiMajorAxisAu", "149597870.691km", 1.0, "km"},
      {"semiMajorAxisAu", "1.49597870691e8KM", 1.0, "km"},
      {"semiMajorAxisAu", "1.49597870691D+08km", 1.0, "km"},
      {"inclinationAngle", "0.25rad", 0.25, "rad"},
      {"inclinationAngle", "30deg", 0.5235987755982988, "deg"},  // Python: math.radians(30)
      {"inclinationAngle", "-90 DEG", -1.5707963267948966, "deg"},
      {"inclinationAngle", "180\u00b0", 3.141592653589793, "deg"},
      {"inclinationAngle", "0deg", 0.0, "deg"},
      {"bodyDensity", "5.5g/cm3", 5500.0, "g/cm^3"},
      {"bodyDensity", "2.7 g/cm^3", 2700.0, "g/cm^3"},
      {"bodyDensity", "0.001g/cm3", 1.0, "g/cm^3"},
      {"bodyDensity", "1300kg/m3", 1300.0, "kg/m^3"},
      {"bodyDensity", "1300 kg/m^3", 1300.0, "kg/m^3"},
      {"eccentricity", "0.5", 0.5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    // These are sentinels that a successful read must overwrite. Neither -7.0 nor "unchanged" is
    // among the expected results, so a read that returned Ok without storing would fail.
    double value = -7.0;
    std::string unit = "unchanged";
    // findParameter's result is dereferenced without a check, so every name in the table must be a
    // known record.
    EXPECT_EQ(Kind::Ok, readRealValueText(*findParameter(c.name), c.text, value, unit));
    EXPECT_EQ(std::bit_cast<uint64_t>(c.value), std::bit_cast<uint64_t>(value)) << value;
    EXPECT_EQ(c.unit, unit);
  }
}

// Refusals have three causes: a unit the record does not take, text that is not a number, and a
// result beyond the doubles. A trailing blank or a bare unit counts as not a number. "1e400km" is
// already beyond before conversion. "1e-320m" fails only once converted to AU, and "1e300Msun"
// only once converted to kg.
TEST(ValueUnits, RefuseUnitsTheRecordDoesNotTakeAndLeaveTheValue) {
  struct Case {
    const char* name;
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"eccentricity", "0.1deg", "\"0.1deg\" is in \"deg\", a unit eccentricity does not take"},
      {"turnFactor", "90deg", "\"90deg\" is in \"deg\", a unit turnFactor does not take"},
      {"semiMajorAxisAu", "1 Msun", "\"1 Msun\" is in \"Msun\", a unit semiMajorAxisAu does not take"},
      {"semiMajorAxisAu", "5x",
       "\"5x\" is not a number (write a decimal number such as 5.2, -0.25 or 1.5e-3)"},
      {"semiMajorAxisAu", "AU", "\"AU\" is not a number (write a decimal number such as 5.2, -0.25 or 1.5e-3)"},
      {"semiMajorAxisAu", "5AU ", "\"5AU \" is not a number (write a decimal number such as 5.2, -0.25 or 1.5e-3)"},
      {"semiMajorAxisAu", "1e400km", "\"1e400km\" is beyond the doubles"},
      {"semiMajorAxisAu", "1e-320m", "\"1e-320m\" is beyond the doubles in AU"},
      {"totalMass", "1e300Msun", "\"1e300Msun\" is beyond the doubles in kg"},
      {"totalMass", "inf Msun", "\"inf Msun\" is not a number (write a decimal number such as 5.2, -0.25 or 1.5e-3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    double value = -7.0;
    std::string unit = "unchanged";
    // The cause is compared as whole text, so any change in a refusal's wording must be made here
    // too.
    EXPECT_EQ(c.reason, readRealValueText(*findParameter(c.name), c.text, value, unit).cause());
    // A refused text must leave both outputs exactly as they were, never with one of them written.
    EXPECT_EQ(-7.0, value);
    EXPECT_EQ("unchanged", unit);
  }
}

// The description puts the record's own unit first and the others after "or". Records without
// units are described by what they take instead, such as a whole number or a file name.
TEST(ValueUnits, DescribeWhatEachRecordTakes) {
  const std::pair<const char*, const char*> cases[] = {
      {"semiMajorAxisAu", "AU, or m or km (1 AU = 149597870691 m)"},
      {"totalMass", "kg, or Msun (1 Msun = 1.98892e30 kg)"},
      {"inclinationAngle", "rad, or deg"},
      {"bodyDensity", "kg/m^3, or g/cm^3"},
      {"eccentricity", "a number without a unit"},
      {"turnFactor", "multiples of 2 pi/N, without a unit"},
      {"orbiterCount", "a whole number"},
      {"initialDataFileName", "a file name"},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(text, describeValueUnits(*findParameter(name)));
}

// The help's table of units names, on each record's line, every unit and ASCII spelling the
// record takes (the degree sign is left out of the help), and no record that takes none.
TEST(ValueUnits, HelpListsEveryUnitOfEveryRecord) {
  const std::string help = paramsHelpText();
  const size_t units = help.find("\nUnits:");
  ASSERT_NE(std::string::npos, units);
  // The table runs from "\nUnits:" to the next blank line. If there is none, find returns npos,
  // and the oversized length makes substr stop at the end of the help.
  const std::string table = help.substr(units, help.find("\n\n", units + 1) - units);
  for (const ParameterRecord& record : kParameterRecords) {
    SCOPED_TRACE(record.name);
    // The leading newline and two blanks, and the trailing blank, keep a name from matching inside
    // another line or a longer name.
    const size_t at = table.find("\n  " + std::string(record.name) + " ");
    if (record.units.empty()) {
      EXPECT_EQ(std::string::npos, at);
      continue;
    }
    ASSERT_NE(std::string::npos, at);
    // The line is cut from just after its newline to the next newline, or to the end of the table
    // for the last line.
    const std::string line = table.substr(at + 1, table.find('\n', at + 1) - at - 1);
    for (const ValueUnit& unit : record.units) {
      EXPECT_NE(std::string::npos, line.find(unit.name)) << line;
      // An alternate spelling is looked for only when escapeText leaves it unchanged. This skips
      // the degree sign, which the help leaves out.
      if (unit.other[0] != '\0' && escapeText(unit.other) == unit.other) {
        EXPECT_NE(std::string::npos, line.find(unit.other)) << line;
      }
    }
  }
}

// The digits are kept and only the exponent changes. A D or E marker becomes a lower-case e, and a
// plus sign is dropped. When there is no exponent, e and the shift are appended, so "1.5" shifted
// by 3 becomes "1.5e3". An exponent too long to adjust is returned unchanged.
TEST(ValueUnits, ShiftTheDecimalPointByTheExponent) {
  struct Case {
    const char* number;
    int shift;
    const char* shifted;
  };
  const Case cases[] = {
      {"1.5", 3, "1.5e3"},         {"2e-4", 3, "2e-1"},      {"2D+4", 3, "2e7"},
      {"-.5E2", 3, "-.5e5"},       {"7", 0, "7"},            {"1e+0", 3, "1e3"},
      {"1e9999999999999", 3, "1e9999999999999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shifted, shiftDecimalPoint(c.number, c.shift)) << c.number;
  }
}
