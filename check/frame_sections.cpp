// The sections that sum over the bodies: the barycentric frame, the energies and angular
// momentum, and the close approaches.
#include <cmath>

#include "check/sections.h"
#include "check/text_number.h"
#include "check/tolerances.h"

namespace {

// Reads three consecutive header reals from the 0-based index `first`; the messages number header
// values from 1, hence the + 1 + k there.
Vector headerVector(const HeaderRecord& header, int first) {
  return {header.reals[first], header.reals[first + 1], header.reals[first + 2]};
}

// The sums of |m (x - x_1)| per axis over the bodies with mass: the magnitudes the run summed
// before the shift, when the central body stood at the origin (see tolerances.h).
struct ShiftScales {
  Vector positions{};
  Vector velocities{};
  int massiveBodies = 0;
};

// Takes bodies[0] as the central body, so the span must not be empty. Massless bodies add nothing
// and are not counted. Each massive body adds |m (x - x_1)| per axis to a compensated sum: mass
// 0.5 at x = 4, with the central body at x = 2, adds 1 to positions[0], and the central body
// itself adds 0.
ShiftScales computeShiftScales(std::span<const Body> bodies) {
  ShiftScales scales;
  const Body& central = bodies[0];
  CompensatedSum positions[3], velocities[3];
  for (const Body& body : bodies) {
    if (body.mass == 0.0) continue;
    ++scales.massiveBodies;
    for (int k = 0; k < 3; ++k) {
      positions[k].add(std::fabs(body.mass * (body.position[k] - central.position[k])));
      velocities[k].add(std::fabs(body.mass * (body.velocity[k] - central.velocity[k])));
    }
  }
  for (int k = 0; k < 3; ++k) {
    scales.positions[k] = positions[k].value();
    scales.velocities[k] = velocities[k].value();
  }
  return scales;
}

}  // namespace

Findings checkFrame(const SectionInput& input) {
  Findings found;
  found.section("Barycentric frame (sums over all bodies)");
  const std::span<const Body> bodies = input.bodies;
  const int bodyCount = static_cast<int>(bodies.size());
  const Moments moments = computeMoments(bodies);
  const ShiftScales scales = computeShiftScales(bodies);
  // The mass defect |1 - M| and the central body's own coordinate both enter each axis's
  // tolerance. A mass sum at or below 0 is replaced by 1 so the centre and its tolerance stay
  // finite. The moment's tolerance is divided by the same mass because the centre is the moment
  // over M.
  const double massDefect = std::fabs(1.0 - moments.massSum);
  Vector centre, centreTolerance, momentumTolerance;
  const double mass = moments.massSum > 0.0 ? moments.massSum : 1.0;
  for (int k = 0; k < 3; ++k) {
    centre[k] = moments.massMoment[k] / mass;
    centreTolerance[k] =
        originTolerance(massDefect, std::fabs(bodies[0].position[k]), scales.positions[k],
                        moments.massMomentScale[k], scales.massiveBodies) /
        mass;
    momentumTolerance[k] =
        originTolerance(massDefect, std::fabs(bodies[0].velocity[k]), scales.velocities[k],
                        moments.momentumScale[k], scales.massiveBodies);
  }
  found.line("barycentre (sum m x / M)", threeSmall(centre));
  found.line("  tolerance", threeSmall(centreTolerance));
  found.line("momentum (sum m v)", threeSmall(moments.momentum));
  found.line("  tolerance", threeSmall(momentumTolerance));
  const Vector header = headerVector(input.data->header, kHeaderMomentum);
  found.line("  header values 5-7", threeSmall(header));
  for (int k = 0; k < 3; ++k) {
    // Written as !(a <= b) so that a NaN centre or momentum fails the test and is reported as a
    // problem.
    if (!(std::fabs(centre[k]) <= centreTolerance[k])) {
      found.problem("the barycentre is not at the origin: " + axisName(k) + " = " +
                    small(centre[k]) + " (tolerance " + small(centreTolerance[k]) + ")");
    }
    if (!(std::fabs(moments.momentum[k]) <= momentumTolerance[k])) {
      found.problem("the total momentum is not zero: " + axisName(k) + " = " +
                    small(moments.momentum[k]) + " (tolerance " + small(momentumTolerance[k]) +
                    ")");
    }
    // The header holds the run's own sum of the same momentum (tolerances.h, header's sums).
    const double allowed = headerSumTolerance(moments.momentumScale[k], 2, bodyCount, header[k]);
    // The header's tolerance counts 2 factors in each m v term, as 3 below counts those of m x v,
    // over bodyCount terms; a NaN header value fails the negated test.
    if (!(std::fabs(header[k] - moments.momentum[k]) <= allowed)) {
      found.problem("the header's momentum " + axisName(k) + " (value " +
                    std::to_string(kHeaderMomentum + 1 + k) + ") is " + small(header[k]) +
                    ", the bodies give " + small(moments.momentum[k]) + " (tolerance " +
                    small(allowed) + ")");
    }
  }
  return found;
}

