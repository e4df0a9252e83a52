// The sections that read the file's structure, masses, radii and units.
#include <algorithm>
#include <cmath>

#include "check/sections.h"
#include "check/text_number.h"
#include "check/tolerances.h"
#include "state/constants.h"

namespace {

constexpr double kSecondsPerYear = kSecondsPerDay * kSiderealYear;

}  // namespace

// Only finite units above 0 count as valid; a NaN fails every comparison, so it makes the units
// invalid too. On an invalid trailer the function returns at once, and timeUnit and gravity keep
// UnitFacts's defaults.
UnitFacts computeUnitFacts(const TrailerRecord& t) {
  UnitFacts units;
  units.valid = std::isfinite(t.massUnit) && std::isfinite(t.lengthUnit) &&
                std::isfinite(t.velocityScale) && t.massUnit > 0.0 && t.lengthUnit > 0.0 &&
                t.velocityScale > 0.0;
  if (!units.valid) return units;
  // A file velocity is an SI velocity times the velocity scale, so the scale is T/L in s/m, and L
  // times it gives T in seconds.
  units.timeUnit = t.lengthUnit * t.velocityScale;
  // G M T^2 / L^3 as the run's real-power cube root leaves it: tolerances.h, Units
  const double logArgument =
      std::log(kGravConst) + std::log(t.massUnit) + 2.0 * std::log(units.timeUnit);
  // The expected ratio is not 1 but grows with the logarithm. For ln(G M T^2) = 100 it is 1 + 100
  // times kCubeRootExponentGap; checkUnits compares the trailer's ratio with this value.
  units.gravity = 1.0 + kCubeRootExponentGap * logArgument;
  return units;
}

Findings checkFileStructure(const SectionInput& input) {
  Findings found;
  found.section("File");
  const InitialData& data = *input.data;
  // The count comes from input.bodies, while the fixed-value loop below indexes data.bodies by it.
  // REQUIRES: data.bodies holds at least as many records as input.bodies.
  const int bodyCount = static_cast<int>(input.bodies.size());
  const HeaderRecord& header = data.header;
  const TrailerRecord& trailer = data.trailer;
  found.line("read back", "header, " + std::to_string(bodyCount) +
                              " body records and trailer, as free-format records");
  found.line("number of bodies", std::to_string(bodyCount) + " body records; header value " +
                                     std::to_string(kHeaderBodyCountAt) + ": " +
                                     std::to_string(header.bodyCount) + ", trailer value " +
                                     std::to_string(kTrailerBodyCountAt) + ": " +
                                     std::to_string(trailer.bodyCount));
  // The header and trailer counts are each checked against the records actually read, so a file
  // whose two counts agree with each other but not with its records still gets a problem from
  // each.
  if (header.bodyCount != bodyCount) {
    found.problem("the header gives " + std::to_string(header.bodyCount) + " bodies (value " +
                  std::to_string(kHeaderBodyCountAt) + ") but the file holds " +
                  std::to_string(bodyCount) + " body records");
  }
  if (trailer.bodyCount != bodyCount) {
    found.problem("the trailer gives " + std::to_string(trailer.bodyCount) + " bodies (value " +
                  std::to_string(kTrailerBodyCountAt) + ") but the file holds " +
                  std::to_string(bodyCount) + " body records");
  }
  if (bodyCount == 0) found.problem("the file holds no body record");

  // nearest integer to the cube root of bodyCount + 1, the root a real power
  const double root = std::pow(static_cast<double>(bodyCount + 1), kOneThird);
  // Adding 0.5 before truncating rounds the positive root, so a pow result just below a whole
  // number still counts as that number. For example, 7 bodies give 8, a root near 2.0, and a count
  // of 2; 1000 bodies give 1001, about 10.003, and a count of 10.
  const int cubeRootCount = static_cast<int>(root + 0.5);
  found.line("cube-root count", std::to_string(header.cubeRootCount) + " (value " +
                                    std::to_string(kHeaderCubeRootCountAt) +
                                    "; the nearest integer to the cube root of " +
                                    std::to_string(bodyCount + 1) + " is " +
                                    std::to_string(cubeRootCount) + ")");
  if (header.cubeRootCount != cubeRootCount) {
    found.problem("the cube-root count (header value " + std::to_string(kHeaderCubeRootCountAt) +
                  ") is " + std::to_string(header.cubeRootCount) + ", not " +
                  std::to_string(cubeRootCount));
  }

  // The values a run writes alike in every file, as the layout marks them.
  ProblemGroup fixed;
  // The comparison is exact, and a NaN never equals the fixed value, so it is reported. Reals
  // print with 17 significant digits so that two doubles that differ never show the same text.
  auto expectFixed = [&](std::string where, const LayoutValue& v, double value) {
    if (value == v.fixedValue) return;
    if (v.type == ValueType::Integer) {
      fixed.add(where + " is " + std::to_string(static_cast<int>(value)) + ", a run writes " +
                std::to_string(static_cast<int>(v.fixedValue)));
    } else {
      fixed.add(where + " is " + formatGeneral(value, 17) + ", a run writes " +
                formatGeneral(v.fixedValue, 17));
    }
  };
  for (int position = 1; position <= kHeaderValueCount; ++position) {
    if (!headerValue(position).fixed) continue;
    expectFixed("header value " + std::to_string(position), headerValue(position),
                headerNumber(header, position));
  }
  for (int position = 1; position <= kTrailerValueCount; ++position) {
    if (!trailerValue(position).fixed) continue;
    expectFixed("trailer value " + std::to_string(position), trailerValue(position),
                trailerNumber(trailer, position));
  }
  for (int body = 1; body <= bodyCount; ++body) {
    const BodyRecord& record = data.bodies[body - 1];
    for (int position = 1; position <= kBodyValueCount; ++position) {
      if (!bodyValue(position).fixed) continue;
      expectFixed(bodyName(body) + " value " + std::to_string(position), bodyValue(position),
                  record[position - 1]);
    }
  }
  found.line("fixed values", fixed.empty() ? "as a run writes them" : "NOT as a run writes them");
  // This list is fixed text, not taken from the layout's fixed flags, so it must be changed by
  // hand when the layout changes.
  found.line("", "(header 1, 3, 4, 11-19, 21-23; trailer 6-15; bodies 8-13, 15)");
  fixed.moveInto(found.problems);
  return found;
}

