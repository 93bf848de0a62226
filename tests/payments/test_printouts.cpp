// The payment list and ledger printouts, recorded against the virtual printer (page units are
// device pixels there).
#include "payments/ledgerprint.h"
#include "payments/paymentprint.h"

#include "payments/ledger.h"
#include "payments/paymentlist.h"
#include "payments_fixture.h"
#include "preview/printpreview.h"
#include "preview/metafile.h"
#include "platform/textfit.h"
#include "support/cell_bounds.h"

namespace vm::test {
namespace {

// Tests print the payment list and the ledger into a print preview, then check the recorded draw
// operations: page counts, which texts land on which page, and their positions, fonts and widths.
// Each fixture fills a StringGrid, and its record() passes the grid, the Printer instance, the
// preview and the flag bytes to the print function. Pages are read back through GetPage(i).List().
// Texts returns the TextOut operations whose text equals the given string exactly, so a count of
// one means the text was drawn once on that page.
std::vector<const DrawOp*> Texts(const DisplayList& l, const std::string& sjisText) {
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : l.ops)
    if (op.kind == DrawKind::TextOut && op.text == sjisText) out.push_back(&op);
  return out;
}
// Measures with the font and pixel size the text was drawn with, so x1 plus this width is the
// drawn text's right edge.
int Width(const DrawOp& op) { return MeasureTextWidth(op.font, op.fontPixels, op.text); }

class PaymentListPrintTest : public PaymentsTest {
 protected:
  // Runs the base setup first, then HAKUSI on the grid, and only then writes the kClass cell of
  // row 1, so HAKUSI cannot affect that cell.
  void SetUp() override {
    PaymentsTest::SetUp();
    payments::HAKUSI(grid_);
    grid_.setCell(payments::kClass, 1, sj("【　合　　計　】"));
  }
  // Only grows the row count and never shrinks it, so a test that needs an exact count sets it
  // afterwards. For example, fill(3) writes grid rows 2..4 with numbers 1002..1004 and names
  // N2..N4.
  void fill(int rows) {  // payment rows 2 .. rows+1
    grid_.setRowCount(std::max(grid_.rowCount(), rows + 2));
    for (int r = 2; r < rows + 2; ++r) {
      grid_.setCell(payments::kNo, r, std::to_string(1000 + r));
      grid_.setCell(payments::kName, r, "N" + std::to_string(r));
      grid_.setCell(payments::kDate, r, "2024/05/10");
      grid_.setCell(payments::kAmount, r, "1000");
    }
  }
  void record() {
    payments::PaymentListInput in{grid_, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31),
                                  EncodeDate(2024, 6, 1)};
    // Prints to the Printer singleton with pp_ as the target, so each call adds its pages to the
    // same preview object.
    payments::PrintPaymentList(Printer::instance(), &pp_, in, cancelled_);
  }
  StringGrid grid_{payments::kColCount, payments::kStartRows};
  TPrintPreview pp_;
  // Read after record(); a cancelled setup leaves it at 1.
  uint8_t cancelled_ = 0;
};

TEST_F(PaymentListPrintTest, FortyFourthRowOpensPageTwoAndExactFitAddsNoPage) {
  const struct {
    int paymentRows;
    int pages;
  } cases[] = {{42, 1}, {43, 2}, {10, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paymentRows);
    // The grid is reused across cases, so it is reset before each case.
    payments::HAKUSI(grid_);
    fill(c.paymentRows);
    // Trims rows left over from a longer earlier case, because fill never shrinks the grid.
    grid_.setRowCount(c.paymentRows + 2);
    record();
    ASSERT_EQ(pp_.PageCount(), c.pages);
    EXPECT_EQ(Texts(pp_.GetPage(c.pages - 1).List(), "Page-" + std::to_string(c.pages)).size(), 1u);
    if (c.pages == 2) {
      const auto& p2 = pp_.GetPage(1).List();
      ASSERT_EQ(Texts(p2, "N44").size(), 1u);  // grid row 44 in the first slot of page 2
      // The running number is the grid row minus one: row 44 prints 43.
      EXPECT_EQ(Texts(p2, "43").size(), 1u);    // its running number
      EXPECT_EQ(Texts(p2, sj("入 金 一 覧 表")).size(), 1u);
    }
  }
}

