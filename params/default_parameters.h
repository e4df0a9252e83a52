#pragma once

#include <string_view>

#include "state/parameters.h"

// The values a parameter file gets for every parameter not named on the command line: those of
// the shipped example examples/default/Kelvara4.dat (eight bodies on a slightly eccentric
// orbit of 5.2 AU about a central body of 99.9 % of one solar mass). A test reads that file
// with the run's reader and expects exactly these values.

// "ring8.dat" -> "ring8.dat   ": the name blank-padded to 12 characters, as record 12 holds it.
// REQUIRES: at most kNameLength characters.
constexpr Name12 toName12(std::string_view name) {
  Name12 field{};
  for (int i = 0; i < kNameLength; ++i) {
    field[i] = i < static_cast<int>(name.size()) ? name[i] : ' ';
  }
  return field;
}

inline constexpr Parameters kDefaultParameters{
    .orbiterCount = 8,
    .totalMass = 1.98892e30,  // kg, one solar mass
    .centralMassFraction = 0.999,
    .semiMajorAxisAu = 5.2,  // AU
    .eccentricity = 0.05,
    .turnFactor = 0.5,
    .tiltFactor = 0.01,
    .inclinationAngle = 0.1,  // rad
    .bodyDensity = 1300.0,    // kg/m^3
    .layoutMode = 0,          // pericentre layout
    .headerParameter = 0.01,
    .initialDataFileName = toName12("ring8.dat"),
    .trailerParameter = 1000,
};
