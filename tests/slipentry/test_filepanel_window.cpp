// The file panel in the main window: reading a sibling file into the slip, the bulk conversion
// of a folder of .QDX files, and the text export command.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "settings/textfile.h"
#include "files/filepanel.h"
#include "slipentry/mainwindow.h"
#include "store/sessioncopies.h"
#include "customers/customermaster.h"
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

// Each test gets its own temporary root. Slips, the index and customer files go to prog, the
// program folder. Files to read or convert are put in data. The window reads data through
// FilePanel1.
class FilesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Resolved with canonical because later checks compare root_ paths with folders the window
    // gives back, such as the quick-folder path and FilePanel1->folder().
    root_ = fs::canonical(dir_.path().toStdString());
    fs::create_directories(root_ / "prog");
    fs::create_directories(root_ / "data");
    SetProgramFolder(root_ / "prog");
    // Called in both SetUp and TearDown, so underscore copies left by one test never meet the
    // next.
    ResetUnderscoreCopies();
  }
  void TearDown() override {
    ResetUnderscoreCopies();
    SetProgramFolder({});
  }
  // Written in binary, so the CRLF endings and any raw bytes (a NUL, invalid Shift JIS) reach the
  // reader unchanged.
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / "data" / name, std::ios::binary) << bytes;
  }
  // Counts the live entries of main.idx by decoding entries until the bytes run out or one fails
  // to decode. A missing file reads as empty and gives 0. Each entry adds 1 only when its Deleted
  // flag is 0.
  int slipEntries() const {
    std::ifstream in(root_ / "prog" / "main.idx", std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), {});
    SpanReader r(b);
    int n = 0;
    SlipIndexEntry e;
    while (r.remaining() > 0 && Decode(r, e)) n += e.Deleted == 0;
    return n;
  }
  // The live slip headers of seikyuu1.db, in the order of main.idx.
  std::vector<DataRec> storedSlips() const {
    auto bytes = [this](const char* name) {
      std::ifstream in(root_ / "prog" / name, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string idx = bytes("main.idx"), heads = bytes("seikyuu1.db");
    std::vector<DataRec> out;
    SpanReader r(idx);
    SlipIndexEntry e;
    while (r.remaining() > 0 && Decode(r, e)) {
      if (e.Deleted != 0) continue;
      SpanReader h(std::string_view(heads).substr(size_t(e.HeaderOffset)));
      DataRec rec;
      EXPECT_TRUE(Decode(h, rec)) << e.BANGOU;
      out.push_back(rec);
    }
    return out;
  }
  // Rows of the customer list that hold a customer.
  int listedCustomers(const TVELMORAN& w) const {
    int n = 0;
    for (int r = 1; r < w.SG_K.rowCount(); ++r) n += !w.SG_K.cell(0, r).empty();
    return n;
  }
  // Finds a Panel10 button by object name; gives nullptr when there is none, which the callers
  // assert against.
  QToolButton* step(TVELMORAN& w, const char* name) { return w.Panel10->findChild<QToolButton*>(name); }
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

// FileListBox1DblClick reads the selected file, here the only one. The title comes from the file
// name, not from the file's lines. The panel is hidden after a read and FileCursor points at the
// file read.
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
  // The streamed message is only built when the check fails, that is when texts() is non-empty, so
  // front() always has an element.
  EXPECT_TRUE(boxes_.texts().empty()) << boxes_.texts().front();
}

// Two names that differ only in their second character, a question mark or an emoji. Each file is
// picked by its index in files(), and the check derives which one it is from filename(). So the
// order the panel lists them in does not matter.
TEST_F(FilesWindowTest, ReadingTakesTheSelectedFileNotOneThatShowsAlike) {
  put("a?.QDX", Qdx("QUESTION", "105", "2007-04-02", "0", ""));
  put("a\xF0\x9F\x98\x80.QDX", Qdx("EMOJI", "105", "2007-04-02", "0", ""));
  TVELMORAN w;
  ASSERT_TRUE(w.FilePanel1->setFolder(root_ / "data"));
  const auto files = w.FilePanel1->files();
  ASSERT_EQ(files.size(), 2u);
  for (size_t i = 0; i < files.size(); ++i) {
    const bool emoji = files[i].filename() != "a?.QDX";
    w.FilePanel1->select(int(i));
    w.FileListBox1DblClick();
    EXPECT_EQ(w.NAME1->text().toStdString(), emoji ? "EMOJI" : "QUESTION");
    EXPECT_EQ(w.TITLE->text().toStdString(), emoji ? "〓" : "?");  // the name after its first byte
    EXPECT_EQ(w.FilePanel1->FileCursor, int(i));
  }
}

// A NUL byte after the last line makes the file unreadable. ReadSiblingIntoSlip returns false,
// leaves the name and the grid as they were, and shows one warning that names the file and carries
// Error(862).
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

// The date "2007.0401" cannot be converted. The read still returns true and reports it with one
// message. DTP1 keeps its earlier date while the grid line is read.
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

// The first two files share name and postal code, so they register once; c.QDX has another postal
// code and registers again, two in all. d.QCX is listed but not converted, so three slips are
// stored. After the run ConversionMode is back at 0 and all four files are listed again.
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
  // The second run finds both customers already in SG_K and registers nothing, but it stores the
  // three slips again, 3 + 3 = 6 entries.
  w.SpeedButton32Click();
  EXPECT_EQ(boxes_.texts().back(), "Complete!!");
  EXPECT_EQ(registrations_, 2);  // found in the list this time
  EXPECT_EQ(slipEntries(), 6);
}

