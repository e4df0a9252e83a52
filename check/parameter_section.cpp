// The file against the parameter file of its run.
#include <cmath>
#include <filesystem>

#include "check/sections.h"
#include "check/text_number.h"
#include "check/tolerances.h"
#include "model/scales.h"
#include "state/constants.h"
#include "state/parameter_table.h"
#include "textio/status.h"

namespace {

// Used only to show the period in years; the check itself compares seconds.
constexpr double kSecondsPerYear = kSecondsPerDay * kSiderealYear;

// The parameter's name and unit as the parameter table gives them: "totalMass", "kg".
const char* nameOf(ParameterTarget member) { return parameterRecord(member).name; }
std::string unitOf(ParameterTarget member) { return parameterRecord(member).unit(); }

// One comparison of a value of the file with what the parameters give: two summary lines, and
// a problem when they differ by more than the tolerance. `relative` compares
// value / expected - 1 (for an expected value that is not 0).
void compare(Findings& found, const std::string& what, double value, double expected,
             double tolerance, bool relative, const std::string& label, const std::string& shown) {
  // A relative comparison with an expected value of 0 falls back to the plain difference, so no
  // division by zero happens and the label says "difference" instead. For example, value 1.0000002
  // against expected 1 gives a relative difference of 2e-7.
  const bool asRatio = relative && expected != 0.0;
  const double difference = asRatio ? value / expected - 1.0 : value - expected;
  // A difference exactly equal to the tolerance passes.
  const bool ok = std::fabs(difference) <= tolerance;
  const std::string kind = asRatio ? "relative difference " : "difference ";
  // Every comparison writes both summary lines; only a failing one also adds a problem, which
  // repeats both values to 16 significant digits.
  found.line(label, shown + (ok ? "" : ": DIFFERS"));
  found.line("", "(" + kind + small(difference) + ", tolerance " + small(tolerance) + ")");
  if (!ok) {
    found.problem(what + " is " + formatGeneral(value, 16) + ", the parameters give " +
                  formatGeneral(expected, 16) + " (" + kind + small(difference) + ", tolerance " +
                  small(tolerance) + ")");
  }
}

}  // namespace

// Collects the parameters a run would refuse and sets `usable` to whether there are none, so the
// caller can skip every comparison. With none refused, the findings stay empty; otherwise one
// problem lists the names, joined as "a, b, c".
Findings checkParameterRanges(const ParameterValues& p, bool& usable) {
  Findings found;
  const std::vector<const ParameterRecord*> refused = refusedParameters(p);
  usable = refused.empty();
  if (usable) return found;
  std::string names;
  for (const ParameterRecord* record : refused) {
    names += (names.empty() ? "" : ", ") + std::string(record->name);
  }
  found.problem("the parameter file holds values a run refuses (" + names +
                "): no run wrote this file from it; nothing compared");
  return found;
}

