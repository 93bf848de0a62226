// The key handling of the lists window's grids and of the yearly table, on the headless grid:
// each function moves the grid's cursor as the window's key handler and the grid's own handling
// of the key do together, and tells whether it took the key. A key it does not take is left to
// the view's own movement.
#pragma once
#include "platform/stringgrid.h"

namespace vm::reports {

enum class GridKey { Left, Right, Up, Down, Home, End, Enter, Other };

// The key of a Qt key code (Return and the keypad's Enter both are Enter).
GridKey GridKeyOf(int qtKey);

// `SG1KeyDown` of the lists window: Enter and Right are discarded when the column right of the
// cursor is hidden; otherwise Right moves one column right and Enter does nothing.
bool ListSG1Key(StringGrid& grid, GridKey key);

// `SGHKeyDown`: Enter and Right are discarded on column 14, otherwise the cursor first steps
// right over hidden columns (while at most 13); Left is discarded on column 3, otherwise the
// cursor first steps left over hidden columns (while above 3). Then the key acts.
bool ProductGridKey(StringGrid& grid, GridKey key);

// `TSYUUKEI.SG1KeyDown`: at the last visible column Right goes to column 5 and Enter to
// column 4 of the next row (in the last row Right stays, Enter goes to column 51); Left at
// column 4 goes to the last visible column of the row above (row 2 keeps its row); Home is row
// 2, column 4; End the last row, column 4.
bool YearGridKey(StringGrid& grid, GridKey key);

}  // namespace vm::reports
