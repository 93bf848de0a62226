#include "store/records.h"

#include <bit>
#include <cstring>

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

bool SkipU8(FieldReader& r) {
  uint8_t ignored;
  return ReadU8(r, ignored);
}

bool ReadStrings(FieldReader& r, std::initializer_list<std::string*> fields) {
  for (std::string* f : fields)
    if (!ReadCountedString(r, *f)) return false;
  return true;
}

}  // namespace

std::string Encode(const DataRec& rec) {
  FieldWriter w;
  w.i32(rec.BANGOU);
  w.u8(rec.Deleted);
  w.u8(kDataRecFields);
  w.dateTime(rec.SlipDate);
  w.countedString(rec.TITLE);
  w.u8(rec.RoundingMode);
  w.u8(rec.TaxKind);
  w.currency(rec.NetAmount);
  w.currency(rec.TaxableAmount);
  w.currency(rec.TaxAmount);
  w.currency(rec.GrossAmount);
  w.currency(rec.CostTotal);
  w.i32(rec.K_CODE);
  for (const std::string* s : {&rec.NAME1, &rec.NAME2, &rec.YUBIN, &rec.ADD1, &rec.ADD2,
                               &rec.KEISYOU, &rec.KTANTO, &rec.Tel, &rec.FAX, &rec.FURI,
                               &rec.Tanto})
    w.countedString(*s);
  w.u8(rec.IKKATU);
  w.countedString(rec.OLD_NUM);
  return w.take();
}

bool Decode(FieldReader& r, DataRec& rec) {
  return ReadI32(r, rec.BANGOU) && ReadU8(r, rec.Deleted) && SkipU8(r) &&
         ReadDateTime(r, rec.SlipDate) && ReadCountedString(r, rec.TITLE) &&
         ReadU8(r, rec.RoundingMode) && ReadU8(r, rec.TaxKind) &&
         ReadCurrency(r, rec.NetAmount) && ReadCurrency(r, rec.TaxableAmount) &&
         ReadCurrency(r, rec.TaxAmount) && ReadCurrency(r, rec.GrossAmount) &&
         ReadCurrency(r, rec.CostTotal) && ReadI32(r, rec.K_CODE) &&
         ReadStrings(r, {&rec.NAME1, &rec.NAME2, &rec.YUBIN, &rec.ADD1, &rec.ADD2, &rec.KEISYOU,
                         &rec.KTANTO, &rec.Tel, &rec.FAX, &rec.FURI, &rec.Tanto}) &&
         ReadU8(r, rec.IKKATU) && ReadCountedString(r, rec.OLD_NUM);
}

std::string Encode(const SeqRec& rec) {
  FieldWriter w;
  w.i32(rec.BANGOU);
  w.u8(rec.Deleted);
  w.i32(rec.K_CODE);
  w.dateTime(rec.SlipDate);
  w.u8(kSeqRecFields);
  w.countedString(rec.CategoryMark);
  w.countedString(rec.ItemName);
  w.countedString(rec.ExemptMark);
  w.countedString(rec.Shape);
  w.currency(rec.Quantity);
  w.countedString(rec.Unit);
  w.currency(rec.UnitPrice);
  w.currency(rec.UnitCost);
  w.currency(rec.Amount);
  w.currency(rec.CostAmount);
  w.countedString(rec.RateText);
  return w.take();
}

bool Decode(FieldReader& r, SeqRec& rec) {
  return ReadI32(r, rec.BANGOU) && ReadU8(r, rec.Deleted) && ReadI32(r, rec.K_CODE) &&
         ReadDateTime(r, rec.SlipDate) && SkipU8(r) &&
         ReadStrings(r, {&rec.CategoryMark, &rec.ItemName, &rec.ExemptMark, &rec.Shape}) &&
         ReadCurrency(r, rec.Quantity) && ReadCountedString(r, rec.Unit) &&
         ReadCurrency(r, rec.UnitPrice) && ReadCurrency(r, rec.UnitCost) &&
         ReadCurrency(r, rec.Amount) && ReadCurrency(r, rec.CostAmount) &&
         ReadCountedString(r, rec.RateText);
}

