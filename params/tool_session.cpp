/*
 * Shared helpers for the kelvara4-params commands. They build a ToolOutput's standard-error lines
 * and its status, and read a --from file as kelvara4 does. An unopenable or incomplete file
 * becomes a refusal instead of a base.
 */
#include "params/tool_session.h"

#include "state/parameter_file.h"
#include "textio/file_channel.h"
#include "textio/status.h"

void addError(ToolOutput& output, int status, std::string_view line) {
  output.status = status;
  output.err += std::string(kProgram) + ": ";
  output.err += escapeText(line);
  output.err += "\n";
}

void addNote(ToolOutput& output, std::string_view line) {
  // The current status is passed back in, so a note after a refusal keeps status 1 and a note on a
  // clean run keeps 0.
  const int status = output.status;
  addError(output, status, line);
}

ToolOutput usageError(std::string_view line) {
  ToolOutput output;
  addError(output, kStatusUsage, line);
  return output;
}

Status readAsTheRunDoes(const std::string& path, Parameters& values, ParameterFileReport& report) {
  FileChannel channel;
  if (!openExisting(channel, path).ok()) return closeChannel(channel);
  report = readParameterRecords(channel, values);
  (void)closeChannel(channel);  // only read: nothing of the file depends on the close
  return {};
}

bool loadBase(const Options& options, Base& base, ToolOutput& output) {
  if (!options.hasBase) return true;
  Parameters values;
  ParameterFileReport report;
  if (const Status opened = readAsTheRunDoes(options.basePath, values, report); opened.failed()) {
    addError(output, kStatusRefused, opened.describe());
    return false;
  }
  if (!report.complete()) {
    addError(output, kStatusRefused, describeReadStop(report, options.basePath));
    return false;
  }
  // The Base is changed only here, after both checks pass; on a refusal it keeps the shipped
  // example's values.
  base.values = values;
  base.path = options.basePath;
  base.shipped = false;
  base.notes = parameterNotes(report, values);
  for (const std::string& note : base.notes) {
    addNote(output, "note: " + options.basePath + ": " + note);
  }
  return true;
}
