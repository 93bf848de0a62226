// The held streams, index walks and flagging of records deleted.
#include <gtest/gtest.h>

#include "platform/filestream.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store_fixture.h"

namespace vm {
namespace {

using test::Bytes;
using test::I32;
using namespace std::string_literals;

// Adds nothing to test::StoreFolderTest; putFile, fileBytes and the recorded message boxes in
// boxes_ used below come from that fixture.
class DataStoreTest : public test::StoreFolderTest {};

TEST_F(DataStoreTest, NewSetDbHoldsTheInitialCounters) {
  DataStore store;
  bool created = false;
  const DateTime before = Now();
  ASSERT_TRUE(store.openSetDb(&created));
  EXPECT_TRUE(created);
  std::string b = fileBytes(kSetDb);
  // A new set.db is exactly 24 bytes: the same 8 counter bytes at offsets 0 and 16, with an 8-byte
  // date-time between them.
  ASSERT_EQ(b.size(), 24u);
  std::string counters = Bytes({0xE9, 0x03, 0, 0, 0xE9, 0x03, 0, 0});
  EXPECT_EQ(b.substr(0, 8), counters);
  EXPECT_EQ(b.substr(16, 8), counters);
  // Bytes 8 to 15 are read as a raw double. It must lie between the clock readings taken before
  // and after the open, with 1e-6 of slack for rounding.
  double when;
  memcpy(&when, b.data() + 8, 8);
  EXPECT_GE(when, before - 1e-6);
  EXPECT_LE(when, Now() + 1e-6);
  // Held: a second opener is refused while it is open, and the same stream is reused.
  EXPECT_FALSE(OpenDataFile(kSetDb, OpenMode::ReadOnly));
  // While the store holds set.db, a second openSetDb returns this same pointer and reports that
  // nothing was created.
  FileStream* held = store.setDb();
  EXPECT_EQ(store.openSetDb(&created), held);
  EXPECT_FALSE(created);
  // closeAll drops the held stream, so setDb gives null and another opener can have the file
  // again.
  store.closeAll();
  EXPECT_EQ(store.setDb(), nullptr);
  EXPECT_TRUE(OpenDataFile(kSetDb, OpenMode::ReadOnly));
}

TEST_F(DataStoreTest, ExistingSetDbIsOpenedNotRewritten) {
  SetRec s{1500, 2051, 38808, 1010, 1020};
  putFile(kSetDb, Encode(s));
  DataStore store;
  // Starts true so the test shows that openSetDb clears the flag for a file that already exists,
  // rather than leaving it as it was.
  bool created = true;
  ASSERT_TRUE(store.openSetDb(&created));
  EXPECT_FALSE(created);
  SetRec r;
  // Reading the record back unchanged shows the existing counters were not replaced by the initial
  // ones.
  ASSERT_TRUE(Set_READ_Rec(store.setDb(), r));
  EXPECT_EQ(r, s);
}

TEST_F(DataStoreTest, IndexStreamsOpenOnFirstUse) {
  DataStore store;
  EXPECT_EQ(store.slipIndex(), nullptr);  // missing and not to be created
  EXPECT_FALSE(DataFileExists(kMainIdx));
  bool created = false;
  // With create set, the missing index is made and held. The next call returns the same pointer
  // with created cleared.
  FileStream* idx = store.slipIndex(true, &created);
  ASSERT_TRUE(idx);
  EXPECT_TRUE(created);
  EXPECT_EQ(store.slipIndex(true, &created), idx);
  EXPECT_FALSE(created);
  EXPECT_FALSE(OpenDataFile(kMainIdx, OpenMode::ReadWrite));  // held exclusively

  // customerIndex opens an existing customer index on first use; releaseCustomerIndex closes it
  // again, so customerIndexOpen turns false.
  putFile(kKokyakuIdx, Encode(CustomerIndexEntry{1001, 0, 0}));
  ASSERT_TRUE(store.customerIndex());
  EXPECT_TRUE(store.customerIndexOpen());
  store.releaseCustomerIndex();
  EXPECT_FALSE(store.customerIndexOpen());
}

TEST_F(DataStoreTest, CustomerIndexSwitchesToAnArchive) {
  putFile("20060401_kokyaku.idx", Encode(CustomerIndexEntry{7, 0, 0}));
  putFile(kKokyakuIdx, Encode(CustomerIndexEntry{8, 0, 0}));
  DataStore store;
  // A prefix selects the dated copy of the customer index. While that copy is open, customerIndex
  // returns it instead of the current file.
  FileStream* archive = store.openCustomerIndex("20060401_");
  ASSERT_TRUE(archive);
  EXPECT_EQ(store.customerIndex(), archive);
  std::vector<CustomerIndexEntry> e;
  ASSERT_TRUE(ReadCustomerIndex(*archive, e));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].K_CODE, 7);
  // After the release, customerIndex opens the current file again, whose one entry has code 8.
  store.releaseCustomerIndex();
  ASSERT_TRUE(ReadCustomerIndex(*store.customerIndex(), e));
  EXPECT_EQ(e[0].K_CODE, 8);
  // A prefix with no file behind it gives null and leaves no customer index held.
  EXPECT_EQ(store.openCustomerIndex("19990401_"), nullptr);
  EXPECT_FALSE(store.customerIndexOpen());
}

