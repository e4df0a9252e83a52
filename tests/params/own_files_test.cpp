#include "params/own_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/status_printing.h"

// The run refuses an initial-data file that would overwrite its own files; the tool refuses
// the names that say so as spelled, in the run's words.
TEST(CheckRecord12Name, RefusesTheRunsOwnFilesInTheRunsWords) {
  const std::string source = "parameter file record 12, initialDataFileName, names '";
  const std::string tail = ": the initial-data file must not overwrite it";
  struct Case {
    std::string name;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"ring8.dat", {}},
      {"", {}},
      {"kelvara4.dat", {}},  // another file: names are case-sensitive
      {"out/Kelvara4Err", {}},
      {"Kelvara4.dat", {source + "Kelvara4.dat', which is the parameter file Kelvara4.dat" + tail}},
      {"./Kelvara4.dat",
       {source + "./Kelvara4.dat', which is the parameter file Kelvara4.dat" + tail}},
      {".//./file_okf.dat",
       {source + ".//./file_okf.dat', which is the override file file_okf.dat" + tail}},
      {"Kelvara4Err", {source + "Kelvara4Err', which is the report file Kelvara4Err" + tail}},
      {std::string("ab\0c", 4),
       {"parameter file record 12, initialDataFileName, holds a character of code 0, which no "
        "file name can hold"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.messages, causesOf(checkRecord12Name(c.name)));
  }
}
