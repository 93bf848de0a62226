// Every slip layout with ten-digit amounts: each text stays between the ruled lines and the
// frames of its cell and off the other texts, the amounts too wide for their columns drawn
// narrower and whole, never narrower than the floor.
#include "slip_fixture.h"
#include "slipprint/formno2.h"
#include "slipprint/fullslip.h"
#include "platform/textfit.h"
#include "support/cell_bounds.h"

#include <algorithm>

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

// The customer block with a 30-character address (the customer master takes it) and long names:
// every line keeps to the address frame, off the company name, never narrowed past the floor.
// A first address line too long even there runs on in the empty second line's place; a name too
// long for two lines is cut, with its mark. Form No. 2's later pages keep the names to the strip.
TEST_P(SlipCellsTest, LongAddressesAndNamesKeepToTheAddressFrame) {
  Ini("PRINT.INI", {"[社名]=ベルモ商会", "[住所]=東京都港区芝公園一丁目"});
  std::string veryLongName;
  for (int i = 0; i < 12; ++i) veryLongName += "株式会社ベルモラン";
  struct Block {
    const char *add1, *add2, *name1, *name2;
  };
  const Block blocks[] = {
      {"東京都千代田区神田小川町三丁目二十八番地十三号ベルモラン本社",
       "ベルモラン第二ビル五階　総務部経理課　請求書在中係",
       "株式会社ベルモラン販売管理システムズ東日本営業本部", "第一営業部　販売促進課　ご担当　山田太郎"},
      {"東京都千代田区神田小川町三丁目二十八番地十三号ベルモラン本社ベルモラン第二ビル五階　総務部経理課",
       "", veryLongName.c_str(), ""},
  };
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.add2);
    SmallSlipView v = MakeView(30);
    v.YUBIN = "101-0052";
    v.ADD1 = sj(b.add1);
    v.ADD2 = sj(b.add2);
    v.NAME1 = sj(b.name1);
    v.NAME2 = sj(b.name2);
    TPrintPreview pp;
    ASSERT_TRUE(Print(pp, v).setupPassed);
    for (int page = 0; page < pp.PageCount(); ++page) {
      SCOPED_TRACE(page);
      const DisplayList& list = pp.GetPage(page).List();
      for (const std::string& overrun : CellOverruns(list)) ADD_FAILURE() << overrun;
      for (const TextBox& t : TextBoxes(list)) {
        EXPECT_GE(t.stretch, kLeastStretch) << t.text;
        EXPECT_LE(t.right, list.width) << t.text;
      }
    }
    const DisplayList& first = pp.GetPage(0).List();
    if (*b.add2) {
      EXPECT_NE(FirstText(first, b.add1), nullptr);
      continue;
    }
    // The address whole on two lines, then the name on the two lines left, cut with its mark.
    std::string block;
    for (const TextBox& t : TextBoxes(first))
      if (t.top > 340 && t.top < 760 && t.left < 1490) block += t.text;
    const std::string whole = std::string(b.add1) + b.name1 + "   様", mark = "…";
    ASSERT_GT(block.size(), mark.size());
    EXPECT_EQ(block.substr(block.size() - mark.size()), mark);
    const std::string head = block.substr(0, block.size() - mark.size());
    EXPECT_GT(head.size(), std::string(b.add1).size());
    EXPECT_EQ(head, whole.substr(0, head.size()));
  }
}

// The shop's own block from PRINT.INI with a long company name, an ordinary building address, a
// long free text and telephone line: every text lies on the paper, off the others, never narrowed
// past the floor; the name and the address keep their places, whole and narrowed. An address too
// long even at half its width runs on into the empty second address line's place, else at the
// start of the second line, which is cut with its mark when too long itself.
TEST_P(SlipCellsTest, TheShopsOwnBlockKeepsToThePaper) {
  const std::string company = "株式会社ヴェルモラン商事東日本統括本部";
  const std::string address = "東京都渋谷区神宮前一丁目二番三号ヴェルモランビル八階";
  const std::string twice = address + "　" + address;
  const std::string tel = "TEL 03-1234-5678 FAX 03-1234-5679 携帯 090-1234-5678 (代表)";
  struct Case {
    const char* name;
    std::string add1, add2;
    bool cut;  // the second address line ends in the mark
  };
  const Case cases[] = {
      {"building address", address, "", false},
      {"into the second line's place", twice, "", false},
      {"at the start of the second line", twice, twice, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Ini("PRINT.INI", {"[社名]=" + company, "[住所]=" + k.add1, "[住所2]=" + k.add2,
                      "[tel]=" + tel, "[TEXT1]=" + address + "　営業時間　平日九時から十八時まで",
                      "[TEXT2]=年中無休"});
    TPrintPreview pp;
    ASSERT_TRUE(Print(pp, MakeView(3)).setupPassed);
    for (int page = 0; page < pp.PageCount(); ++page) {
      SCOPED_TRACE(page);
      const DisplayList& list = pp.GetPage(page).List();
      for (const std::string& overrun : CellOverruns(list)) ADD_FAILURE() << overrun;
      for (const std::string& off : OffThePaper(list)) ADD_FAILURE() << off;
      for (const TextBox& t : TextBoxes(list)) EXPECT_GE(t.stretch, kLeastStretch) << t.text;
    }
    const DisplayList& first = pp.GetPage(0).List();
    const DrawOp* name = FirstText(first, company);
    ASSERT_NE(name, nullptr);
    EXPECT_LT(name->font.stretch, 100);
    EXPECT_EQ(name->font.size, 15);
    EXPECT_NE(FirstText(first, tel), nullptr);
    // The address's two lines follow each other: its head at its place, then the rest.
    const auto head = std::find_if(first.ops.begin(), first.ops.end(), [&](const DrawOp& op) {
      return op.kind == DrawKind::TextOut && op.x1 == name->x1 && op.text.size() > 20 &&
             sj(k.add1).rfind(op.text, 0) == 0;
    });
    ASSERT_NE(head, first.ops.end());
    if (k.add1 == address) {
      EXPECT_EQ(head->text, sj(address));
      continue;
    }
    const auto rest = std::find_if(head + 1, first.ops.end(),
                                   [](const DrawOp& op) { return op.kind == DrawKind::TextOut; });
    ASSERT_NE(rest, first.ops.end());
    EXPECT_GT(rest->y1, head->y1);
    const std::string joined = utf8(head->text) + utf8(rest->text);
    const std::string whole = k.add2.empty() ? k.add1 : k.add1 + "　" + k.add2, mark = "…";
    if (!k.cut) {
      EXPECT_EQ(joined, whole);
      continue;
    }
    ASSERT_GT(joined.size(), mark.size());
    EXPECT_EQ(joined.substr(joined.size() - mark.size()), mark);
    EXPECT_EQ(whole.rfind(joined.substr(0, joined.size() - mark.size()), 0), 0u);
  }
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
