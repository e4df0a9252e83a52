/*
 * Tests the fixed-layout writer and reader against hand-worked records. Layouts are built from the
 * X, I, D and A helpers, and describe turns them back into text for trace messages. Writing goes
 * through formatFixedRecord and formatRealField, and writeFixedRecord sends the same text through
 * a channel followed by CR LF. Reading goes through convertFixedRecord for a single record string
 * and readFixedRecord for one channel record per call. Targets start at sentinel values, so each
 * case shows which targets a failed or partial read leaves untouched; a last test checks
 * formatRealField against a printf-based reference on random doubles.
 */
#include "textio/fixed_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "tests/status_printing.h"
#include "tests/textio/channel_test_support.h"
#include "tests/textio/printf_reference.h"

namespace {

using Items = std::vector<LayoutItem>;
// Items in the style of edit descriptors: skip n columns, an integer w wide, a real w wide with d
// fraction digits, and text w wide; only the real item uses the third member.
constexpr LayoutItem X(int n) { return {LayoutItem::Kind::Skip, n, 0}; }
constexpr LayoutItem I(int w) { return {LayoutItem::Kind::Integer, w, 0}; }
constexpr LayoutItem D(int w, int d) { return {LayoutItem::Kind::Real, w, d}; }
constexpr LayoutItem A(int w) { return {LayoutItem::Kind::Text, w, 0}; }

// Layouts of the shapes the program's records take: a parameter record's label and field, and
// a row of the report's coordinate table.
constexpr LayoutItem kIntegerRecordItems[] = {X(59), I(12)};                   // "(59X,I12)"
constexpr LayoutItem kRealRecordItems[] = {X(59), D(11, 5)};                   // "(59X,D11.5)"
constexpr LayoutItem kTextRecordItems[] = {X(59), A(12)};                      // "(59X,A12)"
// A row is 4 + 3 × 13 = 43 columns, the length the whole-record writing test asserts.
constexpr LayoutItem kTableRowItems[] = {I(4), D(13, 6), D(13, 6), D(13, 6)};  // "(I4,3(D13.6))"
// Layouts over the constant item arrays, copied into static locals by the tests that read or write
// whole records.
constexpr LayoutString kIntegerRecordLayout{kIntegerRecordItems};
constexpr LayoutString kRealRecordLayout{kRealRecordItems};
constexpr LayoutString kTextRecordLayout{kTextRecordItems};
constexpr LayoutString kTableRowLayout{kTableRowItems};

// The items of a layout as "X59 I12", "D13.6", "A12".
std::string describe(LayoutString layout) {
  // Items are joined by one blank, and only real items carry a decimals part, so {X(59), D(11, 5)}
  // gives "X59 D11.5".
  std::string text;
  for (const LayoutItem& item : layout) {
    if (!text.empty()) text += ' ';
    switch (item.kind) {
      case LayoutItem::Kind::Skip:
        text += "X" + std::to_string(item.width);
        break;
      case LayoutItem::Kind::Integer:
        text += "I" + std::to_string(item.width);
        break;
      case LayoutItem::Kind::Real:
        text += "D" + std::to_string(item.width) + "." + std::to_string(item.decimals);
        break;
      case LayoutItem::Kind::Text:
        text += "A" + std::to_string(item.width);
        break;
    }
  }
  return text;
}

// A parameter-file record: a label filling columns 1 to 59, then `field` from column 60 on.
std::string labelled(const std::string& field) {
  // The label is shorter than 59 characters, so resize pads it with dots; a field therefore always
  // starts at column 60, the first column after the X59 skip.
  std::string label = "Number of bodies on the orbit";
  label.resize(59, '.');
  return label + field;
}

// Same bits, so that -0.0 and 0.0 differ.
void expectSameDouble(double expected, double actual) {
  // EXPECT_EQ on the doubles themselves would count -0.0 equal to 0.0, so the sign of a zero read
  // from "-" would go unchecked.
  EXPECT_EQ(std::bit_cast<uint64_t>(expected), std::bit_cast<uint64_t>(actual))
      << expected << " vs " << actual;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

TEST(FixedField, WritesTableOfIntegersAndReals) {
  // The first member of a FieldValue picks its kind: true writes the integer member, false the
  // real one.
  struct Case {
    Items layout;
    FieldValue value;
    const char* text;
  };
  // An integer that needs more columns than the width fills the field with asterisks: 12345 and
  // -1000 each need 5 of I4's 4 columns. A D13.6 field holds an optional sign, ".", 6 digits and a
  // 4-character exponent right-aligned. The exponent is D followed by a sign and two digits up to
  // ±99; beyond that the D gives way to a third digit, as in ".100000-100". A zero is written
  // unsigned, -0.0 included. D12.6 still fits -1.0 exactly, while D8.6 cannot fit the 11
  // characters of 1.0 and falls back to asterisks.
  const Case cases[] = {
      {{I(4)}, {true, 0, 0.0}, "   0"},
      {{I(4)}, {true, 5, 0.0}, "   5"},
      {{I(4)}, {true, -12, 0.0}, " -12"},
      {{I(4)}, {true, 9999, 0.0}, "9999"},
      {{I(4)}, {true, 12345, 0.0}, "****"},
      {{I(4)}, {true, -1000, 0.0}, "****"},
      {{I(4)}, {true, -999, 0.0}, "-999"},
      {{I(4)}, {true, 10000, 0.0}, "****"},
      {{I(12)}, {true, std::numeric_limits<int>::min(), 0.0}, " -2147483648"},
      {{I(10)}, {true, std::numeric_limits<int>::min(), 0.0}, "**********"},
      {{D(13, 6)}, {false, 0, 1.0}, "  .100000D+01"},
      {{D(13, 6)}, {false, 0, -1.0}, " -.100000D+01"},
      {{D(13, 6)}, {false, 0, 0.0}, "  .000000D+00"},
      {{D(13, 6)}, {false, 0, -0.0}, "  .000000D+00"},
      {{D(13, 6)}, {false, 0, 149597870691.0}, "  .149598D+12"},
      {{D(13, 6)}, {false, 0, -6.67259e-11}, " -.667259D-10"},
      {{D(13, 6)}, {false, 0, 1.0e-100}, "  .100000D-99"},
      {{D(13, 6)}, {false, 0, 1.0e-101}, "  .100000-100"},
      {{D(13, 6)}, {false, 0, -1.0e-101}, " -.100000-100"},
      {{D(13, 6)}, {false, 0, 1.0e150}, "  .100000+151"},
      {{D(13, 6)}, {false, 0, 9.9999996}, "  .100000D+02"},
      // 1.0e99 is 0.99999999999999997e99: the carry reaches a three-digit exponent.
      {{D(13, 6)}, {false, 0, 1.0e99}, "  .100000+100"},
      {{D(13, 6)}, {false, 0, 9.0e98}, "  .900000D+99"},
      {{D(13, 6)}, {false, 0, 1.7976931348623157e308}, "  .179769+309"},
      {{D(13, 6)}, {false, 0, -4.9406564584124654e-324}, " -.494066-323"},
      // The 17-digit form decides, not the exact double: 0.1234565 is 0.12345649999... as a
      // double but 12345650000000000 in 17 digits; 0.5000005 is 50000049999999996.
      {{D(13, 6)}, {false, 0, 0.1234565}, "  .123457D+00"},
      {{D(13, 6)}, {false, 0, 0.1234575}, "  .123458D+00"},
      {{D(13, 6)}, {false, 0, 1.2345675}, "  .123457D+01"},
      {{D(13, 6)}, {false, 0, 0.5000005}, "  .500000D+00"},
      {{D(13, 6)}, {false, 0, 0.1234564999}, "  .123456D+00"},
      // Digit positions past the 16th are written "0".
      {{D(25, 18)}, {false, 0, 1.0 / 3.0}, "  .333333333333333300D+00"},
      {{D(25, 18)}, {false, 0, 0.1}, "  .100000000000000000D+00"},
      {{D(8, 6)}, {false, 0, 1.0}, "********"},
      {{D(12, 6)}, {false, 0, -1.0}, "-.100000D+01"},
      {{D(13, 6)}, {true, 3, 0.0}, "*************"},  // a value of the wrong kind
  };
  // Each case formats one value through a one-item layout, so the whole record text equals the
  // field.
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.layout) + " -> " + c.text);
    EXPECT_EQ(c.text, formatFixedRecord(c.layout, {&c.value, 1}));
  }
}

