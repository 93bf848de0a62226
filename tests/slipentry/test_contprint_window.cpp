// The main window's part: the continuous-printing commands on the customer list, a run that
// fills the real header and presses 印刷, and the database deletion releasing the streams the
// window holds.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "program_folder_shared.h"
#include "platform/filestream.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "customers/customermaster.h"
#include "slipentry/mainwindow.h"
#include "store/sessioncopies.h"
#include "slip/slipio.h"
#include "store/records.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

class ContPrintWindowTest : public slipentry_test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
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
  // The window shows again what it showed before the run.
  EXPECT_EQ(w.NAME1->text(), "");
  EXPECT_EQ(w.NAME2->text(), "");
  EXPECT_EQ(w.ADD2->text(), "");
  EXPECT_EQ(w.BangouText(), "1500");
  EXPECT_EQ(w.ContinuousPrintRunning, 0);
  EXPECT_EQ(w.ContinuousPrintSkipSetup, 0);
  ASSERT_FALSE(dialogs_.texts().empty());
  EXPECT_EQ(dialogs_.texts().back(), "終了しました。\r\n\r\n\r\n\r\n");

  action(w, "N89")->trigger();
  EXPECT_EQ(w.SG_K.cell(kKMark, 1), "");
  EXPECT_EQ(w.SG_K.cell(kKMark, 2), "");
}

// The run through the real 印刷 on the virtual printer: one job per marked customer with that
// customer in the header and the next number, BANGO.INI written, set.db untouched, and the
// printer-setup dialog only for the first customer.
TEST_F(ContPrintWindowTest, ThreeMarkedCustomersPrintThreeNumberedSlips) {
  TVELMORAN w;
  const char* names[] = {"山田商店", "佐藤工業", "鈴木商会", "田中建設"};
  for (int r = 1; r <= 4; ++r)
    w.SG_K.setRowCells(r, {std::to_string(1000 + r), sj("ｱｲ"), sj(names[r - 1]), "", "100-000" + std::to_string(r),
                           sj("東京都"), "", "", r == 2 ? "" : "1", ""});
  w.SEIKYUU->setChecked(true);
  w.SetPrnSIndex(0);
  w.KEISYOU->setEditText(QString::fromUtf8("様"));
  w.SG1.setRowCells(1, {"1", "", sj("品物"), "", "", "2", sj("個"), "150", "", "", "", ""});
  w.SetBangouText("1500");
  const auto readSetDb = [this] {
    std::ifstream in(folder_ / "set.db", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string setDb = readSetDb();
  ASSERT_FALSE(setDb.empty());

  struct Job {
    std::string bangou, name1;
    bool printed;
    bool operator==(const Job&) const = default;
  };
  std::vector<Job> jobs;
  // Runs after the window's own handler of the button, that is after the job has ended.
  QObject::connect(w.SpeedButton6, &QToolButton::clicked, [&] {
    std::error_code ec;
    const fs::path out = folder_ / "out.pdf";
    const bool printed = fs::exists(out) && fs::file_size(out) > 0;
    if (printed) fs::rename(out, folder_ / ("out" + std::to_string(jobs.size()) + ".pdf"), ec);
    jobs.push_back({w.BangouText(), utf8(toSjis(w.NAME1->text())), printed});
  });
  dialogs_.clear();

  w.objectN74TMenuItem1Click();

  // The unmarked customer is skipped and takes no number.
  const std::vector<Job> want = {{"1501", "山田商店", true}, {"1502", "鈴木商会", true}, {"1503", "田中建設", true}};
  EXPECT_EQ(jobs.size(), 3u);
  for (size_t i = 0; i < std::min(jobs.size(), want.size()); ++i) {
    EXPECT_EQ(jobs[i].bangou, want[i].bangou) << i;
    EXPECT_EQ(jobs[i].name1, want[i].name1) << i;
    EXPECT_TRUE(jobs[i].printed) << i;
  }
  std::ifstream bango(folder_ / "BANGO.INI", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(bango)), {}), "1503\r\n");
  EXPECT_EQ(w.BangouText(), "1500");
  EXPECT_EQ(readSetDb(), setDb);
  int setups = 0;
  for (const RecordedBox& b : dialogs_.boxes) setups += b.kind == "printer";
  EXPECT_EQ(setups, 1);
  EXPECT_EQ(w.ContinuousPrintRunning, 0);
  EXPECT_EQ(w.ContinuousPrintSkipSetup, 0);
  EXPECT_EQ(dialogs_.texts().back(), "終了しました。\r\n\r\n\r\n\r\n");
}

