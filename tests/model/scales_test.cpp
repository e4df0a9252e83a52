#include "model/scales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "state/run_state.h"

namespace {

struct ScaleInputs {
  int orbiterCount = 7;
  double totalMass = 2.0e30;
  double centralMassFraction = 0.999;
  double semiMajorAxisAu = 5.2;
  double eccentricity = 0.3;
  double turnFactor = 0.37;
  double tiltFactor = 0.21;
};

std::unique_ptr<RunState> scalesFor(const ScaleInputs& p) {
  auto run = std::make_unique<RunState>();
  run->orbiterCount = p.orbiterCount;
  run->totalMass = p.totalMass;
  run->centralMassFraction = p.centralMassFraction;
  run->semiMajorAxisAu = p.semiMajorAxisAu;
  run->eccentricity = p.eccentricity;
  run->turnFactor = p.turnFactor;
  run->tiltFactor = p.tiltFactor;
  computeScales(*run);
  return run;
}

// Gravitational parameter G (centralMass + orbiterMass ringSum) of the reference orbit.
double gravParamOf(const RunState& run) {
  return kGravConst * (run.centralMass + run.orbiterMass * run.ringSum);
}

}  // namespace

// The built-in constants together: a body on a circular orbit of 1 AU about a central body of
// one solar mass (1.98892e30 kg, with G 6.67259e-11) goes round once in a sidereal year, to the
// few parts in a hundred thousand by which these constants differ from the measured ones.
TEST(ComputeScales, OneAstronomicalUnitAboutTheSunTakesASiderealYear) {
  ScaleInputs p;
  p.orbiterCount = 1;
  p.totalMass = 1.98892e30;
  p.centralMassFraction = 1.0;
  p.semiMajorAxisAu = 1.0;
  p.eccentricity = 0.0;
  const auto run = scalesFor(p);
  EXPECT_NEAR(1.0, run->periodYears, 1e-4);
  EXPECT_EQ(149597870691.0, run->semiMajorAxis);
  EXPECT_NEAR(29784.0, run->periSpeed, 10.0);  // the Earth's mean orbital speed, m/s
}

// The last digits of every derived value depend on the order and grouping of its formula.
// These bits were taken from the run as it stands, whose whole output agrees byte for byte
// with an implementation written independently from the formulas; any regrouping, fused
// multiply-add or other rounding shows here first.
TEST(ComputeScales, KeepsTheLastDigitsOfEveryFormula) {
  struct Case {
    ScaleInputs p;
    double ringSum, periDistance, periSpeed, periodSeconds, periodYears, unitFrequency;
  };
  const Case cases[] = {
      {{7, 2.0e30, 0.999, 5.2, 0.3, 0.37, 0.21},
       0x1.27028908e074p+1, 0x1.fb238f0f8cf5bp+38, 0x1.16cd232bd5c0ap+14,
       0x1.640161165c3d3p+28, 0x1.7a867b343f275p+3, 0x1.d74352ad227f1p-36},
      {{13, 1.989e30, 0.9, 0.387, 0.123456, 1.7, -0.3},
       0x1.642bd8772f798p+2, 0x1.7a1828e8e6fafp+35, 0x1.9b2fe6cb8124fp+15,
       0x1.dd9231c557983p+22, 0x1.fbc7ea10a2a2ep-3, 0x1.5f4d92bdac7dep-30},
      {{999, 3.3e29, 0.75, 30.07, -0.37, 0.01, 2.5},
       0x1.1787ae3af5b06p+10, 0x1.66b9287cbbd77p+42, 0x1.7ca1570d4fa18p+10,
       0x1.772d29d00de38p+33, 0x1.8ee8b7e7ff372p+8, 0x1.bf2e9ac7c9bebp-41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p.orbiterCount);
    const auto run = scalesFor(c.p);
    EXPECT_EQ(c.ringSum, run->ringSum);
    EXPECT_EQ(c.periDistance, run->periDistance);
    EXPECT_EQ(c.periSpeed, run->periSpeed);
    EXPECT_EQ(c.periodSeconds, run->periodSeconds);
    EXPECT_EQ(c.periodYears, run->periodYears);
    EXPECT_EQ(c.unitFrequency, run->unitFrequency);
  }
}

TEST(ComputeScales, SumsTheRingPull) {
  struct Case {
    int orbiterCount;
    double ringSum;
  };
  const Case cases[] = {
      {1, 0.0}, {2, 0.25}, {3, 1.0 / std::sqrt(3.0)}, {4, (1.0 + 2.0 * std::sqrt(2.0)) / 4.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orbiterCount);
    ScaleInputs p;
    p.orbiterCount = c.orbiterCount;
    const auto run = scalesFor(p);
    EXPECT_NEAR(c.ringSum, run->ringSum, 1e-15);
    EXPECT_EQ(c.orbiterCount + 1, run->bodyCount);
  }
  // One and two orbiting bodies give the exact values.
  EXPECT_EQ(0.0, scalesFor(ScaleInputs{1})->ringSum);
  EXPECT_EQ(0.25, scalesFor(ScaleInputs{2})->ringSum);
}

