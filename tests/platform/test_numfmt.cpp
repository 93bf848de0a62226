/*
 * Table-driven checks of the number formatting and parsing helpers: FormatFloat with its picture
 * patterns, FormatN with printf-like "%n" patterns, FloatToStr, TryStrToFloat and StrToIntDef.
 * Each table row gives an input and the exact expected text, and the rows are reported with the
 * pattern and value on failure. Currency amounts are formatted from their exact raw integer rather
 * than through a double. One test drives 20000 seeded random amounts to show that an amount's text
 * always matches the text of its double.
 */
#include "platform/numfmt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace vm {
namespace {

struct FloatCase {
  const char* pattern;
  double value;
  const char* expected;
};

// Rows come from four instantiations: grid numbers, slip figures, ratios and other picture forms.
class FormatFloatTable : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTable, Formats) {
  const FloatCase& c = GetParam();
  // Several rows pin rounding: halves round away from zero by their decimal digits, even where the
  // double lies just below. For example, 2.675 gives "2.68" and 1.005 gives "1.01". A value that
  // rounds to zero loses its minus sign (−0.001 gives "0"). "###.#" prints nothing for 0. A ';'
  // section gives the form for negatives or zero. Quoted text is copied as it stands. An empty
  // pattern gives the plain number.
  EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern << " of " << c.value;
}

// Quantities and prices in the grids and printouts.
INSTANTIATE_TEST_SUITE_P(
    GridNumbers, FormatFloatTable,
    ::testing::Values(FloatCase{"###,##0.##", 1234567.5, "1,234,567.5"},
                      FloatCase{"###,##0.##", -3, "-3"},
                      FloatCase{"###,##0.###", 0.125, "0.125"},
                      FloatCase{"###,##0.##", 0.125, "0.13"},
                      FloatCase{"###,##0.##", 1.005, "1.01"},
                      FloatCase{"###,##0.##", 2.675, "2.68"},
                      FloatCase{"###,##0.##", -2.675, "-2.68"},
                      FloatCase{"###,##0.##", 0, "0"},
                      FloatCase{"###,##0.##", -0.001, "0"},
                      FloatCase{"###,##0.##", 0.5, "0.5"},
                      FloatCase{"###,##0.##", 1200, "1,200"},
                      FloatCase{"###,##0.##", 350.5, "350.5"},
                      FloatCase{"###,##0.###", 1234.125, "1,234.125"},
                      FloatCase{"###,##0.###", 1.5, "1.5"},
                      FloatCase{"###,##0.###", 999999.9996, "1,000,000"},
                      FloatCase{"###,##0.##", 123456789012.345, "123,456,789,012.35"},
                      FloatCase{"###,##0.##", 1e15, "1,000,000,000,000,000"},
                      FloatCase{"###,##0.##", 1e20, "100,000,000,000,000,000,000"},
                      FloatCase{"###,##0", 999, "999"},
                      FloatCase{"#,##0", 1234567.5, "1,234,568"},
                      FloatCase{"#,##0", -0.4, "0"}));

// The figures of the slip: rates and status totals, and the line rows of the printed slip
// (amounts as "%10.n" padded to ten, a minus amount as "%.n" of its absolute value).
INSTANTIATE_TEST_SUITE_P(
    SlipFigures, FormatFloatTable,
    ::testing::Values(FloatCase{"##0.0", 66.6, "66.6"}, FloatCase{"##0.0", 33.3, "33.3"},
                      FloatCase{"##0.0", 50, "50.0"}, FloatCase{"###,##0.###", 2.5, "2.5"},
                      FloatCase{"###,##0.###", 1.25, "1.25"}, FloatCase{"###,##0.##", 1200, "1,200"},
                      FloatCase{"###,##0.##", 148.5, "148.5"}));

// Percentages and ratios.
INSTANTIATE_TEST_SUITE_P(
    Ratios, FormatFloatTable,
    ::testing::Values(FloatCase{"##0.0", 12.34, "12.3"}, FloatCase{"##0.0", 0, "0.0"},
                      FloatCase{"##0.0", 99.95, "100.0"}, FloatCase{"##0.0", -12.35, "-12.4"},
                      FloatCase{"##0.0", 1234.56, "1234.6"}, FloatCase{"###.#", 0, ""},
                      FloatCase{"###.#", 0.04, ""}, FloatCase{"###.#", 45.67, "45.7"},
                      FloatCase{"###.#", 0.5, ".5"}, FloatCase{"###.#", 50, "50"},
                      FloatCase{"##0.", 45.6, "46"}, FloatCase{"##0.", 0, "0"},
                      FloatCase{"##0.", 99.5, "100"}));

