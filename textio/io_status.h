#pragma once

#include <string>

// Result of a read whose caller decides what a failure means.
enum class IoStatus { Ok, EndOfFile, Error };

// A file operation that failed: what was done, to which file, and why. A default IoError is
// no failure.
struct IoError {
  std::string operation;  // "open", "read", "write", "close", "replace"; empty: no failure
  std::string fileName;   // the file as named when opened; empty for the console (standard
                          // output, or standard input for "read")
  int errorNumber = 0;    // the system's reason (errno), when `reason` is empty
  std::string reason;     // the reason in words, when it is not one of the system's

  bool failed() const { return !operation.empty(); }
};

// The failure as one line for the user, e.g.
//   "cannot write file 'ring8.dat': No space left on device"
//   "cannot write standard output: Broken pipe", "cannot read standard input: ..."
std::string describeIoError(const IoError& error);

// The reason alone: "No space left on device", "line 2 is longer than 1048576 characters".
std::string describeIoReason(const IoError& error);
