#pragma once

#include <string>
#include <string_view>

#include "textio/io_status.h"

// Writes `text` to the file `name`, whole or not at all: into a new file beside it, which takes
// the name once every byte is in it and closed (output_file.h; a named pipe or a device is
// written in place). REQUIRES: prepareForOutputs was called, and no other output is pending.
// Returns the first failure ("open", "write", "close" or "replace", with the system's reason);
// the file under the name is then as it was, and no temporary file is left.
IoError writeWholeFile(const std::string& name, std::string_view text);
