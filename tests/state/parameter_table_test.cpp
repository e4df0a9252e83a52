/*
 * Tests kParameterRecords, the table that describes each record of the parameter file: its number,
 * name, label, kind of field, columns and valid range. The table drives the lookups by name and by
 * target field, the layout each record is read with, the words of each range, the shown text of a
 * value, and checkParameters, which refuses out-of-range values with messages built from the
 * table. validParameters gives values that pass, and each case changes one or two of them.
 */
#include "state/parameter_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "tests/status_printing.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fields not set keep their defaults; these must pass too, because each accepted case below
// changes only one or two fields.
Parameters validParameters() {
  Parameters values;
  values.orbiterCount = 8;
  values.totalMass = 2e30;
  values.centralMassFraction = 0.99;
  values.semiMajorAxisAu = 5.2;
  values.eccentricity = 0.05;
  values.bodyDensity = 1300.0;
  return values;
}

}  // namespace

// Every record in order, each field in its columns and linked to its own parameter.
TEST(ParameterTable, ListsTheThirteenRecordsInOrder) {
  std::set<std::string> names;
  for (int k = 1; k <= kRecordCount; ++k) {
    // Entry k - 1 must carry number k, so the table's order is the record order.
    const ParameterRecord& record = kParameterRecords[k - 1];
    SCOPED_TRACE(record.name);
    EXPECT_EQ(k, record.number);
    // insert(...).second is false for a name seen before, so each name must be unique.
    EXPECT_TRUE(names.insert(record.name).second);
    EXPECT_EQ(&record, findParameter(record.name));
    // Each pointer that is not null counts as 1, so exactly one of the three accessors must give a
    // field.
    const int fields =
        (record.integer() != nullptr) + (record.real() != nullptr) + (record.text() != nullptr);
    EXPECT_EQ(1, fields);
    // A field starts at column 60, so a real 11 wide ends at 70 and an integer or name 12 wide
    // ends at 71.
    EXPECT_EQ(record.kind() == FieldKind::Real ? 70 : 71, lastValueColumn(record));
    EXPECT_LT(std::string(record.label).size(), static_cast<size_t>(kLabelColumns));
  }
  // Lookup is exact: a name differing only in case is not found.
  EXPECT_EQ(nullptr, findParameter("OrbiterCount"));
}

