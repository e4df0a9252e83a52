#include "textio/console.h"

#include <cerrno>
#include <cstdio>

namespace {

// Characters of an answer kept; the rest of a longer line is passed over.
constexpr size_t kLongestAnswer = 1 << 20;

struct Console {
  bool recordShown = false;  // a record was shown since the run began: the next starts a line
  bool lineOpen = false;     // the last record shown has no line break after it yet
  Status error;              // the first failure to write
};

Console& console() {
  static Console state;
  return state;
}

void write(std::string_view text) {
  Console& c = console();
  if (text.empty() || c.error.failed()) return;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    c.error = Status::failure(Status::Kind::Write, "", errno);
  }
}

}  // namespace

void showConsoleRecord(std::string_view record) {
  Console& c = console();
  if (c.recordShown) write(kLineEnd);
  write(record.substr(record.empty() ? 0 : 1));
  c.recordShown = true;
  c.lineOpen = true;
}

void writeConsoleText(std::string_view text) {
  Console& c = console();
  if (c.lineOpen) {
    write(kLineEnd);
    c.lineOpen = false;
  }
  write(text);
  if (!c.error.failed() && std::fflush(stdout) != 0)
    c.error = Status::failure(Status::Kind::Write, "", errno);
}

Status readConsoleLine(std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(stdin)) != EOF && c != '\n') {
    if (line.size() < kLongestAnswer) line.push_back(static_cast<char>(c));
  }
  if (c == EOF && std::ferror(stdin)) return Status::failure(Status::Kind::Read, "", errno);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return c == EOF ? Status::endOfFile() : Status{};
}

Status finishConsole() {
  Console& c = console();
  if (c.recordShown) {
    write(kLineEnd);
    c.recordShown = false;
    c.lineOpen = false;
  }
  if (std::fflush(stdout) != 0 && !c.error.failed()) {
    c.error = Status::failure(Status::Kind::Write, "", errno);
  }
  Status error = std::move(c.error);
  c.error = Status{};
  return error;
}
