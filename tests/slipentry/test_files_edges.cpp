// The file panel's toolbar button and the tax kind a read file leaves in the slip header.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "slipentry/filepanel.h"
#include "slipentry/mainwindow.h"
#include "slipentry/sessioncopies.h"

namespace fs = std::filesystem;

namespace vm {
namespace {

class X6FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = fs::canonical(dir_.path().toStdString());
    fs::create_directories(root_ / "prog");
    fs::create_directories(root_ / "data");
    SetProgramFolder(root_ / "prog");
    ResetUnderscoreCopies();
  }
  void TearDown() override {
    ResetUnderscoreCopies();
    SetProgramFolder({});
  }

  QTemporaryDir dir_;
  fs::path root_;
  ScriptedDialogs boxes_;
};

// Tells the test what the window looked like when a box came up.
class WatchingDialogs : public ScriptedDialogs {
 public:
  std::function<void()> onMessage;
  MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                    const std::string& caption = {}) override {
    if (onMessage) onMessage();
    return ScriptedDialogs::message(text, icon, buttons, caption);
  }
};

// The notice comes before every toggle, also the one that closes the panel.
TEST_F(X6FilesTest, FileButtonShowsTheNoticeBeforeOpeningAndBeforeClosing) {
  const std::string notice =
      "これは「VELMORAN見積書」・「VELMORAN請求書」のデータを表示します。\r\n"
      "「VELMORAN販売管理2007」のデータは「一覧」ボタンで表示して下さい。";
  TVELMORAN w;
  ASSERT_TRUE(w.Panel1->isHidden());
  for (bool shownAfter : {true, false, true}) {
    WatchingDialogs boxes;
    bool hiddenWhenAsked = false;
    boxes.onMessage = [&] { hiddenWhenAsked = w.Panel1->isHidden(); };
    w.SpeedButton3Click();
    ASSERT_EQ(boxes.texts(), std::vector<std::string>{notice});
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(hiddenWhenAsked, shownAfter) << "the panel changed before the notice";
    EXPECT_EQ(!w.Panel1->isHidden(), shownAfter);
  }
}

// Line 10 of a .QDX file: a known kind is checked; anything else leaves the blank slip's 外税
// even when the slip showed another kind before the read.
TEST_F(X6FilesTest, QdxTaxKindReachesTheHeaderAndAnUnknownOneLeavesTheBlankSlipsKind) {
  const struct {
    const char* line10;
    const char* checked;
  } cases[] = {{"3", "SOTOZEI"}, {"1", "UTIZEI"}, {"2", "HIKAZEI"}, {"", "SOTOZEI"}};
  for (const auto& c : cases) {
    std::string bytes;
    for (const char* l : {"山田", "", "", "105", "2007/04/01", "", "", "様", "03-1"}) bytes += sj(l) + "\r\n";
    bytes += std::string(c.line10) + "\r\n\r\n\r\n\r\n" + sj(",,品,,,1,個,100") + "\r\n";
    std::ofstream(root_ / "data" / "a.QDX", std::ios::binary) << bytes;
    TVELMORAN w;
    ASSERT_TRUE(w.FilePanel1->setFolder(root_ / "data"));
    w.UTIZEI->setChecked(true);
    w.FileListBox1DblClick();
    ASSERT_EQ(w.NAME1->text().toStdString(), "山田") << c.line10;
    const QRadioButton* kinds[] = {w.SOTOZEI, w.UTIZEI, w.HIKAZEI};
    for (const QRadioButton* k : kinds)
      EXPECT_EQ(k->isChecked(), k->objectName() == c.checked) << "line 10 = '" << c.line10 << "' " << k->objectName().toStdString();
  }
}

}  // namespace
}  // namespace vm
