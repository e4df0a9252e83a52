#include "params/units.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "state/constants.h"

namespace {

constexpr ValueUnit kValueUnits[] = {
    {"totalMass", "kg", "", 0, 1.0, 1.0},
    {"totalMass", "Msun", "", 0, kSolarMassKg, 1.0},
    {"semiMajorAxisAu", "AU", "", 0, 1.0, 1.0},
    {"semiMajorAxisAu", "m", "", 0, 1.0, kAstroUnit},
    {"semiMajorAxisAu", "km", "", 3, 1.0, kAstroUnit},
    {"inclinationAngle", "rad", "", 0, 1.0, 1.0},
    // 30deg -> 30 x (pi / 180) = 0.5235987755982988, as Python's math.radians gives it.
    {"inclinationAngle", "deg", "\u00b0", 0, kPi / 180.0, 1.0},
    {"bodyDensity", "kg/m^3", "kg/m3", 0, 1.0, 1.0},
    {"bodyDensity", "g/cm^3", "g/cm3", 3, 1.0, 1.0},
};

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
  for (const ValueUnit& unit : kValueUnits) {
    if (std::string_view(unit.parameter) != record.name) continue;
    if (sameIgnoringCase(name, unit.name) ||
        (unit.other[0] != '\0' && sameIgnoringCase(name, unit.other))) {
      return &unit;
    }
  }
  return nullptr;
}

bool isValueUnit(std::string_view name) {
  for (const ValueUnit& unit : kValueUnits) {
    if (findValueUnit(*findParameter(unit.parameter), name) != nullptr) return true;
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
  const std::string_view name = record.name;
  if (name == "totalMass") return "kg, or Msun (1 Msun = 1.98892e30 kg)";
  if (name == "semiMajorAxisAu") return "AU, or m or km (1 AU = 149597870691 m)";
  if (name == "inclinationAngle") return "rad, or deg";
  if (name == "bodyDensity") return "kg/m^3, or g/cm^3";
  if (name == "turnFactor" || name == "tiltFactor") return "multiples of 2 pi/N, without a unit";
  return "a number without a unit";
}

std::string shiftDecimalPoint(std::string_view number, int shift) {
  if (shift == 0) return std::string(number);
  const size_t letter = number.find_first_of("EeDd");
  int64_t exponent = 0;
  if (letter != std::string_view::npos) {
    std::string_view digits = number.substr(letter + 1);
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    // Twelve digits of exponent and more put the value far beyond the doubles, shifted or not.
    if (result.ec != std::errc() || exponent > 999999999999 || exponent < -999999999999) {
      return std::string(number);
    }
  }
  return std::string(number.substr(0, letter)) + "e" + std::to_string(exponent + shift);
}
