#pragma once

#include "state/constants.h"
#include "state/run_state.h"

// Stores the constants and derives the angles, ring sum, body count, masses, reference orbit,
// period and unit frequency from the parameters. Checks nothing.
void computeScales(RunState& run);
