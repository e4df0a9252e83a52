#include "check/tolerances.h"

#include <cmath>

double tinyRadiusError(double radius) {
  // r^3 formed through logarithms keeps its size where a product would underflow to 0
  return kTinyStep / (2.0 * std::exp(3.0 * std::log(radius)));
}

double densityPairTolerance(double radius, double otherRadius) {
  return 3.0 * kCubeRootExponentGap * std::fabs(std::log(radius / otherRadius)) +
         8.0 * kDigitError + 25.0 * kRoundoff + tinyRadiusError(radius) +
         tinyRadiusError(otherRadius);
}

OrbitTolerance orbitTolerance(const OrbitErrorInput& input) {
  const double rho = input.positionError;
  const double nu = input.velocityError;
  const double m = input.muError;
  const double q = input.axisRatio;
  const double w = std::fabs(input.energyRatio);
  OrbitTolerance tolerance;
  // The vis-viva equation is linear in 1/a: the bound holds for a0/a - 1 however large it is,
  // where one on a/a0 - 1 would break down once the file fixes a only loosely.
  tolerance.axis = 2.0 * q * rho + std::fabs(2.0 * q - 1.0) * (2.0 * nu + m);
  tolerance.eccentricity = w * (4.0 * rho + 5.0 * nu + 2.0 * m) + rho;
  return tolerance;
}
