#include "check/output_text.h"

#include "textio/output_file.h"

Status writeOutputText(const std::string& name, const std::string& text) {
  // A signal that ends the checker meanwhile removes the temporary file first.
  prepareForOutputs();
  return writeWholeFile(name, text);
}
