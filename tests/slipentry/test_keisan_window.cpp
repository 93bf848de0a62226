// The slip grid in the main window: typing through the floating editors, their keys, the line
// commands and the tax and rate controls, each ending in the recalculated totals.
#include <gtest/gtest.h>
#include <QHeaderView>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QScrollBar>
#include <fstream>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "slipentry/mainwindow.h"
#include "store/sessioncopies.h"

namespace vm {
namespace {

// Each test starts from a new window whose program folder is a fresh temporary directory; tests
// read the boxes, answers and beeps recorded in dialogs_ rather than showing real dialogs.
class SlipWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The folder and the session copies are set before the window is built, so the new window
    // starts from this test's empty state and not from an earlier test's.
    SetProgramFolder(dir_.path().toStdString());
    ResetUnderscoreCopies();
    w_ = std::make_unique<TVELMORAN>();
    // Cleared after construction, so tests count only the boxes and beeps their own steps cause.
    dialogs_.clear();
  }
  void TearDown() override {
    // The window is destroyed while the program folder still points at the temporary directory;
    // only then is the folder reset.
    w_.reset();
    SetProgramFolder({});
  }
  // Puts the cursor on a cell and opens its editor, as a click does.
  void Focus(int col, int row) {
    // Column first, then row, then LayEditorForCell, which shows the numeric editor NumP for
    // columns 5, 7 and 8 and the text editor EditP for the text columns, as the tests below check.
    w_->SG1.setCol(col);
    w_->SG1.setRow(row);
    w_->LayEditorForCell();
  }
  // Writes the cells straight into the grid without recalculating; tests call Keisan or a control
  // that recalculates. An omitted cost empties column 8.
  void Line(int row, const char* qty, const char* price, const char* cost = "") {
    w_->SG1.setCell(5, row, qty);
    w_->SG1.setCell(7, row, price);
    w_->SG1.setCell(8, row, cost);
  }
  // Status panel 2 holds the tax, 3 the tax-included, net or plain total, and 6 the rate; TOTALKIN
  // reads like "¥1,500 " with a trailing space and is empty when nothing can be totalled.
  std::string Panel(int i) const { return w_->StatusPanels[i]->text().toStdString(); }
  std::string Total() const { return w_->TOTALKIN->text().toStdString(); }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<TVELMORAN> w_;
};

// The price is set first, so each digit typed into the quantity recalculates at once: 3 × 100 =
// 300 in column 9, with 5 % tax of 15 and 315 tax-included.
TEST_F(SlipWindowTest, TypingAQuantityRecomputesBeforeEnter) {
  w_->SG1.setCell(7, 3, "100");
  Focus(5, 3);
  ASSERT_FALSE(w_->NumP->isHidden());
  EXPECT_TRUE(w_->EditP->isHidden());
  // The quantity column allows three decimals, against two for the price and the cost.
  EXPECT_EQ(w_->NumEdit1->DecimalLength(), 3);
  QTest::keyClicks(w_->NumEdit1, "3");
  EXPECT_EQ(w_->SG1.cell(5, 3), "3");
  EXPECT_EQ(w_->SG1.cell(9, 3), "300");
  EXPECT_EQ(Total(), "¥300 ");
  EXPECT_EQ(Panel(2), "消費税 = 15");
  EXPECT_EQ(Panel(3), "税込合計 = 315");
  EXPECT_EQ(w_->SlipAmountTotal, Currency::fromYen(300));
  EXPECT_EQ(w_->SlipTaxTotal, Currency::fromYen(15));
  // Backspace empties the cell, then the editor's change writes back what is left.
  QTest::keyClicks(w_->NumEdit1, "5");
  // After "5" the quantity reads "35", so 35 × 100 = 3500.
  EXPECT_EQ(w_->SG1.cell(9, 3), "3500");
  QTest::keyClick(w_->NumEdit1, Qt::Key_Backspace);
  EXPECT_EQ(w_->SG1.cell(5, 3), "3");
  EXPECT_EQ(Total(), "¥300 ");
  // Once the quantity is empty, the amount cannot be computed and the total shows nothing rather
  // than "¥0 ".
  QTest::keyClick(w_->NumEdit1, Qt::Key_Delete);
  EXPECT_EQ(w_->SG1.cell(5, 3), "");
  EXPECT_EQ(w_->NumEdit1->Text(), "");
  EXPECT_EQ(Total(), "");
  EXPECT_TRUE(dialogs_.boxes.empty());
}

