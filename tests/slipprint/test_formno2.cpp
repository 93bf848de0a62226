// Form No. 2 on the virtual printer and the category subtotal grid it prints.
#include "platform/stringgrid.h"
#include "slip_fixture.h"
#include "slipprint/formno2.h"

namespace vm::test {
namespace {

// --- category subtotals -------------------------------------------------------------------------

struct Line {
  // GridOf passes this through sj before it reaches the grid, so cases can spell marks as plain
  // source literals.
  const char* mark;  // UTF-8
  const char* amount;
};

// Builds a 12-column slip grid with row 0 left blank as the title row; line i goes to row i+1 with
// its number in column 0, mark in column 1, a generated item name in column 2 and the amount in
// column 9. For example, {"A", "100"} at index 0 fills row 1 with "1", "A", "item1" and "100". All
// other cells stay empty.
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

// One subtotal scenario: `in` is the slip as GridOf lays it out, and `out` lists the rows
// SYOKEI_MAKE should write from row 1 on.
struct SubtotalCase {
  const char* name;
  std::vector<Line> in;
  std::vector<Line> out;  // marks and amounts of the used rows of SGD
};

class Subtotals : public ::testing::TestWithParam<SubtotalCase> {};

// sgd starts as a 1 by 1 grid, so SYOKEI_MAKE must itself resize the target to 12 columns and
// enough rows. The check is then row by row against the expected marks and amounts.
TEST_P(Subtotals, GroupsClosedByTheirSums) {
  const SubtotalCase& c = GetParam();
  const StringGrid sg1 = GridOf(c.in);
  StringGrid sgd(1, 1);
  EXPECT_TRUE(SYOKEI_MAKE(sg1, sgd));
  EXPECT_EQ(sgd.colCount(), 12);
  // Guards the loop below so it never reads past the rows SYOKEI_MAKE produced.
  ASSERT_GE(sgd.rowCount(), static_cast<int>(c.out.size()) + 1);
  for (size_t i = 0; i < c.out.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    EXPECT_EQ(sgd.cell(1, r), sj(c.out[i].mark)) << r;
    EXPECT_EQ(sgd.cell(9, r), c.out[i].amount) << r;
    // No input in these cases carries the mark 計, so every 計 row here is an inserted subtotal, and
    // those must leave the line number column blank.
    if (sgd.cell(1, r) == sj("計")) {
      EXPECT_EQ(sgd.cell(0, r), "") << r;
    }
  }
  // Every row after the expected ones must have no mark, which proves no extra subtotal was
  // appended at the end.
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
                     {{"A", "0.1"}, {"A", "0.2"}, {"A", "abc"}, {"A", ""}, {"計", "0.3"}}},
        SubtotalCase{"EmptyLineKeepsTheGroupOpen",
                     {{"A", "100"}, {"", ""}, {"A", "5"}},
                     {{"A", "100"}, {"", ""}, {"A", "5"}, {"計", "105"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A mark typed as "計" opens a group like any other; only the inserted rows lose the line number.
TEST(SubtotalCheck, TypedSubtotalMarkOpensAGroup) {
  const StringGrid sg1 = GridOf({{"計", "5"}, {"計", "7"}, {"B", "1"}});
  StringGrid sgd(1, 1);
  ASSERT_TRUE(SYOKEI_MAKE(sg1, sgd));
  // Each entry holds the expected line number column, mark and amount, in that order.
  const std::vector<std::array<const char*, 3>> want = {
      {"1", "計", "5"}, {"2", "計", "7"}, {"", "計", "12"}, {"3", "B", "1"}, {"", "計", "1"}};
  for (size_t i = 0; i < want.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    EXPECT_EQ(sgd.cell(0, r), want[i][0]) << r;
    EXPECT_EQ(sgd.cell(1, r), sj(want[i][1])) << r;
    EXPECT_EQ(sgd.cell(9, r), want[i][2]) << r;
  }
}

// RUI_CHK is false when only "", "@", "\\" or "#" appear. Any other mark makes it true, even one
// that follows "#" or the mark 計 itself.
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
    // Each Record replaces the recorder, so pages never pile up across calls. Any DisplayList
    // reference taken from PageList before a later Record refers to the destroyed recorder.
    pp_ = std::make_unique<TPrintPreview>();
    const SmallSlipOutcome out = PP_PRINT_SEQ(*pp_, v, v.grid, t);
    EXPECT_TRUE(out.setupPassed);
    EXPECT_FALSE(out.failed) << out.error;
  }
  // The recorded list of page i of the latest Record.
  const DisplayList& PageList(int i) { return pp_->GetPage(i).List(); }
  // The order is gross, net, tax. Totals(100, 5) gives 105, 100 and 5, and a negative tax lowers
  // the gross (Totals(1234567, -1500) has gross 1,233,067).
  static FormNo2Totals Totals(int64_t net, int64_t tax) {
    return {Currency::fromYen(net + tax), Currency::fromYen(net), Currency::fromYen(tax)};
  }
  std::unique_ptr<TPrintPreview> pp_;
};

// For each page this collects the last text containing " / ", such as "2 / 3", or "" when the page
// has none. A first page of a kind has no such text.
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

// With tax added, three total lines follow the rows. 20+3 gives 23 lines, which fit the first
// page; 21+3 gives 24 and spills. Exempt slips get one total line, so 22+1 gives 23 and fits. 49+3
// gives 52, which is 23+29 and fills two pages, while 50+3 gives 53 and needs a third.
TEST_P(FormNo2Paging, TwentyThreeRowsThenTwentyNine) {
  const PagingCase& c = GetParam();
  // A 60-row grid leaves room for up to 59 data rows.
  SmallSlipView v = MakeView(c.rows, 60);
  v.kinds = c.kinds;
  v.taxKind = c.tax;
  Record(v, Totals(100, 5));
  EXPECT_EQ(PageNumbers(*pp_), c.numbers);
}

const std::array<bool, 6> kDelivery{true, false, false, false, false, false};

// In KindsEachFromPageOne, numbering restarts for each kind. Kind 1 runs 21+3 lines over two
// pages, kind 3 prints no totals so its 21 rows fit one page, and kind 4 takes two pages again.
// Kinds 5 and 6 add no pages.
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

// A slip without lines: every ticked kind gets its first page with its blocks, no table.
TEST_F(FormNo2Test, NoLinesGivesEachKindItsFirstPageWithoutTable) {
  // With no data rows the table heading (数 量) is absent, yet kinds 1 to 3 each still get exactly
  // one page, with their titles in tick order.
  SmallSlipView v = MakeView(0);
  v.kinds = {true, true, true, false, false, false};
  Record(v);
  ASSERT_EQ(pp_->PageCount(), 3);
  const char* titles[] = {"納　品　書", "請　求　書", "受　領　書"};
  for (int page = 0; page < 3; ++page) {
    EXPECT_NE(FirstText(PageList(page), titles[page]), nullptr) << page;
    EXPECT_EQ(FirstText(PageList(page), "数 量"), nullptr) << page;
  }
}

// 22 rows plus the net total line fill page 1's 23 lines, so the tax and gross lines move to page
// 2.
TEST_F(FormNo2Test, TotalLinesFollowTheGridLinesByTaxKind) {
  SmallSlipView v = MakeView(22, 31);
  v.kinds = {false, true, false, false, false, false};
  Record(v, Totals(1234567, -1500));
  // Line 23 of page 1: 税抜合計; page 2 holds the other two at the strip's lower offset.
  const DrawOp* net = FirstText(PageList(0), "税抜合計");
  ASSERT_NE(net, nullptr);
  // Labels are centred in the 300-unit column from 2100. x is (300 - width)/2 + 2100, truncated.
  EXPECT_EQ(net->x1, static_cast<int>((300.0 - WidthOf(*net)) / 2 + 2100));
  const DrawOp* netAmount = FirstText(PageList(0), " 1,234,567");
  ASSERT_NE(netAmount, nullptr);
  // Amounts end at x 2690 (right-aligned); the leading blank is part of the drawn text.
  EXPECT_EQ(netAmount->x1 + WidthOf(*netAmount), 2690);
  ASSERT_EQ(pp_->PageCount(), 2);
  const DrawOp* tax = FirstText(PageList(1), "消 費 税");
  ASSERT_NE(tax, nullptr);
  // Page 2 lies 160 units lower: table top 230, first row band at 350.
  EXPECT_EQ(tax->y1, 350 + (120 - HeightOf(*tax)) / 2 + 160);
  // Negative values are drawn with ▲ instead of a minus sign.
  EXPECT_NE(FirstText(PageList(1), "▲1,500"), nullptr);
  EXPECT_NE(FirstText(PageList(1), "税込合計"), nullptr);
  EXPECT_NE(FirstText(PageList(1), " 1,233,067"), nullptr);
}

// An exempt slip with zero totals draws its 合計金額 label but no zero amount in its padded
// ten-character form.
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

// Row 3 is replaced by a subtotal row: empty except mark 計 and amount 1500.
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
  // The first "100" found belongs to an ordinary row (columns 7 and 9 of MakeView rows), which
  // keeps colour 0, unlike the subtotal row.
  EXPECT_EQ(FirstText(PageList(0), "100")->font.color, 0u);
}

// A receipt (kind 3) prints no total lines, so 23 rows fit a single page.
TEST_F(FormNo2Test, ReceiptHasStampColumnAndNoTotals) {
  SmallSlipView v = MakeView(23, 31);
  v.kinds = {false, false, true, false, false, false};
  Record(v, Totals(100, 5));
  ASSERT_EQ(pp_->PageCount(), 1);  // no page opened for the totals it does not print
  const DisplayList& l = PageList(0);
  EXPECT_NE(FirstText(l, "受　領　印"), nullptr);
  EXPECT_EQ(FirstText(l, "税抜合計"), nullptr);
  // Rows hold "100" in the unit price and amount columns, so this also shows both columns are left
  // out of a receipt.
  EXPECT_EQ(FirstText(l, "100"), nullptr);
  EXPECT_NE(FirstText(l, "※下記受領いたしました。"), nullptr);
}

// Three rows fit one page per kind, so no continuation strip ("ページ") appears.
TEST_F(FormNo2Test, EachKindRunsFromItsOwnFirstPage) {
  SmallSlipView v = MakeView(3);
  v.kinds = {true, false, true, true, false, false};
  v.grid[3] = std::vector<std::string>(12);
  v.grid[3][1] = sj("計");
  v.grid[3][9] = "200";
  Record(v, Totals(200, 10));
  ASSERT_EQ(pp_->PageCount(), 3);
  const char* titles[] = {"納　品　書", "受　領　書", "伝　票　控"};
  for (int page = 0; page < 3; ++page) {
    EXPECT_NE(FirstText(PageList(page), titles[page]), nullptr) << page;
    EXPECT_EQ(FirstText(PageList(page), "ページ"), nullptr) << page;
  }
  const DisplayList& receipt = PageList(1);
  EXPECT_NE(FirstText(receipt, "受　領　印"), nullptr);
  // The receipt drops the unit price column, ordinary amounts, the subtotal row and every total.
  for (const char* none : {"単　価", "100", "-小計-", "200", "税抜合計", "合計金額"})
    EXPECT_EQ(FirstText(receipt, none), nullptr) << none;
  const DisplayList& copy = PageList(2);
  // The copy (kind 4) prints all three total lines, top to bottom in this order.
  const DrawOp* lines[] = {FirstText(copy, "税抜合計"), FirstText(copy, "消 費 税"),
                           FirstText(copy, "税込合計")};
  ASSERT_TRUE(lines[0] && lines[1] && lines[2]);
  EXPECT_LT(lines[0]->y1, lines[1]->y1);
  EXPECT_LT(lines[1]->y1, lines[2]->y1);
  EXPECT_NE(FirstText(copy, "-小計-"), nullptr);
}

TEST_F(FormNo2Test, AmountDueBlockConditions) {
  Ini("PRINT.INI", {"[請求書]=御見積書"});
  SmallSlipView v = MakeView(2);
  v.kinds = {true, false, false, false, false, false};
  Record(v, Totals(10000, 500));
  EXPECT_EQ(FirstText(PageList(0), "合計金額"), nullptr);  // 納品書 alone: no block

  // Once a second kind is ticked, the amount block also appears on the 納品書 page (checked further
  // down).
  v.kinds = {true, true, false, false, false, false};
  Record(v, Totals(10000, 500));
  ASSERT_EQ(pp_->PageCount(), 2);
  const DrawOp* amount = FirstText(PageList(1), "\\10,500-");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->x1, 800);
  EXPECT_EQ(amount->font.size, 14);
  // The amount is vertically centred in the 140-unit band from 830, plus the 56 body offset; that
  // band matches the box RoundRectAt looks for in later tests.
  EXPECT_EQ(amount->y1, 830 + (140 - HeightOf(*amount)) / 2 + 56);
  EXPECT_NE(FirstText(PageList(1), "合計金額"), nullptr);  // title without 請
  const DrawOp* note = FirstText(PageList(1), "(消費税込み)");
  ASSERT_NE(note, nullptr);
  // The note follows the amount with a 60-unit gap: 800 + width + 60.
  EXPECT_EQ(note->x1, 860 + WidthOf(*amount));
  EXPECT_EQ(note->font.size, 7);
  EXPECT_NE(FirstText(PageList(1), "( 税抜き金額 \\10,000-　　消費税額 \\500- )"), nullptr);
  EXPECT_NE(FirstText(PageList(0), "\\10,500-"), nullptr);  // with a further kind it has one

