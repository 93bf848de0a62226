// The customer master over the header and SG_K: registration with its checks and the counter of
// set.db, loading, deletion refused while a live slip uses the customer, 諸口, the list, the
// marks and KOKYAKU.LST.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "settings/textfile.h"
#include "store/counters.h"
#include "customers/customermaster.h"
#include "store/customers.h"
#include "store/datastore.h"

namespace vm {
namespace {

// Each test gets a fresh temporary program folder, so the customer files, set.db and the slip file
// start absent and every drawn code begins at 1001.
class CustomerMasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Every data file path resolves through the program folder, so it must be set before any
    // registration or file write.
    SetProgramFolder(dir_.path().toStdString());
    // Gives SG_K_ the layout that the kKCode, kKIdx, kKName and other column indices refer to.
    LayoutCustomerListGrid(SG_K_);
  }

  // Fills the header as a user would type a new customer.
  void Type(const char* name, const char* furi) {
    // Clearing first keeps the code, closing day and tax flags of a previous case out of the next
    // registration.
    KOKYAKU_CLEAR(h_);
    h_.NAME1 = sj(name);
    h_.FURI = sj(furi);
    h_.KEISYOU = sj("様");
    // The fixed opening date is what LoadingShowsTheStoredCustomer later expects to read back.
    h_.KAISIBI = "2024/04/01";
  }
  // Queues one answer for the confirmation question, then presses the register button.
  // Re-registering an existing code also raises the overwrite question, so those callers queue
  // their answers themselves.
  RegisterResult Register(MsgResult answer = MsgResult::Yes) {
    boxes_.answers.push_back(answer);
    return SpeedButton50Click(m_);
  }
  int32_t NextCustomerCode() {
    int32_t v = 0;
    // Fails the test and returns 0 when set.db is absent or the counter cannot be read at
    // kSetNextCustomerCodeOffset.
    EXPECT_TRUE(store_.setDb() && ReadCounter(*store_.setDb(), kSetNextCustomerCodeOffset, v));
    return v;
  }
  KyakuRec Stored(int32_t code) {
    KyakuRec rec;
    // On a failed lookup the test fails and a default record is returned.
    EXPECT_TRUE(KOKYAKU_DB_KENSAKU(store_, code, rec)) << code;
    return rec;
  }
  std::vector<std::string> Codes() {
    std::vector<std::string> out;
    // Row 0 is the title row; empty code cells are the unfilled rows of the fixed 24-row grid.
    for (int r = 1; r < SG_K_.rowCount(); ++r)
      if (!SG_K_.cell(kKCode, r).empty()) out.push_back(SG_K_.cell(kKCode, r));
    return out;
  }
  void WriteSlip(int32_t number, const char* code, bool deleted) {
    auto s = OpenOrCreateDataFile(kSeikyuu1Db);
    ASSERT_TRUE(s && s->seekEnd());
    // The position is taken before writing, so FlagDeleted can mark exactly the record that is
    // about to be appended.
    const int64_t at = s->position();
    SlipHeaderInput in;
    in.KCODE = code;
    uint8_t err = 0;
    ASSERT_TRUE(SEQ1_WRITE(*s, number, in, SlipTotals{}, err));
    if (deleted) {
      ASSERT_EQ(FlagDeleted(*s, at, number), FlagResult::Flagged);
    }
  }

  // Members are built in declaration order: counters_ needs store_ and pending_, and m_ needs all
  // of the members above it, so this order must be kept.
  QTemporaryDir dir_;
  ScriptedDialogs boxes_;
  CustomerHeader h_;
  StringGrid SG_K_{10, 24};
  DataStore store_;
  uint8_t abnormal_ = 0, writeError_ = 0, rounding_ = 0, conversion_ = 0, pending_ = 0;
  CounterFile counters_{store_, pending_, [] {}};
  // m_ holds the header, the grid, the store and the flag bytes, so tests set h_, rounding_ or
  // conversion_ directly and m_ sees the change. The lambda is how m_ draws a code: it runs op on
  // the "KOKYAKU" counter through BANGOU_DB_CALL.
  CustomerMaster m_{h_, SG_K_, store_, abnormal_, writeError_, rounding_, conversion_,
                    [this](std::string_view op) {
                      std::string result;
                      BANGOU_DB_CALL(counters_, "KOKYAKU", op, result);
                      return result;
                    }};
};

