// The grids of the lists window and the yearly window on screen: keys, the row arrow, the drawn
// cells, the progress panel and the frames of the month buttons.
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <iterator>

#include "platform/gridview.h"
#include "reports/progress.h"
#include "reports/saleslist.h"
#include "reports/yearlywindow.h"
#include "reports/listswindow.h"
#include "report_windows_shared.h"
#include "support/frozen_cells.h"

namespace vm::test {
namespace {

using namespace vm::reports;

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class WindowGridsTest : public ReportWindowsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    SetUpHost(4);
  }
  // Six slips of customer 7 in April 2024, the first one tax included.
  void SixSlips() {
    for (int i = 0; i < 6; ++i)
      AddSlip(1001 + i, D(2024, 4, 3 + i), 7, {{"ボルト", "M8", "1", "100"}}, i == 0 ? 1 : 0);
  }
  static int ArrowTopFor(const GridView* v, int col, int row) {
    return v->cellRect(col, row).top() + v->y() + 3;
  }
  // Either window's SG1: the cursor set, then the view brought up to it.
  template <class Window>
  static void PutCursor(Window& w, int col, int row) {
    w.SG1.setRow(row);
    w.SG1.setCol(col);
    w.SG1View->refresh();
  }
  static void ListAprilSales(TSYUUKEI2& w) {
    w.SetPeriod(D(2024, 4, 1), D(2024, 4, 30));
    w.URI_BTN->setChecked(true);
    w.URI_BTNClick();
  }
  // Shown first, so that the list is drawn and the arrow placed as on screen.
  static void ShowAprilSales(TSYUUKEI2& w) {
    w.show();
    Settle();
    ListAprilSales(w);
    Settle();
  }
};

TEST_F(WindowGridsTest, ListKeysSkipNothingHiddenAndPickerTakesEnterAndEsc) {
  TSYUUKEI2 w(host);  // the empty payment layout: columns 2 and 10 hidden
  PutCursor(w, 1, 2);
  QTest::keyClick(w.SG1View, Qt::Key_Right);
  EXPECT_EQ(w.SG1.col(), 1);  // the column right of it is hidden
  w.SG1.setCol(3);
  QTest::keyClick(w.SG1View, Qt::Key_Right);
  EXPECT_EQ(w.SG1.col(), 4);
  QTest::keyClick(w.SG1View, Qt::Key_Return);
  EXPECT_EQ(w.SG1.col(), 4);
  EXPECT_EQ(w.SG1.row(), 2);

  w.SpeedButton1Click();
  ASSERT_FALSE(w.SG_KView->isHidden());
  w.SG_K.setRow(1);
  QTest::keyClick(w.SG_KView, Qt::Key_Return);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"「入金」「売上」の選択がありません。"});
  EXPECT_FALSE(w.SG_KView->isHidden());
  QTest::keyClick(w.SG_KView, Qt::Key_Escape);
  EXPECT_TRUE(w.SG_KView->isHidden());
}

TEST_F(WindowGridsTest, ProductKeysStepOverHiddenColumns) {
  SixSlips();
  TSYUUKEI2 w(host);
  ListAprilSales(w);
  w.HIN_BTN->setChecked(true);
  w.HIN_BTNClick();
  ASSERT_FALSE(w.SGHView->isHidden());
  w.SGH.setCol(kSUnit);
  QTest::keyClick(w.SGHView, Qt::Key_Right);
  EXPECT_EQ(w.SGH.col(), kSAmount);  // 7 and 8 are hidden
  QTest::keyClick(w.SGHView, Qt::Key_Left);
  EXPECT_EQ(w.SGH.col(), kSUnit);
  w.SGH.setCol(kSItem);
  QTest::keyClick(w.SGHView, Qt::Key_Left);
  EXPECT_EQ(w.SGH.col(), kSItem);
}

