// The routes of the main window's commands: Ctrl keys of the hidden menu, the user's function
// keys and their survival across a restart, the shortcut labels, the settings dialog, the
// manual, the web page, the about box and the data windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>

#include "program_folder_shared.h"
#include "controls/alignededits.h"
#include "platform/gridview.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "preview/settingsdialog.h"
#include "slipentry/aboutbox.h"
#include "slipentry/datawindows.h"
#include "slipentry/mainwindow.h"
#include "slipentry/receipthooks.h"
#include "store/sessioncopies.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

using slipentry_test::WriteAll;

class CommandsTest : public slipentry_test::ProgramFolderTest {
 protected:
  void TearDown() override {
    w_.reset();
    SetProgramFolder({});
  }
  // A shown window whose modal windows and browser only record.
  TVELMORAN& open() {
    w_ = std::make_unique<TVELMORAN>();
    w_->RunModal = [this](QDialog& d) { modal_.push_back(d.metaObject()->className()); };
    w_->Navigate = [this](const std::string& a) {
      navigated_.push_back(a);
      return true;
    };
    w_->show();
    return *w_;
  }
  void restart() {
    w_->close();
    w_.reset();
    open();
  }
  // Replaces the commands of the hidden menu by recorders of their positions.
  std::vector<int>& recordMenu() {
    for (size_t pos = 0; pos < w_->MainMenuItems.size(); ++pos)
      w_->MainMenuItems[pos].run = [this, pos] { ran_.push_back(int(pos)); };
    return ran_;
  }

  std::unique_ptr<TVELMORAN> w_;
  std::vector<std::string> modal_;
  std::vector<std::string> navigated_;
  std::vector<int> ran_;
};

struct KeyCase {
  Qt::Key key;
  Qt::KeyboardModifiers mods;
  int position;  // item run, -1 none
};

TEST_F(CommandsTest, EveryCtrlKeyReachesItsItem) {
  TVELMORAN& w = open();
  auto& ran = recordMenu();
  const KeyCase cases[] = {
      {Qt::Key_5, Qt::ControlModifier, 0},      // N8, not key1
      {Qt::Key_0, Qt::ControlModifier, 1},      {Qt::Key_1, Qt::ControlModifier, 2},
      {Qt::Key_2, Qt::ControlModifier, 3},      {Qt::Key_3, Qt::ControlModifier, 4},
      {Qt::Key_4, Qt::ControlModifier, 5},      {Qt::Key_6, Qt::ControlModifier, 6},
      {Qt::Key_7, Qt::ControlModifier, 7},      {Qt::Key_8, Qt::ControlModifier, 8},
      {Qt::Key_9, Qt::ControlModifier, 9},      {Qt::Key_Minus, Qt::ControlModifier, 10},
      {Qt::Key_yen, Qt::ControlModifier, 12},   {Qt::Key_Backslash, Qt::ControlModifier, 12},
      {Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier, -1},  // the numeric keypad is not a route
      {Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier, -1},
      {Qt::Key_5, Qt::NoModifier, -1},
      {Qt::Key_F1, Qt::NoModifier, -1},  // no function key before the user assigns one
  };
  for (const KeyCase& c : cases) {
    ran.clear();
    QTest::keyClick(w.NAME1, c.key, c.mods);
    if (c.position < 0)
      EXPECT_TRUE(ran.empty()) << c.key;
    else
      EXPECT_EQ(ran, std::vector<int>{c.position}) << c.key;
  }
  // Hidden, the window's items do nothing.
  w.hide();
  ran.clear();
  QTest::keyClick(w.NAME1, Qt::Key_8, Qt::ControlModifier);
  EXPECT_TRUE(ran.empty());
}

