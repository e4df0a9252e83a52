#include "check/preview.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "check/findings.h"
#include "check/kepler_motion.h"
#include "check/nbody_integration.h"
#include "check/text_number.h"
#include "model/scales.h"
#include "state/constants.h"

namespace {

constexpr double kTwoPi = 2.0 * kPi;
// Orbiting bodies listed in full in the drift table up to this many; past it the first and
// last ten rows and the largest.
constexpr int kFullTableLimit = 24;
constexpr int kRowsAtEachEnd = 10;
// Columns of the drift table at most: past it, period ends spread evenly up to the last.
constexpr int kMostDriftColumns = 8;
// Collisions named one by one before "and n more".
constexpr int kListedCollisions = 10;
// The progress line: first after this long, then at this interval.
constexpr auto kProgressDelay = std::chrono::seconds(1);
constexpr auto kProgressInterval = std::chrono::milliseconds(500);
// Bisections of a step's cubic to find where a pair is closest: 2^-60 of the step.
constexpr int kBisections = 60;

// The relative motion of a pair over one step, as the cubic Hermite polynomial that matches
// their separations and relative velocities at both ends: p(s) for s from 0 to 1.
struct PairStep {
  Vector p0, w0, p1, w1;  // separation and relative velocity at the ends
  double h = 0.0;         // the step

  Vector position(double s) const {
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double a = 2.0 * s3 - 3.0 * s2 + 1.0;
    const double b = (s3 - 2.0 * s2 + s) * h;
    const double c = -2.0 * s3 + 3.0 * s2;
    const double d = (s3 - s2) * h;
    return {a * p0[0] + b * w0[0] + c * p1[0] + d * w1[0],
            a * p0[1] + b * w0[1] + c * p1[1] + d * w1[1],
            a * p0[2] + b * w0[2] + c * p1[2] + d * w1[2]};
  }
  // dp/dt
  Vector velocity(double s) const {
    const double s2 = s * s;
    const double a = (6.0 * s2 - 6.0 * s) / h;
    const double b = 3.0 * s2 - 4.0 * s + 1.0;
    const double c = (-6.0 * s2 + 6.0 * s) / h;
    const double d = 3.0 * s2 - 2.0 * s;
    return {a * p0[0] + b * w0[0] + c * p1[0] + d * w1[0],
            a * p0[1] + b * w0[1] + c * p1[1] + d * w1[1],
            a * p0[2] + b * w0[2] + c * p1[2] + d * w1[2]};
  }
  // Where in the step the distance is least, given that it falls at the start (p0.w0 < 0) and
  // does not at the end (p1.w1 >= 0): the root of p.p' by bisection.
  double closest() const {
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < kBisections; ++i) {
      const double mid = 0.5 * (low + high);
      (dot(position(mid), velocity(mid)) < 0.0 ? low : high) = mid;
    }
    return 0.5 * (low + high);
  }
};

// Body positions and velocities in a state of the integration.
Vector positionOf(std::span<const double> state, int body) {
  return {state[3 * body], state[3 * body + 1], state[3 * body + 2]};
}
Vector velocityOf(std::span<const double> state, int bodies, int body) {
  const size_t at = 3 * static_cast<size_t>(bodies + body);
  return {state[at], state[at + 1], state[at + 2]};
}

std::string periodsText(double periods) {
  return formatGeneral(periods, 6) + (periods == 1.0 ? " period" : " periods");
}

// "bodies 3 and 5 at 0.0571 P, 0.0011 a apart"
std::string passText(const PreviewPass& pass) {
  return pairName(pass.first, pass.second) + " at " + formatGeneral(pass.time, 4) + " P, " +
         formatGeneral(pass.distance, 3) + " a apart";
}

// The integration itself, with what it watches step by step.
class Preview {
 public:
  Preview(std::span<const Body> bodies, const PreviewOptions& options)
      : bodies_(bodies), options_(options), count_(static_cast<int>(bodies.size())) {}

  PreviewResult run();

 private:
  bool setUp(Findings& found);
  // After each step: energy, passes within the step, collisions; false when a collision ends
  // the preview.
  bool watchStep(std::span<const double> before, std::span<const double> after, double t0,
                 double h);
  void watchConserved(std::span<const double> state);
  void recordDrift(std::span<const double> state, double time);
  void recordPath(std::span<const double> state);
  void findLeaving(std::span<const double> state);
  void report(Findings& found) const;

