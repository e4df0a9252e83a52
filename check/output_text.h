#pragma once

#include <string>

#include "textio/status.h"

// The files the checker writes besides its summary (the CSV file, the picture), through the
// run's own output layer (textio/output_file.h): a regular file, or a name with no file yet,
// is written whole into a new temporary file beside it and put in place under its name only
// once complete, so that a failure leaves the file as it was; a symbolic link writes the file
// it leads to and stays a link; a named pipe or a device is written in place; an existing file
// the user may not write is not replaced; a replaced file keeps its permission bits.

// Writes `text` to the file `name`, byte for byte (no line ends added). Returns success or the
// failure (its cause "No space left on device"); on failure any file under the name is as it
// was (a pipe or a device may have taken part of the text).
Status writeOutputText(const std::string& name, const std::string& text);
