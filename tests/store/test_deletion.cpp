// Emptying the database: the four questions, the dated backup copies, the deletion with and
// without the customer files, a file still held elsewhere and a backup that cannot be made.
#include <filesystem>
#include <map>
#include <set>

#include "platform/datetime.h"
#include "platform/filestream.h"
#include "platform/singleinstance.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/deletion.h"
#include "store_fixture.h"

namespace vm::test {
namespace {

constexpr MsgResult Y = MsgResult::Yes;
constexpr MsgResult N = MsgResult::No;

const char* const kQ1 = "データベースを削除します。\r\nよろしいでしょうか？";
const char* const kQ2 = "請求・顧客・入金データは全て削除されます。\r\n本当によろしいでしょうか？";
const char* const kQ3 = "顧客データも削除しますか？\r\n";
const char* const kQ4 = "本当に削除します。\r\n";
const char* const kDone = "終了しました。\r\n\r\n一度、VELMORAN販売管理を終了してください。";
const char* const kBackupFailed = "バックアップができませんでした。\r\n戻ります。";

class DeletionTest : public StoreFolderTest {
 protected:
  void SetUp() override {
    StoreFolderTest::SetUp();
    env_.clock = [] { return EncodeDateTime(2007, 4, 1, 9, 30, 15); };
  }
  // Every data file with content of its own (set.db as start-up creates it).
  void putAllDataFiles() {
    for (std::string_view name : kDataFileNames) {
      std::string bytes = std::string(name) + ":" + Bytes({0, 0x5C, 0x82, 0xA0, 0xFF});
      bytes.append(70000, static_cast<char>(name.size()));  // more than one copy buffer
      putFile(name, bytes);
      original_[std::string(name)] = bytes;
    }
  }
  // The held streams as the main window has them after start-up.
  void openHeldStreams() {
    ASSERT_NE(store_.slipIndex(), nullptr);
    ASSERT_NE(store_.customerIndex(), nullptr);
    ASSERT_NE(store_.openSetDb(), nullptr);
  }
  bool exists(std::string_view name) const { return std::filesystem::exists(ProgramFile(name)); }
  // Names (UTF-8) of the files whose name starts with "削除".
  std::set<std::string> backupNames() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path().toStdString())) {
      const std::string n = e.path().filename().string();
      if (n.rfind("削除", 0) == 0) out.insert(n);
    }
    return out;
  }
  void answer(std::initializer_list<MsgResult> a) { boxes_.answers.assign(a.begin(), a.end()); }

  DataStore store_;
  DeletionEnv env_;
  std::map<std::string, std::string> original_;
};

struct CustomerCase {
  const char* name;
  MsgResult third;
  bool customersGone;
};

class DeleteWithCustomers : public DeletionTest, public ::testing::WithParamInterface<CustomerCase> {};