TEST_F(CustomerMasterTest, NewCustomerTakesTheNextCodeAndAdvancesTheCounter) {
  Type("山田商店", "ヤマダ");
  h_.RoundingItem = 2;
  rounding_ = 2;
  EXPECT_EQ(Register(), RegisterResult::Registered);
  // A new customer shows only the confirmation question; there is no overwrite question.
  ASSERT_EQ(boxes_.texts().size(), 1u);
  // The question quotes the name and each tax and rounding choice, with the empty closing day
  // already defaulted to 31.
  EXPECT_EQ(boxes_.texts()[0],
            "顧客名 [ 山田商店 ] を登録します。\r\n\r\n課税方法 [ 伝票毎課税 ]\r\n\r\n"
            "税 処 理 [ 外税 ]\r\n\r\n端数処理 [ 四捨五入 ]\r\n\r\n締め日 [ 31 日 ]");
  EXPECT_EQ(h_.KCODE, "1001");
  // The reading is stored half-width: ヤマダ becomes ﾔﾏﾀﾞ, with ダ split into ﾀ and ﾞ.
  EXPECT_EQ(h_.FURI, sj("ﾔﾏﾀﾞ"));
  EXPECT_EQ(h_.SIMEBI, "31");
  EXPECT_EQ(h_.KZAN, "0");
  EXPECT_EQ(NextCustomerCode(), 1002);
  EXPECT_EQ(abnormal_, 0);

  const KyakuRec rec = Stored(1001);
  EXPECT_EQ(rec.NAME1, sj("山田商店"));
  EXPECT_EQ(rec.RoundingMode, 2);
  EXPECT_EQ(Codes(), std::vector<std::string>{"1001"});
  // The IDX cell holds the reading's first two bytes: ﾔﾏﾀﾞ gives ﾔﾏ.
  EXPECT_EQ(SG_K_.cell(kKIdx, 1), sj("ﾔﾏ"));
  // The title row carries the number of listed customers.
  EXPECT_EQ(utf8(SG_K_.cell(kKName, 0)), "顧客名　　　[ 1 件 ]");

  // Registering it again rewrites the same code: listed once, latest data, counter + 1.
  h_.NAME2 = sj("本店");
  // One answer is for the confirmation and one for the overwrite question, which is the last box
  // shown.
  boxes_.answers = {MsgResult::Yes, MsgResult::Yes};
  EXPECT_EQ(SpeedButton50Click(m_), RegisterResult::Registered);
  EXPECT_EQ(boxes_.texts().back(), "既存データがあります。\r\n\r\n顧客CODE [ 1001 ] を上書きします。");
  // An overwrite still advances the counter, from 1002 to 1003, although no new code is used.
  EXPECT_EQ(NextCustomerCode(), 1003);
  EXPECT_EQ(Codes(), std::vector<std::string>{"1001"});
  EXPECT_EQ(SG_K_.cell(kKName2, 1), sj("本店"));
}

TEST_F(CustomerMasterTest, AnsweringNoStoresNothing) {
  Type("山田商店", "ﾔﾏﾀﾞ");
  EXPECT_EQ(Register(MsgResult::No), RegisterResult::Refused);
  // A refusal draws no code, so not even set.db is created.
  EXPECT_FALSE(DataFileExists(kKokyakuDb));
  EXPECT_FALSE(DataFileExists(kSetDb));
  EXPECT_EQ(h_.KCODE, "");
}

