/*
 * Builds the yearly customer table: twelve fiscal months of sales, tax, payments and running
 * balance for each customer, with a totals row above. RunYear drives it: it clears the data rows,
 * gets the periods from KIKAN and, for a past year, the archived customer file. TEMP_DB then walks
 * the slip and payment files into two binary extracts that hold only live records of that year,
 * and ReadYearExtracts loads them grouped by customer code. KEISAN writes a row for each customer
 * with any amount, and KEI sums the amount columns into row 1. The remaining functions re-sort the
 * rows from row 2 down, renumber column 0, and find a month column or a row by reading for the
 * window.
 */
#include "reports/yearly.h"

#include <algorithm>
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

// Month numbers starting at begin's month and wrapping: for an April begin, i=0 gives (3+0)%12+1=4
// and i=9 gives 12%12+1=1, so 4..12 then 1..3. A month below 1 is taken as January.
std::array<int, 12> FiscalMonths(DateTime begin) {
  int y = 0, m = 0, d = 0;
  DecodeDate(begin, y, m, d);
  if (m < 1) m = 1;
  std::array<int, 12> out{};
  for (int i = 0; i < 12; ++i) out[static_cast<size_t>(i)] = (m - 1 + i) % 12 + 1;
  return out;
}

// Rows are only added, never removed, when the grid already has more than kYearStartRows. Columns
// from 53 on get width -1, and column 0 is numbered from 1 at row 2.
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

// Header row 0 stays; row 1 keeps only its total caption, and every data row is emptied but keeps
// its row number.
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
// Writes the 8 bytes least significant first; GetI64 reads them from p[7] down to p[0], so the two
// round-trip exactly.
void PutI64(std::string& b, int64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
}
// The double's bit pattern is copied through memcpy and stored as a 64-bit integer, so GetDouble
// restores the same value bit for bit.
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

// The extract is written whole or not at all; the error names the file and the reason.
void WriteExtract(const char* name, const std::string& bytes) {
  std::string error;
  if (!WriteFileReplacing(ProgramFile(name), bytes, &error)) throw std::runtime_error(error);
}

// A source the walk cannot open stops the run; a file refused for what it is has been reported.
std::unique_ptr<FileStream> OpenSource(std::string_view name) {
  auto s = OpenDataFile(name, OpenMode::ReadOnly);
  if (!s) throw std::runtime_error(PathToSjis(ProgramFile(name)) + sj(" を開けません。"));
  return s;
}

// Runs from PrevMonthStart up to the last month's end. Comparing WholeDays(d) lets a record dated
// with a time of day on the final day still count.
bool InYear(const YearPeriods& y, DateTime d) {
  return d >= y.PrevMonthStart && WholeDays(d) <= y.MonthEnd[12];
}

// One walk of a source into its extract, put(out, record) adding what the year takes of each
// record; a missing source leaves no extract. False, no extract written, when a record that is
// no torn tail cannot be read (after its reader's message).
template <class Rec, class Put>
bool WalkIntoExtract(std::string_view source, bool (*reader)(FileStream&, Rec&), const char* extract, Put&& put) {
  // A missing source returns true with no extract written, so ReadYearExtracts finds that extract
  // absent rather than empty.
  if (!DataFileExists(source)) return true;
  auto s = OpenSource(source);
  std::string out;
  const auto add = [&](int64_t, const Rec& r) {
    put(out, r);
    return true;
  };
  // A torn tail ends the walk without failing it. The extract is written only after the whole walk
  // succeeds.
  if (!WalkRecords<Rec>(*s, 0, reader, add, AtTornTail::End)) return false;
  WriteExtract(extract, out);
  return true;
}

}  // namespace

