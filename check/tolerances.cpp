// The tolerances of tolerances.h, which derives each of them.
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

double parameterDensityTolerance(double radius) {
  return 3.0 * kCubeRootExponentGap * std::fabs(std::log(radius)) + 8.0 * kDigitError +
         24.0 * kRoundoff + tinyRadiusError(radius);
}

OrbitTolerance orbitTolerance(const OrbitErrorInput& input) {
  const double rho = input.positionError;
  const double nu = input.velocityError;
  const double m = input.muError;
  const double q = input.axisRatio;
  const double w = std::fabs(input.energyRatio);
  OrbitTolerance tolerance;
  tolerance.axis = 2.0 * q * rho + std::fabs(2.0 * q - 1.0) * (2.0 * nu + m);
  tolerance.eccentricity = w * (4.0 * rho + 5.0 * nu + 2.0 * m) + rho;
  return tolerance;
}
