#include "model/placement.h"

#include "model/kepler_layout.h"

Vec3 turnAndTilt(const Vec3& v, double ct, double st, double cu, double su, int s) {
  const double x = v[1];
  const double y = v[2];
  const double z = v[3];
  const double sign = static_cast<double>(s);
  Vec3 turned{};
  turned[1] = x * ct - y * st * cu + z * sign * st * su;
  turned[2] = y * ct * cu + x * st - z * sign * ct * su;
  turned[3] = y * sign * su + z * cu;
  return turned;
}

void placeBodies(RunState& run) {
  if (run.layoutMode == kKeplerOrbitLayout) {
    placeKeplerLayout(run);
  } else {
    placePericentreLayout(run);
  }
}

namespace {

// Start state of a chain: the reference state (rp, 0, 0), (0, speed, 0) turned by
// doubleTurnAngle and tilted by sign * tiltAngle, written out term by term.
struct ChainState {
  Vec3 position{};
  Vec3 velocity{};
};

ChainState chainStart(const RunState& run, double speed, int sign) {
  ChainState start;
  start.position[1] = run.cosDoubleTurn * run.periDistance;
  start.position[2] = run.sinDoubleTurn * run.periDistance;
  start.position[3] = run.zero;
  start.velocity[1] = -(run.sinDoubleTurn * speed * run.cosTilt);
  start.velocity[2] = run.cosDoubleTurn * speed * run.cosTilt;
  start.velocity[3] = static_cast<double>(sign) * run.sinTilt * speed;
  return start;
}

// One chain of the pericentre layout, by direct iteration: bodies firstBody, firstBody + 2, ...
// up to N + 1 get the start state turned once, twice, ..., each turn with the tilt sign `sign`.
// The slot-shifting passes compute exactly these successive rotations, operation for operation:
// each pass moves every slot of the chain down by two and turns it once, and the lowest slot,
// which goes to the next body, has then been turned once more than before. When the chain's
// last pass has no step, body N + 2 repeats body N.
void runChain(RunState& run, ChainState state, int firstBody, int sign) {
  const int n = run.orbiterCount;
  for (int body = firstBody; body <= n + 1; body += 2) {
    state.position = turnAndTilt(state.position, run.cosDoubleTurn, run.sinDoubleTurn,
                                 run.cosTilt, run.sinTilt, sign);
    state.velocity = turnAndTilt(state.velocity, run.cosDoubleTurn, run.sinDoubleTurn,
                                 run.cosTilt, run.sinTilt, sign);
    run.bodyState[kPosition][body] = state.position;
    run.bodyState[kVelocity][body] = state.velocity;
  }
  // The outer passes run i = firstBody - 1, firstBody + 1, ... up to N + 1; the one at
  // i = N + 1, when there is one, has no step and copies the lowest slot, still body N's
  // state, into body N + 2.
  if ((n + 1 - (firstBody - 1)) % 2 == 0) {
    run.bodyState[kPosition][n + 2] = run.bodyState[kPosition][n];
    run.bodyState[kVelocity][n + 2] = run.bodyState[kVelocity][n];
  }
}

}  // namespace

// Two chains of rotations of the reference state R = (rp, 0, 0), (0, vp, 0):
//   chain A: A(0) = P R, A(p) = M A(p-1), into bodies 4, 6, 8, ...
//   chain B: B(0) = M R', B(p) = P B(p-1), into bodies 5, 7, 9, ... (R' runs backwards)
// with P = Rz(doubleTurnAngle) Rx(+tiltAngle) and M = Rz(doubleTurnAngle) Rx(-tiltAngle).
// Bodies 1 to 3 are fixed; for N >= 4 body N + 2 repeats body N.
void placePericentreLayout(RunState& run) {
  const int n = run.orbiterCount;
  if (n >= 3) {
    // Chain A starts from the odd slots, whose start state is tilted by +tiltAngle; each of
    // its steps takes the sign of its odd source slot, -1.
    runChain(run, chainStart(run, run.periSpeed, 1), 4, -1);
  }
  if (n >= 4) {
    run.retroSpeed = -run.periSpeed;
    // Chain B starts from the even slots (tilted by -tiltAngle), run backwards, with sign +1
    // for every step.
    runChain(run, chainStart(run, run.retroSpeed, -1), 5, 1);
  }

  const double rp = run.periDistance;
  const double vp = run.periSpeed;
  for (int axis = 1; axis <= 3; ++axis) {
    run.bodyState[kPosition][1][axis] = run.zero;
    run.bodyState[kVelocity][1][axis] = run.zero;
  }
  run.bodyState[kPosition][2][1] = rp;
  run.bodyState[kPosition][2][2] = run.zero;
  run.bodyState[kPosition][2][3] = run.zero;
  run.bodyState[kVelocity][2][1] = run.zero;
  run.bodyState[kVelocity][2][2] = vp;
  run.bodyState[kVelocity][2][3] = run.zero;
  run.bodyState[kPosition][3][1] = run.cosDoubleTurn * rp;
  run.bodyState[kPosition][3][2] = run.sinDoubleTurn * rp;
  run.bodyState[kPosition][3][3] = run.zero;
  run.bodyState[kVelocity][3][1] = -(run.sinDoubleTurn * vp * run.cosTilt);
  run.bodyState[kVelocity][3][2] = run.cosDoubleTurn * vp * run.cosTilt;
  run.bodyState[kVelocity][3][3] = run.sinTilt * vp;
}
