// The parts catalogue on screen (offscreen): opening, switching lists with their files, the bar
// layouts, the copy of a part into the slip by double click and keys, and its editors on long
// lists (paging stops at the list's ends, the editor menu reopens the editor that was open).
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "platform/gridview.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "settings/settings_fixture.h"
#include "settings/textfile.h"
#include "slipentry/mainwindow.h"
#include "parts/partspanel.h"
#include "store/sessioncopies.h"

namespace vm {
namespace {

class PartsPanelTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(1024, 700);
    SG1View = new GridView(&SG1, window.get());
    SG1View->setGeometry(4, 264, 350, 380);
    SG2View = new GridView(&SG2, window.get());
    SG2View->setGeometry(364, 185, 650, 458);
    bumon = new QFrame(window.get());
    buhin = new QFrame(window.get());
    SG_NUM(SG1);
    SG_NUM(SG2);
    DefaultPartsWidths(SG2, true);
    SG2.setDefaultRowHeight(18);
  }
  void TearDown() override {
    panel.reset();
    window.reset();
    ProgramFolderTest::TearDown();
  }
  void Make() {
    PartsHost host;
    host.SG1 = &SG1;
    host.SG1View = SG1View;
    host.CurrentMajorCategory = &major;
    host.CurrentMinorCategory = &minor;
    host.Keisan = [this] { ++keisanRuns; };
    panel = std::make_unique<PartsCatalogue>(PartsWidgets{window.get(), &SG2, SG2View, bumon, buhin},
                                             host);
    window->show();
  }
  // Opens the catalogue on list (1, 1) holding `rows` numbered parts.
  void Open(int rows) {
    std::string text;
    for (int i = 1; i <= rows; ++i) text += std::to_string(i) + ",,p" + std::to_string(i) + ",,,,,100,50\r\n";
    Put("BUHIN1_1.LST", text);
    Make();
    panel->SpeedButton23Click();
  }
  void EditAt(int row, int col) {
    SG2.setRow(row);
    SG2.setCol(col);
    panel->ON1Click();
  }
  QAction* EditorItem(const char* name) {
    for (QAction* a : panel->PopupMenu7->actions())
      if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
  }
  void DoubleClickPartsRow(int row) {
    SG2View->refresh();
    const QRect r = SG2View->visualRect(SG2View->gridModel()->index(row - 1, kPartItemName - 1));
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseDClick(SG2View->viewport(), Qt::LeftButton, {}, r.center());
  }

  ScriptedDialogs dialogs;
  StringGrid SG1{12, 31};
  StringGrid SG2{12, 31};
  std::unique_ptr<QWidget> window;
  GridView* SG1View = nullptr;
  GridView* SG2View = nullptr;
  QFrame* bumon = nullptr;
  QFrame* buhin = nullptr;
  int major = 0, minor = 0;
  int keisanRuns = 0;
  std::unique_ptr<PartsCatalogue> panel;
};

TEST_F(PartsPanelTest, FirstOpeningReadsListOneOneAndTheCaptionsAndWritesNothing) {
  Put("BUHIN1_1.LST", "1,,bolt,,M8,,pc,120,80,,,66.6\r\n");
  Put("BUMON1.LST", sj("ボルト\r\nナット\r\n"));
  Make();
  panel->SpeedButton23Click();
  EXPECT_FALSE(SG2View->isHidden());
  EXPECT_EQ(panel->PartsPanelOpen, 1);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(SG2.cell(kPartItemName, 1), "bolt");
  EXPECT_EQ(panel->BUMON_BTN[1]->text(), QString::fromUtf8("部門－Ⅰ"));  // no BUMON0.LST
  EXPECT_EQ(panel->BUMON_BTN[8]->text(), QString::fromUtf8("部門－Ⅴ"));
  EXPECT_EQ(panel->BUHIN_BTN[2]->text(), QString::fromUtf8("ナット"));
  EXPECT_EQ(panel->BUHIN_BTN[3]->text(), QString());
  EXPECT_EQ(OtherEntries("BUHIN1_1.LST"), 1);  // only BUMON1.LST beside it

  panel->SpeedButton23Click();  // closing writes nothing either
  EXPECT_TRUE(SG2View->isHidden());
  EXPECT_EQ(panel->PartsPanelOpen, 0);
  EXPECT_EQ(Get("BUHIN1_1.LST"), "1,,bolt,,M8,,pc,120,80,,,66.6\r\n");
}

