// The main window on temporary program folders: start-up, closing and destruction.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "controls/sanumedit.h"
#include "files/filepanel.h"
#include "platform/filestream.h"
#include "parts/partspanel.h"
#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "program_folder_shared.h"
#include "settings/textfile.h"
#include "slipentry/mainwindow.h"
#include "store/datastore.h"
#include "store/sessioncopies.h"
#include "store/records.h"
#include "support/odd_entries.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

using slipentry_test::ReadAll;
using slipentry_test::WriteAll;

std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

class MainWindowTest : public slipentry_test::ProgramFolderTest {
 protected:
  SetRec readSetDb() {
    const std::string bytes = ReadAll(folder_ / "set.db");
    SpanReader r(bytes);
    SetRec rec;
    EXPECT_TRUE(Decode(r, rec));
    return rec;
  }
  void writeSetDb(int32_t slip, int32_t customer) {
    SetRec rec;
    rec.NextSlipNo = slip;
    rec.NextCustomerCode = customer;
    rec.FiscalYearStart = 39000;
    WriteAll(folder_ / "set.db", Encode(rec));
  }
  // The folder as a session left it that overwrote slip 1001 (headers of no lines) and was cut
  // off between the new index entry and the flag of the earlier one: its copies, whole (an empty
  // copy for each file not there yet), and the two live entries. Returns main.idx as written.
  std::string overwriteOf1001CutOff() {
    ResetUnderscoreCopies();
    for (const auto& e : fs::directory_iterator(folder_))
      if (e.path().filename() != "set.db") fs::remove(e.path());
    DataRec h;
    h.BANGOU = 1001;
    const std::string one = Encode(h);
    const std::string idx =
        Encode(SlipIndexEntry{1001, 0, 7, 0, -1}) + Encode(SlipIndexEntry{1001, 0, 7, static_cast<int32_t>(one.size()), -1});
    for (const char* name : kDataFiles) WriteAll(folder_ / ("_" + std::string(name)), "");
    WriteAll(folder_ / "_main.idx", idx.substr(0, kSlipIndexEntrySize));
    WriteAll(folder_ / "_seikyuu1.db", one);
    fs::copy_file(folder_ / "set.db", folder_ / "_set.db", fs::copy_options::overwrite_existing);
    WriteAll(folder_ / "main.idx", idx);
    WriteAll(folder_ / "seikyuu1.db", one + one);
    return idx;
  }
};

TEST_F(MainWindowTest, FreshFolderGetsOnlyTheCounterFile) {
  {
    TVELMORAN w;
    EXPECT_EQ(VELMORAN, &w);
    EXPECT_EQ(w.Bangou->text(), "1001");
    EXPECT_EQ(w.NewNumberPending, 1);
    EXPECT_EQ(w.DatabaseAbnormal, 0);
    EXPECT_EQ(FilesIn(folder_), std::set<std::string>{"set.db"});
    // held for the life of the window
    EXPECT_EQ(FileStream::open(folder_ / "set.db", OpenMode::ReadWrite), nullptr);
    const SetRec rec = readSetDb();
    EXPECT_EQ(rec.NextSlipNo, 1001);
    EXPECT_EQ(rec.NextCustomerCode, 1001);
    EXPECT_EQ(rec.NextStatementNo, 1001);
    EXPECT_EQ(rec.NextPaymentNo, 1001);
    EXPECT_NEAR(rec.FiscalYearStart, fromQDateTime(QDateTime::currentDateTime()), 1.0);
  }
  EXPECT_TRUE(dialogs_.boxes.empty()) << dialogs_.texts()[0];
  EXPECT_EQ(VELMORAN, nullptr);
  // Destruction released set.db.
  EXPECT_NE(FileStream::open(folder_ / "set.db", OpenMode::ReadWrite), nullptr);
}

TEST_F(MainWindowTest, StoredSlipNumberRaisesTheCounter) {
  writeSetDb(1200, 1001);
  std::string idx = Encode(SlipIndexEntry{1001, 0, 7, 0, -1}) + Encode(SlipIndexEntry{1500, 1, 7, 10, -1}) +
                    Encode(SlipIndexEntry{1400, 0, 7, 20, -1});
  WriteAll(folder_ / "main.idx", idx);
  {
    TVELMORAN w;
    EXPECT_EQ(w.Bangou->text(), "1501");
    EXPECT_EQ(w.DatabaseAbnormal, 0);
  }
  EXPECT_EQ(readSetDb().NextSlipNo, 1501);
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(MainWindowTest, StoredCustomerRaisesTheCustomerCounter) {
  writeSetDb(1200, 1001);
  KyakuRec old;
  old.K_CODE = 2050;
  old.NAME1 = sj("旧商店");
  old.Deleted = 1;
  KyakuRec live = old;
  live.Deleted = 0;
  live.NAME1 = sj("山田商店");
  live.FURI = sj("ﾔﾏﾀﾞ");
  KyakuRec other;
  other.K_CODE = 1005;
  other.NAME1 = sj("鈴木");
  WriteAll(folder_ / "kokyaku.db", Encode(old) + Encode(live) + Encode(other));
  {
    TVELMORAN w;
    EXPECT_EQ(w.SG_K.cell(0, 1), "2050");
    EXPECT_EQ(utf8(w.SG_K.cell(2, 1)), "山田商店");
    EXPECT_EQ(w.SG_K.cell(1, 1), sj("ﾔﾏ"));
    EXPECT_EQ(w.SG_K.cell(0, 2), "1005");
    EXPECT_EQ(w.SG_K.cell(0, 3), "");
  }
  EXPECT_EQ(readSetDb().NextCustomerCode, 2051);
  EXPECT_EQ(dialogs_.texts(),
            std::vector<std::string>{"顧客コードの使用最大値は [ 2050 ] です。\r\n\r\n顧客コードの開始コード設定を [ 2051 ] に設定しました。"});
  dialogs_.clear();
  { TVELMORAN again; }
  EXPECT_TRUE(dialogs_.boxes.empty());  // already above: nothing shown
}

TEST_F(MainWindowTest, CounterAtTheLimitMarksTheDatabaseAbnormal) {
  writeSetDb(998000, 1001);
  {
    TVELMORAN w;
    EXPECT_EQ(w.Bangou->text(), "");
    EXPECT_EQ(w.DatabaseAbnormal, 1);
    WriteAll(folder_ / "_main.idx", "copy");
  }
  ASSERT_FALSE(dialogs_.texts().empty());
  EXPECT_EQ(dialogs_.texts().back(), "Error(7073)\r\n");
  // Copies of a session in which the database went wrong stay for restoring.
  EXPECT_TRUE(fs::exists(folder_ / "_main.idx"));
}

TEST_F(MainWindowTest, DestructionRemovesTheSessionCopies) {
  {
    TVELMORAN w;
    WriteAll(folder_ / "main.idx", "");
    ASSERT_TRUE(MakeUnderscoreCopies());
    EXPECT_TRUE(fs::exists(folder_ / "_set.db"));
    EXPECT_TRUE(fs::exists(folder_ / "_main.idx"));
  }
  for (const char* name : kDataFiles) EXPECT_FALSE(fs::exists(folder_ / (std::string("_") + name))) << name;
  EXPECT_TRUE(fs::exists(folder_ / "set.db"));
}

// A run that ended with the database abnormal (or was cut off) left its session copies: they
// hold what a restore needs. The next start keeps them under their date, never makes its own
// copies over them, and its normal exit removes only its own.
TEST_F(MainWindowTest, CopiesOfAnAbnormalSessionAreKeptUnderTheirDate) {
  const QDateTime made(QDate(2024, 6, 10), QTime(9, 30, 15));
  for (const char* name : {"_main.idx", "_set.db"}) {
    WriteAll(folder_ / name, std::string("earlier ") + name);
    QFile f(QString::fromStdString((folder_ / name).string()));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(made, QFileDevice::FileModificationTime));
  }
  // A still earlier keep of the same second is not overwritten either: the set takes the next.
  WriteAll(folder_ / "20240610093015_main.idx", "kept before");
  {
    TVELMORAN w;
    EXPECT_FALSE(fs::exists(folder_ / "_main.idx"));
    EXPECT_FALSE(fs::exists(folder_ / "_set.db"));
    EXPECT_EQ(ReadAll(folder_ / "20240610093016_main.idx"), "earlier _main.idx");
    EXPECT_EQ(ReadAll(folder_ / "20240610093016_set.db"), "earlier _set.db");
    ASSERT_TRUE(MakeUnderscoreCopies());
    EXPECT_EQ(ReadAll(folder_ / "_set.db"), ReadAll(folder_ / "set.db"));
  }
  EXPECT_FALSE(fs::exists(folder_ / "_set.db"));
  EXPECT_EQ(ReadAll(folder_ / "20240610093015_main.idx"), "kept before");
  EXPECT_EQ(ReadAll(folder_ / "20240610093016_main.idx"), "earlier _main.idx");
  EXPECT_EQ(ReadAll(folder_ / "20240610093016_set.db"), "earlier _set.db");
}

