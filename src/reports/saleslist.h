// The sales list of the lists window: every live slip line of a period joined to its slip
// header, the staff totals built on it and the product totals condensed from it. Plain
// functions over the grids; the window holds the grids and shows the messages' results.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/datetime.h"
#include "platform/stringgrid.h"

namespace vm {
class FileStream;
}

namespace vm::reports {

// Columns of the sales layout.
enum SalesCol : int {
  kSNo = 0, kSDate = 1, kSSlip = 2, kSItem = 3, kSShape = 4, kSQty = 5, kSUnit = 6,
  kSPrice = 7, kSCost = 8, kSAmount = 9, kSCostAmount = 10, kSProfit = 11, kSRatio = 12,
  kSCode = 13, kSName = 14, kSTaxClass = 15, kSStaff = 16, kSOrderKey = 17, kSSales = 18,
  kSalesCols = 19
};
inline constexpr int kListStartRows = 27;
// The customer text that asks for the staff totals after the list.
inline constexpr const char* kTantou = "TANTOU";

// What the sales layout takes from the main window: the headings of its slip grid (row 0,
// columns 0 to 11) and whether the shape column is ticked (`Sunpou`).
struct MainGridHeadings {
  std::array<std::string, 12> heads;
  bool sunpou = false;
  bool shapeShown = false;  // width of the slip grid's column 4 above 0
};

// "利益率" when PRINT.INI "[利益率]=" is "1", else "原価率".
std::string RatioHeading();

// Step 1 of every list run: FixedRows 2, rows from 1 cleared, 27 rows, column 0 of rows 2 to 26
// numbered from 1, the top row the first data row.
void ResetListGrid(StringGrid& grid);

// Steps 1 and 2 of `URI_ITIRAN`: the sales layout with its headings; widths go into the grid.
void LayoutSalesGrid(StringGrid& grid, const MainGridHeadings& main);

struct SalesRun {
  bool taxIncluded = false;  // `TaxIncludedInList`
  bool failed = false;       // "Read Error(185)" is due
  bool stopped = false;      // the walk ended at a line it could not read (its reader told)
  // The rows stand as the sort that ends the list leaves them: SortTan for the staff totals
  // ("TANTOU"), SortSalesByDate otherwise.
  bool inListOrder = false;
};

// `URIAGE_DATA`: the lines of seikyuu2.db from `from` to `to` (whole days, both ends included)
// of every customer (customer empty or "TANTOU") or of the customer code given, with row 1.
// slipIndex is the held main.idx (nullptr: the lookup finds nothing). Each file is read once
// from its start; headers are found through the index; once the lines are read the rows are
// written in the order of the sort that ends the list, each made when it is first read. progress gets the percentage of seikyuu2.db read, once per listed line.
// The walk stops at the first line it cannot read, after its reader's message. An index entry
// whose header carries another number or lies where no header begins ("Read Error(102)"), or
// whose line offset reaches no line of its number ("Read Error(172)"), is told once when no
// reader has told of damage: its slip's header is then not taken (its lines keep only their own
// columns), and the totals are short of it.
// For "TANTOU" the list also sums each staff text's lines for TAN_KEI and, on a grid laid out for
// it (fixed rows 2), leaves the staff rows their room: that many empty fixed rows between row 1
// and its lines.
SalesRun URIAGE_DATA(StringGrid& grid, DateTime from, DateTime to, const std::string& customer,
                     FileStream* slipIndex, const std::function<void(int)>& progress = {});

// The sort that ends a plain sales list (`Sort` on column 17) and the one before the staff
// totals (`SortTan` on column 17).
void SortSalesByDate(StringGrid& grid);
void SortTan(StringGrid& grid);

// `TAN_KEI`: the staff rows above the lines of the sorted list, in the room the list left for
// them (empty fixed rows under row 1; rows are inserted or dropped where that room does not
// fit). The sums a list for the staff totals made as it read its lines are taken while its lines
// stand as it left them; otherwise the lines are read, those still to be made from the lines they
// are made from (they stay unmade).
void TAN_KEI(StringGrid& grid);

// The menu sorts of the sales list: item order (`Sort30`, column 3), customer order (by code,
// then date) and date order (column 17).
void SortSalesByItem(StringGrid& grid);
void SortSalesByCustomer(StringGrid& grid);

// `HIN_BTNClick` steps 1 and 2 and `HIN_KEI` and step 5: the product rows of sg1 in sgh, sorted
// by item. Column widths of sgh follow sg1's with the non-product columns hidden. Returns false
// when the merge failed ("Read Error(1455)" is due); the rows merged so far stay. As TAN_KEI, it
// leaves sg1's rows still to be made unmade.
bool BuildProductTotals(const StringGrid& sg1, StringGrid& sgh);

}  // namespace vm::reports