TEST_P(DeleteWithCustomers, CopiesAllSevenThenDeletesByTheThirdAnswer) {
  const CustomerCase& c = GetParam();
  putAllDataFiles();
  openHeldStreams();
  answer({Y, Y, c.third, Y});

  const DeletionResult r = DeleteDatabase(store_, env_);

  EXPECT_EQ(r.outcome, DeletionOutcome::Done);
  EXPECT_TRUE(r.notDeleted.empty());
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{kQ1, kQ2, kQ3, kQ4, kDone}));
  for (const RecordedBox& b : boxes_.boxes) EXPECT_EQ(b.icon, MsgIcon::Information);
  // The held streams were released, the window goes on without them.
  EXPECT_FALSE(store_.slipIndexOpen());
  EXPECT_FALSE(store_.customerIndexOpen());
  EXPECT_EQ(store_.setDb(), nullptr);

  EXPECT_EQ(backupNames().size(), 7u);
  for (std::string_view name : kDataFileNames) {
    const std::string copy = sj("削除20070401093015") + std::string(name);
    EXPECT_EQ(fileBytes(copy), original_[std::string(name)]) << name;
    const bool customerFile = name == "kokyaku.idx" || name == "kokyaku.db";
    const bool gone = !customerFile || c.customersGone;
    EXPECT_EQ(exists(name), !gone) << name;
    if (!gone) {
      EXPECT_EQ(fileBytes(name), original_[std::string(name)]) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ThirdAnswer, DeleteWithCustomers,
                         ::testing::Values(CustomerCase{"CustomersKept", N, false},
                                           CustomerCase{"CustomersDeleted", Y, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeclineCase {
  const char* name;
  std::vector<MsgResult> answers;
  size_t questionsAsked;
};

class DeclineAtQuestion : public DeletionTest, public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(DeclineAtQuestion, ChangesNothing) {
  const DeclineCase& c = GetParam();
  putAllDataFiles();
  openHeldStreams();
  boxes_.answers.assign(c.answers.begin(), c.answers.end());

  const DeletionResult r = DeleteDatabase(store_, env_);

  EXPECT_EQ(r.outcome, DeletionOutcome::Declined);
  EXPECT_EQ(boxes_.boxes.size(), c.questionsAsked);
  EXPECT_TRUE(backupNames().empty());
  EXPECT_TRUE(store_.slipIndexOpen());
  EXPECT_TRUE(store_.customerIndexOpen());
  EXPECT_NE(store_.setDb(), nullptr);
  store_.closeAll();
  for (std::string_view name : kDataFileNames)
    EXPECT_EQ(fileBytes(name), original_[std::string(name)]) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Questions, DeclineAtQuestion,
    ::testing::Values(DeclineCase{"First", {N}, 1}, DeclineCase{"Second", {Y, N}, 2},
                      DeclineCase{"FourthAfterYesToCustomers", {Y, Y, Y, N}, 4},
                      DeclineCase{"FourthAfterNoToCustomers", {Y, Y, N, N}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeletionTest, FileHeldElsewhereIsCopiedKeptAndNamed) {
  putAllDataFiles();
  // Another window still has the payments open.
  std::unique_ptr<FileStream> holder = OpenDataFile("nyuukin.db", OpenMode::ReadWrite);
  ASSERT_NE(holder, nullptr);
  answer({Y, Y, Y, Y});

  const DeletionResult r = DeleteDatabase(store_, env_);

  EXPECT_EQ(r.outcome, DeletionOutcome::Done);
  EXPECT_EQ(r.notDeleted, (std::vector<std::string>{"nyuukin.db"}));
  EXPECT_EQ(fileBytes(sj("削除20070401093015nyuukin.db")), original_["nyuukin.db"]);
  EXPECT_TRUE(exists("nyuukin.db"));
  for (std::string_view name : kDataFileNames)
    if (name != "nyuukin.db") {
      EXPECT_FALSE(exists(name)) << name;
    }
  ASSERT_EQ(boxes_.boxes.size(), 5u);
  const RecordedBox& last = boxes_.boxes.back();
  EXPECT_EQ(last.icon, MsgIcon::Warning);
  EXPECT_NE(utf8(last.text).find("nyuukin.db"), std::string::npos) << utf8(last.text);
  EXPECT_EQ(utf8(last.text).find("終了しました。"), std::string::npos) << utf8(last.text);
}

TEST_F(DeletionTest, BackupThatCannotBeMadeDeletesNothing) {
  putAllDataFiles();
  openHeldStreams();
  // The copy of the second file cannot be created: a folder has its name.
  std::filesystem::create_directory(ProgramFile(sj("削除20070401093015seikyuu1.db")));
  answer({Y, Y, Y, Y});

  const DeletionResult r = DeleteDatabase(store_, env_);

  EXPECT_EQ(r.outcome, DeletionOutcome::BackupFailed);
  EXPECT_EQ(boxes_.texts().back(), kBackupFailed);
  for (std::string_view name : kDataFileNames)
    EXPECT_EQ(fileBytes(name), original_[std::string(name)]) << name;
  // The copy made before the failure stays; the streams stay closed until their next use.
  EXPECT_EQ(fileBytes(sj("削除20070401093015main.idx")), original_["main.idx"]);
  EXPECT_FALSE(exists(sj("削除20070401093015seikyuu2.db")));
  EXPECT_EQ(store_.setDb(), nullptr);
  EXPECT_NE(store_.openSetDb(), nullptr);
}

TEST_F(DeletionTest, BackupSkipsMissingFilesAndStampsEachCopyAnew) {
  putFile("main.idx", "A");
  putFile("kokyaku.db", "BB");
  putFile("set.db", "CCC");
  putFile("_main.idx", "session copy");
  int calls = 0;
  env_.clock = [&calls] {
    const int sec = 30 * 60 + 58 + calls++;
    return EncodeDateTime(2007, 4, 1, 9, sec / 60, sec % 60);
  };
  int letThrough = 0;
  env_.processMessages = [&letThrough] { ++letThrough; };

  ASSERT_TRUE(BACKUP_DB(env_));

  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"現在のデータベースを保存します。\r\n\r\n"});
  EXPECT_EQ(letThrough, 1);
  // The third copy is taken a second later than the second, across a minute.
  EXPECT_EQ(backupNames(), (std::set<std::string>{"削除20070401093058main.idx",
                                                  "削除20070401093059kokyaku.db",
                                                  "削除20070401093100set.db"}));
  EXPECT_EQ(fileBytes(sj("削除20070401093100set.db")), "CCC");
}

TEST_F(DeletionTest, BackupWithoutSessionCopyAsksNothing) {
  putFile("seikyuu2.db", "");
  ASSERT_TRUE(BACKUP_DB(env_));
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(backupNames(), std::set<std::string>{"削除20070401093015seikyuu2.db"});
}

// Releasing the held streams is no release of the program: the single-instance lock on the
// folder stays, so no second copy can start on the files while they are copied and deleted.
TEST_F(DeletionTest, SingleInstanceLockOutlivesTheReleasedStreams) {
  const std::filesystem::path folder = dir_.path().toStdString();
  ASSERT_TRUE(LockProgramFolder(folder));
  putAllDataFiles();
  openHeldStreams();
  answer({Y, Y, N, Y});
  EXPECT_EQ(DeleteDatabase(store_, env_).outcome, DeletionOutcome::Done);
  EXPECT_EQ(FolderLock::acquire(folder), nullptr);
  UnlockProgramFolder();
  EXPECT_NE(FolderLock::acquire(folder), nullptr);
}

TEST(DeletionBackupName, DateTimeBeforeTheFileName) {
  EXPECT_EQ(utf8(DeletionBackupName("main.idx", EncodeDateTime(2007, 4, 1, 21, 5, 7))),
            "削除20070401210507main.idx");
}

}  // namespace
}  // namespace vm::test
