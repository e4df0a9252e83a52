#pragma once

#include "state/constants.h"
#include "state/run_state.h"

// The ring factor of a regular ring of n equal bodies: the sum for k = 2..n of
// 0.25 / sin((k - 1) pi / n), summed in that order; 0 for n below 2. A body of the ring feels
// the others pull it towards the centre with G m^2 (ring factor) / R^2.
double ringSum(int orbiterCount);

// The gravitational parameter of the run's orbit: a body of the ring moves about the central
// mass and the pull of the others, mu = G (ringSum orbiterMass + centralMass), grouped so.
double orbitGravParam(double centralMass, double orbiterMass, double ringSum, double gravConst);

// Stores the constants and derives the angles, ring sum, body count, masses, reference orbit,
// period and unit frequency from the parameters. Checks nothing.
void computeScales(RunState& run);