TEST_F(CustomerMasterTest, ClosingDayAsStored) {
  // In these cases 15, 1 and 31 are kept as typed, while 29, 30, an empty field, 0, 00 and 45 are
  // all stored as 31.
  struct Case { const char* typed; int stored; } cases[] = {
      {"29", 31}, {"30", 31}, {"", 31}, {"45", 31}, {"15", 15}, {"31", 31}, {"0", 31}, {"00", 31}, {"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type("客", "ｷｬｸ");
    h_.SIMEBI = c.typed;
    boxes_.clear();
    // Each case registers a new customer, so Stored reads the record just drawn through h_.KCODE.
    ASSERT_EQ(Register(), RegisterResult::Registered);
    EXPECT_EQ(Stored(std::stoi(h_.KCODE)).SIMEBI, c.stored);
    // The question shows the day that is stored, and so does the field afterwards.
    const std::string day = std::to_string(c.stored);
    ASSERT_FALSE(boxes_.texts().empty());
    EXPECT_TRUE(boxes_.texts()[0].ends_with("締め日 [ " + day + " 日 ]")) << boxes_.texts()[0];
    EXPECT_EQ(h_.SIMEBI, day);
  }
}

TEST_F(CustomerMasterTest, FieldThatCannotBeStoredIsRefusedBeforeAnyQuestion) {
  // A first version of 1001 that a refused re-registration must leave alone.
  Type("山田商店", "ﾔﾏﾀﾞ");
  ASSERT_EQ(Register(), RegisterResult::Registered);
  // Byte copies of both customer files let each refused attempt be shown to leave them untouched.
  const auto dbBefore = ReadWholeFile(ProgramFile(kKokyakuDb));
  const auto idxBefore = ReadWholeFile(ProgramFile(kKokyakuIdx));
  const int32_t counterBefore = NextCustomerCode();
  // The closing day must be a whole number and the opening date a real date; "1.5", a date typed
  // as a day, month 13, an empty date and "abc" all fail.
  struct Case { const char* kcode; const char* simebi; const char* kaisibi; } cases[] = {
      {"", "1.5", "2024/04/01"},      // new customer: no code drawn
      {"", "2024/04/01", "2024/04/01"},
      {"1001", "15", "2024/13/45"},   // existing code: no overwrite question
      {"1001", "3.", ""},
      {"1001", "15", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kcode) + "/" + c.simebi + "/" + c.kaisibi);
    Type("山田商店", "ﾔﾏﾀﾞ");
    h_.KCODE = c.kcode;
    h_.SIMEBI = c.simebi;
    h_.KAISIBI = c.kaisibi;
    boxes_.clear();
    // Yes is queued twice so that any question shown by mistake would be answered and go on; the
    // texts check then proves only the error box appeared.
    boxes_.answers = {MsgResult::Yes, MsgResult::Yes};
    EXPECT_EQ(SpeedButton50Click(m_), RegisterResult::Refused);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"書込みError(31)です。\r\n"});
    // A new customer gets no code drawn, and an existing code is not cleared.
    EXPECT_EQ(h_.KCODE, c.kcode);
    EXPECT_EQ(ReadWholeFile(ProgramFile(kKokyakuDb)), dbBefore);
    EXPECT_EQ(ReadWholeFile(ProgramFile(kKokyakuIdx)), idxBefore);
    EXPECT_EQ(NextCustomerCode(), counterBefore);
    EXPECT_EQ(abnormal_, 0);
  }
  EXPECT_EQ(Stored(1001).NAME1, sj("山田商店"));
}

// With IKKATU set, only HIKAZEI is accepted. UTIZEI or SOTOZEI is refused even when conversion_ is
// 1, so only the last case registers and the list ends with one code.
TEST_F(CustomerMasterTest, BulkTaxNeedsExemptSlipsAlsoInConversionMode) {
  struct Case { bool utizei, hikazei; uint8_t conversion; RegisterResult result; } cases[] = {
      {false, false, 0, RegisterResult::Refused},
      {true, false, 0, RegisterResult::Refused},
      {true, false, 1, RegisterResult::Refused},
      {false, true, 1, RegisterResult::Registered},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    Type("一括の客", "ｲｯｶﾂ");
    h_.IKKATU = 1;
    h_.UTIZEI = c.utizei;
    h_.HIKAZEI = c.hikazei;
    // SOTOZEI is set only when neither other flag is, so each case chooses exactly one tax method.
    h_.SOTOZEI = !c.utizei && !c.hikazei;
    conversion_ = c.conversion;
    EXPECT_EQ(SpeedButton50Click(m_), c.result);
    if (c.result == RegisterResult::Refused) {
      EXPECT_EQ(boxes_.texts(),
                std::vector<std::string>{"一括消費税の場合は必ず [ 非課税 ] をチェックして下さい。"});
    } else {
      // In conversion mode, registration shows no question, so no answer needs to be queued.
      EXPECT_TRUE(boxes_.boxes.empty());  // conversion mode asks nothing
    }
  }
  EXPECT_EQ(Codes().size(), 1u);
}

