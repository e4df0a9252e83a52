/*
 * Turns the NAME=VALUE operands into a parameter file in stages. Usage is checked, the base is
 * loaded, each value is read and fitted to its field, the run's checks are applied, and the file
 * is formatted and read back. Only then is it printed or written whole. Each stage returns once it
 * has added a refusal, and refusals within a stage accumulate so that every bad value is reported
 * together. A closing note says which records took the shipped example's values.
 */
#include "params/write_command.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "params/own_files.h"
#include "params/parameter_names.h"
#include "params/parameter_writer.h"
#include "params/units.h"
#include "params/value_text.h"
#include "state/parameter_table.h"
#include "textio/output_file.h"
#include "textio/status.h"

namespace {

// "orbiterCount, totalMass, ..., trailerParameter"
std::string parameterNames() {
  std::string names;
  for (const ParameterRecord& record : kParameterRecords) {
    if (!names.empty()) names += ", ";
    names += record.name;
  }
  return names;
}

// " (relative difference 4.6e-11)": how far `written` is from `exact`.
std::string relativeDifference(double written, double exact) {
  char text[32];
  // The difference is relative to exact, or the written value itself when exact is 0, in
  // scientific form with one digit after the point, as in 4.6e-11.
  const double difference = exact == 0.0 ? written : (written - exact) / exact;
  const auto result =
      std::to_chars(text, text + sizeof text, difference, std::chars_format::scientific, 1);
  return " (relative difference " + std::string(text, result.ptr) + ")";
}

// The note on the shipped example's values in a file written without --from: which records
// took them, and what the turn, tilt and inclination among them do.
std::string shippedBaseNote(const std::vector<const ParameterRecord*>& named) {
  std::string note = "note: the records not named take the values of the shipped example " +
                     std::string(kShippedExample);
  std::string among;
  int shown = 0;
  // Only those of the three that the user left unnamed are listed with their shipped values; the
  // parenthesis follows only when at least one was listed.
  for (const char* name : {"turnFactor", "tiltFactor", "inclinationAngle"}) {
    const ParameterRecord* record = findParameter(name);
    if (std::find(named.begin(), named.end(), record) != named.end()) continue;
    among += shown++ == 0 ? ", among them " : ", ";
    among += std::string(name) + " " + shownValue(*record, kDefaultParameters);
  }
  note += among;
  if (shown > 0) {
    note +=
        " (each orbit turned and tilted against the one before, all inclined; name them "
        "0 for bodies on one orbit)";
  }
  return note + "; kelvara4-params --help lists them, and --from FILE starts from a file of yours";
}

}  // namespace