// A session cut off while it overwrote slip 1001, before the earlier version was flagged. The
// start repairs it and is itself cut off while it gives up the session's copies: the user has
// been told what was done before the first copy went, and the start after it, finding the set
// given up in part, says nothing. Told once.
TEST_F(MainWindowTest, RepairIsToldBeforeTheCopiesAreGivenUp) {
  DataRec first, second;
  first.BANGOU = second.BANGOU = 1001;
  second.NetAmount = Currency::fromYen(500);
  const std::string idx1 = Encode(SlipIndexEntry{1001, 0, kFormatVersion, 0, kNoLines});
  const std::string s1 = Encode(first);
  WriteAll(folder_ / "set.db", Encode(NewSetRec()));
  // The folder as the cut-off session left it: its copies and the overwrite appended.
  auto leftBySession = [&] {
    for (const char* name : kDataFiles) {
      const std::string n = name;
      WriteAll(folder_ / ("_" + n), n == "main.idx" ? idx1 : n == "seikyuu1.db" ? s1 : n == "set.db" ? ReadAll(folder_ / n) : "");
    }
    WriteAll(folder_ / "main.idx",
             idx1 + Encode(SlipIndexEntry{1001, 0, kFormatVersion, static_cast<int32_t>(s1.size()), kNoLines}));
    WriteAll(folder_ / "seikyuu1.db", s1 + Encode(second));
  };
  leftBySession();
  for (int renamed = 0; renamed < 2; ++renamed) {
    SCOPED_TRACE(::testing::Message() << renamed << " renamed");
    std::vector<std::string> atTheCut;
    vm::testing::SetGivingUpCut(renamed, [&] {
      atTheCut = dialogs_.texts();
      throw std::runtime_error("cut off");  // the start ends here
    });
    { TVELMORAN w; }
    vm::testing::SetGivingUpCut(-1);
    ASSERT_FALSE(atTheCut.empty());
    EXPECT_EQ(atTheCut.front().rfind("前回の異常終了で中断された更新を修復しました。\r\n完了した更新: 伝票 1001", 0), 0u)
        << atTheCut.front();
    EXPECT_EQ(ReadAll(folder_ / "main.idx")[kDeletedOffset], 1);
    dialogs_.clear();
    if (renamed == 0) {
      // Nothing renamed yet: the next start tells it again, from the files as found it kept.
      { TVELMORAN again; }
      ASSERT_FALSE(dialogs_.texts().empty());
      EXPECT_EQ(dialogs_.texts().front().rfind("前回の異常終了で中断された更新を修復しました。\r\n完了した更新: 伝票 1001", 0), 0u);
      dialogs_.clear();
      // Put back as the session left it, for the cut after one rename.
      for (const auto& e : fs::directory_iterator(folder_))
        if (std::isdigit(static_cast<unsigned char>(e.path().filename().string()[0]))) fs::remove(e.path());
      leftBySession();
      ResetUnderscoreCopies();
    } else {
      { TVELMORAN again; }
      for (const std::string& t : dialogs_.texts()) EXPECT_EQ(t.find("前回の異常終了"), std::string::npos) << t;
    }
  }
}

// Fails the first write to one data file (the observer hears of a change just before the write
// is tried).
class FailWritesTo : public testing::FileObserver {
 public:
  explicit FailWritesTo(std::string name) : name_(std::move(name)) {
    testing::SetFileObserver(this);
    testing::SetWriteFault([this](int) { return last_ == name_ && !std::exchange(failed_, true); });
  }
  ~FailWritesTo() override {
    testing::SetWriteFault({});
    testing::SetFileObserver(nullptr);
  }
  void changing(const fs::path& p) override { last_ = p.filename().string(); }
  void synced(const fs::path&) override {}

 private:
  std::string name_, last_;
  bool failed_ = false;
};