// NaN and both infinities fill the whole width with asterisks, whether the field is 13 or 4 wide.
TEST(FixedField, WritesAsterisksForValuesThatAreNotFinite) {
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (const double value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ("*************", formatRealField(value, 13, 6));
    EXPECT_EQ("****", formatRealField(value, 4, 2));
  }
}

TEST(FixedField, WritesWholeRecordWithoutPaddingThroughChannel) {
  static const LayoutString layout = kTableRowLayout;
  // One integer and three reals match the row layout's items in order, so 4 + 13 + 13 + 13 gives
  // the 43 columns asserted below.
  const FieldValue values[] = {{true, 3, 0.0}, {false, 0, 1.0}, {false, 0, -0.5}, {false, 0, 0.0}};
  const std::string expected = "   3  .100000D+01 -.500000D+00  .000000D+00";
  ASSERT_EQ(43u, expected.size());
  EXPECT_EQ(expected, formatFixedRecord(layout, values));

  channel_test::OutputChannel output;
  writeFixedRecord(output.channel(), layout, values);
  // Two values fill only the I4 and the first D13.6, so the record stops after 17 columns and the
  // two unfilled reals are not padded with blanks.
  writeFixedRecord(output.channel(), layout, {values, 2});  // the record ends with the values
  EXPECT_EQ(expected + "\r\n" + "   3  .100000D+01\r\n", output.text());
}