// A line dragged by its number to another place keeps its cells; the numbers run 1, 2, 3 again.
TEST_F(SlipWindowTest, LineDraggedByItsNumberIsRenumbered) {
  w_->SG1.setCell(2, 1, "A");
  w_->SG1.setCell(2, 2, "B");
  w_->SG1.setCell(2, 3, "C");
  w_->SG1View->refresh();
  // Visual section 0 is dropped at position 2; the grid's rows themselves are reordered and column
  // 0 is renumbered.
  w_->SG1View->verticalHeader()->moveSection(0, 2);  // line 1 dropped on line 3
  EXPECT_EQ(w_->SG1.cell(2, 1), "B");
  EXPECT_EQ(w_->SG1.cell(2, 2), "C");
  EXPECT_EQ(w_->SG1.cell(2, 3), "A");
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(w_->SG1.cell(0, r), std::to_string(r));
}

// The typed digits beyond each column's decimal length are dropped, not rounded: "-0.555" in the
// cost column ends as "-0.55", not "-0.56".
TEST_F(SlipWindowTest, DecimalLengthFollowsTheColumn) {
  struct Case {
    int col;
    const char* typed;
    const char* cell;
  } cases[] = {{5, "1.2345", "1.234"}, {7, "1.2345", "1.23"}, {8, "-0.555", "-0.55"}};
  for (const Case& c : cases) {
    Focus(c.col, 2);
    QTest::keyClicks(w_->NumEdit1, c.typed);
    EXPECT_EQ(w_->SG1.cell(c.col, 2), c.cell) << c.col;
  }
}

TEST_F(SlipWindowTest, TextEditorWritesItsColumnsAndEnterWalksTheLine) {
  Focus(1, 4);
  ASSERT_FALSE(w_->EditP->isHidden());
  QTest::keyClicks(w_->Edit1, "A");
  QTest::keyClick(w_->Edit1, Qt::Key_Return);
  EXPECT_EQ(w_->SG1.cell(1, 4), "A");
  EXPECT_EQ(w_->SG1.col(), 2);
  QTest::keyClicks(w_->Edit1, "bolt");
  EXPECT_EQ(w_->SG1.cell(2, 4), "bolt");
  EXPECT_EQ(w_->Edit1->text(), "bolt");  // Enter was not typed
  QTest::keyClick(w_->Edit1, Qt::Key_Return);
  EXPECT_EQ(w_->SG1.col(), 4);
  QTest::keyClick(w_->Edit1, Qt::Key_Return);
  EXPECT_EQ(w_->SG1.col(), 5);
  EXPECT_FALSE(w_->NumP->isHidden());
  EXPECT_TRUE(w_->EditP->isHidden());
  QTest::keyClicks(w_->NumEdit1, "2");
  QTest::keyClick(w_->NumEdit1, Qt::Key_Return);
  EXPECT_EQ(w_->SG1.col(), 6);
  // Column 6 takes text, so this Enter goes to the text editor; the next one, on the price, goes
  // to the numeric editor.
  QTest::keyClick(w_->Edit1, Qt::Key_Return);
  QTest::keyClick(w_->NumEdit1, Qt::Key_Return);
  EXPECT_EQ(w_->SG1.col(), 8);
  QTest::keyClick(w_->NumEdit1, Qt::Key_Return);
  EXPECT_EQ(w_->SG1.col(), 1);
  EXPECT_EQ(w_->SG1.row(), 5);
  // Down and Up keep the column and bring the cell's text.
  QTest::keyClick(w_->Edit1, Qt::Key_Up);
  EXPECT_EQ(w_->SG1.row(), 4);
  EXPECT_EQ(w_->Edit1->text(), "A");
}

TEST_F(SlipWindowTest, EnterOnTheLastCostAppendsANumberedLine) {
  Focus(8, 30);
  QTest::keyClick(w_->NumEdit1, Qt::Key_Return);
  EXPECT_EQ(w_->SG1.rowCount(), 32);
  EXPECT_EQ(w_->SG1.cell(0, 31), "31");
  EXPECT_EQ(w_->SG1.row(), 31);
  EXPECT_EQ(w_->SG1.col(), 1);
  EXPECT_FALSE(w_->EditP->isHidden());
}