TEST_F(CommandsTest, CtrlKeysRunTheirCommands) {
  TVELMORAN& w = open();
  // 行挿入 and 行削除 on the current line.
  w.SG1.setCell(2, 1, "A");
  w.SG1.setRow(1);
  QTest::keyClick(w.NAME1, Qt::Key_8, Qt::ControlModifier);
  EXPECT_EQ(w.SG1.cell(2, 1), "");
  EXPECT_EQ(w.SG1.cell(2, 2), "A");
  w.SG1.setRow(1);
  QTest::keyClick(w.NAME1, Qt::Key_9, Qt::ControlModifier);
  EXPECT_EQ(w.SG1.cell(2, 1), "A");
  EXPECT_EQ(dialogs_.beeps, 1);
  EXPECT_TRUE(dialogs_.boxes.empty());

  // 白紙 asks once; No keeps the slip.
  dialogs_.answers = {MsgResult::No};
  QTest::keyClick(w.NAME1, Qt::Key_6, Qt::ControlModifier);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"白紙に戻します。"});
  EXPECT_EQ(w.SG1.cell(2, 1), "A");
  dialogs_.clear();
  dialogs_.answers = {MsgResult::Yes};
  QTest::keyClick(w.NAME1, Qt::Key_6, Qt::ControlModifier);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"白紙に戻します。"});
  EXPECT_EQ(w.SG1.cell(2, 1), "");

  // 顧客 shows and hides the customer list; 部品 opens and closes the catalogue once per press.
  QTest::keyClick(w.NAME1, Qt::Key_7, Qt::ControlModifier);
  EXPECT_TRUE(w.SG_KView->isVisible());
  QTest::keyClick(w.NAME1, Qt::Key_7, Qt::ControlModifier);
  EXPECT_FALSE(w.SG_KView->isVisible());
  const uint8_t open = w.Parts->PartsPanelOpen;
  QTest::keyClick(w.NAME1, Qt::Key_5, Qt::ControlModifier);
  EXPECT_NE(w.Parts->PartsPanelOpen, open);
  QTest::keyClick(w.NAME1, Qt::Key_5, Qt::ControlModifier);
  EXPECT_EQ(w.Parts->PartsPanelOpen, open);

  // ファイル: the file panel, with its notice.
  dialogs_.clear();
  QTest::keyClick(w.NAME1, Qt::Key_2, Qt::ControlModifier);
  EXPECT_TRUE(w.Panel1->isVisible());
  EXPECT_EQ(dialogs_.texts().size(), 1u);

  // 設定 by Ctrl+-, as its label says.
  QTest::keyClick(w.NAME1, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(modal_, std::vector<std::string>{"vm::TSetHanyou"});
}

TEST_F(CommandsTest, AssignedFunctionKeySurvivesARestart) {
  TVELMORAN& w = open();
  w.MENU_ITEM(5, 5);  // F5 on "5 部品"
  EXPECT_EQ(w.StaticTexts[4]->toolTip(), "F-5");
  // Moving F5 to "7 顧客": the parts label keeps its old hint, its item loses the key.
  w.FunctionKeyLabel = 7;
  w.PopupMenu13->findChild<QAction*>("MenuItem1")->trigger();
  EXPECT_EQ(dialogs_.beeps, 2);
  EXPECT_EQ(w.StaticTexts[4]->toolTip(), "F-5");
  EXPECT_EQ(w.StaticTexts[6]->toolTip(), "F-5");

  QTest::keyClick(w.NAME1, Qt::Key_F5);
  EXPECT_TRUE(w.SG_KView->isVisible());
  QTest::keyClick(w.NAME1, Qt::Key_F5);
  EXPECT_FALSE(w.SG_KView->isVisible());

  restart();
  TVELMORAN& again = *w_;
  EXPECT_EQ(again.StaticTexts[4]->toolTip(), "F-5");
  EXPECT_EQ(again.StaticTexts[6]->toolTip(), "F-5");
  const uint8_t parts = again.Parts->PartsPanelOpen;
  QTest::keyClick(again.NAME1, Qt::Key_F5);
  EXPECT_TRUE(again.SG_KView->isVisible());
  EXPECT_EQ(again.Parts->PartsPanelOpen, parts);

  // 設定しない removes the key and empties the hint.
  again.FunctionKeyLabel = 7;
  again.PopupMenu13->findChild<QAction*>("N72")->trigger();
  EXPECT_EQ(again.StaticTexts[6]->toolTip(), "");
  auto& ran = recordMenu();
  QTest::keyClick(again.NAME1, Qt::Key_F5);
  EXPECT_TRUE(ran.empty());
}

