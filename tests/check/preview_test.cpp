// The preview's integration against closed forms: test particles and a two-body orbit return
// to their start after their periods, energy is kept to the integrator's tolerance, a close
// encounter and collisions planted at known times are found there, and a body that escapes is
// named.
#include <gtest/gtest.h>

#ifdef KELVARA4_WITH_PREVIEW

#include <cmath>
#include <vector>

#include "check/preview.h"
#include "state/constants.h"

namespace {

constexpr double kPeriod = 1.0 / kPeriodsPerTimeUnit;  // in the file's time unit

// The semi-major axis of the orbit of period P about mu: a^3 = mu (P / (2 pi))^2.
double axisFor(double mu) { return std::cbrt(mu * std::pow(kPeriod / (2.0 * kPi), 2.0)); }

// A body at the pericentre of an orbit (a, e) about mu at the origin, the orbit turned by
// `turn` about z and then tilted by `tilt` about x.
Body orbiter(double mass, double mu, double a, double e, double turn, double tilt,
             double radius = 0.0) {
  const double r = a * (1.0 - e);
  const double v = std::sqrt(mu * (1.0 + e) / r);
  const Vector position{r * std::cos(turn), r * std::sin(turn), 0.0};
  const Vector velocity{-v * std::sin(turn), v * std::cos(turn), 0.0};
  auto tiltAboutX = [&](const Vector& x) {
    return Vector{x[0], x[1] * std::cos(tilt) - x[2] * std::sin(tilt),
                  x[1] * std::sin(tilt) + x[2] * std::cos(tilt)};
  };
  Body body;
  body.mass = mass;
  body.position = tiltAboutX(position);
  body.velocity = tiltAboutX(velocity);
  body.radius = radius;
  return body;
}

Body centralBody(double mass, double radius = 0.0) {
  Body body;
  body.mass = mass;
  body.radius = radius;
  return body;
}

double distance(const Body& a, const Body& b) { return norm(subtract(a.position, b.position)); }

// Test particles about a central mass (centralMassFraction 1) keep their Kepler orbits: after
// one period, and after three, every one is back where it started.
TEST(Preview, TestParticlesReturnToTheirStartAfterEachPeriod) {
  std::vector<Body> bodies = {centralBody(1.0)};
  const double a = axisFor(1.0);
  const double eccentricities[] = {0.0, 0.1, 0.6, 0.9};
  for (int k = 0; k < 4; ++k) {
    bodies.push_back(orbiter(0.0, 1.0, a, eccentricities[k], k * 1.3, k * 0.4));
  }
  for (const double periods : {1.0, 3.0}) {
    SCOPED_TRACE(periods);
    PreviewOptions options;
    options.periods = periods;
    const PreviewResult result = runPreview(bodies, options);
    ASSERT_TRUE(result.integrated) << result.text;
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(periods, result.periodsDone);
    ASSERT_EQ(static_cast<size_t>(periods), result.sampleTimes.size());
    for (size_t i = 1; i < bodies.size(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_LT(distance(bodies[i], result.finalBodies[i]) / a, 1e-9);
      for (const double drift : result.drift[i - 1]) EXPECT_LT(drift, 1e-9);
    }
    // each particle's own energy and angular momentum, to the tolerance per step
    EXPECT_TRUE(result.perParticle);
    EXPECT_LT(result.energyError, 1e-10);
    EXPECT_LT(result.angularMomentumError, 1e-10);
    EXPECT_EQ(0, result.encounters);
    EXPECT_TRUE(result.collisions.empty());
    EXPECT_TRUE(result.leaving.empty());
  }
}

// One orbiting body with mass built about the central mass alone (mu = m1, as the run builds
// it): the pair's relative orbit has mu' = m1 + m2; from f = 0.5, e = 0.6 it is a/3, e' = 0.2,
// from the apocentre 0.4 a (the built orbit's pericentre), and it closes after
// P' = (1/3)^(3/2) sqrt(1/2) P. Half-way it is at its pericentre, a' (1 - e').
TEST(Preview, TwoBodiesCloseTheirRelativeOrbitAfterItsPeriod) {
  const double m1 = 0.5;
  const double a = axisFor(m1);
  std::vector<Body> bodies = {centralBody(m1), orbiter(0.5, m1, a, 0.6, 0.3, 0.2)};
  // into the barycentric frame, as the run writes it
  for (int k = 0; k < 3; ++k) {
    const double cx = 0.5 * bodies[1].position[k];
    const double cv = 0.5 * bodies[1].velocity[k];
    for (Body& body : bodies) {
      body.position[k] -= cx;
      body.velocity[k] -= cv;
    }
  }
  const double periodRatio = std::pow(1.0 / 3.0, 1.5) * std::sqrt(0.5);
  const double start = distance(bodies[0], bodies[1]);
  ASSERT_NEAR(0.4 * a, start, 1e-15 * a);
  PreviewOptions options;
  options.periods = periodRatio / 2.0;
  const PreviewResult half = runPreview(bodies, options);
  EXPECT_NEAR(a / 3.0 * 0.8, distance(half.finalBodies[0], half.finalBodies[1]), 1e-10 * a);
  options.periods = periodRatio;
  const PreviewResult whole = runPreview(bodies, options);
  ASSERT_TRUE(whole.integrated);
  for (int b = 0; b < 2; ++b) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(bodies[b].position[k], whole.finalBodies[b].position[k], 1e-10 * a);
    }
  }
  EXPECT_FALSE(whole.perParticle);
  EXPECT_LT(whole.energyError, 1e-11);
  EXPECT_LT(whole.angularMomentumError, 1e-11);
  // about the central mass alone the orbit would close after the stated period: the pair is
  // elsewhere, by about 1.2 a at the end of this preview
  EXPECT_GT(whole.drift[0].back(), 0.5);
}

