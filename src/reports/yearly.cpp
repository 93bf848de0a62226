#include "reports/yearly.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "controls/tohalfwidth.h"
#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "reports/listgrid.h"
#include "settings/gridhelpers.h"
#include "settings/textfile.h"
#include "store/customers.h"
#include "store/datastore.h"
#include "store/recordio.h"
#include "store/taxmath.h"

namespace vm::reports {

namespace {
DateTime Day(DateTime d) { return std::trunc(d); }
}  // namespace

YearPeriods KIKAN(DateTime begin, int yearOffset) {
  YearPeriods y;
  std::array<DateTime, 13> start{}, end{};
  start[1] = yearOffset == 0 ? begin : IncYear(begin, yearOffset);
  for (int k = 1; k <= 12; ++k) {
    end[k] = IncMonth(start[k], 1) - 1;
    if (k < 12) start[k + 1] = IncMonth(start[k], 1);
  }
  y.PrevMonthStart = Day(IncMonth(start[1], -1));
  for (int k = 1; k <= 12; ++k) {
    y.MonthStart[k] = Day(start[k]);
    y.MonthEnd[k] = Day(end[k]);
  }
  return y;
}

ClosingPeriods KIKAN3(const YearPeriods& y, int d) {
  ClosingPeriods c;
  std::array<DateTime, 13> start{}, end{};
  start[1] = y.PrevMonthStart + d;
  for (int k = 1; k <= 12; ++k) {
    end[k] = IncMonth(start[k], 1) - 1;
    if (k < 12) start[k + 1] = IncMonth(start[k], 1);
  }
  for (int k = 1; k <= 12; ++k) {
    c.ClosingStart[k] = Day(start[k]);
    c.ClosingEnd[k] = Day(end[k]);
  }
  return c;
}

std::array<int, 12> FiscalMonths(DateTime begin) {
  int y = 0, m = 0, d = 0;
  DecodeDate(begin, y, m, d);
  if (m < 1) m = 1;
  std::array<int, 12> out{};
  for (int i = 0; i < 12; ++i) out[static_cast<size_t>(i)] = (m - 1 + i) % 12 + 1;
  return out;
}

void LayoutYearGrid(StringGrid& grid, DateTime begin) {
  grid.setColCount(kYearCols);
  if (grid.rowCount() < kYearStartRows) grid.setRowCount(kYearStartRows);
  grid.setFixedCols(4);
  grid.setFixedRows(2);
  grid.setDefaultColWidth(80);
  grid.setCell(0, 0, sj("№"));
  grid.setCell(1, 0, sj("コード"));
  grid.setCell(2, 0, "ID");
  grid.setCell(3, 0, sj("顧　　　客　　　名"));
  grid.setCell(4, 0, sj("繰越"));
  const auto months = FiscalMonths(begin);
  for (int m = 1; m <= 12; ++m) {
    const std::string n = std::to_string(months[static_cast<size_t>(m - 1)]);
    grid.setCell(SalesCol(m), 0, n + sj("月売上"));
    grid.setCell(TaxCol(m), 0, "(" + n + sj("月税)"));
    grid.setCell(PaymentCol(m), 0, n + sj("月入金"));
    grid.setCell(BalanceCol(m), 0, n + sj("月残高"));
  }
  grid.setCell(3, 1, sj("【　総　合　計　】"));
  static constexpr int widths[4] = {35, 47, 25, 230};
  for (int c = 0; c < 4; ++c) grid.setColWidth(c, widths[c]);
  for (int c = 53; c < kYearCols; ++c) grid.setColWidth(c, -1);
  for (int r = 2; r < grid.rowCount(); ++r) grid.setCell(0, r, std::to_string(r - 1));
}

void ClearYearTable(StringGrid& grid) {
  grid.clearRow(1);
  grid.setCell(3, 1, sj("【　総　合　計　】"));
  for (int r = 2; r < grid.rowCount(); ++r) {
    grid.clearRow(r);
    grid.setCell(0, r, std::to_string(r - 1));
  }
}

namespace {

void PutI32(std::string& b, int32_t v) {
  char x[4];
  StoreI32(x, v);
  b.append(x, 4);
}
void PutI64(std::string& b, int64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
}
void PutDouble(std::string& b, double d) {
  int64_t bits;
  std::memcpy(&bits, &d, 8);
  PutI64(b, bits);
}
int64_t GetI64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return static_cast<int64_t>(v);
}
double GetDouble(const char* p) {
  const int64_t bits = GetI64(p);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

void WriteExtract(const char* name, const std::string& bytes) {
  auto out = FileStream::open(ProgramFile(name), OpenMode::Create);
  if (!out || (!bytes.empty() && !out->write(bytes.data(), bytes.size())))
    throw std::runtime_error(std::string("cannot write ") + name);
}

bool InYear(const YearPeriods& y, DateTime d) {
  return d >= y.PrevMonthStart && WholeDays(d) <= y.MonthEnd[12];
}

}  // namespace

void TEMP_DB(const YearPeriods& y) {
  std::error_code ec;
  std::filesystem::remove(ProgramFile(kYearSlipExtract), ec);
  std::filesystem::remove(ProgramFile(kYearPaymentExtract), ec);
  if (DataFileExists(kSeikyuu1Db)) {
    auto s = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);
    if (!s) throw std::runtime_error("cannot open seikyuu1.db");
    std::string out;
    WalkRecords<DataRec>(*s, 0, &SEQ1_READ_Rec, [&](int64_t, const DataRec& h) {
      if (h.Deleted || !InYear(y, h.SlipDate)) return true;
      PutI32(out, h.K_CODE);
      PutDouble(out, h.SlipDate);
      PutI64(out, h.GrossAmount.raw);
      PutI64(out, (h.IKKATU == 1 ? h.TaxableAmount : h.TaxAmount).raw);
      return true;
    });
    WriteExtract(kYearSlipExtract, out);
  }
  if (DataFileExists(kNyuukinDb)) {
    auto s = OpenDataFile(kNyuukinDb, OpenMode::ReadOnly);
    if (!s) throw std::runtime_error("cannot open nyuukin.db");
    std::string out;
    WalkRecords<NewkinRec>(*s, 0, &NEWKIN_READ_Rec, [&](int64_t, const NewkinRec& p) {
      if (p.Deleted || !InYear(y, p.PaymentDate)) return true;
      PutI32(out, p.K_CODE);
      PutDouble(out, p.PaymentDate);
      PutI64(out, p.PaymentAmount.raw);
      return true;
    });
    WriteExtract(kYearPaymentExtract, out);
  }
}

