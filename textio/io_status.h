#pragma once

#include <string>
#include <string_view>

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

// The failure as one line for the user, the file name and the reason escaped as escapeText
// does, e.g.
//   "cannot write file 'ring8.dat': No space left on device"
//   "cannot write standard output: Broken pipe", "cannot read standard input: ..."
std::string describeIoError(const IoError& error);

// The reason alone: "No space left on device", "line 2 is longer than 1048576 characters".
std::string describeIoReason(const IoError& error);

// How messages show names and texts that come from the user or a file, so that none can break
// a message's line or forge another (a name holding a line feed):

// `text` with every byte outside printable ASCII shown as \xNN: "ring\x0a8.dat".
std::string escapeText(std::string_view text);

// `text` in double quotes, escaped as escapeText does: "\" ring8.dat\"", "ring\x0a8.dat".
std::string quoteText(std::string_view text);

// A file name where a message shows it bare: as it is when it is printable ASCII without a
// blank at either end ("ring8.dat"), else quoted as quoteText does ("\"ring\x1b8.dat\"").
std::string showName(std::string_view name);
