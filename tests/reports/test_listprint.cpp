// The printouts of the lists and yearly windows, recorded on the virtual printer: pages, key
// texts and their coordinates (landscape pages are 4066 × 2878 pixels, so units are pixels).
#include "payments/paymentlist.h"
#include "payments/paymentprint.h"
#include "payments/paymentstore.h"
#include "preview/printpreview.h"
#include "reports/listprint.h"
#include "reports/paylist.h"
#include "reports/yearly.h"
#include "reports_fixture.h"
#include "support/cell_bounds.h"

namespace vm::test {
namespace {

using namespace vm::reports;

const DrawOp* FindText(const TPrintPreview& pp, int page, const std::string& utf8Text) {
  for (const DrawOp& op : pp.GetPage(page).List().ops)
    if (op.kind == DrawKind::TextOut && utf8(op.text) == utf8Text) return &op;
  return nullptr;
}

// Pen width of the horizontal line drawn at device y (from x1 to x2), -1 when none.
int LineWidthAt(const TPrintPreview& pp, int page, int y) {
  for (const DrawOp& op : pp.GetPage(page).List().ops)
    if (op.kind == DrawKind::LineTo && op.y1 == y && op.y2 == y) return op.pen.width;
  return -1;
}

class ListPrintTest : public ReportsTest {
 protected:
  ListPrintContext Ctx() {
    ListPrintContext c;
    c.from = D(2024, 4, 1);
    c.to = D(2024, 4, 30);
    c.today = D(2024, 5, 2);
    for (int i = 0; i < 12; ++i) c.main.heads[static_cast<size_t>(i)] = "H" + std::to_string(i);
    return c;
  }
  // A payment grid of n rows: the total row, then payments numbered 1.. dated 2024/04/05.
  StringGrid Payments(int n) {
    StringGrid g(kPayCols, 2);
    LayoutPaymentGrid(g);
    g.setFixedRows(2);
    g.setRowCount(n + 1);
    g.setCell(kPKind, 1, sj("【　総　合　計　】"));
    for (int r = 2; r <= n; ++r) {
      g.setCell(kPNo, r, std::to_string(r - 1));
      g.setCell(kPDate, r, "2024/04/05");
    }
    return g;
  }
  // A sales grid with n data rows numbered 1..n, slip number 1000 + i.
  StringGrid Sales(int n) {
    StringGrid g(kSalesCols, 2 + n);
    g.setFixedRows(2);
    g.setCell(kSRatio, 0, sj("原価率"));
    g.setCell(kSItem, 1, sj("【　総　合　計　】"));
    for (int i = 1; i <= n; ++i) {
      g.setCell(kSNo, 1 + i, std::to_string(i));
      g.setCell(kSSlip, 1 + i, std::to_string(1000 + i));
      g.setCell(kSItem, 1 + i, "item" + std::to_string(i));
    }
    return g;
  }
  TPrintPreview pp;
};

TEST_F(ListPrintTest, SalesListPagesOf31Rows) {
  struct Case {
    int lines;
    int pages;
  } cases[] = {{30, 1}, {31, 2}, {61, 2}, {62, 3}};
  for (const Case& c : cases) {
    ASSERT_TRUE(PrintSalesList(Sales(c.lines), Ctx(), &pp));
    EXPECT_EQ(pp.PageCount(), c.pages) << c.lines;
  }
  // Page 2 begins with the 31st line in the first band; the heading and the date stand in place.
  const DrawOp* title = FindText(pp, 1, "売 上 一 覧 表");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->y1, 130);
  EXPECT_TRUE(FindText(pp, 1, "Page-2"));
  const DrawOp* today = FindText(pp, 0, "2024年 05月 02日");
  ASSERT_TRUE(today);
  EXPECT_EQ(today->x1, 3600 - 70);
  EXPECT_EQ(today->y1, 180);
  const DrawOp* top = FindText(pp, 1, "item31");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->x1, 620 - 70);
  EXPECT_GT(top->y1, 330);
  EXPECT_LT(top->y1, 410);
  EXPECT_TRUE(FindText(pp, 0, "対象期間　2024年 04月 01日 ～ 2024年 04月 30日"));
}

