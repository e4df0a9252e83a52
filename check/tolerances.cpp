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
  const double firstOrder = 2.0 * q * rho + std::fabs(2.0 * q - 1.0) * (2.0 * nu + m);
  // a = 1 / (1/a (1 - t)) = a (1 + t + t^2 + ...): when the file fixes a only loosely, the
  // second order counts too
  tolerance.axis = firstOrder * (1.0 + 2.0 * firstOrder);
  tolerance.eccentricity = w * (4.0 * rho + 5.0 * nu + 2.0 * m) + rho;
  return tolerance;
}
