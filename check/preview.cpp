#include "check/preview.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "check/conserved_watch.h"
#include "check/findings.h"
#include "check/kepler_motion.h"
#include "check/nbody_integration.h"
#include "check/pair_step.h"
#include "check/preview_report.h"
#include "check/text_number.h"
#include "model/scales.h"
#include "state/constants.h"

namespace {

constexpr double kTwoPi = 2.0 * kPi;
// The progress line: first after this long, then at this interval.
constexpr auto kProgressDelay = std::chrono::seconds(1);
constexpr auto kProgressInterval = std::chrono::milliseconds(500);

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
  void recordDrift(std::span<const double> state, double time);
  void recordPath(std::span<const double> state);
  void findLeaving(std::span<const double> state);

  std::span<const Body> bodies_;
  const PreviewOptions& options_;
  const int count_;
  PreviewResult result_;
  double timeScale_ = 0.0;      // P/(2 pi), in the file's time unit
  std::vector<double> masses_;  // G m in the orbit's units
  std::vector<double> radii_;   // in a
  double hillMass_ = 0.0;       // the mass Hill radii are taken against: m1, or all when m1 is 0
  int massiveCount_ = 0;
  std::vector<double> start_;         // the state at t = 0
  std::vector<double> radialSpeeds_;  // per pair i < j: p.w at the last step's end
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
  const PreviewPass first =
      *std::min_element(firstEvent_.begin(), firstEvent_.end(),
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
    found.note(
        "not integrated: there is no orbit to take the units from (mu = m1 + m S is not "
        "above 0)");
    return false;
  }
  result_.lengthScale = std::cbrt(mu * timeScale_ * timeScale_);
  const double massScale = 1.0 / mu;  // G m T'^2 / a^3 with T' = P/(2 pi)
  start_.assign(6 * static_cast<size_t>(count_), 0.0);
  const double velocityScale = timeScale_ / result_.lengthScale;
  for (int i = 0; i < count_; ++i) {
    const Body& body = bodies_[i];
    masses_.push_back(body.mass * massScale);
    radii_.push_back(body.radius / result_.lengthScale);
    if (body.mass > 0.0) ++massiveCount_;
    for (int k = 0; k < 3; ++k) {
      start_[3 * i + k] = body.position[k] / result_.lengthScale;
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

bool Preview::watchStep(std::span<const double> before, std::span<const double> after, double t0,
                        double h) {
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
        result_.stopReason = pairName(i + 1, j + 1) +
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
          result_.stopReason = pairName(i + 1, j + 1) + " have met at " +
                               formatGeneral(pass.time, 4) +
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
    for (double& x : r) x *= result_.lengthScale;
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
  ConservedWatch conserved(masses_);
  conserved.watch(start_);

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
    const double target = nextPeriod <= wholePeriods ? std::min(end, nextPeriod * kTwoPi) : end;
    const double t0 = integration.time();
    if (!integration.step(target)) {
      result_.stopReason = "the integrator's step fell below " +
                           formatGeneral(kSmallestStep / kTwoPi, 2) +
                           " P: bodies are about to meet";
      break;
    }
    const std::span<const double> after = integration.state();
    const double h = integration.time() - t0;
    smallestStep = std::min(smallestStep, h);
    goOn = watchStep(before, after, t0, h);
    conserved.watch(after);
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
  result_.stopped = !result_.stopReason.empty();
  result_.energyError = conserved.energyError();
  result_.angularMomentumError = conserved.angularMomentumError();
  result_.perParticle = conserved.perParticle();
  result_.centralBody = conserved.perParticle() ? conserved.centre() + 1 : 0;
  result_.smallestStep = std::isfinite(smallestStep) ? smallestStep / kTwoPi : 0.0;
  result_.steps = integration.steps();
  result_.evaluations = integration.evaluations();
  const double velocityScale = result_.lengthScale / timeScale_;
  for (int i = 0; i < count_; ++i) {
    Body body = bodies_[i];
    for (int k = 0; k < 3; ++k) {
      body.position[k] = last[3 * i + k] * result_.lengthScale;
      body.velocity[k] = last[3 * (count_ + i) + k] * velocityScale;
    }
    result_.finalBodies.push_back(body);
  }
  reportPreview(result_, found);
  result_.text = found.text;
  return std::move(result_);
}

}  // namespace

PreviewResult runPreview(std::span<const Body> bodies, const PreviewOptions& options) {
  Preview preview(bodies, options);
  return preview.run();
}
