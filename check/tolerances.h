#pragma once

#include <cmath>

#include "state/constants.h"

// How far an initial-data file may stray from exact arithmetic. Every tolerance of the checker
// is derived here, once, beside the function or constant the sections call; the sections only
// point back to this file.
//
// What separates a value of the file from the exact one:
//
//   u    = 5e-16: a value of the file carries 16 significant digits, so it lies within half a
//          unit of the 16th digit of the double the run computed: |x' - x| <= u |x|.
//   eps  = 2^-53: every operation of the run (and of the checker) rounds its result to double
//          precision: |fl(a op b) - (a op b)| <= eps |a op b|. A sum of n terms taken in order
//          may lose eps times the sum of the magnitudes of its terms at each of its n steps.
//   tiny = 2^-1074: below 2^-1022 doubles are spaced by this much, so there a rounding may lose
//          up to half of it whatever the size of the result: a product of a tiny mass and a
//          small position, or a cube of a tiny radius, keeps fewer digits.
//   the conditioning of what is recovered: a quantity found by cancelling larger ones (a
//          semi-major axis from 2/r - v^2/mu near e = 1) magnifies the relative error of its
//          inputs by the ratio of those magnitudes to its own.
//
// A tolerance is therefore always scaled by the magnitudes that entered a sum, never by the sum
// itself, which may cancel to almost nothing. All bounds hold to first order in u and eps.

// Largest relative difference between a value and its 16-digit text: u.
constexpr double kDigitError = 5e-16;
// Relative rounding of one double operation: eps, kRoundoff (state/constants.h).
// Spacing of the doubles below 2^-1022: the least any rounding may lose there.
constexpr double kTinyStep = 0x1p-1074;
// 1 - 3 kOneThird: the cube root taken as a real power with the double nearest 1/3 leaves
// x^(3 kOneThird) = x / x^(2^-54).
constexpr double kCubeRootExponentGap = 0x1p-54;

// ---- Masses -------------------------------------------------------------------------------------
//
// Sum of the masses. The run forms m1 = (M f) / M and m = ((M - M f) / N) / M. The rounding of
// M f enters the difference unscaled (eps f, in units of M), then three roundings follow:
// m1 + N m = 1 within 4 eps. The 16 digits add u (all terms are positive), the checker's own
// compensated sum 2 eps: |sum m' - 1| <= u + 6 eps.
constexpr double kMassSumTolerance = kDigitError + 6.0 * kRoundoff;

// Against the parameters: the mass unit is M itself, written with 16 digits: u, relative.
constexpr double kMassUnitTolerance = kDigitError;

// Body 1 against f: (M f) / M is two roundings of f; with the 16 digits and the checker's own
// difference, (u + 4 eps) f.
inline double centralMassTolerance(double fraction) {
  return (kDigitError + 4.0 * kRoundoff) * fraction;
}

// An orbiting body against (1 - f) / N: (M - M f) / N / M, where the rounding of M f enters the
// difference unscaled (eps f M, at most eps M) and so does the checker's own 1 - f (eps): 2 eps
// / N; the two divisions, the 16 digits and the checker's difference, (u + 4 eps) (1 - f) / N.
inline double orbiterMassTolerance(double fraction, int orbiterCount) {
  return ((1.0 - fraction) * (kDigitError + 4.0 * kRoundoff) + 2.0 * kRoundoff) / orbiterCount;
}

// ---- Barycentre and momentum --------------------------------------------------------------------
//
// Per axis. The run sums B = sum m_i r_i over the inclined positions r_i (the central body at
// the origin, so r_i = x_i - x_1 in the file's barycentric frame, where x_1 = -B), then writes
// x_i = r_i - B. With R = sum |m_i r_i|, X = sum |m_i x_i| and n the number of bodies with
// mass, the checker's sum of m' x' is
//   B (1 - sum m') + (the run's rounding of B, (n + 1) eps R) + (16-digit masses, u R)
//     + (16-digit positions and the shift, (u + eps) X) + (the checker's products, eps X),
// so |sum m' x'| <= |1 - sum m'| |x_1| + ((n + 1) eps + u) R + (u + 2 eps) X. R, not X, sets
// the scale: when the bodies crowd about the barycentre X nearly vanishes, but the run rounded
// B at the size of R. The total momentum is the same sum over velocities. Each addition and
// product may also lose tiny/2 below 2^-1022: (n + 4) tiny.
//
// `massDefect` = |1 - sum m'|, `shift` = |x_1| (the run's barycentre), `beforeShift` = R,
// `afterShift` = X, `massiveBodies` = n.
inline double originTolerance(double massDefect, double shift, double beforeShift,
                              double afterShift, int massiveBodies) {
  return massDefect * shift + ((massiveBodies + 1) * kRoundoff + kDigitError) * beforeShift +
         (kDigitError + 2.0 * kRoundoff) * afterShift + (massiveBodies + 4) * kTinyStep;
}

