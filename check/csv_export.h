#pragma once

#include <string>

#include "check/data_file.h"

// The bodies of an initial-data file as comma-separated values, for a plotting script or
// another integrator: a header row, then one row per body with its number (1 the central
// body), mass, position x, y, z, velocity vx, vy, vz and radius. Numbers are the shortest text
// that reads back as the same double; each row ends with a line feed. The checker writes the
// text with writeOutputText (output_text.h).

// The units of the rows.
enum class CsvUnits {
  File,  // the file's own: mass unit M, length unit L, velocity unit L/T (G = 1)
  Si,    // kg, m, m/s, by the trailer's units
};

// The text of the CSV file. REQUIRES for CsvUnits::Si: the trailer's units finite and above 0.
std::string formatCsv(const InitialData& data, CsvUnits units);
