// The counters of set.db, the start-up checks and the session copies.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "store/counters.h"
#include "store/sessioncopies.h"
#include "store/datastore.h"
#include "store/records.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, so
// callers cannot tell a missing file from an empty one.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file with exactly these bytes, written in binary mode so no line endings are
// translated.
void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class CounterTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder as the program folder, and the session-copy state is
  // reset before any test runs.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetProgramFolder(dir_.path().toStdString());
    ResetUnderscoreCopies();
  }
  fs::path file(const char* name) const { return fs::path(dir_.path().toStdString()) / name; }
  // FiscalYearStart is fixed at 39000 so that CallTest can check that no counter call rewrites the
  // rest of the record.
  void writeSetDb(int32_t slip, int32_t customer) {
    SetRec rec;
    rec.NextSlipNo = slip;
    rec.NextCustomerCode = customer;
    rec.FiscalYearStart = 39000;
    WriteAll(file("set.db"), Encode(rec));
  }
  // Uses EXPECT rather than ASSERT so a failed decode still returns a record and the test goes on
  // to report the mismatched fields.
  SetRec readSetDb() {
    const std::string bytes = ReadAll(file("set.db"));
    SpanReader r(bytes);
    SetRec rec;
    EXPECT_TRUE(Decode(r, rec));
    return rec;
  }
  // Entries are encoded back to back into main.idx, and the raw tail bytes are appended after them
  // to imitate a cut-off entry.
  void writeIndex(std::initializer_list<SlipIndexEntry> entries, std::string tail = {}) {
    std::string bytes;
    for (const auto& e : entries) bytes += Encode(e);
    WriteAll(file("main.idx"), bytes + tail);
  }

  QTemporaryDir dir_;
  ScriptedDialogs dialogs_;
  DataStore store_;
  // Passed to CounterFile by reference; the tables check whether each call leaves it at 0 or 1.
  uint8_t pending_ = 0;
  int bangouEmptied_ = 0;
  // Declared after store_, pending_ and bangouEmptied_ because members are built in declaration
  // order and CounterFile takes them by reference; its callback only counts calls, and the tables
  // expect one call when the slip counter has reached its limit.
  CounterFile counters_{store_, pending_, [this] { ++bangouEmptied_; }};
};

// The CALL message ends with an extra sentence; the REPLACE and NEW refusals show kLimitOther
// instead.
const std::string kLimitCall = "請求№は\"998000\"を越えて使用できません。\r\n\r\n新規番号を発行できません。";
const std::string kLimitOther = "請求№は\"998000\"を越えて使用できません\r\n\r\n";

struct CallCase {
  const char* name;
  int32_t slipInFile, customerInFile;
  const char* kind;
  const char* op;
  int32_t value;
  const char* expectResult;  // "keep" when the result must stay as given
  int32_t expectSlip, expectCustomer;
  const char* expectMessage;  // UTF-8, empty when none
  int expectEmptied;
  int expectPending;
};

class CallTest : public CounterTest, public ::testing::WithParamInterface<CallCase> {};

// store_.closeAll() must come before readSetDb, because the store keeps set.db open after a call,
// and HeldCounterFileKeepsOthersOut shows that no other open succeeds while it is held.
TEST_P(CallTest, AnswersAndWritesAsTheTableSays) {
  const CallCase& c = GetParam();
  writeSetDb(c.slipInFile, c.customerInFile);
  std::string result = "keep";
  BANGOU_DB_CALL(counters_, c.kind, c.op, result, c.value);
  EXPECT_EQ(result, c.expectResult);
  store_.closeAll();
  const SetRec rec = readSetDb();
  EXPECT_EQ(rec.NextSlipNo, c.expectSlip);
  EXPECT_EQ(rec.NextCustomerCode, c.expectCustomer);
  EXPECT_EQ(rec.FiscalYearStart, 39000);
  if (*c.expectMessage) {
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.texts()[0], c.expectMessage);
    EXPECT_EQ(dialogs_.boxes[0].icon, MsgIcon::Information);
  } else {
    EXPECT_TRUE(dialogs_.boxes.empty());
  }
  EXPECT_EQ(bangouEmptied_, c.expectEmptied);
  EXPECT_EQ(pending_, c.expectPending);
}

