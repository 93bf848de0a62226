// Form No. 2 on the virtual printer and the category subtotal grid it prints.
#include "platform/stringgrid.h"
#include "slip_fixture.h"
#include "slipprint/formno2.h"

namespace vm::test {
namespace {

// --- category subtotals -------------------------------------------------------------------------

struct Line {
  const char* mark;  // UTF-8
  const char* amount;
};

StringGrid GridOf(const std::vector<Line>& lines, int rowCount = 31) {
  StringGrid g(12, rowCount);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    g.setCell(0, r, std::to_string(r));
    g.setCell(1, r, sj(lines[i].mark));
    g.setCell(2, r, "item" + std::to_string(r));
    g.setCell(9, r, lines[i].amount);
  }
  return g;
}

struct SubtotalCase {
  const char* name;
  std::vector<Line> in;
  std::vector<Line> out;  // marks and amounts of the used rows of SGD
};

class Subtotals : public ::testing::TestWithParam<SubtotalCase> {};

TEST_P(Subtotals, GroupsClosedByTheirSums) {
  const SubtotalCase& c = GetParam();
  const StringGrid sg1 = GridOf(c.in);
  StringGrid sgd(1, 1);
  EXPECT_TRUE(SYOKEI_MAKE(sg1, sgd));
  EXPECT_EQ(sgd.colCount(), 12);
  ASSERT_GE(sgd.rowCount(), static_cast<int>(c.out.size()) + 1);
  for (size_t i = 0; i < c.out.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    EXPECT_EQ(sgd.cell(1, r), sj(c.out[i].mark)) << r;
    EXPECT_EQ(sgd.cell(9, r), c.out[i].amount) << r;
    if (sgd.cell(1, r) == sj("計")) {
      EXPECT_EQ(sgd.cell(0, r), "") << r;
    }
  }
  for (int r = static_cast<int>(c.out.size()) + 1; r < sgd.rowCount(); ++r)
    EXPECT_EQ(sgd.cell(1, r), "") << r;
  // The slip grid itself is never changed.
  EXPECT_EQ(sg1.rowCount(), 31);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Subtotals,
    ::testing::Values(
        SubtotalCase{"TwoGroups",
                     {{"A", "100"}, {"A", "200"}, {"B", "50"}, {"B", "25"}},
                     {{"A", "100"}, {"A", "200"}, {"計", "300"}, {"B", "50"}, {"B", "25"}, {"計", "75"}}},
        SubtotalCase{"AtAndUnmarkedStayInTheGroup",
                     {{"A", "100"}, {"@", "50"}, {"", "20"}, {"B", "10"}, {"B", "5"}},
                     {{"A", "100"}, {"@", "50"}, {"", "20"}, {"計", "170"}, {"B", "10"}, {"B", "5"},
                      {"計", "15"}}},
        SubtotalCase{"ReturningMarkOpensANewGroup",
                     {{"A", "100"}, {"B", "20"}, {"A", "30"}, {"A", "5"}},
                     {{"A", "100"}, {"計", "100"}, {"B", "20"}, {"計", "20"}, {"A", "30"}, {"A", "5"},
                      {"計", "35"}}},
        SubtotalCase{"UnmarkedBeforeTheFirstMarkInNoGroup",
                     {{"", "40"}, {"A", "100"}, {"A", "1"}},
                     {{"", "40"}, {"A", "100"}, {"A", "1"}, {"計", "101"}}},
        SubtotalCase{"HashEndsTheWalk",
                     {{"A", "100"}, {"A", "1"}, {"#", "7"}, {"C", "9"}},
                     {{"A", "100"}, {"A", "1"}, {"計", "101"}, {"#", "7"}, {"C", "9"}}},
        SubtotalCase{"YenBeforeAnyMark",
                     {{"", "10"}, {"", "20"}, {"\\", "3"}},
                     {{"", "10"}, {"", "20"}, {"計", "30"}, {"\\", "3"}}},
        SubtotalCase{"LastOneLineGroupIsClosedToo",
                     {{"A", "100"}, {"A", "1"}, {"B", "50"}},
                     {{"A", "100"}, {"A", "1"}, {"計", "101"}, {"B", "50"}, {"計", "50"}}},
        SubtotalCase{"DecimalsSumExactlyAndTextCountsZero",
                     {{"A", "0.1"}, {"A", "0.2"}, {"A", "abc"}, {"A", ""}},
                     {{"A", "0.1"}, {"A", "0.2"}, {"A", "abc"}, {"A", ""}, {"計", "0.3"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubtotalCheck, MarksOtherThanTheSpecialOnesCount) {
  EXPECT_FALSE(RUI_CHK(GridOf({{"", "1"}, {"@", "2"}, {"\\", "3"}, {"#", "4"}})));
  EXPECT_TRUE(RUI_CHK(GridOf({{"", "1"}, {"#", "4"}, {"B", "5"}})));
  EXPECT_TRUE(RUI_CHK(GridOf({{"計", "1"}})));
}

// --- the form -----------------------------------------------------------------------------------

class FormNo2Test : public SlipPrintTest {
 protected:
  // Records the form for the view's grid.
  void Record(const SmallSlipView& v, const FormNo2Totals& t = {}) {
    pp_ = std::make_unique<TPrintPreview>();
    const SmallSlipOutcome out = PP_PRINT_SEQ(*pp_, v, v.grid, t);
    EXPECT_TRUE(out.setupPassed);
    EXPECT_FALSE(out.failed) << out.error;
  }
  const DisplayList& PageList(int i) { return pp_->GetPage(i).List(); }
  static FormNo2Totals Totals(int64_t net, int64_t tax) {
    return {Currency::fromYen(net + tax), Currency::fromYen(net), Currency::fromYen(tax)};
  }
  std::unique_ptr<TPrintPreview> pp_;
};

std::vector<std::string> PageNumbers(const TPrintPreview& pp) {
  std::vector<std::string> out;
  for (int i = 0; i < pp.PageCount(); ++i) {
    std::string n;
    for (const DrawOp& op : pp.GetPage(i).List().ops)
      if (op.kind == DrawKind::TextOut && op.text.find(" / ") != std::string::npos) n = op.text;
    out.push_back(n);
  }
  return out;
}

struct PagingCase {
  const char* name;
  int rows;
  TaxKind tax;
  std::array<bool, 6> kinds;
  std::vector<std::string> numbers;  // page numbers of the strips ("" on a first page)
};

class FormNo2Paging : public FormNo2Test, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(FormNo2Paging, TwentyThreeRowsThenTwentyNine) {
  const PagingCase& c = GetParam();
  SmallSlipView v = MakeView(c.rows, 60);
  v.kinds = c.kinds;
  v.taxKind = c.tax;
  Record(v, Totals(100, 5));
  EXPECT_EQ(PageNumbers(*pp_), c.numbers);
}

const std::array<bool, 6> kDelivery{true, false, false, false, false, false};

INSTANTIATE_TEST_SUITE_P(
    Rows, FormNo2Paging,
    ::testing::Values(
        PagingCase{"Fits23", 20, kTaxAdded, kDelivery, {""}},
        PagingCase{"Spills24", 21, kTaxAdded, kDelivery, {"", "2 / 2"}},
        PagingCase{"Exempt23", 22, kTaxExempt, kDelivery, {""}},
        PagingCase{"Fills52", 49, kTaxAdded, kDelivery, {"", "2 / 2"}},
        PagingCase{"Needs53", 50, kTaxAdded, kDelivery, {"", "2 / 3", "3 / 3"}},
        PagingCase{"KindsEachFromPageOne", 21, kTaxAdded,
                   {true, false, true, true, false, false},
                   {"", "2 / 2", "", "", "2 / 2"}},
        PagingCase{"OrderAndQuoteNotPrinted", 3, kTaxAdded,
                   {false, true, false, false, true, true},
                   {""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormNo2Test, NoLinesGivesTheFirstPageWithoutTable) {
  SmallSlipView v = MakeView(0);
  v.kinds = {true, true, false, false, false, false};
  Record(v);
  ASSERT_EQ(pp_->PageCount(), 1);
  EXPECT_NE(FirstText(PageList(0), "納　品　書"), nullptr);
  EXPECT_EQ(FirstText(PageList(0), "数 量"), nullptr);
}

TEST_F(FormNo2Test, TotalLinesFollowTheGridLinesByTaxKind) {
  SmallSlipView v = MakeView(22, 31);
  v.kinds = {false, true, false, false, false, false};
  Record(v, Totals(1234567, -1500));
  // Line 23 of page 1: 税抜合計; page 2 holds the other two at the strip's lower offset.
  const DrawOp* net = FirstText(PageList(0), "税抜合計");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->x1, static_cast<int>((300.0 - WidthOf(*net)) / 2 + 2100));
  const DrawOp* netAmount = FirstText(PageList(0), " 1,234,567");
  ASSERT_NE(netAmount, nullptr);
  EXPECT_EQ(netAmount->x1 + WidthOf(*netAmount), 2690);
  ASSERT_EQ(pp_->PageCount(), 2);
  const DrawOp* tax = FirstText(PageList(1), "消 費 税");
  ASSERT_NE(tax, nullptr);
  // Page 2 lies 160 units lower: table top 230, first row band at 350.
  EXPECT_EQ(tax->y1, 350 + (120 - HeightOf(*tax)) / 2 + 160);
  EXPECT_NE(FirstText(PageList(1), "▲1,500"), nullptr);
  EXPECT_NE(FirstText(PageList(1), "税込合計"), nullptr);
  EXPECT_NE(FirstText(PageList(1), " 1,233,067"), nullptr);
}

TEST_F(FormNo2Test, ExemptTotalShowsItsLabelAloneWhenZero) {
  SmallSlipView v = MakeView(2);
  v.taxKind = kTaxExempt;
  Record(v, {});
  EXPECT_NE(FirstText(PageList(0), "合計金額"), nullptr);
  for (const DrawOp& op : PageList(0).ops)
    if (op.kind == DrawKind::TextOut) {
      EXPECT_NE(op.text, sj("         0"));
    }
}

TEST_F(FormNo2Test, SubtotalRowInBlueUnderTheUnitPrice) {
  SmallSlipView v = MakeView(3);
  v.grid[3] = std::vector<std::string>(12);
  v.grid[3][1] = sj("計");
  v.grid[3][9] = "1500";
  Record(v, Totals(300, 15));
  const DrawOp* label = FirstText(PageList(0), "-小計-");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->font.color, 0xFF0000u);
  const DrawOp* amount = FirstText(PageList(0), "1,500");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->font.color, 0xFF0000u);
  EXPECT_EQ(amount->x1 + WidthOf(*amount), 2690);
  EXPECT_EQ(FirstText(PageList(0), "100")->font.color, 0u);
}

TEST_F(FormNo2Test, ReceiptHasStampColumnAndNoTotals) {
  SmallSlipView v = MakeView(23, 31);
  v.kinds = {false, false, true, false, false, false};
  Record(v, Totals(100, 5));
  ASSERT_EQ(pp_->PageCount(), 1);  // no page opened for the totals it does not print
  const DisplayList& l = PageList(0);
  EXPECT_NE(FirstText(l, "受　領　印"), nullptr);
  EXPECT_EQ(FirstText(l, "税抜合計"), nullptr);
  EXPECT_EQ(FirstText(l, "100"), nullptr);
  EXPECT_NE(FirstText(l, "※下記受領いたしました。"), nullptr);
}

TEST_F(FormNo2Test, AmountDueBlockConditions) {
  Ini("PRINT.INI", {"[請求書]=御見積書"});
  SmallSlipView v = MakeView(2);
  v.kinds = {true, false, false, false, false, false};
  Record(v, Totals(10000, 500));
  EXPECT_EQ(FirstText(PageList(0), "合計金額"), nullptr);  // 納品書 alone: no block

  v.kinds = {true, true, false, false, false, false};
  Record(v, Totals(10000, 500));
  ASSERT_EQ(pp_->PageCount(), 2);
  const DrawOp* amount = FirstText(PageList(1), "\\10,500-");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->x1, 800);
  EXPECT_EQ(amount->font.size, 14);
  EXPECT_EQ(amount->y1, 830 + (140 - HeightOf(*amount)) / 2 + 56);
  EXPECT_NE(FirstText(PageList(1), "合計金額"), nullptr);  // title without 請
  const DrawOp* note = FirstText(PageList(1), "(消費税込み)");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->x1, 860 + WidthOf(*amount));
  EXPECT_EQ(note->font.size, 7);
  EXPECT_NE(FirstText(PageList(1), "( 税抜き金額 \\10,000-　　消費税額 \\500- )"), nullptr);
  EXPECT_NE(FirstText(PageList(0), "\\10,500-"), nullptr);  // with a further kind it has one

  Ini("PRINT.INI", {});
  v.taxKind = kTaxExempt;
  Record(v, Totals(123456789, 0));
  EXPECT_NE(FirstText(PageList(1), "ご請求金額"), nullptr);
  EXPECT_NE(FirstText(PageList(1), "\\123,456,789-"), nullptr);
  EXPECT_EQ(FirstText(PageList(1), "(消費税込み)"), nullptr);

  Record(v, {});
  EXPECT_EQ(FirstText(PageList(1), "ご請求金額"), nullptr);  // net total zero: no block
}

TEST_F(FormNo2Test, LargeAmountsTakeTheSmallNote) {
  SmallSlipView v = MakeView(2);
  v.kinds = {false, true, false, false, false, false};
  Record(v, Totals(99999999, 1));
  EXPECT_EQ(FirstText(PageList(0), "(消費税込み)")->font.size, 5);
  Record(v, Totals(99999998, 1));
  EXPECT_EQ(FirstText(PageList(0), "(消費税込み)")->font.size, 7);
}

struct FormTextCase {
  const char* name;
  int kind;
  TaxKind tax;
  std::vector<std::string> ini;
  std::vector<const char*> lines;  // expected at 820 and 870 (+35 exempt)
};

class FormTexts : public FormNo2Test, public ::testing::WithParamInterface<FormTextCase> {};

TEST_P(FormTexts, LinesByKindAndKeys) {
  const FormTextCase& c = GetParam();
  Ini("PRINT.INI", c.ini);
  SmallSlipView v = MakeView(1);
  v.kinds = {};
  v.kinds[static_cast<size_t>(c.kind - 1)] = true;
  v.taxKind = c.tax;
  Record(v, Totals(100, 5));
  std::vector<std::string> got;
  const int shift = c.tax == kTaxExempt ? 35 : 0;
  for (const DrawOp& op : PageList(0).ops)
    if (op.kind == DrawKind::TextOut && op.x1 == 1600 &&
        (op.y1 == 820 + shift + 56 || op.y1 == 870 + shift + 56))
      got.push_back(op.text);
  std::vector<std::string> want;
  for (const char* l : c.lines) want.push_back(sj(l));
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FormTexts,
    ::testing::Values(
        FormTextCase{"Invoice", 2, kTaxAdded, {},
                     {"この度はお買い上げ頂き誠にありがとうございます。", "下記の通り、ご請求申し上げます。"}},
        FormTextCase{"DeliveryExempt", 1, kTaxExempt, {"[納品書2文言2]=以上"},
                     {"この度はお買い上げ頂き誠にありがとうございます。", "以上"}},
        FormTextCase{"ThanksWins", 2, kTaxAdded, {"[請求書2文言1]=自前", "[お買い上げ]=1"},
                     {"毎度、ありがとうございます。", "下記の通り、ご請求申し上げます。"}},
        FormTextCase{"SwitchedOff", 2, kTaxAdded, {"[請求書2文言印刷]=1"}, {}},
        FormTextCase{"OfficeCopyNone", 4, kTaxAdded, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormNo2Test, BankLinesUnderTheTableOfInvoices) {
  Ini("PRINT.INI", {"[振込先]=A銀行", "[名義]=ベル", "[口座番号]=1"});
  SmallSlipView v = MakeView(1);
  v.kinds = {true, true, false, false, false, false};
  Record(v, Totals(100, 5));
  EXPECT_EQ(FirstText(PageList(0), "A銀行　ベル　1"), nullptr);
  const DrawOp* l1 = FirstText(PageList(1), "A銀行　ベル　1");
  ASSERT_NE(l1, nullptr);
  EXPECT_EQ(l1->x1, 250);
  EXPECT_EQ(l1->y1, 3895 + 56);
  const DrawOp* l2 = FirstText(PageList(1), "　ベル　");
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l2->y1, l1->y1 + HeightOf(*l1));
}

TEST_F(FormNo2Test, ContinuationStripCarriesNumberDateAndPage) {
  Ini("PRINT.INI", {"[番号付加]=N-"});
  SmallSlipView v = MakeView(30, 40);
  v.NAME2 = sj("経理部");
  v.DTP1 = EncodeDate(2024, 3, 5);
  Record(v, Totals(100, 5));
  ASSERT_EQ(pp_->PageCount(), 2);
  const DisplayList& l = PageList(1);
  const DrawOp* customer = FirstText(l, "山田商店 経理部 様");
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->x1, 250);
  EXPECT_EQ(customer->y1, 160);
  const DrawOp* number = FirstText(l, "N-123");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->font.color, 0u);
  EXPECT_EQ(number->x1, static_cast<int>((400.0 - WidthOf(*number)) / 2 + 580));
  const DrawOp* year = FirstText(l, "2024");
  const DrawOp* nen = FirstText(l, "年");
  const DrawOp* month = FirstText(l, " 3");
  ASSERT_TRUE(year && nen && month);
  EXPECT_EQ(nen->x1, year->x1 + WidthOf(*year));
  EXPECT_EQ(month->x1, nen->x1 + WidthOf(*nen));
  EXPECT_EQ(nen->font.color, 0x008000u);
  EXPECT_EQ(month->font.color, 0u);
  EXPECT_NE(FirstText(l, "2 / 2"), nullptr);
  EXPECT_NE(FirstText(l, "ページ"), nullptr);
}

TEST_F(FormNo2Test, BlankDateTemplateInTheStrip) {
  Ini("PRINT.INI", {"[年号印刷]=1"});
  SmallSlipView v = MakeView(30, 40);
  v.DATE_CHECK = true;
  Record(v, Totals(100, 5));
  ASSERT_EQ(pp_->PageCount(), 2);
  EXPECT_NE(FirstText(PageList(1), "平成   年   月   日"), nullptr);
  // The first page keeps its labels without digits; the number never carries a group suffix.
  EXPECT_NE(FirstText(PageList(0), "123"), nullptr);
  EXPECT_EQ(FirstText(PageList(0), "2024"), nullptr);
}

TEST_F(FormNo2Test, CancelledSetupPrintsNothing) {
  dialogs_.printerSetups.push_back(false);
  TPrintPreview pp;
  const SmallSlipOutcome out = PP_PRINT_SEQ(pp, MakeView(2), MakeView(2).grid, {});
  EXPECT_FALSE(out.setupPassed);
  EXPECT_FALSE(out.failed);
  EXPECT_EQ(pp.PageCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINT24.INI"));
}

TEST_F(FormNo2Test, ShownEvenInContinuousPrintingAndJobFailureEnded) {
  SmallSlipView v = MakeView(2);
  v.ContinuousPrintSkipSetup = true;
  Printer::instance().SetOutputFile(dir_ / "no-such-folder" / "out.pdf");
  const SmallSlipOutcome bad = PRINT_SEQ(v, v.grid, {});
  EXPECT_TRUE(bad.failed);
  ASSERT_EQ(dialogs_.boxes.size(), 2u);
  EXPECT_EQ(dialogs_.boxes[0].kind, "printer");
  EXPECT_FALSE(Printer::instance().Printing());
  Printer::instance().SetOutputFile(dir_ / "out.pdf");
  EXPECT_FALSE(PRINT_SEQ(v, v.grid, {}).failed);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "PRINT24.INI"));
}

TEST_F(FormNo2Test, PagesRenderToImages) {
  Ini("PRINT.INI", {"[社名]=株式会社ベルモラン", "[住所]=東京都千代田区1-2-3", "[振込先]=みずほ銀行",
                    "[名義]=カ）ベルモラン", "[口座番号]=普通 1234567", "[形状幅]=15"});
  SmallSlipView v = MakeView(40, 45);
  v.kinds = {false, true, false, false, false, false};
  v.grid[5] = std::vector<std::string>(12);
  v.grid[5][1] = sj("計");
  v.grid[5][9] = "400";
  v.grid[2][4] = "M10";
  v.grid[3][2] = sj("　特大ステンレス製六角ボルト（高強度・防錆処理済み）長さ１２０ミリ・座金付き");
  Record(v, Totals(3900, 195));
  ASSERT_EQ(pp_->PageCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const DisplayList& l = PageList(i);
    EXPECT_GT(MarkedSamples(l, "no2-" + QString::number(i + 1) + ".png"), 1000);
  }
}

}  // namespace
}  // namespace vm::test
