#pragma once

#include <span>
#include <string>
#include <string_view>

#include "textio/file_channel.h"
#include "textio/status.h"

// Fixed-layout records: every value stands in a field of a fixed number of columns. A layout is
// the list of its items in order: nX skips n columns, Iw is an integer field of w columns, Dw.d
// a real field of w columns with d digits after the point (on input: d implied decimals when
// the field has no point), Aw a text field of w columns.
struct LayoutItem {
  enum class Kind { Skip, Integer, Real, Text };
  Kind kind = Kind::Skip;
  int width = 0;     // w of Iw, Dw.d, Aw; n of nX
  int decimals = 0;  // d of Dw.d
};
using LayoutString = std::span<const LayoutItem>;

// Where one data item of a fixed-layout read goes: exactly one of the pointers is set.
struct FieldTarget {
  int* integer = nullptr;
  double* real = nullptr;
  char* text = nullptr;  // a text target of textLength characters, no terminator
  int textLength = 0;
};

// One value of a fixed-layout write.
struct FieldValue {
  bool isInteger = false;
  int integer = 0;
  double real = 0.0;
};

// Why a numeric field gave no value.
enum class FieldProblem {
  None,
  NotANumber,         // the text is no number of the field's kind
  RealInInteger,      // an integer field holding a real ("12.0", "1E3")
  IntegerOutOfRange,  // an integer outside -2147483648 to 2147483647
  RealTooLarge,       // a real beyond the largest double
  EndOfFileMark,      // a character of code 26
};

// What a read found in one data field, for messages about it.
struct FieldReport {
  int firstColumn = 0;    // the first column of the field, from 1
  int lastColumn = 0;     // the last column read: a comma or the record's end may come first
  std::string text;       // the characters of those columns as they stand (the comma left out)
  std::string collected;  // of a numeric field: the text converted (blanks dropped, a leading
                          // "0" supplied)
  FieldProblem problem = FieldProblem::None;
  // The record around the field, for notes on values that do not stand in their columns: the
  // character of the column before the field (blank when there is none), and what follows the
  // field's last column up to the next blank (empty when the field ended early, at a comma or
  // the record's end).
  char before = ' ';
  std::string after;
};

// Converts the characters of one record by `layout` into the targets, one per data item in
// order (skip items take none; data items past the last target are not read). A numeric item
// needs a target of its kind (integer or real pointer), a text item a text pointer; a
// mismatch is Refused. Returns success, Refused (a field that does not convert: that target
// keeps its value, targets of earlier items stay stored, later items are not read) or the end
// of the file (a character of code 26 in a numeric field). Missing columns at the end of the
// record read as blanks. When `reports` is given, reports[k] tells what the field of the k-th
// target held, up to the field that failed.
[[nodiscard]] Status convertFixedRecord(std::string_view record, const LayoutString& layout,
                                        std::span<const FieldTarget> targets,
                                        std::span<FieldReport> reports = {});

// Reads the next record of the channel and converts it. The end of the file when no record is
// left; a failure of the channel as readRecord returns it.
[[nodiscard]] Status readFixedRecord(FileChannel& channel, const LayoutString& layout,
                                     std::span<const FieldTarget> targets,
                                     std::span<FieldReport> reports = {});

// The characters of one record holding `values` by `layout` (no terminator, no padding).
// nX gives n blanks. Values past the last data item are ignored; the record ends at the first
// data item without a value. A field whose item cannot show its value (an integer value in a
// D field, a real in an I field, any value in an A field) is filled with asterisks.
std::string formatFixedRecord(const LayoutString& layout, std::span<const FieldValue> values);

// Writes one record of `values` by `layout` to the channel; a failure is kept on the channel.
void writeFixedRecord(FileChannel& channel, const LayoutString& layout,
                      std::span<const FieldValue> values);

// The text of a real field Dw.d, right-aligned in w columns, e.g. 1.0 in D13.6 gives
// "  .100000D+01": the 17-digit form rounded half up to d significant digits (at most 16,
// later positions "0"), no digit before the point, exponent "D" sign two digits, or sign and
// three digits from 100 upward. Negative zero is written as zero; a text longer than w, and
// NaN or an infinity, give w asterisks. (d = 0 writes no digits; the exponent is then that of
// the value rounded to one digit.)
std::string formatRealField(double value, int width, int decimals);

// The text of an integer field Iw, e.g. -12 in I4 gives " -12"; w asterisks when too long.
std::string formatIntegerField(int value, int width);
