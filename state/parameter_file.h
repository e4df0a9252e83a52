#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "state/parameter_table.h"
#include "state/parameters.h"
#include "textio/file_channel.h"
#include "textio/fixed_field.h"

// Reading the parameter file as the run does, with what each record held, for the run's
// messages and notes, the checker and the parameter-file tool.

// Why reading the parameter file stopped before its thirteenth record.
enum class ReadStop {
  None,        // all thirteen records were read
  FileEnds,    // the file ends before the record
  Field,       // the record's field does not convert (see its FieldReport)
  CannotRead,  // the file cannot be read, or the line is too long (see `error`)
};

struct ParameterFileReport {
  ReadStop stop = ReadStop::None;
  int failedRecord = 0;  // the record the read stopped at, 1 to 13; 0 when complete
  Status error;          // for CannotRead: the channel's failure
  // fields[k - 1]: what the field of record k held, for the records read and the one that
  // failed.
  std::array<FieldReport, kRecordCount> fields;

  bool complete() const { return stop == ReadStop::None; }
};

// Reads records 1 to 13 from the channel's next record on into `values`, each by its field
// (columns 60 to 71 or 60 to 70). Stops at the first record that cannot be read: its
// parameter and those after it keep their values.
ParameterFileReport readParameterRecords(FileChannel& channel, Parameters& values);

// Why the read stopped, as one line, e.g.
//   cannot read the parameter file Kelvara4.dat: record 5, eccentricity, columns 60-70 hold
//   "abc": not a number
//   cannot read the parameter file Kelvara4.dat: the file ends before record 11,
//   headerParameter (13 records are needed)
// REQUIRES: !report.complete().
// The file name is shown as showName shows it.
std::string describeReadStop(const ParameterFileReport& report, std::string_view fileName);

// The same without the file: "record 5, eccentricity, columns 60-70 hold \"abc\": not a number".
std::string describeReadStopCause(const ParameterFileReport& report);

// The notes on values that are read, but probably not as meant, one per finding in record
// order (records read before a failed one only):
// - a real field whose digits have no decimal point, and so carry five implied decimals, where
//   that gives another value than the digits as written; with the spelling for the value the
//   digits say, or, where that value would be refused, the spelling of the value read:
//     parameter file record 4, semiMajorAxisAu, "5" has no decimal point and is read with five
//     implied decimals as 5e-05 AU; write 5.0 for 5 AU, or 0.00005 to keep 5e-05 AU
// - a value that goes on past its field's last column, or whose sign or digits begin in the
//   label's last column, of which only the field's columns are read:
//     parameter file record 2, totalMass: the value goes on past column 70 ("1.98892D+3" then
//     "0"); only columns 60-70 are read, giving 1988.92 kg
std::vector<std::string> parameterNotes(const ParameterFileReport& report,
                                        const Parameters& values);
