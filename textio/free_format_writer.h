#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "textio/file_channel.h"

// Columns of one free-format line, not counting the opening blank.
constexpr int kFreeFormatRoom = 79;
constexpr int kIntegerFieldWidth = 11;
constexpr int kRealFieldWidth = 24;

// The text of a real in a free-format record: fixed form "1234.500000000000000" when the
// 17-digit exponent lies in 1..7, else exponent form "5.000000000000000E-001". Zero of either
// sign is "0.000000000000000E+000". A value that is not finite (never written by a valid run)
// gives "NaN", "Infinity" or "-Infinity".
std::string formatFreeReal(double value);

// Room for the longest text of a real: "-", at most seven digits before the point (eight are
// allowed for, should rounding carry seven nines into a new digit), the point and fifteen
// digits.
constexpr int kMaxFreeRealLength = 1 + 8 + 1 + 15;

// The text of formatFreeReal, held without allocating.
struct FreeRealText {
  char characters[kMaxFreeRealLength];
  int length = 0;
  std::string_view view() const { return {characters, static_cast<size_t>(length)}; }
};
FreeRealText toFreeRealText(double value);

// The texts of the reals last written at the first item positions of a statement. A table
// written one statement per row repeats values down its columns (every orbiting body has the
// same mass and radius); a real whose bits equal those of the last real at its position reuses
// that text, which depends on nothing but the bits, so it is converted once.
class RememberedReals {
 public:
  // Item positions remembered: a body record holds fifteen reals.
  static constexpr int kPositions = 16;
  // The text of `value`, converted unless the real last given at `position` had its bits.
  // REQUIRES: 0 <= position < kPositions.
  std::string_view textOf(int position, double value);

 private:
  struct Entry {
    uint64_t bits = 0;  // the value's bit pattern
    bool held = false;  // text holds the text of a value with those bits
    FreeRealText text;
  };
  Entry entries_[kPositions];
};

// One free-format write statement on a channel (a file channel or the console). Items are
// added in order; lines that are full go to the channel as records; finishRecord hands over
// the last line and leaves the object ready for a new statement on the same channel.
// A channel failure is kept on the channel; no item ever fails.
class FreeFormatRecord {
 public:
  explicit FreeFormatRecord(FileChannel& channel);
  void addInteger(int value);
  void addReal(double value);
  // REQUIRES: length >= 0 and `characters` holds at least `length` bytes.
  void addText(const char* characters, int length);
  void addText(std::string_view text) { addText(text.data(), static_cast<int>(text.size())); }
  void finishRecord();

 private:
  // The opening blank and the full room.
  static constexpr int kLineCapacity = 1 + kFreeFormatRoom;

  // Adds a number's text right-aligned in its field of `width` columns.
  void addNumber(std::string_view text, int width);
  void append(const char* characters, int count);
  void appendOwedBlank();
  void handOverLine();

  FileChannel& channel_;
  // Room past the line for blanking a whole field at once: the widest field and its
  // separator.
  static constexpr int kFieldSlack = kRealFieldWidth + 1;
  char line_[kLineCapacity + kFieldSlack];  // the line being built, then scratch
  int lineLength_ = 0;          // characters in line_
  int room_ = kFreeFormatRoom;  // columns still available on the line; >= 1 between items
  bool owesBlank_ = true;       // a fresh line of the statement still owes its opening blank
                                // (a line a number wraps onto has none)
  bool afterNumber_ = false;    // the last item was an integer or a real
  int itemPosition_ = 0;        // items added since the statement began
  RememberedReals remembered_;
};
