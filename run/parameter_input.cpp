#include "run/parameter_input.h"

#include <span>
#include <string>
#include <string_view>

#include "run/data_file_name.h"
#include "textio/file_channel.h"
#include "textio/free_format.h"

namespace {

constexpr int kParameterChannel = 1;
constexpr int kReportChannel = 3;

std::string_view nameOf(const Name12& field) { return {field.data(), field.size()}; }

// The name a fixed file name field opens: its characters without the blanks that pad it.
std::string trimmedName(const Name12& field) { return trimBlanks(nameOf(field)); }

// The read-error record: the message naming the parameter file, then the parameters as they
// stand (layoutMode left out), with the not yet computed period after the semi-major axis.
void writeReadErrorRecord(FileChannel& channel, const RunState& run) {
  std::string message = "*01Rt Error reading file ";
  message.append(nameOf(run.parameterFileName));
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

}  // namespace

ParameterReadResult readParameters(RunState& run) {
  ParameterReadResult result;
  FileChannel channel;
  const std::string name = trimmedName(run.parameterFileName);
  if (openExisting(channel, kParameterChannel, name) != IoStatus::Ok) {
    result.failure = closeChannel(channel);
    return result;
  }
  result.report = readParameterRecords(channel, run);
  (void)closeChannel(channel);
  if (result.report.complete()) {
    result.notes = impliedDecimalNotes(result.report, run);
    return result;
  }
  result.readError = describeReadStop(result.report, name);
  writeReadErrorRecord(consoleChannel(), run);
  FileChannel report;
  if (openForOutput(report, kReportChannel, trimmedName(run.reportFileName)) == IoStatus::Ok) {
    writeReadErrorRecord(report, run);
  }
  result.failure = closeChannel(report);
  return result;
}

void applyOverride(RunState& run) {
  FileChannel channel;
  if (openExisting(channel, kParameterChannel, trimmedName(run.overrideFileName)) ==
      IoStatus::Ok) {
    // A failed read leaves turnFactor as the parameter file gave it.
    const FreeTarget target{.real = &run.turnFactor};
    (void)readFreeFormat(channel, std::span(&target, 1));
  }
  (void)closeChannel(channel);
}
