#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/blanks.h"

// Per-body tables have room for 1000 orbiting bodies, the central body and the one slot past
// the last body that the placement also fills.
constexpr int kMaxOrbiters = 1000;

// The files a run reads and writes under fixed names, in its working directory.
constexpr std::string_view kParameterFileName = "Kelvara4.dat";
constexpr std::string_view kOverrideFileName = "file_okf.dat";
constexpr std::string_view kReportFileName = "Kelvara4Err";

// Names and texts of the run are exactly 12 characters, blank-padded, with no terminator.
constexpr int kNameLength = 12;
using Name12 = std::array<char, kNameLength>;

// The 12 characters of a name field, padding included.
inline std::string_view nameText(const Name12& field) { return {field.data(), field.size()}; }

// The name a name field gives: its characters without the blanks at either end ("ring8.dat").
inline std::string nameOf(const Name12& field) { return std::string(trimBlanks(nameText(field))); }

// The thirteen run parameters, records 1 to 13 of the parameter file, in that order. The run
// state holds them (it is a Parameters record with the rest of the run added).
struct Parameters {
  int32_t orbiterCount = 0;          // N, number of orbiting bodies
  double totalMass = 0.0;            // total mass of the system, kg
  double centralMassFraction = 0.0;  // share of totalMass in the central body
  double semiMajorAxisAu = 0.0;      // semi-major axis of the orbit, AU
  double eccentricity = 0.0;         // eccentricity of the orbit
  double turnFactor = 0.0;           // turn about z between orbits, multiples of 2 pi / N
  double tiltFactor = 0.0;           // tilt about x between orbits, multiples of 2 pi / N
  double inclinationAngle = 0.0;     // turn of the configuration about x, rad
  double bodyDensity = 0.0;          // density of the bodies, kg/m^3
  int32_t layoutMode = 0;            // 4: Kepler-orbit layout; else pericentre layout
  double headerParameter = 0.0;      // carried into the initial-data header
  Name12 initialDataFileName{};      // name of the initial-data file, as read
  int32_t trailerParameter = 0;      // carried into the initial-data trailer
};

// The layout number that selects the Kepler-orbit layout; every other selects the pericentre
// layout.
constexpr int32_t kKeplerOrbitLayout = 4;
