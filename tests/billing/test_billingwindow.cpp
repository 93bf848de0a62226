#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <algorithm>
#include <QTest>
#include <QToolButton>

#include "billing/billingwindow.h"
#include "billing_fixture.h"
#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "controls/tohalfwidth.h"
#include "preview/previewwindow.h"
#include "slip/calc.h"
#include "preview/printentry.h"
#include "customers/customersearch.h"
#include "platform/gridview.h"
#include <filesystem>
#include "platform/datetime.h"
#include "settings/textfile.h"
#include "support/date_typing.h"
#include "support/wait_cursor.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vm {
namespace {

using test::D;

constexpr int32_t kCode = 1005;

class SeqWindowTest : public test::BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    SetRec set;
    set.FiscalYearStart = D(2024, 4, 1);
    putFile(std::string(kSetDb), Encode(set));
    ASSERT_NE(store_.openSetDb(), nullptr);
    list_.setRowCount(3);
    list_.setRowCells(1, {std::to_string(kCode), "ﾔﾏ", sj("山田商店")});
    list_.setRowCells(2, {"999", "", sj("諸口")});
    KyakuRec k = customer(10000);
    addCustomer("", k);
  }
  void TearDown() override {
    SetPreviewRunnerForTest({});
    BillingTest::TearDown();
  }
  static KyakuRec customer(double szan) {
    KyakuRec k;
    k.K_CODE = kCode;
    k.NAME1 = sj("山田商店");
    k.FURI = "ﾔﾏﾀﾞ";
    k.SIMEBI = 20;
    k.KEISYOU = sj("様");
    k.SZAN = Currency::fromDouble(szan);
    return k;
  }
  void putFile(const std::string& name, const std::string& bytes) {
    auto f = OpenDataFile(name, OpenMode::Create);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->write(bytes.data(), bytes.size()));
  }
  std::unique_ptr<TSEQ> window() {
    BillingContext c;
    c.store = &store_;
    c.customerList = &list_;
    c.ReceiptPreviewMode = &mainReceiptPreviewMode_;
    c.A5 = [this] { return mainA5_; };
    c.tickA5 = [this] { mainA5_ = true; };
    return std::make_unique<TSEQ>(c);
  }
  // The window with June's statement of the worked example shown.
  std::unique_ptr<TSEQ> juneStatement(bool addData = true) {
    if (addData) workedExample();
    auto w = window();
    w->SP1Click(6);
    w->SEQ_KEISAN(std::to_string(kCode));
    w->DTP6->setDate(QDate(2024, 6, 20));
    return w;
  }
  // The receipt's date question was asked (the statement asks none).
  int receiptQuestions() const {
    int n = 0;
    for (const std::string& t : boxes_.texts())
      if (t.rfind("領収証を印刷します。", 0) == 0) ++n;
    return n;
  }
  static bool hasText(const TPrintPreview& pp, const std::string& utf8Text) {
    for (int p = 0; p < pp.PageCount(); ++p)
      for (const DrawOp& op : pp.GetPage(p).List().ops)
        if (op.kind == DrawKind::TextOut && op.text == sj(utf8Text)) return true;
    return false;
  }
  uint8_t mainReceiptPreviewMode_ = 0;
  bool mainA5_ = false;
  void workedExample() {
    addSlip({.no = 1001, .code = kCode, .date = D(2024, 4, 10), .net = 5000, .tax = 250});
    addSlip({.no = 1002, .code = kCode, .date = D(2024, 5, 1), .net = 10000, .tax = 500});
    addSlip({.no = 1003, .code = kCode, .date = D(2024, 5, 25), .net = 2000, .tax = 100,
             .lines = {{"A", 2, 1000, 600}}});
    addSlip({.no = 1004, .code = kCode, .date = D(2024, 6, 15), .net = 3000, .tax = 150,
             .lines = {{"B", 3, 1000, 900}}});
    addPayment(1, kCode, D(2024, 5, 10), 8000);
    addPayment(2, kCode, D(2024, 6, 1), 5500);
  }
  std::array<std::string, 6> kin(const TSEQ& w) const {
    std::array<std::string, 6> k;
    for (int i = 0; i < 6; ++i) k[static_cast<size_t>(i)] = w.KinText(i);
    return k;
  }
  int32_t statementNo() {
    int32_t n = 0;
    EXPECT_TRUE(ReadInt32At(*store_.setDb(), kSetNextStatementNoOffset, n));
    return n;
  }
  StringGrid list_{10, 3};
};

TEST_F(SeqWindowTest, WindowHasItsCaptionSizeAndNamedControls) {
  auto w = window();
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("請求明細書"));
  EXPECT_EQ(w->size(), QSize(1024, 740));
  for (const char* name : {"SpeedButton4", "SpeedButton6", "SpeedButton11", "SpeedButton30",
                           "KCODE", "KNAME", "CUSTOM_DATE", "KURI_CHK", "DTP5", "DTP6", "KIN_1",
                           "KIN_6", "SP1", "SP12", "SG0", "SG_K", "BEGIN_TXT", "Panel11"})
    EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(w->BEGIN_TXT->textSjis(), "2024/04/01");
  EXPECT_EQ(w->END_TXT->textSjis(), "2025/03/31");
  EXPECT_EQ(w->SG_K.cell(0, 1), std::to_string(kCode));
  EXPECT_EQ(w->SG0.cell(4, 0), sj("品名"));
}

