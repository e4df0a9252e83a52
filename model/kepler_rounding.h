#pragma once

// What the Kepler-orbit layout's own formulas may lose near e = -1: the run's note on it and
// kelvara4-check's bound for it, side by side so that one can be held against the other.
//
// The Kepler-orbit layout takes the state at anomaly nu from the conic equation and the radial
// speed,
//   d = (f + 1) cos(nu) - f = rp/r,   r = rp / d,
//   vr = sqrt((f + 1)^2 - (rp/r + f)^2) vp,   vt = vp rp / r,
// with f = -1/(1 + e). For e near -1, |f| is large and d (between 1 and -2f - 1) is a
// difference of terms much larger than itself; the radicand (f + 1)^2 sin^2(nu) likewise.
// For e > 0 the terms grow large against d only at nu = pi, where f + 1 and -f are both about
// 1/2 and the difference is exact: nothing is lost there.

// Relative errors of a body's state about the central body: of its position and of its
// velocity.
struct LayoutStateError {
  double position = 0.0;
  double velocity = 0.0;
};

// The checker's bound. Counting one rounding each for the product, for the cosine off its unit
// pair and for f + 1, with g = (f + 1) cos(nu) and t = |g|, in units of eps:
//   d loses 3 t + |d|, so r carries rho_L = (3 t + |d|) / |d| + 1, relative;
//   rp/r + f loses |d| (rho_L + 2) + t, so the radicand R = (f + 1)^2 - g^2 loses
//     dR = 3 (f + 1)^2 + 2 t (|d| (rho_L + 2) + t) + g^2 + |R| (in units of vp^2);
//   v^2 = vr^2 + vt^2 = (R + d^2) vp^2, so the speed carries
//     nu_L = (dR/2 + 2 R + d^2 (rho_L + 3)) / (R + d^2), relative.
// Returns rho_L eps and nu_L eps. Those are the run's own, far beyond the (8 N + 24) eps of its
// construction: the file may keep every digit of a state its formulas left off the orbit. The
// check does not widen its tolerance for them (an integrator starts from the state as written);
// it uses them to tell that cause from another: a body off its orbit by no more than the
// tolerance with rho_L and nu_L added is off by the layout's own rounding.
// `eccFactor` f = -(1/(e + 1)), `cosAnomaly` cos(nu).
LayoutStateError keplerLayoutError(double eccFactor, double cosAnomaly);

// The run's estimate for its note, in the same units: the terms of d against d,
// (t + |f|) / |d|, for the position; for the speed, the radicand (f + 1)^2 - g^2 (in units of
// vp^2) losing the roundings of both squares and of rp / r against the squared speed,
// radicand + d^2 (the transverse speed is d vp), halved by the root:
//   ((f + 1)^2 + g^2 + t (t + |f|)) / (2 (|(f + 1)^2 - g^2| + d^2)).
// Never more than keplerLayoutError: what the note announces, the checker allows for.
LayoutStateError keplerNoteError(double eccFactor, double cosAnomaly);
