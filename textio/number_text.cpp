#include "textio/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <version>

// std::from_chars for doubles where the standard library has it (libstdc++ since GCC 11 does;
// libc++ 14 does not), unless the build asks for the other path (KELVARA4_FROM_CHARS_FALLBACK),
// so that both are tested on one machine.
#if defined(__cpp_lib_to_chars) && !defined(KELVARA4_FROM_CHARS_FALLBACK)
#define KELVARA4_DOUBLE_FROM_CHARS 1
#else
#define KELVARA4_DOUBLE_FROM_CHARS 0
#endif

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Beyond these decimal magnitudes a double is certainly infinite or zero: the largest double is
// below 10^309, half the smallest subnormal above 10^-325.
constexpr int64_t kOverflowOrder = 310;
constexpr int64_t kUnderflowOrder = -330;
// An exponent of more digits than this is clamped: its effect is already decided.
constexpr int64_t kExponentClamp = 1'000'000'000'000'000;

// The pieces of a real text that matched the syntax.
struct RealSyntax {
  bool negative = false;
  std::string_view integerDigits;   // mantissa digits before the point
  std::string_view fractionDigits;  // mantissa digits after the point
  bool hasPoint = false;
  int64_t exponent = 0;  // written exponent, clamped to +-kExponentClamp
};

// sign? mantissa exponent?, mantissa = digits ["." digits*] | "." digits,
// exponent = letter sign? digits | sign digits, as `form` allows: which signs, which letters,
// whether a sign alone may begin the exponent.
bool matchReal(std::string_view text, const RealForm& form, RealSyntax& syntax) {
  size_t pos = 0;
  auto digitRun = [&]() {
    const size_t start = pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    return text.substr(start, pos - start);
  };
  if (pos < text.size() && (text[pos] == '-' || (form.plusSign && text[pos] == '+'))) {
    syntax.negative = text[pos] == '-';
    ++pos;
  }
  syntax.integerDigits = digitRun();
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    syntax.hasPoint = true;
    syntax.fractionDigits = digitRun();
  }
  if (syntax.integerDigits.empty() && syntax.fractionDigits.empty()) return false;
  if (pos == text.size()) return true;

  const char c = text[pos];
  if (c == 'E' || c == 'e' || (form.letterD && (c == 'D' || c == 'd'))) {
    ++pos;
  } else if (!form.exponentWithoutLetter || (c != '+' && c != '-')) {
    return false;
  }
  bool negativeExponent = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negativeExponent = text[pos] == '-';
    ++pos;
  }
  const std::string_view exponentDigits = digitRun();
  if (exponentDigits.empty() || pos != text.size()) return false;
  int64_t exponent = 0;
  for (const char digit : exponentDigits) {
    exponent = std::min(exponent * 10 + (digit - '0'), kExponentClamp);
  }
  syntax.exponent = negativeExponent ? -exponent : exponent;
  return true;
}

// -? (digits ["." digits] | "." digits) ([Ee] [+-]? digits)?, the whole text: what both
// conversions below take alike (strtod alone would also take blanks, "+", "inf", "0x1p3").
constexpr RealForm kPlainDecimal{false, false, false};

bool isPlainDecimal(std::string_view text) {
  RealSyntax syntax;
  return matchReal(text, kPlainDecimal, syntax);
}

// The order of a plain decimal text's value, 10^(order-1) <= |value| < 10^order, with its
// exponent clamped; kZeroOrder for a zero.
constexpr int64_t kZeroOrder = INT64_MIN;
int64_t decimalOrder(std::string_view text) {
  const size_t e = std::min(text.find_first_of("eE"), text.size());
  int64_t exponent = 0;
  if (e < text.size()) {
    size_t pos = e + 1;
    const bool negative = text[pos] == '-';
    if (text[pos] == '+' || text[pos] == '-') ++pos;
    for (; pos < text.size(); ++pos) {
      exponent = std::min(exponent * 10 + (text[pos] - '0'), kExponentClamp);
    }
    if (negative) exponent = -exponent;
  }
  const std::string_view mantissa = text.substr(0, e);
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return kZeroOrder;
  // "120.5" -> 3 (first digit before the point), "0.0012" -> -2 (after it)
  const int64_t position = first < point ? static_cast<int64_t>(point - first)
                                         : -static_cast<int64_t>(first - point - 1);
  return position + exponent;
}

}  // namespace