// The 50音 panel opens at its place and size with every kana button and search field in it, each
// the control the user reaches at its own centre.
TEST_F(SeqWindowTest, KanaPanelOpensWholeWithEveryControlWithinReach) {
  auto w = window();
  w->show();
  w->SpeedButton38Click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(w->Panel11->isVisible());
  EXPECT_EQ(w->Panel11->geometry(), QRect(kSearchPanelLeft, kSearchPanelTop, kSearchPanelWidth, kSearchPanelHeight));
  int controls = 0;
  for (QWidget* c : w->Panel11->findChildren<QWidget*>()) {
    if (!qobject_cast<QAbstractButton*>(c) && !qobject_cast<QLineEdit*>(c)) continue;
    ++controls;
    const QRect at(c->mapTo(w->Panel11, QPoint(0, 0)), c->size());
    EXPECT_TRUE(w->Panel11->rect().contains(at)) << c->objectName().toStdString() << " " << c->y();
    QWidget* reached = w->childAt(c->mapTo(w.get(), c->rect().center()));
    EXPECT_TRUE(reached == c || c->isAncestorOf(reached)) << c->objectName().toStdString();
  }
  EXPECT_GE(controls, 44 + 1 + 6);  // the kana, the close button and the six fields
  EXPECT_FALSE(w->SpeedButton99->text().isEmpty());
  // Light yellow over the grid it covers, between its controls too.
  const QImage shot = w->grab().toImage();
  EXPECT_EQ(shot.pixelColor(w->Panel11->geometry().bottomLeft() + QPoint(2, -2)), QColor(0xFF, 0xFF, 0xD7));
}

