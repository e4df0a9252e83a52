/*
 * Estimates, for a given eccFactor f and cos(nu), the relative rounding error of a Kepler-layout
 * body's position and speed, both returned as multiples of kRoundoff. keplerLayoutError follows
 * the checker's derivation, keplerNoteError the run's note estimate.
 */
#include "model/kepler_rounding.h"

#include <cmath>

#include "state/constants.h"

LayoutStateError keplerLayoutError(double eccFactor, double cosAnomaly) {
  const double f = eccFactor;
  const double g = (f + 1.0) * cosAnomaly;
  const double t = std::fabs(g);
  const double d = std::fabs(g - f);
  const double outer = (f + 1.0) * (f + 1.0);
  const double radicand = std::fabs(outer - g * g);
  // in roundings, as derived in the header
  const double distance = (3.0 * t + d) / d + 1.0;
  const double shifted = d * (distance + 2.0) + t;
  const double radicandLoss = 3.0 * outer + 2.0 * t * shifted + g * g + radicand;
  const double speed =
      (radicandLoss / 2.0 + 2.0 * radicand + d * d * (distance + 3.0)) / (radicand + d * d);
  return {distance * kRoundoff, speed * kRoundoff};
}

LayoutStateError keplerNoteError(double eccFactor, double cosAnomaly) {
  const double f = eccFactor;
  const double c = cosAnomaly;
  const double d = (f + 1.0) * c - f;
  const double terms = std::fabs(f + 1.0) * std::fabs(c) + std::fabs(f);
  const double outer = (f + 1.0) * (f + 1.0);
  const double inner = ((f + 1.0) * c) * ((f + 1.0) * c);
  // Same case: terms = 1 and d = 1, giving 1 rounding.
  const double distance = terms / std::fabs(d);
  const double speed = (outer + inner + std::fabs((f + 1.0) * c) * terms) /
                       (2.0 * (std::fabs(outer - inner) + d * d));
  return {distance * kRoundoff, speed * kRoundoff};
}
