// How the report grids draw their cells, which money cells are emptied when they hold no
// number, and where the grids' keys move the cursor.
#include <gtest/gtest.h>

#include <map>

#include <Qt>

#include "platform/datetime.h"
#include "platform/sjis.h"
#include "reports/cellstyles.h"
#include "reports/gridkeys.h"
#include "reports/paylist.h"
#include "reports/saleslist.h"
#include "reports/yearly.h"

namespace vm::test {
namespace {

using namespace vm::reports;

// The plain colours the expected looks are compared with.
const QColor kWhite(Qt::white), kBlack(Qt::black), kBlue(Qt::blue), kRed(Qt::red);
// Three separate colours let a case tell whether a cell took the fixed font, column 5's font or
// column 9's font.
const QColor kFixedFont(0x11, 0x22, 0x33), kCol5Font(0x00, 0x80, 0x00), kCol9Font(0x40, 0x40, 0x40);

// Every column font is black except columns 5 and 9. The cases below expect kCol5Font on the
// quantity cell and kCol9Font on the amount cell that holds no number.
ListPaintSettings Settings() {
  ListPaintSettings s;
  s.fixedFont = kFixedFont;
  for (auto& c : s.columnFont) c = kBlack;
  s.columnFont[5] = kCol5Font;
  s.columnFont[9] = kCol9Font;
  return s;
}

// A sales list of 2 fixed rows: data rows 2 to 5.
StringGrid SalesGrid() {
  // Row 0 is the heading and row 1 the total row. Data rows 2, 3 and 4 carry the tax classes 内税,
  // 一括 and 外税, and row 5 holds an amount that is no number.
  StringGrid g(kSalesCols, 6);
  g.setFixedRows(2);
  g.setCell(kSItem, 0, sj("品名"));
  g.setCell(kSItem, 1, sj("【　総　合　計　】"));
  g.setCell(kSAmount, 1, "5000");
  g.setCell(kSProfit, 1, "-200");
  g.setCell(kSRatio, 1, "45.6");
  g.setCell(kSStaff, 1, sj("< 総合計 >"));
  g.setCell(kSNo, 2, "1");
  g.setCell(kSAmount, 2, "1234.5");
  g.setCell(kSQty, 2, "12");
  g.setCell(kSSlip, 2, "1001");
  g.setCell(kSTaxClass, 2, sj("内税"));
  // "abc" in the ratio column is expected to be drawn blank.
  g.setCell(kSRatio, 2, "abc");
  g.setCell(kSAmount, 3, "-1200");
  g.setCell(kSSlip, 3, "1002");
  g.setCell(kSTaxClass, 3, sj("一括"));
  g.setCell(kSItem, 4, "1");  // the row the list marks lime
  g.setCell(kSSlip, 4, "1003");
  g.setCell(kSTaxClass, 4, sj("外税"));
  g.setCell(kSAmount, 5, "abc");
  // The cursor sits on row 5 in kSName, a cell no case draws, so every case can expect selected to
  // be false.
  g.setRow(5);
  g.setCol(kSName);
  return g;
}

// One expected look. mode goes through sj before the call, text is compared in UTF-8, and inset is
// checked only when place is Left.
struct ListCase {
  const char* name;
  ListGrid which;
  const char* mode;
  int col, row;
  const char* text;  // UTF-8
  QColor colour, background;
  Place place;
  int inset = 2;
};

class ListLook : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListLook, TextColourBackgroundAndPlace) {
  const ListCase& c = GetParam();
  const StringGrid g = SalesGrid();
  const CellLook l = LookOfListCell(g, c.which, sj(c.mode), c.col, c.row, Settings());
  EXPECT_EQ(utf8(l.text), c.text);
  EXPECT_EQ(l.textColor, c.colour);
  EXPECT_EQ(l.background, c.background);
  EXPECT_EQ(l.place, c.place);
  if (c.place == Place::Left) {
    EXPECT_EQ(l.leftInset, c.inset);
  }
  EXPECT_FALSE(l.selected);
}

const QColor kFuchsia(0xFF, 0x00, 0xFF);
// In the sales mode, a fraction is fuchsia and a negative is red. The slip number's colour follows
// the tax class: 内税 blue, 一括 red, and black on the exempt colour for the marked row. Data rows
// alternate between the stripe colour on row 2 and white on row 3. The total row is navy, except
// that its negative profit is red and its staff cell takes the fixed font; its ratio gains a
// percent sign. The product mode draws its total profit plainly. The payment mode draws fixed
// texts white and total rows black.
INSTANTIATE_TEST_SUITE_P(
    Sales, ListLook,
    ::testing::Values(
        ListCase{"fractionFuchsiaOnStripe", ListGrid::SG1, "売上", kSAmount, 2, "1,234.5", kFuchsia,
                 kListStripeColor, Place::Right},
        ListCase{"negativeRedOnWhite", ListGrid::SG1, "売上", kSAmount, 3, "-1,200", kRed, kWhite,
                 Place::Right},
        ListCase{"columnFontColour", ListGrid::SG1, "売上", kSQty, 2, "12", kCol5Font,
                 kListStripeColor, Place::Right},
        ListCase{"noNumberLooksEmpty", ListGrid::SG1, "売上", kSAmount, 5, "", kCol9Font, kWhite,
                 Place::Right},
        ListCase{"slipOfIncludedTaxBlue", ListGrid::SG1, "売上", kSSlip, 2, "1001", kBlue,
                 kListStripeColor, Place::Centre},
        ListCase{"slipOfBulkTaxRed", ListGrid::SG1, "売上", kSSlip, 3, "1002", kRed, kWhite,
                 Place::Centre},
        ListCase{"limeRowBlackSlip", ListGrid::SG1, "売上", kSSlip, 4, "1003", kBlack,
                 kExemptRowColor, Place::Centre},
        ListCase{"ratioNoNumberBlank", ListGrid::SG1, "売上", kSRatio, 2, "", kBlack,
                 kListStripeColor, Place::Centre},
        ListCase{"nameLeft2", ListGrid::SG1, "売上", kSName, 3, "", kBlack, kWhite, Place::Left, 2},
        ListCase{"totalNavyRight", ListGrid::SG1, "売上", kSAmount, 1, "5,000", kNavy,
                 kTotalRowColor, Place::Right},
        ListCase{"totalProfitNegativeRed", ListGrid::SG1, "売上", kSProfit, 1, "-200", kRed,
                 kTotalRowColor, Place::Right},
        ListCase{"totalRatioNavyPercent", ListGrid::SG1, "売上", kSRatio, 1, "45.6%", kNavy,
                 kTotalRowColor, Place::Centre},
        ListCase{"totalLabelNavyCentred", ListGrid::SG1, "売上", kSItem, 1, "【　総　合　計　】", kNavy,
                 kTotalRowColor, Place::Centre},
        ListCase{"totalStaffLeft4", ListGrid::SG1, "売上", kSStaff, 1, "< 総合計 >", kFixedFont,
                 kTotalRowColor, Place::Left, 4},
        ListCase{"numberColumnFixed", ListGrid::SG1, "売上", kSNo, 2, "1", kFixedFont,
                 kListFixedColor, Place::Centre},
        ListCase{"heading", ListGrid::SG1, "売上", kSItem, 0, "品名", kFixedFont, kListFixedColor,
                 Place::Centre},
        // The product totals draw their data rows alike, but no profit and no staff in row 1.
        ListCase{"productTotalProfitPlain", ListGrid::SGH, "商品", kSProfit, 1, "-200", kFixedFont,
                 kTotalRowColor, Place::Centre},
        ListCase{"productTotalAmount", ListGrid::SGH, "商品", kSAmount, 1, "5,000", kNavy,
                 kTotalRowColor, Place::Right},
        ListCase{"productSlipBlue", ListGrid::SGH, "商品", kSSlip, 2, "1001", kBlue,
                 kListStripeColor, Place::Centre},
        // The payment layout: fixed texts white, in the total rows black.
        ListCase{"paymentHeadingOfAmountCentred", ListGrid::SG1, "入金", kPAmount, 0, "", kWhite,
                 kListFixedColor, Place::Centre},
        ListCase{"paymentTotalBlackRight", ListGrid::SG1, "入金", kPAmount, 1, "", kBlack,
                 kTotalRowColor, Place::Right},
        ListCase{"paymentNumberWhite", ListGrid::SG1, "入金", kPNo, 2, "1", kWhite, kListFixedColor,
                 Place::Centre},
        ListCase{"paymentNoteLeft2", ListGrid::SG1, "入金", kPNote, 3, "", kBlack, kWhite, Place::Left,
                 2},
        ListCase{"paymentDueCentred", ListGrid::SG1, "入金", kPDue, 3, "", kBlack, kWhite,
                 Place::Centre}),
    [](const auto& i) { return std::string(i.param.name); });

// The cursor cell is drawn on kSelectedColor with a frame and black text, but a negative amount
// keeps its red.
TEST(ListLookSelection, YellowWithFrameAndBlackTextUnlessNegative) {
  StringGrid g = SalesGrid();
  g.setCol(kSName);
  g.setRow(3);
  CellLook l = LookOfListCell(g, ListGrid::SG1, sj("売上"), kSName, 3, Settings());
  EXPECT_TRUE(l.selected);
  EXPECT_TRUE(l.selectedFrame);
  EXPECT_EQ(l.background, kSelectedColor);
  EXPECT_EQ(l.textColor, kBlack);
  // Moving the cursor column puts it on the -1,200 amount of row 3.
  g.setCol(kSAmount);
  l = LookOfListCell(g, ListGrid::SG1, sj("売上"), kSAmount, 3, Settings());
  EXPECT_EQ(l.background, kSelectedColor);
  EXPECT_EQ(l.textColor, kRed);  // the negative amount keeps its red
  // A fixed cell is never drawn selected.
  EXPECT_FALSE(LookOfListCell(g, ListGrid::SG1, sj("売上"), kSAmount, 1, Settings()).selected);
}

// In the customer grid, row 0 is black on kCustomerFixedColor; its column 2 is left-aligned with
// inset 4 and its column 1 is centred. Row 2 is striped, with column 4 centred; row 3 is white
// with an inset of 2; and the cursor cell (3, 4) is drawn selected.
TEST(CustomerLook, FixedBlackStripesAndPlaces) {
  StringGrid g(8, 5);
  g.setCell(2, 0, sj("顧客名"));
  g.setCell(4, 2, "100-0001");
  g.setRow(4);
  g.setCol(3);
  CellLook head = LookOfCustomerCell(g, 2, 0);
  EXPECT_EQ(head.background, kCustomerFixedColor);
  EXPECT_EQ(head.textColor, kBlack);
  EXPECT_EQ(head.place, Place::Left);
  EXPECT_EQ(head.leftInset, 4);
  EXPECT_EQ(LookOfCustomerCell(g, 1, 0).place, Place::Centre);
  CellLook zip = LookOfCustomerCell(g, 4, 2);
  EXPECT_EQ(zip.background, kCustomerStripeColor);
  EXPECT_EQ(zip.place, Place::Centre);
  CellLook name = LookOfCustomerCell(g, 2, 3);
  EXPECT_EQ(name.background, kWhite);
  EXPECT_EQ(name.leftInset, 2);
  EXPECT_EQ(LookOfCustomerCell(g, 3, 4).background, kSelectedColor);
}

// ---- the yearly table

class YearLook : public ::testing::Test {
 protected:
  // With the fiscal year starting on 1 April 2024, column 8's heading reads 4月残高. Row 1 is the
  // total row and rows 2 and 3 are customers; the cursor sits at column 20, row 5.
  void SetUp() override {
    LayoutYearGrid(g, EncodeDate(2024, 4, 1));
    g.setCell(5, 1, "1000");
    g.setCell(6, 1, "300");
    g.setCell(1, 2, "7");
    g.setCell(2, 3, sj("ｱｲ"));
    g.setCell(3, 2, sj("相田"));
    g.setCell(5, 2, "-10");
    g.setCell(9, 3, "1.5");
    g.setCell(7, 3, "abc");
    g.setCell(10, 3, "25");
    g.setRow(5);
    g.setCol(20);
  }
  StringGrid g;
};

struct YearCase {
  const char* name;
  int col, row;
  const char* text;
  QColor colour, background;
  Place place;
};

class YearLookCases : public YearLook, public ::testing::WithParamInterface<YearCase> {};

TEST_P(YearLookCases, TextColourBackgroundAndPlace) {
  const YearCase& c = GetParam();
  const CellLook l = LookOfYearCell(g, c.col, c.row, 2);
  EXPECT_EQ(utf8(l.text), c.text);
  EXPECT_EQ(l.textColor, c.colour);
  EXPECT_EQ(l.background, c.background);
  EXPECT_EQ(l.place, c.place);
}

// The yearly total row's background, compared by its value.
const QColor kTotal(187, 255, 187);
// Columns 6 and 10 show tax in parentheses, but an empty total tax stays empty. Odd row 3 takes
// kYearOddRowColor, column 2 is blue, and columns 4 and 8 take the balance colour. "abc" in column
// 7 is drawn empty, and fractions and negatives keep the list colours.
INSTANTIATE_TEST_SUITE_P(
    Cells, YearLookCases,
    ::testing::Values(
        YearCase{"heading", 8, 0, "4月残高", kWhite, kYearFixedColor, Place::Centre},
        YearCase{"position", 0, 3, "2", kWhite, kYearFixedColor, Place::Centre},
        YearCase{"totalLabel", 3, 1, "【　総　合　計　】", kNavy, kTotal, Place::Centre},
        YearCase{"totalSales", 5, 1, "1,000", kNavy, kTotal, Place::Right},
        YearCase{"totalTaxInParentheses", 6, 1, "(300)", kNavy, kTotal, Place::Right},
        YearCase{"totalEmptyTax", 10, 1, "", kNavy, kTotal, Place::Right},
        YearCase{"code", 1, 2, "7", kBlack, kWhite, Place::Centre},
        YearCase{"idBlueOnOddRow", 2, 3, "ｱｲ", kBlue, kYearOddRowColor, Place::Centre},
        YearCase{"nameLeft", 3, 2, "相田", kBlack, kWhite, Place::Left},
        YearCase{"broughtForwardColour", 4, 3, "", kBlack, kYearBalanceColor, Place::Right},
        YearCase{"balanceColour", 8, 2, "", kBlack, kYearBalanceColor, Place::Right},
        YearCase{"negativeRed", 5, 2, "-10", kRed, kWhite, Place::Right},
        YearCase{"fractionFuchsia", 9, 3, "1.5", kFuchsia, kYearOddRowColor, Place::Right},
        YearCase{"taxInParentheses", 10, 3, "(25)", kBlack, kYearOddRowColor, Place::Right},
        YearCase{"noNumberLooksEmpty", 7, 3, "", kBlack, kYearOddRowColor, Place::Right}),
    [](const auto& i) { return std::string(i.param.name); });

// Unlike the lists, the yearly table draws its cursor cell on yellow without a frame.
TEST_F(YearLook, SelectedCellOnYellow) {
  const CellLook l = LookOfYearCell(g, 20, 5, 2);
  EXPECT_TRUE(l.selected);
  EXPECT_EQ(l.background, kSelectedColor);
  EXPECT_FALSE(l.selectedFrame);
}

// The name's left inset here is 4, where the sales list uses 2.
TEST_F(YearLook, LeftInsetOfTheName) { EXPECT_EQ(LookOfYearCell(g, 3, 2, 2).leftInset, 4); }

// Only drawn money cells are emptied: column 7 in row 3 and column 6 in total row 1. The name text
// and the flag in column 54 are kept. The call returns true when it changed something, so a second
// call returns false.
TEST_F(YearLook, NonNumbersEmptiedWhereTheyWouldBeDrawn) {
  g.setCell(6, 1, "x");
  g.setCell(3, 4, "x");   // a name: text
  g.setCell(54, 2, "1");  // the bulk-tax flag stays
  EXPECT_TRUE(EmptyYearNonNumbers(g));
  EXPECT_EQ(g.cell(7, 3), "");
  EXPECT_EQ(g.cell(6, 1), "");
  EXPECT_EQ(g.cell(3, 4), "x");
  EXPECT_EQ(g.cell(54, 2), "1");
  EXPECT_EQ(g.cell(9, 3), "1.5");
  EXPECT_FALSE(EmptyYearNonNumbers(g));
}

// ---- emptying of the lists' money cells

struct EmptyCase {
  const char* name;
  int badCol;
  std::vector<int> emptied;  // of the row's columns 5, 7, 8, 9, 10, 11
};

class SalesEmptying : public ::testing::TestWithParam<EmptyCase> {};

// One bad money cell in row 2 empties itself and the cells that depend on it. A bad quantity also
// empties the amount and the cost amount, a bad unit price the amount, and a bad unit cost the
// cost amount; a bad amount or profit empties only itself.
TEST_P(SalesEmptying, DependentCellsGoToo) {
  const EmptyCase& c = GetParam();
  StringGrid g(kSalesCols, 4);
  g.setFixedRows(2);
  const int money[] = {kSQty, kSPrice, kSCost, kSAmount, kSCostAmount, kSProfit};
  for (int col : money) g.setCell(col, 2, "10");
  // "一" is a kanji and no digit string, so it counts as no number.
  g.setCell(c.badCol, 2, sj("一"));
  EXPECT_TRUE(EmptyListNonNumbers(g, sj("売上"), false));
  for (int col : money) {
    const bool gone = std::find(c.emptied.begin(), c.emptied.end(), col) != c.emptied.end();
    EXPECT_EQ(g.cell(col, 2).empty(), gone) << "column " << col;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, SalesEmptying,
    ::testing::Values(EmptyCase{"quantity", kSQty, {kSQty, kSAmount, kSCostAmount}},
                      EmptyCase{"unitPrice", kSPrice, {kSPrice, kSAmount}},
                      EmptyCase{"unitCost", kSCost, {kSCost, kSCostAmount}},
                      EmptyCase{"amount", kSAmount, {kSAmount}},
                      EmptyCase{"profit", kSProfit, {kSProfit}}),
    [](const auto& i) { return std::string(i.param.name); });

// A long list is read in parts at once: the rows with a cell that is no number, wherever they
// fall, are put right, and no other row changes.
TEST(ListEmptying, LongListFindsEveryBadRow) {
  // 70000 rows, with bad cells on the first and last data rows and scattered between them.
  constexpr int kRows = 70000;
  StringGrid g(kSalesCols, kRows);
  g.setFixedRows(2);
  const int money[] = {kSQty, kSPrice, kSCost, kSAmount, kSCostAmount, kSProfit};
  // Every good cell is a number with a fraction: row 1437 holds "437.5".
  for (int r = 2; r < kRows; ++r)
    for (int col : money) g.setCell(col, r, std::to_string(r % 1000) + ".5");
  const std::map<int, int> bad = {{2, kSQty}, {17499, kSPrice}, {17500, kSProfit}, {35001, kSCost},
                                  {52500, kSAmount}, {kRows - 1, kSQty}};
  // "1,000" with its comma counts as no number here.
  for (auto [r, col] : bad) g.setCell(col, r, "1,000");
  EXPECT_TRUE(EmptyListNonNumbers(g, sj("売上"), false));
  for (int r = 2; r < kRows; ++r) {
    int emptied = 0;
    for (int col : money) emptied += g.cell(col, r).empty();
    const auto it = bad.find(r);
    // Expected empties per row: 3 for a bad quantity, 2 for a bad price or cost, 1 for a bad
    // amount or profit, and 0 for every other row.
    const int expected = it == bad.end() ? 0 : it->second == kSQty ? 3 : it->second == kSPrice || it->second == kSCost ? 2 : 1;
    ASSERT_EQ(emptied, expected) << "row " << r;
  }
}

// In the sales mode, only the total row's amount and profit are emptied, and its quantity is kept.
// The product mode with true leaves the profit total alone. In the payment mode, the amount is
// emptied in both the total row and the data row, while the due column is left.
TEST(ListEmptying, TotalRowsPaymentsAndProducts) {
  StringGrid g(kSalesCols, 4);
  g.setFixedRows(2);
  g.setCell(kSQty, 1, "x");    // not a money cell of the total row
  g.setCell(kSProfit, 1, "x");
  g.setCell(kSAmount, 1, "x");
  StringGrid products = g;
  EXPECT_TRUE(EmptyListNonNumbers(g, sj("売上"), false));
  EXPECT_EQ(g.cell(kSQty, 1), "x");
  EXPECT_EQ(g.cell(kSProfit, 1), "");
  EXPECT_EQ(g.cell(kSAmount, 1), "");
  EXPECT_TRUE(EmptyListNonNumbers(products, sj("商品"), true));
  EXPECT_EQ(products.cell(kSProfit, 1), "x");  // the product totals draw no profit total
  EXPECT_EQ(products.cell(kSAmount, 1), "");

  // The copy still holds "x" in the total row's quantity and profit, yet this call changes nothing
  // and returns false.
  StringGrid shown = products;
  EXPECT_FALSE(EmptyListNonNumbers(shown, sj("商品"), false));  // SG1 behind the products

  StringGrid pay(kPayCols, 4);
  pay.setFixedRows(2);
  pay.setCell(kPAmount, 1, "x");
  pay.setCell(kPAmount, 2, "x");
  pay.setCell(kPDue, 2, "x");
  EXPECT_TRUE(EmptyListNonNumbers(pay, sj("入金"), false));
  EXPECT_EQ(pay.cell(kPAmount, 1), "");
  EXPECT_EQ(pay.cell(kPAmount, 2), "");
  EXPECT_EQ(pay.cell(kPDue, 2), "x");
}

// ---- keys

StringGrid YearGrid() {
  StringGrid g;
  LayoutYearGrid(g, EncodeDate(2024, 4, 1));  // rows 2 to 27, columns 4 to 52 shown
  return g;
}

StringGrid PaymentGrid() {
  StringGrid g(kPayCols, 27);
  g.setFixedRows(3);
  LayoutPaymentGrid(g);  // columns 2 and 10 hidden
  return g;
}

// Width -1 hides columns 1, 2, 7, 8, 11, 13, 14, 16, 17 and 18, and the product keys step over
// them.
StringGrid ProductGrid() {
  StringGrid g(kSalesCols, 27);
  g.setFixedRows(2);
  for (int col = 0; col < kSalesCols; ++col) g.setColWidth(col, 60);
  for (int col : {1, 2, 7, 8, 11, 13, 14, 16, 17, 18}) g.setColWidth(col, -1);
  return g;
}

// A grid and the function that moves its cursor.
struct KeyGrid {
  StringGrid (*make)();
  bool (*press)(StringGrid&, GridKey);
};
const KeyGrid kYear{YearGrid, YearGridKey}, kPayment{PaymentGrid, ListSG1Key},
    kProduct{ProductGrid, ProductGridKey};

struct KeyCase {
  const char* name;
  KeyGrid grid;
  int col, row;
  GridKey key;
  int wantCol, wantRow;
};

class GridKeys : public ::testing::TestWithParam<KeyCase> {};

// Every press returns true, including a press that is discarded and leaves the cursor where it
// was.
TEST_P(GridKeys, MoveTheCursor) {
  const KeyCase& c = GetParam();
  StringGrid g = c.grid.make();
  g.setCol(c.col);
  g.setRow(c.row);
  EXPECT_TRUE(c.grid.press(g, c.key));
  EXPECT_EQ(g.col(), c.wantCol);
  EXPECT_EQ(g.row(), c.wantRow);
}

// Year grid: Right at column 52 moves to column 5 of the next row, but Enter there moves to column
// 4. On the last row, Right stays put and Enter moves back to column 51. Left at column 4 moves to
// column 52 of the row above, or of the same row on row 2. Home and End go to column 4 of rows 2
// and 27. Payment grid: Right onto hidden column 2 or 10 is discarded, and Enter does not move.
// Product grid: Right and Left step over hidden pairs, and are discarded at column 14 and at
// column 3.
INSTANTIATE_TEST_SUITE_P(
    Table, GridKeys,
    ::testing::Values(KeyCase{"yearRightAtLastColumn", kYear, 52, 5, GridKey::Right, 5, 6},
                      KeyCase{"yearRightAtLastColumnOfLastRow", kYear, 52, 27, GridKey::Right, 52, 27},
                      KeyCase{"yearRightInside", kYear, 51, 5, GridKey::Right, 52, 5},
                      KeyCase{"yearEnterAtLastColumn", kYear, 52, 5, GridKey::Enter, 4, 6},
                      KeyCase{"yearEnterAtLastColumnOfLastRow", kYear, 52, 27, GridKey::Enter, 51, 27},
                      KeyCase{"yearEnterInside", kYear, 10, 5, GridKey::Enter, 10, 5},
                      KeyCase{"yearLeftAtFirstColumn", kYear, 4, 5, GridKey::Left, 52, 4},
                      KeyCase{"yearLeftAtFirstColumnOfFirstRow", kYear, 4, 2, GridKey::Left, 52, 2},
                      KeyCase{"yearLeftInside", kYear, 10, 5, GridKey::Left, 9, 5},
                      KeyCase{"yearHome", kYear, 30, 10, GridKey::Home, 4, 2},
                      KeyCase{"yearEnd", kYear, 30, 10, GridKey::End, 4, 27},
                      KeyCase{"yearUpStopsAtFirstCustomer", kYear, 8, 2, GridKey::Up, 8, 2},
                      KeyCase{"paymentRightBeforeHiddenDiscarded", kPayment, 1, 4, GridKey::Right, 1, 4},
                      KeyCase{"paymentRightBeforeLastHiddenDiscarded", kPayment, 9, 4, GridKey::Right, 9, 4},
                      KeyCase{"paymentRight", kPayment, 3, 4, GridKey::Right, 4, 4},
                      KeyCase{"paymentEnterDoesNotMove", kPayment, 3, 4, GridKey::Enter, 3, 4},
                      KeyCase{"paymentUpStopsAtFirstDataRow", kPayment, 3, 3, GridKey::Up, 3, 3},
                      KeyCase{"paymentDown", kPayment, 3, 3, GridKey::Down, 3, 4},
                      KeyCase{"productRightOverTwoHidden", kProduct, 6, 2, GridKey::Right, 9, 2},
                      KeyCase{"productRightOverHiddenUpTo14", kProduct, 12, 2, GridKey::Right, 15, 2},
                      KeyCase{"productRightOn14Discarded", kProduct, 14, 2, GridKey::Right, 14, 2},
                      KeyCase{"productLeftOverTwoHidden", kProduct, 9, 2, GridKey::Left, 6, 2},
                      KeyCase{"productLeftOn3Discarded", kProduct, 3, 2, GridKey::Left, 3, 2},
                      KeyCase{"productLeft", kProduct, 4, 2, GridKey::Left, 3, 2}),
    [](const auto& i) { return std::string(i.param.name); });

// Return and Enter both map to GridKey::Enter, and PageDown maps to Other.
TEST(GridKeyOf, ReturnAndEnterAreEnter) {
  EXPECT_EQ(GridKeyOf(Qt::Key_Return), GridKey::Enter);
  EXPECT_EQ(GridKeyOf(Qt::Key_Enter), GridKey::Enter);
  EXPECT_EQ(GridKeyOf(Qt::Key_PageDown), GridKey::Other);
}

}  // namespace
}  // namespace vm::test