// The custom period, the payment date and the statement date each take a date typed the ways
// people type one, or keep the one they held.
TEST_F(SeqWindowTest, DatePickersTakeTypedDates) {
  auto w = window();
  w->show();
  QApplication::setActiveWindow(w.get());
  for (QDateEdit* picker : {w->DTP1, w->DTP2, w->DTP5, w->DTP6})
    test::ExpectEveryTypedDate(picker, w->KCODE, boxes_);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// A date typed into the custom period and then a month button clicked: the statement is
// computed for the period shown; typed into the payment or the statement date and then ﾌﾟﾚﾋﾞｭｰ
// clicked: the statement prints the dates shown, as it prints them set from the calendar.
class SeqDateUse : public SeqWindowTest, public ::testing::WithParamInterface<test::DateUseCase> {
 protected:
  std::unique_ptr<TSEQ> shown() {
    workedExample();
    auto w = window();
    w->show();
    QApplication::setActiveWindow(w.get());
    w->SP1Click(6);
    w->SEQ_KEISAN(std::to_string(kCode));
    return w;
  }
  // The texts of the pages previewed by each click of ﾌﾟﾚﾋﾞｭｰ.
  void watchPreview(TSEQ& w) {
    SetPreviewRunnerForTest([this, &w] {
      printed.clear();
      for (int p = 0; p < w.PP1().PageCount(); ++p)
        for (const DrawOp& op : w.PP1().GetPage(p).List().ops)
          if (op.kind == DrawKind::TextOut) printed.push_back(op.text);
    });
  }
  std::vector<std::string> printed;
};

TEST_P(SeqDateUse, CustomPeriodComputedIsThePeriodShown) {
  const test::DateUseCase& c = GetParam();
  auto w = shown();
  w->CUSTOM_DATE->setChecked(true);
  w->DTP2->setDate(QDate(2027, 12, 31));
  test::TypeThenClick(w->DTP1, c, w->SP[5], boxes_);
  EXPECT_EQ(w->periods.PeriodStart, fromQDate(c.used));
  w->DTP1->setDate(QDate(2026, 1, 1));
  test::TypeThenClick(w->DTP2, c, w->SP[5], boxes_);
  EXPECT_EQ(w->periods.PeriodEnd, fromQDate(c.used));
}

TEST_P(SeqDateUse, PaymentAndStatementDatesPrintedAreTheDatesShown) {
  const test::DateUseCase& c = GetParam();
  for (const char* name : {"DTP5", "DTP6"}) {
    SCOPED_TRACE(name);
    auto w = shown();
    auto* picker = w->findChild<QDateEdit*>(name);
    watchPreview(*w);
    test::TypeThenClick(picker, c, w->SpeedButton30, boxes_);
    const std::vector<std::string> typed = printed;
    picker->setDate(c.used);
    QTest::mouseClick(w->SpeedButton30, Qt::LeftButton);
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(typed, printed);
    if (picker == w->DTP5) {
      const std::string due = FormatDateTime(sj("yyyy年M月d日"), fromQDate(c.used));
      EXPECT_NE(std::find(printed.begin(), printed.end(), due), printed.end());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SeqWindow, SeqDateUse, ::testing::ValuesIn(test::DateUseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The statement is computed under the hourglass.
TEST_F(SeqWindowTest, StatementIsBuiltUnderTheHourglass) {
  workedExample();
  auto w = window();
  w->SP1Click(6);
  test::HourglassWatch watch(w->SG0);
  w->SEQ_KEISAN(std::to_string(kCode));
  EXPECT_FALSE(w->KinText(5).empty());
  EXPECT_TRUE(watch.shownWhileFilled());
}

TEST_F(SeqWindowTest, ChoosingCustomerAndMonthShowsTheStatement) {
  workedExample();
  auto w = window();
  w->SP1Click(6);
  w->SG_K.setRow(1);
  w->SG_KDblClick();
  EXPECT_EQ(w->KCODE->textSjis(), std::to_string(kCode));
  EXPECT_EQ(w->DATE1->textSjis(), "2024/05/21");
  EXPECT_EQ(w->DATE2->textSjis(), "2024/06/20");
  EXPECT_EQ(kin(*w), (std::array<std::string, 6>{"10500", "5500", "12250", "5000", "250", "17500"}));
  EXPECT_EQ(utf8(w->ZEISYORI->textSjis()), "外税処理");
  EXPECT_EQ(w->SG0.cell(4, 1), "A");
  // The row of customer 999 computes nothing and leaves the list as it is.
  w->SG_K.setRow(2);
  w->SG_KDblClick();
  EXPECT_EQ(w->KCODE->textSjis(), std::to_string(kCode));
  w->KURI_CHK->setChecked(true);
  EXPECT_EQ(w->KinText(5), "");
  EXPECT_TRUE(boxes_.boxes.empty());
}

// A closing day of 0, which an earlier registration let through, is month end: 11月 is November,
// not October.
TEST_F(SeqWindowTest, ClosingDayZeroStoredEarlierIsMonthEnd) {
  KyakuRec k = customer(0);
  k.K_CODE = kCode + 1;
  k.SIMEBI = 0;
  addCustomer("", k);
  addSlip({.no = 1001, .code = kCode + 1, .date = D(2024, 10, 31), .net = 5000, .tax = 250});
  addSlip({.no = 1002, .code = kCode + 1, .date = D(2024, 11, 30), .net = 2000, .tax = 100});
  auto w = window();
  w->SP1Click(11);
  w->SEQ_KEISAN(std::to_string(kCode + 1));
  EXPECT_EQ(w->SIME->textSjis(), "31");
  EXPECT_EQ(w->DATE1->textSjis(), "2024/11/01");
  EXPECT_EQ(w->DATE2->textSjis(), "2024/11/30");
  EXPECT_EQ(w->KinText(3), "2000");  // November's sales alone
  EXPECT_TRUE(boxes_.boxes.empty());
}

// The last payment of nyuukin.db cut short (10 bytes off its end, another customer's): the window
// tells it once, with the reader's message, and shows the statement of the whole payments.
TEST_F(SeqWindowTest, TornLastPaymentLeavesTheStatementWhole) {
  workedExample();
  addPayment(3, 1006, D(2024, 6, 2), 900);
  {
    auto f = OpenDataFile(kNyuukinDb, OpenMode::ReadWrite);
    ASSERT_TRUE(f && f->truncate(f->size() - 10));
  }
  auto w = window();
  w->SP1Click(6);
  w->SG_K.setRow(1);
  w->SG_KDblClick();
  EXPECT_EQ(kin(*w), (std::array<std::string, 6>{"10500", "5500", "12250", "5000", "250", "17500"}));
  EXPECT_EQ(w->SG0.cell(4, 1), "A");
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Read Error(112)"});
}

// The three keys of the billing window, in the Shift-JIS PRINT.INI the settings dialog writes.
TEST_F(SeqWindowTest, ItemCaptionsAndProfitRateComeFromPrintIni) {
  workedExample();
  for (const bool profit : {false, true}) {
    SCOPED_TRACE(profit);
    std::vector<std::string> ini = {sj("[品名の変更]=商品名"), sj("[形状]=サイズ")};
    if (profit) ini.push_back(sj("[利益率]=1"));
    ASSERT_TRUE(WriteLines("PRINT.INI", ini));
    auto w = juneStatement(false);
    EXPECT_EQ(utf8(w->SG0.cell(4, 0)), "商品名");
    EXPECT_EQ(utf8(w->SG0.cell(5, 0)), "サイズ");
    ASSERT_EQ(w->SG0.cell(4, 1), "A");  // 2 × 1,000 at a cost of 600
    EXPECT_EQ(w->SG0.cell(12, 1), profit ? WARIZAN("1400", "2000") : WARIZAN("600", "2000"));
    EXPECT_NE(WARIZAN("1400", "2000"), WARIZAN("600", "2000"));
    w->close();
  }
}

TEST_F(SeqWindowTest, UnknownCustomerIsReported) {
  auto w = window();
  w->SEQ_KEISAN("4711");
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "顧客コード[ 4711 ]の顧客が見つかりませんでした。");
  EXPECT_EQ(w->KCODE->textSjis(), "");
}

TEST_F(SeqWindowTest, PrintAdvancesTheStatementNumberOnlyPastTheSetUp) {
  workedExample();
  auto w = window();
  w->SP1Click(6);
  w->SEQ_KEISAN(std::to_string(kCode));
  ASSERT_EQ(statementNo(), 1001);
  boxes_.printerSetups.push_back(false);
  w->SpeedButton6Click();
  EXPECT_EQ(statementNo(), 1001);
  w->SpeedButton6Click();
  EXPECT_EQ(statementNo(), 1002);
  EXPECT_EQ(PrintNotDone, 0);
}

TEST_F(SeqWindowTest, PreviewHandsOverUnderSeqAndKeepsTheNumber) {
  workedExample();
  auto w = window();
  w->SP1Click(6);
  w->SEQ_KEISAN(std::to_string(kCode));
  std::string keyDuringPreview;
  int pages = 0;
  SetPreviewRunnerForTest([&] {
    keyDuringPreview = ReadPreviewSenderKey();
    pages = w->PP1().PageCount();
  });
  w->SpeedButton30Click();
  EXPECT_EQ(keyDuringPreview, "SEQ");
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(ReadPreviewSenderKey(), "ROOT");
  EXPECT_EQ(statementNo(), 1001);
  // Printing from the preview window prints and advances the number.
  ResolvePreviewSender();
  w->Print();
  EXPECT_EQ(statementNo(), 1002);
}

TEST_F(SeqWindowTest, YearBackUsesTheArchiveAndForwardReturns) {
  workedExample();
  addCustomer("20230401_", customer(777));
  auto w = window();
  w->SP1Click(6);
  w->SpeedButton5Click();
  EXPECT_EQ(w->YearOffset, -1);
  EXPECT_EQ(w->ArchivePrefix, "20230401_");
  EXPECT_EQ(w->BEGIN_TXT->textSjis(), "2023/04/01");
  EXPECT_EQ(w->END_TXT->textSjis(), "2024/03/31");
  EXPECT_EQ(boxes_.beeps, 1);
  EXPECT_EQ(w->SG_K.cell(0, 1), std::to_string(kCode));
  w->SEQ_KEISAN(std::to_string(kCode));
  EXPECT_EQ(w->SZAN->Text(), "777");
  EXPECT_EQ(w->DATE1->textSjis(), "2023/05/21");
  w->SpeedButton2Click();
  EXPECT_EQ(w->YearOffset, 0);
  EXPECT_EQ(w->ArchivePrefix, "");
  w->SpeedButton2Click();
  EXPECT_EQ(boxes_.texts().back(), "今年度です。");
}

TEST_F(SeqWindowTest, YearBackWithoutTheArchiveIndexStaysInTheYear) {
  {
    auto db = OpenOrCreateDataFile("20230401_kokyaku.db");
    ASSERT_TRUE(db);
  }
  auto w = window();
  w->SpeedButton5Click();
  EXPECT_EQ(w->YearOffset, 0);
  ASSERT_FALSE(boxes_.texts().empty());
  EXPECT_EQ(boxes_.texts().back(), "idxデータがありません。");
}

TEST_F(SeqWindowTest, ClosingSavesStateAndTheLastDataRestoresIt) {
  workedExample();
  addCustomer("20230401_", customer(777));
  {
    auto w = window();
    w->SP1Click(6);
    w->SpeedButton5Click();
    w->SEQ_KEISAN(std::to_string(kCode));
    w->CheckBox1->setChecked(true);
    w->close();
    EXPECT_FALSE(store_.customerIndexOpen());  // a past year gives the index back
  }
  const auto lines = ReadLines("SEQ.SET");
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 11u);
  EXPECT_EQ((*lines)[0], "[code]=" + std::to_string(kCode));
  EXPECT_EQ(utf8((*lines)[1]), "[選択月]=6");
  EXPECT_EQ(utf8((*lines)[10]), "[年度]=2023/04/01");
  EXPECT_EQ(std::filesystem::file_size(ProgramFile("seq_cell.ini")), 56u);
  const auto two = ReadLines("SEQ2.SET");
  ASSERT_TRUE(two);
  EXPECT_EQ(utf8((*two)[1]), "[支払日]=1");

  auto w = window();
  w->SpeedButton1Click();
  EXPECT_EQ(w->YearOffset, -1);
  EXPECT_EQ(w->KCODE->textSjis(), std::to_string(kCode));
  EXPECT_EQ(w->SelectedMonth, 6);
  EXPECT_EQ(w->SZAN->Text(), "777");
  EXPECT_TRUE(w->CheckBox1->isChecked());
}

TEST_F(SeqWindowTest, EmptyCodeInSeqSetRestoresNothing) {
  ASSERT_TRUE(WriteLines("SEQ.SET", {"[code]=", sj("[選択月]=3")}));
  auto w = window();
  const uint8_t month = w->SelectedMonth;
  w->SpeedButton1Click();
  EXPECT_EQ(w->SelectedMonth, month);
  EXPECT_EQ(w->KCODE->textSjis(), "");
}

TEST_F(SeqWindowTest, ShortColumnWidthFileKeepsDefaultsForTheRest) {
  std::string bytes(8, '\0');
  StoreI32(bytes.data(), 40);
  StoreI32(bytes.data() + 4, 99);
  ASSERT_TRUE(WriteFileReplacing(ProgramFile("seq_cell.ini"), bytes));
  auto w = window();
  EXPECT_EQ(w->SG0.colWidth(0), 40);
  EXPECT_EQ(w->SG0.colWidth(1), 99);
  EXPECT_EQ(w->SG0.colWidth(4), 286);
}

TEST_F(SeqWindowTest, ReceiptPrintTakesTheNextStatementNumberAndTheProviso) {
  auto w = juneStatement();
  const auto pdf = Printer::instance().OutputFile();
  ASSERT_EQ(statementNo(), 1001);
  boxes_.inputs.push_back(sj("工事代金として"));
  w->SpeedButton11Click();
  EXPECT_EQ(statementNo(), 1002);
  EXPECT_EQ(receiptQuestions(), 1);
  EXPECT_EQ(boxes_.texts()[0],
            "領収証を印刷します。\r\n2024/06/20日付け\r\n\r\n模様は実際の印刷と違う場合があります。");
  EXPECT_EQ(utf8(w->LastProviso), "工事代金として");
  EXPECT_GT(std::filesystem::file_size(pdf), 0u);
  // The proviso is the default of the next question; a statement printed now takes 1002.
  w->SpeedButton6Click();
  EXPECT_EQ(statementNo(), 1003);
  EXPECT_EQ(receiptQuestions(), 1);
  // Answering No prints nothing and keeps the number.
  boxes_.answers.push_back(MsgResult::No);
  w->SpeedButton11Click();
  EXPECT_EQ(statementNo(), 1003);
}

TEST_F(SeqWindowTest, ReceiptPreviewShowsTheNextNumberAndPrintsFromThePreview) {
  auto w = juneStatement();
  std::string key;
  int modeDuring = -1;
  bool drawn = false, numbered = false;
  SetPreviewRunnerForTest([&] {
    key = ReadPreviewSenderKey();
    modeDuring = mainReceiptPreviewMode_;
    drawn = hasText(w->PP1(), "山田商店  様") && hasText(w->PP1(), "￥17,500.-");
    numbered = hasText(w->PP1(), "1001");
    EXPECT_EQ(statementNo(), 1001);  // a preview writes nothing
    // The preview window's print button prints the receipt, not the statement.
    ResolvePreviewSender();
    boxes_.inputs.push_back(sj("ご請求分"));
    w->Print();
  });
  boxes_.inputs.push_back(sj("ご請求分"));
  w->SpeedButton11MouseUp();
  EXPECT_EQ(key, "SEQ");
  EXPECT_EQ(modeDuring, 1);
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(numbered);
  EXPECT_EQ(receiptQuestions(), 2);
  EXPECT_EQ(statementNo(), 1002);
  EXPECT_EQ(mainReceiptPreviewMode_, 0);
  EXPECT_EQ(ReadPreviewSenderKey(), "ROOT");
}

TEST_F(SeqWindowTest, PreviewSenderPrintsByTheMainWindowsReceiptMode) {
  struct Case {
    uint8_t mode;
    int receiptQuestions;
  };
  workedExample();
  for (const Case c : {Case{0, 0}, Case{1, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    boxes_.boxes.clear();
    auto w = juneStatement(false);
    const int32_t before = statementNo();
    mainReceiptPreviewMode_ = c.mode;
    w->Print();
    EXPECT_EQ(receiptQuestions(), c.receiptQuestions);
    EXPECT_EQ(statementNo(), before + 1);  // receipt and statement share the counter
    mainReceiptPreviewMode_ = 0;
    w->close();
  }
}

TEST_F(SeqWindowTest, A5ReceiptTicksTheMainWindowsBox) {
  ASSERT_TRUE(WriteLines("PRINT.INI", {sj("[A5縦]=1")}));
  auto w = juneStatement();
  ASSERT_FALSE(mainA5_);
  w->SpeedButton11Click();
  EXPECT_TRUE(mainA5_);
  EXPECT_EQ(statementNo(), 1002);
}

TEST_F(SeqWindowTest, CustomerListPaintsStripesMarksAndItsFixedColour) {
  auto w = window();
  w->SG_K.setRowCount(4);
  w->SG_K.setRowCells(3, {"7", "ｱ", sj("青木"), "", "", "", "", "", "1"});
  w->SG_K.setRow(1);
  struct Case {
    int col, row;
    QColor background;
  };
  const Case cases[] = {{2, 0, QColor(0x80, 0xFF, 0x80)},
                        {0, 2, QColor(0x80, 0xFF, 0x80)},
                        {2, 2, QColor(0xEE, 0xFF, 0xEE)},
                        {2, 1, QColor(Qt::yellow)},
                        {2, 3, QColor(0x00, 0xFF, 0x00)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    EXPECT_EQ(w->SG_KView->styleFor(c.col, c.row).background, c.background);
  }
}

TEST_F(SeqWindowTest, EmptyOrOneOffRowsComputeNothingAndKeepTheListOpen) {
  auto w = window();
  w->SpeedButton111Click();
  ASSERT_FALSE(w->SG_KView->isHidden());
  for (int row : {2, 3}) {  // customer 999, an empty row
    SCOPED_TRACE(row);
    w->SG_K.setRow(row);
    w->SG_KDblClick();
    EXPECT_FALSE(w->SG_KView->isHidden());
    EXPECT_EQ(w->KCODE->textSjis(), "");
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(SeqWindowTest, MonthButtonWithoutACustomerOnlyMovesTheMonth) {
  auto w = window();
  const std::string date1 = w->DATE1->textSjis(), date2 = w->DATE2->textSjis();
  const int other = w->SelectedMonth == 8 ? 9 : 8;
  w->SP1Click(other);
  EXPECT_EQ(w->SelectedMonth, other);
  EXPECT_EQ(w->DATE1->textSjis(), date1);
  EXPECT_EQ(w->DATE2->textSjis(), date2);
  EXPECT_EQ(w->KinText(5), "");
}

TEST_F(SeqWindowTest, CustomDateZeroInSeqSetLeavesTheBoxChecked) {
  ASSERT_TRUE(WriteLines("SEQ.SET", {"[code]=4711", sj("[任意日付]=0")}));
  auto w = window();
  w->CUSTOM_DATE->setChecked(true);
  w->SpeedButton1Click();
  EXPECT_TRUE(w->CUSTOM_DATE->isChecked());
}

TEST_F(SeqWindowTest, ClosingWithoutACustomerKeepsTheSavedState) {
  const std::vector<std::string> saved = {"[code]=" + std::to_string(kCode), sj("[選択月]=6")};
  ASSERT_TRUE(WriteLines("SEQ.SET", saved));
  window()->close();
  EXPECT_EQ(ReadLines("SEQ.SET"), saved);
}

TEST_F(SeqWindowTest, SavedBoxesApplyAtTheFirstActivationOnly) {
  {
    auto w = window();
    w->KURI_CHK->setChecked(true);
    w->CheckBox1->setChecked(true);
    w->close();
  }
  auto w = window();
  w->FormActivate();  // the window is shown
  EXPECT_TRUE(w->KURI_CHK->isChecked());
  EXPECT_TRUE(w->CheckBox1->isChecked());
  w->KURI_CHK->setChecked(false);
  workedExample();
  w->SP1Click(6);
  w->SEQ_KEISAN(std::to_string(kCode));
  ASSERT_EQ(w->KinText(0), "10500");
  w->FormActivate();  // as when the preview window closes
  EXPECT_FALSE(w->KURI_CHK->isChecked());
  EXPECT_EQ(w->KinText(5), "17500");
}

// Text of the PDF the printer wrote; empty when pdftotext is not installed.
std::string PdfText(const std::filesystem::path& pdf) {
  QProcess p;
  p.start("pdftotext", {QString::fromStdString(pdf.string()), "-"});
  if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
  return p.readAllStandardOutput().toStdString();
}

TEST_F(SeqWindowTest, PrintAfterThePreviewPrintsTheFiguresThePreviewShowed) {
  if (QProcess::execute("pdftotext", {"-v"}) < 0) GTEST_SKIP() << "pdftotext missing";
  {
    auto w = window();
    w->KURI_CHK->setChecked(true);  // saved as the state of the last closing
    w->close();
  }
  auto w = window();
  w->FormActivate();
  w->KURI_CHK->setChecked(false);
  workedExample();
  w->SP1Click(6);
  w->SEQ_KEISAN(std::to_string(kCode));
  bool previewed = false;
  SetPreviewRunnerForTest([&] {
    previewed = hasText(w->PP1(), "\\17,500") && hasText(w->PP1(), "    12,250");
    w->FormActivate();  // the preview window closes: the billing window is active again
    ResolvePreviewSender();
    w->Print();  // its print button
  });
  w->SpeedButton30Click();
  EXPECT_TRUE(previewed);
  EXPECT_EQ(statementNo(), 1002);
  const std::string text = PdfText(Printer::instance().OutputFile());
  EXPECT_NE(text.find("17,500"), std::string::npos) << text;
  EXPECT_NE(text.find("12,250"), std::string::npos);
  EXPECT_NE(text.find("10,500"), std::string::npos);
  EXPECT_NE(text.find("山田商店"), std::string::npos);
}

// The statement's summary and the receipt's breakdown read the figures as the window shows
// them, whatever the customer's own tax setting: after a last slip that includes its tax, the
// gross sum with that tax in brackets within it; else the net sum and the tax added to it. Either
// way the printed figures add up to the amount billed, 85,850.
TEST_F(SeqWindowTest, PrintoutsAddUpAsTheWindowShowsTheFigures) {
  struct Case {
    const char* name;
    uint8_t customerKind, firstKind, lastKind;
    const char* kin4;
    bool brackets;
    const char *net, *tax, *netCaption, *taxCaption;
  };
  const Case cases[] = {
      {"AddedCustomerLastSlipIncluded", kTaxAdded, kTaxAdded, kTaxIncluded, "85850", true,
       "    85,850", "(     1,826)", "税込合計", "内税額"},
      {"IncludedCustomerLastSlipAdded", kTaxIncluded, kTaxIncluded, kTaxAdded, "84024", false,
       "    84,024", "     1,826", "税抜き合計", "消費税額"},
  };
  // A customer of each case with 20,000 + 1,000 added, and 64,850 with 826 in it, in the order
  // they were saved.
  const int32_t first = 2001;
  for (int32_t i = 0; i < 2; ++i) {
    KyakuRec k = customer(0);
    k.K_CODE = first + i;
    k.TaxKind = cases[i].customerKind;
    addCustomer("", k);
    for (const uint8_t kind : {cases[i].firstKind, cases[i].lastKind}) {
      const bool included = kind == kTaxIncluded;
      addSlip({.no = (first + i) * 10 + kind, .code = first + i, .date = D(2024, 6, 1),
               .taxKind = kind, .net = included ? 64024.0 : 20000.0,
               .tax = included ? 826.0 : 1000.0});
    }
  }
  for (int32_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    const int32_t code = first + i;
    SCOPED_TRACE(c.name);
    auto w = window();
    w->KURI_CHK->setChecked(true);
    w->SP1Click(6);
    w->SEQ_KEISAN(std::to_string(code));
    ASSERT_EQ(w->KinText(3), c.kin4);
    ASSERT_EQ(w->KinText(4), "1826");
    ASSERT_EQ(w->KinText(5), "85850");
    ASSERT_EQ(w->KIN[4]->LeftMark(), c.brackets ? "(" : "");
    bool statement = false, receipt = false;
    SetPreviewRunnerForTest([&] {
      const TPrintPreview& pp = w->PP1();
      statement = hasText(pp, c.net) && hasText(pp, c.tax) && hasText(pp, "\\85,850") &&
                  hasText(pp, c.netCaption) && hasText(pp, c.taxCaption);
    });
    w->SpeedButton30Click();
    EXPECT_TRUE(statement);
    // The receipt's 税抜金額 row is net of the tax in either case.
    SetPreviewRunnerForTest([&] {
      const TPrintPreview& pp = w->PP1();
      receipt = hasText(pp, "￥85,850.-") && hasText(pp, "84,024.-") && hasText(pp, "1,826.-");
    });
    boxes_.inputs.push_back(sj("ご請求分"));
    w->SpeedButton11MouseUp();
    EXPECT_TRUE(receipt);
    w->close();
  }
}

// A bulk-tax customer, whose slips are stored exempt and taxed once a period: on either receipt
// layout the amount billed is broken down as the statement prints it, the purchases before tax
// and the bulk tax charged on them, never as 非課税.
TEST_F(SeqWindowTest, BulkTaxReceiptStatesTheStatementsTax) {
  KyakuRec k = customer(0);
  k.K_CODE = 2001;
  k.TaxKind = kTaxExempt;
  k.IKKATU = 1;
  addCustomer("", k);
  // 7,010 of which 6,000 taxable: 300 of bulk tax.
  addSlip({.no = 3001, .code = 2001, .date = D(2024, 6, 1), .taxKind = kTaxExempt, .net = 7010,
           .taxable = 6000});
  auto w = window();
  w->KURI_CHK->setChecked(true);
  w->SP1Click(6);
  w->SEQ_KEISAN("2001");
  ASSERT_EQ(w->KinText(3), "7010");
  ASSERT_EQ(w->KinText(4), "300");
  ASSERT_EQ(w->KinText(5), "7310");
  bool statement = false;
  SetPreviewRunnerForTest([&] {
    const TPrintPreview& pp = w->PP1();
    statement = hasText(pp, "     7,010") && hasText(pp, "       300") && hasText(pp, "\\7,310") &&
                hasText(pp, "税抜き合計") && hasText(pp, "消費税額");
  });
  w->SpeedButton30Click();
  EXPECT_TRUE(statement);
  for (const char* small : {"0", "1"}) {
    SCOPED_TRACE(small);
    ASSERT_TRUE(WriteLines("PRINT.INI", {sj("[領収証小]=") + small}));
    bool figures = false, exempt = true;
    SetPreviewRunnerForTest([&] {
      const TPrintPreview& pp = w->PP1();
      figures = hasText(pp, "￥7,310.-") && hasText(pp, "7,010.-") && hasText(pp, "300.-");
      exempt = hasText(pp, "非課税");
    });
    boxes_.inputs.push_back(sj("ご請求分"));
    w->SpeedButton11MouseUp();
    EXPECT_TRUE(figures);
    EXPECT_FALSE(exempt);
  }
  w->close();
}

// With no slip in the period there is no last slip for the statement's captions to follow: they
// follow the customer's tax setting, as the window's 課税処理 shows it, over the figures as the
// window shows them (the tax without brackets); also when no slip is stored at all.
TEST_F(SeqWindowTest, CaptionsWithoutASlipFollowTheCustomersSetting) {
  struct Case {
    const char* name;
    uint8_t taxKind;
    bool slipsStored;  // another customer's slip: the slips are read, none is this customer's
    const char *netCaption, *taxCaption;
  };
  const Case cases[] = {{"included, no slip stored", kTaxIncluded, false, "税込合計", "内税額"},
                        {"included", kTaxIncluded, true, "税込合計", "内税額"},
                        {"added", kTaxAdded, true, "税抜き合計", "消費税額"}};
  // For each a payment in June's period and no slip: 10,000 - 3,000 is carried over and billed.
  for (int32_t i = 0; i < 3; ++i) {
    KyakuRec k = customer(10000);
    k.K_CODE = 2001 + i;
    k.TaxKind = cases[i].taxKind;
    addCustomer("", k);
    addPayment(10 + i, k.K_CODE, D(2024, 6, 1), 3000);
  }
  for (int32_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (c.slipsStored && !std::filesystem::exists(ProgramFile(kMainIdx)))
      addSlip({.no = 1001, .code = kCode, .date = D(2024, 6, 1), .net = 5000, .tax = 250});
    auto w = window();
    w->SP1Click(6);
    w->SEQ_KEISAN(std::to_string(2001 + i));
    ASSERT_EQ(w->KinText(3), c.slipsStored ? "0" : "");
    ASSERT_EQ(w->KinText(5), "7000");
    ASSERT_FALSE(w->TaxInBrackets());
    bool captions = false, other = true;
    SetPreviewRunnerForTest([&] {
      const TPrintPreview& pp = w->PP1();
      captions = hasText(pp, c.netCaption) && hasText(pp, c.taxCaption) &&
                 hasText(pp, "         0") && hasText(pp, "\\7,000");
      other = hasText(pp, c.taxKind == kTaxIncluded ? "消費税額" : "内税額") ||
              hasText(pp, "(         0)");
    });
    w->SpeedButton30Click();
    EXPECT_TRUE(captions);
    EXPECT_FALSE(other);
    w->close();
  }
}

// A statement that would print empty is refused with a message and uses no number; so is the
// receipt while no figures are shown.
struct RefusalCase {
  const char* name;
  void (*prepare)(TSEQ&);
  bool figuresShown;  // the receipt then prints its amount
};

class StatementRefusal : public SeqWindowTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StatementRefusal, PrintsNothingAndKeepsTheNumber) {
  const RefusalCase& c = GetParam();
  workedExample();
  KyakuRec other = customer(0);
  other.K_CODE = 1006;
  addCustomer("", other);
  auto w = window();
  w->SP1Click(6);
  c.prepare(*w);
  boxes_.boxes.clear();
  const auto pdf = Printer::instance().OutputFile();
  w->SpeedButton6Click();
  if (!c.figuresShown) w->SpeedButton11Click();
  EXPECT_EQ(statementNo(), 1001);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  std::vector<std::string> want = {"印刷する請求明細がありません。\r\n顧客と対象月を選んでください。"};
  if (!c.figuresShown) want.push_back("領収証にする請求額がありません。\r\n顧客と対象月を選んでください。");
  EXPECT_EQ(boxes_.texts(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementRefusal,
    ::testing::Values(
        RefusalCase{"NoCustomer", [](TSEQ&) {}, false},
        // A single click highlights the row; nothing is loaded.
        RefusalCase{"RowOnlyHighlighted", [](TSEQ& w) { w.SG_K.setRow(1); }, false},
        RefusalCase{"FiguresEmptied",
                    [](TSEQ& w) {
                      w.SEQ_KEISAN(std::to_string(kCode));
                      w.KURI_CHK->setChecked(true);
                    },
                    false},
        // Figures of a period without slips, but no row to print.
        RefusalCase{"NoRowsInThePeriod", [](TSEQ& w) { w.SEQ_KEISAN("1006"); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A period without slips still bills a balance that is owed: one sheet, and a number used.
TEST_F(SeqWindowTest, BalanceOnlyStatementPrints) {
  workedExample();
  KyakuRec owing = customer(5000);
  owing.K_CODE = 1007;
  owing.NAME1 = sj("青木商会");
  addCustomer("", owing);
  auto w = window();
  w->SP1Click(6);
  w->SEQ_KEISAN("1007");
  boxes_.boxes.clear();
  w->SpeedButton6Click();
  EXPECT_TRUE(boxes_.texts().empty());
  EXPECT_EQ(statementNo(), 1002);
  const std::string text = PdfText(Printer::instance().OutputFile());
  EXPECT_NE(text.find("5,000"), std::string::npos) << text;
}

// A customer record that cannot be read ends the reload there, with one message.
TEST_F(SeqWindowTest, CustomerListReloadStopsAtADamagedRecord) {
  KyakuRec second = customer(0);
  second.K_CODE = 1006;
  second.NAME1 = sj("青木商会");
  addCustomer("", second);
  {
    auto db = OpenDataFile(kKokyakuDb, OpenMode::ReadWrite);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->seekEnd());
    const std::string junk(40, '\xFF');
    ASSERT_TRUE(db->write(junk.data(), junk.size()));
  }
  KyakuRec after = customer(0);
  after.K_CODE = 1007;
  addCustomer("", after);
  auto w = window();
  w->KYAKU_ITIRAN();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"読み込みができませんでした。(Error=67)"});
  std::vector<std::string> codes;
  for (int r = 1; r < w->SG_K.rowCount(); ++r)
    if (!w->SG_K.cell(0, r).empty()) codes.push_back(w->SG_K.cell(0, r));
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<std::string>{"1005", "1006"}));
}

TEST_F(SeqWindowTest, KanaButtonFindsAHalfWidthReading) {
  auto w = window();
  w->SG_K.setRowCount(4);
  w->SG_K.setRowCells(3, {"7", sj("ｱｵ"), sj("青木")});
  w->AIUEO(ToHalfWidth(sj("ア")));
  EXPECT_EQ(w->SG_K.row(), 3);
  EXPECT_TRUE(boxes_.boxes.empty());
  w->AIUEO(ToHalfWidth(sj("ン")));
  EXPECT_EQ(w->SG_K.row(), 1);
  EXPECT_EQ(boxes_.texts().back(), "見つかりませんでした。");
}

TEST_F(SeqWindowTest, RestoreWalksBackToTheSavedYear) {
  addCustomer("20230401_", customer(777));
  addCustomer("20220401_", customer(555));
  ASSERT_TRUE(WriteLines("SEQ.SET", {"[code]=" + std::to_string(kCode), sj("[選択月]=6"),
                                     sj("[年度]=2022/04/01")}));
  auto w = window();
  w->SpeedButton1Click();
  EXPECT_EQ(w->YearOffset, -2);
  EXPECT_EQ(w->BEGIN_TXT->textSjis(), "2022/04/01");
  EXPECT_EQ(w->SZAN->Text(), "555");
  EXPECT_EQ(w->DATE1->textSjis(), "2022/05/21");
}

TEST_F(SeqWindowTest, RestoreOfTheCurrentYearFromAPastYearRunsOutOfArchives) {
  addCustomer("20230401_", customer(777));
  ASSERT_TRUE(WriteLines("SEQ.SET", {"[code]=" + std::to_string(kCode), sj("[年度]=2024/04/01")}));
  auto w = window();
  w->SpeedButton5Click();
  ASSERT_EQ(w->YearOffset, -1);
  w->SpeedButton1Click();
  EXPECT_EQ(w->YearOffset, -1);
  EXPECT_EQ(w->KCODE->textSjis(), "");
  const auto t = boxes_.texts();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2], "dbデータがありません。");
  EXPECT_EQ(t.back(), "データがありません。");
}

}  // namespace
}  // namespace vm
