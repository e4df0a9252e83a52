#include "params/params_tool.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "params/default_parameters.h"
#include "params/explanation.h"
#include "params/own_files.h"
#include "params/parameter_names.h"
#include "params/parameter_writer.h"
#include "params/units.h"
#include "params/value_text.h"
#include "state/parameter_file.h"
#include "state/parameter_table.h"
#include "textio/file_channel.h"
#include "textio/output_file.h"

namespace {

constexpr const char* kProgram = "kelvara4-params";
constexpr std::string_view kShippedExample = "examples/default/Kelvara4.dat";

struct Options {
  bool explain = false;
  bool strict = false;                // --strict: with --explain, a note is a failure
  bool round = false;                 // --round: a real that does not fit is rounded to fit
  bool hasOutput = false;
  std::string outputPath;             // the file of -o
  bool hasBase = false;
  std::string basePath;               // the file of --from
  std::vector<std::string> operands;  // NAME=VALUE, or the file to explain
};

// The values records not named take: the shipped example's, or those of the file of --from
// as kelvara4 reads it.
struct Base {
  Parameters values = kDefaultParameters;
  std::string path;                // the file of --from; "" for the shipped example
  bool shipped = true;             // the built-in values of the shipped example
  std::vector<std::string> notes;  // the run's notes on the file of --from
};

// Appends one line for standard error.
void addError(ToolOutput& output, int status, std::string_view line) {
  output.status = status;
  output.err += std::string(kProgram) + ": ";
  output.err.append(line);
  output.err += "\n";
}

// Appends one line for standard error that leaves the status as it is.
void addNote(ToolOutput& output, std::string_view line) {
  const int status = output.status;
  addError(output, status, line);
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

// Reads the base: the file of --from as kelvara4 reads it, when there is one. A file the run
// cannot open or read to its thirteenth record is refused, with the run's own message.
bool loadBase(const Options& options, Base& base, ToolOutput& output) {
  if (!options.hasBase) return true;
  FileChannel channel;
  if (openExisting(channel, options.basePath) != IoStatus::Ok) {
    addError(output, kStatusRefused, describeIoError(closeChannel(channel)));
    return false;
  }
  Parameters values;
  const ParameterFileReport report = readParameterRecords(channel, values);
  (void)closeChannel(channel);  // only read: nothing of the file depends on the close
  if (!report.complete()) {
    addError(output, kStatusRefused, describeReadStop(report, options.basePath));
    return false;
  }
  base.values = values;
  base.path = options.basePath;
  base.shipped = false;
  base.notes = parameterNotes(report, values);
  return true;
}

// " (relative difference 4.6e-11)": how far `written` is from `exact`.
std::string relativeDifference(double written, double exact) {
  char text[32];
  const double difference = exact == 0.0 ? written : (written - exact) / exact;
  const auto result = std::to_chars(text, text + sizeof text, difference,
                                    std::chars_format::scientific, 1);
  return " (relative difference " + std::string(text, result.ptr) + ")";
}

// The note on the shipped example's values in a file written without --from: which records
// took them, and what the turn, tilt and inclination among them do.
std::string shippedBaseNote(const std::vector<const ParameterRecord*>& named) {
  std::string note = "note: the records not named take the values of the shipped example " +
                     std::string(kShippedExample);
  std::string among;
  int shown = 0;
  for (const char* name : {"turnFactor", "tiltFactor", "inclinationAngle"}) {
    const ParameterRecord* record = findParameter(name);
    if (std::find(named.begin(), named.end(), record) != named.end()) continue;
    among += shown++ == 0 ? ", among them " : ", ";
    among += std::string(name) + " " + showReal(kDefaultParameters.*record->real);
    if (record->unit[0] != '\0') among += std::string(" ") + record->unit;
  }
  note += among;
  if (shown > 0) {
    note += " (each orbit turned and tilted against the one before, all inclined; name them "
            "0 for bodies on one orbit)";
  }
  return note + "; kelvara4-params --help lists them, and --from FILE starts from a file of yours";
}

// Writes the parameter file of the NAME=VALUE operands over the base, to -o's file or into
// `out`.
ToolOutput writeParameters(const Options& options) {
  // Usage first: every operand must be NAME=VALUE with a known NAME, each NAME once.
  struct Assignment {
    const ParameterRecord* record;
    std::string_view argument;
    std::string_view value;
  };
  std::vector<Assignment> assignments;
  std::vector<const ParameterRecord*> named;
  for (const std::string& operand : options.operands) {
    const size_t equals = operand.find('=');
    if (equals == std::string::npos) {
      return usageError(quoteText(operand) +
                        " is not NAME=VALUE (kelvara4-params --help lists the parameters)");
    }
    const std::string_view name = std::string_view(operand).substr(0, equals);
    const ParameterRecord* record = findParameterAnyCase(name);
    if (record == nullptr) {
      const std::string suggestion = suggestParameters(name);
      return usageError("unknown parameter " + quoteText(name) + " in " + quoteText(operand) +
                        (suggestion.empty() ? "; the parameters are " + parameterNames()
                                            : ": " + suggestion));
    }
    for (const Assignment& earlier : assignments) {
      if (earlier.record == record) {
        return usageError(std::string(record->name) + " is given twice: " +
                          quoteText(earlier.argument) + " and " + quoteText(operand));
      }
    }
    assignments.push_back({record, operand, std::string_view(operand).substr(equals + 1)});
    named.push_back(record);
  }

  ToolOutput output;
  Base base;
  if (!loadBase(options, base, output)) return output;
  for (const std::string& note : base.notes) addNote(output, "note: " + options.basePath + ": " + note);
  Parameters values = base.values;
  for (const Assignment& assignment : assignments) {
    const ParameterRecord& record = *assignment.record;
    const std::string name = record.name;
    if (record.kind != FieldKind::Real) {
      const std::string reason = readValueText(record, assignment.value, values);
      if (!reason.empty()) addError(output, kStatusRefused, name + ": " + reason);
      continue;
    }
    std::string unit;
    const std::string reason =
        readRealValueText(record, assignment.value, values.*record.real, unit);
    if (!reason.empty()) {
      addError(output, kStatusRefused,
               name + ": " + reason + "; " + name + " takes " + describeValueUnits(record));
      continue;
    }
    // A real its field cannot give back exactly: rounded to the nearest text that fits, with
    // --round, else refused with that text.
    const double exact = values.*record.real;
    if (!formatValueText(record, values).empty()) continue;
    const std::string ownUnit = record.unit[0] == '\0' ? "" : std::string(" ") + record.unit;
    // "\"30deg\" = 0.5235987755982988 rad", "0.5235987755982988 rad"
    const std::string given = (unit.empty() ? "" : quoteText(assignment.value) + " = ") +
                              showReal(exact) + ownUnit;
    const std::string nearest = nearestFieldText(record, exact);
    double rounded = 0.0;
    std::string unitOfNearest;
    if (nearest.empty() || !readRealValueText(record, nearest, rounded, unitOfNearest).empty()) {
      addError(output, kStatusRefused,
               name + ": " + given + ": no text of at most " + std::to_string(record.width) +
                   " characters comes near it");
      continue;
    }
    const std::string written = nearest + relativeDifference(rounded, exact);
    if (options.round) {
      values.*record.real = rounded;
      addNote(output, name + ": " + given + " is written as " + written);
    } else {
      addError(output, kStatusRefused,
               name + ": " + given + ": no text of at most " + std::to_string(record.width) +
                   " characters reads back as this double; the nearest that fits is " +
                   written + ": give --round to write it, or write " + name + "=" + nearest);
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
  } else if (const IoError error = writeWholeFile(options.outputPath, file.text);
             error.failed()) {
    addError(output, kStatusRefused, describeIoError(error));
    return output;
  }
  if (base.shipped && named.size() < static_cast<size_t>(kRecordCount)) {
    addNote(output, shippedBaseNote(named));
  }
  return output;
}

// Explains how the run reads the parameter file `path`; with --strict, a note fails too.
ToolOutput explainFile(const std::string& path, bool strict) {
  ToolOutput output;
  FileChannel channel;
  if (openExisting(channel, path) != IoStatus::Ok) {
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
             path + ": kelvara4 stops reading it at record " + std::to_string(report.failedRecord));
  } else if (explanation.refused) {
    addError(output, kStatusRefused, path + ": kelvara4 refuses its values");
  } else if (explanation.noted && strict) {
    addError(output, kStatusRefused,
             path + ": kelvara4 gives notes on it, which kelvara4 --strict refuses");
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

// The parameters' table of the help, one line each, with the base's values:
//   "   4  semiMajorAxisAu      real, AU       above 0               5.2"
std::string parameterTable(const Parameters& base) {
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
    std::string value = formatValueText(record, base);
    if (value.empty()) value = "(blank)";
    const std::string number = std::to_string(record.number);
    table += std::string(4 - number.size(), ' ') + number + "  " + cell(record.name, kNameWidth) +
             cell(kindAndUnit(record), kKindWidth) + cell(range, kRangeWidth) + value + "\n";
  }
  return table;
}

// Where the help says the values of the records not named come from.
std::string baseText(const Base& base) {
  if (!base.shipped) {
    return "Records not named take the values kelvara4 reads from " + base.path +
           " (the override file\nfile_okf.dat is not read).\n";
  }
  return std::string(R"(Records not named take the values of the shipped example examples/default/Kelvara4.dat,
built into the tool: eight bodies, each at the pericentre of its own copy of one orbit
(5.2 AU, e = 0.05), each copy turned about z by turnFactor x 2 pi/N and tilted about x by
tiltFactor x 2 pi/N against the one before, and all inclined by 0.1 rad. For bodies on one
orbit, name turnFactor=0 tiltFactor=0 (layoutMode=4 spreads them along it), or start from a
file of yours with --from FILE; kelvara4-params --from FILE --help shows its values here.
A file written without --from says so in a note on standard error.
)");
}

std::string helpText(const Base& base) {
  return std::string(R"(Usage: kelvara4-params [--from FILE] [--round] [NAME=VALUE ...] [-o FILE]
       kelvara4-params --explain [--strict] [FILE]
       kelvara4-params [--from FILE] --help | --version

Writes a parameter file for kelvara4: thirteen records, each the parameter's label padded
with dots to column 59 and its value from column 60, lines ended by LF. The records named
take the values given; the others those of the base (below). The values are checked as
kelvara4 checks them, and written so that kelvara4 reads back exactly the values given,
without notes; when that cannot be, nothing is written.

  NAME=VALUE        a parameter and its value as meant: semiMajorAxisAu=5 is 5 AU, written
                    5.0 (kelvara4 reads digits without a decimal point with five implied
                    decimals). NAME matches in any case. A real is a decimal number (5,
                    -0.25, 1.98892e30 or 1.98892D+30), optionally followed by a unit (see
                    Units), written in the shortest text that reads back as the same double
                    in its 11 columns; an integer is a whole number from -2147483648 to
                    2147483647; the file name has 1 to 12 printable characters, without a
                    blank at either end.
  --from FILE       take the records not named from FILE, read as kelvara4 reads it; a
                    file kelvara4 cannot read to its thirteenth record is refused with its
                    message, and its notes are shown
  --round           write a real that no text of its 11 columns gives back exactly as the
                    nearest text that fits, and show that text and its relative difference
                    on standard error; without --round such a value is refused, and the
                    message gives that text
  -o FILE           write to FILE, whole or not at all: a refused value or a failed write
                    leaves FILE as it was (default: standard output)
  --explain [FILE]  show how kelvara4 reads FILE (default: Kelvara4.dat): a table of the
                    records read, each with its number, parameter, columns, the text in them
                    and the value read with its unit; then kelvara4's notes, the values it
                    refuses, or where its read stops. FILE is only read; the override file
                    file_okf.dat is not.
  --strict          with --explain: fail (status 1) when kelvara4 gives notes on FILE's
                    records, as kelvara4 --strict refuses the run (what a run finds only once
                    it computes, such as bodies at one place, kelvara4 --strict refuses itself)
  --help            this text; after --from FILE, with FILE's values in the table
  --version         the program's version

Units: a real may be given in the unit of its record or in another, converted into the
record's unit before it is written (unit names match in any case; a blank may separate
number and unit when the argument is quoted):
  totalMass         kg; Msun: x 1.98892e30 kg, the solar mass of the shipped example
  semiMajorAxisAu   AU; m: / 149597870691 m, kelvara4's astronomical unit; km: x 1000 m
  inclinationAngle  rad; deg: x pi/180 (30deg = 0.5235987755982988 rad, as Python's
                    math.radians gives it, which needs --round to fit 11 columns)
  bodyDensity       kg/m^3 (kg/m3); g/cm^3 (g/cm3): x 1000 kg/m^3
The other reals take no unit: turnFactor and tiltFactor count multiples of 2 pi/N.

)") + baseText(base) +
         "\nParameters (the last column holds the values records not named take):\n" + parameterTable(base.values) +
         R"(
Exit status:
  0  the file was written; with --explain: kelvara4 reads FILE to its end and accepts the
     values (notes, when there are any, are shown and leave the status 0 but with --strict)
  1  a value was refused, the file of --from cannot be read as kelvara4 reads it, or the
     file could not be written: nothing was written; with --explain: FILE cannot be read,
     or kelvara4 stops reading it or refuses its values (or, with --strict, notes them)
  2  the command line is wrong: an unknown option or NAME (the nearest names are
     suggested), a NAME given twice, an argument that is not NAME=VALUE, -o or --from
     without FILE
Every failure is told on standard error, each line after "kelvara4-params: ", and so are
notes and roundings.

README.md (installed in share/doc/kelvara4/) and the manual page kelvara4-params(1)
describe the parameter file, its records and what kelvara4 refuses.
)";
}

}  // namespace

std::string paramsHelpText() {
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
      options.operands.push_back(argument);
    }
  }
  if (help) {
    ToolOutput output;
    Base base;
    if (!loadBase(options, base, output)) return output;
    output.out = helpText(base);
    for (const std::string& note : base.notes) {
      addNote(output, "note: " + options.basePath + ": " + note);
    }
    return output;
  }
  if (!options.explain) {
    if (options.strict) {
      return usageError("--strict goes with --explain (a file written is always read without notes)");
    }
    return writeParameters(options);
  }
  if (options.hasOutput) return usageError("--explain only reads a file: -o does not go with it");
  if (options.hasBase || options.round) {
    return usageError(std::string("--explain only reads a file: ") +
                      (options.hasBase ? "--from" : "--round") + " does not go with it");
  }
  if (options.operands.size() > 1) {
    return usageError("--explain reads one file, not " + quoteText(options.operands[0]) + " and " +
                      quoteText(options.operands[1]));
  }
  return explainFile(options.operands.empty() ? std::string(kParameterFileName)
                                              : options.operands[0],
                     options.strict);
}
