// The parts catalogue on screen (offscreen): opening, switching lists with their files, the bar
// layouts and the copy of a part into the slip by double click and keys.
#include <QFrame>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "platform/gridview.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "settings/settings_fixture.h"
#include "settings/textfile.h"
#include "slipentry/partspanel.h"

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

}  // namespace
}  // namespace vm
