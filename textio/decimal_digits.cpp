#include "textio/decimal_digits.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Sets count to the digits up to the last one that is not "0", looking no further than the
// first `upTo`, past which every digit is "0".
void countSignificant(DecimalDigits& d, int upTo) {
  d.count = upTo;
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
}

}  // namespace

// std::to_chars in scientific form with 16 digits after the point writes the 17 correctly
// rounded significant digits in one fixed shape, "d.dddddddddddddddde+xx" (two or three
// exponent digits), so the digits and the exponent are taken from fixed places:
//   6.6725899999999997e-11  ->  digits 66725899999999997, exponent -11 + 1 = -10
DecimalDigits toDecimalDigits(double value) {
  assert(std::isfinite(value));
  DecimalDigits d;
  if (value == 0.0) {
    std::memset(d.digits, '0', sizeof d.digits);
    d.count = 1;
    return d;
  }
  d.negative = value < 0.0;
  constexpr int kPoint = 1;
  constexpr int kExponentLetter = kPoint + 16 + 1;
  constexpr int kExponentSign = kExponentLetter + 1;
  char text[32];
  const auto result =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 16);
  assert(result.ec == std::errc() && text[kPoint] == '.' && text[kExponentLetter] == 'e');
  d.digits[0] = text[0];
  std::memcpy(d.digits + 1, text + kPoint + 1, 16);
  const char* x = text + kExponentSign + 1;
  int exponent = (x[0] - '0') * 10 + (x[1] - '0');
  if (result.ptr - x == 3) exponent = exponent * 10 + (x[2] - '0');
  // d.ddd x 10^x is 0.dddd x 10^(x+1).
  d.exponent = (text[kExponentSign] == '-' ? -exponent : exponent) + 1;
  countSignificant(d, static_cast<int>(sizeof d.digits));
  return d;
}

DecimalDigits roundDigits(const DecimalDigits& value, int n, bool* carried) {
  assert(n >= 1);
  DecimalDigits d = value;
  if (carried != nullptr) *carried = false;
  if (n >= static_cast<int>(sizeof d.digits)) return d;  // nothing past the digits held
  const bool up = d.digits[n] >= '5';
  std::memset(d.digits + n, '0', sizeof d.digits - static_cast<size_t>(n));
  bool carriedOut = false;
  if (up) {
    // Adds one to the last of the first n digits, carrying to the left through nines.
    int i = n - 1;
    // Invariant: digits after i are nines that became zeros.
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // 0.99..9 x 10^e rounds to 0.1 x 10^(e+1).
      d.digits[0] = '1';
      ++d.exponent;
      carriedOut = true;
    }
  }
  if (carried != nullptr) *carried = carriedOut;
  countSignificant(d, n);
  return d;
}
