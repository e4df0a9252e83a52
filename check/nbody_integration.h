#pragma once

#include <memory>
#include <span>
#include <vector>

#include "check/physics.h"

// The gravitational N-body equations, every pair, no softening, integrated by Boost.Odeint's
// adaptive Runge-Kutta-Fehlberg 7(8) method, one controlled step at a time, so that the caller
// can look at every step (close passes between its ends, energy) and land on the times it
// reports at. The header keeps Boost out of its users.
//
// The state is positions then velocities: x1 y1 z1 x2 ... zn, vx1 vy1 vz1 ... vzn. Units are the
// caller's, with G folded into the masses: `gravitationalMasses` holds G m of every body.
// The error control holds each component's local error below
// tolerance (1 + |value| + step |derivative|), so the units should make positions and
// velocities of order 1.

// Body `body`'s position and velocity (0-based) in a state of `bodies` bodies.
inline Vector positionOf(std::span<const double> state, int body) {
  return {state[3 * body], state[3 * body + 1], state[3 * body + 2]};
}
inline Vector velocityOf(std::span<const double> state, int bodies, int body) {
  const size_t at = 3 * static_cast<size_t>(bodies + body);
  return {state[at], state[at + 1], state[at + 2]};
}

// The one-sided limit of a step in the unit of time below which the integration gives up: a
// step this small means that two bodies have met (their pull grows without bound).
constexpr double kSmallestStep = 1e-13;

class NBodyIntegration {
 public:
  NBodyIntegration(std::vector<double> gravitationalMasses, std::vector<double> state,
                   double tolerance);
  ~NBodyIntegration();
  NBodyIntegration(const NBodyIntegration&) = delete;
  NBodyIntegration& operator=(const NBodyIntegration&) = delete;

  // Takes one accepted step, ending no later than `until` (> time()); a step that lands on
  // `until` ends exactly there. Returns false, with nothing changed, when the step size the
  // error control asks for falls below kSmallestStep.
  [[nodiscard]] bool step(double until);

  double time() const { return time_; }
  std::span<const double> state() const { return state_; }
  double lastStep() const { return lastStep_; }  // the length of the last accepted step
  long steps() const { return steps_; }           // accepted steps
  long evaluations() const;                       // of the accelerations, rejected steps included
  int bodyCount() const { return static_cast<int>(masses_.size()); }

  // The accelerations of every body for the positions in `state` (length 6n), into
  // `acceleration` (length 3n).
  void accelerate(std::span<const double> state, std::span<double> acceleration) const;

 private:
  struct Stepper;
  std::vector<double> masses_;
  std::vector<int> massive_;   // bodies with mass, ascending
  std::vector<int> massless_;  // the others
  std::vector<double> massiveMasses_;    // G m of the bodies with mass, in their order
  mutable std::vector<double> scratch_;  // their positions and pulls, axis by axis, and 1/r^3
  std::vector<double> state_;
  double time_ = 0.0;
  double nextStep_ = 0.0;  // the step the error control proposes next
  double lastStep_ = 0.0;
  long steps_ = 0;
  mutable long evaluations_ = 0;
  std::unique_ptr<Stepper> stepper_;
};
