// The file panel in the main window: reading a sibling file into the slip, the bulk conversion
// of a folder of .QDX files, and the text export command.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "settings/textfile.h"
#include "slipentry/filepanel.h"
#include "slipentry/mainwindow.h"
#include "slipentry/sessioncopies.h"
#include "store/records.h"

namespace fs = std::filesystem;

namespace vm {
namespace {

std::string Qdx(const std::string& name, const std::string& yubin, const std::string& date, const std::string& tax,
                const std::string& line) {
  const std::vector<std::string> lines = {name, "港区1", "", yubin, date, "", "", "様", "03-1", tax, "", "", "", line};
  std::string s;
  for (const auto& l : lines) s += sj(l) + "\r\n";
  return s;
}

class FilesWindowTest : public ::testing::Test {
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
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / "data" / name, std::ios::binary) << bytes;
  }
  int slipEntries() const {
    std::ifstream in(root_ / "prog" / "main.idx", std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), {});
    SpanReader r(b);
    int n = 0;
    SlipIndexEntry e;
    while (r.remaining() > 0 && Decode(r, e)) n += e.Deleted == 0;
    return n;
  }
  // Stands in for the customer registration: a new row in the list with the next code.
  void fakeRegistration(TVELMORAN& w) {
    w.RegisterHeaderCustomer = [this, &w] {
      ++registrations_;
      int row = 1;
      while (row < w.SG_K.rowCount() && !w.SG_K.cell(0, row).empty()) ++row;
      if (row >= w.SG_K.rowCount()) w.SG_K.setRowCount(row + 1);
      const std::string code = std::to_string(2000 + registrations_);
      w.SG_K.setRowCells(row, {code, "", toSjis(w.NAME1->text()), toSjis(w.NAME2->text()), toSjis(w.YUBIN->text())});
      w.KCODE->setText(QString::fromStdString(code));
      return true;
    };
  }

  QTemporaryDir dir_;
  fs::path root_;
  ScriptedDialogs boxes_;
  int registrations_ = 0;
};

TEST_F(FilesWindowTest, ReadingAQdxFillsTheSlipAndHidesThePanel) {
  put("2007年4月1日外構.QDX", Qdx("山田", "105", "2007-04-02", "2", ",,工事,,,2,式,1000"));
  TVELMORAN w;
  ASSERT_TRUE(w.FilePanel1);
  ASSERT_TRUE(w.FilePanel1->setFolder(root_ / "data"));
  w.Panel1->show();
  w.FileListBox1DblClick();
  EXPECT_EQ(w.NAME1->text().toStdString(), "山田");
  EXPECT_EQ(w.TITLE->text().toStdString(), "外構");
  EXPECT_EQ(w.DTP1->date(), QDate(2007, 4, 2));
  EXPECT_TRUE(w.HIKAZEI->isChecked());
  EXPECT_EQ(w.SG1.cell(9, 1), "2000");
  EXPECT_TRUE(w.Panel1->isHidden());
  EXPECT_EQ(w.FilePanel1->FileCursor, 0);
  EXPECT_TRUE(boxes_.texts().empty()) << boxes_.texts().front();
}

TEST_F(FilesWindowTest, DamagedFileLeavesTheSlipAlone) {
  put("bad.QDX", Qdx("山田", "105", "2007-04-02", "0", "") + std::string("\0", 1));
  TVELMORAN w;
  w.FilePanel1->setFolder(root_ / "data");
  w.NAME1->setText("keep");
  w.SG1.setCell(2, 1, "line");
  EXPECT_FALSE(w.ReadSiblingIntoSlip(root_ / "data" / "bad.QDX"));
  EXPECT_EQ(w.NAME1->text(), "keep");
  EXPECT_EQ(w.SG1.cell(2, 1), "line");
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].icon, MsgIcon::Warning);
  EXPECT_NE(boxes_.texts()[0].find("bad.QDX"), std::string::npos);
  EXPECT_NE(boxes_.texts()[0].find("Error(862)"), std::string::npos);
}

TEST_F(FilesWindowTest, BadDateOnASingleReadIsNoticedAndTheRestRead) {
  put("x.QDX", Qdx("山田", "105", "2007.0401", "0", ",,品"));
  TVELMORAN w;
  w.FilePanel1->setFolder(root_ / "data");
  const QDate before = w.DTP1->date();
  EXPECT_TRUE(w.ReadSiblingIntoSlip(root_ / "data" / "x.QDX"));
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"日付の変換ができませんでした。"});
  EXPECT_EQ(w.DTP1->date(), before);
  EXPECT_EQ(utf8(w.SG1.cell(2, 1)), "品");
}

