// Registering, correcting and deleting payments in nyuukin.db.
#include "payments/paymentstore.h"

#include "payments_fixture.h"
#include "payments/paymentlist.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "store/recordio.h"

#include <filesystem>
#include <functional>
#include <tuple>

namespace vm::test {
namespace {

using namespace vm::payments;

const std::string kDamaged =
    "nyuukin.dbが壊れているため、登録できません。Error(w822)\r\n\r\n"
    "バックアップファイルから nyuukin.db を復元してください。";

class PaymentStoreTest : public PaymentsTest {
 protected:
  void SetUp() override {
    PaymentsTest::SetUp();
    HAKUSI(grid_);
  }
  // A complete payment row at row 2.
  void fillRow(const std::string& no = "", const std::string& amount = "12000") {
    grid_.setCell(kNo, 2, no);
    grid_.setCell(kCode, 2, "1005");
    grid_.setCell(kName, 2, sj("山田商店"));
    grid_.setCell(kDate, 2, "2024/05/10");
    grid_.setCell(kAmount, 2, amount);
    grid_.setCell(kClass, 2, sj("現　　金"));
    grid_.setCell(kDue, 2, "2024/08/31");
    grid_.setCell(kNote, 2, sj("五月分"));
  }
  RegisterResult reg() { return TOUROKU(store_, grid_, 2, declined_); }
  // The numbers the payment list shows for every date, in its order.
  std::vector<std::string> listed() {
    StringGrid list{kColCount, kStartRows};
    ITIRAN(list, EncodeDate(2000, 1, 1), EncodeDate(2099, 12, 31), -1);
    std::vector<std::string> out;
    for (int r = list.fixedRows(); r < list.rowCount(); ++r)
      if (!list.cell(kNo, r).empty()) out.push_back(list.cell(kNo, r));
    return out;
  }

  // Lists every payment into the grid as 集計 does; the row showing the number and amount.
  int listedRow(const std::string& no, const std::string& amount) {
    ITIRAN(grid_, EncodeDate(2000, 1, 1), EncodeDate(2099, 12, 31), -1);
    for (int r = 2; r < grid_.rowCount(); ++r)
      if (grid_.cell(kNo, r) == no && grid_.cell(kAmount, r) == amount) return r;
    ADD_FAILURE() << "no row " << no << " of " << amount;
    return 2;
  }
  static std::string flagged(std::string bytes, size_t at) {
    bytes[at + kDeletedOffset] = 1;
    return bytes;
  }

  StringGrid grid_{kColCount, kStartRows};
  uint8_t declined_ = 0;
};

TEST_F(PaymentStoreTest, NewRowTakesNextNumberAndStoresEveryCell) {
  fillRow();
  EXPECT_EQ(reg(), RegisterResult::Registered);
  EXPECT_EQ(grid_.cell(kNo, 2), "1001");  // a fresh set.db starts at 1001
  EXPECT_EQ(nextPaymentNo(), 1002);
  const auto recs = payments();
  ASSERT_EQ(recs.size(), 1u);
  const NewkinRec& p = recs[0];
  EXPECT_EQ(p.PaymentNo, 1001);
  EXPECT_EQ(p.Deleted, 0);
  EXPECT_EQ(p.K_CODE, 1005);
  EXPECT_EQ(p.CustomerName, sj("山田商店"));
  EXPECT_EQ(p.PaymentDate, EncodeDate(2024, 5, 10));
  EXPECT_EQ(p.PaymentAmount, Currency::fromYen(12000));
  EXPECT_EQ(p.Classification, sj("現　　金"));
  EXPECT_EQ(p.DueDate, EncodeDate(2024, 8, 31));
  EXPECT_EQ(p.Note, sj("五月分"));
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"新規データを登録します。\r\n\r\n",
                                                       "登録しました。\r\n\r\n"}));

  // A second new row gets the following number.
  fillRow();
  EXPECT_EQ(reg(), RegisterResult::Registered);
  EXPECT_EQ(grid_.cell(kNo, 2), "1002");
  EXPECT_EQ(nextPaymentNo(), 1003);
}

