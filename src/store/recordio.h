// The record readers and writers: one record at a time between a data-file stream and memory.
//
// Writers take plain values filled by the windows (never widgets). Each converts the whole
// record in memory first and writes it in one write, so a failure leaves no partial record:
// a text that is no number or no date writes nothing, a failed write is truncated back to where
// the record began. Failures show the writer's coded warning.
//
// Readers fill the caller's buffer only when the whole record was read; on failure they show
// their coded warning (the customer reader stays silent) and the buffer keeps its last record.
// Readers do not test for the end of the file: walks compare the position with the size before
// every record (WalkRecords below does).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/filestream.h"
#include "store/records.h"

namespace vm {

// FieldReader over a data-file stream: fields come out of FileStream's read buffer.
class StreamFieldReader final : public FieldReader {
 public:
  explicit StreamFieldReader(FileStream& s) : s_(s) {}
  bool readBytes(void* out, size_t n) override { return s_.readExact(out, n); }
  int64_t remaining() const override;

 private:
  FileStream& s_;
};

// Header fields of the slip window as the header writer reads them.
struct SlipHeaderInput {
  DateTime slipDate = 0;  // DTP1, time of day included
  std::string KCODE;      // customer code as typed
  std::string NAME1, NAME2, YUBIN, ADD1, ADD2, KEISYOU, KTANTO, Tel, FAX, FURI, Tanto;
  std::string OLD_NUM;
  bool UTIZEI = false;   // 内税 checked
  bool HIKAZEI = false;  // 非課税 checked
  int IKKATU = 0;        // item index of the bulk-tax combo; 1 = bulk tax
};

// The slip totals left by the calculation.
struct SlipTotals {
  Currency SlipAmountTotal;
  Currency SlipTaxableTotal;
  Currency SlipCostTotal;
  uint8_t CurrentRoundingMode = 0;
};

// Customer fields of the slip window as the customer writer reads them.
struct CustomerInput {
  std::string FURI, NAME1, NAME2, YUBIN, ADD1, ADD2, KEISYOU, KTANTO, Tel, FAX;
  std::string SIMEBI;   // closing day text; empty = month end
  std::string KZAN;     // opening balance, plain decimal text; empty = 0
  std::string SZAN;     // billing balance, plain decimal text; empty = 0
  std::string KAISIBI;  // opening date text ("yyyy/MM/dd"); empty = none
  bool UTIZEI = false;
  bool HIKAZEI = false;
  int IKKATU = 0;
  uint8_t CurrentRoundingMode = 0;
};

// Columns of a payment-grid row.
enum PaymentColumn {
  kPayNo = 0, kPayCode = 1, kPayName = 2, kPayDate = 3, kPayAmount = 4, kPayClassCode = 5,
  kPayClassName = 6, kPayDueDate = 7, kPayNote = 8
};

// Text conversions as the writers need them.
// Integer value of a text: optional blanks, sign, decimal digits, within 32 bits.
std::optional<int32_t> ParseInt32(std::string_view text);
// A date typed in the Japanese short form: "yyyy/M/d" (two-digit years within 50 years of
// today), "M/d" (this year); '-' and '.' also separate. Whole days; nullopt when no valid date.
std::optional<DateTime> ParseDate(std::string_view text);
// A numeric cell: empty (or blank) is 0, a decimal number is taken × 10000 ties to even.
std::optional<Currency> ParseMoneyCell(std::string_view text);

// TaxKind from the radio buttons: 内税 1, else 非課税 2, else 外税 0.
uint8_t TaxKindOf(bool utizei, bool hikazei);

// Record conversion, nothing written: nullopt when a field does not convert.
std::optional<DataRec> MakeDataRec(int32_t number, const SlipHeaderInput& in, const SlipTotals& t);
// row: the cells of one slip-grid row, column 0 (row number) to 11.
std::optional<SeqRec> MakeSeqRec(int32_t number, const SlipHeaderInput& in,
                                 const std::vector<std::string>& row);
std::optional<KyakuRec> MakeKyakuRec(int32_t code, const CustomerInput& in);
enum class PaymentRowError { None, PaymentDate, DueDate, Other };
// row: the cells of one payment-grid row (PaymentColumn); column 5 is not stored.
std::optional<NewkinRec> MakeNewkinRec(int32_t number, const std::vector<std::string>& row,
                                       PaymentRowError* error = nullptr);

// Writes bytes at the stream position in one write; on failure the file is cut back to its
// size before the write and the position restored. True when written.
bool WriteWholeRecord(FileStream& s, std::string_view bytes);

// The writers. RecordWriteError is the main window's byte: SEQ1_WRITE and KOKYAKU_WRITE clear
// it when they start, every slip and customer writer sets it to 1 on failure (so after the lines
// of a slip it tells whether any failed). Each returns true when its record was written.
bool SEQ1_WRITE(FileStream& s, int32_t number, const SlipHeaderInput& in, const SlipTotals& t,
                uint8_t& RecordWriteError);
bool SEQ2_WRITE(FileStream& s, int32_t number, const SlipHeaderInput& in,
                const std::vector<std::string>& row, uint8_t& RecordWriteError);
bool KOKYAKU_WRITE(FileStream& s, int32_t code, const CustomerInput& in,
                   uint8_t& RecordWriteError);
bool NYUUKIN_WRITE(FileStream& s, int32_t number, const std::vector<std::string>& row);

// One record at the position, without a message: rec is filled (its texts keep their room)
// and the stream left at the next record, or rec is left as it was and false returned. A
// record inside the read buffer is decoded from it directly.
bool TryReadRecord(FileStream& s, DataRec& rec);
bool TryReadRecord(FileStream& s, SeqRec& rec);
bool TryReadRecord(FileStream& s, KyakuRec& rec);
bool TryReadRecord(FileStream& s, NewkinRec& rec);

// Moves past one record at the position without decoding it, when it lies whole in the read
// buffer; false (position unmoved) otherwise, and TryReadRecord then decides.
bool TrySkipRecord(FileStream& s, const DataRec*);
bool TrySkipRecord(FileStream& s, const SeqRec*);

// The bytes of the line record at the position when it lies whole in the read buffer, the
// position left unmoved (skip them to move on); empty when it does not, and TryReadRecord then
// decides. The view lasts until the next call that reads or peeks.
std::string_view PeekWholeRecord(FileStream& s, const SeqRec*);
std::string_view PeekWholeRecord(FileStream& s, const DataRec*);

// The readers: stream at the start of a record, left at the start of the next.
bool SEQ1_READ_Rec(FileStream& s, DataRec& rec);
bool SEQ2_READ_Rec(FileStream& s, SeqRec& rec);
bool KOKYAKU_ReadRec(FileStream& s, KyakuRec& rec);
bool NEWKIN_READ_Rec(FileStream& s, NewkinRec& rec);
// Seeks to 0 and reads the 24 bytes of set.db. A closed stream (nullptr) fails the same way.
bool Set_READ_Rec(FileStream* s, SetRec& rec);
// The same without the reader's message, for a caller whose refusal is the one coded message.
bool TryReadSetRec(FileStream* s, SetRec& rec);
// From offset 0, the first header carrying the number, live or deleted; false at the end of the
// file or when a header cannot be read (the walk stops there after the reader's message).
bool UKE_KENSAKU(FileStream& s, int32_t number, DataRec& rec);

// Keys of the records (what flagging compares).
inline int32_t RecordKey(const DataRec& r) { return r.BANGOU; }
inline int32_t RecordKey(const SeqRec& r) { return r.BANGOU; }
inline int32_t RecordKey(const KyakuRec& r) { return r.K_CODE; }
inline int32_t RecordKey(const NewkinRec& r) { return r.PaymentNo; }

// Every key: WalkRecordsOfKeys then reads each record as WalkRecords does.
struct AllKeys {
  bool operator()(int32_t) const { return true; }
};

// What a walk makes of a torn tail (IsTornTail) at the end of the file.
enum class AtTornTail {
  Fail,  // as of any record that does not read: the writers, the checks that refuse on a doubt,
         // the start-up repair and the reads of one slip through its index entry
  End,   // it is no record: after its reader's one message the walk ends there as at the end of
         // the file, and what the walk builds is built from the whole records before it (the
         // statement, the ledger, the yearly table and the lists of payments and customers)
};

// 1 when the bytes of the file from `at` to its end are all 0 (a zero tail, or nothing), 0 when
// one is not, -1 when they cannot be read. Reads a read buffer at a time; moves the position.
int ZerosFrom(FileStream& s, int64_t at);

// True when the bytes of the file from `at` to its end are a torn tail of Rec's file.
bool TornTailAt(FileStream& s, int64_t at, const DataRec*);
bool TornTailAt(FileStream& s, int64_t at, const SeqRec*);
bool TornTailAt(FileStream& s, int64_t at, const KyakuRec*);
bool TornTailAt(FileStream& s, int64_t at, const NewkinRec*);

// The bytes from `at` to the position (a record a reader has just taken), read again; the
// position is left where it was. False when they cannot be read.
bool RecordBytesBefore(FileStream& s, int64_t at, std::string& out);

// Reads record after record from `from` while the position is below the size, calling
// visit(offset, record), or visit(offset, record, its bytes) where visit takes them, for each whose key (RecordKey, every record's first field) wants(key)
// accepts; visit returns false to stop. A record lying whole in the read buffer under a key not
// wanted is passed over without being decoded (headers and lines: TrySkipRecord). A record that
// fails to read stops the walk (its reader has reported it), the stream left at its start.
// Returns false when the walk stopped at such a record (with AtTornTail::End, one that begins a
// torn tail ends the walk as the end of the file does) or a seek failed, true when it ended at
// the end of the file or by visit.
template <class Rec, class Wants, class Visit>
bool WalkRecordsOfKeys(FileStream& s, int64_t from, bool (*reader)(FileStream&, Rec&), Wants&& wants,
                       Visit&& visit, AtTornTail tail = AtTornTail::Fail) {
  constexpr bool every = std::is_same_v<std::decay_t<Wants>, AllKeys>;
  if (!s.seek(from)) return false;
  const int64_t size = s.size();
  Rec rec;
  while (s.position() < size) {
    const int64_t at = s.position();
    // A record lying whole in the read buffer is decoded in one pass; the reader takes the one
    // that runs past the buffer (refilling it) and reports a damaged one.
    const std::string_view held = s.buffered().substr(0, static_cast<size_t>(size - at));
    if constexpr (!every) {
      if (held.size() >= 4 && !wants(LoadI32(held.data())) && TrySkipRecord(s, static_cast<const Rec*>(nullptr)))
        continue;
    }
    const size_t n = held.empty() ? 0 : DecodeWhole(held, rec);
    if (n) {
      s.skip(n);
    } else if (!reader(s, rec)) {
      s.seek(at);
      return tail == AtTornTail::End && TornTailAt(s, at, static_cast<const Rec*>(nullptr));
    }
    if constexpr (!every) {
      if (!wants(RecordKey(rec))) continue;
    }
    if constexpr (std::is_invocable_v<Visit&, int64_t, const Rec&, std::string_view>) {
      // The record's own bytes, as the walk read them: from the buffer where it lay whole there,
      // else read again (a record across the buffer's end, once a buffer).
      std::string_view bytes = held.substr(0, n);
      std::string across;
      if (!n && !RecordBytesBefore(s, at, across)) return false;
      if (!n) bytes = across;
      if (!visit(at, static_cast<const Rec&>(rec), bytes)) return true;
    } else {
      if (!visit(at, static_cast<const Rec&>(rec))) return true;
    }
  }
  return true;
}

// WalkRecordsOfKeys over every record.
template <class Rec, class Visit>
bool WalkRecords(FileStream& s, int64_t from, bool (*reader)(FileStream&, Rec&), Visit&& visit,
                 AtTornTail tail = AtTornTail::Fail) {
  return WalkRecordsOfKeys<Rec>(s, from, reader, AllKeys{}, std::forward<Visit>(visit), tail);
}

// WalkRecords over line records, without copying their texts: a line lying whole in the read
// buffer is read into rec's numbers and views of its bytes; one the reader had to take is seen
// through views of rec's own texts. visit(offset, rec, texts) gets views that last for the call.
template <class Visit>
bool WalkLineViews(FileStream& s, int64_t from, Visit&& visit, AtTornTail tail = AtTornTail::Fail) {
  if (!s.seek(from)) return false;
  const int64_t size = s.size();
  SeqRec rec;
  SeqRecTexts texts;
  while (s.position() < size) {
    const int64_t at = s.position();
    const std::string_view held = s.buffered().substr(0, static_cast<size_t>(size - at));
    if (const size_t n = held.empty() ? 0 : ViewWhole(held, rec, texts)) {
      s.skip(n);
    } else if (SEQ2_READ_Rec(s, rec)) {
      texts = SeqRecTexts::Of(rec);
    } else {
      s.seek(at);
      return tail == AtTornTail::End && TornTailAt(s, at, static_cast<const SeqRec*>(nullptr));
    }
    if (!visit(at, static_cast<const SeqRec&>(rec), static_cast<const SeqRecTexts&>(texts))) return true;
  }
  return true;
}

// The lines from `from` up to `to` (where a line is taken to begin, or the end of the file),
// viewed as WalkLineViews views them but without a reader's message, for parts of a file walked
// side by side: visit(offset, rec, texts) for each. False when a line there does not lie whole in
// a read (a walk with messages then reads it) or the lines do not end exactly at `to`.
template <class Visit>
bool ViewLinesBetween(FileStream& s, int64_t from, int64_t to, Visit&& visit) {
  if (to > s.size() || !s.seek(from)) return false;
  SeqRec rec;
  SeqRecTexts texts;
  while (s.position() < to) {
    const int64_t at = s.position();
    const std::string_view held = s.buffered().substr(0, static_cast<size_t>(to - at));
    size_t n = held.empty() ? 0 : ViewWhole(held, rec, texts);
    if (n == 0) {
      const std::string_view whole = PeekWholeRecord(s, static_cast<const SeqRec*>(nullptr));
      n = whole.empty() ? 0 : ViewWhole(whole, rec, texts);
      if (n == 0) return false;
    }
    s.skip(n);
    visit(at, static_cast<const SeqRec&>(rec), static_cast<const SeqRecTexts&>(texts));
  }
  return s.position() == to;
}

// Walks the records from the position up to `to`. Those lying whole in the read are measured
// where they lie and shown to whole(offset, bytes) one after another (whole must not use the
// stream), the stream then moved past them at once. One that does not lie whole in a read
// (longer than a read, cut or damaged) is left to other(stream), which reads it and moves past
// it, or returns false to stop the walk there. False when other stopped it.
template <class Rec, class Whole, class Other>
bool WalkReads(FileStream& s, int64_t to, Whole&& whole, Other&& other) {
  while (s.position() < to) {
    const int64_t base = s.position();
    const std::string_view held = s.peek(FileStream::kReadAhead).substr(0, static_cast<size_t>(to - base));
    size_t used = 0;
    for (RecordExtent e; used < held.size(); used += e.size) {
      e = MeasureRecord(held.substr(used), static_cast<const Rec*>(nullptr));
      if (e.kind != RecordExtent::Whole) break;
      whole(base + static_cast<int64_t>(used), held.substr(used, e.size));
    }
    if (used > 0) {
      s.skip(used);
      continue;
    }
    if (!other(s)) return false;
  }
  return true;
}

// Where a walk of seikyuu2.db is cut into parts read side by side: the first line of a slip
// version the index names, at or after each equal share of the file; {0} alone (one part) for a
// file too small to be worth it. A cut that is no line's start is found out by the walk.
std::vector<int64_t> WalkCuts(const std::vector<SlipIndexEntry>& entries, int64_t size);

// Reads the parts of the file s holds side by side, cut at `cuts` (from WalkCuts; the last part
// ends at `size`): part(stream, k, from, to) for part k, the first on s itself by the calling
// thread, each other on a twin of s (FileStream::readTwin) on a thread of its own. True when
// the file has more than one part and every part returned true (read its part whole); false
// otherwise, and the caller then walks the file in one pass.
bool ReadPartsSideBySide(FileStream& s, const std::vector<int64_t>& cuts, int64_t size,
                         const std::function<bool(FileStream&, size_t, int64_t, int64_t)>& part);

// The lines of one slip version from lineOffset: the contiguous records carrying the number;
// deleted ones of that number are passed over. Stops at another number or the end of the file.
// False when a line could not be read (after the reader's message); out holds those before it.
// False too, after the same message ("Read Error(172)"), when the line at lineOffset carries
// another number: no lines of the slip begin there (an index entry that points elsewhere is
// damage).
bool ReadSlipLines(FileStream& s, int64_t lineOffset, int32_t number, std::vector<SeqRec>& out);

}  // namespace vm
