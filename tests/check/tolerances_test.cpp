#include "check/tolerances.h"

#include <gtest/gtest.h>

#include <cmath>

#include "check/physics.h"

namespace {

// A state on the orbit of semi-major axis 1 and eccentricity e about mu = 1, at true anomaly
// `anomaly`, with its distance and speed scaled by 1 + rho and 1 + nu: a perturbation the
// orbit tolerance must cover when the state's relative errors are rho and nu.
struct State {
  Vector r, v;
};

State perturbedState(double e, double anomaly, double rho, double nu) {
  const double p = 1.0 - e * e;
  const double radius = p / (1.0 + e * std::cos(anomaly)) * (1.0 + rho);
  const double scale = std::sqrt(1.0 / p) * (1.0 + nu);
  const double c = std::cos(anomaly);
  const double s = std::sin(anomaly);
  return {{radius * c, radius * s, 0.0}, {-scale * s, scale * (e + c), 0.0}};
}

}  // namespace

// The vis-viva bound covers a state whose distance and speed are both off, with the signs
// that add up, at the pericentre, the apocentre and between them, up to e = 1 - 1e-8; and it
// is no more than a few times what such a state actually shows.
TEST(OrbitTolerance, CoversPerturbedStatesAndStaysNearTheirDeviation) {
  struct Case {
    double e;
    double anomaly;
  };
  const double pi = 3.141592653589793;
  const Case cases[] = {{0.0, 0.0},      {0.5, 0.0},       {0.5, pi},
                        {0.5, pi / 2.0}, {0.999999, 0.0},  {0.99999999, 0.0},
                        {0.999999, pi},  {0.999999, 0.01}, {0.9, 2.0}};
  const double delta = 1e-12;  // large enough to dwarf the test's own roundings
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "e " << c.e << ", anomaly " << c.anomaly);
    const State exact = perturbedState(c.e, c.anomaly, 0.0, 0.0);
    const OrbitElements reference = recoverOrbit(exact.r, exact.v, 1.0);
    double worstAxis = 0.0;
    double worstEccentricity = 0.0;
    for (const double rho : {-delta, delta}) {
      for (const double nu : {-delta, delta}) {
        const State s = perturbedState(c.e, c.anomaly, rho, nu);
        const OrbitElements elements = recoverOrbit(s.r, s.v, 1.0);
        worstAxis =
            std::fmax(worstAxis, std::fabs(elements.semiMajorAxis / reference.semiMajorAxis - 1.0));
        worstEccentricity =
            std::fmax(worstEccentricity, std::fabs(elements.eccentricity - reference.eccentricity));
      }
    }
    OrbitErrorInput input;
    input.positionError = delta;
    input.velocityError = delta;
    input.axisRatio = 1.0 / norm(exact.r);
    input.energyRatio = dot(exact.v, exact.v) * norm(exact.r);
    const OrbitTolerance tolerance = orbitTolerance(input);
    // the test's own roundings are eps / delta = 1e-4 of the deviations
    const double margin = 1.0 + 1e-3;
    EXPECT_LE(worstAxis, tolerance.axis * margin);
    EXPECT_GE(worstAxis, tolerance.axis / 4.0);
    EXPECT_LE(worstEccentricity, tolerance.eccentricity * margin);
  }
}

// A radius whose cube lies below 2^-1022 carries the run's absolute rounding there; a radius
// of ordinary size carries none of it.
TEST(DensityTolerance, GrowsForRadiiWhoseCubeIsSubnormal) {
  struct Case {
    double radius;
    double least;  // the tolerance is at least this
    double most;   // and at most this
  };
  const Case cases[] = {
      {1.0, 8.0 * kDigitError, 1e-14},
      {1e-100, 8.0 * kDigitError, 1e-14},
      // cube 3.5e-313: 2^-1075 of it is 7e-12, for each of the two bodies
      {7.031326308156037e-105, 1.3e-11, 1.5e-11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    const double tolerance = densityPairTolerance(c.radius, c.radius);
    EXPECT_GE(tolerance, c.least);
    EXPECT_LE(tolerance, c.most);
  }
}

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