TEST_F(PartsPanelTest, ClickingACategoryButtonSavesTheShownListFirst) {
  Put("BUHIN3_7.LST", "1,,seven\r\n");
  Put("BUHIN4_7.LST", "1,,four-seven\r\n");
  Put("BUMON4.LST", "d4c1\r\n");
  Make();
  panel->SpeedButton23Click();
  major = 3;  // as if department 3, category 5 were shown
  minor = 5;
  SG2.setCell(kPartItemName, 2, "edited");
  QTest::mouseClick(panel->BUHIN_BTN[7], Qt::LeftButton);
  EXPECT_EQ(minor, 7);
  EXPECT_EQ(SG2.cell(kPartItemName, 1), "seven");
  const std::string saved = Get("BUHIN3_5.LST");
  EXPECT_NE(saved.find("2,,edited,,,,,,,,,\r\n"), std::string::npos) << saved;
  EXPECT_TRUE(panel->BUHIN_BTN[7]->isChecked());

  QTest::mouseClick(panel->BUMON_BTN[4], Qt::LeftButton);
  EXPECT_EQ(major, 4);
  EXPECT_EQ(minor, 7);
  EXPECT_EQ(SG2.cell(kPartItemName, 1), "four-seven");
  EXPECT_EQ(panel->BUHIN_BTN[1]->text(), QString("d4c1"));
  EXPECT_EQ(Get("BUHIN3_7.LST").substr(0, 11), "1,,seven,,,");
}

TEST_F(PartsPanelTest, AListComesBackAtItsRememberedRow) {
  Make();
  panel->SpeedButton23Click();
  SG2.setRow(17);
  panel->BUHIN_BTNClick(2);
  EXPECT_EQ(SG2.row(), 1);
  panel->BUHIN_BTNClick(1);
  EXPECT_EQ(SG2.row(), 17);
}

TEST_F(PartsPanelTest, FailedSaveStopsTheSwitch) {
  Make();
  panel->SpeedButton23Click();
  SG2.setCell(kPartItemName, 1, "unsaved");
  SetReplaceFaultForTest(ReplaceFault::Rename);
  panel->BUHIN_BTNClick(9);
  SetReplaceFaultForTest(ReplaceFault::None);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(SG2.cell(kPartItemName, 1), "unsaved");
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(panel->BUHIN_BTN[1]->isChecked());
}

TEST_F(PartsPanelTest, DoubleClickCopiesThePartAndHidesTheCatalogue) {
  Put("BUHIN1_1.LST", "1,,bolt,1,M8,9,pc,120,80,,,66.6\r\n2,,nut,,M6,,pc,30,20,,,66.6\r\n");
  Make();
  panel->SpeedButton23Click();
  DoubleClickPartsRow(2);
  EXPECT_EQ(SG1.cell(kPartItemName, 1), "nut");
  EXPECT_EQ(SG1.cell(kPartUnitPrice, 1), "30");
  EXPECT_EQ(SG1.cell(kPartQuantity, 1), "");
  EXPECT_EQ(keisanRuns, 1);
  EXPECT_TRUE(SG2View->isHidden());  // automatic open and close
  EXPECT_EQ(panel->PartsPanelOpen, 1);
  EXPECT_EQ(SG1.col(), kPartQuantity);

  panel->ShowAgain();  // the slip line was completed
  EXPECT_FALSE(SG2View->isHidden());
}

TEST_F(PartsPanelTest, EnterWithAutomaticOpeningOffKeepsTheCatalogueAndMovesRight) {
  Put("BUHIN1_1.LST", "1,,bolt,1,M8,,pc,120,80,,,66.6\r\n");
  Make();
  panel->AUTOBTNClick();
  EXPECT_EQ(panel->AUTOBTN->text(), QString::fromUtf8("切"));
  panel->INSBTNClick();
  EXPECT_EQ(panel->INSBTN->text(), QString::fromUtf8("次"));
  panel->SpeedButton23Click();
  SG2.setRow(1);
  SG2.setCol(kPartItemName);
  SG2View->refresh();
  SG1.setCell(kPartItemName, 1, "first");
  SG1.setRow(1);
  QTest::keyClick(SG2View, Qt::Key_Return);
  EXPECT_EQ(SG1.cell(kPartItemName, 2), "bolt");  // next-line mode
  EXPECT_EQ(SG1.cell(kPartExemptMark, 2), "1");
  EXPECT_EQ(SG1.row(), 2);
  EXPECT_FALSE(SG2View->isHidden());
  EXPECT_EQ(SG2.col(), kPartShape);
  QTest::keyClick(SG2View, Qt::Key_Escape);
  EXPECT_TRUE(SG2View->isHidden());
  EXPECT_EQ(panel->PartsPanelOpen, 1);
}

