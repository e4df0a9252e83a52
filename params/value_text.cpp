#include "params/value_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "params/default_parameters.h"
#include "params/units.h"
#include "state/parameter_file.h"
#include "textio/number_text.h"

namespace {

// A number as a user types it: checked before any conversion so that the conversion never
// sees a form it takes but a user would not mean ("inf", "0x10").
bool isDecimalNumber(std::string_view text) { return isRealText(text, kTypedReal); }

const char* const kRealHint = " (write a decimal number such as 5.2, -0.25 or 1.5e-3)";

// "-inf" -> "inf": the text without its sign, in lower case.
std::string unsignedLowerCase(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

Status readRealText(std::string_view text, double& value) {
  if (!isDecimalNumber(text)) {
    const std::string word = unsignedLowerCase(text);
    if (word == "nan" || word == "inf" || word == "infinity") {
      return Status::refusal(quoteText(text) + " is not a finite number");
    }
    return Status::refusal(quoteText(text) + " is not a number" + kRealHint);
  }
  // readDecimalDouble takes neither a "+" nor the exponent letter D: "+1.5D3" -> "1.5e3".
  std::string number(text.substr(text[0] == '+' ? 1 : 0));
  for (char& c : number) {
    if (c == 'D' || c == 'd') c = 'e';
  }
  double converted = 0.0;
  switch (readDecimalDouble(number, converted)) {
    case DecimalRead::Ok:
      value = converted;
      return {};
    case DecimalRead::TooLarge:
    case DecimalRead::TooSmall:
      return Status::refusal(
          quoteText(text) +
          " is beyond the doubles: its magnitude is above 1.8e308, or not 0 and below "
          "4.9e-324");
    case DecimalRead::NotANumber:
      break;
  }
  // The syntax was checked above: this is not reached.
  return Status::refusal(quoteText(text) + " is not a number" + kRealHint);
}

Status readRealValueText(const ParameterRecord& record, std::string_view text, double& value,
                         std::string& unit) {
  // "30deg" -> "30" and "deg": the longest beginning that is a number, then the unit. The
  // letters D and E end a number only when digits follow them ("5deg" is 5 and "deg").
  size_t numberEnd = text.size();
  while (numberEnd > 0 && !isDecimalNumber(text.substr(0, numberEnd))) --numberEnd;
  const std::string_view number = text.substr(0, numberEnd);
  std::string_view unitText = text.substr(numberEnd);
  while (!unitText.empty() && unitText.front() == ' ') unitText.remove_prefix(1);
  // "5x": no unit of any record, so a slip in the number rather than a unit not taken here.
  if (number.empty() || unitText.empty() || !isValueUnit(unitText)) {
    double converted = 0.0;
    Status read = readRealText(text, converted);
    if (read.ok()) {
      value = converted;
      unit.clear();
    }
    return read;
  }
  const ValueUnit* const given = findValueUnit(record, unitText);
  if (given == nullptr) {
    return Status::refusal(quoteText(text) + " is in " + quoteText(unitText) + ", a unit " +
                           record.name + " does not take");
  }
  double converted = 0.0;
  if (!readRealText(shiftDecimalPoint(number, given->decimalShift), converted).ok()) {
    return Status::refusal(quoteText(text) + " is beyond the doubles");
  }
  const bool zero = converted == 0.0;
  converted = converted * given->factor / given->divisor;
  if (!std::isfinite(converted) || (converted == 0.0 && !zero)) {
    return Status::refusal(quoteText(text) + " is beyond the doubles in " + record.unit());
  }
  value = converted;
  unit = given->name;
  return {};
}

Status readIntegerText(std::string_view text, int32_t& value) {
  // "+8" -> "8"; "-8" stays: from_chars takes a minus sign but no plus sign.
  const std::string_view number = !text.empty() && text[0] == '+' ? text.substr(1) : text;
  const std::string_view digits =
      !text.empty() && (text[0] == '+' || text[0] == '-') ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return Status::refusal(quoteText(text) +
                           " is not a whole number (write digits alone, such as 8)");
  }
  int32_t converted = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), converted);
  if (result.ec != std::errc()) {
    return Status::refusal(quoteText(text) +
                           " is outside the integers from -2147483648 to 2147483647");
  }
  value = converted;
  return {};
}

Status checkFileNameText(std::string_view text) {
  const std::string quoted = quoteText(text);
  if (text.empty() || text.find_first_not_of(' ') == std::string_view::npos) {
    return Status::refusal(
        "the name is blank (a blank record 12 makes kelvara4 take the name from its command "
        "line or ask for it: give the name here)");
  }
  if (text.size() > static_cast<size_t>(kNameLength)) {
    return Status::refusal(quoted + " has " + std::to_string(text.size()) +
                           " characters: record 12 holds at most " + std::to_string(kNameLength));
  }
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f) {
      return Status::refusal(quoted + " holds a character that is not printable ASCII");
    }
  }
  if (text.front() == ' ')
    return Status::refusal(quoted + " begins with a blank, which kelvara4 drops");
  if (text.back() == ' ')
    return Status::refusal(quoted + " ends with a blank, which kelvara4 drops");
  return {};
}

Status readValueText(const ParameterRecord& record, std::string_view text, Parameters& values) {
  switch (record.kind()) {
    case FieldKind::Integer:
      return readIntegerText(text, values.*record.integer());
    case FieldKind::Real: {
      std::string unit;
      return readRealValueText(record, text, values.*record.real(), unit);
    }
    case FieldKind::Text:
      break;
  }
  Status checked = checkFileNameText(text);
  if (checked.ok()) values.*record.text() = toName12(text);
  return checked;
}
