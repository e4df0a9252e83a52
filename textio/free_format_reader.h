#pragma once

#include <span>
#include <string>
#include <string_view>

#include "textio/file_channel.h"
#include "textio/status.h"

// Free-format (list-directed) reading of values: the override file's value, and the checker's
// reading of an initial-data file.

// Where one free-format value goes: exactly one of `integer` and `real` is set.
struct FreeTarget {
  int* integer = nullptr;
  double* real = nullptr;
  // When set, tells whether the target got a value: a null value leaves the target as it was,
  // and no value of its type can mark that, since a file may hold any of them.
  bool* given = nullptr;
};

// Reads values for the targets from the channel's next record onward (list-directed input:
// blanks, tabs and line ends pass, commas separate and give null values, a slash ends the read,
// r*v repeats). The rest of the record in which the read ended is passed over: the next read
// starts at the following record. Returns success (null values and an early slash included),
// the end of the file when it ends before a value, Refused (a value that does not convert, a
// quoted or parenthesised value, a repeat count of 0), or the channel's failure (a record that
// cannot be read or is longer than kMaxRecordLength). A target whose value failed, or that got a
// null value, keeps its former value; targets filled before a failure stay filled. Every `given`
// flag is first set to false, then to true for each target that gets a value. When `failedValue` is
// given, the item whose value does not convert is copied there as it stands ("abc", "1e999", "0*5",
// "2**3").
[[nodiscard]] Status readFreeFormat(FileChannel& channel, std::span<const FreeTarget> targets,
                                    std::string* failedValue = nullptr);

// Why an item that readFreeFormat could not convert into a real did not: "is too large for a
// double" ("1.0E999", "2*1e999"), "repeats a value 0 times" ("0*5"), or "is not a number".
std::string describeUnconvertedReal(std::string_view item);
