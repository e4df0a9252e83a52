#include "run/notes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/kepler_rounding.h"
#include "state/constants.h"
#include "state/parameter_file.h"
#include "state/parameter_table.h"
#include "textio/trigonometry.h"

namespace {

// 8208291578.15903 -> "8.21e+09"
std::string roughly(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// 0.136082763487954 -> "0.136083"
std::string sixDigits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string pairName(const ContactClass& pairs) {
  return "bodies " + std::to_string(pairs.first) + " and " + std::to_string(pairs.second);
}

// Why the pericentre layout puts bodies together, from the factors that make it so. A turn
// between successive orbits of a multiple of half a turn (turnFactor a multiple of N/4) keeps
// every pericentre on the x axis, which the tilt about x does not move: the bodies pile up at
// one or two points. No tilt between the orbits (tiltFactor a multiple of N/2) makes the second
// chain of orbits repeat the first: each of its bodies starts where one of the first does,
// moving the other way.
constexpr double kRoundingOnly = 1e-12;  // a sine this small is that of a multiple of pi

bool turnsOntoAxis(const RunState& run) { return std::fabs(run.sinDoubleTurn) < kRoundingOnly; }
bool tiltsNothing(const RunState& run) { return std::fabs(run.sinTilt) < kRoundingOnly; }

std::string pericentreCause(const RunState& run) {
  const bool turnOnAxis = turnsOntoAxis(run);
  const bool noTilt = tiltsNothing(run);
  const double n = static_cast<double>(run.orbiterCount);
  std::string cause = "In the pericentre layout this comes from ";
  if (turnOnAxis) {
    cause += "turnFactor " + showReal(run.turnFactor) +
             ", a multiple of N/4 = " + showReal(n / 4.0) +
             ": the orbits are turned by whole half turns, so every pericentre lies on the x "
             "axis";
  }
  if (turnOnAxis && noTilt) cause += ", and from ";
  if (noTilt) {
    // tiltFactor 0 or N: no tilt at all; N/2: half a turn, which mirrors as no tilt does.
    cause += "tiltFactor " + showReal(run.tiltFactor) + ", a multiple of N/2 = " +
             showReal(n / 2.0) +
             (run.cosTilt > 0.0 ? ": with no tilt between the orbits"
                                : ": with the orbits tilted by half a turn about x") +
             ", each body of the second chain starts where one of the first chain does, moving "
             "the other way";
  }
  if (!turnOnAxis && !noTilt) {
    cause += "turnFactor " + showReal(run.turnFactor) + " and tiltFactor " +
             showReal(run.tiltFactor) + ", whose turns bring some orbits back onto others";
  }
  return cause + ".";
}

// The Kepler-orbit layout turns body p + 2 p times by turnFactor and tiltFactor steps after
// placing it p steps of anomaly along the orbit: turns that undo the steps along the orbit
// bring bodies onto one another.
std::string keplerCause(const RunState& run) {
  return "In the Kepler-orbit layout this comes from turnFactor " + showReal(run.turnFactor) +
         " and tiltFactor " + showReal(run.tiltFactor) +
         ", whose turns bring bodies back onto the places of others.";
}

}  // namespace

std::vector<std::string> contactNotes(const RunState& run, const MassContacts& contacts) {
  std::vector<std::string> notes;
  const bool pericentre = run.layoutMode != kKeplerOrbitLayout;
  if (contacts.samePlace.pairs > 0) {
    const ContactClass& pairs = contacts.samePlace;
    std::string note =
        pairName(pairs) +
        " both have mass and start at the same place (the initial-data file writes their "
        "coordinates alike): their potential energy is infinite and no integrator can start "
        "from this file; " +
        std::to_string(pairs.pairs) +
        (pairs.pairs == 1 ? " pair of bodies with mass starts"
                          : " pairs of bodies with mass start") +
        " at the same place.";
    note.append(" ").append(pericentre ? pericentreCause(run) : keplerCause(run));
    notes.push_back(note);
  }
  if (contacts.overlapping.pairs > 0) {
    const ContactClass& pairs = contacts.overlapping;
    std::string note =
        pairName(pairs) +
        " both have mass and overlap: " + roughly(pairs.distance * run.lengthUnit) + " m apart, " +
        roughly(pairs.distance / pairs.radiusSum) + " times the sum of their radii (" +
        roughly(pairs.radiusSum * run.lengthUnit) + " m); " + std::to_string(pairs.pairs) +
        (pairs.pairs == 1 ? " pair of bodies with mass overlaps."
                          : " pairs of bodies with mass overlap.");
    if (pericentre && (turnsOntoAxis(run) || tiltsNothing(run))) {
      note.append(" ").append(pericentreCause(run));
    } else {
      note += " Their radii follow from bodyDensity " + showReal(run.bodyDensity) +
              " kg/m^3: a larger density makes the bodies smaller.";
    }
    notes.push_back(note);
  }
  return notes;
}

std::vector<std::string> keplerRoundingNotes(const RunState& run) {
  // For e > 0 the terms grow large against d only at the anomaly pi itself, where they cancel
  // exactly (f + 1 and -f are both about 1/2, and their difference is exact): the bound below
  // would overstate it.
  if (run.layoutMode != kKeplerOrbitLayout || !(run.eccentricity < 0.0)) return {};
  const double f = run.eccFactor;
  // What the run's turns and the rest of the construction may leave, which kelvara4-check
  // allows for: beyond it the checker may find a body off its orbit.
  const double turnRoundings = constructionRoundings(run.orbiterCount);
  double worstShare = 0.0;  // of the formulas' roundings in a body's orbit, against the turns'
  double worstState = 0.0;  // the formulas' roundings of that body's state
  int worstBody = 0;
  // Body k + 1 comes from slot k; body 2 (slot 1) is the pericentre state itself. Per body, the
  // roundings (units of kRoundoff) of its distance and speed, relative, as keplerNoteError
  // estimates them, with d = (f + 1) cos(nu) - f = rp / r. The orbit recovered from the state
  // weighs them as kelvara4-check's bounds do, with q = a / r = d / (1 - e) (rp = a (1 - e),
  // the far end for e < 0) and w = v^2 r / mu = 2 - 1/q: a by 2 q and |2 q - 1| twice, e by
  // w 4 + 1 and w 5.
  for (int slot = 2; slot <= run.orbiterCount; ++slot) {
    const double c = cosine(static_cast<double>(slot - 1) * run.angleStep);
    const double d = (f + 1.0) * c - f;
    const LayoutStateError estimate = keplerNoteError(f, c);
    const double distance = estimate.position / kRoundoff;
    const double speed = estimate.velocity / kRoundoff;
    const double q = std::fabs(d) / (1.0 - run.eccentricity);
    const double w = std::fabs(2.0 - 1.0 / q);
    const double axisShare = (2.0 * q * distance + std::fabs(2.0 * q - 1.0) * 2.0 * speed) /
                             ((2.0 * q + std::fabs(2.0 * q - 1.0) * 2.0) * turnRoundings);
    const double eccentricityShare =
        (w * (4.0 * distance + 5.0 * speed) + distance) / ((w * 9.0 + 1.0) * turnRoundings);
    const double share = std::max(axisShare, eccentricityShare);
    if (share > worstShare) {
      worstShare = share;
      worstState = std::max(distance, speed);
      worstBody = slot + 1;
    }
  }
  if (!(worstShare > 1.0)) return {};
  return {"the Kepler-orbit layout at eccentricity " + showReal(run.eccentricity) +
          " takes each body's state from the conic equation r = rp / ((f + 1) cos(nu) - f) and "
          "the radial speed sqrt((f + 1)^2 - (rp/r + f)^2) vp with f = " + roughly(f) +
          ", differences of terms much larger than themselves: their rounding may leave bodies "
          "off their orbit, body " + std::to_string(worstBody) + " by about " +
          roughly(worstState * kRoundoff) + " of its state, " + roughly(worstShare) +
          " times what the rounding of the run's turns may; kelvara4-check shows by how much"};
}

std::vector<std::string> pairOrbitNotes(const RunState& run) {
  if (run.orbiterCount != 1 || !(run.orbiterMass > 0.0) || !(run.centralMass > 0.0)) return {};
  // The body starts at an apsis of the orbit built with mu = G m1: at r0 = a (1 - e) with
  // v0^2 = mu (1 + e) / r0 (e < 0: the far end). The pair moves under mu' = G (m1 + m2); with
  // k = mu / mu', vis-viva gives its relative orbit: r0 v0^2 / mu' = k (1 + e) = q, so
  // a' = r0 / (2 - q) and, the start being an apsis, e' = |q - 1|, the start its pericentre
  // when q > 1 and its apocentre when q < 1; the period scales as a'^(3/2) / sqrt(mu').
  const double k = run.centralMass / (run.centralMass + run.orbiterMass);
  const double q = k * (1.0 + run.eccentricity);
  const double axisRatio = (1.0 - run.eccentricity) / (2.0 - q);
  const double eccentricity = std::fabs(q - 1.0);
  const double periodRatio = axisRatio * std::sqrt(axisRatio) * std::sqrt(k);
  const char* start = q > 1.0   ? "starts at its pericentre"
                      : q < 1.0 ? "starts at its apocentre"
                                : "is a circle";
  return {"one orbiting body with mass: its orbit is built about the central mass alone (the "
          "ring sum of one body is 0), but the two bodies move about each other under both "
          "masses: their relative orbit has a = " +
          sixDigits(axisRatio * run.semiMajorAxisAu) + " AU (" + sixDigits(axisRatio) +
          " of the " + showReal(run.semiMajorAxisAu) + " AU asked for) and e = " +
          sixDigits(eccentricity) + ", " + start + ", and takes " +
          sixDigits(periodRatio * run.periodYears) + " years (" + sixDigits(periodRatio) +
          " of the stated period of " + sixDigits(run.periodYears) +
          " years); kelvara4-check shows it too"};
}

std::vector<std::string> unusedArgumentNotes(const ArgumentQueue& arguments,
                                             const DataFileName& dataFile) {
  std::vector<std::string> notes;
  const std::string reason =
      dataFile.source == NameSource::Record12
          ? "record 12 of the parameter file names the initial-data file, " +
                quoteText(dataFile.name)
          : "argument " + std::to_string(dataFile.argument) + " names the initial-data file";
  for (size_t k = arguments.next; k < arguments.arguments.size(); ++k) {
    notes.push_back("command-line argument " + std::to_string(k + 1) + ", " +
                    quoteText(arguments.arguments[k]) + ", is not used: " + reason);
  }
  return notes;
}
