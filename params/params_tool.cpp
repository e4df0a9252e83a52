#include "params/params_tool.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "params/default_parameters.h"
#include "params/explanation.h"
#include "params/own_files.h"
#include "params/parameter_writer.h"
#include "params/value_text.h"
#include "state/parameter_file.h"
#include "state/parameter_table.h"
#include "textio/file_channel.h"
#include "textio/io_status.h"
#include "textio/output_file.h"

namespace {

constexpr const char* kProgram = "kelvara4-params";
constexpr int kParameterChannel = 1;

struct Options {
  bool explain = false;
  bool hasOutput = false;
  std::string outputPath;             // the file of -o
  std::vector<std::string> operands;  // NAME=VALUE, or the file to explain
};

// Appends one line for standard error, escaped as escapeText does: nothing in it can end the
// line early or forge another.
void addError(ToolOutput& output, int status, std::string_view line) {
  output.status = status;
  output.err += std::string(kProgram) + ": ";
  output.err += escapeText(line);
  output.err += "\n";
}

ToolOutput usageError(std::string_view line) {
  ToolOutput output;
  addError(output, kStatusUsage, line);
  return output;
}

// "orbiterCount, totalMass, ..., trailerParameter"
std::string parameterNames() {
  std::string names;
  for (const ParameterRecord& record : kParameterRecords) {
    if (!names.empty()) names += ", ";
    names += record.name;
  }
  return names;
}

// Writes the parameter file of the NAME=VALUE operands, to -o's file or into `out`.
ToolOutput writeParameters(const Options& options) {
  // Usage first: every operand must be NAME=VALUE with a known NAME, each NAME once.
  struct Assignment {
    const ParameterRecord* record;
    std::string_view argument;
    std::string_view value;
  };
  std::vector<Assignment> assignments;
  for (const std::string& operand : options.operands) {
    const size_t equals = operand.find('=');
    if (equals == std::string::npos) {
      return usageError(quoteText(operand) +
                        " is not NAME=VALUE (kelvara4-params --help lists the parameters)");
    }
    const std::string_view name = std::string_view(operand).substr(0, equals);
    const ParameterRecord* record = findParameter(name);
    if (record == nullptr) {
      return usageError("unknown parameter " + quoteText(name) + " in " + quoteText(operand) +
                        "; the parameters are " + parameterNames());
    }
    for (const Assignment& earlier : assignments) {
      if (earlier.record == record) {
        return usageError(std::string(record->name) + " is given twice: " +
                          quoteText(earlier.argument) + " and " + quoteText(operand));
      }
    }
    assignments.push_back({record, operand, std::string_view(operand).substr(equals + 1)});
  }

  ToolOutput output;
  Parameters values = kDefaultParameters;
  for (const Assignment& assignment : assignments) {
    const std::string reason = readValueText(*assignment.record, assignment.value, values);
    if (!reason.empty()) {
      addError(output, kStatusRefused, std::string(assignment.record->name) + ": " + reason);
    }
  }
  if (output.status != kStatusDone) return output;

  // The run's own checks, in its words.
  std::vector<std::string> refusals = checkParameters(values);
  // The name was checked above: it has no blank at either end but the padding.
  for (const std::string& message :
       checkRecord12Name(formatValueText(*findParameter("initialDataFileName"), values))) {
    refusals.push_back(message);
  }
  for (const std::string& refusal : refusals) {
    addError(output, kStatusRefused, "run refused: " + refusal);
  }
  if (output.status != kStatusDone) return output;

  const ParameterFileText file = formatParameterFile(values);
  for (const std::string& problem : file.problems) addError(output, kStatusRefused, problem);
  if (output.status != kStatusDone) return output;
  // Every text above reads back by construction; this read, by the run's own field reader,
  // makes sure before anything is written.
  for (const std::string& problem : readBackProblems(file.text, values)) {
    addError(output, kStatusRefused,
             "the file would not read back as given (a fault of kelvara4-params): " + problem);
  }
  if (output.status != kStatusDone) return output;

  if (!options.hasOutput) {
    output.out = file.text;
    return output;
  }
  if (const IoError error = writeWholeFile(options.outputPath, file.text); error.failed()) {
    addError(output, kStatusRefused, describeIoError(error));
  }
  return output;
}

// Explains how the run reads the parameter file `path`.
ToolOutput explainFile(const std::string& path) {
  ToolOutput output;
  FileChannel channel;
  if (openExisting(channel, kParameterChannel, path) != IoStatus::Ok) {
    addError(output, kStatusRefused, describeIoError(closeChannel(channel)));
    return output;
  }
  Parameters values;
  const ParameterFileReport report = readParameterRecords(channel, values);
  (void)closeChannel(channel);  // only read: nothing of the file depends on the close
  const Explanation explanation = explainParameterRead(path, report, values);
  output.out = explanation.text;
  if (explanation.stops) {
    addError(output, kStatusRefused,
             showName(path) + ": kelvara4 stops reading it at record " +
                 std::to_string(report.failedRecord));
  } else if (explanation.refused) {
    addError(output, kStatusRefused, showName(path) + ": kelvara4 refuses its values");
  }
  return output;
}

// "Kind, unit" column of the help: "real, kg", "integer", "name".
std::string kindAndUnit(const ParameterRecord& record) {
  switch (record.kind) {
    case FieldKind::Integer:
      return "integer";
    case FieldKind::Real:
      return record.unit[0] == '\0' ? "real" : std::string("real, ") + record.unit;
    case FieldKind::Text:
      break;
  }
  return "name";
}

// The parameters' table of the help, one line each:
//   "   4  semiMajorAxisAu      real, AU       above 0               5.2"
std::string parameterTable() {
  constexpr size_t kNameWidth = 21;
  constexpr size_t kKindWidth = 15;
  constexpr size_t kRangeWidth = 22;
  auto cell = [](std::string text, size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text;
  };
  std::string table = "   #  " + cell("NAME", kNameWidth) + cell("kind, unit", kKindWidth) +
                      cell("valid values", kRangeWidth) + "when not named\n";
  for (const ParameterRecord& record : kParameterRecords) {
    std::string range = record.range;
    if (record.kind == FieldKind::Text) range = "1 to 12 characters";
    if (range.empty()) range = "any";
    const std::string number = std::to_string(record.number);
    table += std::string(4 - number.size(), ' ') + number + "  " + cell(record.name, kNameWidth) +
             cell(kindAndUnit(record), kKindWidth) + cell(range, kRangeWidth) +
             formatValueText(record, kDefaultParameters) + "\n";
  }
  return table;
}

}  // namespace

