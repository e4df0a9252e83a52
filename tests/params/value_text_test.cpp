/*
 * Tests how single value texts are read. readRealText and readIntegerText take one whole string as
 * a double or as a 32-bit integer. checkFileNameText decides whether a name fits record 12 as the
 * run will read it back, and readValueText sends a text to its record's parameter by the record's
 * kind. Each refusal is checked against its full cause text. Each refusal must also leave the
 * output untouched, which sentinel values reveal.
 */
#include "params/value_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "params/default_parameters.h"
#include "tests/params/params_test_support.h"
#include "tests/status_printing.h"

namespace {

// This hint follows only the "not a number" refusals of reals; non-finite words and out-of-range
// values get other causes without it.
const std::string kRealHint = " (write a decimal number such as 5.2, -0.25 or 1.5e-3)";
// The two bounds are the largest double and the smallest positive subnormal. A text past either
// one is refused rather than rounded to infinity or to zero.
const std::string kBeyond =
    " is beyond the doubles: its magnitude is above 1.8e308, or not 0 and below 4.9e-324";

}  // namespace

// A value means what it says: digits without a point are whole numbers, never five implied
// decimals; the result is the double nearest the decimal number (the compiler's own literal).
TEST(ReadRealText, TakesDecimalNumbersAsMeant) {
  struct Case {
    const char* text;
    double value;
  };
  // "-0" must give negative zero, which the bit comparison can see. The cases near the limits pin
  // the rounding: 2.2250738585072011e-308 lies below the smallest normal double and must still
  // round to the nearest subnormal.
  const Case cases[] = {
      {"5", 5.0},
      {"5.", 5.0},
      {".5", 0.5},
      {"-0.25", -0.25},
      {"+1.5", 1.5},
      {"-0", -0.0},
      {"0.1", 0.1},
      {"1e-5", 1e-5},
      {"1.98892e30", 1.98892e30},
      {"1.98892E+30", 1.98892e30},
      {"1.98892D+30", 1.98892e30},
      {"1.5d-3", 1.5e-3},
      {"-0.9999999", -0.9999999},
      {"4.9e-324", 4.9e-324},                 // the smallest subnormal
      {"2.4703282292062328e-324", 4.9e-324},  // just above half of it: rounds up
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},  // rounds to a subnormal
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"0.30000000000000004", 0.30000000000000004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // 7.0 is none of the expected values, so a read that reported Ok without storing fails the bit
    // comparison.
    double value = 7.0;
    EXPECT_EQ(Kind::Ok, readRealText(c.text, value));
    EXPECT_EQ(std::bit_cast<uint64_t>(c.value), std::bit_cast<uint64_t>(value));
  }
}

TEST(ReadRealText, RefusesTextThatIsNotOneFiniteNumber) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // The text must be one number and nothing else: blanks at either end, a comma, a second point or
  // exponent, a hex prefix or a NUL are all refused. nan and inf are refused in any letter case.
  // "-1.8e308" is refused because 1.8e308 exceeds the largest double, 1.7976931348623157e308.
  const Case cases[] = {
      {"5x", "\"5x\" is not a number" + kRealHint},
      {"", "\"\" is not a number" + kRealHint},
      {" 5", "\" 5\" is not a number" + kRealHint},
      {"5 ", "\"5 \" is not a number" + kRealHint},
      {"1,5", "\"1,5\" is not a number" + kRealHint},
      {"1.5.2", "\"1.5.2\" is not a number" + kRealHint},
      {".", "\".\" is not a number" + kRealHint},
      {"-", "\"-\" is not a number" + kRealHint},
      {"+-5", "\"+-5\" is not a number" + kRealHint},
      {"1e", "\"1e\" is not a number" + kRealHint},
      {"1e+", "\"1e+\" is not a number" + kRealHint},
      {"e5", "\"e5\" is not a number" + kRealHint},
      {"1.5-3", "\"1.5-3\" is not a number" + kRealHint},  // the field's form, not a user's
      {"0x10", "\"0x10\" is not a number" + kRealHint},
      {"1E5E5", "\"1E5E5\" is not a number" + kRealHint},
      {"nan", "\"nan\" is not a finite number"},
      {"NaN", "\"NaN\" is not a finite number"},
      {"inf", "\"inf\" is not a finite number"},
      {"-Infinity", "\"-Infinity\" is not a finite number"},
      {"+INF", "\"+INF\" is not a finite number"},
      {"1e400", "\"1e400\"" + kBeyond},
      {"-1.8e308", "\"-1.8e308\"" + kBeyond},
      {"2e-324", "\"2e-324\"" + kBeyond},  // would round to zero
      {"1e-400", "\"1e-400\"" + kBeyond},
      {std::string("5\0", 2), "\"5\\x00\" is not a number" + kRealHint},
  };
  // The NUL case builds its string with an explicit length of 2, because a literal would end at
  // the NUL; the cause shows that byte as \x00.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = 7.0;
    EXPECT_EQ(c.reason, readRealText(c.text, value).cause());
    // A refused text leaves the sentinel 7.0 in place.
    EXPECT_EQ(7.0, value);
  }
}

TEST(ReadIntegerText, TakesWholeNumbersOf32Bits) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Signs and leading zeros are taken, and the accepted range is exactly that of int32_t, checked
  // at both ends.
  const Case cases[] = {{"8", 8},
                        {"+8", 8},
                        {"-8", -8},
                        {"0", 0},
                        {"007", 7},
                        {"2147483647", 2147483647},
                        {"-2147483648", std::numeric_limits<int32_t>::min()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = 99;
    EXPECT_EQ(Kind::Ok, readIntegerText(c.text, value));
    EXPECT_EQ(c.value, value);
  }
}

