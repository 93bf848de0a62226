// The lists as the window shows them when the record files are missing or cannot be read:
// what is shown, what stays hidden, and the coded message of each build.
#include <QLineEdit>

#include "controls/alignededits.h"

#include "platform/gridview.h"
#include "slipentry/mainwindow.h"
#include "sliplists/sliplists.h"
#include "sliplists/sliplists_fixture.h"

namespace vm::lists_test {
namespace {

const Line kPipe{"パイプ", "20A", "2", "本", "300", "200", "600", "400"};

class ListWindowFiles : public ListFolder {
 protected:
  void TearDown() override {
    w_.reset();
    ListFolder::TearDown();
  }
  TVELMORAN& Open() {
    store_.closeAll();  // the window holds main.idx from here on
    w_ = std::make_unique<TVELMORAN>();
    dialogs_.clear();
    return *w_;
  }
  std::unique_ptr<TVELMORAN> w_;
};

TEST_F(ListWindowFiles, WithoutRecordFilesTheSalesListShowsEmptyAndTheHistoryNothing) {
  TVELMORAN& w = Open();
  w.SpeedButton45Click();
  EXPECT_FALSE(w.SGGView->isHidden());
  EXPECT_EQ(w.SGG.rowCount(), 28);
  EXPECT_TRUE(Rows(w.SGG, 1, 7).empty());

  w.KCODE->setText("1200");
  w.SGR.setCell(kSgrItem, 3, "stale");
  dialogs_.clear();
  w.SpeedButton31Click();
  EXPECT_TRUE(w.SGGView->isHidden());
  EXPECT_TRUE(w.SGRView->isHidden());
  EXPECT_EQ(w.SGR.rowCount(), kHistoryRows);
  EXPECT_TRUE(Rows(w.SGR, 1, 11).empty());
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(ListWindowFiles, HistoryOfACodeThatIsNoNumberIsError401) {
  addSlip(1001, Day(2024, 6, 1), "1200", "山田商店", {kPipe});
  TVELMORAN& w = Open();
  w.KCODE->setText("12x");
  dialogs_.clear();
  w.SpeedButton31Click();
  ASSERT_EQ(dialogs_.texts(), std::vector<std::string>{"Error(401)"});
  EXPECT_EQ(dialogs_.boxes[0].icon, MsgIcon::Warning);
  EXPECT_TRUE(w.SGRView->isHidden());
}

TEST_F(ListWindowFiles, SalesListThatCannotBeBuiltIsError301AndShownEmpty) {
  addSlip(1001, Day(2024, 6, 1), "1200", "山田商店", {kPipe});
  TVELMORAN& w = Open();
  {
    const auto held = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);  // the build cannot open it
    ASSERT_TRUE(held);
    w.SpeedButton45Click();
  }
  ASSERT_EQ(dialogs_.texts(), std::vector<std::string>{"Error(301)"});
  EXPECT_EQ(dialogs_.boxes[0].icon, MsgIcon::Warning);
  EXPECT_FALSE(w.SGGView->isHidden());
  EXPECT_TRUE(Rows(w.SGG, 1, 7).empty());
  // Nothing was kept: the next showing builds it.
  w.SpeedButton45Click();
  w.SpeedButton45Click();
  EXPECT_EQ(Rows(w.SGG, 2, 2), (std::vector<std::vector<std::string>>{{"1001"}}));
}

// The item-name search shows its grid even when nothing matches, and not at all after a
// record that cannot be read.
TEST_F(ListWindowFiles, ItemSearchShowsAnEmptyResultAndHidesItAfterABrokenRecord) {
  addSlip(1001, Day(2024, 6, 1), "1200", "山田商店", {kPipe});
  TVELMORAN& w = Open();
  w.SGS.setCell(kSgsNumber, 20, "stale");
  w.SG1.setCol(2);
  w.SG1.setRow(1);
  w.LayEditorForCell();
  w.Edit1->setText(QString::fromUtf8("バルブ"));
  w.HINMEI_KENSAKU();
  EXPECT_FALSE(w.SGSView->isHidden());
  EXPECT_EQ(w.SGS.rowCount(), 17);
  EXPECT_EQ(utf8(w.SGS.cell(1, 0)), "日付");
  EXPECT_TRUE(Rows(w.SGS, 1, 7).empty());
  EXPECT_TRUE(dialogs_.boxes.empty());

  w.SGSView->hide();
  const std::string lines = bytes("seikyuu2.db");
  put("seikyuu2.db", lines + lines.substr(0, 9));  // a record cut short after the good one
  w.Edit1->setText(QString::fromUtf8("パイプ"));
  w.HINMEI_KENSAKU();
  ASSERT_FALSE(dialogs_.texts().empty());
  EXPECT_EQ(dialogs_.texts().back(), "Error(629)");
  EXPECT_EQ(dialogs_.boxes.back().icon, MsgIcon::Question);
  EXPECT_TRUE(w.SGSView->isHidden());
}

}  // namespace
}  // namespace vm::lists_test
