/*
 * Checks the number and money texts against fixed expected strings. FormatFloat covers picture
 * formats, FormatGeneral covers significant-digit output, and FormatCurrency covers the US dollar
 * form. The integer-built report texts must match FormatFloat with the matching format constant,
 * character for character, across edge values and random share amounts. Currency is checked for
 * exact ten-thousandth arithmetic, parse bounds, and overflow raised as Error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "DisplayFormat.h"
#include "ReportDisplay.h"
#include "errors.h"

namespace qorva {
namespace {

// One table row: a picture format, the value given to it and the exact text expected.
struct PictureCase {
  const char* format;
  double value;
  const char* expected;
};

// In these pictures '#' is an optional digit, '0' a required one and ',' a thousands separator.
// Quoted text is copied as is, and ';' splits positive, negative and zero sections. Values that
// round to zero, such as -0.4, give the zero form with no sign.
TEST(FormatFloat, PictureFormats) {
  const PictureCase cases[] = {
      {"###,###", 0, ""},
      {"###,###", 1234567, "1,234,567"},
      {"###,###", 999, "999"},
      {"###,###", 1000, "1,000"},
      {"###,###", -1234, "-1,234"},
      {"###,###", -0.4, ""},  // shows as zero: no lone sign
      {"###,###", 0.5, "1"},  // a half goes away from zero
      {"###,###", -2.5, "-3"},
      {"###,##0", 0, "0"},
      {"###,##0", 12, "12"},
      {"###,##0", 123456789, "123,456,789"},
      {"###,###,##0.0000,", 1234.5, "1,234.5000"},
      {"###,###,##0.0000,", 0, "0.0000"},
      {"###,###,##0.0000,", 1234567.12345, "1,234,567.1235"},
      {"###,###,##0.0000,", -0.00005, "-0.0001"},
      {"###,###,##0.0000,", -0.00004, "0.0000"},
      {"###,###,##0.0000,", 2.00005, "2.0000"},  // exactly 2.0000499999999998834...
      {"###,###,##0.0000,", 1.00015, "1.0002"},  // exactly 1.0001500000000000945...
      {"0.00", 0.125, "0.13"},                   // exact binary half: away from zero
      {"0.00", -0.125, "-0.13"},
      {"#.##", 0.5, ".5"},
      {"0.0#", 3, "3.0"},
      {"'$'#,##0.00", 1234.5, "$1,234.50"},
      {"0;(0);'zero'", -5, "(5)"},
      {"0;(0);'zero'", 0, "zero"},
      {"0;(0)", 0, "0"},
      // Odd formats give an answer, never a fault.
      {"'abc", 5, "abc"},
      {"x", -5, "-x"},
      {";;", 5, "5"},
      {";(0)", -5, "(5)"},
      {"0;;", -5, "-5"},
      {"0.##.#", 1.25, "1.25"},
      {"#,#,#,#0", 1234, "1,234"},
  };
  // On failure the format and value are printed beside the mismatch.
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(FormatFloat, IntegerAndCurrencyValuesAreExact) {
  // The int64 minimum has 19 digits, more than a double holds exactly, so DecimalValue must keep
  // the integer whole for every digit to appear.
  EXPECT_EQ(
      FormatFloat("###,###", DecimalValue::FromInteger(std::numeric_limits<std::int64_t>::min())),
      "-9,223,372,036,854,775,808");
  // Currency units are ten-thousandths: -12345 is -1.2345, below the half, so it gives -1.23.
  // 12350 is 1.2350, an exact half, so it goes up to 1.24.
  EXPECT_EQ(FormatFloat("###,##0.00", DecimalValue::FromCurrency(Currency::FromUnits(-12345))),
            "-1.23");
  EXPECT_EQ(FormatFloat("###,##0.00", DecimalValue::FromCurrency(Currency::FromUnits(12350))),
            "1.24");
}

// With two significant digits, 99.5 rounds to 100, which needs three integer digits, so exponent
// form is used. 120 likewise gives 1.2E2. 0.00001 stays in fixed form while 0.0000012 switches.
// Negative zero prints without a sign.
TEST(FormatGeneral, TwoSignificantDigits) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {-7.5, "-7.5"},        {-4.0 / 3, "-1.3"}, {-4, "-4"},          {0, "0"},
      {-0.0, "0"},           {-1.25, "-1.3"},    {0.125, "0.13"},     {99.4, "99"},
      {99.5, "1E2"},         {120, "1.2E2"},     {-125, "-1.3E2"},    {0.00001, "0.00001"},
      {0.0000012, "1.2E-6"}, {-12, "-12"},       {-10.0 / 3, "-3.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value, 2), c.expected) << c.value;
}

TEST(FormatGeneral, DefaultPrecisionAndNonFinite) {
  // Fifteen digits hide the binary error of 0.1 + 0.2, so it prints 0.3. 1e20 needs 21 integer
  // digits, more than 15, so it prints in exponent form.
  EXPECT_EQ(FormatGeneral(0.1 + 0.2, 15), "0.3");
  EXPECT_EQ(FormatGeneral(1234.5, 15), "1234.5");
  EXPECT_EQ(FormatGeneral(1e20, 15), "1E20");
  EXPECT_EQ(FormatGeneral(std::nan(""), 2), "NAN");
  EXPECT_EQ(FormatGeneral(-std::numeric_limits<double>::infinity(), 2), "-INF");
  EXPECT_EQ(FormatFloat("###,###", std::numeric_limits<double>::infinity()), "INF");
  // Extremes expand exactly, without overrunning anything.
  EXPECT_EQ(FormatGeneral(std::numeric_limits<double>::denorm_min(), 2), "4.9E-324");
  EXPECT_EQ(FormatGeneral(-std::numeric_limits<double>::max(), 2), "-1.8E308");
  const std::string max = FormatFloat("###,###", std::numeric_limits<double>::max());
  // The largest double has 309 integer digits, which form 103 groups of three and so carry 102
  // commas.
  EXPECT_EQ(max.size(), 309u + 102u);
  EXPECT_EQ(max.substr(0, 8), "179,769,");
}

// Units are ten-thousandths of a dollar. 50 is 0.0050, which rounds to $0.01. -49 is -0.0049,
// which rounds to zero and loses its sign. 99995 is 9.9995, which carries up to $10.00.
TEST(FormatCurrency, UsStyle) {
  const struct {
    std::int64_t units;
    const char* expected;
  } cases[] = {
      {12345600, "$1,234.56"},
      {-12345600, "-$1,234.56"},
      {0, "$0.00"},
      {50, "$0.01"},
      {-50, "-$0.01"},
      {-49, "$0.00"},
      {10000000000, "$1,000,000.00"},
      {99995, "$10.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatCurrency(Currency::FromUnits(c.units)), c.expected) << c.units;
}

// The report texts and the currency format are made in integers, not through the general
// picture format; they must give its very text, rounding and sign included.
TEST(ReportDisplay, TextsAreThoseOfThePictureFormats) {
  // The int64 extremes are included because the minimum cannot be negated within int64.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  for (std::int64_t n :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{999}, std::int64_t{1000},
        std::int64_t{-123456}, std::int64_t{1234567}, kMin, kMax}) {
    EXPECT_EQ(CountText(n), FormatFloat(kCountFormat, DecimalValue::FromInteger(n))) << n;
    EXPECT_EQ(BoxCountText(n), FormatFloat(kBoxCountFormat, DecimalValue::FromInteger(n))) << n;
    const Currency c = Currency::FromUnits(n);
    EXPECT_EQ(FormatCurrency(c), FormatFloat("$###,##0.00", DecimalValue::FromCurrency(c))) << n;
  }
  // These values sit at or near the half-cent. 149 is 0.0149 and gives $0.01. 150 is 0.0150 and
  // gives $0.02. -99994 is -9.9994 and gives -$9.99.
  for (std::int64_t units : {49, 50, 51, 149, 150, -150, 99995, -99994})
    EXPECT_EQ(FormatCurrency(Currency::FromUnits(units)),
              FormatFloat("$###,##0.00", DecimalValue::FromCurrency(Currency::FromUnits(units))));

  // Includes signed zeros, halves at the fourth decimal, values beyond int64 (2^63, 1e19),
  // extremes, infinity and NaN.
  std::vector<double> shares = {0.0,
                                -0.0,
                                0.00005,
                                -0.00005,
                                0.00004999,
                                0.99995,
                                1e-30,
                                5e-5,
                                196.75,
                                1234.5,
                                1e15,
                                -1e15,
                                9.0e18,
                                1e19,
                                1e300,
                                -1e-300,
                                std::ldexp(1.0, 63),
                                std::ldexp(1.0, 64),
                                0.1 + 0.2,
                                12345.67895,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  // The fixed seed 7 gives the same sequence on every run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    // Shares as the loader sums them (whole ten-thousandths), and halves between them.
    const auto e4 = static_cast<double>(random() % 100000000000);
    shares.push_back(e4 / 10000);
    shares.push_back(-(e4 + 0.5) / 10000);
  }
  // Each value's SharesText must equal FormatFloat with kSharesFormat.
  for (double v : shares) EXPECT_EQ(SharesText(v), FormatFloat(kSharesFormat, v)) << v;
}

TEST(Currency, ExactArithmeticAndParsing) {
  Currency sum;
  // Ten parsed 0.1s sum to exactly 1, because Currency adds whole units with no binary drift.
  for (int i = 0; i < 10; ++i) sum += *Currency::Parse("0.1");
  EXPECT_EQ(sum, *Currency::Parse("1"));
  EXPECT_EQ(*Currency::Parse("0.1") + *Currency::Parse("0.2"), *Currency::Parse("0.3"));
  EXPECT_EQ(Currency::FromDouble(0.1) + Currency::FromDouble(0.2), Currency::FromDouble(0.3));
  // FromDouble rounds to the nearest unit. 1.00005 is stored just above the half, so it gives
  // 10001.
  EXPECT_EQ(Currency::FromDouble(1.00005).Units(), 10001);  // exactly 1.0000500000000001055...
  EXPECT_EQ(Currency::FromDouble(-2.5).Units(), -25000);
  // Parse ignores surrounding spaces and rounds the fifth decimal: -12.34567 gives -123457.
  EXPECT_EQ(Currency::Parse(" -12.34567 ")->Units(), -123457);
  // The int64 limits in units are the largest and smallest amounts Parse accepts; one unit more is
  // rejected.
  EXPECT_EQ(Currency::Parse("922337203685477.5807")->Units(),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Currency::Parse("-922337203685477.5808")->Units(),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_FALSE(Currency::Parse("922337203685477.5808"));
  // Empty or sign-only input is rejected, as are exponents, separators, stray letters, and
  // repeated points or signs.
  for (const char* bad : {"", " ", "-", ".", "1e3", "1,000", "12a", "1.2.3", "--1"})
    EXPECT_FALSE(Currency::Parse(bad)) << bad;
  // ToString drops trailing zeros, and zero prints as 0.
  EXPECT_EQ(Currency::FromUnits(12345000).ToString(), "1234.5");
  EXPECT_EQ(Currency::FromUnits(-1).ToString(), "-0.0001");
  EXPECT_EQ(Currency().ToString(), "0");
}

TEST(Currency, OverflowIsAnErrorNotAWrap) {
  Currency big = Currency::FromUnits(std::numeric_limits<std::int64_t>::max());
  // The failed add throws and leaves big unchanged. Out-of-range and NaN doubles also throw rather
  // than giving a value.
  EXPECT_THROW(big += Currency::FromUnits(1), Error);
  EXPECT_EQ(big.Units(), std::numeric_limits<std::int64_t>::max());
  EXPECT_THROW(Currency::FromDouble(1e300), Error);
  EXPECT_THROW(Currency::FromDouble(std::nan("")), Error);
}

}  // namespace
}  // namespace qorva
