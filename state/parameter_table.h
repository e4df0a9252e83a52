#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/parameters.h"

// The thirteen records of the parameter file, for the run, the checker and the parameter-file
// tool alike: what each record holds, in which columns, and which values the run accepts.
//
// Every record has a label in columns 1 to 59, skipped unread, and its value in a field that
// starts in column 60: 12 columns for an integer or the file name, 11 for a real, whose digits
// carry five implied decimals when they have no decimal point.

constexpr int kLabelColumns = 59;
constexpr int kRecordCount = 13;
constexpr int kFirstValueColumn = kLabelColumns + 1;

enum class FieldKind { Integer, Real, Text };

// Bounds of a valid value: none, or a bound that the value may reach or must stay off.
enum class Bound { None, Inclusive, Exclusive };

struct ParameterRecord {
  int number;             // 1 to 13, the line of the file
  const char* name;       // "semiMajorAxisAu"
  const char* label;      // "Semi-major axis of the orbit, AU": columns 1 to 59, dots after it
  const char* meaning;    // "semi-major axis of the orbit"
  const char* unit;       // "AU"; "" for a number without a unit
  const char* refusedAs;  // how a refusal names it: "semiMajorAxisAu (semi-major axis, AU)"
  FieldKind kind;
  int width;            // columns of the field
  int impliedDecimals;  // of a real field: digits after an absent decimal point
  Bound lowBound;       // valid values, for the numbers: low <= or < value
  double low;
  Bound highBound;  //   value <= or < high
  double high;
  const char* range;  // the valid values in words: "above 0"; "" when every value is
  // Where the value goes: exactly one of these is set, after the kind.
  int32_t Parameters::*integer;
  double Parameters::*real;
  Name12 Parameters::*text;
};

// Records 1 to 13 in order: kParameterRecords[k - 1] is record k.
extern const ParameterRecord kParameterRecords[kRecordCount];

// The record of the parameter named `name` ("orbiterCount"), or nullptr.
const ParameterRecord* findParameter(std::string_view name);

// The last column of the record's field: 71 for an integer or text field, 70 for a real one.
int lastValueColumn(const ParameterRecord& record);

// Whether `value` lies in the record's valid range (every value does where the record has
// none; a real that is not finite never does). REQUIRES: a numeric record.
bool acceptsValue(const ParameterRecord& record, double value);

// The records whose values lie outside the ranges in which the run's formulas hold, in record
// order; a real that is not finite is outside whatever its range.
std::vector<const ParameterRecord*> refusedParameters(const Parameters& values);

// The messages refusing parameters outside the ranges in which the run's formulas hold, one
// per offending parameter in record order ("parameter file record 5, eccentricity, is 1: it
// must be above -1 and below 1"); empty when every parameter is valid. A real that is not
// finite is refused whatever its range. Valid values that together leave the orbit without a
// pull (one orbiting body, a central body without mass) are refused too.
std::vector<std::string> checkParameters(const Parameters& values);

// Shortest text that reads back as the same double ("0.25", "-1e+300"); "NaN", "infinity" or
// "-infinity" for values that are not finite.
std::string showReal(double value);
