// Moving through the payment grid with the floating editors: which editor a column takes, where
// each key of an editor leaves the cursor, and the customer-code checks against the copied
// customer list. No widget here; the payment window applies the moves.
#pragma once
#include <string>
#include <string_view>

#include "platform/stringgrid.h"

namespace vm::payments {

enum class Editor { Text, Numeric, Classification };
// Columns 4 and 5 the numeric editor, 6 the classification box, every other the text editor.
Editor EditorForColumn(int col);

enum class EditorKey { Enter, Right, Left, Up, Down, PageUp, PageDown };

// Where a key leaves the cursor. moved false: the cursor stays and the key does nothing more.
// appendRow: the grid grows by one row before the move (Enter in the last cell of the last row).
struct GridMove {
  bool moved = false;
  int col = 0;
  int row = 0;
  bool appendRow = false;
};

// The text editor; caretAtEnd / caretAtStart tell where its caret stands (Right and Left move
// only from the end and the start). Enter in the code column is the code lookup, not a move.
GridMove TextEditorMove(EditorKey key, int col, int row, int rowCount, int fixedRows,
                        bool caretAtEnd, bool caretAtStart);
// The numeric editor (columns 4 and 5): Enter, Right and Left always leave the cell; the hidden
// column 5 is never entered.
GridMove NumericEditorMove(EditorKey key, int col, int row, int rowCount, int fixedRows);
// The classification box (column 6): page keys move 7 rows; Left from the caret's start goes to
// the amount column, past the hidden column 5.
GridMove BoxMove(EditorKey key, int col, int row, int rowCount, int fixedRows, bool caretAtStart);

// SG_K of the payment and ledger windows: the main window's customer list copied under the list
// titles and widths, at least 29 rows.
void CopyCustomerList(StringGrid& SG_K, const StringGrid& main);

// The first copied-list row from row 1 whose code (column 0) equals the text; -1 when none.
int FindListCode(const StringGrid& SG_K, std::string_view code);

// `K_CHECK` on a row of the payment grid: a code found in the list keeps it and takes the
// list's name; an unknown code empties code and name. An empty code is left alone.
void K_CHECK(StringGrid& sg1, int row, const StringGrid& SG_K);

enum class CodeEntry { Empty, Found, NotFound };
// Enter in the code column with the editor's text: Found fills code and name; NotFound empties
// the name and leaves the code.
CodeEntry EnterCode(StringGrid& sg1, int row, const std::string& code, const StringGrid& SG_K);

// What the code column keeps of typed text: its half-width digits "0" to "9".
std::string DigitsOnly(std::string_view text);

}  // namespace vm::payments
