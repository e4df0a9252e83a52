// kelvara4-check as a gate before an integrator: every run kelvara4 accepts without a note
// must pass it, and every rejection of a run with notes must be one those notes announce.
// Random parameter sets across the whole valid range, and the sets of former false alarms.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_harness.h"
#include "textio/number_text.h"

namespace {

constexpr uint64_t kDefaultSeed = 20240614;
// Two processes and a folder a set, 10 to 20 ms: a few seconds in all.
constexpr int kDefaultSets = 200;
// Columns of a real field of the parameter file (D11.5).
constexpr int kRealColumns = 11;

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
  double sign() { return uniform() < 0.5 ? -1.0 : 1.0; }

 private:
  std::mt19937_64 engine_;
};

// A real as the run reads it from its field: the value with as many significant digits as
// let its text, with a decimal point, fit the 11 columns and read back as exactly that double.
// The text is empty when no spelling fits (the caller draws again).
struct SpelledReal {
  double value = 0.0;
  std::string text;
};

SpelledReal spell(double value) {
  for (int digits = 10; digits >= 1; --digits) {
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::scientific, digits - 1);
    double rounded = 0.0;
    if (readDecimalDouble(std::string_view(buffer, written.ptr), rounded) != DecimalRead::Ok) {
      continue;
    }
    const std::string text = shortestRealFieldText(rounded, kRealColumns);
    if (!text.empty()) return {rounded, text};
  }
  return {};
}

// Draws a real by `draw` until it has a spelling that `valid` accepts.
template <typename DrawReal, typename Valid>
SpelledReal drawReal(DrawReal draw, Valid valid) {
  for (;;) {
    const SpelledReal real = spell(draw());
    if (!real.text.empty() && valid(real.value)) return real;
  }
}

template <typename DrawReal>
SpelledReal drawReal(DrawReal draw) {
  return drawReal(draw, [](double) { return true; });
}