// a.QDX converts and is stored; b.QDX fails on its date and ends the run. c.QDX is never reached,
// so only one entry exists. No "Complete!!" appears, and the mode and file mask are restored
// anyway.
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

// Without a registration routine, the first file fails with the same run message a bad date gives,
// and no slip is stored.
TEST_F(FilesWindowTest, ConversionWithoutRegistrationStoresNothing) {
  put("a.QDX", Qdx("顧客A", "100", "2030/04/01", "0", ",,品1,,,1,個,100"));
  TVELMORAN w;
  w.RegisterHeaderCustomer = {};  // no registration routine
  w.FilePanel1->setFolder(root_ / "data");
  w.SpeedButton32Click();
  EXPECT_EQ(boxes_.texts().back(), "[ a.QDX ]\r\nError(-826)");
  EXPECT_EQ(slipEntries(), 0);
}

// Both questions are answered Yes. With no files the run still reports "Complete!!" as its third
// box, then a fourth box opening with the notice about not using the conversion.
TEST_F(FilesWindowTest, EmptyFolderStillCompletes) {
  TVELMORAN w;
  w.FilePanel1->setFolder(root_ / "data");
  boxes_.answers = {MsgResult::Yes, MsgResult::Yes};
  w.SpeedButton34Click();
  const auto texts = boxes_.texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2], "Complete!!");
  EXPECT_EQ(texts[3].rfind("コンバートを使用しない場合は", 0), 0u);
  EXPECT_EQ(w.FilePanel1->mask(), kSiblingFileMask);  // all four kinds listed again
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
  // With the write of the replace step failing, the second box carries "Write Error(871)" and
  // there is no beep. The beep belongs only to a complete write. The fault is reset at once so the
  // rest of the test writes normally.
  SetReplaceFaultForTest(ReplaceFault::Write);
  w.TXTOUT();
  SetReplaceFaultForTest(ReplaceFault::None);
  const auto texts = boxes_.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[1].find("Write Error(871)"), std::string::npos);
  EXPECT_EQ(boxes_.beeps, 0);

  // With the customer list showing, the list is what is exported.
  boxes_.clear();
  // Answering No to the first question stops the export. While SG_KView is shown, the question is
  // the one for customer data, not for the slip.
  boxes_.answers = {MsgResult::No};
  w.SG_KView->show();
  w.TXTOUT();
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"顧客データをテキストファイルで出力します。"});
}

// The export is one item of the slip grid's menu and one of its editors' menu, and each runs it.
TEST_F(FilesWindowTest, BothMenuItemsExportTheSlip) {
  TVELMORAN w;
  const std::pair<QMenu*, const char*> items[] = {{w.PopupMenu1, "XT1"}, {w.PopupMenu5, "EXT1"}};
  for (const auto& [menu, name] : items) {
    QAction* item = w.findChild<QAction*>(name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_TRUE(menu->actions().contains(item));
    boxes_.clear();
    boxes_.answers = {MsgResult::No};
    item->trigger();
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"請求書データをテキストファイルで出力します。"}) << name;
  }
}

