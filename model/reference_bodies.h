#pragma once

#include "state/run_state.h"

// The two bodies both layouts start from: body 1, the central body, at rest at the origin, and
// body 2 at the pericentre of the orbit, moving along +y: position (rp, 0, 0), velocity
// (0, vp, 0), the reference state R the layouts turn and tilt into the other bodies.
// REQUIRES: computeScales has run.
void placeReferenceBodies(RunState& run);
