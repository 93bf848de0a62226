// The main window's save, clear, browse, find and delete commands on a temporary program folder,
// and their edges.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <iterator>

#include "platform/gridview.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "platform/filestream.h"
#include "store/counters.h"
#include "slipentry/mainwindow.h"
#include "sliplists/sliplists.h"
#include "store/sessioncopies.h"
#include "store/datastore.h"
#include "store/records.h"
#include "support/odd_entries.h"
#include "support/wait_cursor.h"

namespace vm {
namespace {

class SlipWindowIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    ResetUnderscoreCopies();
  }
  void TearDown() override { ResetUnderscoreCopies(); }
  std::string bytes(const char* name) const {
    std::ifstream in(ProgramFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<SlipIndexEntry> index() const {
    const std::string b = bytes("main.idx");
    SpanReader r(b);
    std::vector<SlipIndexEntry> out;
    SlipIndexEntry e;
    while (r.remaining() > 0 && Decode(r, e)) out.push_back(e);
    return out;
  }
  static void Type(TVELMORAN& w, const char* name, const char* item, const char* qty, const char* price) {
    w.NAME1->setText(QString::fromUtf8(name));
    w.KCODE->setText("1200");
    w.SG1.setCell(2, 1, sj(item));
    w.SG1.setCell(5, 1, qty);
    w.SG1.setCell(7, 1, price);
  }

  // Saves one slip of customer 1200 (never registered) as slip 1001.
  static void SaveOne(TVELMORAN& w) {
    Type(w, "山田商店", "ボルト", "1", "100");
    w.SpeedButton5Click();
  }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
};

TEST_F(SlipWindowIoTest, SavedSlipComesBackAndIsOverwrittenInPlaceOfTheOld) {
  TVELMORAN w;
  ASSERT_EQ(w.Bangou->text(), "1001");
  Type(w, "山田商店", "ボルト", "3", "500");
  w.UTIZEI->setChecked(true);
  w.SpeedButton5Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"登録しました。"});
  EXPECT_EQ(w.NewNumberPending, 0);
  ASSERT_EQ(index().size(), 1u);

  w.SpeedButton11Click(false);  // from a menu: no question
  EXPECT_EQ(w.Bangou->text(), "1002");
  EXPECT_TRUE(w.NAME1->text().isEmpty());
  EXPECT_TRUE(w.SOTOZEI->isChecked());
  EXPECT_EQ(w.NewNumberPending, 1);

  w.SpeedButton43Click();  // 最後
  EXPECT_EQ(w.Bangou->text(), "1001");
  EXPECT_EQ(w.NAME1->text(), QString::fromUtf8("山田商店"));
  EXPECT_EQ(w.KCODE->text(), "1200");
  EXPECT_TRUE(w.UTIZEI->isChecked());
  EXPECT_EQ(w.SG1.cell(2, 1), sj("ボルト"));
  EXPECT_EQ(w.SG1.cell(9, 1), "1500");  // recomputed after the load
  EXPECT_EQ(w.SG1.rowCount(), 32);
  EXPECT_EQ(w.SG1.row(), 1);
  EXPECT_EQ(w.NewNumberPending, 0);

  dialogs_.clear();
  w.SG1.setCell(5, 1, "4");
  w.SpeedButton5Click();
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{"既存データがあります。\r\n\r\n請求№ [ 1001 ] を上書きします。",
                                                        "登録しました。"}));
  const auto entries = index();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Deleted, 1);
  EXPECT_EQ(entries[1].Deleted, 0);

  w.SpeedButton11Click(false);
  ASSERT_TRUE(w.DB_KENSAKU(1001));
  EXPECT_EQ(w.SG1.cell(9, 1), "2000");
  EXPECT_FALSE(w.DB_KENSAKU(4711));
  EXPECT_EQ(w.Bangou->text(), "1001");  // a number not found leaves the window as it was
}

