// Tax and rounding arithmetic of the slip header.
#include <gtest/gtest.h>

#include "store/taxmath.h"

namespace vm {
namespace {

struct TaxCase {
  const char* name;
  uint8_t kind;
  uint8_t mode;
  int64_t amount;   // A, yen
  int64_t taxable;  // T, yen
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
  EXPECT_EQ(m.taxable, Currency::fromYen(c.taxable));
}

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

TEST(SlipMoney, FractionalTotalsAreStoredAsTheyAre) {
  // Net and gross of an added-tax slip keep A unrounded; only the tax is whole yen.
  SlipMoney m = ComputeSlipMoney(kTaxAdded, kRoundTruncate, Currency::fromRaw(10005000),
                                 Currency::fromRaw(10005000));
  EXPECT_EQ(m.net, Currency::fromRaw(10005000));
  EXPECT_EQ(m.tax, Currency::fromYen(50));
  EXPECT_EQ(m.gross, Currency::fromRaw(10505000));
}

TEST(Rounding, RoundoffHalfAwayFromZero) {
  struct { long double x; int32_t r; } cases[] = {
      {0, 0}, {2.5L, 3}, {2.4L, 2}, {-2.5L, -3}, {-2.4L, -2}, {50.5L, 51}, {148.5L, 149},
      // a binary hair below .5 stands for .5
      {2.4999999999999999999L, 3}, {-0.4999999999999999999L, -1},
      {1e12L, INT32_MAX}, {-1e12L, INT32_MIN}};
  for (auto c : cases) EXPECT_EQ(Roundoff(c.x), c.r) << static_cast<double>(c.x);
}

TEST(Rounding, CeilNewIsTheTaxRoundedAwayFromZero) {
  struct { long double x; int32_t r; } cases[] = {
      {1000, 50}, {1001, 51}, {1019, 51}, {1020, 51}, {1999, 100}, {0, 0}, {-1, -1},
      {-1000, -50}, {-1001, -51}, {0.5L, 1},
      // a hair above a whole tax is that tax, not one more
      {1000.0000000000000001L, 50}};
  for (auto c : cases) EXPECT_EQ(Ceil_New(c.x), c.r) << static_cast<double>(c.x);
}

TEST(Rounding, Round15TakesFifteenSignificantDigits) {
  EXPECT_EQ(Round15(99.95L), 99.95L);
  EXPECT_EQ(Round15(2.99999999999999999L), 3.0L);
  EXPECT_EQ(Round15(0.1L + 0.2L), Round15(0.3L));
  EXPECT_EQ(Round15(-47.00000000000000001L), -47.0L);
}

}  // namespace
}  // namespace vm