// An interrupted append can leave a fragment at the end of an index: it is not an entry.
TEST_F(DataStoreTest, IndexReadIgnoresTrailingFragment) {
  // Fragments run from none up to 16 bytes, one short of the 17-byte slip entry seen in the append
  // offsets below. Every case must still give just the two whole entries a and b.
  struct Case { size_t fragment; } cases[] = {{0}, {1}, {13}, {16}};
  for (auto c : cases) {
    SlipIndexEntry a{1001, 0, 7, 0, 0};
    SlipIndexEntry b{1002, 1, 4, 100, -1};
    std::string bytes = Encode(a) + Encode(b) + Encode(SlipIndexEntry{1003}).substr(0, c.fragment);
    putFile(kMainIdx, bytes);
    auto s = OpenDataFile(kMainIdx, OpenMode::ReadOnly);
    std::vector<SlipIndexEntry> entries;
    ASSERT_TRUE(ReadSlipIndex(*s, entries));
    ASSERT_EQ(entries.size(), 2u) << c.fragment;
    EXPECT_EQ(entries[0], a);
    EXPECT_EQ(entries[1], b);
  }
  // Three stray bytes after one customer entry likewise add no entry.
  putFile(kKokyakuIdx, Encode(CustomerIndexEntry{5, 0, 9}) + "\x05\0\0"s);
  auto s = OpenDataFile(kKokyakuIdx, OpenMode::ReadOnly);
  std::vector<CustomerIndexEntry> ce;
  ASSERT_TRUE(ReadCustomerIndex(*s, ce));
  EXPECT_EQ(ce.size(), 1u);
}

TEST_F(DataStoreTest, FindLiveEntryTakesTheFirstLiveOne) {
  // Each entry starts with its key, then its deleted flag. For key 5 the first entry is flagged,
  // so the answer is index 2, not the equally live index 3. Key 7 appears nowhere, and the only
  // customer with code 9 is flagged; both give -1.
  std::vector<SlipIndexEntry> e = {{5, 1, 7, 0, -1}, {6, 0, 7, 1, -1}, {5, 0, 7, 2, -1}, {5, 0, 7, 3, -1}};
  EXPECT_EQ(FindLiveEntry(e, 5), 2);
  EXPECT_EQ(FindLiveEntry(e, 6), 1);
  EXPECT_EQ(FindLiveEntry(e, 7), -1);
  std::vector<CustomerIndexEntry> c = {{9, 1, 0}};
  EXPECT_EQ(FindLiveEntry(c, 9), -1);
}

// The flag byte is written only when the key at the offset is the expected one.
TEST_F(DataStoreTest, FlaggingChecksTheKeyFirst) {
  // Two 17-byte entries at offsets 0 and 17 make a 34-byte file.
  std::string bytes = Encode(SlipIndexEntry{1001, 0, 7, 0, -1}) + Encode(SlipIndexEntry{1002, 0, 7, 0, -1});
  putFile(kMainIdx, bytes);
  auto s = OpenDataFile(kMainIdx, OpenMode::ReadWrite);
  // Offset 17 holds 1002 and offset 0 holds 1001, so the first two cases mismatch. Offset 40 lies
  // past the file and -3 before it, so both are I/O errors. Only the last case matches and writes.
  struct Case { int64_t offset; int32_t key; FlagResult result; } cases[] = {
      {17, 1001, FlagResult::KeyDiffers}, {0, 1002, FlagResult::KeyDiffers},
      {40, 1001, FlagResult::IoError}, {-3, 1001, FlagResult::IoError},
      {17, 1002, FlagResult::Flagged}};
  for (auto c : cases) EXPECT_EQ(FlagDeleted(*s, c.offset, c.key), c.result) << c.offset;
  s.reset();
  std::string after = fileBytes(kMainIdx);
  // The only byte expected to change is 21: the flag of the second entry, four bytes after its
  // key.
  bytes[17 + 4] = 1;
  EXPECT_EQ(after, bytes);
}

