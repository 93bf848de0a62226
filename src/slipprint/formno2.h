// Slip form No. 2 (様式２号): a run of pages per ticked kind (納品書, 請求書, 受領書, 伝票控).
// The first page of a kind carries the header blocks of the full-page slip, the amount-due
// block, the form texts and the bank lines above and below a table of 23 rows; every further
// page carries a continuation strip and 29 rows. The grid's lines are followed by the slip's
// total lines in the same table. `PRINT_SEQ` draws on the printer, `PP_PRINT_SEQ` records the
// same pages on the page recorder.
//
// The category subtotals: `RUI_CHK` tells whether the slip grid has category marks, and
// `SYOKEI_MAKE` builds the grid with a subtotal row ("計") after each run of one mark, which
// form No. 2 then prints instead of the slip grid.
#pragma once
#include <string>
#include <vector>

#include "platform/currency.h"
#include "slipprint/smallslip.h"

namespace vm {

class StringGrid;

// --- category subtotals -------------------------------------------------------------------------

// True when a line of the slip grid has a category mark other than "@", "\" and "#".
bool RUI_CHK(const StringGrid& SG1);
// Copies SG1 into SGD and inserts a subtotal row (column 1 "計", column 9 the group sum) after
// each run of lines of one mark; the walk stops at a "\" or "#" line. Always true. The window
// empties its floating editors afterwards, as every row insertion does.
bool SYOKEI_MAKE(const StringGrid& SG1, StringGrid& SGD);

// --- the form -----------------------------------------------------------------------------------

// The slip totals as `Keisan` left them.
struct FormNo2Totals {
  Currency SlipAmountTotal, SlipNetTotal, SlipTaxTotal;
};

// The form prints `grid` (the cells of `SG1` or `SGD`); every other value comes from the view.
// Outcome: setupPassed true once the set-up dialog is accepted and the printer file written
// (the caller sets `PrintNotDone` to 0), false otherwise (the caller sets it to 1).
SmallSlipOutcome PRINT_SEQ(const SmallSlipView& view,
                           const std::vector<std::vector<std::string>>& grid,
                           const FormNo2Totals& totals, const SmallSlipHooks& hooks = {});
SmallSlipOutcome PP_PRINT_SEQ(TPrintPreview& PP1, const SmallSlipView& view,
                              const std::vector<std::vector<std::string>>& grid,
                              const FormNo2Totals& totals, const SmallSlipHooks& hooks = {});
// The run on a given printer object; pp null for the printer build.
SmallSlipOutcome RunFormNo2(Printer& printer, TPrintPreview* pp, const SmallSlipView& view,
                            const std::vector<std::vector<std::string>>& grid,
                            const FormNo2Totals& totals, const SmallSlipHooks& hooks);

// Pages per kind for R used grid rows: 23 rows on the first page, 29 on every further one,
// the total lines (1 on an exempt slip, else 3) counted as rows.
int FormNo2PageTotal(int lastRow, int totalLines);

}  // namespace vm
