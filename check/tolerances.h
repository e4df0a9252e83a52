#pragma once

// How far an initial-data file may stray from exact arithmetic, from which every tolerance of
// the checker follows. Three things separate a value of the file from the exact one:
//
//   u   = 5e-16: a value of the file carries 16 significant digits, so it lies within half a
//         unit of the 16th digit of the double the run computed: |x' - x| <= u |x|.
//   eps = 2^-53: every operation of the run (and of the checker) rounds its result to double
//         precision: |fl(a op b) - (a op b)| <= eps |a op b|. A sum of n terms taken in order
//         may lose eps times the sum of the magnitudes of its terms at each of its n steps.
//   tiny  = 2^-1074: below 2^-1022 doubles are spaced by this much, so there a rounding may
//         lose up to half of it whatever the size of the result: a product of a tiny mass
//         and a small position, or a cube of a tiny radius, keeps fewer digits.
//   the conditioning of what is recovered: a quantity found by cancelling larger ones (a
//         semi-major axis from 2/r - v^2/mu near e = 1) magnifies the relative error of its
//         inputs by the ratio of those magnitudes to its own.
//
// A tolerance is therefore always scaled by the magnitudes that entered a sum, never by the
// sum itself, which may cancel to almost nothing. The derivations:
//
// Sum of the masses. The run forms m1 = (M f) / M and m = ((M - M f) / N) / M. The rounding
// of M f enters the difference unscaled (eps f, in units of M), then three roundings follow:
// m1 + N m = 1 within 4 eps. The 16 digits add u (all terms are positive), the checker's own
// compensated sum 2 eps: |sum m' - 1| <= u + 6 eps.
//
// Barycentre, per axis. The run sums B = sum m_i r_i over the inclined positions r_i (the
// central body at the origin, so r_i = x_i - x_1 in the file's barycentric frame, where
// x_1 = -B), then writes x_i = r_i - B. With R = sum |m_i r_i|, X = sum |m_i x_i| and n the
// number of bodies with mass, the checker's sum of m' x' is
//   B (1 - sum m') + (the run's rounding of B, (n + 1) eps R) + (16-digit masses, u R)
//     + (16-digit positions and the shift, (u + eps) X) + (the checker's products, eps X),
// so |sum m' x'| <= |1 - sum m'| |x_1| + ((n + 1) eps + u) R + (u + 2 eps) X. R, not X, sets
// the scale: when the bodies crowd about the barycentre X nearly vanishes, but the run
// rounded B at the size of R. The total momentum is the same sum over velocities.
//
// Header momentum and angular momentum. The header holds the run's own sum over the bodies of
// m v (one product and one addition per body), or of m (y vz - z vy) and so on (two products
// of three factors and two additions per body), rounded to 16 digits. Against the checker's
// sum of the 16-digit factors: (k u + (n + 8) eps) S + u |H|, k the factors per term (2 or
// 3), n the additions the run made, S the sum of the magnitudes of the terms, H the header's
// value.
//
// Units. The run takes L = (G M / f^2)^kOneThird, a real power with the double nearest 1/3,
// which is 1/3 - 2^-54/3: so G M T^2 / L^3 = (G M T^2)^(2^-54) = 1 + 2^-54 ln(G M T^2) rather
// than 1. Around that the 16 digits of M, L and the velocity scale (twice) and about sixteen
// roundings of the run and the checker: 4 u + 16 eps.
//
// Radii. The run takes r = x^kOneThird with x = 3 m / (4 pi rho'), so r^3 = x x^(-2^-54):
// two bodies' densities 3 m / (4 pi r^3) differ by the factor (x_i / x_j)^(2^-54), that is
// by 3 * 2^-54 |ln(r_i / r_j)|. Around that each body's density carries the 16 digits of its
// mass (u) and of its radius cubed (3 u) and about ten roundings: per pair 8 u + 25 eps. A
// radius of a tiny mass and a high density in the file's units has an x = 3 m / (4 pi rho')
// below 2^-1022, where the run's rounding loses tiny/2 whatever x is: tiny / (2 x) more per
// body, with x about r^3.
//
// Orbits. See orbitTolerance below.

