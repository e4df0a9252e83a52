#include <string>
#include <vector>

#include "run/run_sequence.h"
#include "textio/output_file.h"

int main(int argc, char** argv) {
  prepareForOutputs();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return runProgram(arguments);
}
