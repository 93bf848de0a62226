// The session copies: the copy names the file that failed, and the dated sets kept from abnormal
// sessions are bounded without touching anything that is not such a copy.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/filestream.h"
#include "platform/sjis.h"
#include "store/sessioncopies.h"
#include "store_fixture.h"
#include "support/odd_entries.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

class SessionCopiesTest : public test::StoreFolderTest {
 protected:
  void SetUp() override {
    StoreFolderTest::SetUp();
    ResetUnderscoreCopies();
  }
  void TearDown() override { ResetUnderscoreCopies(); }
  fs::path folder() const { return dir_.path().toStdString(); }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder())) out.insert(e.path().filename().string());
    return out;
  }
  // A set kept under stamp holding the given data files.
  void putSet(const std::string& stamp, std::initializer_list<const char*> files) const {
    for (const char* f : files) putFile(stamp + "_" + f, std::string(f) == "set.db" ? std::string(24, '\0') : stamp + f);
  }
};

// The copy that fails names the file that failed: the data file when it cannot be read, the copy
// when it cannot be made. Nothing of the set stays behind.
TEST_F(SessionCopiesTest, FailedCopyNamesTheFileThatFailed) {
  QTemporaryDir outsideDir;
  const fs::path outside = fs::path(outsideDir.path().toStdString()) / "x";
  struct Case {
    const char* entryAt;
    test::SpecialEntry entry;
    const char* code;
  } cases[] = {
      {"seikyuu2.db", test::SpecialEntry::LinkToOutside, "はシンボリックリンクのため開けません。\r\nOpen Error(881)"},
      {"seikyuu1.db", test::SpecialEntry::Fifo,
       "は通常のファイルではない（FIFO・デバイス・フォルダ等）ため開けません。\r\nOpen Error(882)"},
      {"_kokyaku.db", test::SpecialEntry::DanglingLink, "はシンボリックリンクのため開けません。\r\nOpen Error(881)"},
  };
  test::OpenWatchdog watchdog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entryAt);
    for (const auto& e : fs::directory_iterator(folder())) fs::remove(e.path());
    ResetUnderscoreCopies();
    putFile("outside", "");
    fs::copy_file(ProgramFile("outside"), outside, fs::copy_options::overwrite_existing);
    fs::remove(ProgramFile("outside"));
    for (const char* name : kDataFiles) putFile(name, name);
    fs::remove(ProgramFile(c.entryAt));
    ASSERT_TRUE(test::MakeSpecialEntry(c.entry, ProgramFile(c.entryAt), outside));

    std::string error;
    EXPECT_FALSE(MakeUnderscoreCopies(&error));
    EXPECT_EQ(utf8(error), "[ " + utf8(PathToSjis(ProgramFile(c.entryAt))) + " ]\r\n" + c.code);
    EXPECT_FALSE(UnderscoreCopiesMade());
    for (const char* name : kDataFiles) {
      if (std::string("_") + name != c.entryAt) {
        EXPECT_FALSE(fs::exists(ProgramFile(std::string("_") + name))) << name;
      }
    }
    EXPECT_TRUE(test::StillSpecial(c.entry, ProgramFile(c.entryAt)));
  }
}

