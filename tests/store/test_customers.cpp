// The customer files: registration, replacement, lookup (current and past year), deletion,
// the in-use check and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/sjis.h"
#include "store/customers.h"
#include "store/datastore.h"
#include "store_fixture.h"

namespace vm {
namespace {

using test::I32;

CustomerInput Customer(const char* name, const char* furi = "ｱｲ") {
  CustomerInput in;
  in.NAME1 = sj(name);
  in.FURI = sj(furi);
  in.KEISYOU = sj("様");
  in.SIMEBI = "20";
  in.KZAN = "1500";
  in.KAISIBI = "2024/04/01";
  return in;
}

class CustomerFilesTest : public test::StoreFolderTest {
 protected:
  RegisterOutcome Register(int32_t code, const CustomerInput& in) {
    return WRIT_KOKYAKU_IDX(files_, code, in);
  }
  std::vector<CustomerIndexEntry> Entries() {
    store_.releaseCustomerIndex();  // let the test read the file itself
    std::vector<CustomerIndexEntry> out;
    auto s = OpenDataFile(kKokyakuIdx, OpenMode::ReadOnly);
    if (s) ReadCustomerIndex(*s, out);
    return out;
  }
  std::vector<KyakuRec> AllRecords() {
    std::vector<KyakuRec> out;
    auto s = OpenDataFile(kKokyakuDb, OpenMode::ReadOnly);
    if (s) WalkRecords<KyakuRec>(*s, 0, &KOKYAKU_ReadRec, [&](int64_t, const KyakuRec& r) {
      out.push_back(r);
      return true;
    });
    return out;
  }

  // Both list readers give exactly these customers, with the same texts.
  static void ExpectLists(CustomerListRead want, const std::vector<int32_t>& codes) {
    std::vector<KyakuRec> out;
    EXPECT_EQ(ReadLiveCustomers("", out), want);
    const CustomerList list = ReadCustomerList("");
    EXPECT_EQ(list.read, want);
    std::vector<int32_t> full, viewed;
    for (const KyakuRec& k : out) full.push_back(k.K_CODE);
    for (const CustomerListRow& k : list.rows) viewed.push_back(k.K_CODE);
    EXPECT_EQ(full, codes);
    EXPECT_EQ(viewed, codes);
    for (size_t i = 0; i < std::min(out.size(), list.rows.size()); ++i) {
      EXPECT_EQ(list.rows[i].FURI, out[i].FURI);
      EXPECT_EQ(list.rows[i].NAME1, out[i].NAME1);
      EXPECT_EQ(list.rows[i].ADD1, out[i].ADD1);
      EXPECT_EQ(list.rows[i].Tel, out[i].Tel);
    }
  }

  DataStore store_;
  uint8_t abnormal_ = 0;
  uint8_t writeError_ = 0;
  int counterCalls_ = 0;
  std::string counterAnswer_ = "0";
  CustomerFiles files_{store_, abnormal_, writeError_, [this] {
                         ++counterCalls_;
                         return counterAnswer_;
                       }};
};

TEST_F(CustomerFilesTest, FirstRegistrationCreatesBothFilesWithoutAQuestion) {
  EXPECT_EQ(Register(1001, Customer("山田商店")), RegisterOutcome::Registered);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(counterCalls_, 1);
  EXPECT_EQ(abnormal_, 0);
  EXPECT_EQ(fileBytes(kKokyakuIdx), I32(1001) + test::Bytes({0}) + I32(0));
  auto recs = AllRecords();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].NAME1, sj("山田商店"));
  EXPECT_EQ(recs[0].SIMEBI, 20);
  EXPECT_EQ(recs[0].KZAN, Currency{15000000});

  KyakuRec rec;
  EXPECT_TRUE(KOKYAKU_DB_KENSAKU(store_, 1001, rec));
  EXPECT_EQ(rec.NAME1, sj("山田商店"));
}

