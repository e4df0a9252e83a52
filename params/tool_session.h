#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "params/default_parameters.h"
#include "params/params_tool.h"
#include "state/parameter_file.h"
#include "state/parameters.h"
#include "textio/status.h"

// What the parts of kelvara4-params share: the options of its command line, the values the
// records not named take, and the lines it adds for standard error.

constexpr const char* kProgram = "kelvara4-params";
constexpr std::string_view kShippedExample = "examples/default/Kelvara4.dat";

// The command line, as runParamsTool reads it.
struct Options {
  bool explain = false;
  bool strict = false;  // --strict: with --explain, a note is a failure
  bool round = false;   // --round: a real that does not fit is rounded to fit
  bool hasOutput = false;
  std::string outputPath;  // the file of -o
  bool hasBase = false;
  std::string basePath;               // the file of --from
  std::vector<std::string> operands;  // NAME=VALUE, or the file to explain
};

// The values records not named take: the shipped example's, or those of the file of --from
// as kelvara4 reads it.
struct Base {
  Parameters values = kDefaultParameters;
  std::string path;                // the file of --from; "" for the shipped example
  bool shipped = true;             // the built-in values of the shipped example
  std::vector<std::string> notes;  // the run's notes on the file of --from
};

// Appends one line for standard error, escaped as escapeText does: nothing in it can end the
// line early or forge another.
void addError(ToolOutput& output, int status, std::string_view line);

// Appends one line for standard error that leaves the status as it is.
void addNote(ToolOutput& output, std::string_view line);

// An output that holds only `line`, with the usage status.
ToolOutput usageError(std::string_view line);

// Reads the parameter file `path` as kelvara4 reads it: its records into `values`, how the read
// went into `report`. Returns the failure to open it, if any (then `report` is untouched).
Status readAsTheRunDoes(const std::string& path, Parameters& values, ParameterFileReport& report);

// Reads the base: the file of --from as kelvara4 reads it, when there is one, and adds the
// run's notes on it to `output`. A file the run cannot open or read to its thirteenth record
// is refused: the failure, described in the run's own words, is added to `output` and the
// result is false.
bool loadBase(const Options& options, Base& base, ToolOutput& output);