TEST_F(PartsPanelTest, SettingsDialogResetMakesTheNextOpeningReadAgain) {
  Make();
  panel->SpeedButton23Click();
  panel->BUHIN_BTNClick(4);
  Put("BUHIN1_1.LST", "1,,fresh\r\n");
  panel->ResetAfterSettings();
  EXPECT_EQ(major, 0);
  EXPECT_EQ(minor, 0);
  EXPECT_TRUE(SG2View->isHidden());
  EXPECT_TRUE(panel->BUHIN_BTN[1]->isChecked());
  panel->SpeedButton23Click();
  EXPECT_EQ(SG2.cell(kPartItemName, 1), "fresh");
}

TEST_F(PartsPanelTest, LayoutButtonCyclesTheBarWidths) {
  Make();
  EXPECT_EQ(buhin->width(), 997);
  EXPECT_EQ(buhin->x(), 364 + 650 - 997);
  EXPECT_EQ(bumon->y(), 185 - 108);
  const int widths[] = {715, 632, 997};
  for (int w : widths) {
    panel->KIRIKAE_BTNClick();
    EXPECT_EQ(buhin->width(), w);
    EXPECT_EQ(bumon->x() + bumon->width(), 364 + 650);
  }
  panel->BUNRUI_LAY1();
  EXPECT_EQ(panel->LayoutSetting(), "1");
  EXPECT_TRUE(panel->BUHIN_BTN[13]->isHidden());
  EXPECT_FALSE(panel->BUHIN_BTN[12]->isHidden());
}

TEST_F(PartsPanelTest, UnreadableListIsNeverWrittenOver) {
  Put("BUHIN1_1.LST", "1,,precious\r\n");
  std::filesystem::permissions(dir_ / "BUHIN1_1.LST", std::filesystem::perms::none);
  if (std::filesystem::exists(dir_ / "BUHIN1_1.LST") && ::access((dir_ / "BUHIN1_1.LST").c_str(), R_OK) == 0)
    GTEST_SKIP() << "running with rights that read any file";
  Make();
  panel->SpeedButton23Click();
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  panel->BUHIN_BTNClick(2);
  std::filesystem::permissions(dir_ / "BUHIN1_1.LST", std::filesystem::perms::owner_all);
  EXPECT_EQ(Get("BUHIN1_1.LST"), "1,,precious\r\n");
}

// A read that fails part-way, whatever the rights of the test: /proc/self/mem cannot be read
// at its start. The list behind the link must never be replaced by what was read.
TEST_F(PartsPanelTest, PartlyReadListIsNeverWrittenBack) {
  std::error_code ec;
  std::filesystem::create_symlink("/proc/self/mem", dir_ / "BUHIN1_1.LST", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here";
  Make();
  panel->SpeedButton23Click();
  EXPECT_EQ(dialogs.boxes.size(), 1u);  // the read error
  SG2.setCell(kPartItemName, 1, "typed over");
  panel->BUHIN_BTNClick(2);
  EXPECT_EQ(minor, 2);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "BUHIN1_1.LST"));
  // The next list read well is written again.
  SG2.setCell(kPartItemName, 1, "second");
  panel->BUHIN_BTNClick(3);
  EXPECT_EQ(Get("BUHIN1_2.LST").substr(0, 12), "1,,second,,,");
}

