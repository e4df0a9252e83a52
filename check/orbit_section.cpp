// The orbit of every orbiting body about the central body, against the parameters or against
// the orbit most bodies share.
#include <algorithm>
#include <cmath>
#include <limits>

#include "check/sections.h"
#include "check/text_number.h"
#include "check/tolerances.h"
#include "model/kepler_rounding.h"
#include "model/scales.h"
#include "state/constants.h"
#include "textio/trigonometry.h"

namespace {

// Orbiting bodies listed in full up to this many; past it the first and last ten rows.
constexpr int kFullTableLimit = 24;
constexpr int kRowsAtEachEnd = 10;
// Past this tolerance of |a0/a - 1| a warning says that the file's digits fix a body's orbit
// only loosely: near e = 1 a body close to the central body, far from the barycentre, keeps
// few significant digits of its position about the central body.
constexpr double kLooseOrbitLimit = 1e-6;
// The pair orbit of one orbiting body: below this eccentricity a circle; below this cosine of
// the angle between separation and velocity, an apsis.
constexpr double kCircleLimit = 1e-9;
constexpr double kApsisLimit = 1e-9;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kSecondsPerYear = kSecondsPerDay * kSiderealYear;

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
  const char* sense = "-";  // "with" or "against" body 2's orbit: the sign of h . h2
  OrbitTolerance tolerance;
  // With the Kepler-orbit layout at e < 0: the tolerance with the layout formulas' own
  // rounding added (tolerances.h), which tells whether they can have left the body off its
  // orbit; else the tolerance itself.
  OrbitTolerance layoutTolerance;
};

// The table's columns: each value right-aligned in its width, and always at least one blank
// before it, so that a value longer than its column cannot run into the one before:
//   "5.2" in 18      ->  "               5.2"
//   "8.6895e-15" then "1.6273652804878e-07" in 18  ->  "8.6895e-15 1.6273652804878e-07"
std::string column(const std::string& text, int width) { return " " + padLeft(text, width - 1); }

std::string printRow(const OrbitRow& row) {
  return column(std::to_string(row.body), 7) + column(formatGeneral(row.distanceAu, 6), 12) +
         column(formatGeneral(row.semiMajorAxisAu, 14), 18) + column(small(row.axisDeviation), 11) +
         column(formatGeneral(row.eccentricity, 12), 18) +
         column(small(row.eccentricityDeviation), 11) + column(row.sense, 9) + "\n";
}

