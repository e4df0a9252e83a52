/*
 * Tracks how far an integration drifts from conserving energy and angular momentum. The
 * constructor copies the masses and counts those above zero. The first watch call records the
 * reference values, and each later call keeps the largest relative change from them. With exactly
 * one body with mass, each massless body is measured on its own orbit about that body. Otherwise
 * the total energy and angular momentum of the bodies with mass are summed.
 */
#include "check/conserved_watch.h"

#include <algorithm>
#include <cmath>

#include "check/nbody_integration.h"

ConservedWatch::ConservedWatch(std::span<const double> masses)
    : masses_(masses.begin(), masses.end()), count_(static_cast<int>(masses.size())) {
  for (int i = 0; i < count_; ++i) {
    if (masses_[i] > 0.0) {
      ++massiveCount_;
      // centre_ ends as the last body with mass; watch uses it only when there is exactly one.
      centre_ = i;
    }
  }
}

void ConservedWatch::watch(std::span<const double> state) {
  if (massiveCount_ == 1) {
    // Each body without mass keeps its energy and angular momentum about the one with mass,
    // which stays where it is.
    const Vector c = positionOf(state, centre_);
    const Vector cv = velocityOf(state, count_, centre_);
    // The first call fills the per-particle references. particle indexes them, counting every body
    // but the centre.
    const bool first = particleEnergy0_.empty();
    for (int i = 0, particle = 0; i < count_; ++i) {
      if (i == centre_) continue;
      const Vector r = subtract(positionOf(state, i), c);
      const Vector v = subtract(velocityOf(state, count_, i), cv);
      const double energy = 0.5 * dot(v, v) - masses_[centre_] / norm(r);
      const Vector angular = cross(r, v);
      if (first) {
        particleEnergy0_.push_back(energy);
        particleAngular0_.push_back(angular);
      } else {
        energyError_ = std::max(energyError_, std::fabs(energy / particleEnergy0_[particle] - 1.0));
        angularMomentumError_ =
            std::max(angularMomentumError_, norm(subtract(angular, particleAngular0_[particle])) /
                                                norm(particleAngular0_[particle]));
      }
      ++particle;
    }
    return;
  }
  CompensatedSum energy;
  Vector angular{};
  for (int i = 0; i < count_; ++i) {
    // Massless bodies add nothing to the totals and are skipped in both loops; each pair is
    // visited once, with j > i.
    if (masses_[i] == 0.0) continue;
    const Vector r = positionOf(state, i);
    const Vector v = velocityOf(state, count_, i);
    energy.add(0.5 * masses_[i] * dot(v, v));
    const Vector h = cross(r, v);
    for (int k = 0; k < 3; ++k) angular[k] += masses_[i] * h[k];
    for (int j = i + 1; j < count_; ++j) {
      if (masses_[j] == 0.0) continue;
      energy.add(-(masses_[i] * masses_[j] / norm(subtract(positionOf(state, j), r))));
    }
  }
  // The first call only sets the reference, so both errors stay at their initial values until a
  // second call.
  if (conservedSet_) {
    energyError_ = std::max(energyError_, std::fabs(energy.value() / energy0_ - 1.0));
    angularMomentumError_ =
        std::max(angularMomentumError_, norm(subtract(angular, angular0_)) / norm(angular0_));
  } else {
    energy0_ = energy.value();
    angular0_ = angular;
    conservedSet_ = true;
  }
}
