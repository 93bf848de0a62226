// The ledger window's customer list (marks, picker, menu), the switch into archived fiscal years,
// Esc during continuous printing and the ledger's cell colours.
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "payments/ledgerwindow.h"
#include "payments_fixture.h"
#include "platform/filestream.h"
#include "platform/gridview.h"
#include "settings/gridhelpers.h"
#include "customers/customersearch.h"

namespace vm::test {
namespace {

using namespace vm::ledger;

class LedgerWindowTest : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    SetRec s;
    s.FiscalYearStart = EncodeDate(2024, 4, 1);
    putFile(kSetDb, Encode(s));
    ASSERT_TRUE(store_.openSetDb());
    writeCustomers("", {{5, "ﾔﾏﾀﾞ", "山田商店"}, {6, "ｶﾜｶﾐ", "川上工業"}, {7, "ｻﾄｳ", "佐藤"}});
    for (int r = 1; r <= 3; ++r) {
      list_.setCell(0, r, std::to_string(4 + r));
      list_.setCell(1, r, sj(r == 2 ? "ｶﾜ" : r == 1 ? "ﾔﾏ" : "ｻﾄ"));
      list_.setCell(2, r, sj(r == 1 ? "山田商店" : r == 2 ? "川上工業" : "佐藤"));
    }
  }

  struct Customer {
    int32_t code;
    const char* furi;
    const char* name;
  };
  // kokyaku.db and kokyaku.idx under the prefix, one live record per customer.
  void writeCustomers(const std::string& prefix, const std::vector<Customer>& list) {
    std::string db, idx;
    for (const Customer& c : list) {
      KyakuRec k;
      k.K_CODE = c.code;
      k.FURI = sj(c.furi);
      k.NAME1 = sj(c.name);
      k.KZAN = Currency::fromYen(1000);
      idx += Encode(CustomerIndexEntry{c.code, 0, static_cast<int32_t>(db.size())});
      db += Encode(k);
    }
    putFile(prefix + std::string(kKokyakuDb), db);
    putFile(prefix + std::string(kKokyakuIdx), idx);
  }
  WindowHost host() { return WindowHost{store_, list_, skip_}; }
  std::string heldIndex() {
    FileStream* s = store_.customerIndex();
    return s ? s->path().filename().string() : std::string();
  }
  static QAction* item(QMenu* menu, const char* name) {
    for (QAction* a : menu->actions())
      if (a->objectName() == name) return a;
    return nullptr;
  }

  StringGrid list_{10, 4};
  uint8_t skip_ = 0;
};

TEST_F(LedgerWindowTest, SpaceAndMenuMarkCustomersForContinuousPrinting) {
  TMOTO w(host());
  w.SG_K.setRow(1);
  QTest::keyClick(w.SG_KView, Qt::Key_Space);
  EXPECT_EQ(w.SG_K.cell(9, 1), "1");
  EXPECT_EQ(w.SG_K.row(), 2);  // on to the next customer
  w.SG_K.setRow(1);
  QTest::keyClick(w.SG_KView, Qt::Key_Space);
  EXPECT_EQ(w.SG_K.cell(9, 1), "");
  EXPECT_EQ(w.SG_K.row(), 1);
  w.SG_K.setRow(w.SG_K.rowCount() - 1);
  QTest::keyClick(w.SG_KView, Qt::Key_Space);  // the last row stays; it holds no customer to mark
  EXPECT_EQ(w.SG_K.row(), w.SG_K.rowCount() - 1);
  EXPECT_EQ(w.SG_K.cell(9, w.SG_K.rowCount() - 1), "");
  // The key an input method takes for itself (229) marks as Space does.
  w.SG_K.setRow(1);
  QKeyEvent ime(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 0, 229, 0);
  QCoreApplication::sendEvent(w.SG_KView, &ime);
  EXPECT_EQ(w.SG_K.cell(9, 1), "1");
  EXPECT_EQ(w.SG_K.row(), 2);
  w.SG_K.setRow(w.SG_K.rowCount() - 1);

  ASSERT_NE(item(w.PopupMenu1, "N2"), nullptr);
  item(w.PopupMenu1, "N2")->trigger();  // 全選択: every customer, no empty row
  for (int r = 1; r < w.SG_K.rowCount(); ++r) EXPECT_EQ(w.SG_K.cell(9, r), r <= 3 ? "1" : "") << r;
  EXPECT_EQ(w.SG_KView->styleFor(2, 3).background, QColor(Qt::cyan));
  item(w.PopupMenu1, "N3")->trigger();  // 全選択解除
  for (int r = 1; r < w.SG_K.rowCount(); ++r) EXPECT_EQ(w.SG_K.cell(9, r), "") << r;
  EXPECT_EQ(w.SG_KView->styleFor(2, 2).background, QColor(238, 255, 238));
  EXPECT_EQ(w.SG_K.cell(8, 1), "");  // the main window's own mark column is not touched
}