DecimalRead readDecimalDouble(std::string_view text, double& value) {
  if (!isPlainDecimal(text)) return DecimalRead::NotANumber;
#if KELVARA4_DOUBLE_FROM_CHARS
  double converted = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), converted);
  if (result.ec == std::errc::result_out_of_range) {
    // Out of range at either end: above 1 the nearest double is infinite, below it a zero.
    return decimalOrder(text) > 0 ? DecimalRead::TooLarge : DecimalRead::TooSmall;
  }
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return DecimalRead::NotANumber;
  }
  value = converted;
  return DecimalRead::Ok;
#else
  // strtod reads a NUL-terminated text with the decimal point of the C library's locale
  // (always "." unless a program changes it; this one never does, but the copy follows it).
  const char* const localePoint = std::localeconv()->decimal_point;
  std::string copy;
  copy.reserve(text.size() + 4);
  for (const char c : text) {
    if (c == '.' && localePoint != nullptr && *localePoint != '\0') {
      copy += localePoint;
    } else {
      copy += c;
    }
  }
  char* end = nullptr;
  const double converted = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return DecimalRead::NotANumber;
  // errno is no guide: strtod sets ERANGE on overflow and on underflow, and C lets it do so
  // for every result below the least normal double, yet a subnormal result is a value like
  // any other. Out of range are an infinity, and a zero from a text that is not zero.
  if (std::isinf(converted)) return DecimalRead::TooLarge;
  if (converted == 0.0 && decimalOrder(text) != kZeroOrder) return DecimalRead::TooSmall;
  value = converted;
  return DecimalRead::Ok;
#endif
}

bool isRealText(std::string_view text, const RealForm& form) {
  RealSyntax syntax;
  return !text.empty() && matchReal(text, form, syntax);
}

bool convertIntegerText(std::string_view text, int& target) {
  if (text.empty()) {
    target = 0;
    return true;
  }
  size_t pos = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') ++pos;
  if (pos == text.size()) return false;
  // The magnitude is accumulated in 64 bits and checked after every digit, so it never
  // exceeds 2147483648 * 10 + 9.
  constexpr int64_t kLimit = int64_t{1} << 31;  // 2147483648, the magnitude of the lowest int
  int64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    if (!isDigit(text[pos])) return false;
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > kLimit) return false;
  }
  if (!negative && magnitude == kLimit) return false;
  target = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