Findings checkParameters(const SectionInput& input, const UnitFacts& units,
                         const DensityFacts& density) {
  Findings found;
  // Without a parameter file there is nothing to compare: the findings stay empty, with not even a
  // section heading.
  if (input.parameters == nullptr) return found;
  const ParameterValues& p = *input.parameters;
  const std::span<const Body> bodies = input.bodies;
  found.section("Parameter file " + input.parameterName);
  // Body 1 is the central body, so the file's orbiter count is one less than its bodies; the share
  // and period checks below run only when this matches the parameter's count.
  const int orbiters = static_cast<int>(bodies.size()) - 1;
  found.line(nameOf(&Parameters::orbiterCount),
             std::to_string(p.orbiterCount) +
                 (p.orbiterCount == orbiters ? ": as many orbiting bodies as the file"
                                             : ": NOT the file's " + std::to_string(orbiters)));
  if (p.orbiterCount != orbiters) {
    found.problem("the parameter file gives " + std::to_string(p.orbiterCount) +
                  " orbiting bodies, the file holds " + std::to_string(orbiters));
  }
  // Every tolerance here: tolerances.h.
  const TrailerRecord& t = input.data->trailer;
  // Compared as a ratio, since the mass unit is the total mass in kilograms.
  compare(
      found, "the mass unit (trailer value 3)", t.massUnit, p.totalMass, kMassUnitTolerance, true,
      nameOf(&Parameters::totalMass),
      formatGeneral(p.totalMass, 16) + " " + unitOf(&Parameters::totalMass) + " = the mass unit");
  // The file's masses are in mass units, so body 1's mass is compared directly with the fraction,
  // by absolute difference, with a tolerance that depends on the fraction.
  const double f = p.centralMassFraction;
  compare(found, "the mass of body 1", bodies[0].mass, f, centralMassTolerance(f), false,
          nameOf(&Parameters::centralMassFraction), formatGeneral(f, 16) + " = the mass of body 1");
  // Every orbiter gets the same share of the remaining mass, and only body 2 is compared as their
  // representative; `orbiters >= 1` guarantees it exists. For example, f = 0.99 with 100 orbiters
  // gives a share of 0.0001.
  if (orbiters >= 1 && p.orbiterCount == orbiters) {
    const double share = (1.0 - f) / p.orbiterCount;
    compare(found, "the mass of an orbiting body", bodies[1].mass, share,
            orbiterMassTolerance(f, p.orbiterCount), false, "(1 - fraction) / N",
            formatGeneral(share, 16) + " = each orbiting mass");
  }
  // The orbital parameters are only shown here; the Orbits section compares them.
  found.line(nameOf(&Parameters::semiMajorAxisAu),
             formatGeneral(p.semiMajorAxisAu, 16) + ": see Orbits");
  found.line(nameOf(&Parameters::eccentricity),
             formatGeneral(p.eccentricity, 16) + ": see Orbits" +
                 (p.eccentricity < 0.0 ? " (|e|; a negative e starts the bodies "
                                         "at the far end)"
                                       : ""));
  // Skipped when the density findings have no positive density or the units are not valid.
  if (density.density > 0.0 && units.valid) {
    // Converts the radii's density from file units to the parameter's unit: times the mass unit,
    // divided by the length unit three times.
    const double si = density.density * (t.massUnit / t.lengthUnit) / t.lengthUnit / t.lengthUnit;
    const double tolerance = parameterDensityTolerance(density.radius);
    const std::string unit = unitOf(&Parameters::bodyDensity);
    compare(found, "the density the radii give (" + unit + ")", si, p.bodyDensity, tolerance, true,
            nameOf(&Parameters::bodyDensity),
            formatGeneral(p.bodyDensity, 16) + " " + unit + " = the radii's density");
  }
  // Needs valid units for the time unit and matching counts for the per-orbiter mass used in mu.
  if (units.valid && p.orbiterCount == orbiters) {
    // Kepler's third law for the run's orbit: P = 2 pi sqrt(a^3 / mu), mu = G (Mc + m S)
    const double centralMass = p.totalMass * f;
    const double orbiterMass = (p.totalMass - centralMass) / p.orbiterCount;
    const double mu =
        orbitGravParam(centralMass, orbiterMass, ringSum(p.orbiterCount), kGravConst);
    const double a = kAstroUnit * p.semiMajorAxisAu;
    const double period = 2.0 * kPi * std::sqrt(a * a * a / mu);
    const double tolerance = periodTolerance(p.eccentricity);
    // The time unit should span 100 initial periods; for example, a period of 3.156e7 s and a time
    // unit of 3.156e9 s give a ratio of 1. The tolerance depends on the eccentricity.
    const double ratio = units.timeUnit / (100.0 * period);
    const bool ok = std::fabs(ratio - 1.0) <= tolerance;
    found.line("initial period", formatGeneral(period / kSecondsPerYear, 10) +
                                     " years from a and the masses" + (ok ? "" : ": DIFFERS"));
    found.line("", "(time unit / 100 periods = " + nearOne(ratio) + ", tolerance " +
                       small(tolerance) + ")");
    if (!ok) {
      found.problem("the time unit is not 100 initial orbital periods: T / (100 P) = " +
                    nearOne(ratio) + " (tolerance " + small(tolerance) + ")");
    }
  }
  // The header value is a copy of the parameter, so only the small copied-value tolerance is
  // allowed, as a ratio.
  compare(found, "the header parameter (header value 17)",
          input.data->header.reals[kHeaderParameter], p.headerParameter, kCopiedValueTolerance,
          true, nameOf(&Parameters::headerParameter),
          formatGeneral(p.headerParameter, 16) + " = header value 17");
  // An integer, so it must match exactly.
  const bool trailerOk = t.trailerParameter == p.trailerParameter;
  found.line(nameOf(&Parameters::trailerParameter),
             std::to_string(p.trailerParameter) +
                 (trailerOk ? " = trailer value 1"
                            : ": NOT trailer value 1, " + std::to_string(t.trailerParameter)));
  if (!trailerOk) {
    found.problem("the trailer parameter (trailer value 1) is " +
                  std::to_string(t.trailerParameter) + ", the parameter file gives " +
                  std::to_string(p.trailerParameter));
  }
  // Only the last component of the checked path is compared, so the same name in another directory
  // passes. A blank record 12 is shown but never compared, and a mismatch is only a warning.
  const std::string checked = std::filesystem::path(input.dataName).filename().string();
  found.line(nameOf(&Parameters::initialDataFileName),
             p.dataFileName.empty() ? std::string("blank (the run asked for it)") : p.dataFileName);
  if (!p.dataFileName.empty() && p.dataFileName != checked) {
    found.warn("the parameter file names " + showName(p.dataFileName) + ", but " +
               showName(input.dataName) + " was checked");
  }
  return found;
}