// Rows deleted with F9 leave empty rows; one where page 2 would begin does not end the printout.
TEST_F(PaymentListPrintTest, EmptiedRowWherePageTwoBeginsDoesNotEndThePrintout) {
  payments::HAKUSI(grid_);
  fill(50);
  grid_.setRowCount(52);
  // Empties grid row 44, the first slot of page 2. With 50 payment rows the last one is grid row
  // 51, which must still print on page 2.
  grid_.clearRow(44);
  record();
  ASSERT_EQ(pp_.PageCount(), 2);
  EXPECT_EQ(Texts(pp_.GetPage(1).List(), "N51").size(), 1u);
}

TEST_F(PaymentListPrintTest, NegativeAmountWithTriangleEndsAtItsEdge) {
  fill(1);
  grid_.setCell(payments::kAmount, 2, "-1500");
  record();
  ASSERT_EQ(pp_.PageCount(), 1);
  auto ops = Texts(pp_.GetPage(0).List(), sj("▲") + "1,500");
  ASSERT_EQ(ops.size(), 1u);
  // The amount is right-aligned, so its right edge must fall on 2080 − 28 = 2052.
  EXPECT_EQ(ops[0]->x1 + Width(*ops[0]), 2080 - 28);  // the page sits 28 units left
  // The y range bounds the first payment row's band.
  EXPECT_GE(ops[0]->y1, 650);
  EXPECT_LT(ops[0]->y1, 730);
}

TEST_F(PaymentListPrintTest, SolidLineUnderTotalAndSubtotalsOnPageOneOnly) {
  fill(50);
  grid_.setFixedRows(4);  // total row and two subtotal rows
  record();
  ASSERT_EQ(pp_.PageCount(), 2);
  // Matches only horizontal lines drawn with a solid pen 8 units wide at exactly y.
  auto solidAt = [](const DisplayList& l, int y) {
    for (const DrawOp& op : l.ops)
      if (op.kind == DrawKind::LineTo && op.y1 == y && op.y2 == y && op.pen.width == 8 &&
          op.pen.style == PenStyle::Solid)
        return true;
    return false;
  };
  EXPECT_TRUE(solidAt(pp_.GetPage(0).List(), 570));
  // 570 + 80 × 3 = 810 lies below the three fixed rows, at 80 units per row. That rule belongs to
  // page 1 alone.
  EXPECT_TRUE(solidAt(pp_.GetPage(0).List(), 570 + 80 * 3));
  EXPECT_TRUE(solidAt(pp_.GetPage(1).List(), 570));
  EXPECT_FALSE(solidAt(pp_.GetPage(1).List(), 570 + 80 * 3));
}

TEST_F(PaymentListPrintTest, LongNameTakesTwoSmallLinesAndANoteThatFitsSmallTakesOne) {
  fill(1);
  std::string name, note;
  for (int i = 0; i < 40; ++i) name += sj("あ");
  for (int i = 0; i < 9; ++i) note += sj("い");
  grid_.setCell(payments::kName, 2, name);
  grid_.setCell(payments::kNote, 2, note);
  record();
  ASSERT_EQ(pp_.PageCount(), 1);
  std::vector<const DrawOp*> nameParts;
  // find(...) == 0 keeps texts that begin with the character, so both halves of the split name are
  // collected and nothing else.
  for (const DrawOp& op : pp_.GetPage(0).List().ops)
    if (op.kind == DrawKind::TextOut && op.text.find(sj("あ")) == 0)
      nameParts.push_back(&op);
  ASSERT_EQ(nameParts.size(), 2u);
  // The two parts joined must give back the whole name, so the split loses or repeats no
  // character.
  EXPECT_EQ(nameParts[0]->text + nameParts[1]->text, name);
  EXPECT_EQ(nameParts[0]->font.size, 6);
  EXPECT_EQ(nameParts[1]->x1, nameParts[0]->x1);
  EXPECT_GT(nameParts[1]->y1, nameParts[0]->y1);
  auto notes = Texts(pp_.GetPage(0).List(), note);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->font.size, 6);
  // The note starts 2550 − 620 = 1930 units right of the name.
  EXPECT_EQ(notes[0]->x1 - nameParts[0]->x1, 2550 - 620);
}