// Unchecking the shape option hides column 4 and widens the name from 305 to 516; Enter from the
// name then skips columns 3 and 4, and Left from the quantity comes straight back.
TEST_F(SlipWindowTest, WithoutTheShapeColumnNameAndQuantityAreNeighbours) {
  w_->Sunpou->setChecked(false);
  EXPECT_EQ(w_->SG1.colWidth(2), 516);
  EXPECT_LE(w_->SG1.colWidth(4), 0);  // hidden
  Focus(2, 2);
  QTest::keyClick(w_->Edit1, Qt::Key_Return);
  EXPECT_EQ(w_->SG1.col(), 5);
  QTest::keyClick(w_->NumEdit1, Qt::Key_Left);
  EXPECT_EQ(w_->SG1.col(), 2);
  w_->Sunpou->setChecked(true);
  EXPECT_EQ(w_->SG1.colWidth(2), 305);
  EXPECT_EQ(w_->SG1.colWidth(4), 210);
}

TEST_F(SlipWindowTest, PageKeysStopAtTheEnds) {
  Focus(2, 20);
  QTest::keyClick(w_->Edit1, Qt::Key_PageDown);
  EXPECT_EQ(w_->SG1.row(), 30);
  Focus(7, 10);
  QTest::keyClick(w_->NumEdit1, Qt::Key_PageUp);
  EXPECT_EQ(w_->SG1.row(), 1);
  EXPECT_EQ(w_->SG1.col(), 7);
}

TEST_F(SlipWindowTest, DeleteAndInsertKeepThirtyLinesAndTheTotals) {
  Line(1, "1", "1000");
  Line(2, "1", "500");
  w_->Keisan();
  EXPECT_EQ(Total(), "¥1,500 ");
  w_->SG1.setRow(1);
  w_->DEL_SG1();
  EXPECT_EQ(w_->SG1.rowCount(), 31);
  EXPECT_EQ(w_->SG1.cell(7, 1), "500");
  EXPECT_EQ(Total(), "¥500 ");
  w_->INS_SG1();
  EXPECT_EQ(w_->SG1.rowCount(), 32);
  EXPECT_EQ(w_->SG1.cell(7, 2), "500");
  EXPECT_EQ(w_->SG1.cell(0, 31), "31");
}

TEST_F(SlipWindowTest, CopiedLinePastesThroughTheClipboard) {
  // The name holds a comma, so copying the line must keep it in one cell: the paste below still
  // finds the whole name in column 2.
  w_->SG1.setRowCells(1, {"1", "A", sj("配管, 継手"), "", "20A", "2", sj("個"), "150", "100", "", "", ""});
  w_->SG1.setRow(1);
  w_->N5Click();
  w_->SG1.setRow(6);
  w_->N6Click();
  EXPECT_EQ(w_->SG1.cell(0, 6), "6");
  EXPECT_EQ(w_->SG1.cell(2, 6), sj("配管, 継手"));
  EXPECT_EQ(w_->SG1.cell(9, 6), "300");  // recalculated
  EXPECT_EQ(Total(), "¥600 ");
  // A cell cut goes to the clipboard and recalculates.
  w_->SG1.setCol(7);
  w_->N12Click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "150");
  EXPECT_EQ(Total(), "¥300 ");
  w_->N9Click();
  EXPECT_EQ(Total(), "¥600 ");
}

TEST_F(SlipWindowTest, ExemptToggleChangesTheTaxableTotal) {
  Line(1, "1", "1000");
  Line(2, "1", "500");
  w_->Keisan();
  EXPECT_EQ(w_->SlipTaxableTotal, Currency::fromYen(1500));
  w_->SG1.setRow(2);
  w_->N59Click();
  EXPECT_EQ(w_->SG1.cell(3, 2), "1");
  EXPECT_EQ(w_->SlipTaxableTotal, Currency::fromYen(1000));
  EXPECT_EQ(w_->SlipAmountTotal, Currency::fromYen(1500));
  EXPECT_EQ(Panel(2), "消費税 = 50");
  EXPECT_EQ(dialogs_.beeps, 1);
  // Painted lime while the other lines keep their stripes.
  EXPECT_EQ(w_->SG1View->styleFor(2, 2).background, QColor(0, 255, 0));
  EXPECT_EQ(w_->SG1View->styleFor(2, 4).background, QColor(0xD1, 0xD3, 0xFE));
  EXPECT_EQ(w_->SG1View->styleFor(2, 3).background, QColor(Qt::white));
  w_->N59Click();
  EXPECT_EQ(w_->SlipTaxableTotal, Currency::fromYen(1500));
}

