// The initial-data file's layout tied from both ends: the run's writer puts every value where
// the file's contract says, and the checker's reader takes each back from there, so that a
// value moved in the layout description shows here and not only in a golden file.
#include "check/data_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "frame/initial_data.h"
#include "frame/initial_data_layout.h"
#include "tests/status_printing.h"
#include "tests/test_files.h"
#include "textio/output_file.h"

namespace {

constexpr int kBodies = 3;

// A run whose every written value is distinct, the fixed ones too (the writer takes them from
// the run), so that a value written or read at another position shows.
std::unique_ptr<RunState> distinctRun() {
  auto run = std::make_unique<RunState>();
  run->bodyCount = kBodies;
  run->maxBodyMass = 2.5;
  for (int n = 1; n <= 9; ++n) run->headerZero[n] = 100.0 + n;
  for (int k = 1; k <= 3; ++k) {
    run->totalMomentum[k] = 10.0 + k;
    run->angularMomentum[k] = 20.0 + k;
  }
  run->headerParameter = 0.125;
  run->headerOne = 31.0;
  run->headerHalf = 32.0;
  run->headerQuarter = 33.0;
  run->cubeRootCount = 7;
  for (int i = 1; i <= kBodies; ++i) {
    run->bodyMass[i] = 1000.0 * i + 1.0;
    for (int k = 1; k <= 3; ++k) {
      run->barycentricPosition[i][k] = 1000.0 * i + 1.0 + k;
      run->barycentricVelocity[i][k] = 1000.0 * i + 4.0 + k;
      run->reservedVectorA[i][k] = 1000.0 * i + 7.0 + k;
      run->reservedVectorB[i][k] = 1000.0 * i + 10.0 + k;
    }
    run->bodyRadius[i] = 1000.0 * i + 14.0;
    run->reservedScalar[i] = 1000.0 * i + 15.0;
  }
  run->trailerParameter = -4;
  run->massUnit = 2.0e30;
  run->lengthUnit = 1.5e11;
  run->velocityScale = 3.0e-5;
  return run;
}

}  // namespace

TEST(InitialDataLayout, WriterAndReaderAgreeOnEveryPosition) {
  const std::unique_ptr<RunState> run = distinctRun();
  TempDir dir;
  const std::string path = dir.file("layout.dat");
  ASSERT_FALSE(writeInitialData(*run, path).failed());
  ASSERT_FALSE(commitOutputs().failed());
  InitialData data;
  ASSERT_EQ(Kind::Ok, readInitialData(path, data));

  // The header as the file's readers expect it, position by position.
  const double header[kHeaderValueCount] = {101,   2.5, 102, 103,     11,  12,  13,  21,
                                            22,    23,  104, 105,     106, 107, 108, 109,
                                            0.125, 1,   1,   kBodies, 31,  32,  33,  7};
  for (int position = 1; position <= kHeaderValueCount; ++position) {
    SCOPED_TRACE("header value " + std::to_string(position));
    EXPECT_EQ(header[position - 1], headerNumber(data.header, position));
  }
  ASSERT_EQ(static_cast<size_t>(kBodies), data.bodies.size());
  for (int i = 1; i <= kBodies; ++i) {
    for (int position = 1; position <= kBodyValueCount; ++position) {
      SCOPED_TRACE("body " + std::to_string(i) + " value " + std::to_string(position));
      EXPECT_EQ(1000.0 * i + position, data.bodies[i - 1][position - 1]);
    }
  }
  const double trailer[kTrailerValueCount] = {-4, kBodies, 2.0e30, 1.5e11, 3.0e-5, 0, 0, 0,
                                              0,  0,       0,      0,      0,      0, 0};
  for (int position = 1; position <= kTrailerValueCount; ++position) {
    SCOPED_TRACE("trailer value " + std::to_string(position));
    EXPECT_EQ(trailer[position - 1], trailerNumber(data.trailer, position));
  }

  // The checker's named positions land on the same values.
  EXPECT_EQ(2.5, data.header.reals[kHeaderLargestMass]);
  EXPECT_EQ(11.0, data.header.reals[kHeaderMomentum]);
  EXPECT_EQ(21.0, data.header.reals[kHeaderAngularMomentum]);
  EXPECT_EQ(0.125, data.header.reals[kHeaderParameter]);
  const std::vector<Body> bodies = toBodies(data);
  EXPECT_EQ(2001.0, bodies[1].mass);
  EXPECT_EQ(2004.0, bodies[1].position[2]);
  EXPECT_EQ(2005.0, bodies[1].velocity[0]);
  EXPECT_EQ(2014.0, bodies[1].radius);
}

// The integers are written as integers: the typed read takes them into integer targets, and
// a real in their place would not read.
TEST(InitialDataLayout, IntegerValuesAreTheCountsAndMarkers) {
  struct Case {
    const char* record;
    int position;
    const LayoutValue& value;
    const char* meaning;
  };
  const Case cases[] = {
      {"header", 18, headerValue(18), "integer 1"},
      {"header", 20, headerValue(20), "number of bodies"},
      {"header", 24, headerValue(24), "cube-root count"},
      {"trailer", 1, trailerValue(1), "trailer parameter"},
      {"trailer", 2, trailerValue(2), "number of bodies"},
      {"trailer", 15, trailerValue(15), "integer 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " value " + std::to_string(c.position));
    EXPECT_EQ(ValueType::Integer, c.value.type);
    EXPECT_STREQ(c.meaning, c.value.meaning);
  }
  int integers = 0;
  for (const LayoutValue& v : kHeaderLayout) integers += v.type == ValueType::Integer ? 1 : 0;
  EXPECT_EQ(4, integers);
  for (const LayoutValue& v : kBodyLayout) EXPECT_EQ(ValueType::Real, v.type) << v.meaning;
}
