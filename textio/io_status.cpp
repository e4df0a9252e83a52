#include "textio/io_status.h"

#include <cstring>

std::string describeIoError(const IoError& error) {
  std::string line = "cannot " + error.operation;
  if (!error.fileName.empty()) {
    line += " file '" + error.fileName + "'";
  } else {
    line += error.operation == "read" ? " standard input" : " standard output";
  }
  return line + ": " + describeIoReason(error);
}

std::string describeIoReason(const IoError& error) {
  return error.reason.empty() ? std::string(std::strerror(error.errorNumber)) : error.reason;
}