// One stored row comes back as 30 numbered lines once the list was shown and left; a list that
// was never shown is never written.
TEST_F(PartsPanelTest, ListRoundTripsByteForByteWhenLeft) {
  const std::string row1 = sj("1,,\"ボルト M8\",1,M8,,本,120,80,,,66.6");
  Put("BUHIN1_1.LST", row1 + "\r\n");
  Put("BUHIN1_2.LST", "1,,untouched\r\n");
  Make();
  ASSERT_TRUE(panel->BUHIN_KAKIDASI());  // program close with the catalogue never opened
  EXPECT_EQ(Get("BUHIN1_1.LST"), row1 + "\r\n");

  panel->SpeedButton23Click();
  panel->SpeedButton23Click();  // closing alone writes nothing
  EXPECT_EQ(Get("BUHIN1_1.LST"), row1 + "\r\n");
  panel->BUHIN_BTNClick(2);  // leaving the list writes it
  std::string want = row1 + "\r\n";
  for (int i = 2; i <= 30; ++i) want += std::to_string(i) + ",,,,,,,,,,,\r\n";
  EXPECT_EQ(Get("BUHIN1_1.LST"), want);
  EXPECT_EQ(Get("BUHIN1_2.LST"), "1,,untouched\r\n");  // only read
  panel->BUHIN_BTNClick(1);
  panel->BUHIN_BTNClick(2);  // a second pass changes nothing
  EXPECT_EQ(Get("BUHIN1_1.LST"), want);
}

TEST_F(PartsPanelTest, DragBothWays) {
  Put("BUHIN1_1.LST", "1,,bolt,1,M8,,pc,120,80,,,66.6\r\n2,,nut,,M6,,pc,30,20,,,66.6\r\n");
  Make();
  panel->SpeedButton23Click();
  for (int l = 1; l <= 3; ++l) SG1.setCell(kPartItemName, l, "line" + std::to_string(l));
  struct Case {
    bool insertMode;
    int dropLine, wantLine;
  } cases[] = {{true, 2, 2}, {false, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insertMode ? "insert" : "next line");
    if ((panel->SlipInsertMode == 1) != c.insertMode) panel->INSBTNClick();
    const int runs = keisanRuns;
    SG2.setRow(2);
    panel->DropOnSlip(c.dropLine);
    EXPECT_EQ(SG1.cell(kPartItemName, c.wantLine), "nut");
    EXPECT_EQ(SG1.cell(kPartUnitCost, c.wantLine), "20");
    EXPECT_EQ(keisanRuns, runs + 1);
  }
  // Back: an armed slip line dropped on parts row 1 becomes a new part there.
  SG1.setRowCells(1, {"1", "", "washer", "", "M10", "4", "pc", "50", "40", "200", "160", ""});
  SG1.setRow(1);
  panel->DropSlipLine(1);  // not armed: nothing
  EXPECT_EQ(SG2.cell(kPartItemName, 1), "bolt");
  panel->ArmSlipDrag();
  panel->DropSlipLine(1);
  EXPECT_FALSE(panel->SlipDragArmed());
  EXPECT_EQ(SG2.cell(kPartItemName, 1), "washer");
  EXPECT_EQ(SG2.cell(kPartShape, 1), "M10");
  EXPECT_EQ(SG2.cell(kPartQuantity, 1), "");
  EXPECT_EQ(SG2.cell(kPartRate, 1), "80");
  EXPECT_EQ(SG2.cell(kPartItemName, 2), "bolt");
  EXPECT_EQ(SG2.cell(0, 2), "2");
}

TEST_F(PartsPanelTest, A301RowListRefusesMoreRowsWithANotice) {
  std::string text;
  for (int i = 1; i <= 301; ++i) text += std::to_string(i) + ",,p" + std::to_string(i) + "\r\n";
  Put("BUHIN1_1.LST", text);
  Make();
  panel->SpeedButton23Click();
  ASSERT_EQ(SG2.rowCount(), 302);
  EXPECT_TRUE(dialogs.boxes.empty());
  SG2.setRow(5);
  panel->N35Click();
  SG1.setCell(kPartItemName, 1, "slip line");
  SG1.setRow(1);
  panel->ArmSlipDrag();
  panel->DropSlipLine(5);
  EXPECT_EQ(SG2.rowCount(), 302);
  EXPECT_EQ(SG2.cell(kPartItemName, 5), "p5");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].text, PartsListFullNotice());
  EXPECT_EQ(dialogs.boxes[1].text, PartsListFullNotice());
  panel->BUHIN_BTNClick(2);
  EXPECT_EQ(Get("BUHIN1_1.LST").size(), text.size() + 301 * 9);  // 301 lines, nine more commas
}

