/*
 * Checks kDefaultParameters against the shipped example in both directions. Reading the example as
 * the run does yields exactly the defaults with no notes. Formatting the defaults and reading that
 * text back also returns the same values. It also checks toName12's padding of names to twelve
 * characters.
 */
#include "params/default_parameters.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "params/parameter_writer.h"
#include "tests/params/params_test_support.h"
#include "tests/status_printing.h"

namespace {

// Built from the source-directory macro, so the shipped file is found whatever the test's working
// directory.
const std::filesystem::path kDefaultExample =
    std::filesystem::path(KELVARA4_SOURCE_DIR) / "examples" / "default" / "Kelvara4.dat";

}  // namespace

// Unnamed parameters take the shipped example's values: the same that the run reads from it.
TEST(DefaultParameters, AreWhatTheRunReadsFromTheShippedExample) {
  const params_test::ReadBack read = params_test::readAsTheRunDoes(kDefaultExample);
  ASSERT_TRUE(read.report.complete());
  EXPECT_EQ(std::vector<std::string>{}, read.notes);
  params_test::expectSameParameters(read.values, kDefaultParameters);
}

TEST(DefaultParameters, WrittenOutReadBackAsThemselves) {
  const ParameterFileText file = formatParameterFile(kDefaultParameters);
  // Formatting must report no problems first, so a failed write is not mistaken for a value
  // mismatch.
  ASSERT_EQ(std::vector<std::string>{}, causesOf(file.problems));
  const params_test::ReadBack read = params_test::readTextAsTheRunDoes(file.text);
  ASSERT_TRUE(read.report.complete());
  EXPECT_EQ(std::vector<std::string>{}, read.notes);
  params_test::expectSameParameters(kDefaultParameters, read.values);
}

TEST(ToName12, PadsTheNameWithBlanksToTwelveCharacters) {
  struct Case {
    const char* name;
    const char* field;
  };
  // Covers an empty name padded to twelve blanks and a name of exactly twelve characters left
  // unchanged.
  const Case cases[] = {
      {"", "            "}, {"ring8.dat", "ring8.dat   "}, {"abcdefghijkl", "abcdefghijkl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Name12 field = toName12(c.name);
    EXPECT_EQ(c.field, std::string(field.begin(), field.end()));
  }
}