TEST_F(CustomerFilesTest, ReRegisteringAsksAndFlagsTheOldVersionAfterTheNewOne) {
  ASSERT_EQ(Register(1001, Customer("旧名")), RegisterOutcome::Registered);
  Register(1002, Customer("別の客"));
  const int64_t oldSize = static_cast<int64_t>(fileBytes(kKokyakuDb).size());

  boxes_.answers = {MsgResult::Yes};
  EXPECT_EQ(Register(1001, Customer("新名")), RegisterOutcome::Registered);
  ASSERT_EQ(boxes_.texts().size(), 1u);
  EXPECT_EQ(boxes_.texts()[0], "既存データがあります。\r\n\r\n顧客CODE [ 1001 ] を上書きします。");
  EXPECT_EQ(boxes_.boxes[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(counterCalls_, 3);  // also a rewritten code advances the counter

  auto e = Entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].Deleted, 1);
  EXPECT_EQ(e[1].Deleted, 0);
  EXPECT_EQ((CustomerIndexEntry{1001, 0, static_cast<int32_t>(oldSize)}), e[2]);
  auto recs = AllRecords();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].Deleted, 1);
  EXPECT_EQ(recs[1].Deleted, 0);
  EXPECT_EQ(recs[2].Deleted, 0);

  KyakuRec rec;
  EXPECT_TRUE(KOKYAKU_DB_KENSAKU(store_, 1001, rec));
  EXPECT_EQ(rec.NAME1, sj("新名"));
}

TEST_F(CustomerFilesTest, AnsweringNoLeavesBothFilesAsTheyWere) {
  Register(1001, Customer("旧名"));
  const std::string idxBefore = fileBytes(kKokyakuIdx), dbBefore = fileBytes(kKokyakuDb);
  boxes_.answers = {MsgResult::No};
  EXPECT_EQ(Register(1001, Customer("新名")), RegisterOutcome::Refused);
  EXPECT_EQ(counterCalls_, 1);
  EXPECT_EQ(fileBytes(kKokyakuIdx), idxBefore);
  EXPECT_EQ(fileBytes(kKokyakuDb), dbBefore);
}

// A closing day or opening date that does not convert must not cost the earlier version.
TEST_F(CustomerFilesTest, AFieldThatDoesNotConvertKeepsTheEarlierVersionLive) {
  struct Case { const char* simebi; const char* kaisibi; } cases[] = {
      {"1.5", "2024/04/01"}, {"20", "2024/13/45"}, {"x", ""}};
  Register(1001, Customer("旧名"));
  const std::string idxBefore = fileBytes(kKokyakuIdx), dbBefore = fileBytes(kKokyakuDb);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.simebi + std::string(" ") + c.kaisibi);
    boxes_.clear();
    abnormal_ = 0;
    boxes_.answers = {MsgResult::Yes};
    CustomerInput in = Customer("新名");
    in.SIMEBI = c.simebi;
    in.KAISIBI = c.kaisibi;
    EXPECT_EQ(Register(1001, in), RegisterOutcome::Failed);
    EXPECT_EQ(boxes_.texts().back(), "書込みError(31)です。\r\n");
    EXPECT_EQ(abnormal_, 0);  // nothing was written: the next registration may go ahead
    EXPECT_EQ(writeError_, 1);
    EXPECT_EQ(fileBytes(kKokyakuIdx), idxBefore);
    EXPECT_EQ(fileBytes(kKokyakuDb), dbBefore);
  }
  EXPECT_EQ(counterCalls_, 1);
  KyakuRec rec;
  EXPECT_TRUE(KOKYAKU_DB_KENSAKU(store_, 1001, rec));
  EXPECT_EQ(rec.NAME1, sj("旧名"));
}

// Without kokyaku.idx the new entry must still point at the record just written, never at
// whatever stands at offset 0.
TEST_F(CustomerFilesTest, MissingIndexPointsTheNewEntryAtTheRealRecord) {
  Register(1001, Customer("先頭の客"));
  store_.releaseCustomerIndex();
  const int64_t dbSize = static_cast<int64_t>(fileBytes(kKokyakuDb).size());
  std::filesystem::remove(ProgramFile(kKokyakuIdx));

  EXPECT_EQ(Register(1001, Customer("再登録")), RegisterOutcome::Registered);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(abnormal_, 0);
  auto e = Entries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].RecordOffset, dbSize);
  KyakuRec rec;
  EXPECT_TRUE(KOKYAKU_DB_KENSAKU(store_, 1001, rec));
  EXPECT_EQ(rec.NAME1, sj("再登録"));
}

