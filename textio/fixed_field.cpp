#include "textio/fixed_field.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

#include "textio/decimal_digits.h"
#include "textio/number_text.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Reading

constexpr char kEndOfFileMark = 26;

// The characters of one record and the column the next item starts in (0-based).
struct ColumnCursor {
  std::string_view record;
  size_t column = 0;

  size_t remaining() const { return record.size() - column; }
};

// Collects the text of a numeric field of `width` columns: blanks and tabs dropped, ended early
// by the end of the record or by a comma, which is consumed. EndOfFile on a character of
// code 26. `raw` gets the characters of the columns read, the comma left out.
Status collectNumericField(ColumnCursor& cursor, int width, std::string& text, std::string& raw) {
  text.clear();
  raw.clear();
  const size_t end =
      cursor.column + std::min<size_t>(static_cast<size_t>(width), cursor.remaining());
  while (cursor.column < end) {
    const char c = cursor.record[cursor.column++];
    if (c == ',') break;
    raw += c;
    if (c == kEndOfFileMark) return Status::endOfFile();
    if (c == ' ' || c == '\t') continue;
    text += c;
  }
  return {};
}

// The "0" a real field supplies where its text starts without a digit:
// "-.5" -> "-0.5", ".5" -> "0.5", "-" -> "-0", "+E2" -> "+0E2".
void supplyLeadingZero(std::string& text) {
  if (text.empty()) return;
  if (text[0] == '+' || text[0] == '-') {
    text.insert(1, 1, '0');
  } else if (text[0] == '.') {
    text.insert(0, 1, '0');
  }
}

// Aw into a text target of length L:
//   A4  into L = 12, "init.dat" -> "init        "
//   A12 into L = 12, "init.dat" -> "init.dat    "
//   A14 into L = 12, "init.dat" -> ".dat        " (the first two columns skipped)
void readTextField(ColumnCursor& cursor, int width, char* target, int length) {
  const size_t fieldEnd =
      cursor.column + std::min<size_t>(static_cast<size_t>(width), cursor.remaining());
  const size_t skip = width > length ? static_cast<size_t>(width - length) : 0;
  size_t column = cursor.column + skip;
  const int wanted = std::min(width, length);
  for (int k = 0; k < length; ++k) {
    if (k < wanted && column < fieldEnd) {
      target[k] = cursor.record[column++];
    } else {
      target[k] = ' ';
    }
  }
  cursor.column = fieldEnd;
}

// Why `text` did not convert in a field of `kind`.
FieldProblem classifyFailure(LayoutItem::Kind kind, const std::string& text) {
  if (kind == LayoutItem::Kind::Integer) {
    // A sign and digits only: the number is too large for an integer.
    const size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (digits < text.size() && text.find_first_not_of("0123456789", digits) == std::string::npos) {
      return FieldProblem::IntegerOutOfRange;
    }
    return isRealText(text) ? FieldProblem::RealInInteger : FieldProblem::NotANumber;
  }
  return isRealText(text) ? FieldProblem::RealTooLarge : FieldProblem::NotANumber;
}

// A field that does not convert, or a target of another kind than its field.
Status refusedField() { return Status::refusal("the field does not convert"); }

// Reads one integer or real field into its target. Refused also when the target has no
// pointer of the field's kind.
Status readNumericField(ColumnCursor& cursor, const LayoutItem& item, const FieldTarget& target,
                        FieldReport& report) {
  std::string& text = report.collected;
  if (Status collected = collectNumericField(cursor, item.width, text, report.text);
      !collected.ok()) {
    report.problem = FieldProblem::EndOfFileMark;
    return collected;
  }
  bool converted;
  if (item.kind == LayoutItem::Kind::Integer) {
    if (target.integer == nullptr) return refusedField();
    converted = convertIntegerText(text, *target.integer);
  } else {
    if (target.real == nullptr) return refusedField();
    supplyLeadingZero(text);
    converted = convertRealText(text, item.decimals, *target.real);
  }
  if (converted) return {};
  report.problem = classifyFailure(item.kind, text);
  return refusedField();
}

