// kelvara4-params: writes a parameter file for kelvara4, or explains how it reads one. See
// params_tool.h.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "params/params_tool.h"
#include "textio/output_file.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  prepareForOutputs();
  const ToolOutput output = runParamsTool(arguments);
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  if (std::fwrite(output.out.data(), 1, output.out.size(), stdout) != output.out.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "kelvara4-params: cannot write standard output: %s\n",
                 std::strerror(errno));
    return kStatusRefused;
  }
  return output.status;
}
