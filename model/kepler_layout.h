#pragma once

#include "state/run_state.h"

// How the layout takes its N(N+1)/2 rotation steps. Both ways give the same bits. In lanes,
// three bodies are turned side by side with a body's position and velocity in the two lanes
// of one vector (its gain is measured in docs/performance.md). One by one is the plain form
// that tests hold the lanes against.
enum class TurnSteps { InLanes, OneByOne };

// The Kepler-orbit layout: bodies spaced evenly in true anomaly on one orbit, body p+2
// carried through p rotations. Writes bodyState rows 1 to N + 2, and leaves the orbit state of
// every slot 1 to N + 1 in the work table.
// REQUIRES: computeScales has run; 1 <= orbiterCount <= 1000.
void placeKeplerLayout(RunState& run, TurnSteps steps = TurnSteps::InLanes);

// The rotation Rz(t) Rx(u) of one vector, products and sums taken from the left in the order
// of the Kepler-orbit layout:
//   x' = (x ct - y cu st) + z su st
//   y' = (y cu ct + x st) - z su ct
//   z' = y su + z cu
Vec3 turnAndTiltKepler(const Vec3& v, double ct, double st, double cu, double su);

// Orbit state of work slot `slot` at true anomaly (slot - 1) angleStep, with f = eccFactor:
//   conic equation:  r = rp / ((f + 1) cos(anomaly) - f)
//   radial speed:    sqrt((f + 1)^2 - (rp / r + f)^2) vp, of the sign of e sin(anomaly)
//   transverse:      vp rp / r, the angular momentum of the pericentre state
// The radicand equals (f + 1)^2 sin^2(anomaly); near anomalies 0 and pi it can round to just
// below zero, and is then taken as 0. For e < 0 the pericentre formulas describe the far end
// of the orbit, so the radial speed takes the sign of e sin(anomaly) by one more negation.
// Writes the orbit state of `slot`, at true anomaly (slot - 1) angleStep, into work slot
// `slot` (and the scratch fields anomaly to transverseSpeed). REQUIRES: computeScales has run.
void setOrbitState(RunState& run, int slot);