TEST_F(PartsPanelTest, AListReadWithMoreThan301PartsIsShownWholeAndKept) {
  std::string text;
  for (int i = 1; i <= 303; ++i) text += std::to_string(i) + ",,p" + std::to_string(i) + "\r\n";
  Put("BUHIN1_1.LST", text);
  Make();
  panel->SpeedButton23Click();
  EXPECT_EQ(SG2.rowCount(), 304);
  EXPECT_EQ(SG2.cell(kPartItemName, 303), "p303");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, PartsListOverflowNotice());
  SG2.setCell(kPartItemName, 1, "edited");
  panel->BUHIN_BTNClick(2);
  EXPECT_EQ(minor, 2);
  EXPECT_EQ(Get("BUHIN1_1.LST"), text);
}

// A price typed into one row and the next row's reached with Down or Up: the digits typed there
// replace its figure, as where the editor opened on it first.
TEST_F(PartsPanelTest, DigitsReplaceTheFigureOfTheRowReachedByKey) {
  Open(6);
  EditAt(3, kPartUnitPrice);
  ASSERT_TRUE(panel->NumP2->isVisible());
  QTest::keyClicks(panel->NumEdit2, "1000");
  ASSERT_EQ(SG2.cell(kPartUnitPrice, 3), "1000");
  for (const auto& [key, row] : {std::pair{Qt::Key_Down, 4}, std::pair{Qt::Key_Up, 3}}) {
    QTest::keyClick(panel->NumEdit2, key);
    ASSERT_EQ(SG2.row(), row);
    QTest::keyClicks(panel->NumEdit2, "7");
    EXPECT_EQ(SG2.cell(kPartUnitPrice, row), "7");
  }
}

TEST_F(PartsPanelTest, EditModeEditorsWriteThroughAndComputeTheRate) {
  Make();
  panel->SpeedButton23Click();
  SG2.setRow(3);
  SG2.setCol(kPartItemName);
  panel->ON1Click();
  ASSERT_TRUE(panel->EditP2->isVisible());
  QTest::keyClicks(panel->Edit2, "bolt");
  EXPECT_EQ(SG2.cell(kPartItemName, 3), "bolt");
  QTest::keyClick(panel->Edit2, Qt::Key_Return);
  EXPECT_EQ(SG2.col(), kPartShape);
  QTest::keyClick(panel->Edit2, Qt::Key_Return);
  EXPECT_EQ(SG2.col(), kPartUnit);
  QTest::keyClick(panel->Edit2, Qt::Key_Return);
  EXPECT_EQ(SG2.col(), kPartUnitPrice);
  ASSERT_TRUE(panel->NumP2->isVisible());
  QTest::keyClicks(panel->NumEdit2, "1000");
  QTest::keyClick(panel->NumEdit2, Qt::Key_Return);
  QTest::keyClicks(panel->NumEdit2, "755");
  EXPECT_EQ(SG2.cell(kPartUnitPrice, 3), "1000");
  EXPECT_EQ(SG2.cell(kPartUnitCost, 3), "755");
  EXPECT_EQ(SG2.cell(kPartRate, 3), "75.5");
  QTest::keyClick(panel->NumEdit2, Qt::Key_Return);  // unit cost: next row, item name
  EXPECT_EQ(SG2.row(), 4);
  EXPECT_EQ(SG2.col(), kPartItemName);
  panel->OFF1Click();
  EXPECT_FALSE(panel->EditP2->isVisible());
  EXPECT_EQ(panel->PartsEditMode, 0);
}

TEST_F(PartsPanelTest, ColourRoundsTakeTheChosenColoursAndNoRestoresTheDefaults) {
  Make();
  struct Case {
    MsgResult last;
    uint32_t wantStripe, wantBar;
  } cases[] = {{MsgResult::Yes, 0x123456, 0x00FF00FF}, {MsgResult::No, 15921906, 65280}};
  for (const Case& c : cases) {
    dialogs.clear();
    dialogs.answers = {MsgResult::Ok, MsgResult::Ok, MsgResult::Ok, MsgResult::Ok, c.last};
    dialogs.colors = {std::nullopt, 0x000000FF, 0x123456, 0x00FF00FF};
    panel->N49Click();
    EXPECT_EQ(dialogs.texts().size(), 5u);
    EXPECT_EQ(dialogs.texts()[0], "最初に固定セルの色を設定します。");
    EXPECT_EQ(panel->PartsStripeColor, c.wantStripe);
    EXPECT_EQ(panel->CategoryBarColor, c.wantBar);
    EXPECT_EQ(panel->PartsFixedColor, kButtonFaceColor);  // Cancel kept it
  }
}

