#include "frame/contacts.h"

#include <algorithm>
#include <cmath>

namespace {

double distanceBetween(const RunState& run, int i, int j) {
  const Vec3& a = run.barycentricPosition[i];
  const Vec3& b = run.barycentricPosition[j];
  const double dx = b[1] - a[1];
  const double dy = b[2] - a[2];
  const double dz = b[3] - a[3];
  return std::sqrt((dz * dz + dy * dy) + dx * dx);
}

// Counts the pair (i, j), i < j, in its class when it is one; the closest pair of a class, and
// among equal distances the later one, is kept.
void addPair(const RunState& run, int i, int j, MassContacts& contacts) {
  const double distance = distanceBetween(run, i, j);
  const double radiusSum = run.bodyRadius[i] + run.bodyRadius[j];
  ContactClass* pairs = nullptr;
  if (distance == 0.0) {
    pairs = &contacts.samePlace;
  } else if (distance < radiusSum) {
    pairs = &contacts.overlapping;
  } else {
    return;
  }
  if (pairs->pairs == 0 || distance <= pairs->distance) {
    pairs->first = j;
    pairs->second = i;
    pairs->distance = distance;
    pairs->radiusSum = radiusSum;
  }
  ++pairs->pairs;
}

// Whether the orbiting bodies may touch each other: their closest pair, in metres, is within
// the sum of two orbiting bodies' radii, or too close for the file's sixteen digits to hold
// apart. Otherwise no pair of them needs to be looked at.
bool orbitersMayTouch(const RunState& run) {
  const int n = run.orbiterCount;
  if (n < 2 || run.bodyMass[2] == 0.0) return false;
  double largest = 0.0;  // the largest coordinate of an orbiting body, metres
  for (int i = 2; i <= n + 1; ++i) {
    for (int k = 1; k <= 3; ++k)
      largest = std::max(largest, std::fabs(run.bodyState[kPosition][i][k]));
  }
  const double radiusSum = 2.0 * run.bodyRadius[2] * run.lengthUnit;
  const double near = std::max(radiusSum * (1.0 + 1e-6), largest * 1e-12);
  return !(run.minPairDistance > near);
}

}  // namespace

MassContacts findMassContacts(const RunState& run) {
  MassContacts contacts;
  const int bodies = run.bodyCount;
  if (orbitersMayTouch(run)) {
    for (int i = 1; i <= bodies; ++i) {
      if (run.bodyMass[i] == 0.0) continue;
      for (int j = i + 1; j <= bodies; ++j) {
        if (run.bodyMass[j] != 0.0) addPair(run, i, j, contacts);
      }
    }
    return contacts;
  }
  // Only the central body can touch an orbiting body.
  if (run.bodyMass[1] == 0.0) return contacts;
  for (int j = 2; j <= bodies; ++j) {
    if (run.bodyMass[j] != 0.0) addPair(run, 1, j, contacts);
  }
  return contacts;
}
