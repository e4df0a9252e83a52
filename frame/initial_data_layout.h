#pragma once

#include <cstdint>
#include <iterator>
#include <span>

// The initial-data file's layout, described once: the run writes its records by these lists
// (frame/initial_data.cpp) and the checker reads them back by the same lists
// (check/data_file.cpp), so that a value moved here moves in both.
//
// The file is three kinds of free-format record, each a fixed list of values:
//
//   header   24 values, one record
//   body     15 values, one record per body, the central body first
//   trailer  15 values, one record
//
// Each value has a type (a real is written as a real, an integer as an integer), a quantity,
// and a meaning for messages. A value marked fixed is the same in every file a run writes.

// What a value of a record holds.
enum class DataValue : uint8_t {
  // header
  HeaderZero,       // 0.0, the run's headerZero[index]
  LargestMass,      // the largest body mass
  Momentum,         // total momentum, component `index`
  AngularMomentum,  // total angular momentum, component `index`
  HeaderParameter,  // the parameter file's headerParameter
  IntegerOne,       // the integer 1
  HeaderOne,        // 1.0
  HeaderHalf,       // 0.5
  HeaderQuarter,    // 0.25
  CubeRootCount,    // the nearest integer to the cube root of the body count + 1
  // header and trailer
  BodyCount,  // the number of body records
  // body
  Mass,
  Position,         // component `index`
  Velocity,         // component `index`
  ReservedVectorA,  // 0.0, component `index`
  ReservedVectorB,  // 0.0, component `index`
  Radius,
  ReservedScalar,  // 0.0
  // trailer
  TrailerParameter,  // the parameter file's trailerParameter
  MassUnit,          // kg
  LengthUnit,        // m
  VelocityScale,     // s/m: an SI velocity times it is a file velocity
  IntegerZero,       // the integer 0
};

enum class ValueType : uint8_t { Real, Integer };

// One value of a record.
struct LayoutValue {
  DataValue what = DataValue::HeaderZero;
  ValueType type = ValueType::Real;
  int index = 0;             // 1-3 for x, y, z of a vector; n of headerZero; 0 for the rest
  bool fixed = false;        // a run writes `fixedValue` here in every file
  double fixedValue = 0.0;   // when fixed
  const char* meaning = "";  // for messages: "momentum x", "number of bodies"
};

