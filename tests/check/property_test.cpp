// kelvara4-check as a gate before an integrator: every run kelvara4 accepts without a note
// must pass it, and every rejection of a run with notes must be one those notes announce.
// Random parameter sets across the valid range, and the sets of former false alarms.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_harness.h"

namespace {

constexpr int kDefaultSeed = 20240614;
constexpr int kDefaultSets = 100;

// The thirteen parameters as their fields' text.
struct ParameterSet {
  std::string values[13];
};

// A parameter file: a 59-column label, then the value from column 60.
std::string parameterFile(const ParameterSet& set) {
  const char* const labels[13] = {"orbiterCount",    "totalMass",        "centralMassFraction",
                                  "semiMajorAxisAu", "eccentricity",     "turnFactor",
                                  "tiltFactor",      "inclinationAngle", "bodyDensity",
                                  "layoutMode",      "headerParameter",  "initialDataFileName",
                                  "trailerParameter"};
  std::string text;
  for (int k = 0; k < 13; ++k) {
    std::string label = labels[k];
    label.resize(59, '.');
    text += label + set.values[k] + "\n";
  }
  return text;
}

// A real in at most 11 columns (the D11.5 field), with as many digits as fit.
std::string realField(double value) {
  for (int precision = 10; precision >= 1; --precision) {
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    if (result.ptr - text <= 11) return std::string(text, result.ptr);
  }
  return "0";
}

// Draws from a 64-bit Mersenne twister, whose output the standard fixes, through mappings of
// our own (the standard's distributions differ between libraries): the same seed gives the
// same sets everywhere.
class Draw {
 public:
  explicit Draw(uint64_t seed) : engine_(seed) {}
  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }  // [0, 1)
  double between(double low, double high) { return low + (high - low) * uniform(); }
  int integer(int low, int high) {  // low..high
    return low + static_cast<int>(engine_() % static_cast<uint64_t>(high - low + 1));
  }
  double powerOfTen(double low, double high) { return std::pow(10.0, between(low, high)); }

 private:
  std::mt19937_64 engine_;
};

// One parameter set across the whole valid range: both layouts, e up to 1 - 1e-7 on either
// side, fractions from 0 to 1 with their extremes, N from 1 to 1000 (mostly small, to keep
// the test fast), masses, distances and densities over many decades.
ParameterSet randomSet(uint64_t seed) {
  Draw d(seed);
  const double u = d.uniform();
  const int n = u < 0.7 ? d.integer(1, 10) : u < 0.93 ? d.integer(11, 100) : d.integer(101, 1000);
  double e = 0.0;
  const double ue = d.uniform();
  if (ue < 0.35) {
    e = d.between(-0.999, 0.999);
  } else if (ue >= 0.45) {
    e = (d.uniform() < 0.5 ? -1.0 : 1.0) * (1.0 - std::pow(10.0, -d.integer(1, 7)));
  }
  double f = 0.0;
  const double uf = d.uniform();
  if (uf < 0.15) {
    f = 0.0;
  } else if (uf < 0.3) {
    f = 1.0;
  } else if (uf < 0.45) {
    f = d.powerOfTen(-12.0, -1.0);
  } else if (uf < 0.6) {
    f = 1.0 - d.powerOfTen(-9.0, -1.0);
  } else {
    f = d.uniform();
  }
  auto factor = [&d]() {
    const double v = d.uniform();
    return v < 0.2 ? 0.0 : v < 0.3 ? 1.0 : v < 0.4 ? 0.5 : d.between(-3.0, 3.0);
  };
  const double mass = d.powerOfTen(-30.0, 60.0);
  const double axis = d.powerOfTen(-8.0, 8.0);
  const double turn = factor();
  const double tilt = factor();
  const double inclination = d.uniform() < 0.2 ? 0.0 : d.between(-7.0, 7.0);
  const double density = d.powerOfTen(-6.0, 8.0);
  const int layouts[5] = {4, 0, 1, -3, 5};
  const int layout = d.uniform() < 0.5 ? 4 : layouts[d.integer(1, 4)];
  const double header = d.between(-1000.0, 1000.0);
  const double ut = d.uniform();
  const int trailer = ut < 0.05 ? INT_MIN : ut < 0.1 ? INT_MAX : d.integer(-100000, 100000);
  return {{std::to_string(n), realField(mass), realField(f), realField(axis), realField(e),
           realField(turn), realField(tilt), realField(inclination), realField(density),
           std::to_string(layout), realField(header), "out.dat", std::to_string(trailer)}};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Runs kelvara4 and the checker on one parameter set. Returns "" when the outcome keeps the
// rule, else what breaks it. `accepted` tells whether kelvara4 wrote the file.
std::string checkRule(const ParameterSet& set, bool& accepted) {
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", parameterFile(set));
  const RunResult run = runProgram(dir.path());
  accepted = run.status == 0 && std::filesystem::exists(dir.path() / "out.dat");
  if (!accepted) return "";
  bool samePlaceNote = false;
  bool offOrbitNote = false;
  for (const std::string& line : lines(run.err)) {
    if (!line.starts_with("kelvara4: note: ")) {
      return "kelvara4 accepted the run but wrote a line that is not a note: " + line;
    }
    samePlaceNote = samePlaceNote || contains(line, "at the same place");
    offOrbitNote = offOrbitNote || contains(line, "off the orbit");
  }
  const RunResult check = runProgram(dir.path(), {}, "", KELVARA4_CHECK_BINARY);
  if (run.err.empty() && check.status != 0) {
    return "an accepted run without notes fails the check (status " + std::to_string(check.status) +
           "):\n" + check.err;
  }
  if (check.status != 0 && check.status != 1) {
    return "the checker did not check the file:\n" + check.err;
  }
  // Every problem must be one a note announces; "and n more like it" follows its kind.
  bool samePlaceProblem = false;
  std::string lastKind;
  for (const std::string& line : lines(check.err)) {
    std::string kind;
    if (contains(line.c_str(), "have mass and start at the same place")) {
      kind = "same place";
      samePlaceProblem = true;
    } else if (contains(line.c_str(), "is off its orbit")) {
      kind = "off orbit";
    } else if (contains(line.c_str(), "more like it")) {
      kind = lastKind;
    }
    const bool announced =
        (kind == "same place" && samePlaceNote) || (kind == "off orbit" && offOrbitNote);
    if (!announced) {
      return "the checker finds a problem no note of kelvara4 announces:\n" + line +
             "\nkelvara4's notes:\n" + run.err;
    }
    lastKind = kind;
  }
  if (samePlaceNote != samePlaceProblem) {
    return samePlaceNote ? "kelvara4 notes bodies at the same place, the checker finds none"
                         : "the checker finds bodies with mass at the same place, kelvara4 "
                           "has no note of it";
  }
  return "";
}

uint64_t seedFromEnvironment() {
  const char* text = std::getenv("KELVARA4_PROPERTY_SEED");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : kDefaultSeed;
}

int setsFromEnvironment() {
  const char* text = std::getenv("KELVARA4_PROPERTY_SETS");
  return text != nullptr ? std::atoi(text) : kDefaultSets;
}

}  // namespace