Findings checkEnergy(const SectionInput& input, const UnitFacts& units) {
  Findings found;
  found.section("Energy and angular momentum (recomputed from the bodies, compensated sums)");
  const std::span<const Body> bodies = input.bodies;
  const int bodyCount = static_cast<int>(bodies.size());
  const Energies energies = computeEnergies(bodies);
  // Widened to long before multiplying so n (n - 1) / 2 cannot overflow int; 4 bodies give 6
  // pairs, one body gives 0.
  const long pairs = static_cast<long>(bodyCount) * (bodyCount - 1) / 2;
  found.line("kinetic energy T", formatGeneral(energies.kinetic, 10));
  std::string potential = formatGeneral(energies.potential, 10) + " (the full sum over " +
                          std::to_string(pairs) + (pairs == 1 ? " pair)" : " pairs)");
  // Coincident massive pairs replace the finite sum in the text. The first such pair is named, and
  // the count is added when there are several. The finite part over the other pairs gets its own
  // line below.
  if (energies.coincidentPairs > 0) {
    potential = "-infinite: " + pairName(energies.coincidentFirst, energies.coincidentSecond) +
                " have mass and the same place";
    // An integrator divides by their distance at its first step.
    std::string message = pairName(energies.coincidentFirst, energies.coincidentSecond) +
                          " have mass and start at the same place: their potential energy is "
                          "infinite";
    if (energies.coincidentPairs > 1) {
      message += " (" + std::to_string(energies.coincidentPairs) + " pairs in all)";
    }
    found.problem(message);
  }
  found.line("potential energy W", potential);
  if (energies.coincidentPairs > 0) {
    found.line("", formatGeneral(energies.otherPairsPotential, 10) + " without the " +
                       std::to_string(energies.coincidentPairs) +
                       (energies.coincidentPairs == 1 ? " pair" : " pairs") + " at one place");
  }
  found.line("total energy E = T + W", formatGeneral(energies.total, 10));
  std::string virial = formatGeneral(energies.virialRatio, 10);
  // Coincidence is tested first because it makes W infinite; otherwise a NaN ratio is labelled as
  // having no two massive bodies.
  if (energies.coincidentPairs > 0) {
    virial = "undefined: W is infinite";
  } else if (std::isnan(energies.virialRatio)) {
    virial = "undefined: no two bodies with mass";
  }
  found.line("virial ratio -2T/W", virial);
  found.note("These are not the standard N-body (Hénon) units, in which G = M = 1 and E = -1/4.");
  // Rescales to Hénon units only for a finite negative E with usable units. With factor -4E the
  // length unit becomes L/(-4E) and the time unit T (-4E)^(-3/2). E = -1/4 gives factor 1 and
  // leaves both unchanged, while E = -1 divides L by 4 and T by 8.
  if (units.valid && energies.total < 0.0 && std::isfinite(energies.total)) {
    const TrailerRecord& t = input.data->trailer;
    const double factor = -4.0 * energies.total;
    found.note("Here E = " + formatGeneral(energies.total, 6) +
               " (in units of G M^2 / L); Hénon units would have the length unit");
    found.note("L/(-4E) = " + formatGeneral(t.lengthUnit / factor, 6) +
               " m and the time unit T (-4E)^(-3/2) = " +
               formatGeneral(units.timeUnit / std::pow(factor, 1.5), 6) + " s.");
  } else if (energies.coincidentPairs > 0) {
    found.note("Here E is -infinite: Hénon units do not apply.");
  } else {
    found.note("Here E = " + formatGeneral(energies.total, 6) +
               ": the system is not bound, and Hénon units (which need E < 0) do not apply.");
  }

  // Recomputed here rather than shared with checkFrame, since each section works from its own
  // input.
  const Moments moments = computeMoments(bodies);
  const Vector header = headerVector(input.data->header, kHeaderAngularMomentum);
  found.line("angular momentum", threeValues(moments.angularMomentum));
  found.line("  header values 8-10", threeValues(header));
  Vector difference, tolerance;
  for (int k = 0; k < 3; ++k) {
    // The header minus the recomputed value, per axis; its tolerance covers 2 * bodyCount terms of
    // three factors each, scaled by the angular momentum's scale and the header value.
    difference[k] = header[k] - moments.angularMomentum[k];
    // each term m x v is a product of three 16-digit values; the run summed two terms per
    // body in order (tolerances.h, header's sums)
    tolerance[k] = headerSumTolerance(moments.angularMomentumScale[k], 3, 2 * bodyCount, header[k]);
  }
  found.line("  header - bodies", threeSmall(difference));
  found.line("  tolerance", threeSmall(tolerance));
  for (int k = 0; k < 3; ++k) {
    if (!(std::fabs(difference[k]) <= tolerance[k])) {
      found.problem("the header's angular momentum " + axisName(k) + " (value " +
                    std::to_string(kHeaderAngularMomentum + 1 + k) + ") is " +
                    formatGeneral(header[k], 16) + ", the bodies give " +
                    formatGeneral(moments.angularMomentum[k], 16) + " (tolerance " +
                    small(tolerance[k]) + ")");
    }
  }
  return found;
}

