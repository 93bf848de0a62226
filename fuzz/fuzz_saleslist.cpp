// The sales list of a period over a damaged index, slip header or slip line file, then the
// staff totals or the date sort, the product totals and the menu sorts. No crash, the damage met
// told with the readers' codes, each once, and every amount cell of the lists is an amount. The
// staff totals are taken three ways, each checked against the lines it shows and all giving the
// same grid: straight after the list (the sums the list kept as it read its lines), after the
// cursor moved (the list's rows still to be made looked at) and after a sort (the rows, made by
// it, read one by one).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QCollator>
#include <QString>

#include "fuzz_folder.h"
#include "platform/datetime.h"
#include "platform/sjis.h"
#include "reports/listgrid.h"
#include "reports/saleslist.h"
#include "settings/gridhelpers.h"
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

// The staff rows (the fixed rows from 2) against the lines below them: every line counts under
// the row whose name the collation finds equal to its staff text, a line without staff under
// 担当なし, the last row; each row shows the sums of its lines' sales, cost and gross profit.
void StaffRowsShowTheirLines(const StringGrid& g) {
  const int first = g.fixedRows();
  if (first == 2) return;  // no staff member: no staff rows
  if (g.cell(kSStaff, 1) != sj("< 総合計 >")) std::abort();
  bool noStaff = false;
  for (int r = first; r < g.rowCount(); ++r)
    if (!KARA_CHK2(g, r) && g.cell(kSStaff, r).empty()) noStaff = true;
  const int named = first - 2 - (noStaff ? 1 : 0);
  if (named < 1 || (noStaff && g.cell(kSStaff, first - 1) != sj("担当なし"))) std::abort();
  struct Sums {
    Currency sales, cost, profit;
  };
  std::vector<Sums> sums(static_cast<size_t>(first - 2));
  std::map<std::string, int> rowOf;  // staff text -> its staff row
  for (int r = first; r < g.rowCount(); ++r) {
    if (KARA_CHK2(g, r)) continue;
    const std::string staff(g.cell(kSStaff, r));
    auto at = rowOf.find(staff);
    if (at == rowOf.end()) {
      int row = staff.empty() ? first - 1 : -1;
      for (int s = 2; s < 2 + named && row < 0; ++s)
        if (SortCollator().compare(fromSjis(staff), fromSjis(g.cell(kSStaff, s))) == 0) row = s;
      if (row < 0) std::abort();  // a staff member without a row
      at = rowOf.emplace(staff, row).first;
    }
    Sums& t = sums[static_cast<size_t>(at->second - 2)];
    t.sales += MoneyOrZero(g.cell(kSSales, r));
    t.cost += MoneyOrZero(g.cell(kSCostAmount, r));
    t.profit += MoneyOrZero(g.cell(kSProfit, r));
  }
  for (int r = 2; r < first; ++r) {
    const Sums& t = sums[static_cast<size_t>(r - 2)];
    if (MoneyOrZero(g.cell(kSAmount, r)) != t.sales || MoneyOrZero(g.cell(kSCostAmount, r)) != t.cost ||
        MoneyOrZero(g.cell(kSProfit, r)) != t.profit)
      std::abort();
  }
}

bool SameCells(const StringGrid& a, const StringGrid& b) {
  if (a.rowCount() != b.rowCount() || a.fixedRows() != b.fixedRows()) return false;
  for (int r = 0; r < a.rowCount(); ++r)
    if (a.rowCells(r) != b.rowCells(r)) return false;
  return true;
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
  const SalesRun run = URIAGE_DATA(grid, from, to, customer, store.slipIndex());
  store.closeAll();
  // The damage the list meets is told with the readers' codes, each once: a line it cannot read
  // or an entry whose lines are not where it points (172), a header it cannot read or an entry
  // whose header is not the slip's (102).
  std::vector<std::string> told;
  for (const RecordedBox& b : f.boxes().boxes) told.push_back(b.text);
  for (const std::string& t : told)
    if ((t != "Read Error(102)" && t != "Read Error(172)") || std::count(told.begin(), told.end(), t) > 1) std::abort();
  if (customer == kTantou) {
    // Copies keep the list's rows still to be made, under a stamp of their own.
    StringGrid moved = grid, sorted = grid;
    if (!run.inListOrder) {
      SortTan(grid);
      SortTan(moved);
    }
    TAN_KEI(grid);  // as the window takes them
    StaffRowsShowTheirLines(grid);
    moved.setRow(moved.rowCount() - 1);
    TAN_KEI(moved);
    StaffRowsShowTheirLines(moved);
    SortTan(sorted);  // reads, and so makes, every row
    TAN_KEI(sorted);
    StaffRowsShowTheirLines(sorted);
    if (!SameCells(grid, moved) || !SameCells(grid, sorted)) std::abort();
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