// Two light bodies on circles of nearly one radius in planes at right angles meet where the
// circles cross, on the x axis: body 2 in the x-y plane and body 3 in the x-z plane, each
// started so that it reaches (r, 0, 0) after 0.3 periods. Their least distance is the
// difference of the radii.
struct Crossing {
  double gap = 0.0;     // the difference of the radii, in a
  double radius = 0.0;  // of each light body, in a
};

std::vector<Body> crossingOrbits(const Crossing& c) {
  const double a = axisFor(1.0);
  const double meet = 0.3;  // periods
  const double mass = 1e-12;
  std::vector<Body> bodies = {centralBody(1.0 - 2.0 * mass)};
  // body 2: period 1, so it starts 0.3 turns before the x axis
  bodies.push_back(orbiter(mass, 1.0, a, 0.0, -meet * 2.0 * kPi, 0.0, c.radius * a));
  // body 3 on a circle of radius a (1 + gap), whose period is (1 + gap)^(3/2): started in the
  // x-y plane at the angle it covers in 0.3 periods, then tilted into the x-z plane
  const double r3 = a * (1.0 + c.gap);
  const double angle = meet / std::pow(1.0 + c.gap, 1.5) * 2.0 * kPi;
  bodies.push_back(orbiter(mass, 1.0, r3, 0.0, -angle, kPi / 2.0, c.radius * a));
  return bodies;
}

TEST(Preview, FindsAPlantedCloseEncounterWhenAndWhereItHappens) {
  const std::vector<Body> bodies = crossingOrbits({1e-5, 1e-7});
  PreviewOptions options;
  options.periods = 0.5;
  const PreviewResult result = runPreview(bodies, options);
  ASSERT_TRUE(result.integrated) << result.text;
  ASSERT_EQ(1, result.encounters) << result.text;
  const PreviewPass& e = result.firstEncounter;
  EXPECT_EQ(2, e.first);
  EXPECT_EQ(3, e.second);
  EXPECT_NEAR(0.3, e.time, 1e-6);
  EXPECT_NEAR(1e-5, e.distance, 1e-8);
  // (2 m / (3 m1))^(1/3)
  EXPECT_NEAR(std::cbrt(2e-12 / 3.0), e.hill, 1e-9);
  EXPECT_NEAR(2e-7, e.radii, 1e-15);
  // the closest approach is the same pass, and its time scale d / v with v = sqrt(2) (2 pi a / P)
  EXPECT_EQ(3, result.closest.second);
  EXPECT_NEAR(1e-5 / (std::sqrt(2.0) * 2.0 * kPi), result.stepScale, 1e-9);
  EXPECT_TRUE(result.collisions.empty());
  EXPECT_FALSE(result.stopped);
  EXPECT_NE(std::string::npos,
            result.text.find("  first close encounter       bodies 2 and 3 at 0.3 P, 1e-05 a apart\n"))
      << result.text;
}

// A pass closer than the sum of the radii is a collision, and the preview goes on; a pass that
// brings the centre of one body inside the other ends it there.
TEST(Preview, ReportsCollisionsAndStopsWhenBodiesMeet) {
  struct Case {
    Crossing crossing;
    bool stops;
  };
  const Case cases[] = {
      {{1.5e-4, 1e-4}, false},  // 1.5e-4 a apart: within 2e-4, outside 1e-4
      {{5e-5, 1e-4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crossing.gap);
    PreviewOptions options;
    options.periods = 0.5;
    const PreviewResult result = runPreview(crossingOrbits(c.crossing), options);
    ASSERT_EQ(1u, result.collisions.size()) << result.text;
    EXPECT_NEAR(0.3, result.collisions[0].time, 1e-6);
    EXPECT_NEAR(c.crossing.gap, result.collisions[0].distance, 1e-3 * c.crossing.gap);
    EXPECT_EQ(c.stops, result.stopped);
    if (c.stops) {
      // at the end of the step in which they met
      EXPECT_GE(result.periodsDone, 0.3);
      EXPECT_LT(result.periodsDone, 0.35);
      EXPECT_NE(std::string::npos, result.text.find("bodies 2 and 3 have met at 0.3 P"));
    } else {
      EXPECT_EQ(0.5, result.periodsDone);
    }
  }
}

// A body faster than escape speed leaves; one on a bound orbit does not.
TEST(Preview, NamesBodiesThatLeave) {
  const double a = axisFor(1.0);
  std::vector<Body> bodies = {centralBody(1.0), orbiter(0.0, 1.0, a, 0.2, 0.0, 0.0),
                              orbiter(0.0, 1.0, a, 0.0, 1.0, 0.0)};
  for (double& v : bodies[2].velocity) v *= 1.5;  // above sqrt(2) times circular
  PreviewOptions options;
  options.periods = 0.2;
  const PreviewResult result = runPreview(bodies, options);
  EXPECT_EQ(std::vector<int>{3}, result.leaving);
}

// Nothing to integrate: bodies with mass at one place, no mass at all.
TEST(Preview, SaysWhyItCannotStart) {
  const double a = axisFor(1.0);
  std::vector<Body> same = {centralBody(0.9), orbiter(0.05, 0.9, a, 0.1, 0.0, 0.0),
                            orbiter(0.05, 0.9, a, 0.1, 0.0, 0.0)};
  const PreviewResult result = runPreview(same, PreviewOptions{});
  EXPECT_FALSE(result.integrated);
  EXPECT_NE(std::string::npos, result.text.find("bodies 2 and 3 start at the same place"));
}

}  // namespace

#endif
