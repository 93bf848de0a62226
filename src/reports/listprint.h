// The printouts of the lists window and of the yearly window. Each layout draws one document on
// the printer (pp == nullptr) or records it into a page recorder (the preview build); both
// builds draw the same calls. Each first shows the printer set-up dialog through the dialogs
// seam and returns false, drawing nothing, when it is cancelled.
#pragma once
#include <string>

#include "platform/datetime.h"
#include "platform/stringgrid.h"
#include "reports/saleslist.h"

namespace vm {
class TPrintPreview;
}

namespace vm::reports {

// What the list printouts read besides the grid: the period and the main slip grid's headings.
struct ListPrintContext {
  DateTime from = 0, to = 0;
  MainGridHeadings main;
  DateTime today = 0;  // the date printed in the corner; 0: today
};

// "売 上 一 覧 表": the sales list or the staff totals of SG1 (`URIAGE_INSATU`,
// `URIAGE_INSATU_PRV`), landscape, 31 rows a page.
bool PrintSalesList(const StringGrid& sg1, const ListPrintContext& ctx, TPrintPreview* pp);
// "商品別売上集計表": the product totals of SGH (`HIN_INSATU`, `HIN_INSATU_PRV`).
bool PrintProductTotals(const StringGrid& sgh, const ListPrintContext& ctx, TPrintPreview* pp);
// "入 金 一 覧 表": the payment list of the lists window (`NEWKIN_INSATU`,
// `NEWKIN_INSATU_PRV`), portrait, 43 rows a page.
bool PrintPaymentList(const StringGrid& sg1, const ListPrintContext& ctx, TPrintPreview* pp);

// `SENTOU_COL`: the first grid column of the printout for RadioGroup1's item index, or the
// previous value for an index outside 0..11.
int PrintFirstColumnFor(int itemIndex, int previous);

// "売掛管理表 (<month>分)": three months of the yearly table from column firstCol
// (`TSYUUKEI.INSATU`, `TSYUUKEI.INSATU_PV`).
bool PrintYearTable(const StringGrid& sg1, const std::string& monthItem, int firstCol,
                    TPrintPreview* pp, DateTime today = 0);

}  // namespace vm::reports
