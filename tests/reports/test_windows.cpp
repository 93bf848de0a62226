// The lists window and the yearly window: period file, picker, modes, preview hand-over, the
// fiscal year, the year buttons and the print-month panel.
#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "platform/gridview.h"
#include "preview/handover.h"
#include "preview/previewwindow.h"
#include "reports/yearlywindow.h"
#include "reports/listswindow.h"
#include "reports/yearly.h"
#include "report_windows_shared.h"
#include "support/date_typing.h"
#include "support/wait_cursor.h"
#include "settings/textfile.h"

namespace vm::test {
namespace {

using namespace vm::reports;

class WindowsTest : public ReportWindowsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    SetUpHost(5);
    customers.setCell(0, 2, "8");
    customers.setCell(1, 2, sj("ｶﾞﾄ"));
    SetPreviewRunnerForTest([this] {
      ++previews;
      senderDuring = ReadPreviewSenderKey();
    });
  }
  void TearDown() override {
    SetPreviewRunnerForTest({});
    ReportWindowsTest::TearDown();
  }
  int previews = 0;
  std::string senderDuring;
};

TEST_F(WindowsTest, ListsWindowKeepsItsPeriodInDate2Ini) {
  {
    TSYUUKEI2 w(host);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("集計"));
    EXPECT_EQ(w.DTP1->date(), QDate::currentDate());
    EXPECT_EQ(w.DTP2->date(), QDate::currentDate());
    EXPECT_EQ(utf8(w.ListMode), "入金");
    EXPECT_EQ(utf8(w.SG_K.cell(2, 1)), "相田");
    EXPECT_EQ(utf8(w.SG_K.cell(2, 0)), "顧客名");
    w.DTP1->setDate(QDate(2024, 4, 1));
    w.DTP2->setDate(QDate(2024, 4, 30));
    w.close();
  }
  EXPECT_EQ(std::filesystem::file_size(dir_ / kDate2Ini), 16u);
  TSYUUKEI2 again(host);
  EXPECT_EQ(again.DTP1->date(), QDate(2024, 4, 1));
  EXPECT_EQ(again.DTP2->date(), QDate(2024, 4, 30));
}

// The period takes a date typed the ways people type one, or keeps the one it held.
TEST_F(WindowsTest, PeriodPickersTakeTypedDates) {
  TSYUUKEI2 w(host);
  w.show();
  QApplication::setActiveWindow(&w);
  for (QDateEdit* picker : {w.DTP1, w.DTP2}) ExpectEveryTypedDate(picker, w.SG1View, dialogs_);
  EXPECT_TRUE(dialogs_.boxes.empty());
}

// The lists window over one slip a day.
class ListsWithSlips : public WindowsTest {
 protected:
  const QDate kFirst{2026, 11, 20};
  // One slip a day from 2026/11/20 to 2027/01/31, numbered by its day from 1001 on.
  void SlipEachDay() {
    for (QDate d = kFirst; d <= QDate(2027, 1, 31); d = d.addDays(1))
      AddSlip(int32_t(1001 + kFirst.daysTo(d)), fromQDate(d), 7, {{"ボルト", "M8", "1", "100"}});
  }
  // The dates of the first and the last slip listed.
  std::pair<QDate, QDate> Listed(const TSYUUKEI2& w) const {
    int first = 0, last = 0;
    for (int r = 1; r < w.SG1.rowCount(); ++r) {
      const int n = std::atoi(std::string(w.SG1.cell(kSSlip, r)).c_str());
      if (n == 0) continue;
      if (first == 0 || n < first) first = n;
      last = std::max(last, n);
    }
    return {kFirst.addDays(first - 1001), kFirst.addDays(last - 1001)};
  }
};

// 売上一覧 clicked with the pointer right after a date was typed into the period lists the slips
// of the period shown.
class ListsPeriodUse : public ListsWithSlips, public ::testing::WithParamInterface<DateUseCase> {};