std::string Encode(const KyakuRec& rec) {
  FieldWriter w;
  w.i32(rec.K_CODE);
  w.u8(rec.Deleted);
  w.u8(kKyakuRecFields);
  for (const std::string* s : {&rec.FURI, &rec.NAME1, &rec.NAME2, &rec.YUBIN, &rec.ADD1,
                               &rec.ADD2, &rec.KEISYOU, &rec.KTANTO, &rec.Tel, &rec.FAX})
    w.countedString(*s);
  w.u8(rec.RoundingMode);
  w.u8(rec.TaxKind);
  w.u8(rec.SIMEBI);
  w.currency(rec.KZAN);
  w.currency(rec.SZAN);
  w.dateTime(rec.KAISIBI);
  w.u8(rec.IKKATU);
  w.u8(rec.Reserved);
  return w.take();
}

bool Decode(FieldReader& r, KyakuRec& rec) {
  bool ok = ReadI32(r, rec.K_CODE) && ReadU8(r, rec.Deleted) && SkipU8(r) &&
            ReadStrings(r, {&rec.FURI, &rec.NAME1, &rec.NAME2, &rec.YUBIN, &rec.ADD1, &rec.ADD2,
                            &rec.KEISYOU, &rec.KTANTO, &rec.Tel, &rec.FAX}) &&
            ReadU8(r, rec.RoundingMode) && ReadU8(r, rec.TaxKind) && ReadU8(r, rec.SIMEBI) &&
            ReadCurrency(r, rec.KZAN) && ReadCurrency(r, rec.SZAN) &&
            ReadDateTime(r, rec.KAISIBI) && ReadU8(r, rec.IKKATU) && ReadU8(r, rec.Reserved);
  if (rec.SIMEBI >= 32) rec.SIMEBI = kSimebiMonthEnd;
  return ok;
}

std::string Encode(const NewkinRec& rec) {
  FieldWriter w;
  w.i32(rec.PaymentNo);
  w.u8(rec.Deleted);
  w.i32(rec.K_CODE);
  w.countedString(rec.CustomerName);
  w.u8(kNewkinRecFields);
  w.dateTime(rec.PaymentDate);
  w.currency(rec.PaymentAmount);
  w.u8(rec.Reserved);
  w.countedString(rec.Classification);
  w.dateTime(rec.DueDate);
  w.countedString(rec.Note);
  return w.take();
}

bool Decode(FieldReader& r, NewkinRec& rec) {
  return ReadI32(r, rec.PaymentNo) && ReadU8(r, rec.Deleted) && ReadI32(r, rec.K_CODE) &&
         ReadCountedString(r, rec.CustomerName) && SkipU8(r) &&
         ReadDateTime(r, rec.PaymentDate) && ReadCurrency(r, rec.PaymentAmount) &&
         ReadU8(r, rec.Reserved) && ReadCountedString(r, rec.Classification) &&
         ReadDateTime(r, rec.DueDate) && ReadCountedString(r, rec.Note);
}

std::string Encode(const SlipIndexEntry& e) {
  FieldWriter w;
  w.i32(e.BANGOU);
  w.u8(e.Deleted);
  w.i32(e.FormatVersion);
  w.i32(e.HeaderOffset);
  w.i32(e.LineOffset);
  return w.take();
}

bool Decode(FieldReader& r, SlipIndexEntry& e) {
  return ReadI32(r, e.BANGOU) && ReadU8(r, e.Deleted) && ReadI32(r, e.FormatVersion) &&
         ReadI32(r, e.HeaderOffset) && ReadI32(r, e.LineOffset);
}

std::string Encode(const CustomerIndexEntry& e) {
  FieldWriter w;
  w.i32(e.K_CODE);
  w.u8(e.Deleted);
  w.i32(e.RecordOffset);
  return w.take();
}

bool Decode(FieldReader& r, CustomerIndexEntry& e) {
  return ReadI32(r, e.K_CODE) && ReadU8(r, e.Deleted) && ReadI32(r, e.RecordOffset);
}

std::string Encode(const SetRec& s) {
  FieldWriter w;
  w.i32(s.NextSlipNo);
  w.i32(s.NextCustomerCode);
  w.dateTime(s.FiscalYearStart);
  w.i32(s.NextStatementNo);
  w.i32(s.NextPaymentNo);
  return w.take();
}

bool Decode(FieldReader& r, SetRec& s) {
  return ReadI32(r, s.NextSlipNo) && ReadI32(r, s.NextCustomerCode) &&
         ReadDateTime(r, s.FiscalYearStart) && ReadI32(r, s.NextStatementNo) &&
         ReadI32(r, s.NextPaymentNo);
}

}  // namespace vm