TEST_F(CustomerMasterTest, OneOffCustomerIsCreatedOnceAndDropsTypedFields) {
  Type("誰か", "ﾀﾞﾚｶ");
  h_.ADD1 = sj("住所");
  boxes_.answers = {MsgResult::Yes};
  // The one answer is for N96Click's question; on Yes the header takes the fixed code 999 and the
  // name 諸口, and the typed address is dropped.
  ASSERT_TRUE(N96Click(m_));
  EXPECT_EQ(h_.KCODE, "999");
  EXPECT_EQ(h_.NAME1, sj("諸口"));
  EXPECT_EQ(h_.ADD1, "");
  // The rounding lock depends on 999 being listed, which happens only after registration.
  EXPECT_FALSE(RoundingRuleLocked(h_, SG_K_));  // not registered yet

  h_.NAME1 = sj("手入力");
  h_.Tel = "03-1234";
  // For 諸口 the reading typed through composition is not captured, so FURI stays ｼｮｸﾁ.
  CompoString1CompositionStr(h_, sj("ﾃﾆｭｳﾘｮｸ"));
  EXPECT_EQ(h_.FURI, sj("ｼｮｸﾁ"));  // no reading capture for 諸口
  ASSERT_EQ(Register(), RegisterResult::Registered);
  // The name typed over 諸口 and the telephone number are not stored: the record keeps 諸口 and an
  // empty Tel.
  const KyakuRec rec = Stored(999);
  EXPECT_EQ(rec.NAME1, sj("諸口"));
  EXPECT_EQ(rec.Tel, "");
  // The fixed code 999 still advances the counter, from 1001 to 1002.
  EXPECT_EQ(NextCustomerCode(), 1002);  // a registration advances the counter all the same

  boxes_.clear();
  // Once 999 is listed, a second one-off customer is refused with a message.
  EXPECT_FALSE(N96Click(m_));
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{
                                "「諸口」はすでに存在します。\r\n「諸口」を削除してからやり直してください。"});
  EXPECT_TRUE(RoundingRuleLocked(h_, SG_K_));
}

// The combo is locked for an existing code other than 999, and for 999 only while 999 is listed;
// an empty code is never locked. Each lock shows one box.
TEST_F(CustomerMasterTest, RoundingLock) {
  SG_K_.setCell(kKCode, 3, "999");
  struct Case { const char* kcode; bool oneOffListed; bool locked; } cases[] = {
      {"", true, false}, {"1001", false, true}, {"999", true, true}, {"999", false, false}};
  for (const Case& c : cases) {
    // Row 3 is reset in each case, so whether 999 is listed follows only that case.
    SG_K_.setCell(kKCode, 3, c.oneOffListed ? "999" : "");
    h_.KCODE = c.kcode;
    boxes_.clear();
    EXPECT_EQ(ComboBox1Enter(h_, SG_K_), c.locked) << c.kcode;
    EXPECT_EQ(boxes_.boxes.size(), c.locked ? 1u : 0u);
  }
  // After 顧客新規登録に変換する the combo is free again.
  h_.KCODE = "1001";
  boxes_.answers = {MsgResult::Yes};
  // With Yes answered, N93Click turns the loaded customer into a new registration, after which the
  // rounding choice is free.
  EXPECT_TRUE(N93Click(h_));
  EXPECT_FALSE(RoundingRuleLocked(h_, SG_K_));
}