// The quick-folder list answers the mouse: a click on a labelled row opens its folder, a double
// click on an empty row registers the browse folder there, the right button brings the list's
// menu.
TEST_F(FilesWindowTest, QuickFoldersOpenRegisterAndOfferTheirMenuByMouse) {
  fs::create_directories(root_ / "data" / "sub");
  TVELMORAN w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.FilePanel1->setFolder(root_ / "data");
  w.SpeedButton3Click();
  ASSERT_FALSE(w.Panel1->isHidden());
  GridView* view = w.DG1View;
  // Scrolls the row into view, then maps its cell centre into viewport coordinates. Model rows
  // exclude the header rows, so headerRows() is subtracted from the grid row.
  auto at = [&](int row) {
    view->scrollTo(view->gridModel()->index(row - view->gridModel()->headerRows(), 0));
    return view->viewport()->mapFrom(view, view->cellRect(0, row).center());
  };
  ASSERT_FALSE(view->cellRect(0, 2).isEmpty()) << "no cell to click";
  // The list's caption is shown whole, inside the panel.
  int captions = 0;
  // Only labels whose text starts with the quick-list caption count. Each must fit its text in its
  // width and lie inside its parent, and exactly one must exist.
  for (const QLabel* l : w.Panel1->findChildren<QLabel*>()) {
    if (!l->text().startsWith(QString::fromUtf8("[ クイック"))) continue;
    ++captions;
    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width());
    EXPECT_TRUE(l->parentWidget()->rect().contains(l->geometry()));
  }
  EXPECT_EQ(captions, 1);

  // A double click is a press and a release, then the second press.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(2));
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at(2));
  QCoreApplication::processEvents();
  // Row 2 was empty, so the double click registers the browse folder there: the folder's last name
  // in column 0 and its path, in Shift JIS, in column 1.
  EXPECT_EQ(w.DG1.cell(0, 2), "data");
  EXPECT_EQ(PathFromSjis(w.DG1.cell(1, 2)), root_ / "data");

  // The browse folder is moved away first, so the single click on row 2 is seen to open the
  // registered folder.
  w.FilePanel1->setFolder(root_ / "data" / "sub");
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(w.FilePanel1->folder(), root_ / "data");

  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at(4));
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at(4), view->viewport()->mapToGlobal(at(4)));
  QCoreApplication::sendEvent(view->viewport(), &menu);
  // The menu is hidden again so that no popup is left open when the window is destroyed.
  EXPECT_TRUE(w.FilePanel1->QuickMenu->isVisible());
  w.FilePanel1->QuickMenu->hide();
}

// The conversion through the real customer registration: kokyaku.idx and kokyaku.db get the
// customers, each slip carries its customer's code and its own date.
TEST_F(FilesWindowTest, BulkConversionRegistersThroughTheCustomerFiles) {
  put("a.QDX", Qdx("顧客A", "100", "2030/04/01", "0", ",,品1,,,1,個,100"));
  put("b.QDX", Qdx("顧客A", "100", "2030/04/02", "1", ",,品2,,,1,個,200"));
  put("c.QDX", Qdx("顧客A", "200", "2030/04/03", "0", ",,品3,,,1,個,300"));  // another postal code
  TVELMORAN w;
  ASSERT_EQ(listedCustomers(w), 0);
  w.FilePanel1->setFolder(root_ / "data");
  w.SpeedButton32Click();
  EXPECT_EQ(boxes_.texts().back(), "Complete!!");
  // Only the run's own question: registration and save ask nothing while converting.
  EXPECT_EQ(boxes_.texts().size(), 2u) << boxes_.texts().front();
  EXPECT_EQ(w.ConversionMode, 0);
  ASSERT_EQ(listedCustomers(w), 2);
  EXPECT_TRUE(fs::file_size(root_ / "prog" / "kokyaku.idx") > 0);
  EXPECT_TRUE(fs::file_size(root_ / "prog" / "kokyaku.db") > 0);
  std::map<std::string, int32_t> codeByYubin;
  for (int r = 1; r < w.SG_K.rowCount(); ++r)
    if (!w.SG_K.cell(kKCode, r).empty()) {
      EXPECT_EQ(utf8(w.SG_K.cell(kKName, r)), "顧客A");
      codeByYubin[w.SG_K.cell(kKYubin, r)] = std::stoi(w.SG_K.cell(kKCode, r));
    }
  ASSERT_EQ(codeByYubin.size(), 2u);
  std::vector<DataRec> slips = storedSlips();
  ASSERT_EQ(slips.size(), 3u);
  const struct {
    const char* yubin;
    QDate date;
    const char* item;
  } want[] = {{"100", {2030, 4, 1}, "品1"}, {"100", {2030, 4, 2}, "品2"}, {"200", {2030, 4, 3}, "品3"}};
  for (size_t i = 0; i < 3; ++i) {
    // storedSlips follows main.idx order, which here is a, b, c: slips 0 and 1 share the code of
    // postal code 100, and slip 2 has the code of 200.
    EXPECT_EQ(slips[i].K_CODE, codeByYubin[want[i].yubin]) << i;
    EXPECT_EQ(slips[i].YUBIN, want[i].yubin) << i;
    EXPECT_EQ(toQDate(slips[i].SlipDate), want[i].date) << i;
  }
  EXPECT_NE(slips[0].BANGOU, slips[1].BANGOU);
  EXPECT_NE(slips[1].BANGOU, slips[2].BANGOU);

  // A second run stores every slip again but finds both customers in the list.
  boxes_.clear();
  w.SpeedButton32Click();
  EXPECT_EQ(boxes_.texts().back(), "Complete!!");
  EXPECT_EQ(listedCustomers(w), 2);
  slips = storedSlips();
  ASSERT_EQ(slips.size(), 6u);
  // The three slips of the second run follow the first three in the index and carry the same codes
  // as in the first run.
  for (size_t i = 3; i < 6; ++i) EXPECT_EQ(slips[i].K_CODE, codeByYubin[want[i - 3].yubin]) << i;
}

