// The payment grid's floating editors, their keys and the wheel, the customer picker and its
// kana panel, the key bar and menus, and the cell colours of the payment window.
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QAbstractItemView>
#include <QProxyStyle>
#include <QScreen>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "payments/paymentwindow.h"
#include "payments/paymentgrid.h"
#include "payments_fixture.h"
#include "platform/gridview.h"
#include "customers/customersearch.h"
#include "support/date_typing.h"

namespace vm::test {
namespace {

using namespace vm::payments;

// ---------------------------------------------------------------- the moves alone

struct MoveCase {
  const char* name;
  enum { Text, Numeric, Box } editor;
  EditorKey key;
  int col, row;
  bool caretAtEnd, caretAtStart;
  bool moved;
  int toCol, toRow;
  bool appendRow;
};

// A grid of 27 rows with two fixed rows (the first data row is 2), or 4 fixed rows (subtotals).
const MoveCase kMoves[] = {
    {"EnterFromDateGoesToAmount", MoveCase::Text, EditorKey::Enter, 3, 5, true, false, true, 4, 5, false},
    {"EnterInNoteOfLastRowAddsARow", MoveCase::Text, EditorKey::Enter, 8, 26, true, false, true, 1, 27, true},
    {"RightInNoteOfLastRowStays", MoveCase::Text, EditorKey::Right, 8, 26, true, false, false, 0, 0, false},
    {"RightInNoteGoesToNextRow", MoveCase::Text, EditorKey::Right, 8, 5, true, false, true, 1, 6, false},
    {"RightWaitsForTheCaret", MoveCase::Text, EditorKey::Right, 2, 5, false, false, false, 0, 0, false},
    {"LeftInFirstCellDoesNothing", MoveCase::Text, EditorKey::Left, 1, 2, false, true, false, 0, 0, false},
    {"LeftFromCodeGoesToNoteAbove", MoveCase::Text, EditorKey::Left, 1, 5, false, true, true, 8, 4, false},
    {"LeftFromDueGoesToClass", MoveCase::Text, EditorKey::Left, 7, 5, false, true, true, 6, 5, false},
    {"LeftWaitsForTheCaret", MoveCase::Text, EditorKey::Left, 3, 5, true, false, false, 0, 0, false},
    {"UpStopsAtFirstDataRow", MoveCase::Text, EditorKey::Up, 2, 2, true, true, false, 0, 0, false},
    {"DownStopsAtLastRow", MoveCase::Text, EditorKey::Down, 2, 26, true, true, false, 0, 0, false},
    {"PageDownClampsToLastRow", MoveCase::Text, EditorKey::PageDown, 2, 10, true, true, true, 2, 26, false},
    {"PageUpClampsToFirstDataRow", MoveCase::Text, EditorKey::PageUp, 2, 10, true, true, true, 2, 2, false},
    {"NumericEnterSkipsHiddenColumn", MoveCase::Numeric, EditorKey::Enter, 4, 5, false, false, true, 6, 5, false},
    {"NumericRightSkipsHiddenColumn", MoveCase::Numeric, EditorKey::Right, 4, 5, false, false, true, 6, 5, false},
    {"NumericLeftDoesNotWaitForCaret", MoveCase::Numeric, EditorKey::Left, 4, 5, true, false, true, 3, 5, false},
    {"NumericHiddenColumnGoesToDue", MoveCase::Numeric, EditorKey::Enter, 5, 5, false, false, true, 7, 5, false},
    {"BoxLeftSkipsHiddenColumn", MoveCase::Box, EditorKey::Left, 6, 5, false, true, true, 4, 5, false},
    {"BoxEnterGoesToDue", MoveCase::Box, EditorKey::Enter, 6, 5, false, false, true, 7, 5, false},
    {"BoxPageDownMovesSeven", MoveCase::Box, EditorKey::PageDown, 6, 5, false, false, true, 6, 12, false},
    {"BoxPageUpStopsAtFirstDataRow", MoveCase::Box, EditorKey::PageUp, 6, 5, false, false, true, 6, 2, false},
};

class EditorMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(EditorMoves, LeaveTheCursorWhereTheKeySays) {
  const MoveCase& c = GetParam();
  GridMove m;
  switch (c.editor) {
    case MoveCase::Text:
      m = TextEditorMove(c.key, c.col, c.row, 27, 2, c.caretAtEnd, c.caretAtStart);
      break;
    case MoveCase::Numeric:
      m = NumericEditorMove(c.key, c.col, c.row, 27, 2);
      break;
    case MoveCase::Box:
      m = BoxMove(c.key, c.col, c.row, 27, 2, c.caretAtStart);
      break;
  }
  ASSERT_EQ(m.moved, c.moved);
  if (!c.moved) return;
  EXPECT_EQ(m.col, c.toCol);
  EXPECT_EQ(m.row, c.toRow);
  EXPECT_EQ(m.appendRow, c.appendRow);
}

INSTANTIATE_TEST_SUITE_P(PaymentGrid, EditorMoves, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaymentGridMoves, SubtotalRowsAreNeverEntered) {
  // Four fixed rows: header, total and two subtotals; the first payment row is 4.
  EXPECT_FALSE(TextEditorMove(EditorKey::Up, 2, 4, 27, 4, true, true).moved);
  EXPECT_FALSE(TextEditorMove(EditorKey::Left, 1, 4, 27, 4, true, true).moved);
  EXPECT_EQ(TextEditorMove(EditorKey::PageUp, 2, 20, 27, 4, true, true).row, 4);
  EXPECT_FALSE(BoxMove(EditorKey::Up, 6, 4, 27, 4, true).moved);
}

// ---------------------------------------------------------------- the window

class PaymentGridTest : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    const struct {
      const char *code, *idx, *name;
    } kCustomers[] = {{"5", "ﾔﾏ", "山田商店"}, {"999", "ｼｮ", "諸口"}, {"12", "ｶﾜ", "川上工業"}};
    int r = 1;
    for (const auto& k : kCustomers) {
      customers_.setCell(0, r, k.code);
      customers_.setCell(1, r, sj(k.idx));
      customers_.setCell(2, r, sj(k.name));
      ++r;
    }
    customers_.setCell(8, 3, "1");  // marked for the main window's continuous printing
    ASSERT_TRUE(store_.openSetDb());
    w_ = std::make_unique<TNYUKIN>(WindowHost{store_, customers_, skip_});
    boxes_.clear();
  }
  void TearDown() override {
    w_.reset();
    PaymentsTest::TearDown();
  }
  QAction* action(QMenu* menu, const char* utf8) {
    for (QAction* a : menu->actions())
      if (a->text() == QString::fromUtf8(utf8)) return a;
    ADD_FAILURE() << "no menu item " << utf8;
    return nullptr;
  }
  void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  // A complete new payment row.
  void fillRow(int row) {
    w_->SG1.setRowCells(row, {"", "5", sj("山田商店"), "2024/05/10", "3000", "", sj("現　　金"), "", ""});
  }

  StringGrid customers_{10, 5};
  uint8_t skip_ = 0;
  std::unique_ptr<TNYUKIN> w_;
};