TEST_F(CustomerMasterTest, LoadingShowsTheStoredCustomer) {
  Type("読込み先", "ﾖﾐｺﾐ");
  h_.UTIZEI = true;
  h_.SOTOZEI = false;
  h_.IKKATU = 0;
  h_.KZAN = "12345.5";
  rounding_ = 1;
  ASSERT_EQ(Register(), RegisterResult::Registered);
  // The header is reset to opposite values, so each field checked after loading must have come
  // from the stored record.
  KOKYAKU_CLEAR(h_);
  h_.UTIZEI = false;
  h_.SOTOZEI = true;
  rounding_ = 0;

  // A double click on row 1 loads code 1001 and also sets rounding_ from the record.
  EXPECT_EQ(SG_KDblClick(m_, 1), LoadOutcome::Loaded);
  EXPECT_EQ(h_.KCODE, "1001");
  EXPECT_EQ(h_.NAME1, sj("読込み先"));
  EXPECT_TRUE(h_.UTIZEI);
  EXPECT_FALSE(h_.SOTOZEI);
  EXPECT_EQ(h_.RoundingItem, 1);
  EXPECT_EQ(rounding_, 1);
  // A balance with a fraction survives storing and loading as the same text.
  EXPECT_EQ(h_.KZAN, "12345.5");
  EXPECT_EQ(h_.KAISIBI, "2024/04/01");

  // An opening date of 0 leaves KAISIBI empty.
  KyakuRec zero;
  zero.KAISIBI = 0;
  h_.KAISIBI = "";
  // Called directly with a default record whose opening date is 0.
  ShowCustomerInHeader(zero, h_, rounding_);
  EXPECT_EQ(h_.KAISIBI, "");

  // A code that is listed but not stored gives NotFound with a message and leaves the header's
  // name empty.
  SG_K_.setCell(kKCode, 2, "4711");
  boxes_.clear();
  EXPECT_EQ(SG_KDblClick(m_, 2), LoadOutcome::NotFound);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"顧客コード [ 4711 ] の読込みができませんでした。"});
  EXPECT_EQ(h_.NAME1, "");
  // Row 5 has no code, so nothing is looked up and nothing is shown.
  EXPECT_EQ(SG_KDblClick(m_, 5), LoadOutcome::Nothing);
}

TEST_F(CustomerMasterTest, DeletionRefusedWhileALiveSlipUsesTheCustomer) {
  const char* names[][2] = {{"甲", "ｱ"}, {"乙", "ｲ"}, {"丙", "ｳ"}};
  for (const auto& n : names) {
    Type(n[0], n[1]);
    ASSERT_EQ(Register(), RegisterResult::Registered);
  }
  WriteSlip(1, "1001", false);  // live slip of 1001
  WriteSlip(2, "1002", true);   // deleted slip of 1002
  // The readings ｱ, ｲ and ｳ sort the three customers into rows 1 to 3 in code order.
  for (int r = 1; r <= 3; ++r) ASSERT_EQ(SG_K_.cell(kKCode, r), std::to_string(1000 + r));

  boxes_.clear();
  boxes_.answers = {MsgResult::Yes};
  h_.KCODE = "1003";
  // Row 1 is 1001, which the live slip uses. The result is one beep, the question, then the
  // refusal, and the header's code stays 1003.
  EXPECT_FALSE(MenuItem6Click(m_, 1));
  EXPECT_EQ(boxes_.beeps, 1);
  ASSERT_EQ(boxes_.texts().size(), 2u);
  EXPECT_EQ(boxes_.texts()[0], "顧客名[ (1001)甲 ]を削除します。");
  EXPECT_EQ(boxes_.texts()[1], "顧客名[ (1001)甲 ]は使用中です。\r\n\r\n削除を中止します。");
  EXPECT_EQ(h_.KCODE, "1003");

  boxes_.clear();
  boxes_.answers = {MsgResult::Yes};
  // The header's code is emptied although it showed 1003, and the selection moves to row 2, which
  // now holds 1003.
  EXPECT_TRUE(MenuItem6Click(m_, 2));  // only a deleted slip refers to 1002
  EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1003"}));
  EXPECT_EQ(h_.KCODE, "");  // deleting any customer empties the header's code
  EXPECT_EQ(SG_K_.row(), 2);
  KyakuRec rec;
  // The record is gone from the store, not only from the list.
  EXPECT_FALSE(KOKYAKU_DB_KENSAKU(store_, 1002, rec));

  boxes_.clear();
  boxes_.answers = {MsgResult::No};
  // Answering No keeps both remaining customers.
  EXPECT_FALSE(MenuItem6Click(m_, 2));
  EXPECT_EQ(Codes().size(), 2u);
}