TEST_F(ListPrintTest, RowsWithoutSlipNumberNeverStartAPage) {
  StringGrid g = Sales(30);
  g.setRowCount(40);  // empty rows after the list
  ASSERT_TRUE(PrintSalesList(g, Ctx(), &pp));
  EXPECT_EQ(pp.PageCount(), 1);
}

// Pages go on while a row with text remains: a page that would begin on a staff row (no slip
// number) or on an emptied row is printed, in the sales list and in the product totals.
TEST_F(ListPrintTest, PagesGoOnPastRowsWithoutSlipNumber) {
  struct Case {
    const char* name;
    bool products;
    bool staffRows;  // rows 2 .. 33 are staff rows; else row 32 is emptied
  } cases[] = {{"salesStaffRows", false, true}, {"salesEmptiedRow", false, false},
               {"productsEmptiedRow", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringGrid g = Sales(40);
    if (c.staffRows) {
      for (int r = 2; r <= 33; ++r) {
        g.setCell(kSSlip, r, "");
        g.setCell(kSStaff, r, "s" + std::to_string(r));
      }
      g.setFixedRows(34);
    } else {
      g.clearRow(32);
    }
    ASSERT_TRUE(c.products ? PrintProductTotals(g, Ctx(), &pp) : PrintSalesList(g, Ctx(), &pp));
    ASSERT_EQ(pp.PageCount(), 2);
    EXPECT_TRUE(FindText(pp, 1, "item40"));
    if (c.staffRows) {
      EXPECT_TRUE(FindText(pp, 1, "s32"));
    }
  }
}

TEST_F(ListPrintTest, NumbersAndTheThickLineUnderTheFixedRows) {
  StringGrid g = Sales(3);
  g.setCell(kSAmount, 2, "-1500");
  g.setCell(kSAmount, 3, "1234.5");
  g.setCell(kSRatio, 2, "50");
  g.setCell(kSTaxClass, 2, sj("内税"));
  g.setFixedRows(4);  // as the staff totals with two staff rows
  ASSERT_TRUE(PrintSalesList(g, Ctx(), &pp));
  const DrawOp* neg = FindText(pp, 0, "▲1,500");
  ASSERT_TRUE(neg);
  EXPECT_EQ(neg->x1 + MeasureTextWidth(neg->font, neg->fontPixels, neg->text), 2490 - 70);
  EXPECT_TRUE(FindText(pp, 0, "1,234.5"));
  EXPECT_TRUE(FindText(pp, 0, "50%"));
  EXPECT_TRUE(FindText(pp, 0, "内"));
  EXPECT_TRUE(FindText(pp, 0, "原価率"));
  EXPECT_EQ(LineWidthAt(pp, 0, 330), 8);
  EXPECT_EQ(LineWidthAt(pp, 0, 330 + 80 * 3), 8);
  EXPECT_EQ(LineWidthAt(pp, 0, 330 + 80 * 1), 1);
}

TEST_F(ListPrintTest, LongItemShrinksAndBreaksOnCharacters) {
  StringGrid g = Sales(1);
  std::string longItem;
  for (int i = 0; i < 60; ++i) longItem += "あ";
  g.setCell(kSItem, 2, sj(longItem));
  ASSERT_TRUE(PrintSalesList(g, Ctx(), &pp));
  std::vector<const DrawOp*> parts;
  for (const DrawOp& op : pp.GetPage(0).List().ops)
    if (op.kind == DrawKind::TextOut && utf8(op.text).find("あ") != std::string::npos) parts.push_back(&op);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->font.size, 6);
  EXPECT_EQ(utf8(parts[0]->text + parts[1]->text), longItem);
  EXPECT_GT(parts[1]->y1, parts[0]->y1);
}

TEST_F(ListPrintTest, CancelledSetupDrawsNothing) {
  ASSERT_TRUE(PrintSalesList(Sales(1), Ctx(), &pp));
  dialogs_.printerSetups.push_back(false);
  EXPECT_FALSE(PrintSalesList(Sales(40), Ctx(), &pp));
  EXPECT_EQ(pp.PageCount(), 1);  // the earlier recording stays
}