TEST_P(ListsPeriodUse, ListsThePeriodShown) {
  const DateUseCase& c = GetParam();
  SlipEachDay();
  TSYUUKEI2 w(host);
  w.show();
  QApplication::setActiveWindow(&w);
  w.DTP2->setDate(QDate(2027, 1, 31));
  TypeThenClick(w.DTP1, c, w.URI_BTN, dialogs_);
  EXPECT_EQ(Listed(w).first, c.used);
  w.DTP1->setDate(kFirst);
  TypeThenClick(w.DTP2, c, w.URI_BTN, dialogs_);
  EXPECT_EQ(Listed(w).second, c.used);
}

INSTANTIATE_TEST_SUITE_P(ListsWindow, ListsPeriodUse, ::testing::ValuesIn(DateUseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// 売上一覧 or 担当者集計 clicked with the to-date's calendar open, click after click, lists the
// period the fields show every time. The calendar holds the pointer, so the window system gives
// it the click's release too; here the release comes after the program has answered the press
// (as on a busy machine), when a calendar closed at the press would have lost it.
TEST_F(ListsWithSlips, TheClickThatClosesTheCalendarListsThePeriodShownEveryTime) {
  SlipEachDay();
  TSYUUKEI2 w(host);
  w.show();
  QApplication::setActiveWindow(&w);
  w.DTP1->setDate(kFirst);
  w.DTP2->setDate(QDate(2027, 1, 31));
  const struct {
    const char* script;  // with the calendar open
    QDate to;
    QToolButton* list;
  } kClicks[] = {{"<PageUp>", {2026, 12, 31}, w.URI_BTN},   {"2027/01/10", {2027, 1, 10}, w.TAN_BTN},
                 {"2026/12/25", {2026, 12, 25}, w.URI_BTN}, {"<PageUp>", {2026, 11, 25}, w.TAN_BTN},
                 {"2027/01/31", {2027, 1, 31}, w.URI_BTN}};
  for (const auto& click : kClicks) {
    SCOPED_TRACE(click.to.toString(Qt::ISODate).toStdString());
    w.DTP2->setFocus(Qt::TabFocusReason);
    TypeIntoDate(w.DTP2, std::string("<calendar>") + click.script);
    ASSERT_TRUE(QApplication::activePopupWidget());
    ClickAsTheUserDoes(click.list);
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(ShownDate(w.DTP2), click.to);
    EXPECT_TRUE(w.HIN_BTN->isVisibleTo(&w)) << "no list made";
    EXPECT_EQ(Listed(w), std::make_pair(kFirst, click.to));
  }
  EXPECT_EQ(dialogs_.beeps, 0);
}

TEST_F(WindowsTest, Date2IniOfOneDateSetsBoth) {
  const double d = D(2023, 1, 5);
  ASSERT_TRUE(WriteFileReplacing(dir_ / kDate2Ini, std::string_view(reinterpret_cast<const char*>(&d), 8)));
  TSYUUKEI2 w(host);
  EXPECT_EQ(w.DTP1->date(), QDate(2023, 1, 5));
  EXPECT_EQ(w.DTP2->date(), QDate(2023, 1, 5));
}

TEST_F(WindowsTest, PickerNeedsAModeAndACode) {
  TSYUUKEI2 w(host);
  w.SG_KView->show();
  w.SG_K.setRow(1);
  w.SG_KDblClick();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"「入金」「売上」の選択がありません。"});
  EXPECT_FALSE(w.SG_KView->isHidden());
  dialogs_.clear();
  w.SG_K.setRow(3);  // a row without code
  w.N5Click();
  w.N4Click();
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_EQ(utf8(w.ListMode), "入金");
}