TEST_F(PaymentGridTest, TypingARowWithEnterWalksThroughTheEditors) {
  TNYUKIN& w = *w_;
  w.MoveTo(kCode, 2);
  ASSERT_FALSE(w.EditP->isHidden());
  QTest::keyClicks(w.Edit1, "5");
  QTest::keyClick(w.Edit1, Qt::Key_Return);
  EXPECT_EQ(w.SG1.cell(kName, 2), sj("山田商店"));
  EXPECT_EQ(w.SG1.col(), kDate);
  EXPECT_FALSE(w.SG_DTP->isHidden());  // the date picker is the date cell's editor
  EXPECT_TRUE(w.EditP->isHidden());

  w.SG_DTP->setDate(QDate(2024, 5, 10));
  emit w.SG_DTP->calendarWidget()->clicked(QDate(2024, 5, 10));
  EXPECT_EQ(w.SG1.cell(kDate, 2), "2024/05/10");
  EXPECT_EQ(w.SG1.col(), kAmount);
  EXPECT_TRUE(w.SG_DTP->isHidden());
  ASSERT_FALSE(w.NumP->isHidden());
  EXPECT_TRUE(w.EditP->isHidden());

  QTest::keyClicks(w.NumEdit1, "12000");
  EXPECT_EQ(w.SG1.cell(kAmount, 2), "12000");
  QTest::keyClick(w.NumEdit1, Qt::Key_Return);
  EXPECT_EQ(w.SG1.col(), kClass);  // past the hidden column
  ASSERT_FALSE(w.BUNRUI_BOX->isHidden());

  QTest::keyClicks(w.BUNRUI_BOX, "ABC");
  EXPECT_EQ(w.SG1.cell(kClass, 2), "ABC");
  QTest::keyClick(w.BUNRUI_BOX, Qt::Key_Return);
  EXPECT_EQ(w.SG1.col(), kDue);
  EXPECT_TRUE(w.BUNRUI_BOX->isHidden());
  QTest::keyClick(w.SG_DTP, Qt::Key_Return);  // no bill: the due date stays empty
  EXPECT_EQ(w.SG1.cell(kDue, 2), "");
  EXPECT_EQ(w.SG1.col(), kNote);
  QTest::keyClicks(w.Edit1, "memo");
  EXPECT_EQ(w.SG1.cell(kNote, 2), "memo");
  QTest::keyClick(w.Edit1, Qt::Key_Return);
  EXPECT_EQ(w.SG1.col(), kCode);
  EXPECT_EQ(w.SG1.row(), 3);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// The payment date is typed or taken in its own cell: the picker lies on the date cell, Enter
// takes the date it shows, and digits change that date as in any date field. A row entered
// from the keyboard alone registers.
TEST_F(PaymentGridTest, DatePickerOnItsCellTakesTheDateShownAndTypedDigits) {
  TNYUKIN& w = *w_;
  w.show();
  w.MoveTo(kCode, 2);
  QTest::keyClicks(w.Edit1, "5");
  QTest::keyClick(w.Edit1, Qt::Key_Return);
  ASSERT_EQ(w.SG1.col(), kDate);
  ASSERT_FALSE(w.SG_DTP->isHidden());
  EXPECT_EQ(w.focusWidget(), w.SG_DTP);
  const QRect date = w.SG1View->cellRect(kDate, 2), amount = w.SG1View->cellRect(kAmount, 2);
  const QRect picker(w.SG1View->mapFrom(&w, w.SG_DTP->pos()), w.SG_DTP->size());
  EXPECT_TRUE(picker.adjusted(0, 0, 1, 1).contains(date.adjusted(1, 1, 0, 0)));
  EXPECT_FALSE(picker.intersects(amount)) << picker.right() << " " << amount.left();
  const QLineEdit* field = w.SG_DTP->findChild<QLineEdit*>();  // the whole date shows
  EXPECT_GT(field->width(), field->fontMetrics().horizontalAdvance(field->text()) + 4);

  // An empty payment date shows today's; Enter takes it.
  EXPECT_EQ(w.SG_DTP->date(), QDate::currentDate());
  QTest::keyClick(w.SG_DTP, Qt::Key_Return);
  EXPECT_EQ(w.SG1.cell(kDate, 2), QDate::currentDate().toString("yyyy/MM/dd").toStdString());
  EXPECT_EQ(w.SG1.col(), kAmount);
  QTest::keyClicks(w.NumEdit1, "3000");
  QTest::keyClick(w.NumEdit1, Qt::Key_Return);
  QTest::keyClicks(w.BUNRUI_BOX, "ABC");
  QTest::keyClick(w.BUNRUI_BOX, Qt::Key_Return);
  w.TOUROKU();
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"新規データを登録します。\r\n\r\n",
                                                       "登録しました。\r\n\r\n"}));
  ASSERT_EQ(payments().size(), 1u);
  EXPECT_EQ(payments()[0].PaymentDate, fromQDate(QDate::currentDate()));

  // Digits typed into the picker: the year, then the month and day.
  w.SG1.setCell(kDate, 3, "2024/05/10");
  w.MoveTo(kDate, 3);
  QTest::keyClicks(w.SG_DTP, "2023");
  EXPECT_EQ(w.SG1.cell(kDate, 3), "2023/05/10");
  QTest::keyClicks(w.SG_DTP, "1231");
  QTest::keyClick(w.SG_DTP, Qt::Key_Return);
  EXPECT_EQ(w.SG1.cell(kDate, 3), "2023/12/31");
  EXPECT_EQ(w.SG1.col(), kAmount);

  // The next empty payment date offers that date.
  w.MoveTo(kDate, 4);
  EXPECT_EQ(w.SG_DTP->date(), QDate(2023, 12, 31));

  // An empty due date is blank until a digit is typed, which starts from the last date.
  w.MoveTo(kDue, 4);
  EXPECT_EQ(w.SG_DTP->text().trimmed(), "");
  QTest::keyClicks(w.SG_DTP, "2025");
  QTest::keyClick(w.SG_DTP, Qt::Key_Return);
  EXPECT_EQ(w.SG1.cell(kDue, 4), "2025/12/31");
  EXPECT_EQ(w.SG1.col(), kNote);
}

// Left and Right step through the parts of the date and leave the cell at its ends; Up and Down
// move rows and never step the date.
TEST_F(PaymentGridTest, DatePickerKeysMoveLikeTheOtherEditors) {
  TNYUKIN& w = *w_;
  w.show();
  w.SG1.setCell(kDate, 3, "2024/05/10");
  w.MoveTo(kDate, 3);
  QTest::keyClick(w.SG_DTP, Qt::Key_Down);
  EXPECT_EQ(w.SG1.row(), 4);
  EXPECT_EQ(w.SG1.cell(kDate, 3), "2024/05/10");
  QTest::keyClick(w.SG_DTP, Qt::Key_Up);
  EXPECT_EQ(w.SG1.row(), 3);
  EXPECT_EQ(w.SG_DTP->date(), QDate(2024, 5, 10));
  QTest::keyClick(w.SG_DTP, Qt::Key_Left);  // the year is selected: at the start
  EXPECT_EQ(w.SG1.col(), kName);
  w.MoveTo(kDate, 3);
  QTest::keyClick(w.SG_DTP, Qt::Key_Right);
  QTest::keyClick(w.SG_DTP, Qt::Key_Right);
  EXPECT_EQ(w.SG1.col(), kDate);
  for (int i = 0; i < 12 && w.SG1.col() == kDate; ++i) QTest::keyClick(w.SG_DTP, Qt::Key_Right);
  EXPECT_EQ(w.SG1.col(), kAmount);
  EXPECT_EQ(w.SG1.cell(kDate, 3), "2024/05/10");
}

