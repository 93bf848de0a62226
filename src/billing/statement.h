// The statement of one customer for one closing period: the slip walk through main.idx, the
// payment walk through nyuukin.db, the bulk tax of the months before the period, the six
// figures and the itemised grid SG0. Reads the data files only; writes nothing.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "billing/periods.h"
#include "platform/currency.h"
#include "platform/stringgrid.h"
#include "store/records.h"

namespace vm {
class DataStore;
}

namespace vm::billing {

// Columns of SG0.
enum Sg0Col : int {
  kColNo = 0, kColDate = 1, kColSlipNo = 2, kColKind = 3, kColItem = 4, kColShape = 5,
  kColQty = 6, kColUnit = 7, kColPrice = 8, kColCost = 9, kColAmount = 10, kColCostAmount = 11,
  kColRate = 12, kColSortKey = 13, kSg0Cols = 14
};
inline constexpr int kSg0Rows = 23;
// Column 3 markers of the rows that are not slip lines.
inline constexpr const char* kTaxRowMark = "999998";
inline constexpr const char* kSubtotalRowMark = "9999999";
inline constexpr const char* kTotalRowMark = "7777777";

// The sums of one computation (window fields), all zero at its start.
struct StatementSums {
  Currency PrevPeriodGross, BeforeGross, NetSum, GrossSum, TaxSum, TaxableSum, CostSum, SlipCost,
      PaidBefore, PaidInPeriod, PriorBulkTax, PrevMonthBulkTax, PeriodBulkTax;
  int32_t GridRowNo = 0;
  uint8_t NoSlipsInPeriod = 0;
};

struct StatementRequest {
  int32_t code = 0;        // the customer code of the slips and payments
  KyakuRec customer;       // BilledCustomer
  Periods periods;
  bool custom = false;     // CUSTOM_DATE
  bool carryOff = false;   // KURI_CHK
  bool profitRate = false; // PRINT.INI "[利益率]=" is "1"
  bool carryOn() const { return !custom && !carryOff; }
  bool bulk() const { return customer.IKKATU == 1; }
};

struct StatementResult {
  StatementSums sums;
  std::array<std::string, 6> KIN;  // KIN_1 .. KIN_6, plain decimal texts in yen or empty
  bool kin5Brackets = false;       // KIN_5 shown as "(" value ")"
  bool slipsRead = false;          // the slip walk got past its files (step 1)
  // A record could not be read (its message shown once): KIN and SG0 are left empty.
  bool readFailed = false;
};

// The bulk tax of a taxable total by the customer's rounding mode, in whole yen.
Currency BulkTax(Currency taxable, uint8_t roundingMode);

// The plain text of an amount as the KIN fields and the grid hold it.
inline std::string AmountText(Currency c) { return c.toPlainText(); }

// Sort key suffix helpers: a number padded with zeros to 7 digits (longer ones as they are).
std::string Pad7(int64_t n);

// Empties columns col .. of rows row .. (`SG_CLEAR`, without the repaint).
void SG_CLEAR(StringGrid& grid, int col, int row);
// SG0 as a computation starts it: cleared from column 1 and row 1, 23 rows, numbered.
void ResetSg0(StringGrid& sg0);

// `SEQ_KEISAN` steps 7 to 11 without the window: the walks, the figures and the completed grid.
// Coded messages go through the dialogs seam. sg0 must have the 14 columns. A record that fails
// to read (header, line, payment, or a slip of the bulk-tax months) ends the computation after
// its one message, with readFailed set, every KIN empty and SG0 emptied; a torn tail of
// nyuukin.db or seikyuu1.db (IsTornTail) is no record: after its one message the statement is
// built from the whole records before it.
StatementResult ComputeStatement(DataStore& store, StringGrid& sg0, const StatementRequest& req);

}  // namespace vm::billing
