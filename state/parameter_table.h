#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "state/parameters.h"
#include "textio/fixed_field.h"
#include "textio/status.h"

// The thirteen records of the parameter file, described once, for the run, the checker and the
// parameter-file tool alike: what each record holds, in which columns, of which kind, which
// values the run accepts, and in which unit.
//
// Every record has a label in columns 1 to 59, skipped unread, and its value in a field that
// starts in column 60: 12 columns for an integer or the file name, 11 for a real, whose digits
// carry five implied decimals when they have no decimal point. A record is read by the layout
// its columns make: "(59X,I12)", "(59X,D11.5)" or "(59X,A12)".

constexpr int kLabelColumns = 59;
constexpr int kFirstValueColumn = kLabelColumns + 1;
constexpr int kRecordCount = 13;

constexpr int kParameterIntegerWidth = 12;        // I12
constexpr int kParameterRealWidth = 11;           // D11.5
constexpr int kParameterRealDecimals = 5;         //
constexpr int kParameterTextWidth = kNameLength;  // A12

enum class FieldKind { Integer, Real, Text };

// Where a record's value goes in Parameters. Its type is the record's kind, in the order of
// FieldKind.
using ParameterTarget =
    std::variant<int32_t Parameters::*, double Parameters::*, Name12 Parameters::*>;

// Bounds of a valid value: none, or a bound that the value may reach or must stay off.
enum class Bound { None, Inclusive, Exclusive };

// The values the run accepts for a numeric record: low <= or < value, value <= or < high. A
// real must also be finite, whatever its bounds.
struct ValidRange {
  Bound lowBound = Bound::None;
  double low = 0.0;
  Bound highBound = Bound::None;
  double high = 0.0;
};

// A unit in which a real parameter's value may be typed (kelvara4-params NAME=VALUE), and its
// conversion into the unit the record holds: the decimal point shifted by `decimalShift`
// places before the one rounding of the text to a double, then multiplied by `factor`, then
// divided by `divisor` (each correctly rounded). A record's first unit is its own, with no
// conversion.
struct ValueUnit {
  const char* name;        // as help and messages spell it: "km"
  const char* other;       // another accepted spelling ("kg/m3"), or ""
  int decimalShift;        //
  double factor;           //
  double divisor;          //
  const char* definition;  // shown beside the units: "1 AU = 149597870691 m", or ""
};

struct ParameterRecord {
  int number;             // 1 to 13, the line of the file
  const char* name;       // "semiMajorAxisAu"
  const char* label;      // "Semi-major axis of the orbit, AU": columns 1 to 59, dots after it
  const char* meaning;    // "semi-major axis of the orbit"
  const char* refusedAs;  // how a refusal names it: "semiMajorAxisAu (semi-major axis, AU)"
  ParameterTarget target;
  // The record's columns as the layout that reads it: the label skipped, then the value's
  // field, e.g. {59X, D11.5}.
  std::array<LayoutItem, 2> columns;
  ValidRange range;  // of a numeric record; none for the text record
  // Of a real record: the units its value may be typed in, its own first; none for a number
  // without a unit.
  std::span<const ValueUnit> units;
  // Of a real record without a unit: what its value counts ("multiples of 2 pi/N"), or "".
  const char* counts = "";

  FieldKind kind() const { return static_cast<FieldKind>(target.index()); }
  // The unit the value is in: "AU"; "" for a number without a unit.
  const char* unit() const { return units.empty() ? "" : units.front().name; }
  int width() const { return columns[1].width; }               // columns of the value's field
  int impliedDecimals() const { return columns[1].decimals; }  // of a real field
  // The member the value goes to, or nullptr for a record of another kind.
  int32_t Parameters::*integer() const;
  double Parameters::*real() const;
  Name12 Parameters::*text() const;
};

// Records 1 to 13 in order: kParameterRecords[k - 1] is record k.
extern const ParameterRecord kParameterRecords[kRecordCount];

// The record of the parameter named `name` ("orbiterCount"), or nullptr.
const ParameterRecord* findParameter(std::string_view name);

// The record whose value goes to `member` (&Parameters::totalMass).
const ParameterRecord& parameterRecord(ParameterTarget member);

// The layout a record is read with: "(59X,I12)", "(59X,D11.5)" or "(59X,A12)".
LayoutString recordLayout(const ParameterRecord& record);

// Where a record's value goes in `values`: its one target.
FieldTarget recordTarget(const ParameterRecord& record, Parameters& values);

// The last column of the record's field: 71 for an integer or text field, 70 for a real one.
int lastValueColumn(const ParameterRecord& record);

// The record's valid values in words, from its bounds: "from 1 to 1000", "above 0",
// "above -1 and below 1", "a finite number" for a real without bounds; "" where every value
// is valid (an integer without bounds, the text record).
std::string validRangeText(const ParameterRecord& record);

// Whether `value` lies in the record's valid range (a real that is not finite never does).
// REQUIRES: a numeric record.
bool acceptsValue(const ParameterRecord& record, double value);

// The records whose values lie outside the ranges in which the run's formulas hold, in record
// order; a real that is not finite is outside whatever its range.
std::vector<const ParameterRecord*> refusedParameters(const Parameters& values);

// The refusals of parameters outside the ranges in which the run's formulas hold, one
// per offending parameter in record order ("parameter file record 5, eccentricity, is 1: it
// must be above -1 and below 1"); empty when every parameter is valid. A real that is not
// finite is refused whatever its range. Valid values that together leave the orbit without a
// pull (one orbiting body, a central body without mass) are refused too.
Refusals checkParameters(const Parameters& values);

// Shortest text that reads back as the same double ("0.25", "-1e+300"); "NaN", "infinity" or
// "-infinity" for values that are not finite.
std::string showReal(double value);

// showReal's text with the unit after a blank: "5e-05 AU"; without one when `unit` is "".
std::string showRealWithUnit(double value, const char* unit);

// A record's value as messages show it: an integer in decimal ("8"); a real as showReal
// shows it, with the record's unit after a blank ("5e-05 AU", "0.3"); the name of record 12
// without its padding, quoted as quoteText quotes it ("\"ring8.dat\"", "\"\"" when blank).
std::string shownValue(const ParameterRecord& record, const Parameters& values);
