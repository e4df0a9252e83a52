/*
 * Tests the rotation step and both body layouts on run states that computeScales has already
 * filled with turn and tilt cosines, periDistance and periSpeed. A literal version of the
 * pericentre layout rebuilds work slots by repeated shift passes, and the production
 * placePericentreLayout must match it bit for bit for every tested body count and factor case. The
 * remaining tests check the geometry that this layout must produce: two chains of rotations,
 * bodies at pericentre distance and speed, and one chain mirroring the other. They also check
 * which rows stay zero and that placeBodies picks its layout from layoutMode.
 */
#include "model/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "model/kepler_layout.h"
#include "model/scales.h"
#include "state/run_state.h"
#include "tests/model/layout_test_support.h"

namespace {

using namespace layout_test;

// Fixes layoutMode at 0 and defaults the eccentricity to 0.3, so every placement test scales its
// run the same way.
std::unique_ptr<RunState> scaledRun(int orbiterCount, double turnFactor, double tiltFactor,
                                    double eccentricity = 0.3) {
  return layout_test::scaledRun(orbiterCount, turnFactor, tiltFactor, eccentricity, 0);
}

// Compares bytes, not values, so a row holding -0.0 does not count as zero; both the position and
// the velocity row must match a value-initialised Vec3.
bool rowIsZero(const RunState& run, int body) {
  const Vec3 zero{};
  return sameBits(zero, run.bodyState[kPosition][body]) &&
         sameBits(zero, run.bodyState[kVelocity][body]);
}

// ---- The pericentre layout exactly as described: work slots rebuilt by shift passes -------

void restartSlotsLiterally(RunState& run, double speed) {
  // Every slot from 2 to n starts as the same pericentre state turned by the double turn angle.
  // Slot 1 is left alone because the shift passes write it. The z velocity sign is +1 for odd k
  // and -1 for even k: for k = 2, (3 % 2 == 0) is false, giving -1.
  for (int k = 2; k <= run.orbiterCount; ++k) {
    const int altSign = ((k + 1) % 2 == 0) ? 1 : -1;
    Vec3& position = run.workState[kPosition][k];
    position[1] = run.cosDoubleTurn * run.periDistance;
    position[2] = run.sinDoubleTurn * run.periDistance;
    position[3] = 0.0;
    Vec3& velocity = run.workState[kVelocity][k];
    velocity[1] = -(run.sinDoubleTurn * speed * run.cosTilt);
    velocity[2] = run.cosDoubleTurn * speed * run.cosTilt;
    velocity[3] = altSign * run.sinTilt * speed;
  }
}

// Slot k - 2 becomes turnAndTilt of slot k for k = first, first + 2, ... up to top, each step
// with the sign (-1)^k of its source slot.
void shiftPassLiterally(RunState& run, int kind, int first, int top) {
  // The sign is taken from the source slot k. Because k rises, slot k - 2 reads slot k before that
  // slot is itself overwritten, so each pass moves the whole chain down by one rotation.
  for (int k = first; k <= top; k += 2) {
    const int altSign = (k % 2 == 0) ? 1 : -1;
    run.workState[kind][k - 2] = turnAndTilt(run.workState[kind][k], run.cosDoubleTurn,
                                             run.sinDoubleTurn, run.cosTilt, run.sinTilt, altSign);
  }
}

// The odd chain restarts from odd slots and rotates with sign -1 each pass, then copies slot 1 to
// body i + 1. The top shrinks by 2 per pass, so slot 1 of pass j carries j rotations. When n is
// even, the last pass has top 2 < 3, so it rotates nothing and body n + 2 repeats body n. For n =
// 4, i = 5 gives top 2 and body 6 equals body 4. The even chain does the same with reversed speed
// and sign +1. Bodies 1 to 3 are written directly last.
void placePericentreLayoutLiterally(RunState& run) {
  const int n = run.orbiterCount;
  if (n >= 3) {
    restartSlotsLiterally(run, run.periSpeed);
    for (int kind = 1; kind <= 2; ++kind) {
      for (int i = 3; i <= n + 1; i += 2) {
        shiftPassLiterally(run, kind, 3, n + 3 - i);
        run.bodyState[kind][i + 1] = run.workState[kind][1];
      }
    }
    if (n >= 4) {
      restartSlotsLiterally(run, -run.periSpeed);
      for (int kind = 1; kind <= 2; ++kind) {
        for (int i = 4; i <= n + 1; i += 2) {
          shiftPassLiterally(run, kind, 4, n + 4 - i);
          run.bodyState[kind][i + 1] = run.workState[kind][2];
        }
      }
    }
  }
  const double rp = run.periDistance;
  const double vp = run.periSpeed;
  run.bodyState[kPosition][1] = vec(0.0, 0.0, 0.0);
  run.bodyState[kVelocity][1] = vec(0.0, 0.0, 0.0);
  run.bodyState[kPosition][2] = vec(rp, 0.0, 0.0);
  run.bodyState[kVelocity][2] = vec(0.0, vp, 0.0);
  run.bodyState[kPosition][3] = vec(run.cosDoubleTurn * rp, run.sinDoubleTurn * rp, 0.0);
  run.bodyState[kVelocity][3] = vec(-(run.sinDoubleTurn * vp * run.cosTilt),
                                    run.cosDoubleTurn * vp * run.cosTilt, run.sinTilt * vp);
}

// Turn and tilt factors for the layouts: none, small, and large enough to wrap around.
struct Factors {
  double turn;
  double tilt;
};
// The tilt-only case isolates the tilt, since a zero turn makes the rotation about z the identity.
const Factors kFactorCases[] = {{0.0, 0.0}, {0.37, 0.21}, {1.3, -0.45}, {0.0, 0.6}};

}  // namespace