YearExtracts ReadYearExtracts() {
  YearExtracts ex;
  if (auto bytes = ReadWholeFile(ProgramFile(kYearSlipExtract))) {
    ex.slipsPresent = true;
    for (size_t at = 0; at + kYearSlipEntrySize <= bytes->size(); at += kYearSlipEntrySize) {
      const char* p = bytes->data() + at;
      YearSlipEntry e{LoadI32(p), GetDouble(p + 4), Currency::fromRaw(GetI64(p + 12)),
                      Currency::fromRaw(GetI64(p + 20))};
      ex.slips[e.K_CODE].push_back(e);
    }
  }
  if (auto bytes = ReadWholeFile(ProgramFile(kYearPaymentExtract))) {
    ex.paymentsPresent = true;
    for (size_t at = 0; at + kYearPaymentEntrySize <= bytes->size(); at += kYearPaymentEntrySize) {
      const char* p = bytes->data() + at;
      YearPaymentEntry e{LoadI32(p), GetDouble(p + 4), Currency::fromRaw(GetI64(p + 12))};
      ex.payments[e.K_CODE].push_back(e);
    }
  }
  return ex;
}

namespace {
// The month (1..12) whose period holds the whole day d, 0 when none.
int MonthOf(const YearPeriods& y, int d) {
  for (int m = 1; m <= 12; ++m)
    if (y.MonthStart[m] <= d && d <= y.MonthEnd[m]) return m;
  return 0;
}
int ClosingOf(const ClosingPeriods& c, int d) {
  for (int k = 1; k <= 12; ++k)
    if (c.ClosingStart[k] <= d && d <= c.ClosingEnd[k]) return k;
  return 0;
}
}  // namespace

