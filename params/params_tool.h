#pragma once

#include <span>
#include <string>

// kelvara4-params behind its command line, for the program entry and the tests: writes a
// parameter file from NAME=VALUE arguments, or explains how the run reads one.

struct ToolOutput {
  int status = 0;   // kStatusDone, kStatusRefused or kStatusUsage
  std::string out;  // for standard output: the parameter file (without -o), the explanation,
                    // the help or the version
  std::string err;  // for standard error: one line per failure, each after "kelvara4-params: "
};

// The exit statuses.
constexpr int kStatusDone = 0;     // written; explained, and the run accepts the file
constexpr int kStatusRefused = 1;  // a value refused, a failed write; a file the run refuses
constexpr int kStatusUsage = 2;    // the command line is wrong

// Runs the tool on the command-line arguments (without the program name), in the working
// directory. Nothing is written to a file but the parameter file of -o, and that only whole,
// when every value is taken. REQUIRES: prepareForOutputs was called.
ToolOutput runParamsTool(std::span<const std::string> arguments);

// The text of --help.
std::string paramsHelpText();
