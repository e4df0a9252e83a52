// Two-body motion in closed form against what the orbit's own invariants and period say.
#include "check/kepler_motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "state/constants.h"

namespace {

TEST(KeplerMotion, KeepsEnergyAndAngularMomentumAndReturnsAfterAPeriod) {
  struct Case {
    const char* what;
    Vector r0;
    Vector v0;
    double mu;
  };
  const Case cases[] = {
      {"circle", {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 1.0},
      {"ellipse at pericentre, e = 0.6", {0.4, 0.0, 0.0}, {0.0, 2.0, 0.0}, 1.0},
      {"inclined ellipse away from its apsides", {0.3, 0.8, -0.2}, {-0.7, 0.4, 0.3}, 2.5},
      {"hyperbola", {1.0, 0.0, 0.0}, {0.2, 1.6, 0.0}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Energy per unit reduced mass is v^2/2 - mu/r; it and r x v must stay fixed along any conic,
    // bound or not.
    const double energy = 0.5 * dot(c.v0, c.v0) - c.mu / norm(c.r0);
    const Vector angular = cross(c.r0, c.v0);
    // The times run backwards as well as forwards, and 25 spans several turns of the bound orbits.
    for (const double t : {0.1, 1.7, -2.3, 25.0}) {
      const KeplerState s = propagateKepler(c.r0, c.v0, c.mu, t);
      const double e = 0.5 * dot(s.velocity, s.velocity) - c.mu / norm(s.position);
      // Adding 1 to |energy| keeps the tolerance from shrinking to nothing when the energy is near
      // zero.
      EXPECT_NEAR(energy, e, 1e-12 * (1.0 + std::fabs(energy))) << t;
      const Vector h = cross(s.position, s.velocity);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(angular[k], h[k], 1e-12) << t;
    }
    // By vis-viva, alpha = 1/a, and only bound orbits have alpha > 0. The hyperbola has 2 - 2.6 =
    // -0.6, so it is skipped here.
    const double alpha = 2.0 / norm(c.r0) - dot(c.v0, c.v0) / c.mu;
    if (alpha > 0.0) {
      // The period is 2 pi sqrt(a^3 / mu). For the circle, alpha = 1 and mu = 1, which gives 2 pi.
      const double period = 2.0 * kPi / std::sqrt(c.mu * alpha * alpha * alpha);
      const KeplerState s = propagateKepler(c.r0, c.v0, c.mu, 3.0 * period);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.r0[k], s.position[k], 1e-12);
    }
  }
}

// A quarter of a circle turns the position by a right angle; half an ellipse started at its
// pericentre reaches the apocentre a (1 + e).
TEST(KeplerMotion, MovesAlongTheOrbitAsTheAnomalySays) {
  // With r = 2 and mu = 1, circular speed is sqrt(1/2) and the period is 2 pi sqrt(8), so a
  // quarter period carries (2, 0) to (0, 2).
  const KeplerState quarter = propagateKepler({2.0, 0.0, 0.0}, {0.0, std::sqrt(0.5), 0.0}, 1.0,
                                              0.25 * 2.0 * kPi * std::sqrt(8.0));
  EXPECT_NEAR(0.0, quarter.position[0], 1e-13);
  EXPECT_NEAR(2.0, quarter.position[1], 1e-13);
  // a = 1, e = 0.6: pericentre 0.4, speed sqrt(1.6 / 0.4) = 2
  const KeplerState half = propagateKepler({0.4, 0.0, 0.0}, {0.0, 2.0, 0.0}, 1.0, kPi);
  // With a = 1 and mu = 1 the period is 2 pi, so the time pi lands at the apocentre -a (1 + e) =
  // -1.6.
  EXPECT_NEAR(-1.6, half.position[0], 1e-12);
  EXPECT_NEAR(0.0, half.position[1], 1e-12);
}

TEST(KeplerMotion, StumpffFunctionsMeetTheirSeriesAtTheSwitch) {
  // Values just either side of |z| = 0.01 must agree, for both signs of z.
  for (const double z : {1e-2, -1e-2}) {
    const double above = z * (1.0 + 1e-12);
    EXPECT_NEAR(stumpffC2(z * (1.0 - 1e-12)), stumpffC2(above), 1e-14);
    EXPECT_NEAR(stumpffC3(z * (1.0 - 1e-12)), stumpffC3(above), 1e-14);
  }
  EXPECT_DOUBLE_EQ(0.5, stumpffC2(0.0));
  EXPECT_DOUBLE_EQ(1.0 / 6.0, stumpffC3(0.0));
  // c2(z) = (1 - cos sqrt z) / z and c3(-z) = (sinh sqrt z - sqrt z) / z^1.5; with z = 4 these
  // reduce to the forms shown.
  EXPECT_NEAR((1.0 - std::cos(2.0)) / 4.0, stumpffC2(4.0), 1e-15);
  EXPECT_NEAR((std::sinh(2.0) - 2.0) / 8.0, stumpffC3(-4.0), 1e-15);
}

}  // namespace
