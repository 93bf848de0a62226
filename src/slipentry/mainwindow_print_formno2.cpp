// Form No. 2 for the main window's print entry. Kept in a unit of its own: the form's totals
// type shares its name with the record writer's, so the two headers never meet in one unit.
#include "slipprint/formno2.h"

namespace vm::formno2_call {

bool HasCategoryMarks(const StringGrid& SG1) { return RUI_CHK(SG1); }

bool BuildSubtotals(const StringGrid& SG1, StringGrid& SGD) { return SYOKEI_MAKE(SG1, SGD); }

SmallSlipOutcome Run(TPrintPreview* pp, const SmallSlipView& view,
                     const std::vector<std::vector<std::string>>& grid, Currency amount, Currency net,
                     Currency tax, const SmallSlipHooks& hooks) {
  SlipTotals totals;
  totals.SlipAmountTotal = amount;
  totals.SlipNetTotal = net;
  totals.SlipTaxTotal = tax;
  return pp ? PP_PRINT_SEQ(*pp, view, grid, totals, hooks) : PRINT_SEQ(view, grid, totals, hooks);
}

}  // namespace vm::formno2_call