// The rest of the picture language.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFloatTable,
    ::testing::Values(FloatCase{"0", 2.5, "3"}, FloatCase{"0", -2.5, "-3"},
                      FloatCase{"00", 5, "05"}, FloatCase{"0.00", 0.5, "0.50"},
                      FloatCase{"#.##", 1234, "1234"}, FloatCase{"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
                      FloatCase{"#,##0.00;(#,##0.00)", 1234, "1,234.00"},
                      FloatCase{"#,##0.00;;Zero", 0, "Zero"},
                      FloatCase{"#,##0.00;;Zero", 0.001, "Zero"},
                      FloatCase{"0.0\"%\"", 12.34, "12.3%"},
                      FloatCase{"'No.'000", 7, "No.007"},
                      FloatCase{"", 1234.5, "1234.5"}, FloatCase{"", -0.25, "-0.25"}));

TEST(FormatFloatSpecial, NotANumberAndInfinity) {
  // Non-finite values ignore the pattern and come out as fixed words, for FormatN as well.
  EXPECT_EQ(FormatFloat("###,##0.##", std::nan("")), "NAN");
  EXPECT_EQ(FormatFloat("###,##0.##", std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FormatFloat("###,##0.##", -std::numeric_limits<double>::infinity()), "-INF");
  EXPECT_EQ(FormatN("%.n", std::nan("")), "NAN");
}

// Money is formatted from its exact value, not from a double.
TEST(FormatFloatCurrency, UsesTheExactValue) {
  const struct {
    const char* pattern;
    int64_t raw;
    // raw is the amount in ten-thousandths: 12345 is 1.2345, which gives "1.23", and 12350 is
    // 1.235, which rounds up to "1.24".
    const char* expected;
  } cases[] = {{"###,##0.##", 12345, "1.23"},          {"###,##0.##", 12350, "1.24"},
               {"###,##0.##", -12345000, "-1,234.5"},  {"###,##0.##", 0, "0"},
               {"###,##0.##", -49, "0"},                {"#,##0", 9223372036854775807, "922,337,203,685,478"},
               {"###,##0.###", 10005, "1.001"},         {"###,##0.##", -9223372036854775807 - 1,
                                                        "-922,337,203,685,477.58"}};
  // The extremes test exact integer rounding. INT64_MAX is 922,337,203,685,477.5807, which "#,##0"
  // rounds to …478. INT64_MIN is −…477.5808, which gives ".58". A double could not hold these
  // digits.
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(c.pattern, Currency::fromRaw(c.raw)), c.expected) << c.raw;
}

struct NCase {
  const char* pattern;
  double value;
  const char* expected;
};

class FormatNTable : public ::testing::TestWithParam<NCase> {};

TEST_P(FormatNTable, Formats) {
  const NCase& c = GetParam();
  // In "%W.Dn", W is a right-aligned field width that longer text overflows rather than cuts, so
  // 1,234,567,890 keeps all 13 characters. D is the number of decimals. "%.n" and "%0.n" give
  // none, and a bare "%n" gives two (1.5 → "1.50"). '-' aligns left, "%%" is a literal percent
  // sign, and the text around the pattern is kept.
  EXPECT_EQ(FormatN(c.pattern, c.value), c.expected) << c.pattern << " of " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    SlipFigures, FormatNTable,
    ::testing::Values(NCase{"%10.n", 1234.6, "     1,235"}, NCase{"%.n", 12345, "12,345"},
                      NCase{"%10.n", -1234.5, "    -1,235"}, NCase{"%0.n", 315, "315"},
                      NCase{"%0.n", 1500, "1,500"}, NCase{"%0.n", 100, "100"},
                      NCase{"%10.n", 1234567890.4, "1,234,567,890"}));

INSTANTIATE_TEST_SUITE_P(
    Amounts, FormatNTable,
    ::testing::Values(NCase{"%0.n", 1234, "1,234"}, NCase{"%0.n", -1234.5, "-1,235"},
                      NCase{"%0.0n", 999.5, "1,000"}, NCase{"%.n", 0, "0"},
                      NCase{"%.n", 2.5, "3"}, NCase{"%.n", -0.4, "0"},
                      NCase{"%.n", 1234567890123.0, "1,234,567,890,123"},
                      NCase{"%10.n", 12345, "    12,345"},
                      NCase{"%10.n", 0, "         0"},
                      NCase{"%10.0n", -5, "        -5"},
                      NCase{"%10.n", 12345678901.0, "12,345,678,901"},
                      NCase{"%10.n", 1234567.4, " 1,234,567"},
                      NCase{"%.2n", 1234.005, "1,234.01"},
                      NCase{"%.2n", -0.001, "0.00"},
                      NCase{"%n", 1.5, "1.50"},
                      NCase{"%-6.n", 12, "12    "},
                      NCase{"%.n%%", 50, "50%"},
                      NCase{"(%.n)", 7, "(7)"}));

