#pragma once

#include <span>
#include <string>

#include "state/run_state.h"
#include "textio/status.h"

// Where the initial-data file's name came from.
enum class NameSource { Record12, Argument, Console };

// The name the initial-data file is opened under, resolved once and checked before anything is
// written.
struct DataFileName {
  std::string name;
  NameSource source = NameSource::Record12;
  int argument = 0;  // for NameSource::Argument: its position on the command line, from 1
};

// The command-line arguments, which name the initial-data file when record 12 is blank; each
// is taken at most once, the first first.
struct ArgumentQueue {
  std::span<const std::string> arguments;
  size_t next = 0;  // the first argument not yet taken
};

// Resolves the initial-data file's name: record 12 without its leading and trailing blanks;
// when nothing is left, the next argument that is not empty or all blanks, as it stands (blank
// ones are passed over); when there is none, the answer to the console's question "File name
// missing or blank - please enter file name", CR LF, "UNIT 5? ", without leading and trailing
// blanks (a blank answer asks again). Returns success, or the failure to read standard input,
// or a refusal when it ends before a name is given.
[[nodiscard]] Status resolveDataFileName(const Name12& record12, ArgumentQueue& arguments,
                                         DataFileName& resolved);

// Where a name came from, for messages: "parameter file record 12, initialDataFileName,",
// "command-line argument 2", "the answer at the console".
std::string describeNameSource(const DataFileName& name);