TEST_F(PaymentStoreTest, EmptyRequiredCellRefusesBeforeAnythingIsOpened) {
  const struct {
    int col;
    const char* message;
  } cases[] = {
      {kCode, "顧客コードがありません。\r\n\r\n戻ります。"},
      {kName, "顧客名がありません。\r\n\r\n戻ります。"},
      {kDate, "入金日付がありません。\r\n\r\n戻ります。"},
      {kAmount, "入金額がありません。\r\n\r\n戻ります。"},
      {kClass, "入金分類名がありません。\r\n\r\n戻ります。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    boxes_.clear();
    fillRow();
    grid_.setCell(c.col, 2, "");
    grid_.setCol(kNote);
    EXPECT_EQ(reg(), RegisterResult::MissingCell);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(grid_.col(), c.col);
    EXPECT_FALSE(DataFileExists(kNyuukinDb));
    EXPECT_FALSE(DataFileExists(kSetDb));
  }
}

TEST_F(PaymentStoreTest, TypedZeroAmountIsStoredAsZero) {
  fillRow("", "0");
  EXPECT_EQ(reg(), RegisterResult::Registered);
  ASSERT_EQ(payments().size(), 1u);
  EXPECT_EQ(payments()[0].PaymentAmount, Currency{});
}

TEST_F(PaymentStoreTest, CorrectionAppendsThenFlagsTheEarlierVersion) {
  fillRow();
  ASSERT_EQ(reg(), RegisterResult::Registered);
  grid_.setCell(kAmount, 2, "15000");
  boxes_.clear();
  EXPECT_EQ(reg(), RegisterResult::Registered);
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{
                                "入金№[ 1001 ]のデータを再登録します。\r\n\r\n",
                                "既存データを上書きします。\r\n\r\n", "登録しました。\r\n\r\n"}));
  const auto recs = payments();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].Deleted, 1);
  EXPECT_EQ(recs[1].Deleted, 0);
  EXPECT_EQ(recs[1].PaymentNo, 1001);
  EXPECT_EQ(recs[1].PaymentAmount, Currency::fromYen(15000));
  EXPECT_EQ(nextPaymentNo(), 1002);  // a correction takes no number
}

TEST_F(PaymentStoreTest, DecliningTheOverwriteWritesNothing) {
  fillRow();
  ASSERT_EQ(reg(), RegisterResult::Registered);
  const std::string before = fileBytes(kNyuukinDb);
  grid_.setCell(kAmount, 2, "1");
  boxes_.answers = {MsgResult::Yes, MsgResult::No};
  EXPECT_EQ(reg(), RegisterResult::Refused);
  EXPECT_EQ(declined_, 1);
  EXPECT_EQ(fileBytes(kNyuukinDb), before);
}

TEST_F(PaymentStoreTest, NumberWithoutLiveRecordIsAppendedWithoutOverwriteQuestion) {
  fillRow("1500");
  EXPECT_EQ(reg(), RegisterResult::Registered);
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{
                                "入金№[ 1500 ]のデータを再登録します。\r\n\r\n",
                                "登録しました。\r\n\r\n"}));
  ASSERT_EQ(payments().size(), 1u);
  EXPECT_EQ(payments()[0].PaymentNo, 1500);
}

