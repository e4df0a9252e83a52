#include "textio/trigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Case {
  double x;
  int quadrant;           // of x = quadrant pi/2 + r, modulo 8
  double high, low;       // r as the nearest double and the nearest double to the rest
  double sine, cosine;    // sin x and cos x, correctly rounded
  int platformUlps = 1;   // how far the platform's sine and cosine may be from them
};

// Worked out to 3000 bits: angles of a run (near pi/2, pi, 3 pi/2 and 2 pi, a turn of 7 steps of
// 2 pi/3, 1e15 steps of pi/4 as an override turnFactor gives), and the hard ones: the double
// nearest a multiple of pi/2 (r = 2^-61), the largest double, and both signs.
const Case kCases[] = {
      {0x1.999999999999ap-1, 1, -0x1.8aa5d0eeec097p-1, 0x1.cb3b399d747f2p-55, 0x1.6f494c2bffecdp-1, 0x1.64b6bde719865p-1},
      {0x1.0000000000000p+0, 1, -0x1.243f6a8885a31p-1, 0x1.cb3b399d747f2p-55, 0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},
      {0x1.921fb54442d18p+0, 1, -0x1.1a62633145c07p-54, 0x1.f1976b7ed8fbcp-110, 0x1.0000000000000p+0, 0x1.1a62633145c07p-54},
      {0x1.0000000000000p+1, 1, 0x1.b7812aeef4b9fp-2, -0x1.a62633145c06ep-58, 0x1.d18f6ead1b446p-1, -0x1.aa22657537205p-2},
      {0x1.921fb54442d18p+1, 2, -0x1.1a62633145c07p-53, 0x1.f1976b7ed8fbcp-109, 0x1.1a62633145c07p-53, -0x1.0000000000000p+0},
      {0x1.2d97c7f3321d2p+2, 3, -0x1.a79394c9e8a0ap-53, -0x1.456737b06ea1ap-107, -0x1.0000000000000p+0, -0x1.a79394c9e8a0ap-53},
      {0x1.921fb54442d18p+2, 4, -0x1.1a62633145c07p-52, 0x1.f1976b7ed8fbcp-108, -0x1.1a62633145c07p-52, 0x1.0000000000000p+0},
      {0x1.9000000000000p+6, 0, -0x1.0fdaa22168c23p-1, -0x1.313198a2e0370p-55, -0x1.03425b78c4db8p-1, 0x1.b981dbf665fdfp-1},
      {0x1.32cbd0fba43a7p+16, 0, -0x1.2ab89826c3c3bp-37, 0x1.143ac666dd71cp-99, -0x1.2ab89826c3c3bp-37, 0x1.0000000000000p+0},
      {0x1.d524fe24f89f1p+3, 1, 0x1.0c152382d735bp-1, 0x1.28a83448c3c21p-58, 0x1.bb67ae8584cb0p-1, -0x1.fffffffffffeep-2},
      {0x1.65286144ada42p+49, 0, -0x1.e85f1a3530f08p-5, -0x1.5e330a558da55p-59, -0x1.e8150f432f306p-5, 0x1.ff1726fa809a4p-1},
      {0x1.0f0cf064dd592p+73, 3, 0x1.19eab99633cd8p-1, -0x1.269e0fc062c98p-57, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
      {0x1.6ac5b262ca1ffp+849, 5, 0x1.14ae72e6ba22fp-61, -0x1.73eef1477d90ep-118, 0x1.0000000000000p+0, -0x1.14ae72e6ba22fp-61,
       16},  // glibc 2.36: 8 ulps
      {0x1.7e43c8800759cp+996, 7, -0x1.39e51e3b9d3d4p-1, 0x1.be718ff3ea04ap-57, -0x1.a2c16b010e385p-1, -0x1.2699022adc4c1p-1},
      {0x1.fffffffffffffp+1023, 2, -0x1.453020ff06b39p-8, -0x1.afad1027849e8p-62, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},
      {-0x1.0000000000000p+1, 7, -0x1.b7812aeef4b9fp-2, 0x1.a62633145c06ep-58, -0x1.d18f6ead1b446p-1, -0x1.aa22657537205p-2},
      {-0x1.0f0cf064dd592p+73, 5, -0x1.19eab99633cd8p-1, 0x1.269e0fc062c98p-57, 0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
      {0x1.4ac55c0000000p+22, 2, 0x1.4823bba96de73p-25, -0x1.86ca4607d943ep-81, -0x1.4823bba96de72p-25, -0x1.ffffffffffff9p-1},
};

double ulpOf(double value) {
  return std::nextafter(std::fabs(value), std::numeric_limits<double>::infinity()) -
         std::fabs(value);
}

}  // namespace

TEST(ReduceByHalfPi, TakesOffTheNearestMultipleOfHalfPiExactly) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.x);
    const ReducedAngle r = reduceByHalfPi(c.x);
    EXPECT_EQ(c.quadrant, r.quadrant);
    // high is cut off where the reference is rounded: they differ by an ulp at most, and the
    // two parts together by far less than an ulp of the low part.
    EXPECT_LE(std::fabs(r.high - c.high), ulpOf(c.high));
    EXPECT_LE(std::fabs((r.high - c.high) + (r.low - c.low)), std::ldexp(std::fabs(c.high), -100));
  }
}

TEST(ReduceByHalfPi, LeavesSmallAnglesAsTheyAre) {
  for (const double x : {0.0, -0.0, 1e-300, -0.5, 0.78539816339744828}) {
    const ReducedAngle r = reduceByHalfPi(x);
    EXPECT_EQ(0, r.quadrant);
    EXPECT_EQ(std::signbit(x), std::signbit(r.high));
    EXPECT_EQ(x, r.high);
    EXPECT_EQ(0.0, r.low);
  }
}

// Whichever sine and cosine the build takes, the platform's or the reduced one, each is within
// an ulp of the true value, near multiples of pi/2 and for huge arguments too (but for the
// hardest argument of all, where glibc's own cosine is 8 ulps off).
TEST(SineAndCosine, AreWithinAnUlpOfTheTrueValue) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.x);
    EXPECT_LE(std::fabs(sine(c.x) - c.sine), c.platformUlps * ulpOf(c.sine));
    EXPECT_LE(std::fabs(cosine(c.x) - c.cosine), c.platformUlps * ulpOf(c.cosine));
  }
  EXPECT_TRUE(std::signbit(sine(-0.0)));
  EXPECT_TRUE(std::isnan(sine(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(cosine(std::numeric_limits<double>::quiet_NaN())));
}