// Read down the SEQ rows: CALL answers the stored number and writes nothing, REPLACE writes number
// + 1 and answers "0", and NEW writes the given value; with 998000 in the file all three leave the
// result as given, show a message and call the emptied callback once. For example, 997999 REPLACE
// writes 998000. The KOKYAKU rows show no limit (998000 becomes 998001) and never set pending, and
// the NYUKIN row touches nothing.
INSTANTIATE_TEST_SUITE_P(
    Counters, CallTest,
    ::testing::Values(
        CallCase{"SeqCall", 1200, 1001, "SEQ", "CALL", 0, "1200", 1200, 1001, "", 0, 1},
        CallCase{"SeqCallLastNumber", 997999, 1001, "SEQ", "CALL", 0, "997999", 997999, 1001, "", 0, 1},
        CallCase{"SeqCallAtLimit", 998000, 1001, "SEQ", "CALL", 0, "keep", 998000, 1001, kLimitCall.c_str(), 1, 1},
        CallCase{"SeqReplace", 1200, 1001, "SEQ", "REPLACE", 0, "0", 1201, 1001, "", 0, 0},
        CallCase{"SeqReplaceLastNumber", 997999, 1001, "SEQ", "REPLACE", 0, "0", 998000, 1001, "", 0, 0},
        CallCase{"SeqReplaceAtLimit", 998000, 1001, "SEQ", "REPLACE", 0, "keep", 998000, 1001, kLimitOther.c_str(), 1, 0},
        CallCase{"SeqNew", 1200, 1001, "SEQ", "NEW", 1501, "0", 1501, 1001, "", 0, 1},
        // The limit is tested on the number in the file, not on the one written.
        CallCase{"SeqNewAboveLimitFromBelow", 1200, 1001, "SEQ", "NEW", 999000, "0", 999000, 1001, "", 0, 1},
        CallCase{"SeqNewAtLimit", 998000, 1001, "SEQ", "NEW", 1500, "keep", 998000, 1001, kLimitOther.c_str(), 1, 0},
        CallCase{"CustomerCall", 1200, 2051, "KOKYAKU", "CALL", 0, "2051", 1200, 2051, "", 0, 0},
        CallCase{"CustomerReplace", 1200, 2051, "KOKYAKU", "REPLACE", 0, "0", 1200, 2052, "", 0, 0},
        CallCase{"CustomerHasNoLimit", 1200, 998000, "KOKYAKU", "REPLACE", 0, "0", 1200, 998001, "", 0, 0},
        CallCase{"CustomerNew", 1200, 2051, "KOKYAKU", "NEW", 3000, "0", 1200, 3000, "", 0, 0},
        CallCase{"OtherKindDoesNothing", 1200, 1001, "NYUKIN", "REPLACE", 0, "keep", 1200, 1001, "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged set.db holding the largest code: the advance fails instead of wrapping.
TEST_F(CounterTest, CustomerCounterAtTheLargestCodeFailsInsteadOfWrapping) {
  // An advance from this value would overflow int32, so the expected answer is "-1" with error 993
  // and the stored code left unchanged.
  const int32_t largest = std::numeric_limits<int32_t>::max();
  writeSetDb(1200, largest);
  std::string result = "keep";
  BANGOU_DB_CALL(counters_, "KOKYAKU", "REPLACE", result, 0);
  EXPECT_EQ(result, "-1");
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"処理に失敗しました。Error(993)"});
  store_.closeAll();
  EXPECT_EQ(readSetDb().NextCustomerCode, largest);
}

// With no set.db, a SEQ CALL creates a 24-byte file whose first and last 8 bytes are fixed and
// whose middle 8 bytes, the FiscalYearStart field, come from the clock. The test therefore only
// checks that this field is later than 39000.
TEST_F(CounterTest, FirstCallCreatesSetDbWithTheInitialCounters) {
  std::string result;
  BANGOU_DB_CALL(counters_, "SEQ", "CALL", result);
  EXPECT_EQ(result, "1001");
  store_.closeAll();
  const std::string bytes = ReadAll(file("set.db"));
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\xE9\x03\x00\x00\xE9\x03\x00\x00", 8));
  EXPECT_EQ(bytes.substr(16, 8), std::string("\xE9\x03\x00\x00\xE9\x03\x00\x00", 8));
  EXPECT_GT(readSetDb().FiscalYearStart, 39000);  // the current date and time
}

// A kind other than SEQ or KOKYAKU must not even create set.db.
TEST_F(CounterTest, OtherKindCreatesNothing) {
  std::string result = "x";
  BANGOU_DB_CALL(counters_, "OTHER", "CALL", result);
  EXPECT_FALSE(fs::exists(file("set.db")));
  EXPECT_EQ(result, "x");
}

// A 2-byte set.db is too short to decode. Each kind must answer "-1" with its own Warning box, so
// two boxes appear in total.
TEST_F(CounterTest, ShortCounterFileIsAFailureNotANumber) {
  WriteAll(file("set.db"), std::string("\xE9\x03", 2));
  for (const char* kind : {"SEQ", "KOKYAKU"}) {
    std::string result;
    BANGOU_DB_CALL(counters_, kind, "REPLACE", result);
    EXPECT_EQ(result, "-1") << kind;
  }
  ASSERT_EQ(dialogs_.texts().size(), 2u);
  EXPECT_EQ(dialogs_.texts()[0], "処理に失敗しました。Error(993)");
  EXPECT_EQ(dialogs_.boxes[0].icon, MsgIcon::Warning);
}

// Repeated CALLs hand out the same number until a REPLACE uses it up. After 997999 is replaced,
// the counter stands at 998000, so the next CALL hits the limit and leaves its preset result
// alone.
TEST_F(CounterTest, IssuedNumberIsUsedUpOnlyByTheReplace) {
  writeSetDb(997999, 1001);
  std::string a, b;
  BANGOU_DB_CALL(counters_, "SEQ", "CALL", a);
  BANGOU_DB_CALL(counters_, "SEQ", "CALL", b);
  EXPECT_EQ(a, "997999");
  EXPECT_EQ(b, "997999");
  std::string r;
  BANGOU_DB_CALL(counters_, "SEQ", "REPLACE", r);
  EXPECT_EQ(r, "0");
  std::string next = "997999";
  BANGOU_DB_CALL(counters_, "SEQ", "CALL", next);
  EXPECT_EQ(bangouEmptied_, 1);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{kLimitCall});
}