TEST_F(DataStoreTest, AppendedEntriesAreWholeAndFlaggingSparesTheNewOnes) {
  DataStore store;
  FileStream* idx = store.slipIndex(true);
  ASSERT_TRUE(idx);
  // AppendIndexEntry returns the offset it wrote at: 0, 17, then 34, so each entry lands whole
  // after the last.
  EXPECT_EQ(AppendIndexEntry(*idx, SlipIndexEntry{1001, 0, 7, 0, -1}), 0);
  EXPECT_EQ(AppendIndexEntry(*idx, SlipIndexEntry{1002, 0, 7, 50, 0}), 17);
  const int64_t newAt = AppendIndexEntry(*idx, SlipIndexEntry{1001, 0, 7, 100, -1});
  EXPECT_EQ(newAt, 34);
  // Only live 1001 entries lying before newAt are flagged. That is the one at 0, not the new one
  // at 34 and not the 1002 between them, so the count is 1.
  EXPECT_EQ(FlagLiveIndexEntries(*idx, kSlipIndexEntrySize, 1001, newAt), 1);
  std::vector<SlipIndexEntry> e;
  ASSERT_TRUE(ReadSlipIndex(*idx, e));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].Deleted, 1);
  EXPECT_EQ(e[1].Deleted, 0);
  EXPECT_EQ(e[2].Deleted, 0);
  EXPECT_EQ(FindLiveEntry(e, 1001), 2);
  // Flagging again finds nothing left to flag.
  EXPECT_EQ(FlagLiveIndexEntries(*idx, kSlipIndexEntrySize, 1001, newAt), 0);
}

TEST_F(DataStoreTest, FlaggingRecordsOfTheOlderVersions) {
  auto header = [](int32_t n, uint8_t del) { DataRec r; r.BANGOU = n; r.Deleted = del; r.NAME1 = "v"; return r; };
  std::string a = Encode(header(1001, 0)), b = Encode(header(1002, 0)), c = Encode(header(1001, 1));
  std::string newer = Encode(header(1001, 0));
  putFile(kSeikyuu1Db, a + b + c + newer);
  auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadWrite);
  // Headers vary in encoded length, so the new record's offset is the sum of the three encodings
  // before it.
  const int64_t newAt = static_cast<int64_t>(a.size() + b.size() + c.size());
  // Of the records before newAt, a is live under 1001 and is flagged. b has another number and c
  // is already flagged, so the count is 1.
  EXPECT_EQ(FlagLiveDataRecs(*s, 1001, newAt), 1);
  std::vector<uint8_t> flags;
  // Walks every record from offset 0 with the header reader and collects each flag; returning true
  // keeps the walk going.
  WalkRecords<DataRec>(*s, 0, &SEQ1_READ_Rec, [&](int64_t, const DataRec& r) {
    flags.push_back(r.Deleted);
    return true;
  });
  EXPECT_EQ(flags, (std::vector<uint8_t>{1, 0, 1, 0}));
}

// A damaged record stops the flag walk with the reader's message; nothing after it is touched.
TEST_F(DataStoreTest, FlagWalkStopsAtADamagedRecord) {
  auto line = [](int32_t n) { SeqRec r; r.BANGOU = n; return r; };
  std::string good = Encode(line(9));
  // A line that starts like a real one, number 9 and flag 0, but carries -7 in the count at offset
  // 18. The line reader's huge-count case damages the same spot.
  std::string damaged = I32(9) + Bytes({0}) + std::string(13, '\0') + I32(-7) + std::string(60, '\0');
  putFile(kSeikyuu2Db, good + damaged + good);
  auto s = OpenDataFile(kSeikyuu2Db, OpenMode::ReadWrite);
  // -1 reports the failed read; by then the first good line has already been flagged.
  EXPECT_EQ(FlagLiveSeqRecs(*s, 9, s->size()), -1);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Read Error(172)"});
  s.reset();
  std::string after = fileBytes(kSeikyuu2Db);
  // Byte 4, just after the first line's 4-byte number, is its flag.
  EXPECT_EQ(after[4], 1);                                  // first line flagged
  EXPECT_EQ(after.substr(good.size()), damaged + good);    // the rest untouched
}

