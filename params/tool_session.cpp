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
  const int status = output.status;
  addError(output, status, line);
}

ToolOutput usageError(std::string_view line) {
  ToolOutput output;
  addError(output, kStatusUsage, line);
  return output;
}

Status loadBase(const Options& options, Base& base) {
  if (!options.hasBase) return {};
  FileChannel channel;
  if (!openExisting(channel, options.basePath).ok()) return closeChannel(channel);
  Parameters values;
  const ParameterFileReport report = readParameterRecords(channel, values);
  (void)closeChannel(channel);  // only read: nothing of the file depends on the close
  if (!report.complete()) return Status::refusal(describeReadStop(report, options.basePath));
  base.values = values;
  base.path = options.basePath;
  base.shipped = false;
  base.notes = parameterNotes(report, values);
  return {};
}