// The earlier version is given up only once the new one is in the file: a failed append keeps
// the file as it was, a failed flag cuts the new version off again. Either way the earlier
// version stays the one live record.
TEST_F(PaymentStoreTest, EarlierVersionStaysLiveWhenTheCorrectionFails) {
  const struct {
    int failingCall;  // 1 the append, 2 its sync, 3 the flag, 4 its sync
    const char* lastMessage;
  } cases[] = {
      {1, "書込みError(010)です。\r\n"},
      {2, "書込みError(010)です。\r\n"},
      {3, "既存データを削除できませんでした。Error(w821)\r\n\r\n"},
      {4, "既存データを削除できませんでした。Error(w821)\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failingCall);
    std::filesystem::remove(ProgramFile(kNyuukinDb));
    fillRow();
    ASSERT_EQ(reg(), RegisterResult::Registered);
    const std::string before = fileBytes(kNyuukinDb);
    grid_.setCell(kAmount, 2, "777");
    boxes_.clear();
    vm::testing::SetWriteFault([&](int n) { return n == c.failingCall; });
    EXPECT_EQ(reg(), RegisterResult::Failed);
    vm::testing::SetWriteFault({});
    EXPECT_EQ(boxes_.texts().back(), c.lastMessage);
    EXPECT_EQ(fileBytes(kNyuukinDb), before);
    ASSERT_EQ(payments().size(), 1u);
    EXPECT_EQ(payments()[0].Deleted, 0);
  }
}

// Two live payments of one number, as an earlier version left them when set.db was copied back:
// deleting or correcting the row shown changes only the record that row was read from, byte for
// byte, and the other stays live and listed.
TEST_F(PaymentStoreTest, DeleteOrCorrectionOfARowChangesOnlyItsOwnPaymentOfANumberLiveTwice) {
  const NewkinRec yesterday = Payment(1001, 5, EncodeDate(2024, 5, 9), 10000, "現　　金");
  const NewkinRec beside = Payment(1002, 5, EncodeDate(2024, 5, 9), 500, "現　　金");
  const NewkinRec today = Payment(1001, 6, EncodeDate(2024, 5, 10), 7000, "小切手");
  const std::string file = Encode(yesterday) + Encode(beside) + Encode(today);
  const size_t todayAt = file.size() - Encode(today).size();
  const struct {
    const char* amount;  // of the row acted on
    size_t at;           // its record
    bool correct;        // else delete
    std::vector<std::string> listedAfter;  // amounts, in list order
  } cases[] = {
      {"7000", todayAt, false, {"10000", "500"}},
      {"10000", 0, false, {"500", "7000"}},
      {"7000", todayAt, true, {"10000", "500", "8000"}},
      {"10000", 0, true, {"8000", "500", "7000"}},  // the new version keeps its date
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.correct ? "correct " : "delete ") + c.amount);
    putFile(kNyuukinDb, file);
    const int row = listedRow("1001", c.amount);
    boxes_.clear();
    if (c.correct) {
      grid_.setCell(kAmount, row, "8000");
      EXPECT_EQ(TOUROKU(store_, grid_, row, declined_), RegisterResult::Registered);
      EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"入金№[ 1001 ]のデータを再登録します。\r\n\r\n",
                                                           "既存データを上書きします。\r\n\r\n", "登録しました。\r\n\r\n"}));
      const std::string after = fileBytes(kNyuukinDb);
      ASSERT_GT(after.size(), file.size());
      EXPECT_TRUE(after.substr(0, file.size()) == flagged(file, c.at));
      std::vector<std::string> cells = grid_.rowCells(row);
      EXPECT_TRUE(after.substr(file.size()) == Encode(*MakeNewkinRec(1001, cells)));
      EXPECT_EQ(grid_.rowTag(row).at, static_cast<int64_t>(file.size()));  // the row now shows the new version
    } else {
      EXPECT_EQ(DELETE_NKN(grid_, row), DeleteResult::Deleted);
      EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"入金№[ 1001 ]のデータを削除します。\r\n\r\n",
                                                           "本当に削除しますか？\r\n\r\n"}));
      EXPECT_TRUE(fileBytes(kNyuukinDb) == flagged(file, c.at));
    }
    ITIRAN(grid_, EncodeDate(2000, 1, 1), EncodeDate(2099, 12, 31), -1);
    std::vector<std::string> amounts;
    for (int r = 2; !grid_.cell(kNo, r).empty(); ++r) amounts.push_back(grid_.cell(kAmount, r));
    EXPECT_EQ(amounts, c.listedAfter);
  }
}

