#include "textio/trigonometry.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// 2/pi in binary: word k holds bits 32k + 1 to 32k + 32 after the point, 1280 bits in all,
// enough for any double (the largest needs bits up to about 1200).
constexpr uint32_t kTwoOverPi[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041,
    0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c,
    0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41,
    0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d,
    0x7527bac7, 0xebe5f17b, 0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08,
    0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d,
};
constexpr int kTwoOverPiWords = static_cast<int>(sizeof kTwoOverPi / sizeof kTwoOverPi[0]);
// pi/2 x 2^127, rounded down: 128 bits, most significant word first.
constexpr uint32_t kHalfPi[4] = {0xc90fdaa2, 0x2168c234, 0xc4c6628b, 0x80dc1cd1};

// Words of 2/pi taken for one reduction: 9 x 32 bits past the last bit that matters (those of
// weight 8 and more in x 2/pi are whole turns), so that the fraction of x 2/pi is known to
// 2^-200 and better, far beyond the 2^-62 that the double nearest a multiple of pi/2 comes to it.
constexpr int kWindowWords = 9;

// Bit `position` (0 = least significant) of the number held in `limbs` (least significant
// first); 0 outside it.
uint32_t bitAt(const uint32_t* limbs, int count, int position) {
  if (position < 0 || position >= 32 * count) return 0;
  return (limbs[position / 32] >> (position % 32)) & 1u;
}

// The 32 bits of `limbs` below bit `top` (bits top - 1 .. top - 32).
uint32_t wordBelow(const uint32_t* limbs, int count, int top) {
  uint32_t word = 0;
  for (int bit = 1; bit <= 32; ++bit) word = (word << 1) | bitAt(limbs, count, top - bit);
  return word;
}

}  // namespace