// One parameter set across the whole valid range: both layouts (4, and the pericentre layout
// under several numbers), N from 1 to 1000 with more than 100 in a third of the sets, e from
// -0.9999999 to 0.9999999 and some closer to -1 and 1, fractions from 0 to 1 with 0, 1 and 1e-5
// themselves, masses, distances and densities over the whole range a user may write, and turn
// and tilt factors at 0, 1, 1/2, N/4, N/2 and elsewhere.
ParameterSet randomSet(uint64_t seed) {
  Draw d(seed);
  const int layouts[8] = {0, 1, 2, 3, 5, -4, INT_MAX, INT_MIN};
  const int layout = d.uniform() < 0.5 ? 4 : layouts[d.integer(0, 7)];
  const double un = d.uniform();
  const int n = un < 0.3    ? d.integer(1, 5)
                : un < 0.5  ? d.integer(6, 30)
                : un < 0.67 ? d.integer(31, 100)
                : un < 0.85 ? d.integer(101, 999)
                            : 1000;
  const double ue = d.uniform();
  const SpelledReal e = drawReal(
      [&] {
        if (ue < 0.1) return 0.0;
        if (ue < 0.4) return d.between(-0.9999999, 0.9999999);
        if (ue < 0.5) return d.sign() * d.powerOfTen(-9.0, -2.0);
        if (ue < 0.8) return d.sign() * (1.0 - std::pow(10.0, -d.integer(1, 7)));
        if (ue < 0.95) return d.sign() * (1.0 - d.powerOfTen(-9.0, -7.0));
        return -0.99999968;  // where the Kepler-orbit layout's own rounding shows
      },
      [](double value) { return std::fabs(value) < 1.0; });
  const double uf = d.uniform();
  const SpelledReal f = drawReal(
      [&] {
        if (uf < 0.12) return 0.0;
        if (uf < 0.24) return 1.0;
        if (uf < 0.34) return 1e-5;
        if (uf < 0.44) return d.powerOfTen(-9.0, -1.0);
        if (uf < 0.54) return 1.0 - d.powerOfTen(-9.0, -1.0);
        return d.uniform();
      },
      [](double value) { return value >= 0.0 && value <= 1.0; });
  // one end of a range, the other, or anywhere between on a logarithmic scale
  auto decades = [&d](double low, double high) {
    const double u = d.uniform();
    return u < 0.1 ? std::pow(10.0, low) : u < 0.2 ? std::pow(10.0, high) : d.powerOfTen(low, high);
  };
  const SpelledReal mass = drawReal([&] { return decades(-10.0, 40.0); });
  const SpelledReal axis = drawReal([&] { return decades(-6.0, 6.0); });
  const SpelledReal density = drawReal([&] { return decades(-3.0, 20.0); });
  auto factor = [&] {
    return drawReal([&] {
      const double u = d.uniform();
      return u < 0.15   ? 0.0
             : u < 0.3  ? 1.0
             : u < 0.45 ? 0.5
             : u < 0.55 ? n / 4.0
             : u < 0.65 ? n / 2.0
             : u < 0.8  ? static_cast<double>(d.integer(-4, 8))
                        : d.between(-3.0, 3.0);
    });
  };
  const SpelledReal turn = factor();
  const SpelledReal tilt = factor();
  const SpelledReal inclination =
      drawReal([&] { return d.uniform() < 0.15 ? 0.0 : d.between(-7.0, 7.0); });
  const double uh = d.uniform();
  const SpelledReal header = drawReal([&] {
    return uh < 0.25   ? 0.0
           : uh < 0.5  ? 0.01
           : uh < 0.75 ? d.between(-1000.0, 1000.0)
                       : d.sign() * d.powerOfTen(-30.0, 30.0);
  });
  const double ut = d.uniform();
  const int trailer = ut < 0.05 ? INT_MIN : ut < 0.1 ? INT_MAX : d.integer(-100000, 100000);
  return {{std::to_string(n), mass.text, f.text, axis.text, e.text, turn.text, tilt.text,
           inclination.text, density.text, std::to_string(layout), header.text, "out.dat",
           std::to_string(trailer)}};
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

// What one set did.
enum class Outcome { Refused, Clean, Noted };

// Runs kelvara4 and the checker on one parameter set. Returns "" when the outcome keeps the
// rule, else what breaks it; `refusal` gets kelvara4's message when it refuses the set.
std::string checkRule(const ParameterSet& set, Outcome& outcome, std::string& refusal) {
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", parameterFile(set));
  const RunResult run = runProgram(dir.path());
  if (run.status != 0 || !std::filesystem::exists(dir.path() / "out.dat")) {
    outcome = Outcome::Refused;
    refusal = run.err;
    return "";
  }
  outcome = run.err.empty() ? Outcome::Clean : Outcome::Noted;
  bool samePlaceNote = false;
  bool overlapNote = false;
  bool offOrbitNote = false;
  for (const std::string& line : lines(run.err)) {
    if (!line.starts_with("kelvara4: note: ")) {
      return "kelvara4 accepted the run but wrote a line that is not a note: " + line;
    }
    samePlaceNote = samePlaceNote || contains(line, "start at the same place");
    overlapNote = overlapNote || contains(line, "both have mass and overlap");
    offOrbitNote = offOrbitNote || contains(line, "off their orbit");
  }
  const RunResult check = runProgram(dir.path(), {}, "", KELVARA4_CHECK_BINARY);
  if (run.err.empty() && (check.status != 0 || !check.err.empty())) {
    return "an accepted run without notes fails the check (status " + std::to_string(check.status) +
           "):\n" + check.err;
  }
  if (check.status != 0 && check.status != 1) {
    return "the checker did not check the file:\n" + check.err;
  }
  if ((check.status == 0) != check.err.empty()) {
    return "the checker's status " + std::to_string(check.status) +
           " does not go with its messages:\n" + check.err;
  }
  // Every problem must be one a note announces; "and n more like it" follows its kind. Bodies
  // that start at one place come from bodies the run found at one place or overlapping (the
  // file's digits may merge them); a body off its orbit from the rounding the run's note names,
  // whose cause the checker must then give after the bodies.
  bool samePlaceProblem = false;
  bool causeOwed = false;
  std::string lastKind;
  for (const std::string& line : lines(check.err)) {
    std::string kind;
    if (contains(line, "have mass and start at the same place")) {
      kind = "same place";
      samePlaceProblem = true;
    } else if (contains(line, "is off its orbit")) {
      kind = "off orbit";
      causeOwed = true;
    } else if (contains(line, ": the cause of the ") &&
               contains(line, "so the run's own rounding leaves bodies off their orbit")) {
      kind = "off orbit";
      causeOwed = false;
    } else if (contains(line, "more like it")) {
      kind = lastKind;
    }
    const bool announced = (kind == "same place" && (samePlaceNote || overlapNote)) ||
                           (kind == "off orbit" && offOrbitNote);
    if (!announced) {
      return "the checker finds a problem no note of kelvara4 announces:\n" + line +
             "\nkelvara4's notes:\n" + run.err;
    }
    lastKind = kind;
  }
  if (causeOwed) {
    return "the checker finds bodies off their orbit without naming the cause kelvara4's note "
           "gives:\n" +
           check.err;
  }
  if (samePlaceNote && !samePlaceProblem) {
    return "kelvara4 notes bodies at the same place, the checker finds none:\n" + run.err;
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

// The runs kelvara4 and the checker make of one set, for the cases below.
struct PairedRun {
  RunResult run;
  RunResult check;
  std::string data;  // the initial-data file
};

PairedRun runBoth(const ParameterSet& set) {
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", parameterFile(set));
  PairedRun paired;
  paired.run = runProgram(dir.path());
  paired.data = readFile(dir.path() / "out.dat");
  paired.check = runProgram(dir.path(), {}, "", KELVARA4_CHECK_BINARY);
  return paired;
}

}  // namespace

// Set i of a run uses the seed KELVARA4_PROPERTY_SEED + i (default 20240614 + i); a failure
// names that seed and shows the parameter file, so that the one set can be run again alone
// with KELVARA4_PROPERTY_SEED=<seed> KELVARA4_PROPERTY_SETS=1.
TEST(CheckerProperty, PassesEveryRunKelvara4AcceptsWithoutANote) {
  const uint64_t seed = seedFromEnvironment();
  const int sets = setsFromEnvironment();
  int counts[3] = {0, 0, 0};
  int large = 0;
  for (int i = 0; i < sets; ++i) {
    const ParameterSet set = randomSet(seed + i);
    large += std::stoi(set.values[0]) > 100 ? 1 : 0;
    Outcome outcome = Outcome::Refused;
    std::string refusal;
    const std::string broken = checkRule(set, outcome, refusal);
    ++counts[static_cast<int>(outcome)];
    EXPECT_EQ("", broken) << "seed " << seed + i << ", parameter file:\n" << parameterFile(set);
    if (outcome == Outcome::Refused) {
      // every set lies in the valid range: a refusal is worth a look (a result that overflows
      // is refused by design)
      std::cout << "kelvara4 refused the set of seed " << seed + i << ": " << refusal;
    }
  }
  std::cout << sets << " sets from seed " << seed << ": " << counts[1] << " without a note, "
            << counts[2] << " with notes, " << counts[0] << " refused; " << large
            << " with N above 100\n";
  // the draw must reach the large N it promises, and the sets must make files
  EXPECT_GE(large * 4, sets) << "seed " << seed;
  EXPECT_GE(counts[1] + counts[2], sets * 9 / 10) << "seed " << seed;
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
      {"orbits of the Kepler-orbit layout at e = 1 - 1e-9 with 972 bodies: a recovered from a "
       "state the file fixes only loosely, a0/a - 1 bounded however far a is from a0",
       {{"972", "5.69389E-4", "1.0E-5", "3.632804E-5", "0.999999999", "8.0", "0.5", "0.0",
         "6.936162E17", "4", "-232.46955", "out.dat", "56966"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PairedRun paired = runBoth(c.set);
    ASSERT_EQ(0, paired.run.status) << paired.run.err;
    // Notes may say what the run probably did not mean (the pericentre at 1e-8 of the
    // semi-major axis lies inside the central body); nothing else is said.
    for (const std::string& line : lines(paired.run.err)) {
      EXPECT_TRUE(line.starts_with("kelvara4: note: ")) << line;
    }
    EXPECT_EQ(0, paired.check.status);
    EXPECT_EQ("", paired.check.err);
  }
}

// Near e = -1 the Kepler-orbit layout's own formulas leave bodies off their orbit by more than
// the file's digits: kelvara4 notes it, and the checker keeps the finding (an integrator
// starts from the state as written) and gives its cause once, after the bodies.
TEST(CheckerProperty, NamesTheLayoutsOwnRoundingAsTheCauseOfOrbitsNearEMinusOne) {
  const ParameterSet set = {{"1000", "1.0E30", "1.0", "1.0", "-0.99999968", "0.0", "0.0", "0.0",
                             "1000.0", "4", "0.0", "out.dat", "1"}};
  const PairedRun paired = runBoth(set);
  ASSERT_EQ(0, paired.run.status);
  const std::vector<std::string> notes = lines(paired.run.err);
  ASSERT_EQ(1u, notes.size()) << paired.run.err;
  EXPECT_TRUE(notes[0].starts_with(
      "kelvara4: note: the Kepler-orbit layout at eccentricity -0.99999968 takes each body's "
      "state from the conic equation"))
      << notes[0];
  EXPECT_TRUE(contains(notes[0], "off their orbit")) << notes[0];

  EXPECT_EQ(1, paired.check.status);
  const std::vector<std::string> problems = lines(paired.check.err);
  ASSERT_GE(problems.size(), 2u) << paired.check.err;
  for (size_t i = 0; i + 1 < problems.size(); ++i) {
    EXPECT_TRUE(problems[i].starts_with("kelvara4-check: out.dat: body ")) << problems[i];
    EXPECT_TRUE(contains(problems[i], " is off its orbit: a = ")) << problems[i];
  }
  EXPECT_EQ(
      "kelvara4-check: out.dat: the cause of the " + std::to_string(problems.size() - 1) +
          " orbits above: near e = -1 the Kepler-orbit layout takes each body's distance from "
          "the conic equation r = rp / ((f + 1) cos(nu) - f) and its radial speed from "
          "sqrt((f + 1)^2 - (rp/r + f)^2) vp with f = -1/(1 + e) = -3.125e+06, differences of "
          "terms much larger than themselves, so the run's own rounding leaves bodies off their "
          "orbit (not the file's digits)",
      problems.back());
}

// The x coordinate of body `body` in an initial-data file, times `factor`: a header of eight
// lines, then five lines a body, mass, x and y on the first.
std::string moveBody(std::string data, int body, double factor) {
  size_t at = 0;
  for (int line = 0; line < 8 + 5 * (body - 1); ++line) at = data.find("\r\n", at) + 2;
  const size_t x = data.find_first_not_of(' ', data.find_first_of(' ', at + 3));
  const size_t end = data.find(' ', x);
  char text[40];
  std::snprintf(text, sizeof text, "%.15E", std::strtod(data.c_str() + x, nullptr) * factor);
  return data.replace(x, end - x, text);
}

// The cause is the layout's only where the layout can have caused it: a body moved further off
// its orbit than those formulas may leave it is named without it, after the bodies it explains;
// at e = -0.5, where those formulas lose only a few roundings, and in the pericentre layout, a
// moved body gets no such cause.
TEST(CheckerProperty, GivesTheLayoutCauseOnlyWhereItCanHold) {
  const ParameterSet nearMinusOne = {{"1000", "1.0E30", "1.0", "1.0", "-0.99999968", "0.0", "0.0",
                                      "0.0", "1000.0", "4", "0.0", "out.dat", "1"}};
  const ParameterSet halfKepler = {{"8", "1.0E30", "0.9", "1.0", "-0.5", "0.3", "0.2", "0.1",
                                    "1000.0", "4", "0.0", "out.dat", "1"}};
  const ParameterSet nearMinusOnePericentre = {{"8", "1.0E30", "0.9", "1.0", "-0.99999968", "0.3",
                                                "0.2", "0.1", "1000.0", "0", "0.0", "out.dat",
                                                "1"}};
  struct Case {
    const char* what;
    ParameterSet set;
    bool moved;  // body 3 moved 0.1 % along x
    bool cause;  // the cause line is there
  };
  const Case cases[] = {
      {"Kepler-orbit layout near e = -1, the file as written", nearMinusOne, false, true},
      {"Kepler-orbit layout near e = -1, body 3 moved", nearMinusOne, true, true},
      {"Kepler-orbit layout at e = -0.5, body 3 moved", halfKepler, true, false},
      {"pericentre layout near e = -1, body 3 moved", nearMinusOnePericentre, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", parameterFile(c.set));
    ASSERT_EQ(0, runProgram(dir.path()).status);
    if (c.moved) {
      writeFile(dir.path() / "out.dat", moveBody(readFile(dir.path() / "out.dat"), 3, 1.001));
    }
    const RunResult check = runProgram(dir.path(), {}, "", KELVARA4_CHECK_BINARY);
    EXPECT_EQ(1, check.status);
    const std::vector<std::string> problems = lines(check.err);
    int causeLine = -1;
    int body3Line = -1;
    for (int i = 0; i < static_cast<int>(problems.size()); ++i) {
      if (contains(problems[i], ": the cause of the ")) causeLine = i;
      if (problems[i].starts_with("kelvara4-check: out.dat: body 3 is off its orbit: ")) {
        body3Line = i;
      }
    }
    EXPECT_EQ(c.cause, causeLine >= 0) << check.err;
    ASSERT_GE(body3Line, 0) << check.err;
    // a body the layout cannot have moved so far comes after the cause of the others
    if (c.cause && c.moved) {
      EXPECT_GT(body3Line, causeLine) << check.err;
    }
  }
}