  std::span<const Body> bodies_;
  const PreviewOptions& options_;
  const int count_;
  PreviewResult result_;
  double lengthScale_ = 0.0;  // a, in the file's length unit
  double timeScale_ = 0.0;    // P/(2 pi), in the file's time unit
  std::vector<double> masses_;  // G m in the orbit's units
  std::vector<double> radii_;   // in a
  double hillMass_ = 0.0;       // the mass Hill radii are taken against: m1, or all when m1 is 0
  bool conservedSet_ = false;
  int massiveCount_ = 0;
  std::vector<double> start_;   // the state at t = 0
  std::vector<double> radialSpeeds_;  // per pair i < j: p.w at the last step's end
  // the conserved quantities at the start
  double energy0_ = 0.0;
  Vector angular0_{};
  std::vector<double> particleEnergy0_;
  std::vector<Vector> particleAngular0_;
  int centre_ = 0;  // with one body of mass: that body
  std::string stopReason_;
  // The passes within Hill radii of the first close encounter, until it is over.
  std::vector<PreviewPass> firstEvent_;
  bool firstEventSettled_ = false;
  void settleFirstEvent(double now);
};

// The first close encounter is the first pass of two orbiting bodies within their mutual Hill
// radius, and with it every pass within a Hill radius while that pair is inside it (for the
// time 2 sqrt(R^2 - d^2) / v): where chains of orbits cross, several pairs meet at once. The
// deepest of them names the encounter. `now` in periods; the encounter is settled once `now`
// is past that time, or at the end.
void Preview::settleFirstEvent(double now) {
  if (firstEventSettled_ || firstEvent_.empty()) return;
  const PreviewPass first = *std::min_element(
      firstEvent_.begin(), firstEvent_.end(),
      [](const PreviewPass& a, const PreviewPass& b) { return a.time < b.time; });
  const double inside =
      2.0 * std::sqrt(first.hill * first.hill - first.distance * first.distance) / first.speed;
  const double over = first.time + inside;
  if (now <= over && now >= 0.0) return;
  result_.firstEncounter = first;
  result_.firstEncounterPasses = 0;
  for (const PreviewPass& pass : firstEvent_) {
    if (pass.time > over) continue;
    ++result_.firstEncounterPasses;
    if (pass.distance / pass.hill < result_.firstEncounter.distance / result_.firstEncounter.hill) {
      result_.firstEncounter = pass;
    }
  }
  result_.firstToEnter = first;
  firstEventSettled_ = true;
  firstEvent_.clear();
}

bool Preview::setUp(Findings& found) {
  const double period = 1.0 / kPeriodsPerTimeUnit;
  timeScale_ = period / kTwoPi;
  const int orbiters = count_ - 1;
  const double mu =
      count_ > 1 ? orbitGravParam(bodies_[0].mass, bodies_[1].mass, ringSum(orbiters), 1.0) : 0.0;
  for (const Body& body : bodies_) {
    bool finite = std::isfinite(body.mass) && std::isfinite(body.radius);
    for (int k = 0; k < 3; ++k) {
      finite = finite && std::isfinite(body.position[k]) && std::isfinite(body.velocity[k]);
    }
    if (!finite || body.mass < 0.0) {
      found.note("not integrated: a body has a value that is not finite, or a negative mass");
      return false;
    }
  }
  if (!(mu > 0.0) || !std::isfinite(mu)) {
    found.note("not integrated: there is no orbit to take the units from (mu = m1 + m S is not "
               "above 0)");
    return false;
  }
  lengthScale_ = std::cbrt(mu * timeScale_ * timeScale_);
  const double massScale = 1.0 / mu;  // G m T'^2 / a^3 with T' = P/(2 pi)
  start_.assign(6 * static_cast<size_t>(count_), 0.0);
  const double velocityScale = timeScale_ / lengthScale_;
  for (int i = 0; i < count_; ++i) {
    const Body& body = bodies_[i];
    masses_.push_back(body.mass * massScale);
    radii_.push_back(body.radius / lengthScale_);
    if (body.mass > 0.0) {
      ++massiveCount_;
      centre_ = i;
    }
    for (int k = 0; k < 3; ++k) {
      start_[3 * i + k] = body.position[k] / lengthScale_;
      start_[3 * (count_ + i) + k] = body.velocity[k] * velocityScale;
    }
  }
  for (const double m : masses_) hillMass_ += m;
  if (masses_[0] > 0.0) hillMass_ = masses_[0];
  if (massiveCount_ == 0) {
    found.note("not integrated: no body has mass, so nothing moves but in straight lines");
    return false;
  }
  // Bodies with mass at one place have an infinite pull; centres inside one another have met.
  for (int i = 0; i < count_; ++i) {
    for (int j = i + 1; j < count_; ++j) {
      const double d = norm(subtract(positionOf(start_, j), positionOf(start_, i)));
      if (d == 0.0 && (masses_[i] > 0.0 || masses_[j] > 0.0)) {
        found.note("not integrated: " + pairName(i + 1, j + 1) +
                   " start at the same place, and one has mass: its pull on the other is "
                   "infinite");
        return false;
      }
    }
  }
  return true;
}