ToolOutput writeParameters(const Options& options) {
  // Usage first: every operand must be NAME=VALUE with a known NAME, each NAME once.
  struct Assignment {
    const ParameterRecord* record;
    std::string_view argument;
    std::string_view value;
  };
  std::vector<Assignment> assignments;
  std::vector<const ParameterRecord*> named;
  // The first malformed, unknown or repeated operand ends the call with the usage status, before
  // any base file is read.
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
      return usageError(
          "unknown parameter " + quoteText(name) + " in " + quoteText(operand) +
          (suggestion.empty() ? "; the parameters are " + parameterNames() : ": " + suggestion));
    }
    // Names match in any case, so totalmass=1 and totalMass=2 find the same record and are refused
    // as given twice.
    for (const Assignment& earlier : assignments) {
      if (earlier.record == record) {
        return usageError(std::string(record->name) + " is given twice: " +
                          quoteText(earlier.argument) + " and " + quoteText(operand));
      }
    }
    // The views point into options.operands, which lives through the whole call.
    assignments.push_back({record, operand, std::string_view(operand).substr(equals + 1)});
    named.push_back(record);
  }

  ToolOutput output;
  Base base;
  // A --from file that cannot be opened or read whole ends the call with its refusal before any
  // value is read.
  if (!loadBase(options, base, output)) return output;
  Parameters values = base.values;
  for (const Assignment& assignment : assignments) {
    const ParameterRecord& record = *assignment.record;
    const std::string name = record.name;
    // Integers and file names have no rounding step: a refusal is recorded and the loop goes on to
    // the next operand.
    if (record.kind() != FieldKind::Real) {
      const Status read = readValueText(record, assignment.value, values);
      if (read.failed()) addError(output, kStatusRefused, name + ": " + read.cause());
      continue;
    }
    std::string unit;
    const Status read = readRealValueText(record, assignment.value, values.*record.real(), unit);
    if (read.failed()) {
      addError(output, kStatusRefused,
               name + ": " + read.cause() + "; " + name + " takes " + describeValueUnits(record));
      continue;
    }
    // A real its field cannot give back exactly: rounded to the nearest text that fits, with
    // --round, else refused with that text.
    const double exact = values.*record.real();
    // An empty text means no text of the field's width stands for this exact double; otherwise the
    // value stands as read.
    if (!formatValueText(record, values).empty()) continue;
    // "\"30deg\" = 0.5235987755982988 rad", "0.5235987755982988 rad"
    const std::string given = (unit.empty() ? "" : quoteText(assignment.value) + " = ") +
                              showRealWithUnit(exact, record.unit());
    const std::string nearest = nearestFieldText(record, exact);
    double rounded = 0.0;
    std::string unitOfNearest;
    // The nearest fitting text is read back the way the user's value was, so rounded is the double
    // that text stands for.
    if (nearest.empty() || !readRealValueText(record, nearest, rounded, unitOfNearest).ok()) {
      addError(output, kStatusRefused,
               name + ": " + given + ": no text of at most " + std::to_string(record.width()) +
                   " characters comes near it");
      continue;
    }
    const std::string written = nearest + relativeDifference(rounded, exact);
    // With --round the field takes the rounded double and only a note is added, so the status
    // stays 0; without it the value is refused and the text to type is suggested.
    if (options.round) {
      values.*record.real() = rounded;
      addNote(output, name + ": " + given + " is written as " + written);
    } else {
      addError(output, kStatusRefused,
               name + ": " + given + ": no text of at most " + std::to_string(record.width()) +
                   " characters reads back as this double; the nearest that fits is " + written +
                   ": give --round to write it, or write " + name + "=" + nearest);
    }
  }
  // A refusal above stops the call here, so the run's checks see only values that were all taken.
  if (output.status != kStatusDone) return output;

  // The run's own checks, in its words.
  Refusals refusals = checkParameters(values);
  // The name was checked above: it has no blank at either end but the padding.
  for (const Status& refusal :
       checkRecord12Name(formatValueText(*findParameter("initialDataFileName"), values))) {
    refusals.push_back(refusal);
  }
  for (const Status& refusal : refusals) {
    addError(output, kStatusRefused, "run refused: " + refusal.cause());
  }
  if (output.status != kStatusDone) return output;

  const ParameterFileText file = formatParameterFile(values);
  for (const Status& problem : file.problems) addError(output, kStatusRefused, problem.cause());
  if (output.status != kStatusDone) return output;
  // Every text above reads back by construction; this read, by the run's own field reader,
  // makes sure before anything is written.
  for (const Status& problem : readBackProblems(file.text, values)) {
    addError(
        output, kStatusRefused,
        "the file would not read back as given (a fault of kelvara4-params): " + problem.cause());
  }
  if (output.status != kStatusDone) return output;

  // Without -o the file goes to standard output; with it, writeWholeFile replaces the file whole
  // or leaves it as it was.
  if (!options.hasOutput) {
    output.out = file.text;
  } else if (const Status error = writeWholeFile(options.outputPath, file.text); error.failed()) {
    addError(output, kStatusRefused, error.describe());
    return output;
  }
  // When every record was named, none took shipped values and the note is skipped; a --from base
  // skips it as well.
  if (base.shipped && named.size() < static_cast<size_t>(kRecordCount)) {
    addNote(output, shippedBaseNote(named));
  }
  return output;
}
