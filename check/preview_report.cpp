/*
 * Builds the preview's section of the summary from a finished PreviewResult: first the labelled
 * lines on the method, the run and its error, the first close encounter, the closest approach,
 * collisions, the time-step scale and the bodies that leave, then a drift table. The table is
 * appended straight to found.text as padded columns rather than through Findings::line. The table
 * is left out when there are fewer than two bodies or the integration went 0 periods.
 */
#include "check/preview_report.h"

#include <algorithm>
#include <cmath>

#include "check/text_number.h"
#include "state/constants.h"

namespace {

// Orbiting bodies listed in full in the drift table up to this many; past it the first and
// last ten rows and the largest.
constexpr int kFullTableLimit = 24;
// Past kFullTableLimit the table elides at least 5 rows: 25 orbiting bodies give 10 rows, "... 5
// bodies more", then 10 rows.
constexpr int kRowsAtEachEnd = 10;
// Columns of the drift table at most: past it, period ends spread evenly up to the last.
constexpr int kMostDriftColumns = 8;
// Collisions named one by one before "and n more".
constexpr int kListedCollisions = 10;

// "bodies 3 and 5 at 0.0571 P, 0.0011 a apart"
std::string passText(const PreviewPass& pass) {
  return pairName(pass.first, pass.second) + " at " + formatGeneral(pass.time, 4) + " P, " +
         formatGeneral(pass.distance, 3) + " a apart";
}

}  // namespace

std::string periodsText(double periods) {
  return formatGeneral(periods, 6) + (periods == 1.0 ? " period" : " periods");
}

