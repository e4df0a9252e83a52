#include "frame/initial_data.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "frame/initial_data_layout.h"
#include "textio/file_channel.h"
#include "textio/free_format_writer.h"

namespace {

// The value of quantity `what` (component or slot `index`) for body `i` of the run. The
// quantity is a template argument so that each value of a record compiles to one load: the
// records are written from the layout tables, value by value, with no choice left to make
// while the thousand body records go out.
template <DataValue what>
double realValue(const RunState& run, int i, int index) {
  using enum DataValue;
  if constexpr (what == HeaderZero) return run.headerZero[index];
  if constexpr (what == LargestMass) return run.maxBodyMass;
  if constexpr (what == Momentum) return run.totalMomentum[index];
  if constexpr (what == AngularMomentum) return run.angularMomentum[index];
  if constexpr (what == HeaderParameter) return run.headerParameter;
  if constexpr (what == HeaderOne) return run.headerOne;
  if constexpr (what == HeaderHalf) return run.headerHalf;
  if constexpr (what == HeaderQuarter) return run.headerQuarter;
  if constexpr (what == Mass) return run.bodyMass[i];
  if constexpr (what == Position) return run.barycentricPosition[i][index];
  if constexpr (what == Velocity) return run.barycentricVelocity[i][index];
  if constexpr (what == ReservedVectorA) return run.reservedVectorA[i][index];
  if constexpr (what == ReservedVectorB) return run.reservedVectorB[i][index];
  if constexpr (what == Radius) return run.bodyRadius[i];
  if constexpr (what == ReservedScalar) return run.reservedScalar[i];
  if constexpr (what == MassUnit) return run.massUnit;
  if constexpr (what == LengthUnit) return run.lengthUnit;
  if constexpr (what == VelocityScale) return run.velocityScale;
  static_assert(what != BodyCount && what != CubeRootCount && what != TrailerParameter &&
                    what != IntegerOne && what != IntegerZero,
                "an integer quantity in a real value");
}

template <DataValue what>
int integerValue(const RunState& run, double fixedValue) {
  using enum DataValue;
  if constexpr (what == BodyCount) return run.bodyCount;
  if constexpr (what == CubeRootCount) return run.cubeRootCount;
  if constexpr (what == TrailerParameter) return run.trailerParameter;
  if constexpr (what == IntegerOne || what == IntegerZero) return static_cast<int>(fixedValue);
  static_assert(what == BodyCount || what == CubeRootCount || what == TrailerParameter ||
                    what == IntegerOne || what == IntegerZero,
                "a real quantity in an integer value");
}

// Value `n` of `layout`, for body `i` (0 for the header and trailer).
template <const auto& layout, size_t n>
void addValue(const RunState& run, int i, FreeFormatRecord& record) {
  constexpr LayoutValue v = layout[n];
  if constexpr (v.type == ValueType::Integer) {
    record.addInteger(integerValue<v.what>(run, v.fixedValue));
  } else {
    record.addReal(realValue<v.what>(run, i, v.index));
  }
}

// One record of `layout`, value by value, for body `i` (0 for the header and trailer).
template <const auto& layout>
void writeRecord(const RunState& run, int i, FreeFormatRecord& record) {
  [&]<size_t... n>(std::index_sequence<n...>) { (addValue<layout, n>(run, i, record), ...); }
  (std::make_index_sequence<std::size(layout)>());
  record.finishRecord();
}

}  // namespace

void computeInitialDataValues(RunState& run) {
  run.maxBodyMass = 0.0;
  for (int i = 1; i <= run.bodyCount; ++i) {
    for (int k = 1; k <= 3; ++k) {
      run.reservedVectorA[i][k] = fixedValueOf(kBodyLayout, DataValue::ReservedVectorA);
      run.reservedVectorB[i][k] = fixedValueOf(kBodyLayout, DataValue::ReservedVectorB);
    }
    run.reservedScalar[i] = fixedValueOf(kBodyLayout, DataValue::ReservedScalar);
    // homogeneous sphere: m = (4/3) pi r^3 rho
    run.bodyRadius[i] =
        std::pow((3.0 * run.bodyMass[i]) / (run.pi * run.scaledDensity * 4.0), run.oneThird);
    if (run.bodyMass[i] >= run.maxBodyMass) run.maxBodyMass = run.bodyMass[i];
  }

  run.headerOne = fixedValueOf(kHeaderLayout, DataValue::HeaderOne);
  run.headerHalf = fixedValueOf(kHeaderLayout, DataValue::HeaderHalf);
  run.headerQuarter = fixedValueOf(kHeaderLayout, DataValue::HeaderQuarter);

  // Nearest integer to the cube root of bodyCount + 1, rounding half away from zero.
  const double x = std::pow(static_cast<double>(run.bodyCount + 1), run.oneThird);
  const double t = x >= 0.0 ? x + 0.5 : x - 0.5;
  run.cubeRootCount = static_cast<int32_t>(t);

  for (int n = 1; n <= 9; ++n)
    run.headerZero[n] = fixedValueOf(kHeaderLayout, DataValue::HeaderZero);
}

Status writeInitialData(const RunState& run, std::string_view name) {
  FileChannel channel;
  if (openForOutput(channel, name).ok()) {
    // One statement object for every record, so that the body records, which repeat the mass
    // and radius of the orbiting bodies, convert each repeated value once.
    FreeFormatRecord record(channel);
    writeRecord<kHeaderLayout>(run, 0, record);
    for (int i = 1; i <= run.bodyCount; ++i) writeRecord<kBodyLayout>(run, i, record);
    writeRecord<kTrailerLayout>(run, 0, record);
  }
  return closeChannel(channel);
}
