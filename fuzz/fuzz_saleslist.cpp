// The sales list of a period over a damaged index, slip header or slip line file, then the
// staff totals or the date sort, the product totals and the menu sorts. No crash, the damage met
// told with the readers' codes, each once, and every amount cell of the lists is an amount.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_folder.h"
#include "platform/datetime.h"
#include "reports/saleslist.h"
#include "store/datastore.h"

using namespace vm;
using namespace vm::reports;

namespace {

void Amounts(const StringGrid& g) {
  for (int r = 1; r < g.rowCount(); ++r)
    for (int c : {kSQty, kSPrice, kSCost, kSAmount, kSCostAmount, kSProfit, kSSales}) {
      const std::string& t = g.cell(c, r);
      if (!t.empty() && !Currency::parse(t)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::DamagedInput in;
  if (!fuzz::TakeInput(data, size, "fuzz_saleslist", in)) return 0;
  fuzz::Folder& f = fuzz::Folder::get();
  const uint8_t o = in.options;
  // Options: bits 0-1 every customer, the staff totals, the busiest customer; bit 2 one month.
  std::string customer;
  if ((o & 3) == 1) customer = kTantou;
  if ((o & 3) == 2) customer = std::to_string(f.base().stats.busiestCustomer);
  const DateTime from = o & 4 ? EncodeDate(2024, 2, 1) : EncodeDate(2023, 1, 1);
  const DateTime to = o & 4 ? EncodeDate(2024, 2, 29) : EncodeDate(2026, 1, 1);

  StringGrid grid(11, kListStartRows);
  MainGridHeadings h;
  for (int c = 0; c < 12; ++c) h.heads[static_cast<size_t>(c)] = "H" + std::to_string(c);
  h.sunpou = o & 8;
  LayoutSalesGrid(grid, h);
  DataStore store;
  URIAGE_DATA(grid, from, to, customer, store.slipIndex());
  store.closeAll();
  // The damage the list meets is told with the readers' codes, each once: a line it cannot read
  // or an entry whose lines are not where it points (172), a header it cannot read or an entry
  // whose header is not the slip's (102).
  std::vector<std::string> told;
  for (const RecordedBox& b : f.boxes().boxes) told.push_back(b.text);
  for (const std::string& t : told)
    if ((t != "Read Error(102)" && t != "Read Error(172)") || std::count(told.begin(), told.end(), t) > 1) std::abort();
  if (customer == kTantou) {
    SortTan(grid);
    TAN_KEI(grid);
  } else {
    SortSalesByDate(grid);
  }
  Amounts(grid);
  StringGrid sgh(kSalesCols, kListStartRows);
  BuildProductTotals(grid, sgh);
  Amounts(sgh);
  if (customer != kTantou) {
    SortSalesByItem(grid);
    SortSalesByCustomer(grid);
  }
  return 0;
}