TEST_F(CommandsTest, FunctionKeyItemsRunTheLabelsCommands) {
  TVELMORAN& w = open();
  for (int label = 1; label <= 12; ++label) w.MENU_ITEM(label, label);
  auto& ran = recordMenu();
  for (int k = 1; k <= 12; ++k) {
    ran.clear();
    QTest::keyClick(w.NAME1, Qt::Key(Qt::Key_F1 + k - 1));
    EXPECT_EQ(ran, std::vector<int>{12 + k}) << k;
  }
}

TEST_F(CommandsTest, LabelsClickAndRightClick) {
  TVELMORAN& w = open();
  // "0 ﾌｫｰｶｽ": a left click on the label runs the command directly; "8 行挿入" inserts a line.
  w.SG1.setCell(2, 1, "A");
  w.SG1.setRow(1);
  QTest::mouseClick(w.StaticTexts[7], Qt::LeftButton);
  EXPECT_EQ(w.SG1.cell(2, 2), "A");
  // A right-button release remembers the label and opens the key menu.
  QTest::mouseClick(w.StaticTexts[2], Qt::RightButton);
  EXPECT_EQ(w.FunctionKeyLabel, 3);
  EXPECT_TRUE(w.PopupMenu13->isVisible());
  w.PopupMenu13->hide();
  // 白紙 by its label asks.
  dialogs_.answers = {MsgResult::No};
  QTest::mouseClick(w.StaticTexts[5], Qt::LeftButton);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"白紙に戻します。"});
}

// ---------------------------------------------------------------- settings dialog

TEST_F(CommandsTest, SettingsCloseTheCatalogueAndReloadAChangedLogo) {
  QImage red(4, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString((folder_ / "a.png").string())));
  QImage blue(6, 6, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(QString::fromStdString((folder_ / "b.png").string())));
  const std::string logoA = "[ロゴ]=" + (folder_ / "a.png").string() + "\r\n";
  WriteAll(folder_ / "PRINT.INI", sj(logoA));

  TVELMORAN& w = open();
  ASSERT_EQ(w.LogoBitmap.width(), 4);
  w.SpeedButton23Click();
  ASSERT_EQ(w.Parts->PartsPanelOpen, 1);
  // While the dialog runs, its file changes to another logo.
  w.RunModal = [this](QDialog& d) {
    modal_.push_back(d.metaObject()->className());
    WriteAll(folder_ / "PRINT.INI", sj("[ロゴ]=" + (folder_ / "b.png").string() + "\r\n"));
  };
  w.SpeedButton1->click();
  EXPECT_EQ(modal_, std::vector<std::string>{"vm::TSetHanyou"});
  EXPECT_EQ(w.LogoBitmap.width(), 6);
  EXPECT_EQ(w.Parts->PartsPanelOpen, 0);
  EXPECT_EQ(w.CurrentMajorCategory, 0);
  EXPECT_FALSE(w.SG2View->isVisible());
  EXPECT_TRUE(w.isVisible());

  // The same name again keeps the picture even when the file was replaced meanwhile.
  ASSERT_TRUE(red.save(QString::fromStdString((folder_ / "b.png").string())));
  w.RunModal = [](QDialog&) {};
  w.SpeedButton1Click();
  EXPECT_EQ(w.LogoBitmap.width(), 6);
}

TEST_F(CommandsTest, SettingsHostChangesTheWindow) {
  TVELMORAN& w = open();
  w.RunModal = [&w](QDialog& d) {
    auto& dialog = static_cast<TSetHanyou&>(d);
    dialog.HIKAE_TXT->setText(QString::fromUtf8("控え"));
    dialog.RIEKI_CHK->setChecked(true);
    dialog.CONV_CHK->setChecked(true);
    // Registered, the titles and the convert button follow at once.
    dialog.SpeedButton16Click();
    EXPECT_EQ(w.HIKAE->text(), QString::fromUtf8("控え"));
    EXPECT_TRUE(w.SpeedButton34->isHidden());
  };
  dialogs_.answers.assign(8, MsgResult::Yes);
  w.SpeedButton1Click();
}

// ---------------------------------------------------------------- manual, web page, about box

