#include "textio/free_format_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/status_printing.h"
#include "tests/textio/statement_items.h"

namespace {

// Every target starts at -1, so a target left alone reads back as -1.
struct ReadCase {
  const char* source;
  const char* kinds;  // one letter per target: 'I' integer, 'R' real
  Kind status;
  std::vector<double> expected;  // the targets' values after the read
};

void checkRead(const ReadCase& c) {
  SCOPED_TRACE(testing::Message() << "source \"" << c.source << "\" into " << c.kinds);
  channel_test::InputChannel input(c.source);
  FileChannel& channel = input.channel();
  const std::string kinds = c.kinds;
  std::vector<int> integers(kinds.size(), -1);
  std::vector<double> reals(kinds.size(), -1.0);
  std::vector<FreeTarget> targets(kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == 'I') {
      targets[i].integer = &integers[i];
    } else {
      targets[i].real = &reals[i];
    }
  }
  EXPECT_EQ(c.status, readFreeFormat(channel, targets));
  ASSERT_EQ(kinds.size(), c.expected.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == 'I') {
      EXPECT_EQ(c.expected[i], integers[i]) << "target " << i + 1;
    } else {
      EXPECT_EQ(c.expected[i], reals[i]) << "target " << i + 1;
    }
  }
}

}  // namespace

// Reads whose outcome needs no value converted.
TEST(ReadFreeFormat, HandlesSeparatorsNullsAndFailuresBeforeAnyValue) {
  const ReadCase cases[] = {
      {"", "R", Kind::EndOfFile, {-1}},
      {"\n\n  \t\n", "R", Kind::EndOfFile, {-1}},
      {",\n", "R", Kind::Ok, {-1}},
      {"/\n", "R", Kind::Ok, {-1}},
      {"  ,  ,  /\n", "RRR", Kind::Ok, {-1, -1, -1}},
      {",,,", "RIR", Kind::Ok, {-1, -1, -1}},
      {"3*\n", "RRR", Kind::Ok, {-1, -1, -1}},
      {"2*,/\n", "RRR", Kind::Ok, {-1, -1, -1}},
      {"2*/\n", "RRR", Kind::Ok, {-1, -1, -1}},
      // A comma at the end of a line separates: the next line's comma is a null value.
      {",\n,\n/", "RRR", Kind::Ok, {-1, -1, -1}},
      {"99999999999999*\n", "RR", Kind::Ok, {-1, -1}},
      {"184467440737095516170*\n", "RR", Kind::Ok, {-1, -1}},
      {"0*1\n", "R", Kind::Refused, {-1}},
      {"000*\n", "R", Kind::Refused, {-1}},
      {"abc\n", "R", Kind::Refused, {-1}},
      {"'0.25'\n", "R", Kind::Refused, {-1}},
      {"\"0.25\"\n", "R", Kind::Refused, {-1}},
      {"(1.0,2.0)\n", "R", Kind::Refused, {-1}},
      {"2*'a'\n", "RR", Kind::Refused, {-1, -1}},
      {",\n", "RR", Kind::EndOfFile, {-1, -1}},
      {"3*\n", "RRRR", Kind::EndOfFile, {-1, -1, -1, -1}},
  };
  for (const ReadCase& c : cases) checkRead(c);
}

// These need the integer and real conversions of the fixed-layout fields.
TEST(ReadFreeFormat, ConvertsValuesBetweenSeparators) {
  const ReadCase cases[] = {
      {"0.25\n", "R", Kind::Ok, {0.25}},
      {"0.25", "R", Kind::Ok, {0.25}},
      {"0.25\r\n", "R", Kind::Ok, {0.25}},
      {"\n0.25\n", "R", Kind::Ok, {0.25}},
      {"\t 0.25 \t\n", "R", Kind::Ok, {0.25}},
      {"15\n", "R", Kind::Ok, {15.0}},
      {"1.5D-3 1.5-3 -.5\n", "RRR", Kind::Ok, {0.0015, 0.0015, -0.5}},
      {"1,,3\n", "RRR", Kind::Ok, {1, -1, 3}},
      {"1 , 2,3\n", "RRR", Kind::Ok, {1, 2, 3}},
      {",5\n", "RR", Kind::Ok, {-1, 5}},
      {"1\n\n  2\n3\n", "RIR", Kind::Ok, {1, 2, 3}},
      {"1\n,2\n", "RR", Kind::Ok, {1, 2}},
      {"1/2\n", "RR", Kind::Ok, {1, -1}},
      {"1 / 2\n", "RR", Kind::Ok, {1, -1}},
      {"2*7\n", "IR", Kind::Ok, {7, 7}},
      {"2*7 8\n", "RRR", Kind::Ok, {7, 7, 8}},
      {"2*,5\n", "RRR", Kind::Ok, {-1, -1, 5}},
      {"3*7\n", "R", Kind::Ok, {7}},
      {"99999999999999*1\n", "RR", Kind::Ok, {1, 1}},
      {"1\n", "RR", Kind::EndOfFile, {1, -1}},
      {"1 abc\n", "RR", Kind::Refused, {1, -1}},
      {"1 2.5\n", "RI", Kind::Refused, {1, -1}},
      {"2*1.5\n", "RI", Kind::Refused, {1.5, -1}},
      {"2147483648\n", "I", Kind::Refused, {-1}},
      {"-2147483648\n", "I", Kind::Ok, {-2147483648.0}},
      // A carriage return ends the record's data wherever it stands.
      {"1\r2\n3\n", "RR", Kind::Ok, {1, 3}},
  };
  for (const ReadCase& c : cases) checkRead(c);
}

