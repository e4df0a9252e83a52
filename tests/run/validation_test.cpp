#include "run/validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "tests/e2e/run_harness.h"
#include "textio/file_channel.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void setName(Name12& field, const char* value) {
  field.fill(' ');
  std::memcpy(field.data(), value, std::min(std::strlen(value), field.size()));
}

// A run state holding valid parameters.
std::unique_ptr<RunState> validRun() {
  auto run = std::make_unique<RunState>();
  run->orbiterCount = 8;
  run->totalMass = 2e30;
  run->centralMassFraction = 0.99;
  run->semiMajorAxisAu = 5.2;
  run->eccentricity = 0.05;
  run->bodyDensity = 1300.0;
  setName(run->parameterFileName, "Kelvara4.dat");
  setName(run->reportFileName, "Kelvara4Err");
  setName(run->overrideFileName, "file_okf.dat");
  setName(run->initialDataFileName, "out.dat");
  return run;
}

TEST(CheckParameters, AcceptsTheBoundsOfEveryRange) {
  struct Case {
    const char* what;
    void (*set)(RunState&);
  };
  const Case cases[] = {
      {"one orbiting body", [](RunState& r) { r.orbiterCount = 1; }},
      {"a full table", [](RunState& r) { r.orbiterCount = 1000; }},
      {"no central mass", [](RunState& r) { r.centralMassFraction = 0.0; }},
      {"all mass central", [](RunState& r) { r.centralMassFraction = 1.0; }},
      {"eccentricity just below 1", [](RunState& r) { r.eccentricity = std::nextafter(1.0, 0.0); }},
      {"eccentricity just above -1",
       [](RunState& r) { r.eccentricity = std::nextafter(-1.0, 0.0); }},
      {"smallest mass", [](RunState& r) { r.totalMass = 4.9e-324; }},
      {"any turn, tilt and inclination",
       [](RunState& r) {
         r.turnFactor = -1e300;
         r.tiltFactor = 7.5;
         r.inclinationAngle = -3.0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = validRun();
    c.set(*run);
    EXPECT_TRUE(checkParameters(*run).empty());
  }
}

TEST(CheckParameters, RefusesEachParameterOutsideItsRange) {
  struct Case {
    void (*set)(RunState&);
    const char* message;
  };
  const Case cases[] = {
      {[](RunState& r) { r.orbiterCount = 0; },
       "parameter file record 1, orbiterCount (number of orbiting bodies), is 0: it must be from "
       "1 to 1000"},
      {[](RunState& r) { r.orbiterCount = 1001; },
       "parameter file record 1, orbiterCount (number of orbiting bodies), is 1001: it must be "
       "from 1 to 1000"},
      {[](RunState& r) { r.orbiterCount = -2147483647 - 1; },
       "parameter file record 1, orbiterCount (number of orbiting bodies), is -2147483648: it "
       "must be from 1 to 1000"},
      {[](RunState& r) { r.totalMass = 0.0; },
       "parameter file record 2, totalMass (total mass, kg), is 0: it must be above 0"},
      {[](RunState& r) { r.centralMassFraction = -1e-300; },
       "parameter file record 3, centralMassFraction (central body's share of the mass), is "
       "-1e-300: it must be from 0 to 1"},
      {[](RunState& r) { r.centralMassFraction = 1.0000000000000002; },
       "parameter file record 3, centralMassFraction (central body's share of the mass), is "
       "1.0000000000000002: it must be from 0 to 1"},
      {[](RunState& r) { r.semiMajorAxisAu = -5.2; },
       "parameter file record 4, semiMajorAxisAu (semi-major axis, AU), is -5.2: it must be "
       "above 0"},
      {[](RunState& r) { r.eccentricity = 1.0; },
       "parameter file record 5, eccentricity, is 1: it must be above -1 and below 1"},
      {[](RunState& r) { r.eccentricity = -1.0; },
       "parameter file record 5, eccentricity, is -1: it must be above -1 and below 1"},
      {[](RunState& r) { r.turnFactor = kInf; },
       "parameter file record 6, turnFactor (turn between orbits; the override file may set "
       "it), is infinity: it must be a finite number"},
      {[](RunState& r) { r.tiltFactor = kNaN; },
       "parameter file record 7, tiltFactor (tilt between orbits), is NaN: it must be a finite "
       "number"},
      {[](RunState& r) { r.inclinationAngle = -kInf; },
       "parameter file record 8, inclinationAngle (inclination, rad), is -infinity: it must be a "
       "finite number"},
      {[](RunState& r) { r.bodyDensity = 0.0; },
       "parameter file record 9, bodyDensity (density of the bodies, kg/m^3), is 0: it must be "
       "above 0"},
      {[](RunState& r) { r.headerParameter = kNaN; },
       "parameter file record 11, headerParameter, is NaN: it must be a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto run = validRun();
    c.set(*run);
    const auto messages = checkParameters(*run);
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(c.message, messages[0]);
  }
}

// The name is checked by the file it would land on, however it is spelled or linked.
TEST(CheckDataFileName, RefusesNamesThatLandOnTheRunsOwnFiles) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  writeFile("Kelvara4.dat", "parameters\n");
  std::filesystem::create_directory("sub");
  std::filesystem::create_hard_link("Kelvara4.dat", "alias.dat");
  std::filesystem::create_symlink("Kelvara4Err", "toReport");          // dangling
  std::filesystem::create_symlink("../file_okf.dat", "sub/toOverride");  // dangling, relative
  std::filesystem::create_symlink("loop", "loop");
  const std::string absolute = (dir.path() / "Kelvara4.dat").string();
  struct Case {
    std::string name;
    NameSource source;
    const char* refusedAs;  // null: accepted
  };
  const Case cases[] = {
      {"out.dat", NameSource::Record12, nullptr},
      {" Kelvara4.dat", NameSource::Argument, nullptr},  // another file: the name as it stands
      {"kelvara4err", NameSource::Console, nullptr},
      {"Kelvara4.dat", NameSource::Record12, "the parameter file"},
      {"alias.dat", NameSource::Argument, "the parameter file"},  // a hard link
      {absolute, NameSource::Argument, "the parameter file"},
      {"file_okf.dat", NameSource::Record12, "the override file"},  // not there: would make it
      {"./file_okf.dat", NameSource::Console, "the override file"},
      {"sub/toOverride", NameSource::Argument, "the override file"},
      {"Kelvara4Err", NameSource::Record12, "the report file"},
      {"sub/../Kelvara4Err", NameSource::Argument, "the report file"},
      {"toReport", NameSource::Argument, "the report file"},
      {"loop", NameSource::Argument, nullptr},  // opens nothing: its open says why
      {std::string(259, 'a'), NameSource::Console, nullptr},
      {std::string(260, 'a'), NameSource::Console, "characters long"},
      {std::string("ab\0cd", 5), NameSource::Console, "code 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto messages = checkDataFileName(*validRun(), DataFileName{c.name, c.source, 2});
    if (c.refusedAs == nullptr) {
      EXPECT_TRUE(messages.empty()) << messages[0];
      continue;
    }
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find(c.refusedAs)) << messages[0];
    // The message says where the name came from.
    const char* source = c.source == NameSource::Record12   ? "parameter file record 12"
                         : c.source == NameSource::Argument ? "command-line argument 2"
                                                            : "the answer at the console";
    EXPECT_TRUE(messages[0].starts_with(source)) << messages[0];
  }
  std::filesystem::current_path(previous);
}

TEST(CheckReportFileName, RefusesAReportThatLandsOnAnInput) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  writeFile("Kelvara4.dat", "parameters\n");
  EXPECT_TRUE(checkReportFileName(*validRun()).empty());
  std::filesystem::create_symlink("file_okf.dat", "Kelvara4Err");  // dangling
  const auto messages = checkReportFileName(*validRun());
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(
      "the report file Kelvara4Err is the override file file_okf.dat: the report must not "
      "overwrite it",
      messages[0]);
  std::filesystem::current_path(previous);
}

TEST(CheckResultsFinite, NamesTheFirstQuantityThatOverflowed) {
  auto run = validRun();
  run->bodyCount = 9;
  run->periodYears = 11.86;
  EXPECT_TRUE(checkResultsFinite(*run).empty());
  run->bodyRadius[9] = kInf;
  run->minPairDistance = kNaN;
  const auto messages = checkResultsFinite(*run);
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(
      "the result bodyRadius of body 9 is infinity: the parameters are too extreme for double "
      "precision (1 later results are not finite either)",
      messages[0]);
}

}  // namespace