TEST_F(CommandsTest, ManualOpensOnlyWhenPresent) {
  TVELMORAN& w = open();
  w.SpeedButton26->click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"説明書ファイルは組み込まれていません。\r\n\r\n"});
  EXPECT_TRUE(navigated_.empty());
  WriteAll(folder_ / "QUELMO2007_man.htm", "<html></html>");
  w.SpeedButton26->click();
  ASSERT_EQ(navigated_.size(), 1u);
  EXPECT_EQ(navigated_[0], "file://" + (folder_ / "QUELMO2007_man.htm").string());
}

TEST_F(CommandsTest, WebPageAfterTheQuestion) {
  TVELMORAN& w = open();
  dialogs_.answers = {MsgResult::No, MsgResult::Yes};
  w.SpeedButton28->click();
  EXPECT_TRUE(navigated_.empty());
  w.SpeedButton28->click();
  EXPECT_EQ(navigated_, std::vector<std::string>{kVendorWebPage});
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{"TARVEKO㈱Webサイトへ", "TARVEKO㈱Webサイトへ"}));
}

TEST_F(CommandsTest, PictureButtonLeftIsAboutRightIsPostalLabel) {
  TVELMORAN& w = open();
  // Without the label routine the right button tells that it is missing, when it is wanted.
  QTest::mouseClick(w.SpeedButton25, Qt::RightButton);
  EXPECT_TRUE(dialogs_.boxes.empty());
  WriteAll(folder_ / "YUBIN.INI", sj("[郵便送り状印刷]=1\r\n"));
  QTest::mouseClick(w.SpeedButton25, Qt::RightButton);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"「郵便送り状印刷」は準備中です。"});
  EXPECT_TRUE(modal_.empty());

  int labels = 0;
  const auto saved = receiptCommands().postalLabel;
  receiptCommands().postalLabel = [&labels](TVELMORAN&) { ++labels; };
  QTest::mouseClick(w.SpeedButton25, Qt::RightButton);
  EXPECT_EQ(labels, 1);
  EXPECT_TRUE(modal_.empty());  // the right button is no click
  QTest::mouseClick(w.SpeedButton25, Qt::LeftButton);
  receiptCommands().postalLabel = saved;
  EXPECT_EQ(modal_, std::vector<std::string>{"vm::TCYOSAKU"});
  EXPECT_EQ(labels, 1);
}

TEST(AboutBox, FixedWindowThatCloses) {
  TCYOSAKU box;
  EXPECT_EQ(box.windowTitle(), QString::fromUtf8("著作権"));
  EXPECT_EQ(box.size(), QSize(353, 290));
  EXPECT_EQ(box.Image1->size(), QSize(280, 170));
  box.show();
  box.SpeedButton1->click();
  EXPECT_FALSE(box.isVisible());
}

// ---------------------------------------------------------------- data windows

TEST_F(CommandsTest, DataWindowsOpenFromTheirFactoryOrShowANotice) {
  TVELMORAN& w = open();
  QToolButton* buttons[] = {w.SpeedButton13, w.SpeedButton14, w.SpeedButton111, w.SpeedButton19, w.SpeedButton29};
  const char* notices[] = {"「年間」は準備中です。", "「元帳」は準備中です。", "「請求」は準備中です。",
                           "「集計」は準備中です。", "「入金」は準備中です。"};
  for (int i = 0; i < kDataWindowCount; ++i) {
    dialogs_.clear();
    buttons[i]->click();
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{notices[i]});
  }
  QPointer<QDialog> created;
  RegisterDataWindow(DataWindow::TSEQ, [&created](QWidget*) {
    auto* d = new QDialog;
    d->move(300, 300);
    created = d;
    return d;
  });
  QPoint placed(-1, -1);
  w.RunModal = [&placed](QDialog& d) { placed = d.pos(); };
  dialogs_.clear();
  w.SpeedButton111->click();
  RegisterDataWindow(DataWindow::TSEQ, {});
  EXPECT_EQ(placed, QPoint(0, 0));
  EXPECT_TRUE(created.isNull());  // released after it closed
  EXPECT_TRUE(dialogs_.boxes.empty());
}

}  // namespace
}  // namespace vm