// An overwrite of slip 1001 cut off after its index entry and before the earlier one was flagged:
// two live entries. The start flags the earlier version silently; a start whose repair fails
// shows one coded message, changes nothing, refuses saves and keeps the session copies.
TEST_F(MainWindowTest, StartRepairsASlipLiveTwiceOrSaysItCouldNot) {
  writeSetDb(1200, 1001);
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the repair fails" : "the repair goes through");
    dialogs_.clear();
    const std::string idx = overwriteOf1001CutOff(), s1 = ReadAll(folder_ / "seikyuu1.db");
    {
      std::optional<FailWritesTo> fault;
      if (fails) fault.emplace("seikyuu1.db");
      TVELMORAN w;
      fault.reset();
      EXPECT_EQ(w.DatabaseAbnormal, fails ? 1 : 0);
      if (fails) {
        EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"seikyuu1.db の中断された更新を修復できませんでした。Error(996)"});
        dialogs_.clear();
        EXPECT_EQ(w.SpeedButton5Click(), SaveResult::Refused);
      } else {
        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        EXPECT_NE(dialogs_.texts()[0].find("完了した更新: 伝票 1001"), std::string::npos) << dialogs_.texts()[0];
      }
    }
    std::string wantIdx = idx, wantS1 = s1;
    if (!fails) {
      wantIdx[kDeletedOffset] = 1;
      wantS1[kDeletedOffset] = 1;
    }
    EXPECT_EQ(ReadAll(folder_ / "main.idx"), wantIdx);
    EXPECT_EQ(ReadAll(folder_ / "seikyuu1.db"), wantS1);
    // The cut-off session's copies stay for the next start only where the repair failed; the
    // files as the repair found them are kept either way.
    EXPECT_EQ(fs::exists(folder_ / "_main.idx"), fails);
    if (fails) {
      EXPECT_EQ(ReadAll(folder_ / "_main.idx"), idx.substr(0, kSlipIndexEntrySize));
    }
    int keptAsFound = 0;
    for (const auto& e : fs::directory_iterator(folder_)) {
      const std::string n = e.path().filename().string();
      if (n.size() == 23 && n.substr(14) == "_main.idx" && ReadAll(e.path()) == idx) ++keptAsFound;
    }
    EXPECT_EQ(keptAsFound, 1);
  }
}

// A start whose repair cannot keep the files as found: on a full disk a refused save says that
// room and a new start complete the repair (a restore would lose the cut-off session); on any
// other failure it asks for the restore as before.
TEST_F(MainWindowTest, SaveRefusedAfterARepairWithoutRoomSaysRoomCompletesIt) {
  writeSetDb(1200, 1001);
  const struct {
    int error;
    const char* refusal;
  } cases[] = {
      {ENOSPC,
       "データベースが異常です。登録を中止します。\r\n\r\n"
       "ディスクの空きが足りないため、前回の異常終了で中断された更新を修復できませんでした。"
       "ディスクの空きを増やしてから起動し直すと、修復が完了します。"},
      {EIO, "データベースが異常です。登録を中止します。\r\n\r\nバックアップファイルを復元してください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    dialogs_.clear();
    const std::string idx = overwriteOf1001CutOff();
    testing::SetWriteFault([](int n) { return n == 1; });  // the first copy of the files as found
    testing::SetWriteFaultError(c.error);
    TVELMORAN w;
    testing::SetWriteFault({});
    ASSERT_EQ(w.DatabaseAbnormal, 1);
    ASSERT_EQ(dialogs_.texts().size(), 1u);
    EXPECT_NE(dialogs_.texts()[0].find("Error(996)"), std::string::npos) << dialogs_.texts()[0];
    dialogs_.clear();
    EXPECT_EQ(w.SpeedButton5Click(), SaveResult::Refused);
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{c.refusal});
    EXPECT_EQ(ReadAll(folder_ / "main.idx"), idx);
  }
}

// A session saved slip 1002 and was cut off; main.idx, kokyaku.idx or nyuukin.db then ends in
// zeros (a file system that kept the size but lost the bytes), with and without the session's
// copies. 最後 shows slip 1002 as saved, and 登録 saves it again under its number: slip 1001 is
// never shown or saved over under a number 0, and no box names a number 0.
TEST_F(MainWindowTest, ZeroTailsShowAndSaveNoStandIn) {
  writeSetDb(1003, 1002);
  DataRec h1, h2;
  h1.BANGOU = 1001;
  h2.BANGOU = 1002;
  h1.K_CODE = h2.K_CODE = 1001;
  h1.SlipDate = h2.SlipDate = 45000;
  h1.NAME1 = h2.NAME1 = sj("山田商店");
  SeqRec l1, l2;
  l1.BANGOU = 1001;
  l1.K_CODE = 1001;
  l1.SlipDate = 45000;
  l1.ItemName = sj("ボルト");
  l1.Amount = Currency::fromYen(245300);
  l2 = l1;
  l2.BANGOU = 1002;
  l2.ItemName = sj("ナット");
  KyakuRec k;
  k.K_CODE = 1001;
  k.NAME1 = sj("山田商店");
  NewkinRec p;
  p.PaymentNo = 1001;
  p.K_CODE = 1001;
  const std::string s1Before = Encode(h1), s2Before = Encode(l1) + Encode(l1);
  const std::string idxBefore = Encode(SlipIndexEntry{1001, 0, 7, 0, 0});
  const std::map<std::string, std::string> before = {
      {"main.idx", idxBefore},       {"seikyuu1.db", s1Before},
      {"seikyuu2.db", s2Before},     {"kokyaku.idx", Encode(CustomerIndexEntry{1001, 0, 0})},
      {"kokyaku.db", Encode(k)},     {"nyuukin.db", Encode(p)}};
  std::map<std::string, std::string> saved = before;
  saved["seikyuu1.db"] += Encode(h2);
  saved["seikyuu2.db"] += Encode(l2);
  saved["main.idx"] += Encode(SlipIndexEntry{1002, 0, 7, static_cast<int32_t>(s1Before.size()),
                                             static_cast<int32_t>(s2Before.size())});
  for (const char* file : {"main.idx", "kokyaku.idx", "nyuukin.db"})
    for (const size_t zeros : {40, 512, 4096})
      for (const bool copies : {false, true}) {
        SCOPED_TRACE(::testing::Message() << file << " + " << zeros << " zeros" << (copies ? ", with copies" : ""));
        dialogs_.clear();
        ResetUnderscoreCopies();
        for (const auto& e : fs::directory_iterator(folder_))
          if (e.path().filename() != "set.db") fs::remove(e.path());
        for (const auto& [name, bytes] : saved)
          WriteAll(folder_ / name, name == file ? bytes + std::string(zeros, '\0') : bytes);
        if (copies) {
          for (const auto& [name, bytes] : before) WriteAll(folder_ / ("_" + name), bytes);
          fs::copy_file(folder_ / "set.db", folder_ / "_set.db");
        }
        {
          TVELMORAN w;
          w.SpeedButton43Click();  // 最後
          EXPECT_EQ(w.BangouText(), "1002");
          EXPECT_EQ(w.SG1.cell(2, 1), sj("ナット"));
          EXPECT_EQ(w.NAME1->text(), QString::fromUtf8("山田商店"));
          dialogs_.answers.push_back(MsgResult::Yes);
          EXPECT_EQ(w.SpeedButton5Click(), SaveResult::Saved);
          for (const std::string& text : dialogs_.texts())
            for (const char* zero : {"伝票 0", "顧客 0", "入金 0", "Error(107)"}) EXPECT_EQ(text.find(zero), std::string::npos) << text;
        }
        // Slip 1001 as it was stored: live, its header and both lines untouched.
        EXPECT_EQ(ReadAll(folder_ / "seikyuu1.db").substr(0, s1Before.size()), s1Before);
        EXPECT_EQ(ReadAll(folder_ / "seikyuu2.db").substr(0, s2Before.size()), s2Before);
        EXPECT_EQ(ReadAll(folder_ / "main.idx").substr(0, idxBefore.size()), idxBefore);
      }
}