TEST_F(PaymentListPrintTest, EmptyRowsBelowTheListGetOnlyTheirRunningNumbers) {
  fill(3);  // payment rows 2..4 of a 27-row grid
  record();
  ASSERT_EQ(pp_.PageCount(), 1);
  const auto& p = pp_.GetPage(0).List();
  // Payment rows occupy grid rows 2..26 of the 27-row grid, so running numbers reach 25 even where
  // rows are empty. No 26 is drawn.
  for (int n = 4; n <= 25; ++n) EXPECT_EQ(Texts(p, std::to_string(n)).size(), 1u) << n;
  EXPECT_TRUE(Texts(p, "26").empty());
  int dates = 0;
  for (const DrawOp& op : p.ops)
    if (op.kind == DrawKind::TextOut && op.text == "05/10") ++dates;
  EXPECT_EQ(dates, 3);
}

TEST_F(PaymentListPrintTest, CancelledSetupDrawsNothing) {
  fill(3);
  // Queues a cancelled answer for the next setup dialog.
  boxes_.printerSetups = {false};
  record();
  EXPECT_EQ(cancelled_, 1);
  EXPECT_EQ(pp_.PageCount(), 0);
}

class LedgerPrintTest : public PaymentsTest {
 protected:
  // A ledger of `n` rows: opening row, then rows with balances.
  void fill(int n) {
    // Never fewer rows than kStartRows, even for a short ledger.
    grid_.setRowCount(std::max(n + 1, ledger::kStartRows));
    grid_.setCell(ledger::kDateNo, 1, "  04/01");
    grid_.setCell(ledger::kText, 1, sj("  繰　越　残　高\r"));
    grid_.setCell(ledger::kBalance, 1, "1000");
    for (int r = 2; r <= n; ++r) {
      grid_.setCell(ledger::kDateNo, r, "  04/10\r   " + std::to_string(1000 + r));
      grid_.setCell(ledger::kText, r, "ITEM" + std::to_string(r) + "\rSECOND" + std::to_string(r));
      grid_.setCell(ledger::kDebit, r, "100");
      grid_.setCell(ledger::kBalance, r, std::to_string(1000 + 100 * (r - 1)));
      grid_.setCell(ledger::kKey, r, "k");
    }
  }
  void record(int first, int last) {
    ledger::LedgerPrintInput in{grid_, "5", sj("山田商店"), first, last};
    ledger::PrintLedger(Printer::instance(), &pp_, in, {show_, skip_, cancelled_});
  }
  StringGrid grid_{ledger::kColCount, ledger::kStartRows};
  TPrintPreview pp_;
  // show_ asks for the setup dialog, skip_ is the continuous-print flag, and cancelled_ reports a
  // cancel back.
  uint8_t show_ = 1, skip_ = 0, cancelled_ = 0;
};

TEST_F(LedgerPrintTest, SecondPageCarriesTheLastRowOfTheFirst) {
  fill(30);
  // Thirty rows do not fit one page. Page 1 ends with grid row 23.
  record(1, 30);
  ASSERT_EQ(pp_.PageCount(), 2);
  const auto& p1 = pp_.GetPage(0).List();
  const auto& p2 = pp_.GetPage(1).List();
  EXPECT_EQ(Texts(p1, "ITEM23").size(), 1u);
  EXPECT_TRUE(Texts(p1, "ITEM24").empty());
  auto carry = Texts(p2, sj("前　頁　繰　越"));
  ASSERT_EQ(carry.size(), 1u);
  // The carry line opens page 2 at the text column x 410 and the first row's y 570.
  EXPECT_EQ(carry[0]->x1, 410);
  EXPECT_EQ(carry[0]->y1, 570);
  EXPECT_EQ(Texts(p2, "SECOND23").size(), 1u);  // its own second line
  // Row 23's balance is 1000 + 100 × 22 = 3200, printed with a comma.
  EXPECT_EQ(Texts(p2, "3,200").size(), 1u);     // its balance
  EXPECT_TRUE(Texts(p2, "04/10").size() == 7u); // dates of rows 24..30 only
  auto last = Texts(p2, "ITEM30");
  ASSERT_EQ(last.size(), 1u);
  // Ledger rows are 150 units apart, and row 30 is the seventh below the carry line: 570 + 1050.
  EXPECT_EQ(last[0]->y1, 570 + 150 * 7);
  EXPECT_EQ(Texts(p2, sj("単価")).size(), 1u);  // the preview build's heading
}