  // Clearing the settings brings back the ご請求金額 title. An exempt slip drops the tax-included note.
  Ini("PRINT.INI", {});
  v.taxKind = kTaxExempt;
  Record(v, Totals(123456789, 0));
  EXPECT_NE(FirstText(PageList(1), "ご請求金額"), nullptr);
  EXPECT_NE(FirstText(PageList(1), "\\123,456,789-"), nullptr);
  EXPECT_EQ(FirstText(PageList(1), "(消費税込み)"), nullptr);

  // Zero totals suppress the whole block, title included.
  Record(v, {});
  EXPECT_EQ(FirstText(PageList(1), "ご請求金額"), nullptr);  // net total zero: no block
}

TEST_F(FormNo2Test, LargeAmountsTakeTheSmallNote) {
  SmallSlipView v = MakeView(2);
  v.kinds = {false, true, false, false, false, false};
  // 99,999,999 + 1 gives a gross of 100,000,000, which takes the 5-point note; one yen less
  // (99,999,999) keeps 7 points.
  Record(v, Totals(99999999, 1));
  EXPECT_EQ(FirstText(PageList(0), "(消費税込み)")->font.size, 5);
  Record(v, Totals(99999998, 1));
  EXPECT_EQ(FirstText(PageList(0), "(消費税込み)")->font.size, 7);
}

// One case of the two form text lines, picked by kind, tax kind and settings keys.
struct FormTextCase {
  const char* name;
  int kind;
  TaxKind tax;
  std::vector<std::string> ini;
  std::vector<const char*> lines;  // expected at 820 and 870 (+35 exempt)
};

class FormTexts : public FormNo2Test, public ::testing::WithParamInterface<FormTextCase> {};

// Only texts at x 1600 on the two form text heights are collected, in drawing order; an empty
// `lines` means neither is drawn.
TEST_P(FormTexts, LinesByKindAndKeys) {
  const FormTextCase& c = GetParam();
  Ini("PRINT.INI", c.ini);
  SmallSlipView v = MakeView(1);
  v.kinds = {};
  v.kinds[static_cast<size_t>(c.kind - 1)] = true;
  v.taxKind = c.tax;
  Record(v, Totals(100, 5));
  std::vector<std::string> got;
  // Exempt slips draw the form texts 35 units lower. Every y also carries the 56 body offset.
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

// The bank line built from the three keys, joined by full-width blanks, appears only on the
// invoice page (page 2 here).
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
  // The second bank line sits exactly one text height below the first.
  EXPECT_EQ(l2->y1, l1->y1 + HeightOf(*l1));
}

// 30 rows need 33 lines, so page 2 is a continuation whose strip carries customer, number, date
// and page.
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
  // The number, with the [番号付加] prefix, is centred in the 400-unit field from 580: (400 - width)/2
  // + 580.
  EXPECT_EQ(number->x1, static_cast<int>((400.0 - WidthOf(*number)) / 2 + 580));
  const DrawOp* year = FirstText(l, "2024");
  const DrawOp* nen = FirstText(l, "年");
  // The month is padded to two characters, so March is " 3". The date parts are drawn end to end.
  const DrawOp* month = FirstText(l, " 3");
  ASSERT_TRUE(year && nen && month);
  EXPECT_EQ(nen->x1, year->x1 + WidthOf(*year));
  EXPECT_EQ(month->x1, nen->x1 + WidthOf(*nen));
  // The 年 label is drawn in 0x008000, while the digits keep the data colour 0.
  EXPECT_EQ(nen->font.color, 0x008000u);
  EXPECT_EQ(month->font.color, 0u);
  EXPECT_NE(FirstText(l, "2 / 2"), nullptr);
  EXPECT_NE(FirstText(l, "ページ"), nullptr);
}