TEST_F(WindowGridsTest, ArrowFollowsTheSalesListOnlyAndProgressReachesTheEnd) {
  SixSlips();
  TSYUUKEI2 w(host);
  // What the progress panel shows each time the list lets events through.
  std::vector<QString> shown;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { shown.push_back(w.StatusPanels[2]->text()); });
  watch.start(0);
  ShowAprilSales(w);
  watch.stop();
  EXPECT_NE(std::find(shown.begin(), shown.end(), QString("100%")), shown.end());
  EXPECT_EQ(w.StatusPanels[2]->text(), "") << "the progress is gone once the list is done";
  ASSERT_FALSE(w.YAJIP->isHidden());
  EXPECT_EQ(w.YAJIP->geometry(), QRect(15, ArrowTopFor(w.SG1View, kSDate, 2), 17, 17));

  QTest::keyClick(w.SG1View, Qt::Key_Down);
  QTest::keyClick(w.SG1View, Qt::Key_Down);
  Settle();
  EXPECT_EQ(w.SG1.row(), 4);
  EXPECT_EQ(w.YAJIP->y(), ArrowTopFor(w.SG1View, kSDate, 4));
  EXPECT_GT(w.YAJIP->y(), ArrowTopFor(w.SG1View, kSDate, 2));

  // A payment list hides the arrow, and moving in it brings it back no more.
  w.SG_K.setRow(1);
  w.N4Click();
  Settle();
  EXPECT_TRUE(w.YAJIP->isHidden());
  QTest::keyClick(w.SG1View, Qt::Key_Down);
  Settle();
  EXPECT_TRUE(w.YAJIP->isHidden());
}

// While the list fills, the progress lets events through, but the view follows the grid once,
// when the list stands: never once per line.
TEST_F(WindowGridsTest, ViewFollowsTheListOnceWhateverItsLength) {
  for (int i = 0; i < 40; ++i) AddSlip(1001 + i, D(2024, 4, 1 + i % 28), 7, {{"ボルト", "M8", "1", "100"}});
  TSYUUKEI2 w(host);
  w.show();
  Settle();
  int resets = 0;
  QObject::connect(w.SG1View->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  ListAprilSales(w);
  Settle();
  EXPECT_LE(resets, 2);
  EXPECT_EQ(w.SG1View->model()->rowCount(), w.SG1.rowCount() - w.SG1.fixedRows());
  EXPECT_EQ(w.StatusPanels[2]->text(), "") << "the progress is gone once the list is done";
}

// Each list paints its emptied grid once before it fills, whichever list was on screen before
// it (the sales list after the staff totals and the other way round), and the grid is not painted
// again while the progress runs; the progress panel keeps the place the status bar gave it.
TEST_F(WindowGridsTest, EmptiedGridPaintedOnceBeforeTheFill) {
  for (int i = 0; i < 40; ++i)
    AddSlip(1001 + i, D(2024, 4, 1 + i % 28), 7, {{"ボルト", "M8", "1", "100"}}, 0, nullptr, "0",
            i % 3 == 0 ? "佐藤" : "鈴木");
  TSYUUKEI2 w(host);
  w.SetPeriod(D(2024, 4, 1), D(2024, 4, 30));
  w.show();
  Settle();
  const QRect panel = w.StatusPanels[2]->geometry();
  // The progress panel's text at each paint of the grid's cells.
  std::vector<QString> paintedAt;
  struct PaintWatch : QObject {
    std::function<void()> painted;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted();
      return false;
    }
  } watch;
  watch.painted = [&] { paintedAt.push_back(w.StatusPanels[2]->text()); };
  w.SG1View->viewport()->installEventFilter(&watch);
  QToolButton* const clicks[] = {w.URI_BTN, w.TAN_BTN, w.URI_BTN, w.TAN_BTN, w.TAN_BTN};
  for (size_t k = 0; k < std::size(clicks); ++k) {
    SCOPED_TRACE(k);
    paintedAt.clear();
    clicks[k]->click();
    ASSERT_FALSE(paintedAt.empty());
    EXPECT_EQ(paintedAt.front(), "") << "the emptied grid is painted before the progress starts";
    EXPECT_EQ(std::count_if(paintedAt.begin(), paintedAt.end(), [](const QString& t) { return !t.isEmpty(); }), 0)
        << "the grid is painted while the list fills";
    Settle();
    EXPECT_EQ(w.StatusPanels[2]->geometry(), panel);
  }
  w.SG1View->viewport()->removeEventFilter(&watch);
}

