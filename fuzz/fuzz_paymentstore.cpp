// Registering, correcting and deleting a payment over a damaged nyuukin.db or set.db, the row to
// correct or delete picked from the payment list as the user picks it. No crash; a failure leaves
// nyuukin.db byte for byte as it was; a registration goes through only where the whole records
// from the start run to the end of the file or to a zero tail, and writes its record right after
// them; a correction or deletion flags at most one record, the one its row was read from, never
// another of its number; a new payment's number is above every one stored.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "fuzz_folder.h"
#include "payments/paymentlist.h"
#include "payments/paymentstore.h"
#include "platform/datetime.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/recordio.h"

using namespace vm;
using namespace vm::payments;

namespace {

// after differs from before only in Deleted bytes set at record starts below before's end,
// and in what follows before's end. Returns how many bytes were flagged; *at: the record of the last.
int FlagsOnly(const std::string& before, const std::string& after, int64_t* at = nullptr) {
  if (after.size() < before.size()) std::abort();
  int flagged = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    if (i < kDeletedOffset || before[i] != 0 || after[i] != 1) std::abort();
    ++flagged;
    if (at) *at = static_cast<int64_t>(i - kDeletedOffset);
  }
  return flagged;
}

// Only the record the row was read from is ever flagged.
void FlagsOnlyItsOwn(const std::string& before, const std::string& after, const RowTag& tag) {
  int64_t at = -1;
  const int flagged = FlagsOnly(before, after, &at);
  if (flagged > 1 || (flagged == 1 && (tag.empty() || at != tag.at))) std::abort();
}

// Where a registration writes in `bytes`: after the records that lie whole from the start, when
// only zeros follow them; nullopt when anything else does (no walk reaches past it). largest: the
// largest number among them.
std::optional<size_t> WritesAt(std::string_view bytes, int32_t& largest) {
  size_t at = 0;
  largest = 0;
  for (RecordExtent e; at < bytes.size(); at += e.size) {
    e = MeasureRecord(bytes.substr(at), static_cast<const NewkinRec*>(nullptr));
    if (e.kind != RecordExtent::Whole) break;
    largest = std::max(largest, LoadI32(bytes.data() + at));
  }
  if (bytes.find_first_not_of('\0', at) != std::string_view::npos) return std::nullopt;
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DamagedInput in;
  if (!fuzz::TakeInput(data, size, "fuzz_paymentstore", in)) return 0;
  fuzz::Folder& f = fuzz::Folder::get();
  const uint8_t o = in.options;
  // Options: bits 0-1 a new payment, a correction, a deletion; the rest the number.
  const int op = o & 3;
  const int32_t number = 1001 + (o >> 2);
  const std::string before = f.bytes(kNyuukinDb);

  StringGrid sg1(kColCount, kStartRows);
  HAKUSI(sg1);
  int row = 2;
  if (op != 0) {
    // The first listed row of the number; a row read from nothing when none shows it.
    try {
      ITIRAN(sg1, EncodeDate(1990, 1, 1), EncodeDate(2100, 12, 31), -1);
    } catch (const std::runtime_error&) {
      return 0;  // nyuukin.db could not be opened: the standard error box
    }
    row = -1;
    for (int r = sg1.fixedRows(); r < sg1.rowCount() && row < 0; ++r)
      if (sg1.cell(kNo, r) == std::to_string(number)) row = r;
    if (row < 0) {
      HAKUSI(sg1);
      row = 2;
      sg1.setCell(kNo, row, std::to_string(number));
    }
  }
  sg1.setCell(kCode, row, "1005");
  sg1.setCell(kName, row, sj("山田商店"));
  sg1.setCell(kDate, row, "2024/05/10");
  sg1.setCell(kAmount, row, "12000");
  sg1.setCell(kClass, row, sj("現　　金"));
  sg1.setCell(kDue, row, "2024/08/31");
  sg1.setCell(kNote, row, sj("五月分"));
  const RowTag tag = sg1.rowTag(row);

  uint8_t abnormal = 0;
  if (op == 2) {
    DeleteResult r = DeleteResult::Failed;
    try {
      r = DELETE_NKN(sg1, row, &abnormal);
    } catch (const std::runtime_error&) {
      return 0;  // nyuukin.db could not be opened: the standard error box
    }
    const std::string after = f.bytes(kNyuukinDb);
    if (r == DeleteResult::Failed && after != before) std::abort();
    if (r == DeleteResult::Deleted) {
      if (after.size() != before.size()) std::abort();
      FlagsOnlyItsOwn(before, after, tag);
    }
    if (r != DeleteResult::Failed && r != DeleteResult::Deleted) std::abort();
    if (abnormal) std::abort();
    return 0;
  }

  DataStore store;
  uint8_t declined = 0;
  const RegisterResult r = TOUROKU(store, sg1, row, declined, &abnormal);
  store.closeAll();
  const std::string after = f.bytes(kNyuukinDb);
  if (abnormal) std::abort();
  if (r == RegisterResult::Failed) {
    if (after != before) std::abort();
    return 0;
  }
  if (r != RegisterResult::Registered) std::abort();
  int32_t largest = 0;
  const std::optional<size_t> reached = WritesAt(before, largest);
  if (!reached) std::abort();  // written where no walk finds it
  const size_t at = *reached;
  if (op == 0 && FlagsOnly(before.substr(0, at), after.substr(0, at)) != 0) std::abort();
  if (op == 1) FlagsOnlyItsOwn(before.substr(0, at), after.substr(0, at), tag);
  // The bytes written are one record of the number, live, and the row now leads to it.
  SpanReader tail(std::string_view(after).substr(at));
  NewkinRec rec;
  if (!Decode(tail, rec) || tail.remaining() != 0 || rec.Deleted || std::to_string(rec.PaymentNo) != sg1.cell(kNo, row))
    std::abort();
  if (sg1.rowTag(row) != PaymentTag(rec, static_cast<int64_t>(at))) std::abort();
  if (op == 0 && rec.PaymentNo <= largest) std::abort();  // a number already stored
  return 0;
}