TEST_F(SlipWindowIoTest, DeleteThenBrowseFindsNothing) {
  TVELMORAN w;
  Type(w, "A", "X", "1", "100");
  w.SpeedButton5Click();
  w.SpeedButton40Click();  // 先頭: the slip just saved
  ASSERT_EQ(w.Bangou->text(), "1001");
  dialogs_.clear();
  w.SpeedButton44Click();
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{"請求№ [ 1001 ] を削除します。", "削除しました。"}));
  EXPECT_EQ(w.Bangou->text(), "1002");
  EXPECT_EQ(index()[0].Deleted, 1);
  dialogs_.clear();
  w.SpeedButton40Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"レコードがありません。\r\n"});
  EXPECT_TRUE(w.NAME1->text().isEmpty());
}

// A deletion in a session that has not saved yet is its first change: the session copies hold
// the files as they were before it, so the deleted slip can be restored.
TEST_F(SlipWindowIoTest, DeletionIsASessionsFirstChangeAndMakesTheCopiesFirst) {
  {
    TVELMORAN w;
    Type(w, "A", "X", "1", "100");
    w.SpeedButton5Click();
  }
  ResetUnderscoreCopies();  // a new session
  const std::string before = bytes("main.idx");
  TVELMORAN w;
  w.SpeedButton40Click();
  ASSERT_EQ(w.Bangou->text(), "1001");
  w.SpeedButton44Click();
  EXPECT_EQ(index()[0].Deleted, 1);
  EXPECT_EQ(bytes("_main.idx"), before);
}

// The first save of a session copies the database under the hourglass, and only the copying:
// the boxes of the save and its own records come without it. The next save copies nothing.
TEST_F(SlipWindowIoTest, FirstSaveCopiesTheDatabaseUnderTheHourglass) {
  class Watch : public vm::testing::FileObserver {
   public:
    void changing(const std::filesystem::path& p) override {
      (p.filename().string().front() == '_' ? copies : records).push_back(test::HourglassShown());
    }
    void synced(const std::filesystem::path&) override {}
    std::vector<bool> copies, records;
  };
  class BoxesWatch : public ScriptedDialogs {
   public:
    MsgResult message(const std::string& text, MsgIcon icon, MsgButtons buttons,
                      const std::string& caption) override {
      hourglass.push_back(test::HourglassShown());
      return ScriptedDialogs::message(text, icon, buttons, caption);
    }
    std::vector<bool> hourglass;
  };
  auto all = [](const std::vector<bool>& v) { return std::all_of(v.begin(), v.end(), [](bool b) { return b; }); };
  auto none = [](const std::vector<bool>& v) { return std::none_of(v.begin(), v.end(), [](bool b) { return b; }); };
  BoxesWatch boxes;
  TVELMORAN w;
  Watch watch;
  vm::testing::SetFileObserver(&watch);
  SaveOne(w);
  ASSERT_EQ(index().size(), 1u);
  EXPECT_FALSE(watch.copies.empty());
  EXPECT_TRUE(all(watch.copies));
  EXPECT_TRUE(none(watch.records));
  EXPECT_FALSE(boxes.hourglass.empty());
  EXPECT_TRUE(none(boxes.hourglass));
  EXPECT_FALSE(test::HourglassShown());

  watch.copies.clear();
  watch.records.clear();
  Type(w, "川上工業", "ナット", "2", "50");
  w.SpeedButton5Click();
  vm::testing::SetFileObserver(nullptr);
  EXPECT_EQ(index().size(), 2u);
  EXPECT_TRUE(watch.copies.empty());
  EXPECT_TRUE(none(watch.records));
  EXPECT_FALSE(test::HourglassShown());
}

// The customer history and the sales list are built under the hourglass.
TEST_F(SlipWindowIoTest, HistoryAndSalesListAreBuiltUnderTheHourglass) {
  TVELMORAN w;
  SaveOne(w);
  w.KCODE->setText("1200");
  {
    test::HourglassWatch watch(w.SGR);
    w.SpeedButton31Click();
    EXPECT_EQ(w.SGR.cell(kSgrNumber, 1), "1001");
    EXPECT_TRUE(watch.shownWhileFilled());
  }
  w.SGGView->hide();
  {
    test::HourglassWatch watch(w.SGG);
    w.DATA_ITIRAN();
    EXPECT_TRUE(watch.shownWhileFilled());
  }
}