// An interrupted append left part of an entry: the next entry goes to the 9-byte boundary.
TEST_F(CustomerFilesTest, ATrailingIndexFragmentIsOverwrittenNotExtended) {
  Register(1001, Customer("甲"));
  store_.releaseCustomerIndex();
  putFile(kKokyakuIdx, fileBytes(kKokyakuIdx) + I32(1002));
  EXPECT_EQ(Register(1002, Customer("乙")), RegisterOutcome::Registered);
  EXPECT_EQ(fileBytes(kKokyakuIdx).size(), 18u);
  KyakuRec rec;
  EXPECT_TRUE(KOKYAKU_DB_KENSAKU(store_, 1002, rec));
  EXPECT_EQ(rec.NAME1, sj("乙"));
  EXPECT_TRUE(KOKYAKU_DB_KENSAKU(store_, 1001, rec));
  EXPECT_EQ(rec.NAME1, sj("甲"));
}

TEST_F(CustomerFilesTest, AFailedCounterAdvanceMarksTheDatabaseAbnormal) {
  counterAnswer_ = "-1";
  EXPECT_EQ(Register(1001, Customer("甲")), RegisterOutcome::Registered);
  EXPECT_EQ(abnormal_, 1);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"顧客コードの更新ができませんでした。Error(539)\r\n"});
}

