/*
 * Tests the free-format writer: how `formatFreeReal` turns a double into text, and how
 * `FreeFormatRecord` lays items out in lines and ends each line with CR LF. Each layout test
 * builds the items of one write statement, writes them through `writeStatement` or a record on an
 * output channel, and compares the captured text with lines built by the helpers below. The
 * helpers only build expected text and share no state. Later tests check `formatFreeReal` against
 * a reference formatter on sampled doubles, and check that a record object used for many records
 * writes what a fresh object would write.
 */
#include "textio/free_format_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/textio/printf_reference.h"
#include "tests/textio/statement_items.h"

namespace {

// Expected text written with "·" for each blank, as the layouts are easiest to read that way.
std::string blanksFromDots(std::string_view dotted) {
  // The dot is two bytes in UTF-8, so each match is compared as a whole sequence and the index
  // then skips its full length.
  const std::string_view dot = "·";
  std::string text;
  for (size_t i = 0; i < dotted.size();) {
    // `substr` clamps at the end of the view, so a lone trailing byte compares as a shorter view
    // and is copied as it stands. For example, "··1" becomes "  1".
    if (dotted.substr(i, dot.size()) == dot) {
      text += ' ';
      i += dot.size();
    } else {
      text += dotted[i++];
    }
  }
  return text;
}

// The records a channel receives for these lines: each line ended by CR LF.
std::string records(const std::vector<std::string>& lines) {
  std::string text;
  // Every line gets its own CR LF, the last one included; an empty list gives an empty string.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string dottedRecords(const std::vector<std::string_view>& dottedLines) {
  std::string text;
  for (std::string_view line : dottedLines) text += blanksFromDots(line) + "\r\n";
  return text;
}

// `n` must not be negative: the cast would turn it into a huge count.
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// `text` right-aligned in `width` columns.
std::string field(const std::string& text, int width) {
  // `text` must be no wider than `width`. For example, field("18", 12) gives ten blanks and then
  // "18".
  return blanks(width - static_cast<int>(text.size())) + text;
}

}  // namespace

