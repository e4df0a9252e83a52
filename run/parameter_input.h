#pragma once

#include "run/run_state.h"
#include "textio/io_status.h"

// What came of reading the parameter file.
struct ParameterReadResult {
  bool complete = false;  // all thirteen records were read
  // When set, the run must stop with it: the parameter file could not be opened, or the
  // read-error record could not be written.
  IoError failure;
};

// Reads the thirteen parameters from the parameter file on channel 1. When a read fails, writes
// the read-error record to the console and to the report file (which commitOutputs then puts
// in place) and returns complete = false.
[[nodiscard]] ParameterReadResult readParameters(RunState& run);

// Replaces turnFactor by the first free-format value of the override file, when that file
// can be opened and the value read; every failure is silent.
void applyOverride(RunState& run);
