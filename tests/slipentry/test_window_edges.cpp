// The main window's delete and browse at their edges: a number field holding no number, the
// slip counter at its limit, and a slip whose customer is gone.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "slipentry/counters.h"
#include "slipentry/mainwindow.h"
#include "slipentry/sessioncopies.h"
#include "store/datastore.h"
#include "store/records.h"

namespace vm {
namespace {

class WindowEdgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    ResetUnderscoreCopies();
  }
  void TearDown() override { ResetUnderscoreCopies(); }
  std::string bytes(const char* name) const {
    std::ifstream in(ProgramFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Saves one slip of customer 1200 (never registered) as slip 1001.
  static void SaveOne(TVELMORAN& w) {
    w.NAME1->setText(QString::fromUtf8("山田商店"));
    w.KCODE->setText("1200");
    w.SG1.setCell(2, 1, sj("ボルト"));
    w.SG1.setCell(5, 1, "1");
    w.SG1.setCell(7, 1, "100");
    w.SpeedButton5Click();
  }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
};

TEST_F(WindowEdgeTest, DeleteWithoutANumberDoesNothing) {
  TVELMORAN w;
  SaveOne(w);
  const std::string before = bytes("main.idx");
  for (const char* text : {"", "abc", "0"}) {
    SCOPED_TRACE(text);
    dialogs_.clear();
    w.Bangou->setText(QString::fromUtf8(text));
    w.SpeedButton44Click();
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_EQ(dialogs_.beeps, 0);
    EXPECT_EQ(bytes("main.idx"), before);
  }
}

// Both clears of a browse (the browse's own and the header load's) try to draw a number.
TEST_F(WindowEdgeTest, BrowseAtTheCounterLimitShowsTheLimitTwice) {
  TVELMORAN w;
  SaveOne(w);
  ASSERT_TRUE(WriteCounter(*w.Store.setDb(), kSetNextSlipNoOffset, 998000));
  dialogs_.clear();
  w.SpeedButton40Click();
  const std::string limit = "請求№は\"998000\"を越えて使用できません。\r\n\r\n新規番号を発行できません。";
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{limit, limit}));
  EXPECT_EQ(w.Bangou->text(), "1001");  // the loaded slip's number
  EXPECT_EQ(w.NewNumberPending, 0);
}

TEST_F(WindowEdgeTest, SlipOfAGoneCustomerLoadsWithEmptyBalances) {
  TVELMORAN w;
  SaveOne(w);
  w.SIMEBI->setText("20");
  w.KZAN->setText("5000");
  w.SZAN->setText("7000");
  w.KAISIBI->setText("2020/01/01");
  dialogs_.clear();
  w.SpeedButton40Click();
  ASSERT_EQ(w.Bangou->text(), "1001");
  EXPECT_EQ(w.KCODE->text(), "1200");
  EXPECT_TRUE(w.SIMEBI->text().isEmpty());
  EXPECT_TRUE(w.KZAN->text().isEmpty());
  EXPECT_TRUE(w.SZAN->text().isEmpty());
  EXPECT_TRUE(w.KAISIBI->text().isEmpty());
  EXPECT_TRUE(dialogs_.boxes.empty());
}

}  // namespace
}  // namespace vm
