// Edges of the main window: the right button on the receipt and envelope buttons, Home and End,
// closing with an unsaved slip, PRINT.INI defaults, the honorific list files, the category bar
// layout across a restart and three-byte widths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <memory>

#include "controls/alignededits.h"
#include "platform/gridview.h"
#include "platform/sjis.h"
#include "program_folder_shared.h"
#include "slipentry/mainwindow.h"
#include "slipentry/receipthooks.h"
#include "slipentry/windowstate.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

using slipentry_test::ReadAll;
using slipentry_test::WriteAll;

// Fixture for the main-window edge tests: each test opens its own TVELMORAN in the program folder
// the base fixture sets up, and the tests check the notices recorded in dialogs_ and the files
// left in folder_.
class EdgeTest : public slipentry_test::ProgramFolderTest {
 protected:
  // The window is destroyed before the hooks and the program folder are put back, so anything its
  // destruction does still runs with this test's hooks and folder.
  void TearDown() override {
    w_.reset();
    receiptCommands() = savedHooks_;
    SetProgramFolder({});
  }
  // A shown, active window with the focus where activation puts it.
  TVELMORAN& open() {
    // Replaces any window an earlier call made; the old one is destroyed here.
    w_ = std::make_unique<TVELMORAN>();
    w_->show();
    // Activating the window and processing events before returning lets the focus settle where
    // activation puts it, so a test reading focusWidget() sees that state.
    QApplication::setActiveWindow(w_.get());
    QApplication::processEvents();
    return *w_;
  }

  std::unique_ptr<TVELMORAN> w_;
  // Copied when the fixture is built, before a test body replaces any hook, so TearDown can
  // restore what the tests in ButtonTest and EnvelopeWithoutItsRoutineGivesANotice change.
  ReceiptCommands savedHooks_ = receiptCommands();
};

// ---------------------------------------------------------------- receipt and envelope buttons

struct ButtonCase {
  const char* name;
  // A pointer to the member, resolved against the window from open() as w.*c.button, so one table
  // can name either button.
  QToolButton* TVELMORAN::*button;
  Qt::MouseButton mouse;
  // How many times each of the four hooks must have run after the single click.
  int receiptPrint, receiptPreview, envelopeClick, envelopePreview;
};