// The strip's own key wins; without it the dialog's data colour serves, as in the table.
TEST_F(FormNo2Test, StripColourFollowsTheDataColourKeys) {
  Ini("PRINT.INI", {"[DATA色]=255"});
  SmallSlipView v = MakeView(30, 40);
  Record(v, Totals(100, 5));
  ASSERT_EQ(pp_->PageCount(), 2);
  EXPECT_EQ(FirstText(PageList(1), "山田商店 様")->font.color, 255u);
  EXPECT_EQ(FirstText(PageList(1), "R30")->font.color, 255u);
  // [データ文字色] takes precedence for the strip only.
  Ini("PRINT.INI", {"[DATA色]=255", "[データ文字色]=128"});
  Record(v, Totals(100, 5));
  EXPECT_EQ(FirstText(PageList(1), "山田商店 様")->font.color, 128u);
}

// The blank date of the strip carries the era of the slip date.
TEST_F(FormNo2Test, BlankDateTemplateInTheStrip) {
  // 2019-04-30 is the last day of Heisei, so the two dates take different eras in the blank
  // template.
  Ini("PRINT.INI", {"[年号印刷]=1"});
  const std::pair<DateTime, const char*> dates[] = {{EncodeDate(2024, 9, 25), "令和   年   月   日"},
                                                    {EncodeDate(2019, 4, 30), "平成   年   月   日"}};
  for (const auto& [date, blank] : dates) {
    SmallSlipView v = MakeView(30, 40);
    v.DATE_CHECK = true;
    v.DTP1 = date;
    Record(v, Totals(100, 5));
    ASSERT_EQ(pp_->PageCount(), 2);
    EXPECT_NE(FirstText(PageList(1), blank), nullptr) << blank;
    // The first page keeps its labels without digits; the number never carries a group suffix.
    EXPECT_NE(FirstText(PageList(0), "123"), nullptr);
    EXPECT_EQ(FirstText(PageList(0), "2024"), nullptr);
  }
}