// Records short enough are built on the stack, longer ones in a string: both write what
// formatFixedRecord gives.
TEST(FixedField, WritesShortAndLongRecordsAsFormatted) {
  const FieldValue values[] = {{true, 42, 0.0}, {false, 0, -2.5}};
  // The written length is the skip plus 4 + 13 columns plus CR LF: a skip of 200 gives 200 + 17 +
  // 2 = 219 bytes, and a skip of 0 gives 19.
  for (const int skip : {0, 200, 239, 240, 500}) {
    SCOPED_TRACE(skip);
    const LayoutItem items[] = {{LayoutItem::Kind::Skip, skip, 0},
                                {LayoutItem::Kind::Integer, 4, 0},
                                {LayoutItem::Kind::Real, 13, 6}};
    channel_test::OutputChannel output;
    writeFixedRecord(output.channel(), items, values);
    const std::string written = output.text();
    EXPECT_EQ(formatFixedRecord(items, values) + "\r\n", written);
    EXPECT_EQ(static_cast<size_t>(skip + 17 + 2), written.size());
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

TEST(FixedField, ReadsIntegerFields) {
  struct Case {
    const char* field;  // columns 60 onward
    Kind status;
    int value;
  };
  // The I12 field covers columns 60 to 71, so a thirteenth character is never read. Blanks and
  // tabs inside the field are dropped ("1 2" reads 12), and an empty or blank field reads 0. A
  // comma ends the field early, and a value outside int's range is Refused. Byte 0x1a gives
  // EndOfFile even after digits.
  const Case cases[] = {
      {"          12", Kind::Ok, 12},
      {"1 2", Kind::Ok, 12},
      {"1 5", Kind::Ok, 15},
      {"+7", Kind::Ok, 7},
      {"   -7   ", Kind::Ok, -7},
      {"12.0", Kind::Refused, 0},
      {"", Kind::Ok, 0},        // record of 59 characters
      {"      ", Kind::Ok, 0},  // blank field
      {"-2147483648", Kind::Ok, std::numeric_limits<int>::min()},
      {"2147483647", Kind::Ok, std::numeric_limits<int>::max()},
      {"2147483648", Kind::Refused, 0},
      {"-2147483649", Kind::Refused, 0},
      {"999999999999", Kind::Refused, 0},
      {"000000000012", Kind::Ok, 12},
      {"0000000000123", Kind::Ok, 12},  // column 72 is past the field
      {"         1  2", Kind::Ok, 1},   // the 2 stands in column 72
      {"1e3", Kind::Refused, 0},
      {"16#FF", Kind::Refused, 0},
      {"-", Kind::Refused, 0},
      {"+-1", Kind::Refused, 0},
      {"abc", Kind::Refused, 0},
      {"12,34", Kind::Ok, 12},  // the comma ends the field
      {",5", Kind::Ok, 0},      // an empty field before the comma
      {"\t7\t", Kind::Ok, 7},   // tabs are dropped like blanks
      {"1\t2", Kind::Ok, 12},
      {"1\x1a", Kind::EndOfFile, 0},
  };
  static const LayoutString layout = kIntegerRecordLayout;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.field + "]");
    int value = -99;
    const FieldTarget target{.integer = &value};
    const Status status = convertFixedRecord(labelled(c.field), layout, {&target, 1});
    EXPECT_EQ(c.status, status);
    // Every non-Ok case expects the sentinel -99, so a failed read must leave its target
    // untouched.
    EXPECT_EQ(c.status == Kind::Ok ? c.value : -99, value);
  }
}

