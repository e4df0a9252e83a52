// Every formula of the run is rounded operation by operation, as written: the build must never
// fuse a multiplication and an addition into one operation with a single rounding. Where a
// compiler fuses by default (on processors with a fused multiply-add, such as aarch64, or with
// flags that select one), a build without -ffp-contract=off fails here, as it fails nearly
// every golden file.
#include <gtest/gtest.h>

#include <cfloat>

namespace {

// A value the compiler cannot see through, so that the arithmetic below happens at run time.
double opaque(double value) {
  volatile double kept = value;
  return kept;
}

}  // namespace

TEST(FloatingPoint, MultiplyAndAddAreRoundedApart) {
  struct Case {
    double a, b, c;
    double rounded;  // fl(fl(a b) + c); a fused operation gives `fused`
    double fused;
  };
  const Case cases[] = {
      // (1 + 2^-30)(1 - 2^-30) = 1 - 2^-60 rounds to 1 before the addition.
      {1.0 + 0x1p-30, 1.0 - 0x1p-30, -1.0, 0.0, -0x1p-60},
      // 0.1 * 10 rounds to exactly 1; the exact product is 1 + 2^-54.
      {0.1, 10.0, -1.0, 0.0, 0x1p-54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fused);
    const double a = opaque(c.a);
    const double b = opaque(c.b);
    const double sum = opaque(c.c);
    EXPECT_EQ(c.rounded, a * b + sum);
    const double product = a * b;
    EXPECT_EQ(c.rounded, product + sum);
  }
}

// Every double is rounded to a double at every operation. On 32-bit x86 the x87 unit keeps
// intermediate results to 64 bits of mantissa unless the build computes with SSE2
// (-msse2 -mfpmath=sse, which CMake adds there): such a build changes thousands of numbers of
// the golden files, exact zeros among them, and fails here.
TEST(FloatingPoint, DoublesAreEvaluatedAsDoubles) {
  EXPECT_EQ(0, FLT_EVAL_METHOD);
  const double one = opaque(1.0);
  // 1 + 2^-53 is a tie that rounds to 1; extended precision keeps it.
  EXPECT_EQ(0.0, (one + opaque(0x1p-53)) - one);
  // (1 + 2^-30)(1 - 2^-30) = 1 - 2^-60 rounds to 1; extended precision keeps it.
  EXPECT_EQ(0.0, opaque(1.0 + 0x1p-30) * opaque(1.0 - 0x1p-30) - one);
}