namespace {

// The density ratios of the bodies with mass against the first of them; adds its lines and
// problem to `found`.
void compareDensities(const SectionInput& input, DensityFacts& density, Findings& found) {
  // The reference body is the first one with finite mass and radius both above 0. Every later such
  // body is compared with it through (m/m0)(r0/r)^3. For example, m = 2 m0 and r = r0 times the
  // cube root of 2 give a ratio of 1.
  const TrailerRecord& t = input.data->trailer;
  density = DensityFacts();
  double referenceMass = 0.0;
  double spread = 0.0;
  double spreadTolerance = 0.0;
  int spreadBody = 0;
  for (int body = 1; body <= static_cast<int>(input.bodies.size()); ++body) {
    const Body& b = input.bodies[body - 1];
    // Written as !(x > 0) so that a NaN mass or radius is skipped along with zeros and negatives.
    if (!(b.mass > 0.0 && b.radius > 0.0) || !std::isfinite(b.mass) || !std::isfinite(b.radius))
      continue;
    // A density of 0 stands for "no reference yet", since the reference's density is set from a
    // mass and radius both above 0.
    if (density.density == 0.0) {
      // 3m / (4 pi r^3), divided by r three times: r^3 of a tiny radius would lose its digits
      // to underflow; the other bodies compare through the cube of a ratio of radii near 1
      density.radius = b.radius;
      referenceMass = b.mass;
      density.density = 3.0 * (b.mass / b.radius / b.radius / b.radius) / (4.0 * kPi);
      continue;
    }
    const double radiusRatio = density.radius / b.radius;
    const double ratio = b.mass / referenceMass * (radiusRatio * radiusRatio * radiusRatio);
    const double deviation = std::fabs(ratio - 1.0);
    const double tolerance = densityPairTolerance(b.radius, density.radius);  // tolerances.h
    // Keeps the body whose deviation is largest relative to its own tolerance. The spreadBody == 0
    // test takes the first candidate before spread / spreadTolerance, which would then be 0/0, is
    // ever used.
    if (spreadBody == 0 || deviation / tolerance > spread / spreadTolerance) {
      spread = deviation;
      spreadTolerance = tolerance;
      spreadBody = body;
    }
  }
  // Reached when no body passed the filter above, which includes bodies with mass but a radius of
  // 0.
  if (density.density == 0.0) {
    found.line("density from the radii", "none: no body has mass");
    return;
  }
  std::string text = formatGeneral(density.density, 10) + " in file units";
  // The SI value is given only when both units are above 0; otherwise the line keeps the density
  // in file units.
  if (t.massUnit > 0.0 && t.lengthUnit > 0.0) {
    // m M / (r L)^3: the radius in metres, which a run keeps within the range of doubles
    const double metres = density.radius * t.lengthUnit;
    const double si = 3.0 * (referenceMass * t.massUnit / metres / metres / metres) / (4.0 * kPi);
    text = formatGeneral(si, 10) + " kg/m^3";
  }
  if (spreadBody != 0) {
    text +=
        "; the bodies agree to " + small(spread) + " (tolerance " + small(spreadTolerance) + ")";
  }
  found.line("density from the radii", text);
  // Written as !(<=) so that a NaN deviation is reported as a problem too.
  if (spreadBody != 0 && !(spread <= spreadTolerance)) {
    found.problem("the radius of " + bodyName(spreadBody) +
                  " gives another density than the other bodies: they differ by " + small(spread) +
                  " (tolerance " + small(spreadTolerance) + ")");
  }
}

}  // namespace