// A row acts on the record it was read from only while the file still holds that record there: a
// file put back or written by another program under the list writes nothing and asks for the list
// again. A payment given up meanwhile is nothing more to delete, and its row registers it anew.
TEST_F(PaymentStoreTest, ARowWhoseRecordChangedUnderItWritesNothing) {
  const NewkinRec a = Payment(1001, 5, EncodeDate(2024, 5, 9), 10000, "現　　金");
  const NewkinRec b = Payment(1002, 5, EncodeDate(2024, 5, 9), 500, "現　　金");
  const std::string file = Encode(a) + Encode(b);
  const size_t bAt = Encode(a).size();
  const std::string changed =
      "一覧を読み込んだ後に nyuukin.db が変更されたため、入金№[ 1002 ]を登録・削除できません。Error(w824)\r\n\r\n"
      "「集計」で一覧を読み直してください。";
  NewkinRec otherAmount = b;
  otherAmount.PaymentAmount = Currency::fromYen(600);
  const struct {
    const char* name;
    std::string under;  // the file as it is when the row is acted on
    bool refused;
  } cases[] = {
      {"another record at its place", Encode(a) + Encode(Payment(1003, 5, EncodeDate(2024, 5, 9), 500, "現　　金")), true},
      {"the same number changed in place", Encode(a) + Encode(otherAmount), true},
      {"cut before it", Encode(a), true},
      {"moved on by a record put before it", Encode(b) + Encode(a) + Encode(b), true},
      {"given up meanwhile", flagged(file, bAt), false},
  };
  for (const bool correct : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(correct ? "correct, " : "delete, ") + c.name);
      putFile(kNyuukinDb, file);
      const int row = listedRow("1002", "500");
      putFile(kNyuukinDb, c.under);
      boxes_.clear();
      if (correct) {
        grid_.setCell(kAmount, row, "700");
        const RegisterResult r = TOUROKU(store_, grid_, row, declined_);
        EXPECT_EQ(r, c.refused ? RegisterResult::Failed : RegisterResult::Registered);
        if (!c.refused) {  // registered anew under its number, with no overwrite question
          EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"入金№[ 1002 ]のデータを再登録します。\r\n\r\n",
                                                               "登録しました。\r\n\r\n"}));
          EXPECT_TRUE(fileBytes(kNyuukinDb) == c.under + Encode(*MakeNewkinRec(1002, grid_.rowCells(row))));
          continue;
        }
      } else {
        EXPECT_EQ(DELETE_NKN(grid_, row), c.refused ? DeleteResult::Failed : DeleteResult::Deleted);
      }
      if (c.refused) {
        ASSERT_EQ(boxes_.texts().size(), 2u);
        EXPECT_EQ(boxes_.texts()[1], changed);
        EXPECT_EQ(boxes_.boxes[1].icon, MsgIcon::Warning);
      }
      EXPECT_TRUE(fileBytes(kNyuukinDb) == c.under);
    }
}

// A row's check sees every byte of its payment but the Deleted byte: a payment flagged since it
// was listed is still the row's own, one changed anywhere else is not. Lengths around the words
// the check takes, a real record's among them.
TEST_F(PaymentStoreTest, ARowsCheckSeesEveryByteButTheDeletedByte) {
  const std::string record = Encode(Payment(1001, 5, EncodeDate(2024, 5, 9), 10000, "現　　金"));
  for (const size_t length : {size_t{5}, size_t{8}, size_t{9}, size_t{12}, size_t{13}, size_t{16}, size_t{17},
                              record.size()}) {
    std::string bytes = record.substr(0, length);
    bytes.resize(length, 'x');
    const uint64_t check = PaymentCheck(bytes);
    for (size_t i = 0; i < length; ++i) {
      std::string changed = bytes;
      changed[i] = static_cast<char>(changed[i] ^ 0x41);
      if (i == static_cast<size_t>(kDeletedOffset))
        EXPECT_EQ(PaymentCheck(changed), check) << length << " " << i;
      else
        EXPECT_NE(PaymentCheck(changed), check) << length << " " << i;
    }
    EXPECT_NE(PaymentCheck(bytes + '\0'), check) << length;
  }
}

// A row read from nothing keeps a number only when its registration failed after the number was
// taken; a live record that carries the number since is not the row's, and is left alone.
TEST_F(PaymentStoreTest, ARowReadFromNothingNeverActsOnARecordOfItsNumber) {
  append(kNyuukinDb, Encode(Payment(1001, 5, EncodeDate(2024, 5, 1), 100, "現　　金")));
  const std::string before = fileBytes(kNyuukinDb);
  fillRow("1001");
  EXPECT_EQ(reg(), RegisterResult::Failed);
  EXPECT_EQ(DELETE_NKN(grid_, 2), DeleteResult::Failed);
  for (const std::string& told : {boxes_.texts()[1], boxes_.texts()[3]})
    EXPECT_NE(told.find("Error(w824)"), std::string::npos) << told;
  EXPECT_TRUE(fileBytes(kNyuukinDb) == before);
}

// Taken back whole, a failed correction leaves the database sound; only when the disk refuses
// the taking back too is the main window's DatabaseAbnormal set.
TEST_F(PaymentStoreTest, OnlyAFailureThatCannotBeTakenBackMarksTheDatabaseAbnormal) {
  fillRow();
  ASSERT_EQ(reg(), RegisterResult::Registered);
  const struct {
    std::function<bool(int)> fault;
    uint8_t abnormal;
  } cases[] = {{[](int n) { return n == 2; }, 0}, {[](int n) { return n >= 2; }, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.abnormal));
    uint8_t abnormal = 0;
    grid_.setCell(kAmount, 2, "777");
    vm::testing::SetWriteFault(c.fault);
    EXPECT_EQ(TOUROKU(store_, grid_, 2, declined_, &abnormal), RegisterResult::Failed);
    vm::testing::SetWriteFault({});
    EXPECT_EQ(abnormal, c.abnormal);
    ASSERT_EQ(payments().size(), 1u);
    EXPECT_EQ(payments()[0].Deleted, 0);
  }
}

