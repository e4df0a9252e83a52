#include "run/notes.h"

#include <cmath>
#include <cstdio>

#include "state/parameter_file.h"
#include "state/parameter_table.h"

namespace {

// 8208291578.15903 -> "8.21e+09"
std::string roughly(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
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
    cause += "tiltFactor " + showReal(run.tiltFactor) +
             ", a multiple of N/2 = " + showReal(n / 2.0) +
             ": with no tilt between the orbits, each body of the second chain starts where "
             "one of the first chain does, moving the other way";
  }
  if (!turnOnAxis && !noTilt) {
    cause += "turnFactor " + showReal(run.turnFactor) + " and tiltFactor " +
             showReal(run.tiltFactor) + ", whose turns bring some orbits back onto others";
  }
  return cause + ".";
}

}  // namespace

std::vector<std::string> contactNotes(const RunState& run, const MassContacts& contacts) {
  std::vector<std::string> notes;
  const bool pericentre = run.layoutMode != kKeplerOrbitLayout;
  if (contacts.samePlace.pairs > 0) {
    const ContactClass& pairs = contacts.samePlace;
    std::string note =
        pairName(pairs) +
        " both have mass and start at the same place (0 m apart): their potential "
        "energy is infinite and no integrator can start from this file; " +
        std::to_string(pairs.pairs) +
        (pairs.pairs == 1 ? " pair of bodies with mass is" : " pairs of bodies with mass are") +
        " at one place.";
    if (pericentre) note.append(" ").append(pericentreCause(run));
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

std::vector<std::string> unusedArgumentNotes(const ArgumentQueue& arguments,
                                             const DataFileName& dataFile) {
  std::vector<std::string> notes;
  const std::string reason =
      dataFile.source == NameSource::Record12
          ? "record 12 of the parameter file names the initial-data file (" + dataFile.name + ")"
          : "argument " + std::to_string(dataFile.argument) + " names the initial-data file";
  for (size_t k = arguments.next; k < arguments.arguments.size(); ++k) {
    notes.push_back("command-line argument " + std::to_string(k + 1) + ", " +
                    quoteText(arguments.arguments[k]) + ", is not used: " + reason);
  }
  return notes;
}
