// The lists and slip searches as the main window runs them: showing, loading a slip from a
// list with its question, copying lines into the slip, and every message of the searches.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "platform/gridview.h"
#include "slipentry/mainwindow.h"
#include "sliplists/sliplists.h"
#include "sliplists/sliplists_fixture.h"

namespace vm::lists_test {
namespace {

// The values are chosen so the last two follow from the others: 10 × 100 = 1000 and 10 × 60 = 600
// here, 2.5 × 400 = 1000 and 2.5 × 250 = 625 below, so a line copied into the slip and recomputed
// can be checked against them.
const Line kBolt{"ボルト", "M8", "10", "本", "100", "60", "1000", "600"};
const Line kNut{"ナット", "M8", "2.5", "kg", "400", "250", "1000", "625"};

// Three slips are written before the window exists: 1001 and 1004 share customer 1200, and their
// names spell カブシキ in full-width and half-width kana, which the name search tests rely on.
class ListWindow : public ListFolder {
 protected:
  void SetUp() override {
    ListFolder::SetUp();
    addSlip(1001, Day(2024, 6, 1), "1200", "カブシキ商店", {kBolt, kNut});
    addSlip(1002, Day(2024, 6, 2), "1300", "山田商店", {kNut});
    addSlip(1004, Day(2024, 6, 4), "1200", "ｶﾌﾞｼｷ工業", {kBolt});
    store_.closeAll();  // the window holds main.idx from here on
    // The window is built only after the slips are on disk, so its start-up sees them.
    w_ = std::make_unique<TVELMORAN>();
    // Boxes raised while the window starts are dropped, so each test checks only what its own
    // actions raise.
    dialogs_.clear();
  }
  void TearDown() override {
    // The window is destroyed before the fixture's own teardown runs.
    w_.reset();
    ListFolder::TearDown();
  }
  std::string shown(QLineEdit* e) const { return e->text().toStdString(); }
  void type(QLineEdit* e, const char* text) { e->setText(QString::fromUtf8(text)); }

  std::unique_ptr<TVELMORAN> w_;
};

// Row 1 of the sales list is the newest slip, so row 2 is 1002, and a double-click there loads it
// with no box at all.
TEST_F(ListWindow, SalesListShowsAndLoadsTheSlipOfARowWithoutAQuestion) {
  TVELMORAN& w = *w_;
  w.SpeedButton45Click();
  EXPECT_FALSE(w.SGGView->isHidden());
  EXPECT_EQ(w.SGGView->y(), 187);
  EXPECT_EQ(w.SGGView->height(), 464);
  EXPECT_EQ(Rows(w.SGG, 2, 3), (std::vector<std::vector<std::string>>{
                                   {"1004", "ｶﾌﾞｼｷ工業"}, {"1002", "山田商店"}, {"1001", "カブシキ商店"}}));
  w.SGG.setRow(2);
  w.SGGDblClick();
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_EQ(w.BangouText(), "1002");
  EXPECT_EQ(shown(w.NAME1), "山田商店");
  EXPECT_TRUE(w.SGGView->isHidden());
}

// The "kept" marker shows whether a later step rebuilt the list or left it as it was.
TEST_F(ListWindow, SalesListIsKeptUntilASaveAndHiddenBySavingWhileShown) {
  TVELMORAN& w = *w_;
  w.SpeedButton45Click();
  w.SpeedButton45Click();  // hides, keeps the list
  EXPECT_TRUE(w.SGGView->isHidden());
  w.SGG.setCell(kSggName, 1, "kept");
  w.SpeedButton45Click();
  EXPECT_EQ(w.SGG.cell(kSggName, 1), "kept");
  // What a save does while the list is shown: only hide it.
  w.DATA_ITIRAN();
  EXPECT_TRUE(w.SGGView->isHidden());
  EXPECT_EQ(w.SGG.cell(kSggName, 1), "kept");
  // While hidden, a save rebuilds it unseen.
  w.DATA_ITIRAN();
  EXPECT_TRUE(w.SGGView->isHidden());
  // The rebuild replaced the marker with row 1's name again, that of 1004.
  EXPECT_EQ(utf8(w.SGG.cell(kSggName, 1)), "ｶﾌﾞｼｷ工業");
}

TEST_F(ListWindow, EscapeClosesEachList) {
  TVELMORAN& w = *w_;
  ASSERT_TRUE(w.DB_KENSAKU(1004));
  for (GridView* view : {w.SGGView, w.SGRView, w.SGSView}) {
    view->show();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(view->isHidden()) << view->objectName().toStdString();
  }
  // Enter in the sales list loads its current row.
  w.SpeedButton45Click();
  // Row 3 is the oldest slip, 1001.
  w.SGG.setRow(3);
  QTest::keyClick(w.SGGView, Qt::Key_Return);
  EXPECT_EQ(w.BangouText(), "1001");
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(ListWindow, HistoryNeedsACustomerCode) {
  w_->SpeedButton31Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"顧客コードがありません。"});
  EXPECT_EQ(dialogs_.boxes[0].icon, MsgIcon::Information);
  EXPECT_TRUE(w_->SGRView->isHidden());
}

// Slip 1004 supplies customer code 1200, so the history holds the lines of 1004 and 1001 only,
// newest slip first; 1002 belongs to 1300 and is absent.
TEST_F(ListWindow, HistoryLoadsARowsSlipOnlyAfterYes) {
  TVELMORAN& w = *w_;
  ASSERT_TRUE(w.DB_KENSAKU(1004));
  w.SpeedButton45Click();
  w.SpeedButton31Click();
  EXPECT_TRUE(w.SGGView->isHidden());
  ASSERT_FALSE(w.SGRView->isHidden());
  EXPECT_EQ(w.SGR.row(), 1);
  EXPECT_EQ(Rows(w.SGR, 2, 3), (std::vector<std::vector<std::string>>{
                                   {"1004", "ボルト"}, {"1001", "ボルト"}, {"1001", "ナット"}}));
  w.SGR.setRow(3);
  // A No answer leaves 1004 loaded; the question names the row's slip number.
  dialogs_.answers = {MsgResult::No};
  w.SGRDblClick();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"請求№[ 1001 ]を読込みます。\r\n表示中のデータはクリアされます。"});
  EXPECT_EQ(dialogs_.boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(w.BangouText(), "1004");
  dialogs_.answers = {MsgResult::Yes};
  w.SGRDblClick();
  EXPECT_EQ(w.BangouText(), "1001");
  EXPECT_TRUE(w.SGRView->isHidden());
}

