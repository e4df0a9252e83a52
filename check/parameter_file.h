#pragma once

#include <string>

#include "state/parameters.h"

// The thirteen parameters of a parameter file, read quietly for comparison, as a run reads
// them, and the name record 12 gives the initial-data file.
struct ParameterValues : Parameters {
  std::string dataFileName;  // record 12 without its leading and trailing blanks
};

// Reads records 1 to 13 of the parameter file at `path` as a run does. Returns "" when all
// thirteen were read, else a message naming the record that failed, its columns and text and
// why (the run's own read-error line, without its start).
std::string readParameterFile(const std::string& path, ParameterValues& values);
