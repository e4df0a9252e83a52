#include "check/parameter_file.h"

#include <string_view>

#include "state/parameter_file.h"
#include "textio/blanks.h"
#include "textio/file_channel.h"

std::string readParameterFile(const std::string& path, ParameterValues& values) {
  FileChannel channel;
  if (openExisting(channel, path) != IoStatus::Ok) {
    return "cannot be opened: " + describeIoReason(closeChannel(channel));
  }
  const ParameterFileReport report = readParameterRecords(channel, values);
  (void)closeChannel(channel);
  if (!report.complete()) {
    return describeReadStopCause(report);
  }
  values.dataFileName =
      std::string(trimBlanks(nameText(values.initialDataFileName)));
  return "";
}
