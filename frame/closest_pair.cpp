#include "frame/closest_pair.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numeric>

// Testing the N(N-1) ordered pairs as they stand costs a square root each, about a million at
// N = 1000. The search below gives the same result, bit for bit, looking at a few pairs only:
//
// - The ordered pairs (i, j) and (j, i) have bit-identical distances (negating a difference is
//   exact), and of the two the one with the larger first body comes later in the loop. So
//   each unordered pair is tested once, as (i, j) with i > j, and among pairs at one distance
//   the winner is the one that comes last in the loop: the largest i, then the largest j.
// - With the bodies sorted along one axis, the squared difference c of two bodies' coordinates
//   on that axis never exceeds their squared sum s (the three squares are not negative and
//   rounding is monotone, so adding to c cannot give less than c), and sqrt is monotone: their
//   distance is at least sqrt(c). Partners farther along the sorted order are farther along
//   the axis. So once sqrt(c) exceeds the best distance so far, no later partner can match it.
// - Coordinates that are not finite cannot be sorted; the pairs are then tested one by one.

namespace {

// The distance of the ordered pair (i, j): dx = xj - xi, and so on, squares added in this
// order.
double pairDistance(const SlotVectors& position, int i, int j) {
  const double dx = position[j][1] - position[i][1];
  const double dy = position[j][2] - position[i][2];
  const double dz = position[j][3] - position[i][3];
  return std::sqrt((dz * dz + dy * dy) + dx * dx);
}

// The pair the literal loop would keep, among the pairs offered so far.
struct Closest {
  double distance;  // the loop's minimum: its start value until a pair is taken
  int first = 0;    // 0 until a pair is taken
  int second = 0;

  // Takes the ordered pair (i, j), i > j, when the loop would: it is closer, or as close and
  // later in the loop. A NaN distance is never taken.
  void offer(const SlotVectors& position, int i, int j) {
    const double d = pairDistance(position, i, j);
    const bool later = first == 0 || i > first || (i == first && j > second);
    if (d < distance || (d == distance && later)) {
      distance = d;
      first = i;
      second = j;
    }
  }
};

bool allFinite(const SlotVectors& position, int firstBody, int lastBody) {
  for (int i = firstBody; i <= lastBody; ++i) {
    for (int axis = 1; axis <= 3; ++axis) {
      if (!std::isfinite(position[i][axis])) return false;
    }
  }
  return true;
}

}  // namespace

int widestAxis(const SlotVectors& position, int firstBody, int lastBody) {
  int widest = 1;
  double widestSpread = -1.0;
  for (int axis = 1; axis <= 3; ++axis) {
    double low = position[firstBody][axis];
    double high = low;
    for (int i = firstBody; i <= lastBody; ++i) {
      low = std::min(low, position[i][axis]);
      high = std::max(high, position[i][axis]);
    }
    if (high - low > widestSpread) {
      widestSpread = high - low;
      widest = axis;
    }
  }
  return widest;
}

void findClosestPair(RunState& run) {
  const int n = run.orbiterCount;
  if (n < 2) return;
  assert(n <= kMaxOrbiters);
  const SlotVectors& position = run.bodyState[kPosition];
  const int last = n + 1;
  run.distance23 = pairDistance(position, 2, 3);

  Closest closest{run.minPairDistance};
  if (!allFinite(position, 2, last)) {
    for (int i = 2; i <= last; ++i) {
      for (int j = 2; j < i; ++j) closest.offer(position, i, j);
    }
  } else {
    const int axis = widestAxis(position, 2, last);
    std::array<int, kMaxOrbiters> order;
    std::iota(order.begin(), order.begin() + n, 2);
    std::sort(order.begin(), order.begin() + n,
              [&position, axis](int a, int b) { return position[a][axis] < position[b][axis]; });
    for (int a = 0; a < n; ++a) {
      for (int b = a + 1; b < n; ++b) {
        const double along = position[order[b]][axis] - position[order[a]][axis];
        if (std::sqrt(along * along) > closest.distance) break;
        closest.offer(position, std::max(order[a], order[b]), std::min(order[a], order[b]));
      }
    }
  }
  if (closest.first != 0) {
    run.minPairDistance = closest.distance;
    run.minPairFirst = closest.first;
    run.minPairSecond = closest.second;
  }
}