// ---- Rotation step -------------------------------------------------------------------------

TEST(TurnAndTilt, IsTheTurnAfterTheTilt) {
  const double t = 0.7;
  const double u = -0.3;
  const Vec3 vectors[] = {vec(1.0, 0.0, 0.0), vec(0.0, 1.0, 0.0), vec(0.0, 0.0, 1.0),
                          vec(3.5, -2.25, 1.75)};
  for (const Vec3& v : vectors) {
    // Encodes each vector as one number so failures name it: the last vector traces as 3.5 - 22.5
    // + 175 = 156.
    SCOPED_TRACE(v[1] + 10.0 * v[2] + 100.0 * v[3]);
    const Vec3 expected = turnThenTilt(v, t, u);
    expectNearVec(expected, turnAndTilt(v, std::cos(t), std::sin(t), std::cos(u), std::sin(u), 1),
                  1e-15);
    // A sign of -1 must equal tilting by -u; the Kepler form has no sign and matches the +1
    // rotation.
    expectNearVec(turnThenTilt(v, t, -u),
                  turnAndTilt(v, std::cos(t), std::sin(t), std::cos(u), std::sin(u), -1), 1e-15);
    expectNearVec(expected,
                  turnAndTiltKepler(v, std::cos(t), std::sin(t), std::cos(u), std::sin(u)), 1e-15);
  }
}

// The sign only flips the tilt sine: multiplying by -1.0 is exact, so the bits are those of
// the rotation with the negated sine.
TEST(TurnAndTilt, NegativeSignEqualsNegatedTiltSineBitForBit) {
  // Large, unequal magnitudes make the products use many mantissa bits, so an exact bit comparison
  // is meaningful.
  const Vec3 v = vec(1.2345678901234567e11, -9.876543210987654e10, 3.3333333333333333e9);
  const double ct = std::cos(0.41);
  const double st = std::sin(0.41);
  const double cu = std::cos(0.17);
  const double su = std::sin(0.17);
  EXPECT_TRUE(sameBits(turnAndTilt(v, ct, st, cu, -su, 1), turnAndTilt(v, ct, st, cu, su, -1)));
}