// The second open is made only to test whether the file is held; a null result means the store
// still has exclusive hold of set.db.
TEST_F(CounterTest, HeldCounterFileKeepsOthersOut) {
  std::string result;
  BANGOU_DB_CALL(counters_, "SEQ", "CALL", result);
  EXPECT_EQ(FileStream::open(file("set.db"), OpenMode::ReadWrite), nullptr);
  store_.closeAll();
  EXPECT_NE(FileStream::open(file("set.db"), OpenMode::ReadWrite), nullptr);
}

// The largest number is taken over every entry, including 1500, whose second field is 1. The
// expected count of 2 beeps for this index is part of the rule under test.
TEST_F(CounterTest, LargestStoredNumberCountsDeletedEntriesAndBeepsForOldFormats) {
  EXPECT_EQ(DB_MAX_KENSAKU(), 0);  // no main.idx
  writeIndex({});
  EXPECT_EQ(DB_MAX_KENSAKU(), 0);  // empty
  writeIndex({{1001, 0, 7, 0, -1}, {1500, 1, 7, 100, -1}, {1200, 0, 4, 200, 0}, {1300, 0, 3, 300, 0}},
             std::string("\x10\x27\x00\x00\x00", 5));  // a 5-byte fragment is no entry
  EXPECT_EQ(DB_MAX_KENSAKU(), 1500);
  EXPECT_EQ(dialogs_.beeps, 2);
}

