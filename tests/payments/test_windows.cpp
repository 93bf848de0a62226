// The payment and ledger windows: captions, sizes and controls, and their handlers wired to the
// stored data.
#include "payments/ledgerwindow.h"
#include "payments/paymentwindow.h"

#include <QComboBox>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>

#include "controls/sanumedit.h"
#include "payments/paymentlist.h"
#include "payments_fixture.h"
#include "support/date_typing.h"
#include "support/wait_cursor.h"
#include "platform/gridview.h"
#include "settings/gridhelpers.h"
#include "customers/customersearch.h"
#include "support/frozen_cells.h"

namespace vm::test {
namespace {

class PaymentWindowsTest : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    customers_.setCell(0, 1, "5");
    customers_.setCell(2, 1, sj("山田商店"));
    customers_.setCell(0, 2, "999");
    customers_.setCell(2, 2, sj("諸口"));
    ASSERT_TRUE(store_.openSetDb());
  }
  WindowHost host() { return WindowHost{store_, customers_, skip_}; }
  // Sixty payments of May 2024 in three classifications: more than the grid shows at once.
  void SixtyPayments() {
    const char* kinds[] = {"現　　金", "振　　込", "小切手"};
    std::string bytes;
    for (int i = 0; i < 60; ++i)
      bytes += Encode(Payment(1001 + i, 5, EncodeDate(2024, 5, 1 + i % 28), 1000 + i, kinds[i % 3]));
    putFile(kNyuukinDb, bytes);
  }
  static void ListMay(TNYUKIN& w) {
    w.DTP1->setDate(QDate(2024, 5, 1));
    w.DTP2->setDate(QDate(2024, 5, 31));
    w.SpeedButton16Click();
  }
  // The window shown and active, and May 2024 listed by a click on 集計, as the user does it.
  static void ShowAndClickListMay(TNYUKIN& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.DTP1->setDate(QDate(2024, 5, 1));
    w.DTP2->setDate(QDate(2024, 5, 31));
    QTest::mouseClick(w.SpeedButton16, Qt::LeftButton);
  }
  static void ClickCell(TNYUKIN& w, int col, int row) {
    QWidget* cells = w.SG1View->viewport();
    QTest::mouseClick(cells, Qt::LeftButton, {}, cells->mapFrom(w.SG1View, w.SG1View->cellRect(col, row).center()));
  }
  StringGrid customers_{10, 5};  // fewer than 29 rows
  uint8_t skip_ = 0;
};

TEST_F(PaymentWindowsTest, PaymentWindowRegistersAPickedCustomerAndDeletesTheRow) {
  TNYUKIN w(host());
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("入金"));
  EXPECT_EQ(w.size(), QSize(1024, 740));
  for (const char* name : {"SG1", "SG_K", "DTP1", "DTP2", "SpeedButton16", "G_SERCH", "EditP",
                           "NumP", "BUNRUI_BOX", "StaticText18", "StatusBar1"})
    EXPECT_NE(w.findChild<QObject*>(name), nullptr) << name;
  EXPECT_EQ(w.SG_K.rowCount(), 29);
  EXPECT_EQ(w.SG1.rowCount(), 27);
  // The grid search field carries its caption above it.
  const QLabel* searchCaption = nullptr;
  for (const QLabel* l : w.findChildren<QLabel*>())
    if (l->text() == QString::fromUtf8("グリッド内検索")) searchCaption = l;
  ASSERT_NE(searchCaption, nullptr);
  EXPECT_LT(searchCaption->geometry().bottom(), w.findChild<QWidget*>("G_SERCH")->geometry().top());

  // The one-off customer moves to the name column; others to the date.
  w.SG1.setRow(2);
  w.PickCustomer(2);
  EXPECT_EQ(w.SG1.col(), payments::kName);
  w.PickCustomer(1);
  EXPECT_EQ(w.SG1.col(), payments::kDate);
  EXPECT_EQ(w.SG1.cell(payments::kName, 2), sj("山田商店"));

  w.SG1.setCell(payments::kDate, 2, "2024/05/10");
  w.SG1.setCell(payments::kAmount, 2, "3000");
  w.SG1.setCell(payments::kClass, 2, sj("現　　金"));
  w.TOUROKU();
  EXPECT_EQ(w.SG1.cell(payments::kNo, 2), "1001");
  ASSERT_EQ(payments().size(), 1u);

  w.DTP1->setDate(QDate(2024, 5, 1));
  w.DTP2->setDate(QDate(2024, 5, 31));
  w.SpeedButton16Click();
  EXPECT_EQ(w.SG1.fixedRows(), 3);
  EXPECT_EQ(w.SG1.cell(payments::kAmount, 2), "3000");  // the subtotal row
  EXPECT_EQ(w.SG1.cell(payments::kNo, 3), "1001");

  w.SG1.setRow(3);
  w.StaticText15Click();
  EXPECT_EQ(payments()[0].Deleted, 1);
  EXPECT_TRUE(KARA_CHK2(w.SG1, 3));
  w.close();
  EXPECT_TRUE(payments::ReadPeriod().has_value());
  EXPECT_TRUE(DataFileExists(payments::kBunruiFile));
}

