// Slip arithmetic: line products, rates, totals, tax and the status texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "slip/calc.h"
#include "store/taxmath.h"

namespace vm {
namespace {

// One grid row as typed; exempt puts "1" in the exempt mark column.
struct Line {
  std::string qty, price, cost;
  bool exempt = false;
};

// Twelve columns and 31 rows by default; row 0 stays free for titles, so lines start at row 1, and
// the cursor is left at column 1, row 1.
StringGrid slipGrid(const std::vector<Line>& lines, int rows = 31) {
  StringGrid g(12, rows);
  for (size_t i = 0; i < lines.size(); ++i) {
    int r = static_cast<int>(i) + 1;
    g.setCell(kCalcColQuantity, r, lines[i].qty);
    g.setCell(kCalcColUnitPrice, r, lines[i].price);
    g.setCell(kCalcColUnitCost, r, lines[i].cost);
    if (lines[i].exempt) g.setCell(kCalcColExemptMark, r, "1");
  }
  g.setCol(1);
  g.setRow(1);
  return g;
}

// profit 0 gives cost rates ("原価率") and 1 profit rates ("利益率"), as the panels below show; zero is
// the ZeroPrint flag.
SlipCalcState state(TaxKind kind, uint8_t mode, uint8_t profit = 0, uint8_t zero = 0) {
  SlipCalcState s;
  s.taxKind = kind;
  s.CurrentRoundingMode = mode;
  s.ProfitRateMode = profit;
  s.ZeroPrint = zero;
  return s;
}

// Whole yen by integer division of the raw value by kScale; any fraction is cut toward zero.
int64_t yen(Currency c) { return c.raw / Currency::kScale; }

// --- MOJITOKAZU -------------------------------------------------------------------------

TEST(MOJITOKAZU, AcceptsDigitsPointsAndLeadingMinusOnly) {
  // Only the characters are checked, not the form: digits, points and one leading minus pass, so
  // "-", "." and "1..2" are accepted; an empty text, an inner or doubled minus, a plus, a comma, a
  // space or a full-width digit is refused.
  struct Case { std::string text; bool ok; } cases[] = {
      {"12", true},   {"-5", true},  {"1.5", true},  {"-", true},   {"1..2", true},
      {".", true},    {"", false},   {"1-2", false}, {"12a", false}, {" 1", false},
      {"+1", false},  {"1,000", false}, {sj("１"), false}, {"--1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MOJITOKAZU(c.text), c.ok) << c.text;
}

// --- KAKEZAN ----------------------------------------------------------------------------

struct ProductCase {
  const char* qty;
  const char* price;
  uint8_t mode;
  bool zeroPrint;
  const char* expect;
  // Set through KAKEZAN's out pointer when the product cannot be given.
  bool overflow;
};

void PrintTo(const ProductCase& c, std::ostream* os) {
  *os << c.qty << " x " << c.price << " mode " << int(c.mode) << (c.zeroPrint ? " zero" : "");
}

class KakezanTest : public ::testing::TestWithParam<ProductCase> {};

// Worked on 148.5: mode 0 cuts to 148, modes 1 and 2 give 149. Mode 1 rounds toward the quantity's
// sign: 1.5 × -99 = -148.5 rounds up to -148, while -1.5 × 99 = -148.5 rounds down to -149. ovf
// starts true so each case shows KAKEZAN clearing it.
TEST_P(KakezanTest, RoundsByModeOnExactDecimals) {
  const auto& c = GetParam();
  bool ovf = true;
  EXPECT_EQ(KAKEZAN(c.qty, c.price, c.mode, c.zeroPrint, &ovf), c.expect);
  EXPECT_EQ(ovf, c.overflow);
}

INSTANTIATE_TEST_SUITE_P(
    Products, KakezanTest,
    ::testing::Values(
        // 148.5 in each mode, and with the quantity negative
        ProductCase{"1.5", "99", 0, false, "148", false},
        ProductCase{"1.5", "99", 1, false, "149", false},
        ProductCase{"1.5", "99", 2, false, "149", false},
        ProductCase{"-1.5", "99", 0, false, "-148", false},
        ProductCase{"-1.5", "99", 1, false, "-149", false},
        ProductCase{"-1.5", "99", 2, false, "-149", false},
        // mode 1 takes its direction from the quantity only
        ProductCase{"1.5", "-99", 1, false, "-148", false},
        ProductCase{"-1.5", "-99", 1, false, "148", false},
        // no binary artefacts: 1.15 × 100 is exactly 115
        ProductCase{"1.15", "100", 0, false, "115", false},
        ProductCase{"0.29", "100", 0, false, "29", false},
        ProductCase{"4.35", "100", 0, false, "435", false},
        // the money value decides whether there is a fraction (ties to even) ...
        ProductCase{"0.005", "599.99", 0, false, "3", false},  // 2.99995 -> 3.0000
        ProductCase{"0.005", "200.01", 1, false, "1", false},  // 1.00005 -> 1.0000, no fraction
        // ... the exact product decides the rounding
        ProductCase{"0.005", "499.99", 0, false, "2", false},  // 2.49995 -> 2.5000
        ProductCase{"0.005", "499.99", 1, false, "3", false},
        ProductCase{"0.005", "499.99", 2, false, "2", false},
        ProductCase{"2.5", "1", 2, false, "3", false},
        ProductCase{"-2.5", "1", 2, false, "-3", false},
        // zero results
        ProductCase{"0.1", "3", 0, false, "", false},
        ProductCase{"0.1", "3", 0, true, "0", false},
        ProductCase{"-0.1", "3", 0, true, "0", false},  // never "-0"
        ProductCase{"0.0", "100", 0, false, "0", false},
        ProductCase{"0", "100", 0, true, "0", false},
        ProductCase{"-", "100", 0, false, "", false},
        // integer products beyond 32 bits are fine; rounded ones are not
        ProductCase{"3", "1000000000", 1, false, "3000000000", false},
        ProductCase{"0.5", "5000000001", 0, false, "2500000000", false},
        ProductCase{"0.5", "5000000001", 1, false, "", true},
        ProductCase{"0.5", "5000000001", 2, false, "", true},
        // beyond the money range, or no number at all
        ProductCase{"999999999", "99999999", 0, false, "", true},
        ProductCase{"1.2.3", "5", 0, false, "", true},
        ProductCase{".", "5", 0, false, "", true}));

// --- WARIZAN ----------------------------------------------------------------------------

TEST(WARIZAN, CutsToOneDecimalWithinLimits) {
  // The quotient times 100, cut (not rounded) to one decimal: 1/3 gives 33.33, shown "33.3".
  // Results below 0.09 or above 999.9, zero or unreadable divisors, and non-numbers give "". Whole
  // results show no decimal ("50"). The fifteen-digit cases: 0.000999999999999999999 × 100 rounds
  // to 0.1 at fifteen significant digits before the cut, while 0.00099999999999 × 100 keeps its
  // nines and cuts to 0.0.
  struct Case { const char* a; const char* b; const char* expect; } cases[] = {
      {"45.678", "100", "45.6"},
      {"50", "100", "50"},
      {"0.095", "100", "0.0"},
      {"0.09", "100", "0.0"},   // the lower limit itself is shown
      {"0.08", "100", ""},      // below 0.09
      {"5", "1000", "0.5"},
      {"0.8", "1000", ""},
      {"20000", "2", ""},       // above 999.9
      {"9999", "1000", "999.9"},
      {"99991", "100", ""},     // 999.91
      {"1", "3", "33.3"},
      {"2", "3", "66.6"},       // cut, not rounded
      {"5", "0", ""},
      {"5", "0.0", ""},
      {"0", "5", ""},
      {"-5", "100", ""},        // negative percentages are below the limit
      {"5", "-100", ""},
      {"-5", "-100", "5"},
      {"abc", "1", ""},
      {"1", "", ""},
      // fifteen significant digits before the cut, as the system's float text
      {"0.000999999999999999999", "1", "0.1"},
      {"0.00099999999999", "1", "0.0"},
      // whole numbers at the limits
      {"9", "10000", "0.0"},
      {"8", "10000", ""},
      {"1", "7", "14.2"},
      {"700", "-1000", ""},
      {"999999999999", "1000000000000", "99.9"},
      {"99999999999999", "100000000000000", "99.9"},
      // a divisor of more than 18 digits, divided on digit strings
      {"1000000000000000000000", "3000000000000000000000", "33.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(WARIZAN(c.a, c.b), c.expect) << c.a << " / " << c.b;
}

// --- Tax helpers ------------------------------------------------------------------------

TEST(TaxHelpers, EachModeOnWholeAndFractionalBases) {
  // Five percent of the base, rounded by mode: 1010 gives 50.5, so 50 cut, 51 up, 51 half away
  // from zero; 1009 gives 50.45, so 50, 51, 50. Raw 10005000 is 1000.5 yen, so kScale is 10000
  // here, and 50.025 gives 50, 51, 50. Mode 3 yields 0, and ZEIKIN's text has thousands
  // separators.
  struct Case {
    Currency base;
    uint8_t mode;
    int64_t tax;
    const char* text;
  } cases[] = {
      {Currency::fromYen(1010), 0, 50, "50"},
      {Currency::fromYen(1010), 1, 51, "51"},
      {Currency::fromYen(1010), 2, 51, "51"},  // 50.5 away from zero
      {Currency::fromYen(1009), 0, 50, "50"},
      {Currency::fromYen(1009), 1, 51, "51"},
      {Currency::fromYen(1009), 2, 50, "50"},  // 50.45
      {Currency::fromYen(1000), 1, 50, "50"},  // exact: no ceiling step
      {Currency::fromYen(-1010), 0, -50, "-50"},
      {Currency::fromYen(-1010), 1, -51, "-51"},
      {Currency::fromYen(-1010), 2, -51, "-51"},
      {Currency::fromYen(100000), 0, 5000, "5,000"},
      {Currency::fromRaw(10005000), 0, 50, "50"},  // 1000.5 yen: 50.025
      {Currency::fromRaw(10005000), 1, 51, "51"},
      {Currency::fromRaw(10005000), 2, 50, "50"},
      // tax bases beyond the 32-bit helpers' range stay exact
      {Currency::fromYen(100000000000), 1, 5000000000, "5,000,000,000"},
      {Currency::fromYen(1010), 3, 0, "0"},  // not a mode
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base.raw);
    SCOPED_TRACE(int(c.mode));
    EXPECT_EQ(yen(ZEIKIN2(c.base, c.mode)), c.tax);
    // The tax is always whole yen, with no fraction left in the raw value.
    EXPECT_EQ(ZEIKIN2(c.base, c.mode).raw % Currency::kScale, 0);
    EXPECT_EQ(ZEIKIN(c.base, c.mode), c.text);
  }
}

TEST(TaxHelpers, KomiAddsTheTaxOfTheBaseToTheTotal) {
  // 1500 plus 5% of 1010: 50 cut gives 1,550, 51 up gives 1,551; 1009 in mode 2 is 50.45, so 1,550
  // again. An unknown mode gives "0", not 1,500.
  EXPECT_EQ(KOMI(Currency::fromYen(1500), Currency::fromYen(1010), 0), "1,550");
  EXPECT_EQ(KOMI(Currency::fromYen(1500), Currency::fromYen(1010), 1), "1,551");
  EXPECT_EQ(KOMI(Currency::fromYen(1500), Currency::fromYen(1009), 2), "1,550");
  EXPECT_EQ(KOMI(Currency::fromYen(1500), Currency::fromYen(1010), 7), "0");
}

TEST(TaxHelpers, IncludedTaxIsTruncatedTwentyFirst) {
  // Tax included at 5% is taxable / 21, cut toward zero: 1000/21 = 47.6 gives 47, 20 gives 0, 21
  // gives 1, -1000 gives -47.
  struct Case { int64_t taxable, tax; } cases[] = {
      {1000, 47}, {1050, 50}, {20, 0}, {21, 1}, {-1000, -47}, {0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(yen(IncludedTax(Currency::fromYen(c.taxable))), c.tax) << c.taxable;
}

// The layouts and the record writer round through the store's helpers: both must agree.
TEST(TaxHelpers, AgreeWithTheSharedRoundingHelpers) {
  // Up mode must equal Ceil_New and half mode Roundoff of base × 0.05 in long double, around the
  // 20-yen steps and for negatives.
  for (int64_t base : {0, 1, 19, 20, 21, 29, 30, 31, 999, 1000, 1009, 1010, 1019, 123456789,
                       -1, -10, -1009, -1010, -123456789}) {
    SCOPED_TRACE(base);
    EXPECT_EQ(yen(ZEIKIN2(Currency::fromYen(base), kRoundUp)), Ceil_New(Currency::fromYen(base)));
    EXPECT_EQ(yen(ZEIKIN2(Currency::fromYen(base), kRoundHalf)),
              Roundoff(static_cast<long double>(base) * 0.05L));
  }
}

// --- Keisan -----------------------------------------------------------------------------

TEST(Keisan, SingleLineCostRate) {
  // 2 × 150 = 300 amount and 2 × 100 = 200 cost amount; cost rate 200/300 = 66.66, cut to 66.6.
  // Tax added: 5% of 300 = 15, total 315, gross 100. TOTALKIN is a backslash, the amount with
  // separators and one trailing space. The ScriptedDialogs catches any message box so the test can
  // show none appeared.
  ScriptedDialogs dlg;
  StringGrid g = slipGrid({{"2", "150", "100"}});
  KeisanResult r = Keisan(g, state(kTaxAdded, 0));
  EXPECT_EQ(g.cell(kCalcColAmount, 1), "300");
  EXPECT_EQ(g.cell(kCalcColCostAmount, 1), "200");
  EXPECT_EQ(g.cell(kCalcColRateText, 1), "66.6");
  EXPECT_EQ(utf8(r.panels[2]), "消費税 = 15");
  EXPECT_EQ(utf8(r.panels[3]), "税込合計 = 315");
  EXPECT_EQ(utf8(r.panels[4]), "原価計 = 200");
  EXPECT_EQ(utf8(r.panels[5]), "粗利計 = 100");
  EXPECT_EQ(utf8(r.panels[6]), "原価率 = 66.6%");
  EXPECT_EQ(r.TOTALKIN, "\\300 ");
  EXPECT_EQ(yen(r.SlipAmountTotal), 300);
  EXPECT_EQ(yen(r.SlipTaxableTotal), 300);
  EXPECT_EQ(yen(r.SlipTaxTotal), 15);
  EXPECT_EQ(yen(r.SlipNetTotal), 300);
  EXPECT_EQ(yen(r.SlipCostTotal), 200);
  EXPECT_TRUE(r.panels[0].empty());
  EXPECT_TRUE(r.panels[1].empty());
  EXPECT_TRUE(r.panels[7].empty());
  EXPECT_TRUE(dlg.boxes.empty());
}

TEST(Keisan, SingleLineProfitRate) {
  ScriptedDialogs dlg;
  StringGrid g = slipGrid({{"2", "150", "100"}});
  // Profit rate: (300 - 200) / 300 = 33.3 after the cut.
  KeisanResult r = Keisan(g, state(kTaxAdded, 0, 1));
  EXPECT_EQ(g.cell(kCalcColRateText, 1), "33.3");
  EXPECT_EQ(utf8(r.panels[6]), "利益率 = 33.3%");
}

// One taxable line of 1,010 yen (cost 505) in every tax kind and rounding mode.
struct TaxKindCase {
  TaxKind kind;
  uint8_t mode;
  int64_t tax, net;
  const char* panel2;
  const char* panel3;
  const char* panel5;
};

class KeisanTaxKindTest : public ::testing::TestWithParam<TaxKindCase> {};

// One line of 1010 with cost 505. Added: 50.5 rounded by mode, net 1010, gross 505. Included: 48
// in every mode, net 962, gross 962 - 505 = 457. Exempt: empty tax panel and a plain "合計" total.
TEST_P(KeisanTaxKindTest, TotalsAndPanels) {
  ScriptedDialogs dlg;
  const auto& c = GetParam();
  StringGrid g = slipGrid({{"1", "1010", "505"}});
  KeisanResult r = Keisan(g, state(c.kind, c.mode));
  EXPECT_EQ(yen(r.SlipAmountTotal), 1010);
  EXPECT_EQ(yen(r.SlipTaxTotal), c.tax);
  EXPECT_EQ(yen(r.SlipNetTotal), c.net);
  EXPECT_EQ(utf8(r.panels[2]), c.panel2);
  EXPECT_EQ(utf8(r.panels[3]), c.panel3);
  EXPECT_EQ(utf8(r.panels[5]), c.panel5);
  EXPECT_EQ(r.TOTALKIN, "\\1,010 ");  // the sum of the lines whatever the tax kind
}

INSTANTIATE_TEST_SUITE_P(
    AllKindsAndModes, KeisanTaxKindTest,
    ::testing::Values(
        TaxKindCase{kTaxAdded, 0, 50, 1010, "消費税 = 50", "税込合計 = 1,060", "粗利計 = 505"},
        TaxKindCase{kTaxAdded, 1, 51, 1010, "消費税 = 51", "税込合計 = 1,061", "粗利計 = 505"},
        TaxKindCase{kTaxAdded, 2, 51, 1010, "消費税 = 51", "税込合計 = 1,061", "粗利計 = 505"},
        // the included tax is truncated whatever the rounding rule: 1010 / 21 = 48.09
        TaxKindCase{kTaxIncluded, 0, 48, 962, "消費税 = 48", "税抜合計 = 962", "粗利計 = 457"},
        TaxKindCase{kTaxIncluded, 1, 48, 962, "消費税 = 48", "税抜合計 = 962", "粗利計 = 457"},
        TaxKindCase{kTaxIncluded, 2, 48, 962, "消費税 = 48", "税抜合計 = 962", "粗利計 = 457"},
        TaxKindCase{kTaxExempt, 0, 0, 1010, "", "合計 = 1,010", "粗利計 = 505"},
        TaxKindCase{kTaxExempt, 1, 0, 1010, "", "合計 = 1,010", "粗利計 = 505"},
        TaxKindCase{kTaxExempt, 2, 0, 1010, "", "合計 = 1,010", "粗利計 = 505"}));

TEST(Keisan, IncludedTaxSlipWithExemptLine) {
  ScriptedDialogs dlg;
  StringGrid g = slipGrid({{"1", "1050", "500"}, {"1", "500", "250", true}});
  KeisanResult r = Keisan(g, state(kTaxIncluded, 2));
  EXPECT_EQ(g.cell(kCalcColRateText, 1), "50");  // on the net 1,000
  EXPECT_EQ(g.cell(kCalcColRateText, 2), "50");  // on the full amount
  EXPECT_EQ(yen(r.SlipAmountTotal), 1550);
  EXPECT_EQ(yen(r.SlipTaxableTotal), 1050);
  EXPECT_EQ(yen(r.SlipTaxTotal), 50);
  EXPECT_EQ(yen(r.SlipNetTotal), 1500);
  EXPECT_EQ(utf8(r.panels[5]), "粗利計 = 750");
  EXPECT_EQ(utf8(r.panels[6]), "原価率 = 50%");

  r = Keisan(g, state(kTaxIncluded, 2, 1));
  EXPECT_EQ(g.cell(kCalcColRateText, 1), "50");  // (1000 - 500) / 1000
  EXPECT_EQ(g.cell(kCalcColRateText, 2), "50");
  EXPECT_EQ(utf8(r.panels[6]), "利益率 = 50%");
}

TEST(Keisan, IncludedTaxLineRateUsesExactNet) {
  ScriptedDialogs dlg;
  // 1,000 ÷ 1.05 = 952.38 -> 952; profit 952.38 - 700 -> 252
  StringGrid g = slipGrid({{"1", "1000", "700"}});
  Keisan(g, state(kTaxIncluded, 0));
  EXPECT_EQ(g.cell(kCalcColRateText, 1), "73.5");  // 700 / 952
  Keisan(g, state(kTaxIncluded, 0, 1));
  EXPECT_EQ(g.cell(kCalcColRateText, 1), "26.4");  // 252 / 952
}

TEST(Keisan, ZeroPrintDecidesWhetherZerosStay) {
  // Without ZeroPrint a zero quantity is emptied with all its outputs, and "-" is cleared from
  // each input; the rate panel keeps its label with no number. With ZeroPrint the zeros stay and
  // amounts show "0".
  ScriptedDialogs dlg;
  {
    StringGrid g = slipGrid({{"0", "100", "50"}, {"-", "-", "-"}});
    KeisanResult r = Keisan(g, state(kTaxAdded, 0, 0, 0));
    EXPECT_EQ(g.cell(kCalcColQuantity, 1), "");
    EXPECT_EQ(g.cell(kCalcColAmount, 1), "");
    EXPECT_EQ(g.cell(kCalcColCostAmount, 1), "");
    EXPECT_EQ(g.cell(kCalcColRateText, 1), "");
    for (int c : {kCalcColQuantity, kCalcColUnitPrice, kCalcColUnitCost})
      EXPECT_EQ(g.cell(c, 2), "");
    EXPECT_EQ(utf8(r.panels[6]), "率 = ");
  }
  {
    StringGrid g = slipGrid({{"0", "100", "0"}, {"-", "-", "-"}});
    Keisan(g, state(kTaxAdded, 0, 0, 1));
    EXPECT_EQ(g.cell(kCalcColQuantity, 1), "0");
    EXPECT_EQ(g.cell(kCalcColUnitCost, 1), "0");
    EXPECT_EQ(g.cell(kCalcColAmount, 1), "0");
    EXPECT_EQ(g.cell(kCalcColCostAmount, 1), "0");
    EXPECT_EQ(g.cell(kCalcColRateText, 1), "");  // a cost amount of "0" gives no rate
    EXPECT_EQ(g.cell(kCalcColQuantity, 2), "");  // "-" goes in every case
  }
  EXPECT_TRUE(dlg.boxes.empty());
}

TEST(Keisan, NonNumbersAndStaleOutputs) {
  // The outputs start at "99" to show stale values are cleared. Row 1 (not a number) and row 2 (no
  // quantity) lose every output; row 3 has no price, so no amount or rate, but its cost 3 × 20 =
  // 60 still counts.
  ScriptedDialogs dlg;
  StringGrid g = slipGrid({{"abc", "100", "50"}, {"", "100", ""}, {"3", "", "20"}});
  for (int r = 1; r <= 3; ++r)
    for (int c : {kCalcColAmount, kCalcColCostAmount, kCalcColRateText}) g.setCell(c, r, "99");
  KeisanResult r = Keisan(g, state(kTaxAdded, 0));
  for (int row = 1; row <= 2; ++row)
    for (int c : {kCalcColAmount, kCalcColCostAmount, kCalcColRateText})
      EXPECT_EQ(g.cell(c, row), "") << c << "," << row;
  EXPECT_EQ(g.cell(kCalcColAmount, 3), "");
  EXPECT_EQ(g.cell(kCalcColCostAmount, 3), "60");
  EXPECT_EQ(g.cell(kCalcColRateText, 3), "");
  EXPECT_EQ(yen(r.SlipCostTotal), 60);
  EXPECT_EQ(utf8(r.panels[6]), "率 = ");  // no amount
  EXPECT_EQ(g.cell(kCalcColQuantity, 1), "abc");  // input is never thrown away
  EXPECT_TRUE(dlg.boxes.empty());
}

TEST(Keisan, EmptyGrid) {
  ScriptedDialogs dlg;
  // With no lines TOTALKIN is empty, while the panels still show zeros and the rate panel has no
  // number.
  StringGrid g = slipGrid({});
  KeisanResult r = Keisan(g, state(kTaxAdded, 1));
  EXPECT_EQ(r.TOTALKIN, "");
  EXPECT_EQ(utf8(r.panels[2]), "消費税 = 0");
  EXPECT_EQ(utf8(r.panels[3]), "税込合計 = 0");
  EXPECT_EQ(utf8(r.panels[4]), "原価計 = 0");
  EXPECT_EQ(utf8(r.panels[6]), "率 = ");
  for (Currency c : {r.SlipAmountTotal, r.SlipTaxableTotal, r.SlipNetTotal, r.SlipTaxTotal,
                     r.SlipCostTotal})
    EXPECT_EQ(c.raw, 0);
}

TEST(Keisan, NegativeLinesAndSlipRates) {
  ScriptedDialogs dlg;
  // a return line: mode 1 rounds the negative quantity down
  StringGrid g = slipGrid({{"3", "1000", "800"}, {"-1.5", "99", "50"}});
  KeisanResult r = Keisan(g, state(kTaxAdded, 1, 1));
  EXPECT_EQ(g.cell(kCalcColAmount, 2), "-149");
  EXPECT_EQ(g.cell(kCalcColCostAmount, 2), "-75");
  EXPECT_EQ(g.cell(kCalcColRateText, 1), "20");
  // -74 / -149 = 0.4966, cut to 49.6.
  EXPECT_EQ(g.cell(kCalcColRateText, 2), "49.6");  // -74 on -149
  EXPECT_EQ(yen(r.SlipAmountTotal), 2851);
  EXPECT_EQ(yen(r.SlipCostTotal), 2325);
  EXPECT_EQ(utf8(r.panels[2]), "消費税 = 143");  // 142.55 up
  EXPECT_EQ(utf8(r.panels[5]), "粗利計 = 526");
  EXPECT_EQ(utf8(r.panels[6]), "利益率 = 18.4%");  // 526 / 2851 = 18.449
}

TEST(Keisan, SlipRateHasNoLimitsAndStaysFixedNotation) {
  // Unlike WARIZAN's line rates, the slip rate has no 0.09 to 999.9 window: 2000/100 gives 2000%,
  // (100 - 2000)/100 gives -1900%. 1/100000000 as a percent is 0.000001 and is shown as "0.0" in
  // fixed notation. An empty cost gives 0% cost or 100% profit.
  ScriptedDialogs dlg;
  struct Case {
    Line line;
    uint8_t profit;
    const char* panel6;
  } cases[] = {
      {{"1", "100", "2000"}, 0, "原価率 = 2000%"},
      {{"1", "100", "2000"}, 1, "利益率 = -1900%"},
      {{"1", "100000000", "1"}, 0, "原価率 = 0.0%"},  // 0.000001: no exponent text
      {{"1", "100", ""}, 0, "原価率 = 0%"},
      {{"1", "100", ""}, 1, "利益率 = 100%"},
  };
  for (const auto& c : cases) {
    StringGrid g = slipGrid({c.line});
    EXPECT_EQ(utf8(Keisan(g, state(kTaxAdded, 0, c.profit)).panels[6]), c.panel6);
  }
}

TEST(Keisan, IncludedSlipWithNothingLeftAfterTaxHasNoRate) {
  ScriptedDialogs dlg;
  // taxable 21 (included tax 1) and an exempt return of 20: net 0
  StringGrid g = slipGrid({{"1", "21", "10"}, {"-1", "20", "", true}});
  // Taxable 21 holds tax 1, leaving 20; with the exempt -20 the net is 0, so neither rate mode
  // divides and both show no number.
  for (uint8_t profit : {0, 1}) {
    KeisanResult r = Keisan(g, state(kTaxIncluded, 0, profit));
    EXPECT_EQ(yen(r.SlipNetTotal), 0);
    EXPECT_EQ(utf8(r.panels[6]), "率 = ");
  }
}

TEST(Keisan, RowsBeyondThirtyCount) {
  ScriptedDialogs dlg;
  // Row 39 of a 40-row grid is counted, so the rows walked follow the grid's size, not 30 lines.
  StringGrid g = slipGrid({}, 40);
  g.setCell(kCalcColQuantity, 39, "2");
  g.setCell(kCalcColUnitPrice, 39, "10");
  KeisanResult r = Keisan(g, state(kTaxAdded, 0));
  EXPECT_EQ(g.cell(kCalcColAmount, 39), "20");
  EXPECT_EQ(yen(r.SlipAmountTotal), 20);
}

TEST(Keisan, TotalsAgreeWithTheStoredSlipMoney) {
  ScriptedDialogs dlg;
  // Mode 9 is no rounding mode and is included on purpose; 3 × 339.5 gives a fractional product
  // and the -17 line a negative one. The trace value is kind × 10 + mode.
  for (TaxKind kind : {kTaxAdded, kTaxIncluded, kTaxExempt}) {
    for (uint8_t mode : {0, 1, 2, 9}) {
      StringGrid g = slipGrid({{"3", "339.5", ""}, {"1", "1009", "", true}, {"-1", "17", ""}});
      KeisanResult r = Keisan(g, state(kind, mode));
      SlipMoney m = ComputeSlipMoney(kind, mode, r.SlipAmountTotal, r.SlipTaxableTotal);
      SCOPED_TRACE(int(kind) * 10 + mode);
      EXPECT_EQ(r.SlipTaxTotal, m.tax);
      EXPECT_EQ(r.SlipNetTotal, m.net);
    }
  }
}

// --- Digit overflow ---------------------------------------------------------------------

// The overflowing line loses its amount and cost amount, nothing else: not what was typed and
// not the cell the cursor happens to stand on. Keisan itself shows nothing.
struct OverflowCase {
  // Where the cursor stands when Keisan runs; column 2 is not one of the input columns.
  int cursorCol, cursorRow;
};

class KeisanOverflowTest : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(KeisanOverflowTest, EmptiesTheOutputsOfTheOverflowingLineOnly) {
  const auto& c = GetParam();
  ScriptedDialogs dlg;
  // Row 2's product 999999999 × 99999999 exceeds the money range; only rows 1 and 3 are summed:
  // 100 + 2 × 5 = 110 and 50 + 2 × 1 = 52. Keisan shows no box and gives no beep, leaving reports
  // to SlipWarnings.
  StringGrid g = slipGrid({{"1", "100", "50"}, {"999999999", "99999999", "10"}, {"2", "5", "1"}});
  g.setCol(c.cursorCol);
  g.setRow(c.cursorRow);
  KeisanResult r = Keisan(g, state(kTaxAdded, 0));
  EXPECT_TRUE(r.digitOverflow);
  EXPECT_EQ(r.overflowRows, std::vector<int>{2});
  EXPECT_EQ(g.cell(kCalcColAmount, 2), "");
  EXPECT_EQ(g.cell(kCalcColCostAmount, 2), "");  // even though its own product fits
  EXPECT_EQ(g.cell(kCalcColRateText, 2), "");
  EXPECT_EQ(g.cell(kCalcColQuantity, 2), "999999999");
  EXPECT_EQ(g.cell(kCalcColUnitPrice, 2), "99999999");
  EXPECT_EQ(g.cell(kCalcColUnitCost, 2), "10");
  EXPECT_EQ(g.cell(kCalcColQuantity, 1), "1");
  EXPECT_EQ(g.cell(kCalcColAmount, 1), "100");  // the other lines still count
  EXPECT_EQ(g.cell(kCalcColAmount, 3), "10");
  EXPECT_EQ(yen(r.SlipAmountTotal), 110);
  EXPECT_EQ(yen(r.SlipCostTotal), 52);
  EXPECT_TRUE(dlg.boxes.empty());
  EXPECT_EQ(dlg.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Cursor, KeisanOverflowTest,
                         ::testing::Values(OverflowCase{kCalcColQuantity, 2}, OverflowCase{kCalcColUnitPrice, 2},
                                           OverflowCase{kCalcColUnitCost, 2}, OverflowCase{kCalcColQuantity, 1},
                                           OverflowCase{kCalcColUnitPrice, 3}, OverflowCase{2, 2}));

TEST(Keisan, TotalsBeyondTheMoneyRangeAreADigitOverflow) {
  ScriptedDialogs dlg;
  // Each line fits on its own, but 9e14 + 9e14 exceeds the money range, so the second line, where
  // the running sum would overflow, loses its outputs and the first keeps them.
  StringGrid g = slipGrid({{"1", "900000000000000", "3"}, {"1", "900000000000000", "4"}});
  KeisanResult r = Keisan(g, state(kTaxAdded, 0));
  EXPECT_TRUE(r.digitOverflow);
  EXPECT_EQ(r.overflowRows, std::vector<int>{2});
  EXPECT_EQ(g.cell(kCalcColAmount, 1), "900000000000000");
  EXPECT_EQ(g.cell(kCalcColAmount, 2), "");
  EXPECT_EQ(g.cell(kCalcColCostAmount, 2), "");  // the line's cost is not summed either
  EXPECT_EQ(yen(r.SlipAmountTotal), 900000000000000);
  EXPECT_EQ(yen(r.SlipCostTotal), 3);
  EXPECT_TRUE(dlg.boxes.empty());
}

// A quantity, price or cost that is no number stays in its cell (to be mended) and is named;
// the line's products are empty and no overflow is claimed.
TEST(Keisan, NoNumberCellsAreKeptAndNamed) {
  // Cells are listed as column, row in row order. Row 2's bad price leaves no amount, yet its cost
  // 2 × 5 = 10 is kept; the amount total is row 3's 2 × 10 = 20 alone.
  StringGrid g = slipGrid({{"abc", "100", "50"}, {"2", "1.2.3", "5"}, {"2", "10", "5"}});
  KeisanResult r = Keisan(g, state(kTaxAdded, 0));
  EXPECT_FALSE(r.digitOverflow);
  EXPECT_EQ(r.noNumberCells, (std::vector<std::pair<int, int>>{{kCalcColQuantity, 1}, {kCalcColUnitPrice, 2}}));
  EXPECT_EQ(g.cell(kCalcColQuantity, 1), "abc");
  EXPECT_EQ(g.cell(kCalcColUnitPrice, 2), "1.2.3");
  EXPECT_EQ(g.cell(kCalcColAmount, 1), "");
  EXPECT_EQ(g.cell(kCalcColCostAmount, 1), "");
  EXPECT_EQ(g.cell(kCalcColAmount, 2), "");
  EXPECT_EQ(g.cell(kCalcColCostAmount, 2), "10");
  EXPECT_EQ(yen(r.SlipAmountTotal), 20);
}

// Once per edit: the same overflowing line, typed on or moved, is not told again; a line that
// starts to overflow is.
TEST(SlipWarnings, OverflowIsToldOncePerEdit) {
  // The steps share one grid and one SlipWarnings, so each sees the state the steps before left.
  // NewOverflow is true only when a row overflows that was not told already; moveRow between steps
  // shows the told line is followed to its new row, and -1 stands for a recalculation with no
  // edited row.
  StringGrid g = slipGrid({{"1", "1", ""}, {"1", "1", ""}, {"1", "1", ""}});
  SlipWarnings w;
  struct Step {
    const char* what;
    int row;          // line set to qty below (0: none)
    const char* qty;
    std::vector<int> overflowRows;
    int editedRow;
    bool told;
  } steps[] = {
      {"first overflow while typing", 2, "99999999999", {2}, 2, true},
      {"typing on in the same cell", 2, "999999999999", {2}, 2, false},
      {"a recalculation elsewhere", 0, "", {2}, -1, false},
      {"the line moved down by an insert", 0, "", {3}, -1, false},
      {"mended", 0, "", {}, -1, false},
      {"broken again", 3, "99999999999", {3}, 3, true},
      {"a second line joins", 1, "88888888888", {1, 3}, -1, true},
  };
  for (const Step& s : steps) {
    if (s.row) g.setCell(kCalcColQuantity, s.row, s.qty);
    if (std::string(s.what) == "the line moved down by an insert") g.moveRow(2, 3);
    EXPECT_EQ(w.NewOverflow(g, s.overflowRows, s.editedRow), s.told) << s.what;
  }
}

TEST(SlipWarnings, NoNumberCellIsReportedWhenItComesIn) {
  StringGrid g = slipGrid({{"abc", "1", ""}, {"1", "1", ""}});
  // Row 0's title names the column in the report, which reads row number, title and cell text, and
  // ends with "Error(651)".
  g.setCell(kCalcColQuantity, 0, sj("数量"));
  SlipWarnings w;
  auto fresh = w.NewNoNumbers(g, {{kCalcColQuantity, 1}});
  EXPECT_EQ(fresh.size(), 1u);
  EXPECT_EQ(utf8(NoNumberReport(g, fresh)), "数値として読めない明細があります。計算から外しました。\r\n\r\n1行目 数量 ： abc\r\n\r\nError(651)");
  // The same cell with the same text is not reported twice; once its text changes it counts as
  // new, and an empty list gives an empty report.
  EXPECT_TRUE(w.NewNoNumbers(g, {{kCalcColQuantity, 1}}).empty());  // the next recalculation
  g.setCell(kCalcColQuantity, 1, "xyz");                           // another slip loaded
  EXPECT_EQ(w.NewNoNumbers(g, {{kCalcColQuantity, 1}}).size(), 1u);
  EXPECT_EQ(NoNumberReport(g, {}), "");
}

}  // namespace
}  // namespace vm
