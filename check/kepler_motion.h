#pragma once

#include "check/physics.h"

// Two-body (Kepler) motion in closed form: where a body on the orbit of a relative state
// (r0, v0) about a point of gravitational parameter mu is after a time t. Universal variables
// (Stumpff functions), so one formula serves ellipses, parabolas and hyperbolas and keeps full
// accuracy for nearly circular orbits, where eccentric anomalies are ill defined.

struct KeplerState {
  Vector position{};  // relative to the attracting point
  Vector velocity{};
};

// The state after time t (any sign). A bound orbit is first advanced by whole periods, so t may
// span many of them. REQUIRES: mu > 0, r0 not zero, all values finite.
KeplerState propagateKepler(const Vector& r0, const Vector& v0, double mu, double t);

// Stumpff functions c2(z) = (1 - cos sqrt z) / z and c3(z) = (sqrt z - sin sqrt z) / sqrt z^3,
// continued to z <= 0 (cosh, sinh), by their series near 0.
double stumpffC2(double z);
double stumpffC3(double z);
