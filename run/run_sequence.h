#pragma once

#include <span>
#include <string>

// The program's one run, with the command-line arguments (without the program name): sets the
// file names, reads the parameters, applies the override, builds the configuration, writes
// the initial-data file and the report and puts them in place. Returns the exit status: 0
// after a complete run, 1 after the read-error record. A run that is refused or fails stops
// the program with status 1 from inside, leaving every file as it was.
int runProgram(std::span<const std::string> arguments);