TEST_F(SlipWindowIoTest, ClearButtonAsksAndNoKeepsTheSlip) {
  TVELMORAN w;
  Type(w, "A", "X", "1", "100");
  dialogs_.answers = {MsgResult::No};
  w.SpeedButton11Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"白紙に戻します。"});
  EXPECT_EQ(w.NAME1->text(), "A");
  w.SpeedButton11Click();  // Yes
  EXPECT_TRUE(w.NAME1->text().isEmpty());
  EXPECT_TRUE(w.SG1.cell(2, 1).empty());
}

TEST_F(SlipWindowIoTest, ExitAnsweredNoDoesNothing) {
  TVELMORAN w;
  Type(w, "A", "X", "1", "100");
  dialogs_.answers = {MsgResult::No};
  w.SpeedButton4Click();
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"終了します。"});
  EXPECT_FALSE(std::filesystem::exists(ProgramFile("main.idx")));
}

TEST_F(SlipWindowIoTest, BrowsingWithoutIndexLeavesTheWindowCleared) {
  TVELMORAN w;
  Type(w, "A", "X", "1", "100");
  w.SpeedButton42Click();
  EXPECT_TRUE(dialogs_.texts().empty());
  EXPECT_TRUE(w.NAME1->text().isEmpty());
  EXPECT_FALSE(std::filesystem::exists(ProgramFile("main.idx")));
}

// A counter that cannot advance after the slip is stored: the window closes through its normal
// close, so the lists and settings are written, and the session copies stay for a restore.
TEST_F(SlipWindowIoTest, CounterThatCannotAdvanceClosesTheWindowKeepingStateAndCopies) {
  bool failed = false;
  {
    TVELMORAN w;
    w.show();
    w.KEISYOU->addItem(QString::fromUtf8("御中"));
    Type(w, "A", "X", "1", "100");
    // Once the index entry is stored, the first call syncs it; the next is the counter's write.
    int afterEntry = 0;
    testing::SetWriteFault([&failed, &afterEntry](int) {
      std::error_code ec;
      if (failed || std::filesystem::file_size(ProgramFile("main.idx"), ec) != 17 || ec) return false;
      return failed = ++afterEntry == 2;
    });
    EXPECT_EQ(w.SpeedButton5Click(), SaveResult::CounterFailed);
    testing::SetWriteFault({});
    EXPECT_TRUE(failed);
    EXPECT_EQ(dialogs_.texts().back(), "請求№の更新ができませんでした。");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.DatabaseAbnormal, 1);
    EXPECT_EQ(index().size(), 1u);  // the slip is stored
    EXPECT_EQ(index()[0].Deleted, 0);
  }
  EXPECT_NE(bytes("KEISYOU.LST").find(sj("御中")), std::string::npos);  // the closing handlers ran
  EXPECT_TRUE(std::filesystem::exists(ProgramFile("_set.db")));
  // The program's end asked for had no event loop to end here; left asked, it would end every
  // later one at once (a menu's in a later test). The application's loop takes it, as in the
  // program.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

