#include "check/output_text.h"

#include "textio/output_file.h"

std::string writeOutputText(const std::string& name, const std::string& text) {
  // A signal that ends the checker meanwhile removes the temporary file first.
  prepareForOutputs();
  const IoError error = writeWholeFile(name, text);
  return error.failed() ? describeIoReason(error) : "";
}
