// Every slip layout with ten-digit amounts: each text stays between the ruled lines and the
// frames of its cell and off the other texts, the amounts too wide for their columns drawn
// narrower and whole, never narrower than the floor.
#include "slip_fixture.h"
#include "slipprint/formno2.h"
#include "slipprint/fullslip.h"
#include "platform/textfit.h"
#include "support/cell_bounds.h"

namespace vm::test {
namespace {

enum class Layout { FiveLine, SevenLine, Lines24, Lines36, FormNo2 };

struct CellCase {
  const char* name;
  Layout layout;
  TaxKind tax;
};

class SlipCellsTest : public SlipPrintTest, public ::testing::WithParamInterface<CellCase> {
 protected:
  // Lines of ten-digit prices and amounts (one negative), a seven-digit quantity with decimals,
  // an item name too long for two lines beside a shape in its own column (a name without a shape
  // may run on under the shape column's dotted line); the delivery note, the invoice and the
  // order form ticked.
  static SmallSlipView TenDigitView() {
    SmallSlipView v = MakeView(4);
    for (int r = 1; r <= 4; ++r) {
      auto& row = v.grid[static_cast<size_t>(r)];
      const bool negative = r == 2;
      row[5] = negative ? "-1234567.125" : "1234567.125";
      row[6] = sj("ケース");
      row[7] = "3000000000.25";
      row[8] = "2500000000.5";
      row[9] = negative ? "-3000000000" : "3000000000";
      row[10] = negative ? "-2500000000" : "2500000000";
    }
    std::string longName;
    for (int i = 0; i < 90; ++i) longName += "Ｗ";
    v.grid[4][2] = sj(longName);
    v.grid[4][4] = sj("φ１２×３４５６ｍｍ　ステンレス");
    v.kinds = {true, true, false, false, true, false};
    return v;
  }
  SmallSlipOutcome Print(TPrintPreview& pp, const SmallSlipView& v) {
    switch (GetParam().layout) {
      case Layout::FiveLine: return PP_PRINTA4(pp, v);
      case Layout::SevenLine: return PP_PRINT7(pp, v);
      case Layout::Lines24: return PP_PRINT24(pp, v);
      case Layout::Lines36: return PP_PRINT36(pp, v);
      case Layout::FormNo2: {
        const Currency net = Currency::fromYen(6000000000), tax = Currency::fromYen(600000000);
        return PP_PRINT_SEQ(pp, v, v.grid, {net + tax, net, tax});
      }
    }
    return {};
  }
};

TEST_P(SlipCellsTest, EveryTextKeepsToItsCell) {
  Ini("PRINT.INI", {"[形状幅]=20"});
  SmallSlipView v = TenDigitView();
  v.taxKind = GetParam().tax;
  TPrintPreview pp;
  const SmallSlipOutcome out = Print(pp, v);
  ASSERT_TRUE(out.setupPassed);
  ASSERT_FALSE(out.failed) << out.error;
  ASSERT_GE(pp.PageCount(), 1);
  bool narrowed = false;
  for (int page = 0; page < pp.PageCount(); ++page) {
    SCOPED_TRACE(page);
    const DisplayList& list = pp.GetPage(page).List();
    for (const std::string& overrun : CellOverruns(list)) ADD_FAILURE() << overrun;
    // Past the floor of the narrowing a figure is set smaller, whole.
    for (const TextBox& t : TextBoxes(list)) EXPECT_GE(t.stretch, kLeastStretch) << t.text;
    narrowed = narrowed || !NarrowedTexts(list).empty();
  }
  EXPECT_TRUE(narrowed);
  EXPECT_NE(FirstText(pp.GetPage(0).List(), "▲3,000,000,000"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SlipCellsTest,
    ::testing::Values(CellCase{"FiveLineAdded", Layout::FiveLine, kTaxAdded},
                      CellCase{"FiveLineExempt", Layout::FiveLine, kTaxExempt},
                      CellCase{"SevenLineAdded", Layout::SevenLine, kTaxAdded},
                      CellCase{"SevenLineIncluded", Layout::SevenLine, kTaxIncluded},
                      CellCase{"Lines24Added", Layout::Lines24, kTaxAdded},
                      CellCase{"Lines36Exempt", Layout::Lines36, kTaxExempt},
                      CellCase{"FormNo2Added", Layout::FormNo2, kTaxAdded},
                      CellCase{"FormNo2Included", Layout::FormNo2, kTaxIncluded}),
    [](const ::testing::TestParamInfo<CellCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vm::test
