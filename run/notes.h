#pragma once

#include <string>
#include <vector>

#include "frame/contacts.h"
#include "run/data_file_name.h"
#include "state/run_state.h"

// Notes on runs that go on but are probably not what the user meant, one line each (without
// the "kelvara4: note: " that goes before them on standard error).

// A note for bodies with mass at one place (their potential energy is infinite), and one for
// bodies with mass closer than the sum of their radii: the closest pair, its distance in metres
// and in sums of radii, how many pairs, and in the pericentre layout which factors cause it.
std::vector<std::string> contactNotes(const RunState& run, const MassContacts& contacts);

// A note for a Kepler-orbit layout whose orbit formulas may lose more digits than the rounding
// of its turns: near e = -1, f = -1/(1 + e) is large, and the conic equation
// r = rp / ((f + 1) cos(nu) - f) and the radial speed are small differences of large terms.
std::vector<std::string> keplerRoundingNotes(const RunState& run);

// A note for one orbiting body with mass: the run builds its orbit about the central mass
// alone (the ring sum of one body is 0), while the two bodies move about each other under both
// masses; the note gives the relative orbit they follow (a, e, period, where it starts).
std::vector<std::string> pairOrbitNotes(const RunState& run);

// A note for every command-line argument the run did not take as the initial-data file's
// name: all of them when record 12 names the file, those after the one taken otherwise.
std::vector<std::string> unusedArgumentNotes(const ArgumentQueue& arguments,
                                             const DataFileName& dataFile);
