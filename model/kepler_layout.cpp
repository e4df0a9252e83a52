#include "model/kepler_layout.h"

#include <cmath>
#include <cstddef>

#include "model/reference_bodies.h"
#include "textio/trigonometry.h"

void setOrbitState(RunState& run, int slot) {
  const double f = run.eccFactor;
  const double rp = run.periDistance;
  const double vp = run.periSpeed;
  run.anomaly = static_cast<double>(slot - 1) * run.angleStep;
  run.cosAnomaly = cosine(run.anomaly);
  run.sinAnomaly = sine(run.anomaly);
  run.orbitRadius = rp / ((f + 1.0) * run.cosAnomaly - f);
  const double radicand =
      (f + 1.0) * (f + 1.0) - (rp / run.orbitRadius + f) * (rp / run.orbitRadius + f);
  run.radialSpeed = std::sqrt(radicand < 0.0 ? 0.0 : radicand) * vp;
  if (0.0 > run.sinAnomaly) {
    run.radialSpeed = -run.radialSpeed;
  }
  if (run.eccentricity < 0.0) {
    run.radialSpeed = -run.radialSpeed;
  }
  run.transverseSpeed = vp * rp / run.orbitRadius;

  Vec3& position = run.workState[kPosition][slot];
  position[1] = run.orbitRadius * run.cosAnomaly;
  position[2] = run.orbitRadius * run.sinAnomaly;
  position[3] = run.zero;
  Vec3& velocity = run.workState[kVelocity][slot];
  velocity[1] = run.radialSpeed * run.cosAnomaly - run.transverseSpeed * run.sinAnomaly;
  velocity[2] = run.transverseSpeed * run.cosAnomaly + run.radialSpeed * run.sinAnomaly;
  velocity[3] = run.zero;
}

namespace {

// Two lanes of doubles handled side by side: a body's position component of one axis and the
// velocity component of the same axis. Every lane operation is the IEEE operation of the
// scalar code, rounded the same way (products and sums are never fused), so each lane gets
// exactly the scalar result. (On x86-64 the two lanes are one SSE2 register, which every such
// processor has; elsewhere the compiler splits them into scalar operations.)
typedef double Lanes __attribute__((vector_size(16)));

// The four factors of the rotation, each in both lanes.
struct LaneFactors {
  Lanes ct;
  Lanes st;
  Lanes cu;
  Lanes su;
};

LaneFactors factorsOf(const RunState& run) {
  return {Lanes{run.cosTurn, run.cosTurn}, Lanes{run.sinTurn, run.sinTurn},
          Lanes{run.cosTilt, run.cosTilt}, Lanes{run.sinTilt, run.sinTilt}};
}

// One turnAndTiltKepler step of both lanes:
//   x' = (x ct - (y cu) st) + (z su) st
//   y' = ((y cu) ct + x st) - (z su) ct
//   z' = y su + z cu
// y cu and z su occur twice; forming each product once gives the same bits. The products are
// written so that each value's second use is its last, which lets the compiler keep the
// register copies of SSE2's two-operand instructions to one per value used twice.
[[gnu::always_inline]] inline void turnOnce(Lanes& x, Lanes& y, Lanes& z, const LaneFactors& q) {
  const Lanes ycu = y * q.cu;
  const Lanes zsu = z * q.su;
  const Lanes xct = x * q.ct;
  const Lanes xst = x * q.st;
  const Lanes ysu = y * q.su;
  const Lanes zcu = z * q.cu;
  const Lanes ycuSt = ycu * q.st;
  const Lanes ycuCt = ycu * q.ct;
  const Lanes zsuSt = zsu * q.st;
  const Lanes zsuCt = zsu * q.ct;
  x = (xct - ycuSt) + zsuSt;
  y = (ycuCt + xst) - zsuCt;
  z = ysu + zcu;
}

// Bodies p + 2, p + 3 and p + 4, from work slots p + 1, p + 2 and p + 3, turned side by side:
// body p + 2 + j takes p + j steps, exactly the steps it takes on its own. Each step waits only
// for the step before it of the same body, so the three chains of dependent operations overlap
// in time and the processor is not left idle while each waits. REQUIRES: p + 2 <= N.
void turnThreeBodies(RunState& run, int p) {
  constexpr int kBodies = 3;
  const LaneFactors q = factorsOf(run);
  Lanes x[kBodies];
  Lanes y[kBodies];
  Lanes z[kBodies];
  for (int j = 0; j < kBodies; ++j) {
    const Vec3& position = run.workState[kPosition][p + 1 + j];
    const Vec3& velocity = run.workState[kVelocity][p + 1 + j];
    x[j] = Lanes{position[1], velocity[1]};
    y[j] = Lanes{position[2], velocity[2]};
    z[j] = Lanes{position[3], velocity[3]};
  }
  for (int k = 0; k < p; ++k) {
    // Unrolled, so that the three bodies stay in registers from step to step.
#pragma GCC unroll 3
    for (int j = 0; j < kBodies; ++j) turnOnce(x[j], y[j], z[j], q);
  }
  // Body p + 2 + j is done after j more steps; the bodies after it take them.
  for (int j = 0; j < kBodies; ++j) {
    if (j > 0) {
      for (int later = j; later < kBodies; ++later) turnOnce(x[later], y[later], z[later], q);
    }
    run.bodyState[kPosition][p + 2 + j] = Vec3{x[j][0], y[j][0], z[j][0]};
    run.bodyState[kVelocity][p + 2 + j] = Vec3{x[j][1], y[j][1], z[j][1]};
  }
}

}  // namespace

