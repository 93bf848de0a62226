#include "store/records.h"

#include <bit>
#include <cstring>
#include <iterator>
#include <span>

static_assert(std::endian::native == std::endian::little, "the files are little-endian");

namespace vm {

bool SpanReader::readBytes(void* out, size_t n) {
  if (n > bytes_.size() - pos_) return false;
  if (n) std::memcpy(out, bytes_.data() + pos_, n);
  pos_ += n;
  return true;
}

int32_t LoadI32(const char* bytes) {
  int32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

void StoreI32(char* bytes, int32_t v) { std::memcpy(bytes, &v, 4); }

void FieldWriter::i32(int32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  buf_.append(b, 4);
}

void FieldWriter::i64(int64_t v) {
  char b[8];
  std::memcpy(b, &v, 8);
  buf_.append(b, 8);
}

void FieldWriter::dateTime(DateTime d) {
  char b[8];
  std::memcpy(b, &d, 8);
  buf_.append(b, 8);
}

void FieldWriter::countedString(std::string_view s) {
  i32(static_cast<int32_t>(s.size()));
  buf_.append(s);
}

bool ReadU8(FieldReader& r, uint8_t& v) { return r.readBytes(&v, 1); }
bool ReadI32(FieldReader& r, int32_t& v) { return r.readBytes(&v, 4); }

bool ReadCurrency(FieldReader& r, Currency& v) {
  int64_t raw;
  if (!r.readBytes(&raw, 8)) return false;
  v = Currency::fromRaw(raw);
  return true;
}

bool ReadDateTime(FieldReader& r, DateTime& v) { return r.readBytes(&v, 8); }

bool ReadCountedString(FieldReader& r, std::string& v) {
  int32_t n;
  if (!ReadI32(r, n)) return false;
  // An impossible count is a damaged record: fail before allocating anything.
  if (n < 0 || n > r.remaining()) return false;
  v.resize(static_cast<size_t>(n));
  return n == 0 || r.readBytes(v.data(), static_cast<size_t>(n));
}

namespace {

#define VM_INLINE [[gnu::always_inline]] inline

// The fields of each record in file order, written once for every way of decoding: f.i32,
// f.u8, f.currency, f.dateTime and f.text take a field, f.marker() passes the FieldCountMarker;
// each returns false to stop. f.key takes a record's number: no save writes 0 there, so a record
// numbered 0 (zeros a file system left where an append was lost) is no record and fails to read.
template <class F>
VM_INLINE bool Fields(F& f, DataRec& r) {
  return f.key(r.BANGOU) && f.u8(r.Deleted) && f.marker() && f.dateTime(r.SlipDate) &&
         f.text(r.TITLE) && f.u8(r.RoundingMode) && f.u8(r.TaxKind) && f.currency(r.NetAmount) &&
         f.currency(r.TaxableAmount) && f.currency(r.TaxAmount) && f.currency(r.GrossAmount) &&
         f.currency(r.CostTotal) && f.i32(r.K_CODE) && f.text(r.NAME1) && f.text(r.NAME2) &&
         f.text(r.YUBIN) && f.text(r.ADD1) && f.text(r.ADD2) && f.text(r.KEISYOU) &&
         f.text(r.KTANTO) && f.text(r.Tel) && f.text(r.FAX) && f.text(r.FURI) && f.text(r.Tanto) &&
         f.u8(r.IKKATU) && f.text(r.OLD_NUM);
}

template <class F>
VM_INLINE bool Fields(F& f, SeqRec& r) {
  return f.key(r.BANGOU) && f.u8(r.Deleted) && f.i32(r.K_CODE) && f.dateTime(r.SlipDate) &&
         f.marker() && f.text(r.CategoryMark) && f.text(r.ItemName) && f.text(r.ExemptMark) &&
         f.text(r.Shape) && f.currency(r.Quantity) && f.text(r.Unit) && f.currency(r.UnitPrice) &&
         f.currency(r.UnitCost) && f.currency(r.Amount) && f.currency(r.CostAmount) &&
         f.text(r.RateText);
}

template <class F>
VM_INLINE bool Fields(F& f, KyakuRec& r) {
  return f.key(r.K_CODE) && f.u8(r.Deleted) && f.marker() && f.text(r.FURI) && f.text(r.NAME1) &&
         f.text(r.NAME2) && f.text(r.YUBIN) && f.text(r.ADD1) && f.text(r.ADD2) &&
         f.text(r.KEISYOU) && f.text(r.KTANTO) && f.text(r.Tel) && f.text(r.FAX) &&
         f.u8(r.RoundingMode) && f.u8(r.TaxKind) && f.u8(r.SIMEBI) && f.currency(r.KZAN) &&
         f.currency(r.SZAN) && f.dateTime(r.KAISIBI) && f.u8(r.IKKATU) && f.u8(r.Reserved);
}

template <class F>
VM_INLINE bool Fields(F& f, NewkinRec& r) {
  return f.key(r.PaymentNo) && f.u8(r.Deleted) && f.i32(r.K_CODE) && f.text(r.CustomerName) &&
         f.marker() && f.dateTime(r.PaymentDate) && f.currency(r.PaymentAmount) &&
         f.u8(r.Reserved) && f.text(r.Classification) && f.dateTime(r.DueDate) && f.text(r.Note);
}

template <class F>
VM_INLINE bool Fields(F& f, SlipIndexEntry& e) {
  return f.i32(e.BANGOU) && f.u8(e.Deleted) && f.i32(e.FormatVersion) && f.i32(e.HeaderOffset) &&
         f.i32(e.LineOffset);
}

template <class F>
VM_INLINE bool Fields(F& f, CustomerIndexEntry& e) {
  return f.i32(e.K_CODE) && f.u8(e.Deleted) && f.i32(e.RecordOffset);
}

template <class F>
VM_INLINE bool Fields(F& f, SetRec& s) {
  return f.i32(s.NextSlipNo) && f.i32(s.NextCustomerCode) && f.dateTime(s.FiscalYearStart) &&
         f.i32(s.NextStatementNo) && f.i32(s.NextPaymentNo);
}

// What the decoders do after the fields, whether they all came or not.
void Settle(KyakuRec& r) {
  // 0, which registration once let through, would close every period a month early.
  if (r.SIMEBI >= 32 || r.SIMEBI == 0) r.SIMEBI = kSimebiMonthEnd;
}
template <class Rec>
void Settle(Rec&) {}

// Through the FieldReader interface.
struct ReaderFields {
  FieldReader& r;
  bool i32(int32_t& v) { return ReadI32(r, v); }
  bool key(int32_t& v) { return ReadI32(r, v) && v != 0; }
  bool u8(uint8_t& v) { return ReadU8(r, v); }
  bool marker() {
    uint8_t ignored;
    return ReadU8(r, ignored);
  }
  bool currency(Currency& v) { return ReadCurrency(r, v); }
  bool dateTime(DateTime& v) { return ReadDateTime(r, v); }
  bool text(std::string& v) { return ReadCountedString(r, v); }
};

// Straight from memory, checked as ReaderFields checks: a field that does not fit takes no
// byte, a text count is taken before it is judged.
struct MemoryFields {
  const char* p;
  const char* end;
  VM_INLINE bool fits(size_t n) const { return static_cast<size_t>(end - p) >= n; }
  template <class T>
  VM_INLINE bool fixed(T& v) {
    if (!fits(sizeof v)) return false;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return true;
  }
  VM_INLINE bool i32(int32_t& v) { return fixed(v); }
  VM_INLINE bool key(int32_t& v) { return fixed(v) && v != 0; }
  VM_INLINE bool u8(uint8_t& v) { return fixed(v); }
  VM_INLINE bool marker() {
    if (!fits(1)) return false;
    ++p;
    return true;
  }
  VM_INLINE bool currency(Currency& v) {
    int64_t raw;
    if (!fixed(raw)) return false;
    v = Currency::fromRaw(raw);
    return true;
  }
  VM_INLINE bool dateTime(DateTime& v) { return fixed(v); }
  VM_INLINE bool text(std::string& v) {
    int32_t n;
    if (!fixed(n)) return false;
    if (n < 0 || !fits(static_cast<size_t>(n))) return false;
    v.assign(p, static_cast<size_t>(n));
    p += n;
    return true;
  }
};

// As MemoryFields, but each text is taken as a view into the bytes, in turn into `out`; the
// record's own texts are not touched.
struct ViewFields : MemoryFields {
  std::span<std::string_view> out;
  size_t taken = 0;
  VM_INLINE bool text(std::string&) {
    int32_t n;
    if (taken == out.size() || !fixed(n)) return false;
    if (n < 0 || !fits(static_cast<size_t>(n))) return false;
    out[taken++] = std::string_view(p, static_cast<size_t>(n));
    p += n;
    return true;
  }
};

// Only the lengths: where a record ends, or how many bytes it needs at least.
struct ExtentFields {
  const char* start;
  const char* p;
  const char* end;
  size_t need = 0;
  bool damaged = false;
  VM_INLINE bool take(size_t n) {
    if (static_cast<size_t>(end - p) < n) {
      need = static_cast<size_t>(p - start) + n;
      return false;
    }
    p += n;
    return true;
  }
  template <class T>
  VM_INLINE bool i32(T&) { return take(4); }
  // A record numbered 0 cannot be read however many bytes follow.
  template <class T>
  VM_INLINE bool key(T&) {
    if (!take(4)) return false;
    if (LoadI32(p - 4) != 0) return true;
    damaged = true;
    return false;
  }
  template <class T>
  VM_INLINE bool u8(T&) { return take(1); }
  VM_INLINE bool marker() { return take(1); }
  template <class T>
  VM_INLINE bool currency(T&) { return take(8); }
  template <class T>
  VM_INLINE bool dateTime(T&) { return take(8); }
  template <class T>
  VM_INLINE bool text(T&) {
    if (!take(4)) return false;
    int32_t n;
    std::memcpy(&n, p - 4, 4);
    if (n < 0) {
      damaged = true;
      return false;
    }
    return take(static_cast<size_t>(n));
  }
};

// After ExtentFields found the record whole: no check left to make.
struct TrustedFields {
  const char* p;
  template <class T>
  VM_INLINE bool fixed(T& v) {
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return true;
  }
  VM_INLINE bool i32(int32_t& v) { return fixed(v); }
  VM_INLINE bool key(int32_t& v) { return fixed(v); }
  VM_INLINE bool u8(uint8_t& v) { return fixed(v); }
  VM_INLINE bool marker() { return ++p, true; }
  VM_INLINE bool currency(Currency& v) {
    int64_t raw;
    fixed(raw);
    v = Currency::fromRaw(raw);
    return true;
  }
  VM_INLINE bool dateTime(DateTime& v) { return fixed(v); }
  VM_INLINE bool text(std::string& v) {
    int32_t n;
    fixed(n);
    v.assign(p, static_cast<size_t>(n));
    p += n;
    return true;
  }
};

template <class Rec>
bool DecodeFrom(FieldReader& r, Rec& rec) {
  ReaderFields f{r};
  const bool ok = Fields(f, rec);
  Settle(rec);
  return ok;
}

template <class Rec>
bool DecodeFrom(SpanReader& r, Rec& rec) {
  const std::string_view rest = r.rest();
  MemoryFields f{rest.data(), rest.data() + rest.size()};
  const bool ok = Fields(f, rec);
  r.advance(static_cast<size_t>(f.p - rest.data()));
  Settle(rec);
  return ok;
}

template <class Rec>
size_t DecodeWholeRecord(std::string_view bytes, Rec& rec) {
  MemoryFields f{bytes.data(), bytes.data() + bytes.size()};
  if (!Fields(f, rec)) return 0;
  Settle(rec);
  return static_cast<size_t>(f.p - bytes.data());
}

template <class Rec>
RecordExtent Measure(std::string_view bytes) {
  ExtentFields f{bytes.data(), bytes.data(), bytes.data() + bytes.size()};
  // The extent walk writes nothing: any record object serves as the field list.
  static Rec shape;
  if (Fields(f, shape)) return {RecordExtent::Whole, static_cast<size_t>(f.p - f.start)};
  if (f.damaged) return {RecordExtent::Damaged, 0};
  return {RecordExtent::Short, f.need};
}

// The most bytes a save writes in each text of a record, in field order.
constexpr int32_t kEdit = kLongestEditText;
constexpr int32_t kDataRecTexts[] = {0,     kEdit, kEdit, kEdit, kEdit, kEdit, kEdit,
                                     2 * 100, 2 * 50, 2 * 50, 2 * 50, kEdit, kEdit};
constexpr int32_t kSeqRecTexts[] = {kEdit, kEdit, kEdit, kEdit, kEdit, kEdit};
constexpr int32_t kKyakuRecTexts[] = {2 * 50, kEdit, kEdit, kEdit, kEdit, kEdit, kEdit, 2 * 100, 2 * 50, 2 * 50};
constexpr int32_t kNewkinRecTexts[] = {kEdit, 2 * 32, kEdit};
static_assert(std::size(kDataRecTexts) == 13 && std::size(kSeqRecTexts) == 6 && std::size(kKyakuRecTexts) == 10 &&
              std::size(kNewkinRecTexts) == 3, "one limit for each text of the record");
// What a save writes in each kind of record: the most bytes in each text, and its field count.
struct SaveShape {
  const int32_t* texts;
  uint8_t fields;
};
constexpr SaveShape ShapeOf(const DataRec*) { return {kDataRecTexts, kDataRecFields}; }
constexpr SaveShape ShapeOf(const SeqRec*) { return {kSeqRecTexts, kSeqRecFields}; }
constexpr SaveShape ShapeOf(const KyakuRec*) { return {kKyakuRecTexts, kKyakuRecFields}; }
constexpr SaveShape ShapeOf(const NewkinRec*) { return {kNewkinRecTexts, kNewkinRecFields}; }

// The fields at the start of a fragment, judged against what a save writes there while they
// lie whole in it; `unlike` once one holds what no save writes.
struct FragmentFields : ExtentFields {
  const int32_t* texts;  // the most a save writes in each text, in field order
  uint8_t fieldCount;
  bool unlike = false;
  size_t seen = 0;
  template <class T>
  VM_INLINE bool key(T&) {
    if (!take(4)) return false;
    if (LoadI32(p - 4) != 0) return true;
    unlike = true;
    return false;
  }
  VM_INLINE bool marker() {
    if (p == end) return false;
    if (static_cast<uint8_t>(*p) != fieldCount) {
      unlike = true;
      return false;
    }
    return take(1);
  }
  template <class T>
  VM_INLINE bool text(T&) {
    if (static_cast<size_t>(end - p) < 4) return false;
    int32_t n;
    std::memcpy(&n, p, 4);
    if (n < 0 || n > texts[seen++]) {
      unlike = true;
      return false;
    }
    return take(4) && take(static_cast<size_t>(n));
  }
};

// Sums the bytes of a record whose every text is at the most a save writes there.
struct LongestFields {
  const int32_t* texts;
  size_t size = 0, seen = 0;
  template <class T>
  bool i32(T&) { return size += 4, true; }
  template <class T>
  bool key(T&) { return size += 4, true; }
  template <class T>
  bool u8(T&) { return size += 1, true; }
  bool marker() { return size += 1, true; }
  template <class T>
  bool currency(T&) { return size += 8, true; }
  template <class T>
  bool dateTime(T&) { return size += 8, true; }
  template <class T>
  bool text(T&) { return size += 4 + static_cast<size_t>(texts[seen++]), true; }
};

template <class Rec>
size_t Longest() {
  static const size_t longest = [] {
    LongestFields f{ShapeOf(static_cast<const Rec*>(nullptr)).texts};
    Rec shape;
    Fields(f, shape);
    return f.size;
  }();
  return longest;
}

// How the fields at the start of `bytes` compare with what a save writes.
enum class Fragment { Whole, Part, Unlike };

template <class Rec>
Fragment FragmentAt(std::string_view bytes) {
  const SaveShape save = ShapeOf(static_cast<const Rec*>(nullptr));
  FragmentFields f{{bytes.data(), bytes.data(), bytes.data() + bytes.size()}, save.texts, save.fields};
  static Rec shape;  // the field list only: nothing is written into it
  if (Fields(f, shape)) return Fragment::Whole;
  return f.unlike ? Fragment::Unlike : Fragment::Part;
}

// Zeros from the start of `tail` to its end: what a file system leaves where it kept a file's
// new size but not the bytes appended. They read as records numbered 0, which no save writes.
// Bytes other than zeros after a zero block are no part of that tail, even where they read as
// more records numbered 0: they may as well be a record written after the zeros, or its start,
// taken into the fields of one. Zeros followed by anything are damage in the middle.
bool OnlyZeros(std::string_view tail) {
  return !tail.empty() && tail.find_first_not_of('\0') == std::string_view::npos;
}

// A crash tears at most the last append: a record lying whole after the start of a tail means
// that what reached past it is damage, not a record cut short.
template <class Rec>
bool WholeRecordAfterItsStart(std::string_view tail) {
  for (size_t at = 1; at < tail.size(); ++at) {
    const std::string_view rest = tail.substr(at);
    if (rest.size() > static_cast<size_t>(kDeletedOffset) && static_cast<uint8_t>(rest[kDeletedOffset]) > 1) continue;
    if (FragmentAt<Rec>(rest) == Fragment::Whole) return true;
  }
  return false;
}

template <class Rec>
bool TornTail(std::string_view tail) {
  if (OnlyZeros(tail)) return true;
  if (tail.empty() || tail.size() >= Longest<Rec>()) return false;
  if (tail.size() > static_cast<size_t>(kDeletedOffset) && tail[kDeletedOffset] != 0) return false;
  if (FragmentAt<Rec>(tail) != Fragment::Part) return false;
  return !WholeRecordAfterItsStart<Rec>(tail);
}

template <class Rec>
void DecodeTrusted(const char* bytes, Rec& rec) {
  TrustedFields f{bytes};
  Fields(f, rec);
  Settle(rec);
}

}  // namespace

namespace {

// Writes the fields in the same list the decoders read, so the two can never disagree.
struct WriterFields {
  FieldWriter& w;
  uint8_t fieldCount;  // what the FieldCountMarker holds
  bool i32(int32_t v) { return w.i32(v), true; }
  bool key(int32_t v) { return w.i32(v), true; }
  bool u8(uint8_t v) { return w.u8(v), true; }
  bool marker() { return w.u8(fieldCount), true; }
  bool currency(Currency v) { return w.currency(v), true; }
  bool dateTime(DateTime v) { return w.dateTime(v), true; }
  bool text(const std::string& v) { return w.countedString(v), true; }
};

template <class Rec>
std::string EncodeFields(const Rec& rec, uint8_t fieldCount = 0) {
  FieldWriter w;
  WriterFields f{w, fieldCount};
  // The field list takes its record by reference for the decoders; writing only reads it.
  Fields(f, const_cast<Rec&>(rec));
  return w.take();
}

}  // namespace

std::string Encode(const DataRec& rec) { return EncodeFields(rec, kDataRecFields); }
std::string Encode(const SeqRec& rec) { return EncodeFields(rec, kSeqRecFields); }
std::string Encode(const KyakuRec& rec) { return EncodeFields(rec, kKyakuRecFields); }
std::string Encode(const NewkinRec& rec) { return EncodeFields(rec, kNewkinRecFields); }
std::string Encode(const SlipIndexEntry& e) { return EncodeFields(e); }
std::string Encode(const CustomerIndexEntry& e) { return EncodeFields(e); }
std::string Encode(const SetRec& s) { return EncodeFields(s); }

bool Decode(FieldReader& r, DataRec& rec) { return DecodeFrom(r, rec); }
bool Decode(SpanReader& r, DataRec& rec) { return DecodeFrom(r, rec); }
bool Decode(FieldReader& r, SeqRec& rec) { return DecodeFrom(r, rec); }
bool Decode(SpanReader& r, SeqRec& rec) { return DecodeFrom(r, rec); }
bool Decode(FieldReader& r, KyakuRec& rec) { return DecodeFrom(r, rec); }
bool Decode(SpanReader& r, KyakuRec& rec) { return DecodeFrom(r, rec); }
bool Decode(FieldReader& r, NewkinRec& rec) { return DecodeFrom(r, rec); }
bool Decode(SpanReader& r, NewkinRec& rec) { return DecodeFrom(r, rec); }
bool Decode(FieldReader& r, SlipIndexEntry& e) { return DecodeFrom(r, e); }
bool Decode(SpanReader& r, SlipIndexEntry& e) { return DecodeFrom(r, e); }
bool Decode(FieldReader& r, CustomerIndexEntry& e) { return DecodeFrom(r, e); }
bool Decode(SpanReader& r, CustomerIndexEntry& e) { return DecodeFrom(r, e); }
bool Decode(FieldReader& r, SetRec& s) { return DecodeFrom(r, s); }
bool Decode(SpanReader& r, SetRec& s) { return DecodeFrom(r, s); }

RecordExtent MeasureRecord(std::string_view bytes, const DataRec*) { return Measure<DataRec>(bytes); }
namespace {

// The length of the line record at the start of bytes when it lies whole in them, else 0: the
// walks over seikyuu2.db measure every record, so the common case is spelled out field by field.
size_t WholeSeqRecSize(std::string_view bytes) {
  // After the 18 fixed bytes (BANGOU, Deleted, K_CODE, SlipDate, the field count), six texts,
  // each followed by its fixed fields: Quantity after Shape, the four amounts after Unit.
  static constexpr size_t kFixedAfter[6] = {0, 0, 0, 8, 32, 0};
  static_assert(18 + 6 * 4 + 8 + 32 == kSmallestSeqRec, "the smallest line record is this layout with empty texts");
  const char* const s = bytes.data();
  const size_t n = bytes.size();
  size_t p = 18;
  if (n < p || LoadI32(s) == 0) return 0;  // numbered 0: no record (Measure tells why)
  for (const size_t fixed : kFixedAfter) {
    if (n - p < 4) return 0;
    int32_t len;
    std::memcpy(&len, s + p, 4);
    p += 4;
    if (len < 0 || n - p < static_cast<size_t>(len) + fixed) return 0;
    p += static_cast<size_t>(len) + fixed;
  }
  return p;
}

}  // namespace

RecordExtent MeasureRecord(std::string_view bytes, const SeqRec*) {
  if (const size_t whole = WholeSeqRecSize(bytes)) return {RecordExtent::Whole, whole};
  return Measure<SeqRec>(bytes);  // what is missing, or the damage
}
RecordExtent MeasureRecord(std::string_view bytes, const KyakuRec*) { return Measure<KyakuRec>(bytes); }
RecordExtent MeasureRecord(std::string_view bytes, const NewkinRec*) { return Measure<NewkinRec>(bytes); }

size_t LongestRecord(const DataRec*) { return Longest<DataRec>(); }
size_t LongestRecord(const SeqRec*) { return Longest<SeqRec>(); }
size_t LongestRecord(const KyakuRec*) { return Longest<KyakuRec>(); }
size_t LongestRecord(const NewkinRec*) { return Longest<NewkinRec>(); }
bool IsTornTail(std::string_view tail, const DataRec*) { return TornTail<DataRec>(tail); }
bool IsTornTail(std::string_view tail, const SeqRec*) { return TornTail<SeqRec>(tail); }
bool IsTornTail(std::string_view tail, const KyakuRec*) { return TornTail<KyakuRec>(tail); }
bool IsTornTail(std::string_view tail, const NewkinRec*) { return TornTail<NewkinRec>(tail); }

size_t IndexEntriesEnd(std::string_view index, size_t entrySize) {
  if (entrySize < 4) return index.size();
  size_t end = index.size() / entrySize * entrySize;
  const std::string_view fragment = index.substr(end, 4);
  if (fragment.find_first_not_of('\0') != std::string_view::npos) return end;
  while (end >= entrySize && LoadI32(index.data() + end - entrySize) == 0) end -= entrySize;
  return end;
}

size_t DecodeWhole(std::string_view bytes, DataRec& rec) { return DecodeWholeRecord(bytes, rec); }
size_t DecodeWhole(std::string_view bytes, SeqRec& rec) { return DecodeWholeRecord(bytes, rec); }
size_t DecodeWhole(std::string_view bytes, KyakuRec& rec) { return DecodeWholeRecord(bytes, rec); }
size_t DecodeWhole(std::string_view bytes, NewkinRec& rec) { return DecodeWholeRecord(bytes, rec); }

void DecodeMeasured(const char* bytes, DataRec& rec) { DecodeTrusted(bytes, rec); }
void DecodeMeasured(const char* bytes, SeqRec& rec) { DecodeTrusted(bytes, rec); }
void DecodeMeasured(const char* bytes, KyakuRec& rec) { DecodeTrusted(bytes, rec); }
void DecodeMeasured(const char* bytes, NewkinRec& rec) { DecodeTrusted(bytes, rec); }

size_t ViewWhole(std::string_view bytes, KyakuRec& rec, KyakuRecTexts& texts) {
  ViewFields f{{bytes.data(), bytes.data() + bytes.size()}, texts.all};
  if (!Fields(f, rec) || f.taken != texts.all.size()) return 0;
  Settle(rec);
  return static_cast<size_t>(f.p - bytes.data());
}

size_t ViewWhole(std::string_view bytes, SeqRec& rec, SeqRecTexts& texts) {
  ViewFields f{{bytes.data(), bytes.data() + bytes.size()}, texts.all};
  if (!Fields(f, rec) || f.taken != texts.all.size()) return 0;
  return static_cast<size_t>(f.p - bytes.data());
}

SeqRecTexts SeqRecTexts::Of(const SeqRec& rec) {
  return {{rec.CategoryMark, rec.ItemName, rec.ExemptMark, rec.Shape, rec.Unit, rec.RateText}};
}

SeqRecItemTexts ItemTextsOfMeasured(const char* bytes) {
  // BANGOU, Deleted, K_CODE, SlipDate and the field count come first: 18 bytes.
  const char* p = bytes + 18;
  const auto text = [&p] {
    int32_t n;
    std::memcpy(&n, p, 4);
    const std::string_view v(p + 4, static_cast<size_t>(n));
    p += 4 + static_cast<size_t>(n);
    return v;
  };
  text();  // CategoryMark
  SeqRecItemTexts t;
  t.ItemName = text();
  text();  // ExemptMark
  t.Shape = text();
  return t;
}

size_t ListFieldsInBuffer(std::string_view bytes, DataRecListFields& f) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  bool ok = true;
  const auto skip = [&](size_t n) {
    ok = ok && static_cast<size_t>(end - p) >= n;
    if (ok) p += n;
  };
  const auto fixed = [&](auto& v) {
    const char* at = p;
    skip(sizeof v);
    if (ok) std::memcpy(&v, at, sizeof v);
  };
  const auto text = [&] {
    int32_t n = 0;
    fixed(n);
    ok = ok && n >= 0 && static_cast<size_t>(end - p) >= static_cast<size_t>(n);
    if (!ok) return std::string_view();
    const std::string_view v(p, static_cast<size_t>(n));
    p += n;
    return v;
  };
  fixed(f.BANGOU);
  ok = ok && f.BANGOU != 0;  // no record, as for every reader
  skip(2);  // Deleted, the field count
  fixed(f.SlipDate);
  text();  // TITLE
  skip(2 + 3 * 8);  // RoundingMode, TaxKind, NetAmount, TaxableAmount, TaxAmount
  int64_t gross = 0;
  fixed(gross);
  f.GrossAmount = Currency::fromRaw(gross);
  skip(8 + 4);  // CostTotal, K_CODE
  f.NAME1 = text();
  text();  // NAME2
  text();  // YUBIN
  f.ADD1 = text();
  for (int i = 0; i < 7; ++i) text();  // ADD2 .. Tanto
  skip(1);  // IKKATU
  f.OLD_NUM = text();
  return ok ? static_cast<size_t>(p - bytes.data()) : 0;
}

}  // namespace vm
