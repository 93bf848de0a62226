// The statement of one customer over a damaged index, slip header, slip line or payment file.
// No crash; a read that failed leaves one message, every figure empty and the grid as a new
// computation starts it; otherwise every figure and amount cell is an amount, and the only
// message is the reader's one for a torn tail at the end of the damaged file (the figures are
// those of the whole records).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "billing/statement.h"
#include "fuzz_folder.h"
#include "platform/datetime.h"
#include "store/datastore.h"

using namespace vm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DamagedInput in;
  if (!fuzz::TakeInput(data, size, "fuzz_statement", in)) return 0;
  fuzz::Folder& f = fuzz::Folder::get();
  const uint8_t o = in.options;
  billing::StatementRequest req;
  req.customer = fuzz::BaseCustomer(f.base().stats.busiestCustomer);
  req.code = req.customer.K_CODE;
  req.customer.IKKATU = o & 0x10 ? 1 : 0;
  req.carryOff = o & 0x20;
  if (o & 0x40) req.customer.SIMEBI = 20;
  req.profitRate = o & 0x80;
  billing::PeriodInputs p;
  p.fiscalYearStart = EncodeDate(2024, 4, 1);
  p.yearOffset = (o >> 3) & 1 ? 0 : -1;
  p.selectedMonth = o % 12 + 1;
  p.simeText = std::to_string(req.customer.SIMEBI);
  p.simebi = req.customer.SIMEBI;
  req.periods = billing::KIKAN_MONTH(p);

  DataStore store;
  StringGrid sg0(billing::kSg0Cols, billing::kSg0Rows);
  billing::ResetSg0(sg0);
  const billing::StatementResult r = billing::ComputeStatement(store, sg0, req);
  store.closeAll();
  if (r.readFailed) {
    if (f.boxes().boxes.size() != 1 || sg0.rowCount() != billing::kSg0Rows) std::abort();
    for (const std::string& k : r.KIN)
      if (!k.empty()) std::abort();
    for (int row = 1; row < sg0.rowCount(); ++row)
      for (int col = 1; col < sg0.colCount(); ++col)
        if (!sg0.cell(col, row).empty()) std::abort();
    return 0;
  }
  // Figures built after a message: only from the whole records before a torn tail of the file
  // (zeros followed by anything are damage in the middle, which fails the statement).
  const std::vector<RecordedBox>& boxes = f.boxes().boxes;
  if (boxes.size() > 1 || (boxes.size() == 1 && !fuzz::TornTailTold(in, boxes[0].text))) std::abort();
  for (const std::string& k : r.KIN)
    if (!k.empty() && !Currency::parse(k)) std::abort();
  for (int row = 1; row < sg0.rowCount(); ++row)
    for (int col : {billing::kColQty, billing::kColPrice, billing::kColCost, billing::kColAmount,
                    billing::kColCostAmount}) {
      const std::string& t = sg0.cell(col, row);
      if (!t.empty() && !Currency::parse(t)) std::abort();
    }
  return 0;
}
