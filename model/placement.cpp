#include "model/placement.h"

#include "model/kepler_layout.h"
#include "model/reference_bodies.h"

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

// The pericentre layout's two rotations: a tilt about x by +tiltAngle (Up, the rotation P) or
// -tiltAngle (Down, M), then a turn about z by doubleTurnAngle. The value is the sign that
// turnAndTilt and the chain's start state give the tilt.
enum class Tilt { Up = 1, Down = -1 };

// One chain of the pericentre layout: from the reference state R with the given speed at
// pericentre, turned and tilted by `start`, then stepped by `step` once per body.
struct Chain {
  int firstBody;  // bodies firstBody, firstBody + 2, ... up to N + 1
  double speed;   // speed of the reference state, m/s (negative: R run backwards)
  Tilt start;     // the rotation that gives the chain's start state
  Tilt step;      // the rotation of each step
};

// The start state of a chain: (rp, 0, 0), (0, speed, 0) turned by doubleTurnAngle and tilted
// by `tilt`, written out term by term.
struct ChainState {
  Vec3 position{};
  Vec3 velocity{};
};

ChainState chainStart(const RunState& run, double speed, Tilt tilt) {
  ChainState start;
  start.position[1] = run.cosDoubleTurn * run.periDistance;
  start.position[2] = run.sinDoubleTurn * run.periDistance;
  start.position[3] = run.zero;
  start.velocity[1] = -(run.sinDoubleTurn * speed * run.cosTilt);
  start.velocity[2] = run.cosDoubleTurn * speed * run.cosTilt;
  start.velocity[3] = static_cast<double>(tilt) * run.sinTilt * speed;
  return start;
}

// One chain, by direct iteration: its bodies get the start state stepped once, twice, ...
// The slot-shifting passes compute exactly these successive rotations, operation for
// operation: each pass moves every slot of the chain down by two and turns it once, and the
// lowest slot, which goes to the next body, has then been turned once more than before. The
// pass after a chain that ends at body N has no step, and copies body N's state into body
// N + 2.
void runChain(RunState& run, const Chain& chain) {
  const int n = run.orbiterCount;
  const int sign = static_cast<int>(chain.step);
  ChainState state = chainStart(run, chain.speed, chain.start);
  int body = chain.firstBody;
  for (; body <= n + 1; body += 2) {
    state.position = turnAndTilt(state.position, run.cosDoubleTurn, run.sinDoubleTurn,
                                 run.cosTilt, run.sinTilt, sign);
    state.velocity = turnAndTilt(state.velocity, run.cosDoubleTurn, run.sinDoubleTurn,
                                 run.cosTilt, run.sinTilt, sign);
    run.bodyState[kPosition][body] = state.position;
    run.bodyState[kVelocity][body] = state.velocity;
  }
  // `body` is the first past N + 1: N + 2 when the chain ended at body N.
  if (body == n + 2) {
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
  if (n >= 3) runChain(run, Chain{4, run.periSpeed, Tilt::Up, Tilt::Down});
  if (n >= 4) {
    run.retroSpeed = -run.periSpeed;
    runChain(run, Chain{5, run.retroSpeed, Tilt::Down, Tilt::Up});
  }

  placeReferenceBodies(run);
  // Body 3 is chain A's start state, P R.
  const ChainState third = chainStart(run, run.periSpeed, Tilt::Up);
  run.bodyState[kPosition][3] = third.position;
  run.bodyState[kVelocity][3] = third.velocity;
}