Findings describeContacts(const SectionInput& input, const UnitFacts& units) {
  Findings found;
  // Fewer than two bodies give no pair, so the whole section is left out, title included.
  if (input.bodies.size() < 2) return found;
  found.section("Close approaches (every pair, the central body included)");
  const Contacts contacts = findContacts(input.bodies);
  const double lengthUnit = input.data->trailer.lengthUnit;
  // Appends the distance in metres only when the units are valid; otherwise it returns an empty
  // string and the line shows file units alone.
  auto inMetres = [&](double distance) {
    return units.valid ? " (" + formatGeneral(distance * lengthUnit, 4) + " m)" : std::string();
  };
  // A first body number of 0 is taken to mean that no pair with radii was found, and both "closest
  // for their size" lines are skipped.
  if (contacts.closestFirst != 0) {
    found.line("closest for their size", pairName(contacts.closestFirst, contacts.closestSecond) +
                                             ", " + formatGeneral(contacts.closestDistance, 4) +
                                             inMetres(contacts.closestDistance) + " apart");
    found.line("", "= " + formatGeneral(contacts.closestRatio, 4) + " x the sum of their radii");
  }
  found.line("smallest distance", pairName(contacts.nearestFirst, contacts.nearestSecond) + ", " +
                                      formatGeneral(contacts.nearestDistance, 4) +
                                      inMetres(contacts.nearestDistance));
  // Overlaps are warnings, not problems. The message names the closest-for-size pair with its
  // ratio to the sum of radii, then adds the total overlap count.
  if (contacts.overlapCount > 0) {
    found.warn(pairName(contacts.closestFirst, contacts.closestSecond) +
               " overlap at the start: their distance is " +
               formatGeneral(contacts.closestRatio, 3) + " x the sum of their radii (" +
               std::to_string(contacts.overlapCount) +
               (contacts.overlapCount == 1 ? " pair overlaps)" : " pairs overlap)"));
  } else {
    found.note("no two bodies overlap");
  }
  // Pairs without radius that share a place only warn here; coincident massive pairs are already
  // reported as problems by checkEnergy.
  if (contacts.samePointCount > 0) {
    found.warn(std::to_string(contacts.samePointCount) +
               (contacts.samePointCount == 1 ? " pair" : " pairs") +
               " of bodies without radius start at the same place");
  }
  return found;
}
