// The amount texts of a slip receipt and how the billing window fills its receipt.
#include <gtest/gtest.h>

#include "platform/sjis.h"
#include "receipts/receiptcontent.h"

namespace vm {
namespace {

struct AmountCase {
  const char* name;
  ReceiptTaxKind kind;
  int64_t A, T;  // yen
  uint8_t mode;
  const char *total, *net, *tax;
};

class ReceiptAmountsTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(ReceiptAmountsTest, TextsAsPrinted) {
  const AmountCase& c = GetParam();
  const ReceiptAmounts a =
      ComputeReceiptAmounts(c.kind, Currency::fromYen(c.A), Currency::fromYen(c.T), c.mode);
  EXPECT_EQ(a.TotalText, c.total);
  EXPECT_EQ(a.NetText, c.net);
  EXPECT_EQ(a.TaxText, c.tax);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiptAmountsTest,
    ::testing::Values(
        // exempt lines count in A, not in T
        AmountCase{"AddedHalfUp", ReceiptTaxKind::Exclusive, 11000, 10000, 2, "11,500", "11,000", "500"},
        // 10010 × 5 % = 500.5 by the three rounding rules
        AmountCase{"AddedTruncate", ReceiptTaxKind::Exclusive, 10010, 10010, 0, "10,510", "10,010", "500"},
        AmountCase{"AddedUp", ReceiptTaxKind::Exclusive, 10010, 10010, 1, "10,511", "10,010", "501"},
        AmountCase{"AddedHalf", ReceiptTaxKind::Exclusive, 10010, 10010, 2, "10,511", "10,010", "501"},
        // 1020 × 0.05 is a hair below 51 in binary: the 15-digit trip keeps 51
        AmountCase{"AddedTruncExact", ReceiptTaxKind::Exclusive, 1020, 1020, 0, "1,071", "1,020", "51"},
        AmountCase{"AddedZeroTax", ReceiptTaxKind::Exclusive, 1000, 0, 2, "1,000", "1,000", "0"},
        AmountCase{"UnknownMode", ReceiptTaxKind::Exclusive, 1000, 1000, 7, "0", "0", "0"},
        AmountCase{"Included", ReceiptTaxKind::Inclusive, 10500, 10500, 2, "10,500", "    10,000", "       500"},
        // the included tax is cut whatever the rounding mode: 10 - 10 / 1.05 = 0.47
        AmountCase{"IncludedCut", ReceiptTaxKind::Inclusive, 10, 10, 2, "10", "        10", "         0"},
        AmountCase{"ExemptPadded", ReceiptTaxKind::Exempt, 2100, 2100, 0, "2,100", "     2,000", "       100"},
        AmountCase{"NegativeAdded", ReceiptTaxKind::Exclusive, -1000, -1000, 1, "-1,050", "-1,000", "-50"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlipReceiptContent, FilledFromTheSlipHeader) {
  SlipReceiptSource s;
  s.NAME1 = sj("山田商店");
  s.KEISYOU = sj("御中");
  s.UTIZEI = true;
  s.SlipAmountTotal = s.SlipTaxableTotal = Currency::fromYen(10500);
  s.DATE_CHECK = true;
  s.Bangou = "00123";
  const ReceiptContent c = SlipReceiptContent(s, sj("お品代"));
  EXPECT_EQ(c.Addressee, sj("山田商店   御中"));
  EXPECT_EQ(c.TaxTreatment, ReceiptTaxKind::Inclusive);
  EXPECT_FALSE(c.Dated);
  EXPECT_EQ(c.NumberText, "00123");
  EXPECT_EQ(c.Proviso, sj("お品代"));
  EXPECT_EQ(c.TaxText, "       500");
}

// A bulk-tax slip is stored exempt, its tax charged on the statement: its receipt states the
// amount before tax and leaves the tax row blank, never 非課税; an exempt slip stays exempt.
TEST(SlipReceiptContent, BulkTaxSlipIsNoExemptSale) {
  SlipReceiptSource s;
  s.HIKAZEI = true;
  s.SlipAmountTotal = Currency::fromYen(7010);
  s.SlipTaxableTotal = Currency::fromYen(6000);
  s.CurrentRoundingMode = 2;
  s.IKKATU = true;
  const ReceiptContent bulk = SlipReceiptContent(s, {});
  EXPECT_EQ(bulk.TaxTreatment, ReceiptTaxKind::Exclusive);
  EXPECT_EQ(bulk.TotalText, "7,010");
  EXPECT_EQ(bulk.NetText, "7,010");
  EXPECT_EQ(bulk.TaxText, "0");
  s.IKKATU = false;
  EXPECT_EQ(SlipReceiptContent(s, {}).TaxTreatment, ReceiptTaxKind::Exempt);
}

TEST(StatementAmountText, WholeYenCutTowardZero) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", "0"}, {"0", "0"}, {"12345.67", "12,345"}, {"-1500.9", "-1,500"},
               {"abc", "0"}, {"1000000", "1,000,000"}};
  for (const auto& c : cases) EXPECT_EQ(StatementAmountText(c.in), c.out) << c.in;
}

struct StatementCase {
  const char* name;
  const char *kin3, *kin4, *kin5, *kin6;
  uint8_t taxKind;
  ReceiptLayoutKind layout;
  ReceiptTaxKind treatment;
  const char *total, *net, *tax;
  bool brackets;  // KIN_5 shown in brackets: KIN_4 the gross with it
};

class StatementContentTest : public ::testing::TestWithParam<StatementCase> {};

TEST_P(StatementContentTest, Breakdown) {
  const StatementCase& c = GetParam();
  StatementReceiptSource s;
  s.KIN_3 = c.kin3;
  s.KIN_4 = c.kin4;
  s.KIN_5 = c.kin5;
  s.KIN_6 = c.kin6;
  s.TaxKind = c.taxKind;
  s.TaxInBrackets = c.brackets;
  s.NAME1 = sj("佐藤工業");
  s.KEISYOU = sj("御中");
  const ReceiptContent r = StatementReceiptContent(s, c.layout, {});
  EXPECT_EQ(r.Addressee, sj("佐藤工業  御中"));  // two half-width blanks here
  EXPECT_EQ(r.TaxTreatment, c.treatment);
  EXPECT_EQ(r.TotalText, c.total);
  EXPECT_EQ(r.NetText, c.net);
  EXPECT_EQ(r.TaxText, c.tax);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementContentTest,
    ::testing::Values(
        StatementCase{"CarryOver", "5000", "10000", "500", "15500", 2, ReceiptLayoutKind::WithStub,
                      ReceiptTaxKind::Exclusive, "15,500", "0", "0", false},
        StatementCase{"CarryOverOff", "", "10000", "500", "10500", 0, ReceiptLayoutKind::WithStub,
                      ReceiptTaxKind::Exclusive, "10,500", "10,000", "500", false},
        StatementCase{"ZeroCarryOver", "0", "10000", "0", "10000", 1, ReceiptLayoutKind::Small,
                      ReceiptTaxKind::Inclusive, "10,000", "10,000", "0", false},
        StatementCase{"ExemptStub", "", "8000", "", "8000", 2, ReceiptLayoutKind::WithStub,
                      ReceiptTaxKind::Exempt, "8,000", "8,000", "0", false},
        StatementCase{"ExemptSmall", "", "8000", "", "8000", 2, ReceiptLayoutKind::Small,
                      ReceiptTaxKind::Exempt, "8,000", "8,000", "0", false},
        // An exempt customer charged a tax (the bulk tax of a bulk-tax customer): the breakdown
        // of the statement, not 非課税.
        StatementCase{"BulkTaxStub", "", "7010", "300", "7310", 2, ReceiptLayoutKind::WithStub,
                      ReceiptTaxKind::Exclusive, "7,310", "7,010", "300", false},
        StatementCase{"BulkTaxSmall", "0", "7010", "300", "7310", 2, ReceiptLayoutKind::Small,
                      ReceiptTaxKind::Exclusive, "7,310", "7,010", "300", false},
        StatementCase{"NoStatement", "", "", "", "", 0, ReceiptLayoutKind::WithStub,
                      ReceiptTaxKind::Exclusive, "0", "0", "0", false},
        // The window shows the gross with the tax in it: the net row is the gross less that tax.
        StatementCase{"GrossWithTaxInBrackets", "", "85850", "1826", "85850", 0,
                      ReceiptLayoutKind::WithStub, ReceiptTaxKind::Exclusive, "85,850", "84,024",
                      "1,826", true},
        StatementCase{"GrossWithTaxInBracketsSmall", "", "85850", "1826", "85850", 1,
                      ReceiptLayoutKind::Small, ReceiptTaxKind::Inclusive, "85,850", "84,024",
                      "1,826", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vm