// -2 × 1.5 gives -3 in the amount column; the negative quantity is red and right-aligned, the
// fractional price fuchsia.
TEST_F(SlipWindowTest, StylerShowsNegativesRedAndDecimalsFuchsia) {
  Line(3, "-2", "1.5");
  w_->Keisan();
  w_->SG1.setRow(1);
  const CellStyle qty = w_->SG1View->styleFor(5, 3);
  EXPECT_EQ(qty.textColor, QColor(255, 0, 0));
  EXPECT_EQ(qty.align & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(w_->SG1View->styleFor(7, 3).textColor, QColor(255, 0, 255));
  EXPECT_EQ(w_->SG1View->styleFor(9, 3).text, "-3");
  w_->SG1.setCell(7, 4, "1234567");
  // The cell keeps the raw digits; only the displayed text gets thousands separators.
  EXPECT_EQ(w_->SG1View->styleFor(7, 4).text, "1,234,567");
}

// With tax added, 1050 × 5 % = 52.5 is shown as 52, so 1102; as tax included, 1050 × 5 / 105 = 50
// is taken out for a net 1000; as exempt, no tax and the total stays 1050.
TEST_F(SlipWindowTest, TaxRadioButtonsRecompute) {
  Line(1, "1", "1050");
  w_->Keisan();
  EXPECT_EQ(Panel(3), "税込合計 = 1,102");
  w_->UTIZEI->click();
  EXPECT_EQ(Panel(2), "消費税 = 50");
  EXPECT_EQ(Panel(3), "税抜合計 = 1,000");
  EXPECT_EQ(w_->SlipNetTotal, Currency::fromYen(1000));
  w_->HIKAZEI->click();
  EXPECT_EQ(Panel(2), "");
  EXPECT_EQ(Panel(3), "合計 = 1,050");
  EXPECT_EQ(w_->SlipTaxTotal, Currency::fromYen(0));
  // Rounding by the list: 1010 × 5 % = 50.5.
  w_->SOTOZEI->click();
  Line(1, "1", "1010");
  // setCurrentIndex alone does not emit activated, and the window reacts to activated, so the test
  // emits it as a user choice would.
  w_->ComboBox1->setCurrentIndex(2);
  emit w_->ComboBox1->activated(2);
  EXPECT_EQ(w_->CurrentRoundingMode, 2);
  EXPECT_EQ(Panel(2), "消費税 = 51");
  EXPECT_TRUE(dialogs_.boxes.empty());  // no customer: no reminder
}

// Bulk taxation, index 1 of IKKATU, is refused with a message and the combo put back to 0 unless
// the exempt kind is checked; once it is set, the tax kind cannot be changed away from exempt.
TEST_F(SlipWindowTest, BulkTaxNeedsTheExemptKind) {
  w_->UTIZEI->click();
  w_->IKKATU->setCurrentIndex(1);
  emit w_->IKKATU->activated(1);
  EXPECT_EQ(w_->IKKATU->currentIndex(), 0);
  ASSERT_EQ(dialogs_.texts().size(), 1u);
  EXPECT_EQ(dialogs_.texts()[0], "「一括課税」に変更する場合は「非課税」をチェックして下さい。\r\n\r\n戻ります。");
  w_->HIKAZEI->click();
  w_->IKKATU->setCurrentIndex(1);
  emit w_->IKKATU->activated(1);
  EXPECT_EQ(w_->IKKATU->currentIndex(), 1);
  dialogs_.clear();
  w_->SOTOZEI->click();
  EXPECT_TRUE(w_->HIKAZEI->isChecked());
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"「一括課税」の場合は変更できません。"});
}