std::string paramsHelpText() {
  return std::string(R"(Usage: kelvara4-params [NAME=VALUE ...] [-o FILE]
       kelvara4-params --explain [FILE]
       kelvara4-params --help | --version

Writes a parameter file for kelvara4: thirteen records, each the parameter's label padded
with dots to column 59 and its value from column 60, lines ended by LF. A parameter not
named takes the value of the shipped example examples/default/Kelvara4.dat. The values are
checked as kelvara4 checks them, and written so that kelvara4 reads back exactly the values
given, without notes; when that cannot be, nothing is written.

  NAME=VALUE        a parameter and its value as meant: semiMajorAxisAu=5 is 5 AU, written
                    5.0 (kelvara4 reads digits without a decimal point with five implied
                    decimals). A real is a decimal number (5, -0.25, 1.98892e30 or
                    1.98892D+30), written in the shortest text that reads back as the same
                    double in its 11 columns; an integer is a whole number from -2147483648
                    to 2147483647; the file name has 1 to 12 printable characters, without a
                    blank at either end.
  -o FILE           write to FILE, whole or not at all: a refused value or a failed write
                    leaves FILE as it was (default: standard output)
  --explain [FILE]  show how kelvara4 reads FILE (default: Kelvara4.dat): a table of the
                    records read, each with its number, parameter, columns, the text in them
                    and the value read with its unit; then kelvara4's notes, the values it
                    refuses, or where its read stops. FILE is only read; the override file
                    file_okf.dat is not.
  --help            this text
  --version         the program's version

Parameters:
)") + parameterTable() +
         R"(
Exit status:
  0  the file was written; with --explain: kelvara4 reads FILE to its end and accepts the
     values (notes, when there are any, are shown and leave the status 0)
  1  a value was refused, or the file could not be written: nothing was written; with
     --explain: FILE cannot be read, or kelvara4 stops reading it or refuses its values
  2  the command line is wrong: an unknown option or NAME, a NAME given twice, an argument
     that is not NAME=VALUE, -o without FILE
Every failure is told on standard error, each line after "kelvara4-params: ".

README.md (installed in share/doc/kelvara4/) describes the parameter file, its records and
what kelvara4 refuses.
)";
}

ToolOutput runParamsTool(std::span<const std::string> arguments) {
  Options options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") return {kStatusDone, paramsHelpText(), ""};
    if (argument == "--version") {
      return {kStatusDone, std::string(kProgram) + " " + KELVARA4_VERSION + "\n", ""};
    }
    if (argument == "--explain") {
      options.explain = true;
    } else if (argument == "-o") {
      // "-o --explain" is a slip, not a file named "--explain" (write "./--explain" for that).
      if (i + 1 == arguments.size() || arguments[i + 1].empty() || arguments[i + 1][0] == '-') {
        return usageError("-o needs a file name");
      }
      if (options.hasOutput) return usageError("-o is given twice");
      options.hasOutput = true;
      options.outputPath = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      return usageError("unknown option " + quoteText(argument) +
                        " (kelvara4-params --help explains the options)");
    } else {
      options.operands.push_back(argument);
    }
  }
  if (!options.explain) return writeParameters(options);
  if (options.hasOutput) return usageError("--explain only reads a file: -o does not go with it");
  if (options.operands.size() > 1) {
    return usageError("--explain reads one file, not " + quoteText(options.operands[0]) + " and " +
                      quoteText(options.operands[1]));
  }
  return explainFile(options.operands.empty() ? std::string(kParameterFileName)
                                              : options.operands[0]);
}