// Both old extracts are removed first so that a failed or skipped walk cannot leave a stale file
// for ReadYearExtracts. Slip entries follow the reader's offsets 0, 4, 12, 20 and 28: code, date,
// gross, bulk taxable base, tax. Payment entries hold code, date and amount.
bool TEMP_DB(const YearPeriods& y) {
  std::error_code ec;
  std::filesystem::remove(ProgramFile(kYearSlipExtract), ec);
  std::filesystem::remove(ProgramFile(kYearPaymentExtract), ec);
  const auto slip = [&](std::string& out, const DataRec& h) {
    if (h.Deleted || !InYear(y, h.SlipDate)) return;
    PutI32(out, h.K_CODE);
    PutDouble(out, h.SlipDate);
    PutI64(out, h.GrossAmount.raw);
    PutI64(out, BulkTaxBase(h.TaxKind, h.TaxableAmount, h.TaxAmount).raw);
    PutI64(out, h.TaxAmount.raw);
  };
  const auto payment = [&](std::string& out, const NewkinRec& p) {
    if (p.Deleted || !InYear(y, p.PaymentDate)) return;
    PutI32(out, p.K_CODE);
    PutDouble(out, p.PaymentDate);
    PutI64(out, p.PaymentAmount.raw);
  };
  if (WalkIntoExtract<DataRec>(kSeikyuu1Db, &SEQ1_READ_Rec, kYearSlipExtract, slip) &&
      WalkIntoExtract<NewkinRec>(kNyuukinDb, &NEWKIN_READ_Rec, kYearPaymentExtract, payment))
    return true;
  // Reached when either walk fails. The payment walk never runs after a slip failure, and it
  // writes nothing when it fails itself, so only the slip extract can remain and it is removed
  // here.
  std::filesystem::remove(ProgramFile(kYearSlipExtract), ec);
  return false;
}

YearExtracts ReadYearExtracts() {
  YearExtracts ex;
  // The loop condition drops a trailing part-entry shorter than kYearSlipEntrySize. Entries keep
  // file order within each customer code.
  if (auto bytes = ReadWholeFile(ProgramFile(kYearSlipExtract), kExtractLimit)) {
    ex.slipsPresent = true;
    for (size_t at = 0; at + kYearSlipEntrySize <= bytes->size(); at += kYearSlipEntrySize) {
      const char* p = bytes->data() + at;
      YearSlipEntry e{LoadI32(p), GetDouble(p + 4), Currency::fromRaw(GetI64(p + 12)),
                      Currency::fromRaw(GetI64(p + 20)), Currency::fromRaw(GetI64(p + 28))};
      ex.slips[e.K_CODE].push_back(e);
    }
  }
  if (auto bytes = ReadWholeFile(ProgramFile(kYearPaymentExtract), kExtractLimit)) {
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
  // A linear search over the twelve periods; a day outside all of them yields 0, and callers then
  // skip that record.
  for (int m = 1; m <= 12; ++m)
    if (y.MonthStart[m] <= d && d <= y.MonthEnd[m]) return m;
  return 0;
}

// The bulk tax of each month: every closing period taxed on its own, its tax due in the month
// of its last day (the ledger's tax row is dated that day).
std::array<Currency, 13> BulkTaxByMonth(const KyakuRec& k, const YearPeriods& y,
                                        const std::vector<YearSlipEntry>* slips) {
  // Each slip's taxable base goes to the first closing period that holds its day; slips in no
  // period add nothing. Each period is taxed once with the customer's rounding mode. A period
  // ending before month 1 is booked to month 1, and any other end outside the months is booked to
  // month 12.
  std::array<Currency, 13> tax{};
  if (!slips) return tax;
  const auto periods = ledger::ClosingPeriods(k.SIMEBI, y);
  std::array<Currency, 13> taxable{};
  for (const YearSlipEntry& e : *slips) {
    const int d = WholeDays(e.SlipDate);
    for (int p = 1; p <= 12; ++p) {
      if (periods[p].first <= d && d <= periods[p].second) {
        taxable[p] += e.BulkTaxable;
        break;
      }
    }
  }
  for (int p = 1; p <= 12; ++p) {
    if (taxable[p].raw == 0) continue;
    const int end = WholeDays(periods[p].second);
    int m = MonthOf(y, end);
    if (m == 0) m = end < y.MonthStart[1] ? 1 : 12;
    tax[m] += Currency::fromYen(ledger::BulkTax(taxable[p], k.RoundingMode));
  }
  return tax;
}
}  // namespace