// A copy the disk has no room for says so before its coded number, whether its write or its
// sync found the disk full; another failure names the file alone. Nothing of the set stays.
TEST_F(SessionCopiesTest, FullDiskIsNamedInTheFailedCopysMessage) {
  struct Case {
    const char* what;
    // the write and sync of the copy of main.idx, the syncs of the empty copies standing for the
    // five files not there, then the write and sync of set.db's
    int failingCall;
    int err;
    const char* message;
  } cases[] = {
      {"write, disk full", 1, ENOSPC, "_main.idx を作成できませんでした。ディスクの空きが足りません。Error(995)"},
      {"sync, quota used up", 2, EDQUOT, "_main.idx を作成できませんでした。ディスクの空きが足りません。Error(995)"},
      {"sync of an empty copy, disk full", 3, ENOSPC,
       "_seikyuu1.db を作成できませんでした。ディスクの空きが足りません。Error(995)"},
      {"write of the last copy, disk full", 8, ENOSPC, "_set.db を作成できませんでした。ディスクの空きが足りません。Error(995)"},
      {"write, other failure", 1, EIO, "_main.idx を作成できませんでした。Error(995)"},
  };
  putFile("main.idx", "entries");
  putFile("set.db", std::string(24, '\0'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vm::testing::SetWriteFault([&c](int n) { return n == c.failingCall; });
    vm::testing::SetWriteFaultError(c.err);
    std::string error;
    EXPECT_FALSE(MakeUnderscoreCopies(&error));
    vm::testing::SetWriteFault({});
    EXPECT_EQ(utf8(error), c.message);
    EXPECT_EQ(names(), (std::set<std::string>{"main.idx", "set.db"}));
  }
}

// The watch is held while the copies are made, and only then: a later call finds them made.
TEST_F(SessionCopiesTest, WatchIsHeldWhileTheCopiesAreMade) {
  putFile("set.db", std::string(24, '\0'));
  putFile("main.idx", "");
  int watches = 0;
  std::weak_ptr<void> held;
  std::set<std::string> copiedWhileHeld;
  SetUnderscoreCopyingWatch([&] {
    ++watches;
    auto token = std::make_shared<int>(0);
    held = token;
    return token;
  });
  struct Watch : vm::testing::FileObserver {
    std::function<void(const fs::path&)> seen;
    void changing(const fs::path& p) override { seen(p); }
    void synced(const fs::path&) override {}
  } observer;
  observer.seen = [&](const fs::path& p) {
    if (!held.expired()) copiedWhileHeld.insert(p.filename().string());
  };
  vm::testing::SetFileObserver(&observer);
  EXPECT_TRUE(MakeUnderscoreCopies());
  EXPECT_TRUE(MakeUnderscoreCopies());
  vm::testing::SetFileObserver(nullptr);
  SetUnderscoreCopyingWatch({});
  EXPECT_EQ(watches, 1);
  EXPECT_TRUE(held.expired());
  EXPECT_EQ(copiedWhileHeld, (std::set<std::string>{"_main.idx", "_seikyuu1.db", "_seikyuu2.db", "_nyuukin.db",
                                                     "_kokyaku.idx", "_kokyaku.db", "_set.db"}));
}

// Twenty-one crashes must not leave twenty-one full copies of the data: the sets of the three
// latest sessions stay, older ones go, and nothing else in the folder is touched. A set cut off
// while it was kept (its set.db, copied last, not there) is no session's: it pushes no whole set
// out, and goes with the older ones.
TEST_F(SessionCopiesTest, OnlyTheLatestThreeSetsStayAndNothingElseIsTouched) {
  putSet("20240101120000", {"main.idx", "seikyuu1.db", "seikyuu2.db", "nyuukin.db", "kokyaku.idx", "kokyaku.db",
                            "set.db"});
  putSet("20240201120000", {"main.idx", "seikyuu1.db"});
  putSet("20240301120000", {"main.idx", "set.db"});
  putSet("20240501120000", {"kokyaku.db", "set.db"});
  putSet("20240601120000", {"main.idx", "seikyuu1.db", "set.db"});
  putSet("20240701120000", {"main.idx", "seikyuu2.db", "set.db"});
  putSet("20240801120000", {"main.idx", "seikyuu1.db", "seikyuu2.db"});
  // Names that only look like a kept copy, the current files and copies, and entries that are
  // no regular file (with later times, so counting them as sets would cost a real one).
  const std::set<std::string> others = {
      "20230101120000_main.idx.bak", "20230101120000_other.db", "2023010112000_main.idx", "x20230101120000_main.idx",
      "20231301120000_main.idx",     "20230101250000_set.db",   "20230101120000-main.idx", "20230101120000_MAIN.IDX",
      "20230101120000_",             "_main.idx",               "main.idx",                "keep.txt"};
  for (const std::string& n : others) putFile(n, n);
  QTemporaryDir outsideDir;
  const fs::path outside = fs::path(outsideDir.path().toStdString()) / "target";
  fs::copy_file(ProgramFile("keep.txt"), outside);
  fs::create_symlink(outside, ProgramFile("20250101120000_kokyaku.db"));
  fs::create_symlink(ProgramFile("keep.txt"), ProgramFile("20250102120000_set.db"));
  fs::create_directory(ProgramFile("20250103120000_main.idx"));
  putFile("20250103120000_main.idx/inside", "inside");
  ASSERT_EQ(::mkfifo(ProgramFile("20250104120000_seikyuu1.db").c_str(), 0600), 0);

  RemoveOldSessionSets();

  std::set<std::string> want = others;
  for (const char* n : {"20240501120000_kokyaku.db", "20240501120000_set.db", "20240601120000_main.idx",
                        "20240601120000_seikyuu1.db", "20240601120000_set.db", "20240701120000_main.idx",
                        "20240701120000_seikyuu2.db", "20240701120000_set.db", "20240801120000_main.idx",
                        "20240801120000_seikyuu1.db", "20240801120000_seikyuu2.db", "20250101120000_kokyaku.db",
                        "20250102120000_set.db", "20250103120000_main.idx", "20250104120000_seikyuu1.db"})
    want.insert(n);
  EXPECT_EQ(names(), want);
  for (const std::string& n : others) EXPECT_EQ(fileBytes(n), n);
  EXPECT_EQ(fileBytes("20240601120000_seikyuu1.db"), "20240601120000seikyuu1.db");
  EXPECT_TRUE(fs::is_symlink(ProgramFile("20250101120000_kokyaku.db")));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_EQ(fileBytes("20250103120000_main.idx/inside"), "inside");

  RemoveOldSessionSets();  // at the bound: nothing more goes
  EXPECT_EQ(names(), want);
}

// The set this start keeps is the latest session's even when earlier sets carry later times (a
// clock that was wrong then): it is never the one removed.
TEST_F(SessionCopiesTest, SetKeptByThisStartIsNeverTheOneRemoved) {
  putSet("20990101000000", {"main.idx", "set.db"});
  putSet("20990201000000", {"main.idx", "set.db"});
  putSet("20990301000000", {"main.idx", "set.db"});
  putFile("_main.idx", "left by the last session");
  putFile("_set.db", std::string(24, '\0'));
  for (const char* copy : {"_main.idx", "_set.db"}) {
    QFile f(QString::fromStdString(ProgramFile(copy).string()));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 6, 10), QTime(9, 30, 15)), QFileDevice::FileModificationTime));
  }

  ASSERT_TRUE(KeepEarlierUnderscoreCopies());
  RemoveOldSessionSets();
  EXPECT_EQ(names(), (std::set<std::string>{"20240610093015_main.idx", "20240610093015_set.db",
                                            "20990201000000_main.idx", "20990201000000_set.db",
                                            "20990301000000_main.idx", "20990301000000_set.db"}));
  EXPECT_EQ(fileBytes("20240610093015_main.idx"), "left by the last session");
}

}  // namespace
}  // namespace vm