// The run prints other customers' names on the slip on the screen; afterwards the window shows
// that slip as it was, so 登録 stores it under its own customer and number, never under one
// customer's code with another's name and a number the counter issues again.
TEST_F(ContPrintWindowTest, AfterTheRunTheSlipIsSavedUnderItsOwnCustomerAndNumber) {
  TVELMORAN w;
  const std::pair<QLineEdit*, const char*> own[] = {{w.KCODE, "1025"},   {w.NAME1, "山田商店"},
                                                    {w.NAME2, "本社"},   {w.YUBIN, "100-0001"},
                                                    {w.ADD1, "東京都"},  {w.ADD2, "1-1"}};
  for (const auto& [edit, text] : own) edit->setText(QString::fromUtf8(text));
  w.SG1.setRowCells(1, {"1", "", sj("品物"), "", "", "2", sj("個"), "150", "", "", "", ""});
  const std::string number = w.BangouText();
  ASSERT_FALSE(number.empty());
  w.SG_K.setRowCells(1, {"1023", sj("ｻﾄ"), sj("佐藤工業"), "", "200-0002", sj("横浜市"), "2-2", "", "1", ""});
  w.SG_K.setRowCells(2, {"1024", sj("ｽｽﾞ"), sj("鈴木商会"), "", "300-0003", sj("大阪市"), "3-3", "", "1", ""});

  w.objectN74TMenuItem1Click();

  for (const auto& [edit, text] : own) EXPECT_EQ(edit->text(), QString::fromUtf8(text)) << edit->objectName().toStdString();
  EXPECT_EQ(w.BangouText(), number);
  dialogs_.clear();
  EXPECT_EQ(w.SpeedButton5Click(), SaveResult::Saved);
  DataRec h;
  ASSERT_TRUE(ReadSlipHeaderAt(0, h));
  EXPECT_EQ(std::to_string(h.BANGOU), number);
  EXPECT_EQ(h.K_CODE, 1025);
  EXPECT_EQ(h.NAME1, sj("山田商店"));
  EXPECT_EQ(h.ADD1, sj("東京都"));
}

// 設定 > the dialog's データベースの削除 button reaches the deletion of the main window's store:
// Yes, Yes, No, Yes backs up every data file byte for byte and keeps the customer files.
TEST_F(ContPrintWindowTest, SettingsDialogButtonEmptiesTheDatabaseKeepingCustomers) {
  TVELMORAN w;
  w.NAME1->setText(QString::fromUtf8("山田商店"));
  w.SpeedButton50Click();  // a customer, so the customer files exist
  const auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  std::map<std::string, std::string> before;
  for (const char* name : {"main.idx", "seikyuu1.db", "seikyuu2.db", "nyuukin.db", "kokyaku.idx", "kokyaku.db", "set.db"})
    if (fs::exists(folder_ / name)) before[name] = read(folder_ / name);
  ASSERT_TRUE(before.count("set.db"));
  ASSERT_TRUE(before.count("kokyaku.idx"));
  ASSERT_TRUE(before.count("kokyaku.db"));
  bool clicked = false;
  w.RunModal = [&](QDialog& d) {
    auto* b = d.findChild<QToolButton*>("SpeedButton22");
    ASSERT_NE(b, nullptr);
    dialogs_.clear();
    dialogs_.answers = {MsgResult::Yes, MsgResult::Yes, MsgResult::No, MsgResult::Yes};
    b->click();
    clicked = true;
  };

  w.SpeedButton1Click();

  ASSERT_TRUE(clicked);
  const auto texts = dialogs_.texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "終了しました。\r\n\r\n一度、VELMORAN販売管理を終了してください。");
  EXPECT_EQ(w.Store.setDb(), nullptr);
  std::map<std::string, std::string> backups;
  for (const auto& e : fs::directory_iterator(folder_)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("削除", 0) == 0) backups[n.substr(std::string("削除").size() + 14)] = read(e.path());
  }
  EXPECT_EQ(backups, before);
  for (const auto& [name, bytes] : before) {
    const bool kept = name == "kokyaku.idx" || name == "kokyaku.db";
    EXPECT_EQ(fs::exists(folder_ / name), kept) << name;
    if (kept) { EXPECT_EQ(read(folder_ / name), bytes) << name; }
  }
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