// ---- The header's sums --------------------------------------------------------------------------
//
// The header holds the run's own sum over the bodies of m v (one product and one addition per
// body), or of m (y vz - z vy) and so on (two products of three factors and two additions per
// body). Against the checker's sum of the 16-digit factors: (k u + (n + 8) eps) S, k the
// factors per term (2 or 3), n the additions the run made (N + 1, or 2 (N + 1)), S the sum of
// the magnitudes of the terms; then the header's own 16 digits, u |H|.

// The sum of n terms, each a product of `factors` values of the file, whose magnitudes add up to
// `scale`, against the run's own sum of the same terms.
inline double sumTolerance(double scale, int factors, int additions) {
  return scale * (factors * kDigitError + (additions + 8) * kRoundoff) +
         (additions + 8) * kTinyStep;
}

// A header value `header` against the checker's sum.
inline double headerSumTolerance(double scale, int factors, int additions, double header) {
  return sumTolerance(scale, factors, additions) + kDigitError * std::fabs(header);
}

// ---- Units --------------------------------------------------------------------------------------
//
// The run takes L = (G M / F^2)^kOneThird, F = 1/T the unit frequency, a real power with the
// double nearest 1/3, which is 1/3 - 2^-54/3: so G M T^2 / L^3 = (G M T^2)^(2^-54)
// = 1 + 2^-54 ln(G M T^2) rather than 1 (computeUnitFacts expects that). Around it the 16
// digits of M, L and the velocity scale (twice) and about sixteen roundings of the run and the
// checker.
constexpr double kGravityRatioTolerance = 4.0 * kDigitError + 16.0 * kRoundoff;

// ---- Radii --------------------------------------------------------------------------------------
//
// The run takes r = x^kOneThird with x = 3 m / (4 pi rho'), so r^3 = x x^(-2^-54): two bodies'
// densities 3 m / (4 pi r^3) differ by the factor (x_i / x_j)^(2^-54), that is by
// 3 * 2^-54 |ln(r_i / r_j)|. Around that each body's density carries the 16 digits of its mass
// (u) and of its radius cubed (3 u) and about ten roundings: per pair 8 u + 25 eps.
//
// A radius of a tiny mass at a high density in the file's units has an x below 2^-1022, where
// the run's rounding loses tiny/2 whatever x is: tiny / (2 x) more per body, x about r^3.
//
// Against bodyDensity, in kg/m^3: the same factor x^(-2^-54) for the one body compared, the 16
// digits of m, r^3, M and L^3 (8 u) and about 24 roundings.

// The relative difference of two bodies' densities, from their radii.
double densityPairTolerance(double radius, double otherRadius);

// The relative difference of the density of the body of radius `radius` from bodyDensity.
double parameterDensityTolerance(double radius);

// What a radius of a tiny mass at a high density adds to its density's relative error:
// tiny / (2 x), x about r^3.
double tinyRadiusError(double radius);

// ---- The period ---------------------------------------------------------------------------------
//
// The time unit T against 100 periods 2 pi sqrt(a^3 / mu) of the parameters. The run's period
// -(2 pi rp f / ((-(2f) - 1)^1.5 vp)) passes the pericentre distance rp, whose 2f + 1 cancels
// near e = 1 (4 eps / (1 - e), see the reference orbit below), to the power 3/2 through rp/vp,
// and (-(2f) - 1)^1.5, the same cancellation to the same power: at most 12 eps / (1 - e) and
// some ten roundings more (the two are in fact one rounding and largely cancel).
// 32 eps / (1 - |e|) covers them and the checker's own roundings at every e; T itself carries
// the 16 digits of L and of the velocity scale, 2 u.
inline double periodTolerance(double eccentricity) {
  return 2.0 * kDigitError + 32.0 * kRoundoff / (1.0 - std::fabs(eccentricity));
}

// A real parameter the file carries as it stands (the header parameter): its 16 digits.
constexpr double kCopiedValueTolerance = kDigitError;

