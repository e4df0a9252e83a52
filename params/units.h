#pragma once

#include <string>
#include <string_view>

#include "state/parameter_table.h"

// The units a NAME=VALUE argument may give a real parameter in are its record's (`units` in
// the parameter table: Msun for totalMass, m and km for semiMajorAxisAu, deg for
// inclinationAngle, g/cm^3 for bodyDensity). Unit names match regardless of case ("au",
// "MSUN"); a blank may stand between the number and the unit.

// The unit named `name` (in any case) for the record, or nullptr when the record takes no
// such unit. The record's own unit is found too, with no conversion.
const ValueUnit* findValueUnit(const ParameterRecord& record, std::string_view name);

// Whether any record takes a unit named `name` (in any case).
bool isValueUnit(std::string_view name);

// What a record's value is given in, for --help and every refusal, from the record's units:
//   "AU, or m or km (1 AU = 149597870691 m)", "rad, or deg", "a number without a unit",
//   "multiples of 2 pi/N, without a unit", "a whole number", "a file name".
std::string describeValueUnits(const ParameterRecord& record);

// `number`, a decimal number as isDecimalNumber takes it, with its decimal point moved
// `shift` places to the right by its exponent: ("1.5", 3) -> "1.5e3", ("2e-4", 3) -> "2e-1".
// The text as it is when its exponent is too long to change (a value beyond the doubles
// either way).
std::string shiftDecimalPoint(std::string_view number, int shift);
