#pragma once

#include <string>
#include <string_view>
#include <vector>

// What an operation came to, the one way every part of the programs says it: success; the end
// of a file, for a read; or a failure, with what was being done, to what, and why. A failure
// is kept, passed up and shown by whoever decides what it means, e.g.
//   Status::failure(Status::Kind::Write, "ring8.dat", ENOSPC).describe()
//     == "cannot write file 'ring8.dat': No space left on device"
//   Status::refusal("\"5x\" is not a number").cause() == "\"5x\" is not a number"
class Status {
 public:
  enum class Kind {
    Ok,         // success
    EndOfFile,  // a read found nothing more: no failure of the file, the caller decides
    // A file (or the console) could not be opened, read, written or closed, or could not be
    // put in place under its name.
    Open,
    Read,
    Write,
    Close,
    Replace,
    // A text or value is not what it must be (a field that does not convert, a value outside
    // its range, an output that would land on an input).
    Refused,
  };

  Status() = default;  // success

  // A failure (or the end of a file) of `kind`. `what` is the file as named when opened, or ""
  // for the console (standard input for Read, standard output otherwise). The cause is `words` when
  // given, else the system's reason for `errorNumber` (errno); `errorNumber` is kept either way for
  // callers that test it (ENOENT).
  static Status failure(Kind kind, std::string what, int errorNumber, std::string words = {});
  static Status endOfFile() { return failure(Kind::EndOfFile, "", 0, "the file ends"); }
  // A refusal for the reason in words: Status::refusal("\"5x\" is not a number").
  static Status refusal(std::string words) {
    return failure(Kind::Refused, "", 0, std::move(words));
  }

  bool ok() const { return kind_ == Kind::Ok; }
  bool atEnd() const { return kind_ == Kind::EndOfFile; }
  bool failed() const { return !ok() && !atEnd(); }
  Kind kind() const { return kind_; }
  const std::string& what() const { return what_; }
  int errorNumber() const { return errorNumber_; }
  // Whether the cause is in words rather than the system's reason.
  bool hasWords() const { return !words_.empty(); }

  // The cause alone, escaped as escapeText does: "No space left on device", "line 2 is longer
  // than 1048576 characters"; "" on success.
  std::string cause() const;

  // The failure as one line for the user, the file name escaped as escapeText does:
  //   "cannot write file 'ring8.dat': No space left on device"
  //   "cannot write standard output: Broken pipe", "cannot read standard input: ..."
  // A refusal is its cause alone; "" on success.
  std::string describe() const;

  // The same failure with its cause in words (which may extend cause()).
  void setWords(std::string words) { words_ = std::move(words); }

  friend bool operator==(const Status& status, Kind kind) { return status.kind_ == kind; }

 private:
  Kind kind_ = Kind::Ok;
  std::string what_;
  int errorNumber_ = 0;
  std::string words_;
};

// Several refusals found at once (every parameter outside its range), in the order found;
// empty when nothing is refused.
using Refusals = std::vector<Status>;

// How messages show names and texts that come from the user or a file, so that none can break
// a message's line or forge another (a name holding a line feed):

// `text` with every byte outside printable ASCII shown as \xNN: "ring\x0a8.dat".
std::string escapeText(std::string_view text);

// `text` in double quotes, escaped as escapeText does: "\" ring8.dat\"", "ring\x0a8.dat".
std::string quoteText(std::string_view text);

// A file name where a message shows it bare: as it is when it is printable ASCII without a
// blank at either end ("ring8.dat"), else quoted as quoteText does ("\"ring\x1b8.dat\"").
std::string showName(std::string_view name);