// Payments refer to customers too, but only a live slip keeps one from being deleted.
TEST_F(CustomerMasterTest, DeletionIgnoresPayments) {
  Type("入金先", "ﾆｭｳｷﾝ");
  ASSERT_EQ(Register(), RegisterResult::Registered);
  Type("伝票先", "ﾃﾞﾝﾋﾟｮｳ");
  ASSERT_EQ(Register(), RegisterResult::Registered);
  WriteSlip(1, "1002", false);  // a live slip of the other customer
  NewkinRec pay;
  pay.PaymentNo = 1001;
  pay.K_CODE = 1001;
  pay.CustomerName = sj("入金先");
  // One payment record for 1001 is written directly into the payment file, replacing any contents.
  std::ofstream(ProgramFile(kNyuukinDb), std::ios::binary | std::ios::trunc) << Encode(pay);
  const std::string code = "1001";
  int row = 0;
  // The row is searched because the sort order decides where 1001 sits.
  for (int r = 1; r < SG_K_.rowCount(); ++r)
    if (SG_K_.cell(kKCode, r) == code) row = r;
  ASSERT_GT(row, 0);
  boxes_.clear();
  boxes_.answers = {MsgResult::Yes};
  EXPECT_TRUE(MenuItem6Click(m_, row));
  EXPECT_EQ(Codes(), std::vector<std::string>{"1002"});
  // A single box means only the question was shown and no refusal followed.
  EXPECT_EQ(boxes_.texts().size(), 1u);  // the question only, no refusal
}

// The IDX is the stored reading's first two bytes, a double-byte character whole: a reading that
// begins with a full-width character gives that one character, never half of the next one.
TEST_F(CustomerMasterTest, ListIdxTakesTheReadingsFirstTwoBytesWhole) {
  struct Case { const char* furi; const char* idx; } cases[] = {
      {"ｻﾄｳ", "ｻﾄ"}, {"アイ", "ア"}, {"ｱ山", "ｱ"}, {"", ""}};
  std::string bytes;
  int32_t code = 1001;
  for (const Case& c : cases) {
    KyakuRec k;
    k.K_CODE = code++;
    k.FURI = sj(c.furi);
    k.NAME1 = sj("客");
    bytes += Encode(k);
  }
  // The file is written directly, bypassing registration, so the full-width reading アイ stays
  // full-width.
  std::ofstream(ProgramFile(kKokyakuDb), std::ios::binary | std::ios::trunc) << bytes;
  // KYAKU_ITIRAN rebuilds the list from the customer file.
  KYAKU_ITIRAN(SG_K_);
  code = 1001;
  for (const Case& c : cases) {
    const std::string want = std::to_string(code++);
    int row = 0;
    for (int r = 1; r < SG_K_.rowCount(); ++r)
      if (SG_K_.cell(kKCode, r) == want) row = r;
    ASSERT_GT(row, 0) << want;
    EXPECT_EQ(utf8(SG_K_.cell(kKIdx, row)), c.idx) << c.furi;
  }
  EXPECT_EQ(SG_K_.cell(kKCode, 4), "1004");  // the empty IDX sorts after the others
}

