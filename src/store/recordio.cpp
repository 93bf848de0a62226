/*
 * Builds records from the texts of the edit screens, writes each one whole, reads records back
 * from a FileStream and helps walk record files. The parsers feed the Make*Rec builders; the
 * *_WRITE routines encode what those build and hand the bytes to WriteWholeRecord, which cuts a
 * failed append back off. A read first decodes a record that lies whole in the stream's read
 * buffer, as MeasureRecord finds it. Otherwise it falls back to a field-by-field decode into a
 * scratch record, so a failed read leaves the caller's record unchanged. WalkCuts,
 * ReadPartsSideBySide, ZerosFrom and TornTailAt serve split walks and the checks of a file's tail.
 */
#include "store/recordio.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <utility>

#include "platform/dialogs.h"
#include "platform/inparts.h"
#include "platform/sjis.h"
#include "store/taxmath.h"

namespace vm {

// Clamped at 0, so a position past the end, or a size of -1 from a failed query, reads as nothing
// left.
int64_t StreamFieldReader::remaining() const {
  return std::max<int64_t>(0, s_.size() - s_.position());
}

namespace {

// Only spaces and tabs are trimmed; other blank characters stay and make the parsers below refuse
// the text.
std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// A column past the end of a short row reads as an empty cell. The static empty string lets a
// reference be returned for it.
const std::string& Cell(const std::vector<std::string>& row, size_t col) {
  static const std::string kEmpty;
  return col < row.size() ? row[col] : kEmpty;
}

// At most four characters, and from_chars must consume all of them: "2024" gives 2024, while
// "12345" is refused by its length alone.
bool ParseUnsigned(std::string_view t, int& out) {
  if (t.empty() || t.size() > 4) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size();
}

}  // namespace

// The limit in the loop is max + 1, so "-2147483648" passes (v = 2147483648, then negated), while
// "2147483648" is refused at the check after the sign. It also stops v early, so a long run of
// digits cannot overflow int64. A lone sign or blank text gives nullopt.
std::optional<int32_t> ParseInt32(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

// The parts are split at '/', '-' or '.', so blank text gives one part and is refused. Three parts
// read as y/m/d and two as m/d in the current year. The result depends on today's date, which the
// program takes from QDate::currentDate.
std::optional<DateTime> ParseDate(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == '/' || t[i] == '-' || t[i] == '.') {
      parts.push_back(t.substr(start, i - start));
      start = i + 1;
    }
  }
  int y = 0, m = 0, d = 0;
  const QDate today = QDate::currentDate();
  if (parts.size() == 3) {
    if (!ParseUnsigned(parts[0], y) || !ParseUnsigned(parts[1], m) || !ParseUnsigned(parts[2], d))
      return std::nullopt;
    // Example for the year 2025: the pivot is 1975, so "24" gives 1924 + 100 = 2024, while "80"
    // gives 1980. A year written with three or four digits is taken as it stands.
    if (parts[0].size() <= 2) {
      // Two-digit years fall within 50 years either side of this year.
      int pivot = today.year() - 50;
      y += pivot / 100 * 100;
      if (y < pivot) y += 100;
    }
  } else if (parts.size() == 2) {
    y = today.year();
    if (!ParseUnsigned(parts[0], m) || !ParseUnsigned(parts[1], d)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // QDate::isValid refuses days such as 2/30 or 2023/2/29.
  if (y < 1 || y > 9999 || !QDate::isValid(y, m, d)) return std::nullopt;
  return EncodeDate(y, m, d);
}

// A blank cell gives a default Currency; any other text is left to Currency::parse.
std::optional<Currency> ParseMoneyCell(std::string_view text) {
  std::string_view t = TrimBlanks(text);
  if (t.empty()) return Currency{};
  return Currency::parse(t);
}

// When both flags are set, tax included wins.
uint8_t TaxKindOf(bool utizei, bool hikazei) {
  if (utizei) return kTaxIncluded;
  if (hikazei) return kTaxExempt;
  return kTaxAdded;
}

namespace {

// The customer's texts that a slip header and a customer record both carry.
template <class From, class To>
void CopyContact(const From& in, To& r) {
  r.FURI = in.FURI;
  r.NAME1 = in.NAME1;
  r.NAME2 = in.NAME2;
  r.YUBIN = in.YUBIN;
  r.ADD1 = in.ADD1;
  r.ADD2 = in.ADD2;
  r.KEISYOU = in.KEISYOU;
  r.KTANTO = in.KTANTO;
  r.Tel = in.Tel;
  r.FAX = in.FAX;
}

}  // namespace

// Fails only when KCODE is not an int32. The four amounts come from ComputeSlipMoney under the
// slip's tax kind and rounding mode, and any IKKATU other than 1 is stored as 0.
std::optional<DataRec> MakeDataRec(int32_t number, const SlipHeaderInput& in,
                                   const SlipTotals& t) {
  auto code = ParseInt32(in.KCODE);
  if (!code) return std::nullopt;
  DataRec r;
  r.BANGOU = number;
  r.SlipDate = in.slipDate;
  r.RoundingMode = t.CurrentRoundingMode;
  r.TaxKind = TaxKindOf(in.UTIZEI, in.HIKAZEI);
  SlipMoney m = ComputeSlipMoney(r.TaxKind, r.RoundingMode, t.SlipAmountTotal, t.SlipTaxableTotal);
  r.NetAmount = m.net;
  r.TaxableAmount = m.taxable;
  r.TaxAmount = m.tax;
  r.GrossAmount = m.gross;
  r.CostTotal = t.SlipCostTotal;
  r.K_CODE = *code;
  CopyContact(in, r);
  r.Tanto = in.Tanto;
  r.IKKATU = in.IKKATU == 1 ? 1 : 0;
  r.OLD_NUM = in.OLD_NUM;
  return r;
}

// Cells are fixed by column: 1–4, 6 and 11 are texts, and 5 and 7–10 are amounts. Column 0 is not
// read. A single amount that cannot be parsed fails the whole line, and a blank one is a default
// Currency.
std::optional<SeqRec> MakeSeqRec(int32_t number, const SlipHeaderInput& in,
                                 const std::vector<std::string>& row) {
  auto code = ParseInt32(in.KCODE);
  if (!code) return std::nullopt;
  SeqRec r;
  r.BANGOU = number;
  r.K_CODE = *code;
  r.SlipDate = WholeDays(in.slipDate);
  r.CategoryMark = Cell(row, 1);
  r.ItemName = Cell(row, 2);
  r.ExemptMark = Cell(row, 3);
  r.Shape = Cell(row, 4);
  r.Unit = Cell(row, 6);
  r.RateText = Cell(row, 11);
  struct { size_t col; Currency* field; } money[] = {
      {5, &r.Quantity}, {7, &r.UnitPrice}, {8, &r.UnitCost}, {9, &r.Amount}, {10, &r.CostAmount}};
  for (auto& m : money) {
    auto v = ParseMoneyCell(Cell(row, m.col));
    if (!v) return std::nullopt;
    *m.field = *v;
  }
  return r;
}

std::optional<KyakuRec> MakeKyakuRec(int32_t code, const CustomerInput& in) {
  KyakuRec r;
  r.K_CODE = code;
  CopyContact(in, r);
  r.RoundingMode = in.CurrentRoundingMode;
  r.TaxKind = TaxKindOf(in.UTIZEI, in.HIKAZEI);
  // A blank closing day means month end. Otherwise only the low eight bits of the number are kept:
  // 20 stays 20, 256 becomes 0 and -1 becomes 255.
  if (in.SIMEBI.empty()) {
    r.SIMEBI = kSimebiMonthEnd;
  } else {
    auto day = ParseInt32(in.SIMEBI);
    if (!day) return std::nullopt;
    r.SIMEBI = static_cast<uint8_t>(static_cast<uint32_t>(*day) & 0xFF);  // its low eight bits
  }
  auto kzan = ParseMoneyCell(in.KZAN);
  auto szan = ParseMoneyCell(in.SZAN);
  if (!kzan || !szan) return std::nullopt;
  r.KZAN = *kzan;
  r.SZAN = *szan;
  // A blank start date leaves KAISIBI as the record's default.
  if (!TrimBlanks(in.KAISIBI).empty()) {
    auto d = ParseDate(in.KAISIBI);
    if (!d) return std::nullopt;
    r.KAISIBI = *d;
  }
  r.IKKATU = in.IKKATU == 1 ? 1 : 0;
  r.Reserved = 0;
  return r;
}

// error is set to None first, so a caller sees None on success. The order of the checks decides
// which error is reported: code, then payment date, then amount, then due date.
std::optional<NewkinRec> MakeNewkinRec(int32_t number, const std::vector<std::string>& row,
                                       PaymentRowError* error) {
  auto fail = [&](PaymentRowError e) -> std::optional<NewkinRec> {
    if (error) *error = e;
    return std::nullopt;
  };
  if (error) *error = PaymentRowError::None;
  NewkinRec r;
  r.PaymentNo = number;
  auto code = ParseInt32(Cell(row, kPayCode));
  if (!code) return fail(PaymentRowError::Other);
  r.K_CODE = *code;
  r.CustomerName = Cell(row, kPayName);
  auto paid = ParseDate(Cell(row, kPayDate));
  if (!paid) return fail(PaymentRowError::PaymentDate);
  r.PaymentDate = *paid;
  auto amount = ParseMoneyCell(Cell(row, kPayAmount));
  if (!amount) return fail(PaymentRowError::Other);
  r.PaymentAmount = *amount;
  r.Classification = Cell(row, kPayClassName);
  if (!TrimBlanks(Cell(row, kPayDueDate)).empty()) {
    auto due = ParseDate(Cell(row, kPayDueDate));
    if (!due) return fail(PaymentRowError::DueDate);
    r.DueDate = *due;
  }
  r.Note = Cell(row, kPayNote);
  return r;
}

// The bytes go at the current position. On failure, only growth of the file is cut off: bytes
// overwritten in place are not restored. The position returns to start either way.
bool WriteWholeRecord(FileStream& s, std::string_view bytes) {
  const int64_t start = s.position();
  const int64_t oldSize = s.size();
  if (s.write(bytes.data(), bytes.size())) return true;
  // Leave no partial record behind: cut off whatever this write added.
  if (s.size() > oldSize) s.truncate(oldSize);
  s.seek(start);
  return false;
}

// The flag is cleared first, and a build failure (a bad customer code) is reported like a failed
// write.
bool SEQ1_WRITE(FileStream& s, int32_t number, const SlipHeaderInput& in, const SlipTotals& t,
                uint8_t& RecordWriteError) {
  RecordWriteError = 0;
  auto rec = MakeDataRec(number, in, t);
  if (rec && WriteWholeRecord(s, Encode(*rec))) return true;
  RecordWriteError = 1;
  ShowWarning(sj("書込みError(1)です。\r\n"));
  return false;
}

// Unlike SEQ1_WRITE, this leaves RecordWriteError untouched on success, so a 1 set by an earlier
// write stays.
bool SEQ2_WRITE(FileStream& s, int32_t number, const SlipHeaderInput& in,
                const std::vector<std::string>& row, uint8_t& RecordWriteError) {
  auto rec = MakeSeqRec(number, in, row);
  if (rec && WriteWholeRecord(s, Encode(*rec))) return true;
  RecordWriteError = 1;
  ShowWarning(sj("書込みError(010)です。\r\n"));
  return false;
}

bool KOKYAKU_WRITE(FileStream& s, int32_t code, const CustomerInput& in,
                   uint8_t& RecordWriteError) {
  RecordWriteError = 0;
  auto rec = MakeKyakuRec(code, in);
  if (rec && WriteWholeRecord(s, Encode(*rec))) return true;
  RecordWriteError = 1;
  ShowWarning(sj("書込みError(31)です。\r\n"));
  return false;
}

// A bad date shows its own warning before the general write warning, so that case gives two
// messages.
bool NYUUKIN_WRITE(FileStream& s, int32_t number, const std::vector<std::string>& row) {
  PaymentRowError err = PaymentRowError::None;
  auto rec = MakeNewkinRec(number, row, &err);
  if (rec && WriteWholeRecord(s, Encode(*rec))) return true;
  if (err == PaymentRowError::PaymentDate) ShowWarning(sj("入金日変換Error(012)です。\r\n"));
  if (err == PaymentRowError::DueDate) ShowWarning(sj("期日変換Error(015)です。\r\n"));
  ShowWarning(sj("書込みError(010)です。\r\n"));
  return false;
}

namespace {

// Bytes looked at first for a record: most records are far shorter, so the read buffer is
// seldom refilled early.
constexpr size_t kFirstLook = 1024;

// The bytes of the record at the position when it lies whole in the read buffer (the buffer
// refilled from the position when the record runs past its end); nullopt when it does not.
template <class Rec>
std::optional<std::pair<std::string_view, size_t>> BufferedRecord(FileStream& s) {
  // Example: a record needing 1500 bytes first sees 1024. MeasureRecord then asks for 1500, and
  // the next peek refills from the position. The loop gives up on damage, at the end of the file
  // (a shorter peek), on a record longer than what is left, or on one longer than the read-ahead
  // buffer.
  const int64_t left = s.size() - s.position();
  if (left <= 0) return std::nullopt;
  size_t want = static_cast<size_t>(std::min<int64_t>(left, kFirstLook));
  for (;;) {
    const std::string_view bytes = s.peek(want);
    const RecordExtent e = MeasureRecord(bytes, static_cast<const Rec*>(nullptr));
    if (e.kind == RecordExtent::Whole) return std::make_pair(bytes, e.size);
    if (e.kind == RecordExtent::Damaged || bytes.size() < want || e.size > static_cast<size_t>(left) ||
        e.size > FileStream::kReadAhead)
      return std::nullopt;
    want = e.size;  // more than the bytes held: the next look refills from the position
  }
}

// The record decoded straight from the stream's read buffer when it lies whole inside it (its
// extent is checked first, so rec changes only on success). False, with the position
// unmoved, when it does not: the field-by-field read below then decides.
template <class Rec>
bool ReadFromBuffer(FileStream& s, Rec& rec) {
  // The record is decoded before the stream is moved, so a false return leaves both rec and the
  // position as they were.
  const auto whole = BufferedRecord<Rec>(s);
  if (!whole) return false;
  DecodeMeasured(whole->first.data(), rec);
  s.skip(whole->second);
  return true;
}

// There is no field-by-field fallback here, so false only means the record was not skipped; the
// caller must read it.
template <class Rec>
bool SkipInBuffer(FileStream& s) {
  const auto whole = BufferedRecord<Rec>(s);
  if (!whole) return false;
  s.skip(whole->second);
  return true;
}

// Field by field into a scratch record, so a failed read leaves the caller's buffer as it was.
template <class Rec>
bool ReadFieldByField(FileStream& s, Rec& rec) {
  // The record read here gets the decode of the slow path and every field is checked by Decode;
  // scratch is moved into rec only on success.
  StreamFieldReader r(s);
  Rec scratch;
  if (!Decode(r, scratch)) return false;
  rec = std::move(scratch);
  return true;
}

template <class Rec>
bool ReadRecord(FileStream& s, Rec& rec) {
  // The buffer is tried first because most records fit in kFirstLook bytes.
  return ReadFromBuffer(s, rec) || ReadFieldByField(s, rec);
}

}  // namespace

bool TryReadRecord(FileStream& s, DataRec& rec) { return ReadRecord(s, rec); }
bool TryReadRecord(FileStream& s, SeqRec& rec) { return ReadRecord(s, rec); }
bool TryReadRecord(FileStream& s, KyakuRec& rec) { return ReadRecord(s, rec); }
bool TryReadRecord(FileStream& s, NewkinRec& rec) { return ReadRecord(s, rec); }
bool TrySkipRecord(FileStream& s, const DataRec*) { return SkipInBuffer<DataRec>(s); }
bool TrySkipRecord(FileStream& s, const SeqRec*) { return SkipInBuffer<SeqRec>(s); }

// An empty view means the record does not lie whole in the buffer; the position is not moved
// either way.
std::string_view PeekWholeRecord(FileStream& s, const SeqRec*) {
  const auto whole = BufferedRecord<SeqRec>(s);
  if (!whole) return {};
  return whole->first.substr(0, whole->second);
}

std::string_view PeekWholeRecord(FileStream& s, const DataRec*) {
  const auto whole = BufferedRecord<DataRec>(s);
  if (!whole) return {};
  return whole->first.substr(0, whole->second);
}

// Files under 4 MiB stay one part, {0}. Otherwise, for each quarter mark, the smallest LineOffset
// at or past it is taken. Example: for 8 MiB the marks are at 2, 4 and 6 MiB. A mark with no entry
// past it keeps best = size and adds no cut, and so does a repeat of the cut before it. Each part
// therefore starts where an index entry says a line begins.
std::vector<int64_t> WalkCuts(const std::vector<SlipIndexEntry>& entries, int64_t size) {
  constexpr int64_t kLeast = int64_t{4} << 20;
  constexpr int64_t kParts = 4;
  std::vector<int64_t> cuts = {0};
  if (size < kLeast) return cuts;
  std::vector<int64_t> best(kParts, size);
  for (const SlipIndexEntry& e : entries)
    for (int64_t k = 1; k < kParts; ++k)
      if (e.LineOffset >= size * k / kParts && e.LineOffset < best[static_cast<size_t>(k)])
        best[static_cast<size_t>(k)] = e.LineOffset;
  for (int64_t k = 1; k < kParts; ++k)
    if (best[static_cast<size_t>(k)] > cuts.back() && best[static_cast<size_t>(k)] < size)
      cuts.push_back(best[static_cast<size_t>(k)]);
  return cuts;
}

bool ReadPartsSideBySide(FileStream& s, const std::vector<int64_t>& cuts, int64_t size,
                         const std::function<bool(FileStream&, size_t, int64_t, int64_t)>& part) {
  // With fewer than two cuts there is nothing to split, so the caller walks the file as one.
  if (cuts.size() < 2) return false;
  // Part 0 reads on s itself; every other part reads on its own twin. All twins are opened before
  // any part runs, so a failed open reads nothing.
  std::vector<std::unique_ptr<FileStream>> twins(cuts.size());
  for (size_t k = 1; k < cuts.size(); ++k)
    if (!(twins[k] = s.readTwin())) return false;
  // Each part writes its own char rather than a vector<bool> bit, so parts running at once touch
  // separate bytes.
  std::vector<char> whole(cuts.size(), 0);
  InParts(cuts.size(), 1, [&](size_t first, size_t last) {
    for (size_t k = first; k < last; ++k)
      whole[k] = part(k == 0 ? s : *twins[k], k, cuts[k], k + 1 < cuts.size() ? cuts[k + 1] : size);
  });
  return std::all_of(whole.begin(), whole.end(), [](char w) { return w != 0; });
}

// The bytes from at up to the current position, i.e. the raw bytes of the record just read. The
// position ends back where it was.
bool RecordBytesBefore(FileStream& s, int64_t at, std::string& out) {
  const int64_t end = s.position();
  if (end < at) return false;
  out.resize(static_cast<size_t>(end - at));
  return s.seek(at) && s.readExact(out.data(), out.size()) && s.position() == end;
}

// The result is -1 when the file cannot be read, 0 at the first non-zero byte and 1 when only
// zeros (or nothing) lie from at to the end. The position is left where the reading stopped.
int ZerosFrom(FileStream& s, int64_t at) {
  const int64_t size = s.size();
  if (size < 0 || at < 0 || !s.seek(at)) return -1;
  std::string chunk;
  for (int64_t left = size - at; left > 0;) {
    chunk.resize(static_cast<size_t>(std::min<int64_t>(left, FileStream::kReadAhead)));
    if (!s.readExact(chunk.data(), chunk.size())) return -1;
    if (chunk.find_first_not_of('\0') != std::string::npos) return 0;
    left -= static_cast<int64_t>(chunk.size());
  }
  return 1;
}

namespace {

template <class Rec>
bool TornTailFrom(FileStream& s, int64_t at) {
  const int64_t left = s.size() - at;
  const auto* kind = static_cast<const Rec*>(nullptr);
  if (at < 0 || left <= 0) return false;
  // What is longer than any record is no tail of one, unless it is zeros to the end; those are
  // looked at a read at a time, however long.
  if (left >= static_cast<int64_t>(LongestRecord(kind))) {
    const bool zeros = ZerosFrom(s, at) == 1;
    s.seek(at);
    return zeros;
  }
  std::string tail(static_cast<size_t>(left), '\0');
  const bool read = s.seek(at) && s.readExact(tail.data(), tail.size());
  s.seek(at);
  return read && IsTornTail(tail, kind);
}

}  // namespace

bool TornTailAt(FileStream& s, int64_t at, const DataRec*) { return TornTailFrom<DataRec>(s, at); }
bool TornTailAt(FileStream& s, int64_t at, const SeqRec*) { return TornTailFrom<SeqRec>(s, at); }
bool TornTailAt(FileStream& s, int64_t at, const KyakuRec*) { return TornTailFrom<KyakuRec>(s, at); }
bool TornTailAt(FileStream& s, int64_t at, const NewkinRec*) { return TornTailFrom<NewkinRec>(s, at); }

// The file readers warn on a failed read, but KOKYAKU_ReadRec below stays silent and leaves the
// report to its caller.
bool SEQ1_READ_Rec(FileStream& s, DataRec& rec) {
  if (ReadRecord(s, rec)) return true;
  ShowWarning(sj("Read Error(102)"));
  return false;
}

bool SEQ2_READ_Rec(FileStream& s, SeqRec& rec) {
  if (ReadRecord(s, rec)) return true;
  ShowWarning(sj("Read Error(172)"));
  return false;
}

bool KOKYAKU_ReadRec(FileStream& s, KyakuRec& rec) { return ReadRecord(s, rec); }

bool NEWKIN_READ_Rec(FileStream& s, NewkinRec& rec) {
  if (ReadRecord(s, rec)) return true;
  ShowWarning(sj("Read Error(112)"));
  return false;
}

// A null stream fails. set.db is always read from offset 0 and only field by field.
bool TryReadSetRec(FileStream* s, SetRec& rec) { return s && s->seek(0) && ReadFieldByField(*s, rec); }

bool Set_READ_Rec(FileStream* s, SetRec& rec) {
  if (TryReadSetRec(s, rec)) return true;
  ShowWarning(sj("Read Error(122)"));
  return false;
}

// The walk starts at 0 and stops at the first record with the number. The Deleted flag is not
// checked, so an earlier deleted version is returned before a later live one.
bool UKE_KENSAKU(FileStream& s, int32_t number, DataRec& rec) {
  bool found = false;
  WalkRecords<DataRec>(s, 0, &SEQ1_READ_Rec, [&](int64_t, const DataRec& r) {
    if (r.BANGOU != number) return true;
    rec = r;
    found = true;
    return false;
  });
  return found;
}

// The walk runs from the entry's offset while records carry the number, keeping only live lines.
// The first record with another number ends it. If that record is the very first one, the entry
// points at no line of this slip, so the result is false. A walk that finds no record at all
// returns whether the walk itself succeeded.
bool ReadSlipLines(FileStream& s, int64_t lineOffset, int32_t number, std::vector<SeqRec>& out) {
  bool first = true, another = false;
  const bool walked = WalkRecords<SeqRec>(s, lineOffset, &SEQ2_READ_Rec, [&](int64_t, const SeqRec& r) {
    another = first && r.BANGOU != number;
    first = false;
    if (r.BANGOU != number) return false;
    if (!r.Deleted) out.push_back(r);
    return true;
  });
  // No line of the slip begins where its entry points: the lines cannot be read, as the line
  // reader tells of one it cannot read.
  if (another) ShowWarning(sj("Read Error(172)"));
  return walked && !another;
}

}  // namespace vm
