#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "check/physics.h"

// A preview of what an integrator will make of an initial-data file: the bodies integrated
// together (all pairs, G = 1, no softening) for a few orbital periods by an adaptive high-order
// integrator (Boost.Odeint), and what happened: how well the integration kept energy and
// angular momentum, close encounters and collisions, how far each orbiting body drifted from
// the Kepler orbit its initial state gives it, bodies that leave, and the time scale of the
// closest approach.
//
// The units of the integration are the orbit's: lengths in a, the semi-major axis of the run's
// orbit, and times in P/(2 pi), P its period. The file's time unit is 100 initial orbital
// periods, so P = 0.01 time units, and a follows from P and the run's gravitational parameter
// mu = m1 + m S (S the ring sum of the N orbiting bodies, as the orbit section has it):
// a^3 = mu (P/(2 pi))^2. Positions and velocities are then of order 1, and one tolerance fits
// both.

// The local error the integration allows per step, relative and absolute in the orbit's units.
constexpr double kPreviewTolerance = 1e-12;
// The longest preview, in periods.
constexpr double kMostPreviewPeriods = 1000.0;

struct PreviewOptions {
  double periods = 1.0;      // how long, in periods; above 0, at most kMostPreviewPeriods
  int pointsPerPeriod = 0;   // points of each body's path kept per period (for a picture); 0: none
  // Called about twice a second once the preview has run for a second, with a line that says
  // how far it has come; may be empty.
  std::function<void(const std::string&)> progress;
};

// A pair of bodies at a local minimum of their distance.
struct PreviewPass {
  int first = 0;  // body numbers, 1 the central body; first < second
  int second = 0;
  double time = 0.0;      // in periods
  double distance = 0.0;  // in a
  double speed = 0.0;     // relative speed at the minimum, a per period
  double radii = 0.0;     // the sum of their radii, in a
  double hill = 0.0;      // their mutual Hill radius, in a (0 when the central body is one)
};

struct PreviewResult {
  bool integrated = false;  // false when the bodies give nothing to integrate (see text)
  std::string text;         // the summary's section
  double periodsDone = 0.0;  // how far the integration went, in periods
  bool stopped = false;      // ended early: a collision, or a step that vanished
  std::string stopReason;    // why, when stopped
  double lengthScale = 0.0;  // a, the integration's unit of length, in the file's unit
  // The integration's own error: the largest relative change of the total energy and of the
  // total angular momentum over its steps; with a single body of mass, the largest over the
  // bodies without mass of their energy and angular momentum per unit mass.
  double energyError = 0.0;
  double angularMomentumError = 0.0;
  bool perParticle = false;  // the errors are those of the bodies without mass
  int centralBody = 0;       // when perParticle: the body with mass (1 the first body)
  long encounters = 0;        // passes of two orbiting bodies within their mutual Hill radius
  // The first close encounter (valid when encounters > 0): the deepest, against its Hill
  // radius, of the passes within Hill radii while the first pair to pass within one is inside
  // it; how many passes it holds, and that first pass.
  PreviewPass firstEncounter;
  int firstEncounterPasses = 0;
  PreviewPass firstToEnter;
  bool anyPass = false;
  PreviewPass closest;                 // the closest pass of two orbiting bodies
  std::vector<PreviewPass> collisions;  // passes closer than the sum of the radii, in order
  double stepScale = 0.0;   // in periods: the shortest d / v of a pass (0 when none)
  PreviewPass stepScalePass;
  double smallestStep = 0.0;  // the integrator's smallest step, in periods
  long steps = 0;
  long evaluations = 0;
  std::vector<double> sampleTimes;          // in periods: every whole period, and the end
  std::vector<std::vector<double>> drift;   // [body - 2][sample], in a
  std::vector<int> leaving;                 // bodies unbound and moving away at the end
  std::vector<Body> finalBodies;            // every body at the end, in the file's units
  std::vector<std::vector<Vector>> paths;   // per body, positions in the file's units
};

// REQUIRES: options.periods above 0.
PreviewResult runPreview(std::span<const Body> bodies, const PreviewOptions& options);