TEST_F(ListWindow, HistoryLineGoesIntoTheSlipAndIsComputed) {
  TVELMORAN& w = *w_;
  ASSERT_TRUE(w.DB_KENSAKU(1004));
  w.SpeedButton31Click();
  w.SGR.setRow(3);  // 1001's ナット
  w.SG1.setRow(1);
  // The history's current line is inserted above slip row 1 and the line is computed at once; the
  // cursor then sits on column 5, which holds the copied 2.5.
  w.N55Click();
  EXPECT_EQ(utf8(w.SG1.cell(2, 1)), "ナット");
  EXPECT_EQ(utf8(w.SG1.cell(6, 1)), "kg");
  EXPECT_EQ(w.SG1.cell(5, 1), "2.5");
  EXPECT_EQ(w.SG1.cell(9, 1), "1000");  // 2.5 × 400, computed
  EXPECT_EQ(utf8(w.SG1.cell(2, 2)), "ボルト");  // the loaded line moved down
  EXPECT_EQ(w.SG1.col(), 5);
}

// Each run of the search is scripted: text is refused with one beep before anything is cleared, a
// missing number clears the slip and then reports, and an existing number loads silently.
TEST_F(ListWindow, NumberSearchRefusesTextAndReportsAMissingSlip) {
  TVELMORAN& w = *w_;
  // A name typed into the header shows whether the slip was cleared.
  type(w.NAME1, "手入力");
  type(w.S_BAN, "12a");
  QTest::keyClick(w.S_BAN, Qt::Key_Return);
  EXPECT_EQ(dialogs_.beeps, 1);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"数字以外の文字が含まれています。"});
  EXPECT_EQ(shown(w.NAME1), "手入力");  // nothing cleared

  dialogs_.clear();
  type(w.S_BAN, "9999");
  QTest::keyClick(w.S_BAN, Qt::Key_Return);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"請求№ [ 9999 ] は見つかりませんでした。"});
  EXPECT_EQ(shown(w.NAME1), "");  // the slip was cleared

  dialogs_.clear();
  type(w.S_BAN, "1002");
  QTest::keyClick(w.S_BAN, Qt::Key_Return);
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_EQ(w.BangouText(), "1002");
}

TEST_F(ListWindow, FormerNumberButtonLoadsTheSlipOrSaysItIsMissing) {
  // This test needs slip 1005 with a former number, so the window is rebuilt after it is written,
  // as SetUp does.
  w_.reset();
  addSlip(1005, Day(2024, 6, 5), "1300", "旧番号商店", {kNut}, "A-7");
  store_.closeAll();
  w_ = std::make_unique<TVELMORAN>();
  dialogs_.clear();
  TVELMORAN& w = *w_;
  // The window is shown and events processed so the focus change the next step expects can take
  // place.
  w.show();
  QApplication::processEvents();

  // Nothing typed: the code search field takes the focus and nothing else happens.
  type(w.NAME1, "手入力");
  w.SpeedButton33->click();
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_EQ(shown(w.NAME1), "手入力");

  struct Case {
    const char* typed;
    const char* bangou;  // empty: not found
    std::vector<std::string> texts;
  } cases[] = {
      {"A-7", "1005", {}},
      {" A-7", "", {"請求№ [  A-7 ] は見つかりませんでした。"}},  // compared exactly
      {"1005", "", {"請求№ [ 1005 ] は見つかりませんでした。"}},  // a number is no former number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dialogs_.clear();
    type(w.NAME1, "手入力");
    type(w.S_BAN, c.typed);
    w.SpeedButton33->click();
    EXPECT_EQ(dialogs_.texts(), c.texts);
    // An empty bangou marks the not-found cases.
    if (*c.bangou) {
      EXPECT_EQ(w.BangouText(), c.bangou);
      EXPECT_EQ(shown(w.NAME1), "旧番号商店");
      EXPECT_EQ(shown(w.OLD_NUM), "A-7");
      EXPECT_EQ(w.NewNumberPending, 0);
    } else {
      EXPECT_EQ(shown(w.NAME1), "");  // the slip was cleared before the search
    }
  }
}