// A malformed file ends the run at once with its own message and the run's, naming it; nothing
// of it is stored, neither the slip nor its customer.
struct MalformedCase {
  const char* what;
  std::string bytes;
  const char* fileCode;  // the reader's message, empty when the file reads but cannot convert
};

class MalformedConversion : public FilesWindowTest, public ::testing::WithParamInterface<MalformedCase> {};

// The malformed a.QDX comes before a good b.QDX, so ending at a leaves b unconverted. That is why
// nothing is stored and no customer is listed.
TEST_P(MalformedConversion, StoresNothingAndNamesTheFile) {
  const MalformedCase& c = GetParam();
  put("a.QDX", c.bytes);
  put("b.QDX", Qdx("顧客B", "100", "2030/04/01", "0", ",,品,,,1,個,100"));
  TVELMORAN w;
  w.FilePanel1->setFolder(root_ / "data");
  w.SpeedButton32Click();
  const auto texts = boxes_.texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts.back(), "[ a.QDX ]\r\nError(-826)");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Complete!!"), 0);
  // When the reader itself fails there are three boxes. The middle one names a.QDX and carries the
  // reader's code, the last one the run's -826.
  if (*c.fileCode) {
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[1].find("a.QDX"), std::string::npos) << texts[1];
    EXPECT_NE(texts[1].find(c.fileCode), std::string::npos) << texts[1];
  }
  EXPECT_TRUE(storedSlips().empty());
  EXPECT_EQ(listedCustomers(w), 0);
  // A kokyaku.idx that was never created or is still empty both pass.
  EXPECT_FALSE(fs::exists(root_ / "prog" / "kokyaku.idx") && fs::file_size(root_ / "prog" / "kokyaku.idx") > 0);
  EXPECT_EQ(w.ConversionMode, 0);
  EXPECT_EQ(w.FilePanel1->mask(), kSiblingFileMask);
}

// 4096 bytes from i × 7919 kept to the low byte. Since 7919 is odd, every block of 256 holds each
// byte value once, NUL, CR and LF included.
std::string Garbage() {
  std::string g;
  for (int i = 0; i < 4096; ++i) g += char((i * 7919) & 0xFF);
  return g;
}

// Cases with an empty code read as text but fail in conversion, so only the run's message is
// expected.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedConversion,
    ::testing::Values(
        MalformedCase{"BinaryGarbage", Garbage(), "Error(862)"},
        MalformedCase{"HugeLine", Qdx("顧客A", "100", "2030/04/01", "0", std::string(100000, 'x')), "Error(863)"},
        MalformedCase{"TooManyLines", std::string(6000, '\n'), "Error(863)"},
        MalformedCase{"InvalidSjis", Qdx("顧客A", "100", "2030/04/01", "0", ",,a") + "\x82\x20\r\n", "Error(862)"},
        MalformedCase{"DateWithOneDot", Qdx("顧客A", "100", "2030.0401", "0", ",,品,,,1,個,1"), ""},
        MalformedCase{"NoDateAtAll", Qdx("顧客A", "100", "", "0", ",,品,,,1,個,1"), ""},
        MalformedCase{"ImpossibleDate", Qdx("顧客A", "100", "2030/02/30", "0", ",,品,,,1,個,1"), ""}),
    [](const auto& info) { return std::string(info.param.what); });

