// The parts catalogue's editors on long lists and its remembered rows: paging stops at the list's
// ends, the editor menu reopens the editor that was open, a remembered row beyond a list that
// has since become shorter falls back to the last row.
#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "controls/alignededits.h"
#include "controls/sanumedit.h"
#include "platform/gridview.h"
#include "platform/scripted_dialogs.h"
#include "settings/gridhelpers.h"
#include "settings/settings_fixture.h"
#include "slipentry/mainwindow.h"
#include "slipentry/partspanel.h"
#include "slipentry/sessioncopies.h"

namespace vm {
namespace {

class PartsEditorTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(1024, 700);
    SG1View = new GridView(&SG1, window.get());
    SG1View->setGeometry(4, 264, 350, 380);
    SG2View = new GridView(&SG2, window.get());
    SG2View->setGeometry(364, 185, 650, 458);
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
  // Opens the catalogue on list (1, 1) holding `rows` numbered parts.
  void Open(int rows) {
    std::string text;
    for (int i = 1; i <= rows; ++i) text += std::to_string(i) + ",,p" + std::to_string(i) + ",,,,,100,50\r\n";
    Put("BUHIN1_1.LST", text);
    PartsHost host;
    host.SG1 = &SG1;
    host.SG1View = SG1View;
    host.CurrentMajorCategory = &major;
    host.CurrentMinorCategory = &minor;
    panel = std::make_unique<PartsCatalogue>(
        PartsWidgets{window.get(), &SG2, SG2View, new QFrame(window.get()), new QFrame(window.get())}, host);
    window->show();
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

  ScriptedDialogs dialogs;
  StringGrid SG1{12, 31};
  StringGrid SG2{12, 31};
  std::unique_ptr<QWidget> window;
  GridView* SG1View = nullptr;
  GridView* SG2View = nullptr;
  int major = 0, minor = 0;
  std::unique_ptr<PartsCatalogue> panel;
};

// Page Down and Page Up move 23 rows in both editors and stop at the first and the last row.
TEST_F(PartsEditorTest, PagingStopsAtTheListsEnds) {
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
TEST_F(PartsEditorTest, EditorMenuReopensTheEditorThatWasOpen) {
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
TEST_F(PartsEditorTest, RememberedRowBeyondAShorterListSelectsTheLastRow) {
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
TEST_F(PartsEditorTest, ClosingWithTheCatalogueNeverOpenedWritesNoList) {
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