// Damaged stored slips: each ends in its coded messages, the files stay as they were and the
// window goes on working.
TEST_F(SlipWindowIoTest, DamagedStoredSlipEndsInItsCodedMessages) {
  // Replaces the 4 bytes before the first occurrence of marker (a text's count) by a huge count.
  auto absurdCount = [](std::string b, const std::string& marker) {
    const size_t at = b.find(marker);
    EXPECT_NE(at, std::string::npos);
    const char huge[4] = {'\xF0', '\xFF', '\xFF', '\x7F'};
    b.replace(at - 4, 4, huge, 4);
    return b;
  };
  struct Case {
    const char* name;
    std::function<void(std::string& idx, std::string& s1, std::string& s2)> damage;
    std::vector<std::string> texts;
    const char* nameShown;  // what NAME1 shows afterwards
  } cases[] = {
      {"HeaderOffsetPastTheEnd",
       [](std::string& idx, std::string&, std::string&) { idx.replace(9, 4, std::string("\x00\x00\x10\x00", 4)); },
       {"Seek Error(3820)\r\n", "Error(107)\r\n"}, ""},
      {"LineOffsetPastTheEnd",
       [](std::string& idx, std::string&, std::string&) { idx.replace(13, 4, std::string("\x00\x00\x10\x00", 4)); },
       // Nothing is shown of a slip that could not be read: a header shown without its lines
       // would be saved over the stored slip.
       {"Seek Error(3821)\r\n", "Error(107)\r\n"}, ""},
      {"HeaderWithAnAbsurdCount",
       [&](std::string&, std::string& s1, std::string&) { s1 = absurdCount(s1, "MARKNAME"); },
       {"Error(107)\r\n"}, ""},
      {"LineWithAnAbsurdCount",
       [&](std::string&, std::string&, std::string& s2) { s2 = absurdCount(s2, "MARKITEM"); },
       {"Read Error(172)"}, "MARKNAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_.path().toStdString());
    std::filesystem::create_directories(dir_.path().toStdString());
    ResetUnderscoreCopies();
    {
      TVELMORAN w;
      Type(w, "MARKNAME", "MARKITEM", "1", "100");
      w.SpeedButton5Click();
    }
    std::string idx = bytes("main.idx"), s1 = bytes("seikyuu1.db"), s2 = bytes("seikyuu2.db");
    ASSERT_EQ(idx.size(), 17u);
    c.damage(idx, s1, s2);
    for (auto [name, b] : {std::pair{"main.idx", &idx}, std::pair{"seikyuu1.db", &s1}, std::pair{"seikyuu2.db", &s2}})
      std::ofstream(ProgramFile(name), std::ios::binary | std::ios::trunc) << *b;

    TVELMORAN w;
    dialogs_.clear();
    w.SpeedButton40Click();
    EXPECT_EQ(dialogs_.texts(), c.texts);
    EXPECT_EQ(w.NAME1->text().toStdString(), c.nameShown);
    EXPECT_EQ(bytes("main.idx"), idx);
    EXPECT_EQ(bytes("seikyuu1.db"), s1);
    EXPECT_EQ(bytes("seikyuu2.db"), s2);
    // The window goes on: a new slip can still be saved behind the damaged one.
    dialogs_.clear();
    w.SpeedButton11Click(false);
    Type(w, "NEXT", "X", "1", "100");
    EXPECT_EQ(w.SpeedButton5Click(), SaveResult::Saved);
    ASSERT_FALSE(dialogs_.texts().empty());
    EXPECT_EQ(dialogs_.texts()[0], "登録しました。");  // the sales list may then report the damage
    EXPECT_EQ(index().size(), 2u);
  }
}

// Record files replaced by a FIFO or a link: 先頭 neither freezes nor reads through the link, a
// save writes nothing outside the folder, and a box names the file and says why.
TEST_F(SlipWindowIoTest, RecordFileThatIsNoFileOfTheFolder) {
  QTemporaryDir outsideDir;
  const std::filesystem::path outside = std::filesystem::path(outsideDir.path().toStdString()) / "copy";
  const std::string link = "はシンボリックリンクのため開けません。\r\nOpen Error(881)";
  struct Case {
    const char* file;
    test::SpecialEntry entry;
    bool save;           // else 先頭
    std::string reason;  // follows the path in the first box
  } cases[] = {
      {"seikyuu1.db", test::SpecialEntry::Fifo, false,
       "は通常のファイルではない（FIFO・デバイス・フォルダ等）ため開けません。\r\nOpen Error(882)"},
      {"seikyuu1.db", test::SpecialEntry::LinkToOutside, false, link},
      {"seikyuu2.db", test::SpecialEntry::DanglingLink, true, link},
      // The session copies come first: the copy of a linked file names the file, not the copy.
      {"seikyuu2.db", test::SpecialEntry::LinkToOutside, true, link},
      // The start-up already finds main.idx refused and says so; the save says so again.
      {"main.idx", test::SpecialEntry::LinkToOutside, true, link},
  };
  test::OpenWatchdog watchdog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(dir_.path().toStdString());
    std::filesystem::create_directories(dir_.path().toStdString());
    ResetUnderscoreCopies();
    { TVELMORAN w; SaveOne(w); }
    const std::filesystem::path p = ProgramFile(c.file);
    // The link leads to a copy of the real file, so following it would succeed.
    std::filesystem::remove(outside);
    std::filesystem::copy_file(p, outside);
    const std::string outsideBytes = bytes(c.file);
    std::filesystem::remove(p);
    ASSERT_TRUE(test::MakeSpecialEntry(c.entry, p, outside));

    dialogs_.clear();
    TVELMORAN w;
    if (c.save) {
      w.SpeedButton11Click(false);
      Type(w, "NEXT", "X", "1", "100");
      EXPECT_NE(w.SpeedButton5Click(), SaveResult::Saved);
    } else {
      w.SpeedButton40Click();
      EXPECT_TRUE(w.NAME1->text().isEmpty());
    }
    const auto texts = dialogs_.texts();
    ASSERT_FALSE(texts.empty());
    const std::string path = utf8(PathToSjis(p));
    EXPECT_NE(texts[0].find(path), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(path + " ]\r\n" + c.reason), std::string::npos) << texts[0];
    if (!c.save) {
      EXPECT_EQ(texts.back(), "Error(107)\r\n");
    } else {
      // Nothing was written: the file's own message is all there is to say.
      for (const std::string& t : texts) EXPECT_EQ(t, texts[0]);
      for (const char* name : kDataFiles)
        EXPECT_FALSE(std::filesystem::exists(ProgramFile(std::string("_") + name))) << name;
    }
    EXPECT_TRUE(test::StillSpecial(c.entry, p));
    std::ifstream in(outside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), outsideBytes);
    EXPECT_FALSE(std::filesystem::exists(outside.parent_path() / "nothing-here"));
  }
}