// Every abnormal end leaves a full set of copies: the start keeps the one just left and the two
// latest before it, and removes the older ones once the new set is safe under its date.
TEST_F(MainWindowTest, StartKeepsTheCopiesOfTheThreeLatestAbnormalSessions) {
  for (const char* stamp : {"20240101080000", "20240201080000", "20240301080000", "20240401080000"})
    for (const char* name : kDataFiles)
      WriteAll(folder_ / (std::string(stamp) + "_" + name),
               std::string(name) == "set.db" ? std::string(kSetRecSize, '\0') : std::string(stamp));
  WriteAll(folder_ / "_main.idx", "left by the last session");
  WriteAll(folder_ / "_set.db", std::string(kSetRecSize, '\0'));
  const QDateTime made(QDate(2024, 6, 10), QTime(9, 30, 15));
  for (const char* copy : {"_main.idx", "_set.db"}) {
    QFile f(QString::fromStdString((folder_ / copy).string()));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(made, QFileDevice::FileModificationTime));
  }
  { TVELMORAN w; }
  std::set<std::string> want = {"set.db", "20240610093015_main.idx", "20240610093015_set.db"};
  for (const char* stamp : {"20240301080000", "20240401080000"})
    for (const char* name : kDataFiles) want.insert(std::string(stamp) + "_" + name);
  EXPECT_EQ(FilesIn(folder_), want);
  EXPECT_EQ(ReadAll(folder_ / "20240610093015_main.idx"), "left by the last session");
}

// A link, FIFO or folder in the place of main.idx or set.db: nothing was ever written, so the
// database is not in doubt and no restore is advised. The start-up and every save show the file's
// own message only, and nothing is written anywhere. Without its counter file no number is issued.
struct RefusedFileCase {
  const char* name;
  const char* file;
  std::string outsideBytes;  // what the link leads to
  const char* bangou;        // the number shown after start-up
  std::set<std::string> left;
};

class RefusedDataFileTest : public MainWindowTest, public ::testing::WithParamInterface<RefusedFileCase> {};

TEST_P(RefusedDataFileTest, GetsItsOwnMessageAndNoRestoreAdvice) {
  const RefusedFileCase& c = GetParam();
  const fs::path p = folder_ / c.file;
  const fs::path outside = folder_ / "elsewhere" / c.file;
  fs::create_directory(outside.parent_path());
  const std::optional<test::SpecialEntry> entries[] = {test::SpecialEntry::LinkToOutside, test::SpecialEntry::DanglingLink,
                                                       test::SpecialEntry::Fifo, std::nullopt};
  test::OpenWatchdog watchdog;
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry ? test::SpecialEntryName(*entry) : "folder");
    fs::remove_all(p);
    WriteAll(outside, c.outsideBytes);
    if (entry)
      ASSERT_TRUE(test::MakeSpecialEntry(*entry, p, outside));
    else
      fs::create_directory(p);
    const std::string own = utf8(PathToSjis(p)) + " ]\r\n" +
                            (entry && test::IsLink(*entry) ? "はシンボリックリンクのため開けません。\r\nOpen Error(881)"
                                                           : "は通常のファイルではない（FIFO・デバイス・フォルダ等）ため開けません。\r\nOpen Error(882)");
    dialogs_.clear();
    ResetUnderscoreCopies();
    {
      TVELMORAN w;
      EXPECT_EQ(w.DatabaseAbnormal, 0);
      ASSERT_EQ(dialogs_.boxes.size(), 1u) << ::testing::PrintToString(dialogs_.texts());
      EXPECT_NE(dialogs_.texts()[0].find(own), std::string::npos) << dialogs_.texts()[0];
      EXPECT_EQ(w.SG1.cell(0, 30), "30");  // the rest of start-up ran
      EXPECT_EQ(w.SG_K.cell(2, 0), sj("顧客名"));
      EXPECT_EQ(w.Bangou->text(), c.bangou);
      for (int save = 0; save < 2; ++save) {
        dialogs_.clear();
        w.NAME1->setText(QStringLiteral("山田商店"));
        w.KCODE->setText("1200");
        w.SG1.setCell(2, 1, sj("ボルト"));
        w.SG1.setCell(5, 1, "1");
        w.SG1.setCell(7, 1, "100");
        EXPECT_EQ(w.SpeedButton5Click(), SaveResult::Failed);
        ASSERT_EQ(dialogs_.boxes.size(), 1u) << ::testing::PrintToString(dialogs_.texts());
        EXPECT_NE(dialogs_.texts()[0].find(own), std::string::npos) << dialogs_.texts()[0];
        EXPECT_EQ(w.DatabaseAbnormal, 0);
      }
    }
    // Nothing was written: no record file, no session copy, and nothing kept at exit.
    EXPECT_EQ(FilesIn(folder_), c.left);
    if (entry)
      EXPECT_TRUE(test::StillSpecial(*entry, p));
    else
      EXPECT_TRUE(fs::is_directory(p));
    EXPECT_EQ(ReadAll(outside), c.outsideBytes);
    EXPECT_EQ(FilesIn(outside.parent_path()), std::set<std::string>{c.file});
  }
}

