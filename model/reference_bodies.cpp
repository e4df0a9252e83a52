/*
 * Sets only rows 1 and 2 of bodyState, from zero, periDistance and periSpeed. Every other row
 * keeps its value, so layouts can write theirs before this call.
 */
#include "model/reference_bodies.h"

void placeReferenceBodies(RunState& run) {
  for (int axis = 1; axis <= 3; ++axis) {
    run.bodyState[kPosition][1][axis] = run.zero;
    run.bodyState[kVelocity][1][axis] = run.zero;
  }
  run.bodyState[kPosition][2][1] = run.periDistance;
  run.bodyState[kPosition][2][2] = run.zero;
  run.bodyState[kPosition][2][3] = run.zero;
  run.bodyState[kVelocity][2][1] = run.zero;
  run.bodyState[kVelocity][2][2] = run.periSpeed;
  run.bodyState[kVelocity][2][3] = run.zero;
}
