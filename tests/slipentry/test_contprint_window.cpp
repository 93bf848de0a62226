// The main window's part: the continuous-printing commands on the customer list, a run that
// fills the real header and presses 印刷, and the database deletion releasing the streams the
// window holds.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <filesystem>

#include "platform/filestream.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "slipentry/customermaster.h"
#include "slipentry/mainwindow.h"
#include "slipentry/sessioncopies.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

class ContPrintWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    SetProgramFolder(folder_);
    ResetUnderscoreCopies();
    // Whatever 印刷 is wired to, nothing reaches a real printer.
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
    Printer::instance().SetOutputFile(folder_ / "out.pdf");
  }
  void TearDown() override {
    Printer::instance().Abort();
    Printer::instance().SetOutputFile({});
    SetProgramFolder({});
  }
  QAction* action(TVELMORAN& w, const char* name) {
    return w.PopupMenu9 ? w.PopupMenu9->findChild<QAction*>(name) : nullptr;
  }

  QTemporaryDir dir_;
  fs::path folder_;
  ScriptedDialogs dialogs_;
};

TEST_F(ContPrintWindowTest, CustomerListOffersTheFiveCommands) {
  TVELMORAN w;
  ASSERT_NE(w.PopupMenu9, nullptr);
  const std::pair<const char*, const char*> items[] = {
      {"N88", "全選択"},
      {"N89", "全選択解除"},
      {"N74", "連続伝票印刷 （伝票・領収証）"},
      {"objectN74TMenuItem1", "連続伝票印刷 （伝票のみ）"},
      {"N90", "連続伝票印刷 （領収証のみ）"}};
  for (const auto& [name, caption] : items) {
    QAction* a = action(w, name);
    ASSERT_NE(a, nullptr) << name;
    EXPECT_EQ(a->text(), QString::fromUtf8(caption));
    EXPECT_TRUE(w.SG_KView->actions().contains(a)) << name;
  }
}

TEST_F(ContPrintWindowTest, RunFillsTheHeaderAndPressesPrintPerMarkedCustomer) {
  TVELMORAN w;
  w.SG_K.setRowCells(1, {"1001", sj("ﾔﾏ"), sj("山田商店"), "", "100-0001", sj("東京都"), "", "", "", ""});
  w.SG_K.setRowCells(2, {"1002", sj("ｽｽﾞ"), sj("鈴木商会"), sj("本社"), "200-0002", sj("横浜市"), sj("1-2"), "", "", ""});
  w.SetBangouText("1500");
  int pressed = 0;
  std::vector<std::string> seen;
  QObject::connect(w.SpeedButton6, &QToolButton::clicked, [&] {
    ++pressed;
    seen.push_back(w.BangouText() + " " + toSjis(w.NAME1->text()));
  });
  action(w, "N88")->trigger();
  EXPECT_EQ(w.SG_K.cell(kKMark, 1), "1");
  EXPECT_EQ(w.SG_K.cell(kKMark, 2), "1");
  dialogs_.clear();

  action(w, "objectN74TMenuItem1")->trigger();

  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"1501 " + sj("山田商店"), "1502 " + sj("鈴木商会")}));
  EXPECT_EQ(toSjis(w.NAME2->text()), sj("本社"));
  EXPECT_EQ(toSjis(w.ADD2->text()), "1-2");
  EXPECT_EQ(w.ContinuousPrintRunning, 0);
  EXPECT_EQ(w.ContinuousPrintSkipSetup, 0);
  ASSERT_FALSE(dialogs_.texts().empty());
  EXPECT_EQ(dialogs_.texts().back(), "終了しました。\r\n\r\n\r\n\r\n");

  action(w, "N89")->trigger();
  EXPECT_EQ(w.SG_K.cell(kKMark, 1), "");
  EXPECT_EQ(w.SG_K.cell(kKMark, 2), "");
}

TEST_F(ContPrintWindowTest, DeletionReleasesTheHeldCounterFileWhichComesBackAtItsNextUse) {
  TVELMORAN w;
  ASSERT_NE(w.Store.setDb(), nullptr);
  dialogs_.clear();
  dialogs_.answers = {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes, MsgResult::Yes};

  w.DeleteDatabaseWithBackup();

  EXPECT_EQ(dialogs_.texts().back(),
            "終了しました。\r\n\r\n一度、VELMORAN販売管理を終了してください。");
  EXPECT_EQ(w.Store.setDb(), nullptr);
  EXPECT_FALSE(fs::exists(folder_ / "set.db"));
  int backups = 0;
  for (const auto& e : fs::directory_iterator(folder_))
    backups += e.path().filename().string().rfind("削除", 0) == 0;
  EXPECT_EQ(backups, 1);

  std::string next;
  w.BANGOU_DB_CALL("SEQ", "CALL", next);
  EXPECT_EQ(next, "1001");
  EXPECT_TRUE(fs::exists(folder_ / "set.db"));
}

}  // namespace
}  // namespace vm