// A payment date typed into its cell the ways people type one. Right, "/" and "." move between
// the parts and never out of the cell halfway; Enter and Down leave the date shown in the cell;
// a date that cannot be beeps and the cell keeps its date.
struct CellTyping {
  const char* name;
  const char* script;  // typed into the date cell of row 3, which holds 2024/05/10
  const char* cell;    // that cell afterwards
  int col, row;        // the cursor afterwards
  int beeps;
};
void PrintTo(const CellTyping& c, std::ostream* os) { *os << c.name; }

const CellTyping kCellTyping[] = {
    {"DigitsThenEnter", "20250405<Enter>", "2025/04/05", kAmount, 3, 0},
    {"RightBetweenPartsThenEnter", "2025<Right>04<Right>05<Enter>", "2025/04/05", kAmount, 3, 0},
    {"SlashesThenEnter", "2025/04/05<Enter>", "2025/04/05", kAmount, 3, 0},
    {"DotsThenEnter", "2025.04.05<Enter>", "2025/04/05", kAmount, 3, 0},
    {"ClickIntoTheYear", "<click:2><click:0>2020<Enter>", "2020/05/10", kAmount, 3, 0},
    {"RightAfterTheDayLeavesTheCell", "2025/04/05<Right>", "2025/04/05", kAmount, 3, 0},
    {"EnterTakesADayTypedHalfway", "2025/04/3<Enter>", "2025/04/03", kAmount, 3, 0},
    {"YearOutOfRange", "0000<Enter>", "2024/05/10", kAmount, 3, 1},
    {"TheBlankIsNoDate", "18991230<Enter>", "2024/05/10", kAmount, 3, 1},
    {"DownKeepsTheYearTyped", "2025<Down>", "2025/05/10", kDate, 4, 0},
    {"DownKeepsAMonthTypedHalfway", "2025/1<Down>", "2025/01/10", kDate, 4, 0},
    {"DownWithNothingTyped", "<Down>", "2024/05/10", kDate, 4, 0},
};

class PaymentDateTyping : public PaymentGridTest, public ::testing::WithParamInterface<CellTyping> {};

