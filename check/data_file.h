#pragma once

#include <array>
#include <string>
#include <vector>

#include "check/physics.h"
#include "frame/initial_data_layout.h"
#include "textio/status.h"

// The initial-data file as read back with the program's own free-format reader: one header
// record of 24 values, one record of 15 values per body, one trailer record of 15 values, as
// frame/initial_data_layout.h describes them.

// The header's values by kind, each in the layout's order.
struct HeaderRecord {
  std::array<double, 17> reals{};     // values 1-17, the reals before the first integer:
                                      // 0, largest mass, 0, 0, momentum (5-7), angular
                                      // momentum (8-10), 0 six times, header parameter
  std::array<int, 2> ones{};          // values 18, 19: 1 and 1
  int bodyCount = 0;                  // value 20
  std::array<double, 3> fractions{};  // values 21-23: 1.0, 0.5, 0.25
  int cubeRootCount = 0;              // value 24
};

// Value positions (0-based) inside HeaderRecord::reals and a body record, from the layout.
constexpr int kHeaderLargestMass = valueAt(kHeaderLayout, DataValue::LargestMass) - 1;
constexpr int kHeaderMomentum = valueAt(kHeaderLayout, DataValue::Momentum) - 1;
constexpr int kHeaderAngularMomentum = valueAt(kHeaderLayout, DataValue::AngularMomentum) - 1;
constexpr int kHeaderParameter = valueAt(kHeaderLayout, DataValue::HeaderParameter) - 1;
constexpr int kBodyMass = valueAt(kBodyLayout, DataValue::Mass) - 1;
constexpr int kBodyPosition = valueAt(kBodyLayout, DataValue::Position) - 1;
constexpr int kBodyVelocity = valueAt(kBodyLayout, DataValue::Velocity) - 1;
constexpr int kBodyRadius = valueAt(kBodyLayout, DataValue::Radius) - 1;
// 1-based positions of the counts, for messages.
constexpr int kHeaderBodyCountAt = valueAt(kHeaderLayout, DataValue::BodyCount);
constexpr int kHeaderCubeRootCountAt = valueAt(kHeaderLayout, DataValue::CubeRootCount);
constexpr int kTrailerBodyCountAt = valueAt(kTrailerLayout, DataValue::BodyCount);

using BodyRecord = std::array<double, kBodyValueCount>;

struct TrailerRecord {
  int trailerParameter = 0;     // value 1
  int bodyCount = 0;            // value 2
  double massUnit = 0.0;        // value 3, kg
  double lengthUnit = 0.0;      // value 4, m
  double velocityScale = 0.0;   // value 5, s/m: an SI velocity times it is a file velocity
  std::array<int, 10> zeros{};  // values 6-15
};

struct InitialData {
  HeaderRecord header;
  std::vector<BodyRecord> bodies;  // one per body record, the central body first
  TrailerRecord trailer;
};

// The value at 1-based `position` of the header or trailer, an integer as a double.
// REQUIRES: 1 <= position <= the record's size.
double headerNumber(const HeaderRecord& header, int position);
double trailerNumber(const TrailerRecord& trailer, int position);

// The bodies of the body records: mass, position, velocity and radius.
std::vector<Body> toBodies(const InitialData& data);

// Reads the file at `path` with openExisting and readFreeFormat: the header, as many body
// records as the header announces, the trailer with its integers read as integers, then
// nothing more. A header that announces more bodies than a run writes (1001) ends the read.
// When the typed read fails after the header, its records are read again (from memory: the
// file itself is read only once, so a named pipe works too) as the header and records of 15
// values up to the file's end: if that succeeds, the body records are those before the last
// record and the trailer is the last (the counts then disagree, which the caller reports).
// Returns success when the file was read, else a failure of kind Read whose cause names the
// record, the value and the line at which reading stopped and why (a value that is not a
// number or too large for a double, a missing value, the end of the file, a file that cannot
// be opened); `data` is then incomplete.
Status readInitialData(const std::string& path, InitialData& data);
