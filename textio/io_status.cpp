#include "textio/io_status.h"

#include <cstring>

std::string describeIoError(const IoError& error) {
  std::string line = "cannot " + error.operation;
  if (!error.fileName.empty()) {
    line += " file '" + error.fileName + "'";
  } else {
    line += error.operation == "read" ? " standard input" : " standard output";
  }
  line += ": ";
  line += error.reason.empty() ? std::strerror(error.errorNumber) : error.reason;
  return line;
}