TEST_F(ListPrintTest, ProductTotalsPrintout) {
  StringGrid g = Sales(31);
  g.setCell(kSQty, 2, "-2.5");
  ASSERT_TRUE(PrintProductTotals(g, Ctx(), &pp));
  EXPECT_EQ(pp.PageCount(), 2);
  EXPECT_TRUE(FindText(pp, 0, "商品別売上集計表"));
  const DrawOp* q = FindText(pp, 0, "▲2.5");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->x1 + MeasureTextWidth(q->font, q->fontPixels, q->text), 1870 - 28);
  EXPECT_EQ(LineWidthAt(pp, 1, 330), 8);
  EXPECT_EQ(LineWidthAt(pp, 1, 410), 1);
}

TEST_F(ListPrintTest, PaymentListPrintoutPortraitPages) {
  StringGrid g = Payments(44);
  g.setCell(kPAmount, 1, "-1500");
  for (int r = 2; r < 45; ++r) g.setCell(kPName, r, sj("客") + std::to_string(r));
  ASSERT_TRUE(PrintPaymentList(g, Ctx(), &pp));
  EXPECT_EQ(pp.PageCount(), 2);
  EXPECT_TRUE(FindText(pp, 0, "入 金 一 覧 表"));
  EXPECT_TRUE(FindText(pp, 0, "04/05"));
  EXPECT_TRUE(FindText(pp, 0, "▲1,500"));
  EXPECT_TRUE(FindText(pp, 1, "客44"));
  EXPECT_TRUE(FindText(pp, 1, "Page-2"));
  EXPECT_EQ(Printer::instance().GetOrientation(), PrinterOrientation::Portrait);
}

// A row emptied where page 2 would begin (as F9 leaves it) does not end the printout.
TEST_F(ListPrintTest, PaymentListPagesOnPastAnEmptiedRow) {
  StringGrid g(kPayCols, 2);
  LayoutPaymentGrid(g);
  g.setFixedRows(2);
  g.setRowCount(50);
  for (int r = 2; r < 50; ++r) {
    g.setCell(kPDate, r, "2024/04/05");
    g.setCell(kPName, r, sj("客") + std::to_string(r));
  }
  g.clearRow(44);
  ASSERT_TRUE(PrintPaymentList(g, Ctx(), &pp));
  ASSERT_EQ(pp.PageCount(), 2);
  EXPECT_TRUE(FindText(pp, 1, "客49"));
}