// A file an earlier version wrote holds two live payments numbered 1001. In the window, with the
// mouse and the keys: 集計 lists and totals both and says so; F9 on the one of 7,000 flags that
// record alone; the 10,000 corrected to 8,000 and registered with 12 登録 flags that record alone
// and appends its new version; the list read again shows what the file holds, told nothing more.
TEST_F(PaymentWindowsTest, TwoPaymentsOfOneNumberAreListedDeletedAndCorrectedRowByRow) {
  const std::string yesterday = Encode(Payment(1001, 5, EncodeDate(2024, 5, 9), 10000, "現　　金"));
  const std::string beside = Encode(Payment(1002, 5, EncodeDate(2024, 5, 9), 500, "現　　金"));
  const std::string today = Encode(Payment(1001, 5, EncodeDate(2024, 5, 10), 7000, "現　　金"));
  putFile(kNyuukinDb, yesterday + beside + today);
  auto flagged = [](std::string bytes, size_t at) {
    bytes[at + kDeletedOffset] = 1;
    return bytes;
  };

  TNYUKIN w(host());
  ShowAndClickListMay(w);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{
                                "同じ入金№の入金が複数あります。Error(w823)\r\n\r\n入金№[ 1001 ] … 2件\r\n\r\n"
                                "それぞれ別の入金として一覧し、合計しています。"});
  EXPECT_EQ(w.SG1.cell(payments::kAmount, 1), "17500");
  auto rowOf = [&](const char* amount) {
    for (int r = w.SG1.fixedRows(); r < w.SG1.rowCount(); ++r)
      if (w.SG1.cell(payments::kAmount, r) == amount) return r;
    ADD_FAILURE() << "no row of " << amount;
    return w.SG1.fixedRows();
  };
  auto clickCell = [&](int col, int row) {
    ClickCell(w, col, row);
    ASSERT_EQ(w.SG1.row(), row);
  };

  boxes_.clear();
  clickCell(payments::kNote, rowOf("7000"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);  // both questions answered Yes
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"入金№[ 1001 ]のデータを削除します。\r\n\r\n",
                                                       "本当に削除しますか？\r\n\r\n"}));
  const std::string deleted = flagged(yesterday + beside + today, yesterday.size() + beside.size());
  EXPECT_TRUE(fileBytes(kNyuukinDb) == deleted);

  boxes_.clear();
  clickCell(payments::kAmount, rowOf("10000"));
  ASSERT_FALSE(w.NumP->isHidden());
  for (int i = 0; i < 5; ++i) QTest::keyClick(w.NumEdit1, Qt::Key_Backspace);
  QTest::keyClicks(w.NumEdit1, "8000");
  QTest::mouseClick(w.StaticTexts[11], Qt::LeftButton);  // 12 登録, both questions answered Yes
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"入金№[ 1001 ]のデータを再登録します。\r\n\r\n",
                                                       "既存データを上書きします。\r\n\r\n", "登録しました。\r\n\r\n"}));
  const std::string after = fileBytes(kNyuukinDb);
  ASSERT_GT(after.size(), deleted.size());
  EXPECT_TRUE(after.substr(0, deleted.size()) == flagged(deleted, 0));
  EXPECT_EQ(payments().back().PaymentAmount, Currency::fromYen(8000));

  boxes_.clear();
  QTest::mouseClick(w.SpeedButton16, Qt::LeftButton);
  EXPECT_TRUE(boxes_.texts().empty());
  EXPECT_EQ(w.SG1.cell(payments::kAmount, 1), "8500");
  EXPECT_EQ(w.SG1.cell(payments::kNo, rowOf("8000")), "1001");
  EXPECT_EQ(w.SG1.cell(payments::kNo, rowOf("500")), "1002");
  w.close();
}

