#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/parameter_table.h"
#include "state/parameters.h"
#include "textio/status.h"

// The text of a parameter file: thirteen records, each the record's label padded with dots to
// column 59 and its value from column 60, ended by a line feed, as the shipped examples are
// written.

// One record without its line feed, e.g. for record 1 and "8":
//   "Number of orbiting bodies N................................8"
// REQUIRES: a label shorter than kLabelColumns.
std::string formatParameterRecord(const ParameterRecord& record, std::string_view valueText);

// The text of the record's value in its field: an integer in decimal ("-12"); a real in the
// shortest text with a decimal point that reads back as the same double and fits the field's
// 11 columns ("5.0", "1.98892E30"), empty when none fits; the name of record 12 without the
// blanks that pad it ("ring8.dat").
std::string formatValueText(const ParameterRecord& record, const Parameters& values);

struct ParameterFileText {
  std::string text;                   // the thirteen records, each ended by "\n"
  Refusals problems;                  // one per value that no text can give back exactly
};

// The whole file for `values`. A real that no text of its field gives back exactly is a
// problem, naming the parameter and the nearest value that fits, e.g.
//   semiMajorAxisAu 1.2345678901234567 has no text of at most 11 characters that reads back
//   as the same double; the nearest that has is 1.234567890 (semiMajorAxisAu=1.23456789)
// The text is complete only when there is no problem.
ParameterFileText formatParameterFile(const Parameters& values);

// Reads `text` as the run reads a parameter file, by its fields and with its notes, and
// compares each value with `values` bit for bit. Returns one refusal per difference (a record
// missing or that does not convert, a value read back otherwise, a note the run would give);
// empty when the run reads exactly `values`, without a note.
Refusals readBackProblems(std::string_view text, const Parameters& values);

// The text nearest `value` that fits the real record's field, rounded to fewer significant
// digits (the most that fit), as the field holds it: 0.5235987755982988 -> ".5235987756".
// Empty when not even one digit fits. REQUIRES: a real record.
std::string nearestFieldText(const ParameterRecord& record, double value);