SetRec CountersOutside() {
  SetRec counters;
  counters.NextSlipNo = 5000;
  counters.FiscalYearStart = 39000;
  return counters;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedDataFileTest,
    ::testing::Values(RefusedFileCase{"index", "main.idx", std::string(17, '\0'), "1001", {"elsewhere", "main.idx", "set.db"}},
                      RefusedFileCase{"counters", "set.db", Encode(CountersOutside()), "", {"elsewhere", "set.db"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Settings files that used to hang or exhaust the start-up: a FIFO, a link to an endless source,
// a file beyond the limit. The window comes up, a box names the file and says why, and the file
// stays as it was.
TEST_F(MainWindowTest, StartsPastSettingsFilesThatCannotBeRead) {
  struct Case {
    const char* file;
    std::optional<test::SpecialEntry> entry;  // none: a regular file beyond the limit
    const char* code;
  } cases[] = {
      {"SET2.INI", test::SpecialEntry::Fifo, "Open Error(882)"},
      {"SEIKYUU.INI", test::SpecialEntry::DevZeroLink, "Open Error(881)"},
      {"SET2.INI", std::nullopt, "Read Error(883)"},
  };
  test::OpenWatchdog watchdog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const fs::path p = folder_ / c.file;
    fs::remove(p);
    if (c.entry) {
      ASSERT_TRUE(test::MakeSpecialEntry(*c.entry, p, folder_ / "unused"));
    } else {
      WriteAll(p, "");
      fs::resize_file(p, kTextFileLimit + 1);
    }
    dialogs_.clear();
    TVELMORAN w;
    const auto texts = dialogs_.texts();
    const bool named = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
      return t.find(utf8(PathToSjis(p))) != std::string::npos && t.find(c.code) != std::string::npos;
    });
    EXPECT_TRUE(named) << ::testing::PrintToString(texts);
    EXPECT_EQ(w.SG1.cell(0, 30), "30");  // the rest of start-up ran
    if (c.entry)
      EXPECT_TRUE(test::StillSpecial(*c.entry, p));
    else
      EXPECT_EQ(fs::file_size(p), kTextFileLimit + 1);
  }
}

// SET2.INI is read by three steps of the start-up: one that cannot be read is reported once, the
// later steps take their defaults, and the close leaves the file as the message promised.
TEST_F(MainWindowTest, UnreadableWindowSettingsAreReportedOnceAndLeftAsTheyAre) {
  const fs::path p = folder_ / "SET2.INI";
  const fs::path outside = folder_ / "elsewhere" / "SET2.INI";
  fs::create_directory(outside.parent_path());
  const std::string outsideBytes = sj("[分類幅]=1\r\n[DATA_PATH]=") + PathToSjis(outside.parent_path()) + "\r\n";
  const std::optional<test::SpecialEntry> entries[] = {test::SpecialEntry::Fifo, test::SpecialEntry::LinkToOutside,
                                                       std::nullopt};
  test::OpenWatchdog watchdog;
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry ? test::SpecialEntryName(*entry) : "too large");
    fs::remove(p);
    WriteAll(outside, outsideBytes);
    if (entry) {
      ASSERT_TRUE(test::MakeSpecialEntry(*entry, p, outside));
    } else {
      WriteAll(p, outsideBytes);
      fs::resize_file(p, kTextFileLimit + 1);
    }
    dialogs_.clear();
    {
      TVELMORAN w;
      ASSERT_EQ(dialogs_.boxes.size(), 1u) << ::testing::PrintToString(dialogs_.texts());
      EXPECT_NE(dialogs_.texts()[0].find(utf8(PathToSjis(p))), std::string::npos);
      EXPECT_EQ(w.FilePanel1->folder(), ProgramFolder());
      EXPECT_EQ(w.Panel1->pos(), QPoint(5, 92));  // the file panel's step ran to its end
      EXPECT_EQ(w.BUHIN_Bar->width(), 997);
      w.close();
    }
    EXPECT_EQ(dialogs_.boxes.size(), 1u) << ::testing::PrintToString(dialogs_.texts());
    if (entry)
      EXPECT_TRUE(test::StillSpecial(*entry, p));
    else
      EXPECT_EQ(fs::file_size(p), kTextFileLimit + 1);
    EXPECT_EQ(ReadAll(outside), outsideBytes);
  }
}

// Every state file the start finds too large gets the box that promises to leave it as it is, and
// the close keeps that promise: it writes nothing over the file and says nothing more.
TEST_F(MainWindowTest, StateFilesTooLargeAtStartAreLeftAsTheyAreAtClose) {
  const char* files[] = {"SEIKYUU.INI", "KEISYOU.LST", "Tanto.LST", "DIR.LST", "SET2.INI"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const fs::path p = folder_ / file;
    const std::string head = sj("[納品書]=1\r\n項目\r\n");
    WriteAll(p, head);
    fs::resize_file(p, kTextFileLimit + 1);
    const std::string before = ReadAll(p);
    dialogs_.clear();
    {
      TVELMORAN w;
      ASSERT_EQ(dialogs_.boxes.size(), 1u) << ::testing::PrintToString(dialogs_.texts());
      const std::string text = dialogs_.texts()[0];
      EXPECT_NE(text.find(utf8(PathToSjis(p))), std::string::npos) << text;
      EXPECT_NE(text.find("ファイルはそのまま残します。\r\nRead Error(883)"), std::string::npos) << text;
      w.close();
    }
    EXPECT_EQ(dialogs_.boxes.size(), 1u) << ::testing::PrintToString(dialogs_.texts());
    EXPECT_TRUE(ReadAll(p) == before) << "the file's bytes changed";
    fs::remove(p);
  }
}

