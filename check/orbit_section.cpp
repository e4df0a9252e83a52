// The orbit of every orbiting body about the central body, against the parameters or against
// the orbit most bodies share.
#include <algorithm>
#include <cmath>
#include <limits>

#include "check/sections.h"
#include "check/text_number.h"
#include "check/tolerances.h"
#include "state/constants.h"

namespace {

// Orbiting bodies listed in full up to this many; past it the first and last ten rows.
constexpr int kFullTableLimit = 24;
constexpr int kRowsAtEachEnd = 10;
// Past this tolerance of |a/a0 - 1| a warning says that the file's digits fix a body's orbit
// only loosely: near e = 1 a body close to the central body, far from the barycentre, keeps
// few significant digits of its position about the central body.
constexpr double kLooseOrbitLimit = 1e-6;

struct OrbitRow {
  int body = 0;
  double distanceAu = 0.0;
  double semiMajorAxisAu = 0.0;
  double eccentricity = 0.0;
  double axisDeviation = 0.0;          // a / a0 - 1
  double eccentricityDeviation = 0.0;  // e - |e0|
  // The relative errors of the body's state about the central body that the file's digits
  // and the run's construction leave, and its v^2 r / mu.
  double positionError = 0.0;
  double velocityError = 0.0;
  double energyRatio = 0.0;
  double distance = 0.0;  // |r| in file units
  OrbitTolerance tolerance;
};

std::string printRow(const OrbitRow& row) {
  return padLeft(std::to_string(row.body), 7) + padLeft(formatGeneral(row.distanceAu, 6), 12) +
         padLeft(formatGeneral(row.semiMajorAxisAu, 14), 18) +
         padLeft(small(row.axisDeviation), 11) + padLeft(formatGeneral(row.eccentricity, 12), 18) +
         padLeft(small(row.eccentricityDeviation), 11) + "\n";
}

// Index of the median of `values` (the upper one for an even count).
int medianIndex(const std::vector<double>& values) {
  std::vector<int> order(values.size());
  for (int i = 0; i < static_cast<int>(order.size()); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
  return order[order.size() / 2];
}

}  // namespace

Findings checkOrbits(const SectionInput& input, const UnitFacts& units) {
  Findings found;
  const std::span<const Body> bodies = input.bodies;
  const int bodyCount = static_cast<int>(bodies.size());
  if (bodyCount < 2) return found;
  const int orbiters = bodyCount - 1;
  const ParameterValues* parameters = input.parameters;
  found.section("Orbits about the central body");
  const double ringSum = computeRingSum(orbiters);
  const double centralMass = bodies[0].mass;
  const double orbiterMass = bodies[1].mass;
  // the generator's gravitational parameter: the central body and the pull of the ring, in
  // the units of the file, where G is units.gravity rather than exactly 1
  const double mu = (centralMass + orbiterMass * ringSum) * units.gravity;
  found.note("gravitational parameter mu = m1 + m S = " + formatGeneral(centralMass, 10) + " + " +
             formatGeneral(orbiterMass, 10) + " x " + formatGeneral(ringSum, 10));
  found.note("  = " + formatGeneral(mu, 12) + " (G = 1; S the ring sum of " +
             std::to_string(orbiters) + " bodies, as the run's orbit has it)");
  if (centralMass == 0.0) {
    found.note("the central body has no mass: mu is the pull of the ring alone");
  }
  if (orbiterMass == 0.0) found.note("the orbiting bodies have no mass: test particles about m1");
  if (!(mu > 0.0) || !std::isfinite(mu) || !units.valid) {
    found.note("no orbit to recover: mu is not above 0 or the units are not usable");
    if (parameters != nullptr)
      found.problem("no orbit can be recovered to compare with the parameters");
    return found;
  }

  const double lengthUnit = input.data->trailer.lengthUnit;
  const double construction = constructionError(orbiters);
  // the 16 digits of both masses, the ring sum and mu in the run and here, and the run's
  // real-power cube root, which units.gravity takes up only to a few roundings
  const double muError = kDigitError + 16.0 * kRoundoff;
  const Body& central = bodies[0];
  std::vector<OrbitRow> rows;
  for (int body = 2; body <= bodyCount; ++body) {
    const Body& b = bodies[body - 1];
    const Vector r = subtract(b.position, central.position);
    const Vector v = subtract(b.velocity, central.velocity);
    OrbitRow row;
    row.body = body;
    row.distance = norm(r);
    row.distanceAu = row.distance * lengthUnit / kAstroUnit;
    const double speed = norm(v);
    if (row.distance > 0.0) {
      const OrbitElements elements = recoverOrbit(r, v, mu);
      row.semiMajorAxisAu = elements.semiMajorAxis * lengthUnit / kAstroUnit;
      row.eccentricity = elements.eccentricity;
      // both ends of the difference carry 16 digits and the run's shift one rounding; the
      // checker's own difference and recovery a few more
      row.positionError =
          (kDigitError + kRoundoff) * (norm(b.position) + norm(central.position)) / row.distance +
          construction + 4.0 * kRoundoff;
      row.velocityError =
          speed > 0.0
              ? (kDigitError + kRoundoff) * (norm(b.velocity) + norm(central.velocity)) / speed +
                    construction + 4.0 * kRoundoff
              : construction;
      row.energyRatio = speed * speed * row.distance / mu;
    } else {
      row.semiMajorAxisAu = std::numeric_limits<double>::quiet_NaN();
      row.eccentricity = std::numeric_limits<double>::quiet_NaN();
    }
    rows.push_back(row);
  }

  // The reference orbit and what it may differ by itself.
  double referenceAxis = 0.0;
  double referenceEccentricity = 0.0;
  double referenceAxisError = 0.0;
  double referenceEccentricityError = 0.0;
  int medianAxisRow = -1;
  int medianEccentricityRow = -1;
  if (parameters != nullptr) {
    referenceAxis = parameters->semiMajorAxisAu;
    referenceEccentricity = std::fabs(parameters->eccentricity);
    // The run's pericentre distance a (1 - e) comes from 2 f + 1 with f = -1/(1 + e), which
    // cancels near e = 1: its orbit's a is off by 8 eps / (1 - e). The conversion to AU
    // passes the 16-digit L and a few roundings.
    referenceAxisError =
        8.0 * kRoundoff / (1.0 - parameters->eccentricity) + kDigitError + 4.0 * kRoundoff;
    referenceEccentricityError = 4.0 * kRoundoff;
    found.note("compared with a0 = " + formatGeneral(referenceAxis, 16) + " AU and |e0| = " +
               formatGeneral(referenceEccentricity, 16) + " of " + input.parameterName);
  } else {
    std::vector<double> axes, eccentricities;
    for (const OrbitRow& row : rows) {
      axes.push_back(row.semiMajorAxisAu);
      eccentricities.push_back(row.eccentricity);
    }
    medianAxisRow = medianIndex(axes);
    medianEccentricityRow = medianIndex(eccentricities);
    referenceAxis = axes[medianAxisRow];
    referenceEccentricity = eccentricities[medianEccentricityRow];
    found.note("no parameter file: compared with the median over the orbiting bodies, a0 = " +
               formatGeneral(referenceAxis, 12) +
               " AU, e0 = " + formatGeneral(referenceEccentricity, 12));
  }
  const double referenceAxisFile = referenceAxis * kAstroUnit / lengthUnit;
  for (OrbitRow& row : rows) {
    OrbitErrorInput error;
    error.positionError = row.positionError;
    error.velocityError = row.velocityError;
    error.muError = muError;
    error.axisRatio = row.distance > 0.0 ? referenceAxisFile / row.distance : 0.0;
    error.energyRatio = row.energyRatio;
    row.tolerance = orbitTolerance(error);
  }
  if (parameters == nullptr) {
    // the median body's own tolerance, for the reference it gives
    referenceAxisError = rows[medianAxisRow].tolerance.axis;
    referenceEccentricityError = rows[medianEccentricityRow].tolerance.eccentricity;
  }

  ProblemGroup offOrbit;
  int worstAxis = 0;
  int worstEccentricity = 0;
  double smallestAxisTolerance = std::numeric_limits<double>::infinity();
  double largestAxisTolerance = 0.0;
  int loosestBody = 0;
  double smallestEccentricityTolerance = std::numeric_limits<double>::infinity();
  double largestEccentricityTolerance = 0.0;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    OrbitRow& row = rows[i];
    row.axisDeviation = row.semiMajorAxisAu / referenceAxis - 1.0;
    row.eccentricityDeviation = row.eccentricity - referenceEccentricity;
    if (!(std::fabs(row.axisDeviation) <= std::fabs(rows[worstAxis].axisDeviation))) {
      worstAxis = i;
    }
    if (!(std::fabs(row.eccentricityDeviation) <=
          std::fabs(rows[worstEccentricity].eccentricityDeviation))) {
      worstEccentricity = i;
    }
    const double axisTolerance = row.tolerance.axis + referenceAxisError;
    const double eccentricityTolerance = row.tolerance.eccentricity + referenceEccentricityError;
    smallestAxisTolerance = std::min(smallestAxisTolerance, axisTolerance);
    if (axisTolerance > largestAxisTolerance) {
      largestAxisTolerance = axisTolerance;
      loosestBody = row.body;
    }
    smallestEccentricityTolerance = std::min(smallestEccentricityTolerance, eccentricityTolerance);
    largestEccentricityTolerance = std::max(largestEccentricityTolerance, eccentricityTolerance);
    // In 1/a, in which the tolerance holds however loosely the file fixes a.
    const double inverseAxisDeviation = referenceAxis / row.semiMajorAxisAu - 1.0;
    const bool axisOk = std::fabs(inverseAxisDeviation) <= axisTolerance;
    const bool eccentricityOk = std::fabs(row.eccentricityDeviation) <= eccentricityTolerance;
    if (!axisOk || !eccentricityOk) {
      offOrbit.add(bodyName(row.body) +
                   " is off its orbit: a = " + formatGeneral(row.semiMajorAxisAu, 12) +
                   " AU (a0/a - 1 = " + small(inverseAxisDeviation) + ", tolerance " +
                   small(axisTolerance) + "), e = " + formatGeneral(row.eccentricity, 12) +
                   " (e - e0 = " + small(row.eccentricityDeviation) + ", tolerance " +
                   small(eccentricityTolerance) + ")");
    }
  }
  auto range = [](double low, double high) {
    return small(low) == small(high) ? small(low) : small(low) + " to " + small(high);
  };
  found.note("tolerances: |a0/a - 1| " + range(smallestAxisTolerance, largestAxisTolerance) +
             ", |e - e0| " + range(smallestEccentricityTolerance, largestEccentricityTolerance));
  found.note("(each body's from its distance to the central body and the file's 16 digits)");

