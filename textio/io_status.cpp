/*
 * Builds one-line messages for failed file operations and shows names and reasons from users or
 * files with non-printable bytes escaped. describeIoError joins the operation, the file or
 * console, and the reason; showName quotes a name only when it needs it.
 */
#include "textio/io_status.h"

#include <cstring>

std::string describeIoError(const IoError& error) {
  std::string message = "cannot " + error.operation;
  if (!error.fileName.empty()) {
    message += " file '" + escapeText(error.fileName) + "'";
  } else {
    // An empty file name means the console: "read" shows standard input, every other operation
    // standard output.
    message += error.operation == "read" ? " standard input" : " standard output";
  }
  return message + ": " + describeIoReason(error);
}

std::string describeIoReason(const IoError& error) {
  // a reason in words may name a file (the folder that takes no new file)
  return error.reason.empty() ? std::string(std::strerror(error.errorNumber))
                              : escapeText(error.reason);
}

std::string escapeText(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A line feed, 0x0a, becomes "\x0a": high nibble 0, low nibble a.
    if (byte >= 0x20 && byte < 0x7f) {
      escaped += c;
    } else {
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  return escaped;
}

std::string quoteText(std::string_view text) { return "\"" + escapeText(text) + "\""; }

std::string showName(std::string_view name) {
  // A name is printable when escaping leaves its length unchanged, since every escaped byte grows
  // to four characters.
  const bool plain = !name.empty() && name.front() != ' ' && name.back() != ' ' &&
                     escapeText(name).size() == name.size();
  return plain ? std::string(name) : quoteText(name);
}
