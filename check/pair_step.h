#pragma once

#include "check/physics.h"

// Bisections of a step's cubic to find where a pair is closest: 2^-60 of the step.
constexpr int kBisections = 60;

// The relative motion of a pair over one step, as the cubic Hermite polynomial that matches
// their separations and relative velocities at both ends: p(s) for s from 0 to 1.
struct PairStep {
  Vector p0, w0, p1, w1;  // separation and relative velocity at the ends
  double h = 0.0;         // the step

  Vector position(double s) const {
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double a = 2.0 * s3 - 3.0 * s2 + 1.0;
    const double b = (s3 - 2.0 * s2 + s) * h;
    const double c = -2.0 * s3 + 3.0 * s2;
    const double d = (s3 - s2) * h;
    return {a * p0[0] + b * w0[0] + c * p1[0] + d * w1[0],
            a * p0[1] + b * w0[1] + c * p1[1] + d * w1[1],
            a * p0[2] + b * w0[2] + c * p1[2] + d * w1[2]};
  }
  // dp/dt
  Vector velocity(double s) const {
    const double s2 = s * s;
    const double a = (6.0 * s2 - 6.0 * s) / h;
    const double b = 3.0 * s2 - 4.0 * s + 1.0;
    const double c = (-6.0 * s2 + 6.0 * s) / h;
    const double d = 3.0 * s2 - 2.0 * s;
    return {a * p0[0] + b * w0[0] + c * p1[0] + d * w1[0],
            a * p0[1] + b * w0[1] + c * p1[1] + d * w1[1],
            a * p0[2] + b * w0[2] + c * p1[2] + d * w1[2]};
  }
  // Where in the step the distance is least, given that it falls at the start (p0.w0 < 0) and
  // does not at the end (p1.w1 >= 0): the root of p.p' by bisection.
  double closest() const {
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < kBisections; ++i) {
      const double mid = 0.5 * (low + high);
      (dot(position(mid), velocity(mid)) < 0.0 ? low : high) = mid;
    }
    return 0.5 * (low + high);
  }
};
