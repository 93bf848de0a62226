// Byte layouts of the records and index entries, and decoding of damaged bytes.
#include <gtest/gtest.h>

#include <string_view>
#include <type_traits>

#include "platform/sjis.h"
#include "store/records.h"
#include "store_fixture.h"

namespace vm {
namespace {

using test::Bytes;
using test::I32;

TEST(RecordLayout, SlipIndexEntryOfSlip1001WithoutLines) {
  SlipIndexEntry e;
  e.BANGOU = 1001;
  e.HeaderOffset = 0;
  EXPECT_EQ(Encode(e), Bytes({0xE9, 0x03, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(RecordLayout, CustomerIndexEntry) {
  CustomerIndexEntry e{1002, 1, 0x0102};
  EXPECT_EQ(Encode(e), Bytes({0xEA, 0x03, 0, 0, 1, 0x02, 0x01, 0, 0}));
}

TEST(RecordLayout, EmptyCountedStringIsFourZeroBytes) {
  FieldWriter w;
  w.countedString("");
  EXPECT_EQ(w.bytes(), Bytes({0, 0, 0, 0}));
  w.countedString(sj("外"));
  EXPECT_EQ(w.bytes().substr(4), Bytes({2, 0, 0, 0}) + sj("外"));
}

TEST(RecordLayout, SetRecCountersAroundTheDate) {
  SetRec s;
  s.FiscalYearStart = 39173.5;
  std::string b = Encode(s);
  ASSERT_EQ(b.size(), kSetRecSize);
  std::string counters = Bytes({0xE9, 0x03, 0, 0, 0xE9, 0x03, 0, 0});
  EXPECT_EQ(b.substr(0, 8), counters);
  EXPECT_EQ(b.substr(16), counters);
  double d;
  memcpy(&d, b.data() + 8, 8);
  EXPECT_EQ(d, 39173.5);
}

// With TITLE empty every header has RoundingMode at 18 and K_CODE at 60.
TEST(RecordLayout, DataRecFixedOffsets) {
  DataRec r;
  r.BANGOU = 1234;
  r.SlipDate = 40000.25;
  r.RoundingMode = 2;
  r.TaxKind = 1;
  r.NetAmount = Currency::fromYen(952);
  r.K_CODE = 77;
  r.NAME1 = sj("山田商店");
  r.IKKATU = 1;
  r.OLD_NUM = "88";
  std::string b = Encode(r);
  EXPECT_EQ(b.substr(0, 4), I32(1234));
  EXPECT_EQ(b[4], 0);
  EXPECT_EQ(b[5], 26);
  EXPECT_EQ(b.substr(14, 4), I32(0));
  EXPECT_EQ(b[18], 2);
  EXPECT_EQ(b[19], 1);
  EXPECT_EQ(b.substr(20, 4), Bytes({0x80, 0x43, 0x91, 0}));  // 952 × 10000 = 0x914380
  EXPECT_EQ(b.substr(60, 4), I32(77));
  EXPECT_EQ(b.substr(64, 4), I32(8));
  EXPECT_EQ(b.substr(68, 8), sj("山田商店"));
  // ten empty texts, IKKATU, then OLD_NUM
  EXPECT_EQ(b.size(), 76u + 10 * 4 + 1 + 4 + 2);
  EXPECT_EQ(b[116], 1);
  EXPECT_EQ(b.substr(117), I32(2) + "88");
}

TEST(RecordLayout, SeqRecMarkerAfterDate) {
  SeqRec r;
  r.BANGOU = 5;
  r.K_CODE = 9;
  r.SlipDate = 40000;
  r.Quantity = Currency::fromYen(2);
  std::string b = Encode(r);
  EXPECT_EQ(b.substr(5, 4), I32(9));
  EXPECT_EQ(b[17], 16);
  // four empty texts, then the quantity
  EXPECT_EQ(b.substr(18, 16), std::string(16, '\0'));
  EXPECT_EQ(b.substr(34, 8), Bytes({0x20, 0x4E, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(b.size(), 18u + 4 * 4 + 8 + 4 + 4 * 8 + 4);
}

TEST(RecordLayout, KyakuRecTail) {
  KyakuRec r;
  r.K_CODE = 1001;
  r.SIMEBI = 20;
  r.IKKATU = 1;
  std::string b = Encode(r);
  ASSERT_EQ(b.size(), 6u + 10 * 4 + 3 + 8 + 8 + 8 + 2);
  EXPECT_EQ(b[5], 21);
  EXPECT_EQ(b[46 + 2], 20);
  EXPECT_EQ(b[b.size() - 2], 1);
  EXPECT_EQ(b[b.size() - 1], 0);
}

TEST(RecordLayout, NewkinRecMarkerAfterName) {
  NewkinRec r;
  r.PaymentNo = 1001;
  r.K_CODE = 3;
  r.CustomerName = "AB";
  r.Reserved = 0;
  std::string b = Encode(r);
  EXPECT_EQ(b.substr(9, 6), I32(2) + "AB");
  EXPECT_EQ(b[15], 11);
  EXPECT_EQ(b.size(), 16u + 8 + 8 + 1 + 4 + 8 + 4);
}

// Closing days beyond the month, and 0, are read as month end.
TEST(RecordDecode, ClosingDayOf32OrMoreOr0ReadsAs31) {
  struct Case { uint8_t stored; uint8_t read; } cases[] = {{15, 15}, {31, 31}, {32, 31}, {40, 31}, {255, 31},
                                                           {0, 31}, {1, 1}};
  for (auto c : cases) {
    KyakuRec r;
    r.K_CODE = 1001;
    r.SIMEBI = c.stored;
    std::string b = Encode(r);
    SpanReader in(b);
    KyakuRec back;
    ASSERT_TRUE(Decode(in, back));
    EXPECT_EQ(back.SIMEBI, c.read) << int(c.stored);
  }
}

template <class Rec>
Rec Sample();
template <>
DataRec Sample() {
  DataRec r;
  r.BANGOU = 1001; r.Deleted = 1; r.SlipDate = 39000.75; r.RoundingMode = 1; r.TaxKind = 2;
  r.NetAmount = Currency::fromRaw(-12345); r.TaxableAmount = Currency::fromYen(7);
  r.TaxAmount = Currency::fromYen(1); r.GrossAmount = Currency::fromYen(8);
  r.CostTotal = Currency::fromYen(3); r.K_CODE = 999; r.NAME1 = sj("諸口"); r.ADD2 = "x";
  r.FURI = "ｼｮｸﾁ"; r.Tanto = sj("佐藤"); r.IKKATU = 1; r.OLD_NUM = "A-1";
  return r;
}
template <>
SeqRec Sample() {
  SeqRec r;
  r.BANGOU = 1001; r.K_CODE = 5; r.SlipDate = 39000; r.CategoryMark = "*"; r.ItemName = sj("ボルト");
  r.ExemptMark = "1"; r.Shape = "M8"; r.Quantity = Currency::fromRaw(15000); r.Unit = sj("本");
  r.UnitPrice = Currency::fromYen(99); r.UnitCost = Currency::fromYen(50);
  r.Amount = Currency::fromYen(148); r.CostAmount = Currency::fromYen(75); r.RateText = "50.6";
  return r;
}
template <>
KyakuRec Sample() {
  KyakuRec r;
  r.K_CODE = 2050; r.FURI = "ﾔﾏﾀﾞ"; r.NAME1 = sj("山田"); r.FAX = "03-1111"; r.RoundingMode = 2;
  r.TaxKind = 1; r.SIMEBI = 20; r.KZAN = Currency::fromYen(-5); r.SZAN = Currency::fromRaw(1);
  r.KAISIBI = 38808; r.IKKATU = 1;
  return r;
}
template <>
NewkinRec Sample() {
  NewkinRec r;
  r.PaymentNo = 1003; r.K_CODE = 7; r.CustomerName = sj("田中"); r.PaymentDate = 39000;
  r.PaymentAmount = Currency::fromYen(10000); r.Reserved = 3; r.Classification = sj("振込");
  r.DueDate = 39100; r.Note = "n";
  return r;
}
template <>
SlipIndexEntry Sample() { return SlipIndexEntry{1500, 1, 4, 1234, -1}; }
template <>
CustomerIndexEntry Sample() { return CustomerIndexEntry{2050, 0, 777}; }
template <>
SetRec Sample() { return SetRec{1200, 2051, 38808.5, 1010, 1020}; }

template <class Rec>
class RecordCodec : public ::testing::Test {};
using AllRecords = ::testing::Types<DataRec, SeqRec, KyakuRec, NewkinRec, SlipIndexEntry,
                                    CustomerIndexEntry, SetRec>;
TYPED_TEST_SUITE(RecordCodec, AllRecords);

TYPED_TEST(RecordCodec, ReadsBackWhatWasWrittenAndStopsAtItsEnd) {
  TypeParam r = Sample<TypeParam>();
  std::string b = Encode(r) + "tail";
  SpanReader in(b);
  TypeParam back{};
  ASSERT_TRUE(Decode(in, back));
  EXPECT_EQ(back, r);
  EXPECT_EQ(in.remaining(), 4);
}

// Every cut of a record fails its decode (never reads past the end).
TYPED_TEST(RecordCodec, EveryTruncationFails) {
  std::string b = Encode(Sample<TypeParam>());
  for (size_t n = 0; n < b.size(); ++n) {
    SpanReader in(std::string_view(b).substr(0, n));
    TypeParam back{};
    EXPECT_FALSE(Decode(in, back)) << "cut at " << n;
  }
}

// Counts that are negative or run past the bytes left fail before anything is allocated.
TEST(RecordDecode, ImpossibleCountsFail) {
  struct Case { const char* what; std::string bytes; bool ok; } cases[] = {
      {"negative", I32(-1) + "abc", false},
      {"min int", I32(INT32_MIN), false},
      {"huge", I32(INT32_MAX) + "abc", false},
      {"one past the end", I32(4) + "abc", false},
      {"exact", I32(3) + "abc", true},
      {"zero", I32(0), true},
      {"count cut short", Bytes({1, 0}), false},
  };
  for (const auto& c : cases) {
    SpanReader in(c.bytes);
    std::string out = "untouched";
    EXPECT_EQ(ReadCountedString(in, out), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_LE(out.capacity(), 15u) << c.what;  // no allocation for a bad count
    }
  }
}

TEST(RecordDecode, DamagedTextCountInsideARecordFails) {
  DataRec r = Sample<DataRec>();
  std::string b = Encode(r);
  // NAME1's count sits right after K_CODE at 60 (TITLE is empty).
  for (int32_t bad : {-5, 1 << 30}) {
    std::string d = b;
    std::string c = I32(bad);
    d.replace(64, 4, c);
    SpanReader in(d);
    DataRec back;
    EXPECT_FALSE(Decode(in, back)) << bad;
  }
}

// What a cut-off append leaves: every cut of a record a save writes is a torn tail; the whole
// record, nothing at all, and a cut that holds a byte no save writes are not.
template <class Rec>
class TornTailOf : public ::testing::Test {};
using DataRecords = ::testing::Types<DataRec, SeqRec, KyakuRec, NewkinRec>;
TYPED_TEST_SUITE(TornTailOf, DataRecords);

TYPED_TEST(TornTailOf, EveryCutOfASavedRecordAndNothingElse) {
  constexpr const TypeParam* kind = nullptr;
  TypeParam r = Sample<TypeParam>();
  r.Deleted = 0;
  if constexpr (std::is_same_v<TypeParam, DataRec>) r.TITLE.clear();
  const std::string b = Encode(r);
  EXPECT_FALSE(IsTornTail("", kind));
  for (size_t n = 1; n < b.size(); ++n) EXPECT_TRUE(IsTornTail(std::string_view(b).substr(0, n), kind)) << n;
  EXPECT_FALSE(IsTornTail(b, kind));
  // The Deleted byte of an append is 0; the field-count marker is the record's own.
  std::string flagged = b;
  flagged[4] = 1;
  EXPECT_FALSE(IsTornTail(std::string_view(flagged).substr(0, b.size() - 1), kind));
  size_t marker = 5;  // after the number and the Deleted byte
  if constexpr (std::is_same_v<TypeParam, SeqRec>) marker = 17;  // after the customer and the date
  if constexpr (std::is_same_v<TypeParam, NewkinRec>) marker = 13 + r.CustomerName.size();  // after the name
  std::string otherMarker = b;
  ++otherMarker[marker];
  EXPECT_FALSE(IsTornTail(std::string_view(otherMarker).substr(0, b.size() - 1), kind));
  EXPECT_TRUE(IsTornTail(std::string_view(otherMarker).substr(0, marker), kind)) << "cut before the marker";
}

// No save writes number 0: a record numbered 0 does not read, by any reader, whatever follows.
TYPED_TEST(TornTailOf, RecordNumberedZeroIsNoRecord) {
  constexpr const TypeParam* kind = nullptr;
  TypeParam r = Sample<TypeParam>();
  std::string b = Encode(r);
  StoreI32(b.data(), 0);
  SpanReader in(b);
  TypeParam back;
  EXPECT_FALSE(Decode(in, back));
  EXPECT_EQ(DecodeWhole(b, back), 0u);
  EXPECT_EQ(MeasureRecord(b, kind).kind, RecordExtent::Damaged);
  if constexpr (std::is_same_v<TypeParam, DataRec>) {
    DataRecListFields f;
    EXPECT_EQ(ListFieldsInBuffer(b, f), 0u);
  }
  StoreI32(b.data(), 1001);
  EXPECT_NE(DecodeWhole(b, back), 0u);
}

// Zeros where an append was lost (a file system that kept the new size but not the bytes) are a
// torn tail however long. Zeros followed by anything are damage in the middle: a record numbered
// as a save numbers it, whole or cut short, wherever the zeros end against the records numbered
// 0 they read as, or any other bytes, even bytes that read as more records numbered 0 (those may
// be a record after the zeros taken into their fields).
TYPED_TEST(TornTailOf, ZerosAndRecordsNumberedZero) {
  constexpr const TypeParam* kind = nullptr;
  for (const size_t n : {1, 4, 40, 512, 4096, 70000})
    EXPECT_TRUE(IsTornTail(std::string(n, '\0'), kind)) << n;
  TypeParam r = Sample<TypeParam>();
  r.Deleted = 0;
  std::string zeroNumbered = Encode(r);
  StoreI32(zeroNumbered.data(), 0);
  EXPECT_FALSE(IsTornTail(zeroNumbered + zeroNumbered.substr(0, 9), kind));
  EXPECT_FALSE(IsTornTail(zeroNumbered + std::string(512, '\0'), kind));
  const std::string record = Encode(r);
  // From four zeros on (a number 0): fewer are the low bytes of a number a save may write.
  for (const size_t n : {4, 5, 40, 47, 48, 82, 100, 512, 4096}) {
    const std::string zeros(n, '\0');
    EXPECT_FALSE(IsTornTail(zeros + record, kind)) << n;
    EXPECT_FALSE(IsTornTail(zeros + record + zeros, kind)) << n;
    for (size_t cut = 1; cut < record.size(); ++cut)
      EXPECT_FALSE(IsTornTail(zeros + record.substr(0, cut), kind)) << n << " zeros, cut at " << cut;
    EXPECT_FALSE(IsTornTail(zeros + "\xFF", kind)) << n;
  }
}

struct IndexEndCase {
  const char* name;
  std::string index;
  size_t entrySize;
  size_t end;
};

class IndexEnd : public ::testing::TestWithParam<IndexEndCase> {};

TEST_P(IndexEnd, EntriesEndBeforeTheTornTail) {
  EXPECT_EQ(IndexEntriesEnd(GetParam().index, GetParam().entrySize), GetParam().end);
}

std::string TwoSlipEntries() {
  return Encode(SlipIndexEntry{1001, 0, kFormatVersion, 0, 0}) + Encode(SlipIndexEntry{1002, 0, kFormatVersion, 90, -1});
}
std::string TwoCustomerEntries() {
  return Encode(CustomerIndexEntry{1001, 0, 0}) + Encode(CustomerIndexEntry{1002, 0, 120});
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, IndexEnd,
    ::testing::Values(IndexEndCase{"Whole", TwoSlipEntries(), 17, 34},
                      IndexEndCase{"Fragment", TwoSlipEntries() + "\x03\x04", 17, 34},
                      IndexEndCase{"Zeros40", TwoSlipEntries() + std::string(40, '\0'), 17, 34},
                      IndexEndCase{"Zeros512", TwoSlipEntries() + std::string(512, '\0'), 17, 34},
                      IndexEndCase{"Zeros4096", TwoSlipEntries() + std::string(4096, '\0'), 17, 34},
                      IndexEndCase{"CustomerZeros4096", TwoCustomerEntries() + std::string(4096, '\0'), 9, 18},
                      IndexEndCase{"OnlyZeros", std::string(512, '\0'), 17, 0},
                      // Entries numbered 0 whose other fields are not 0 are no entries either.
                      IndexEndCase{"NumberedZero",
                                   TwoSlipEntries() + Encode(SlipIndexEntry{0, 0, kFormatVersion, 0, 0}) +
                                       Encode(SlipIndexEntry{0, 1, 0, 5, 5}),
                                   17, 34},
                      // A torn entry of a save after them: only the fragment is the tail.
                      IndexEndCase{"FragmentAfterZeros", TwoSlipEntries() + std::string(34, '\0') + "\xEB\x03", 17, 68},
                      // Zeros amid the entries are damage, not a tail.
                      IndexEndCase{"ZerosAmid", std::string(34, '\0') + TwoSlipEntries(), 17, 68}),
    [](const auto& info) { return std::string(info.param.name); });

// A text count no save writes: more than its field takes, or negative. At the most a field takes
// the cut is still torn.
template <class Rec>
bool TornAs(std::string_view tail) {
  return IsTornTail(tail, static_cast<const Rec*>(nullptr));
}

TEST(TornTail, CountsNoSaveWrites) {
  struct Case {
    const char* what;
    std::string record;
    bool (*torn)(std::string_view);
    size_t countAt;
    int32_t count;
    bool want;
  };
  const std::string h = Encode(DataRec{}), k = Encode(KyakuRec{}), p = Encode(NewkinRec{}), l = Encode(SeqRec{});
  const Case cases[] = {
      {"slip title, always empty", h, &TornAs<DataRec>, 14, 1, false},
      {"customer reading at 50 characters", k, &TornAs<KyakuRec>, 6, 100, true},
      {"customer reading past 50 characters", k, &TornAs<KyakuRec>, 6, 101, false},
      {"payment name at the most an edit takes", p, &TornAs<NewkinRec>, 9, kLongestEditText, true},
      {"payment name past it", p, &TornAs<NewkinRec>, 9, kLongestEditText + 1, false},
      {"payment classification past 32 characters", p, &TornAs<NewkinRec>, 31, 65, false},
      {"line item name with its high byte set", l, &TornAs<SeqRec>, 22, 0x7f000004, false},
      {"line category mark negative", l, &TornAs<SeqRec>, 18, -5, false},
  };
  for (const Case& c : cases) {
    std::string b = c.record;
    StoreI32(b.data(), 1001);  // numbered as a save numbers: a record numbered 0 is no record
    StoreI32(b.data() + c.countAt, c.count);
    b.resize(c.countAt + 4 + 3);  // the count and a few of the bytes it counts
    EXPECT_EQ(c.torn(b), c.want) << c.what;
  }
}

}  // namespace
}  // namespace vm
