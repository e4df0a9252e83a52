/*
 * Parses the command line of kelvara4-params and takes one of four paths: version, help, writing a
 * file through writeParameters, or explaining a file through explainFile. Options are gathered in
 * one pass. --help and --version end that pass where they appear, so arguments after them are not
 * checked. Combinations of options are checked after the pass, before anything is read or written.
 * Every path returns a ToolOutput holding a status and the text for standard output and standard
 * error.
 */
#include "params/params_tool.h"

#include <string_view>
#include <vector>

#include "params/explanation.h"
#include "params/help_text.h"
#include "params/tool_session.h"
#include "params/write_command.h"
#include "state/parameter_file.h"
#include "textio/file_channel.h"
#include "textio/status.h"

namespace {

// Explains how the run reads the parameter file `path`; with --strict, a note fails too.
ToolOutput explainFile(const std::string& path, bool strict) {
  ToolOutput output;
  Parameters values;
  ParameterFileReport report;
  // A file that cannot be opened gives only the error line, with no table.
  if (const Status opened = readAsTheRunDoes(path, values, report); opened.failed()) {
    addError(output, kStatusRefused, opened.describe());
    return output;
  }
  // The table goes to standard output even when the status below is a refusal, so the failure line
  // on standard error comes with it.
  const Explanation explanation = explainParameterRead(path, report, values);
  output.out = explanation.text;
  // Only one failure line is added, chosen in this order: a stopped read, then refused values,
  // then notes, which fail only with --strict.
  if (explanation.stops) {
    addError(output, kStatusRefused,
             showName(path) + ": kelvara4 stops reading it at record " +
                 std::to_string(report.failedRecord));
  } else if (explanation.refused) {
    addError(output, kStatusRefused, showName(path) + ": kelvara4 refuses its values");
  } else if (explanation.noted && strict) {
    addError(output, kStatusRefused,
             showName(path) + ": kelvara4 gives notes on it, which kelvara4 --strict refuses");
  }
  return output;
}

}  // namespace

std::string paramsHelpText() {
  // Builds the help for a default-constructed Base, without loading any file.
  return helpText(Base());
}

ToolOutput runParamsTool(std::span<const std::string> arguments) {
  Options options;
  bool help = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An option's value: "-o --explain" is a slip, not a file named "--explain" (write
    // "./--explain" for that).
    const bool hasValue =
        i + 1 < arguments.size() && !arguments[i + 1].empty() && arguments[i + 1][0] != '-';
    // Whichever comes first of --help and --version wins: help stops the scan here, and --version
    // returns at once.
    if (argument == "--help" || argument == "-h") {
      help = true;
      break;
    }
    if (argument == "--version") {
      return {kStatusDone, std::string(kProgram) + " " + KELVARA4_VERSION + "\n", ""};
    }
    if (argument == "--explain") {
      options.explain = true;
    } else if (argument == "--strict") {
      options.strict = true;
    } else if (argument == "--round") {
      options.round = true;
    } else if (argument == "-o") {
      if (!hasValue) return usageError("-o needs a file name");
      if (options.hasOutput) return usageError("-o is given twice");
      options.hasOutput = true;
      options.outputPath = arguments[++i];
    } else if (argument == "--from") {
      if (!hasValue) return usageError("--from needs a file name");
      if (options.hasBase) return usageError("--from is given twice");
      options.hasBase = true;
      options.basePath = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      return usageError("unknown option " + quoteText(argument) +
                        " (kelvara4-params --help explains the options)");
    } else {
      // Operands are the NAME=VALUE pairs when writing, or the file name with --explain.
      options.operands.push_back(argument);
    }
  }
  if (help) {
    ToolOutput output;
    Base base;
    // The help text is set only when loadBase succeeds; otherwise the output is returned as
    // loadBase left it.
    if (loadBase(options, base, output)) output.out = helpText(base);
    return output;
  }
  if (!options.explain) {
    if (options.strict) {
      return usageError("--strict goes with --explain (a file written is always read without notes)");
    }
    return writeParameters(options);
  }
  // With --explain, -o is checked first, then --from and --round, then the number of operands.
  // When both --from and --round are given, the message names --from.
  if (options.hasOutput) return usageError("--explain only reads a file: -o does not go with it");
  if (options.hasBase || options.round) {
    return usageError(std::string("--explain only reads a file: ") +
                      (options.hasBase ? "--from" : "--round") + " does not go with it");
  }
  if (options.operands.size() > 1) {
    return usageError("--explain reads one file, not " + quoteText(options.operands[0]) + " and " +
                      quoteText(options.operands[1]));
  }
  // With no operand, the run's own parameter file name kParameterFileName is explained.
  return explainFile(options.operands.empty() ? std::string(kParameterFileName)
                                              : options.operands[0],
                     options.strict);
}