void Preview::watchConserved(std::span<const double> state) {
  if (massiveCount_ == 1) {
    // Each body without mass keeps its energy and angular momentum about the one with mass,
    // which stays where it is.
    const Vector c = positionOf(state, centre_);
    const Vector cv = velocityOf(state, count_, centre_);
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
        result_.energyError = std::max(result_.energyError,
                                       std::fabs(energy / particleEnergy0_[particle] - 1.0));
        result_.angularMomentumError =
            std::max(result_.angularMomentumError,
                     norm(subtract(angular, particleAngular0_[particle])) /
                         norm(particleAngular0_[particle]));
      }
      ++particle;
    }
    return;
  }
  CompensatedSum energy;
  Vector angular{};
  for (int i = 0; i < count_; ++i) {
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
  if (conservedSet_) {
    result_.energyError = std::max(result_.energyError, std::fabs(energy.value() / energy0_ - 1.0));
    result_.angularMomentumError = std::max(
        result_.angularMomentumError, norm(subtract(angular, angular0_)) / norm(angular0_));
  } else {
    energy0_ = energy.value();
    angular0_ = angular;
    conservedSet_ = true;
  }
}

bool Preview::watchStep(std::span<const double> before, std::span<const double> after,
                        double t0, double h) {
  bool goOn = true;
  size_t pair = 0;
  for (int i = 0; i < count_; ++i) {
    const Vector xi1 = positionOf(after, i);
    const Vector vi1 = velocityOf(after, count_, i);
    for (int j = i + 1; j < count_; ++j, ++pair) {
      // Pairs of bodies without mass or radius neither pull nor touch each other.
      const double radii = radii_[i] + radii_[j];
      if (masses_[i] == 0.0 && masses_[j] == 0.0 && radii == 0.0) continue;
      const Vector p1 = subtract(positionOf(after, j), xi1);
      const Vector w1 = subtract(velocityOf(after, count_, j), vi1);
      const double radial = dot(p1, w1);
      const double previous = radialSpeeds_[pair];
      radialSpeeds_[pair] = radial;
      const double larger = std::max(radii_[i], radii_[j]);
      if (larger > 0.0 && dot(p1, p1) < larger * larger) {
        stopReason_ = pairName(i + 1, j + 1) +
                      (h == 0.0 ? " start with the centre of one inside the other"
                                : " have met: the centre of one is inside the other");
        goOn = false;
      }
      if (!(previous < 0.0 && radial >= 0.0)) continue;
      // The pair was closest within this step.
      PairStep step;
      step.p0 = subtract(positionOf(before, j), positionOf(before, i));
      step.w0 = subtract(velocityOf(before, count_, j), velocityOf(before, count_, i));
      step.p1 = p1;
      step.w1 = w1;
      step.h = h;
      const double s = step.closest();
      PreviewPass pass;
      pass.first = i + 1;
      pass.second = j + 1;
      pass.time = (t0 + s * h) / kTwoPi;
      pass.distance = norm(step.position(s));
      pass.speed = norm(step.velocity(s)) * kTwoPi;
      pass.radii = radii;
      // mutual Hill radius: a ((m_i + m_j) / (3 m1))^(1/3), with a = 1
      pass.hill = i == 0 ? 0.0 : std::cbrt((masses_[i] + masses_[j]) / (3.0 * hillMass_));
      // The time scale of the pass: how long the pair takes to cross its own distance.
      if (pass.speed > 0.0) {
        const double scale = pass.distance / pass.speed;
        if (result_.stepScale == 0.0 || scale < result_.stepScale) {
          result_.stepScale = scale;
          result_.stepScalePass = pass;
        }
      }
      if (i > 0) {
        if (!result_.anyPass || pass.distance < result_.closest.distance) {
          result_.anyPass = true;
          result_.closest = pass;
        }
        if (pass.distance < pass.hill) {
          ++result_.encounters;
          if (!firstEventSettled_) firstEvent_.push_back(pass);
        }
      }
      if (pass.distance < radii) {
        result_.collisions.push_back(pass);
        if (pass.distance < larger) {
          stopReason_ = pairName(i + 1, j + 1) + " have met at " + formatGeneral(pass.time, 4) +
                        " P: the centre of one passed inside the other";
          goOn = false;
        }
      }
    }
  }
  return goOn;
}

