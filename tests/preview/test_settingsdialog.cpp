/*
 * Tests the settings dialog TSetHanyou against a temporary program folder. Each test writes a
 * set.db whose fiscal-year start is 2006-04-01, opens it read-write into a RecordingHost, and
 * builds the dialog on that host. The host records what the dialog pushes back to the main window,
 * so a test can check both the files written (PRINT.INI, BUMONn.LST, the alternatives, set.db) and
 * the host's fields. ScriptedDialogs hands out queued answers, colours and fonts in order and
 * records every message box and beep, so answers must be queued before the click that asks.
 */
#include "preview/settingsdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "preview/categorynames.h"
#include "platform/datetime.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "settings/settings_fixture.h"
#include "settings/textfile.h"
#include "store/records.h"
#include "support/date_typing.h"
#include "support/japanese_text.h"

namespace vm {
namespace {

// Stands in for the main window: every override only stores what it is given, so tests can read
// back what the dialog sent.
class RecordingHost : public SetHanyouHost {
 public:
  // Hands out the raw stream; it is null once a test resets db, which is how an unreadable set.db
  // is produced.
  FileStream* setDbStream() override { return db.get(); }
  // Returned by reference so the dialog can both read and switch the open category list; tests
  // read 0, a list index or kNoCategoryList from it.
  int& currentMajorCategory() override { return category; }
  void setMainTitles(const MainTitles& t) override { titles = t; }
  void setZeroPrint(uint8_t v) override { zeroPrint = v; }
  void setProfitRateMode(uint8_t v) override { profitRateMode = v; }
  void setConvertButtonVisible(bool v) override { convertVisible = v; }

  std::unique_ptr<FileStream> db;
  int category = 0;
  MainTitles titles;
  // Kept as int with -1 so "never called" differs from any uint8_t the dialog could send.
  int zeroPrint = -1;
  int profitRateMode = -1;
  // Also -1 until setConvertButtonVisible is called, then 0 or 1.
  int convertVisible = -1;
};

class SetHanyouTest : public test::ProgramFolderTest {
 protected:
  // Writes a set.db holding only the fiscal-year start, then opens it; the open must follow Put or
  // there is no file to open.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    SetRec rec;
    rec.FiscalYearStart = EncodeDate(2006, 4, 1);
    Put("set.db", Encode(rec));
    host_.db = FileStream::open(dir_ / "set.db", OpenMode::ReadWrite);
    // ASSERT ends the test here, since every later step reads or writes through this stream.
    ASSERT_TRUE(host_.db);
  }
  void TearDown() override {
    // Closes the stream before the base class tears the folder down.
    host_.db.reset();
    ProgramFolderTest::TearDown();
  }
  // Converts each UTF-8 line to Shift-JIS and ends it with CRLF, the form FileHasLine looks for.
  void PutIni(const std::string& name, const std::vector<const char*>& utf8Lines) {
    std::string all;
    for (const char* l : utf8Lines) all += sj(l) + "\r\n";
    Put(name, all);
  }
  // Prefixing CRLF lets the first line match, and needing CRLF on both sides matches whole lines
  // only: "[数量]=" finds an empty value but not "[数量]=個数".
  bool FileHasLine(const std::string& name, const char* utf8Line) {
    const std::string all = "\r\n" + Get(name);
    return all.find("\r\n" + sj(utf8Line) + "\r\n") != std::string::npos;
  }
  // The fiscal-year start sits in bytes 8 to 15 of set.db; on a failed read the EXPECT records it
  // and 0 is returned.
  DateTime StoredFiscalStart() {
    const std::string bytes = Get("set.db");
    SpanReader r(std::string_view(bytes).substr(8, 8));
    DateTime d = 0;
    EXPECT_TRUE(ReadDateTime(r, d));
    return d;
  }
  // Turns Shift-JIS back to UTF-8 so results can be compared with the literals in the tests.
  static std::string T(const std::string& sjis) { return utf8(sjis); }

