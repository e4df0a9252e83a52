#include "textio/free_format_writer.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "textio/decimal_digits.h"

namespace {

// Significant digits shown by a free-format real: one or more before the point, 15 after
// the first digit.
constexpr int kRealSignificantDigits = 16;
constexpr int kFractionDigits = kRealSignificantDigits - 1;
// Exponents 1..7 (1 <= |value| < 10^7 on the 17-digit form) take the fixed form.
constexpr int kLargestFixedExponent = 7;

constexpr std::string_view kZeroText = "0.000000000000000E+000";

int copyText(std::string_view from, char* text) {
  std::memcpy(text, from.data(), from.size());
  return static_cast<int>(from.size());
}

}  // namespace

int writeFreeReal(double value, char* text) {
  if (std::isnan(value)) return copyText("NaN", text);
  if (std::isinf(value)) return copyText(value < 0.0 ? "-Infinity" : "Infinity", text);
  // 0.0 and -0.0  ->  "0.000000000000000E+000"
  if (value == 0.0) return copyText(kZeroText, text);

  // The form is chosen on the exponent before rounding, the digits before the point by the
  // exponent after it.
  const DecimalDigits exact = toDecimalDigits(value);
  const DecimalDigits d = roundDigits(exact, kRealSignificantDigits);
  const int exactExponent = exact.exponent;
  char* out = text;
  if (d.negative) *out++ = '-';
  if (exactExponent >= 1 && exactExponent <= kLargestFixedExponent) {
    // 1234.5  ->  "1234.500000000000000": the digits, "0" past the sixteenth, with the point
    // after the first d.exponent (1 to 8) of them.
    char digits[32];
    std::memcpy(digits, d.digits, sizeof d.digits);
    std::memset(digits + sizeof d.digits, '0', sizeof digits - sizeof d.digits);
    const int whole = d.exponent;
    assert(whole >= 1 && whole + kFractionDigits <= static_cast<int>(sizeof digits));
    std::memcpy(out, digits, static_cast<size_t>(whole));
    out += whole;
    *out++ = '.';
    std::memcpy(out, digits + whole, kFractionDigits);
    out += kFractionDigits;
    return static_cast<int>(out - text);
  }
  // 0.00123  ->  "1.230000000000000E-003"
  *out++ = d.digits[0];
  *out++ = '.';
  std::memcpy(out, d.digits + 1, kFractionDigits);
  out += kFractionDigits;
  const int shown = d.exponent - 1;
  const int magnitude = std::abs(shown);
  assert(magnitude <= 999);
  *out++ = 'E';
  *out++ = shown < 0 ? '-' : '+';
  *out++ = static_cast<char>('0' + magnitude / 100);
  *out++ = static_cast<char>('0' + magnitude / 10 % 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return static_cast<int>(out - text);
}

std::string formatFreeReal(double value) {
  char text[kMaxFreeRealLength];
  return std::string(text, static_cast<size_t>(writeFreeReal(value, text)));
}

FreeFormatRecord::FreeFormatRecord(FileChannel& channel) : channel_(channel) {}

namespace {

// Right-aligns `length` characters of text in a field of `span` characters.
void putRightAligned(char* field, int span, const char* text, int length) {
  std::memset(field, ' ', static_cast<size_t>(span - length));
  std::memcpy(field + (span - length), text, static_cast<size_t>(length));
}

}  // namespace

void FreeFormatRecord::addInteger(int value) {
  ++itemPosition_;
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  assert(result.ec == std::errc());
  const int length = static_cast<int>(result.ptr - text);
  char field[kIntegerSpan];
  std::memset(field, ' ', sizeof field);
  std::memcpy(field + kIntegerSpan - length, text, static_cast<size_t>(length));
  addNumber(field + kIntegerSpan, kIntegerFieldWidth);
}

void FreeFormatRecord::addReal(double value) {
  const int position = itemPosition_++;
  char text[kMaxFreeRealLength];
  if (position >= kRememberedPositions) {
    const int length = writeFreeReal(value, text);
    char field[kRealSpan];
    putRightAligned(field, kRealSpan, text, length);
    addNumber(field + kRealSpan, kRealFieldWidth);
    return;
  }
  RememberedReal& remembered = remembered_[position];
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (remembered.length == 0 || remembered.bits != bits) {
    remembered.bits = bits;
    remembered.length = writeFreeReal(value, text);
    putRightAligned(remembered.field, kRealSpan, text, remembered.length);
  }
  addNumber(remembered.field + kRealSpan, kRealFieldWidth);
}

// A number stands right-aligned in its field; after another number the field is one column
// wider, which gives the separating blank. It goes to a new line unless the room left is
// strictly larger than its columns, and is never split.
//   first item 1.0     ->  " " + 7 blanks + "1.000000000000000"   (opening blank, 24 columns)
//   -2 after a number  ->  9 blanks + "-2"                          (12 columns)
//   5 after a text     ->  10 blanks + "5"                          (11 columns)
void FreeFormatRecord::addNumber(const char* fieldEnd, int width) {
  const int columns = afterNumber_ ? width + 1 : width;
  afterNumber_ = true;
  // The owed opening blank, the padding and the text: the end of the field.
  const int taken = pendingBlanks_ + columns;
  assert(taken <= width + 2);
  pendingBlanks_ = 0;
  if (room_ <= columns) handOverLine();
  assert(lineLength_ + taken <= kLineCapacity);
  std::memcpy(line_ + lineLength_, fieldEnd - taken, static_cast<size_t>(taken));
  lineLength_ += taken;
  room_ -= columns;
  assert(room_ >= 1);
}

// A text goes in as it stands. When it does not fit in the room left it fills the line to
// the last column and goes on at column 2 of the next line, after a blank:
//   79 characters at the start  ->  " " + 79 characters (80), then a fresh line owing " "
void FreeFormatRecord::addText(const char* characters, int length) {
  assert(length >= 0);
  ++itemPosition_;
  afterNumber_ = false;
  int remaining = length;
  while (remaining > 0) {
    // Invariant: room_ >= 1 and pendingBlanks_ is 1 only on a fresh line.
    assert(room_ >= 1 && pendingBlanks_ <= 1);
    if (room_ > remaining) {
      appendPendingBlanks();
      append(characters, remaining);
      room_ -= remaining;
      return;
    }
    const int taken = room_;
    appendPendingBlanks();
    append(characters, taken);
    characters += taken;
    remaining -= taken;
    handOverLine();
    pendingBlanks_ = 1;
  }
}

void FreeFormatRecord::finishRecord() {
  appendPendingBlanks();
  handOverLine();
  pendingBlanks_ = 1;
  afterNumber_ = false;
  itemPosition_ = 0;
}

void FreeFormatRecord::append(const char* characters, int count) {
  assert(count >= 0 && lineLength_ + count <= kLineCapacity);
  std::memcpy(line_ + lineLength_, characters, static_cast<size_t>(count));
  lineLength_ += count;
}

void FreeFormatRecord::appendPendingBlanks() {
  assert(lineLength_ + pendingBlanks_ <= kLineCapacity);
  std::memset(line_ + lineLength_, ' ', static_cast<size_t>(pendingBlanks_));
  lineLength_ += pendingBlanks_;
  pendingBlanks_ = 0;
}

void FreeFormatRecord::handOverLine() {
  writeRecord(channel_, std::string_view(line_, static_cast<size_t>(lineLength_)));
  lineLength_ = 0;
  room_ = kFreeFormatRoom;
}
