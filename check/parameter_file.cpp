/*
 * Opens the file through a file channel, reads it with the run's own record reader, closes the
 * channel before judging the read, and turns a failed open or incomplete read into a Read failure.
 */
#include "check/parameter_file.h"

#include "state/parameter_file.h"
#include "textio/file_channel.h"

Status readParameterFile(const std::string& path, ParameterValues& values) {
  FileChannel channel;
  if (!openExisting(channel, path).ok()) {
    return Status::failure(Status::Kind::Read, path, 0,
                           "cannot be opened: " + closeChannel(channel).cause());
  }
  const ParameterFileReport report = readParameterRecords(channel, values);
  (void)closeChannel(channel);
  if (!report.complete()) {
    return Status::failure(Status::Kind::Read, path, 0, describeReadStopCause(report));
  }
  // The trimmed name is derived only after all thirteen records were read.
  values.dataFileName = nameOf(values.initialDataFileName);
  return {};
}