// The window is shown so the mouse click goes through real events; customer code 1001 makes the
// click on UTIZEI refused, leaving SOTOZEI checked.
TEST_F(SlipWindowTest, RegisteredCustomerLocksTheTaxKind) {
  w_->show();
  QApplication::processEvents();
  w_->KCODE->setText("1001");
  dialogs_.clear();
  QTest::mouseClick(w_->UTIZEI, Qt::LeftButton);
  EXPECT_TRUE(w_->SOTOZEI->isChecked());
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  // rfind from position 0 tests that the message starts with this sentence; more text may follow.
  EXPECT_EQ(dialogs_.texts()[0].rfind("顧客登録後はこの項目は変更できません。", 0), 0u);
  // An unregistered one-off customer may change it.
  w_->KCODE->setText("999");
  QTest::mouseClick(w_->UTIZEI, Qt::LeftButton);
  EXPECT_TRUE(w_->UTIZEI->isChecked());
  // No box was added for customer code 999; the count still holds the one from the refusal above.
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
}

// Arrow keys on a checked radio button would move the check to its neighbour; here the tax kind
// stays.
TEST_F(SlipWindowTest, ArrowKeysDoNotMoveTheTaxKind) {
  w_->SOTOZEI->setChecked(true);
  QTest::keyClick(w_->SOTOZEI, Qt::Key_Right);
  QTest::keyClick(w_->SOTOZEI, Qt::Key_Down);
  EXPECT_TRUE(w_->SOTOZEI->isChecked());
}

// Each line's price becomes cost × rate: 1234 × 1.25 = 1542.5 gives 1542, and 800 × 1.25 = 1000,
// so 1542 + 2 × 1000 = 3542; the scripted Yes answers the confirmation.
TEST_F(SlipWindowTest, RateConversionOfAllLinesRecomputes) {
  Line(1, "1", "", "1234");
  Line(2, "2", "", "800");
  w_->KAKERITU->setText("1.25");
  w_->MARUME->setText("0");
  dialogs_.answers = {MsgResult::Yes};
  w_->KAKERITU_ALL();
  EXPECT_EQ(w_->SG1.cell(7, 1), "1542");
  EXPECT_EQ(w_->SG1.cell(7, 2), "1000");
  EXPECT_EQ(Total(), "¥3,542 ");
  EXPECT_EQ(dialogs_.beeps, 1);
  // The current line needs an open editor.
  dialogs_.clear();
  w_->show();
  QApplication::processEvents();
  w_->EditP->hide();
  w_->NumP->hide();
  // With both editors hidden, the command for the current line shows only this message.
  w_->N24Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"グリッドにフォーカスがありません。\r\n"});
}

// The warning comes once when the line starts to overflow, not on every keystroke or
// recalculation after it; what was typed stays, and only the line's outputs are emptied.
TEST_F(SlipWindowTest, DigitOverflowIsToldOnceAndKeepsWhatWasTyped) {
  w_->SG1.setCell(7, 1, "99999999");
  w_->SG1.setCell(7, 2, "10");
  w_->SG1.setCell(5, 2, "3");
  Focus(5, 1);
  // The seventh digit takes the product beyond the money range.
  QTest::keyClicks(w_->NumEdit1, "999999");
  // 999999 × 99999999 = 99999899000001, still within range, so no box yet.
  EXPECT_EQ(w_->SG1.cell(9, 1), "99999899000001");
  EXPECT_TRUE(dialogs_.boxes.empty());
  QTest::keyClicks(w_->NumEdit1, "99");
  EXPECT_EQ(w_->SG1.cell(9, 1), "");
  EXPECT_EQ(w_->SG1.cell(5, 1), "99999999");
  EXPECT_EQ(w_->NumEdit1->Text(), "99999999");
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"桁オーバーです。\r\n"});
  EXPECT_EQ(dialogs_.beeps, 1);
  // Other changes recalculate without telling it again, and never empty the cell elsewhere.
  Focus(7, 2);
  QTest::keyClick(w_->NumEdit1, Qt::Key_End);  // typed on after the figure, not over it
  QTest::keyClicks(w_->NumEdit1, "5");
  EXPECT_EQ(w_->SG1.cell(9, 2), "315");
  w_->HIKAZEI->click();
  EXPECT_EQ(w_->SG1.cell(7, 2), "105");
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(Total(), "¥315 ");
}

