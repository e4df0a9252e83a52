#pragma once

#include <string>

#include "state/parameters.h"
#include "textio/status.h"

// The thirteen parameters of a parameter file, read quietly for comparison, as a run reads
// them, and the name record 12 gives the initial-data file.
struct ParameterValues : Parameters {
  std::string dataFileName;  // record 12 without its leading and trailing blanks
};

// Reads records 1 to 13 of the parameter file at `path` as a run does. Returns success when all
// thirteen were read, else a failure of kind Read whose cause names the record that failed,
// its columns and text and why (the run's own read-error line, without its start), or says
// that the file cannot be opened.
Status readParameterFile(const std::string& path, ParameterValues& values);