// Ten-digit amounts in every amount column, a negative balance, a month total and a long slip
// number: each text stays between the ruled lines and off the other texts, the amounts too
// wide drawn narrower and whole.
TEST_F(LedgerPrintTest, TenDigitAmountsKeepToTheirCells) {
  fill(4);
  for (int r = 2; r <= 4; ++r) {
    grid_.setCell(ledger::kDateNo, r, "  04/10\r   " + std::string("1234567890"));
    grid_.setCell(ledger::kQty, r, "-1234567.125");
    grid_.setCell(ledger::kUnit, r, sj("ケース"));
    grid_.setCell(ledger::kPrice, r, "3000000000.5");
    grid_.setCell(ledger::kDebit, r, "3000000000");
    grid_.setCell(ledger::kCredit, r, "-2500000000");
    grid_.setCell(ledger::kBalance, r, "-12345678901");
  }
  grid_.setCell(ledger::kText, 5, sj("【 4月計 】\r"));
  grid_.setCell(ledger::kDebit, 5, "9000000000");
  grid_.setCell(ledger::kCredit, 5, "7500000000");
  grid_.setCell(ledger::kKey, 5, "kei");
  record(1, 5);
  ASSERT_EQ(pp_.PageCount(), 1);
  const DisplayList& page = pp_.GetPage(0).List();
  // Reports each overrun as its own failure, so every offending text is listed.
  for (const std::string& overrun : CellOverruns(page)) ADD_FAILURE() << overrun;
  // The balance is drawn whole, with commas, once per data row: three rows.
  EXPECT_EQ(Texts(page, "-12,345,678,901").size(), 3u);
  EXPECT_EQ(Texts(page, "9,000,000,000").size(), 1u);
  // At least one too-wide amount must have been narrowed rather than cut.
  EXPECT_FALSE(NarrowedTexts(page).empty());
}

TEST_F(PaymentListPrintTest, TenDigitAmountsKeepToTheirCells) {
  fill(3);
  // The total row's amount, a negative value, must print with the triangle mark in place of the
  // minus sign.
  grid_.setCell(payments::kAmount, 1, "-12345678901");
  for (int r = 2; r <= 4; ++r) {
    grid_.setCell(payments::kAmount, r, r == 3 ? "-3000000000.125" : "3000000000");
    grid_.setCell(payments::kCode, r, "99999");
    grid_.setCell(payments::kClass, r, sj("振込"));
    grid_.setCell(payments::kDue, r, "2024/06/30");
    grid_.setCell(payments::kNo, r, "12345678");
  }
  record();
  ASSERT_EQ(pp_.PageCount(), 1);
  const DisplayList& page = pp_.GetPage(0).List();
  for (const std::string& overrun : CellOverruns(page)) ADD_FAILURE() << overrun;
  EXPECT_EQ(Texts(page, sj("▲12,345,678,901")).size(), 1u);
  EXPECT_FALSE(NarrowedTexts(page).empty());
}

