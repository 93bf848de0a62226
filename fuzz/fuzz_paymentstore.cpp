// Registering, correcting and deleting a payment over a damaged nyuukin.db or set.db. No crash;
// a failure leaves nyuukin.db byte for byte as it was; a registration goes through only where the
// whole records from the start run to the end of the file or to a zero tail, writes its record
// right after them and flags earlier versions (a correction leaves exactly one live version, the
// new one); a new payment's number is above every one stored; a deletion flags at most one record.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "fuzz_folder.h"
#include "payments/paymentlist.h"
#include "payments/paymentstore.h"
#include "platform/sjis.h"
#include "store/datastore.h"
#include "store/recordio.h"

using namespace vm;
using namespace vm::payments;

namespace {

// after differs from before only in Deleted bytes set at record starts below before's end,
// and in what follows before's end. Returns how many bytes were flagged.
int FlagsOnly(const std::string& before, const std::string& after) {
  if (after.size() < before.size()) std::abort();
  int flagged = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    if (i < kDeletedOffset || before[i] != 0 || after[i] != 1) std::abort();
    ++flagged;
  }
  return flagged;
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
  if (op != 0) sg1.setCell(kNo, 2, std::to_string(number));
  sg1.setCell(kCode, 2, "1005");
  sg1.setCell(kName, 2, sj("山田商店"));
  sg1.setCell(kDate, 2, "2024/05/10");
  sg1.setCell(kAmount, 2, "12000");
  sg1.setCell(kClass, 2, sj("現　　金"));
  sg1.setCell(kDue, 2, "2024/08/31");
  sg1.setCell(kNote, 2, sj("五月分"));

  uint8_t abnormal = 0;
  if (op == 2) {
    DeleteResult r = DeleteResult::Failed;
    try {
      r = DELETE_NKN(sg1, 2, &abnormal);
    } catch (const std::runtime_error&) {
      return 0;  // nyuukin.db could not be opened: the standard error box
    }
    const std::string after = f.bytes(kNyuukinDb);
    if (r == DeleteResult::Failed && after != before) std::abort();
    if (r == DeleteResult::Deleted && (after.size() != before.size() || FlagsOnly(before, after) > 1))
      std::abort();
    if (r != DeleteResult::Failed && r != DeleteResult::Deleted) std::abort();
    if (abnormal) std::abort();
    return 0;
  }

  DataStore store;
  uint8_t declined = 0;
  const RegisterResult r = TOUROKU(store, sg1, 2, declined, &abnormal);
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
  FlagsOnly(before.substr(0, at), after);
  // The bytes written are one record of the number, live.
  SpanReader tail(std::string_view(after).substr(at));
  NewkinRec rec;
  if (!Decode(tail, rec) || tail.remaining() != 0 || rec.Deleted || std::to_string(rec.PaymentNo) != sg1.cell(kNo, 2))
    std::abort();
  if (op == 0 && rec.PaymentNo <= largest) std::abort();  // a number already stored
  if (op == 1) {
    auto s = OpenDataFile(kNyuukinDb, OpenMode::ReadOnly);
    int live = 0;
    if (!s || !WalkRecords<NewkinRec>(*s, 0, &NEWKIN_READ_Rec, [&](int64_t, const NewkinRec& p) {
          live += !p.Deleted && p.PaymentNo == number;
          return true;
        }) || live != 1)
      std::abort();
  }
  return 0;
}