  // Answers queued here are used up in order; boxes, texts() and beeps record what the dialog
  // showed.
  ScriptedDialogs dialogs_;
  RecordingHost host_;
};

// Each named child must exist, since the other tests and the dialog's own lookups find controls by
// these names.
TEST_F(SetHanyouTest, ControlsCarryTheirNamesAndTheWindowItsSize) {
  TSetHanyou dlg(host_);
  const char* const names[] = {
      "ToolBar1", "SpeedButton4", "SpeedButton16", "SpeedButton28", "SpeedButton27",
      "SpeedButton26", "SpeedButton29", "SpeedButton30", "SpeedButton22", "SpeedButton25",
      "SpeedButton31", "SpeedButton18", "SET_NAME", "PageControl1", "TabSheet1", "TabSheet2",
      "TabSheet3", "TabSheet5", "TabSheet6", "TabSheet7", "StatusBar1", "TEXT1", "TEXT2",
      "K_NAME", "siten", "ubin", "add1", "add2", "tel", "fax", "TEXT1_LEFT", "TEXT1_UP",
      "nameLeft", "nameUp", "faxLeft", "faxUp", "TXT1_FONT", "K_NAME_FONT", "SITEN_FONT",
      "UBIN_FONT", "LOGO_NAME", "LOGO_LEFT", "LOGO_UP", "Label91", "Shape15", "MIGI",
      "CenterEdit24", "CenterEdit35", "CenterEdit22", "CenterEdit25", "CenterEdit23",
      "CenterEdit26", "CenterEdit17", "CenterEdit18", "CenterEdit12", "HINMEI", "SUNPOU",
      "CenterEdit10", "CenterEdit11", "KINYUU", "KOUZA", "MEIGI", "KINYUU2", "KOUZA2", "MEIGI2",
      "KAZU_TXT", "TANI_TXT", "TANKA_TXT", "KIN_TXT", "NOHIN_TXT", "SEQ_TXT", "JURYO_TXT",
      "HIKAE_TXT", "CYUMON_TXT", "IRAI_TXT", "MEISAI_TXT", "MEISAI_H_TXT", "BUMON_MEMO",
      "SpeedButton2", "SpeedButton3", "BUMON1", "BUMON20", "SEQ_IRO", "NOHIN_IRO", "JURYO_IRO",
      "HIKAE_IRO", "CYUMON_IRO", "IRAI_IRO", "RYOSYUU_IRO", "RYOSYUU_H_IRO", "MEISAI_IRO",
      "MEISAI_H_IRO", "DATA_IRO", "SYOKEI_IRO", "SpeedButton5", "SpeedButton6", "SpeedButton19",
      "SpeedButton21", "SpeedButton10", "SpeedButton11", "SpeedButton13", "KOTEI_FONT",
      "KOTEI_SIZE", "DATA_FONT", "DATA_SIZE", "SUUTI_FONT", "SUUTI_SIZE", "CenterEdit30",
      "KIN_WAKU", "MARU", "UpDown31", "CenterEdit14", "JUSYO_WAKU_CHK", "MADO_CHK",
      "CenterEdit27", "CenterEdit31", "CenterEdit28", "CenterEdit29", "JISYA_CHK",
      "CenterEdit19", "CenterEdit32", "CenterEdit33", "CenterEdit34", "JISYA_COLOR", "Label100",
      "PANCH_CHK", "UpDown32", "CenterEdit15", "UpDown52", "CenterEdit20", "UpDown56",
      "CenterEdit21", "SANGOU", "DTP_BEGIN", "DTP_END", "SpeedButton20", "HEISEI", "ZERO_CHK",
      "CenterEdit16", "SMALL_RYO_CHK", "CROSS_CHK", "RYO_HIKAE_CHK", "RYO_COLOR", "Label27",
      "Label46", "MOYOU_FILE", "UTI_HYOUJI_CHK", "KATKO_CHK", "KAKI_CHK", "KAKI_MEI_CHK",
      "A5_TATE_CHK", "A5_YOKO_CHK", "RIEKI_CHK", "SYOSIKI2", "FORDA_CHG", "GOKEI_PRN_CHK",
      "FUKA", "CONV_CHK", "OKAIAGE", "PopupMenu1", "PopupMenu5"};
  // The name is streamed so a failure says which control is missing.
  for (const char* n : names) EXPECT_NE(dlg.findChild<QObject*>(n), nullptr) << n;
  for (const char* action : {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N9", "N8", "N10"})
    EXPECT_NE(dlg.findChild<QAction*>(action), nullptr) << action;
  EXPECT_EQ(dlg.objectName(), "SetHanyou");
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("各種設定"));
  ASSERT_EQ(dlg.PageControl1->count(), 6);
  EXPECT_EQ(dlg.PageControl1->tabText(2), QString::fromUtf8("部品分類名編集"));
  // The window size and the status bar are only checked after activation.
  dlg.FormActivate();
  EXPECT_EQ(dlg.size(), QSize(1024, 740));
  // Status panel 1 must begin with today's date as yyyy/MM/dd.
  EXPECT_TRUE(dlg.StatusPanels[1]->text().startsWith(QDate::currentDate().toString("yyyy/MM/dd")));
  EXPECT_TRUE(dialogs_.boxes.empty());
}

// Opening the dialog fills the fields and pushes titles and modes to the host at once, with no
// button pressed.
TEST_F(SetHanyouTest, OpeningLoadsPrintIniIntoFieldsAndMainWindowAtOnce) {
  PutIni("PRINT.INI", {"[社名]=タルベコ商会", "[社名LEFT]=3", "[数量]=個数", "[注文書]=注文書",
                       "[利益率]=1", "[ゼロ印字]=1", "[切取位置]=-1.2", "[請求書色]=255"});
  TSetHanyou dlg(host_);
  EXPECT_EQ(T(dlg.K_NAME->textSjis()), "タルベコ商会");
  EXPECT_EQ(dlg.findChild<QSpinBox*>("nameLeft")->value(), 3);
  // The spin box holds tenths: "[切取位置]=-1.2" gives -12, and the edit beside it shows "-1.2".
  EXPECT_EQ(dlg.UpDown31->value(), -12);
  EXPECT_EQ(dlg.CenterEdit14->text(), "-1.2");
  EXPECT_EQ(dlg.SEQ_IRO->color(), 255);
  EXPECT_EQ(T(host_.titles.quantity), "個数");
  // Keys missing from PRINT.INI give the standard titles, here 単位 and 見積依頼書.
  EXPECT_EQ(T(host_.titles.unit), "単位");
  EXPECT_EQ(T(host_.titles.hatyuu), "注文書");
  EXPECT_EQ(T(host_.titles.irai), "見積依頼書");
  EXPECT_EQ(host_.profitRateMode, 1);
  EXPECT_EQ(host_.zeroPrint, 1);
  EXPECT_EQ(dlg.DTP_BEGIN->date(), QDate(2006, 4, 1));
  // The end shown is the start plus 12 months less a day: 2006/04/01 gives 2007/03/31.
  EXPECT_EQ(dlg.DTP_END->text(), "2007/03/31");
  // Before FormActivate no category list is open and the memo stays hidden.
  EXPECT_EQ(host_.category, 0);
  EXPECT_TRUE(dlg.BUMON_MEMO->isHidden());
}

// Registration writes each changed control to PRINT.INI after one Yes and reports it.
TEST_F(SetHanyouTest, RegistrationWritesTheChangedControls) {
  PutIni("PRINT.INI", {"[数量]=個数", "[利益率]=1"});
  TSetHanyou dlg(host_);
  // Reset after construction, so the last check proves that registration itself leaves the
  // profit-rate mode alone.
  host_.profitRateMode = -1;
  dlg.SET_NAME->setTextSjis(sj("事務所"));
  dlg.K_NAME->setTextSjis(sj("新社名"));
  dlg.findChild<QSpinBox*>("nameLeft")->setValue(5);
  // 15 tenths must show as "1.5" and be written as "[切取位置]=1.5".
  dlg.UpDown31->setValue(15);
  EXPECT_EQ(dlg.CenterEdit14->text(), "1.5");
  // An emptied quantity title is written as "[数量]=" and the host's title falls back to 数量.
  dlg.KAZU_TXT->setTextSjis("");
  // Unchecking the profit-rate box drops the "[利益率]=1" line.
  dlg.RIEKI_CHK->setChecked(false);
  dlg.CONV_CHK->setChecked(true);
  // A single Yes answers the confirmation; the closing notice needs none.
  dialogs_.answers = {MsgResult::Yes};
  dlg.SpeedButton16Click();

  // At least the confirmation and the closing notice must have been shown.
  ASSERT_GE(dialogs_.boxes.size(), 2u);
  EXPECT_EQ(dialogs_.texts()[0], "設定を登録します。\r\n\r\n設定名「 事務所 」\r\n\r\n");
  EXPECT_EQ(dialogs_.boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(dialogs_.texts().back(), "登録しました。");
  EXPECT_TRUE(FileHasLine("PRINT.INI", "[設定名]=事務所"));
  EXPECT_TRUE(FileHasLine("PRINT.INI", "[社名]=新社名"));
  EXPECT_TRUE(FileHasLine("PRINT.INI", "[社名LEFT]=5"));
  EXPECT_TRUE(FileHasLine("PRINT.INI", "[切取位置]=1.5"));
  EXPECT_TRUE(FileHasLine("PRINT.INI", "[数量]="));
  EXPECT_FALSE(FileHasLine("PRINT.INI", "[利益率]=1"));
  // A successful registration leaves no PRINT.BAK behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINT.BAK"));
  // The registration sets the titles back to the standard word and the convert button, but
  // leaves the profit-rate mode to the next load.
  EXPECT_EQ(T(host_.titles.quantity), "数量");
  EXPECT_EQ(host_.convertVisible, 0);
  EXPECT_EQ(host_.profitRateMode, -1);
}

// With No at the close prompt no PRINT.INI is created and that prompt is the only box.
TEST_F(SetHanyouTest, CloseButtonAnsweredNoWritesNothing) {
  TSetHanyou dlg(host_);
  dialogs_.answers = {MsgResult::No};
  dlg.SpeedButton4Click();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINT.INI"));
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
}

// Each colour button asks first; No keeps the swatch as it was.
TEST_F(SetHanyouTest, ColourButtonsFollowTheAnswers) {
  TSetHanyou dlg(host_);
  const int before = dlg.SEQ_IRO->color();
  dialogs_.answers = {MsgResult::No};
  dlg.SpeedButton6->click();
  EXPECT_EQ(dlg.SEQ_IRO->color(), before);
  EXPECT_EQ(dialogs_.texts().back(), "印刷時の請求書の色を設定します。\r\n\r\n");

  // A white swatch turns black before the colour dialog; cancelling leaves it black.
  dlg.DATA_IRO->setColor(kWhite);
  dialogs_.answers = {MsgResult::Yes};
  // nullopt plays a cancelled colour dialog.
  dialogs_.colors = {std::nullopt};
  dlg.SpeedButton5->click();
  EXPECT_EQ(dlg.DATA_IRO->color(), 0);

  dialogs_.answers = {MsgResult::Yes};
  // A chosen colour of 255 goes into the swatch the button belongs to.
  dialogs_.colors = {255u};
  dlg.SpeedButton21->click();
  EXPECT_EQ(dlg.SYOKEI_IRO->color(), 255);
}

// A font choice carrying a size fills both the face and the size edit beside it.
TEST_F(SetHanyouTest, FontPickerWithSizeFillsFaceAndSize) {
  TSetHanyou dlg(host_);
  FontChoice chosen;
  chosen.name = sj("ＭＳ 明朝");
  chosen.size = 14;
  dialogs_.fonts = {chosen};
  dlg.SpeedButton11->click();
  EXPECT_EQ(T(dlg.DATA_FONT->textSjis()), "ＭＳ 明朝");
  EXPECT_EQ(dlg.DATA_SIZE->Text(), "14");
}

// Clicking one A5 orientation unchecks the other one.
TEST_F(SetHanyouTest, A5OptionsExcludeEachOther) {
  TSetHanyou dlg(host_);
  dlg.A5_TATE_CHK->click();
  dlg.A5_YOKO_CHK->click();
  EXPECT_TRUE(dlg.A5_YOKO_CHK->isChecked());
  EXPECT_FALSE(dlg.A5_TATE_CHK->isChecked());
  dlg.A5_TATE_CHK->click();
  EXPECT_FALSE(dlg.A5_YOKO_CHK->isChecked());
}

// Whatever day is picked, set.db gets day 1 of that month while the picker keeps the day shown.
TEST_F(SetHanyouTest, FiscalYearStoresTheFirstOfThePickedMonth) {
  TSetHanyou dlg(host_);
  struct Case {
    QDate picked;
    int storedDay;
  } cases[] = {{QDate(2007, 4, 15), 1}, {QDate(2007, 4, 1), 1}};
  for (const Case& c : cases) {
    dlg.DTP_BEGIN->setDate(c.picked);
    dlg.SpeedButton20Click();
    EXPECT_EQ(StoredFiscalStart(), EncodeDate(2007, 4, c.storedDay));
    EXPECT_EQ(dlg.DTP_BEGIN->date(), c.picked);
    EXPECT_EQ(dialogs_.texts().back(), "設定しました。");
  }
  // After the last case (2007-04) the end shown is 2008/03/31.
  EXPECT_EQ(dlg.DTP_END->text(), "2008/03/31");
}

// Only bytes 8 to 15 of set.db change; a failed write leaves the file as it was.
TEST_F(SetHanyouTest, FiscalYearWritesOnlyItsEightBytes) {
  // One run writes normally; the other refuses the first write.
  struct Case {
    const char* name;
    bool fail;
  } cases[] = {{"written", false}, {"write refused", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dialog each run, so each run starts from the set.db as it is now.
    TSetHanyou dlg(host_);
    const std::string before = Get("set.db");
    // set.db is 24 bytes; only its middle eight may change.
    ASSERT_EQ(before.size(), 24u);
    dlg.DTP_BEGIN->setDate(QDate(2011, 10, 20));
    // The predicate fails write number 1 only.
    if (c.fail) testing::SetWriteFault([](int n) { return n == 1; });
    dlg.SpeedButton20Click();
    // Cleared right after the click so the reads below and the next case are not affected.
    testing::SetWriteFault({});
    const std::string after = Get("set.db");
    ASSERT_EQ(after.size(), 24u);
    // Bytes 0 to 7 and 16 to 23 stay the same in both runs.
    EXPECT_EQ(after.substr(0, 8), before.substr(0, 8));
    EXPECT_EQ(after.substr(16), before.substr(16));
    if (c.fail) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(dialogs_.boxes.back().icon, MsgIcon::Warning);
      EXPECT_EQ(dialogs_.texts().back(), "書き込みに失敗しました。Error(992)");
    } else {
      EXPECT_EQ(StoredFiscalStart(), EncodeDate(2011, 10, 1));
      EXPECT_EQ(dialogs_.texts().back(), "設定しました。");
    }
  }
}

// The fiscal-year start is typed as any date is, besides being picked from the calendar; the
// end shown follows what is taken, and the button stores the first of the month typed.
class SetHanyouStartTyping : public SetHanyouTest, public ::testing::WithParamInterface<test::DateTypingCase> {
 protected:
  // The dialog must be shown, on TabSheet7 and active, for the typed keys to reach DTP_BEGIN; the
  // helper then types the script after a Tab, with SpeedButton20 as the button beside it.
  void type(TSetHanyou& dlg, QDate start, const char* script) {
    dlg.show();
    dlg.PageControl1->setCurrentWidget(dlg.findChild<QWidget*>("TabSheet7"));
    QApplication::setActiveWindow(&dlg);
    test::TypeAfterTab(dlg.DTP_BEGIN, start, script, dlg.SpeedButton20);
  }
};

TEST_P(SetHanyouStartTyping, TakesTheDateTypedAndShowsItsYearEnd) {
  const test::DateTypingCase& c = GetParam();
  TSetHanyou dlg(host_);
  type(dlg, c.start, c.script);
  EXPECT_EQ(dlg.DTP_BEGIN->date(), c.taken);
  EXPECT_EQ(dialogs_.beeps, c.beeps);
  // Whatever date is taken, the end shown is one year on less a day.
  EXPECT_EQ(dlg.DTP_END->text(), c.taken.addMonths(12).addDays(-1).toString("yyyy/MM/dd"));
}

// Test names come from each case's name, so those names must be unique and valid gtest names.
INSTANTIATE_TEST_SUITE_P(SetHanyou, SetHanyouStartTyping, ::testing::ValuesIn(test::DateTypingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// 会計年度設定登録ボタン clicked with the pointer right after a date was typed stores the month
// shown, whose year end is the one shown.
class SetHanyouStartUse : public SetHanyouTest, public ::testing::WithParamInterface<test::DateUseCase> {};

// Typing and then clicking the button with the pointer must store the month shown, not an earlier
// value.
TEST_P(SetHanyouStartUse, ButtonStoresTheMonthShown) {
  const test::DateUseCase& c = GetParam();
  TSetHanyou dlg(host_);
  dlg.show();
  dlg.PageControl1->setCurrentWidget(dlg.findChild<QWidget*>("TabSheet7"));
  QApplication::setActiveWindow(&dlg);
  test::TypeThenClick(dlg.DTP_BEGIN, c, dlg.SpeedButton20, dialogs_);
  // Day 1 of the month used is what set.db holds.
  EXPECT_EQ(StoredFiscalStart(), EncodeDate(c.used.year(), c.used.month(), 1));
  EXPECT_EQ(dlg.DTP_END->text(), c.used.addMonths(12).addDays(-1).toString("yyyy/MM/dd"));
}

INSTANTIATE_TEST_SUITE_P(SetHanyou, SetHanyouStartUse, ::testing::ValuesIn(test::DateUseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Typing "2011/10/15" and pressing the button stores 2011-10-01.
TEST_F(SetHanyouStartTyping, ButtonStoresTheFirstOfTheMonthTyped) {
  TSetHanyou dlg(host_);
  type(dlg, QDate(2006, 4, 1), "2011/10/15");
  dlg.SpeedButton20Click();
  EXPECT_EQ(StoredFiscalStart(), EncodeDate(2011, 10, 1));
  EXPECT_EQ(dialogs_.texts().back(), "設定しました。");
}

// With no stream the constructor warns once, opens no list and shows today in the picker.
TEST_F(SetHanyouTest, UnreadableSetDbWarnsAndLeavesNoListOpen) {
  host_.db.reset();
  TSetHanyou dlg(host_);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"会計年度の読み込みに失敗しました。Error(228)"});
  EXPECT_EQ(host_.category, kNoCategoryList);
  EXPECT_EQ(dlg.DTP_BEGIN->date(), QDate::currentDate());
  // Writing fails the same way.
  dlg.SpeedButton20Click();
  EXPECT_EQ(dialogs_.texts().back(), "書き込みに失敗しました。Error(992)");
  // The first activation saves nothing and opens the department list.
  Put("BUMON0.LST", "a\r\n");
  dlg.FormActivate();
  EXPECT_EQ(host_.category, 0);
  EXPECT_FALSE(dlg.BUMON_MEMO->isHidden());
  EXPECT_EQ(dlg.BUMON_MEMO->toPlainText(), "a");
  // The first label keeps its default 小分類１ although the memo shows "a".
  EXPECT_EQ(dlg.BUMON[0]->text(), QString::fromUtf8("小分類１"));
}

// Choosing another category saves the list being left, fills the labels from its lines and opens
// the new list.
TEST_F(SetHanyouTest, CategoryEditorSavesTheListItLeaves) {
  TSetHanyou dlg(host_);
  dlg.FormActivate();
  ASSERT_EQ(host_.category, 0);
  // The trailing newline makes no fourth line: the lines are 木材, an empty one and 金物, saved with
  // CRLF.
  dlg.BUMON_MEMO->setPlainText(QString::fromUtf8("木材\n\n金物\n"));
  dlg.BUMONClick(12);
  EXPECT_EQ(Get("BUMON0.LST"), sj("木材") + "\r\n\r\n" + sj("金物") + "\r\n");
  EXPECT_EQ(dlg.BUMON[0]->text(), QString::fromUtf8("木材"));
  EXPECT_EQ(dlg.BUMON[1]->text(), "");
  EXPECT_EQ(dlg.BUMON[2]->text(), QString::fromUtf8("金物"));
  EXPECT_EQ(dlg.BUMON[3]->text(), "");
  // Category 12 is open afterwards, and its list starts empty because BUMON12.LST does not exist
  // yet.
  EXPECT_EQ(host_.category, 12);
  EXPECT_TRUE(dlg.BUMON_MEMO->toPlainText().isEmpty());

  // SpeedButton3 saves the open list 12, creating an empty BUMON12.LST, and closes the list.
  dlg.SpeedButton3Click();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "BUMON12.LST"));
  EXPECT_EQ(Get("BUMON12.LST"), "");
  EXPECT_EQ(host_.category, kNoCategoryList);
  EXPECT_TRUE(dlg.BUMON_MEMO->isHidden());
}

// 設定 → 登録 → Yes on a full disk: the earlier PRINT.INI is whole, so the error box is the only
// message; the entries being registered stay in the dialog for the next try.
// A category list that cannot be written: the error box names the list and the reason, in
// Japanese, and the list stays open for another try.
TEST_F(SetHanyouTest, CategoryListThatCannotBeWrittenIsToldInJapanese) {
  TSetHanyou dlg(host_);
  dlg.FormActivate();
  ASSERT_EQ(host_.category, 0);
  dlg.BUMON_MEMO->setPlainText(QString::fromUtf8("木材"));
  dialogs_.clear();
  // The fault is set only around the click so that nothing else is affected by it.
  SetReplaceFaultForTest(ReplaceFault::Write);
  dlg.BUMONClick(12);
  SetReplaceFaultForTest(ReplaceFault::None);
  ASSERT_EQ(dialogs_.boxes.size(), 1u) << ::testing::PrintToString(dialogs_.texts());
  const std::string text = dialogs_.texts()[0];
  const std::string path = T(PathToSjis(dir_ / "BUMON0.LST"));
  // rfind from position 0 is a starts-with check on the path followed by the Japanese wording.
  EXPECT_EQ(text.rfind(path + " に書き込めません（", 0), 0u) << text;
  EXPECT_TRUE(test::JapaneseBeside(text, {path})) << text;
  // The list stays on category 0 for another try.
  EXPECT_EQ(host_.category, 0);
}

TEST_F(SetHanyouTest, RegistrationThatCannotBeWrittenShowsOnlyTheErrorBox) {
  PutIni("PRINT.INI", {"[社名]=旧社名"});
  const std::string before = Get("PRINT.INI");
  TSetHanyou dlg(host_);
  dlg.K_NAME->setTextSjis(sj("新社名"));
  // Two boxes are expected here, the confirmation and the warning.
  dialogs_.answers = {MsgResult::Yes, MsgResult::Yes};
  SetReplaceFaultForTest(ReplaceFault::Write);
  dlg.SpeedButton16Click();
  SetReplaceFaultForTest(ReplaceFault::None);

  ASSERT_EQ(dialogs_.boxes.size(), 2u) << ::testing::PrintToString(dialogs_.texts());
  EXPECT_EQ(dialogs_.boxes[1].icon, MsgIcon::Warning);
  EXPECT_NE(dialogs_.texts()[1].find(T(PathToSjis(dir_ / "PRINT.INI"))), std::string::npos) << dialogs_.texts()[1];
  EXPECT_TRUE(test::JapaneseBeside(dialogs_.texts()[1], {T(PathToSjis(dir_ / "PRINT.INI"))})) << dialogs_.texts()[1];
  // PRINT.INI keeps its old bytes and PRINT.BAK holds the same copy.
  EXPECT_EQ(Get("PRINT.INI"), before);
  EXPECT_EQ(Get("PRINT.BAK"), before);  // kept for the next registration, which removes it first
  // The typed company name stays in the field for the next try.
  EXPECT_EQ(T(dlg.K_NAME->textSjis()), "新社名");
}

// Registering with list 3 open also saves that list and returns to the department list (0).
TEST_F(SetHanyouTest, RegistrationSavesTheOpenListAndReturnsToTheDepartments) {
  TSetHanyou dlg(host_);
  dlg.FormActivate();
  dlg.BUMONClick(3);
  dlg.BUMON_MEMO->setPlainText("x");
  dialogs_.answers = {MsgResult::Yes};
  dlg.SpeedButton16Click();
  EXPECT_EQ(Get("BUMON3.LST"), "x\r\n");
  EXPECT_EQ(host_.category, 0);
}

// The N5 action, answered Yes, loads 3_PRINT2.INI into the fields and the host's titles.
TEST_F(SetHanyouTest, LoadingAnAlternativeChangesTheMainWindowButNotPrintIni) {
  PutIni("PRINT.INI", {"[数量]=個数"});
  PutIni("3_PRINT2.INI", {"[設定名]=予備", "[数量]=ケース", "[内税表示]=1"});
  TSetHanyou dlg(host_);
  const std::string printIni = Get("PRINT.INI");
  dialogs_.answers = {MsgResult::Yes};
  dlg.findChild<QAction*>("N5")->trigger();
  EXPECT_EQ(T(dlg.SET_NAME->textSjis()), "予備");
  EXPECT_EQ(T(host_.titles.quantity), "ケース");
  // 内税表示=1 in the alternative leaves KATKO_CHK checked.
  EXPECT_TRUE(dlg.KATKO_CHK->isChecked());  // the reset turned it on
  // Loading an alternative leaves PRINT.INI untouched.
  EXPECT_EQ(Get("PRINT.INI"), printIni);

  // Saving alternative 1 without a name is refused.
  dlg.SET_NAME->setTextSjis("");
  dlg.findChild<QAction*>("N2")->trigger();
  EXPECT_EQ(dialogs_.texts().back(), "設定名を入力してください。\r\n\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "1_PRINT2.INI"));
}

// A loaded alternative becomes PRINT.INI only through the close button's Yes; the window's
// own close box asks nothing and writes nothing.
TEST_F(SetHanyouTest, LoadedAlternativeReachesPrintIniOnlyWhenRegisteredOnClosing) {
  // Only the close button answered Yes registers the loaded alternative.
  struct Case {
    const char* name;
    std::vector<MsgResult> closeAnswers;  // empty: the close box
    bool registered;
  } cases[] = {{"close button, Yes", {MsgResult::Yes}, true},
               {"close button, No", {MsgResult::No}, false},
               {"close box", {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutIni("PRINT.INI", {"[数量]=個数"});
    PutIni("3_PRINT2.INI", {"[設定名]=予備", "[数量]=ケース"});
    const std::string printIni = Get("PRINT.INI");
    TSetHanyou dlg(host_);
    dlg.show();
    dialogs_.answers = {MsgResult::Yes};
    dlg.findChild<QAction*>("N5")->trigger();
    // Counted before closing, so the unregistered cases can check that only the close answers
    // added boxes.
    const size_t boxes = dialogs_.boxes.size();
    dialogs_.answers.assign(c.closeAnswers.begin(), c.closeAnswers.end());
    // close() plays the window's own close box.
    if (c.closeAnswers.empty()) dlg.close();
    else dlg.SpeedButton4Click();
    EXPECT_FALSE(dlg.isVisible());
    if (c.registered) {
      EXPECT_TRUE(FileHasLine("PRINT.INI", "[設定名]=予備"));
      EXPECT_TRUE(FileHasLine("PRINT.INI", "[数量]=ケース"));
    } else {
      EXPECT_EQ(Get("PRINT.INI"), printIni);
      EXPECT_EQ(dialogs_.boxes.size(), boxes + c.closeAnswers.size());
    }
    // In every case the host keeps the titles of the loaded alternative.
    EXPECT_EQ(T(host_.titles.quantity), "ケース");
  }
}

// With no conversion tool in the folder, only the not-installed notice is shown.
TEST_F(SetHanyouTest, MissingConversionToolIsReported) {
  TSetHanyou dlg(host_);
  dlg.SpeedButton31Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"B_SORVIL.exeがインストールされていません。"});
}

// Return moves the focus on from a line edit, but in the category memo it starts a new line.
TEST_F(SetHanyouTest, EnterMovesOnFromEditsButNotFromTheMemo) {
  TSetHanyou dlg(host_);
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  dlg.SET_NAME->setFocus();
  QApplication::processEvents();
  // Skipped where the platform gives no keyboard focus, since the checks depend on it.
  if (QApplication::focusWidget() != dlg.SET_NAME) GTEST_SKIP() << "no focus on this platform";
  QTest::keyClick(dlg.SET_NAME, Qt::Key_Return);
  EXPECT_NE(QApplication::focusWidget(), dlg.SET_NAME);

  // Tab index 2 holds the category editor.
  dlg.PageControl1->setCurrentIndex(2);
  dlg.BUMON_MEMO->setFocus();
  dlg.BUMON_MEMO->setPlainText("a");
  dlg.BUMON_MEMO->moveCursor(QTextCursor::End);
  QTest::keyClick(dlg.BUMON_MEMO, Qt::Key_Return);
  EXPECT_EQ(dlg.BUMON_MEMO->toPlainText(), "a\n");
  dlg.hide();
}

// 設定 → 部品分類名編集: "\" typed into the category box shows as the "¥" the list gives back;
// Ctrl+Z takes the typing back whole and Ctrl+Y puts it back, and the list saved holds what the
// box shows.
TEST_F(SetHanyouTest, CategoryBoxTakesTypingBackAndRedoesIt) {
  // The list's one line ends in CRLF; the memo shows it without that ending.
  Put("BUMON0.LST", sj("木材") + "\r\n");
  TSetHanyou dlg(host_);
  dlg.show();
  dlg.FormActivate();
  dlg.PageControl1->setCurrentIndex(2);
  ASSERT_FALSE(dlg.BUMON_MEMO->isHidden());
  dlg.BUMON_MEMO->setFocus();
  dlg.BUMON_MEMO->moveCursor(QTextCursor::End);
  // Key_unknown with a text sends each character as typed text, backslash included.
  for (const QChar c : QString::fromUtf8("Q\\R"))
    QTest::sendKeyEvent(QTest::Click, dlg.BUMON_MEMO, Qt::Key_unknown, QString(c), Qt::NoModifier);
  // The typed backslash shows as ¥.
  ASSERT_EQ(dlg.BUMON_MEMO->toPlainText(), QString::fromUtf8("木材Q¥R"));
  // One Ctrl+Z takes back all three typed characters.
  QTest::keyClick(dlg.BUMON_MEMO, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(dlg.BUMON_MEMO->toPlainText(), QString::fromUtf8("木材"));
  QTest::keyClick(dlg.BUMON_MEMO, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(dlg.BUMON_MEMO->toPlainText(), QString::fromUtf8("木材Q¥R"));
  dlg.BUMONClick(12);
  EXPECT_EQ(Get("BUMON0.LST"), sj("木材Q¥R") + "\r\n");
  // No beep during the typing, undo or redo.
  EXPECT_EQ(dialogs_.beeps, 0);
  dlg.hide();
}

// One name a line: Tab and Shift+Tab in the category box move the focus as everywhere else in the
// dialog, and no tab gets into a name or its list file.
TEST_F(SetHanyouTest, TabInTheCategoryBoxMovesTheFocus) {
  Put("BUMON0.LST", sj("木材") + "\r\n");
  TSetHanyou dlg(host_);
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  // Waits until the window is active, since focus moves only in an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  dlg.FormActivate();
  dlg.PageControl1->setCurrentIndex(2);
  ASSERT_FALSE(dlg.BUMON_MEMO->isHidden());
  // Both Tab and Shift+Tab must leave the memo.
  for (const Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    dlg.BUMON_MEMO->setFocus();
    dlg.BUMON_MEMO->moveCursor(QTextCursor::End);
    QTest::keyClick(dlg.BUMON_MEMO, Qt::Key_Tab, m);
    EXPECT_NE(QApplication::focusWidget(), dlg.BUMON_MEMO) << int(m);
  }
  // No tab character got into the memo text.
  EXPECT_EQ(dlg.BUMON_MEMO->toPlainText(), QString::fromUtf8("木材"));
  dlg.BUMONClick(12);
  // The saved list is unchanged: one line with CRLF.
  EXPECT_EQ(Get("BUMON0.LST"), sj("木材") + "\r\n");
  dlg.hide();
}

}  // namespace
}  // namespace vm