// Files of every kind read from disk through the window and exported: the 13 header lines and
// the first grid row as the export writes them.
struct ImportExportCase {
  const char* name;
  std::vector<std::string> lines;  // UTF-8 lines of the file
  std::vector<std::string> header;  // the 13 header lines (UTF-8), 伝票№ and 日付 excepted
  const char* date;                 // line 9's date, empty for the slip's own date
  const char* row1;                 // line 15 of the export
};

class ImportExport : public FilesWindowTest, public ::testing::WithParamInterface<ImportExportCase> {};

TEST_P(ImportExport, FileReadThenExportedLineByLine) {
  const ImportExportCase& c = GetParam();
  std::string bytes;
  for (const auto& l : c.lines) bytes += sj(l) + "\r\n";
  put(c.name, bytes);
  TVELMORAN w;
  w.FilePanel1->setFolder(root_ / "data");
  ASSERT_TRUE(w.ReadSiblingIntoSlip(root_ / "data" / c.name));
  boxes_.clear();
  boxes_.files = {root_ / "data" / "out"};
  w.TXTOUT();
  std::ifstream in(root_ / "data" / "out.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  const auto lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 44u);
  for (size_t i = 0; i < 13; ++i) {
    if (i == 1) {
      EXPECT_EQ(lines[i], sj("伝票№") + "\t" + w.BangouText());
    } else if (i == 8) {
      const std::string date = *c.date ? std::string(c.date) : FormatDateTime("yyyy/MM/dd", fromQDate(w.DTP1->date()));
      EXPECT_EQ(utf8(lines[i]), "日付\t" + date);
    } else {
      EXPECT_EQ(utf8(lines[i]), c.header[i]) << "line " << i + 1;
    }
  }
  EXPECT_EQ(utf8(lines[14]), c.row1);
  // Row 2 of the export is its row number followed by 12 empty cells, 13 columns in all, as row 1
  // also has.
  EXPECT_EQ(lines[15], "2" + std::string(12, '\t'));
  EXPECT_EQ(boxes_.texts().back(), "終了しました。");
}

std::vector<std::string> Estimate(int firstLine, const char* l15, const char* l16, const char* row) {
  std::vector<std::string> l(size_t(firstLine - 1));
  l[0] = "見積先";
  l[3] = "無視される題";
  l[14] = l15;
  l[15] = l16;
  l.push_back(row);
  return l;
}

// Named by index, since gtest test names take only ASCII letters, digits and underscores, and the
// file names are Japanese.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ImportExport,
    ::testing::Values(
        ImportExportCase{"請求【甲】工事.QCX",
                         {"山田商事", "", "", "099-999-9999", "2007-04-01", "", "", "", "03-1111-2222", "本社", "",
                          "", "", ",,ボルト,,M8,10,本,120,80"},
                         {"ファイル名\t工事", "", "顧客名\t山田商事", "顧客名2\t", "敬称\t", "〒\t", "住所\t",
                          "住所2\t", "", "03-1111-2222", "税区分\t外税", "消費税額\t60", "担当者\t"},
                         "2007/04/01",
                         "1\t\tボルト\t\tM8\t10\t本\t120\t80\t1200\t800\t66.6\t"},
        ImportExportCase{"2007年4月1日外構.QDX",
                         {"山田商事", "港区1", "3F", "105-0001", "2007.04.02", "営業部", "", "御中", "03-1", "2", "",
                          "", "", ",,工事,,,1,式,10000"},
                         {"ファイル名\t外構", "", "顧客名\t山田商事", "顧客名2\t営業部", "敬称\t御中",
                          "〒\t105-0001", "住所\t港区1", "住所2\t3F", "", "03-1", "税区分\t非課税", "消費税額\t0",
                          "担当者\t"},
                         "2007/04/02",
                         "1\t\t工事\t\t\t1\t式\t10000\t\t10000\t\t\t"},
        ImportExportCase{"見積【乙】機械.QAX", Estimate(21, "1", "", "9,A,x,x,x,x,x,見積品,,大,2,台,300,100"),
                         {"ファイル名\t機械", "", "顧客名\t見積先", "顧客名2\t", "敬称\t", "〒\t", "住所\t", "住所2\t",
                          "", "", "税区分\t外税", "消費税額\t30", "担当者\t"},
                         "",
                         "1\tA\t見積品\t\t大\t2\t台\t300\t100\t600\t200\t33.3\t"},
        ImportExportCase{"見積【丙】電気.QBX", Estimate(28, "", "", "9,,x,x,x,x,x,配線,1,,3,m,100,"),
                         {"ファイル名\t電気", "", "顧客名\t見積先", "顧客名2\t", "敬称\t", "〒\t", "住所\t", "住所2\t",
                          "", "", "税区分\t外税", "消費税額\t0", "担当者\t"},
                         "",
                         "1\t\t配線\t1\t\t3\tm\t100\t\t300\t\t\t"}),
    [](const auto& info) { return std::string("Case") + std::to_string(info.index); });