void Preview::recordDrift(std::span<const double> state, double time) {
  result_.sampleTimes.push_back(time / kTwoPi);
  const Vector c = positionOf(state, 0);
  const Vector c0 = positionOf(start_, 0);
  const Vector cv0 = velocityOf(start_, count_, 0);
  for (int i = 1; i < count_; ++i) {
    const Vector r0 = subtract(positionOf(start_, i), c0);
    const Vector v0 = subtract(velocityOf(start_, count_, i), cv0);
    double drift = std::numeric_limits<double>::quiet_NaN();
    if (norm(r0) > 0.0) {
      // mu = m1 + m S is 1 in the orbit's units
      const KeplerState kepler = propagateKepler(r0, v0, 1.0, time);
      drift = norm(subtract(subtract(positionOf(state, i), c), kepler.position));
    }
    result_.drift[i - 1].push_back(drift);
  }
}

void Preview::recordPath(std::span<const double> state) {
  for (int i = 0; i < count_; ++i) {
    Vector r = positionOf(state, i);
    for (double& x : r) x *= lengthScale_;
    result_.paths[i].push_back(r);
  }
}

void Preview::findLeaving(std::span<const double> state) {
  // The barycentre and its velocity, of the bodies with mass.
  double mass = 0.0;
  Vector centre{};
  Vector motion{};
  for (int i = 0; i < count_; ++i) {
    mass += masses_[i];
    for (int k = 0; k < 3; ++k) {
      centre[k] += masses_[i] * state[3 * i + k];
      motion[k] += masses_[i] * state[3 * (count_ + i) + k];
    }
  }
  for (int k = 0; k < 3; ++k) {
    centre[k] /= mass;
    motion[k] /= mass;
  }
  // A body leaves when its energy per unit mass in the pull of all the others, moving against
  // the barycentre, is above 0 and it moves away.
  for (int i = 0; i < count_; ++i) {
    const Vector r = subtract(positionOf(state, i), centre);
    const Vector v = subtract(velocityOf(state, count_, i), motion);
    double potential = 0.0;
    for (int j = 0; j < count_; ++j) {
      if (j == i || masses_[j] == 0.0) continue;
      potential -= masses_[j] / norm(subtract(positionOf(state, j), positionOf(state, i)));
    }
    if (0.5 * dot(v, v) + potential > 0.0 && dot(r, v) > 0.0) result_.leaving.push_back(i + 1);
  }
}

