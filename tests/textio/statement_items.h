#pragma once

// The items of one free-format write statement, and the records a statement of them writes.

#include <string>
#include <utility>
#include <vector>

#include "tests/textio/channel_test_support.h"
#include "textio/free_format_writer.h"

// One item of a write statement.
struct Item {
  enum class Kind { Integer, Real, Text };
  Kind kind = Kind::Text;
  int integer = 0;
  double real = 0.0;
  std::string text;
};

inline Item integerItem(int value) { return {Item::Kind::Integer, value, 0.0, {}}; }
inline Item realItem(double value) { return {Item::Kind::Real, 0, value, {}}; }
inline Item textItem(std::string text) { return {Item::Kind::Text, 0, 0.0, std::move(text)}; }

// The records one statement of these items writes to a file channel.
inline std::string writeStatement(const std::vector<Item>& items) {
  channel_test::OutputChannel output;
  FreeFormatRecord record(output.channel());
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::Kind::Integer:
        record.addInteger(item.integer);
        break;
      case Item::Kind::Real:
        record.addReal(item.real);
        break;
      case Item::Kind::Text:
        record.addText(item.text.data(), static_cast<int>(item.text.size()));
        break;
    }
  }
  record.finishRecord();
  return output.text();
}