// The progress is shown on the first line of a fill and then at most once per interval,
// however many lines come in between.
TEST(ProgressThrottle, ShowsAtMostOncePerInterval) {
  using Clock = ProgressThrottle::Clock;
  Clock::time_point now{};
  ProgressThrottle t(std::chrono::milliseconds(40), [&] { return now; });
  EXPECT_TRUE(t.due());
  int shown = 0;
  for (int line = 0; line < 10000; ++line) {
    now += std::chrono::microseconds(10);  // 100 ms of lines
    if (t.due()) ++shown;
  }
  EXPECT_EQ(shown, 2);
  t.restart();
  EXPECT_TRUE(t.due());
  EXPECT_FALSE(t.due());
}

// A line file torn at its end: the reader's message alone, and the lines before it listed.
TEST_F(WindowGridsTest, TornLineFileGivesOneMessage) {
  SixSlips();
  Append(kSeikyuu2Db, std::string("\x01\x02\x03", 3));
  TSYUUKEI2 w(host);
  ShowAprilSales(w);
  ASSERT_EQ(dialogs_.texts().size(), 1u);
  EXPECT_NE(dialogs_.texts()[0].find("172"), std::string::npos);
  EXPECT_EQ(w.SG1.cell(kSSlip, 7), "1006");
}

TEST_F(WindowGridsTest, SalesCellsDrawnFromTheirLooks) {
  SixSlips();
  TSYUUKEI2 w(host);
  ShowAprilSales(w);
  EXPECT_EQ(w.SG1View->styleFor(kSSlip, 2).textColor, QColor(Qt::blue));  // the 内税 slip
  EXPECT_EQ(w.SG1View->styleFor(kSSlip, 3).textColor, QColor(Qt::black));
  EXPECT_EQ(w.SG1View->styleFor(kSItem, 1).background, kTotalRowColor);

  // The cursor on an empty cell: yellow, with the white frame 4 pixels in.
  w.SG1.setCol(kSStaff);
  w.SG1.setRow(3);
  w.SG1View->refresh();
  Settle();
  const QRect cell = w.SG1View->cellRect(kSStaff, 3);
  ASSERT_FALSE(cell.isEmpty());
  const QImage img = w.SG1View->grab().toImage();
  const int midY = cell.top() + cell.height() / 2;
  EXPECT_EQ(img.pixelColor(cell.left() + 1, cell.top() + 1), kSelectedColor);
  EXPECT_EQ(img.pixelColor(cell.left() + 4, midY), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(cell.left() + cell.width() / 2, midY), kSelectedColor);
  const QRect striped = w.SG1View->cellRect(kSStaff, 4);
  EXPECT_EQ(img.pixelColor(striped.left() + 1, striped.top() + 1), kListStripeColor);
  // Painting changed no cell.
  EXPECT_EQ(w.SG1.cell(kSAmount, 2), "100");
}

// The total row, the staff rows and the product total stay at the top of their grids however
// far the user scrolls, drawn as those rows are drawn.
enum class ListKind { Sales, Staff, Products };

std::string ListKindName(ListKind k) {
  return k == ListKind::Sales ? "Sales" : k == ListKind::Staff ? "Staff" : "Products";
}

class ListTotalsTest : public WindowGridsTest, public ::testing::WithParamInterface<ListKind> {};