TEST(ReadIntegerText, RefusesAnythingElse) {
  const std::string notWhole = " is not a whole number (write digits alone, such as 8)";
  const std::string outside = " is outside the integers from -2147483648 to 2147483647";
  struct Case {
    const char* text;
    std::string reason;
  };
  // A point or an exponent makes a text "not a whole number" even when its value is whole, as with
  // 8.0 or 1e3. Digits alone that fall outside int32_t get the range cause instead, even twenty of
  // them, which exceed 64 bits as well.
  const Case cases[] = {
      {"8.0", "\"8.0\"" + notWhole},
      {"1e3", "\"1e3\"" + notWhole},
      {"", "\"\"" + notWhole},
      {"-", "\"-\"" + notWhole},
      {"+", "\"+\"" + notWhole},
      {"+-8", "\"+-8\"" + notWhole},
      {"--8", "\"--8\"" + notWhole},
      {" 8", "\" 8\"" + notWhole},
      {"8 ", "\"8 \"" + notWhole},
      {"0x8", "\"0x8\"" + notWhole},
      {"eight", "\"eight\"" + notWhole},
      {"2147483648", "\"2147483648\"" + outside},
      {"-2147483649", "\"-2147483649\"" + outside},
      {"99999999999999999999", "\"99999999999999999999\"" + outside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = 99;
    EXPECT_EQ(c.reason, readIntegerText(c.text, value).cause());
    // A refused text leaves the sentinel 99 in place.
    EXPECT_EQ(99, value);
  }
}

// Record 12 holds 12 characters, and the run drops blanks at either end: a name must be what
// the run will take.
TEST(CheckFileNameText, TakesOnlyNamesTheRunReadsBackAsGiven) {
  struct Case {
    std::string text;
    std::string reason;
  };
  const std::string blank =
      "the name is blank (a blank record 12 makes kelvara4 take the name from its command line "
      "or ask for it: give the name here)";
  // An empty cause means the name is taken. Twelve characters pass and thirteen fail, and inner
  // blanks and slashes pass. An all-blank name is reported as blank, not as beginning with a
  // blank. Tab, DEL, UTF-8 bytes and NUL each show as \xNN.
  const Case cases[] = {
      {"ring8.dat", ""},
      {"a", ""},
      {"abcdefghijkl", ""},
      {"my ring.dat", ""},
      {"out/n4.dat", ""},
      {"", blank},
      {"   ", blank},
      {"abcdefghijklm", "\"abcdefghijklm\" has 13 characters: record 12 holds at most 12"},
      {" ring8.dat", "\" ring8.dat\" begins with a blank, which kelvara4 drops"},
      {"ring8.dat ", "\"ring8.dat \" ends with a blank, which kelvara4 drops"},
      {"a\tb", "\"a\\x09b\" holds a character that is not printable ASCII"},
      {"a\x7f", "\"a\\x7f\" holds a character that is not printable ASCII"},
      {"r\xc3\xa9.dat", "\"r\\xc3\\xa9.dat\" holds a character that is not printable ASCII"},
      {std::string("a\0b", 3), "\"a\\x00b\" holds a character that is not printable ASCII"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.reason, checkFileNameText(c.text).cause());
  }
}

// Each kind goes to its own parameter; a refused text changes nothing.
TEST(ReadValueText, StoresIntoTheRecordsParameterOnlyWhenTaken) {
  struct Case {
    const char* name;
    const char* text;
    bool taken;
    // Each lambda captures nothing, so it converts to this plain function pointer. It applies to
    // the defaults the one change a taken text should make.
    void (*expect)(Parameters&);
  };
  const Case cases[] = {
      {"orbiterCount", "12", true, [](Parameters& p) { p.orbiterCount = 12; }},
      {"trailerParameter", "-2147483648", true,
       [](Parameters& p) { p.trailerParameter = std::numeric_limits<int32_t>::min(); }},
      {"semiMajorAxisAu", "5", true, [](Parameters& p) { p.semiMajorAxisAu = 5.0; }},
      {"headerParameter", "-0", true, [](Parameters& p) { p.headerParameter = -0.0; }},
      {"initialDataFileName", "n4.dat", true,
       [](Parameters& p) { p.initialDataFileName = toName12("n4.dat"); }},
      {"orbiterCount", "1.5", false, [](Parameters&) {}},
      {"semiMajorAxisAu", "5 AU", true, [](Parameters& p) { p.semiMajorAxisAu = 5.0; }},
      {"semiMajorAxisAu", "5 parsec", false, [](Parameters&) {}},
      {"inclinationAngle", "5 AU", false, [](Parameters&) {}},
      {"initialDataFileName", "far-too-long-name.dat", false, [](Parameters&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.text);
    // Both copies start from the defaults, and expectSameParameters compares every record. So a
    // write to the wrong parameter, or any write on refusal, shows as a difference.
    Parameters values = kDefaultParameters;
    Parameters expected = kDefaultParameters;
    c.expect(expected);
    // Reals go through unit reading: "5 AU" is taken for semiMajorAxisAu but refused for
    // inclinationAngle, which takes only rad or deg. "-0" checks that the sign of zero reaches the
    // parameter.
    EXPECT_EQ(c.taken, readValueText(*findParameter(c.name), c.text, values).ok());
    params_test::expectSameParameters(expected, values);
  }
}