TEST_F(PaymentStoreTest, UnconvertibleDateAppendsNothingButKeepsTheTakenNumber) {
  fillRow();
  grid_.setCell(kDate, 2, "2024/02/30");
  EXPECT_EQ(reg(), RegisterResult::Failed);
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"新規データを登録します。\r\n\r\n",
                                                       "入金日変換Error(012)です。\r\n",
                                                       "書込みError(010)です。\r\n"}));
  EXPECT_EQ(grid_.cell(kNo, 2), "1001");
  EXPECT_EQ(nextPaymentNo(), 1002);
  EXPECT_TRUE(payments().empty());
}

TEST_F(PaymentStoreTest, DeleteAsksTwiceAndFlagsTheRowsLiveVersion) {
  // Three versions of 1001: the first two already flagged.
  for (int i = 0; i < 3; ++i) {
    NewkinRec p = Payment(1001, 5, EncodeDate(2024, 5, 1), 100 + i, "現　　金");
    p.Deleted = i < 2 ? 1 : 0;
    append(kNyuukinDb, Encode(p));
  }
  const int row = listedRow("1001", "102");
  EXPECT_EQ(DELETE_NKN(grid_, row), DeleteResult::Deleted);
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"入金№[ 1001 ]のデータを削除します。\r\n\r\n",
                                                       "本当に削除しますか？\r\n\r\n"}));
  for (const NewkinRec& p : payments()) EXPECT_EQ(p.Deleted, 1);
}

TEST_F(PaymentStoreTest, DeleteDeclinedAtEitherQuestionChangesNothing) {
  append(kNyuukinDb, Encode(Payment(1001, 5, EncodeDate(2024, 5, 1), 100, "現　　金")));
  const std::string before = fileBytes(kNyuukinDb);
  const int row = listedRow("1001", "100");
  for (auto answers : {std::deque<MsgResult>{MsgResult::No},
                       std::deque<MsgResult>{MsgResult::Yes, MsgResult::No}}) {
    boxes_.answers = answers;
    EXPECT_EQ(DELETE_NKN(grid_, row), DeleteResult::Declined);
    EXPECT_EQ(fileBytes(kNyuukinDb), before);
  }
}

TEST_F(PaymentStoreTest, UnregisteredRowIsDeletedWithoutQuestion) {
  fillRow();
  EXPECT_EQ(DELETE_NKN(grid_, 2), DeleteResult::NotRegistered);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// A damaged nyuukin.db refuses a correction and a delete with one coded message each, not the
// reader's message followed by the refusal's.
TEST_F(PaymentStoreTest, DamagedFileRefusesTheCorrectionAndTheDeleteWithOneMessage) {
  append(kNyuukinDb, Encode(Payment(1001, 5, EncodeDate(2024, 5, 1), 100, "現　　金")).substr(0, 10));
  const std::string before = fileBytes(kNyuukinDb);
  const std::string refused = "既存データを削除できませんでした。Error(w821)\r\n\r\n";
  fillRow("1001");
  EXPECT_EQ(reg(), RegisterResult::Failed);
  EXPECT_EQ(boxes_.texts(),
            (std::vector<std::string>{"入金№[ 1001 ]のデータを再登録します。\r\n\r\n", kDamaged}));
  boxes_.clear();
  EXPECT_EQ(DELETE_NKN(grid_, 2), DeleteResult::Failed);
  EXPECT_EQ(boxes_.texts(),
            (std::vector<std::string>{"入金№[ 1001 ]のデータを削除します。\r\n\r\n", refused}));
  EXPECT_EQ(fileBytes(kNyuukinDb), before);
}

// A text count overwritten in place (the file keeps its size) makes every walk from the start stop
// before the row's record: the lists no longer show it, so neither a delete nor a correction
// writes there, even though the row's own bytes still stand where it was read.
TEST_F(PaymentStoreTest, ARowPastAnOverwrittenLengthIsNeitherDeletedNorCorrected) {
  std::string three;
  for (int32_t no : {1001, 1002, 1003}) three += Encode(Payment(no, 5, EncodeDate(2024, 5, 1), 100 + no, "現　　金"));
  const size_t second = three.size() / 3, third = 2 * three.size() / 3;
  const struct {
    const char* name;
    int32_t count;  // the second payment's customer name count
  } kinds[] = {{"past the end of the file", 0x7fff0000}, {"into the row's record", 
                                                           static_cast<int32_t>(third - second - 13 + 6)}};
  for (const bool correct : {false, true})
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(correct ? "correct, " : "delete, ") + k.name);
      putFile(kNyuukinDb, three);
      const int row = listedRow("1003", "1103");
      std::string damaged = three;
      StoreI32(damaged.data() + second + 9, k.count);
      putFile(kNyuukinDb, damaged);
      boxes_.clear();
      if (correct) {
        grid_.setCell(kAmount, row, "700");
        EXPECT_EQ(TOUROKU(store_, grid_, row, declined_), RegisterResult::Failed);
        EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"入金№[ 1003 ]のデータを再登録します。\r\n\r\n", kDamaged}));
      } else {
        EXPECT_EQ(DELETE_NKN(grid_, row), DeleteResult::Failed);
        EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{
                                      "入金№[ 1003 ]のデータを削除します。\r\n\r\n",
                                      "nyuukin.dbが壊れているため、削除できません。Error(w822)\r\n\r\n"
                                      "バックアップファイルから nyuukin.db を復元してください。"}));
      }
      EXPECT_EQ(boxes_.boxes.back().icon, MsgIcon::Warning);
      EXPECT_TRUE(fileBytes(kNyuukinDb) == damaged);
    }
}

