#pragma once

// How tests compare and show what an operation came to: by its kind,
//   EXPECT_EQ(Kind::EndOfFile, readRecord(channel, record));
// and, when an expectation fails, the kind's name and the failure as a message shows it.

#include <ostream>
#include <string>
#include <vector>

#include "textio/status.h"

using Kind = Status::Kind;

inline const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Ok:
      return "Ok";
    case Kind::EndOfFile:
      return "EndOfFile";
    case Kind::Open:
      return "Open";
    case Kind::Read:
      return "Read";
    case Kind::Write:
      return "Write";
    case Kind::Close:
      return "Close";
    case Kind::Replace:
      return "Replace";
    case Kind::Refused:
      return "Refused";
  }
  return "?";
}

inline void PrintTo(Kind kind, std::ostream* out) { *out << kindName(kind); }

inline void PrintTo(const Status& status, std::ostream* out) {
  *out << kindName(status.kind());
  if (status.failed()) *out << " (" << status.describe() << ")";
}

// The causes of refusals found at once, in order, to compare with the expected messages.
inline std::vector<std::string> causesOf(const Refusals& refusals) {
  std::vector<std::string> causes;
  for (const Status& refusal : refusals) causes.push_back(refusal.cause());
  return causes;
}