void KEISAN(StringGrid& grid, int& nextRow, const KyakuRec& k, const YearPeriods& y,
            const ClosingPeriods* closing, const YearExtracts& ex) {
  std::array<Currency, 13> sales{}, tax{}, paid{};
  const bool bulk = k.IKKATU == 1;
  const bool byClosing = bulk && k.SIMEBI != kSimebiMonthEnd && closing;
  if (auto it = ex.slips.find(k.K_CODE); it != ex.slips.end()) {
    for (const YearSlipEntry& e : it->second) {
      const int d = WholeDays(e.SlipDate);
      if (const int m = MonthOf(y, d)) {
        sales[m] += e.GrossAmount;
        if (!bulk || k.SIMEBI == kSimebiMonthEnd) tax[m] += e.TaxBase;
      }
      if (byClosing)
        if (const int c = ClosingOf(*closing, d)) tax[c] += e.TaxBase;
    }
  }
  if (auto it = ex.payments.find(k.K_CODE); it != ex.payments.end()) {
    for (const YearPaymentEntry& e : it->second)
      if (const int m = MonthOf(y, WholeDays(e.PaymentDate))) paid[m] += e.PaymentAmount;
  }
  bool any = k.KZAN.raw != 0;
  for (int m = 1; m <= 12; ++m) any = any || sales[m].raw != 0 || paid[m].raw != 0;
  if (!any) return;

  const int r = nextRow;
  if (r > grid.rowCount() - 1) grid.setRowCount(r + 1);
  grid.setCell(0, r, std::to_string(r - 1));
  grid.setCell(1, r, std::to_string(k.K_CODE));
  grid.setCell(2, r, k.FURI.substr(0, 2));
  grid.setCell(3, r, k.NAME1);
  grid.setCell(4, r, AmountText(k.KZAN));
  if (bulk) {
    grid.setCell(kYearBulkFlagCol, r, "1");
    grid.setCell(kYearRoundingCol, r, std::to_string(k.RoundingMode % 10));
  }
  for (int m = 1; m <= 12; ++m) {
    if (sales[m].raw == 0) continue;
    if (!bulk) {
      grid.setCell(SalesCol(m), r, AmountText(sales[m]));
      grid.setCell(TaxCol(m), r, AmountText(tax[m]));
      continue;
    }
    const long double b = static_cast<long double>(tax[m].raw) / Currency::kScale;
    int64_t t;
    if (k.RoundingMode == 0) t = static_cast<int64_t>(std::trunc(Round15(b * 0.05L)));
    else if (k.RoundingMode == 1) t = Ceil_New(b);
    else t = Roundoff(b * 0.05L);
    grid.setCell(TaxCol(m), r, std::to_string(t));
    sales[m] += Currency::fromYen(Roundoff(b * 0.05L));
    grid.setCell(SalesCol(m), r, AmountText(sales[m]));
  }
  for (int m = 1; m <= 12; ++m)
    if (paid[m].raw != 0) grid.setCell(PaymentCol(m), r, AmountText(paid[m]));
  Currency bal = k.KZAN;
  for (int m = 1; m <= 12; ++m) {
    bal += sales[m] - paid[m];
    grid.setCell(BalanceCol(m), r, AmountText(bal));
  }
  ++nextRow;
}

void KEI(StringGrid& grid) {
  for (int c = 4; c <= 53; ++c) {
    Currency sum;
    for (int r = 2; r < grid.rowCount(); ++r) {
      const std::string& t = grid.cell(c, r);
      if (t.empty()) continue;
      if (auto v = Currency::parse(t)) sum += *v;
    }
    grid.setCell(c, 1, AmountText(sum));
  }
}