TEST(FormatNCurrency, UsesTheExactValue) {
  // 12345000 is 1234.5, which rounds up to "1,235"; 12344999 is 1234.4999, which stays "1,234".
  // −4999 is −0.4999, which rounds to "0" with no sign.
  EXPECT_EQ(FormatN("%0.n", Currency::fromRaw(12345000)), "1,235");
  EXPECT_EQ(FormatN("%0.n", Currency::fromRaw(12344999)), "1,234");
  EXPECT_EQ(FormatN("%10.n", Currency::fromYen(-1234)), "    -1,234");
  EXPECT_EQ(FormatN("%.n", Currency::fromRaw(-4999)), "0");
}

TEST(FloatToStr, FifteenSignificantDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},           {1234.5, "1234.5"},  {-3, "-3"},         {0.1 + 0.2, "0.3"},
               {1.0 / 3, "0.333333333333333"},          {2.0 / 3, "0.666666666666667"},
               {66.66666666666667, "66.6666666666667"}, {0.0001, "0.0001"},
               {0.00001, "1E-5"},  {-0.000015, "-1.5E-5"}, {1e14, "100000000000000"},
               {1e15, "1E15"},     {123456789012345678.0, "1.23456789012346E17"},
               {999999999999999.9, "1E15"}};
  // Up to 15 significant digits are kept, so 0.1+0.2 gives "0.3". Plain notation holds from 0.0001
  // up to below 1e15; beyond that an "E" exponent is used. 999999999999999.9 rounds to 16 digits
  // and so becomes "1E15".
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

// An amount's text is its double's, whether it is written without the double or not.
TEST(FloatToStr, AmountAsItsDouble) {
  std::vector<int64_t> raws = {0, 1, -1, 10, 99999, 100000, 1234567, -1234567,
                               999'999'999'999'999, -999'999'999'999'999, 1'000'000'000'000'000,
                               -1'000'000'000'000'000, 1'234'567'890'123'456, INT64_MAX, INT64_MIN + 1};
  // A fixed seed makes every run test the same amounts.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    int64_t limit = 1;
    // The digit count is 0–18, so limit is 10^0 up to 10^18 and stays inside int64. With 0 digits,
    // v is always 0.
    for (auto digits = random() % 19; digits > 0; --digits) limit *= 10;  // amounts of every length
    const auto v = static_cast<int64_t>(random() % static_cast<uint64_t>(limit));
    raws.push_back(random() % 2 ? v : -v);
  }
  for (const int64_t raw : raws)
    ASSERT_EQ(FloatToStr(Currency::fromRaw(raw)), FloatToStr(Currency::fromRaw(raw).toDouble())) << raw;
}

TEST(StrToFloat, AcceptsOnlyPlainNumbers) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"2.5", true, 2.5},    {" -3 ", true, -3},  {"+7", true, 7},
               {"1e3", true, 1000},   {"1.5E-2", true, 0.015}, {".5", true, 0.5},
               {"5.", true, 5},       {"1e-400", true, 0}, {"", false, 0},
               {"abc", false, 0},     {"2,5", false, 0},   {"1.2.3", false, 0},
               {"-", false, 0},       {".", false, 0},     {"1e", false, 0},
               {"inf", false, 0},     {"nan", false, 0},   {"0x10", false, 0},
               {"1e400", false, 0},   {"1 2", false, 0},   {"--1", false, 0}};
  for (const auto& c : cases) {
    // Starting at −999 shows that an accepted text really set v.
    double v = -999;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      // Surrounding spaces, a sign, an exponent and a bare leading or trailing point are accepted.
      // Commas, hex, inf, nan, repeated signs or points and inner spaces are refused. An underflow
      // (1e-400) is accepted as 0, while an overflow (1e400) is refused.
      EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(StrToIntDef, WholeDecimalNumbersOrTheDefault) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {{"12", 12},           {" 12", 12},          {"-5", -5},          {"+5", 5},
               {"0", 0},             {"12 ", -1},          {"", -1},            {"-", -1},
               {"1.0", -1},          {"0x10", -1},         {"$10", -1},         {"abc", -1},
               {"2147483647", 2147483647},                 {"2147483648", -1},
               {"-2147483648", -2147483647 - 1},           {"-2147483649", -1},
               {"99999999999999999999", -1}};
  // Leading spaces are accepted but trailing ones are not ("12 " gives the default). Any value
  // outside the 32-bit int range, such as 2147483648, falls back to the default, while −2147483648
  // itself is accepted.
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, -1), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace vm