class ButtonTest : public EdgeTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, EachButtonRunsItsOwnCommand) {
  const ButtonCase& c = GetParam();
  int counts[4] = {};
  // count(i) makes a handler that bumps counts[i]; for EnvelopeRight, a right click on
  // SpeedButton18 must leave the counts at {0, 0, 0, 1}.
  auto count = [&counts](int i) { return [&counts, i](TVELMORAN&) { ++counts[i]; }; };
  receiptCommands().PRINT_RYOSYUU = count(0);
  receiptCommands().receiptPreview = count(1);
  receiptCommands().envelopeClick = count(2);
  receiptCommands().envelopePreview = count(3);
  TVELMORAN& w = open();
  QTest::mouseClick(w.*c.button, c.mouse);
  EXPECT_EQ(counts[0], c.receiptPrint);
  EXPECT_EQ(counts[1], c.receiptPreview);
  EXPECT_EQ(counts[2], c.envelopeClick);
  EXPECT_EQ(counts[3], c.envelopePreview);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonTest,
    ::testing::Values(ButtonCase{"ReceiptRight", &TVELMORAN::SpeedButton16, Qt::RightButton, 0, 1, 0, 0},
                      ButtonCase{"EnvelopeLeft", &TVELMORAN::SpeedButton18, Qt::LeftButton, 0, 0, 1, 0},
                      ButtonCase{"EnvelopeRight", &TVELMORAN::SpeedButton18, Qt::RightButton, 0, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EdgeTest, EnvelopeWithoutItsRoutineGivesANotice) {
  // Every hook is empty, so each of the three clicks below falls back to the same notice, giving
  // three identical texts.
  receiptCommands() = ReceiptCommands{};
  TVELMORAN& w = open();
  QTest::mouseClick(w.SpeedButton18, Qt::LeftButton);
  QTest::mouseClick(w.SpeedButton18, Qt::RightButton);
  QTest::mouseClick(w.SpeedButton16, Qt::RightButton);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>(3, "この印刷はまだ組み込まれていません。"));
}

// ---------------------------------------------------------------- Home and End

struct HomeEndCase {
  const char* name;
  Qt::Key key;
  bool partsFocused;
  int row, col;  // the slip grid's cursor afterwards
};

class HomeEndTest : public EdgeTest, public ::testing::WithParamInterface<HomeEndCase> {};

TEST_P(HomeEndTest, MovesTheSlipGridUnlessThePartsGridHasTheFocus) {
  const HomeEndCase& c = GetParam();
  TVELMORAN& w = open();
  // The cursor starts at (5, 3) so that a move shows; both parts-focused cases expect it to be
  // unchanged.
  w.SG1.setRow(5);
  w.SG1.setCol(3);
  QWidget* from = w.NAME1;
  if (c.partsFocused) {
    // Opens the parts grid, and the check below makes sure it is visible before it takes the
    // focus.
    w.SpeedButton23Click();
    ASSERT_TRUE(w.SG2View->isVisible());
    from = w.SG2View;
  }
  from->setFocus();
  // Makes sure the key goes to the intended widget, not to wherever activation left the focus.
  ASSERT_EQ(QApplication::focusWidget(), from);
  QTest::keyClick(from, c.key);
  EXPECT_EQ(w.SG1.row(), c.row);
  EXPECT_EQ(w.SG1.col(), c.col);
  if (!c.partsFocused) {
    // The slip grid took the focus (and opened the editor of its new cell).
    QWidget* f = QApplication::focusWidget();
    // Any of the three is accepted, because which editor opens depends on the cell the cursor
    // lands on: (1, 1) for Home, (30, 8) for End.
    EXPECT_TRUE(f == w.SG1View || f == w.Edit1 || f == w.NumEdit1) << f->objectName().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, HomeEndTest,
                         ::testing::Values(HomeEndCase{"Home", Qt::Key_Home, false, 1, 1},
                                           HomeEndCase{"End", Qt::Key_End, false, 30, 8},
                                           HomeEndCase{"HomeInParts", Qt::Key_Home, true, 5, 3},
                                           HomeEndCase{"EndInParts", Qt::Key_End, true, 5, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- 白紙 asks once by every route

struct ClearRoute {
  const char* name;
  std::function<void(TVELMORAN&)> run;
};

class ClearRouteTest : public EdgeTest, public ::testing::WithParamInterface<ClearRoute> {};

TEST_P(ClearRouteTest, AsksOnceAndClearsOnYes) {
  TVELMORAN& w = open();
  w.NAME1->setText(QString::fromUtf8("山田"));
  w.SG1.setCell(2, 1, "A");
  // Two Yes answers are queued although one question is expected, so a second question would show
  // up in texts() rather than block.
  dialogs_.answers = {MsgResult::Yes, MsgResult::Yes};
  GetParam().run(w);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"白紙に戻します。"});
  EXPECT_TRUE(w.NAME1->text().isEmpty());
  EXPECT_EQ(w.SG1.cell(2, 1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Routes, ClearRouteTest,
    ::testing::Values(ClearRoute{"ToolbarButton", [](TVELMORAN& w) { QTest::mouseClick(w.SpeedButton11, Qt::LeftButton); }},
                      ClearRoute{"Label", [](TVELMORAN& w) { QTest::mouseClick(w.StaticTexts[5], Qt::LeftButton); }},
                      ClearRoute{"FunctionKey",
                                 [](TVELMORAN& w) {
                                   // Assigns a menu item to F6 before the key is pressed in 顧客名.
                                   w.MENU_ITEM(6, 6);
                                   QTest::keyClick(w.NAME1, Qt::Key_F6);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- closing

TEST_F(EdgeTest, CloseBoxDropsAnUnsavedSlipWithoutAQuestion) {
  TVELMORAN& w = open();
  w.NAME1->setText(QString::fromUtf8("山田商店"));
  w.SG1.setCell(2, 1, sj("ボルト"));
  w.SG1.setCell(5, 1, "3");
  w.close();
  // The streamed texts()[0] is evaluated only when the expectation fails, that is when at least
  // one box exists.
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.texts()[0];
  // The close still writes the settings files, but stores no slip: neither the index nor the slip
  // data file appears.
  EXPECT_TRUE(fs::exists(folder_ / "SET2.INI"));
  EXPECT_TRUE(fs::exists(folder_ / "SEIKYUU.INI"));
  EXPECT_FALSE(fs::exists(folder_ / "main.idx"));
  EXPECT_FALSE(fs::exists(folder_ / "seikyuu1.db"));
}

// ---------------------------------------------------------------- PRINT.INI and list files

struct PrintIniCase {
  const char* name;
  const char* printIni;  // UTF-8, nullptr: no file
  int rounding, zeroPrint;
};

class PrintIniTest : public EdgeTest, public ::testing::WithParamInterface<PrintIniCase> {};

TEST_P(PrintIniTest, RoundingAndZeroPrint) {
  const PrintIniCase& c = GetParam();
  // The case text is UTF-8 and is passed through sj before writing; with nullptr no file is
  // written at all.
  if (c.printIni) WriteAll(folder_ / "PRINT.INI", sj(c.printIni));
  TVELMORAN w;
  EXPECT_EQ(w.CurrentRoundingMode, c.rounding);
  EXPECT_EQ(w.ZeroPrint, c.zeroPrint);
  // The check-box captions and the empty logo are checked only when PRINT.INI is absent.
  if (!c.printIni) {
    const std::pair<QCheckBox*, const char*> kinds[] = {{w.NOUHIN, "納品書"}, {w.SEIKYUU, "請求書"},
                                                        {w.JURYOU, "受領書"}, {w.HIKAE, "伝票控"},
                                                        {w.HATYUU, "発注書"}, {w.IRAI, "見積依頼書"}};
    for (const auto& [box, caption] : kinds) EXPECT_EQ(box->text(), QString::fromUtf8(caption));
    EXPECT_TRUE(w.LogoBitmap.isNull());
  }
}

// An unknown rounding value (3) or zero-print value (2), and a logo path that does not exist, all
// leave the values at 0.
INSTANTIATE_TEST_SUITE_P(
    Files, PrintIniTest,
    ::testing::Values(PrintIniCase{"Absent", nullptr, 0, 0},
                      PrintIniCase{"RoundUpZeroPrint", "[端数処理]=1\r\n[ゼロ印字]=1\r\n", 1, 1},
                      PrintIniCase{"UnknownRounding", "[端数処理]=3\r\n[ゼロ印字]=2\r\n", 0, 0},
                      PrintIniCase{"MissingLogoFile", "[ロゴ]=/no/such/logo.bmp\r\n", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EdgeTest, HonorificListPrefersItsOwnFile) {
  WriteAll(folder_ / "Joken.LST", sj("先生\r\n"));
  WriteAll(folder_ / "KEISYOU.LST", sj("様\r\n御中\r\n"));
  TVELMORAN w;
  // Only KEISYOU.LST's two lines are loaded, not Joken.LST's one, so index 1 is 御中.
  ASSERT_EQ(w.KEISYOU->count(), 2);
  EXPECT_EQ(w.KEISYOU->itemText(1), QString::fromUtf8("御中"));
}

// ---------------------------------------------------------------- category bars across a restart

TEST_F(EdgeTest, CategoryBarLayoutSurvivesARestart) {
  using Lay = void (PartsCatalogue::*)();
  // LAY0 comes last, so each of the three layouts gets checked.
  const Lay layouts[] = {&PartsCatalogue::BUNRUI_LAY1, &PartsCatalogue::BUNRUI_LAY2, &PartsCatalogue::BUNRUI_LAY0};
  for (Lay lay : layouts) {
    auto w = std::make_unique<TVELMORAN>();
    ((*w->Parts).*lay)();
    // Read right after the layout is applied; the window is closed and destroyed before a fresh
    // one is built, so the second window can only get the width from what the first one saved.
    const int width = w->BUHIN_Bar->width();
    w->close();
    w.reset();
    w = std::make_unique<TVELMORAN>();
    EXPECT_EQ(w->BUHIN_Bar->width(), width);
  }
}

// ---------------------------------------------------------------- width sets

TEST(WidthLines, ThreeBytesOrTheDefault) {
  // The last case reads "-1" (under three bytes) as -1.
  struct Case {
    const char* line;  // UTF-8
    int column, width;
  } cases[] = {
      {"[品名幅]=1200", 2, 120},  // four digits: the first three
      {"[金額幅]=7x", 9, 70},     // no number in the three bytes: the default
      {"[数量幅]=-1", 5, -1},
  };
  for (const Case& c : cases) {
    // Each line is applied alone to a fresh array filled with 1, so any other value in the column
    // shows that the line was applied, whether as a read width or as the default.
    std::array<int, 12> widths{};
    widths.fill(1);
    ApplyWidthLines({sj(c.line)}, widths);
    EXPECT_EQ(widths[size_t(c.column)], c.width) << c.line;
  }
}

}  // namespace
}  // namespace vm