// Enter in Edit4 searches from the start of the file, and SpeedButton104 continues from
// SlipNameSearchPos; the half-width query also finds the full-width カブシキ商店.
TEST_F(ListWindow, NameSearchFindsInFileOrderThenNoMore) {
  TVELMORAN& w = *w_;
  type(w.Edit4, "ｶﾌﾞｼｷ");
  QTest::keyClick(w.Edit4, Qt::Key_Return);
  EXPECT_EQ(w.BangouText(), "1001");
  EXPECT_EQ(shown(w.NAME1), "カブシキ商店");
  w.SpeedButton104Click();
  EXPECT_EQ(w.BangouText(), "1004");
  EXPECT_TRUE(dialogs_.boxes.empty());
  // A failed continue must leave the position where it was.
  const int64_t pos = w.SlipNameSearchPos;
  w.SpeedButton104Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"顧客名 [ ｶﾌﾞｼｷ ] はこれ以上見つかりませんでした。"});
  EXPECT_EQ(w.SlipNameSearchPos, pos);
  // Enter starts over.
  QTest::keyClick(w.Edit4, Qt::Key_Return);
  EXPECT_EQ(w.BangouText(), "1001");
}

TEST_F(ListWindow, EnterInAFocusedSearchFieldSearchesRatherThanMovingOn) {
  TVELMORAN& w = *w_;
  w.show();
  // The window, the panel and the active window are needed for setFocus to take effect; the ASSERT
  // checks that it did.
  w.Panel11->show();
  QApplication::setActiveWindow(&w);
  type(w.S_BAN, "12a");
  w.S_BAN->setFocus();
  ASSERT_TRUE(w.S_BAN->hasFocus());
  QTest::keyClick(w.S_BAN, Qt::Key_Return);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"数字以外の文字が含まれています。"});
  // The focus colour comes and goes with the focus.
  EXPECT_EQ(w.S_BAN->palette().color(QPalette::Base), QColor(255, 255, 0));
  w.Edit4->setFocus();
  EXPECT_EQ(w.S_BAN->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(ListWindow, NameSearchWithoutAMatch) {
  type(w_->Edit4, "存在しない");
  w_->Edit4KeyDown();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"顧客名 [ 存在しない ] は見つかりませんでした。"});
}

// With no answer scripted, the question still lets the load go on; a found slip closes the results
// and a missing one leaves them open after both boxes.
TEST_F(ListWindow, ItemSearchRowCallsItsSlipAfterTheQuestion) {
  TVELMORAN& w = *w_;
  w.SGS.setCell(kSgsNumber, 1, "1002");
  w.SGS.setCell(kSgsNumber, 2, "5555");
  w.SGSView->show();
  w.SGS.setRow(1);
  w.MenuItem8Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"現在のデータはクリアされます。\r\r読込みますか？"});
  EXPECT_EQ(w.BangouText(), "1002");
  EXPECT_TRUE(w.SGSView->isHidden());

  dialogs_.clear();
  w.SGSView->show();
  w.SGS.setRow(2);
  w.MenuItem8Click();
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{"現在のデータはクリアされます。\r\r読込みますか？",
                                                        "請求№ [ 5555 ] は見つかりませんでした。"}));
  EXPECT_FALSE(w.SGSView->isHidden());
}

TEST_F(ListWindow, ItemSearchRowGoesIntoTheSlipAndTheResultsStayOpen) {
  TVELMORAN& w = *w_;
  const char* cells[] = {"1", "2024/06/01", "ボルト", "M8", "本", "100", "60", "1001"};
  // Only SGS columns 2 to 6 are copied: they land in slip columns 2, 4, 6, 7 and 8, so "M8" goes
  // to column 4 and "100" to column 7.
  for (int c = 0; c < 8; ++c) w.SGS.setCell(c, 1, sj(cells[c]));
  w.SGSView->show();
  w.SGS.setRow(1);
  w.SG1.setCell(2, 1, sj("既存"));
  w.SG1.setRow(1);
  // Unlike MenuItem8Click, copying a row asks nothing, inserts above the current slip line and
  // leaves the results open.
  w.SGSDblClick();
  EXPECT_EQ(utf8(w.SG1.cell(2, 1)), "ボルト");
  EXPECT_EQ(utf8(w.SG1.cell(4, 1)), "M8");
  EXPECT_EQ(utf8(w.SG1.cell(6, 1)), "本");
  EXPECT_EQ(w.SG1.cell(7, 1), "100");
  EXPECT_EQ(w.SG1.cell(8, 1), "60");
  EXPECT_EQ(utf8(w.SG1.cell(2, 2)), "既存");
  EXPECT_FALSE(w.SGSView->isHidden());
}

}  // namespace
}  // namespace vm::lists_test