// Only 売上一覧 and 入金一覧 lead anywhere from the picker; a row without code leads nowhere
// whatever the button.
TEST_F(WindowsTest, PickerNoticeUnderTheOtherModesAndNothingWithoutACode) {
  TSYUUKEI2 w(host);
  w.SG_KView->show();
  for (QToolButton* b : {w.TAN_BTN, w.HIN_BTN}) {
    dialogs_.clear();
    b->setChecked(true);
    w.SG_K.setRow(1);
    w.SG_KDblClick();
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"「入金」「売上」の選択がありません。"})
        << b->objectName().toStdString();
    EXPECT_FALSE(w.SG_KView->isHidden());
  }
  dialogs_.clear();
  w.URI_BTN->setChecked(true);
  w.SG_K.setRow(3);
  w.SG_KDblClick();
  EXPECT_TRUE(w.SG_KKeyDown(Qt::Key_Return));
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_EQ(utf8(w.ListMode), "入金");
  EXPECT_FALSE(w.SG_KView->isHidden());
}

TEST_F(WindowsTest, SalesOfOneCustomerThenProductsAndPreview) {
  AddSlip(1001, D(2024, 4, 3), 7, {{"ボルト", "M8", "1", "100"}}, 1);
  AddSlip(1002, D(2024, 4, 3), 8, {{"ナット", "M8", "1", "50"}});
  TSYUUKEI2 w(host);
  w.SetPeriod(D(2024, 4, 1), D(2024, 4, 30));
  w.SG_K.setRow(1);
  w.N5Click();
  EXPECT_TRUE(w.URI_BTN->isChecked());
  EXPECT_EQ(utf8(w.ListMode), "売上");
  EXPECT_EQ(w.SG1.cell(kSSlip, 2), "1001");
  EXPECT_EQ(w.SG1.cell(kSSlip, 3), "");
  EXPECT_FALSE(w.HIN_BTN->isHidden());
  EXPECT_FALSE(w.Label2->isHidden());

  w.SpeedButton15Click();
  EXPECT_EQ(previews, 1);
  ASSERT_FALSE(dialogs_.boxes.empty());
  EXPECT_EQ(dialogs_.boxes.back().kind, "printer");
  EXPECT_EQ(dialogs_.boxes.back().text, "preview");  // a set-up that names no output file
  EXPECT_EQ(senderDuring, "SYUUKEI2");
  EXPECT_EQ(ReadPreviewSenderKey(), "ROOT");
  EXPECT_EQ(w.PP1().PageCount(), 1);

  w.HIN_BTN->setChecked(true);
  w.HIN_BTNClick();
  EXPECT_EQ(utf8(w.SGH.cell(kSItem, 2)), "ボルト");
  EXPECT_FALSE(w.SGHView->isHidden());

  w.DTP1->setDate(QDate(2024, 4, 2));
  EXPECT_TRUE(w.HIN_BTN->isHidden());

  // A cancelled set-up opens no preview.
  dialogs_.printerSetups.push_back(false);
  w.URI_BTN->setChecked(true);
  w.SpeedButton15Click();
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(w.PrintCancelled, 1);
}

TEST_F(WindowsTest, PaymentListFromThePicker) {
  AddPayment(1, 7, D(2024, 4, 3), "300", "振込");
  AddPayment(2, 8, D(2024, 4, 3), "400", "振込");
  TSYUUKEI2 w(host);
  w.SetPeriod(D(2024, 4, 1), D(2024, 4, 30));
  w.SG_K.setRow(1);
  w.N4Click();
  EXPECT_TRUE(w.NEW_BTN->isChecked());
  EXPECT_EQ(w.SG1.cell(4, 1), "300");
  EXPECT_EQ(w.SG1.fixedRows(), 3);
  w.SpeedButton15Click();
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(w.PP1().PageCount(), 1);
}

