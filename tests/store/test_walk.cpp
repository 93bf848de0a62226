// Walks of the record files through the readers, over files whose records cross the edges of
// the stream's read buffer, are larger than it, or are damaged: the stream readers must find
// exactly the records (and the failure) that decoding the whole file in memory finds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/filestream.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store_fixture.h"

namespace vm {
namespace {

// A record whose one long text has `len` bytes, so that record sizes can be steered.
template <class Rec>
Rec Sized(int i, size_t len);
template <>
DataRec Sized(int i, size_t len) {
  DataRec r;
  r.BANGOU = 1000 + i;
  r.SlipDate = 39000 + i;
  r.NAME1 = std::string(len, static_cast<char>('a' + i % 26));
  r.NetAmount = Currency::fromYen(i * 7);
  r.OLD_NUM = std::to_string(i);
  return r;
}
template <>
SeqRec Sized(int i, size_t len) {
  SeqRec r;
  r.BANGOU = 1000 + i;
  r.K_CODE = i;
  r.ItemName = std::string(len, static_cast<char>('A' + i % 26));
  r.Quantity = Currency::fromRaw(i * 12345);
  r.RateText = "50.0";
  return r;
}
template <>
KyakuRec Sized(int i, size_t len) {
  KyakuRec r;
  r.K_CODE = 1000 + i;
  r.ADD1 = std::string(len, static_cast<char>('0' + i % 10));
  r.SIMEBI = static_cast<uint8_t>(1 + i % 31);
  r.KZAN = Currency::fromYen(-i);
  return r;
}
template <>
NewkinRec Sized(int i, size_t len) {
  NewkinRec r;
  r.PaymentNo = 1000 + i;
  r.CustomerName = "c" + std::to_string(i);
  r.Note = std::string(len, static_cast<char>('n' + i % 5));
  r.PaymentAmount = Currency::fromYen(i * 100);
  return r;
}

template <class Rec>
struct Kind;
template <>
struct Kind<DataRec> {
  static constexpr auto reader = &SEQ1_READ_Rec;
};
template <>
struct Kind<SeqRec> {
  static constexpr auto reader = &SEQ2_READ_Rec;
};
template <>
struct Kind<KyakuRec> {
  static constexpr auto reader = &KOKYAKU_ReadRec;
};
template <>
struct Kind<NewkinRec> {
  static constexpr auto reader = &NEWKIN_READ_Rec;
};

constexpr size_t kBuf = FileStream::kReadAhead;

// Text lengths that put record ends just before, on and just after the buffer's edges, plus
// records longer than the buffer (one text alone, and one that ends exactly on an edge).
const std::vector<size_t> kLengths = {0,          1,       100,     kBuf - 300, 180,    kBuf,
                                      kBuf + 17,  3,       kBuf * 2, 0,         50000,  kBuf - 1,
                                      kBuf / 2,   kBuf / 2, 7,       kBuf + 1,  0,      12};

// What a walk found: each record's offset and bytes, and whether it stopped at a failure.
struct WalkResult {
  std::vector<std::pair<int64_t, std::string>> records;
  bool failed = false;
  bool operator==(const WalkResult&) const = default;
};

template <class Rec>
WalkResult WalkInMemory(const std::string& bytes) {
  WalkResult out;
  SpanReader r(bytes);
  while (r.remaining() > 0) {
    const auto at = static_cast<int64_t>(r.position());
    Rec rec;
    if (!Decode(r, rec)) {
      out.failed = true;
      break;
    }
    out.records.emplace_back(at, Encode(rec));
  }
  return out;
}

template <class Rec>
WalkResult WalkOnDisk(FileStream& s) {
  WalkResult out;
  out.failed = !WalkRecords<Rec>(s, 0, Kind<Rec>::reader, [&](int64_t at, const Rec& rec) {
    out.records.emplace_back(at, Encode(rec));
    return true;
  });
  return out;
}

template <class Rec>
class RecordWalk : public test::StoreFolderTest {
 protected:
  std::string goodFile() const {
    std::string bytes;
    for (size_t i = 0; i < kLengths.size(); ++i)
      bytes += Encode(Sized<Rec>(static_cast<int>(i), kLengths[i]));
    return bytes;
  }
  WalkResult walkFile(const std::string& bytes) {
    putFile("walk.db", bytes);
    auto s = OpenDataFile("walk.db", OpenMode::ReadOnly);
    EXPECT_TRUE(s);
    if (!s) return {};
    return WalkOnDisk<Rec>(*s);
  }
};

using WalkedRecords = ::testing::Types<DataRec, SeqRec, KyakuRec, NewkinRec>;
TYPED_TEST_SUITE(RecordWalk, WalkedRecords);

TYPED_TEST(RecordWalk, RecordsAcrossAndBeyondTheReadBufferComeBackWhole) {
  const std::string bytes = this->goodFile();
  ASSERT_GT(bytes.size(), 4 * kBuf);
  const WalkResult found = this->walkFile(bytes);
  EXPECT_FALSE(found.failed);
  ASSERT_EQ(found.records.size(), kLengths.size());
  int64_t at = 0;
  for (size_t i = 0; i < kLengths.size(); ++i) {
    const std::string want = Encode(Sized<TypeParam>(static_cast<int>(i), kLengths[i]));
    EXPECT_EQ(found.records[i].first, at) << "record " << i;
    EXPECT_TRUE(found.records[i].second == want) << "record " << i;
    at += static_cast<int64_t>(want.size());
  }
  EXPECT_TRUE(this->boxes_.boxes.empty());
}

// A walk that asks for each record's bytes gets exactly the file's bytes of that record, also for
// one across the buffer's edge or longer than the buffer, and walks on as the plain walk does.
TYPED_TEST(RecordWalk, EachRecordComesWithItsOwnBytes) {
  const std::string bytes = this->goodFile();
  this->putFile("walk.db", bytes);
  auto s = OpenDataFile("walk.db", OpenMode::ReadOnly);
  ASSERT_TRUE(s);
  std::vector<std::pair<int64_t, std::string>> found;
  EXPECT_TRUE(WalkRecords<TypeParam>(*s, 0, Kind<TypeParam>::reader,
                                     [&](int64_t at, const TypeParam&, std::string_view own) {
                                       found.emplace_back(at, std::string(own));
                                       return true;
                                     }));
  ASSERT_EQ(found.size(), kLengths.size());
  int64_t at = 0;
  for (size_t i = 0; i < kLengths.size(); ++i) {
    const std::string want = Encode(Sized<TypeParam>(static_cast<int>(i), kLengths[i]));
    EXPECT_EQ(found[i].first, at) << "record " << i;
    EXPECT_TRUE(found[i].second == bytes.substr(static_cast<size_t>(at), want.size())) << "record " << i;
    EXPECT_EQ(found[i].second.size(), want.size()) << "record " << i;
    at += static_cast<int64_t>(want.size());
  }
}

// A file cut anywhere inside its last records: the whole records before the cut, then one
// failure, wherever the cut falls relative to the buffer.
TYPED_TEST(RecordWalk, CutFileStopsAfterTheLastWholeRecord) {
  const std::string bytes = this->goodFile();
  const std::vector<size_t> cuts = {bytes.size() - 1, bytes.size() - 5, 3 * kBuf, 3 * kBuf + 1,
                                    2 * kBuf - 1,     kBuf + 2,          kBuf,     10};
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string part = bytes.substr(0, cut);
    const WalkResult want = WalkInMemory<TypeParam>(part);
    ASSERT_TRUE(want.failed);
    EXPECT_TRUE(this->walkFile(part) == want);
  }
}

// A walk that takes a torn tail for no record ends there as at the end of the file, after the
// reader's one message, the stream left where the tail begins; damage there, or a damaged record
// with whole ones after it, still fails the walk. A walk that does not take it so fails at it.
TYPED_TEST(RecordWalk, TornTailEndsTheWalkThatTakesItForNoRecord) {
  const std::string good = this->goodFile();
  const WalkResult whole = WalkInMemory<TypeParam>(good);
  const auto last = static_cast<size_t>(whole.records.back().first);
  const size_t second = static_cast<size_t>(whole.records[1].first);
  // The first text count of each kind.
  const size_t count = std::is_same_v<TypeParam, DataRec>   ? 14
                       : std::is_same_v<TypeParam, SeqRec>  ? 18
                       : std::is_same_v<TypeParam, KyakuRec> ? 6
                                                             : 9;
  std::string negativeLast = good, negativeSecond = good;
  StoreI32(negativeLast.data() + last + count, -1);
  StoreI32(negativeSecond.data() + second + count, -1);
  const bool messages = !std::is_same_v<TypeParam, KyakuRec>;  // the customer reader is silent
  struct Case {
    const char* name;
    std::string bytes;
    bool ends;
  } cases[] = {{"torn", good.substr(0, good.size() - 5), true},
               {"damaged last", negativeLast, false},
               {"damaged with whole ones after it", negativeSecond, false}};
  for (const Case& c : cases) {
    for (const AtTornTail tail : {AtTornTail::End, AtTornTail::Fail}) {
      SCOPED_TRACE(std::string(c.name) + (tail == AtTornTail::End ? ", taken for no record" : ""));
      this->boxes_.boxes.clear();
      this->putFile("walk.db", c.bytes);
      auto s = OpenDataFile("walk.db", OpenMode::ReadOnly);
      ASSERT_TRUE(s);
      size_t visited = 0;
      const bool walked = WalkRecords<TypeParam>(
          *s, 0, Kind<TypeParam>::reader, [&](int64_t, const TypeParam&) { return ++visited, true; }, tail);
      EXPECT_EQ(walked, c.ends && tail == AtTornTail::End);
      if (c.ends) {
        EXPECT_EQ(visited, whole.records.size() - 1);
        EXPECT_EQ(s->position(), static_cast<int64_t>(last));
      }
      EXPECT_EQ(this->boxes_.boxes.size(), messages ? 1u : 0u);
    }
  }
}

// Damage in counts and fields anywhere (a fixed sequence of pseudo-random changes): the stream
// readers agree with decoding the file in memory, record for record, and stop where it stops.
TYPED_TEST(RecordWalk, DamagedFilesReadAsDecodingInMemoryReadsThem) {
  const std::string good = this->goodFile();
  // Where the text counts and keys sit: the first bytes of every record.
  const WalkResult whole = WalkInMemory<TypeParam>(good);
  std::vector<size_t> starts;
  for (const auto& record : whole.records) starts.push_back(static_cast<size_t>(record.first));
  std::mt19937 rng(20070401);
  for (int round = 0; round < 60; ++round) {
    std::string bytes = good;
    const int changes = 1 + round % 3;
    for (int c = 0; c < changes; ++c) {
      const size_t start = starts[rng() % starts.size()];
      const size_t pos = std::min(bytes.size() - 1, start + rng() % 40);
      bytes[pos] = static_cast<char>(rng() & 0xFF);
      if (round % 4 == 0) bytes[std::min(bytes.size() - 1, pos + 3)] = '\x7F';  // a huge count
      if (round % 5 == 0) bytes[std::min(bytes.size() - 1, pos + 3)] = '\xFF';  // a negative one
    }
    if (round % 7 == 6) bytes.resize(rng() % bytes.size());
    SCOPED_TRACE("round " + std::to_string(round));
    const WalkResult want = WalkInMemory<TypeParam>(bytes);
    const WalkResult found = this->walkFile(bytes);
    EXPECT_EQ(found.failed, want.failed);
    ASSERT_EQ(found.records.size(), want.records.size());
    for (size_t i = 0; i < want.records.size(); ++i) {
      EXPECT_EQ(found.records[i].first, want.records[i].first) << "record " << i;
      EXPECT_TRUE(found.records[i].second == want.records[i].second) << "record " << i;
    }
  }
}

}  // namespace
}  // namespace vm
