#include "check/parameter_file.h"

#include <string_view>

#include "state/parameter_file.h"
#include "textio/file_channel.h"

namespace {

std::string trimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string readParameterFile(const std::string& path, ParameterValues& values) {
  FileChannel channel;
  if (openExisting(channel, path) != IoStatus::Ok) {
    return "cannot be opened: " + describeIoReason(closeChannel(channel));
  }
  const ParameterFileReport report = readParameterRecords(channel, values);
  (void)closeChannel(channel);
  if (!report.complete()) {
    // "cannot read the parameter file X: record 5, ..." -> "record 5, ..."
    const std::string line = describeReadStop(report, path);
    return line.substr(line.find(": ") + 2);
  }
  values.dataFileName =
      trimBlanks({values.initialDataFileName.data(), values.initialDataFileName.size()});
  return "";
}
