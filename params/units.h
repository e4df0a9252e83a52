#pragma once

#include <string>
#include <string_view>

#include "state/parameter_table.h"

// The units a NAME=VALUE argument may give a real parameter in, besides the unit its record
// holds, and how each converts into that unit:
//   totalMass         kg; Msun                x 1.98892e30 kg (the solar mass of the shipped
//                                              example, the run's mass unit there)
//   semiMajorAxisAu   AU; m, km               / 149597870691 m (the run's astronomical unit)
//   inclinationAngle  rad; deg (or the sign °) x (pi / 180), pi the double nearest it
//   bodyDensity       kg/m^3 (kg/m3); g/cm^3 (g/cm3)  x 1000, as a shift of the decimal point
// Unit names match regardless of case ("au", "MSUN"); a blank may stand between the number
// and the unit.

constexpr double kSolarMassKg = 1.98892e30;  // one solar mass, kg

// A unit a value may be given in, and its conversion into the record's unit: the decimal
// point shifted by `decimalShift` places before the one rounding of the text to a double, then
// multiplied by `factor`, then divided by `divisor` (each correctly rounded).
struct ValueUnit {
  const char* parameter;  // the record's name: "semiMajorAxisAu"
  const char* name;       // as help and messages spell it: "km"
  const char* other;      // another accepted spelling ("kg/m3"), or ""
  int decimalShift;
  double factor;
  double divisor;
};

// The unit named `name` (in any case) for the record, or nullptr when the record takes no
// such unit. The record's own unit is found too, with no conversion.
const ValueUnit* findValueUnit(const ParameterRecord& record, std::string_view name);

// Whether any record takes a unit named `name` (in any case).
bool isValueUnit(std::string_view name);

// What a record's value is given in, for --help and every refusal:
//   "AU, or m or km (1 AU = 149597870691 m)", "rad, or deg", "a number without a unit",
//   "multiples of 2 pi/N, without a unit", "a whole number", "a file name".
std::string describeValueUnits(const ParameterRecord& record);

// `number`, a decimal number as isDecimalNumber takes it, with its decimal point moved
// `shift` places to the right by its exponent: ("1.5", 3) -> "1.5e3", ("2e-4", 3) -> "2e-1".
// The text as it is when its exponent is too long to change (a value beyond the doubles
// either way).
std::string shiftDecimalPoint(std::string_view number, int shift);
