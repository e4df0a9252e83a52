// Parameter names as typed: found in any case, and a misspelled one answered with the names
// it was probably meant to be.
#include "params/parameter_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ParameterNames, AreFoundInAnyCase) {
  for (const ParameterRecord& record : kParameterRecords) {
    std::string upper = record.name;
    // Uppercases by hand, ASCII only, so the result does not depend on the locale.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    EXPECT_EQ(&record, findParameterAnyCase(upper)) << upper;
    EXPECT_EQ(&record, findParameterAnyCase(record.name));
  }
  // A one-letter slip is not found, so lookup forgives only case, not spelling.
  EXPECT_EQ(nullptr, findParameterAnyCase("orbiterCounts"));
  EXPECT_EQ(nullptr, findParameterAnyCase(""));
}

TEST(ParameterNames, EditDistanceCountsEditsRegardlessOfCase) {
  struct Case {
    const char* a;
    const char* b;
    int distance;
  };
  // "ab"/"ba" = 1 counts a swap as one edit, while "ca"/"abc" = 3 shows that a swapped pair cannot
  // be edited again.
  const Case cases[] = {
      {"", "", 0},          {"", "abc", 3},          {"ABC", "abc", 0},
      {"ab", "ba", 1},      {"kitten", "sitting", 3}, {"eccentricty", "eccentricity", 1},
      {"tiltFatcor", "tiltFactor", 1}, {"ca", "abc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(c.distance, editDistance(c.a, c.b));
    // Both argument orders are checked, so the distance must be symmetric.
    EXPECT_EQ(c.distance, editDistance(c.b, c.a));
  }
}

TEST(ParameterNames, SuggestTheNamesMeant) {
  struct Case {
    const char* typed;
    const char* suggestion;
  };
  // At most two names are offered, joined by "or"; names too far from every parameter, such as
  // "speed", get an empty answer.
  const Case cases[] = {
      {"eccentricty", "did you mean eccentricity?"},
      {"Eccentricities", "did you mean eccentricity?"},
      {"semiMajorAxis", "did you mean semiMajorAxisAu?"},
      {"turnFacter", "did you mean turnFactor?"},
      {"tiltfactr", "did you mean tiltFactor?"},
      {"orbitercnt", "did you mean orbiterCount?"},
      {"inclination", "did you mean inclinationAngle?"},
      {"density", "did you mean bodyDensity?"},
      {"layout", "did you mean layoutMode?"},
      {"mass", "did you mean totalMass or centralMassFraction?"},
      {"factor", "did you mean turnFactor or tiltFactor?"},
      {"parameter", "did you mean headerParameter or trailerParameter?"},
      {"speed", ""},
      {"xy", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(c.suggestion, suggestParameters(c.typed));
  }
}