// Panel10: 先頭, 前, 次 and 最後 read the file they reach; コンバート開始 starts the conversion.
TEST_F(FilesWindowTest, StepButtonsReadTheFilesInListOrder) {
  // One-line files of three kinds, listed a, b, c. The table traces each button: at the last file
  // 次 reads nothing and the cursor stays at 2, and at the first file 前 reads nothing and it stays
  // at 0.
  put("a.QCX", "A\r\n");
  put("b.QDX", "B\r\n");
  put("c.QAX", "C\r\n");
  TVELMORAN w;
  w.FilePanel1->setFolder(root_ / "data");
  ASSERT_TRUE(w.Panel10->isHidden());
  w.SpeedButton3Click();
  EXPECT_FALSE(w.Panel10->isHidden());
  const struct {
    const char* button;
    const char* name1;  // empty: nothing read
    int cursor;
  } steps[] = {{"SpeedButton7", "A", 0},  {"SpeedButton9", "B", 1}, {"SpeedButton9", "C", 2},
               {"SpeedButton9", "", 2},   {"SpeedButton8", "B", 1}, {"SpeedButton10", "C", 2},
               {"SpeedButton8", "B", 1},  {"SpeedButton8", "A", 0}, {"SpeedButton8", "", 0}};
  for (const auto& s : steps) {
    QToolButton* b = step(w, s.button);
    ASSERT_NE(b, nullptr) << s.button;
    // NAME1 is set to "-" before each click, so a step that reads no file shows as an unchanged
    // "-".
    w.NAME1->setText("-");
    b->click();
    EXPECT_EQ(w.NAME1->text().toStdString(), *s.name1 ? s.name1 : "-") << s.button;
    EXPECT_EQ(w.FilePanel1->FileCursor, s.cursor) << s.button;
  }
  EXPECT_EQ(step(w, "SpeedButton7")->text().toStdString(), "先頭");
  EXPECT_EQ(step(w, "SpeedButton32")->text().toStdString(), "コンバート開始");
  boxes_.clear();
  // Answering No to the folder question of コンバート開始 ends the run after that single box.
  boxes_.answers = {MsgResult::No};
  step(w, "SpeedButton32")->click();
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0].rfind("フォルダ\r\r", 0), 0u);
  // Closing the file panel takes the step buttons with it.
  w.SpeedButton3Click();
  w.SpeedButton3Click();
  EXPECT_TRUE(w.Panel1->isHidden());
  EXPECT_TRUE(w.Panel10->isHidden());
}

// Tells the test what the window looked like when a box came up.
class WatchingDialogs : public ScriptedDialogs {
 public:
  // Runs before the scripted answer is taken, so the test sees the window as it was when the box
  // came up.
  std::function<void()> onMessage;
  MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                    const std::string& caption = {}) override {
    if (onMessage) onMessage();
    return ScriptedDialogs::message(text, icon, buttons, caption);
  }
};

// The notice comes before every toggle, also the one that closes the panel.
TEST_F(FilesWindowTest, FileButtonShowsTheNoticeBeforeOpeningAndBeforeClosing) {
  const std::string notice =
      "これは「VELMORAN見積書」・「VELMORAN請求書」のデータを表示します。\r\n"
      "「VELMORAN販売管理2007」のデータは「一覧」ボタンで表示して下さい。";
  TVELMORAN w;
  ASSERT_TRUE(w.Panel1->isHidden());
  // Three toggles: open, close, open. A fresh WatchingDialogs each pass means the texts hold that
  // click's boxes only. At the notice the panel must still be hidden exactly when the click is
  // about to show it.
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
TEST_F(FilesWindowTest, QdxTaxKindReachesTheHeaderAndAnUnknownOneLeavesTheBlankSlipsKind) {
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