TEST_F(DataStoreTest, FlaggingCustomersAndPayments) {
  KyakuRec k;
  k.K_CODE = 3;
  NewkinRec p;
  p.PaymentNo = 3;
  putFile(kKokyakuDb, Encode(k) + Encode(k));
  putFile(kNyuukinDb, Encode(p));
  auto kdb = OpenDataFile(kKokyakuDb, OpenMode::ReadWrite);
  // Both customer records carry code 3 and lie before the file size, so both are flagged; the
  // second pass finds none left live.
  EXPECT_EQ(FlagLiveKyakuRecs(*kdb, 3, kdb->size()), 2);
  EXPECT_EQ(FlagLiveKyakuRecs(*kdb, 3, kdb->size()), 0);
  auto ndb = OpenDataFile(kNyuukinDb, OpenMode::ReadWrite);
  EXPECT_EQ(FlagLiveNewkinRecs(*ndb, 4, ndb->size()), 0);
  EXPECT_EQ(FlagLiveNewkinRecs(*ndb, 3, 0), 0);  // the record begins at the limit: spared
  EXPECT_EQ(FlagLiveNewkinRecs(*ndb, 3, ndb->size()), 1);
}

// Where a save writes in a record file: after the last whole record when only zeros follow it,
// else at the end. The last header ends in zeros of its own (an empty OLD_NUM), so a scan back
// from the end would take them for the tail; the walk forward begins at the record the index
// names only when it reads there under the entry's number.
TEST_F(DataStoreTest, RecordsEndBeforeAZeroTailOnly) {
  DataRec first, last;
  first.BANGOU = 1001;
  // The first header gets an OLD_NUM so that only the last one ends in zero bytes, which the
  // assertion below checks.
  first.OLD_NUM = "77";
  last.BANGOU = 1002;
  const std::string records = Encode(first) + Encode(last);
  // The second record starts right after the first encoding; the known entries below name it with
  // this offset.
  const int64_t lastAt = static_cast<int64_t>(Encode(first).size());
  const int64_t whole = static_cast<int64_t>(records.size());
  ASSERT_EQ(records.substr(records.size() - 4), std::string(4, '\0'));
  struct Case {
    const char* name;
    std::string file;
    KnownRecord known;
    int64_t want;  // -1: the end of the file
  } cases[] = {
      {"NoTail", records, {lastAt, 1002}, -1},
      {"ZeroTail40", records + std::string(40, '\0'), {lastAt, 1002}, whole},
      {"ZeroTail4096FromTheStart", records + std::string(4096, '\0'), {}, whole},
      {"ZeroTailShorterThanANumber", records + std::string(3, '\0'), {lastAt, 1002}, whole},
      {"KnownUnderAnotherNumber", records + std::string(512, '\0'), {lastAt, 1001}, whole},
      {"KnownInsideARecord", records + std::string(512, '\0'), {lastAt + 5, 1002}, whole},
      {"KnownInTheZeros", records + std::string(512, '\0'), {whole + 8, 0}, whole},
      {"OnlyZeros", std::string(40, '\0'), {}, 0},
      {"Fragment", records + Encode(first).substr(0, 10), {lastAt, 1002}, -1},
      {"ZerosThenARecord", records + std::string(100, '\0') + Encode(first), {lastAt, 1002}, -1},
      {"ZerosThenAFragment", records + std::string(40, '\0') + "\x05"s, {lastAt, 1002}, -1},
      {"Empty", "", {}, 0},
  };
  // ZeroTail40 ends at whole even though the known entry points at the last record. Fragment,
  // ZerosThenARecord and ZerosThenAFragment leave non-zero bytes after the records, so they end at
  // the file size.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putFile(kSeikyuu1Db, c.file);
    auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
    ASSERT_TRUE(s);
    // The null pointer passes only the record type, here the slip header.
    EXPECT_EQ(RecordsEnd(*s, static_cast<const DataRec*>(nullptr), c.known),
              c.want < 0 ? static_cast<int64_t>(c.file.size()) : c.want);
  }
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{}) << "looking for the end tells nothing";
}

TEST_F(DataStoreTest, CountersReadAndWrittenInPlace) {
  DataStore store;
  FileStream* set = store.openSetDb();
  ASSERT_TRUE(set);
  // The next-customer counter is written at its fixed offset in the held stream and read back from
  // there.
  ASSERT_TRUE(WriteInt32At(*set, kSetNextCustomerCodeOffset, 2051));
  int32_t v = 0;
  ASSERT_TRUE(ReadInt32At(*set, kSetNextCustomerCodeOffset, v));
  EXPECT_EQ(v, 2051);
  // An int32 at offset 22 would need bytes 22 to 25 of a 24-byte file, so the read fails.
  EXPECT_FALSE(ReadInt32At(*set, 22, v));
  // The size stays 24 because the write replaced bytes in place instead of appending.
  EXPECT_EQ(set->size(), 24);
}

}  // namespace
}  // namespace vm