TEST_F(MainWindowTest, GridsAndCaptionsAsDesigned) {
  TVELMORAN w;
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("VELMORAN販売管理2007"));
  EXPECT_EQ(w.SG1.colCount(), 12);
  EXPECT_EQ(w.SG1.rowCount(), 31);
  const char* titles[12] = {"№", "類", "品名", "", "形状・寸法", "数量", "単位", "単価", "原単価", "金額", "原価計", "原価率"};
  const int widths[12] = {25, 20, 305, -1, 210, 50, 40, 60, 60, 70, 70, 39};
  for (int c = 0; c < 12; ++c) {
    EXPECT_EQ(utf8(w.SG1.cell(c, 0)), titles[c]) << c;
    EXPECT_EQ(w.SG1.colWidth(c), widths[c]) << c;
  }
  EXPECT_EQ(w.SG1.cell(0, 1), "1");
  EXPECT_EQ(w.SG1View->geometry().top(), 264);
  EXPECT_EQ(w.SG1View->height(), 380);
  for (const char* name : {"SpeedButton4", "SpeedButton25", "Bangou", "NAME1", "KCODE", "Panel9", "SOTOZEI",
                           "PRN_S", "SG1", "SG2", "SG_K", "DG1", "StaticText18", "StatusBar1", "Path"})
    EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_FALSE(w.SG2View->isVisibleTo(&w));
  EXPECT_FALSE(w.SG_KView->isVisibleTo(&w));
  EXPECT_EQ(w.KEISYOU->count(), 3);
  EXPECT_EQ(w.StatusPanels[2]->text(), "Rev.1.2.6");
  EXPECT_EQ(w.StatusPanels[5]->text(), QString::fromUtf8("VELMORAN販売管理2007"));
  EXPECT_EQ(w.Label7->y(), 79);
}

// A copied program folder still holds the original's browse folder in SET2.INI: the folder line
// carries it, but the window never shows it, neither at start nor after a folder change.
TEST_F(MainWindowTest, FolderLineCarriesTheBrowseFolderButIsNeverShown) {
  QTemporaryDir original;
  const fs::path elsewhere = fs::path(original.path().toStdString());
  WriteAll(folder_ / "SET2.INI", sj("[DATA_PATH]=") + PathToSjis(elsewhere) + "\r\n");
  TVELMORAN w;
  w.show();
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(w.FilePanel1->folder(), elsewhere);
  EXPECT_EQ(w.Path->text(), QStringLiteral("DataPath = ") + fromSjis(PathToSjis(elsewhere)));
  EXPECT_FALSE(w.Path->isVisibleTo(&w));
  ASSERT_TRUE(w.FilePanel1->setFolder(folder_));
  EXPECT_EQ(w.Path->text(), QStringLiteral("DataPath = ") + fromSjis(PathToSjis(folder_)));
  EXPECT_FALSE(w.Path->isVisibleTo(&w));
}

// The views and editors point into the window's grids: they must go while the window is still
// whole, not after its members are gone (during the base class's destruction).
TEST_F(MainWindowTest, ChildViewsGoBeforeTheGridsTheyShow) {
  auto* w = new TVELMORAN;
  int gone = 0, whileWhole = 0;
  for (GridView* v : w->findChildren<GridView*>()) {
    QObject::connect(v, &QObject::destroyed, [&gone, &whileWhole, w] {
      ++gone;
      if (qobject_cast<TVELMORAN*>(static_cast<QObject*>(w))) ++whileWhole;
    });
  }
  ASSERT_GE(w->findChildren<GridView*>().size(), 8);
  delete w;
  EXPECT_GE(gone, 8);
  EXPECT_EQ(whileWhole, gone);
}

// The parts catalogue watches the slip and parts grids: once the window takes its widgets down it
// watches none of them (it asked the slip grid, half taken down, for its viewport). Here the
// slip grid is gone and the parts grid beside it still whole: a catalogue still watching would
// colour its bar for the parts grid's focus.
TEST_F(MainWindowTest, PartsCatalogueWatchesNothingTakenDown) {
  auto* w = new TVELMORAN;
  w->show();
  w->SpeedButton23Click();
  ASSERT_TRUE(w->SG2View->isVisible());
  PartsCatalogue& parts = *w->Parts;
  QPointer<GridView> partsView = w->SG2View;
  std::optional<uint32_t> barAfterFocus;
  QObject::connect(w->SG1View, &QObject::destroyed, [&] {
    if (!partsView) return;
    parts.CategoryBarInUse = 1;
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(partsView, &in);
    barAfterFocus = parts.CategoryBarInUse;
  });
  delete w;
  ASSERT_TRUE(barAfterFocus.has_value());
  EXPECT_EQ(*barAfterFocus, 1u);
}

// Every toolbar button, the about box last, lies inside the window.
TEST_F(MainWindowTest, ToolbarFitsTheWindow) {
  TVELMORAN w;
  w.show();
  QApplication::processEvents();
  w.FormActivate();
  QApplication::processEvents();
  for (QToolButton* b : w.ToolBar1->findChildren<QToolButton*>()) {
    if (!b->isVisible()) continue;  // the toolbar's own extension button
    const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
    EXPECT_LE(r.right(), w.width() - 1) << b->objectName().toStdString();
  }
  EXPECT_TRUE(w.SpeedButton25->isVisible());
}