// A 受領書 prints every line, also one named like a total line, and counts only its own rows in
// the page total.
TEST_F(FormNo2Test, ReceiptLinesNamedLikeTotalsAndItsPageTotal) {
  // A receipt first page holds 23 rows and a continuation page 29, so 52 rows exactly fill two
  // pages. Rows named like total lines are counted as ordinary rows.
  SmallSlipView v = MakeView(52, 60);
  v.kinds = {false, false, true, false, false, false};
  v.grid[2][2] = sj("合計金額");
  v.grid[3][2] = sj("消 費 税");
  Record(v, Totals(100, 5));
  ASSERT_EQ(pp_->PageCount(), 2);
  EXPECT_NE(FirstText(PageList(0), "合計金額"), nullptr);
  EXPECT_NE(FirstText(PageList(0), "R04"), nullptr);
  EXPECT_NE(FirstText(PageList(1), "R52"), nullptr);
  // Exactly "2 / 2" shows that the renamed rows added no page.
  EXPECT_EQ(PageNumbers(*pp_), (std::vector<std::string>{"", "2 / 2"}));
}

// --- rows, blocks and offsets -------------------------------------------------------------------

// Page y of a text of this op's font centred in the 120-unit band at top (scale 1).
int InBand(const DrawOp& op, int top) { return top + (120 - HeightOf(op)) / 2; }

