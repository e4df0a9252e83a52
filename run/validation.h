#pragma once

#include "run/data_file_name.h"
#include "state/run_state.h"
#include "textio/status.h"

// Longest name the initial-data file may have.
constexpr int kMaxFileNameLength = 259;

// The refusals of a run whose report file would land on the parameter or override file
// (a link to it, dangling links followed to the file they would create); empty otherwise.
Refusals checkReportFileName(const RunState& run);

// The refusals of the initial-data file's name: it holds a character of code 0, is
// longer than kMaxFileNameLength, or would land on the parameter, override or report file
// (however spelled: blanks, "./", "..", absolute paths, symbolic and hard links). Each message
// says where the name came from. Empty when it is acceptable.
Refusals checkDataFileName(const RunState& run, const DataFileName& data);

// The refusal of a run in which a value that the initial-data file or the report would
// hold is not finite, or a body with mass has the radius 0, naming the first such quantity in
// the order the run computes them; empty when all are sound. REQUIRES: every value computed.
Refusals checkResultsFinite(const RunState& run);