TEST_F(LedgerPrintTest, MonthPrintBringsInTheBalanceBeforeIt) {
  fill(4);
  // Row 4 becomes the April total, marked by the kei key, and holds no balance.
  grid_.setCell(ledger::kText, 4, sj("【 4月計 】\r"));
  grid_.setCell(ledger::kBalance, 4, "");
  grid_.setCell(ledger::kKey, 4, "kei");
  grid_.setCell(ledger::kDateNo, 5, "  05/02\r   1009");
  grid_.setCell(ledger::kText, 5, "MAYITEM\r");
  grid_.setCell(ledger::kCredit, 5, "-1500");
  grid_.setCell(ledger::kBalance, 5, "-1500");
  grid_.setCell(ledger::kKey, 5, "k");
  grid_.setCell(ledger::kText, 6, sj("【 5月計 】\r"));
  grid_.setCell(ledger::kKey, 6, "kei");
  // Chooses the rows to print for the named month. The range must start after April, so April's
  // own rows are left out.
  const ledger::PrintRange range = ledger::HANI(grid_, 2, sj("5月"));
  ASSERT_TRUE(range.printable);
  record(range.firstRow, range.lastRow);
  ASSERT_EQ(pp_.PageCount(), 1);
  const auto& p = pp_.GetPage(0).List();
  auto brought = Texts(p, sj("繰　越　残　高"));
  ASSERT_EQ(brought.size(), 1u);
  EXPECT_EQ(brought[0]->y1, 600);  // a month-total row writes at the amounts y
  // Row 3, the row before the April total, holds 1000 + 100 × 2 = 1200, which is brought forward.
  EXPECT_EQ(Texts(p, "1,200").size(), 1u);  // balance of the row before the month total
  auto negative = Texts(p, "-1,500");
  ASSERT_EQ(negative.size(), 2u);  // credit and balance
  // Negative amounts are drawn in color 0x0000FF, both the credit and the balance.
  for (const DrawOp* op : negative) EXPECT_EQ(op->font.color, 0x0000FFu);
  EXPECT_TRUE(Texts(p, "ITEM2").empty());
}

TEST_F(LedgerPrintTest, FirstMonthStartsWithTheOpeningRowAsItIs) {
  fill(3);
  grid_.setCell(ledger::kText, 4, sj("【 4月計 】\r"));
  grid_.setCell(ledger::kKey, 4, "kei");
  // Asking for the first month returns a range that starts at the opening row itself.
  const ledger::PrintRange range = ledger::HANI(grid_, 1, sj("4月"));
  ASSERT_TRUE(range.printable);
  record(range.firstRow, range.lastRow);
  ASSERT_EQ(pp_.PageCount(), 1);
  const auto& p = pp_.GetPage(0).List();
  // The opening row prints as stored, leading spaces included, rather than as a brought-forward
  // line.
  auto opening = Texts(p, sj("  繰　越　残　高"));
  ASSERT_EQ(opening.size(), 1u);
  EXPECT_EQ(opening[0]->y1, 570);
  EXPECT_EQ(Texts(p, "1,000").size(), 1u);  // its own balance
  EXPECT_EQ(Texts(p, "ITEM2").size(), 1u);
}

TEST_F(LedgerPrintTest, WideDescriptionShrinksAndBreaksIntoTwoLines) {
  fill(2);
  std::string wide;
  for (int i = 0; i < 80; ++i) wide += sj("あ");
  // Eighty characters, far wider than the description cell, followed by an empty second line.
  grid_.setCell(ledger::kText, 2, wide + "\r");
  record(1, 2);
  ASSERT_EQ(pp_.PageCount(), 1);
  std::vector<const DrawOp*> parts;
  for (const DrawOp& op : pp_.GetPage(0).List().ops)
    if (op.kind == DrawKind::TextOut && op.x1 == 410 && op.text.find(sj("あ")) == 0)
      parts.push_back(&op);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->text + parts[1]->text, wide);
  EXPECT_EQ(parts[0]->font.size, 6);
  EXPECT_EQ(parts[0]->y1, 720);
  EXPECT_GT(parts[1]->y1, parts[0]->y1);
  // Every part stays within 913 units, yet the parts together exceed it, so the break was needed.
  EXPECT_LE(Width(*parts[0]), 913);
  EXPECT_GT(Width(*parts[0]) + Width(*parts[1]), 913);
}