namespace initial_data_layout_detail {

constexpr LayoutValue real(DataValue what, const char* meaning, int index = 0) {
  return {what, ValueType::Real, index, false, 0.0, meaning};
}
constexpr LayoutValue integer(DataValue what, const char* meaning) {
  return {what, ValueType::Integer, 0, false, 0.0, meaning};
}
constexpr LayoutValue fixedReal(DataValue what, double value, const char* meaning, int index = 0) {
  return {what, ValueType::Real, index, true, value, meaning};
}
constexpr LayoutValue fixedInteger(DataValue what, int value, const char* meaning) {
  return {what, ValueType::Integer, 0, true, static_cast<double>(value), meaning};
}

using enum DataValue;

// The header record: 17 reals, the integers 1, 1 and the body count, the reals 1.0, 0.5,
// 0.25, and the cube-root count.
inline constexpr LayoutValue kHeader[] = {
    fixedReal(HeaderZero, 0.0, "0.0", 1),
    real(LargestMass, "largest mass"),
    fixedReal(HeaderZero, 0.0, "0.0", 2),
    fixedReal(HeaderZero, 0.0, "0.0", 3),
    real(Momentum, "momentum x", 1),
    real(Momentum, "momentum y", 2),
    real(Momentum, "momentum z", 3),
    real(AngularMomentum, "angular momentum x", 1),
    real(AngularMomentum, "angular momentum y", 2),
    real(AngularMomentum, "angular momentum z", 3),
    fixedReal(HeaderZero, 0.0, "0.0", 4),
    fixedReal(HeaderZero, 0.0, "0.0", 5),
    fixedReal(HeaderZero, 0.0, "0.0", 6),
    fixedReal(HeaderZero, 0.0, "0.0", 7),
    fixedReal(HeaderZero, 0.0, "0.0", 8),
    fixedReal(HeaderZero, 0.0, "0.0", 9),
    real(HeaderParameter, "header parameter"),
    fixedInteger(IntegerOne, 1, "integer 1"),
    fixedInteger(IntegerOne, 1, "integer 1"),
    integer(BodyCount, "number of bodies"),
    fixedReal(HeaderOne, 1.0, "1.0"),
    fixedReal(HeaderHalf, 0.5, "0.5"),
    fixedReal(HeaderQuarter, 0.25, "0.25"),
    integer(CubeRootCount, "cube-root count"),
};

// A body record: mass, position, velocity, two reserved vectors, radius, a reserved scalar;
// 15 reals.
inline constexpr LayoutValue kBody[] = {
    real(Mass, "mass"),
    real(Position, "x position", 1),
    real(Position, "y position", 2),
    real(Position, "z position", 3),
    real(Velocity, "x velocity", 1),
    real(Velocity, "y velocity", 2),
    real(Velocity, "z velocity", 3),
    fixedReal(ReservedVectorA, 0.0, "reserved 0.0", 1),
    fixedReal(ReservedVectorA, 0.0, "reserved 0.0", 2),
    fixedReal(ReservedVectorA, 0.0, "reserved 0.0", 3),
    fixedReal(ReservedVectorB, 0.0, "reserved 0.0", 1),
    fixedReal(ReservedVectorB, 0.0, "reserved 0.0", 2),
    fixedReal(ReservedVectorB, 0.0, "reserved 0.0", 3),
    real(Radius, "radius"),
    fixedReal(ReservedScalar, 0.0, "reserved 0.0"),
};

// The trailer record: two integers, the three units that turn the file's values back into SI
// units, ten integer zeros.
inline constexpr LayoutValue kTrailer[] = {
    integer(TrailerParameter, "trailer parameter"),
    integer(BodyCount, "number of bodies"),
    real(MassUnit, "mass unit"),
    real(LengthUnit, "length unit"),
    real(VelocityScale, "velocity scale"),
    fixedInteger(IntegerZero, 0, "integer 0"),
    fixedInteger(IntegerZero, 0, "integer 0"),
    fixedInteger(IntegerZero, 0, "integer 0"),
    fixedInteger(IntegerZero, 0, "integer 0"),
    fixedInteger(IntegerZero, 0, "integer 0"),
    fixedInteger(IntegerZero, 0, "integer 0"),
    fixedInteger(IntegerZero, 0, "integer 0"),
    fixedInteger(IntegerZero, 0, "integer 0"),
    fixedInteger(IntegerZero, 0, "integer 0"),
    fixedInteger(IntegerZero, 0, "integer 0"),
};

}  // namespace initial_data_layout_detail

inline constexpr const auto& kHeaderLayout = initial_data_layout_detail::kHeader;
inline constexpr const auto& kBodyLayout = initial_data_layout_detail::kBody;
inline constexpr const auto& kTrailerLayout = initial_data_layout_detail::kTrailer;

constexpr int kHeaderValueCount = static_cast<int>(std::size(kHeaderLayout));
constexpr int kBodyValueCount = static_cast<int>(std::size(kBodyLayout));
constexpr int kTrailerValueCount = static_cast<int>(std::size(kTrailerLayout));

// The 1-based position in `layout` of the first value holding `what`, or 0 when none does:
// valueAt(kHeaderLayout, DataValue::Momentum) is 5, momentum x.
constexpr int valueAt(std::span<const LayoutValue> layout, DataValue what) {
  for (size_t n = 0; n < layout.size(); ++n) {
    if (layout[n].what == what) return static_cast<int>(n) + 1;
  }
  return 0;
}

// The value a run always writes for `what`. REQUIRES: `layout` holds `what`, fixed.
constexpr double fixedValueOf(std::span<const LayoutValue> layout, DataValue what) {
  return layout[valueAt(layout, what) - 1].fixedValue;
}

// The value at 1-based `position` of a record. REQUIRES: 1 <= position <= the record's size.
constexpr const LayoutValue& headerValue(int position) { return kHeaderLayout[position - 1]; }
constexpr const LayoutValue& bodyValue(int position) { return kBodyLayout[position - 1]; }
constexpr const LayoutValue& trailerValue(int position) { return kTrailerLayout[position - 1]; }

static_assert(kHeaderValueCount == 24 && kBodyValueCount == 15 && kTrailerValueCount == 15,
              "the record sizes the comment at the top gives");