// One orbiting body with mass: the run builds its orbit about the central mass alone (the ring
// sum of one body is 0), but the two bodies move about each other under both masses. Their
// relative orbit, recovered with mu = m1 + m2, and where it starts.
void describePairOrbit(Findings& found, std::span<const Body> bodies, const UnitFacts& units,
                       double lengthUnit, double referenceAxisAu) {
  const Vector r = subtract(bodies[1].position, bodies[0].position);
  const Vector v = subtract(bodies[1].velocity, bodies[0].velocity);
  const double pairMu = (bodies[0].mass + bodies[1].mass) * units.gravity;
  const double distance = norm(r);
  if (!(distance > 0.0) || !std::isfinite(pairMu)) return;
  const OrbitElements pair = recoverOrbit(r, v, pairMu);
  found.note("one orbiting body with mass: the run builds the orbit about the central mass");
  found.note("alone (mu = m1), while the two bodies move about each other under m1 + m2 = " +
             formatGeneral(pairMu, 10) + ":");
  if (!(pair.semiMajorAxis > 0.0)) {
    found.note("  their relative orbit is not bound (e = " + formatGeneral(pair.eccentricity, 6) +
               ")");
    return;
  }
  const double axisAu = pair.semiMajorAxis * lengthUnit / kAstroUnit;
  // an apsis when the velocity is square to the separation
  const double radial = dot(r, v) / (distance * norm(v));
  const char* start = pair.eccentricity < kCircleLimit ? "a circle"
                      : !(std::fabs(radial) < kApsisLimit) ? "starting away from its apsides"
                      : distance < pair.semiMajorAxis  ? "starting at its pericentre"
                                                       : "starting at its apocentre";
  // the stated period: the time unit is 100 of them
  const double period = kTwoPi * std::sqrt(pair.semiMajorAxis * pair.semiMajorAxis *
                                           pair.semiMajorAxis / pairMu);
  const double statedPeriod = 1.0 / kPeriodsPerTimeUnit;
  found.note("  their relative orbit has a = " + formatGeneral(axisAu, 6) + " AU (" +
             formatGeneral(axisAu / referenceAxisAu, 6) + " x a0) and e = " +
             formatGeneral(pair.eccentricity, 6) + ",");
  found.note("  " + std::string(start) + ",");
  found.note("  and a period of " + formatGeneral(period * units.timeUnit / kSecondsPerYear, 6) +
             " years, " + formatGeneral(period / statedPeriod, 6) +
             " of the stated one (0.01 time units)");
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
  const double ringSum = ::ringSum(orbiters);
  const double centralMass = bodies[0].mass;
  const double orbiterMass = bodies[1].mass;
  // the generator's gravitational parameter: the central body and the pull of the ring, in
  // the units of the file, where G is units.gravity rather than exactly 1
  const double mu = orbitGravParam(centralMass, orbiterMass, ringSum, units.gravity);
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
  // the errors of each body's state and of mu: tolerances.h, Orbits
  const double construction = constructionError(orbiters);
  const double muError = kMuError;
  const Body& central = bodies[0];
  std::vector<OrbitRow> rows;
  // The sense of motion: each body's angular momentum about the central body against body 2's.
  const Vector firstAngular = cross(subtract(bodies[1].position, central.position),
                                    subtract(bodies[1].velocity, central.velocity));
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
      row.positionError =
          stateError(norm(b.position), norm(central.position), row.distance, construction);
      row.velocityError =
          speed > 0.0 ? stateError(norm(b.velocity), norm(central.velocity), speed, construction)
                      : construction;
      row.energyRatio = speed * speed * row.distance / mu;
      const double sense = dot(cross(r, v), firstAngular);
      row.sense = sense > 0.0 ? "with" : sense < 0.0 ? "against" : "-";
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
    // the run's own pericentre distance: tolerances.h, The reference orbit
    const OrbitTolerance reference = referenceOrbitTolerance(parameters->eccentricity);
    referenceAxisError = reference.axis;
    referenceEccentricityError = reference.eccentricity;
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
  // Near e = -1 the Kepler-orbit layout's own formulas may leave bodies off their orbit by more
  // than the file's digits; tolerances.h derives by how much, to name that cause.
  const bool layoutCause = parameters != nullptr && parameters->layoutMode == kKeplerOrbitLayout &&
                           parameters->eccentricity < 0.0;
  const double eccFactor = layoutCause ? -(1.0 / (parameters->eccentricity + 1.0)) : 0.0;
  const double angleStep = kPi * 2.0 / orbiters;
  for (OrbitRow& row : rows) {
    OrbitErrorInput error;
    error.positionError = row.positionError;
    error.velocityError = row.velocityError;
    error.muError = muError;
    error.axisRatio = row.distance > 0.0 ? referenceAxisFile / row.distance : 0.0;
    error.energyRatio = row.energyRatio;
    row.tolerance = orbitTolerance(error);
    // body 2 is the pericentre state written directly; body p + 2 the state at anomaly
    // p * angleStep
    if (layoutCause && row.body > 2) {
      const LayoutStateError layout =
          keplerLayoutError(eccFactor, cosine(static_cast<double>(row.body - 2) * angleStep));
      error.positionError += layout.position;
      error.velocityError += layout.velocity;
      row.layoutTolerance = orbitTolerance(error);
    } else {
      row.layoutTolerance = row.tolerance;
    }
  }
  if (parameters == nullptr) {
    // the median body's own tolerance, for the reference it gives
    referenceAxisError = rows[medianAxisRow].tolerance.axis;
    referenceEccentricityError = rows[medianEccentricityRow].tolerance.eccentricity;
  }

  ProblemGroup offOrbit;
  ProblemGroup offOrbitByLayout;  // within what the layout's own formulas may lose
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
      const bool byLayout =
          layoutCause &&
          std::fabs(inverseAxisDeviation) <= row.layoutTolerance.axis + referenceAxisError &&
          std::fabs(row.eccentricityDeviation) <=
              row.layoutTolerance.eccentricity + referenceEccentricityError;
      (byLayout ? offOrbitByLayout : offOrbit)
          .add(bodyName(row.body) +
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

  found.text +=
      "   body      r (AU)            a (AU)   a/a0 - 1                 e     e - e0    sense\n";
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
  found.note("(sense: each body's orbit with or against the orbit of body 2)");
  if (orbiters == 1 && orbiterMass > 0.0 && centralMass > 0.0) {
    describePairOrbit(found, bodies, units, lengthUnit, referenceAxis);
  }
  if (largestAxisTolerance > kLooseOrbitLimit) {
    found.warn("the file's 16 digits fix the orbit of " + bodyName(loosestBody) +
               " only to |a0/a - 1| within " + small(largestAxisTolerance) +
               ": it starts close to the central body, far from the barycentre or near e = 1");
  }
  if (!offOrbitByLayout.empty()) {
    const int count = offOrbitByLayout.size();
    offOrbitByLayout.moveInto(found.problems);
    found.problem(
        std::string(count == 1 ? "the cause of the orbit above"
                               : "the cause of the " + std::to_string(count) + " orbits above") +
        ": near e = -1 the Kepler-orbit layout takes each body's distance from the conic "
        "equation r = rp / ((f + 1) cos(nu) - f) and its radial speed from "
        "sqrt((f + 1)^2 - (rp/r + f)^2) vp with f = -1/(1 + e) = " +
        formatGeneral(eccFactor, 4) +
        ", differences of terms much larger than themselves, so the run's own rounding leaves "
        "bodies off their orbit (not the file's digits)");
  }
  offOrbit.moveInto(found.problems);
  return found;
}