Vec3 turnAndTiltKepler(const Vec3& v, double ct, double st, double cu, double su) {
  const double x = v[1];
  const double y = v[2];
  const double z = v[3];
  Vec3 turned{};
  turned[1] = x * ct - y * cu * st + z * su * st;
  turned[2] = y * cu * ct + x * st - z * su * ct;
  turned[3] = y * su + z * cu;
  return turned;
}

namespace {

// Body p + 2, from work slot p + 1, turned p times one step after the other: the plain form of
// the steps, which the lanes reproduce bit for bit.
void turnOneBody(RunState& run, int p) {
  Vec3 position = run.workState[kPosition][p + 1];
  Vec3 velocity = run.workState[kVelocity][p + 1];
  for (int k = 0; k < p; ++k) {
    position = turnAndTiltKepler(position, run.cosTurn, run.sinTurn, run.cosTilt, run.sinTilt);
    velocity = turnAndTiltKepler(velocity, run.cosTurn, run.sinTurn, run.cosTilt, run.sinTilt);
  }
  run.bodyState[kPosition][p + 2] = position;
  run.bodyState[kVelocity][p + 2] = velocity;
}

}  // namespace

// Body p + 2 is Q^p K(p angleStep): the orbit state p steps of anomaly from the pericentre,
// turned p times by Q = Rz(turnAngle) Rx(tiltAngle), each time in the product order of
// turnAndTiltKepler. The slot-shifting passes (slot k - 1 becomes Q of slot k, once per
// pass) compute exactly these successive rotations of each slot's own state, as many steps
// as here; there is nothing to share between bodies, as each starts from its own state.
void placeKeplerLayout(RunState& run, TurnSteps steps) {
  const int n = run.orbiterCount;
  for (int slot = 1; slot <= n + 1; ++slot) {
    setOrbitState(run, slot);
  }
  // Bodies 3 to N + 2 (p = 1 .. N, body p + 2 taking p steps): in lanes three at a time while
  // three are left, the rest one at a time.
  int p = 1;
  if (steps == TurnSteps::InLanes) {
    for (; p + 2 <= n; p += 3) turnThreeBodies(run, p);
  }
  for (; p <= n; ++p) turnOneBody(run, p);

  placeReferenceBodies(run);
}