YearRun RunYear(StringGrid& grid, DateTime begin, int yearOffset) {
  int nextRow = 2;
  for (int r = 2; r < grid.rowCount(); ++r) {
    grid.clearRow(r);
    grid.setCell(0, r, std::to_string(r - 1));
  }
  const YearPeriods y = KIKAN(begin, yearOffset);
  if (!DataFileExists(kKokyakuDb)) {
    ShowInfo(sj("顧客データがありません。"));
    return YearRun::NoCustomers;
  }
  TEMP_DB(y);
  const YearExtracts ex = ReadYearExtracts();
  if (!ex.slipsPresent && !ex.paymentsPresent) {
    ShowInfo(sj("データがありません。(01)"));
    return YearRun::NoData;
  }
  std::vector<KyakuRec> customers;
  ReadLiveCustomers("", customers);  // a record that cannot be read ends the list there
  for (const KyakuRec& k : customers) {
    if (k.IKKATU == 1 && k.SIMEBI != kSimebiMonthEnd) {
      const ClosingPeriods c = KIKAN3(y, k.SIMEBI);
      KEISAN(grid, nextRow, k, y, &c, ex);
    } else {
      KEISAN(grid, nextRow, k, y, nullptr, ex);
    }
  }
  KEI(grid);
  return YearRun::Done;
}

namespace {
void NumberRows(StringGrid& grid) {
  for (int r = 2; r < grid.rowCount(); ++r) grid.setCell(0, r, std::to_string(r - 1));
}
// Writes `rows` back from row 2 and the rows left out after them.
void WriteBack(StringGrid& grid, const std::vector<std::vector<std::string>>& rows,
               const std::vector<std::vector<std::string>>& rest) {
  int r = 2;
  for (const auto& cells : rows) grid.setRowCells(r++, cells);
  for (const auto& cells : rest) grid.setRowCells(r++, cells);
  NumberRows(grid);
}
}  // namespace

void SORT_NUMERIC2(StringGrid& grid, int column) {
  struct Row {
    QCollatorSortKey key;
    std::vector<std::string> cells;
  };
  std::vector<Row> rows;
  std::vector<std::vector<std::string>> rest;
  for (int r = 2; r < grid.rowCount(); ++r) {
    if (grid.cell(1, r).empty()) {
      rest.push_back(grid.rowCells(r));
      continue;
    }
    rows.push_back(
        {SortCollator().sortKey(fromSjis(Padded(grid.cell(column, r), 17))), grid.rowCells(r)});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return b.key.compare(a.key) < 0; });
  std::vector<std::vector<std::string>> sorted;
  for (Row& row : rows) sorted.push_back(std::move(row.cells));
  WriteBack(grid, sorted, rest);
}

void SortByReading(StringGrid& grid, int column) {
  const std::string last = sj("輪");
  SortRowsByKey(grid, 2, [&](const StringGrid& g, int r) {
    const std::string& t = g.cell(column, r);
    return t.empty() ? last : t;
  });
  NumberRows(grid);
}

void SORT_NUMERIC(StringGrid& grid, int column) {
  std::vector<std::pair<int, std::vector<std::string>>> rows;
  std::vector<std::vector<std::string>> rest;
  for (int r = 2; r < grid.rowCount(); ++r) {
    if (KARA_CHK2(grid, r)) rest.push_back(grid.rowCells(r));
    else rows.emplace_back(StrToIntDef(grid.cell(column, r), 0), grid.rowCells(r));
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::vector<std::string>> sorted;
  for (auto& row : rows) sorted.push_back(std::move(row.second));
  WriteBack(grid, sorted, rest);
}

int MonthJumpColumn(const StringGrid& grid, const std::string& caption) {
  const std::string head = caption + sj("月残高");
  for (int c = 5; c <= 55; ++c) {
    if (grid.cell(c, 0).compare(0, head.size(), head) == 0) return c <= 8 ? 4 : c;
  }
  return -1;
}

int KanaRow(const StringGrid& grid, const std::string& kana) {
  for (int r = 2; r < grid.rowCount(); ++r) {
    const std::string id = ToHalfWidth(grid.cell(2, r));
    if (!kana.empty() && id.compare(0, kana.size(), kana) == 0) return r;
  }
  return -1;
}

}  // namespace vm::reports