// The balances, the rate and the rounding digits are numeric entry controls. Code that reaches
// them through QLineEdit still reads the plain value, and what it writes is cleaned to a value.
TEST_F(MainWindowTest, NumericHeaderFieldsThroughTheirLineEditFace) {
  TVELMORAN w;
  struct Case {
    QLineEdit* field;
    const char* written;
    const char* value;
  } cases[] = {
      {w.KZAN, "1234567", "1234567"},   {w.KZAN, "-5000", "-5000"},  {w.KZAN, "12.7", "12"},
      {w.KZAN, "abc", ""},              {w.SZAN, "0012", "12"},      {w.KAKERITU, "1.2555", "1.255"},
      {w.KAKERITU, "-1.5", ""},         {w.MARUME, "3", "3"},        {w.MARUME, "", ""},
  };
  for (const Case& c : cases) {
    auto* num = qobject_cast<TSaNumEdit*>(c.field);
    ASSERT_NE(num, nullptr) << c.field->objectName().toStdString();
    c.field->setText(QString::fromLatin1(c.written));  // the QLineEdit face
    EXPECT_EQ(num->Text(), c.value) << c.written;
    EXPECT_EQ(c.field->text().toStdString(), c.value) << c.written;
  }
  w.KZAN->setText("900");
  w.KZAN->clear();
  EXPECT_EQ(qobject_cast<TSaNumEdit*>(w.KZAN)->Text(), "");
  EXPECT_EQ(w.KAKERITU->IntegerLength(), 3);
  EXPECT_EQ(w.KAKERITU->DecimalLength(), 3);
  EXPECT_EQ(w.MARUME->IntegerLength(), 1);
  EXPECT_EQ(w.MARUME->DecimalLength(), 0);
  // The balances refuse keys silently, take no input method and are no stop of Tab or Enter.
  for (TSaNumEdit* balance : {w.KZAN, w.SZAN}) {
    EXPECT_EQ(balance->IntegerLength(), 12);
    EXPECT_EQ(balance->DecimalLength(), 0);
    EXPECT_FALSE(balance->ErrorBeep());
    EXPECT_FALSE(balance->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(balance->focusPolicy(), Qt::ClickFocus);
  }
}

TEST_F(MainWindowTest, PrintSettingsReplaceTitlesAndCaptions) {
  WriteAll(folder_ / "PRINT.INI", sj("[品名の変更]=商品名\r\n[数量]=個数\r\n[利益率]=1\r\n[納品書]=納品伝票\r\n[端数処理]=2\r\n"));
  TVELMORAN w;
  EXPECT_EQ(utf8(w.SG1.cell(2, 0)), "商品名");
  EXPECT_EQ(utf8(w.SG1.cell(5, 0)), "個数");
  EXPECT_EQ(utf8(w.SG1.cell(11, 0)), "利益率");
  EXPECT_EQ(utf8(w.SG2.cell(2, 0)), "商品名");
  EXPECT_EQ(w.NOUHIN->text(), QString::fromUtf8("納品伝票"));
  EXPECT_EQ(w.SEIKYUU->text(), QString::fromUtf8("請求書"));
  EXPECT_EQ(w.CurrentRoundingMode, 2);
  EXPECT_EQ(w.ProfitRateMode, 1);
}

TEST_F(MainWindowTest, HonorificsComeFromTheListFile) {
  WriteAll(folder_ / "Joken.LST", sj("様\r\n\r\n先生\r\n"));
  TVELMORAN w;
  ASSERT_EQ(w.KEISYOU->count(), 3);
  EXPECT_EQ(w.KEISYOU->itemText(2), QString::fromUtf8("先生"));
}

// Records the order in which the close handler writes the state files.
class RecordingWindow : public TVELMORAN {
 public:
  std::vector<std::string> steps;

 protected:
  bool COMBO_KAKIDASI(QComboBox* box, std::string_view fileName) override {
    steps.push_back(std::string(fileName));
    return TVELMORAN::COMBO_KAKIDASI(box, fileName);
  }
  bool SET2_KAKIDASI() override { return record("SET2.INI"); }
  bool BUHIN_KAKIDASI() override { return record("parts"); }
  bool SEIKYUU_KAKIDASI() override { return record("SEIKYUU.INI"); }
  bool KOKYAKU_KAKIDASI() override {
    steps.push_back("KOKYAKU.LST");
    return TVELMORAN::KOKYAKU_KAKIDASI();
  }
  bool DIR_HOZON() override { return record("DIR.LST"); }

 private:
  bool record(const char* s) {
    steps.push_back(s);
    return true;
  }
};

TEST_F(MainWindowTest, CloseWritesTheStateFilesInOrder) {
  RecordingWindow w;
  w.Tanto->addItem(QString::fromUtf8("佐藤"));
  w.close();
  EXPECT_EQ(w.steps, (std::vector<std::string>{"Basyo.LST", "KEISYOU.LST", "Kigen.LST", "Tanto.LST", "SET2.INI",
                                               "parts", "SEIKYUU.INI", "KOKYAKU.LST", "DIR.LST"}));
  EXPECT_EQ(ReadAll(folder_ / "KEISYOU.LST"), sj("様\r\n御中\r\n殿\r\n"));
  EXPECT_EQ(ReadAll(folder_ / "Tanto.LST"), sj("佐藤\r\n"));
  EXPECT_FALSE(fs::exists(folder_ / "KOKYAKU.LST"));  // an empty list leaves no file
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(MainWindowTest, OneStateFileFailingDoesNotLoseTheOthers) {
  fs::create_directory(folder_ / "Basyo.LST");  // cannot be replaced by a file
  RecordingWindow w;
  w.Tanto->addItem(QString::fromUtf8("佐藤"));
  w.close();
  EXPECT_EQ(w.steps.size(), 9u);
  EXPECT_EQ(ReadAll(folder_ / "Tanto.LST"), sj("佐藤\r\n"));
  EXPECT_TRUE(fs::exists(folder_ / "KEISYOU.LST"));
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"設定ファイルは保存できませんでした。\r\n"});
}

TEST_F(MainWindowTest, CustomerListIsSavedWithoutEmptyRowsOrMarks) {
  RecordingWindow w;
  w.SG_K.setRowCells(1, {"1001", "ﾔﾏ", sj("山田"), "", "", "", "", "", "1", ""});
  w.SG_K.setRowCells(3, {"1002", "", "", "", "", "", "", "", "1", ""});  // columns 1-5 empty: skipped
  w.close();
  EXPECT_EQ(ReadAll(folder_ / "KOKYAKU.LST"), "1001,ﾔﾏ," + sj("山田") + ",,,,,,,\r\n");
  EXPECT_EQ(w.SG_K.cell(8, 1), "");
}

TEST_F(MainWindowTest, NewNumberButtonIssuesTheNextNumber) {
  writeSetDb(1300, 1001);
  TVELMORAN w;
  w.OLD_NUM->setText("1200");
  w.NAME1->setText(QString::fromUtf8("山田"));
  w.NewNumberPending = 0;
  dialogs_.answers.push_back(MsgResult::Yes);
  w.SpeedButton12Click();
  EXPECT_EQ(w.Bangou->text(), "1300");
  EXPECT_EQ(w.OLD_NUM->text(), "");
  EXPECT_EQ(w.NAME1->text(), QString::fromUtf8("山田"));
  EXPECT_EQ(w.NewNumberPending, 1);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"表示データを新規請求№に変換移行します。"});

  w.OLD_NUM->setText("1200");
  dialogs_.answers.push_back(MsgResult::No);
  w.SpeedButton12Click();
  EXPECT_EQ(w.OLD_NUM->text(), "1200");
}

// At the limit the slip on screen gets no number: Bangou stays empty, so a save is refused for
// the missing number instead of taking the old number for a new one.
TEST_F(MainWindowTest, NewNumberAtTheLimitLeavesTheNumberEmpty) {
  writeSetDb(998000, 1001);
  TVELMORAN w;
  w.SetBangouText("1500");
  dialogs_.boxes.clear();
  dialogs_.answers.push_back(MsgResult::Yes);
  w.SpeedButton12Click();
  EXPECT_EQ(w.Bangou->text(), "");
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{"表示データを新規請求№に変換移行します。",
                                                        "請求№は\"998000\"を越えて使用できません。\r\n\r\n新規番号を発行できません。"}));
}

