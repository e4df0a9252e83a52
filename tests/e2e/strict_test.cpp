// kelvara4 --strict: each kind of note the run can give ends a strict run as a refusal, in the
// note's own words, with status 1 and the folder exactly as it was (earlier outputs untouched,
// no file created); a run without notes is the same run with or without --strict.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/fault_helpers.h"
#include "tests/e2e/run_harness.h"

namespace fs = std::filesystem;

namespace {

struct Inputs {
  const char* what;
  std::string parameters;
  const char* override = nullptr;  // the override file's text; "/" makes it a directory
  std::vector<std::string> args = {};
  std::string stdinText = {};
};

// The parameter file of case `name` with a minus sign in column 59 of record `number`, the
// label's last column, before the field's own text.
std::string withSignInLabel(const std::string& name, int number) {
  std::string text = readFile(faults::kCases / name / "Kelvara4.dat");
  size_t line = 0;
  for (int k = 1; k < number; ++k) line = text.find('\n', line) + 1;
  text[line + 58] = '-';
  return text;
}

void writeInputs(const fs::path& dir, const Inputs& inputs) {
  writeFile(dir / "Kelvara4.dat", inputs.parameters);
  if (inputs.override == nullptr) return;
  if (std::string(inputs.override) == "/") {
    fs::create_directory(dir / "file_okf.dat");
  } else {
    writeFile(dir / "file_okf.dat", inputs.override);
  }
}

RunResult runWith(const fs::path& dir, const Inputs& inputs, bool strict) {
  RunOptions options;
  if (strict) options.args.push_back("--strict");
  options.args.insert(options.args.end(), inputs.args.begin(), inputs.args.end());
  options.stdinText = inputs.stdinText;
  return runProgramWith(dir, options);
}

// "kelvara4: note: X\n..." -> "kelvara4: run refused (--strict): X\n...": the lines a strict
// run gives for the notes of a run that is not.
std::string asRefusals(const std::string& notes) {
  const std::string note = "kelvara4: note: ";
  std::string refusals;
  size_t at = 0;
  while (at < notes.size()) {
    const size_t end = notes.find('\n', at) + 1;
    std::string line = notes.substr(at, end - at);
    EXPECT_TRUE(line.starts_with(note)) << line;
    refusals += "kelvara4: run refused (--strict): " + line.substr(note.size());
    at = end;
  }
  return refusals;
}

}  // namespace

TEST(Strict, EveryKindOfNoteIsARefusalThatLeavesTheFolderAsItWas) {
  using faults::withFields;
  const std::string periN4 = readFile(faults::kCases / "periN4" / "Kelvara4.dat");
  const Inputs cases[] = {
      {"digits without a decimal point", withFields("periN4", {{4, "    250000"}})},
      {"a value past its field", withFields("periN4", {{13, "           7x"}})},
      {"a sign in the label's last column", withSignInLabel("periN4", 5)},
      {"an unused argument", periN4, nullptr, {"extra.dat"}},
      {"an override value that is not a number", periN4, "quarter\n"},
      {"an empty override file", periN4, ""},
      {"an override file that is a directory", periN4, "/"},
      {"bodies with mass at one place", withFields("periFlat", {})},
      {"overlapping bodies", withFields("periFlat", {{6, "0.3"}, {7, "3.0"}})},
      {"the Kepler-orbit layout near e = -1",
       withFields("keplerNegEcc", {{1, "200"}, {5, "-.9999999"}, {9, "1.0D+25"}})},
      {"notes before a blank name is asked for",
       withFields("periN4", {{4, "    250000"}, {12, ""}}), nullptr, {}, "asked.dat\n"},
      {"one orbiting body with mass", withFields("periN1", {})},
      {"several notes", withFields("periFlat", {{11, "1"}}), nullptr, {"a", "b"}},
  };
  for (const Inputs& c : cases) {
    SCOPED_TRACE(c.what);
    // The run as it is: it notes, and writes its files.
    TempDir plain;
    writeInputs(plain.path(), c);
    const RunResult noted = runWith(plain.path(), c, false);
    ASSERT_EQ(0, noted.status) << noted.err;
    ASSERT_NE("", noted.err);

    // A strict run in a folder holding earlier files of the same names: none changes, none
    // is added, and the notes are refusals in the same words.
    TempDir dir;
    writeInputs(dir.path(), c);
    for (const auto& entry : fs::directory_iterator(plain.path())) {
      const fs::path name = entry.path().filename();
      if (name == "Kelvara4.dat" || name == "file_okf.dat") continue;
      writeFile(dir.path() / name, "an earlier " + name.string() + "\n");
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) faults::makeOld(entry.path());
    const auto before = faults::snapshot(dir.path());
    const RunResult strict = runWith(dir.path(), c, true);
    EXPECT_EQ(1, strict.status);
    EXPECT_EQ("", strict.out);  // a blank name is not asked for
    EXPECT_EQ(asRefusals(noted.err), strict.err);
    EXPECT_EQ(before, faults::snapshot(dir.path()));
  }
}

// A strict run that is refused for its values too gives the notes first, then the refusals.
TEST(Strict, NotesComeBeforeTheRunsOwnRefusals) {
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat",
            faults::withFields("periN4", {{4, "    250000"}, {5, "1.0"}}));
  const RunResult result = runProgram(dir.path(), {"--strict"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(
      "kelvara4: run refused (--strict): parameter file record 4, semiMajorAxisAu, \"250000\" "
      "has no decimal point and is read with five implied decimals as 2.5 AU; write 250000.0 "
      "for 250000 AU, or 2.5 to keep 2.5 AU\n"
      "kelvara4: run refused: parameter file record 5, eccentricity, is 1: it must be above -1 "
      "and below 1\n",
      result.err);
  EXPECT_EQ(std::vector<std::string>{"Kelvara4.dat"}, faults::namesIn(dir.path()));
}

// Without notes --strict changes nothing: the golden files, silently; only as the first
// argument is it an option.
TEST(Strict, ARunWithoutNotesIsTheSameRun) {
  for (const char* name : {"periN4", "keplerN7"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    writeFile(dir.path() / "Kelvara4.dat", readFile(faults::kCases / name / "Kelvara4.dat"));
    const RunResult result = runProgram(dir.path(), {"--strict"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("", result.err);
    for (const auto& entry : fs::directory_iterator(faults::kCases / name / "expected")) {
      if (entry.path().filename().string().starts_with(".")) continue;
      EXPECT_EQ(readFile(entry.path()), readFile(dir.path() / entry.path().filename()))
          << entry.path().filename();
    }
  }
  TempDir dir;
  writeFile(dir.path() / "Kelvara4.dat", faults::withFields("periN4", {{12, ""}}));
  const RunResult result = runProgram(dir.path(), {"named.dat", "--strict"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      "kelvara4: note: command-line argument 2, \"--strict\", is not used: argument 1 names the "
      "initial-data file\n",
      result.err);
}
