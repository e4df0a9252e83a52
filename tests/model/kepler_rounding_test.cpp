#include "model/kepler_rounding.h"

#include <gtest/gtest.h>

#include <cmath>

#include "state/constants.h"

// The Kepler-orbit layout's formulas near e = -1 against the same state from well-conditioned
// forms: 1 + e cos(nu) = (1 + e) - 2 e sin^2(nu/2), a sum of two terms of one sign for e < 0
// (1 + e is exact there). The layout's own rounding stays within keplerLayoutError, and that
// bound is a few roundings where nothing cancels.
TEST(KeplerLayoutError, CoversTheLayoutsOwnRoundingNearEMinusOne) {
  const double pi = 3.141592653589793;
  const int n = 1000;
  const int steps[] = {1, 2, 3, 10, 100, 250, 499, 500, 501, 750, 998, 999};
  for (const double e : {-0.99999968, -0.9999999, -0.999, -0.5}) {
    const double f = -(1.0 / (e + 1.0));
    const double rp = (f * 2.0 + 1.0) * 1.0 / f;  // a = 1
    const double vp = 1.0;
    double worstPosition = 0.0;
    for (const int step : steps) {
      SCOPED_TRACE(testing::Message() << "e " << e << ", anomaly step " << step);
      const double nu = static_cast<double>(step) * (pi * 2.0 / n);
      const double c = std::cos(nu);
      const double s = std::sin(nu);
      // the layout, as the run computes it
      const double r = rp / ((f + 1.0) * c - f);
      const double radicand = (f + 1.0) * (f + 1.0) - (rp / r + f) * (rp / r + f);
      const double vr = std::sqrt(std::fmax(radicand, 0.0)) * vp;
      const double vt = vp * rp / r;
      // the same state without cancellation
      const double half = std::sin(nu / 2.0);
      const double onePlusECos = (1.0 + e) - 2.0 * e * (half * half);
      const double rExact = rp * (1.0 + e) / onePlusECos;
      const double vrExact = std::fabs(e * s) / (1.0 + e) * vp;
      const double vtExact = onePlusECos / (1.0 + e) * vp;
      const LayoutStateError bound = keplerLayoutError(f, c);
      // the reference's own roundings, and f's, which moves every body alike
      const double slack = 16.0 * kRoundoff;
      EXPECT_LE(std::fabs(r / rExact - 1.0), bound.position + slack);
      EXPECT_LE(std::fabs(std::hypot(vr, vt) / std::hypot(vrExact, vtExact) - 1.0),
                bound.velocity + slack);
      worstPosition = std::fmax(worstPosition, bound.position);
    }
    if (e == -0.5) {
      EXPECT_LE(worstPosition, 16.0 * kRoundoff);
    } else {
      EXPECT_GE(worstPosition, 1000.0 * kRoundoff) << e;
    }
  }
}

// The run notes a Kepler-orbit layout whose formulas may leave bodies off their orbit; the
// checker then names those formulas as the cause of what it finds, as long as a body is off by
// no more than its bound allows. So what the note estimates must never exceed that bound: over
// eccentricities from -0.5 to within 1e-15 of -1 and anomalies all round the orbit, the note's
// estimate of both errors stays within the checker's.
TEST(KeplerNoteError, NeverExceedsTheCheckersBound) {
  int compared = 0;
  for (double gap = 0.5; gap > 1e-15; gap /= 3.0) {
    const double e = -1.0 + gap;
    const double f = -(1.0 / (e + 1.0));
    for (int step = 0; step <= 720; ++step) {
      const double c = std::cos(static_cast<double>(step) * (3.141592653589793 / 360.0));
      const LayoutStateError note = keplerNoteError(f, c);
      const LayoutStateError bound = keplerLayoutError(f, c);
      ASSERT_LE(note.position, bound.position) << "e " << e << ", cos " << c;
      ASSERT_LE(note.velocity, bound.velocity) << "e " << e << ", cos " << c;
      ++compared;
    }
  }
  EXPECT_GT(compared, 20000);
}