// The database deleted while the program runs: the held counter file is gone with it, and the
// next registration starts the numbers again from a new set.db.
TEST_F(PaymentStoreTest, DeletedDatabaseStartsTheCounterAgain) {
  putFile(kSetDb, Encode(SetRec{}));
  ASSERT_TRUE(store_.openSetDb());
  WriteInt32At(*store_.setDb(), kSetNextPaymentNoOffset, 2500);
  fillRow();
  ASSERT_EQ(reg(), RegisterResult::Registered);
  EXPECT_EQ(grid_.cell(kNo, 2), "2500");

  store_.closeAll();
  std::filesystem::remove(ProgramFile(kSetDb));
  std::filesystem::remove(ProgramFile(kNyuukinDb));
  fillRow();
  ASSERT_EQ(reg(), RegisterResult::Registered);
  EXPECT_EQ(grid_.cell(kNo, 2), "1001");
  EXPECT_EQ(nextPaymentNo(), 1002);
  ASSERT_EQ(payments().size(), 1u);
  EXPECT_EQ(payments()[0].PaymentNo, 1001);
}

// The counter that cannot be read refuses the number with its one coded message, not the
// reader's Read Error(122) before it.
TEST_F(PaymentStoreTest, UnreadableCounterGivesNoNumberWithOneMessage) {
  putFile(kSetDb, std::string(10, '\0'));  // shorter than a counter record
  fillRow();
  EXPECT_EQ(reg(), RegisterResult::Failed);
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"新規データを登録します。\r\n\r\n",
                                                      "請求№を取得できませんでした。Error(w821)\r\n\r\n"}));
  EXPECT_EQ(grid_.cell(kNo, 2), "");
  EXPECT_TRUE(payments().empty());
  EXPECT_EQ(fileBytes(kSetDb), std::string(10, '\0'));
}

// The counter at the largest number cannot move on, and one wrapped below 1 holds no number a
// save may write: the number is refused with the counter's coded message, nothing is stored and
// set.db stays as it was. One below the largest is still issued.
TEST_F(PaymentStoreTest, CounterRefusesAtItsLimitAndStoresNothing) {
  const struct {
    int32_t counter;
    bool issued;
  } cases[] = {{2147483647, false}, {0, false}, {-2147483647, false}, {2147483646, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    store_.closeAll();
    std::filesystem::remove(ProgramFile(kNyuukinDb));
    SetRec set;
    set.NextPaymentNo = c.counter;
    putFile(kSetDb, Encode(set));
    boxes_.boxes.clear();
    fillRow();
    if (!c.issued) {
      EXPECT_EQ(reg(), RegisterResult::Failed);
      EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"新規データを登録します。\r\n\r\n",
                                                          "請求№を取得できませんでした。Error(w821)\r\n\r\n"}));
      EXPECT_EQ(grid_.cell(kNo, 2), "");
      EXPECT_TRUE(payments().empty());
      EXPECT_EQ(fileBytes(kSetDb), Encode(set));
    } else {
      EXPECT_EQ(reg(), RegisterResult::Registered);
      ASSERT_EQ(payments().size(), 1u);
      EXPECT_EQ(payments()[0].PaymentNo, c.counter);
      EXPECT_EQ(nextPaymentNo(), c.counter + 1);
    }
  }
}

