#pragma once

#include <string>
#include <vector>

#include "state/parameter_file.h"
#include "state/run_state.h"
#include "textio/status.h"

// What came of reading the parameter file.
struct ParameterReadResult {
  ParameterFileReport report;      // what each record held; complete() when all were read
  std::vector<std::string> notes;  // on a complete read: values probably not meant as read
  std::string readError;           // on a failed read: the line that says where and why
  // When set, the run must stop with it: the parameter file could not be opened, or the
  // read-error record could not be written.
  Status failure;

  bool complete() const { return report.complete(); }
};

// Reads the thirteen parameters from the parameter file. When a read fails, writes
// the read-error record to the console and to the report file (which commitOutputs then puts
// in place).
[[nodiscard]] ParameterReadResult readParameters(RunState& run);

// Replaces turnFactor by the first free-format value of the override file, when that file
// can be opened and the value read. An absent override file is passed over in silence; one
// that is there but cannot be used (unreadable, a directory, no value, a first value that is
// not a number or too large) is passed over too, with a note naming the file, the text and
// the reason. Returns the notes.
[[nodiscard]] std::vector<std::string> applyOverride(RunState& run);