struct RaiseCase {
  const char* name;
  int32_t counter;
  int32_t largestStored;  // 0: no main.idx
  const char* expectBangou;
  int32_t expectCounter;
  bool expectOk;
  std::vector<std::string> expectTexts;
};

class RaiseTest : public CounterTest, public ::testing::WithParamInterface<RaiseCase> {};

// The index always holds largestStored with its second field at 1, plus 1001, so a flagged entry
// still pushes the counter up. Every case, the failing one too, must leave pending_ at 1.
TEST_P(RaiseTest, KeepsTheCounterAboveEveryStoredNumber) {
  const RaiseCase& c = GetParam();
  writeSetDb(c.counter, 1001);
  if (c.largestStored) writeIndex({{c.largestStored, 1, 7, 0, -1}, {1001, 0, 7, 0, -1}});
  std::string bangou;
  EXPECT_EQ(RaiseSlipCounterAtStartup(counters_, bangou), c.expectOk);
  EXPECT_EQ(bangou, c.expectBangou);
  EXPECT_EQ(pending_, 1);
  EXPECT_EQ(dialogs_.texts(), c.expectTexts);
  store_.closeAll();
  EXPECT_EQ(readSetDb().NextSlipNo, c.expectCounter);
}

// The counter ends at the larger of itself and largestStored + 1: 1200 with 1199 stored stays
// 1200, while 1200 with 1200 stored becomes 1201. A counter already at 998000 fails with three
// messages and an empty number.
INSTANTIATE_TEST_SUITE_P(
    Counters, RaiseTest,
    ::testing::Values(RaiseCase{"NoIndex", 1200, 0, "1200", 1200, true, {}},
                      RaiseCase{"StoredBelow", 1200, 1199, "1200", 1200, true, {}},
                      RaiseCase{"StoredEqual", 1200, 1200, "1201", 1201, true, {}},
                      RaiseCase{"StoredAboveAndDeleted", 1200, 1500, "1501", 1501, true, {}},
                      RaiseCase{"CounterAtLimit", 998000, 1500, "", 998000, false,
                                {kLimitCall, kLimitOther, "Error(7073)\r\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CustomerCase {
  const char* name;
  int32_t counter;
  std::vector<const char*> codes;
  int32_t expectCounter;
  std::vector<std::string> expectTexts;
};

class CustomerRaiseTest : public CounterTest, public ::testing::WithParamInterface<CustomerCase> {};

// Codes go in column 0 from row 1 on, leaving row 0 empty. KCODE_CHK returns false when it
// succeeds, which is why every case expects false.
TEST_P(CustomerRaiseTest, RaisesAboveTheLargestListedCode) {
  const CustomerCase& c = GetParam();
  writeSetDb(1200, c.counter);
  StringGrid list(10, 24);
  int r = 1;
  for (const char* code : c.codes) list.setCell(0, r++, code);
  EXPECT_FALSE(KCODE_CHK(counters_, list));
  EXPECT_EQ(dialogs_.texts(), c.expectTexts);
  store_.closeAll();
  EXPECT_EQ(readSetDb().NextCustomerCode, c.expectCounter);
}

// Text that is not a number, such as "abc", is skipped, so 2050 is the largest code in the first
// case. Only a counter at or below that largest code is raised to largest + 1, with a message; a
// counter already above it is left silent.
INSTANTIATE_TEST_SUITE_P(
    Counters, CustomerRaiseTest,
    ::testing::Values(
        CustomerCase{"Raised", 1001, {"1001", "2050", "abc", "999"}, 2051,
                     {"顧客コードの使用最大値は [ 2050 ] です。\r\n\r\n顧客コードの開始コード設定を [ 2051 ] に設定しました。"}},
        CustomerCase{"EqualIsRaised", 2050, {"2050"}, 2051,
                     {"顧客コードの使用最大値は [ 2050 ] です。\r\n\r\n顧客コードの開始コード設定を [ 2051 ] に設定しました。"}},
        CustomerCase{"AlreadyAbove", 2051, {"2050"}, 2051, {}},
        CustomerCase{"EmptyList", 1001, {}, 1001, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Here KCODE_CHK returns true, because a 3-byte set.db cannot be read; an empty list is enough to
// reach that failure.
TEST_F(CounterTest, CustomerRaiseOnAShortFileFailsWithItsMessage) {
  WriteAll(file("set.db"), std::string("\x01\x02\x03", 3));
  StringGrid list(10, 24);
  EXPECT_TRUE(KCODE_CHK(counters_, list));
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"顧客コードの設定ができませんでした。"});
}

// The copies are made once per session: the second MakeUnderscoreCopies call keeps "index-1" even
// though main.idx has changed since. A data file that does not exist is copied as an empty file.
TEST_F(CounterTest, SessionCopiesAreMadeOnceAndRemovedAll) {
  WriteAll(file("main.idx"), "index-1");
  WriteAll(file("kokyaku.db"), "customers-1");
  std::string error;
  ASSERT_TRUE(MakeUnderscoreCopies(&error)) << error;
  EXPECT_EQ(ReadAll(file("_main.idx")), "index-1");
  EXPECT_EQ(ReadAll(file("_kokyaku.db")), "customers-1");
  EXPECT_EQ(ReadAll(file("_seikyuu1.db")), "");  // an empty copy stands for a file not there
  // The copies keep the state at the start of the session.
  WriteAll(file("main.idx"), "index-2");
  ASSERT_TRUE(MakeUnderscoreCopies(&error));
  EXPECT_EQ(ReadAll(file("_main.idx")), "index-1");
  RemoveUnderscoreCopies();
  // Every name in kDataFiles must have its underscore copy removed, while the original files stay
  // in place.
  for (const char* name : kDataFiles) EXPECT_FALSE(fs::exists(file((std::string("_") + name).c_str()))) << name;
  EXPECT_TRUE(fs::exists(file("main.idx")));
}

// Copies that an earlier session left are what a restore needs: the new copies never replace
// them; they are kept under their date first.
TEST_F(CounterTest, SessionCopiesNeverOverwriteThoseOfAnEarlierSession) {
  WriteAll(file("main.idx"), "index-2");
  WriteAll(file("_main.idx"), "index-1 of an earlier session");
  ASSERT_TRUE(MakeUnderscoreCopies());
  EXPECT_EQ(ReadAll(file("_main.idx")), "index-2");
  std::vector<std::string> kept;
  // file("") gives the program folder itself. The older copy is expected under a 14-character
  // prefix followed by "_main.idx", and exactly one such file must hold the earlier contents.
  for (const auto& e : fs::directory_iterator(file(""))) {
    const std::string n = e.path().filename().string();
    if (n.size() == 14 + 9 && n.substr(14) == "_main.idx") kept.push_back(ReadAll(e.path()));
  }
  EXPECT_EQ(kept, std::vector<std::string>{"index-1 of an earlier session"});
}

// Copying must succeed while the store holds set.db open, and the copy must match the file byte
// for byte.
TEST_F(CounterTest, SessionCopyOfAHeldFileSucceeds) {
  std::string result;
  BANGOU_DB_CALL(counters_, "SEQ", "CALL", result);  // set.db now held
  ASSERT_TRUE(MakeUnderscoreCopies());
  EXPECT_EQ(ReadAll(file("_set.db")), ReadAll(file("set.db")));
}

}  // namespace
}  // namespace vm
