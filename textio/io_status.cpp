#include "textio/io_status.h"

#include <cstring>

std::string describeIoError(const IoError& error) {
  std::string message = "cannot " + error.operation;
  if (!error.fileName.empty()) {
    message += " file '" + error.fileName + "'";
  } else {
    message += error.operation == "read" ? " standard input" : " standard output";
  }
  return message + ": " + describeIoReason(error);
}

std::string describeIoReason(const IoError& error) {
  return error.reason.empty() ? std::string(std::strerror(error.errorNumber)) : error.reason;
}
