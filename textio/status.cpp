#include "textio/status.h"

#include <cstring>

namespace {

// The verb of a message about a file that failed: "cannot write file ...".
const char* verbOf(Status::Kind kind) {
  switch (kind) {
    case Status::Kind::Open:
      return "open";
    case Status::Kind::Write:
      return "write";
    case Status::Kind::Close:
      return "close";
    case Status::Kind::Replace:
      return "replace";
    default:  // a read, and a read that found the end of the file
      return "read";
  }
}

}  // namespace

Status Status::failure(Kind kind, std::string what, int errorNumber, std::string words) {
  Status status;
  status.kind_ = kind;
  status.what_ = std::move(what);
  status.errorNumber_ = errorNumber;
  status.words_ = std::move(words);
  return status;
}

std::string Status::cause() const {
  if (ok()) return "";
  // words may name a file (the folder that takes no new file)
  return words_.empty() ? std::string(std::strerror(errorNumber_)) : escapeText(words_);
}

std::string Status::describe() const {
  if (ok()) return "";
  if (kind_ == Kind::Refused) return cause();
  std::string message = std::string("cannot ") + verbOf(kind_);
  if (!what_.empty()) {
    message += " file '" + escapeText(what_) + "'";
  } else {
    message +=
        kind_ == Kind::Read || kind_ == Kind::EndOfFile ? " standard input" : " standard output";
  }
  return message + ": " + cause();
}

std::string escapeText(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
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
  const bool plain = !name.empty() && name.front() != ' ' && name.back() != ' ' &&
                     escapeText(name).size() == name.size();
  return plain ? std::string(name) : quoteText(name);
}
