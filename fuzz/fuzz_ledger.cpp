// The ledger over a damaged slip or payment file: the extracts of the year and the ledger rows
// of one customer. No crash; an extract that could not be built whole is not left behind, after
// one message; extracts built after a message are those of the whole records before a torn tail
// at the end of the file; an extract that was built reads back whole and the ledger is built
// from it without a message; every balance is an amount.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_folder.h"
#include "payments/ledger.h"
#include "platform/datetime.h"
#include "platform/filestream.h"
#include "platform/sjis.h"
#include "store/recordio.h"

namespace {

using namespace vm;

template <class Rec>
void ReadsWhole(const char* name, bool (*reader)(FileStream&, Rec&)) {
  if (!fuzz::Folder::get().exists(name)) return;
  auto s = FileStream::open(ProgramFile(name), OpenMode::ReadOnly);
  if (!s || !WalkRecords<Rec>(*s, 0, reader, [](int64_t, const Rec&) { return true; })) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DamagedInput in;
  if (!fuzz::TakeInput(data, size, "fuzz_ledger", in)) return 0;
  fuzz::Folder& f = fuzz::Folder::get();
  // Options: bit 0 the one-off customer 999, bit 1 taxed in bulk, bit 2 the second year.
  const int32_t code = in.options & 1 ? 999 : f.base().stats.busiestCustomer;
  ledger::LedgerCustomer c = ledger::FromKyakuRec(fuzz::BaseCustomer(f.base().stats.busiestCustomer));
  c.K_CODE = code;
  c.IKKATU = in.options & 2 ? 1 : 0;
  c.TaxKind = static_cast<uint8_t>((in.options >> 3) % 3);
  const ledger::YearBounds y = ledger::KIKAN(EncodeDate(2023, 4, 1), in.options & 4 ? 1 : 0);

  if (!ledger::TEMP_DB(y)) {
    // Told once.
    if (f.boxes().boxes.size() != 1) std::abort();
    for (const char* t : {ledger::kSlipHeadersTmp, ledger::kSlipLinesTmp, ledger::kPaymentsTmp})
      if (f.exists(t)) std::abort();
    return 0;
  }
  // Extracts built after a message: only from the whole records before a torn tail of the file.
  const std::vector<RecordedBox>& told = f.boxes().boxes;
  if (told.size() > 1 || (told.size() == 1 && !fuzz::TornTailTold(in, told[0].text))) std::abort();
  ReadsWhole<DataRec>(ledger::kSlipHeadersTmp, &SEQ1_READ_Rec);
  ReadsWhole<SeqRec>(ledger::kSlipLinesTmp, &SEQ2_READ_Rec);
  ReadsWhole<NewkinRec>(ledger::kPaymentsTmp, &NEWKIN_READ_Rec);
  f.boxes().clear();

  StringGrid sg1(ledger::kColCount, ledger::kStartRows);
  ledger::ClearLedger(sg1);
  if (!ledger::BuildLedger(sg1, c, y) || !f.boxes().boxes.empty()) std::abort();
  for (int r = 1; r < sg1.rowCount(); ++r) {
    for (int col : {ledger::kDebit, ledger::kCredit, ledger::kBalance}) {
      const std::string& t = sg1.cell(col, r);
      if (!t.empty() && !Currency::parse(t)) std::abort();
    }
  }
  for (int item = 0; item <= 12; ++item) ledger::HANI(sg1, item, std::to_string(item) + sj("月"));
  return 0;
}