TEST_F(LedgerWindowTest, EnterInTheListLoadsAndEscHidesIt) {
  TMOTO w(host());
  w.SpeedButton19->click();
  ASSERT_FALSE(w.SG_KView->isHidden());
  w.SG_K.setRow(2);
  QTest::keyClick(w.SG_KView, Qt::Key_Return);
  EXPECT_EQ(w.KCODE->text(), "6");
  EXPECT_EQ(w.SG1.cell(kBalance, 1), "1000");
  EXPECT_TRUE(w.SG_KView->isHidden());
  w.SpeedButton19->click();
  QTest::keyClick(w.SG_KView, Qt::Key_Escape);
  EXPECT_TRUE(w.SG_KView->isHidden());
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(LedgerWindowTest, KanaButtonAndReadingSearchFindCustomers) {
  TMOTO w(host());
  w.SpeedButton28->click();
  ASSERT_FALSE(w.Panel1->isHidden());
  EXPECT_EQ(w.Panel1->objectName(), "Panel1");
  QToolButton* sa = nullptr;
  for (QToolButton* b : w.Panel1->findChildren<QToolButton*>())
    if (b->text() == QString::fromUtf8("サ")) sa = b;
  ASSERT_NE(sa, nullptr);
  sa->click();
  EXPECT_EQ(w.SG_K.row(), 3);
  EXPECT_FALSE(w.SG_KView->isHidden());
  EXPECT_TRUE(w.Panel1->isHidden());

  w.SpeedButton28->click();
  w.Edit4->setText(QString::fromUtf8("ｶﾜ"));
  QTest::keyClick(w.Edit4, Qt::Key_Return);
  EXPECT_EQ(w.SG_K.row(), 2);
  EXPECT_EQ(w.SG_K.col(), 1);
  // The telephone search has no action in this window.
  w.Panel1->Edit7->setText("03");
  QTest::keyClick(w.Panel1->Edit7, Qt::Key_Return);
  EXPECT_TRUE(boxes_.boxes.empty());
  w.Edit4->setText(QString::fromUtf8("ﾅｲ"));
  QTest::keyClick(w.Edit4, Qt::Key_Return);
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "見つかりませんでした。");
}

TEST_F(LedgerWindowTest, YearSwitchReadsTheArchivedCustomersAndComesBack) {
  writeCustomers("20230401_", {{8, "ﾌﾙ", "旧取引先"}, {5, "ﾔﾏ", "旧山田"}});
  TMOTO w(host());
  EXPECT_EQ(w.BEGIN_TXT->text(), QString::fromUtf8("2024年04月01日"));

  w.SpeedButton5Click();
  EXPECT_EQ(w.YearOffset, -1);
  EXPECT_EQ(w.ArchivePrefix, "20230401_");
  EXPECT_EQ(w.BEGIN_TXT->text(), QString::fromUtf8("2023年04月01日"));
  EXPECT_EQ(w.END_TXT->text(), QString::fromUtf8("2024年03月31日"));
  EXPECT_EQ(heldIndex(), "20230401_kokyaku.idx");
  EXPECT_EQ(boxes_.beeps, 1);
  EXPECT_EQ(w.SG_K.cell(0, 1), "8");  // the archive's first record, then sorted by name
  EXPECT_EQ(w.SG_K.cell(2, 2), sj("旧山田"));
  EXPECT_TRUE(w.DATA_YOMIKOMI(8));  // a customer only the archive knows
  EXPECT_EQ(w.KNAME->text(), QString::fromUtf8("旧取引先"));
  EXPECT_EQ(w.Bounds.MonthStart[1], EncodeDate(2023, 4, 1));

  // No archive of the year before: the shown year stays.
  w.SpeedButton5Click();
  EXPECT_EQ(boxes_.texts().back(), "dbデータがありません。");
  EXPECT_EQ(w.YearOffset, -1);
  EXPECT_EQ(w.ArchivePrefix, "20230401_");

  w.SpeedButton2Click();
  EXPECT_EQ(w.YearOffset, 0);
  EXPECT_EQ(w.ArchivePrefix, "");
  EXPECT_EQ(w.BEGIN_TXT->text(), QString::fromUtf8("2024年04月01日"));
  EXPECT_EQ(heldIndex(), "kokyaku.idx");
  EXPECT_EQ(w.SG_K.cell(2, 1), sj("山田商店"));
  boxes_.clear();
  EXPECT_FALSE(w.DATA_YOMIKOMI(8));
  EXPECT_EQ(w.SG1.cell(kBalance, 1), "");
}

