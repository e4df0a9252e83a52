#include "check/tolerances.h"

#include <cmath>

double densityPairTolerance(double radiusRatio) {
  return 3.0 * kCubeRootExponentGap * std::fabs(std::log(radiusRatio)) + 8.0 * kDigitError +
         25.0 * kRoundoff;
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