TEST_F(CustomerMasterTest, ListIsSortedByTheReadingsFirstTwoBytes) {
  struct Row { const char* name; const char* furi; } rows[] = {
      {"佐藤", "ｻﾄｳ"}, {"読みなし", ""}, {"安藤", "ｱﾝﾄﾞｳ"}, {"全角", "ア"}, {"加藤", "ｶﾄｳ"}};
  for (const Row& r : rows) {
    // Type is given an empty reading and FURI is set afterwards, so the full-width ア reaches
    // registration unconverted.
    Type(r.name, "");
    h_.FURI = sj(r.furi);
    ASSERT_EQ(Register(), RegisterResult::Registered);
  }
  std::vector<std::string> names, idx;
  for (int r = 1; r <= 5; ++r) {
    names.push_back(utf8(SG_K_.cell(kKName, r)));
    idx.push_back(utf8(SG_K_.cell(kKIdx, r)));
  }
  // The full-width reading was made half-width at registration; the empty one sorts last.
  EXPECT_EQ(names, (std::vector<std::string>{"全角", "安藤", "加藤", "佐藤", "読みなし"}));
  // The IDX values are ordered by bytes: ｱ before ｱﾝ before ｶﾄ before ｻﾄ, and the empty one comes
  // last.
  EXPECT_EQ(idx, (std::vector<std::string>{"ｱ", "ｱﾝ", "ｶﾄ", "ｻﾄ", ""}));
}

TEST_F(CustomerMasterTest, ListFromDamagedOrDeletedOnlyFiles) {
  KyakuRec a, b;
  a.K_CODE = 1001;
  a.FURI = sj("ｻﾄｳ");
  b.K_CODE = 1002;
  b.FURI = sj("ｱﾝﾄﾞｳ");
  auto put = [](const std::string& bytes) {
    std::ofstream(ProgramFile(kKokyakuDb), std::ios::binary | std::ios::trunc) << bytes;
  };

  // Missing file: the list keeps what it shows.
  SG_K_.setCell(kKCode, 1, "keep");
  KYAKU_ITIRAN(SG_K_);
  EXPECT_EQ(SG_K_.cell(kKCode, 1), "keep");

  // Damaged tail: the rows before it stay, unsorted, under the old title.
  put(Encode(a) + Encode(b) + Encode(a).substr(0, 9));
  KYAKU_ITIRAN(SG_K_);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"読み込みができませんでした。(Error=67)"});
  EXPECT_EQ(Codes(), (std::vector<std::string>{"1001", "1002"}));
  EXPECT_EQ(utf8(SG_K_.cell(kKName, 0)), "顧客名");

  // Only deleted records: empty list, no number in the title.
  a.Deleted = 1;
  put(Encode(a));
  KYAKU_ITIRAN(SG_K_);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(utf8(SG_K_.cell(kKName, 0)), "顧客名　　　[  件 ]");
  EXPECT_EQ(SG_K_.rowCount(), 24);
}