TEST_F(LedgerWindowTest, TwoYearsBackAndForthEndsOnThePlainCurrentFiles) {
  writeCustomers("20230401_", {{5, "ﾔﾏ", "旧山田"}});
  writeCustomers("20220401_", {{5, "ﾔﾏ", "旧旧山田"}});
  TMOTO w(host());
  EXPECT_EQ(w.SENTAKU_Items->button(1)->text(), QString::fromUtf8("4月"));
  EXPECT_EQ(w.SENTAKU_Items->button(9)->text(), QString::fromUtf8("12月"));
  EXPECT_EQ(w.SENTAKU_Items->button(12)->text(), QString::fromUtf8("3月"));
  w.SpeedButton5Click();
  w.SpeedButton5Click();
  EXPECT_EQ(w.YearOffset, -2);
  EXPECT_EQ(heldIndex(), "20220401_kokyaku.idx");
  w.SpeedButton2Click();
  EXPECT_EQ(w.ArchivePrefix, "20230401_");
  EXPECT_EQ(heldIndex(), "20230401_kokyaku.idx");
  EXPECT_EQ(w.SG_K.cell(2, 1), sj("旧山田"));
  w.SpeedButton2Click();
  EXPECT_EQ(w.YearOffset, 0);
  EXPECT_EQ(w.ArchivePrefix, "");
  EXPECT_EQ(heldIndex(), "kokyaku.idx");
  EXPECT_EQ(w.BEGIN_TXT->styleSheet(), "background: white;");
  EXPECT_EQ(w.END_TXT->styleSheet(), "background: white;");
  EXPECT_EQ(boxes_.boxes.size(), 0u);
}

// The list holds codes without leading zeros, and the code search compares texts.
TEST_F(LedgerWindowTest, CodeSearchWithLeadingZerosFindsNothing) {
  TMOTO w(host());
  w.SpeedButton28->click();
  w.Panel1->CenterEdit1->setText("06");
  QTest::keyClick(w.Panel1->CenterEdit1, Qt::Key_Return);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"見つかりませんでした。"});
  w.SpeedButton28->click();
  w.Panel1->CenterEdit1->setText("6");
  QTest::keyClick(w.Panel1->CenterEdit1, Qt::Key_Return);
  EXPECT_EQ(w.SG_K.row(), 2);
  EXPECT_EQ(boxes_.texts().size(), 1u);
}

TEST_F(LedgerWindowTest, MissingArchiveIndexIsReported) {
  putFile("20230401_kokyaku.db", "");
  TMOTO w(host());
  w.SpeedButton5Click();
  EXPECT_EQ(boxes_.texts().back(), "idxデータがありません。");
  EXPECT_EQ(w.YearOffset, 0);
  EXPECT_EQ(w.ArchivePrefix, "");
}

TEST_F(LedgerWindowTest, SavedCustomerOfAPastYearWalksBackToItsArchive) {
  writeCustomers("20230401_", {{8, "ﾌﾙ", "旧取引先"}});
  ASSERT_TRUE(WriteState({8, sj("2023年04月01日")}));
  {
    TMOTO w(host());
    w.SpeedButton1Click();  // 前回データ
    EXPECT_EQ(w.YearOffset, -1);
    EXPECT_EQ(w.KCODE->text(), "8");
    EXPECT_EQ(heldIndex(), "20230401_kokyaku.idx");
  }
  // Closing on a past year frees the archive index: the next user opens the current one.
  EXPECT_EQ(heldIndex(), "kokyaku.idx");
}

