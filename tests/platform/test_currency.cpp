/*
 * Tests a fixed-point amount whose raw int64 is the value in ten-thousandths (1234.5 is 12345000).
 * Parsing accepts optional blanks, a sign and one decimal point, and rounds at the fifth decimal
 * half to even. It refuses separators, exponents, hex, trailing signs and values past the int64
 * range. toPlainText prints only the decimals needed and parses back to the same raw value.
 * fromDouble rounds to nearest with ties to even, saturating at the ends and turning NaN into 0.
 * Addition, subtraction and negation wrap as 64-bit integers.
 */
#include "platform/currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vm {
namespace {

// The raw ends of the range, which print as 922337203685477.5807 and -922337203685477.5808.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct ParseCase {
  const char* text;
  // nullopt means the text must be refused.
  std::optional<int64_t> raw;
};

class CurrencyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CurrencyParse, IsExactDecimal) {
  const ParseCase& c = GetParam();
  const auto got = Currency::parse(c.text);
  // Presence is compared first, so a refused parse is never dereferenced.
  ASSERT_EQ(got.has_value(), c.raw.has_value()) << '"' << c.text << '"';
  if (got) {
    EXPECT_EQ(got->raw, *c.raw) << '"' << c.text << '"';
  }
}

// "-1234.56789" has 9 as its fifth decimal, so its magnitude rounds up to 12345679.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CurrencyParse,
    ::testing::Values(ParseCase{"0", 0}, ParseCase{"1234.5", 12345000}, ParseCase{"-3", -30000},
                      ParseCase{" 12 ", 120000}, ParseCase{"+5", 50000}, ParseCase{".5", 5000},
                      ParseCase{"5.", 50000}, ParseCase{"007", 70000},
                      ParseCase{"0.0001", 1}, ParseCase{"-1234.56789", -12345679},
                      ParseCase{"922337203685477.5807", kMax},
                      ParseCase{"-922337203685477.5808", kMin}));

// The amounts the program writes itself, at the edges of the short reading they take and just
// past them (where the full reading takes over).
INSTANTIATE_TEST_SUITE_P(
    WrittenAmounts, CurrencyParse,
    ::testing::Values(ParseCase{"-0", 0}, ParseCase{"-0.5", -5000}, ParseCase{"1.2345", 12345},
                      ParseCase{"99999999999999.9999", 999999999999999999},
                      ParseCase{"-99999999999999.9999", -999999999999999999},
                      ParseCase{"123456789012345", 1234567890123450000},
                      ParseCase{"123456789012345.6789", 1234567890123456789},
                      ParseCase{"1.23455", 12346}, ParseCase{"-.5", -5000}, ParseCase{"1-", std::nullopt},
                      ParseCase{"1.5-", std::nullopt}, ParseCase{"-", std::nullopt}));

// The fifth decimal decides; an exact half goes to the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    Ties, CurrencyParse,
    ::testing::Values(ParseCase{"0.00005", 0}, ParseCase{"-0.00005", 0}, ParseCase{"0.00015", 2},
                      ParseCase{"-0.00015", -2}, ParseCase{"0.00025", 2},
                      ParseCase{"0.000050000000000000000001", 1},
                      ParseCase{"0.000049999999999999999999", 0}, ParseCase{"1.23456", 12346},
                      ParseCase{"1.00004", 10000}));

// "922337203685477.58075" is a tie that goes to the even 5808, which is past kMax, so it is
// refused. "-922337203685477.58085" goes to the even 5808, exactly kMin, while ".58086" rounds
// beyond it.
INSTANTIATE_TEST_SUITE_P(
    Refused, CurrencyParse,
    ::testing::Values(ParseCase{"", std::nullopt}, ParseCase{"  ", std::nullopt},
                      ParseCase{"-", std::nullopt}, ParseCase{".", std::nullopt},
                      ParseCase{"1,234", std::nullopt}, ParseCase{"1e3", std::nullopt},
                      ParseCase{"12a", std::nullopt}, ParseCase{"--1", std::nullopt},
                      ParseCase{"1 2", std::nullopt}, ParseCase{"0x10", std::nullopt},
                      ParseCase{"1.2.3", std::nullopt},
                      ParseCase{"922337203685477.5808", std::nullopt},
                      ParseCase{"922337203685477.58075", std::nullopt},
                      ParseCase{"-922337203685477.58086", std::nullopt},
                      ParseCase{"-922337203685477.58085", kMin},
                      ParseCase{"99999999999999999999999999", std::nullopt}));

TEST(CurrencyText, PlainTextShowsOnlyNeededDecimals) {
  const struct {
    int64_t raw;
    const char* text;
  } cases[] = {{0, "0"},           {12345000, "1234.5"}, {-30000, "-3"},
               {1, "0.0001"},      {-1, "-0.0001"},      {12340, "1.234"},
               {kMin, "-922337203685477.5808"}, {kMax, "922337203685477.5807"}};
  for (const auto& c : cases) {
    // Each raw value must print as given and read back unchanged.
    EXPECT_EQ(Currency::fromRaw(c.raw).toPlainText(), c.text) << c.raw;
    EXPECT_EQ(Currency::parse(c.text)->raw, c.raw) << c.text;  // and back
  }
}

// 0.03125 is 312.5 raw, and the tie goes to even 312. 0.09375 is 937.5 and goes to 938. ±1e30
// saturate and NaN gives 0.
TEST(CurrencyFromDouble, NearestWithTiesToEven) {
  const struct {
    double d;
    int64_t raw;
  } cases[] = {{0.03125, 312},   {0.09375, 938},   {-0.03125, -312}, {1.5, 15000},
               {0.1, 1000},      {123.45678, 1234568}, {-2.00005, -20000} /* a hair above -2.00005 in binary */,
               {1e30, kMax},     {-1e30, kMin},    {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(Currency::fromDouble(c.d).raw, c.raw) << c.d;
}

// Amounts of damaged records reach the ends of the range: their sums and differences wrap round
// as 64-bit integers do. Evaluated as constants, where an overflow would not compile (the sales
// list's gross profit of such a line overflowed).
TEST(CurrencyArithmetic, BeyondTheRangeWrapsRound) {
  constexpr Currency max = Currency::fromRaw(kMax), min = Currency::fromRaw(kMin), one = Currency::fromRaw(1);
  constexpr int64_t sum = (max + one).raw, difference = (min - one).raw, negated = (-min).raw;
  EXPECT_EQ(sum, kMin);
  EXPECT_EQ(difference, kMax);
  EXPECT_EQ(negated, kMin);
  Currency c = max;
  c += one;
  EXPECT_EQ(c.raw, kMin);
  c -= one;
  EXPECT_EQ(c.raw, kMax);
  // -7138205409382236032 - 5836665117072162825 is -12974870526454398857, and adding 2^64 wraps it
  // to 5471873547255152759.
  EXPECT_EQ((Currency::fromRaw(-7138205409382236032) - Currency::fromRaw(5836665117072162825)).raw,
            5471873547255152759);
}

}  // namespace
}  // namespace vm