TEST_P(ListTotalsTest, FixedRowsStayInViewScrolledToTheEnd) {
  const char* staff[] = {"佐藤", "鈴木", "高橋", ""};
  for (int i = 0; i < 60; ++i) {
    const std::string item = "品目" + std::to_string(i);
    AddSlip(1001 + i, D(2024, 4, 1 + i % 28), 7, {{item.c_str(), "M8", "2", "300", "100"}}, 0, nullptr, "100",
            staff[i % 4]);
  }
  TSYUUKEI2 w(host);
  w.show();
  Settle();
  w.SetPeriod(D(2024, 4, 1), D(2024, 4, 30));
  GridView* view = w.SG1View;
  int fixedRows = 2;
  switch (GetParam()) {
    case ListKind::Sales:
      w.URI_BTN->setChecked(true);
      w.URI_BTNClick();
      break;
    case ListKind::Staff:
      w.TAN_BTN->setChecked(true);
      w.TAN_BTNClick();
      fixedRows = 6;  // the total, three staff and 担当なし
      break;
    case ListKind::Products:
      w.URI_BTN->setChecked(true);
      w.URI_BTNClick();
      w.HIN_BTN->setChecked(true);
      w.HIN_BTNClick();
      view = w.SGHView;
      break;
  }
  Settle();
  ASSERT_FALSE(view->isHidden());
  EXPECT_EQ(view->grid()->fixedRows(), fixedRows);
  EXPECT_TRUE(FixedCellsStayInView(view));
  if (view == w.SG1View) {
    // The cursor's row scrolled away takes the arrow along; it never points at another row.
    EXPECT_TRUE(w.YAJIP->isHidden());
    view->verticalScrollBar()->setValue(0);
    Settle();
    ASSERT_FALSE(w.YAJIP->isHidden());
    EXPECT_EQ(w.YAJIP->y(), ArrowTopFor(view, w.SG1.col(), w.SG1.row()));
  }
  // The total rows on their green.
  view->horizontalScrollBar()->setValue(0);
  const QImage shot = view->grab().toImage();
  for (int row = 1; row < fixedRows; ++row) {
    const QRect cell = view->cellRect(kSItem, row);
    ASSERT_FALSE(cell.isEmpty());
    EXPECT_EQ(shot.pixelColor(cell.left() + 1, cell.top() + 1), kTotalRowColor) << row;
  }

  // Sorted, then refilled as the other list with its own number of fixed rows.
  if (view == w.SG1View) {
    w.N1Click();
    Settle();
    EXPECT_TRUE(FixedCellsStayInView(view));
  }
  const bool staffList = GetParam() == ListKind::Staff;
  (staffList ? w.URI_BTN : w.TAN_BTN)->setChecked(true);
  staffList ? w.URI_BTNClick() : w.TAN_BTNClick();
  Settle();
  EXPECT_EQ(w.SG1.fixedRows(), staffList ? 2 : 6);
  EXPECT_TRUE(FixedCellsStayInView(w.SG1View));
}

INSTANTIATE_TEST_SUITE_P(Lists, ListTotalsTest,
                         ::testing::Values(ListKind::Sales, ListKind::Staff, ListKind::Products),
                         [](const auto& info) { return ListKindName(info.param); });

class YearGridsTest : public WindowGridsTest {
 protected:
  void SetUp() override {
    WindowGridsTest::SetUp();
    OpenSetDbOfFiscal2024();
  }
};

TEST_F(YearGridsTest, KeysOfTheTableAndTheArrow) {
  TSYUUKEI w(host);
  w.show();
  Settle();
  PutCursor(w, 4, 5);
  QTest::keyClick(w.SG1View, Qt::Key_Left);
  EXPECT_EQ(std::pair(w.SG1.col(), w.SG1.row()), std::pair(52, 4));
  QTest::keyClick(w.SG1View, Qt::Key_Right);
  EXPECT_EQ(std::pair(w.SG1.col(), w.SG1.row()), std::pair(5, 5));
  QTest::keyClick(w.SG1View, Qt::Key_End);
  EXPECT_EQ(std::pair(w.SG1.col(), w.SG1.row()), std::pair(4, w.SG1.rowCount() - 1));
  Settle();
  ASSERT_FALSE(w.YAJIP->isHidden());
  EXPECT_EQ(w.YAJIP->geometry(), QRect(15, ArrowTopFor(w.SG1View, 4, w.SG1.rowCount() - 1), 17, 17));
  QTest::keyClick(w.SG1View, Qt::Key_Home);
  EXPECT_EQ(std::pair(w.SG1.col(), w.SG1.row()), std::pair(4, 2));
  Settle();
  EXPECT_EQ(w.YAJIP->y(), ArrowTopFor(w.SG1View, 4, 2));
  // The view's own keys never reach the fixed columns either.
  QTest::keyClick(w.SG1View, Qt::Key_Left);
  EXPECT_EQ(w.SG1.col(), 52);
}

