/*
 * Tests the checks that guard a run's files and results. checkDataFileName refuses a data file
 * name that would land on the parameter, override or report file, checkReportFileName refuses a
 * report that would land on an input, and checkResultsFinite names the first result that is not
 * finite. Each returns statuses that causesOf turns into message strings, with an empty list
 * meaning accepted. Tests that touch files move into a temporary directory and move back at the
 * end.
 */
#include "run/validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "tests/e2e/run_harness.h"
#include "tests/status_printing.h"
#include "textio/file_channel.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Copies at most field.size() characters and blanks the rest.
void setName(Name12& field, const char* value) {
  field.fill(' ');
  std::memcpy(field.data(), value, std::min(std::strlen(value), field.size()));
}

// A run state holding valid parameters.
std::unique_ptr<RunState> validRun() {
  // Values that pass the parameter checks, with the file names the checks compare against.
  auto run = std::make_unique<RunState>();
  run->orbiterCount = 8;
  run->totalMass = 2e30;
  run->centralMassFraction = 0.99;
  run->semiMajorAxisAu = 5.2;
  run->eccentricity = 0.05;
  run->bodyDensity = 1300.0;
  setName(run->parameterFileName, "Kelvara4.dat");
  setName(run->reportFileName, "Kelvara4Err");
  setName(run->overrideFileName, "file_okf.dat");
  setName(run->initialDataFileName, "out.dat");
  return run;
}

// The name is checked by the file it would land on, however it is spelled or linked.
TEST(CheckDataFileName, RefusesNamesThatLandOnTheRunsOwnFiles) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  writeFile("Kelvara4.dat", "parameters\n");
  std::filesystem::create_directory("sub");
  // A hard link gives a second name for the parameter file; the links below are made to test names
  // that only resolve through them.
  std::filesystem::create_hard_link("Kelvara4.dat", "alias.dat");
  std::filesystem::create_symlink("Kelvara4Err", "toReport");          // dangling
  // The target is relative to sub, so it points at file_okf.dat in the temporary directory even
  // though that file does not exist.
  std::filesystem::create_symlink("../file_okf.dat", "sub/toOverride");  // dangling, relative
  std::filesystem::create_symlink("loop", "loop");
  const std::string absolute = (dir.path() / "Kelvara4.dat").string();
  struct Case {
    std::string name;
    NameSource source;
    const char* refusedAs;  // null: accepted
  };
  // Names are compared as written: " Kelvara4.dat", with its leading blank, and "kelvara4err",
  // spelled with different case, are other files. A self-referencing link is let through. The
  // length limit falls between 259 accepted and 260 refused, and an embedded code-0 character is
  // refused.
  const Case cases[] = {
      {"out.dat", NameSource::Record12, nullptr},
      {" Kelvara4.dat", NameSource::Argument, nullptr},  // another file: the name as it stands
      {"kelvara4err", NameSource::Console, nullptr},
      {"Kelvara4.dat", NameSource::Record12, "the parameter file"},
      {"alias.dat", NameSource::Argument, "the parameter file"},  // a hard link
      {absolute, NameSource::Argument, "the parameter file"},
      {"file_okf.dat", NameSource::Record12, "the override file"},  // not there: would make it
      {"./file_okf.dat", NameSource::Console, "the override file"},
      {"sub/toOverride", NameSource::Argument, "the override file"},
      {"Kelvara4Err", NameSource::Record12, "the report file"},
      {"sub/../Kelvara4Err", NameSource::Argument, "the report file"},
      {"toReport", NameSource::Argument, "the report file"},
      {"loop", NameSource::Argument, nullptr},  // opens nothing: its open says why
      {std::string(259, 'a'), NameSource::Console, nullptr},
      {std::string(260, 'a'), NameSource::Console, "characters long"},
      {std::string("ab\0cd", 5), NameSource::Console, "code 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto messages =
        causesOf(checkDataFileName(*validRun(), DataFileName{c.name, c.source, 2}));
    if (c.refusedAs == nullptr) {
      EXPECT_TRUE(messages.empty()) << messages[0];
      continue;
    }
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find(c.refusedAs)) << messages[0];
    // The message says where the name came from.
    const char* source = c.source == NameSource::Record12   ? "parameter file record 12"
                         : c.source == NameSource::Argument ? "command-line argument 2"
                                                            : "the answer at the console";
    EXPECT_TRUE(messages[0].starts_with(source)) << messages[0];
  }
  std::filesystem::current_path(previous);
}

TEST(CheckReportFileName, RefusesAReportThatLandsOnAnInput) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  writeFile("Kelvara4.dat", "parameters\n");
  EXPECT_TRUE(checkReportFileName(*validRun()).empty());
  // A report named Kelvara4Err would be written through this link onto the override file.
  std::filesystem::create_symlink("file_okf.dat", "Kelvara4Err");  // dangling
  const auto messages = causesOf(checkReportFileName(*validRun()));
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(
      "the report file Kelvara4Err is the override file file_okf.dat: the report must not "
      "overwrite it",
      messages[0]);
  std::filesystem::current_path(previous);
}

TEST(CheckResultsFinite, NamesTheFirstQuantityThatOverflowed) {
  auto run = validRun();
  // With the results left at their defaults, all are finite; then two quantities are spoiled to
  // show that only the first is named.
  run->bodyCount = 9;
  run->periodYears = 11.86;
  EXPECT_TRUE(checkResultsFinite(*run).empty());
  run->bodyRadius[9] = kInf;
  run->minPairDistance = kNaN;
  const auto messages = causesOf(checkResultsFinite(*run));
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(
      "the result bodyRadius of body 9 is infinity: the parameters are too extreme for double "
      "precision (1 later results are not finite either)",
      messages[0]);
}

}  // namespace