// Largest relative difference between a value and its 16-digit text.
constexpr double kDigitError = 5e-16;
// Relative rounding of one double operation.
constexpr double kRoundoff = 0x1p-53;
// Spacing of the doubles below 2^-1022: the least any rounding may lose there.
constexpr double kTinyStep = 0x1p-1074;
// 1 - 3 kOneThird: the cube root taken as a real power with the double nearest 1/3 leaves
// x^(3 kOneThird) = x / x^(2^-54).
constexpr double kCubeRootExponentGap = 0x1p-54;

// Tolerance of a sum of n terms that are products of `factors` values of the file, whose
// magnitudes add up to `scale`, against the run's own sum of the same terms.
inline double sumTolerance(double scale, int factors, int bodyCount) {
  return scale * (factors * kDigitError + (bodyCount + 8) * kRoundoff) +
         (bodyCount + 8) * kTinyStep;
}

// Tolerance of |sum m' - 1|.
constexpr double kMassSumTolerance = kDigitError + 6.0 * kRoundoff;

// Tolerance of one axis of the barycentre (or of the total momentum) at the origin:
// `massDefect` = |1 - sum m'|, `shift` = |x_1| (the run's barycentre), `beforeShift` = R and
// `afterShift` = X of the derivation above, `massiveBodies` = n.
inline double originTolerance(double massDefect, double shift, double beforeShift,
                              double afterShift, int massiveBodies) {
  return massDefect * shift + ((massiveBodies + 1) * kRoundoff + kDigitError) * beforeShift +
         (kDigitError + 2.0 * kRoundoff) * afterShift + (massiveBodies + 4) * kTinyStep;
}

// Tolerance of the relative difference of two bodies' densities, from their radii.
double densityPairTolerance(double radius, double otherRadius);

// The part of a density's relative error that a radius of a tiny mass at a high density
// adds, when the run's x = 3 m / (4 pi rho') fell below 2^-1022: tiny / (2 x), x about r^3.
double tinyRadiusError(double radius);

// What the orbit tolerance of one body needs to know.
struct OrbitErrorInput {
  double positionError = 0.0;  // relative error of the position about the central body
  double velocityError = 0.0;  // relative error of the velocity about the central body
  double muError = 0.0;        // relative error of the gravitational parameter
  double axisRatio = 0.0;      // a0 / r: reference semi-major axis over the body's distance
  double energyRatio = 0.0;    // v^2 r / mu of the body, 2 - r/a on its orbit
};

struct OrbitTolerance {
  double axis = 0.0;          // of |a0/a - 1|
  double eccentricity = 0.0;  // of |e - e0|
};

// The vis-viva equation 1/a = 2/r - v^2/mu, perturbed by relative errors rho in r, nu in v and
// m in mu, gives d(1/a) a = (2a/r) rho + (2a/r - 1)(2 nu - m), a bound on a0/a - 1: near e = 1 at the pericentre
// 2a/r = 2/(1 - e), so the file's rounding is magnified by about 6/(1 - e) there, by
// conditioning alone. The eccentricity vector e = (v^2/mu - 1/r) r - (r.v/mu) v is a
// difference of terms of size w = v^2 r/mu = 2 - r/a and a unit vector; its absolute error is
// at most w (4 rho + 5 nu + 2 m) + rho. Both bounds hold to first order, body by body.
OrbitTolerance orbitTolerance(const OrbitErrorInput& input);

// Relative error of the state of an orbiting body about the central body that the run's
// construction leaves, before the file's rounding: the orbit state and its scaling and
// inclination, a few roundings, then up to `orbiterCount` turns of a few roundings each.
inline double constructionError(int orbiterCount) {
  return (8.0 * orbiterCount + 24.0) * kRoundoff;
}