TEST(ComputeScales, SingleOrbiterFeelsOnlyTheCentralBody) {
  const auto run = scalesFor(ScaleInputs{1});
  EXPECT_EQ(run->twoPi, run->angleStep);
  EXPECT_EQ(run->orbitersTotalMass, run->orbiterMass);
  EXPECT_EQ(-(run->centralMass * kGravConst), run->negGravParam);
}

TEST(ComputeScales, GivesThePericentreAndPeriodOfTheReferenceOrbit) {
  const double eccentricities[] = {0.3, 0.0, -0.4, 0.95};
  for (double e : eccentricities) {
    SCOPED_TRACE(e);
    ScaleInputs p;
    p.eccentricity = e;
    const auto run = scalesFor(p);
    const double a = run->semiMajorAxis;
    const double mu = gravParamOf(*run);
    const double period = 2.0 * kPi * std::sqrt(a * a * a / mu);
    EXPECT_NEAR(a * (1.0 - e), run->periDistance, 1e-14 * a);
    EXPECT_NEAR(-mu, run->negGravParam, 1e-15 * mu);
    const double periSpeed = std::sqrt(mu * (1.0 + e) / (a * (1.0 - e)));
    EXPECT_NEAR(periSpeed, run->periSpeed, 1e-13 * periSpeed);
    EXPECT_NEAR(period, run->periodSeconds, 1e-13 * period);
    const double year = 365.25636042 * 86400.0;
    EXPECT_NEAR(period / year, run->periodYears, 1e-13 * period / year);
    EXPECT_NEAR(1.0 / (100.0 * period), run->unitFrequency, 1e-13 / (100.0 * period));
  }
}

TEST(ComputeScales, NegativeEccentricityStartsAtTheFarEnd) {
  ScaleInputs p;
  p.eccentricity = -0.4;
  const auto run = scalesFor(p);
  EXPECT_NEAR(1.4 * run->semiMajorAxis, run->periDistance, 1e-14 * run->semiMajorAxis);
  // Slower than the circular speed: the far end of an orbit of eccentricity 0.4.
  EXPECT_LT(run->periSpeed, std::sqrt(gravParamOf(*run) / run->periDistance));
}

TEST(ComputeScales, CircularOrbitIdentitiesHoldExactly) {
  ScaleInputs p;
  p.eccentricity = 0.0;
  const auto run = scalesFor(p);
  EXPECT_EQ(-1.0, run->eccFactor);
  EXPECT_EQ(run->semiMajorAxis, run->periDistance);
  EXPECT_EQ(std::sqrt(-run->negGravParam / run->semiMajorAxis), run->periSpeed);
  EXPECT_EQ(run->periSpeed, run->periodDivisor);
  EXPECT_EQ(run->twoPi * run->semiMajorAxis / run->periSpeed, run->periodSeconds);
}

TEST(ComputeScales, AllMassInTheCentreLeavesMasslessOrbiters) {
  ScaleInputs p;
  p.centralMassFraction = 1.0;
  const auto run = scalesFor(p);
  EXPECT_EQ(p.totalMass, run->centralMass);
  EXPECT_EQ(0.0, run->orbitersTotalMass);
  EXPECT_EQ(0.0, run->orbiterMass);
  EXPECT_EQ(-(p.totalMass * kGravConst), run->negGravParam);
}

TEST(ComputeScales, ZeroTurnAndTiltGiveUnitCosinesAndZeroSines) {
  ScaleInputs p;
  p.turnFactor = 0.0;
  p.tiltFactor = 0.0;
  const auto run = scalesFor(p);
  EXPECT_EQ(1.0, run->cosTurn);
  EXPECT_EQ(0.0, run->sinTurn);
  EXPECT_EQ(1.0, run->cosTilt);
  EXPECT_EQ(0.0, run->sinTilt);
  EXPECT_EQ(1.0, run->cosDoubleTurn);
  EXPECT_EQ(0.0, run->sinDoubleTurn);
}

TEST(ComputeScales, TurnAndTiltAreMultiplesOfTheAngleStep) {
  ScaleInputs p;
  p.orbiterCount = 12;
  p.turnFactor = 1.5;
  p.tiltFactor = -0.5;
  const auto run = scalesFor(p);
  EXPECT_NEAR(kPi / 6.0, run->angleStep, 1e-15);
  EXPECT_NEAR(kPi / 4.0, run->turnAngle, 1e-15);
  EXPECT_NEAR(-kPi / 12.0, run->tiltAngle, 1e-15);
  EXPECT_NEAR(kPi / 2.0, run->doubleTurnAngle, 1e-15);
  EXPECT_NEAR(std::sqrt(0.5), run->cosTurn, 1e-15);
  EXPECT_NEAR(std::sin(-kPi / 12.0), run->sinTilt, 1e-15);
  EXPECT_NEAR(0.0, run->cosDoubleTurn, 1e-15);
  EXPECT_NEAR(1.0, run->sinDoubleTurn, 1e-15);
}

TEST(RingSum, MatchesClosedForms) {
  struct Case {
    int n;
    double sum;
  };
  const Case cases[] = {{1, 0.0},
                        {2, 0.25},
                        {3, 1.0 / std::sqrt(3.0)},
                        {4, (1.0 + 2.0 * std::sqrt(2.0)) / 4.0},
                        {6, (4.0 + 4.0 / std::sqrt(3.0) + 1.0) / 4.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_NEAR(c.sum, ringSum(c.n), 4e-16 * c.n);
  }
}