// The value is built as one decimal string, significant digits and exponent, "12345e-3" for
// 12345E2 with five implied fraction digits, and converted once by readDecimalDouble, which
// gives the nearest double. Leading and trailing zeros are taken off first so that the decimal
// order of the value is known and an absurd exponent never reaches the conversion.
bool convertRealText(std::string_view text, int impliedDecimals, double& target) {
  if (text.empty()) {
    target = 0.0;
    return true;
  }
  RealSyntax syntax;
  if (!matchReal(text, kFieldReal, syntax)) return false;

  std::string digits;
  digits.reserve(syntax.integerDigits.size() + syntax.fractionDigits.size() + 24);
  if (syntax.negative) digits += '-';
  const size_t first = digits.size();
  digits.append(syntax.integerDigits);
  digits.append(syntax.fractionDigits);
  const int64_t fractionCount = syntax.hasPoint ? static_cast<int64_t>(syntax.fractionDigits.size())
                                                : std::max(impliedDecimals, 0);
  // value = digits x 10^exponent
  int64_t exponent = syntax.exponent - fractionCount;

  const size_t leading = digits.find_first_not_of('0', first);
  if (leading == std::string::npos) {
    target = syntax.negative ? -0.0 : 0.0;
    return true;
  }
  digits.erase(first, leading - first);
  const size_t last = digits.find_last_not_of('0');
  exponent += static_cast<int64_t>(digits.size() - 1 - last);
  digits.erase(last + 1);

  // value = 0.digits x 10^order, so 10^(order-1) <= |value| < 10^order.
  const int64_t order = exponent + static_cast<int64_t>(digits.size() - first);
  if (order > kOverflowOrder) return false;
  if (order < kUnderflowOrder) {
    target = syntax.negative ? -0.0 : 0.0;
    return true;
  }
  digits += 'e';
  char exponentText[24];
  const auto written = std::to_chars(exponentText, exponentText + sizeof exponentText, exponent);
  digits.append(exponentText, written.ptr);

  double value = 0.0;
  switch (readDecimalDouble(digits, value)) {
    case DecimalRead::Ok:
      break;
    case DecimalRead::TooSmall:  // near zero the nearest double is a zero
      value = syntax.negative ? -0.0 : 0.0;
      break;
    case DecimalRead::TooLarge:
    case DecimalRead::NotANumber:
      return false;
  }
  target = value;
  return true;
}

namespace {

// "5" -> "5.0"; "1.5" stays: the mantissa of a real text gets a decimal point.
std::string withDecimalPoint(std::string mantissa) {
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  return mantissa;
}

// Whether `text` reads back as exactly `value` in a real field.
bool readsBackAs(const std::string& text, double value) {
  double back = 0.0;
  return convertRealText(text, 0, back) &&
         std::bit_cast<uint64_t>(back) == std::bit_cast<uint64_t>(value);
}

}  // namespace

std::string shortestRealFieldText(double value, int width) {
  if (!std::isfinite(value) || width < 1) return {};
  char buffer[64];
  // 1234.5 -> "1234.5"; 1.98892e+30 -> "1988920000000000000000000000000.0"
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  const std::string fixed =
      result.ec == std::errc() ? withDecimalPoint(std::string(buffer, result.ptr)) : std::string();
  // 1.98892e+30 -> "1.98892E30"; 5e-05 -> "5.0E-5"
  result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string scientific;
  if (result.ec == std::errc()) {
    const std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    scientific = withDecimalPoint(text.substr(0, e)) + "E" + std::to_string(exponent);
  }
  // The fixed form reads best; the exponent form serves where it does not fit.
  std::string best;
  for (const std::string& candidate : {fixed, scientific}) {
    if (candidate.empty() || candidate.size() > static_cast<size_t>(width)) continue;
    if (readsBackAs(candidate, value)) {
      best = candidate;
      break;
    }
  }
  if (best.empty()) {
    // Where neither fits, the point with a digit missing beside it:
    // "0.0123456789" -> ".0123456789", "-0.5" -> "-.5"; "1234567890.0" -> "1234567890.";
    // "5.0E-300" -> "5.E-300".
    std::string noLeadingZero = fixed;
    const size_t zero = noLeadingZero.find("0.");
    if (zero <= 1 && (zero == 0 || noLeadingZero[0] == '-')) noLeadingZero.erase(zero, 1);
    std::string bareFixed = fixed;
    if (bareFixed.ends_with(".0")) bareFixed.pop_back();
    std::string bareScientific = scientific;
    if (const size_t point = bareScientific.find(".0E"); point != std::string::npos) {
      bareScientific.erase(point + 1, 1);
    }
    for (const std::string& candidate : {noLeadingZero, bareFixed, bareScientific}) {
      if (!candidate.empty() && candidate.size() <= static_cast<size_t>(width) &&
          readsBackAs(candidate, value)) {
        best = candidate;
        break;
      }
    }
  }
  return best;
}