ReducedAngle reduceByHalfPi(double x) {
  ReducedAngle reduced;
  const double magnitude = std::fabs(x);
  if (!(magnitude > 0.78539816339744828)) {  // |x| <= pi/4, or not a number
    reduced.high = x;
    return reduced;
  }
  // |x| = m 2^e with m an integer of 53 bits.
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  const int e = static_cast<int>(bits >> 52) - 1075;
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);

  // x 2/pi = m 2^e sum_k W[k] 2^-32(k+1). The words with 2^(e - 32(k+1)) >= 8 give whole
  // multiples of 8 (four turns): the window starts after them.
  const int first = e >= 35 ? (e - 35) / 32 + 1 : 0;
  // P = m x (words first .. first + kWindowWords - 1), least significant limb first; its value
  // times 2^-fractionBits is x 2/pi modulo 8, to within 2^(53 - fractionBits).
  uint32_t product[kWindowWords + 2] = {};
  const uint64_t mLow = m & 0xffffffffu;
  const uint64_t mHigh = m >> 32;
  for (int j = 0; j < kWindowWords; ++j) {
    const int k = first + kWindowWords - 1 - j;  // limb j of the window
    const uint64_t word = k < kTwoOverPiWords ? kTwoOverPi[k] : 0;
    uint64_t carry = 0;
    for (int half = 0; half < 2; ++half) {
      const uint64_t factor = half == 0 ? mLow : mHigh;
      carry = 0;
      int limb = j + half;
      uint64_t add = factor * word;
      while ((add != 0 || carry != 0) && limb < kWindowWords + 2) {
        const uint64_t sum = uint64_t{product[limb]} + (add & 0xffffffffu) + carry;
        product[limb] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
        add >>= 32;
        ++limb;
      }
    }
  }
  constexpr int kLimbs = kWindowWords + 2;
  const int fractionBits = 32 * (first + kWindowWords) - e;

  int quadrant = 0;
  for (int bit = 2; bit >= 0; --bit) {
    quadrant = (quadrant << 1) | static_cast<int>(bitAt(product, kLimbs, fractionBits + bit));
  }
  // The fraction's top 192 bits, most significant word first: even 62 zeros after the point
  // leave 130 bits of r.
  constexpr int kFractionWords = 6;
  uint32_t fraction[kFractionWords];
  for (int w = 0; w < kFractionWords; ++w) {
    fraction[w] = wordBelow(product, kLimbs, fractionBits - 32 * w);
  }
  // Rounded to the nearest quadrant: a fraction of 1/2 or more counts from the next one up.
  bool negative = false;
  if ((fraction[0] >> 31) != 0) {
    quadrant = (quadrant + 1) & 7;
    negative = true;
    uint64_t carry = 1;  // 1 - f is the two's complement of f: ~f + 1
    for (int w = kFractionWords - 1; w >= 0; --w) {
      const uint64_t value = uint64_t{static_cast<uint32_t>(~fraction[w])} + carry;
      fraction[w] = static_cast<uint32_t>(value);
      carry = value >> 32;
    }
  }
  // r = f pi/2: the product of the fraction (in units of 2^-192) and pi/2 (2^-127), in units
  // of 2^-319, least significant limb first.
  constexpr int kAngleLimbs = kFractionWords + 4;
  constexpr int kAngleUnit = 32 * kFractionWords + 127;
  uint32_t angle[kAngleLimbs] = {};
  for (int i = 0; i < kFractionWords; ++i) {
    const int shift = kFractionWords - 1 - i;  // limb of fraction word i
    uint64_t carry = 0;
    for (int j = 3; j >= 0; --j) {  // limbs from the least significant up
      const int limb = shift + (3 - j);
      const uint64_t sum = uint64_t{fraction[i]} * kHalfPi[j] + angle[limb] + carry;
      angle[limb] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    for (int limb = shift + 4; carry != 0 && limb < kAngleLimbs; ++limb) {
      const uint64_t sum = uint64_t{angle[limb]} + carry;
      angle[limb] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
  }
  int top = 32 * kAngleLimbs - 1;
  while (top >= 0 && bitAt(angle, kAngleLimbs, top) == 0) --top;
  if (top >= 0) {
    // high: the 53 bits from the leading one, cut off; low: the 53 bits after them.
    uint64_t highBits = 0;
    uint64_t lowBits = 0;
    for (int bit = 0; bit < 53; ++bit) {
      highBits = (highBits << 1) | bitAt(angle, kAngleLimbs, top - bit);
    }
    for (int bit = 53; bit < 106; ++bit) {
      lowBits = (lowBits << 1) | bitAt(angle, kAngleLimbs, top - bit);
    }
    reduced.high = std::ldexp(static_cast<double>(highBits), top - 52 - kAngleUnit);
    reduced.low = std::ldexp(static_cast<double>(lowBits), top - 105 - kAngleUnit);
  }
  if (negative) {
    reduced.high = -reduced.high;
    reduced.low = -reduced.low;
  }
  if (x < 0.0) {  // -x = -q pi/2 - r
    quadrant = (8 - quadrant) & 7;
    reduced.high = -reduced.high;
    reduced.low = -reduced.low;
  }
  reduced.quadrant = quadrant;
  return reduced;
}

#ifdef KELVARA4_REDUCED_TRIG

namespace {

// sin(h + l) = sin h + l cos h and cos(h + l) = cos h - l sin h, to within l^2 <= 2^-104 h^2.
double sineOfReduced(const ReducedAngle& r) { return std::sin(r.high) + r.low * std::cos(r.high); }
double cosineOfReduced(const ReducedAngle& r) { return std::cos(r.high) - r.low * std::sin(r.high); }

// Whether the library's own result for x is as good as the reduced one. The x87 instructions
// reduce x with pi to 66 bits, an error of about |x| 2^-66 in the reduced angle r: below 2^-56
// of r (1/8 ulp) while |x| <= 2^10 |r|, which leaves the library's result within a rounding of
// the true value, as the reduced one is. There the library's own result is taken: it is the
// same as glibc's far more often than the reduced one, whose two terms are rounded apart.
bool libraryIsAccurate(double x, const ReducedAngle& r) {
  return std::fabs(x) <= std::ldexp(std::fabs(r.high), 10);
}

}  // namespace

double sine(double x) {
  if (!std::isfinite(x)) return std::sin(x);
  const ReducedAngle r = reduceByHalfPi(x);
  if (libraryIsAccurate(x, r)) return std::sin(x);
  switch (r.quadrant & 3) {
    case 0:
      return sineOfReduced(r);
    case 1:
      return cosineOfReduced(r);
    case 2:
      return -sineOfReduced(r);
    default:
      return -cosineOfReduced(r);
  }
}

double cosine(double x) {
  if (!std::isfinite(x)) return std::cos(x);
  const ReducedAngle r = reduceByHalfPi(x);
  if (libraryIsAccurate(x, r)) return std::cos(x);
  switch (r.quadrant & 3) {
    case 0:
      return cosineOfReduced(r);
    case 1:
      return -sineOfReduced(r);
    case 2:
      return -cosineOfReduced(r);
    default:
      return sineOfReduced(r);
  }
}

#endif