// The lists window prints its payment list with the payment window's layout: the same rows in
// its own columns draw the same pages, the headings of the two windows aside. Long texts of
// several character widths meet the break rules of the name, classification and note.
TEST_F(ListPrintTest, PaymentListDrawsAsThePaymentWindowDoes) {
  std::vector<std::string> longTexts;
  for (const char* unit : {"あ", "m", "ｱ", "i", "W", "客a"})
    for (int n : {9, 13, 17, 21, 26, 31, 37, 45}) {
      std::string t;
      for (int i = 0; i < n; ++i) t += unit;
      longTexts.push_back(sj(t));
    }
  const int rows = static_cast<int>(longTexts.size());
  StringGrid pay(payments::kColCount, payments::kStartRows);
  payments::HAKUSI(pay);
  pay.setRowCount(rows + 2);
  StringGrid list(kPayCols, 2);
  LayoutPaymentGrid(list);
  list.setRowCount(rows + 2);
  list.setFixedRows(2);
  auto both = [&](int payCol, int listCol, int r, const std::string& t) {
    pay.setCell(payCol, r, t);
    list.setCell(listCol, r, t);
  };
  both(payments::kClass, kPKind, 1, sj("【　合　　計　】"));
  both(payments::kAmount, kPAmount, 1, "-1234567");
  for (int r = 2; r < rows + 2; ++r) {
    const std::string& t = longTexts[static_cast<size_t>(r - 2)];
    list.setCell(kPNo, r, std::to_string(r - 1));  // the payment window counts its own
    both(payments::kDate, kPDate, r, "2024/04/05");
    both(payments::kCode, kPCode, r, std::to_string(r));
    both(payments::kName, kPName, r, t);
    both(payments::kClass, kPKind, r, sj("x\r") + t);
    both(payments::kAmount, kPAmount, r, std::to_string(r * 1000 - 20000));
    both(payments::kDue, kPDue, r, r % 3 ? "" : "2024/06/30");
    both(payments::kNo, kPNumber, r, std::to_string(900 + r));
    both(payments::kNote, kPNote, r, t);
  }
  const ListPrintContext ctx = Ctx();
  TPrintPreview payPp;
  uint8_t cancelled = 0;
  payments::PrintPaymentList(Printer::instance(), &payPp, {pay, ctx.from, ctx.to, ctx.today},
                             cancelled);
  ASSERT_EQ(cancelled, 0);
  ASSERT_TRUE(PrintPaymentList(list, ctx, &pp));
  ASSERT_EQ(pp.PageCount(), 2);
  ASSERT_EQ(payPp.PageCount(), 2);

  // Every drawn text but the headings (at y 485), empty texts left out, with its place and font.
  auto drawn = [](const TPrintPreview& p, int page, std::vector<std::string>* headings) {
    std::vector<std::string> out;
    for (const DrawOp& op : p.GetPage(page).List().ops) {
      if (op.kind == DrawKind::TextOut && op.text.empty()) continue;
      const std::string s = std::to_string(static_cast<int>(op.kind)) + " " +
                            std::to_string(op.x1) + "," + std::to_string(op.y1) + "," +
                            std::to_string(op.x2) + "," + std::to_string(op.y2) + " " +
                            utf8(op.font.name) + "/" + std::to_string(op.font.size) + "/" +
                            std::to_string(op.font.color) + " pen " +
                            std::to_string(op.pen.width) + " " + utf8(op.text);
      if (op.kind == DrawKind::TextOut && op.y1 == 485) headings->push_back(s);
      else out.push_back(s);
    }
    return out;
  };
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    std::vector<std::string> payHeads, listHeads;
    const auto list = drawn(pp, page, &listHeads), pay = drawn(payPp, page, &payHeads);
    ASSERT_EQ(list.size(), pay.size());
    for (size_t i = 0; i < list.size(); ++i) ASSERT_EQ(list[i], pay[i]) << i;
    ASSERT_EQ(listHeads.size(), payHeads.size());
  }
  for (const char* head : {"code", "種別", "期　日"}) EXPECT_TRUE(FindText(pp, 0, head)) << head;
  for (const char* head : {"ｺｰﾄﾞ", "入金分類", "手形期日"}) EXPECT_FALSE(FindText(pp, 0, head));
  const DrawOp* amountHead = FindText(pp, 0, "金　　額");
  ASSERT_TRUE(amountHead);
  const int w = MeasureTextWidth(amountHead->font, amountHead->fontPixels, amountHead->text);
  EXPECT_EQ(amountHead->x1, static_cast<int>(1754 + (2100 - 1754 - w) / 2.0) - 28);
}

class YearPrintTest : public ListPrintTest {
 protected:
  void SetUp() override {
    ListPrintTest::SetUp();
    LayoutYearGrid(grid, D(2024, 4, 1));
  }
  void Customer(int r, int code, const char* kzan) {
    if (r >= grid.rowCount()) grid.setRowCount(r + 1);
    grid.setCell(1, r, std::to_string(code));
    grid.setCell(3, r, "c" + std::to_string(code));
    grid.setCell(4, r, kzan);
  }
  StringGrid grid;
};

TEST_F(YearPrintTest, FirstColumnOfTheChosenMonth) {
  const int expected[] = {1, 1, 1, 5, 9, 13, 17, 21, 25, 29, 33, 37};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(PrintFirstColumnFor(k, 99), expected[k]) << k;
  EXPECT_EQ(PrintFirstColumnFor(-1, 99), 99);
}

