// The receivables ledger of one customer for one fiscal year: the year's month bounds, the
// extract files of the year's live records, the ledger rows built from them (sales, tax per slip
// or per closing period, payments), the running balance, the month totals and the print range.
//
// The ledger is the cell text of the ledger grid (10 columns); the printout reads only cells.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/stringgrid.h"
#include "store/records.h"

namespace vm::ledger {

// Columns of the ledger grid.
enum Col {
  kDateNo = 0, kText = 1, kQty = 2, kUnit = 3, kPrice = 4, kDebit = 5, kCredit = 6,
  kBalance = 7, kKey = 8, kExempt = 9, kColCount = 10
};
inline constexpr int kStartRows = 20;
inline constexpr const char* kMonthKey = "kei";

// Extract files of the shown year.
inline constexpr const char* kSlipHeadersTmp = "seikyuu1.tmp";
inline constexpr const char* kSlipLinesTmp = "seikyuu2.tmp";
inline constexpr const char* kPaymentsTmp = "nyuukin.tmp";
inline constexpr const char* kStateFile = "MOTO.SET";

// `KIKAN`: month bounds of the shown year (whole days); index 1 to 12. Month k runs from
// IncMonth(start, k - 1) to the day before IncMonth(start, k). The yearly table uses the same.
struct YearBounds {
  DateTime PrevMonthStart = 0;
  std::array<DateTime, 13> MonthStart{};
  std::array<DateTime, 13> MonthEnd{};
};
YearBounds KIKAN(DateTime fiscalStart, int yearOffset);
// Captions of the print-month items 1 to 12: "4月" ... starting with the first month.
std::vector<std::string> MonthCaptions(const YearBounds& y);

// Deletes the three extract files.
void DeleteExtracts();
// `TEMP_DB`: builds the extract files that do not exist yet. False when a copy failed
// ("書き込みError(937)") or a source record could not be read (its reader's message): building
// stops and every extract file is deleted, so no ledger is built from a cut extract. A torn tail
// of a source (IsTornTail) is no record: after its reader's message the extract holds the whole
// records before it.
bool TEMP_DB(const YearBounds& y);

// The customer values the build uses.
struct LedgerCustomer {
  int32_t K_CODE = 0;
  std::string NAME1;
  uint8_t TaxKind = 0;
  uint8_t SIMEBI = 31;
  uint8_t RoundingMode = 0;
  uint8_t IKKATU = 0;
  Currency KZAN;
  DateTime KAISIBI = 0;
};
LedgerCustomer FromKyakuRec(const KyakuRec& k);

// Steps 5 to 8 of the build on a grid already cleared: opening row, sales pass, bulk tax when
// the customer is taxed per period, payment pass, sort, balance, month totals. False when a
// pass failed midway ("Error(2037)" shown; the rows made so far are finished as usual).
bool BuildLedger(StringGrid& sg1, const LedgerCustomer& c, const YearBounds& y);
// Clears the grid to its 20 empty rows.
void ClearLedger(StringGrid& sg1);

// The passes, each usable on its own.
int URIAGE_DATA(StringGrid& sg1, const LedgerCustomer& c);  // returns NextRow
void IKKATU_ZEI(StringGrid& sg1, const LedgerCustomer& c, const YearBounds& y);
void NEWKIN_DATA(StringGrid& sg1, const LedgerCustomer& c);
// `TMOTO.Sort5`: non-empty rows 2.. ordered by the column's text; the rest keep what they held.
void Sort5(int column, StringGrid& g);
void ZANDAKA(StringGrid& sg1);
void TUKI_KEI(StringGrid& sg1);

// The closing periods of the bulk tax (index 1 to 12; start, end): for each month of the year,
// the statement's period of that month for the closing day (the months themselves for 31).
// The yearly table uses the same.
std::array<std::pair<DateTime, DateTime>, 13> ClosingPeriods(uint8_t simebi, const YearBounds& y);
// The tax of a period's taxable sum by rounding mode; the yearly table adds the same.
int64_t BulkTax(Currency taxableSum, uint8_t roundingMode);

// `HANI`: print range for the selected print-month item (0 the whole year) and its caption.
// A month is searched from row 2 (the opening row belongs to no month). printable is false
// when nothing can be printed: no month rows, only the opening row, or no ledger. firstRow is
// already moved up for a month.
struct PrintRange {
  int firstRow = 0;
  int lastRow = 0;
  bool printable = false;
};
PrintRange HANI(const StringGrid& sg1, int item, const std::string& itemCaption);

// MOTO.SET: customer code and the start text of the shown year.
struct SavedState {
  int32_t code = 0;
  std::string yearText;
};
std::optional<SavedState> ReadState();  // nullopt when missing or unreadable
bool WriteState(const SavedState& s);

}  // namespace vm::ledger