// Products and sums are taken from the left, in the order written for each layout; the two
// orders agree only to rounding. Expected values are built one rounded operation at a time.
TEST(TurnAndTilt, FormsProductsInTheOrderOfEachLayout) {
  const double ct = std::cos(0.41);
  const double st = std::sin(0.41);
  const double cu = std::cos(0.17);
  const double su = std::sin(0.17);
  int ordersDiffer = 0;
  for (int i = 1; i <= 200; ++i) {
    SCOPED_TRACE(i);
    // Pseudo-random components over 200 steps give many different rounding patterns for the two
    // orders.
    const double x = 1.0e11 * std::sin(1.3 * i);
    const double y = 1.0e11 * std::cos(2.9 * i + 0.5);
    const double z = 1.0e10 * std::sin(0.7 * i + 1.0);
    const Vec3 v = vec(x, y, z);
    for (int s : {1, -1}) {
      // Pericentre order: y st before cu, and z times sign before st su.
      const double sign = s;
      double a = x * ct;
      double b = y * st;
      b = b * cu;
      double c = z * sign;
      c = c * st;
      c = c * su;
      const double px = (a - b) + c;
      a = y * ct;
      a = a * cu;
      b = x * st;
      c = z * sign;
      c = c * ct;
      c = c * su;
      const double py = (a + b) - c;
      a = y * sign;
      a = a * su;
      const double pz = a + z * cu;
      EXPECT_TRUE(sameBits(vec(px, py, pz), turnAndTilt(v, ct, st, cu, su, s)));
    }
    // Kepler order: y cu before st, with no sign factor at all.
    double a = x * ct;
    double b = y * cu;
    b = b * st;
    double c = z * su;
    c = c * st;
    const double kx = (a - b) + c;
    a = y * cu;
    a = a * ct;
    b = x * st;
    c = z * su;
    c = c * ct;
    const double ky = (a + b) - c;
    const double kz = y * su + z * cu;
    const Vec3 kepler = turnAndTiltKepler(v, ct, st, cu, su);
    EXPECT_TRUE(sameBits(vec(kx, ky, kz), kepler));
    // At least one of the 200 vectors must round differently, or this test could not tell the two
    // orders apart.
    if (!sameBits(kepler, turnAndTilt(v, ct, st, cu, su, 1))) ++ordersDiffer;
  }
  EXPECT_GT(ordersDiffer, 0);
}

// ---- Layout selection ----------------------------------------------------------------------

TEST(PlaceBodies, SelectsTheKeplerLayoutOnlyForModeFour) {
  struct Case {
    int layoutMode;
    bool kepler;
  };
  // Neighbouring, zero and negative modes all fall back to the pericentre layout.
  const Case cases[] = {{4, true},  {0, false},  {1, false}, {3, false},
                        {5, false}, {-4, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layoutMode);
    auto run = scaledRun(6, 0.37, 0.21);
    auto expected = scaledRun(6, 0.37, 0.21);
    // Set after scaling, so both runs share scales computed with mode 0. The memcmp then covers
    // every row, zero rows included.
    run->layoutMode = c.layoutMode;
    placeBodies(*run);
    if (c.kepler) {
      placeKeplerLayout(*expected);
    } else {
      placePericentreLayout(*expected);
    }
    EXPECT_EQ(0, std::memcmp(&expected->bodyState, &run->bodyState, sizeof(StateTable)));
  }
}

// ---- Pericentre layout ---------------------------------------------------------------------

TEST(PericentreLayout, MatchesTheShiftPassesBitForBit) {
  // Counts 1 to 60 cover every small parity and boundary case of the passes; the large counts
  // check long chains.
  for (int n : bodyCountsToCompare()) {
    for (const Factors& f : kFactorCases) {
      SCOPED_TRACE(testing::Message() << "N " << n << " turn " << f.turn << " tilt " << f.tilt);
      auto fast = scaledRun(n, f.turn, f.tilt);
      auto literal = scaledRun(n, f.turn, f.tilt);
      placePericentreLayout(*fast);
      placePericentreLayoutLiterally(*literal);
      EXPECT_EQ(0, std::memcmp(&literal->bodyState, &fast->bodyState, sizeof(StateTable)));
    }
  }
}