PreviewResult Preview::run() {
  Findings found;
  found.section("Preview: " + periodsText(options_.periods) +
                " of motion, integrated (P = 0.01 time units, the initial orbital period)");
  if (!setUp(found)) {
    result_.text = found.text;
    return result_;
  }
  result_.integrated = true;
  radialSpeeds_.assign(static_cast<size_t>(count_) * (count_ - 1) / 2, 0.0);
  result_.drift.assign(count_ - 1, {});
  if (options_.pointsPerPeriod > 0) {
    result_.paths.assign(count_, {});
    recordPath(start_);
  }
  // The radial speeds at the start, so that a pair already closing in is watched from the
  // first step; the conserved quantities at the start.
  bool goOn = watchStep(start_, start_, 0.0, 0.0);
  watchConserved(start_);
  result_.perParticle = massiveCount_ == 1;

  NBodyIntegration integration(masses_, start_, kPreviewTolerance);
  const double end = options_.periods * kTwoPi;
  const long wholePeriods = static_cast<long>(std::floor(options_.periods));
  long nextPeriod = 1;
  const double pathInterval =
      options_.pointsPerPeriod > 0 ? kTwoPi / options_.pointsPerPeriod : 0.0;
  double nextPathPoint = pathInterval;
  std::vector<double> before = start_;
  const auto started = std::chrono::steady_clock::now();
  auto nextProgress = started + kProgressDelay;
  double smallestStep = std::numeric_limits<double>::infinity();
  while (goOn && integration.time() < end) {
    const double target =
        nextPeriod <= wholePeriods ? std::min(end, nextPeriod * kTwoPi) : end;
    const double t0 = integration.time();
    if (!integration.step(target)) {
      stopReason_ = "the integrator's step fell below " + formatGeneral(kSmallestStep / kTwoPi, 2) +
                    " P: bodies are about to meet";
      break;
    }
    const std::span<const double> after = integration.state();
    const double h = integration.time() - t0;
    smallestStep = std::min(smallestStep, h);
    goOn = watchStep(before, after, t0, h);
    watchConserved(after);
    if (pathInterval > 0.0 && integration.time() >= nextPathPoint) {
      recordPath(after);
      nextPathPoint = (std::floor(integration.time() / pathInterval) + 1.0) * pathInterval;
    }
    if (integration.time() == target && target != end) {
      recordDrift(after, integration.time());
      ++nextPeriod;
    }
    settleFirstEvent(integration.time() / kTwoPi);
    std::copy(after.begin(), after.end(), before.begin());
    if (options_.progress) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= nextProgress) {
        nextProgress = now + kProgressInterval;
        options_.progress("preview: " + formatFixed(integration.time() / kTwoPi, 3) + " of " +
                          periodsText(options_.periods) + ", " +
                          std::to_string(integration.steps()) + " steps");
      }
    }
  }
  const std::span<const double> last = integration.state();
  if (result_.sampleTimes.empty() || result_.sampleTimes.back() != integration.time() / kTwoPi) {
    recordDrift(last, integration.time());
  }
  if (pathInterval > 0.0 && result_.paths[0].size() > 0) recordPath(last);
  settleFirstEvent(-1.0);
  findLeaving(last);
  result_.periodsDone = integration.time() / kTwoPi;
  result_.stopped = !stopReason_.empty();
  result_.smallestStep = std::isfinite(smallestStep) ? smallestStep / kTwoPi : 0.0;
  result_.steps = integration.steps();
  result_.evaluations = integration.evaluations();
  const double velocityScale = lengthScale_ / timeScale_;
  for (int i = 0; i < count_; ++i) {
    Body body = bodies_[i];
    for (int k = 0; k < 3; ++k) {
      body.position[k] = last[3 * i + k] * lengthScale_;
      body.velocity[k] = last[3 * (count_ + i) + k] * velocityScale;
    }
    result_.finalBodies.push_back(body);
  }
  report(found);
  result_.text = found.text;
  return std::move(result_);
}

