// The yearly receivables table: the extract files seikyuu1.tmp / nyuukin.tmp, one customer row
// per live customer (counted in the ledger's months and taxed as the ledger taxes), the column
// totals, and the three row sorts of the table.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "payments/ledger.h"
#include "platform/currency.h"
#include "platform/datetime.h"
#include "platform/stringgrid.h"
#include "store/records.h"

namespace vm {
class DataStore;
}

namespace vm::reports {

inline constexpr int kYearCols = 57;
inline constexpr int kYearStartRows = 28;
inline constexpr int kYearBulkFlagCol = 54;
inline constexpr int kYearRoundingCol = 56;
inline constexpr const char* kYearSlipExtract = "seikyuu1.tmp";
inline constexpr const char* kYearPaymentExtract = "nyuukin.tmp";
inline constexpr size_t kYearSlipEntrySize = 36;
inline constexpr size_t kYearPaymentEntrySize = 20;
// The extracts are the program's own: one short entry per slip or payment of the year, far
// more than a settings file may hold.
inline constexpr size_t kExtractLimit = size_t{1} << 30;

// Columns of fiscal month m (1..12).
inline int SalesCol(int m) { return 4 * m + 1; }
inline int TaxCol(int m) { return 4 * m + 2; }
inline int PaymentCol(int m) { return 4 * m + 3; }
inline int BalanceCol(int m) { return 4 * m + 4; }

// The months of the year shown and the closing periods of a bulk-tax customer are the ledger's,
// so that the two windows count every day in the same month and tax the same days together.
using YearPeriods = ledger::YearBounds;
// `KIKAN`: the twelve months of the year `yearOffset` years from the one starting at begin.
using ledger::KIKAN;

// The month numbers of the fiscal year, starting with the month of its first day.
std::array<int, 12> FiscalMonths(DateTime begin);

// Creation step 4: 57 columns, headings of row 0, the row-1 label, widths; rows from 2 numbered.
void LayoutYearGrid(StringGrid& grid, DateTime begin);
// Year change step 1: row 1 and the customer rows cleared, the label and the numbers again.
void ClearYearTable(StringGrid& grid);

// A slip header as the run needs it. Both tax figures are kept: a customer taxed per slip
// counts the slip's tax, one taxed in bulk the bulk tax of the part of the taxable amount that
// no tax of the slip's own covers (BulkTaxBase), whatever flag the slip was saved with.
struct YearSlipEntry {
  int32_t K_CODE = 0;
  DateTime SlipDate = 0;
  Currency GrossAmount, BulkTaxable, TaxAmount;
};
struct YearPaymentEntry {
  int32_t K_CODE = 0;
  DateTime PaymentDate = 0;
  Currency PaymentAmount;
};

// `TEMP_DB`: rebuilds the two extract files of the program folder from seikyuu1.db and
// nyuukin.db (live records from PrevMonthStart to MonthEnd[12]); a missing source leaves no
// extract. A record that cannot be read with more of the file after it ends the build after the
// reader's message, no extract left: false. A torn tail (IsTornTail) is no record: after its
// reader's message the extract holds the whole records before it. Throws std::runtime_error
// when an extract cannot be written.
bool TEMP_DB(const YearPeriods& y);

// The entries of the extract files grouped by customer, in file order. `present` tells which
// extract exists.
struct YearExtracts {
  bool slipsPresent = false, paymentsPresent = false;
  std::map<int32_t, std::vector<YearSlipEntry>> slips;
  std::map<int32_t, std::vector<YearPaymentEntry>> payments;
};
YearExtracts ReadYearExtracts();

// `KEISAN`: the customer's sums; writes its row at nextRow (and advances it) unless the opening
// balance and every month's sales, bulk tax and payments are 0. A customer taxed in bulk is
// taxed per closing period as the ledger taxes it; each period's tax belongs to the month in
// which the period ends and is written and added to the balance whenever it is not 0.
void KEISAN(StringGrid& grid, int& nextRow, const KyakuRec& customer, const YearPeriods& y,
            const YearExtracts& ex);

// `KEI`: the totals of columns 4 to 53 into row 1.
void KEI(StringGrid& grid);

enum class YearRun { Done, NoCustomers, NoData, Unread };
// The yearly run (`SpeedButton2Click` steps 1 to 7) for the year yearOffset from begin:
// "顧客データがありません。" or "データがありません。(01)" when there is nothing to read. A past
// year reads its customers and their balances brought forward from that year's archive
// (FormatDateTime("yyyyMMdd_", start) + "kokyaku.db") where it exists. A record of seikyuu1.db,
// nyuukin.db or the customers' file that cannot be read with more of the file after it leaves
// the table empty (Unread) after its one message ("読み込みができませんでした。(Error=67)" for a
// customer): no balance is summed from part of a file. A torn tail at the end of one of them is
// no record: after the same message the table is built from the whole records before it.
// store: the held streams, whose customer index the customer walk goes by (ReadLiveCustomers).
YearRun RunYear(StringGrid& grid, DateTime begin, int yearOffset, DataStore* store = nullptr);

// The three sorts of the table (each renumbers column 0 of the rows from 2).
void SORT_NUMERIC2(StringGrid& grid, int column);  // amount order, largest first, empty last
void SortByReading(StringGrid& grid, int column);  // `Sort5`
void SORT_NUMERIC(StringGrid& grid, int column);   // code order, stable

}  // namespace vm::reports

namespace vm::reports {
// `TUKI_SERC`: the column the month button of calendar month `caption` selects: the first
// column from 5 to 55 whose heading begins with caption + "月残高", or column 4 when that is
// one of the first fiscal month's columns; -1 when none.
int MonthJumpColumn(const StringGrid& grid, const std::string& caption);
// `AIUEO` of the yearly window: the first row from 2 whose ID, in half width, begins with the
// half-width kana; -1 when none.
int KanaRow(const StringGrid& grid, const std::string& halfWidthKana);
}  // namespace vm::reports