// ---- Orbits -------------------------------------------------------------------------------------
//
// Each orbiting body's state about the central body, r = x - x_1 and v = w - w_1, is recovered
// from the file and its orbit compared with the reference: a0 and |e0| of the parameters, or
// the median body's.
//
// The state. Both ends of the difference carry 16 digits and the run's shift one rounding, so a
// body close to the central body and far from the barycentre keeps few digits of it:
//   rho = (u + eps) (|x| + |x_1|) / |x - x_1| + construction + 4 eps,
// the same for the velocity (nu), and the checker's difference and recovery the 4 eps. The
// construction is the run's own rounding before the file's: the orbit state, its scaling and
// inclination, a few roundings, then up to N turns of a few roundings each: (8 N + 24) eps.
// mu = m1 + m S in the file's units, where G is the ratio of the units above, carries the 16
// digits of the masses, the ring sum of the run and of the checker and the real-power cube
// root, which that ratio takes up only to a few roundings: u + 16 eps.
//
// The semi-major axis. The vis-viva equation 1/a = 2/r - v^2/mu, perturbed by relative errors
// rho in r, nu in v and m in mu, gives
//   |a0/a - 1| = a0 |1/a - 1/a0| <= (2 a0/r) rho + |2 a0/r - 1| (2 nu + m),
// since a0 v^2/mu = 2 a0/r - 1 on the orbit. The equation is linear in 1/a, so the bound holds
// for a0/a - 1 however large it is, however loosely the file fixes a; one on a/a0 - 1 would
// break down once a is far from a0 (near e = 1 the file's digits may leave an unbound orbit
// with a < 0). At the pericentre near e = 1, 2 a0/r = 2/(1 - e): the file's rounding is
// magnified by about 6/(1 - e) there, by conditioning alone.
//
// The eccentricity. The eccentricity vector e = (v^2/mu - 1/r) r - (r.v/mu) v is a difference
// of terms of size w = v^2 r/mu = 2 - r/a and a unit vector; its absolute error is at most
//   w (4 rho + 5 nu + 2 m) + rho.
//
// The reference orbit. The run takes the pericentre distance rp = (2f + 1) a / f with
// f = -(1/(e + 1)), whose 2f + 1 = (e - 1)/(1 + e) cancels near e = 1: rp loses
// 4 eps / (1 - e) + 3 eps. The pericentre speed follows from rp with e kept, so every body
// copies an orbit whose a is off by that; a0 in file units passes the 16-digit L and a few
// roundings: 8 eps / (1 - e) + u + 4 eps bounds a0/a - 1 of the reference. Its eccentricity
// -1 - 1/f is off by (1 + e) 2 eps, at most 4 eps. The median body's reference carries that
// body's own tolerance instead.

// Relative error of the state of an orbiting body about the central body that the run's
// construction leaves, before the file's rounding.
inline double constructionError(int orbiterCount) {
  return constructionRoundings(orbiterCount) * kRoundoff;
}

// Relative error of a body's position (or velocity) about the central body: `own` and
// `central` the lengths of the two vectors in the file, `difference` the length of their
// difference, `construction` = constructionError(N). REQUIRES: difference > 0.
inline double stateError(double own, double central, double difference, double construction) {
  return (kDigitError + kRoundoff) * (own + central) / difference + construction + 4.0 * kRoundoff;
}

// Relative error of mu = m1 + m S in the file's units.
constexpr double kMuError = kDigitError + 16.0 * kRoundoff;

// What the orbit tolerance of one body needs to know.
struct OrbitErrorInput {
  double positionError = 0.0;  // rho, relative error of the position about the central body
  double velocityError = 0.0;  // nu, relative error of the velocity about the central body
  double muError = 0.0;        // m, relative error of the gravitational parameter
  double axisRatio = 0.0;      // a0 / r: reference semi-major axis over the body's distance
  double energyRatio = 0.0;    // w = v^2 r / mu of the body, 2 - r/a on its orbit
};

struct OrbitTolerance {
  double axis = 0.0;          // of |a0/a - 1|
  double eccentricity = 0.0;  // of |e - e0|
};

// The bounds on a0/a - 1 and e - e0 above, body by body.
OrbitTolerance orbitTolerance(const OrbitErrorInput& input);

// The reference orbit of the parameters: of a0/a - 1 and of e - |e0|.
inline OrbitTolerance referenceOrbitTolerance(double eccentricity) {
  return {8.0 * kRoundoff / (1.0 - eccentricity) + kDigitError + 4.0 * kRoundoff, 4.0 * kRoundoff};
}

// ---- The Kepler-orbit layout near e = -1 --------------------------------------------------------
// keplerLayoutError (model/kepler_rounding.h) bounds what the layout's own formulas lose.
