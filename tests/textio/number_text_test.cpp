#include "textio/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Same bits, so that -0.0 and 0.0 differ.
void expectSameDouble(double expected, double actual) {
  EXPECT_EQ(std::bit_cast<uint64_t>(expected), std::bit_cast<uint64_t>(actual))
      << expected << " vs " << actual;
}

}  // namespace

namespace {

// 2^-1075, half the least double, and 2^1024 - 2^970, half-way from the largest double to the
// next power of two, written out exactly: a tie rounds to the even neighbour, zero and infinity.
const std::string kHalfLeastMantissa =
    "2.47032822920623272088284396434110686182529901307162382212792841250337753635104375932649"
    "9181808179961898982823477228588654633283551779698981993873980053909390631503565951557022"
    "6392290858392449105184435931802849936536152500319370457678249219365623669863658480757001"
    "5857692699037063119282795585513329278343384093519780155312465972635795746227664652728272"
    "2005637400648549997709659947045402082816622623785739345073633900796776193057750674017632"
    "4673600968951340535537458516661134223766678604162159680461914467291840300530057530849048"
    "7653917113865916462395249126236538818796362393732804238910186723484976682350898633885879"
    "2562830275599565752445550725518931369083625477918694866799496832404970582102851318545139"
    "6213837722826145437693412532098591327667236328125";
const std::string kHalfWayToInfinity =
    "1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490"
    "1797758720709633028641669288791094655554785194040263065748867150582068190890200070838367"
    "6273854845817711531764475730270069855571366959622842914819860834936475292719074168444365"
    "510704342711559699508093042880177904174497792";
const std::string kBelowHalfWayToInfinity =
    "1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490"
    "1797758720709633028641669288791094655554785194040263065748867150582068190890200070838367"
    "6273854845817711531764475730270069855571366959622842914819860834936475292719074168444365"
    "510704342711559699508093042880177904174497791";

}  // namespace