TEST(FixedField, ReadsRealFields) {
  struct Case {
    const char* field;  // columns 60 onward
    Kind status;
    double value;
  };
  // With no decimal point, the last 5 digits of D11.5 are taken as the fraction: "15" reads
  // 0.00015 and "150000" reads 1.5. The exponent may be D, d, E or e, or just a sign, so "15-3" is
  // 0.00015e-3 = 1.5e-7. A lone sign or point reads as zero with that sign. Too large an exponent
  // is Refused, while too small a one gives a signed zero.
  const Case cases[] = {
      {"1.5", Kind::Ok, 1.5},
      {"        1.5", Kind::Ok, 1.5},
      {"         15", Kind::Ok, 0.00015},
      {"1 5", Kind::Ok, 0.00015},
      {"150000", Kind::Ok, 1.5},
      {"1.5D3", Kind::Ok, 1500.0},
      {"1.5e3", Kind::Ok, 1500.0},
      {"1.5d-3", Kind::Ok, 0.0015},
      {"1.5E+3", Kind::Ok, 1500.0},
      {"1.5-3", Kind::Ok, 0.0015},
      {"1.5+3", Kind::Ok, 1500.0},
      {"15-3", Kind::Ok, 1.5e-7},  // implied fraction digits and a bare-sign exponent
      {"12345E2", Kind::Ok, 12.345},
      {"-.5", Kind::Ok, -0.5},
      {"+.5", Kind::Ok, 0.5},
      {".5", Kind::Ok, 0.5},
      {"1.", Kind::Ok, 1.0},
      {"+7", Kind::Ok, 0.00007},
      {"-7", Kind::Ok, -0.00007},
      {"1,5", Kind::Ok, 0.00001},
      {"1.5,9", Kind::Ok, 1.5},
      {"1 . 5", Kind::Ok, 1.5},
      {"\t1.5\t", Kind::Ok, 1.5},
      {"12345678901", Kind::Ok, 123456.78901},
      {"123456789012", Kind::Ok, 123456.78901},  // column 71 is past the field
      {"", Kind::Ok, 0.0},
      {"           ", Kind::Ok, 0.0},
      {"-", Kind::Ok, -0.0},  // becomes "-0"
      {"+", Kind::Ok, 0.0},
      {".", Kind::Ok, 0.0},  // becomes "0."
      {"-.", Kind::Ok, -0.0},
      {"-E5", Kind::Ok, -0.0},  // becomes "-0E5"
      {"1e-999", Kind::Ok, 0.0},
      {"-1e-999", Kind::Ok, -0.0},
      {"1e999", Kind::Refused, 0.0},
      {"abc", Kind::Refused, 0.0},
      {"E5", Kind::Refused, 0.0},
      {"1.5E", Kind::Refused, 0.0},
      {"1.5-", Kind::Refused, 0.0},
      {"1.5E-+3", Kind::Refused, 0.0},
      {"1.5.3", Kind::Refused, 0.0},
      {"--5", Kind::Ok, -0.0},  // becomes "-0-5": zero with an exponent
      {"1.5x", Kind::Refused, 0.0},
      {"..5", Kind::Refused, 0.0},
      {"1.5\x1a", Kind::EndOfFile, 0.0},
      {"\x1a", Kind::EndOfFile, 0.0},
  };
  static const LayoutString layout = kRealRecordLayout;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.field + "]");
    double value = -99.0;
    const FieldTarget target{.real = &value};
    const Status status = convertFixedRecord(labelled(c.field), layout, {&target, 1});
    EXPECT_EQ(c.status, status);
    // Comparing bits is what tells the -0.0 expected from "-", "-." and "--5" apart from 0.0.
    expectSameDouble(c.status == Kind::Ok ? c.value : -99.0, value);
  }
}