// bodies[0] is read further down without a check. REQUIRES: at least one body.
Findings checkMasses(const SectionInput& input, DensityFacts& density) {
  Findings found;
  found.section("Masses and radii");
  const std::span<const Body> bodies = input.bodies;
  const int bodyCount = static_cast<int>(bodies.size());
  bool massesValid = true;
  ProblemGroup invalid;
  for (int body = 1; body <= bodyCount; ++body) {
    const Body& b = bodies[body - 1];
    // Any invalid mass clears massesValid, which later holds back the mass-sum problem so that one
    // bad mass is not reported twice.
    if (!std::isfinite(b.mass) || b.mass < 0.0) {
      invalid.add(bodyName(body) + " has mass " + formatGeneral(b.mass, 17));
      massesValid = false;
    }
    if (!std::isfinite(b.radius) || b.radius < 0.0) {
      invalid.add(bodyName(body) + " has radius " + formatGeneral(b.radius, 17));
    } else if ((b.mass == 0.0) != (b.radius == 0.0)) {
      invalid.add(bodyName(body) + " has mass " + formatGeneral(b.mass, 17) + " and radius " +
                  formatGeneral(b.radius, 17) + ": only a massless body has radius 0");
    }
  }
  invalid.moveInto(found.problems);
  found.line("central body", formatGeneral(bodies[0].mass, 16));
  if (bodyCount >= 2) {
    const double orbiterMass = bodies[1].mass;
    ProblemGroup unequal;
    // Every orbiting body is compared exactly with body 2, so one odd mass in body 2 flags all the
    // others.
    for (int body = 3; body <= bodyCount; ++body) {
      if (bodies[body - 1].mass != orbiterMass) {
        unequal.add(bodyName(body) + " has mass " + formatGeneral(bodies[body - 1].mass, 16) +
                    ", body 2 has " + formatGeneral(orbiterMass, 16) +
                    ": the orbiting bodies have equal masses");
      }
    }
    found.line("orbiting bodies", std::to_string(bodyCount - 1) + " x " +
                                      formatGeneral(orbiterMass, 16) +
                                      (unequal.empty() ? ", all equal" : ", NOT all equal"));
    unequal.moveInto(found.problems);
  }

  const Moments moments = computeMoments(bodies);
  found.line("sum of masses",
             nearOne(moments.massSum) + " (tolerance " + small(kMassSumTolerance) + ")");
  // The !(<=) form reports a NaN sum, but only when every mass passed the check above.
  if (massesValid && !(std::fabs(moments.massSum - 1.0) <= kMassSumTolerance)) {
    found.problem("the masses add up to " + nearOne(moments.massSum) + ", not 1 (tolerance " +
                  small(kMassSumTolerance) + ")");
  }

  double largest = 0.0;
  // Starts at 0, so with all masses 0 or negative the largest is 0. std::max keeps the running
  // value when a mass is NaN, so NaN masses are passed over.
  for (const Body& body : bodies) largest = std::max(largest, body.mass);
  const double headerLargest = input.data->header.reals[kHeaderLargestMass];
  found.line(
      "largest mass (header " + std::to_string(kHeaderLargestMass + 1) + ")",
      formatGeneral(headerLargest, 16) +
          (headerLargest == largest ? ", the largest body mass" : ", NOT the largest body mass"));
  // The header's largest mass must equal the bodies' largest exactly, to the last bit.
  if (headerLargest != largest) {
    found.problem("the largest mass in the header (value " +
                  std::to_string(kHeaderLargestMass + 1) + ") is " +
                  formatGeneral(headerLargest, 17) + ", the bodies' largest is " +
                  formatGeneral(largest, 17));
  }
  compareDensities(input, density, found);
  return found;
}