// Quantities end at x 1940 and amounts at 2690. Negatives take ▲ and thousands get separators
// ("1234" becomes "1,234").
TEST_F(FormNo2Test, RowCellsAndItemNames) {
  SmallSlipView v = MakeView(6);
  const char* quantities[] = {"-2", "1.5", "1234"};
  // Quantities go into rows 1 to 3; rows 4 and 5 get the indented and the over-long names.
  for (int r = 1; r <= 3; ++r) v.grid[r][5] = quantities[r - 1];
  v.grid[1][9] = "-1500";
  v.grid[2][9] = "0";
  v.grid[4][2] = sj("　　ボルト");
  std::string longName;
  for (int i = 0; i < 60; ++i) longName += sj("Ｗ");
  v.grid[5][2] = longName;
  Record(v, Totals(100, 5));
  const DisplayList& l = PageList(0);
  // Band i starts at 1176 + 120*i; row 3 (i = 2) starts at 1416.
  const int top = 1120 + 56;  // first row band of page 1 at the body offset
  for (const auto& [text, row] : {std::pair{"▲2", 0}, {"1.5", 1}, {"1,234", 2}}) {
    const DrawOp* q = FirstText(l, text);
    ASSERT_NE(q, nullptr) << text;
    EXPECT_EQ(q->x1 + WidthOf(*q), 1940) << text;
    EXPECT_EQ(q->y1, InBand(*q, top + 120 * row)) << text;
  }
  for (const char* text : {"▲1,500", "0"}) {
    const DrawOp* a = FirstText(l, text);
    ASSERT_NE(a, nullptr) << text;
    EXPECT_EQ(a->x1 + WidthOf(*a), 2690) << text;
  }
  const DrawOp* fits = FirstText(l, "R03");
  ASSERT_NE(fits, nullptr);
  EXPECT_EQ(fits->font.size, 10);
  EXPECT_EQ(fits->x1, 260);
  // Grid row 4 is the fourth band, at top + 3*120; the long name in row 5 is split in the fifth
  // band, at top + 4*120.
  ExpectIndentedAndSplitNames(l, top + 4 * 120, longName);
}