// Customers with IKKATU 1 ignore each slip's own tax and take the bulk tax by month instead. Slips
// and payments outside every month are left out.
void KEISAN(StringGrid& grid, int& nextRow, const KyakuRec& k, const YearPeriods& y,
            const YearExtracts& ex) {
  std::array<Currency, 13> sales{}, tax{}, paid{};
  const bool bulk = k.IKKATU == 1;
  const auto slips = ex.slips.find(k.K_CODE);
  const std::vector<YearSlipEntry>* mine = slips == ex.slips.end() ? nullptr : &slips->second;
  if (mine) {
    for (const YearSlipEntry& e : *mine) {
      if (const int m = MonthOf(y, WholeDays(e.SlipDate))) {
        sales[m] += e.GrossAmount;
        if (!bulk) tax[m] += e.TaxAmount;
      }
    }
  }
  if (bulk) tax = BulkTaxByMonth(k, y, mine);
  if (auto it = ex.payments.find(k.K_CODE); it != ex.payments.end()) {
    for (const YearPaymentEntry& e : it->second)
      if (const int m = MonthOf(y, WholeDays(e.PaymentDate))) paid[m] += e.PaymentAmount;
  }
  bool any = k.KZAN.raw != 0;
  for (int m = 1; m <= 12; ++m)
    any = any || sales[m].raw != 0 || paid[m].raw != 0 || (bulk && tax[m].raw != 0);
  // A customer with no carried balance and nothing in any month gets no row, and nextRow stays
  // where it is.
  if (!any) return;

  const int r = nextRow;
  // The grid grows one row at a time as customers outrun the rows that LayoutYearGrid made.
  if (r > grid.rowCount() - 1) grid.setRowCount(r + 1);
  grid.setCell(0, r, std::to_string(r - 1));
  grid.setCell(1, r, std::to_string(k.K_CODE));
  grid.setCell(2, r, k.FURI.substr(0, 2));
  grid.setCell(3, r, k.NAME1);
  grid.setCell(4, r, AmountText(k.KZAN));
  if (bulk) {
    // Only bulk customers carry the flag and the last digit of their rounding mode.
    grid.setCell(kYearBulkFlagCol, r, "1");
    grid.setCell(kYearRoundingCol, r, std::to_string(k.RoundingMode % 10));
  }
  for (int m = 1; m <= 12; ++m) {
    // The bulk tax is part of the month's sales including tax, also in a month without sales.
    if (bulk) sales[m] += tax[m];
    // A month without sales, or for bulk customers without sales and tax, leaves both of its cells
    // empty.
    if (sales[m].raw == 0 && (!bulk || tax[m].raw == 0)) continue;
    grid.setCell(SalesCol(m), r, AmountText(sales[m]));
    grid.setCell(TaxCol(m), r, AmountText(tax[m]));
  }
  for (int m = 1; m <= 12; ++m)
    if (paid[m].raw != 0) grid.setCell(PaymentCol(m), r, AmountText(paid[m]));
  // The balance is written every month, even a quiet one. With KZAN 1000, month 1 sales of 500 and
  // a payment of 300 give 1200, and month 2 repeats 1200.
  Currency bal = k.KZAN;
  for (int m = 1; m <= 12; ++m) {
    bal += sales[m] - paid[m];
    grid.setCell(BalanceCol(m), r, AmountText(bal));
  }
  ++nextRow;
}

