#pragma once

#include <string>
#include <string_view>

// Numbers as text: the integer and real texts of the fixed-layout fields and the free-format
// values, read into numbers, and the shortest text of a real for a field.

// How a decimal text read as a double came out.
enum class DecimalRead {
  Ok,          // the value is the double nearest the text's (a subnormal included)
  TooLarge,    // the nearest double is infinite: the magnitude is past the largest double
  TooSmall,    // not zero, but nearer zero than the least double: it would read as zero
  NotANumber,  // the text is not one decimal number
};

// Reads the whole of `text`, -? (digits ["." digits] | "." digits) ([Ee] [+-]? digits)?, as the
// double nearest its decimal value, rounded once (ties to even): "1.5e-3", "-.25", "5.".
// `value` is set only when the result is Ok. Every reading of a decimal double in the code
// base goes through here; it uses std::from_chars where the standard library has it for
// doubles, and the C library's strtod where it does not (libc++ 14): both round correctly.
[[nodiscard]] DecimalRead readDecimalDouble(std::string_view text, double& value);

// Converts one collected value text: blanks must already be dropped, nothing else is changed.
// Integer: empty gives 0; else an optional sign and at least one digit, from -2147483648 to
// 2147483647.
// Real: empty gives 0.0; else the whole text must be sign? mantissa exponent?, the mantissa
// digits ["." digits] or "." digits, the exponent [EeDd] sign? digits or a bare sign and
// digits ("1.5-3" is 0.0015). "-.5" and "1." are accepted as they stand. When the mantissa has
// no point, its last `impliedDecimals` digits are fraction digits, also when an exponent
// follows (12345E2 with 5 is 12.345); pass 0 for a value with no implied fraction digits.
// The result is the double nearest the decimal value; too small a magnitude gives zero with
// the sign of the text. convertRealText does NOT supply a missing leading "0": a text without
// a mantissa digit ("-", ".", "-E2") does not convert here; the fixed-field reader makes "-" into
// "-0" and "." into "0." before it calls this. Returns whether the text converts; when it does not
// (no match, out of range, real too large) the target is unchanged.
[[nodiscard]] bool convertIntegerText(std::string_view text, int& target);
[[nodiscard]] bool convertRealText(std::string_view text, int impliedDecimals, double& target);

// The forms of a real's text: sign? (digits ["." digits] | "." digits), then an optional
// exponent, with what each form allows besides.
struct RealForm {
  bool plusSign = true;               // "+1.5": a '+' may lead
  bool letterD = true;                // "1.5D3": D and d mark the exponent as E and e do
  bool exponentWithoutLetter = true;  // "1.5-3": a sign alone may begin the exponent
};
// The reals of the parameter and data files, as convertRealText takes them.
inline constexpr RealForm kFieldReal{};
// A number as a user types it on a command line: no exponent without its letter.
inline constexpr RealForm kTypedReal{true, true, false};

// Whether `text` has the form `form` of a real (whatever its size).
bool isRealText(std::string_view text, const RealForm& form = kFieldReal);

// The shortest text with a decimal point that reads back (as a real field does) as exactly
// `value` and fits in `width` columns: the fewest digits that give the value back, in fixed
// form when that fits ("5.0", "0.25", "250000.0", "0.00001"), else with an exponent
// ("1.98892E30"), else with a digit beside the point left out (".0123456789", "1234567890.",
// "5.E-300"). Empty when no text fits, or the value is not finite.
std::string shortestRealFieldText(double value, int width);
