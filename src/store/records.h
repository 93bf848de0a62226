// The stored records and index entries of the seven data files, and their byte encodings.
//
// Every field is little-endian and written back to back, with no padding:
//   CountedString  int32 byte count n, then n CP932 bytes (an empty text is the count 0 alone)
//   Currency       int64, amount × 10000
//   DateTime       8-byte IEEE double, days since 1899-12-30
//   Deleted        one byte at offset 4 of every record and entry: 0 live, 1 deleted
//   FieldCountMarker  one byte holding the number of stored fields; readers skip it
//
// This file is pure conversion between structs and bytes: encoders return the whole record as
// one buffer (so it can be written in one write), decoders read from a FieldReader and fail
// as a value (false), never by exception. A CountedString whose count is negative or larger
// than the bytes left fails the decode before anything is allocated.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/currency.h"
#include "platform/datetime.h"

namespace vm {

// File names in the program folder.
inline constexpr std::string_view kMainIdx = "main.idx";
inline constexpr std::string_view kSeikyuu1Db = "seikyuu1.db";
inline constexpr std::string_view kSeikyuu2Db = "seikyuu2.db";
inline constexpr std::string_view kKokyakuIdx = "kokyaku.idx";
inline constexpr std::string_view kKokyakuDb = "kokyaku.db";
inline constexpr std::string_view kNyuukinDb = "nyuukin.db";
inline constexpr std::string_view kSetDb = "set.db";

// Field counts stored in each record's FieldCountMarker.
inline constexpr uint8_t kDataRecFields = 26;
inline constexpr uint8_t kSeqRecFields = 16;
inline constexpr uint8_t kKyakuRecFields = 21;
inline constexpr uint8_t kNewkinRecFields = 11;

inline constexpr size_t kSlipIndexEntrySize = 17;
inline constexpr size_t kCustomerIndexEntrySize = 9;
inline constexpr size_t kSetRecSize = 24;
inline constexpr int64_t kDeletedOffset = 4;  // of every record and index entry
inline constexpr int64_t kSeqRecKCodeOffset = 5;  // a line record's customer code
// A line record whose texts are all empty: its fixed fields and six text counts.
inline constexpr size_t kSmallestSeqRec = 82;
inline constexpr int32_t kFormatVersion = 7;  // written into every new slip index entry
inline constexpr int32_t kOldestGoodFormat = 5;  // below this a walk beeps (and goes on)
inline constexpr int32_t kNoLines = -1;       // LineOffset of a slip without lines
inline constexpr uint8_t kSimebiMonthEnd = 31;

// One slip header in seikyuu1.db.
struct DataRec {
  int32_t BANGOU = 0;
  uint8_t Deleted = 0;
  DateTime SlipDate = 0;
  std::string TITLE;
  uint8_t RoundingMode = 0;
  uint8_t TaxKind = 0;
  Currency NetAmount, TaxableAmount, TaxAmount, GrossAmount, CostTotal;
  int32_t K_CODE = 0;
  std::string NAME1, NAME2, YUBIN, ADD1, ADD2, KEISYOU, KTANTO, Tel, FAX, FURI, Tanto;
  uint8_t IKKATU = 0;
  std::string OLD_NUM;
  bool operator==(const DataRec&) const = default;
};

// One slip line in seikyuu2.db: the cells of one slip-grid row.
struct SeqRec {
  int32_t BANGOU = 0;
  uint8_t Deleted = 0;
  int32_t K_CODE = 0;
  DateTime SlipDate = 0;
  std::string CategoryMark, ItemName, ExemptMark, Shape;
  Currency Quantity;
  std::string Unit;
  Currency UnitPrice, UnitCost, Amount, CostAmount;
  std::string RateText;
  bool operator==(const SeqRec&) const = default;
};

// One customer in kokyaku.db.
struct KyakuRec {
  int32_t K_CODE = 0;
  uint8_t Deleted = 0;
  std::string FURI, NAME1, NAME2, YUBIN, ADD1, ADD2, KEISYOU, KTANTO, Tel, FAX;
  uint8_t RoundingMode = 0;
  uint8_t TaxKind = 0;
  uint8_t SIMEBI = kSimebiMonthEnd;  // closing day, 31 = month end
  Currency KZAN, SZAN;
  DateTime KAISIBI = 0;  // 0 when none
  uint8_t IKKATU = 0;
  uint8_t Reserved = 0;
  bool operator==(const KyakuRec&) const = default;
};

// One payment received in nyuukin.db.
struct NewkinRec {
  int32_t PaymentNo = 0;
  uint8_t Deleted = 0;
  int32_t K_CODE = 0;
  std::string CustomerName;
  DateTime PaymentDate = 0;
  Currency PaymentAmount;
  uint8_t Reserved = 0;
  std::string Classification;
  DateTime DueDate = 0;  // 0 when none
  std::string Note;
  bool operator==(const NewkinRec&) const = default;
};

// One 17-byte entry of main.idx.
struct SlipIndexEntry {
  int32_t BANGOU = 0;
  uint8_t Deleted = 0;
  int32_t FormatVersion = kFormatVersion;
  int32_t HeaderOffset = 0;
  int32_t LineOffset = kNoLines;
  bool operator==(const SlipIndexEntry&) const = default;
};

// One 9-byte entry of kokyaku.idx.
struct CustomerIndexEntry {
  int32_t K_CODE = 0;
  uint8_t Deleted = 0;
  int32_t RecordOffset = 0;
  bool operator==(const CustomerIndexEntry&) const = default;
};

// The 24 bytes of set.db.
struct SetRec {
  int32_t NextSlipNo = 1001;
  int32_t NextCustomerCode = 1001;
  DateTime FiscalYearStart = 0;
  int32_t NextStatementNo = 1001;
  int32_t NextPaymentNo = 1001;
  bool operator==(const SetRec&) const = default;
};
// Byte offsets of the counters inside set.db.
inline constexpr int64_t kSetNextSlipNoOffset = 0;
inline constexpr int64_t kSetNextCustomerCodeOffset = 4;
inline constexpr int64_t kSetFiscalYearStartOffset = 8;
inline constexpr int64_t kSetNextStatementNoOffset = 16;
inline constexpr int64_t kSetNextPaymentNoOffset = 20;

// Where a decoder takes its bytes from. readBytes either fills all n bytes or fails;
// remaining() bounds every CountedString before it is allocated.
class FieldReader {
 public:
  virtual ~FieldReader() = default;
  virtual bool readBytes(void* out, size_t n) = 0;
  virtual int64_t remaining() const = 0;
};

// Bytes in memory (an index read whole, a fuzz input).
class SpanReader final : public FieldReader {
 public:
  explicit SpanReader(std::string_view bytes) : bytes_(bytes) {}
  bool readBytes(void* out, size_t n) override;
  int64_t remaining() const override { return static_cast<int64_t>(bytes_.size() - pos_); }
  size_t position() const { return pos_; }
  // The bytes not read yet, and moving past n of them (n no more than rest().size()).
  std::string_view rest() const { return bytes_.substr(pos_); }
  void advance(size_t n) { pos_ += n; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// Appends encoded fields to a buffer.
class FieldWriter {
 public:
  void u8(uint8_t v) { buf_.push_back(static_cast<char>(v)); }
  void i32(int32_t v);
  void i64(int64_t v);
  void currency(Currency c) { i64(c.raw); }
  void dateTime(DateTime d);
  void countedString(std::string_view s);
  const std::string& bytes() const { return buf_; }
  std::string take() { return std::move(buf_); }

 private:
  std::string buf_;
};

// Field decoders: false when the bytes run out or a count is impossible.
bool ReadU8(FieldReader& r, uint8_t& v);
bool ReadI32(FieldReader& r, int32_t& v);
bool ReadCurrency(FieldReader& r, Currency& v);
bool ReadDateTime(FieldReader& r, DateTime& v);
bool ReadCountedString(FieldReader& r, std::string& v);

std::string Encode(const DataRec& rec);
std::string Encode(const SeqRec& rec);
std::string Encode(const KyakuRec& rec);
std::string Encode(const NewkinRec& rec);
std::string Encode(const SlipIndexEntry& e);
std::string Encode(const CustomerIndexEntry& e);
std::string Encode(const SetRec& s);

// Decoders fill rec field by field and skip the FieldCountMarker. The customer decoder turns a
// closing day of 32 or more into 31. On failure rec is left partly filled. The SpanReader forms
// decode straight from the memory (no call per field) and fail exactly where the others do.
bool Decode(FieldReader& r, DataRec& rec);
bool Decode(FieldReader& r, SeqRec& rec);
bool Decode(FieldReader& r, KyakuRec& rec);
bool Decode(FieldReader& r, NewkinRec& rec);
bool Decode(FieldReader& r, SlipIndexEntry& e);
bool Decode(FieldReader& r, CustomerIndexEntry& e);
bool Decode(FieldReader& r, SetRec& s);
bool Decode(SpanReader& r, DataRec& rec);
bool Decode(SpanReader& r, SeqRec& rec);
bool Decode(SpanReader& r, KyakuRec& rec);
bool Decode(SpanReader& r, NewkinRec& rec);
bool Decode(SpanReader& r, SlipIndexEntry& e);
bool Decode(SpanReader& r, CustomerIndexEntry& e);
bool Decode(SpanReader& r, SetRec& s);

// The bytes one whole record takes at the start of `bytes`.
struct RecordExtent {
  enum Kind {
    Whole,    // size: the record's length, all inside bytes
    Short,    // bytes end inside the record; size: the bytes it needs at least
    Damaged,  // a negative text count: the record cannot be read however many bytes follow
  } kind = Damaged;
  size_t size = 0;
};
RecordExtent MeasureRecord(std::string_view bytes, const DataRec*);
RecordExtent MeasureRecord(std::string_view bytes, const SeqRec*);
RecordExtent MeasureRecord(std::string_view bytes, const KyakuRec*);
RecordExtent MeasureRecord(std::string_view bytes, const NewkinRec*);
// What a save writes in a text field: no more than the edit or cell it comes from takes, 32767
// characters of at most two bytes each, or fewer where the edit is narrower (the reading 50, the
// contact 100, telephone and fax 50, the payment classification 32 characters). The slip title
// is always written empty.
inline constexpr int32_t kLongestEditText = 2 * 32767;

// The longest record of each kind a save writes: every text at the most a save writes there.
size_t LongestRecord(const DataRec*);
size_t LongestRecord(const SeqRec*);
size_t LongestRecord(const KyakuRec*);
size_t LongestRecord(const NewkinRec*);

// A torn tail: what an append cut off part-way leaves at the end of a record file. `tail` is
// the bytes from the end of the last record that reads whole to the end of the file. They are a
// torn tail when they can be the beginning of a record a save writes: not empty, shorter than
// LongestRecord, no whole record, and every field they hold whole one a save writes (the
// Deleted byte 0, the FieldCountMarker the kind's, each text count no more than its field
// takes). Zeros to the end (they read as records numbered 0) are a torn tail too, however long:
// no save writes number 0, and zeros are what a file system leaves where it kept a file's new
// size but not the bytes appended. Zeros followed by anything (a record, a record cut short, any
// bytes, even what reads as more records numbered 0) are damage in the middle, not the end.
// Anything else there is damage: the start-up repair leaves it as found and the readers report
// it. A torn tail is no record: the readers report it once and build what they build from the
// whole records before it. (The decoders fail on a record numbered 0, wherever it lies.)
bool IsTornTail(std::string_view tail, const DataRec*);
bool IsTornTail(std::string_view tail, const SeqRec*);
bool IsTornTail(std::string_view tail, const KyakuRec*);
bool IsTornTail(std::string_view tail, const NewkinRec*);
// Where the entries of an index end: before its torn tail, the bytes an append cut off or lost
// at its end. That is a fragment shorter than an entry, and the entries numbered 0 before it that
// run to the end (no save writes number 0; zeros are what a lost append leaves); only the
// fragment when its number is not 0. index.size() when there is none.
size_t IndexEntriesEnd(std::string_view index, size_t entrySize);

// Decodes the record at the start of bytes in one checked pass and returns its length; 0 when
// it does not lie whole in bytes or is damaged (rec is then left partly filled).
size_t DecodeWhole(std::string_view bytes, DataRec& rec);
size_t DecodeWhole(std::string_view bytes, SeqRec& rec);
size_t DecodeWhole(std::string_view bytes, KyakuRec& rec);
size_t DecodeWhole(std::string_view bytes, NewkinRec& rec);
// Decodes a record that MeasureRecord found Whole in bytes (nothing is checked again), reusing
// the room of rec's texts.
void DecodeMeasured(const char* bytes, DataRec& rec);
void DecodeMeasured(const char* bytes, SeqRec& rec);
void DecodeMeasured(const char* bytes, KyakuRec& rec);
void DecodeMeasured(const char* bytes, NewkinRec& rec);

// The texts of a customer record in file order, as views into the bytes it was read from.
enum class KyakuRecText { FURI, NAME1, NAME2, YUBIN, ADD1, ADD2, KEISYOU, KTANTO, Tel, FAX, Count };
struct KyakuRecTexts {
  std::array<std::string_view, static_cast<size_t>(KyakuRecText::Count)> all;
  std::string_view operator[](KyakuRecText t) const { return all[static_cast<size_t>(t)]; }
};
// As DecodeWhole, checked the same way, but the texts are not copied: they come out as views
// into bytes, and rec takes only the numbers (its texts are left as they are). The customer
// list reads what it shows this way.
size_t ViewWhole(std::string_view bytes, KyakuRec& rec, KyakuRecTexts& texts);

// The texts of a line record in file order, as views (the line walks of the lists take them so).
enum class SeqRecText { CategoryMark, ItemName, ExemptMark, Shape, Unit, RateText, Count };
struct SeqRecTexts {
  std::array<std::string_view, static_cast<size_t>(SeqRecText::Count)> all;
  std::string_view operator[](SeqRecText t) const { return all[static_cast<size_t>(t)]; }
  // Views of rec's own texts, for a line that had to be decoded.
  static SeqRecTexts Of(const SeqRec& rec);
};
size_t ViewWhole(std::string_view bytes, SeqRec& rec, SeqRecTexts& texts);

// The item name and shape of a line record that MeasureRecord found Whole in bytes, as views
// into those bytes: a search looks at them without decoding the record.
struct SeqRecItemTexts {
  std::string_view ItemName, Shape;
};
SeqRecItemTexts ItemTextsOfMeasured(const char* bytes);

// What the sales list shows of the header at the start of bytes, read in one checked pass; the
// texts are views into bytes. Returns the header's length, or 0 (f then partly filled) when it
// does not lie whole in bytes or is damaged, exactly where MeasureRecord finds it not Whole.
struct DataRecListFields {
  int32_t BANGOU = 0;
  DateTime SlipDate = 0;
  Currency GrossAmount;
  std::string_view NAME1, ADD1, OLD_NUM;
};
size_t ListFieldsInBuffer(std::string_view bytes, DataRecListFields& f);

// The int32 key at the start of a little-endian buffer (bytes must hold at least 4).
int32_t LoadI32(const char* bytes);
void StoreI32(char* bytes, int32_t v);

}  // namespace vm