// A long customer name in the heading keeps to the dotted line it stands on (650 to 2400),
// narrowed no further than the floor and cut past it with its mark.
TEST_F(LedgerPrintTest, LongCustomerNameKeepsToItsLine) {
  fill(2);
  std::string name;
  for (int i = 0; i < 3; ++i) name += sj("株式会社ベルモラン販売管理システムズ東日本営業本部");
  ledger::LedgerPrintInput in{grid_, "12345", name, 1, 2};
  // Built with its own input so the heading carries this slip number and the long name.
  ledger::PrintLedger(Printer::instance(), &pp_, in, {show_, skip_, cancelled_});
  ASSERT_EQ(pp_.PageCount(), 1);
  const TextBox* heading = nullptr;
  const std::vector<TextBox> boxes = TextBoxes(pp_.GetPage(0).List());
  for (const TextBox& t : boxes)
    if (t.text.find("[ 12345 ]") == 0) heading = &t;
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->left, 650);
  EXPECT_LE(heading->right, 2400);
  // The text may be narrowed, but never below kLeastStretch. Beyond that it is cut.
  EXPECT_GE(heading->stretch, kLeastStretch);
  // Compares the trailing bytes with the cut-mark literal.
  EXPECT_EQ(heading->text.substr(heading->text.size() - 3), "…");
}

// A customer without a start date: the opening row prints its text and balance but no date
// (a date of 0 once printed as 12/30).
TEST_F(LedgerPrintTest, OpeningRowWithoutStartDatePrintsNoDate) {
  // Records one payment for customer 5, so the ledger holds one dated row after the opening row.
  append(kNyuukinDb, Encode(Payment(1001, 5, EncodeDate(2024, 5, 2), 300, "現　　金")));
  const ledger::YearBounds year = ledger::KIKAN(EncodeDate(2024, 4, 1), 0);
  // The temporary data must build before the ledger can be read.
  ASSERT_TRUE(ledger::TEMP_DB(year));
  ledger::LedgerCustomer c;
  c.K_CODE = 5;
  // Gives the customer an opening balance of 1000 and sets no start date.
  c.KZAN = Currency::fromYen(1000);
  ledger::BuildLedger(grid_, c, year);
  const ledger::PrintRange range = ledger::HANI(grid_, 0, sj("年間"));
  ASSERT_TRUE(range.printable);
  record(range.firstRow, range.lastRow);
  ASSERT_EQ(pp_.PageCount(), 1);
  const auto& p = pp_.GetPage(0).List();
  // No date may appear for the opening row; only the payment's own date prints.
  EXPECT_TRUE(Texts(p, "12/30").empty());
  EXPECT_EQ(Texts(p, "05/02").size(), 1u);
  auto opening = Texts(p, sj("  繰　越　残　高"));
  ASSERT_EQ(opening.size(), 1u);
  EXPECT_EQ(opening[0]->y1, 570);
  EXPECT_EQ(Texts(p, "1,000").size(), 1u);
}

// The first printout after continuous printing set the flag shows the set-up dialog and clears
// the flag, so later ledger prints go straight to the printer again.
TEST_F(LedgerPrintTest, ContinuousPrintFlagAsksOnceAndIsCleared) {
  fill(3);
  show_ = 0;
  skip_ = 1;
  record(1, 3);
  // The first print clears the flag even though show_ is 0.
  EXPECT_EQ(skip_, 0);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].kind, "printer");
  // The single setup box was opened for the preview.
  EXPECT_EQ(boxes_.boxes[0].text, "preview");  // recorded: the set-up of a preview
  record(1, 3);
  // The second print opens no further dialog.
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(pp_.PageCount(), 1);
}

TEST_F(LedgerPrintTest, SetupShownOnlyWhenAskedAndCancelStops) {
  fill(3);
  show_ = 0;
  record(1, 3);
  // With show_ at 0 and no flag set, the page is printed without any dialog.
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(pp_.PageCount(), 1);
  show_ = 1;
  boxes_.printerSetups = {false};
  record(1, 3);
  // A cancelled setup sets cancelled_ to 1.
  EXPECT_EQ(cancelled_, 1);
}

}  // namespace
}  // namespace vm::test
