#include "check/nbody_integration.h"

#include <algorithm>
#include <boost/numeric/odeint.hpp>
#include <cmath>

namespace odeint = boost::numeric::odeint;

using State = std::vector<double>;
using Controlled = odeint::controlled_runge_kutta<odeint::runge_kutta_fehlberg78<State>>;

struct NBodyIntegration::Stepper {
  explicit Stepper(double tolerance)
      : controlled(odeint::default_error_checker<double, odeint::range_algebra,
                                                 odeint::default_operations>(tolerance,
                                                                             tolerance)) {}
  Controlled controlled;
};

NBodyIntegration::NBodyIntegration(std::vector<double> gravitationalMasses, std::vector<double> state,
                                   double tolerance)
    : masses_(std::move(gravitationalMasses)),
      state_(std::move(state)),
      stepper_(std::make_unique<Stepper>(tolerance)) {
  for (int i = 0; i < static_cast<int>(masses_.size()); ++i) {
    (masses_[i] != 0.0 ? massive_ : massless_).push_back(i);
  }
  for (const int i : massive_) massiveMasses_.push_back(masses_[i]);
  scratch_.assign(7 * massive_.size(), 0.0);
  // A first step that the error control shortens as it needs: the fastest body's crossing of
  // the smallest distance between two bodies would be finer, but costs a pass over all pairs.
  nextStep_ = 1e-3;
}

NBodyIntegration::~NBodyIntegration() = default;

long NBodyIntegration::evaluations() const { return evaluations_; }

void NBodyIntegration::accelerate(std::span<const double> state,
                                  std::span<double> acceleration) const {
  ++evaluations_;
  const double* x = state.data();
  // The bodies with mass side by side, one array per axis, so that the inner loop runs over
  // contiguous memory: the positions, and the pull each one gathers.
  const int massiveCount = static_cast<int>(massive_.size());
  double* px = scratch_.data();
  double* py = px + massiveCount;
  double* pz = py + massiveCount;
  double* ax = pz + massiveCount;
  double* ay = ax + massiveCount;
  double* az = ay + massiveCount;
  const double* m = massiveMasses_.data();
  for (int p = 0; p < massiveCount; ++p) {
    const int i = massive_[p];
    px[p] = x[3 * i];
    py[p] = x[3 * i + 1];
    pz[p] = x[3 * i + 2];
    ax[p] = 0.0;
    ay[p] = 0.0;
    az[p] = 0.0;
  }
  // Pairs of bodies with mass, each once: the pull on one is the pull on the other reversed.
  // The factors 1/r^3 first, in a loop of its own that the compiler runs two pairs at a time
  // (square roots and divisions are most of the cost), then the sums.
  double* inverseCube = ax + 3 * massiveCount;
  for (int p = 0; p < massiveCount; ++p) {
    const double xp = px[p];
    const double yp = py[p];
    const double zp = pz[p];
    for (int q = p + 1; q < massiveCount; ++q) {
      const double dx = px[q] - xp;
      const double dy = py[q] - yp;
      const double dz = pz[q] - zp;
      const double r2 = dx * dx + dy * dy + dz * dz;
      inverseCube[q] = 1.0 / (r2 * std::sqrt(r2));
    }
    const double mp = m[p];
    double sx = 0.0;
    double sy = 0.0;
    double sz = 0.0;
    for (int q = p + 1; q < massiveCount; ++q) {
      const double dx = px[q] - xp;
      const double dy = py[q] - yp;
      const double dz = pz[q] - zp;
      const double toQ = m[q] * inverseCube[q];
      const double toP = mp * inverseCube[q];
      sx += toQ * dx;
      sy += toQ * dy;
      sz += toQ * dz;
      ax[q] -= toP * dx;
      ay[q] -= toP * dy;
      az[q] -= toP * dz;
    }
    ax[p] += sx;
    ay[p] += sy;
    az[p] += sz;
  }
  double* a = acceleration.data();
  for (int p = 0; p < massiveCount; ++p) {
    const int i = massive_[p];
    a[3 * i] = ax[p];
    a[3 * i + 1] = ay[p];
    a[3 * i + 2] = az[p];
  }
  // Bodies without mass feel the others and pull on none.
  for (const int i : massless_) {
    const double xi = x[3 * i];
    const double yi = x[3 * i + 1];
    const double zi = x[3 * i + 2];
    double sx = 0.0;
    double sy = 0.0;
    double sz = 0.0;
    for (int q = 0; q < massiveCount; ++q) {
      const double dx = px[q] - xi;
      const double dy = py[q] - yi;
      const double dz = pz[q] - zi;
      const double r2 = dx * dx + dy * dy + dz * dz;
      const double s = m[q] / (r2 * std::sqrt(r2));
      sx += s * dx;
      sy += s * dy;
      sz += s * dz;
    }
    a[3 * i] = sx;
    a[3 * i + 1] = sy;
    a[3 * i + 2] = sz;
  }
}

bool NBodyIntegration::step(double until) {
  const size_t n = masses_.size();
  auto system = [this, n](const State& x, State& dxdt, double) {
    std::copy(x.begin() + static_cast<std::ptrdiff_t>(3 * n), x.end(), dxdt.begin());
    accelerate(x, std::span<double>(dxdt.data() + 3 * n, 3 * n));
  };
  for (;;) {
    const double remaining = until - time_;
    const bool landing = nextStep_ >= remaining;
    double dt = landing ? remaining : nextStep_;
    const double proposed = nextStep_;
    double t = time_;
    if (stepper_->controlled.try_step(system, state_, t, dt) == odeint::success) {
      lastStep_ = t - time_;
      // a step cut short to land on `until` leaves the proposal as it was: the error control
      // judged only the shorter step
      time_ = landing ? until : t;
      nextStep_ = landing ? proposed : dt;
      ++steps_;
      return true;
    }
    nextStep_ = dt;
    if (nextStep_ < kSmallestStep) return false;
  }
}