TEST(FixedField, ReadsTextFieldsAsTheyStand) {
  struct Case {
    Items layout;
    const char* field;  // columns 60 onward
    const char* text;   // the 12 characters stored
  };
  // Text is copied exactly as it stands, commas and tabs included, and blank-padded to the
  // 12-character target. With A4 only 4 columns are stored before the padding. With A14 only the
  // last 12 of its 14 columns are kept, so "init.dat.file" leaves "it.dat.file ".
  const Case cases[] = {
      {{X(59), A(12)}, "init.dat", "init.dat    "},
      {{X(59), A(12)}, "init.dat    tail", "init.dat    "},
      {{X(59), A(12)}, "  a,b\tc  d  e", "  a,b\tc  d  "},
      {{X(59), A(12)}, "", "            "},
      {{X(59), A(4)}, "init.dat", "init        "},
      {{X(59), A(14)}, "init.dat.file", "it.dat.file "},  // first two columns skipped
      {{X(59), A(14)}, "in", "            "},
      // A carriage return ends the record's data: the rest reads as blanks.
      {{X(59), A(12)}, "init\r.dat", "init        "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.layout) + " [" + c.field + "]");
    char name[12];
    // Filling with 'Q' makes any character the read did not store show up in the comparison.
    for (char& ch : name) ch = 'Q';
    const FieldTarget target{.text = name, .textLength = 12};
    EXPECT_EQ(Kind::Ok, convertFixedRecord(labelled(c.field), c.layout, {&target, 1}));
    EXPECT_EQ(std::string(c.text), std::string(name, 12));
  }
}

