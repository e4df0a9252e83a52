#pragma once

// Independent references for the digits and texts of reals the program writes: printf's
// correctly rounded "%.16e", and the rules of each text computed from it.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace reference {

// 17 significant digits and the exponent of 0.d1d2... x 10^e, from printf.
struct PrintfDigits {
  bool negative = false;
  std::string digits;  // 17 characters
  int exponent = 0;
};

inline PrintfDigits printfDigits(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.16e", value);
  const char* p = text;
  PrintfDigits d;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  d.digits = std::string(1, p[0]) + std::string(p + 2, 16);
  d.exponent = std::atoi(std::strchr(text, 'e') + 1) + 1;
  return d;
}

// Half-up rounding of the 17 digits to n, the carry raising the exponent; positions past n
// become "0".
inline void roundReference(PrintfDigits& d, int n) {
  const bool up = d.digits[n] >= '5';
  for (size_t k = static_cast<size_t>(n); k < d.digits.size(); ++k) d.digits[k] = '0';
  if (!up) return;
  int i = n - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    d.digits[0] = '1';
    ++d.exponent;
  }
}

inline std::string threeDigits(int magnitude) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", magnitude);
  return text;
}

// formatFreeReal by its rule: 16 digits half up; fixed form when the unrounded exponent is
// 1 to 7, else d.ddddddddddddddd E sign three digits.
inline std::string freeRealReference(double value) {
  if (value == 0.0) return "0.000000000000000E+000";
  PrintfDigits d = printfDigits(value);
  const int exact = d.exponent;
  roundReference(d, 16);
  const std::string digits = d.digits + std::string(16, '0');
  std::string text = d.negative ? "-" : "";
  if (exact >= 1 && exact <= 7) {
    return text + digits.substr(0, d.exponent) + "." + digits.substr(d.exponent, 15);
  }
  const int shown = d.exponent - 1;
  return text + digits.substr(0, 1) + "." + digits.substr(1, 15) + "E" + (shown < 0 ? "-" : "+") +
         threeDigits(std::abs(shown));
}

// formatRealField by its rule: d digits half up (1 to 16 decide), positions past the 16th
// "0", exponent "D" sign two digits or sign three digits, right-aligned or asterisks.
inline std::string realFieldReference(double value, int width, int decimals) {
  PrintfDigits d;
  if (value == 0.0) {
    d.digits = std::string(17, '0');
  } else {
    d = printfDigits(value);
  }
  roundReference(d, std::min(std::max(decimals, 1), 16));
  const std::string digits = d.digits + std::string(static_cast<size_t>(decimals), '0');
  const int magnitude = std::abs(d.exponent);
  const char sign = d.exponent < 0 ? '-' : '+';
  std::string exponent = magnitude <= 99
                             ? std::string("D") + sign + threeDigits(magnitude).substr(1)
                             : std::string(1, sign) + threeDigits(magnitude);
  const std::string text =
      (d.negative ? "-" : "") + std::string(".") + digits.substr(0, decimals) + exponent;
  if (static_cast<int>(text.size()) > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

// Random bit patterns over every magnitude, with values near powers of ten and near the
// rounding halves mixed in.
inline std::vector<double> sampleDoubles(int count) {
  std::mt19937_64 random(20261212);
  std::vector<double> values;
  for (int k = 0; k < count; ++k) {
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || value == 0.0) continue;
    values.push_back(value);
  }
  for (int e = -30; e <= 30; ++e) {
    const double power = std::pow(10.0, e);
    for (const double v : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300),
                           9.9999995 * power, 9.9999999999999995 * power, 1.2345675 * power}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  return values;
}

}  // namespace reference
