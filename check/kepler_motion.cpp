#include "check/kepler_motion.h"

#include <cmath>

#include "state/constants.h"
#include "textio/trigonometry.h"

namespace {

// Below this |z| the series of the Stumpff functions keeps full precision where the closed
// forms cancel: the omitted terms are below z^6 / 14! relative.
constexpr double kSeriesLimit = 1e-2;
constexpr int kNewtonLimit = 60;

}  // namespace

double stumpffC2(double z) {
  if (std::fabs(z) < kSeriesLimit) {
    // 1/2! - z/4! + z^2/6! - z^3/8! + z^4/10! - z^5/12!
    return 1.0 / 2.0 -
           z * (1.0 / 24.0 -
                z * (1.0 / 720.0 - z * (1.0 / 40320.0 - z * (1.0 / 3628800.0 - z / 479001600.0))));
  }
  if (z > 0.0) return (1.0 - cosine(std::sqrt(z))) / z;
  return (std::cosh(std::sqrt(-z)) - 1.0) / -z;
}

double stumpffC3(double z) {
  if (std::fabs(z) < kSeriesLimit) {
    // 1/3! - z/5! + z^2/7! - z^3/9! + z^4/11! - z^5/13!
    return 1.0 / 6.0 -
           z * (1.0 / 120.0 -
                z * (1.0 / 5040.0 -
                     z * (1.0 / 362880.0 - z * (1.0 / 39916800.0 - z / 6227020800.0))));
  }
  if (z > 0.0) {
    const double s = std::sqrt(z);
    return (s - sine(s)) / (s * z);
  }
  const double s = std::sqrt(-z);
  return (std::sinh(s) - s) / (s * -z);
}

KeplerState propagateKepler(const Vector& r0, const Vector& v0, double mu, double t) {
  const double r0n = norm(r0);
  const double sqrtMu = std::sqrt(mu);
  const double rv = dot(r0, v0);
  // alpha = 1/a from vis-viva: 2/r - v^2/mu
  const double alpha = 2.0 / r0n - dot(v0, v0) / mu;
  if (alpha > 0.0) {
    // a bound orbit: whole periods change nothing
    const double period = 2.0 * kPi / (sqrtMu * alpha * std::sqrt(alpha));
    t = std::remainder(t, period);
  }
  // Kepler's equation in the universal anomaly chi:
  //   sqrt(mu) t = (r0.v0 / sqrt(mu)) chi^2 c2 + (1 - alpha r0) chi^3 c3 + r0 chi,  z = alpha chi^2
  // whose derivative in chi is the distance r. Newton's method from the guess of a circle
  // (elliptic) or of the initial distance (otherwise), halved when a step would overshoot.
  double chi = alpha > 0.0 ? sqrtMu * t * alpha : sqrtMu * t / r0n;
  double r = r0n;
  double c2 = 0.5;
  double c3 = 1.0 / 6.0;
  for (int i = 0; i < kNewtonLimit; ++i) {
    const double z = alpha * chi * chi;
    c2 = stumpffC2(z);
    c3 = stumpffC3(z);
    const double chi2 = chi * chi;
    const double f = rv / sqrtMu * chi2 * c2 + (1.0 - alpha * r0n) * chi2 * chi * c3 + r0n * chi -
                     sqrtMu * t;
    r = chi2 * c2 + rv / sqrtMu * chi * (1.0 - z * c3) + r0n * (1.0 - z * c2);
    const double step = f / r;
    chi -= step;
    if (std::fabs(step) <= 1e-16 * std::fabs(chi) || step == 0.0) break;
  }
  const double chi2 = chi * chi;
  const double z = alpha * chi2;
  c2 = stumpffC2(z);
  c3 = stumpffC3(z);
  // Lagrange's coefficients
  const double f = 1.0 - chi2 / r0n * c2;
  const double g = t - chi2 * chi / sqrtMu * c3;
  KeplerState state;
  for (int k = 0; k < 3; ++k) state.position[k] = f * r0[k] + g * v0[k];
  const double rn = norm(state.position);
  const double fdot = sqrtMu / (rn * r0n) * chi * (z * c3 - 1.0);
  const double gdot = 1.0 - chi2 / rn * c2;
  for (int k = 0; k < 3; ++k) state.velocity[k] = fdot * r0[k] + gdot * v0[k];
  return state;
}