void reportPreview(const PreviewResult& r, Findings& found) {
  const int count = static_cast<int>(r.finalBodies.size());
  // count comes from finalBodies, which holds every body, so 3 bodies give 3 * 2 / 2 = 3 pairs.
  const int pairs = count * (count - 1) / 2;
  found.line("method", "all " + std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs") +
                           ", G = 1, no softening; Boost.Odeint's adaptive");
  found.line("", "Runge-Kutta-Fehlberg 7(8), local error below " +
                     formatGeneral(kPreviewTolerance, 2) + " per step");
  found.line("", "in units of a = " + formatGeneral(r.lengthScale, 7) + " L and P/(2 pi)");
  found.line("integrated", periodsText(r.periodsDone) + " in " + std::to_string(r.steps) +
                               " steps (the smallest " + small(r.smallestStep) + " P)");
  found.line("", "and " + std::to_string(r.evaluations) + " evaluations of the forces");
  if (r.stopped) found.line("stopped", r.stopReason);
  // The per-particle suffix goes on the energy line only; it names the single body with mass,
  // numbered from 1.
  const std::string of = r.perParticle ? " (of each body without mass about body " +
                                             std::to_string(r.centralBody) + ")"
                                       : "";
  found.line("energy error", "largest |E/E0 - 1| " + small(r.energyError) + of);
  found.line("angular momentum error", "largest |L - L0| / |L0| " + small(r.angularMomentumError));
  // An encounter is only counted when an orbiting pair passes closer than its Hill radius, so
  // e.hill is above 0 here and the ratio below is under 1.
  if (r.encounters > 0) {
    const PreviewPass& e = r.firstEncounter;
    found.line("first close encounter", passText(e));
    found.line("", "= " + formatGeneral(e.distance / e.hill, 3) + " x their mutual Hill radius (" +
                       formatGeneral(e.hill, 3) + " a)");
    // Bodies without radius have a radii sum of 0; the ratio line is skipped to avoid dividing by
    // it.
    if (e.radii > 0.0) {
      found.line("", "= " + formatGeneral(e.distance / e.radii, 4) + " x the sum of their radii");
    }
    if (r.firstEncounterPasses > 1) {
      found.line("", "(the deepest of " + std::to_string(r.firstEncounterPasses) +
                         " passes within Hill radii at that time;");
      found.line("", " the first of them " + pairName(r.firstToEnter.first, r.firstToEnter.second) +
                         " at " + formatGeneral(r.firstToEnter.time, 4) + " P)");
    }
    found.line("passes within Hill radii",
               std::to_string(r.encounters) + " (orbiting pairs at their least distance)");
  } else {
    found.line("first close encounter",
               "none: no two orbiting bodies passed within their "
               "mutual Hill radius");
  }
  if (r.anyPass) {
    found.line("closest approach",
               passText(r.closest) + ", at " + formatGeneral(r.closest.speed, 3) + " a/P");
  }
  if (r.collisions.empty()) {
    found.line("collisions", "none (no pair came closer than the sum of its radii)");
  } else {
    found.line("collisions",
               std::to_string(r.collisions.size()) + " (pairs closer than the sum of their radii)");
    for (size_t k = 0; k < r.collisions.size() && k < kListedCollisions; ++k) {
      const PreviewPass& c = r.collisions[k];
      // A pass is only a collision when its distance is below the radii sum, so c.radii is above 0
      // and this ratio is below 1.
      found.line("", passText(c) + " = " + formatGeneral(c.distance / c.radii, 3) +
                         " x the sum of their radii");
    }
    if (r.collisions.size() > kListedCollisions) {
      found.line("", "and " + std::to_string(r.collisions.size() - kListedCollisions) + " more");
    }
  }
  if (r.stepScale > 0.0) {
    const PreviewPass& s = r.stepScalePass;
    // stepScale is in periods and a time unit holds kPeriodsPerTimeUnit periods: 0.02 P gives
    // 0.0002 time units when that constant is 100.
    found.line("time-step scale", formatGeneral(r.stepScale / kPeriodsPerTimeUnit, 3) +
                                      " time units (" + formatGeneral(r.stepScale, 3) +
                                      " P): distance over relative speed of");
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
  if (count < 2 || r.periodsDone == 0.0) return;
  found.note("drift: each orbiting body's distance, in a, from where the Kepler orbit about");
  found.note("body 1 of its initial state (mu = m1 + m S) would put it");
  const int samples = static_cast<int>(r.sampleTimes.size());
  std::vector<int> shown;
  if (samples <= kMostDriftColumns) {
    for (int k = 0; k < samples; ++k) shown.push_back(k);
  } else {
    // Picks kMostDriftColumns samples spread evenly, always ending at the last. With 20 samples, c
    // = 1..8 gives indices 2, 4, 7, 9, 12, 14, 17, 19.
    for (int c = 1; c <= kMostDriftColumns; ++c) {
      shown.push_back(
          static_cast<int>(std::ceil(c * static_cast<double>(samples) / kMostDriftColumns)) - 1);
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
  // The search for the largest drift covers every sample and every body, including columns and
  // rows the table leaves out. Starting at -1 means NaN drifts, from bodies that start at body 1's
  // place, never win. If every drift is NaN, the "largest drift" line at the end is skipped.
  double worst = -1.0;
  for (int i = 0; i < count - 1; ++i) {
    for (int k = 0; k < samples; ++k) {
      if (r.drift[i][k] > worst) {
        worst = r.drift[i][k];
        worstBody = i;
        worstSample = k;
      }
    }
  }
  auto row = [&](int i) {
    // Drift row i belongs to body i + 2, since body 1 is the centre the Kepler orbits are taken
    // about.
    std::string line = padLeft(std::to_string(i + 2), 7);
    for (size_t c = 0; c < shown.size(); ++c) {
      line += " " + padLeft(small(r.drift[i][shown[c]]), std::max<int>(12, labels[c].size()));
    }
    found.text += line + "\n";
  };
  const int rows = count - 1;
  if (rows <= kFullTableLimit) {
    for (int i = 0; i < rows; ++i) row(i);
  } else {
    for (int i = 0; i < kRowsAtEachEnd; ++i) row(i);
    // This count is rows - 20: everything between the first ten rows and the last ten.
    found.text += "    ... " + std::to_string(rows - 2 * kRowsAtEachEnd) + " bodies more\n";
    for (int i = rows - kRowsAtEachEnd; i < rows; ++i) row(i);
  }
  if (worst >= 0.0) {
    found.line("largest drift", bodyName(worstBody + 2) + ", " + formatGeneral(worst, 3) +
                                    " a at t = " + formatGeneral(r.sampleTimes[worstSample], 6) +
                                    " P");
  }
}
