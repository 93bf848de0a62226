// The payment list of the lists window: the live payments of a period for one customer or all,
// the grand total and one subtotal row per payment kind.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/datetime.h"
#include "platform/stringgrid.h"
#include "payments/listedpayments.h"

namespace vm::reports {

// Columns of the payment layout.
enum PayCol : int {
  kPNo = 0, kPDate = 1, kPHidden = 2, kPKind = 3, kPAmount = 4, kPDue = 5, kPNote = 6,
  kPCode = 7, kPName = 8, kPNumber = 9, kPWork = 10, kPayCols = 11
};

// The payment layout of SG1 (creation and step 3 of `NEW_ITIRAN`): 11 columns, headers, widths.
void LayoutPaymentGrid(StringGrid& grid);

enum class PaymentRead { Listed, Missing, Failed };

// `NKN_ALL_YOMIKOMI`: payments of nyuukin.db from `from` to `to` (whole days, both ends
// included) of the customer (0: every customer) from row 2, and the total into row 1. Missing:
// "データがありません。" has been shown and row 1 gets no total. Failed: a record could not be read
// (its reader told) or the file could not be opened ("Error(2301)" shown); the rows read before
// stay and the total covers them. A number that more than one live record carries is listed as
// that many payments, and handed back in *repeated (when given) for `NEW_ITIRAN` to tell.
PaymentRead NKN_ALL_YOMIKOMI(StringGrid& grid, DateTime from, DateTime to, int32_t customer,
                             std::vector<RepeatedNumber>* repeated = nullptr);

// `BUNRUI`: the kind subtotal rows inserted from row 2, in the order the kinds first occur.
void BUNRUI(StringGrid& grid);

// `Sort5` of the lists window: the payments by date, customer code and running number.
void SortPayments(StringGrid& grid);

// `NEW_ITIRAN` on the grid: reset, layout, read, total label, subtotals, sort; the cursor on the
// first payment row, column 1. A number live more than once is told over the list as it stands.
PaymentRead NEW_ITIRAN(StringGrid& grid, DateTime from, DateTime to, int32_t customer);

}  // namespace vm::reports