TEST_F(SlipWindowTest, NoNumberFromAnImportIsReportedOnceAndKept) {
  // The header cell is renamed so the message is seen to name the column by its header text.
  w_->SG1.setCell(5, 0, "QTY");
  w_->SG1.setRowCells(1, {"1", "", "x", "", "", "abc", "", "100", "50", "999", "999", "12"});
  w_->Keisan();
  EXPECT_EQ(w_->SG1.cell(5, 1), "abc");
  EXPECT_EQ(w_->SG1.cell(9, 1), "");
  EXPECT_EQ(w_->SG1.cell(10, 1), "");
  EXPECT_EQ(w_->SG1.cell(11, 1), "");
  EXPECT_EQ(Total(), "");
  EXPECT_EQ(Panel(6), "率 = ");
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_NE(dialogs_.texts()[0].find("1行目 QTY ： abc"), std::string::npos);
  EXPECT_NE(dialogs_.texts()[0].find("Error(651)"), std::string::npos);
  // A second recalculation of the same bad line adds no box.
  w_->Keisan();
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
}

// Pasting refuses what is no number in a number column; text columns take anything.
TEST_F(SlipWindowTest, PasteOfNoNumberIsRefused) {
  Line(1, "2", "150", "100");
  w_->Keisan();
  Focus(5, 1);
  QGuiApplication::clipboard()->setText("12a");
  // "12a" pasted into the quantity is refused and the cell keeps 2; this is the first of the two
  // boxes counted below.
  w_->N9Click();
  EXPECT_EQ(w_->SG1.cell(5, 1), "2");
  QGuiApplication::clipboard()->setText("1,A,name,,,x,,1,1");
  // The whole-line paste has "x" as quantity and is refused as a whole: the name is not written
  // and the amount stays 300.
  w_->N15Click();
  EXPECT_EQ(w_->SG1.cell(2, 1), "");
  EXPECT_EQ(w_->SG1.cell(9, 1), "300");
  ASSERT_EQ(dialogs_.boxes.size(), 2u);
  EXPECT_NE(dialogs_.texts()[1].find("Error(652)"), std::string::npos);
  EXPECT_EQ(dialogs_.beeps, 2);
  QGuiApplication::clipboard()->setText("3");
  w_->N9Click();
  EXPECT_EQ(w_->SG1.cell(5, 1), "3");
  EXPECT_EQ(w_->SG1.cell(9, 1), "450");
  // The name column takes the same "12a" unchanged.
  Focus(2, 1);
  QGuiApplication::clipboard()->setText("12a");
  w_->N9Click();
  EXPECT_EQ(w_->SG1.cell(2, 1), "12a");
}

TEST_F(SlipWindowTest, WheelOverTheGridMovesTheRowAndOverAComboDoesNothing) {
  Focus(2, 5);
  QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(w_->SG1View->viewport(), &down);
  EXPECT_EQ(w_->SG1.row(), 6);
  EXPECT_FALSE(w_->EditP->isHidden());
  // The same wheel over ComboBox1 moves neither the grid row nor the combo's selection.
  QApplication::sendEvent(w_->ComboBox1, &down);
  EXPECT_EQ(w_->SG1.row(), 6);
  EXPECT_EQ(w_->ComboBox1->currentIndex(), 0);
}

TEST_F(SlipWindowTest, NumberingAndIndentButtons) {
  w_->SG1.setCell(2, 1, "pipe");
  w_->SG1.setCell(2, 2, "valve");
  // SpeedButton61 puts "1．", "2．" before each name, SpeedButton62 indents with a full-width space
  // and SpeedButton63 takes the indent off; the cells hold text in the sj form, so expectations
  // are converted likewise, and each button beeps once.
  w_->SpeedButton61->click();
  EXPECT_EQ(w_->SG1.cell(2, 1), sj("1．pipe"));
  EXPECT_EQ(w_->SG1.cell(2, 2), sj("2．valve"));
  w_->SpeedButton62->click();
  EXPECT_EQ(w_->SG1.cell(2, 1), sj("　1．pipe"));
  w_->SpeedButton63->click();
  EXPECT_EQ(w_->SG1.cell(2, 1), sj("1．pipe"));
  EXPECT_EQ(dialogs_.beeps, 3);
}

// ---- the editors under the lists

