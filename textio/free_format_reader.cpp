#include "textio/free_format_reader.h"

#include <string>

#include "textio/number_text.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Characters that end the text of a value (a line end ends it too).
bool endsValue(char c) { return isBlank(c) || c == ',' || c == '/'; }

// The record being scanned, fetched from the channel one record at a time.
class ListCursor {
 public:
  explicit ListCursor(FileChannel& channel) : channel_(channel) {}

  // Fetches the channel's next record: success, the end of the file, or the channel's
  // failure. A carriage return ends the record's data wherever it stands.
  Status nextRecord() {
    if (Status status = readRecord(channel_, record_); !status.ok()) return status;
    end_ = record_.find('\r');
    if (end_ == std::string::npos) end_ = record_.size();
    position_ = 0;
    return {};
  }

  bool atEnd() const { return position_ >= end_; }
  char peek() const { return record_[position_]; }
  void advance() { ++position_; }

  void skipBlanks() {
    while (!atEnd() && isBlank(peek())) advance();
  }

  // The text of the value starting here: up to a blank, tab, comma, slash or the line end.
  std::string_view takeValue() {
    const size_t start = position_;
    while (!atEnd() && !endsValue(peek())) advance();
    return std::string_view(record_).substr(start, position_ - start);
  }

 private:
  FileChannel& channel_;
  std::string record_;
  size_t end_ = 0;       // end of the record's data
  size_t position_ = 0;  // next character to scan
};

enum class ItemKind { Value, Null, Slash };

struct Item {
  ItemKind kind = ItemKind::Null;
  std::string_view text;  // the value's characters, for ItemKind::Value
};

// Finds the next item: passes over blanks, tabs and line ends, takes a comma that follows a
// value as that value's separator, and gives a null item for any other comma. `afterValue`
// tells whether the last item was a value (or a repeat) whose separator may still follow.
Status findItem(ListCursor& cursor, bool& afterValue, Item& item) {
  for (;;) {
    cursor.skipBlanks();
    if (cursor.atEnd()) {
      if (Status status = cursor.nextRecord(); !status.ok()) return status;
      continue;
    }
    const char c = cursor.peek();
    if (c == ',') {
      cursor.advance();
      if (afterValue) {
        afterValue = false;
        continue;
      }
      item.kind = ItemKind::Null;
      return {};
    }
    if (c == '/') {
      item.kind = ItemKind::Slash;
      return {};
    }
    item.kind = ItemKind::Value;
    item.text = cursor.takeValue();
    afterValue = true;
    return {};
  }
}

bool beginsQuotedOrParenthesised(std::string_view text) {
  return !text.empty() && (text[0] == '\'' || text[0] == '"' || text[0] == '(' || text[0] == ')');
}

// Converts `text` into the target by the integer or real rules (no implied fraction digits).
// On failure the target keeps its value.
bool storeValue(const FreeTarget& target, std::string_view text) {
  if (beginsQuotedOrParenthesised(text)) return false;
  if (target.integer != nullptr) {
    int value = *target.integer;
    if (!convertIntegerText(text, value)) return false;
    *target.integer = value;
  } else if (target.real != nullptr) {
    double value = *target.real;
    if (!convertRealText(text, 0, value)) return false;
    *target.real = value;
  }
  if (target.given != nullptr) *target.given = true;
  return true;
}

// Splits "r*v" into its count and value; false when the text is not of that form (no "*", or
// something other than decimal digits before it). A count larger than `limit` comes back as
// limit + 1: a repeat never covers more than the targets left, so a huge count such as
// 99999999999999* simply covers them all. (limit + 1 fits easily: a span of targets holds far
// fewer than SIZE_MAX / 10 elements.)
bool splitRepeat(std::string_view text, size_t limit, size_t& count, std::string_view& value) {
  const size_t star = text.find('*');
  if (star == std::string_view::npos || star == 0) return false;
  size_t n = 0;
  for (size_t i = 0; i < star; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    if (n <= limit) n = n * 10 + static_cast<size_t>(c - '0');
  }
  count = n <= limit ? n : limit + 1;
  value = text.substr(star + 1);
  return true;
}

}  // namespace

// List-directed reading. Items are separated by blanks, tabs and line ends, with at most one
// comma among them; a comma with no value before it is a null value that leaves its target
// alone. "r*v" stands for r copies of v and "r*" for r null values; a slash ends the read with
// the targets not yet reached unchanged. Each call starts at a new record and never looks past
// the record in which its last item ended, so the rest of that record is passed over.
Status readFreeFormat(FileChannel& channel, std::span<const FreeTarget> targets,
                      std::string* failedValue) {
  const auto fail = [failedValue](std::string_view text) {
    if (failedValue != nullptr) failedValue->assign(text);
    return Status::refusal("the value does not convert");
  };
  for (const FreeTarget& target : targets) {
    if (target.given != nullptr) *target.given = false;
  }
  if (targets.empty()) return {};
  ListCursor cursor(channel);
  if (Status status = cursor.nextRecord(); !status.ok()) return status;

  bool afterValue = false;
  size_t repeatsLeft = 0;  // further targets that take the current repeat
  bool repeatIsNull = false;
  std::string repeatText;  // the v of the current r*v
  std::string repeatItem;  // the whole r*v, as a failure shows it
  for (size_t i = 0; i < targets.size(); ++i) {
    const FreeTarget& target = targets[i];
    if (repeatsLeft > 0) {
      --repeatsLeft;
      if (!repeatIsNull && !storeValue(target, repeatText)) return fail(repeatItem);
      continue;
    }
    Item item;
    if (Status status = findItem(cursor, afterValue, item); !status.ok()) {
      return status;
    }
    if (item.kind == ItemKind::Slash) return {};
    if (item.kind == ItemKind::Null) continue;

    size_t count = 0;
    std::string_view value;
    if (!beginsQuotedOrParenthesised(item.text) &&
        splitRepeat(item.text, targets.size() - i, count, value)) {
      // "3*" -> three null values;  "2*7" -> 7 into this target and the next
      if (count == 0) return fail(item.text);
      repeatsLeft = count - 1;
      repeatIsNull = value.empty();
      repeatText.assign(value);
      repeatItem.assign(item.text);
      if (repeatIsNull) continue;
    } else {
      value = item.text;
    }
    if (!storeValue(target, value)) return fail(item.text);
  }
  return {};
}

std::string describeUnconvertedReal(std::string_view item) {
  std::string_view value = item;
  const size_t star = item.find('*');
  if (star != std::string_view::npos && star > 0 &&
      item.substr(0, star).find_first_not_of("0123456789") == std::string_view::npos) {
    if (item.substr(0, star).find_first_not_of('0') == std::string_view::npos) {
      return "repeats a value 0 times";
    }
    value = item.substr(star + 1);
  }
  return isRealText(value) ? "is too large for a double" : "is not a number";
}