TEST_F(LedgerWindowTest, EscStopsContinuousPrintingAfterTheCurrentCustomer) {
  TMOTO w(host());
  for (int r = 1; r <= 3; ++r) w.SG_K.setCell(9, r, "1");
  // Esc waits in the queue; the run lets it through after its first customer.
  QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  w.SpeedButton6Click();
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "選択数[ 3 ]を連続印刷します。\r\n\r\n年間分");
  EXPECT_EQ(w.PrintCancelled, 1);
  EXPECT_EQ(w.SG_K.cell(9, 1), "");
  EXPECT_EQ(w.SG_K.cell(9, 2), "1");
  EXPECT_EQ(w.SG_K.cell(9, 3), "1");
  EXPECT_EQ(w.KCODE->text(), "5");

  // Without Esc the run goes through and ends with its message.
  w.SpeedButton6Click();
  EXPECT_EQ(boxes_.texts().back(), "終了しました。\r\n\r\n");
  EXPECT_EQ(w.SG_K.cell(9, 3), "");
  EXPECT_EQ(w.KCODE->text(), "7");
}

// 全選択 marks the customers only: the run counts and prints those, and leaves no mark behind,
// so the next print is the plain print of the ledger on screen.
TEST_F(LedgerWindowTest, SelectAllRunsOverTheCustomersAndLeavesNoMark) {
  TMOTO w(host());
  ASSERT_GT(w.SG_K.rowCount(), 4);
  w.SG_K.setCell(9, w.SG_K.rowCount() - 1, "1");  // a stray mark on an empty row
  item(w.PopupMenu1, "N2")->trigger();
  w.SpeedButton6Click();
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"選択数[ 3 ]を連続印刷します。\r\n\r\n年間分",
                                                       "終了しました。\r\n\r\n"}));
  for (int r = 1; r < w.SG_K.rowCount(); ++r) EXPECT_EQ(w.SG_K.cell(9, r), "") << r;
  boxes_.clear();
  boxes_.answers = {MsgResult::No};
  w.SpeedButton6Click();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"[ 佐藤 ]を印刷します。\r\n\r\n年間分"});
}

// After a run the window is out of continuous printing: the print question names the customer
// whose ledger is on screen, not the list's highlighted row, and a load from the list hides it.
TEST_F(LedgerWindowTest, PrintAfterARunNamesTheLedgerOnScreen) {
  TMOTO w(host());
  w.SpeedButton19Click();
  w.SG_K.setCell(9, 2, "1");
  w.SpeedButton6Click();
  EXPECT_EQ(w.ContinuousMode, 0);
  EXPECT_EQ(w.KCODE->text(), "6");
  w.SG_K.setRow(1);  // 山田商店 highlighted, 川上工業 on screen
  boxes_.clear();
  boxes_.answers = {MsgResult::No};
  w.SpeedButton6Click();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"[ 川上工業 ]を印刷します。\r\n\r\n年間分"});
  EXPECT_FALSE(w.SG_KView->isHidden());
  w.SG_KDblClick();
  EXPECT_EQ(w.KCODE->text(), "5");
  EXPECT_TRUE(w.SG_KView->isHidden());

  // A cancelled run ends the mode too.
  w.SG_K.setCell(9, 1, "1");
  w.SG_K.setCell(9, 3, "1");
  QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  w.SpeedButton6Click();
  EXPECT_EQ(w.PrintCancelled, 1);
  EXPECT_EQ(w.ContinuousMode, 0);
  EXPECT_EQ(w.SG_K.cell(9, 3), "1");  // not reached: kept for the next run
}

// With no ledger on screen there is nothing to print and nothing is asked.
TEST_F(LedgerWindowTest, PrintWithoutALedgerAsksNothing) {
  TMOTO w(host());
  w.SG_K.setRow(1);
  w.SpeedButton6Click();
  EXPECT_TRUE(boxes_.boxes.empty());
}