TEST_F(YearPrintTest, ThreeMonthsWithTaxInParenthesesAndSkippedRows) {
  grid.setCell(4, 1, "100");
  Customer(2, 7, "0");  // all zero: skipped
  Customer(3, 8, "1000");
  grid.setCell(SalesCol(10), 3, "10500");
  grid.setCell(TaxCol(10), 3, "500");
  grid.setCell(BalanceCol(12), 3, "-2500");
  ASSERT_TRUE(PrintYearTable(grid, sj("3月"), PrintFirstColumnFor(11, 1), &pp, D(2024, 5, 2)));
  ASSERT_EQ(pp.PageCount(), 1);
  EXPECT_TRUE(FindText(pp, 0, "売掛管理表 (3月分)"));
  EXPECT_TRUE(FindText(pp, 0, "2024年 5月 2日"));
  EXPECT_TRUE(FindText(pp, 0, "1月売上"));
  EXPECT_TRUE(FindText(pp, 0, "12月残高"));
  EXPECT_FALSE(FindText(pp, 0, "c7"));
  const DrawOp* sales = FindText(pp, 0, "10,500");
  const DrawOp* tax = FindText(pp, 0, "(500)");
  ASSERT_TRUE(sales && tax);
  EXPECT_EQ(sales->x1 + MeasureTextWidth(sales->font, sales->fontPixels, sales->text), 1660);
  EXPECT_GT(tax->y1, sales->y1);
  EXPECT_TRUE(FindText(pp, 0, "-2,500"));
  EXPECT_EQ(LineWidthAt(pp, 0, 380), 5);  // under the total row on page 1
}

TEST_F(YearPrintTest, TwentyTwoPrintableRowsMakeTwoPages) {
  grid.setCell(4, 1, "21");
  for (int i = 0; i < 21; ++i) Customer(2 + i, 100 + i, "1");
  Customer(23, 900, "0");  // trailing rows that print nothing start no page
  ASSERT_TRUE(PrintYearTable(grid, sj("4月"), 1, &pp));
  ASSERT_EQ(pp.PageCount(), 2);
  EXPECT_TRUE(FindText(pp, 1, "c120"));
  EXPECT_EQ(LineWidthAt(pp, 1, 380), 1);
  // A table of skipped rows only prints one page of frame and headings.
  LayoutYearGrid(grid, D(2024, 4, 1));
  ClearYearTable(grid);
  ASSERT_TRUE(PrintYearTable(grid, sj("4月"), 1, &pp));
  EXPECT_EQ(pp.PageCount(), 1);
}

TEST_F(YearPrintTest, PrintoutStopsAt999Pages) {
  const int rows = 999 * 21 + 5;  // the total row and enough customers for 1000 pages
  grid.setRowCount(2 + rows);
  grid.setCell(4, 1, "1");
  for (int i = 0; i < rows; ++i) grid.setCell(4, 2 + i, "1");
  ASSERT_TRUE(PrintYearTable(grid, sj("4月"), 1, &pp));
  EXPECT_EQ(pp.PageCount(), 999);
}

// The slip dates of the sales list and the staff totals are drawn whole, never narrowed: centred
// in the room between the date column's 2-pixel rules (225 and 455, shifted 70 left), in the
// size that fits it.
TEST_F(ListPrintTest, SalesAndStaffDatesAreWholeInTheirColumn) {
  for (const bool staff : {false, true}) {
    SCOPED_TRACE(staff);
    StringGrid g = Sales(3);
    for (int r = 2; r < 5; ++r) g.setCell(kSDate, r, "2024/06/01");
    if (staff) {
      g.setCell(kSStaff, 1, sj("< 総合計 >"));
      g.setFixedRows(3);
    }
    ASSERT_TRUE(PrintSalesList(g, Ctx(), &pp));
    int dates = 0;
    for (const TextBox& t : TextBoxes(pp.GetPage(0).List())) {
      if (t.text != "2024/06/01") continue;
      ++dates;
      EXPECT_EQ(t.stretch, 100);
      const int left = t.left - (225 - 70 + 2), right = (455 - 70 - 2) - t.right;
      EXPECT_GE(left, 0);
      EXPECT_GE(right, 0);
      EXPECT_LE(std::abs(left - right), 1);
    }
    EXPECT_EQ(dates, 3);
  }
}

// Every printout of the two windows with nine- and ten-digit amounts: each text stays between
// its ruled lines and off the other texts, the amounts too wide for their columns drawn
// narrower and whole.
enum class Listing { Sales, Staff, Products, Payments, Year };