// ---------------------------------------------------------------------------------------------
// Writing
//
// Every field of a record takes exactly its width in characters, whatever it holds, so a
// record's length is known before it is written and each field is written in place.

// Significant digits a real field can show; later positions are written "0".
constexpr int kMaxShownDigits = 16;

// Records up to this long are built on the stack.
constexpr size_t kStackRecordLength = 256;

void putAsterisks(char* out, int width) { std::memset(out, '*', static_cast<size_t>(width)); }

// Right-aligns `length` characters in `width` columns, or writes asterisks when they do not
// fit. REQUIRES: width >= 0, length >= 0.
void putFitted(char* out, int width, const char* text, int length) {
  if (length > width) {
    putAsterisks(out, width);
    return;
  }
  std::memset(out, ' ', static_cast<size_t>(width - length));
  std::memcpy(out + (width - length), text, static_cast<size_t>(length));
}

// 42 in I4 -> "  42"; -7 in I4 -> "  -7"; 12345 in I4 -> "****".
void putIntegerField(char* out, int value, int width) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  putFitted(out, width, text, static_cast<int>(result.ptr - text));
}

// 1.0 in D13.6 -> "  .100000D+01"; -6.67259e-11 -> " -.667259D-10"; 1.0e150 -> "  .100000+151".
// REQUIRES: width >= 0.
void putRealField(char* out, double value, int width, int decimals) {
  if (!std::isfinite(value)) {
    putAsterisks(out, width);
    return;
  }
  const int shown = std::max(decimals, 0);
  const DecimalDigits rounded =
      roundDigits(toDecimalDigits(value), std::clamp(shown, 1, kMaxShownDigits));
  // Sign, point, the digits and four characters of exponent: "D+01" or "+151".
  const int length = (rounded.negative ? 1 : 0) + 1 + shown + 4;
  if (length > width) {
    putAsterisks(out, width);
    return;
  }
  std::memset(out, ' ', static_cast<size_t>(width - length));
  char* p = out + (width - length);
  if (rounded.negative) *p++ = '-';
  *p++ = '.';
  // Positions past the seventeenth digit are "0" too.
  const int copied = std::min(shown, static_cast<int>(sizeof rounded.digits));
  std::memcpy(p, rounded.digits, static_cast<size_t>(copied));
  std::memset(p + copied, '0', static_cast<size_t>(shown - copied));
  p += shown;
  const int exponent = rounded.exponent;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  const char sign = exponent < 0 ? '-' : '+';
  if (magnitude <= 99) {
    // D+01, D-10
    *p++ = 'D';
    *p++ = sign;
    *p++ = static_cast<char>('0' + magnitude / 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
  } else {
    // +151, -100: no letter, three digits (a double's decimal exponent stays below 1000)
    assert(magnitude <= 999);
    *p++ = sign;
    *p++ = static_cast<char>('0' + magnitude / 100);
    *p++ = static_cast<char>('0' + magnitude / 10 % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
  }
  assert(p == out + width);
}

// The characters a record of `values` by `layout` takes: the widths of its items up to the
// data item that finds no value.
size_t recordLength(const LayoutString& layout, std::span<const FieldValue> values) {
  size_t length = 0;
  size_t next = 0;
  for (const LayoutItem& item : layout) {
    if (item.kind != LayoutItem::Kind::Skip) {
      if (next == values.size()) break;
      ++next;
    }
    length += static_cast<size_t>(item.width);
  }
  return length;
}

// Writes the record of `values` by `layout` to `out`, recordLength characters.
void putRecord(char* out, const LayoutString& layout, std::span<const FieldValue> values) {
  size_t next = 0;  // the value of the next data item
  for (const LayoutItem& item : layout) {
    if (item.kind == LayoutItem::Kind::Skip) {
      std::memset(out, ' ', static_cast<size_t>(item.width));
      out += item.width;
      continue;
    }
    // Fewer values than data items: the record ends with the values.
    if (next == values.size()) break;
    const FieldValue& value = values[next++];
    if (item.kind == LayoutItem::Kind::Integer && value.isInteger) {
      putIntegerField(out, value.integer, item.width);
    } else if (item.kind == LayoutItem::Kind::Real && !value.isInteger) {
      putRealField(out, value.real, item.width, item.decimals);
    } else {
      // A value of the other kind, or a text item on output: the field cannot show it.
      putAsterisks(out, item.width);
    }
    out += item.width;
  }
}

}  // namespace

namespace {

// Sets report.after when the field was read to its last column (`fieldEnd` is the column after
// it, from 0): the characters from there up to the next blank.
void noteWhatFollows(std::string_view record, size_t fieldEnd, FieldReport& report) {
  if (static_cast<size_t>(report.lastColumn) != fieldEnd || fieldEnd >= record.size()) return;
  const size_t blank = record.find(' ', fieldEnd);
  report.after = std::string(record.substr(fieldEnd, blank == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : blank - fieldEnd));
}

}  // namespace

Status convertFixedRecord(std::string_view record, const LayoutString& layout,
                          std::span<const FieldTarget> targets, std::span<FieldReport> reports) {
  // A carriage return ends the record's data wherever it stands: what follows it reads as
  // blanks, like the columns past the end of a short record.
  record = record.substr(0, record.find('\r'));
  ColumnCursor cursor{record, 0};
  size_t next = 0;  // the target of the next data item
  FieldReport unused;
  for (const LayoutItem& item : layout) {
    if (item.kind == LayoutItem::Kind::Skip) {
      cursor.column += std::min<size_t>(static_cast<size_t>(item.width), cursor.remaining());
      continue;
    }
    // More data items than targets: the read ends with the targets.
    if (next == targets.size()) break;
    FieldReport& report = next < reports.size() ? reports[next] : unused;
    const FieldTarget& target = targets[next++];
    report = FieldReport{};
    report.firstColumn = static_cast<int>(cursor.column) + 1;
    if (cursor.column > 0) report.before = record[cursor.column - 1];
    const size_t fieldEnd = cursor.column + static_cast<size_t>(item.width);
    if (item.kind == LayoutItem::Kind::Text) {
      if (target.text == nullptr) return refusedField();
      const size_t start = cursor.column;
      readTextField(cursor, item.width, target.text, target.textLength);
      report.text = std::string(record.substr(start, cursor.column - start));
      report.lastColumn = static_cast<int>(cursor.column);
      noteWhatFollows(record, fieldEnd, report);
      continue;
    }
    Status status = readNumericField(cursor, item, target, report);
    report.lastColumn = static_cast<int>(cursor.column);
    if (!status.ok()) return status;
    noteWhatFollows(record, fieldEnd, report);
  }
  return {};
}

Status readFixedRecord(FileChannel& channel, const LayoutString& layout,
                       std::span<const FieldTarget> targets, std::span<FieldReport> reports) {
  std::string record;
  if (Status status = readRecord(channel, record); !status.ok()) return status;
  return convertFixedRecord(record, layout, targets, reports);
}

std::string formatIntegerField(int value, int width) {
  std::string text(static_cast<size_t>(std::max(width, 0)), ' ');
  putIntegerField(text.data(), value, std::max(width, 0));
  return text;
}

std::string formatRealField(double value, int width, int decimals) {
  std::string text(static_cast<size_t>(std::max(width, 0)), ' ');
  putRealField(text.data(), value, std::max(width, 0), decimals);
  return text;
}

std::string formatFixedRecord(const LayoutString& layout, std::span<const FieldValue> values) {
  std::string record(recordLength(layout, values), ' ');
  putRecord(record.data(), layout, values);
  return record;
}

void writeFixedRecord(FileChannel& channel, const LayoutString& layout,
                      std::span<const FieldValue> values) {
  const size_t length = recordLength(layout, values);
  if (length > kStackRecordLength) {
    writeRecord(channel, formatFixedRecord(layout, values));
    return;
  }
  char record[kStackRecordLength];
  putRecord(record, layout, values);
  writeRecord(channel, std::string_view(record, length));
}
