/*
 * Matches the unit typed after a real value against the parameter records' units, describes a
 * record's units for messages, and moves a number's decimal point by rewriting its exponent.
 * findValueUnit tries each unit's name and its other spelling, when it has one. isValueUnit asks
 * whether any record knows the name at all, so a caller can tell a unit from a slip in the number.
 */
#include "params/units.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace {

// Only ASCII A to Z are folded; strings of different lengths never match, and other bytes compare
// as they are.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

const ValueUnit* findValueUnit(const ParameterRecord& record, std::string_view name) {
  for (const ValueUnit& unit : record.units) {
    if (sameIgnoringCase(name, unit.name) ||
        (unit.other[0] != '\0' && sameIgnoringCase(name, unit.other))) {
      return &unit;
    }
  }
  return nullptr;
}

bool isValueUnit(std::string_view name) {
  for (const ParameterRecord& record : kParameterRecords) {
    if (findValueUnit(record, name) != nullptr) return true;
  }
  return false;
}

std::string describeValueUnits(const ParameterRecord& record) {
  switch (record.kind()) {
    case FieldKind::Integer:
      return "a whole number";
    case FieldKind::Text:
      return "a file name";
    case FieldKind::Real:
      break;
  }
  if (record.units.empty()) {
    return record.counts[0] == '\0' ? "a number without a unit"
                                    : std::string(record.counts) + ", without a unit";
  }
  // "AU, or m or km (1 AU = 149597870691 m)"
  std::string text = record.units.front().name;
  std::string definitions;
  for (size_t k = 1; k < record.units.size(); ++k) {
    text += k == 1 ? ", or " : " or ";
    text += record.units[k].name;
    if (record.units[k].definition[0] != '\0') {
      definitions += (definitions.empty() ? "" : "; ") + std::string(record.units[k].definition);
    }
  }
  return definitions.empty() ? text : text + " (" + definitions + ")";
}

std::string shiftDecimalPoint(std::string_view number, int shift) {
  if (shift == 0) return std::string(number);
  const size_t letter = number.find_first_of("EeDd");
  int64_t exponent = 0;
  if (letter != std::string_view::npos) {
    std::string_view digits = number.substr(letter + 1);
    // from_chars takes a minus sign but not a plus, so "+4" is read as "4".
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    // Twelve digits of exponent and more put the value far beyond the doubles, shifted or not.
    if (result.ec != std::errc() || exponent > 999999999999 || exponent < -999999999999) {
      return std::string(number);
    }
  }
  // With no exponent letter, substr keeps the whole number and the exponent stays 0: ("1.5", 3)
  // gives "1.5e3". A D exponent comes out as e, so ("1D2", 1) gives "1e3".
  return std::string(number.substr(0, letter)) + "e" + std::to_string(exponent + shift);
}
