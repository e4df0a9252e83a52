#include "textio/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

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
// exponent = [EeDd] sign? digits | sign digits.
bool matchReal(std::string_view text, RealSyntax& syntax) {
  size_t pos = 0;
  auto digitRun = [&]() {
    const size_t start = pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    return text.substr(start, pos - start);
  };
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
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
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++pos;
  } else if (c != '+' && c != '-') {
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

}  // namespace

bool isRealText(std::string_view text) {
  RealSyntax syntax;
  return !text.empty() && matchReal(text, syntax);
}

IoStatus convertIntegerText(std::string_view text, int& target) {
  if (text.empty()) {
    target = 0;
    return IoStatus::Ok;
  }
  size_t pos = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') ++pos;
  if (pos == text.size()) return IoStatus::Error;
  // The magnitude is accumulated in 64 bits and checked after every digit, so it never
  // exceeds 2147483648 * 10 + 9.
  constexpr int64_t kLimit = int64_t{1} << 31;  // 2147483648, the magnitude of the lowest int
  int64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    if (!isDigit(text[pos])) return IoStatus::Error;
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > kLimit) return IoStatus::Error;
  }
  if (!negative && magnitude == kLimit) return IoStatus::Error;
  target = static_cast<int>(negative ? -magnitude : magnitude);
  return IoStatus::Ok;
}

// The value is built as one decimal string, significant digits and exponent, "12345e-3" for
// 12345E2 with five implied fraction digits, and converted once by std::from_chars, which
// gives the nearest double. Leading and trailing zeros are taken off first so that the decimal
// order of the value is known and an absurd exponent never reaches the conversion.
IoStatus convertRealText(std::string_view text, int impliedDecimals, double& target) {
  if (text.empty()) {
    target = 0.0;
    return IoStatus::Ok;
  }
  RealSyntax syntax;
  if (!matchReal(text, syntax)) return IoStatus::Error;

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
    return IoStatus::Ok;
  }
  digits.erase(first, leading - first);
  const size_t last = digits.find_last_not_of('0');
  exponent += static_cast<int64_t>(digits.size() - 1 - last);
  digits.erase(last + 1);

  // value = 0.digits x 10^order, so 10^(order-1) <= |value| < 10^order.
  const int64_t order = exponent + static_cast<int64_t>(digits.size() - first);
  if (order > kOverflowOrder) return IoStatus::Error;
  if (order < kUnderflowOrder) {
    target = syntax.negative ? -0.0 : 0.0;
    return IoStatus::Ok;
  }
  digits += 'e';
  char exponentText[24];
  const auto written = std::to_chars(exponentText, exponentText + sizeof exponentText, exponent);
  digits.append(exponentText, written.ptr);

  double value = 0.0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars reports both ends; near zero the nearest double is a zero.
    if (order > 0) return IoStatus::Error;
    value = syntax.negative ? -0.0 : 0.0;
  } else if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
    return IoStatus::Error;
  }
  target = value;
  return IoStatus::Ok;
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
  return convertRealText(text, 0, back) == IoStatus::Ok &&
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