Findings checkUnits(const SectionInput& input, const UnitFacts& units) {
  Findings found;
  found.section("Units (from the trailer; the gravitational constant G = 1)");
  const TrailerRecord& t = input.data->trailer;
  // With invalid units, T and the expected ratio cannot be formed, so the section reports only the
  // raw trailer values and stops.
  if (!units.valid) {
    found.problem("the units in the trailer are not all finite and above 0: mass unit " +
                  formatGeneral(t.massUnit, 17) + ", length unit " +
                  formatGeneral(t.lengthUnit, 17) + ", velocity scale " +
                  formatGeneral(t.velocityScale, 17));
    found.note("not all finite and above 0");
    return found;
  }
  const double timeUnit = units.timeUnit;
  found.line("mass unit M", formatGeneral(t.massUnit, 16) + " kg (the total mass)");
  found.line("length unit L", formatGeneral(t.lengthUnit, 16) +
                                  " m = " + formatGeneral(t.lengthUnit / kAstroUnit, 10) + " AU");
  found.line("time unit T = L x scale",
             formatGeneral(timeUnit, 16) + " s = " + formatGeneral(timeUnit / kSecondsPerYear, 10) +
                 " sidereal years");
  found.line("", "= 100 initial orbital periods of " +
                     formatGeneral(timeUnit / 100.0 / kSecondsPerYear, 10) + " years");
  found.line("velocity unit L/T",
             formatGeneral(1.0 / t.velocityScale, 16) + " m/s (1 / velocity scale)");

  // G M T^2 / L^3 = G M scale^2 / L; the tolerance: tolerances.h, Units
  const double ratio = kGravConst * t.massUnit * t.velocityScale * t.velocityScale / t.lengthUnit;
  const double tolerance = kGravityRatioTolerance;
  found.line("G M T^2 / L^3", nearOne(ratio) + "; expected " + nearOne(units.gravity) +
                                  " (tolerance " + small(tolerance) + ")");
  found.note("(the run takes L as (G M T^2) to the power of the double nearest 1/3, so the ratio");
  found.note(" is (G M T^2)^(2^-54) = 1 + 2^-54 ln(G M T^2), not exactly 1)");
  // The !(<=) form reports a NaN ratio as a failure as well.
  if (!(std::fabs(ratio - units.gravity) <= tolerance)) {
    found.problem("the units do not make G = 1: G M T^2 / L^3 = " + nearOne(ratio) + ", expected " +
                  nearOne(units.gravity) + " (tolerance " + small(tolerance) + ")");
  }
  return found;
}