TEST_F(YearGridsTest, ClickOnAFixedCellKeepsTheCursor) {
  TSYUUKEI w(host);
  w.show();
  Settle();
  PutCursor(w, 10, 5);
  const StringGridModel* m = w.SG1View->gridModel();
  for (const auto& [col, row] : {std::pair(2, 5), std::pair(10, 1), std::pair(3, 1)}) {
    const QPoint at = w.SG1View->cellRect(col, row).center();
    QWidget* under = w.SG1View->childAt(at);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(w.SG1View, at));
    Settle();
    EXPECT_EQ(std::pair(w.SG1.col(), w.SG1.row()), std::pair(10, 5)) << col << "," << row;
    EXPECT_EQ(w.SG1View->currentIndex().column() + m->headerCols(), 10);
  }
}

// The column totals of row 1 and the customer columns stay in view with the table scrolled to
// its last customer and its last month.
TEST_F(YearGridsTest, TotalRowAndCustomerColumnsStayInViewScrolledToTheEnd) {
  for (int code = 1001; code < 1061; ++code) AddCustomer(code, "1000");
  AddPayment(1, 1001, D(2024, 5, 1), "100");
  TSYUUKEI w(host);
  w.show();
  Settle();
  w.SpeedButton2Click();
  Settle();
  ASSERT_EQ(w.SG1.cell(1, 61), "1060");
  EXPECT_TRUE(FixedCellsStayInView(w.SG1View));
  // The cursor's row scrolled away takes the arrow along; it never points at another row.
  EXPECT_TRUE(w.YAJIP->isHidden());
  w.SG1View->verticalScrollBar()->setValue(0);
  w.SG1View->horizontalScrollBar()->setValue(0);
  Settle();
  ASSERT_FALSE(w.YAJIP->isHidden());
  EXPECT_EQ(w.YAJIP->y(), ArrowTopFor(w.SG1View, w.SG1.col(), w.SG1.row()));
  const QImage shot = w.SG1View->grab().toImage();
  const QRect total = w.SG1View->cellRect(3, 1);
  EXPECT_EQ(shot.pixelColor(total.left() + 1, total.top() + 1), QColor(187, 255, 187));

  // Sorted by amount, then counted again with more customers: the same bands.
  w.SpeedButton8Click();
  Settle();
  EXPECT_TRUE(FixedCellsStayInView(w.SG1View));
  for (int code = 1061; code < 1081; ++code) AddCustomer(code, "1000");
  w.SpeedButton2Click();
  Settle();
  ASSERT_EQ(w.SG1.cell(1, 81), "1080");
  EXPECT_TRUE(FixedCellsStayInView(w.SG1View));
}

TEST_F(YearGridsTest, MonthButtonsFramedAndJumpToTheirBalance) {
  TSYUUKEI w(host);
  for (int i = 0; i < 12; ++i) {
    const QFrame* shape = w.MonthShapes[i];
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->objectName(), QString("Shape%1").arg(i + 3));
    EXPECT_EQ(shape->geometry(), w.MonthButtons[i]->geometry().adjusted(-1, -1, 1, 1));
    EXPECT_LT(w.children().indexOf(const_cast<QFrame*>(shape)), w.children().indexOf(w.MonthButtons[i]))
        << "the frame lies under its button";
  }
  struct Jump {
    int button;  // caption button + 1
    int col;
  };
  for (const Jump j : {Jump{4, 12}, Jump{3, 4}, Jump{2, 52}, Jump{11, 40}}) {
    w.MonthButtons[j.button]->click();
    EXPECT_EQ(w.SG1.col(), j.col) << "button " << j.button + 1;
  }
}

}  // namespace
}  // namespace vm::test