// The sales, staff, product and payment lists are built under the hourglass.
TEST_F(WindowsTest, ListsAreBuiltUnderTheHourglass) {
  AddSlip(1001, D(2024, 4, 3), 7, {{"ボルト", "M8", "1", "100"}}, 1);
  AddSlip(1002, D(2024, 4, 4), 8, {{"ナット", "M8", "1", "50"}});
  AddPayment(1, 7, D(2024, 4, 3), "300", "振込");
  TSYUUKEI2 w(host);
  w.SetPeriod(D(2024, 4, 1), D(2024, 4, 30));
  // The sales and staff lists hold back the grid's notices while they fill; their progress lets
  // a timer in.
  for (const char* customer : {"", "TANTOU"}) {
    SCOPED_TRACE(customer);
    bool hourglass = false;
    QTimer::singleShot(0, [&hourglass] { hourglass = HourglassShown(); });
    w.URI_ITIRAN(customer);
    EXPECT_TRUE(hourglass);
    EXPECT_FALSE(HourglassShown());
  }
  {
    HourglassWatch watch(w.SGH);
    w.HIN_BTNClick();
    EXPECT_TRUE(watch.shownWhileFilled());
  }
  HourglassWatch watch(w.SG1);
  w.NEW_ITIRAN(0);
  EXPECT_EQ(w.SG1.cell(4, 1), "300");
  EXPECT_TRUE(watch.shownWhileFilled());
}

class YearWindowTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    OpenSetDbOfFiscal2024();
  }
};

TEST_F(YearWindowTest, FiscalYearFromSetDbAndYearButtons) {
  TSYUUKEI w(host);
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("年間集計"));
  EXPECT_EQ(w.BEGIN_TXT->text(), QString::fromUtf8("2024年04月01日"));
  EXPECT_EQ(w.END_TXT->text(), QString::fromUtf8("2025年03月31日"));
  EXPECT_EQ(w.RadioItems[0]->text(), QString::fromUtf8("4月"));
  EXPECT_EQ(w.RadioItems[11]->text(), QString::fromUtf8("3月"));

  w.SG1.setCell(1, 2, "5");
  w.SpeedButton6Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"今年度です。"});
  EXPECT_EQ(w.SG1.cell(1, 2), "5");  // not cleared

  dialogs_.clear();
  w.SpeedButton5Click();  // no archive of the year before
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"データがありません。"});
  EXPECT_EQ(w.YearOffset, 0);
  EXPECT_EQ(w.SG1.cell(1, 2), "");

  std::ofstream(dir_ / "20230401_kokyaku.db") << "";
  std::ofstream(dir_ / "kokyaku.db") << "";
  w.SpeedButton5Click();
  EXPECT_EQ(w.YearOffset, -1);
  EXPECT_EQ(w.BEGIN_TXT->text(), QString::fromUtf8("2023年04月01日"));
  w.SpeedButton6Click();
  EXPECT_EQ(w.YearOffset, 0);
}

TEST_F(YearWindowTest, TwoYearsBackAndForthEndsWhiteOnThePlainCustomerFile) {
  TSYUUKEI w(host);
  auto white = [&] { return w.BEGIN_TXT->styleSheet().contains("white") &&
                            w.END_TXT->styleSheet().contains("white"); };
  std::ofstream(dir_ / "20230401_kokyaku.db") << "";
  std::ofstream(dir_ / "20220401_kokyaku.db") << "";
  w.SpeedButton5Click();
  EXPECT_FALSE(white());
  w.SpeedButton5Click();
  EXPECT_EQ(w.YearOffset, -2);
  EXPECT_EQ(w.BEGIN_TXT->text(), QString::fromUtf8("2022年04月01日"));
  // A third year back has no archive: the year and its colours stay.
  w.SpeedButton5Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"データがありません。"});
  EXPECT_EQ(w.YearOffset, -2);
  EXPECT_FALSE(white());
  dialogs_.clear();
  w.SpeedButton6Click();
  EXPECT_EQ(w.YearOffset, -1);
  EXPECT_FALSE(white());
  // The step into the current year needs kokyaku.db itself.
  std::filesystem::remove(dir_ / "kokyaku.db");
  w.SpeedButton6Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"データがありません。"});
  EXPECT_EQ(w.YearOffset, -1);
  std::ofstream(dir_ / "kokyaku.db") << "";
  w.SpeedButton6Click();
  EXPECT_EQ(w.YearOffset, 0);
  EXPECT_EQ(w.BEGIN_TXT->text(), QString::fromUtf8("2024年04月01日"));
  EXPECT_TRUE(white());
}