// A marked customer missing from the shown year's file is passed over silently: its mark is
// cleared, and the run still ends with its message.
TEST_F(LedgerWindowTest, ContinuousPrintingPassesOverAMissingCustomerSilently) {
  TMOTO w(host());
  w.SG_K.setCell(0, 2, "9");  // not in kokyaku.db
  for (int r = 1; r <= 3; ++r) w.SG_K.setCell(9, r, "1");
  w.SelectMonthItem(2);  // "5月"
  w.SpeedButton6Click();
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"選択数[ 3 ]を連続印刷します。\r\n\r\n5月分",
                                                       "終了しました。\r\n\r\n"}));
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(w.SG_K.cell(9, r), "") << r;
  EXPECT_EQ(w.KCODE->text(), "7");
}

// The customers here have no start date: their opening rows show no date, and 12月 is not
// their opening month. A month without rows prints and previews nothing and says so.
TEST_F(LedgerWindowTest, EmptyPrintRangeSaysSoAndPrintsNothing) {
  TMOTO w(host());
  w.SG_K.setRow(1);
  ASSERT_TRUE(w.DATA_YOMIKOMI(5));
  EXPECT_EQ(w.SG1.cell(kDateNo, 1), "");
  EXPECT_EQ(w.SG1View->styleFor(kDateNo, 1).text, QString());
  EXPECT_EQ(w.SG1View->styleFor(kBalance, 1).text, QString("1,000"));

  w.SelectMonthItem(9);  // "12月"
  w.SpeedButton6Click();
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"[ 山田商店 ]を印刷します。\r\n\r\n12月分",
                                                       "データがありません。"}));
  w.SelectMonthItem(2);  // "5月"
  boxes_.clear();
  w.SpeedButton8Click();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"データがありません。"});
  EXPECT_FALSE(std::filesystem::exists(ProgramFile("out.pdf")));

  // Continuous printing of such a month passes over every customer without a word.
  for (int r = 1; r <= 3; ++r) w.SG_K.setCell(9, r, "1");
  w.SelectMonthItem(9);
  boxes_.clear();
  w.SpeedButton6Click();
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"選択数[ 3 ]を連続印刷します。\r\n\r\n12月分",
                                                       "終了しました。\r\n\r\n"}));
  EXPECT_FALSE(std::filesystem::exists(ProgramFile("out.pdf")));
}

// Extracts that cannot be made give no ledger, one message, and end continuous printing
// without its closing notice; the customers not reached keep their marks.
TEST_F(LedgerWindowTest, FailedExtractShowsNoLedgerAndEndsContinuousPrinting) {
  DataRec h;
  h.BANGOU = 1001;
  h.K_CODE = 5;
  h.SlipDate = EncodeDate(2024, 4, 10);
  SeqRec l;
  l.BANGOU = 1001;
  l.K_CODE = 5;
  l.SlipDate = EncodeDate(2024, 4, 10);
  l.Amount = Currency::fromYen(100);
  putFile(kSeikyuu1Db, Encode(h));
  putFile(kSeikyuu2Db, Encode(l));
  struct FaultOff {
    ~FaultOff() { vm::testing::SetWriteFault({}); }
  } off;
  TMOTO w(host());
  vm::testing::SetWriteFault([](int n) { return n == 2; });  // the lines' extract
  EXPECT_FALSE(w.DATA_YOMIKOMI(5));
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"書き込みError(937)"});
  EXPECT_EQ(END_GYO(w.SG1), 0);
  EXPECT_EQ(w.KCODE->text(), "");
  EXPECT_FALSE(std::filesystem::exists(ProgramFile(kSlipHeadersTmp)));

  for (int r = 1; r <= 3; ++r) w.SG_K.setCell(9, r, "1");
  boxes_.clear();
  vm::testing::SetWriteFault([](int n) { return n == 2; });
  w.SpeedButton6Click();
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"選択数[ 3 ]を連続印刷します。\r\n\r\n年間分",
                                                       "書き込みError(937)"}));
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(w.SG_K.cell(9, r), "1") << r;

  // Once the files can be written the ledger loads as usual.
  vm::testing::SetWriteFault({});
  boxes_.clear();
  EXPECT_TRUE(w.DATA_YOMIKOMI(5));
  EXPECT_EQ(END_GYO(w.SG1), 4);  // opening, line, tax, 4月計
  EXPECT_TRUE(boxes_.boxes.empty());
}