TEST_P(PaymentDateTyping, LeavesTheDateShownInTheCell) {
  const CellTyping& c = GetParam();
  TNYUKIN& w = *w_;
  w.show();
  QApplication::setActiveWindow(&w);
  w.SG1.setCell(kDate, 3, "2024/05/10");
  w.MoveTo(kDate, 3);
  ASSERT_TRUE(w.SG_DTP->hasFocus());
  test::TypeIntoDate(w.SG_DTP, c.script);
  EXPECT_EQ(w.SG1.cell(kDate, 3), c.cell);
  EXPECT_EQ(w.SG1.col(), c.col);
  EXPECT_EQ(w.SG1.row(), c.row);
  EXPECT_EQ(boxes_.beeps, c.beeps);
  EXPECT_EQ(w.SG1.cell(kDate, 4), "");  // the row below is never written
  EXPECT_EQ(w.SG1.cell(kAmount, 3), "");
  if (c.col == kDate) {  // the picker on the next row shows a date, the one offered
    ASSERT_FALSE(w.SG_DTP->isHidden());
    EXPECT_TRUE(QDate::fromString(w.SG_DTP->text(), "yyyy/MM/dd").isValid()) << w.SG_DTP->text().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(PaymentGrid, PaymentDateTyping, ::testing::ValuesIn(kCellTyping),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty due date takes a date typed; one refused leaves it empty, as it was shown, never the
// date offered or one taken on the way.
struct DueTyping {
  const char* name;
  const char* script;  // typed into the empty due date of row 3
  const char* cell;    // that cell afterwards
  int beeps;
};
void PrintTo(const DueTyping& c, std::ostream* os) { *os << c.name; }

const DueTyping kDueTyping[] = {
    {"DateTyped", "2027/1/5<Enter>", "2027/01/05", 0},
    {"ImpossibleDate", "20270229<Enter>", "", 1},
    {"MonthThirteen", "2027/13/01<Enter>", "", 1},
    {"HalfTypedYear", "202<Enter>", "", 1},
    // The calendar opens on the date offered; Escape leaves the due date blank, as it was before
    // the calendar opened, whatever was browsed with it open.
    {"CalendarMonthBrowsedThenEscape", "<calendar><PageUp><Escape>", "", 0},
    {"AltDownMonthBrowsedThenEscape", "<Alt+Down><PageUp><Escape>", "", 0},
};

class PaymentDueTyping : public PaymentGridTest, public ::testing::WithParamInterface<DueTyping> {};

TEST_P(PaymentDueTyping, LeavesTheDueDateShown) {
  const DueTyping& c = GetParam();
  TNYUKIN& w = *w_;
  w.show();
  QApplication::setActiveWindow(&w);
  fillRow(3);
  w.MoveTo(kDue, 3);
  ASSERT_TRUE(w.SG_DTP->hasFocus());
  ASSERT_EQ(w.SG_DTP->text(), " ");
  boxes_.beeps = 0;
  TypeIntoDate(w.SG_DTP, c.script);
  EXPECT_EQ(w.SG1.cell(kDue, 3), c.cell);
  EXPECT_EQ(boxes_.beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(PaymentGrid, PaymentDueTyping, ::testing::ValuesIn(kDueTyping),
                         [](const auto& info) { return std::string(info.param.name); });

// The two ways the user drops a date cell's calendar down.
struct CalendarOpening {
  const char* name;
  const char* script;
};
void PrintTo(const CalendarOpening& o, std::ostream* os) { *os << o.name; }
const CalendarOpening kOpenings[] = {{"ButtonClicked", "<calendar>"}, {"AltDown", "<Alt+Down>"}};

// How the row is finished once the calendar was closed by Escape.
enum class RowEnd { EnterThenRegisterClicked, RegisterClicked, F12 };
void PrintTo(RowEnd e, std::ostream* os) {
  *os << (e == RowEnd::EnterThenRegisterClicked ? "Enter" : e == RowEnd::RegisterClicked ? "Register" : "F12");
}

// A blank due date whose calendar was dropped down and closed by Escape is blank again, in the
// cell and in the picker, and the row stores no due date, never the day the calendar opened on.
class BlankDueAfterEscape : public PaymentGridTest,
                            public ::testing::WithParamInterface<std::tuple<CalendarOpening, RowEnd>> {};

TEST_P(BlankDueAfterEscape, StoresNoDueDate) {
  const auto& [opening, end] = GetParam();
  TNYUKIN& w = *w_;
  w.show();
  QApplication::setActiveWindow(&w);
  fillRow(2);
  w.MoveTo(kDue, 2);
  ASSERT_TRUE(w.SG_DTP->hasFocus());
  ASSERT_EQ(w.SG_DTP->text(), " ");
  TypeIntoDate(w.SG_DTP, opening.script);
  ASSERT_TRUE(QApplication::activePopupWidget());
  TypeIntoDate(w.SG_DTP, "<Escape>");
  ASSERT_FALSE(QApplication::activePopupWidget());
  QApplication::setActiveWindow(&w);  // no window manager gives it back after a popup
  EXPECT_EQ(w.SG1.cell(kDue, 2), "");
  EXPECT_FALSE(w.SG_DTP->isHidden());
  EXPECT_EQ(w.SG_DTP->text().toStdString(), " ");
  switch (end) {
    case RowEnd::EnterThenRegisterClicked:
      TypeIntoDate(w.SG_DTP, "<Enter>");
      EXPECT_EQ(w.SG1.cell(kDue, 2), "");
      EXPECT_EQ(w.SG1.col(), kNote);
      ClickAsTheUserDoes(w.StaticTexts[11]);
      break;
    case RowEnd::RegisterClicked: ClickAsTheUserDoes(w.StaticTexts[11]); break;
    case RowEnd::F12: QTest::keyClick(w.SG_DTP, Qt::Key_F12); break;
  }
  EXPECT_EQ(w.SG1.cell(kDue, 2), "");
  ASSERT_EQ(payments().size(), 1u) << ::testing::PrintToString(boxes_.texts());
  EXPECT_EQ(payments()[0].DueDate, 0.0);
  EXPECT_EQ(boxes_.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(PaymentGrid, BlankDueAfterEscape,
                         ::testing::Combine(::testing::ValuesIn(kOpenings),
                                            ::testing::Values(RowEnd::EnterThenRegisterClicked,
                                                              RowEnd::RegisterClicked, RowEnd::F12)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  ::testing::PrintToString(std::get<1>(info.param));
                         });

// An empty payment date shows the date offered, and Escape from its calendar shows it again for
// Enter to take; one emptied with Delete is blank, and Escape leaves it blank for Enter too.
struct EmptyPaymentDate {
  const char* name;
  bool emptiedWithDelete;  // else a new row's, showing the date offered
};
void PrintTo(const EmptyPaymentDate& c, std::ostream* os) { *os << c.name; }

class PaymentDateAfterEscape
    : public PaymentGridTest,
      public ::testing::WithParamInterface<std::tuple<CalendarOpening, EmptyPaymentDate>> {};

TEST_P(PaymentDateAfterEscape, ShowsWhatItShowedBefore) {
  const auto& [opening, c] = GetParam();
  TNYUKIN& w = *w_;
  w.show();
  QApplication::setActiveWindow(&w);
  fillRow(2);
  if (!c.emptiedWithDelete) w.SG1.setCell(kDate, 2, "");
  w.MoveTo(kDate, 2);
  ASSERT_TRUE(w.SG_DTP->hasFocus());
  if (c.emptiedWithDelete) QTest::keyClick(w.SG_DTP, Qt::Key_Delete);
  ASSERT_EQ(w.SG1.cell(kDate, 2), "");
  ASSERT_EQ(w.SG_DTP->text() == " ", c.emptiedWithDelete);
  const std::string before = w.SG_DTP->text().toStdString();
  TypeIntoDate(w.SG_DTP, std::string(opening.script) + "<PageUp><Escape>");
  ASSERT_FALSE(QApplication::activePopupWidget());
  EXPECT_EQ(w.SG1.cell(kDate, 2), "");
  EXPECT_EQ(w.SG_DTP->text().toStdString(), before);
  TypeIntoDate(w.SG_DTP, "<Enter>");
  EXPECT_EQ(w.SG1.cell(kDate, 2),
            c.emptiedWithDelete ? "" : QDate::currentDate().toString("yyyy/MM/dd").toStdString());
  EXPECT_EQ(boxes_.beeps, 0);
}

const EmptyPaymentDate kEmptyPaymentDates[] = {{"NewRow", false}, {"EmptiedWithDelete", true}};

INSTANTIATE_TEST_SUITE_P(PaymentGrid, PaymentDateAfterEscape,
                         ::testing::Combine(::testing::ValuesIn(kOpenings), ::testing::ValuesIn(kEmptyPaymentDates)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Digits typed into an empty due date work on the last date a date cell took, also after a click
// put the cursor there first; its calendar opens on that date.
TEST_F(PaymentGridTest, DueDateTypedStartsFromTheLastDateTaken) {
  TNYUKIN& w = *w_;
  w.show();
  QApplication::setActiveWindow(&w);
  fillRow(3);
  w.MoveTo(kDate, 3);
  TypeIntoDate(w.SG_DTP, "2027/1/5<Enter>");
  ASSERT_EQ(w.SG1.cell(kDate, 3), "2027/01/05");
  for (const char* script : {"<click:0>2027/2<Enter>", "2027/2<Enter>", "<calendar><Enter>", "<Alt+Down><Enter>"}) {
    SCOPED_TRACE(script);
    w.SG1.setCell(kDue, 3, "");
    w.MoveTo(kDue, 3);
    ASSERT_EQ(w.SG_DTP->text(), " ");
    TypeIntoDate(w.SG_DTP, script);
    EXPECT_EQ(w.SG1.cell(kDue, 3), "2027/02/05");
  }
  EXPECT_EQ(boxes_.beeps, 0);
}

// A new row's date editor shows the date offered; left by a click on another cell, or with
// 12 登録 clicked while it is open, the row registers that date, as Enter would have taken it.
class DateOfferedLeftByAClick : public PaymentGridTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DateOfferedLeftByAClick, RegistersTheDateTheEditorShowed) {
  const bool viaAmountCell = GetParam();
  TNYUKIN& w = *w_;
  w.show();
  QApplication::setActiveWindow(&w);
  if (!viaAmountCell) {
    w.SG1.setCell(kAmount, 2, "4000");
    w.SG1.setCell(kClass, 2, sj("現　　金"));
  }
  w.MoveTo(kCode, 2);
  QTest::keyClicks(w.Edit1, "5");
  QTest::keyClick(w.Edit1, Qt::Key_Return);
  ASSERT_EQ(w.SG1.col(), kDate);
  ASSERT_FALSE(w.SG_DTP->isHidden());
  const QDate shown = ShownDate(w.SG_DTP);
  ASSERT_EQ(shown, QDate::currentDate());
  const std::string cell = shown.toString("yyyy/MM/dd").toStdString();
  if (viaAmountCell) {
    QWidget* cells = w.SG1View->viewport();
    QTest::mouseClick(cells, Qt::LeftButton, {}, cells->mapFrom(w.SG1View, w.SG1View->cellRect(kAmount, 2).center()));
    ASSERT_EQ(w.SG1.col(), kAmount);
    EXPECT_TRUE(w.SG_DTP->isHidden());
    EXPECT_EQ(w.SG1.cell(kDate, 2), cell);
    QTest::keyClicks(w.NumEdit1, "5000");
    w.SG1.setCell(kClass, 2, sj("現　　金"));
  }
  click(w.StaticTexts[11]);
  EXPECT_EQ(w.SG1.cell(kDate, 2), cell);
  ASSERT_EQ(payments().size(), 1u) << ::testing::PrintToString(boxes_.texts());
  EXPECT_EQ(payments()[0].PaymentDate, fromQDate(shown));
  EXPECT_EQ(boxes_.beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(PaymentGrid, DateOfferedLeftByAClick, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ClickOnTheAmount" : "RegisterClicked"; });

// A click anywhere on a date cell's editor right of the middle of its calendar button, before
// and after the calendar was dropped down and closed, never steps the date: only the calendar
// changes it.
TEST_F(PaymentGridTest, ClicksAroundTheCalendarButtonStepNoPart) {
  TNYUKIN& w = *w_;
  w.show();
  QApplication::setActiveWindow(&w);
  fillRow(3);
  w.SG1.setCell(kDate, 3, "2025/11/09");
  w.MoveTo(kDate, 3);
  ASSERT_TRUE(w.SG_DTP->hasFocus());
  DatePicker* picker = w.SG_DTP;
  const QPoint button = CalendarButtonPoint(picker);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "before the calendar was open" : "once the calendar was closed");
    if (round == 1) {
      TypeIntoDate(picker, "<calendar>");
      TypeIntoDate(picker, "<calendar>");
      ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    for (int x = button.x() + 1; x < picker->width(); ++x)
      for (int y : {picker->height() / 2, 1, picker->height() - 2}) {
        const QPoint at(x, y);
        QTest::mouseMove(picker, at);
        QTest::mouseClick(picker, Qt::LeftButton, {}, at);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();  // a click on ▼
        ASSERT_EQ(w.SG1.cell(kDate, 3), "2025/11/09") << x << "," << y;
        ASSERT_EQ(ShownDate(picker), QDate(2025, 11, 9)) << x << "," << y;
      }
  }
  EXPECT_EQ(boxes_.beeps, 0);
}

// 12 登録 clicked with the pointer right after a date was typed into a payment's date or due date
// stores the date the cell shows.
class PaymentDateUse : public PaymentGridTest, public ::testing::WithParamInterface<std::tuple<DateUseCase, int>> {};

TEST_P(PaymentDateUse, RegistersTheDateShown) {
  const auto& [c, col] = GetParam();
  TNYUKIN& w = *w_;
  w.show();
  QApplication::setActiveWindow(&w);
  fillRow(2);
  w.SG1.setCell(col, 2, c.start.toString("yyyy/MM/dd").toStdString());
  w.MoveTo(col, 2);
  ASSERT_TRUE(w.SG_DTP->hasFocus());
  boxes_.beeps = 0;
  TypeIntoDate(w.SG_DTP, c.script);
  ClickAsTheUserDoes(w.StaticTexts[11]);
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_EQ(boxes_.beeps, c.beeps);
  EXPECT_EQ(w.SG1.cell(col, 2), c.used.toString("yyyy/MM/dd").toStdString());
  if (!w.SG_DTP->isHidden()) {
    EXPECT_EQ(ShownDate(w.SG_DTP), c.used);
  }
  ASSERT_EQ(payments().size(), 1u);
  EXPECT_EQ(col == kDate ? payments()[0].PaymentDate : payments()[0].DueDate, fromQDate(c.used));
}

INSTANTIATE_TEST_SUITE_P(PaymentGrid, PaymentDateUse,
                         ::testing::Combine(::testing::ValuesIn(DateUseCases()), ::testing::Values(kDate, kDue)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == kDate ? "_PaymentDate" : "_DueDate");
                         });

// A payment typed with the keys and registered with a click on 12 登録, on a folder whose set.db
// was lost (the start made it anew, at 1001) and on one whose last payment is torn: the first takes
// the number above the thirty stored and lists it; the second is refused, the row stays on screen
// and nyuukin.db and the counter stay as they were.
TEST_F(PaymentGridTest, NewPaymentTypedOnAFolderThatLostSetDbOrATornPayment) {
  for (const bool torn : {false, true}) {
    SCOPED_TRACE(torn ? "torn" : "set.db lost");
    std::string stored;
    for (int32_t no = 1001; no <= 1030; ++no) stored += Encode(Payment(no, 5, EncodeDate(2024, 5, 1), no, "現　　金"));
    if (torn) stored.resize(stored.size() - 10);
    putFile(kNyuukinDb, stored);
    const int32_t counter = nextPaymentNo();
    TNYUKIN& w = *w_;
    w.show();
    QApplication::setActiveWindow(&w);
    const int row = torn ? 3 : 2;
    w.MoveTo(kCode, row);
    QTest::keyClicks(w.Edit1, "5");
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    ASSERT_EQ(w.SG1.col(), kDate);
    QTest::keyClick(w.SG_DTP, Qt::Key_Return);  // today's date
    QTest::keyClicks(w.NumEdit1, "3000");
    QTest::keyClick(w.NumEdit1, Qt::Key_Return);
    QTest::keyClicks(w.BUNRUI_BOX, "ABC");
    QTest::keyClick(w.BUNRUI_BOX, Qt::Key_Return);
    boxes_.clear();
    click(w.StaticTexts[11]);  // 12 登録
    if (!torn) {
      EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{
                                    "新規データを登録します。\r\n\r\n",
                                    "入金№の使用最大値は [ 1030 ] です。\r\n\r\n入金№の開始番号を [ 1031 ] に設定しました。",
                                    "登録しました。\r\n\r\n"}));
      EXPECT_EQ(w.SG1.cell(kNo, row), "1031");
      EXPECT_EQ(nextPaymentNo(), 1032);
      ASSERT_EQ(payments().size(), 31u);
      EXPECT_EQ(payments().back().PaymentNo, 1031);
      EXPECT_EQ(payments().back().PaymentAmount, Currency::fromYen(3000));
    } else {
      ASSERT_EQ(boxes_.texts().size(), 2u);
      EXPECT_NE(boxes_.texts()[1].find("Error(w822)"), std::string::npos) << boxes_.texts()[1];
      EXPECT_EQ(w.SG1.cell(kNo, row), "");
      EXPECT_EQ(w.SG1.cell(kAmount, row), "3000");
      EXPECT_EQ(fileBytes(kNyuukinDb), stored);
      EXPECT_EQ(nextPaymentNo(), counter);
    }
  }
}

TEST_F(PaymentGridTest, EnterInTheLastNoteAddsARowRightDoesNot) {
  TNYUKIN& w = *w_;
  w.MoveTo(kNote, 26);
  QTest::keyClick(w.Edit1, Qt::Key_Right);
  EXPECT_EQ(w.SG1.rowCount(), 27);
  EXPECT_EQ(w.SG1.col(), kNote);
  QTest::keyClick(w.Edit1, Qt::Key_Return);
  EXPECT_EQ(w.SG1.rowCount(), 28);
  EXPECT_EQ(w.SG1.row(), 27);
  EXPECT_EQ(w.SG1.col(), kCode);
}

// A note typed with "\" shows "¥" at once, as the payment saved and listed again shows it.
TEST_F(PaymentGridTest, TypedNoteShowsWhatTheSavedPaymentGivesBack) {
  TNYUKIN& w = *w_;
  fillRow(2);
  w.MoveTo(kNote, 2);
  QTest::keyClicks(w.Edit1, "5\\000 ");
  QTest::sendKeyEvent(QTest::Click, w.Edit1, Qt::Key_unknown, QString::fromUtf8("‾"), Qt::NoModifier);
  EXPECT_EQ(w.Edit1->text().toStdString(), "5¥000 ~");
  w.TOUROKU();
  ASSERT_EQ(payments().size(), 1u);
  EXPECT_EQ(payments()[0].Note, sj("5¥000 ~"));

  w.DTP1->setDate(QDate(2024, 5, 1));
  w.DTP2->setDate(QDate(2024, 5, 31));
  w.SpeedButton16Click();
  int row = -1;
  for (int r = w.SG1.fixedRows(); r < w.SG1.rowCount(); ++r)
    if (w.SG1.cell(kNo, r) == "1001") row = r;
  ASSERT_GE(row, 0);
  w.MoveTo(kNote, row);
  EXPECT_EQ(w.Edit1->text().toStdString(), "5¥000 ~");
  EXPECT_EQ(boxes_.beeps, 0);
}

// Ctrl+Z in the note's editor takes back what came in as one step, "¥" for "\" included, as
// typing and pasting do in any field, and the note follows.
TEST_F(PaymentGridTest, UndoInTheNoteTakesBackTheTypingOrThePasteAsOneStep) {
  TNYUKIN& w = *w_;
  fillRow(2);
  w.MoveTo(kNote, 2);
  auto undo = [&] { QTest::keyClick(w.Edit1, Qt::Key_Z, Qt::ControlModifier); };
  // Typing is one step, the last key's "\" with the rest.
  QTest::keyClicks(w.Edit1, "ABC\\");
  ASSERT_EQ(w.Edit1->text().toStdString(), "ABC¥");
  undo();
  EXPECT_EQ(w.Edit1->text().toStdString(), "");
  EXPECT_EQ(w.SG1.cell(kNote, 2), "");
  // A paste after typing is a step of its own.
  QTest::keyClicks(w.Edit1, "ABC");
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\\‾"));
  QTest::keyClick(w.Edit1, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(w.Edit1->text().toStdString(), "ABC¥~");
  undo();
  EXPECT_EQ(w.Edit1->text().toStdString(), "ABC");
  EXPECT_EQ(w.SG1.cell(kNote, 2), "ABC");
  QTest::keyClick(w.Edit1, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.Edit1->text().toStdString(), "ABC¥~");
  EXPECT_EQ(w.SG1.cell(kNote, 2), sj("ABC¥~"));
  EXPECT_EQ(boxes_.beeps, 0);
}

TEST_F(PaymentGridTest, CodeColumnKeepsDigitsOnly) {
  TNYUKIN& w = *w_;
  w.MoveTo(kCode, 2);
  QTest::keyClicks(w.Edit1, "12a");
  EXPECT_EQ(w.Edit1->text(), "12");
  EXPECT_EQ(w.SG1.cell(kCode, 2), "12");
  QTest::keyClick(w.Edit1, Qt::Key_Backspace);
  QTest::keyClick(w.Edit1, Qt::Key_Backspace);
  EXPECT_EQ(w.SG1.cell(kCode, 2), "");
}

TEST_F(PaymentGridTest, UnknownCodeOnEnterWarnsAndEmptiesTheName) {
  TNYUKIN& w = *w_;
  w.SG1.setCell(kName, 2, sj("前の名前"));
  w.MoveTo(kCode, 2);
  QTest::keyClicks(w.Edit1, "77");
  QTest::keyClick(w.Edit1, Qt::Key_Return);
  EXPECT_EQ(boxes_.beeps, 1);
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "そのコードでは見つかりません。");
  EXPECT_EQ(boxes_.boxes[0].icon, MsgIcon::Information);
  EXPECT_EQ(w.SG1.cell(kCode, 2), "77");
  EXPECT_EQ(w.SG1.cell(kName, 2), "");
  EXPECT_EQ(w.SG1.col(), kCode);  // the editor stays
}

TEST_F(PaymentGridTest, ArrowKeysCheckTheCodeSilently) {
  TNYUKIN& w = *w_;
  w.MoveTo(kCode, 3);
  QTest::keyClicks(w.Edit1, "12");
  QTest::keyClick(w.Edit1, Qt::Key_Down);
  EXPECT_EQ(w.SG1.cell(kName, 3), sj("川上工業"));
  EXPECT_EQ(w.SG1.row(), 4);
  QTest::keyClicks(w.Edit1, "78");
  QTest::keyClick(w.Edit1, Qt::Key_Up);
  EXPECT_EQ(w.SG1.cell(kCode, 4), "");
  EXPECT_EQ(w.SG1.cell(kName, 4), "");
  EXPECT_EQ(w.SG1.row(), 3);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(boxes_.beeps, 0);
}

TEST_F(PaymentGridTest, NameIsTypedOnlyForTheOneOffCustomer) {
  TNYUKIN& w = *w_;
  w.SG1.setCell(kCode, 2, "5");
  w.SG1.setCell(kName, 2, sj("山田商店"));
  w.MoveTo(kName, 2);
  EXPECT_TRUE(w.Edit1->isReadOnly());
  w.SG_K.setRow(2);  // 諸口
  QTest::keyClick(w.SG_KView, Qt::Key_Return);
  EXPECT_EQ(w.SG1.cell(kCode, 2), "999");
  EXPECT_EQ(w.SG1.col(), kName);
  EXPECT_FALSE(w.Edit1->isReadOnly());
  w.Edit1->clear();
  QTest::keyClicks(w.Edit1, "Tanaka");
  EXPECT_EQ(w.SG1.cell(kName, 2), "Tanaka");
}

TEST_F(PaymentGridTest, EditorsMoveLeftAndUpButNeverIntoFixedRows) {
  TNYUKIN& w = *w_;
  w.MoveTo(kCode, 2);
  QTest::keyClick(w.Edit1, Qt::Key_Left);
  EXPECT_EQ(w.SG1.col(), kCode);
  EXPECT_EQ(w.SG1.row(), 2);
  QTest::keyClick(w.Edit1, Qt::Key_Up);
  QTest::keyClick(w.Edit1, Qt::Key_PageUp);
  EXPECT_EQ(w.SG1.row(), 2);

  w.SG1.setCell(kAmount, 5, "4000");
  w.MoveTo(kAmount, 5);
  QTest::keyClick(w.NumEdit1, Qt::Key_Left);  // the caret is at the end: it leaves all the same
  EXPECT_EQ(w.SG1.col(), kDate);
  EXPECT_EQ(w.SG1.cell(kAmount, 5), "4000");

  w.MoveTo(kClass, 5);
  QTest::keyClick(w.BUNRUI_BOX, Qt::Key_Left);
  EXPECT_EQ(w.SG1.col(), kAmount);
  ASSERT_FALSE(w.NumP->isHidden());
}

TEST_F(PaymentGridTest, DeleteKeysEmptyDateAndAmountCells) {
  TNYUKIN& w = *w_;
  w.SG1.setCell(kDue, 4, "2024/06/30");
  w.MoveTo(kDue, 4);
  QTest::keyClick(w.SG_DTP, Qt::Key_Delete);
  EXPECT_EQ(w.SG1.cell(kDue, 4), "");
  EXPECT_EQ(w.SG1.col(), kDue);
  QTest::keyClick(w.SG_DTP, Qt::Key_Return);  // the picker shows the emptied cell: nothing to take
  EXPECT_EQ(w.SG1.cell(kDue, 4), "");
  w.SG1.setCell(kDate, 4, "2024/06/30");
  w.MoveTo(kDate, 4);
  QTest::keyClick(w.SG_DTP, Qt::Key_Backspace);
  EXPECT_EQ(w.SG1.cell(kDate, 4), "");

  w.SG1.setCell(kAmount, 4, "123");
  w.MoveTo(kAmount, 4);
  QTest::keyClick(w.NumEdit1, Qt::Key_End);  // the figure, selected as the editor opened, no longer is
  QTest::keyClick(w.NumEdit1, Qt::Key_Backspace);
  EXPECT_EQ(w.SG1.cell(kAmount, 4), "12");
  QTest::keyClick(w.NumEdit1, Qt::Key_Delete);
  EXPECT_EQ(w.SG1.cell(kAmount, 4), "");
  EXPECT_EQ(w.NumEdit1->Text(), "");
}

TEST_F(PaymentGridTest, WheelMovesRowsAndReopensTheColumnsEditor) {
  TNYUKIN& w = *w_;
  w.MoveTo(kAmount, 2);
  auto wheel = [](QWidget* target, int delta) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
  };
  wheel(w.SG1View->viewport(), -120);
  EXPECT_EQ(w.SG1.row(), 3);
  EXPECT_FALSE(w.NumP->isHidden());
  wheel(w.NumEdit1, 120);
  wheel(w.NumEdit1, 120);  // not into the total row
  EXPECT_EQ(w.SG1.row(), 2);
  w.MoveTo(kClass, 2);
  wheel(w.BUNRUI_BOX, -120);
  EXPECT_EQ(w.SG1.row(), 3);
  EXPECT_FALSE(w.BUNRUI_BOX->isHidden());
  EXPECT_EQ(w.BUNRUI_BOX->currentText(), "");  // not scrolled through its items
}

TEST_F(PaymentGridTest, KanaButtonJumpsTheCustomerList) {
  TNYUKIN& w = *w_;
  click(w.SpeedButton28);
  ASSERT_FALSE(w.Panel11->isHidden());
  EXPECT_EQ(w.Panel11->pos(), QPoint(834, 62));
  EXPECT_EQ(w.SG_KView->x(), 834 - 979 - 10 < 20 ? 20 : 834 - 979 - 10);
  QToolButton* ka = nullptr;
  for (QToolButton* b : w.Panel11->findChildren<QToolButton*>())
    if (b->text() == QString::fromUtf8("カ")) ka = b;
  ASSERT_NE(ka, nullptr);
  click(ka);
  EXPECT_EQ(w.SG_K.row(), 3);  // 川上工業
  EXPECT_EQ(w.SG_K.col(), 2);
  EXPECT_FALSE(w.SG_KView->isHidden());
  EXPECT_TRUE(w.Panel11->isHidden());
  EXPECT_TRUE(boxes_.boxes.empty());

  click(w.SpeedButton28);
  for (QToolButton* b : w.Panel11->findChildren<QToolButton*>())
    if (b->text() == QString::fromUtf8("ワ")) click(b);
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "見つかりませんでした。");
  EXPECT_EQ(w.SG_K.row(), 1);
}

TEST_F(PaymentGridTest, ListSearchFieldsWorkOnTheCopiedList) {
  TNYUKIN& w = *w_;
  click(w.SpeedButton28);
  w.Panel11->Edit5->setText(QString::fromUtf8("工業"));
  QTest::keyClick(w.Panel11->Edit5, Qt::Key_Return);
  EXPECT_EQ(w.SG_K.row(), 3);
  EXPECT_FALSE(w.SG_KView->isHidden());
  w.Panel11->CenterEdit1->setText("999");
  QTest::keyClick(w.Panel11->CenterEdit1, Qt::Key_Return);
  EXPECT_EQ(w.SG_K.row(), 2);
  // Enter in the list takes the customer into the current payment row.
  w.SG1.setRow(4);
  QTest::keyClick(w.SG_KView, Qt::Key_Return);
  EXPECT_EQ(w.SG1.cell(kCode, 4), "999");
  EXPECT_TRUE(w.SG_KView->isHidden());
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(PaymentGridTest, KeyBarAndMenusRunTheirCommands) {
  TNYUKIN& w = *w_;
  fillRow(2);
  w.MoveTo(kAmount, 2);
  click(w.StaticTexts[11]);  // 12 登録
  ASSERT_GE(boxes_.texts().size(), 2u);
  EXPECT_EQ(boxes_.texts()[0], "新規データを登録します。\r\n\r\n");
  EXPECT_EQ(boxes_.texts().back(), "登録しました。\r\n\r\n");
  EXPECT_EQ(w.SG1.cell(kNo, 2), "1001");
  ASSERT_EQ(payments().size(), 1u);

  click(w.StaticTexts[7]);  // 8 行挿入
  EXPECT_EQ(w.SG1.rowCount(), 28);
  EXPECT_TRUE(w.SG1.cell(kNo, 2).empty());
  EXPECT_EQ(w.SG1.cell(kNo, 3), "1001");

  w.SG1.setRow(3);
  w.SG1.setCol(kCode);
  boxes_.clear();
  click(w.StaticTexts[4]);  // 5上段ｺﾋﾟｰ: the row above is empty, nothing happens
  EXPECT_EQ(w.SG1.cell(kCode, 3), "5");
  click(w.StaticTexts[2]);  // "3 " has no command
  EXPECT_TRUE(boxes_.boxes.empty());

  action(w.MainMenu1, "F9行削除")->trigger();  // asks twice, both answered Yes
  EXPECT_EQ(payments()[0].Deleted, 1);
  EXPECT_TRUE(w.SG1.cell(kCode, 3).empty());

  fillRow(3);
  w.SG1.setRow(3);
  boxes_.clear();
  action(w.PopupMenu1, "一行登録")->trigger();
  EXPECT_EQ(w.SG1.cell(kNo, 3), "1002");
  action(w.PopupMenu1, "データ抽出　（単一顧客）")->trigger();
  EXPECT_EQ(w.SG1.cell(kClass, 1), sj("【　合　　計　】"));
  EXPECT_EQ(w.SG1.cell(kNo, w.SG1.fixedRows()), "");  // the period of today holds nothing
  w.DTP1->setDate(QDate(2024, 5, 1));
  w.DTP2->setDate(QDate(2024, 5, 31));
  action(w.MainMenu1, "F4読込み")->trigger();
  EXPECT_EQ(w.SG1.cell(kNo, 2), "1002");
  EXPECT_EQ(w.SG1.cell(kAmount, 1), "3000");
}

// A delete that could not be flagged or synced keeps the row and says so; the payment stays.
TEST_F(PaymentGridTest, FailedDeleteKeepsTheRowAndSaysSo) {
  uint8_t abnormal = 0;
  TNYUKIN w(WindowHost{store_, customers_, skip_, 65535, nullptr, &abnormal});
  for (const int failing : {1, 2}) {  // the flag, its sync
    SCOPED_TRACE(failing);
    w.SG1.setRowCells(2, {"", "5", sj("山田商店"), "2024/05/10", "3000", "", sj("現　　金"), "", ""});
    w.MoveTo(kAmount, 2);
    w.TOUROKU();
    const std::string number = w.SG1.cell(kNo, 2);
    ASSERT_FALSE(number.empty());
    boxes_.clear();
    vm::testing::SetWriteFault([failing](int n) { return n == failing; });
    action(w.MainMenu1, "F9行削除")->trigger();
    vm::testing::SetWriteFault({});
    EXPECT_EQ(boxes_.texts().back(), "既存データを削除できませんでした。Error(w821)\r\n\r\n");
    EXPECT_EQ(w.SG1.cell(kNo, 2), number);
    EXPECT_EQ(w.SG1.cell(kCode, 2), "5");
    EXPECT_EQ(payments().back().Deleted, 0);
    EXPECT_EQ(abnormal, 0);  // the flag was taken back
  }
}

// The classification list drops right below its box, the first item first, on every row alike:
// on a row whose class is the first item and on one whose class is the fourth, under a style
// that would lay the current item over the box, and on a row so near the screen's bottom that
// the list would not fit below it.
TEST_F(PaymentGridTest, ClassificationListOpensAtTheSamePlaceUnderEveryRow) {
  class CurrentItemOverTheBox : public QProxyStyle {
   public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
      return hint == SH_ComboBox_Popup ? 1 : QProxyStyle::styleHint(hint, option, widget, data);
    }
  };
  TNYUKIN& w = *w_;
  auto* style = new CurrentItemOverTheBox;
  style->setParent(&w);
  w.BUNRUI_BOX->setStyle(style);
  w.show();
  QApplication::setActiveWindow(&w);
  w.SG1.setCell(kClass, 2, w.BunruiItems[0]);
  w.SG1.setCell(kClass, 3, w.BunruiItems[3]);
  struct Opened {
    QRect list;       // on the screen
    QPoint below;     // the box's bottom left corner, on the screen
    QPoint firstItem; // the first item's top left corner, from the box's
  };
  auto open = [&w](int row) {
    w.MoveTo(kClass, row);
    w.BUNRUI_BOX->showPopup();
    QAbstractItemView* view = w.BUNRUI_BOX->view();
    const QPoint box = w.BUNRUI_BOX->mapToGlobal(QPoint(0, 0));
    const QRect first = view->visualRect(view->model()->index(0, 0));
    Opened o{view->window()->geometry(), box + QPoint(0, w.BUNRUI_BOX->height()),
             view->viewport()->mapToGlobal(first.topLeft()) - box};
    w.BUNRUI_BOX->hidePopup();
    return o;
  };
  const Opened first = open(2), fourth = open(3);
  EXPECT_EQ(first.list.topLeft(), first.below);
  EXPECT_EQ(fourth.list.topLeft(), fourth.below);
  EXPECT_EQ(fourth.firstItem, first.firstItem);
  EXPECT_EQ(first.list.height(), fourth.list.height());

  // The window moved down until the list no longer fits below the box: it is shortened there.
  const QRect screen = w.screen()->availableGeometry();
  w.move(w.x(), w.y() + screen.bottom() - first.below.y() - first.list.height() / 2);
  QApplication::processEvents();
  const Opened low = open(2);
  EXPECT_EQ(low.list.topLeft(), low.below);
  EXPECT_LE(low.list.bottom(), screen.bottom());
  EXPECT_EQ(low.firstItem, first.firstItem);
}

TEST_F(PaymentGridTest, ClassificationMenuAddsAndRemovesItems) {
  TNYUKIN& w = *w_;
  w.MoveTo(kClass, 2);
  const size_t before = w.BunruiItems.size();
  w.BUNRUI_BOX->setEditText(QString::fromUtf8("ゆうちょ"));
  action(w.PopupMenu10, "入金分類の登録")->trigger();
  EXPECT_EQ(w.BunruiItems.size(), before + 1);
  EXPECT_EQ(boxes_.texts().back(), "登録しました。\r\n\r\n");
  EXPECT_EQ(w.SG1.cell(kClass, 2), sj("ゆうちょ"));  // the cell keeps the typed text
  w.BUNRUI_BOX->setEditText(QString::fromUtf8("ない分類"));
  action(w.PopupMenu10, "入金分類の削除")->trigger();
  EXPECT_EQ(boxes_.texts().back(), "ない分類は登録がありません。");
  EXPECT_EQ(w.BunruiItems.size(), before + 1);
}

TEST_F(PaymentGridTest, EscapeDoesNotCloseTheWindow) {
  TNYUKIN& w = *w_;
  w.show();
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  w.hide();
}

// Colours and texts the styler gives the cells.
TEST_F(PaymentGridTest, CellsArePaintedByKindAndValue) {
  TNYUKIN& w = *w_;
  w.SG1.setCell(kAmount, 1, "-1500");
  w.SG1.setCell(kAmount, 2, "12000");
  w.SG1.setCell(kAmount, 3, "1234.5");
  w.SG1.setCell(kAmount, 4, "abc");
  w.SG1.setCell(kName, 3, "N");
  w.SG1.setCol(kCode);
  w.SG1.setRow(5);
  const QColor red(255, 0, 0), fuchsia(255, 0, 255);
  const struct {
    int col, row;
    const char* text;
    QColor text_color, background;
    Qt::Alignment align;
  } kCells[] = {
      {kAmount, 1, "-1,500", red, QColor(0xD2, 0xFF, 0xFF), Qt::AlignRight},   // the total row
      {kNo, 0, "入金№", Qt::white, QColor(0x80, 0x80, 0xFF), Qt::AlignHCenter},  // header
      {kAmount, 2, "12,000", Qt::black, QColor(0xF0, 0xF0, 0xFF), Qt::AlignRight},  // even row
      {kAmount, 3, "1,234.5", fuchsia, Qt::white, Qt::AlignRight},
      {kAmount, 4, "", Qt::black, QColor(0xF0, 0xF0, 0xFF), Qt::AlignRight},  // no number
      {kName, 3, "N", Qt::black, Qt::white, Qt::AlignLeft},
      {kCode, 5, "", Qt::black, Qt::cyan, Qt::AlignHCenter},  // the current cell
  };
  for (const auto& c : kCells) {
    const CellStyle s = w.SG1View->styleFor(c.col, c.row);
    SCOPED_TRACE(::testing::Message() << "cell " << c.col << "," << c.row);
    EXPECT_EQ(s.text, QString::fromUtf8(c.text));
    EXPECT_EQ(s.textColor, c.text_color);
    EXPECT_EQ(s.background, c.background);
    EXPECT_TRUE(s.align & c.align);
  }
  EXPECT_EQ(w.SG1.cell(kAmount, 4), "abc");  // painting changes no cell
  // The list: the main window's mark in lime, the striped even rows, the current cell yellow.
  w.SG_K.setRow(1);
  EXPECT_EQ(w.SG_KView->styleFor(2, 3).background, QColor(Qt::green));
  EXPECT_EQ(w.SG_KView->styleFor(2, 2).background, QColor(0xEE, 0xFF, 0xEE));
  w.SG_K.setCol(2);
  EXPECT_EQ(w.SG_KView->styleFor(2, 1).background, QColor(Qt::yellow));
}

}  // namespace
}  // namespace vm::test

