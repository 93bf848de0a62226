// Tax and rounding arithmetic of the slip header.
#include <gtest/gtest.h>

#include "store/taxmath.h"

namespace vm {
namespace {

// One row of the slip-money table: the tax kind and rounding mode, the slip amount A and taxable
// part T in whole yen, and the expected net, tax and gross of the header. With 5 % tax, an
// added-tax A = T = 1999 gives 99.95, so 99 truncated and 100 up or half.
struct TaxCase {
  const char* name;
  uint8_t kind;
  uint8_t mode;
  int64_t amount;   // A, yen
  int64_t taxable;  // T, yen
  // For added tax net equals A and gross is A plus the tax. For included tax gross equals A and
  // net is A minus the tax, and that tax stays truncated in every mode: 1000 gives 47.6, stored as
  // 47, so net is 953.
  int64_t net, tax, gross;
};

class SlipMoneyTest : public ::testing::TestWithParam<TaxCase> {};

TEST_P(SlipMoneyTest, StoredFigures) {
  const TaxCase& c = GetParam();
  SlipMoney m = ComputeSlipMoney(c.kind, c.mode, Currency::fromYen(c.amount),
                                 Currency::fromYen(c.taxable));
  EXPECT_EQ(m.net, Currency::fromYen(c.net));
  EXPECT_EQ(m.tax, Currency::fromYen(c.tax));
  EXPECT_EQ(m.gross, Currency::fromYen(c.gross));
  // The taxable total passes into the stored header unchanged in every kind, exempt included.
  EXPECT_EQ(m.taxable, Currency::fromYen(c.taxable));
}

// Each row runs as its own test, named by its name field. The tax is taken on T alone, so an
// added-tax A = 1500 with T = 1000 gives tax 50 and gross 1550, and the damaged mode 7 gives the
// truncated figures.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SlipMoneyTest,
    ::testing::Values(
        TaxCase{"added_trunc_1999", kTaxAdded, kRoundTruncate, 1999, 1999, 1999, 99, 2098},
        TaxCase{"added_up_1999", kTaxAdded, kRoundUp, 1999, 1999, 1999, 100, 2099},
        TaxCase{"added_half_1999", kTaxAdded, kRoundHalf, 1999, 1999, 1999, 100, 2099},
        TaxCase{"added_trunc_1010", kTaxAdded, kRoundTruncate, 1010, 1010, 1010, 50, 1060},
        TaxCase{"added_up_1010", kTaxAdded, kRoundUp, 1010, 1010, 1010, 51, 1061},
        TaxCase{"added_half_1010", kTaxAdded, kRoundHalf, 1010, 1010, 1010, 51, 1061},
        TaxCase{"added_up_exact", kTaxAdded, kRoundUp, 1000, 1000, 1000, 50, 1050},
        TaxCase{"added_exempt_lines", kTaxAdded, kRoundTruncate, 1500, 1000, 1500, 50, 1550},
        TaxCase{"added_negative_trunc", kTaxAdded, kRoundTruncate, -1010, -1010, -1010, -50, -1060},
        TaxCase{"added_negative_up", kTaxAdded, kRoundUp, -1010, -1010, -1010, -51, -1061},
        TaxCase{"added_negative_half", kTaxAdded, kRoundHalf, -1010, -1010, -1010, -51, -1061},
        TaxCase{"added_damaged_mode", kTaxAdded, 7, 1999, 1999, 1999, 99, 2098},
        TaxCase{"included_10500", kTaxIncluded, kRoundTruncate, 10500, 10500, 10000, 500, 10500},
        TaxCase{"included_100", kTaxIncluded, kRoundTruncate, 100, 100, 96, 4, 100},
        TaxCase{"included_1000_trunc", kTaxIncluded, kRoundTruncate, 1000, 1000, 953, 47, 1000},
        TaxCase{"included_1000_up", kTaxIncluded, kRoundUp, 1000, 1000, 953, 47, 1000},
        TaxCase{"included_1000_half", kTaxIncluded, kRoundHalf, 1000, 1000, 953, 47, 1000},
        TaxCase{"included_exempt_line", kTaxIncluded, kRoundHalf, 1550, 1050, 1500, 50, 1550},
        TaxCase{"included_negative", kTaxIncluded, kRoundUp, -100, -100, -96, -4, -100},
        TaxCase{"exempt", kTaxExempt, kRoundUp, 1999, 1500, 1999, 0, 1999},
        TaxCase{"empty_slip", kTaxAdded, kRoundUp, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Raw values count ten-thousandths of a yen: 10005000 is 1000.5 yen, whose 50.025 yen tax
// truncates to 50 while gross becomes 1050.5.
TEST(SlipMoney, FractionalTotalsAreStoredAsTheyAre) {
  // Net and gross of an added-tax slip keep A unrounded; only the tax is whole yen.
  SlipMoney m = ComputeSlipMoney(kTaxAdded, kRoundTruncate, Currency::fromRaw(10005000),
                                 Currency::fromRaw(10005000));
  EXPECT_EQ(m.net, Currency::fromRaw(10005000));
  EXPECT_EQ(m.tax, Currency::fromYen(50));
  EXPECT_EQ(m.gross, Currency::fromRaw(10505000));
}

// Long double inputs with their int64 results. Halves move away from zero in both signs, and
// values past the 32-bit range must come back whole.
TEST(Rounding, RoundoffHalfAwayFromZero) {
  struct { long double x; int64_t r; } cases[] = {
      {0, 0}, {2.5L, 3}, {2.4L, 2}, {-2.5L, -3}, {-2.4L, -2}, {50.5L, 51}, {148.5L, 149},
      // a binary hair below .5 stands for .5
      {2.4999999999999999999L, 3}, {-0.4999999999999999999L, -1},
      // no 32-bit limit
      {2147483647.5L, 2147483648LL}, {-2147483648.5L, -2147483649LL},
      {1e12L, 1000000000000LL}, {-1e12L, -1000000000000LL}};
  for (auto c : cases) EXPECT_EQ(Roundoff(c.x), c.r) << static_cast<double>(c.x);
}

// Ceil_New gives an amount's tax rounded away from zero: 1001 yen is 50.05, so 51, and -1001 gives
// -51. fromRaw(5000) is half a yen, a 0.025 tax that still becomes 1.
TEST(Rounding, CeilNewIsTheTaxRoundedAwayFromZero) {
  struct { Currency x; int64_t r; } cases[] = {
      {Currency::fromYen(1000), 50}, {Currency::fromYen(1001), 51}, {Currency::fromYen(1019), 51},
      {Currency::fromYen(1020), 51}, {Currency::fromYen(1999), 100}, {Currency::fromYen(0), 0},
      {Currency::fromYen(-1), -1}, {Currency::fromYen(-1000), -50}, {Currency::fromYen(-1001), -51},
      {Currency::fromRaw(5000), 1},
      // the smallest stored fraction above a whole tax is one yen more
      {Currency::fromRaw(10000001), 51}};
  for (auto c : cases) EXPECT_EQ(Ceil_New(c.x), c.r) << c.x.raw;
}

// Tax of taxable totals at the 32-bit edge of the tax (42,949,672,940 yen) and far above it, up to
// the largest amount a Currency holds: every rounding mode gives the exact 5 %, never the
// 2,147,483,647 of a clamped 32-bit result.
struct LargeTaxCase {
  const char* name;
  Currency taxable;
  int64_t truncated, up, half;
};

class LargeTax : public ::testing::TestWithParam<LargeTaxCase> {};

// AddedTaxYen is checked in each mode, and Ceil_New against the up column, so both paths must
// reach the same exact 5 %.
TEST_P(LargeTax, IsExactInEveryMode) {
  const LargeTaxCase& c = GetParam();
  EXPECT_EQ(AddedTaxYen(c.taxable, kRoundTruncate), c.truncated);
  EXPECT_EQ(AddedTaxYen(c.taxable, kRoundUp), c.up);
  EXPECT_EQ(Ceil_New(c.taxable), c.up);
  EXPECT_EQ(AddedTaxYen(c.taxable, kRoundHalf), c.half);
  // The stored slip header takes the same tax, where its total with the tax is still an amount.
  if (c.taxable.raw <= INT64_MIN / 2 || c.taxable.raw >= INT64_MAX / 2) return;
  // Indexed by the mode constant itself, so this relies on truncate, up and half being 0, 1 and 2
  // in that order.
  const int64_t modes[] = {c.truncated, c.up, c.half};
  for (uint8_t mode : {kRoundTruncate, kRoundUp, kRoundHalf}) {
    const SlipMoney m = ComputeSlipMoney(kTaxAdded, mode, c.taxable, c.taxable);
    EXPECT_EQ(m.tax, Currency::fromYen(modes[mode])) << int(mode);
    EXPECT_EQ(m.gross, c.taxable + Currency::fromYen(modes[mode])) << int(mode);
  }
}

// At the edge, 42,949,672,940 yen gives exactly 2,147,483,647. One yen more adds 0.05, so only
// rounding up reaches 2,147,483,648; ten yen more gives a .5 that half rounding also lifts. The
// largest raw amount, about 922,337,203,685,477.58 yen, has a tax ending in .879, so up and half
// agree.
INSTANTIATE_TEST_SUITE_P(
    Amounts, LargeTax,
    ::testing::Values(
        LargeTaxCase{"int32_edge", Currency::fromYen(42949672940), 2147483647, 2147483647, 2147483647},
        LargeTaxCase{"just_above_edge", Currency::fromYen(42949672941), 2147483647, 2147483648, 2147483647},
        LargeTaxCase{"half_above_edge", Currency::fromYen(42949672950), 2147483647, 2147483648, 2147483648},
        LargeTaxCase{"fifty_billion", Currency::fromYen(50000000019), 2500000000, 2500000001, 2500000001},
        LargeTaxCase{"negative_beyond_edge", Currency::fromYen(-42949672990), -2147483649, -2147483650,
                     -2147483650},
        // 200,000,000,009.9999 yen: its tax 10,000,000,000.499995 lies below the half, beyond the
        // fifteen significant digits a floating product is taken at
        LargeTaxCase{"fraction_beyond_15_digits", Currency::fromRaw(2000000000099999), 10000000000,
                     10000000001, 10000000000},
        LargeTaxCase{"largest_amount", Currency::fromRaw(INT64_MAX), 46116860184273, 46116860184274,
                     46116860184274},
        LargeTaxCase{"smallest_amount", Currency::fromRaw(INT64_MIN), -46116860184273, -46116860184274,
                     -46116860184274}),
    [](const auto& info) { return std::string(info.param.name); });

// Round15 keeps fifteen significant digits, so 0.1 + 0.2 and 0.3 meet, and a tail below that
// precision is dropped in either sign.
TEST(Rounding, Round15TakesFifteenSignificantDigits) {
  EXPECT_EQ(Round15(99.95L), 99.95L);
  EXPECT_EQ(Round15(2.99999999999999999L), 3.0L);
  EXPECT_EQ(Round15(0.1L + 0.2L), Round15(0.3L));
  EXPECT_EQ(Round15(-47.00000000000000001L), -47.0L);
}

}  // namespace
}  // namespace vm