TEST(PericentreLayout, WritesItsBodiesAndLeavesTheRestZero) {
  struct Case {
    int orbiterCount;
    int lastBody;        // rows above it stay zero
    int repeatedByLast;  // 0: the last body is no copy
  };
  // For n of 2 or fewer, only bodies 2 and 3 are written; n = 3 adds body 4. From n = 4 on, the
  // last body is n + 2 and repeats body n, as the shift passes produce.
  const Case cases[] = {{1, 3, 0}, {2, 3, 0},  {3, 4, 0}, {4, 6, 4},
                        {5, 7, 5}, {8, 10, 8}, {9, 11, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orbiterCount);
    auto run = scaledRun(c.orbiterCount, 0.37, 0.21);
    placePericentreLayout(*run);
    EXPECT_TRUE(rowIsZero(*run, 1));
    for (int body = 2; body <= c.lastBody; ++body) {
      EXPECT_FALSE(rowIsZero(*run, body)) << "body " << body;
    }
    // Uses ASSERT so that one stray row stops the loop instead of flooding the output up to
    // kSlotCount.
    for (int body = c.lastBody + 1; body <= kSlotCount; ++body) {
      ASSERT_TRUE(rowIsZero(*run, body)) << "body " << body;
    }
    if (c.repeatedByLast != 0) {
      EXPECT_TRUE(sameBits(run->bodyState[kPosition][c.repeatedByLast],
                           run->bodyState[kPosition][c.lastBody]));
      EXPECT_TRUE(sameBits(run->bodyState[kVelocity][c.repeatedByLast],
                           run->bodyState[kVelocity][c.lastBody]));
    }
  }
}

// Bodies 2p+2 are A(p) = M^p P R and bodies 2p+3 are B(p) = P^p M R', with P turning by the
// double turn angle after tilting by +tiltAngle, M after tilting by -tiltAngle.
TEST(PericentreLayout, FollowsTheTwoChainsOfRotations) {
  // With n = 11, bodies 2 to 12 exist: the A chain runs p = 1 to 5 through bodies 4 to 12, and the
  // B chain runs p = 1 to 4 through bodies 5 to 11.
  const int n = 11;
  auto run = scaledRun(n, 0.37, 0.21);
  placePericentreLayout(*run);
  const double t = run->doubleTurnAngle;
  const double u = run->tiltAngle;
  const double rp = run->periDistance;
  const double vp = run->periSpeed;
  Vec3 aPosition = turnThenTilt(vec(rp, 0.0, 0.0), t, u);
  Vec3 aVelocity = turnThenTilt(vec(0.0, vp, 0.0), t, u);
  Vec3 bPosition = turnThenTilt(vec(rp, 0.0, 0.0), t, -u);
  Vec3 bVelocity = turnThenTilt(vec(0.0, -vp, 0.0), t, -u);
  // Tolerance zero, because body 2 is written literally and not rotated.
  expectNearVec(vec(rp, 0.0, 0.0), run->bodyState[kPosition][2], 0.0);
  expectNearVec(vec(0.0, vp, 0.0), run->bodyState[kVelocity][2], 0.0);
  expectNearVec(aPosition, run->bodyState[kPosition][3], 1e-15 * rp);
  expectNearVec(aVelocity, run->bodyState[kVelocity][3], 1e-15 * vp);
  for (int p = 1; 2 * p + 2 <= n + 1; ++p) {
    SCOPED_TRACE(p);
    aPosition = turnThenTilt(aPosition, t, -u);
    aVelocity = turnThenTilt(aVelocity, t, -u);
    // The looser 1e-14 allows for rounding that accumulates over up to five rotations.
    expectNearVec(aPosition, run->bodyState[kPosition][2 * p + 2], 1e-14 * rp);
    expectNearVec(aVelocity, run->bodyState[kVelocity][2 * p + 2], 1e-14 * vp);
    bPosition = turnThenTilt(bPosition, t, u);
    bVelocity = turnThenTilt(bVelocity, t, u);
    if (2 * p + 3 <= n + 1) {
      expectNearVec(bPosition, run->bodyState[kPosition][2 * p + 3], 1e-14 * rp);
      expectNearVec(bVelocity, run->bodyState[kVelocity][2 * p + 3], 1e-14 * vp);
    }
  }
}