// A data text size set below 8 points: a fitting name stands on one line at 8 points.
TEST_F(FormNo2Test, FittingNameOnOneLineAtTheFloor) {
  // The configured size 5 is raised to an 8-point floor.
  Ini("PRINT.INI", {"[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=5"});
  SmallSlipView v = MakeView(3);
  Record(v, Totals(300, 15));
  const auto name = TextOps(PageList(0), "R02");
  ASSERT_EQ(name.size(), 1u);
  EXPECT_EQ(name[0]->font.size, 8);
  EXPECT_EQ(name[0]->x1, 260);
  // R02 is the second row, so its band starts at 1176 + 120.
  EXPECT_EQ(name[0]->y1, InBand(*name[0], 1120 + 56 + 120));
}

// One case for the shape column: the [形状幅] value, whether the Sunpou box is ticked, and whether
// the column should appear.
struct F2ShapeCase {
  const char* name;
  const char* width;  // "[形状幅]="
  bool sunpou;
  bool column;
};

class FormNo2Shape : public FormNo2Test, public ::testing::WithParamInterface<F2ShapeCase> {};

// The column appears only when both Sunpou is ticked and a width is set.
TEST_P(FormNo2Shape, ColumnNeedsTheBoxAndAWidth) {
  const F2ShapeCase& c = GetParam();
  Ini("PRINT.INI", {std::string("[形状幅]=") + c.width});
  SmallSlipView v = MakeView(1);
  v.Sunpou = c.sunpou;
  v.grid[1][4] = "M10";
  Record(v, Totals(100, 5));
  const DisplayList& l = PageList(0);
  bool dotted = false;
  for (const DrawOp* op : Ops(l, DrawKind::LineTo))
    dotted = dotted || (op->x1 == 1540 && op->x2 == 1540 && op->pen.style == PenStyle::Dot);
  EXPECT_EQ(dotted, c.column);
  const DrawOp* shape = FirstText(l, "M10");
  EXPECT_EQ(shape != nullptr, c.column);
  if (shape != nullptr) {
    EXPECT_EQ(shape->x1, 1550);
  }
  // The item heading's spacing differs with the column, so the expected text changes too.
  const char* item = c.column ? "品　　 　　　名" : "品　　  　　　　　名";
  const DrawOp* caption = FirstText(l, item);
  ASSERT_NE(caption, nullptr);
  const int right = c.column ? 1540 : 1750;
  // The heading is centred between 250 and the item column's right edge; with the column that edge
  // is 1540, so x = (1290 - width)/2 + 250.
  EXPECT_EQ(caption->x1, static_cast<int>((right - 250.0 - WidthOf(*caption)) / 2 + 250));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormNo2Shape,
    ::testing::Values(F2ShapeCase{"Column", "15", true, true},
                      F2ShapeCase{"BoxUnticked", "15", false, false},
                      F2ShapeCase{"NoWidth", "", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// In the amount due the fraction is kept ("1,234.5"). A minus sign follows the yen mark instead of
// using ▲.
TEST_F(FormNo2Test, AmountDueWithFractionOrMinus) {
  SmallSlipView v = MakeView(1);
  v.kinds = {false, true, false, false, false, false};
  const Currency net = *Currency::parse("1234.5");
  Record(v, {net, net, Currency{}});
  EXPECT_NE(FirstText(PageList(0), "\\1,234.5-"), nullptr);
  const Currency minus = Currency::fromYen(-1234);
  Record(v, {minus, minus, Currency{}});
  EXPECT_NE(FirstText(PageList(0), "\\-1,234-"), nullptr);
}

// A receipt gets the horizontal rule at 795+56 running to x 2700, but no amount box and no bank
// line, even with bank keys set.
TEST_F(FormNo2Test, ReceiptHasTheRuleWithoutBoxOrBank) {
  Ini("PRINT.INI", {"[振込先]=A銀行", "[名義]=ベル", "[口座番号]=1"});
  SmallSlipView v = MakeView(1);
  v.kinds = {false, false, true, false, false, false};
  Record(v, Totals(100, 5));
  const DisplayList& l = PageList(0);
  bool rule = false;
  for (const DrawOp* op : Ops(l, DrawKind::LineTo))
    rule = rule || (op->y1 == 795 + 56 && op->y2 == 795 + 56 && op->x2 == 2700);
  EXPECT_TRUE(rule);
  // The amount box has corners (250, 886) and (1500, 1026).
  EXPECT_EQ(RoundRectAt(l, 250, 830 + 56, 1500, 970 + 56), nullptr);
  const DrawOp* note = FirstText(l, "※下記受領いたしました。");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->x1, 1600);
  EXPECT_EQ(note->y1, 870 + 56);
  EXPECT_EQ(FirstText(l, "A銀行　ベル　1"), nullptr);
}

// With a zero net, the rule and the box are gone, but the form texts and the bank line remain.
TEST_F(FormNo2Test, ZeroNetKeepsFormTextsAndBank) {
  Ini("PRINT.INI", {"[振込先]=A銀行", "[名義]=ベル", "[口座番号]=1"});
  SmallSlipView v = MakeView(1);
  v.kinds = {false, true, false, false, false, false};
  Record(v, {});
  const DisplayList& l = PageList(0);
  for (const DrawOp* op : Ops(l, DrawKind::LineTo)) EXPECT_FALSE(op->y1 == 795 + 56 && op->y2 == op->y1);
  EXPECT_EQ(RoundRectAt(l, 250, 830 + 56, 1500, 970 + 56), nullptr);
  EXPECT_NE(FirstText(l, "この度はお買い上げ頂き誠にありがとうございます。"), nullptr);
  EXPECT_NE(FirstText(l, "A銀行　ベル　1"), nullptr);
}

// [24/36yBase]=2 together with margin 0 puts body texts at the header offset of 28 instead of 56.
TEST_F(FormNo2Test, MarginZeroPutsTheBodyAtTheHeaderOffset) {
  Ini("PRINT.INI", {"[24/36yBase]=2"});
  Ini("24GYO_YOHAKU.INI", {"[24行伝票余白調整値]=0"});
  SmallSlipView v = MakeView(1);
  v.kinds = {false, true, false, false, false, false};
  Record(v, Totals(100, 5));
  EXPECT_NE(FirstText(PageList(0), "下記の通り、ご請求申し上げます。"), nullptr);
  EXPECT_EQ(FirstText(PageList(0), "下記の通り、ご請求申し上げます。")->y1, 870 + 28);
  EXPECT_EQ(FirstText(PageList(0), "請　求　書")->y1, 137 + 28);
}

// 60 rows plus 3 total lines exceed the 52 lines of two pages, so three pages are printed.
TEST_F(FormNo2Test, OnlyTheFirstPageOfAKindCarriesTheBlocks) {
  Ini("PRINT.INI", {"[振込先]=A銀行", "[名義]=ベル", "[口座番号]=1"});
  SmallSlipView v = MakeView(60, 64);
  v.kinds = {false, true, false, false, false, false};
  Record(v, Totals(100, 5));
  ASSERT_EQ(pp_->PageCount(), 3);
  for (int page = 0; page < 3; ++page) {
    const DisplayList& l = PageList(page);
    const bool first = page == 0;
    for (const char* text : {"請　求　書", "ご請求金額", "この度はお買い上げ頂き誠にありがとうございます。",
                             "A銀行　ベル　1"})
      EXPECT_EQ(FirstText(l, text) != nullptr, first) << page << " " << text;
    EXPECT_EQ(FirstText(l, "ページ") != nullptr, !first) << page;
  }
  // The strip of page 3 stands at the header offset, that of page 2 160 units lower.
  EXPECT_EQ(FirstText(PageList(1), "山田商店 様")->y1, 160);
  // The two continuation strips differ: page 2 is 160 lower, page 3 sits at the header offset 0.
  EXPECT_EQ(FirstText(PageList(2), "山田商店 様")->y1, 0);
}

TEST_F(FormNo2Test, CancelledSetupPrintsNothing) {
  // The scripted dialog refuses the printer setup.
  dialogs_.printerSetups.push_back(false);
  TPrintPreview pp;
  const SmallSlipOutcome out = PP_PRINT_SEQ(pp, MakeView(2), MakeView(2).grid, {});
  EXPECT_FALSE(out.setupPassed);
  EXPECT_FALSE(out.failed);
  EXPECT_EQ(pp.PageCount(), 0);
  // A refused setup writes nothing to PRINT24.INI.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINT24.INI"));
}

// Continuous printing still shows the setup. A job failure reports through message boxes and stops
// printing.
TEST_F(FormNo2Test, ShownEvenInContinuousPrintingAndJobFailureEnded) {
  SmallSlipView v = MakeView(2);
  v.ContinuousPrintSkipSetup = true;
  Printer::instance().SetOutputFile(dir_ / "no-such-folder" / "out.pdf");
  // The output file lies in a folder that does not exist, so the job fails.
  const SmallSlipOutcome bad = PRINT_SEQ(v, v.grid, {});
  EXPECT_TRUE(bad.failed);
  // The first of the two boxes is of kind "printer".
  ASSERT_EQ(dialogs_.boxes.size(), 2u);
  EXPECT_EQ(dialogs_.boxes[0].kind, "printer");
  EXPECT_FALSE(Printer::instance().Printing());
  Printer::instance().SetOutputFile(dir_ / "out.pdf");
  EXPECT_FALSE(PRINT_SEQ(v, v.grid, {}).failed);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "PRINT24.INI"));
}

// Renders both pages of a slip that has long names, a subtotal row, a shape column and bank lines,
// as a coarse check that each page holds visible drawing.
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
    // Each page needs more than 1000 non-white samples. With VM_SLIP_PNG set, the pages are also
    // saved as no2-1.png and no2-2.png.
    EXPECT_GT(MarkedSamples(l, "no2-" + QString::number(i + 1) + ".png"), 1000);
  }
}

}  // namespace
}  // namespace vm::test