// set.db copied back from an older day, or lost and made anew, holds a payment counter at or below
// the numbers nyuukin.db holds. The next payment takes the number above every one stored (deleted
// ones too), the user is told, and no number is live twice: the list shows each payment once.
TEST_F(PaymentStoreTest, NumberGoesAboveEveryStoredPaymentWhateverSetDbSays) {
  const struct {
    const char* name;
    int32_t counter;  // 0: no set.db
    int32_t number;   // what the new payment gets
    bool told;
  } cases[] = {
      {"older", 1005, 1031, true},  {"at the largest", 1030, 1031, true}, {"lost", 0, 1031, true},
      {"above", 1031, 1031, false}, {"far above", 1500, 1500, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store_.closeAll();
    boxes_.clear();
    std::string stored;
    for (int32_t no = 1001; no <= 1020; ++no) stored += Encode(Payment(no, 5, EncodeDate(2024, 5, 1), no, "現　　金"));
    NewkinRec gone = Payment(1030, 5, EncodeDate(2024, 5, 2), 30, "現　　金");
    gone.Deleted = 1;  // deleted, its number still taken
    stored += Encode(gone);
    putFile(kNyuukinDb, stored);
    std::filesystem::remove(ProgramFile(kSetDb));
    if (c.counter) {
      SetRec set;
      set.NextPaymentNo = c.counter;
      putFile(kSetDb, Encode(set));
    }
    fillRow();
    ASSERT_EQ(reg(), RegisterResult::Registered);
    EXPECT_EQ(grid_.cell(kNo, 2), std::to_string(c.number));
    EXPECT_EQ(nextPaymentNo(), c.number + 1);
    std::vector<std::string> boxes = {"新規データを登録します。\r\n\r\n"};
    if (c.told)
      boxes.push_back("入金№の使用最大値は [ 1030 ] です。\r\n\r\n入金№の開始番号を [ 1031 ] に設定しました。");
    boxes.push_back("登録しました。\r\n\r\n");
    EXPECT_EQ(boxes_.texts(), boxes);
    std::vector<std::string> expected;
    for (int32_t no = 1001; no <= 1020; ++no) expected.push_back(std::to_string(no));
    expected.push_back(std::to_string(c.number));
    EXPECT_EQ(listed(), expected);
  }
}

// The stored numbers run up to the largest: there is none above it to give.
TEST_F(PaymentStoreTest, NoNumberAboveTheLargestStored) {
  putFile(kNyuukinDb, Encode(Payment(2147483647, 5, EncodeDate(2024, 5, 1), 100, "現　　金")));
  putFile(kSetDb, Encode(SetRec{}));
  const std::string set = fileBytes(kSetDb);
  const std::string before = fileBytes(kNyuukinDb);
  fillRow();
  EXPECT_EQ(reg(), RegisterResult::Failed);
  EXPECT_EQ(boxes_.texts().back(), "請求№を取得できませんでした。Error(w821)\r\n\r\n");
  EXPECT_EQ(fileBytes(kSetDb), set);
  EXPECT_EQ(fileBytes(kNyuukinDb), before);
}

// nyuukin.db has no index: only a walk from its start leads to a payment. Where every walk stops
// before the end of the file, a payment written there would be told registered and never listed,
// billed or found again: the registration is refused with the damage named, and nothing is
// written, neither nyuukin.db nor the counter. A new payment and a correction alike.
class DamageBeforeTheEnd : public PaymentStoreTest,
                           public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

std::string Damaged(const std::string& kind, const std::string& three) {
  // three whole payments; the second begins at `second`, the third at `third`
  const size_t second = three.size() / 3, third = 2 * three.size() / 3;
  if (kind == "torn last payment") return three.substr(0, three.size() - 10);
  if (kind == "zeros over a payment") return three.substr(0, second) + std::string(third - second, '\0') + three.substr(third);
  if (kind == "zeros then a cut payment") return three.substr(0, third) + std::string(40, '\0') + three.substr(third, 12);
  if (kind == "a negative text count") {
    std::string b = three;
    StoreI32(b.data() + second + 9, -1);  // the customer name's count
    return b;
  }
  return three;
}

TEST_P(DamageBeforeTheEnd, RefusesThePaymentAndWritesNothing) {
  const auto [kind, correction] = GetParam();
  std::string three;
  for (int32_t no : {1001, 1002, 1003}) three += Encode(Payment(no, 5, EncodeDate(2024, 5, 1), 100, "現　　金"));
  putFile(kNyuukinDb, Damaged(kind, three));
  putFile(kSetDb, Encode(SetRec{}));
  const std::string before = fileBytes(kNyuukinDb), set = fileBytes(kSetDb);
  fillRow(correction ? "1001" : "");
  EXPECT_EQ(reg(), RegisterResult::Failed);
  EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{correction ? "入金№[ 1001 ]のデータを再登録します。\r\n\r\n"
                                                                  : "新規データを登録します。\r\n\r\n",
                                                       kDamaged}));
  EXPECT_EQ(boxes_.boxes.back().icon, MsgIcon::Warning);
  EXPECT_EQ(grid_.cell(kNo, 2), correction ? "1001" : "");  // the row stays as it was
  EXPECT_EQ(fileBytes(kNyuukinDb), before);
  EXPECT_EQ(fileBytes(kSetDb), set);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamageBeforeTheEnd,
                         ::testing::Combine(::testing::Values("torn last payment", "zeros over a payment",
                                                              "zeros then a cut payment", "a negative text count"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           std::string n = std::get<0>(info.param);
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n + (std::get<1>(info.param) ? "_correction" : "_new");
                         });

