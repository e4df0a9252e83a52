#pragma once

#include "state/run_state.h"
#include "textio/status.h"

// Writes the report file: the coordinate table of slots 1 to N+2, then the
// summary records. Returns the failure to open or write it, if any.
[[nodiscard]] Status writeReport(const RunState& run);