// Whatever opened the editor, a list shown over the slip grid stays above it: where the two
// meet, the user sees the list.
::testing::AssertionResult ListAboveEditor(TVELMORAN& w, QWidget* list) {
  // For each shown editor, the widget found at the centre of its overlap with the list must be the
  // list or inside it; an editor that does not overlap the list, or no open editor at all, fails.
  if (list->isHidden()) return ::testing::AssertionFailure() << "the list is not shown";
  int open = 0;
  for (QWidget* panel : {static_cast<QWidget*>(w.EditP), static_cast<QWidget*>(w.NumP)}) {
    if (panel->isHidden()) continue;
    ++open;
    const QRect both = panel->geometry() & list->geometry();
    if (both.isEmpty()) return ::testing::AssertionFailure() << "the editor is not under the list";
    QWidget* seen = w.centralWidget()->childAt(both.center());
    if (seen != list && !list->isAncestorOf(seen))
      return ::testing::AssertionFailure() << "the user sees " << seen->objectName().toStdString()
                                           << " over the list";
  }
  if (open == 0) return ::testing::AssertionFailure() << "no editor was opened";
  return ::testing::AssertionSuccess();
}

// Three ways of ending with a list shown over the slip grid while the grid's editor is open.
enum class Opener { CustomerListEnd, CustomerListHome, SearchResultPicked };

// Runs once per Opener with the same fixture as the other slip grid tests.
class ListsOverEditorTest : public SlipWindowTest, public ::testing::WithParamInterface<Opener> {};

TEST_P(ListsOverEditorTest, OpenListStaysAboveTheEditor) {
  w_->show();
  // Key clicks and child geometry need the window shown and active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
  Focus(2, 3);
  QWidget* list = nullptr;
  switch (GetParam()) {
    case Opener::CustomerListEnd:
    case Opener::CustomerListHome:
      // N19Click shows the customer list SG_KView.
      w_->N19Click();
      list = w_->SG_KView;
      // Home and End go to the slip grid's first or last line, which opens its editor.
      QTest::keyClick(w_->SG_KView, GetParam() == Opener::CustomerListEnd ? Qt::Key_End : Qt::Key_Home);
      break;
    case Opener::SearchResultPicked:
      // An empty file in the program folder gives the search an empty result; the test then writes
      // a result line itself and double-clicks it.
      std::ofstream(dir_.path().toStdString() + "/seikyuu2.db");  // no line: an empty result
      w_->Edit1->setText(QString::fromUtf8("ボルト"));
      w_->HINMEI_KENSAKU();
      list = w_->SGSView;
      w_->SGS.setCell(2, 1, sj("ボルト"));
      w_->SGS.setRow(1);
      w_->SGSDblClick();
      break;
  }
  // Lets pending show and layout work finish before the stacking is checked.
  QApplication::processEvents();
  EXPECT_TRUE(ListAboveEditor(*w_, list));
}

INSTANTIATE_TEST_SUITE_P(Openers, ListsOverEditorTest,
                         ::testing::Values(Opener::CustomerListEnd, Opener::CustomerListHome,
                                           Opener::SearchResultPicked));

// The open editor moves with its cell when the grid scrolls or the column widens, and hides
// when its cell leaves the view; what was typed stays in the cell.
TEST_F(SlipWindowTest, EditorFollowsItsCellOrHides) {
  w_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
  // The panel counts as placed when shown, with its top left on the cell's top left in the central
  // widget's coordinates and the cell's width.
  auto placed = [&](QWidget* panel, int col, int row) {
    const QRect cell = w_->SG1View->cellRect(col, row);
    return !panel->isHidden() && panel->pos() == w_->SG1View->mapTo(w_->centralWidget(), cell.topLeft()) &&
           panel->width() == cell.width();
  };
  Focus(5, 4);
  ASSERT_TRUE(placed(w_->NumP, 5, 4));
  // Header section 4 is the grid's column 5; after the resize the editor takes the width cellRect
  // now gives, 90.
  w_->SG1View->horizontalHeader()->resizeSection(4, 91);  // the quantity column, 90 wide
  EXPECT_TRUE(placed(w_->NumP, 5, 4));
  EXPECT_EQ(w_->NumP->width(), 90);
  w_->SG1View->verticalScrollBar()->setValue(2);
  EXPECT_TRUE(placed(w_->NumP, 5, 4));
  QTest::keyClicks(w_->NumEdit1, "12");
  w_->SG1View->verticalScrollBar()->setValue(5);
  EXPECT_TRUE(w_->NumP->isHidden());
  EXPECT_EQ(w_->SG1.cell(5, 4), "12");
  EXPECT_EQ(w_->SG1View->verticalScrollBar()->value(), 5) << "the grid stays where the user scrolled it";
}

}  // namespace
}  // namespace vm