void Preview::report(Findings& found) const {
  const PreviewResult& r = result_;
  const int pairs = count_ * (count_ - 1) / 2;
  found.line("method", "all " + std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs") +
                           ", G = 1, no softening; Boost.Odeint's adaptive");
  found.line("", "Runge-Kutta-Fehlberg 7(8), local error below " +
                     formatGeneral(kPreviewTolerance, 2) + " per step");
  found.line("", "in units of a = " + formatGeneral(lengthScale_, 7) + " L and P/(2 pi)");
  found.line("integrated", periodsText(r.periodsDone) + " in " + std::to_string(r.steps) +
                               " steps (the smallest " + small(r.smallestStep) + " P)");
  found.line("", "and " + std::to_string(r.evaluations) + " evaluations of the forces");
  if (r.stopped) found.line("stopped", stopReason_);
  const std::string of = r.perParticle
                             ? " (of each body without mass about body " +
                                   std::to_string(centre_ + 1) + ")"
                             : "";
  found.line("energy error", "largest |E/E0 - 1| " + small(r.energyError) + of);
  found.line("angular momentum error", "largest |L - L0| / |L0| " + small(r.angularMomentumError));
  if (r.encounters > 0) {
    const PreviewPass& e = r.firstEncounter;
    found.line("first close encounter", passText(e));
    found.line("", "= " + formatGeneral(e.distance / e.hill, 3) + " x their mutual Hill radius (" +
                       formatGeneral(e.hill, 3) + " a)");
    if (e.radii > 0.0) {
      found.line("", "= " + formatGeneral(e.distance / e.radii, 4) + " x the sum of their radii");
    }
    if (r.firstEncounterPasses > 1) {
      found.line("", "(the deepest of " + std::to_string(r.firstEncounterPasses) +
                         " passes within Hill radii at that time;");
      found.line("", " the first of them " +
                         pairName(r.firstToEnter.first, r.firstToEnter.second) + " at " +
                         formatGeneral(r.firstToEnter.time, 4) + " P)");
    }
    found.line("passes within Hill radii", std::to_string(r.encounters) +
                                               " (orbiting pairs at their least distance)");
  } else {
    found.line("first close encounter", "none: no two orbiting bodies passed within their "
                                        "mutual Hill radius");
  }
  if (r.anyPass) {
    found.line("closest approach", passText(r.closest) + ", at " +
                                       formatGeneral(r.closest.speed, 3) + " a/P");
  }
  if (r.collisions.empty()) {
    found.line("collisions", "none (no pair came closer than the sum of its radii)");
  } else {
    found.line("collisions", std::to_string(r.collisions.size()) +
                                 " (pairs closer than the sum of their radii)");
    for (size_t k = 0; k < r.collisions.size() && k < kListedCollisions; ++k) {
      const PreviewPass& c = r.collisions[k];
      found.line("", passText(c) + " = " + formatGeneral(c.distance / c.radii, 3) +
                         " x the sum of their radii");
    }
    if (r.collisions.size() > kListedCollisions) {
      found.line("", "and " + std::to_string(r.collisions.size() - kListedCollisions) + " more");
    }
  }
  if (r.stepScale > 0.0) {
    const PreviewPass& s = r.stepScalePass;
    found.line("time-step scale",
               formatGeneral(r.stepScale / kPeriodsPerTimeUnit, 3) + " time units (" +
                   formatGeneral(r.stepScale, 3) + " P): distance over relative speed of");
    found.line("", passText(s) + ";");
    found.line("", "a fixed-step integrator needs steps well below it");
  }
  if (r.leaving.empty()) {
    found.line("bodies that leave", "none: at the end every body is bound to the barycentre");
  } else {
    std::string list;
    for (const int body : r.leaving) list += (list.empty() ? "" : ", ") + std::to_string(body);
    found.line("bodies that leave", list);
    found.line("", "(at the end unbound to the barycentre, and moving away)");
  }
  // The drift table.
  if (count_ < 2 || r.periodsDone == 0.0) return;
  found.note("drift: each orbiting body's distance, in a, from where the Kepler orbit about");
  found.note("body 1 of its initial state (mu = m1 + m S) would put it");
  const int samples = static_cast<int>(r.sampleTimes.size());
  std::vector<int> shown;
  if (samples <= kMostDriftColumns) {
    for (int k = 0; k < samples; ++k) shown.push_back(k);
  } else {
    for (int c = 1; c <= kMostDriftColumns; ++c) {
      shown.push_back(static_cast<int>(std::ceil(c * static_cast<double>(samples) /
                                                 kMostDriftColumns)) -
                      1);
    }
  }
  // Each column as wide as its label, at least 12: "t = 1 P", "t = 0.136083 P".
  std::vector<std::string> labels;
  std::string header = "   body";
  for (const int k : shown) {
    labels.push_back("t = " + formatGeneral(r.sampleTimes[k], 6) + " P");
    header += " " + padLeft(labels.back(), std::max<int>(12, labels.back().size()));
  }
  found.text += header + "\n";
  int worstBody = 0;
  int worstSample = 0;
  double worst = -1.0;
  for (int i = 0; i < count_ - 1; ++i) {
    for (int k = 0; k < samples; ++k) {
      if (r.drift[i][k] > worst) {
        worst = r.drift[i][k];
        worstBody = i;
        worstSample = k;
      }
    }
  }
  auto row = [&](int i) {
    std::string line = padLeft(std::to_string(i + 2), 7);
    for (size_t c = 0; c < shown.size(); ++c) {
      line += " " + padLeft(small(r.drift[i][shown[c]]), std::max<int>(12, labels[c].size()));
    }
    found.text += line + "\n";
  };
  const int rows = count_ - 1;
  if (rows <= kFullTableLimit) {
    for (int i = 0; i < rows; ++i) row(i);
  } else {
    for (int i = 0; i < kRowsAtEachEnd; ++i) row(i);
    found.text += "    ... " + std::to_string(rows - 2 * kRowsAtEachEnd) + " bodies more\n";
    for (int i = rows - kRowsAtEachEnd; i < rows; ++i) row(i);
  }
  if (worst >= 0.0) {
    found.line("largest drift", bodyName(worstBody + 2) + ", " + formatGeneral(worst, 3) +
                                    " a at t = " + formatGeneral(r.sampleTimes[worstSample], 6) +
                                    " P");
  }
}

}  // namespace

PreviewResult runPreview(std::span<const Body> bodies, const PreviewOptions& options) {
  Preview preview(bodies, options);
  return preview.run();
}