// The list is filled already sorted: it must be exactly the file's live customers in file
// order sorted by Sort5 afterwards, ties, empty readings and customers without texts included.
TEST_F(CustomerMasterTest, ListComesInSort5sOrder) {
  struct Row {
    const char *furi, *name, *tel;
    bool deleted;
  } rows[] = {{"ｻﾄｳ", "佐藤", "1", false}, {"ｱﾝﾄﾞｳ", "安藤", "", false}, {"", "読みなし", "", false},
              {"ｻﾄﾐ", "里見", "2", false},  {"ｱｲ", "消えた", "", true},    {"", "", "", false},
              {"ｻﾄｳ", "佐藤二", "", false}, {"ｶ", "加", "", false},        {"", "", "9", false}};
  std::string bytes;
  StringGrid expected(1, 1);
  // The expected grid gets the same layout, so its cells line up with SG_K_ column for column.
  LayoutCustomerListGrid(expected);
  int filled = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    KyakuRec k;
    k.K_CODE = 1001 + static_cast<int32_t>(i);
    k.FURI = sj(rows[i].furi);
    k.NAME1 = sj(rows[i].name);
    k.Tel = rows[i].tel;
    k.Deleted = rows[i].deleted;
    bytes += Encode(k);
    // The deleted record 1005 is skipped, just as the list skips it.
    if (k.Deleted) continue;
    ++filled;
    expected.setCell(kKCode, filled, std::to_string(k.K_CODE));
    // cutBytes takes the reading's first two bytes, the same IDX rule the list uses.
    expected.setCell(kKIdx, filled, std::string(cutBytes(k.FURI, 2)));
    expected.setCell(kKName, filled, k.NAME1);
    expected.setCell(kKTel, filled, k.Tel);
  }
  Sort5(kKIdx, expected);
  std::ofstream(ProgramFile(kKokyakuDb), std::ios::binary | std::ios::trunc) << bytes;
  KYAKU_ITIRAN(SG_K_);
  ASSERT_EQ(SG_K_.rowCount(), expected.rowCount());
  // Whole rows are compared, so every listed cell must match, not just the code.
  for (int r = 1; r < expected.rowCount(); ++r) EXPECT_EQ(SG_K_.rowCells(r), expected.rowCells(r)) << "row " << r;
  // Ties keep the file's order; the customer without any listed text stays after the others.
  EXPECT_EQ(Codes(), (std::vector<std::string>{"1002", "1008", "1001", "1004", "1007", "1003", "1009", "1006"}));
}

TEST_F(CustomerMasterTest, MarksToggleOnRowsWithAReading) {
  SG_K_.setCell(kKIdx, 1, sj("ｱｲ"));
  SG_K_.setCell(kKName, 2, sj("読みなし"));
  SG_K_.setRow(1);
  // Toggling on a row with an IDX sets the mark "1" and moves the selection down one row.
  ToggleCustomerMark(SG_K_);
  EXPECT_EQ(SG_K_.cell(kKMark, 1), "1");
  EXPECT_EQ(SG_K_.row(), 2);
  ToggleCustomerMark(SG_K_);
  // Row 2 has a name but no IDX, so toggling there leaves it unmarked.
  EXPECT_EQ(SG_K_.cell(kKMark, 2), "");  // an empty IDX is never marked
  SG_K_.setRow(1);
  ToggleCustomerMark(SG_K_);
  EXPECT_EQ(SG_K_.cell(kKMark, 1), "");
  SG_K_.setRow(23);
  SG_K_.setCell(kKIdx, 23, sj("ｶ"));
  ToggleCustomerMark(SG_K_);
  // On the last row the mark is set but the selection cannot move further.
  EXPECT_EQ(SG_K_.row(), 23);  // the last row stays
}

TEST_F(CustomerMasterTest, KokyakuLstWritesListedRowsAndClearsMarks) {
  ASSERT_TRUE(WriteLines("KOKYAKU.LST", {"old"}));
  // An empty list reports success but leaves the existing KOKYAKU.LST as it was.
  EXPECT_TRUE(KOKYAKU_KAKIDASI(SG_K_));  // an empty list leaves the old file
  EXPECT_EQ(*ReadLines("KOKYAKU.LST"), std::vector<std::string>{"old"});

  SG_K_.setRowCells(1, {"1001", sj("ｱｲ"), sj("相田 商店"), "", "", "", "", "", "1", ""});
  SG_K_.setRowCells(3, {"1002", sj("ｶｷ"), sj("柿本"), "", "", "", "", "", "", ""});
  EXPECT_TRUE(KOKYAKU_KAKIDASI(SG_K_));
  // Each listed row becomes ten comma-separated fields, and the empty row 2 is skipped. A cell
  // containing a space is quoted, and the mark's field is empty in the file.
  EXPECT_EQ(*ReadLines("KOKYAKU.LST"),
            (std::vector<std::string>{"1001," + sj("ｱｲ") + ",\"" + sj("相田 商店") + "\",,,,,,,",
                                      "1002," + sj("ｶｷ") + "," + sj("柿本") + ",,,,,,,"}));
  EXPECT_EQ(SG_K_.cell(kKMark, 1), "");
}

}  // namespace
}  // namespace vm