// Digits typed into an amount replace the figure its editor shows, whatever the user did before
// and whichever way the editor came to the cell: the editor opens with the whole figure selected.
// Each case leaves the editor on the amount of payment 1003 (or the row in its place) as the user
// meets it: a delete (F9), a figure typed and left, a row inserted (F8), a correction registered
// (12 登録), a registration refused for its missing amount, the list read again (4 読込み), the
// list sorted after its question. Then the user reaches the amount of the row above (a click, Up,
// the wheel) or stays on the cell the command reopened, types 5500 and registers it.
struct AmountEntryCase {
  const char* name;
  std::function<void(TNYUKIN&, const std::function<void(int, int)>&)> before;
  bool reopened;  // the command laid the editor anew on its cell: typing there replaces too
};

enum class Way { Click, Up, Wheel, Stay };
const char* const kWayNames[] = {"Click", "Up", "Wheel", "Stay"};

void PrintTo(const AmountEntryCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(Way w, std::ostream* os) { *os << kWayNames[static_cast<int>(w)]; }

class AmountEntry : public PaymentWindowsTest,
                    public ::testing::WithParamInterface<std::tuple<AmountEntryCase, Way>> {};

int RowOfNumber(const TNYUKIN& w, const char* number) {
  for (int r = w.SG1.fixedRows(); r < w.SG1.rowCount(); ++r)
    if (w.SG1.cell(payments::kNo, r) == number) return r;
  return -1;
}

TEST_P(AmountEntry, DigitsReplaceTheFigureShown) {
  const auto& [c, way] = GetParam();
  putFile(kNyuukinDb, Encode(Payment(1001, 5, EncodeDate(2024, 5, 8), 10000, "現　　金")) +
                          Encode(Payment(1002, 5, EncodeDate(2024, 5, 9), 5000, "現　　金")) +
                          Encode(Payment(1003, 5, EncodeDate(2024, 5, 10), 3000, "現　　金")));
  TNYUKIN w(host());
  ShowAndClickListMay(w);
  auto clickCell = [&](int col, int row) { ClickCell(w, col, row); };
  clickCell(payments::kAmount, RowOfNumber(w, "1003"));
  ASSERT_EQ(QApplication::focusWidget(), w.NumEdit1);
  c.before(w, clickCell);
  ASSERT_EQ(w.SG1.col(), payments::kAmount);
  ASSERT_FALSE(w.NumP->isHidden());
  const int row = way == Way::Stay ? w.SG1.row() : w.SG1.row() - 1;
  switch (way) {
    case Way::Click: clickCell(payments::kAmount, row); break;
    case Way::Up: QTest::keyClick(w.NumEdit1, Qt::Key_Up); break;
    case Way::Wheel: {
      QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(w.NumEdit1, &e);
      break;
    }
    case Way::Stay: break;
  }
  ASSERT_EQ(w.SG1.row(), row);
  ASSERT_EQ(w.SG1.col(), payments::kAmount);
  ASSERT_EQ(QApplication::focusWidget(), w.NumEdit1);
  const std::string number = w.SG1.cell(payments::kNo, row);
  ASSERT_FALSE(number.empty());
  QTest::keyClicks(w.NumEdit1, "5500");
  EXPECT_EQ(w.SG1.cell(payments::kAmount, row), "5500");
  EXPECT_EQ(w.NumEdit1->displayText(), "5,500");
  QTest::keyClick(w.NumEdit1, Qt::Key_Return);
  boxes_.clear();
  QTest::mouseClick(w.StaticTexts[11], Qt::LeftButton);  // 12 登録, every question answered Yes
  EXPECT_EQ(boxes_.texts().back(), "登録しました。\r\n\r\n");
  const NewkinRec stored = payments().back();
  EXPECT_EQ(std::to_string(stored.PaymentNo), number);
  EXPECT_EQ(stored.PaymentAmount, Currency::fromYen(5500));
}

const AmountEntryCase kAmountEntries[] = {
    {"FreshList", [](TNYUKIN&, auto&) {}, false},
    {"AfterDelete",
     [](TNYUKIN& w, auto&) {
       QTest::keyClick(w.NumEdit1, Qt::Key_Escape);
       QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);  // both questions answered Yes
     },
     false},
    {"AfterDigitsTypedAndLeft", [](TNYUKIN& w, auto&) { QTest::keyClicks(w.NumEdit1, "77"); }, false},
    {"AfterRowInserted", [](TNYUKIN&, auto&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8); }, false},
    {"AfterCorrectionRegistered",
     [](TNYUKIN& w, auto&) {
       QTest::keyClicks(w.NumEdit1, "3300");
       QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
     },
     true},
    {"AfterRegistrationRefused",
     [](TNYUKIN& w, auto&) {
       QTest::keyClick(w.NumEdit1, Qt::Key_Delete);
       QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);  // 入金額がありません。
     },
     true},
    {"AfterListReadAgain",
     [](TNYUKIN& w, auto& clickCell) {
       // Without the subtotal row the list moves up a row: the editor stays over a payment.
       clickCell(payments::kAmount, RowOfNumber(w, "1002"));
       QTest::keyClicks(w.NumEdit1, "7");
       QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
     },
     true},
    {"AfterSortQuestion",
     [](TNYUKIN& w, auto&) {
       QTest::keyClicks(w.NumEdit1, "7");
       for (QAction* a : w.PopupMenu1->actions())
         if (a->text() == QString::fromUtf8("入金分類別ソート")) a->trigger();  // its question answered Yes
     },
     true},
};