void KEI(StringGrid& grid) {
  // Empty or unparsable cells in rows from 2 down are skipped, and row 1 gets each column's sum,
  // including 0 for an empty column.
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

YearRun RunYear(StringGrid& grid, DateTime begin, int yearOffset, DataStore* store) {
  int nextRow = 2;
  for (int r = 2; r < grid.rowCount(); ++r) {
    grid.clearRow(r);
    grid.setCell(0, r, std::to_string(r - 1));
  }
  const YearPeriods y = KIKAN(begin, yearOffset);
  // A past year's customers and the balances brought into it are that year's archive.
  std::string prefix;
  // The archive prefix is formed from the first month's start date; the current customer file is
  // used when that archive is absent.
  if (yearOffset < 0) {
    const std::string archive = FormatDateTime("yyyyMMdd_", y.MonthStart[1]);
    if (DataFileExists(archive + std::string(kKokyakuDb))) prefix = archive;
  }
  if (!DataFileExists(prefix + std::string(kKokyakuDb))) {
    ShowInfo(sj("顧客データがありません。"));
    return YearRun::NoCustomers;
  }
  // Balances summed from part of a file would disagree with the ledger and the statement: a
  // record that cannot be read with more of the file after it leaves the table empty after its
  // one message. A torn tail is no record.
  if (!reports::TEMP_DB(y)) {  // not the ledger's, which the argument's type also finds
    ClearYearTable(grid);
    return YearRun::Unread;
  }
  const YearExtracts ex = ReadYearExtracts();
  if (!ex.slipsPresent && !ex.paymentsPresent) {
    ShowInfo(sj("データがありません。(01)"));
    return YearRun::NoData;
  }
  std::vector<KyakuRec> customers;
  // A torn tail is reported but still builds the table from the customers that were read; only
  // Failed empties it.
  const CustomerListRead read = ReadLiveCustomers(prefix, customers, store);
  if (read == CustomerListRead::Failed || read == CustomerListRead::TornTail)
    ShowInfo(sj("読み込みができませんでした。(Error=67)"));
  if (read == CustomerListRead::Failed) {
    ClearYearTable(grid);
    return YearRun::Unread;
  }
  for (const KyakuRec& k : customers) KEISAN(grid, nextRow, k, y, ex);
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

// Rows with an empty code in column 1 go after the sorted ones in their old order, and the rest
// are sorted by amount, largest first.
void SORT_NUMERIC2(StringGrid& grid, int column) {
  std::vector<std::vector<std::string>> rows, rest;
  for (int r = 2; r < grid.rowCount(); ++r)
    (grid.cell(1, r).empty() ? rest : rows).push_back(grid.rowCells(r));
  SortByAmountDescending(rows, column);
  WriteBack(grid, rows, rest);
}

void SortByReading(StringGrid& grid, int column) {
  const std::string last = sj("輪");
  // Empty cells are keyed with the fixed text `last` instead of empty text, so they do not come
  // first as empty text would.
  SortRowsByKey(grid, 2, [&](const StringGrid& g, int r) {
    const std::string& t = g.cell(column, r);
    return t.empty() ? last : t;
  });
  NumberRows(grid);
}

// Rows that KARA_CHK2 flags move to the end unsorted. The others are stable-sorted ascending on
// the column's integer, with unparsable text counting as 0 and ties keeping their order.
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

// Finds the first heading in columns 5 to 55 that begins with caption plus "月残高". The prefix test
// keeps "1" from matching "10月残高". A match at column 8 or below returns column 4, and no match
// gives -1.
int MonthJumpColumn(const StringGrid& grid, const std::string& caption) {
  const std::string head = caption + sj("月残高");
  for (int c = 5; c <= 55; ++c) {
    if (grid.cell(c, 0).compare(0, head.size(), head) == 0) return c <= 8 ? 4 : c;
  }
  return -1;
}

// Returns the first data row whose column 2, once made half-width, begins with kana. An empty
// kana, or no row that matches, gives -1.
int KanaRow(const StringGrid& grid, const std::string& kana) {
  for (int r = 2; r < grid.rowCount(); ++r) {
    const std::string id = ToHalfWidth(grid.cell(2, r));
    if (!kana.empty() && id.compare(0, kana.size(), kana) == 0) return r;
  }
  return -1;
}

}  // namespace vm::reports