// Page Down and Page Up move 23 rows in both editors and stop at the first and the last row.
TEST_F(PartsPanelTest, PagingStopsAtTheListsEnds) {
  struct Case {
    int col, from;
    Qt::Key key;
    int to;
  } cases[] = {
      {kPartItemName, 290, Qt::Key_PageDown, 301},  // not beyond the last row
      {kPartItemName, 100, Qt::Key_PageDown, 123},
      {kPartUnitPrice, 290, Qt::Key_PageDown, 301},
      {kPartUnitPrice, 10, Qt::Key_PageUp, 1},      // not above row 1
      {kPartItemName, 30, Qt::Key_PageUp, 7},
  };
  Open(301);
  ASSERT_EQ(SG2.rowCount(), 302);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "/" + std::to_string(c.col));
    EditAt(c.from, c.col);
    QWidget* editor = c.col == kPartItemName ? static_cast<QWidget*>(panel->Edit2)
                                             : static_cast<QWidget*>(panel->NumEdit2);
    QTest::keyClick(editor, c.key);
    EXPECT_EQ(SG2.row(), c.to);
    EXPECT_EQ(SG2.col(), c.col);
    EXPECT_EQ(SG2.rowCount(), 302);
    // The same editor is open again on the new row.
    EXPECT_EQ(panel->NumP2->isVisible(), c.col != kPartItemName);
    EXPECT_EQ(panel->EditP2->isVisible(), c.col == kPartItemName);
  }
}

// The editor menu's row commands, used from the number editor, reopen the number editor (and
// from the text editor the text editor) on the row they leave the cursor on.
TEST_F(PartsPanelTest, EditorMenuReopensTheEditorThatWasOpen) {
  struct Case {
    const char* item;
    int col;
    int wantRow;
  } cases[] = {
      {"N42", kPartUnitPrice, 6},  // insert, then one row down
      {"N43", kPartUnitPrice, 5},  // delete stays
      {"N44", kPartUnitCost, 6},   // copy, then one row down
      {"N42", kPartItemName, 6},
  };
  Open(40);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + "/" + std::to_string(c.col));
    EditAt(5, c.col);
    QAction* a = EditorItem(c.item);
    ASSERT_NE(a, nullptr);
    a->trigger();
    EXPECT_EQ(SG2.row(), c.wantRow);
    EXPECT_EQ(SG2.col(), c.col);
    const bool numeric = c.col != kPartItemName;
    EXPECT_EQ(panel->NumP2->isVisible(), numeric);
    EXPECT_EQ(panel->EditP2->isVisible(), !numeric);
  }
}

// A remembered row beyond the list's end (the file was made shorter meanwhile) selects the last
// row; a row within it comes back as it was.
TEST_F(PartsPanelTest, RememberedRowBeyondAShorterListSelectsTheLastRow) {
  Open(40);
  SG2.setRow(37);
  panel->BUHIN_BTNClick(2);  // leaves (1, 1) at row 37, written with its 40 rows
  Put("BUHIN1_1.LST", "1,,only\r\n");
  panel->BUHIN_BTNClick(1);
  EXPECT_EQ(SG2.rowCount(), 31);
  EXPECT_EQ(SG2.row(), 30);
  SG2.setRow(12);
  panel->BUHIN_BTNClick(2);
  panel->BUHIN_BTNClick(1);
  EXPECT_EQ(SG2.row(), 12);
}

// A window closed without the catalogue ever opened writes no parts list: no list is current.
TEST_F(PartsPanelTest, ClosingWithTheCatalogueNeverOpenedWritesNoList) {
  ResetUnderscoreCopies();
  {
    TVELMORAN w;
    w.show();
    w.close();
  }
  int written = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    EXPECT_NE(e.path().filename().string().rfind("BUHIN", 0), 0u) << e.path();
    ++written;
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "SET2.INI")) << written;  // the close did run
}

}  // namespace
}  // namespace vm