TEST(PericentreLayout, StartsEveryBodyAtThePericentre) {
  for (int n : {1, 2, 3, 4, 7, 30, 1000}) {
    for (const Factors& f : kFactorCases) {
      SCOPED_TRACE(testing::Message() << "N " << n << " turn " << f.turn << " tilt " << f.tilt);
      auto run = scaledRun(n, f.turn, f.tilt);
      placePericentreLayout(*run);
      const double rp = run->periDistance;
      const double vp = run->periSpeed;
      // Matches the last written bodies from the zero-rows test: n ≤ 2 gives 3, n = 3 gives 4,
      // otherwise n + 2.
      const int last = (n <= 2) ? 3 : (n == 3) ? 4 : n + 2;
      for (int body = 2; body <= last; ++body) {
        const Vec3& r = run->bodyState[kPosition][body];
        const Vec3& v = run->bodyState[kVelocity][body];
        ASSERT_NEAR(rp, norm(r), 1e-12 * rp) << "body " << body;
        ASSERT_NEAR(vp, norm(v), 1e-12 * vp) << "body " << body;
        // The normalised dot product near zero shows that velocity is perpendicular to position,
        // as at a pericentre.
        ASSERT_NEAR(0.0, dot(r, v) / (rp * vp), 1e-12) << "body " << body;
      }
      // Bodies 2 and 3 get a literal zero z, so their z must be exact.
      EXPECT_EQ(0.0, run->bodyState[kPosition][2][3]);
      EXPECT_EQ(0.0, run->bodyState[kPosition][3][3]);
    }
  }
}

// Body 2p+3 is body 2p+2 mirrored in the plane z = 0 with its motion reversed; without tilt
// both sit at the same point.
TEST(PericentreLayout, MirrorsChainAIntoChainB) {
  for (const Factors& f : kFactorCases) {
    SCOPED_TRACE(testing::Message() << "turn " << f.turn << " tilt " << f.tilt);
    const int n = 40;
    auto run = scaledRun(n, f.turn, f.tilt);
    placePericentreLayout(*run);
    const double rp = run->periDistance;
    const double vp = run->periSpeed;
    for (int p = 1; 2 * p + 3 <= n + 1; ++p) {
      SCOPED_TRACE(p);
      const Vec3& r = run->bodyState[kPosition][2 * p + 2];
      const Vec3& v = run->bodyState[kVelocity][2 * p + 2];
      expectNearVec(vec(r[1], r[2], -r[3]), run->bodyState[kPosition][2 * p + 3], 1e-13 * rp);
      expectNearVec(vec(-v[1], -v[2], v[3]), run->bodyState[kVelocity][2 * p + 3], 1e-13 * vp);
    }
  }
}

// With no turn the rotations about z are the identity, and tilting about x leaves (rp, 0, 0)
// fixed, so all ten bodies from 2 to 11 share one point.
TEST(PericentreLayout, WithoutTurnAllBodiesStartOnThePositiveXAxis) {
  auto run = scaledRun(9, 0.0, 0.6);
  placePericentreLayout(*run);
  const double rp = run->periDistance;
  for (int body = 2; body <= 11; ++body) {
    SCOPED_TRACE(body);
    expectNearVec(vec(rp, 0.0, 0.0), run->bodyState[kPosition][body], 1e-15 * rp);
  }
}