  found.text += "   body      r (AU)            a (AU)   a/a0 - 1                 e     e - e0\n";
  const int count = static_cast<int>(rows.size());
  if (count <= kFullTableLimit) {
    for (const OrbitRow& row : rows) found.text += printRow(row);
  } else {
    for (int i = 0; i < kRowsAtEachEnd; ++i) found.text += printRow(rows[i]);
    found.text += "    ... " + std::to_string(count - 2 * kRowsAtEachEnd) + " bodies more\n";
    for (int i = count - kRowsAtEachEnd; i < count; ++i) found.text += printRow(rows[i]);
    found.text += "  the extremes:\n";
    found.text += printRow(rows[worstAxis]);
    if (worstEccentricity != worstAxis) found.text += printRow(rows[worstEccentricity]);
  }
  found.note("largest |a/a0 - 1|: " + bodyName(rows[worstAxis].body) + ", " +
             small(rows[worstAxis].axisDeviation) +
             "; largest |e - e0|: " + bodyName(rows[worstEccentricity].body) + ", " +
             small(rows[worstEccentricity].eccentricityDeviation));
  if (largestAxisTolerance > kLooseOrbitLimit) {
    found.warn("the file's 16 digits fix the orbit of " + bodyName(loosestBody) +
               " only to |a0/a - 1| within " + small(largestAxisTolerance) +
               ": it starts close to the central body, far from the barycentre or near e = 1");
  }
  offOrbit.moveInto(found.problems);
  return found;
}