// 前回データ with a saved year text that holds no year number: not found at once, without
// walking through the archives (one of which exists here).
TEST_F(LedgerWindowTest, SavedYearTextThatIsNoNumberIsNotFound) {
  writeCustomers("20230401_", {{5, "ﾔﾏ", "旧山田"}});
  for (const char* text : {"abc", "年04月01日", "令和6年04月01日", ""}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(WriteState({5, sj(text)}));
    TMOTO w(host());
    boxes_.clear();
    w.SpeedButton1Click();
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"データがありません。"});
    EXPECT_EQ(w.YearOffset, 0);
    EXPECT_NE(heldIndex(), "20230401_kokyaku.idx");
    EXPECT_EQ(w.KCODE->text(), "");
  }
}

TEST_F(LedgerWindowTest, YearAfterTheCurrentIsRefusedWithAnEmptyLedger) {
  TMOTO w(host());
  ASSERT_TRUE(w.DATA_YOMIKOMI(5));
  ASSERT_FALSE(w.SG1.cell(kBalance, 1).empty());
  boxes_.clear();
  w.SpeedButton2Click();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"今年度です。"});
  EXPECT_EQ(w.YearOffset, 0);
  EXPECT_EQ(END_GYO(w.SG1), 0);
  EXPECT_EQ(w.SG1.rowCount(), kStartRows);
}

TEST_F(LedgerWindowTest, EscOutsideContinuousPrintingNeitherCancelsNorCloses) {
  TMOTO w(host());
  w.show();
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.PrintCancelled, 0);
  w.hide();
}

TEST_F(LedgerWindowTest, LedgerCellsArePaintedByRowKind) {
  TMOTO w(host());
  w.SG1.setCell(kText, 2, sj("入金\r現金"));
  w.SG1.setCell(kCredit, 2, "2000");
  w.SG1.setCell(kBalance, 2, "-1500");
  w.SG1.setCell(kText, 3, sj("【　 4月計 】"));
  w.SG1.setCell(kCredit, 3, "2000");
  w.SG1.setCell(kQty, 4, "1.5");
  w.SG1.setRow(5);
  const struct {
    int col, row;
    const char* text;
    QColor textColor, background;
  } kCells[] = {
      {kCredit, 2, "2,000", QColor(Qt::magenta), QColor(223, 223, 255)},
      {kBalance, 2, "-1,500", QColor(255, 0, 0), QColor(223, 223, 255)},
      {kCredit, 3, "2,000", QColor(128, 0, 0), QColor(255, 255, 202)},
      {kText, 3, "【　 4月計 】", QColor(Qt::blue), QColor(255, 255, 202)},
      {kQty, 4, "1.5", QColor(255, 0, 255), QColor(223, 223, 255)},
      {kQty, 5, "", QColor(Qt::black), QColor(Qt::yellow)},
  };
  for (const auto& c : kCells) {
    SCOPED_TRACE(::testing::Message() << "cell " << c.col << "," << c.row);
    const CellStyle s = w.SG1View->styleFor(c.col, c.row);
    EXPECT_EQ(s.text, QString::fromUtf8(c.text));
    EXPECT_EQ(s.textColor, c.textColor);
    EXPECT_EQ(s.background, c.background);
  }
  // Date and number, item and shape stand on two lines; the month total a little lower.
  const CellStyle twoLines = w.SG1View->styleFor(kText, 2);
  EXPECT_TRUE(twoLines.multiLine);
  EXPECT_EQ(twoLines.top, 3);
  EXPECT_EQ(twoLines.text, QString::fromUtf8("入金\r現金"));
  EXPECT_TRUE(w.SG1View->styleFor(kDateNo, 2).multiLine);
  EXPECT_EQ(w.SG1View->styleFor(kText, 3).top, 7);
  EXPECT_FALSE(w.SG1View->styleFor(kCredit, 2).multiLine);
  EXPECT_TRUE(w.SG1View->styleFor(kDateNo, 0).multiLine);  // "日　付" over "伝票№"
}

}  // namespace
}  // namespace vm::test
