#include "frame/contacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "frame/barycentric_frame.h"
#include "frame/closest_pair.h"
#include "frame/initial_data.h"
#include "model/placement.h"
#include "model/scales.h"
#include "textio/free_format_writer.h"

namespace {

struct Config {
  const char* what;
  int n;
  double fraction;
  double turn;
  double tilt;
  double density;
  int layout;
};

// A whole run's state up to the closest pair, for the given parameters.
std::unique_ptr<RunState> runTo(const Config& s) {
  auto run = std::make_unique<RunState>();
  run->orbiterCount = s.n;
  run->totalMass = 2e30;
  run->centralMassFraction = s.fraction;
  run->semiMajorAxisAu = 1.0;
  run->eccentricity = 0.1;
  run->turnFactor = s.turn;
  run->tiltFactor = s.tilt;
  run->inclinationAngle = 0.3;
  run->bodyDensity = s.density;
  run->layoutMode = s.layout;
  computeScales(*run);
  placeBodies(*run);
  buildBarycentricFrame(*run);
  computeInitialDataValues(*run);
  findClosestPair(*run);
  return run;
}

// Whether the file writes the two positions alike, coordinate by coordinate.
bool writtenAlike(const Vec3& a, const Vec3& b) {
  for (int axis = 1; axis <= 3; ++axis) {
    if (formatFreeReal(a[axis]) != formatFreeReal(b[axis])) return false;
  }
  return true;
}

// Every pair of bodies with mass, compared as it stands.
MassContacts findMassContactsLiterally(const RunState& run) {
  MassContacts contacts;
  for (int i = 1; i <= run.bodyCount; ++i) {
    for (int j = i + 1; j <= run.bodyCount; ++j) {
      if (run.bodyMass[i] == 0.0 || run.bodyMass[j] == 0.0) continue;
      const Vec3& a = run.barycentricPosition[i];
      const Vec3& b = run.barycentricPosition[j];
      const double d = std::sqrt(((b[3] - a[3]) * (b[3] - a[3]) + (b[2] - a[2]) * (b[2] - a[2])) +
                                 (b[1] - a[1]) * (b[1] - a[1]));
      const double sum = run.bodyRadius[i] + run.bodyRadius[j];
      ContactClass* pairs = d == 0.0 || writtenAlike(a, b) ? &contacts.samePlace
                            : d < sum                      ? &contacts.overlapping
                                                           : nullptr;
      if (pairs == nullptr) continue;
      // The closest pair; among equal ones the largest first number, then the largest second,
      // as the report names the closest pair.
      const bool later = j > pairs->first || (j == pairs->first && i > pairs->second);
      if (pairs->pairs == 0 || d < pairs->distance || (d == pairs->distance && later)) {
        *pairs = {pairs->pairs, j, i, d, sum};
      }
      ++pairs->pairs;
    }
  }
  return contacts;
}

}  // namespace

// The search compares only pairs that come near along one axis; it finds what comparing every
// pair finds, in configurations with and without contacts.
TEST(FindMassContacts, FindsWhatComparingEveryPairFinds) {
  const Config configs[] = {
      {"apart", 50, 0.99, 0.37, 0.21, 1000.0, 0},
      {"apart, Kepler orbit", 50, 0.99, 0.37, 0.21, 1000.0, 4},
      {"no tilt: chains at one place", 50, 0.99, 0.37, 0.0, 1000.0, 0},
      {"no turn: all at one place", 12, 0.5, 0.0, 0.3, 1000.0, 0},
      {"no turn, massless central body", 12, 0.0, 0.0, 0.3, 1000.0, 0},
      {"massless orbiting bodies at one place", 12, 1.0, 0.0, 0.0, 1000.0, 0},
      {"thin bodies overlap", 300, 0.5, 0.37, 0.21, 1e-4, 4},
      {"bodies so thin that every pair overlaps", 10, 0.99, 0.37, 0.21, 1e-9, 0},
      {"half-turn tilts: apart in the last bits only", 5, 0.99, 0.3, 2.5, 1000.0, 0},
  };
  for (const Config& s : configs) {
    SCOPED_TRACE(s.what);
    const auto run = runTo(s);
    const MassContacts found = findMassContacts(*run);
    const MassContacts literal = findMassContactsLiterally(*run);
    for (const auto& [a, b] : {std::pair{found.samePlace, literal.samePlace},
                               std::pair{found.overlapping, literal.overlapping}}) {
      EXPECT_EQ(b.pairs, a.pairs);
      EXPECT_EQ(b.first, a.first);
      EXPECT_EQ(b.second, a.second);
      EXPECT_EQ(b.distance, a.distance);
    }
  }
  // The cases hold what their names say.
  EXPECT_EQ(0, findMassContacts(*runTo(configs[0])).samePlace.pairs +
                   findMassContacts(*runTo(configs[0])).overlapping.pairs);
  EXPECT_EQ(66, findMassContacts(*runTo(configs[3])).samePlace.pairs);
  EXPECT_EQ(0, findMassContacts(*runTo(configs[5])).samePlace.pairs);
  EXPECT_EQ(55, findMassContacts(*runTo(configs[7])).overlapping.pairs);
  // Bodies whose doubles differ only past the 16 digits the file keeps start, in the file, at
  // one place.
  {
    const auto run = runTo(configs[8]);
    int exactlyZero = 0;
    for (int i = 1; i <= run->bodyCount; ++i) {
      for (int j = i + 1; j <= run->bodyCount; ++j) {
        const Vec3& a = run->barycentricPosition[i];
        const Vec3& b = run->barycentricPosition[j];
        exactlyZero += a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
      }
    }
    EXPECT_GT(findMassContacts(*run).samePlace.pairs, exactlyZero);
  }
}

// Two bodies with mass whose coordinates differ in the last bit only are written at one place,
// however small their radii: the sweep along the axis still reaches from one to the other.
TEST(FindMassContacts, BodiesWrittenAlikeAreAtOnePlaceWhateverTheirRadii) {
  auto run = std::make_unique<RunState>();
  run->bodyCount = 3;
  run->lengthUnit = 1.0;
  run->bodyMass[2] = 0.5;
  run->bodyMass[3] = 0.5;
  run->barycentricPosition[2] = {1.0, 0.0, 0.0};
  run->barycentricPosition[3] = {std::nextafter(1.0, 2.0), 0.0, 0.0};
  run->bodyRadius[2] = 1e-20;
  run->bodyRadius[3] = 1e-20;
  run->minPairDistance = std::nextafter(1.0, 2.0) - 1.0;
  const MassContacts found = findMassContacts(*run);
  const MassContacts literal = findMassContactsLiterally(*run);
  EXPECT_EQ(1, literal.samePlace.pairs);
  EXPECT_EQ(literal.samePlace.pairs, found.samePlace.pairs);
  EXPECT_EQ(literal.samePlace.distance, found.samePlace.distance);
}