// What every walk reaches takes the payment where the whole records end: after the last one, over
// a zero tail, into an empty or a missing file; the next new payment goes right after it.
TEST_F(PaymentStoreTest, WholeFileTakesThePaymentWhereItsRecordsEnd) {
  const std::string one = Encode(Payment(1001, 5, EncodeDate(2024, 5, 1), 100, "現　　金"));
  const struct {
    const char* name;
    std::string bytes;  // nullopt-like: "-" for no file
    std::string whole;  // the whole records
  } cases[] = {
      {"missing", "-", ""},
      {"empty", "", ""},
      {"whole", one, one},
      {"zero tail", one + std::string(40, '\0'), one},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store_.closeAll();
    std::filesystem::remove(ProgramFile(kNyuukinDb));
    std::filesystem::remove(ProgramFile(kSetDb));
    if (c.bytes != "-") putFile(kNyuukinDb, c.bytes);
    boxes_.clear();
    fillRow();
    ASSERT_EQ(reg(), RegisterResult::Registered);
    const int32_t first = c.whole.empty() ? 1001 : 1002;
    EXPECT_EQ(grid_.cell(kNo, 2), std::to_string(first));
    fillRow();
    ASSERT_EQ(reg(), RegisterResult::Registered);
    std::vector<std::string> cells = grid_.rowCells(2);
    cells[kNo] = "";
    const auto rec = [&](int32_t no) { return Encode(*MakeNewkinRec(no, cells)); };
    EXPECT_TRUE(fileBytes(kNyuukinDb) == c.whole + rec(first) + rec(first + 1));
  }
}

// The walk kept from one payment to the next holds only while nyuukin.db is as the program's own
// saves left it: a file cut short, or copied back from a backup, behind it is walked again.
TEST_F(PaymentStoreTest, KeptWalkGivesWayToAFileChangedBehindIt) {
  fillRow();
  ASSERT_EQ(reg(), RegisterResult::Registered);  // 1001, the walk kept
  const std::string mine = fileBytes(kNyuukinDb);

  // Cut short: refused.
  putFile(kNyuukinDb, mine.substr(0, mine.size() - 10));
  boxes_.clear();
  fillRow();
  EXPECT_EQ(reg(), RegisterResult::Failed);
  EXPECT_EQ(boxes_.texts().back(), kDamaged);
  EXPECT_EQ(grid_.cell(kNo, 2), "");

  // A backup holding more payments: the next number goes above them.
  std::string backup;
  for (int32_t no = 1001; no <= 1050; ++no) backup += Encode(Payment(no, 5, EncodeDate(2024, 5, 1), no, "現　　金"));
  putFile(kNyuukinDb, backup);
  boxes_.clear();
  fillRow();
  ASSERT_EQ(reg(), RegisterResult::Registered);
  EXPECT_EQ(grid_.cell(kNo, 2), "1051");
  EXPECT_EQ(listed().size(), 51u);
}

}  // namespace
}  // namespace vm::test