TEST(FixedField, CountsColumnsFromTheRecordStart) {
  struct Case {
    Items layout;
    std::string record;
    int first;
    int second;  // -99 when the layout has one data item
  };
  // In the first case, columns 58 and 59 hold "12" and fall inside the skip, so the field begins
  // at "345". In "1,23456" the comma in column 2 ends the first I3, and the second I3 reads
  // columns 3 to 5, "234". In "1,2345" the X1 skips column 3, leaving "345" for the second field.
  const Case cases[] = {
      // A value that starts before column 60 loses its first characters to the skip.
      {{X(59), I(12)}, std::string(57, 'L') + "12345", 345, -99},
      // A tab is one column.
      {{X(59), I(12)}, std::string(58, 'L') + "\t7", 7, -99},
      {{X(59), I(12)}, "\t" + std::string(57, 'L') + "41", 1, -99},
      // A comma in the skipped columns is skipped like any other character.
      {{X(59), I(12)}, std::string(58, ',') + ",8", 8, -99},
      // A record that ends inside the skip.
      {{X(59), I(12)}, "short", 0, -99},
      // The comma ends the first field and is consumed; the next field starts after it.
      {{I(3), I(3)}, "1,23456", 1, 234},
      {{I(3), X(1), I(3)}, "1,2345", 1, 345},
      {{I(3), I(3)}, "12", 12, 0},
      // A carriage return ends the record's data, in a field or before it.
      {{I(3), I(3)}, "12\r3456", 12, 0},
      {{I(3), I(3)}, "123\r456", 123, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    int first = -99;
    int second = -99;
    // Two targets are passed even for one-item layouts; the second staying -99 shows that no data
    // item beyond the layout writes a target.
    const FieldTarget targets[] = {{.integer = &first}, {.integer = &second}};
    EXPECT_EQ(Kind::Ok, convertFixedRecord(c.record, c.layout, targets));
    EXPECT_EQ(c.first, first);
    EXPECT_EQ(c.second, second);
  }
}

TEST(FixedField, FailingTargetKeepsItsValueAndEarlierOnesStay) {
  struct Case {
    const char* record;
    Kind status;
    int first;
    double second;
  };
  // The layout is I3 then D5.0. If the second field fails, the first keeps its stored 12. If the
  // first fails, the read stops there and the second keeps -1. An 0x1a inside the second field
  // gives EndOfFile after the first is stored.
  const Case cases[] = {
      {" 12  3.5", Kind::Ok, 12, 3.5},
      {" 12  abc", Kind::Refused, 12, -1.0},
      {"1.2  3.5", Kind::Refused, -1, -1.0},
      {" 12 \x1a.5", Kind::EndOfFile, 12, -1.0},
  };
  static const Items layout{I(3), D(5, 0)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    int first = -1;
    double second = -1.0;
    const FieldTarget targets[] = {{.integer = &first}, {.real = &second}};
    EXPECT_EQ(c.status, convertFixedRecord(c.record, layout, targets));
    EXPECT_EQ(c.first, first);
    EXPECT_EQ(c.second, second);
  }
}

TEST(FixedField, RejectsTargetOfTheWrongKind) {
  int value = -1;
  const FieldTarget target{.integer = &value};
  // An integer target meets a real item, then a text item; both are Refused and the value stays
  // -1.
  EXPECT_EQ(Kind::Refused, convertFixedRecord("1.5", Items{D(5, 1)}, {&target, 1}));
  EXPECT_EQ(Kind::Refused, convertFixedRecord("12", Items{A(5)}, {&target, 1}));
  EXPECT_EQ(-1, value);
}

TEST(FixedField, ReadsOneRecordPerCallFromChannel) {
  static const LayoutString integerLayout = kIntegerRecordLayout;
  static const LayoutString realLayout = kRealRecordLayout;
  static const LayoutString textLayout = kTextRecordLayout;
  // Four records mixing LF and CR LF endings; text beyond column 71 of the first record is
  // ignored.
  const std::string text = labelled("          12   ignored") + "\r\n" + labelled("12.0") + "\n" +
                           labelled("        1.5") + "\r\n" + labelled("init.dat") + "\n";
  channel_test::InputChannel input(text);
  FileChannel& channel = input.channel();
  int count = 0;
  double mass = 0.0;
  char name[12] = {};
  const FieldTarget countTarget{.integer = &count};
  const FieldTarget massTarget{.real = &mass};
  const FieldTarget nameTarget{.text = name, .textLength = 12};
  EXPECT_EQ(Kind::Ok, readFixedRecord(channel, integerLayout, {&countTarget, 1}));
  EXPECT_EQ(12, count);
  // A failed read still passes over its record.
  EXPECT_EQ(Kind::Refused, readFixedRecord(channel, integerLayout, {&countTarget, 1}));
  EXPECT_EQ(12, count);
  EXPECT_EQ(Kind::Ok, readFixedRecord(channel, realLayout, {&massTarget, 1}));
  EXPECT_EQ(1.5, mass);
  EXPECT_EQ(Kind::Ok, readFixedRecord(channel, textLayout, {&nameTarget, 1}));
  EXPECT_EQ("init.dat    ", std::string(name, 12));
  // After the fourth record the channel is exhausted, so the read reports EndOfFile and count
  // keeps 12.
  EXPECT_EQ(Kind::EndOfFile, readFixedRecord(channel, integerLayout, {&countTarget, 1}));
  EXPECT_EQ(12, count);
}

// The rule of a real field against printf's digits, for random doubles and several fields.
TEST(FormatRealField, FollowsItsRuleOnRandomDoubles) {
  struct Field {
    int width;
    int decimals;
  };
  // The widths and decimals range from a D6.0 with no fraction digits up to D40.17, well past the
  // 16 significant digits written.
  const Field fields[] = {{13, 6}, {11, 5}, {25, 18}, {8, 1}, {6, 0}, {40, 16}, {40, 17}, {12, 6}};
  for (const double value : reference::sampleDoubles(10000)) {
    for (const Field& f : fields) {
      SCOPED_TRACE(std::to_string(value) + " in D" + std::to_string(f.width) + "." +
                   std::to_string(f.decimals));
      // With 10000 doubles times 8 fields, ASSERT_EQ stops the test at the first mismatch rather
      // than reporting every later one.
      ASSERT_EQ(reference::realFieldReference(value, f.width, f.decimals),
                formatRealField(value, f.width, f.decimals));
    }
  }
}