// A number field holding no number, the slip counter at its limit, a slip whose customer is gone.
TEST_F(SlipWindowIoTest, DeleteWithoutANumberDoesNothing) {
  TVELMORAN w;
  SaveOne(w);
  const std::string before = bytes("main.idx");
  for (const char* text : {"", "abc", "0"}) {
    SCOPED_TRACE(text);
    dialogs_.clear();
    w.Bangou->setText(QString::fromUtf8(text));
    w.SpeedButton44Click();
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_EQ(dialogs_.beeps, 0);
    EXPECT_EQ(bytes("main.idx"), before);
  }
}

// Both clears of a browse (the browse's own and the header load's) try to draw a number.
TEST_F(SlipWindowIoTest, BrowseAtTheCounterLimitShowsTheLimitTwice) {
  TVELMORAN w;
  SaveOne(w);
  ASSERT_TRUE(WriteCounter(*w.Store.setDb(), kSetNextSlipNoOffset, 998000));
  dialogs_.clear();
  w.SpeedButton40Click();
  const std::string limit = "請求№は\"998000\"を越えて使用できません。\r\n\r\n新規番号を発行できません。";
  EXPECT_EQ(dialogs_.texts(), (std::vector<std::string>{limit, limit}));
  EXPECT_EQ(w.Bangou->text(), "1001");  // the loaded slip's number
  EXPECT_EQ(w.NewNumberPending, 0);
}

TEST_F(SlipWindowIoTest, SlipOfAGoneCustomerLoadsWithEmptyBalances) {
  TVELMORAN w;
  SaveOne(w);
  w.SIMEBI->setText("20");
  w.KZAN->setText("5000");
  w.SZAN->setText("7000");
  w.KAISIBI->setText("2020/01/01");
  dialogs_.clear();
  w.SpeedButton40Click();
  ASSERT_EQ(w.Bangou->text(), "1001");
  EXPECT_EQ(w.KCODE->text(), "1200");
  EXPECT_TRUE(w.SIMEBI->text().isEmpty());
  EXPECT_TRUE(w.KZAN->text().isEmpty());
  EXPECT_TRUE(w.SZAN->text().isEmpty());
  EXPECT_TRUE(w.KAISIBI->text().isEmpty());
  EXPECT_TRUE(dialogs_.boxes.empty());
}

}  // namespace
}  // namespace vm
