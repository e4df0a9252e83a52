#include "frame/contacts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "frame/closest_pair.h"
#include "textio/free_format_writer.h"

namespace {

double distanceBetween(const RunState& run, int i, int j) {
  const Vec3& a = run.barycentricPosition[i];
  const Vec3& b = run.barycentricPosition[j];
  const double dx = b[1] - a[1];
  const double dy = b[2] - a[2];
  const double dz = b[3] - a[3];
  return std::sqrt((dz * dz + dy * dy) + dx * dx);
}

// Whether the initial-data file shows the two bodies at one place: each coordinate of one is
// written as the same 16 digits as that of the other, whatever their last bits. Two values
// written alike differ by less than a unit of their 16th digit, at most 1e-15 of the larger;
// only pairs that close are formatted.
bool writtenAtOnePlace(const RunState& run, int i, int j) {
  const Vec3& a = run.barycentricPosition[i];
  const Vec3& b = run.barycentricPosition[j];
  for (int axis = 1; axis <= 3; ++axis) {
    if (std::fabs(a[axis] - b[axis]) > 2e-15 * std::max(std::fabs(a[axis]), std::fabs(b[axis]))) {
      return false;
    }
  }
  for (int axis = 1; axis <= 3; ++axis) {
    if (formatFreeReal(a[axis]) != formatFreeReal(b[axis])) return false;
  }
  return true;
}

// Counts the pair (i, j), i < j, in its class when it is one; the closest pair of a class, and
// among equal distances the one with the larger numbers, is kept.
void addPair(const RunState& run, int i, int j, MassContacts& contacts) {
  if (i > j) std::swap(i, j);
  const double distance = distanceBetween(run, i, j);
  const double radiusSum = run.bodyRadius[i] + run.bodyRadius[j];
  ContactClass* pairs = nullptr;
  if (distance == 0.0 || writtenAtOnePlace(run, i, j)) {
    pairs = &contacts.samePlace;
  } else if (distance < radiusSum) {
    pairs = &contacts.overlapping;
  } else {
    return;
  }
  const bool later = j > pairs->first || (j == pairs->first && i > pairs->second);
  if (pairs->pairs == 0 || distance < pairs->distance ||
      (distance == pairs->distance && later)) {
    pairs->first = j;
    pairs->second = i;
    pairs->distance = distance;
    pairs->radiusSum = radiusSum;
  }
  ++pairs->pairs;
}

}  // namespace

MassContacts findMassContacts(const RunState& run) {
  MassContacts contacts;
  const int bodies = run.bodyCount;
  // The central body against each orbiting body.
  if (run.bodyMass[1] != 0.0) {
    for (int j = 2; j <= bodies; ++j) {
      if (run.bodyMass[j] != 0.0) addPair(run, 1, j, contacts);
    }
  }
  // The orbiting bodies share one mass and one radius: with none, or a massless one, there is
  // nothing more to find.
  if (bodies < 3 || run.bodyMass[2] == 0.0) return contacts;
  const int axis = widestAxis(run.barycentricPosition, 2, bodies);
  // A pair's distance is never less than its distance along the axis (the three squares are
  // not negative, and rounding keeps order); the margin covers the rounding of the square.
  // Coordinates written alike differ by less than a unit of their 16th digit: so that such
  // pairs are compared even when the radii are smaller still, the reach is at least that.
  double largest = 0.0;
  for (int i = 2; i <= bodies; ++i) {
    largest = std::max(largest, std::fabs(run.barycentricPosition[i][axis]));
  }
  const double reach = std::max(2.0 * run.bodyRadius[2] * (1.0 + 1e-12), 2e-15 * largest);
  // The closest pair of orbiting bodies is known, in metres: when even it lies well beyond the
  // reach, no pair of them can touch. (Scaling, inclining and shifting the bodies change their
  // distances by a few roundings, far less than the margins here.)
  const double closestApart = run.minPairDistance / run.lengthUnit;
  if (closestApart > 2.0 * reach && closestApart > 1e-12 * largest) return contacts;

  std::array<int, kMaxOrbiters> order;
  const int n = bodies - 1;
  std::iota(order.begin(), order.begin() + n, 2);
  const auto key = [&run, axis](int i) { return run.barycentricPosition[i][axis]; };
  std::sort(order.begin(), order.begin() + n, [&key](int a, int b) { return key(a) < key(b); });
  for (int a = 0; a < n; ++a) {
    for (int b = a + 1; b < n; ++b) {
      if (key(order[b]) - key(order[a]) > reach) break;
      addPair(run, order[a], order[b], contacts);
    }
  }
  return contacts;
}
