#pragma once

#include <span>
#include <vector>

#include "check/physics.h"

// How well an integration keeps what it must keep: the total energy and angular momentum of
// the bodies with mass; with a single body of mass, which stays where it is, the energy and
// angular momentum per unit mass of each body without mass about it.
class ConservedWatch {
 public:
  // `masses`: G m of each body, in the integration's units. REQUIRES: some body has mass.
  explicit ConservedWatch(std::span<const double> masses);

  // Takes the first state it is given as the start, and compares each later one with it.
  // `state` as NBodyIntegration keeps it: positions, then velocities.
  void watch(std::span<const double> state);

  // The largest relative change so far of the energy, and of the angular momentum (of the
  // bodies without mass, the largest over them, when perParticle()).
  double energyError() const { return energyError_; }
  double angularMomentumError() const { return angularMomentumError_; }
  bool perParticle() const { return massiveCount_ == 1; }
  int centre() const { return centre_; }  // 0-based; with one body of mass, that body

 private:
  std::vector<double> masses_;
  int count_ = 0;
  int massiveCount_ = 0;
  int centre_ = 0;
  bool conservedSet_ = false;
  // the conserved quantities at the start
  double energy0_ = 0.0;
  Vector angular0_{};
  std::vector<double> particleEnergy0_;
  std::vector<Vector> particleAngular0_;
  double energyError_ = 0.0;
  double angularMomentumError_ = 0.0;
};