// The print-month panel covers the table it stands over.
TEST_F(YearWindowTest, PrintMonthPanelIsOpaque) {
  TSYUUKEI w(host);
  w.show();
  w.SpeedButton16Click();
  ASSERT_FALSE(w.Panel1->isHidden());
  // Over the table, inside the panel's frame and left of its group box.
  const QPoint inside = w.Panel1->geometry().topLeft() + QPoint(3, w.Panel1->height() / 2);
  ASSERT_TRUE(w.SG1View->geometry().contains(inside));
  const QImage shot = w.grab().toImage();
  EXPECT_EQ(shot.pixelColor(inside), w.Panel1->palette().color(QPalette::Window));
}

// The tool bar's live commands have navy captions; the disabled 更新 greys as disabled controls do.
TEST_F(YearWindowTest, LiveCommandsAreNavyTheDisabledOneGrey) {
  TSYUUKEI w(host);
  w.show();
  auto bluest = [](QWidget* b) {
    const QImage shot = b->grab().toImage();
    int most = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        most = std::max(most, c.blue() - std::max(c.red(), c.green()));
      }
    return most;
  };
  ASSERT_FALSE(w.SpeedButton19->isEnabled());
  EXPECT_GT(bluest(w.SpeedButton13), 60);
  EXPECT_LT(bluest(w.SpeedButton19), 20);
}

// Every opening of the print-month panel, for printing or preview, shows it in one place.
TEST_F(YearWindowTest, PrintMonthPanelOpensWhereItOpenedFirst) {
  TSYUUKEI w(host);
  w.SpeedButton13Click();
  const QRect first = w.Panel1->geometry();
  EXPECT_EQ(first.topLeft(), QPoint(664, 88));
  w.SetItemIndex(0);
  w.SpeedButton14Click();
  ASSERT_TRUE(w.Panel1->isHidden());
  for (void (TSYUUKEI::*open)() : {&TSYUUKEI::SpeedButton13Click, &TSYUUKEI::SpeedButton16Click}) {
    (w.*open)();
    EXPECT_EQ(w.Panel1->geometry(), first);
    w.SpeedButton14Click();
  }
}

// The yearly table is counted, and sorted, under the hourglass.
TEST_F(YearWindowTest, TableIsBuiltAndSortedUnderTheHourglass) {
  AddCustomer(7, "1000");
  AddCustomer(8, "500");
  AddPayment(1, 7, D(2024, 5, 1), "100");
  TSYUUKEI w(host);
  for (void (TSYUUKEI::*run)() : {&TSYUUKEI::SpeedButton2Click, &TSYUUKEI::SpeedButton8Click,
                                  &TSYUUKEI::SpeedButton9Click, &TSYUUKEI::SpeedButton11Click}) {
    w.SG1.setCol(4);
    HourglassWatch watch(w.SG1);
    (w.*run)();
    EXPECT_TRUE(watch.shownWhileFilled());
  }
  EXPECT_EQ(w.SG1.cell(1, 2), "7");
}

TEST_F(YearWindowTest, PrintPanelRunAndExtractsDeletedOnDestroy) {
  AddCustomer(7, "1000");
  AddPayment(1, 7, D(2024, 5, 1), "100");
  {
    TSYUUKEI w(host);
    w.SpeedButton2Click();
    EXPECT_EQ(w.SG1.cell(1, 2), "7");
    EXPECT_TRUE(std::filesystem::exists(dir_ / kYearPaymentExtract));

    w.SpeedButton16Click();
    EXPECT_FALSE(w.Panel1->isHidden());
    w.SpeedButton14Click();
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"印刷月を指定して下さい。\r\n"});
    EXPECT_FALSE(w.Panel1->isHidden());
    w.SetItemIndex(11);
    w.SpeedButton14Click();
    EXPECT_TRUE(w.Panel1->isHidden());
    EXPECT_EQ(w.PrintFirstColumn, 37);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(senderDuring, "SYUUKEI");
    EXPECT_EQ(w.PP1().PageCount(), 1);

    w.SpeedButton15Click();
    EXPECT_EQ(w.PrintNotDone, 1);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / kYearPaymentExtract));
}

}  // namespace
}  // namespace vm::test