TEST_F(FilesWindowTest, BulkConversionRegistersEachCustomerOnce) {
  put("a.QDX", Qdx("顧客A", "100", "2030/04/01", "0", ",,品1,,,1,個,100"));
  put("b.QDX", Qdx("顧客A", "100", "2030/04/02", "1", ",,品2,,,1,個,200"));
  put("c.QDX", Qdx("顧客A", "200", "2030/04/03", "0", ",,品3,,,1,個,300"));  // another postal code
  put("d.QCX", "not converted\r\n");
  TVELMORAN w;
  fakeRegistration(w);
  w.FilePanel1->setFolder(root_ / "data");
  w.SpeedButton32Click();
  EXPECT_EQ(boxes_.texts().back(), "Complete!!");
  EXPECT_EQ(registrations_, 2);
  EXPECT_EQ(slipEntries(), 3);
  EXPECT_EQ(w.ConversionMode, 0);
  EXPECT_EQ(w.FilePanel1->files().size(), 4u);  // every kind listed again

  boxes_.clear();
  w.SpeedButton32Click();
  EXPECT_EQ(boxes_.texts().back(), "Complete!!");
  EXPECT_EQ(registrations_, 2);  // found in the list this time
  EXPECT_EQ(slipEntries(), 6);
}

TEST_F(FilesWindowTest, BulkConversionStopsAtTheFirstFailureAndNamesIt) {
  put("a.QDX", Qdx("顧客A", "100", "2030/04/01", "0", ",,品1,,,1,個,100"));
  put("b.QDX", Qdx("顧客A", "100", "2030.0401", "0", ",,品2,,,1,個,200"));  // no date
  put("c.QDX", Qdx("顧客A", "100", "2030/04/03", "0", ",,品3,,,1,個,300"));
  TVELMORAN w;
  fakeRegistration(w);
  w.FilePanel1->setFolder(root_ / "data");
  w.SpeedButton32Click();
  const auto texts = boxes_.texts();
  EXPECT_EQ(texts.back(), "[ b.QDX ]\r\nError(-826)");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Complete!!"), 0);
  EXPECT_EQ(slipEntries(), 1);
  EXPECT_EQ(w.ConversionMode, 0);
  EXPECT_EQ(w.FilePanel1->mask(), kSiblingFileMask);
}

TEST_F(FilesWindowTest, ConversionWithoutRegistrationStoresNothing) {
  put("a.QDX", Qdx("顧客A", "100", "2030/04/01", "0", ",,品1,,,1,個,100"));
  TVELMORAN w;
  w.RegisterHeaderCustomer = {};  // no registration routine
  w.FilePanel1->setFolder(root_ / "data");
  w.SpeedButton32Click();
  EXPECT_EQ(boxes_.texts().back(), "[ a.QDX ]\r\nError(-826)");
  EXPECT_EQ(slipEntries(), 0);
}

TEST_F(FilesWindowTest, EmptyFolderStillCompletes) {
  TVELMORAN w;
  w.FilePanel1->setFolder(root_ / "data");
  boxes_.answers = {MsgResult::Yes, MsgResult::Yes};
  w.SpeedButton34Click();
  const auto texts = boxes_.texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2], "Complete!!");
  EXPECT_EQ(texts[3].rfind("コンバートを使用しない場合は", 0), 0u);
}

TEST_F(FilesWindowTest, ExportWritesTheSlipAndReportsOnlyAfterACompleteWrite) {
  TVELMORAN w;
  w.NAME1->setText("山田");
  const fs::path out = root_ / "data" / "slip";
  boxes_.files = {out};
  w.TXTOUT();
  std::ifstream in(root_ / "data" / "slip.txt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const auto lines = SplitLines(bytes);
  ASSERT_EQ(lines.size(), 44u);
  EXPECT_EQ(utf8(lines[2]), "顧客名\t山田");
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"請求書データをテキストファイルで出力します。", "終了しました。"}));
  EXPECT_EQ(boxes_.beeps, 1);

  boxes_.clear();
  boxes_.files = {out};
  SetReplaceFaultForTest(ReplaceFault::Write);
  w.TXTOUT();
  SetReplaceFaultForTest(ReplaceFault::None);
  const auto texts = boxes_.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[1].find("Write Error(871)"), std::string::npos);
  EXPECT_EQ(boxes_.beeps, 0);

  // With the customer list showing, the list is what is exported.
  boxes_.clear();
  boxes_.answers = {MsgResult::No};
  w.SG_KView->show();
  w.TXTOUT();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"顧客データをテキストファイルで出力します。"});
}

}  // namespace
}  // namespace vm
