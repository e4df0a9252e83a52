#include "run/parameter_input.h"

#include <cerrno>
#include <span>
#include <string>
#include <string_view>

#include "run/data_file_name.h"
#include "state/parameter_table.h"
#include "textio/file_channel.h"
#include "textio/free_format_reader.h"
#include "textio/free_format_writer.h"

namespace {

// The read-error record: the message naming the parameter file, then the parameters as they
// stand (layoutMode left out), with the not yet computed period after the semi-major axis.
void writeReadErrorRecord(FileChannel& channel, const RunState& run) {
  std::string message = "*01Rt Error reading file ";
  message.append(nameText(run.parameterFileName));
  message.append(" *** ");
  FreeFormatRecord record(channel);
  record.addText(message);
  record.addInteger(run.orbiterCount);
  record.addReal(run.totalMass);
  record.addReal(run.centralMassFraction);
  record.addReal(run.semiMajorAxisAu);
  record.addReal(run.periodYears);
  record.addReal(run.eccentricity);
  record.addReal(run.turnFactor);
  record.addReal(run.tiltFactor);
  record.addReal(run.inclinationAngle);
  record.addReal(run.bodyDensity);
  record.addReal(run.headerParameter);
  record.addText(run.initialDataFileName.data(), kNameLength);
  record.addInteger(run.trailerParameter);
  record.finishRecord();
}

// "the override file file_okf.dat holds no value: turnFactor 0.25 from the parameter file is
// used"
std::string overrideNote(const RunState& run, const std::string& name, const std::string& why) {
  return "the override file " + name + " " + why + ": turnFactor " + showReal(run.turnFactor) +
         " from the parameter file is used";
}

// The first 40 characters of a long text, and "..." for the rest: "123456...".
std::string shortened(const std::string& text) {
  constexpr size_t kShown = 40;
  return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

}  // namespace

ParameterReadResult readParameters(RunState& run) {
  ParameterReadResult result;
  FileChannel channel;
  const std::string name = nameOf(run.parameterFileName);
  if (!openExisting(channel, name).ok()) {
    result.failure = closeChannel(channel);
    return result;
  }
  // However the report or the initial-data file is named or linked when it is written, it
  // never replaces the parameter file.
  keepChannelUnwritten(channel);
  result.report = readParameterRecords(channel, run);
  (void)closeChannel(channel);
  if (result.report.complete()) {
    result.notes = parameterNotes(result.report, run);
    return result;
  }
  result.readError = describeReadStop(result.report, name);
  writeReadErrorRecord(consoleChannel(), run);
  FileChannel report;
  if (openForOutput(report, nameOf(run.reportFileName)).ok()) {
    writeReadErrorRecord(report, run);
  }
  result.failure = closeChannel(report);
  return result;
}

std::vector<std::string> applyOverride(RunState& run) {
  const std::string name = nameOf(run.overrideFileName);
  FileChannel channel;
  if (!openExisting(channel, name).ok()) {
    const Status error = closeChannel(channel);
    // An absent override file is the usual case: nothing to say.
    if (error.errorNumber() == ENOENT) return {};
    return {overrideNote(run, name, "cannot be read (" + error.cause() + ")")};
  }
  keepChannelUnwritten(channel);
  // A failed read leaves turnFactor as the parameter file gave it.
  bool given = false;
  const FreeTarget target{.real = &run.turnFactor, .given = &given};
  std::string failedValue;
  const Status status = readFreeFormat(channel, std::span(&target, 1), &failedValue);
  const Status error = closeChannel(channel);
  if (status.ok() && given) return {};
  if (status.ok()) {
    return {overrideNote(run, name, "gives no value before its first comma or slash")};
  }
  if (status.atEnd()) return {overrideNote(run, name, "holds no value")};
  if (error.failed()) {
    return {overrideNote(run, name, "cannot be read (" + error.cause() + ")")};
  }
  return {overrideNote(run, name,
                       "begins with " + quoteText(shortened(failedValue)) + ", which " +
                           describeUnconvertedReal(failedValue))};
}