TEST(FormatFreeReal, ChoosesFixedOrExponentFormByTheSeventeenDigitExponent) {
  struct Case {
    double value;
    const char* text;
  };
  // The cases show the rule. A value whose rounded decimal exponent keeps one to seven digits
  // before the point is written in fixed form with 15 decimals, so 9999999.5 stays fixed. Anything
  // else takes exponent form: one digit, 15 decimals and a signed three-digit exponent. So
  // 10000000.0, 0.5 and zero all take exponent form.
  const Case cases[] = {
      {3.141592653589793, "3.141592653589793"},
      {1234567.123456789, "1234567.123456789000000"},
      {365.25636042, "365.256360420000000"},
      {12345678.0, "1.234567800000000E+007"},
      {0.001234, "1.234000000000000E-003"},
      {0.5, "5.000000000000000E-001"},
      {-6.67259e-11, "-6.672590000000000E-011"},
      {2.0 / 3.0, "6.666666666666666E-001"},
      {1.0, "1.000000000000000"},
      {-1.5, "-1.500000000000000"},
      {1234.5, "1234.500000000000000"},
      {10000000.0, "1.000000000000000E+007"},
      {9999999.5, "9999999.500000000000000"},
      {-9999999.5, "-9999999.500000000000000"},
      {0.0, "0.000000000000000E+000"},
      {-0.0, "0.000000000000000E+000"},
      // Half up on the 17 digits 12613670881738115, though the exact value lies below the half.
      {1.2613670881738115, "1.261367088173812"},
      // Largest double below 10^7 keeps exponent 7 and its seven digits before the point.
      {9999999.999999998, "9999999.999999998000000"},
      {1.0e-100, "1.000000000000000E-100"},
      {1.7976931348623157e308, "1.797693134862316E+308"},
      {-4.9406564584124654e-324, "-4.940656458412465E-324"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The trace names the expected text, so a failing case can be told apart from the others.
    EXPECT_EQ(c.text, formatFreeReal(c.value));
  }
}

TEST(FormatFreeReal, NamesValuesThatAreNotFinite) {
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ("NaN", formatFreeReal(std::numeric_limits<double>::quiet_NaN()));
  // A NaN with its sign bit set still prints with no sign.
  EXPECT_EQ("NaN", formatFreeReal(-std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ("Infinity", formatFreeReal(infinity));
  EXPECT_EQ("-Infinity", formatFreeReal(-infinity));
}

TEST(FreeFormatRecord, LaysOutWorkedExamples) {
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::vector<std::string_view> lines;
    std::vector<size_t> lengths;
  };
  // Each dotted line also carries its length once the dots are read as blanks, so a slip in a
  // layout shows up apart from a fault in the writer.
  const Case cases[] = {
      {"three reals",
       {realItem(1.0), realItem(-1.5), realItem(0.0)},
       {"········1.000000000000000·······-1.500000000000000···0.000000000000000E+000"},
       {75}},
      {"three integers",
       {integerItem(1), integerItem(-2), integerItem(3)},
       {"···········1··········-2···········3"},
       {36}},
      {"text then real",
       {textItem("Distance between bodies 2 and 3"), realItem(1234.5)},
       {"·Distance·between·bodies·2·and·3····1234.500000000000000"},
       {56}},
      {"text then real 1.0",
       {textItem("Initial period in sideral years = "), realItem(1.0)},
       {"·Initial·period·in·sideral·years·=········1.000000000000000"},
       {59}},
      {"closest pair",
       {textItem("Minimal distance between bodies "), integerItem(2), textItem(" and "),
        integerItem(3), textItem(" "), realItem(0.00123)},
       {"·Minimal·distance·between·bodies···········2·and···········3·",
        "··1.230000000000000E-003"},
       {61, 24}},
      {"real, blank, name, integer",
       {realItem(0.5), textItem(" "), textItem("init.dat    "), integerItem(7)},
       {"···5.000000000000000E-001·init.dat··············7"},
       {49}},
      {"five reals",
       {realItem(0.5), realItem(1.0), realItem(2.0), realItem(3.0), realItem(4.0)},
       {"···5.000000000000000E-001········1.000000000000000········2.000000000000000",
        "········3.000000000000000········4.000000000000000"},
       {75, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two lists must pair up one to one, or the length checks below would index past
    // `lengths`.
    ASSERT_EQ(c.lines.size(), c.lengths.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(c.lengths[i], blanksFromDots(c.lines[i]).size()) << "line " << i + 1;
    }
    EXPECT_EQ(dottedRecords(c.lines), writeStatement(c.items));
  }
}

TEST(FreeFormatRecord, LaysOutEdgesOfRoomAndSeparators) {
  const std::string text55(55, 't');
  const std::string text79(79, 'u');
  const std::string text200 = std::string(79, 'a') + std::string(79, 'b') + std::string(42, 'c');
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::vector<std::string> lines;
  };
  // These cases pin down the layout. A record opens with one blank. A number after a number takes
  // its width plus a separating blank: 12 columns for an integer, 25 for a real. At the start of a
  // line or after text, a number takes 11 or 24 columns. Room is 80 less the columns used, and a
  // number goes on the line only while the room is strictly greater than its width.
  const Case cases[] = {
      {"no items: one blank", {}, {" "}},
      {"a number first fills columns 2 to W + 1", {integerItem(5)}, {blanks(11) + "5"}},
      // Room 24 is not strictly greater than the 24 columns of the real.
      {"real after a 55-character text opens a new line",
       {textItem(text55), realItem(1.0)},
       {" " + text55, field("1.000000000000000", 24)}},
      {"integer after a text takes 11 columns",
       {textItem("AB"), integerItem(5)},
       {" AB" + blanks(10) + "5"}},
      {"integer after a number takes 12 columns",
       {integerItem(1), integerItem(5)},
       {blanks(11) + "1" + blanks(11) + "5"}},
      {"an empty text still ends the run of numbers",
       {integerItem(1), textItem(""), integerItem(5)},
       {blanks(11) + "1" + blanks(10) + "5"}},
      {"an empty text at the start keeps the opening blank", {textItem(""), textItem("x")}, {" x"}},
      {"a 79-character text fills its line and leaves a blank line",
       {textItem(text79)},
       {" " + text79, " "}},
      {"a number after a text that filled its line starts the next line",
       {textItem(text79), integerItem(5)},
       {" " + text79, blanks(11) + "5"}},
      {"a long text splits where each line is full",
       {textItem(text200)},
       {" " + std::string(79, 'a'), " " + std::string(79, 'b'), " " + std::string(42, 'c')}},
      // After 1.0 the room is 55: the text fills it, and the line holds 80 characters.
      {"a text after a number splits at the end of the room",
       {realItem(1.0), textItem(std::string(60, 'v'))},
       {field("1.000000000000000", 25) + std::string(55, 'v'), " " + std::string(5, 'v')}},
      {"a text of 78 characters fits",
       {textItem(std::string(78, 'w'))},
       {" " + std::string(78, 'w')}},
      {"values that are not finite stand right-aligned",
       {realItem(nan), realItem(infinity), realItem(-infinity)},
       {field("NaN", 25) + field("Infinity", 25) + field("-Infinity", 25)}},
      {"the extreme integers",
       {integerItem(std::numeric_limits<int>::min()), integerItem(std::numeric_limits<int>::max()),
        integerItem(0)},
       {" -2147483648  2147483647" + blanks(11) + "0"}},
  };
  // Each case writes one statement with a fresh channel, so nothing carries over from one case to
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(records(c.lines), writeStatement(c.items));
  }
}

// 17 reals, 3 integers, 3 reals, 1 integer: a real takes 24 columns first and 25 after a
// number, an integer after a number 12; a line takes items while the room left is larger.
TEST(FreeFormatRecord, BreaksHeaderShapedRecordIntoEightLines) {
  std::vector<Item> items;
  // `reals` holds only the real fields, so its indices skip the integers: reals[17] is the field
  // for item 21.
  std::vector<std::string> reals;
  for (int i = 1; i <= 17; ++i) {
    items.push_back(realItem(i));
    reals.push_back(field(formatFreeReal(i), 25));
  }
  for (int i = 18; i <= 20; ++i) items.push_back(integerItem(i));
  for (int i = 21; i <= 23; ++i) {
    items.push_back(realItem(i));
    reals.push_back(field(formatFreeReal(i), 25));
  }
  items.push_back(integerItem(24));
  // The opening blank plus a 24-column field gives the same 25 characters as reals[0].
  const std::string first = " " + field("1.000000000000000", 24);
  const std::vector<std::string> lines = {
      first + reals[1] + reals[2],
      reals[3] + reals[4] + reals[5],
      reals[6] + reals[7] + reals[8],
      reals[9] + reals[10] + reals[11],
      reals[12] + reals[13] + reals[14],
      reals[15] + reals[16] + field("18", 12) + field("19", 12),
      field("20", 12) + reals[17] + reals[18],
      reals[19] + field("24", 12),
  };
  EXPECT_EQ(records(lines), writeStatement(items));
  // Line six uses 25 + 25 + 12 + 12 = 74 columns. A room of 6 is not greater than the 12 columns
  // of integer 20, so 20 starts line seven.
  EXPECT_EQ(74u, lines[5].size());
}

TEST(FreeFormatRecord, ContinuesLongNumberListWithLinesThatLookAlike) {
  std::vector<Item> items(12, realItem(1.0));
  // The first line's opening blank plus 24 columns matches the 25 columns of a later real, so all
  // four lines come out the same. Three reals use 75 columns, and the room of 5 sends the fourth
  // real to a new line.
  const std::string line = blanks(8) + "1.000000000000000";
  const std::string alike = line + line + line;
  EXPECT_EQ(records({alike, alike, alike, alike}), writeStatement(items));
}

// Text of 42, integer, 10 reals, text of 12, integer: the first real ends line 1 in column
// 79, three reals fill each of the next three lines, and the 12-character text splits after
// its fourth character.
TEST(FreeFormatRecord, BreaksReadErrorShapedRecordIntoFiveLines) {
  const std::string opening(42, 'e');
  const std::string name = "abcdefghijkl";
  std::vector<Item> items = {textItem(opening), integerItem(3)};
  for (int i = 0; i < 10; ++i) items.push_back(realItem(0.5));
  items.push_back(textItem(name));
  items.push_back(integerItem(4));
  // After a number, each real is one separating blank plus a 24-column field.
  const std::string real = " " + field("5.000000000000000E-001", 24);
  const std::vector<std::string> lines = {
      " " + opening + field("3", 11) + real, real + real + real,           real + real + real,
      real + real + real + "abcd",           " efghijkl" + field("4", 11),
  };
  // Line one uses 1 + 42 + 11 + 25 = 79 columns, which leaves a room of 1. That is not enough for
  // the next real, but the split text later fills each line to its end.
  EXPECT_EQ(79u, lines[0].size());
  EXPECT_EQ(records(lines), writeStatement(items));
}

TEST(FreeFormatRecord, StartsAfreshAfterFinishRecord) {
  channel_test::OutputChannel output;
  // One record object serves three statements. The last `finishRecord` has no items and writes
  // only the opening blank.
  FreeFormatRecord record(output.channel());
  record.addText("abc");
  record.addInteger(1);
  record.finishRecord();
  record.addInteger(2);
  record.finishRecord();
  record.finishRecord();
  EXPECT_EQ(records({" abc" + field("1", 11), blanks(11) + "2", " "}), output.text());
}

TEST(FormatFreeReal, FollowsItsRuleOnRandomDoubles) {
  // ASSERT stops at the first mismatch, so a broken rule yields one failure rather than thousands
  // across the 50000 samples.
  for (const double value : reference::sampleDoubles(50000)) {
    SCOPED_TRACE(value);
    ASSERT_EQ(reference::freeRealReference(value), formatFreeReal(value));
  }
  // The longest text of the fixed form: seven digits before the point.
  EXPECT_EQ("-9999999.999999998000000", formatFreeReal(-9999999.999999998));
}

// One statement object writing many records remembers the real at each item position; what it
// writes must equal what fresh objects write, whatever repeats or changes between records.
TEST(FreeFormatRecord, RememberedRealsWriteWhatFreshRecordsWrite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> rows = {
      {1.0, 0.0, 2.5},
      {1.0, -0.0, 2.5},                // the same text from other bits
      {1.0, 0.0, 2.5000000000000004},  // other bits, the same text
      {1.0, 0.0, 2.500000000000001},   // a change in the last digit
      {nan, 0.0, 2.5},
      {-1.0, 1e-300, 1e300},
      {1.0, 0.0},  // a shorter record
      {1.0, 0.0, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5, 13.5, 14.5, 15.5, 16.5,
       17.5, 18.5},  // past the remembered positions
      {1.0, 0.0, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5, 13.5, 14.5, 15.5, 16.5,
       17.25, 18.5},
  };
  channel_test::OutputChannel reusedOutput;
  channel_test::OutputChannel freshOutput;
  FreeFormatRecord record(reusedOutput.channel());
  // The second pass repeats the rows behind an integer and a text, so each real sits at a later
  // item position than in the first pass.
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::vector<double>& row : rows) {
      // Each fresh record writes to the same shared output, so both outputs are the same rows in
      // the same order.
      FreeFormatRecord once(freshOutput.channel());
      if (pass == 1) {
        // Items of other kinds shift the positions of the reals.
        record.addInteger(7);
        once.addInteger(7);
        record.addText("x");
        once.addText("x");
      }
      for (const double value : row) {
        record.addReal(value);
        once.addReal(value);
      }
      // Both objects end every row, so a record that is shorter or longer than the one before
      // lines up item by item.
      record.finishRecord();
      once.finishRecord();
    }
  }
  const std::string reused = reusedOutput.text();
  EXPECT_EQ(freshOutput.text(), reused);
  // Equality alone would pass if both outputs dropped the one-digit change; this check makes sure
  // the changed value's own text appears.
  EXPECT_NE(std::string::npos, reused.find("2.500000000000001"));
}