TEST(ReadDecimalDouble, RoundsOnceToTheNearestDoubleAndTellsEitherEndOutOfRange) {
  struct Case {
    std::string text;
    DecimalRead read;
    double value;  // when Ok
  };
  const Case cases[] = {
      {"1.5e-3", DecimalRead::Ok, 0.0015},
      {"-.25", DecimalRead::Ok, -0.25},
      {"5.", DecimalRead::Ok, 5.0},
      {"-0.0", DecimalRead::Ok, -0.0},
      {"0e-999999", DecimalRead::Ok, 0.0},
      {"0.000e99999999999999999999", DecimalRead::Ok, 0.0},
      // Ties go to the even neighbour; anything past the tie goes up.
      {"9007199254740993", DecimalRead::Ok, 9007199254740992.0},
      {"9007199254740993.000000000000001", DecimalRead::Ok, 9007199254740994.0},
      {"9007199254740995", DecimalRead::Ok, 9007199254740996.0},
      {"2.2250738585072012e-308", DecimalRead::Ok, 0x1p-1022},  // a known hard case
      {"2.2250738585072011e-308", DecimalRead::Ok, 0x0.fffffffffffffp-1022},  // subnormal
      {"4.9406564584124654e-324", DecimalRead::Ok, 0x1p-1074},
      {"-4.9e-324", DecimalRead::Ok, -0x1p-1074},
      {"2.4703282292062328e-324", DecimalRead::Ok, 0x1p-1074},  // just above half: up
      {kHalfLeastMantissa + "000001e-324", DecimalRead::Ok, 0x1p-1074},
      {kHalfLeastMantissa + "e-324", DecimalRead::TooSmall, 0.0},  // the tie: to zero
      {"2.4703282292062327e-324", DecimalRead::TooSmall, 0.0},
      {"-1e-400", DecimalRead::TooSmall, 0.0},
      {"100000000e-332", DecimalRead::TooSmall, 0.0},  // many digits, still 1e-324
      {"0.0000001e-320", DecimalRead::TooSmall, 0.0},
      {"1e-99999999999999999999", DecimalRead::TooSmall, 0.0},
      {"1.7976931348623157e308", DecimalRead::Ok, 0x1.fffffffffffffp1023},
      {"1.7976931348623158e308", DecimalRead::Ok, 0x1.fffffffffffffp1023},
      {kBelowHalfWayToInfinity, DecimalRead::Ok, 0x1.fffffffffffffp1023},
      {kHalfWayToInfinity, DecimalRead::TooLarge, 0.0},  // the tie: to the even infinity
      {"1.7976931348623159e308", DecimalRead::TooLarge, 0.0},
      {"-1e309", DecimalRead::TooLarge, 0.0},
      {"0.00001e314", DecimalRead::TooLarge, 0.0},  // small digits, still 1e309
      {"1e99999999999999999999", DecimalRead::TooLarge, 0.0},
      // Only the plain form: no blanks, "+", D exponent, hexadecimal, words or bare marks.
      {"", DecimalRead::NotANumber, 0.0},
      {"+1", DecimalRead::NotANumber, 0.0},
      {" 1", DecimalRead::NotANumber, 0.0},
      {"1 ", DecimalRead::NotANumber, 0.0},
      {"1.5D3", DecimalRead::NotANumber, 0.0},
      {"0x10", DecimalRead::NotANumber, 0.0},
      {"inf", DecimalRead::NotANumber, 0.0},
      {"nan", DecimalRead::NotANumber, 0.0},
      {".", DecimalRead::NotANumber, 0.0},
      {"-", DecimalRead::NotANumber, 0.0},
      {"1e", DecimalRead::NotANumber, 0.0},
      {"1e+", DecimalRead::NotANumber, 0.0},
      {"1.2.3", DecimalRead::NotANumber, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    double value = 7.0;
    EXPECT_EQ(static_cast<int>(c.read), static_cast<int>(readDecimalDouble(c.text, value)));
    // The value is set only when the text reads.
    expectSameDouble(c.read == DecimalRead::Ok ? c.value : 7.0, value);
  }
}

TEST(ConvertRealText, GivesNearestDoubleOfTheDecimalValue) {
  const std::string manyZeros(800, '0');
  struct Case {
    std::string text;
    int impliedDecimals;
    std::string plain;  // the same decimal value, for strtod
  };
  const Case cases[] = {
      {"15", 0, "15"},
      {"-.5", 0, "-0.5"},
      {"1.5-3", 0, "1.5e-3"},
      {"1.5D-3", 0, "1.5e-3"},
      {"0.1", 0, "0.1"},
      {"1E23", 0, "1e23"},
      {"9007199254740993", 0, "9007199254740993"},  // halfway: to even
      {"9007199254740993", 5, "90071992547.40993"},
      // Just above halfway, known only from the 818th digit.
      {"9007199254740993." + manyZeros + "1", 0, "9007199254740993." + manyZeros + "1"},
      {"1.00000000000000011102230246251565404236316680908203125", 0,
       "1.00000000000000011102230246251565404236316680908203125"},
      {"1.00000000000000011102230246251565404236316680908203126", 0,
       "1.00000000000000011102230246251565404236316680908203126"},
      {"12345678901234567890123E-300", 5, "12345678901234567890123e-305"},
      {"0." + manyZeros + "1D800", 0, "0.1"},
      {"2.2250738585072011e-308", 0, "2.2250738585072011e-308"},
      {"2.2250738585072012D-308", 0, "2.2250738585072012e-308"},
      {"4.9406564584124654-324", 0, "4.9406564584124654e-324"},
      {"2.4703282292062328e-324", 0, "2.4703282292062328e-324"},  // rounds up to the least
      {"1.7976931348623158e308", 0, "1.7976931348623158e308"},    // rounds down to the largest
      {"7.038531e-26", 0, "7.038531e-26"},
      {"8.98846567431158e307", 0, "8.98846567431158e307"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain.substr(0, 60));
    double value = -99.0;
    ASSERT_TRUE(convertRealText(c.text, c.impliedDecimals, value));
    expectSameDouble(std::strtod(c.plain.c_str(), nullptr), value);
  }
}

TEST(ConvertRealText, ClampsHugeExponents) {
  struct Case {
    const char* text;
    bool converts;
    double value;
  };
  const Case cases[] = {
      {"1e999999999999", false, 0.0},
      {"1d99999999999999999999999999999", false, 0.0},
      {"1+999999999999", false, 0.0},
      {"1.7976931348623159e308", false, 0.0},  // past the half-way point to infinity
      {"1e-999999999999", true, 0.0},
      {"-1e-99999999999999999999999999", true, -0.0},
      {"2.4703282292062327e-324", true, 0.0},  // just below half the least double
      {"-2.4703282292062327e-324", true, -0.0},
      {"0e999999999999", true, 0.0},
      {"-0.000e99999999999999999999", true, -0.0},
      {"0.0000000000000000000001e999999999999", false, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -99.0;
    EXPECT_EQ(c.converts, convertRealText(c.text, 0, value));
    expectSameDouble(c.converts ? c.value : -99.0, value);
  }
}

TEST(ConvertRealText, LeavesMissingLeadingZeroToTheFieldReader) {
  const char* const texts[] = {"-", "+", ".", "-.", "-E5", " 1.5", "1.5 ", ""};
  const bool converts[] = {false, false, false, false, false, false, false, true};
  for (size_t k = 0; k < std::size(texts); ++k) {
    SCOPED_TRACE(texts[k]);
    double value = -99.0;
    EXPECT_EQ(converts[k], convertRealText(texts[k], 0, value));
  }
}

// The text written for a real field has a decimal point, reads back as the same double and
// fits its columns; a value no such text can hold gets none.
TEST(ShortestRealFieldText, ReadsBackAsTheSameDoubleInTheColumnsGiven) {
  struct Case {
    double value;
    int width;
    const char* text;  // "" when none fits
  };
  const Case cases[] = {
      {5.0, 11, "5.0"},
      {0.25, 11, "0.25"},
      {-0.5, 11, "-0.5"},
      {250000.0, 11, "250000.0"},
      {0.00001, 11, "0.00001"},
      {1.98892e30, 11, "1.98892E30"},
      {-6.67259e-11, 11, "-6.67259E-11"},  // 12 characters: none fits
      {0.0123456789, 11, ".0123456789"},
      {-0.0, 11, "-0.0"},
      {1.0 / 3.0, 11, ""},
      {1e-300, 11, "1.0E-300"},
      {std::numeric_limits<double>::infinity(), 11, ""},
      {12345678901.0, 11, "1.2345678901E10"},
      {1234567890.0, 11, "1234567890."},  // "1234567890.0" is 12 characters
      {-1234567890.0, 11, "-1.23456789E9"},  // 13 characters: none fits
      {5e-300, 7, "5.E-300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string text = shortestRealFieldText(c.value, c.width);
    if (std::string(c.text).size() > static_cast<size_t>(c.width)) {
      EXPECT_EQ("", text);
      continue;
    }
    EXPECT_EQ(c.text, text);
    if (text.empty()) continue;
    EXPECT_NE(std::string::npos, text.find('.'));
    double back = 0.0;
    ASSERT_TRUE(convertRealText(text, 5, back));
    expectSameDouble(c.value, back);
  }
}

// The forms of a real's text: the files' reals take a '+', D for E and an exponent begun by
// its sign alone; a number typed on a command line takes the first two only.
TEST(IsRealText, TakesWhatEachFormAllows) {
  struct Case {
    const char* text;
    bool field;
    bool typed;
  };
  const Case cases[] = {
      {"1.5", true, true},      {"-.5", true, true},     {"+5.", true, true},
      {"1.5e3", true, true},    {"1.5D+03", true, true}, {"1.5-3", true, false},
      {"1.5+3", true, false},   {"", false, false},      {".", false, false},
      {"1.5e", false, false},   {"e3", false, false},    {"1.5 ", false, false},
      {"inf", false, false},    {"0x10", false, false},  {"--1", false, false},
      {"1.5E-3x", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.field, isRealText(c.text, kFieldReal));
    EXPECT_EQ(c.typed, isRealText(c.text, kTypedReal));
  }
}