struct EnterCase {
  const char* name;
  const char* from;
  Qt::KeyboardModifiers mods;
  const char* expectFocus;
};

class EnterKeyTest : public MainWindowTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKeyTest, MovesBetweenHeaderFields) {
  const EnterCase& c = GetParam();
  TVELMORAN w;
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();  // activation puts the focus on NAME1 first
  auto* from = w.findChild<QWidget*>(c.from);
  ASSERT_NE(from, nullptr);
  from->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), from);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, c.mods);
  QApplication::sendEvent(from, &press);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.expectFocus);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterKeyTest,
    ::testing::Values(EnterCase{"NextFromName", "NAME1", Qt::NoModifier, "NAME2"},
                      EnterCase{"ShiftEnterStaysInName", "NAME1", Qt::ShiftModifier, "NAME1"},
                      EnterCase{"PreviousFromSecondName", "NAME2", Qt::ShiftModifier, "NAME1"},
                      // The numeric entry control keeps its own Enter: the window moves nothing.
                      EnterCase{"NumericKeepsItsEnter", "KAKERITU", Qt::ShiftModifier, "KAKERITU"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vm

namespace vm {
namespace {

// A linked main.idx beside a store of slips, customers and payments: its own box shows once at
// start, after a normal close and after a cut-off session alike, and nothing is written.
TEST_F(MainWindowTest, LinkedIndexBesideAStoreIsNamedOnce) {
  DataRec h;
  h.BANGOU = 1001;
  h.K_CODE = 1001;
  SeqRec l;
  l.BANGOU = 1001;
  l.K_CODE = 1001;
  KyakuRec k;
  k.K_CODE = 1001;
  NewkinRec p;
  p.PaymentNo = 1001;
  p.K_CODE = 1001;
  const std::map<std::string, std::string> files = {
      {"seikyuu1.db", Encode(h)},
      {"seikyuu2.db", Encode(l)},
      {"kokyaku.db", Encode(k)},
      {"kokyaku.idx", Encode(CustomerIndexEntry{1001, 0, 0})},
      {"nyuukin.db", Encode(p)}};
  const fs::path outside = folder_ / "elsewhere" / "main.idx";
  fs::create_directory(outside.parent_path());
  WriteAll(outside, Encode(SlipIndexEntry{1001, 0, kFormatVersion, 0, 0}));
  for (const bool cutOff : {false, true}) {
    SCOPED_TRACE(cutOff ? "after a cut-off session" : "after a normal close");
    for (const auto& [name, bytes] : files) {
      WriteAll(folder_ / name, bytes);
      if (cutOff) WriteAll(folder_ / ("_" + name), bytes);
    }
    writeSetDb(1002, 1002);
    if (cutOff) fs::copy_file(folder_ / "set.db", folder_ / "_set.db", fs::copy_options::overwrite_existing);
    fs::remove(folder_ / "main.idx");
    fs::create_symlink(outside, folder_ / "main.idx");
    dialogs_.clear();
    ResetUnderscoreCopies();
    {
      TVELMORAN w;
      w.show();
      QApplication::processEvents();
      std::vector<std::string> links;
      for (const std::string& t : dialogs_.texts())
        if (t.find("Open Error(881)") != std::string::npos) links.push_back(t);
      EXPECT_EQ(links.size(), 1u) << ::testing::PrintToString(dialogs_.texts());
    }
    for (const auto& [name, bytes] : files) EXPECT_EQ(ReadAll(folder_ / name), bytes) << name;
    EXPECT_TRUE(fs::is_symlink(folder_ / "main.idx"));
  }
}

// A save cut off before it flagged the version it replaced: the start completes it, tells the
// user in one box what it did and where the files as found are kept, and that set stays after a
// normal close.
TEST_F(MainWindowTest, RepairAtStartTellsAndKeepsTheFilesAsFound) {
  DataRec h;
  h.BANGOU = 1001;
  h.K_CODE = 1001;
  const std::string idx1 = Encode(SlipIndexEntry{1001, 0, kFormatVersion, 0, kNoLines});
  const std::string s1 = Encode(h) + Encode(h);
  const std::string idx2 =
      idx1 + Encode(SlipIndexEntry{1001, 0, kFormatVersion, static_cast<int32_t>(Encode(h).size()), kNoLines});
  writeSetDb(1002, 1001);
  WriteAll(folder_ / "_main.idx", idx1);
  WriteAll(folder_ / "_seikyuu1.db", Encode(h));
  fs::copy_file(folder_ / "set.db", folder_ / "_set.db");
  for (const char* absent : {"_seikyuu2.db", "_nyuukin.db", "_kokyaku.idx", "_kokyaku.db"}) WriteAll(folder_ / absent, "");
  WriteAll(folder_ / "main.idx", idx2);
  WriteAll(folder_ / "seikyuu1.db", s1);
  dialogs_.clear();
  ResetUnderscoreCopies();
  std::string stamp;
  {
    TVELMORAN w;
    ASSERT_EQ(dialogs_.boxes.size(), 1u) << ::testing::PrintToString(dialogs_.texts());
    EXPECT_EQ(dialogs_.boxes[0].icon, MsgIcon::Information);
    const std::string text = dialogs_.texts()[0];
    EXPECT_NE(text.find("完了した更新: 伝票 1001"), std::string::npos) << text;
    const size_t at = text.find("「");
    ASSERT_NE(at, std::string::npos) << text;
    stamp = text.substr(at + std::string("「").size(), 14);
    EXPECT_EQ(w.DatabaseAbnormal, 0);
  }
  EXPECT_EQ(ReadAll(folder_ / (stamp + "_main.idx")), idx2);
  EXPECT_EQ(ReadAll(folder_ / (stamp + "_seikyuu1.db")), s1);
  std::string completed = idx2;
  completed[kDeletedOffset] = 1;
  EXPECT_EQ(ReadAll(folder_ / "main.idx"), completed);

  dialogs_.clear();
  ResetUnderscoreCopies();
  { TVELMORAN again; }
  EXPECT_EQ(dialogs_.boxes.size(), 0u) << ::testing::PrintToString(dialogs_.texts());
  EXPECT_EQ(ReadAll(folder_ / "main.idx"), completed);
  EXPECT_TRUE(fs::exists(folder_ / (stamp + "_main.idx")));
}

}  // namespace
}  // namespace vm
