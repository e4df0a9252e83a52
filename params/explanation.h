#pragma once

#include <string>
#include <string_view>

#include "state/parameter_file.h"
#include "state/parameters.h"

// What the run makes of a parameter file, record by record, as `kelvara4-params --explain`
// shows it.

struct Explanation {
  std::string text;      // for standard output: the table, the findings and a verdict line
  bool stops = false;    // the run stops before the thirteenth record is read
  bool refused = false;  // the run reads every record but refuses the values
  bool noted = false;    // the run gives notes on the values read
};

// The explanation of a read of the parameter file `fileName`: a table with one row per record
// read (its number, parameter, columns, the text in those columns quoted, and the value read
// with its unit), then the run's own lines about it, each as the run words it:
//   note: ...          a value read, but probably not as meant (parameterNotes)
//   run refused: ...   a value the run refuses (checkParameters, and record 12's name)
//   cannot read ...    where and why the read stops (describeReadStop)
// then one line with the verdict. For example:
//    #  parameter            columns  text in the columns  value read
//    1  orbiterCount         60-71    "8"                  8
//    2  totalMass            60-70    "1.98892D+30"        1.98892e+30 kg
// REQUIRES: `report` and `values` as readParameterRecords left them.
Explanation explainParameterRead(std::string_view fileName, const ParameterFileReport& report,
                                 const Parameters& values);