TEST_F(CustomerFilesTest, LookupCases) {
  Register(1001, Customer("甲"));
  Register(1002, Customer("乙"));
  ASSERT_TRUE(KOKYAKU_DB_DELETE(store_, 1002));
  boxes_.clear();
  struct Case { int32_t code; bool found; } cases[] = {{1001, true}, {1002, false}, {4711, false}};
  for (const Case& c : cases) {
    KyakuRec rec;
    rec.NAME1 = "keep";
    EXPECT_EQ(KOKYAKU_DB_KENSAKU(store_, c.code, rec), c.found) << c.code;
    if (!c.found) { EXPECT_EQ(rec.NAME1, "keep") << c.code; }
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(CustomerFilesTest, MainLookupWithoutIndexIsSilent) {
  KyakuRec rec;
  EXPECT_FALSE(KOKYAKU_DB_KENSAKU(store_, 1001, rec));
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(CustomerFilesTest, ArchiveLookupReadsThePrefixedFiles) {
  Register(1001, Customer("今年の名"));
  store_.releaseCustomerIndex();
  // Last year's files: the same customer under its old name.
  std::filesystem::copy_file(ProgramFile(kKokyakuIdx), ProgramFile("20230401_kokyaku.idx"));
  KyakuRec old;
  old.K_CODE = 1001;
  old.NAME1 = sj("去年の名");
  putFile("20230401_kokyaku.db", Encode(old));

  DataStore archive;
  KyakuRec rec;
  EXPECT_TRUE(KOKYAKU_DB_KENSAKU(archive, 1001, "20230401_", rec));
  EXPECT_EQ(rec.NAME1, sj("去年の名"));
  EXPECT_TRUE(KOKYAKU_DB_KENSAKU(store_, 1001, "", rec));
  EXPECT_EQ(rec.NAME1, sj("今年の名"));
  EXPECT_TRUE(boxes_.boxes.empty());

  DataStore noYear;
  EXPECT_FALSE(KOKYAKU_DB_KENSAKU(noYear, 1001, "20200401_", rec));
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Error(601)"});
}

// Damaged customer files give the coded message and never a wrong customer.
TEST_F(CustomerFilesTest, DamagedFilesGiveError601) {
  KyakuRec a;
  a.K_CODE = 1001;
  a.NAME1 = sj("甲");
  KyakuRec b = a;
  b.K_CODE = 1002;
  const std::string ra = Encode(a), rb = Encode(b);
  struct Case {
    const char* what;
    std::string idx, db;
  } cases[] = {
      {"entry beyond the end", I32(1001) + test::Bytes({0}) + I32(5000), ra},
      {"truncated record", I32(1001) + test::Bytes({0}) + I32(0), ra.substr(0, ra.size() - 3)},
      {"entry at another code", I32(1001) + test::Bytes({0}) + I32(static_cast<int32_t>(ra.size())), ra + rb},
      {"count beyond the file", I32(1001) + test::Bytes({0}) + I32(0), I32(1001) + test::Bytes({0, 21}) + I32(1 << 30)},
      {"no kokyaku.db", I32(1001) + test::Bytes({0}) + I32(0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store_.releaseCustomerIndex();
    boxes_.clear();
    putFile(kKokyakuIdx, c.idx);
    std::filesystem::remove(ProgramFile(kKokyakuDb));
    if (!c.db.empty()) putFile(kKokyakuDb, c.db);
    KyakuRec rec;
    EXPECT_FALSE(KOKYAKU_DB_KENSAKU(store_, 1001, rec));
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Error(601)"});
  }
}

TEST_F(CustomerFilesTest, DeleteFlagsEntryAndRecord) {
  Register(1001, Customer("甲"));
  Register(1002, Customer("乙"));
  boxes_.clear();
  EXPECT_TRUE(KOKYAKU_DB_DELETE(store_, 1001));
  EXPECT_EQ(boxes_.beeps, 1);
  EXPECT_TRUE(boxes_.boxes.empty());
  auto e = Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].Deleted, 1);
  EXPECT_EQ(e[1].Deleted, 0);
  auto recs = AllRecords();
  EXPECT_EQ(recs[0].Deleted, 1);
  EXPECT_EQ(recs[1].Deleted, 0);

  // A second delete finds no live entry: false and nothing shown.
  EXPECT_FALSE(KOKYAKU_DB_DELETE(store_, 1001));
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(CustomerFilesTest, DeleteWithoutIndexGivesError701) {
  EXPECT_FALSE(KOKYAKU_DB_DELETE(store_, 1001));
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Error(701)"});
}

// The in-use check reads slips written by the store's own writer.
TEST_F(CustomerFilesTest, InUseOnlyByLiveSlips) {
  EXPECT_FALSE(SEQ_USE_CHK("K_CODE", 1001));  // no seikyuu1.db
  {
    auto s = OpenOrCreateDataFile(kSeikyuu1Db);
    uint8_t err = 0;
    SlipTotals t;
    struct Slip { int32_t no; const char* code; } slips[] = {{1, "1001"}, {2, "1002"}, {3, "1003"}};
    for (const Slip& sl : slips) {
      SlipHeaderInput h;
      h.KCODE = sl.code;
      ASSERT_TRUE(SEQ1_WRITE(*s, sl.no, h, t, err));
    }
    // Slip 2 is deleted.
    DataRec r;
    ASSERT_TRUE(UKE_KENSAKU(*s, 2, r));
    int64_t at = 0;
    WalkRecords<DataRec>(*s, 0, &SEQ1_READ_Rec, [&](int64_t off, const DataRec& d) {
      if (d.BANGOU == 2) at = off;
      return d.BANGOU != 2;
    });
    ASSERT_EQ(FlagDeleted(*s, at, 2), FlagResult::Flagged);
  }
  struct Case { int32_t code; bool used; } cases[] = {{1001, true}, {1002, false}, {1003, true}, {999, false}};
  for (const Case& c : cases) EXPECT_EQ(SEQ_USE_CHK("K_CODE", c.code), c.used) << c.code;
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(CustomerFilesTest, AnUnreadableSlipFileCountsAsInUse) {
  putFile(kSeikyuu1Db, I32(1) + test::Bytes({0, 26}));
  EXPECT_TRUE(SEQ_USE_CHK("K_CODE", 1001));
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Read Error(102)"});
}

// The full reader and the customer list's reader of views give the same customers and outcome.
TEST_F(CustomerFilesTest, ReadLiveCustomersSkipsDeletedAndStopsAtDamage) {
  const auto check = ExpectLists;
  check(CustomerListRead::Missing, {});
  putFile(kKokyakuDb, "");
  check(CustomerListRead::Empty, {});

  KyakuRec a, b, c;
  a.K_CODE = 1;
  a.FURI = sj("ｱｲ");
  a.NAME1 = sj("相川商店");
  b.K_CODE = 2;
  b.Deleted = 1;
  c.K_CODE = 3;
  c.Tel = "03-1234-5678";
  putFile(kKokyakuDb, Encode(a) + Encode(b) + Encode(c));
  check(CustomerListRead::Read, {1, 3});

  // A record cut short at the end is a torn tail: no customer, every one before it listed.
  putFile(kKokyakuDb, Encode(a) + Encode(c).substr(0, 10));
  check(CustomerListRead::TornTail, {1});
  // A negative text count stops the list as a cut does.
  std::string damaged = Encode(c);
  StoreI32(damaged.data() + 6, -5);
  putFile(kKokyakuDb, Encode(a) + damaged + Encode(a));
  check(CustomerListRead::Failed, {1});
}

// A registration cut off before its entry, or a deletion cut off between the flag of the entry and
// that of the record, leaves a live record that no live entry reaches: until the start-up repair
// flags it, the lists pass it over, whether they read the held index or open it themselves.
TEST_F(CustomerFilesTest, ListsPassOverRecordsNoLiveEntryReaches) {
  ASSERT_EQ(Register(1001, Customer("山田商店")), RegisterOutcome::Registered);
  ASSERT_EQ(Register(1002, Customer("消す商店")), RegisterOutcome::Registered);
  ASSERT_EQ(Register(1003, Customer("田中工業")), RegisterOutcome::Registered);
  // 1002 deleted: its entry flagged, its record not yet.
  std::vector<CustomerIndexEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  std::string idx = fileBytes(kKokyakuIdx);
  idx[kCustomerIndexEntrySize + kDeletedOffset] = 1;
  putFile(kKokyakuIdx, idx);
  // A new version of 1001 appended, its entry never written.
  std::optional<KyakuRec> again = MakeKyakuRec(1001, Customer("山田商店（新）"));
  ASSERT_TRUE(again);
  putFile(kKokyakuDb, fileBytes(kKokyakuDb) + Encode(*again));

  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "the store holds kokyaku.idx" : "kokyaku.idx opened for the list");
    if (held) {
      ASSERT_TRUE(store_.customerIndex());
    }
    std::vector<KyakuRec> out;
    EXPECT_EQ(ReadLiveCustomers("", out, &store_), CustomerListRead::Read);
    std::vector<std::string> names, viewed;
    for (const KyakuRec& k : out) names.push_back(utf8(k.NAME1));
    for (const CustomerListRow& k : ReadCustomerList("", &store_).rows) viewed.push_back(utf8(k.NAME1));
    EXPECT_EQ(names, (std::vector<std::string>{"山田商店", "田中工業"}));
    EXPECT_EQ(viewed, names);
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

// A list longer than one read, its records running across the reads, and an index whose
// entries stand in no order: the lists take exactly the records a live entry names (offset and
// code), in file order, and a list whose last record is cut gives every row before it.
TEST_F(CustomerFilesTest, LongListsFollowAnIndexInAnyOrder) {
  std::string db;
  std::vector<CustomerIndexEntry> entries;
  std::vector<int32_t> reached;
  for (int32_t code = 1; code <= 2000; ++code) {
    KyakuRec k;
    k.K_CODE = code;
    k.FURI = sj("ｱｲｳ");
    k.NAME1 = sj("株式会社") + std::string(static_cast<size_t>(code % 97), 'x');
    k.ADD1 = std::string(static_cast<size_t>(code % 61), 'y');
    const auto at = static_cast<int32_t>(db.size());
    db += Encode(k);
    if (code % 7 == 0) continue;  // no entry reaches it
    // Every eleventh entry names the record's offset under another code.
    entries.push_back({code % 11 == 0 ? code + 5000 : code, 0, at});
    if (code % 11 != 0) reached.push_back(code);
  }
  ASSERT_GT(db.size(), 3 * FileStream::kReadAhead);
  std::reverse(entries.begin(), entries.end());
  std::swap(entries[3], entries[400]);
  std::string idx;
  for (const CustomerIndexEntry& e : entries) idx += Encode(e);
  putFile(kKokyakuIdx, idx);

  const auto check = ExpectLists;
  putFile(kKokyakuDb, db);
  check(CustomerListRead::Read, reached);
  putFile(kKokyakuDb, db.substr(0, db.size() - 3));
  check(CustomerListRead::TornTail, std::vector<int32_t>(reached.begin(), reached.end() - 1));
}

}  // namespace
}  // namespace vm
