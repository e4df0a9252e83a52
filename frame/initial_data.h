#pragma once

#include <string_view>

#include "state/run_state.h"
#include "textio/status.h"

// Radii, reserved fields, the largest mass and the fixed header values (everything the
// initial-data file holds beyond the frame), without writing anything. Recomputes every value
// from the frame, so calling it again gives the same result. REQUIRES: buildBarycentricFrame
// has run.
void computeInitialDataValues(RunState& run);

// Writes the initial-data file under `name` (resolved and checked by the caller):
// the header record, one record per body, the trailer record, each one free-format record.
// Returns the failure to open or write it, if any. REQUIRES: computeInitialDataValues has run.
[[nodiscard]] Status writeInitialData(const RunState& run, std::string_view name);