// Set i of a run uses the seed KELVARA4_PROPERTY_SEED + i (default 20240614 + i); a failure
// names that seed and shows the parameter file, so that the one set can be run again alone
// with KELVARA4_PROPERTY_SEED=<seed> KELVARA4_PROPERTY_SETS=1.
TEST(CheckerProperty, PassesEveryRunKelvara4AcceptsWithoutANote) {
  const uint64_t seed = seedFromEnvironment();
  const int sets = setsFromEnvironment();
  int accepted = 0;
  for (int i = 0; i < sets; ++i) {
    const ParameterSet set = randomSet(seed + i);
    bool wasAccepted = false;
    const std::string broken = checkRule(set, wasAccepted);
    accepted += wasAccepted ? 1 : 0;
    EXPECT_EQ("", broken) << "seed " << seed + i << ", parameter file:\n" << parameterFile(set);
  }
  // the sets lie in the valid range: nearly all of them must make a file
  EXPECT_GE(accepted, sets * 9 / 10) << "seed " << seed;
}

// The parameter sets behind the false alarms the checker used to raise, each a class of
// tolerance that collapsed or a value the reader could not hold: every one is consistent.
TEST(CheckerProperty, RaisesNoFormerFalseAlarm) {
  struct Case {
    const char* what;
    ParameterSet set;
  };
  const Case cases[] = {
      {"barycentre and momentum of one orbiting body, tolerance from the sum after the shift",
       {{"1", "2.72716D-7", "1.0", "5.829563D-6", "0.9461829604", "0.0", "1.0", "3.603875276",
         "449747.781", "4", "722.48", "out.dat", "-55966"}}},
      {"barycentre of a light central body, tolerance from a tiny mass share",
       {{"1", "1.0D30", "1.0D-5", "1.0", "0.3", "0.2", "0.1", "0.3", "1000.0", "0", "0.0",
         "out.dat", "5"}}},
      {"barycentre of many bodies about a light central body",
       {{"7", "1.0D30", "1.0D-12", "1.0", "0.3", "0.2", "0.1", "0.3", "1000.0", "0", "0.0",
         "out.dat", "5"}}},
      {"density of a tiny central mass whose radius cubed is subnormal",
       {{"3", "1.0D-238", "1.0D-5", "1.0D7", "0.3", "0.3", "0.2", "0.3", "1.0D8", "0", "0.0",
         "out.dat", "5"}}},
      {"orbits of the pericentre layout at e = 1 - 1e-8",
       {{"3", "1.98892D+30", "0.999", "5.2", "0.99999999", "0.3", "0.2", "0.3", "1300.0", "0",
         "0.01", "out.dat", "1000"}}},
      {"orbits of the Kepler-orbit layout at e = -(1 - 1e-7), bodies near the central body",
       {{"10", "4.6299D-24", "0.3436021383", "0.05284053074", "-0.9999999", "1.825342946",
         "1.993037609", "0.7051237759", "10.35935352", "4", "360.98", "out.dat", "17984"}}},
      {"a trailer parameter of -2147483648",
       {{"8", "1.98892D+30", "0.999", "5.2", "0.05", "0.5", "0.01", "0.1", "1300.0", "0", "0.01",
         "out.dat", "-2147483648"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", parameterFile(c.set));
    const RunResult run = runProgram(dir.path());
    ASSERT_EQ(0, run.status) << run.err;
    // Notes may say what the run probably did not mean (the pericentre at 1e-8 of the
    // semi-major axis lies inside the central body); nothing else is said.
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(line.starts_with("kelvara4: note: ")) << line;
    }
    const RunResult check = runProgram(dir.path(), {}, "", KELVARA4_CHECK_BINARY);
    EXPECT_EQ(0, check.status);
    EXPECT_EQ("", check.err);
  }
}
