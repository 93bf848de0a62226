// Records read straight from the stream's read buffer must come out exactly as the
// field-by-field decode gives them, wherever they fall against the buffer's edges, and a record
// that cannot be read must leave the caller's record and the walk as before.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/filestream.h"
#include "platform/scripted_dialogs.h"
#include "store/recordio.h"
#include "store/records.h"

namespace vm {
namespace {

// A text of n bytes that differs from record to record.
std::string Text(size_t n, int seed) {
  std::string s(n, 'a');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (seed + i) % 26);
  return s;
}

// Text lengths that put records across the 64 KiB read-ahead, past the first look at a record
// and beyond the read buffer itself.
size_t LengthOf(int i) {
  static const size_t kLengths[] = {0, 1, 15, 16, 17, 300, 1000, 1100, 5000, 40000, 70000, 3};
  return kLengths[i % std::size(kLengths)];
}

DataRec MakeRec(int i, const DataRec*) {
  DataRec r;
  r.BANGOU = 1000 + i;
  r.Deleted = i % 3 == 0;
  r.SlipDate = 45000.25 + i;
  r.TITLE = Text(LengthOf(i), i);
  r.NetAmount = Currency::fromRaw(i * 10001);
  r.GrossAmount = Currency::fromRaw(-i);
  r.K_CODE = i;
  r.NAME1 = Text(LengthOf(i + 1), i);
  r.ADD1 = Text(LengthOf(i + 5), i);
  r.Tanto = Text(i % 20, i);
  r.OLD_NUM = Text(LengthOf(i + 7), i);
  r.IKKATU = 1;
  return r;
}

SeqRec MakeRec(int i, const SeqRec*) {
  SeqRec r;
  r.BANGOU = 1000 + i / 3;
  r.Deleted = i % 4 == 0;
  r.K_CODE = 7;
  r.SlipDate = 45000 + i;
  r.ItemName = Text(LengthOf(i), i);
  r.Shape = Text(LengthOf(i + 3), i);
  r.Quantity = Currency::fromRaw(30000 + i);
  r.Unit = Text(i % 5, i);
  r.RateText = Text(LengthOf(i + 9), i);
  return r;
}

KyakuRec MakeRec(int i, const KyakuRec*) {
  KyakuRec r;
  r.K_CODE = 1001 + i;
  r.FURI = Text(LengthOf(i), i);
  r.NAME1 = Text(LengthOf(i + 2), i);
  r.FAX = Text(LengthOf(i + 4), i);
  r.SIMEBI = static_cast<uint8_t>(i % 31 + 1);
  r.KZAN = Currency::fromRaw(i);
  r.KAISIBI = i % 2 ? 0 : 45001;
  return r;
}

NewkinRec MakeRec(int i, const NewkinRec*) {
  NewkinRec r;
  r.PaymentNo = 1001 + i;
  r.K_CODE = i;
  r.CustomerName = Text(LengthOf(i), i);
  r.PaymentDate = 45000 + i;
  r.Classification = Text(LengthOf(i + 3), i);
  r.Note = Text(LengthOf(i + 6), i);
  return r;
}

template <class Rec>
class BufferedRead : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  std::filesystem::path path() const { return std::filesystem::path(dir_.path().toStdString()) / "f.db"; }
  void write(const std::string& bytes) {
    std::ofstream out(path(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<Rec> records(int n) {
    std::vector<Rec> v;
    for (int i = 0; i < n; ++i) v.push_back(MakeRec(i, static_cast<const Rec*>(nullptr)));
    return v;
  }
  QTemporaryDir dir_;
  ScriptedDialogs boxes_;
};

using RecordTypes = ::testing::Types<DataRec, SeqRec, KyakuRec, NewkinRec>;
TYPED_TEST_SUITE(BufferedRead, RecordTypes);

TYPED_TEST(BufferedRead, WalkGivesEveryRecordAsWrittenWhereverItFalls) {
  const auto recs = this->records(60);
  std::string bytes;
  std::vector<int64_t> offsets;
  for (const auto& r : recs) {
    offsets.push_back(static_cast<int64_t>(bytes.size()));
    bytes += Encode(r);
  }
  this->write(bytes);
  auto s = FileStream::open(this->path(), OpenMode::ReadOnly);
  ASSERT_TRUE(s);
  // One record object for the whole walk: long texts followed by short ones must not leave
  // bytes behind.
  TypeParam rec;
  for (size_t i = 0; i < recs.size(); ++i) {
    ASSERT_EQ(s->position(), offsets[i]);
    ASSERT_TRUE(TryReadRecord(*s, rec)) << i;
    ASSERT_EQ(rec, recs[i]) << i;
  }
  EXPECT_EQ(s->position(), s->size());
  EXPECT_TRUE(this->boxes_.boxes.empty());
}

// Where the first text count of each record stands: after its fixed fields.
size_t FirstCountAt(const DataRec*) { return 4 + 1 + 1 + 8; }
size_t FirstCountAt(const SeqRec*) { return 4 + 1 + 4 + 8 + 1; }
size_t FirstCountAt(const KyakuRec*) { return 4 + 1 + 1; }
size_t FirstCountAt(const NewkinRec*) { return 4 + 1 + 4; }

// How the last record of the file is damaged.
enum class Damage { CutInFixedField, CutInText, NegativeCount, CountPastTheEnd };

TYPED_TEST(BufferedRead, RecordThatCannotBeReadLeavesTheCallersRecord) {
  const size_t countAt = FirstCountAt(static_cast<const TypeParam*>(nullptr));
  for (Damage d : {Damage::CutInFixedField, Damage::CutInText, Damage::NegativeCount, Damage::CountPastTheEnd}) {
    SCOPED_TRACE(static_cast<int>(d));
    const auto recs = this->records(3);
    std::string tail = Encode(recs[2]);
    switch (d) {
      case Damage::CutInFixedField: tail.resize(3); break;
      case Damage::CutInText:
        StoreI32(tail.data() + countAt, 5);
        tail.resize(countAt + 4 + 2);
        break;
      case Damage::NegativeCount: StoreI32(tail.data() + countAt, -1); break;
      case Damage::CountPastTheEnd: StoreI32(tail.data() + countAt, 1 << 30); break;
    }
    const std::string head = Encode(recs[0]) + Encode(recs[1]);
    this->write(head + tail);
    auto s = FileStream::open(this->path(), OpenMode::ReadOnly);
    ASSERT_TRUE(s);
    TypeParam rec;
    ASSERT_TRUE(TryReadRecord(*s, rec));
    ASSERT_TRUE(TryReadRecord(*s, rec));
    ASSERT_EQ(s->position(), static_cast<int64_t>(head.size()));
    EXPECT_FALSE(TryReadRecord(*s, rec));
    EXPECT_EQ(rec, recs[1]);
    // The plain decode of the same bytes refuses them too: the read from the buffer never
    // takes what the field-by-field decode would not.
    SpanReader r(tail);
    TypeParam plain;
    EXPECT_FALSE(Decode(r, plain));
  }
}

// A reader over memory that is not a SpanReader, so Decode takes the call-per-field path.
class PlainReader final : public FieldReader {
 public:
  explicit PlainReader(std::string_view b) : b_(b) {}
  bool readBytes(void* out, size_t n) override {
    if (n > b_.size() - pos_) return false;
    if (n) std::memcpy(out, b_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  int64_t remaining() const override { return static_cast<int64_t>(b_.size() - pos_); }
  size_t pos_ = 0;

 private:
  std::string_view b_;
};

TYPED_TEST(BufferedRead, MemoryDecodeStopsWhereTheFieldByFieldDecodeStops) {
  const std::string whole = Encode(MakeRec(8, static_cast<const TypeParam*>(nullptr)));
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    const std::string_view bytes(whole.data(), cut);
    SpanReader fast(bytes);
    PlainReader plain(bytes);
    TypeParam a, b;
    const bool okFast = Decode(fast, a);
    const bool okPlain = Decode(static_cast<FieldReader&>(plain), b);
    ASSERT_EQ(okFast, okPlain) << cut;
    ASSERT_EQ(okFast, cut == whole.size()) << cut;
    ASSERT_EQ(fast.position(), plain.pos_) << cut;
    ASSERT_EQ(a, b) << cut;
  }
}


// check(part, extent) for every cut of a record's bytes, from none to all, with the extent the
// measure finds in that part.
template <class Rec, class Check>
void AtEveryCut(std::string_view bytes, Check&& check) {
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string_view part = bytes.substr(0, cut);
    check(part, MeasureRecord(part, static_cast<const Rec*>(nullptr)));
  }
}

// The sales list reads a header's listed fields in one checked pass: it must find a header
// whole exactly where the measure does, and never read past a cut or a damaged count.
TEST(PartialViews, ListFieldsStopWhereTheMeasureDoes) {
  for (int i = 0; i < 6; ++i) {
    AtEveryCut<DataRec>(Encode(MakeRec(i, static_cast<const DataRec*>(nullptr))),
                        [](std::string_view part, const RecordExtent& e) {
                          DataRecListFields f;
                          ASSERT_EQ(ListFieldsInBuffer(part, f), e.kind == RecordExtent::Whole ? e.size : 0);
                        });
  }
  // A negative text count makes the header unreadable, however many bytes follow.
  DataRec h = MakeRec(1, static_cast<const DataRec*>(nullptr));
  h.TITLE = "T";
  std::string hb = Encode(h);
  StoreI32(hb.data() + 14, -1);  // TITLE's count, after BANGOU, Deleted, the field count, SlipDate
  DataRecListFields f;
  EXPECT_EQ(MeasureRecord(hb, static_cast<const DataRec*>(nullptr)).kind, RecordExtent::Damaged);
  EXPECT_EQ(ListFieldsInBuffer(hb, f), 0u);
}

// Texts read as views straight from a file's bytes, in one checked pass: whole exactly where the
// measure finds it whole (never reading past a cut), with the numbers and texts the full decode
// gives once the record is filled from its views.
template <class Rec, class Texts, class Fields>
void ExpectViewsAgree(const Rec& full, const Fields& fields) {
  const std::string bytes = Encode(full);
  AtEveryCut<Rec>(bytes, [](std::string_view part, const RecordExtent& e) {
    Rec numbers;
    Texts t;
    ASSERT_EQ(ViewWhole(part, numbers, t), e.kind == RecordExtent::Whole ? e.size : 0);
  });
  const std::string followed = bytes + "tail";
  Rec decoded, viewed;
  Texts t;
  ASSERT_EQ(DecodeWhole(followed, decoded), bytes.size());
  ASSERT_EQ(ViewWhole(followed, viewed, t), bytes.size());
  for (auto [field, text] : fields) viewed.*field = t[text];
  EXPECT_EQ(viewed, decoded);
}

// The customer list reads its texts so.
TEST(PartialViews, CustomerTextsStopWhereTheMeasureDoesAndAgree) {
  using T = KyakuRecText;
  using K = KyakuRec;
  const std::vector<std::pair<std::string K::*, T>> fields = {
      {&K::FURI, T::FURI}, {&K::NAME1, T::NAME1}, {&K::NAME2, T::NAME2}, {&K::YUBIN, T::YUBIN},
      {&K::ADD1, T::ADD1}, {&K::ADD2, T::ADD2},   {&K::KEISYOU, T::KEISYOU}, {&K::KTANTO, T::KTANTO},
      {&K::Tel, T::Tel},   {&K::FAX, T::FAX}};
  for (int i = 0; i < 24; ++i) {
    KyakuRec full = MakeRec(i, static_cast<const KyakuRec*>(nullptr));
    full.ADD1 = "a" + std::to_string(i);
    full.Tel = "t" + std::to_string(i);
    full.SIMEBI = static_cast<uint8_t>(i == 3 ? 40 : i);  // a stored 40 reads as 31
    SCOPED_TRACE(i);
    ExpectViewsAgree<KyakuRec, KyakuRecTexts>(full, fields);
  }
  // A negative text count makes the record unreadable, however many bytes follow.
  std::string kb = Encode(MakeRec(1, static_cast<const KyakuRec*>(nullptr)));
  StoreI32(kb.data() + 6, -1);  // FURI's count, after K_CODE, Deleted and the field count
  KyakuRec k;
  KyakuRecTexts t;
  EXPECT_EQ(MeasureRecord(kb, static_cast<const KyakuRec*>(nullptr)).kind, RecordExtent::Damaged);
  EXPECT_EQ(ViewWhole(kb, k, t), 0u);
}

// The sales list walks its lines so.
TEST(PartialViews, LineTextsStopWhereTheMeasureDoesAndAgree) {
  using T = SeqRecText;
  using L = SeqRec;
  const std::vector<std::pair<std::string L::*, T>> fields = {
      {&L::CategoryMark, T::CategoryMark}, {&L::ItemName, T::ItemName}, {&L::ExemptMark, T::ExemptMark},
      {&L::Shape, T::Shape},               {&L::Unit, T::Unit},         {&L::RateText, T::RateText}};
  for (int i = 0; i < 12; ++i) {
    SeqRec full = MakeRec(i, static_cast<const SeqRec*>(nullptr));
    full.Shape = i % 3 ? "s" + std::to_string(i) : std::string();
    full.ExemptMark = i % 2 ? "1" : "";
    full.RateText = std::to_string(i) + ".5";
    SCOPED_TRACE(i);
    ExpectViewsAgree<SeqRec, SeqRecTexts>(full, fields);
    // A line that had to be decoded is seen through the same views.
    const SeqRecTexts own = SeqRecTexts::Of(full);
    for (auto [field, text] : fields) EXPECT_EQ(own[text], full.*field);
  }
  std::string lb = Encode(MakeRec(1, static_cast<const SeqRec*>(nullptr)));
  StoreI32(lb.data() + 18, -1);  // CategoryMark's count, after the numbers, the date and the field count
  SeqRec l;
  SeqRecTexts t;
  EXPECT_EQ(MeasureRecord(lb, static_cast<const SeqRec*>(nullptr)).kind, RecordExtent::Damaged);
  EXPECT_EQ(ViewWhole(lb, l, t), 0u);
}

// The line records are measured by a path of their own: at every cut it must say what the
// decode finds (whole only when all is there; short, asking for more than it has but no more
// than the record; a negative count damaged).
TEST(PartialViews, LineMeasureAtEveryCut) {
  for (int i = 0; i < 6; ++i) {
    const std::string lb = Encode(MakeRec(i, static_cast<const SeqRec*>(nullptr)));
    AtEveryCut<SeqRec>(lb, [&lb](std::string_view part, const RecordExtent& e) {
      SeqRec rec;
      ASSERT_EQ(DecodeWhole(part, rec), e.kind == RecordExtent::Whole ? e.size : 0);
      if (part.size() == lb.size()) {
        ASSERT_EQ(e.kind, RecordExtent::Whole);
        ASSERT_EQ(e.size, lb.size());
      } else {
        ASSERT_EQ(e.kind, RecordExtent::Short);
        ASSERT_GT(e.size, part.size());
        ASSERT_LE(e.size, lb.size());
      }
    });
  }
  // Each of the six counts negative: damaged, however many bytes follow.
  SeqRec l = MakeRec(2, static_cast<const SeqRec*>(nullptr));
  l.CategoryMark = l.ItemName = l.ExemptMark = l.Shape = l.Unit = l.RateText = "";
  const std::string empty = Encode(l);
  ASSERT_EQ(empty.size(), kSmallestSeqRec);
  for (size_t at : {18u, 22u, 26u, 30u, 42u, 78u}) {
    std::string lb = empty;
    StoreI32(lb.data() + at, -1);
    EXPECT_EQ(MeasureRecord(lb + "tail", static_cast<const SeqRec*>(nullptr)).kind, RecordExtent::Damaged) << at;
  }
}

// The sales list and the item search look at a few fields of a whole record without decoding
// it; they must see exactly what the full decode gives.
TEST(PartialViews, AgreeWithTheFullDecode) {
  for (int i = 0; i < 24; ++i) {
    const DataRec h = MakeRec(i, static_cast<const DataRec*>(nullptr));
    const std::string hb = Encode(h);
    const std::string followed = hb + "tail";
    DataRecListFields f;
    ASSERT_EQ(ListFieldsInBuffer(followed, f), hb.size());
    EXPECT_EQ(f.BANGOU, h.BANGOU);
    EXPECT_EQ(f.SlipDate, h.SlipDate);
    EXPECT_EQ(f.GrossAmount, h.GrossAmount);
    EXPECT_EQ(f.NAME1, h.NAME1);
    EXPECT_EQ(f.ADD1, h.ADD1);
    EXPECT_EQ(f.OLD_NUM, h.OLD_NUM) << "record " << i;

    const SeqRec l = MakeRec(i, static_cast<const SeqRec*>(nullptr));
    const std::string lb = Encode(l);
    ASSERT_EQ(MeasureRecord(lb, static_cast<const SeqRec*>(nullptr)).kind, RecordExtent::Whole);
    const SeqRecItemTexts t = ItemTextsOfMeasured(lb.data());
    EXPECT_EQ(t.ItemName, l.ItemName);
    EXPECT_EQ(t.Shape, l.Shape) << "record " << i;
  }
}

}  // namespace
}  // namespace vm