// Each record is read by the layout its columns make, its field of its own kind.
TEST(ParameterTable, ReadsEachRecordByItsKindsLayout) {
  struct Case {
    const char* name;
    LayoutItem::Kind kind;
    int width;
    int decimals;
  };
  // The trailing comments give the format each layout matches: 59 columns skipped, then a field of
  // the given width and implied decimals.
  const Case cases[] = {
      {"orbiterCount", LayoutItem::Kind::Integer, 12, 0},      // (59X,I12)
      {"totalMass", LayoutItem::Kind::Real, 11, 5},            // (59X,D11.5)
      {"bodyDensity", LayoutItem::Kind::Real, 11, 5},          //
      {"layoutMode", LayoutItem::Kind::Integer, 12, 0},        //
      {"initialDataFileName", LayoutItem::Kind::Text, 12, 0},  // (59X,A12)
      {"trailerParameter", LayoutItem::Kind::Integer, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParameterRecord& record = *findParameter(c.name);
    const LayoutString layout = recordLayout(record);
    ASSERT_EQ(2u, layout.size());
    EXPECT_EQ(LayoutItem::Kind::Skip, layout[0].kind);
    EXPECT_EQ(59, layout[0].width);
    EXPECT_EQ(c.kind, layout[1].kind);
    EXPECT_EQ(c.width, layout[1].width);
    EXPECT_EQ(c.decimals, layout[1].decimals);
    EXPECT_EQ(c.width, record.width());
  }
  // parameterRecord must lead from each entry's target back to the same entry.
  for (const ParameterRecord& record : kParameterRecords) {
    SCOPED_TRACE(record.name);
    EXPECT_EQ(&record, &parameterRecord(record.target));
  }
}

// The words of each range follow from its bounds.
TEST(ParameterTable, WordsEachRangeFromItsBounds) {
  struct Case {
    const char* name;
    const char* range;
  };
  // An empty range means the record's value is not checked against bounds.
  const Case cases[] = {
      {"orbiterCount", "from 1 to 1000"},
      {"totalMass", "above 0"},
      {"centralMassFraction", "from 0 to 1"},
      {"semiMajorAxisAu", "above 0"},
      {"eccentricity", "above -1 and below 1"},
      {"turnFactor", "a finite number"},
      {"tiltFactor", "a finite number"},
      {"inclinationAngle", "a finite number"},
      {"bodyDensity", "above 0"},
      {"layoutMode", ""},
      {"headerParameter", "a finite number"},
      {"initialDataFileName", ""},
      {"trailerParameter", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.range, validRangeText(*findParameter(c.name)));
  }
}

// One text of a record's value for every message: the unit after a real, the name unpadded.
TEST(ParameterTable, ShowsAValueWithItsUnit) {
  Parameters values = validParameters();
  // With five implied decimals, a record 4 of "5" is this value, and it is shown as 5e-05 AU.
  values.semiMajorAxisAu = 5e-05;
  values.initialDataFileName = {'r', 'i', 'n', 'g', '8', '.', 'd', 'a', 't', ' ', ' ', ' '};
  EXPECT_EQ("8", shownValue(*findParameter("orbiterCount"), values));
  EXPECT_EQ("5e-05 AU", shownValue(*findParameter("semiMajorAxisAu"), values));
  EXPECT_EQ("0.05", shownValue(*findParameter("eccentricity"), values));
  EXPECT_EQ("\"ring8.dat\"", shownValue(*findParameter("initialDataFileName"), values));
}

TEST(CheckParameters, AcceptsTheBoundsOfEveryRange) {
  struct Case {
    const char* what;
    void (*set)(Parameters&);
  };
  // The bounds of orbiterCount and centralMassFraction are accepted, while those of eccentricity
  // are refused, so nextafter steps one double inside them. 4.9e-324 is the smallest positive
  // double and is still above 0.
  const Case cases[] = {
      {"one orbiting body", [](Parameters& r) { r.orbiterCount = 1; }},
      {"a full table", [](Parameters& r) { r.orbiterCount = 1000; }},
      {"no central mass", [](Parameters& r) { r.centralMassFraction = 0.0; }},
      {"all mass central", [](Parameters& r) { r.centralMassFraction = 1.0; }},
      {"eccentricity just below 1",
       [](Parameters& r) { r.eccentricity = std::nextafter(1.0, 0.0); }},
      {"eccentricity just above -1",
       [](Parameters& r) { r.eccentricity = std::nextafter(-1.0, 0.0); }},
      {"smallest mass", [](Parameters& r) { r.totalMass = 4.9e-324; }},
      {"any turn, tilt and inclination",
       [](Parameters& r) {
         r.turnFactor = -1e300;
         r.tiltFactor = 7.5;
         r.inclinationAngle = -3.0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parameters values = validParameters();
    c.set(values);
    EXPECT_TRUE(checkParameters(values).empty());
  }
}

TEST(CheckParameters, RefusesEachParameterOutsideItsRange) {
  struct Case {
    void (*set)(Parameters&);
    const char* message;
  };
  // -2147483647 - 1 writes the smallest int without a literal that is too large for int.
  // 1.0000000000000002 is the first double above 1. The last case joins two values that each pass
  // alone but are refused together.
  const Case cases[] = {
      {[](Parameters& r) { r.orbiterCount = 0; },
       "parameter file record 1, orbiterCount (number of orbiting bodies), is 0: it must be from "
       "1 to 1000"},
      {[](Parameters& r) { r.orbiterCount = 1001; },
       "parameter file record 1, orbiterCount (number of orbiting bodies), is 1001: it must be "
       "from 1 to 1000"},
      {[](Parameters& r) { r.orbiterCount = -2147483647 - 1; },
       "parameter file record 1, orbiterCount (number of orbiting bodies), is -2147483648: it "
       "must be from 1 to 1000"},
      {[](Parameters& r) { r.totalMass = 0.0; },
       "parameter file record 2, totalMass (total mass, kg), is 0: it must be above 0"},
      {[](Parameters& r) { r.centralMassFraction = -1e-300; },
       "parameter file record 3, centralMassFraction (central body's share of the mass), is "
       "-1e-300: it must be from 0 to 1"},
      {[](Parameters& r) { r.centralMassFraction = 1.0000000000000002; },
       "parameter file record 3, centralMassFraction (central body's share of the mass), is "
       "1.0000000000000002: it must be from 0 to 1"},
      {[](Parameters& r) { r.semiMajorAxisAu = -5.2; },
       "parameter file record 4, semiMajorAxisAu (semi-major axis, AU), is -5.2: it must be "
       "above 0"},
      {[](Parameters& r) { r.eccentricity = 1.0; },
       "parameter file record 5, eccentricity, is 1: it must be above -1 and below 1"},
      {[](Parameters& r) { r.eccentricity = -1.0; },
       "parameter file record 5, eccentricity, is -1: it must be above -1 and below 1"},
      {[](Parameters& r) { r.turnFactor = kInf; },
       "parameter file record 6, turnFactor (turn between orbits; the override file may set "
       "it), is infinity: it must be a finite number"},
      {[](Parameters& r) { r.tiltFactor = kNaN; },
       "parameter file record 7, tiltFactor (tilt between orbits), is NaN: it must be a finite "
       "number"},
      {[](Parameters& r) { r.inclinationAngle = -kInf; },
       "parameter file record 8, inclinationAngle (inclination, rad), is -infinity: it must be a "
       "finite number"},
      {[](Parameters& r) { r.bodyDensity = 0.0; },
       "parameter file record 9, bodyDensity (density of the bodies, kg/m^3), is 0: it must be "
       "above 0"},
      {[](Parameters& r) { r.headerParameter = kNaN; },
       "parameter file record 11, headerParameter, is NaN: it must be a finite number"},
      {[](Parameters& r) {
         r.orbiterCount = 1;
         r.centralMassFraction = 0.0;
       },
       "parameter file records 1 and 3, orbiterCount 1 and centralMassFraction 0: a single "
       "orbiting body about a central body without mass feels no pull, so it has no orbit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Parameters values = validParameters();
    c.set(values);
    const auto messages = causesOf(checkParameters(values));
    // Exactly one message per case shows that each change trips only its own check.
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(c.message, messages[0]);
  }
}