class TenDigitListTest : public YearPrintTest, public ::testing::WithParamInterface<Listing> {
 protected:
  // Sales lines of ten-digit amounts, a negative one among them, under a total row of more.
  StringGrid TenDigitSales(bool staffRows) {
    StringGrid g = Sales(4);
    auto amounts = [&](int r, const char* sign) {
      const std::string s = sign;
      g.setCell(kSQty, r, s + "1234567.125");
      g.setCell(kSUnit, r, sj("個"));
      g.setCell(kSPrice, r, s + "3000000000");
      g.setCell(kSCost, r, s + "2500000000");
      g.setCell(kSAmount, r, s + "3000000000");
      g.setCell(kSCostAmount, r, s + "2500000000");
      g.setCell(kSProfit, r, s + "500000000");
      g.setCell(kSRatio, r, "83.3");
      g.setCell(kSCode, r, "99999");
      g.setCell(kSName, r, sj("株式会社テスト商事"));
      g.setCell(kSTaxClass, r, sj("外税"));
      g.setCell(kSStaff, r, sj("担当一"));
    };
    for (int r = 2; r < 6; ++r) amounts(r, r == 3 ? "-" : "");
    for (int col : {kSAmount, kSCostAmount}) g.setCell(col, 1, "9876543210");
    g.setCell(kSProfit, 1, "-1234567890");
    if (staffRows) {
      g.setCell(kSSlip, 2, "");
      g.setCell(kSStaff, 1, sj("< 総合計 >"));
      g.setFixedRows(3);
    }
    return g;
  }
  StringGrid TenDigitPayments() {
    StringGrid g = Payments(4);
    g.setCell(kPAmount, 1, "-12345678901");
    for (int r = 2; r < 5; ++r) {
      g.setCell(kPCode, r, "99999");
      g.setCell(kPName, r, sj("株式会社テスト商事"));
      g.setCell(kPKind, r, sj("x\r振込"));
      g.setCell(kPAmount, r, r == 3 ? "-3000000000.125" : "3000000000");
      g.setCell(kPDue, r, "2024/06/30");
      g.setCell(kPNumber, r, "12345678");
      g.setCell(kPNote, r, sj("備考"));
    }
    return g;
  }
  // The total row and customers of nine- and ten-digit figures in every printed month.
  void TenDigitYear() {
    for (int r = 1; r <= 3; ++r) {
      if (r > 1) Customer(r, 99999 - r, "0");
      for (int c = 4; c <= 52; ++c) grid.setCell(c, r, r == 1 ? "1241726894" : "366375164");
      grid.setCell(TaxCol(1), r, r == 1 ? "124172689" : "36637516");
      grid.setCell(BalanceCol(2), r, "-1241726894");
    }
  }
  bool Print() {
    switch (GetParam()) {
      case Listing::Sales: return PrintSalesList(TenDigitSales(false), Ctx(), &pp);
      case Listing::Staff: return PrintSalesList(TenDigitSales(true), Ctx(), &pp);
      case Listing::Products: return PrintProductTotals(TenDigitSales(false), Ctx(), &pp);
      case Listing::Payments: return PrintPaymentList(TenDigitPayments(), Ctx(), &pp);
      case Listing::Year:
        TenDigitYear();
        return PrintYearTable(grid, sj("4月"), 1, &pp, D(2024, 5, 2));
    }
    return false;
  }
};

TEST_P(TenDigitListTest, EveryTextKeepsToItsCell) {
  ASSERT_TRUE(Print());
  ASSERT_EQ(pp.PageCount(), 1);
  const DisplayList& page = pp.GetPage(0).List();
  for (const std::string& overrun : CellOverruns(page)) ADD_FAILURE() << overrun;
  EXPECT_FALSE(NarrowedTexts(page).empty());
  const char* whole = GetParam() == Listing::Year ? "1,241,726,894"
                      : GetParam() == Listing::Payments ? "▲12,345,678,901" : "▲3,000,000,000";
  EXPECT_TRUE(FindText(pp, 0, whole)) << whole;
}

std::string ListingName(const ::testing::TestParamInfo<Listing>& i) {
  static const char* const names[] = {"Sales", "Staff", "Products", "Payments", "Year"};
  return names[static_cast<int>(i.param)];
}

INSTANTIATE_TEST_SUITE_P(Printouts, TenDigitListTest,
                         ::testing::Values(Listing::Sales, Listing::Staff, Listing::Products,
                                           Listing::Payments, Listing::Year),
                         ListingName);

}  // namespace
}  // namespace vm::test
