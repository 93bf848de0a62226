#include "reports/saleslist.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "reports/listgrid.h"
#include "settings/gridhelpers.h"
#include "settings/inifile.h"
#include "slipentry/calc.h"
#include "store/datastore.h"
#include "store/recordio.h"

namespace vm::reports {

namespace {

constexpr const char* kPrintIni = "PRINT.INI";

bool ProfitRatio() { return IniFlag(kPrintIni, "[利益率]="); }

// Whole yen cut toward zero, as text.
std::string IntText(Currency c) { return std::to_string(c.raw / Currency::kScale); }

// The tax-free base of a line of a tax-included slip: the amount / 1.05 rounded up, whole yen.
int64_t IncludedBase(Currency amount) {
  const int64_t q = amount.raw / 10500;
  const int64_t r = amount.raw % 10500;
  return (r > 0) ? q + 1 : q;
}

// What a listed line keeps for the join with its header.
struct PendingLine {
  int row;
  int32_t number;
  Currency amount, cost;
  bool exempt;
};

}  // namespace

std::string RatioHeading() { return ProfitRatio() ? sj("利益率") : sj("原価率"); }

void ResetListGrid(StringGrid& grid) {
  grid.setFixedRows(2);
  for (int r = 1; r < grid.rowCount(); ++r) grid.clearRow(r);
  grid.setRowCount(kListStartRows);
  for (int r = 2; r < kListStartRows; ++r) grid.setCell(0, r, std::to_string(r - 1));
}

void LayoutSalesGrid(StringGrid& grid, const MainGridHeadings& main) {
  grid.setColCount(kSalesCols);
  ResetListGrid(grid);
  auto named = [&](const IniKey& key, const std::string& fallback) {
    return IniText(kPrintIni, key, fallback);
  };
  const std::array<std::string, kSalesCols> heads = {
      sj("№"),
      sj("日付"),
      sj("請求№"),
      named("[品名の変更]=", sj("品名")),
      named("[形状]=", sj("形状・寸法")),
      named("[数量]=", main.heads[5]),
      named("[単位]=", main.heads[6]),
      named("[単価]=", main.heads[7]),
      main.heads[8],
      named("[金額]=", main.heads[9]),
      main.heads[10],
      sj("粗利"),
      RatioHeading(),
      sj("コード"),
      sj("顧　　客　　名"),
      sj("課税"),
      sj("担当者"),
      std::string(),
      std::string()};
  static constexpr int widths[kSalesCols] = {40, 70, 50, 460, -1, 60, 40, 70, 70, 70,
                                             70, 70, 60, 50,  250, 50, 120, -1, -1};
  for (int c = 0; c < kSalesCols; ++c) {
    grid.setCell(c, 0, heads[static_cast<size_t>(c)]);
    grid.setColWidth(c, widths[c]);
  }
  if (main.sunpou) {
    grid.setColWidth(kSItem, 305);
    grid.setColWidth(kSShape, 155);
  }
  grid.setCell(kSItem, 1, sj("【　総　合　計　】"));
}

SalesRun URIAGE_DATA(StringGrid& grid, DateTime from, DateTime to, const std::string& customer,
                     FileStream* slipIndex, const std::function<void(int)>& progress) {
  SalesRun run;
  if (!DataFileExists(kSeikyuu1Db)) return run;
  auto s1 = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
  if (!s1) {
    run.failed = true;
    return run;
  }
  std::unique_ptr<FileStream> s2;
  if (DataFileExists(kSeikyuu2Db)) {
    s2 = OpenDataFile(kSeikyuu2Db, OpenMode::ReadOnly);
    if (!s2) run.failed = true;
  }

  Currency sumNet, sumCost;
  const bool profit = ProfitRatio();
  if (s2) {
    const int first = WholeDays(from), last = WholeDays(to);
    const bool oneCustomer = !customer.empty() && customer != kTantou;
    std::vector<PendingLine> pending;
    int next = 2;
    const int64_t size = s2->size();
    const bool walked = WalkRecords<SeqRec>(*s2, 0, &SEQ2_READ_Rec, [&](int64_t, const SeqRec& l) {
      if (l.Deleted || l.Quantity.raw == 0) return true;
      if (l.SlipDate < first || WholeDays(l.SlipDate) > last) return true;
      if (oneCustomer && std::to_string(l.K_CODE) != customer) return true;
      if (progress && size > 0)
        progress(static_cast<int>(std::lround(double(s2->position()) / double(size) * 100)));
      if (next >= grid.rowCount()) {
        grid.setRowCount(next + 1);
        grid.clearRow(next);
      }
      const int r = next;
      grid.setCell(kSNo, r, std::to_string(r - 1));
      grid.setCell(kSDate, r, FormatDateTime("yyyy/MM/dd", l.SlipDate));
      grid.setCell(kSSlip, r, std::to_string(l.BANGOU));
      grid.setCell(kSItem, r, l.ItemName);
      grid.setCell(kSShape, r, l.Shape);
      grid.setCell(kSQty, r, l.Quantity.toPlainText());
      grid.setCell(kSUnit, r, l.Unit);
      grid.setCell(kSPrice, r, l.UnitPrice.raw != 0 ? l.UnitPrice.toPlainText() : std::string());
      grid.setCell(kSCost, r, l.UnitPrice.raw != 0 ? l.UnitCost.toPlainText() : std::string());
      grid.setCell(kSAmount, r, l.Amount.raw != 0 ? l.Amount.toPlainText() : std::string());
      grid.setCell(kSCostAmount, r, l.CostAmount.toPlainText());
      grid.setCell(kSRatio, r, l.RateText);
      const std::string number = std::to_string(l.BANGOU), rowText = std::to_string(r);
      grid.setCell(kSOrderKey, r,
                   FormatDateTime("yyyy/MM/dd", l.SlipDate) + Padded(number, 7) +
                       Padded(rowText, 7));
      pending.push_back({r, l.BANGOU, l.Amount, l.CostAmount, l.ExemptMark == "1"});
      ++next;
      return true;
    });
    if (!walked) run.failed = true;

    // The headers: the first live index entry of each number, then one walk of seikyuu1.db that
    // keeps the headers at those offsets.
    std::unordered_map<int32_t, int64_t> offsetOf;
    if (!pending.empty() && slipIndex) {
      std::unordered_set<int32_t> wanted;
      for (const PendingLine& p : pending) wanted.insert(p.number);
      std::vector<SlipIndexEntry> entries;
      if (ReadSlipIndex(*slipIndex, entries)) {
        for (const SlipIndexEntry& e : entries) {
          if (e.FormatVersion < kOldestGoodFormat) Beep();
          if (e.Deleted || !wanted.count(e.BANGOU)) continue;
          offsetOf.emplace(e.BANGOU, e.HeaderOffset);
        }
      } else {
        run.failed = true;
      }
    }
    std::unordered_map<int64_t, DataRec> headerAt;
    if (!offsetOf.empty()) {
      std::unordered_set<int64_t> offsets;
      for (const auto& [n, off] : offsetOf) offsets.insert(off);
      WalkRecords<DataRec>(*s1, 0, &SEQ1_READ_Rec, [&](int64_t at, const DataRec& h) {
        if (offsets.count(at)) headerAt.emplace(at, h);
        return headerAt.size() < offsets.size();
      });
    }

    int32_t lastAdded = 0;
    bool anyAdded = false;
    const std::string sotozei = sj("外税"), utizei = sj("内税"), hizei = sj("非税"),
                      ikkatu = sj("一括");
    for (const PendingLine& p : pending) {
      auto o = offsetOf.find(p.number);
      if (o == offsetOf.end()) continue;
      auto h = headerAt.find(o->second);
      if (h == headerAt.end()) continue;
      const DataRec& hd = h->second;
      const int r = p.row;
      grid.setCell(kSStaff, r, hd.Tanto);
      if (hd.Deleted || hd.BANGOU != p.number) continue;
      grid.setCell(kSCode, r, std::to_string(hd.K_CODE));
      grid.setCell(kSName, r, hd.NAME1);
      if (!anyAdded || p.number != lastAdded) {
        sumNet += hd.NetAmount;
        sumCost += hd.CostTotal;
        lastAdded = p.number;
        anyAdded = true;
        grid.setCell(kSProfit, r, (hd.NetAmount - hd.CostTotal).toPlainText());
        grid.setCell(kSSales, r, hd.NetAmount.toPlainText());
      }
      std::string cls;
      if (hd.TaxKind == 0) cls = sotozei;
      else if (hd.TaxKind == 1) cls = utizei;
      else if (hd.TaxKind == 2) cls = hizei;
      if (p.exempt) cls = hizei;
      if (hd.IKKATU != 0) cls = ikkatu;
      grid.setCell(kSTaxClass, r, cls);
      const bool included = hd.TaxKind == 1;
      if (included) run.taxIncluded = true;
      if (!included) {
        grid.setCell(kSProfit, r, (p.amount - p.cost).toPlainText());
        grid.setCell(kSSales, r, p.amount.toPlainText());
      }
      std::string ratio;
      if (included) {
        const int64_t b = IncludedBase(p.amount);
        const std::string base = std::to_string(b);
        ratio = profit ? WARIZAN((Currency::fromYen(b) - p.cost).toPlainText(), base)
                       : WARIZAN(IntText(p.cost), base);
      } else {
        ratio = profit ? WARIZAN(IntText(p.amount - p.cost), IntText(p.amount))
                       : WARIZAN(IntText(p.cost), IntText(p.amount));
      }
      grid.setCell(kSRatio, r, ratio);
    }
  }

  grid.setCell(kSAmount, 1, sumNet.toPlainText());
  grid.setCell(kSCostAmount, 1, sumCost.toPlainText());
  grid.setCell(kSProfit, 1, (sumNet - sumCost).toPlainText());
  grid.setCell(kSRatio, 1,
               profit ? WARIZAN(IntText(sumNet - sumCost), IntText(sumNet))
                      : WARIZAN(IntText(sumCost), IntText(sumNet)));
  grid.setCell(kSRatio, 0, profit ? sj("利益率") : sj("原価率"));
  return run;
}

void SortSalesByDate(StringGrid& grid) {
  SortRowsByKey(grid, grid.fixedRows(),
                [](const StringGrid& g, int r) { return g.cell(kSOrderKey, r); });
}

void SortTan(StringGrid& grid) {
  SortRowsByKey(grid, grid.fixedRows(), [](const StringGrid& g, int r) {
    const std::string& staff = g.cell(kSStaff, r);
    if (staff.empty()) return std::string(40, '9') + g.cell(kSOrderKey, r);
    return Padded(staff, 40) + g.cell(kSOrderKey, r);
  });
}

void SortSalesByItem(StringGrid& grid) {
  SortRowsByKey(grid, grid.fixedRows(), [](const StringGrid& g, int r) {
    return g.cell(kSItem, r) + ZeroPad(g.cell(kSItem, r), 200) + g.cell(kSStaff, r);
  });
}

void SortSalesByCustomer(StringGrid& grid) {
  SortRowsByKey(grid, grid.fixedRows(), [](const StringGrid& g, int r) {
    return Padded(g.cell(kSCode, r), 7) + g.cell(kSOrderKey, r);
  });
}

namespace {
// A cell as a whole number of the signed 32-bit range; anything else counts 0.
int64_t WholeOrZero(const std::string& text) {
  if (text.empty()) return 0;
  return StrToIntDef(text, 0);
}
}  // namespace

void TAN_KEI(StringGrid& grid) {
  QCollator col{QLocale(QLocale::Japanese, QLocale::Japan)};
  col.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<std::pair<QString, std::string>> names;  // sorted, distinct under the collation
  bool noStaff = false;
  for (int r = 2; r < grid.rowCount(); ++r) {
    if (grid.cell(kSSlip, r).empty()) continue;
    const std::string& staff = grid.cell(kSStaff, r);
    if (staff.empty()) {
      noStaff = true;
      continue;
    }
    const QString q = fromSjis(staff);
    auto it = std::lower_bound(names.begin(), names.end(), q,
                               [&](const auto& a, const QString& b) { return col.compare(a.first, b) < 0; });
    if (it != names.end() && col.compare(it->first, q) == 0) continue;
    names.insert(it, {q, staff});
  }
  if (names.empty()) return;

  const int k = static_cast<int>(names.size());
  const int inserted = k + (noStaff ? 1 : 0);
  // Insert all the staff rows at once: the lines move down by `inserted` rows.
  std::vector<std::vector<std::string>> lines;
  for (int r = 2; r < grid.rowCount(); ++r) lines.push_back(grid.rowCells(r));
  grid.setRowCount(grid.rowCount() + inserted);
  for (int i = 0; i < inserted; ++i) grid.clearRow(2 + i);
  for (size_t i = 0; i < lines.size(); ++i) grid.setRowCells(2 + inserted + static_cast<int>(i), lines[i]);
  for (int i = 0; i < k; ++i) grid.setCell(kSStaff, 2 + i, names[static_cast<size_t>(i)].second);

  const bool profit = ProfitRatio();
  const int firstLine = 2 + inserted;
  // One pass over the lines: sums per staff text, matched byte for byte.
  struct Sums {
    int64_t s9 = 0, s10 = 0, s11 = 0;
  };
  std::unordered_map<std::string, Sums> sums;
  for (int r = firstLine; r < grid.rowCount(); ++r) {
    Sums& s = sums[grid.cell(kSStaff, r)];
    s.s9 += WholeOrZero(grid.cell(kSSales, r));
    s.s10 += WholeOrZero(grid.cell(kSCostAmount, r));
    s.s11 += WholeOrZero(grid.cell(kSProfit, r));
  }
  for (int s = 2; s < firstLine; ++s) {
    const std::string staff = (s < 2 + k) ? grid.cell(kSStaff, s) : std::string();
    const Sums t = sums[staff];
    grid.setCell(kSAmount, s, std::to_string(t.s9));
    grid.setCell(kSCostAmount, s, std::to_string(t.s10));
    grid.setCell(kSProfit, s, std::to_string(t.s11));
    // No ratio when cost and profit add up to nothing.
    const int64_t base = t.s10 + t.s11;
    grid.setCell(kSRatio, s,
                 base == 0 ? std::string()
                           : FormatFloat("###.#", double(profit ? t.s11 : t.s10) / double(base) * 100));
  }
  grid.setCell(kSStaff, 1, sj("< 総合計 >"));
  if (noStaff) grid.setCell(kSStaff, 1 + inserted, sj("担当なし"));
  grid.setFixedRows(k + (noStaff ? 3 : 2));
}

bool BuildProductTotals(const StringGrid& sg1, StringGrid& sgh) {
  sgh.setColCount(sg1.colCount());
  ResetListGrid(sgh);
  sgh.setRowCells(0, sg1.rowCells(0));
  sgh.setRowCells(1, sg1.rowCells(1));
  for (int c = 0; c < sg1.colCount(); ++c) sgh.setColWidth(c, sg1.colWidth(c));
  for (int c : {kSDate, kSSlip, kSPrice, kSCost, kSProfit, kSCode, kSName, kSStaff})
    sgh.setColWidth(c, -1);

  struct Product {
    int row;
    Currency qty, amount, cost;
    int merged = 1;
  };
  std::map<std::array<std::string, 3>, Product> byKey;
  int next = 2;
  for (int r = 2; r < sg1.rowCount(); ++r) {
    if (KARA_CHK2(sg1, r)) continue;
    const std::array<std::string, 3> key = {Trim2(sg1.cell(kSItem, r)), Trim2(sg1.cell(kSShape, r)),
                                            sg1.cell(kSTaxClass, r)};
    auto it = byKey.find(key);
    if (it != byKey.end()) {
      Product& p = it->second;
      p.qty += MoneyOrZero(sg1.cell(kSQty, r));
      p.amount += MoneyOrZero(sg1.cell(kSAmount, r));
      p.cost += MoneyOrZero(sg1.cell(kSCostAmount, r));
      ++p.merged;
      continue;
    }
    const std::string& shape = sg1.cell(kSShape, r);
    if (shape.empty() || shape == "0") continue;
    if (next >= sgh.rowCount()) sgh.setRowCount(next + 1);
    std::vector<std::string> cells = sg1.rowCells(r);
    cells[kSItem] = key[0];
    cells[kSShape] = key[1];
    sgh.setRowCells(next, cells);
    Product p{next, MoneyOrZero(cells[kSQty]), MoneyOrZero(cells[kSAmount]),
              MoneyOrZero(cells[kSCostAmount])};
    byKey.emplace(key, p);
    ++next;
  }
  for (auto& [key, p] : byKey) {
    if (p.merged < 2) continue;  // a row of one line keeps its own texts
    sgh.setCell(kSQty, p.row, p.qty.toPlainText());
    sgh.setCell(kSAmount, p.row, p.amount.toPlainText());
    sgh.setCell(kSCostAmount, p.row, p.cost.toPlainText());
  }
  SortRowsByKey(sgh, 2, [](const StringGrid& g, int r) { return g.cell(kSItem, r); });
  return true;
}

}  // namespace vm::reports
