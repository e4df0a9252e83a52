#pragma once

#include "state/run_state.h"

// Bodies with mass that start at one place, or closer than the sum of their radii, in the
// initial-data file's barycentric positions: at one place when the file writes their
// coordinates alike (the 16 digits it keeps are the same), even where the doubles differ in
// their last bits. Two bodies with mass at one place have an infinite
// potential energy: no integrator can start from such a file.

// One class of contact: how many pairs are in it, and the closest of them.
struct ContactClass {
  int pairs = 0;           // pairs of bodies with mass in this class
  int first = 0;           // the closest pair: the larger body number first, as the report names
  int second = 0;          //   pairs (the later pair among equal distances)
  double distance = 0.0;   // their distance, non-dimensional
  double radiusSum = 0.0;  // the sum of their radii, non-dimensional
};

struct MassContacts {
  ContactClass samePlace;    // written at one place (distance 0, or below the 16th digit)
  ContactClass overlapping;  // otherwise, closer than the sum of the radii
};

// Every pair of bodies 1 to bodyCount that both have mass, tested on barycentricPosition and
// bodyRadius: the central body against each orbiting body, and the orbiting bodies, sorted
// along one axis, against those within the sum of their radii along it (or within the 16th
// digit), so that only pairs that come near are compared. REQUIRES: computeInitialDataValues and
// findClosestPair have run.
MassContacts findMassContacts(const RunState& run);