// These need the real conversion of the fixed-layout fields.
TEST(ReadFreeFormat, StartsEachReadAtTheRecordAfterTheLastValue) {
  const std::string source = "1 2 3\n4\n/ 5\n6,\n";
  channel_test::InputChannel input(source);
  FileChannel& channel = input.channel();
  double value = -1.0;
  const FreeTarget target[] = {{nullptr, &value}};
  EXPECT_EQ(Kind::Ok, readFreeFormat(channel, target));
  EXPECT_EQ(1.0, value);
  EXPECT_EQ(Kind::Ok, readFreeFormat(channel, target));
  EXPECT_EQ(4.0, value);
  EXPECT_EQ(Kind::Ok, readFreeFormat(channel, target));  // the slash
  EXPECT_EQ(4.0, value);
  EXPECT_EQ(Kind::Ok, readFreeFormat(channel, target));
  EXPECT_EQ(6.0, value);
  EXPECT_EQ(Kind::EndOfFile, readFreeFormat(channel, target));
  EXPECT_EQ(6.0, value);
}

// A line longer than any record ends the read, even with a value in its first columns.
TEST(ReadFreeFormat, FailsOnALineLongerThanARecord) {
  const std::string source = "0.25" + std::string(kMaxRecordLength, ' ') + "\n";
  channel_test::InputChannel input(source);
  FileChannel& channel = input.channel();
  double value = -1.0;
  const FreeTarget target[] = {{nullptr, &value}};
  EXPECT_EQ(Kind::Read, readFreeFormat(channel, target));
  EXPECT_EQ(-1.0, value);
}

// A file may hold any integer and any real the writer produces, so none of them can stand for
// a null value: the `given` flags tell a null from each of them. Every value is written by a
// write statement and read back after a null value on the line before it.
TEST(ReadFreeFormat, TellsNullValuesFromEveryValueTheWriterProduces) {
  struct Case {
    Item item;
    double expected;  // what the 16-digit text reads back as
  };
  const Case cases[] = {
      {integerItem(std::numeric_limits<int>::min()), -2147483648.0},
      {integerItem(std::numeric_limits<int>::max()), 2147483647.0},
      {integerItem(0), 0.0},
      {integerItem(-1), -1.0},
      {realItem(0.0), 0.0},
      {realItem(-0.0), 0.0},
      {realItem(std::numeric_limits<double>::denorm_min()),
       std::numeric_limits<double>::denorm_min()},
      // 2.225073858507201E-308 lies nearer the largest subnormal than the smallest normal
      {realItem(std::numeric_limits<double>::min()), 0x0.fffffffffffffp-1022},
      {realItem(-std::numeric_limits<double>::min()), -0x0.fffffffffffffp-1022},
      // the largest doubles whose 16-digit text stays within the range of doubles
      {realItem(1.797693134862315e308), 1.797693134862315e308},
      {realItem(-1.797693134862315e308), -1.797693134862315e308},
      {realItem(9999999.5), 9999999.5},
      {realItem(2.0 / 3.0), 0.6666666666666666},
      {realItem(-6.67259e-11), -6.67259e-11},
  };
  for (const Case& c : cases) {
    const std::string written = writeStatement({c.item});
    SCOPED_TRACE(written);
    const std::string source = ",\r\n" + written;
    channel_test::InputChannel input(source);
    FileChannel& channel = input.channel();
    const bool isInteger = c.item.kind == Item::Kind::Integer;
    int integers[2] = {7, 7};
    double reals[2] = {7.0, 7.0};
    bool given[2] = {true, false};
    FreeTarget targets[2];
    for (int i = 0; i < 2; ++i) {
      targets[i].given = &given[i];
      if (isInteger) {
        targets[i].integer = &integers[i];
      } else {
        targets[i].real = &reals[i];
      }
    }
    EXPECT_EQ(Kind::Ok, readFreeFormat(channel, targets));
    EXPECT_FALSE(given[0]);
    EXPECT_TRUE(given[1]);
    EXPECT_EQ(7.0, isInteger ? integers[0] : reals[0]);
    EXPECT_EQ(c.expected, isInteger ? integers[1] : reals[1]);
  }
}

// A slash leaves the targets it cuts off without a value; a failed read marks only the targets
// filled before it.
TEST(ReadFreeFormat, MarksOnlyTheTargetsThatGotAValue) {
  struct Case {
    const char* source;
    Kind status;
    const char* given;  // one letter per target: 'y' got a value, 'n' did not
  };
  const Case cases[] = {
      {"1 2 3\n", Kind::Ok, "yyy"},      {"1,,3\n", Kind::Ok, "yny"},
      {"1 / 3\n", Kind::Ok, "ynn"},      {"2*,3\n", Kind::Ok, "nny"},
      {"1 x 3\n", Kind::Refused, "ynn"}, {"1\n", Kind::EndOfFile, "ynn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string source = c.source;
    channel_test::InputChannel input(source);
    FileChannel& channel = input.channel();
    double values[3] = {};
    bool given[3] = {true, true, true};
    const FreeTarget targets[3] = {{nullptr, &values[0], &given[0]},
                                   {nullptr, &values[1], &given[1]},
                                   {nullptr, &values[2], &given[2]}};
    EXPECT_EQ(c.status, readFreeFormat(channel, targets));
    std::string marks;
    for (const bool g : given) marks += g ? 'y' : 'n';
    EXPECT_EQ(c.given, marks);
  }
}
