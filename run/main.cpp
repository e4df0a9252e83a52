/*
 * Entry point of kelvara4. It strips an optional leading --strict, and answers --help, -h or
 * --version by printing text. Otherwise it prepares the outputs and hands the remaining arguments
 * to runProgram, whose result becomes the exit status. With --strict, notes are made refusals
 * before the run starts.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_sequence.h"
#include "run/stop.h"
#include "textio/output_file.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: kelvara4 [FILE...]\n"
    "       kelvara4 --strict [FILE...]\n"
    "       kelvara4 --help | -h | --version\n"
    "\n"
    "Prepares the starting state of a gravitational N-body problem for an integrator. Reads the\n"
    "parameter file Kelvara4.dat (thirteen records, each value from column 60) and, when it is\n"
    "there, the override file file_okf.dat, both in the working directory; writes there the\n"
    "initial-data file named in record 12 and the report Kelvara4Err. When record 12 is blank,\n"
    "the first FILE that is not blank names the initial-data file, or else the program asks for\n"
    "a name on standard input. Nothing else on the command line changes what a run does.\n"
    "\n"
    "Exit status: 0 after a complete run; 1 after a read error in the parameter file, a\n"
    "refused run or a failed file operation (a message on standard error says which). Notes on\n"
    "runs that are probably not meant also go to standard error; --strict (the first argument)\n"
    "makes each of them a refusal, in the same words: status 1, and no file created or changed.\n"
    "\n"
    "The parameter file, the messages and the outputs are described in README.md (installed\n"
    "in share/doc/kelvara4/) and the manual page kelvara4(1). kelvara4-params writes and\n"
    "explains parameter files; kelvara4-check checks an initial-data file.\n";

// Writes `text` to standard output; returns the exit status.
int show(std::string_view text) {
  // A short write or a failed flush is reported on standard error with errno's text and gives
  // status 1.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "kelvara4: cannot write standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // When argc is 0 both ends are argv, so the vector is empty instead of skipping a program name
  // that is not there.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Only as the first argument: later ones are file names, or notes that they are not used.
  const bool strict = !arguments.empty() && arguments[0] == "--strict";
  if (strict) arguments.erase(arguments.begin());
  // This is checked after --strict is removed, so "--strict --help" prints the usage; a --help in
  // any later position goes to runProgram like any other argument.
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    return show(kUsage);
  }
  if (!arguments.empty() && arguments[0] == "--version") {
    return show("kelvara4 " KELVARA4_VERSION "\n");
  }
  // Help and version have returned before this point, so they never reach prepareForOutputs or the
  // run.
  prepareForOutputs();
  if (strict) makeNotesRefusals();
  return runProgram(arguments);
}
