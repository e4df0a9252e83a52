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

namespace {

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

}  // namespace

FreeRealText toFreeRealText(double value) {
  FreeRealText text;
  text.length = writeFreeReal(value, text.characters);
  return text;
}

std::string formatFreeReal(double value) { return std::string(toFreeRealText(value).view()); }

std::string_view RememberedReals::textOf(int position, double value) {
  assert(position >= 0 && position < kPositions);
  Entry& entry = entries_[position];
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (!entry.held || entry.bits != bits) {
    entry.bits = bits;
    entry.held = true;
    entry.text = toFreeRealText(value);
  }
  return entry.text.view();
}

FreeFormatRecord::FreeFormatRecord(FileChannel& channel) : channel_(channel) {}

void FreeFormatRecord::addInteger(int value) {
  ++itemPosition_;
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  assert(result.ec == std::errc());
  addNumber(std::string_view(text, static_cast<size_t>(result.ptr - text)), kIntegerFieldWidth);
}

void FreeFormatRecord::addReal(double value) {
  const int position = itemPosition_++;
  if (position < RememberedReals::kPositions) {
    addNumber(remembered_.textOf(position, value), kRealFieldWidth);
  } else {
    addNumber(toFreeRealText(value).view(), kRealFieldWidth);
  }
}

// A number stands right-aligned in its field; after another number the field is one column
// wider, which gives the separating blank. It goes to a new line unless the room left is
// strictly larger than its columns, and is never split; a line it starts has no opening blank.
//   first item 1.0     ->  " " + 7 blanks + "1.000000000000000"   (opening blank, 24 columns)
//   -2 after a number  ->  9 blanks + "-2"                          (12 columns)
//   5 after a text     ->  10 blanks + "5"                          (11 columns)
void FreeFormatRecord::addNumber(std::string_view text, int width) {
  const int columns = afterNumber_ ? width + 1 : width;
  const int length = static_cast<int>(text.size());
  assert(length <= width);
  afterNumber_ = true;
  appendOwedBlank();
  if (room_ <= columns) handOverLine();
  // The field's blanks, then the text over its end. Blanking a fixed span past the line's end
  // is two stores, where blanking just the padding is a call.
  std::memset(line_ + lineLength_, ' ', kFieldSlack);
  lineLength_ += columns - length;
  append(text.data(), length);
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
    assert(room_ >= 1);
    const int taken = std::min(remaining, room_);
    appendOwedBlank();
    append(characters, taken);
    characters += taken;
    remaining -= taken;
    room_ -= taken;
    if (room_ == 0) {
      handOverLine();
      owesBlank_ = true;
    }
  }
}

void FreeFormatRecord::finishRecord() {
  appendOwedBlank();
  handOverLine();
  owesBlank_ = true;
  afterNumber_ = false;
  itemPosition_ = 0;
}

void FreeFormatRecord::appendOwedBlank() {
  if (owesBlank_) append(" ", 1);
  owesBlank_ = false;
}

void FreeFormatRecord::append(const char* characters, int count) {
  assert(count >= 0 && lineLength_ + count <= kLineCapacity);
  std::memcpy(line_ + lineLength_, characters, static_cast<size_t>(count));
  lineLength_ += count;
}

void FreeFormatRecord::handOverLine() {
  writeRecord(channel_, std::string_view(line_, static_cast<size_t>(lineLength_)));
  lineLength_ = 0;
  room_ = kFreeFormatRoom;
}
