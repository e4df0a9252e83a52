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

