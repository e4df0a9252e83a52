#pragma once

#include <span>
#include <string>

#include "check/data_file.h"
#include "check/findings.h"
#include "check/parameter_file.h"
#include "check/physics.h"

// The sections of the check. Each is a function of the file read back (and the parameter file,
// when there is one) that returns its Findings; none hands anything to another except through
// the small fact records below, which are computed from the file alone.

// What every section reads.
struct SectionInput {
  const InitialData* data = nullptr;
  std::span<const Body> bodies;                 // one per body record, the central body first
  const ParameterValues* parameters = nullptr;  // nullptr without a usable parameter file
  std::string dataName;                         // the initial-data file as the user named it
  std::string parameterName;                    // "" without a parameter file
};

// The units of the trailer.
struct UnitFacts {
  bool valid = false;     // all three finite and above 0
  double timeUnit = 0.0;  // T = L x velocity scale, s
  double gravity = 1.0;   // G M T^2 / L^3 as the run's real-power cube root leaves it
};

UnitFacts computeUnitFacts(const TrailerRecord& trailer);

// The density the radii give.
struct DensityFacts {
  double density = 0.0;  // 3m / (4 pi r^3) of the first body with mass and radius, file units;
                         // 0 when there is none
  double radius = 0.0;   // that body's radius
};

// Counts, the cube-root count and the values a run always writes the same.
Findings checkFileStructure(const SectionInput& input);

// Valid masses and radii, equal orbiting masses, the mass sum, the header's largest mass and
// one density for all bodies.
Findings checkMasses(const SectionInput& input, DensityFacts& density);

// The units of the trailer and G = 1.
Findings checkUnits(const SectionInput& input, const UnitFacts& units);

// The barycentre and the total momentum at zero, the header's momentum.
Findings checkFrame(const SectionInput& input);

// Energies, the virial ratio and the header's angular momentum; two bodies with mass at one
// place are a problem (their potential energy is infinite).
Findings checkEnergy(const SectionInput& input, const UnitFacts& units);

// Every orbiting body on the orbit of the parameters (or on the one most bodies share).
Findings checkOrbits(const SectionInput& input, const UnitFacts& units);

// Close approaches in units of the sum of the radii; overlaps are warnings.
Findings describeContacts(const SectionInput& input, const UnitFacts& units);

// Whether the parameters lie where a run accepts them; a problem when not, and then nothing is
// compared with them (`usable` false).
Findings checkParameterRanges(const ParameterValues& parameters, bool& usable);

// The file against its parameter file.
Findings checkParameters(const SectionInput& input, const UnitFacts& units,
                         const DensityFacts& density);