// Staying on a figure typed, the user types on: only a command that laid the editor anew stays.
std::vector<std::tuple<AmountEntryCase, Way>> AmountEntries() {
  std::vector<std::tuple<AmountEntryCase, Way>> out;
  for (const AmountEntryCase& c : kAmountEntries)
    for (Way w : {Way::Click, Way::Up, Way::Wheel, Way::Stay})
      if (w != Way::Stay || c.reopened) out.emplace_back(c, w);
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    PaymentWindow, AmountEntry, ::testing::ValuesIn(AmountEntries()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + kWayNames[static_cast<int>(std::get<1>(info.param))];
    });

// The period of the list takes a date typed the ways people type one, or keeps the one it held.
TEST_F(PaymentWindowsTest, PeriodPickersTakeTypedDates) {
  TNYUKIN w(host());
  w.show();
  QApplication::setActiveWindow(&w);
  for (QDateEdit* picker : {w.DTP1, w.DTP2}) test::ExpectEveryTypedDate(picker, w.G_SERCH, boxes_);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// 集計 clicked with the pointer right after a date was typed into the period lists the payments of
// the period shown.
class PaymentPeriodUse : public PaymentWindowsTest, public ::testing::WithParamInterface<DateUseCase> {
 protected:
  // One payment a day from 2026/11/20 to 2027/01/31, around every date the cases use.
  void PaymentEachDay() {
    std::string bytes;
    int32_t no = 1001;
    for (QDate d(2026, 11, 20); d <= QDate(2027, 1, 31); d = d.addDays(1))
      bytes += Encode(Payment(no++, 5, fromQDate(d), 1000, "現　　金"));
    putFile(kNyuukinDb, bytes);
  }
  // The first and the last date listed.
  static std::pair<QDate, QDate> Listed(const TNYUKIN& w) {
    QDate first, last;
    for (int r = w.SG1.fixedRows(); r < w.SG1.rowCount(); ++r) {
      if (w.SG1.cell(payments::kNo, r).empty()) continue;
      const QDate d = QDate::fromString(QString::fromStdString(w.SG1.cell(payments::kDate, r)), "yyyy/MM/dd");
      if (!first.isValid() || d < first) first = d;
      if (!last.isValid() || d > last) last = d;
    }
    return {first, last};
  }
};

TEST_P(PaymentPeriodUse, ListsThePeriodShown) {
  const DateUseCase& c = GetParam();
  PaymentEachDay();
  TNYUKIN w(host());
  w.show();
  QApplication::setActiveWindow(&w);
  w.DTP2->setDate(QDate(2027, 1, 31));
  TypeThenClick(w.DTP1, c, w.SpeedButton16, boxes_);
  EXPECT_EQ(Listed(w).first, c.used);
  w.DTP1->setDate(QDate(2026, 11, 20));
  TypeThenClick(w.DTP2, c, w.SpeedButton16, boxes_);
  EXPECT_EQ(Listed(w).second, c.used);
}

INSTANTIATE_TEST_SUITE_P(PaymentWindow, PaymentPeriodUse, ::testing::ValuesIn(DateUseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// After 集計 the total and the classification subtotals are fixed rows: scrolled to the last
// payment they still head the list, on light cyan.
TEST_F(PaymentWindowsTest, TotalsOfTheListStayInViewScrolledToTheEnd) {
  SixtyPayments();
  TNYUKIN w(host());
  w.show();
  ListMay(w);
  ASSERT_EQ(w.SG1.fixedRows(), 5);
  EXPECT_TRUE(FixedCellsStayInView(w.SG1View));
  const QImage shot = w.SG1View->grab().toImage();
  for (int row = 1; row < 5; ++row) {
    const QRect date = w.SG1View->cellRect(payments::kDate, row);
    ASSERT_FALSE(date.isEmpty());
    EXPECT_EQ(shot.pixelColor(date.center()), QColor(0xD2, 0xFF, 0xFF)) << row;
  }
  // Listed again over a shorter period: fewer rows under the same bands.
  const int rows = w.SG1.rowCount();
  w.DTP2->setDate(QDate(2024, 5, 20));
  w.SpeedButton16Click();
  EXPECT_LT(w.SG1.rowCount(), rows);
  ASSERT_EQ(w.SG1.fixedRows(), 5);
  EXPECT_TRUE(FixedCellsStayInView(w.SG1View));
  // The list is read without a progress count, so none is left standing: the bar keeps the date.
  EXPECT_FALSE(w.StatusBar1->currentMessage().contains('%'));
  for (const QLabel* l : w.StatusBar1->findChildren<QLabel*>()) EXPECT_FALSE(l->text().contains('%'));
}

// An editor opened while the customer list or the search panel is shown lies under them.
TEST_F(PaymentWindowsTest, ListAndPanelStayAboveTheEditor) {
  TNYUKIN w(host());
  w.show();
  w.SpeedButton19Click();
  w.SpeedButton28Click();
  ASSERT_FALSE(w.SG_KView->isHidden());
  ASSERT_FALSE(w.Panel11->isHidden());
  for (int col : {payments::kCode, payments::kDate, payments::kAmount, payments::kClass}) {
    w.MoveTo(col, 3);
    QWidget* editor = nullptr;
    for (QWidget* e : {static_cast<QWidget*>(w.EditP), static_cast<QWidget*>(w.NumP),
                       static_cast<QWidget*>(w.BUNRUI_BOX), static_cast<QWidget*>(w.SG_DTP)})
      if (!e->isHidden()) editor = e;
    ASSERT_NE(editor, nullptr) << col;
    for (QWidget* over : {static_cast<QWidget*>(w.SG_KView), static_cast<QWidget*>(w.Panel11)}) {
      const QRect both = editor->geometry() & over->geometry();
      if (both.isEmpty()) continue;
      QWidget* seen = w.childAt(both.center());
      EXPECT_TRUE(seen == over || over->isAncestorOf(seen)) << col << " " << over->objectName().toStdString();
    }
  }
}

// The open editor moves with its cell when the list scrolls, and hides when the cell leaves the
// view, the list staying where the user scrolled it.
TEST_F(PaymentWindowsTest, EditorFollowsItsCellOrHides) {
  SixtyPayments();
  TNYUKIN w(host());
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  ListMay(w);
  w.MoveTo(payments::kAmount, 8);
  ASSERT_FALSE(w.NumP->isHidden());
  auto onCell = [&] {
    const QRect cell = w.SG1View->cellRect(payments::kAmount, 8);
    return w.NumP->pos() == w.SG1View->mapTo(&w, cell.topLeft()) + QPoint(1, 1);
  };
  EXPECT_TRUE(onCell());
  QTest::keyClicks(w.NumEdit1, "12");
  w.SG1View->verticalScrollBar()->setValue(2);
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.NumP->isHidden());
  EXPECT_TRUE(onCell());
  QTest::keyClicks(w.NumEdit1, "3");  // what is being typed goes on
  EXPECT_EQ(w.SG1.cell(payments::kAmount, 8), "123");
  w.SG1View->verticalScrollBar()->setValue(20);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.NumP->isHidden());
  EXPECT_EQ(w.SG1View->verticalScrollBar()->value(), 20);
}

// The payment list and its classification totals, whole or of one customer, and a ledger are
// built under the hourglass.
TEST_F(PaymentWindowsTest, ListsAndLedgerAreBuiltUnderTheHourglass) {
  SixtyPayments();
  {
    TNYUKIN w(host());
    w.DTP1->setDate(QDate(2024, 5, 1));
    w.DTP2->setDate(QDate(2024, 5, 31));
    for (const auto& run : std::vector<std::function<void()>>{[&] { w.SpeedButton16Click(); },
                                                              [&] { w.ReadList(); },
                                                              [&] { w.SingleCustomerList(); }}) {
      w.SG1.setRow(w.SG1.fixedRows());
      test::HourglassWatch watch(w.SG1);
      run();
      EXPECT_TRUE(watch.shownWhileFilled());
    }
    EXPECT_EQ(w.SG1.cell(payments::kCode, w.SG1.fixedRows()), "5");
  }
  KyakuRec k;
  k.K_CODE = 5;
  k.NAME1 = sj("山田商店");
  putFile(kKokyakuDb, Encode(k));
  putFile(kKokyakuIdx, Encode(CustomerIndexEntry{5, 0, 0}));
  TMOTO w(host());
  test::HourglassWatch watch(w.SG1);
  EXPECT_TRUE(w.DATA_YOMIKOMI(5));
  EXPECT_TRUE(watch.shownWhileFilled());
}

TEST_F(PaymentWindowsTest, LedgerWindowLoadsACustomerAndSavesItAtClose) {
  KyakuRec k;
  k.K_CODE = 5;
  k.NAME1 = sj("山田商店");
  k.KZAN = Currency::fromYen(500);
  putFile(kKokyakuDb, Encode(k));
  putFile(kKokyakuIdx, Encode(CustomerIndexEntry{5, 0, 0}));
  {
    TMOTO w(host());
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("売掛元帳"));
    EXPECT_EQ(w.size(), QSize(1024, 740));
    for (const char* name : {"SG1", "SG_K", "KCODE", "KNAME", "SENTAKU", "BEGIN_TXT", "SpeedButton1"})
      EXPECT_NE(w.findChild<QObject*>(name), nullptr) << name;
    EXPECT_TRUE(w.DATA_YOMIKOMI(5));
    EXPECT_EQ(w.SG1.cell(ledger::kBalance, 1), "500");
    EXPECT_FALSE(w.DATA_YOMIKOMI(77));
    EXPECT_EQ(boxes_.texts().back(), "顧客コード[ 77 ]の顧客が見つかりませんでした。");
    w.DATA_YOMIKOMI(5);
    w.SpeedButton2Click();
    EXPECT_EQ(boxes_.texts().back(), "今年度です。");
    w.DATA_YOMIKOMI(5);
    w.close();
  }
  auto s = ledger::ReadState();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->code, 5);
  EXPECT_FALSE(std::filesystem::exists(ProgramFile(ledger::kPaymentsTmp)));
}

}  // namespace
}  // namespace vm::test
