/*
 * Turns editor keys into cursor moves on the payment grid, and checks customer codes against a
 * copied customer list. EditorForColumn chooses which of the three move functions applies. Each
 * move function returns a GridMove for the caller to apply, and all of them hand Up, Down and the
 * page keys to RowMove, so the editors differ there only in page size. The code helpers all go
 * through FindListCode, which reads the copied list from row 1, so CopyCustomerList has to fill
 * that list first.
 */
#include "payments/paymentgrid.h"

#include <algorithm>

#include "customers/customermaster.h"
#include "payments/paymentstore.h"

namespace vm::payments {

namespace {

constexpr int kTextPage = 23;
constexpr int kBoxPage = 7;

GridMove To(int col, int row, bool appendRow = false) { return GridMove{true, col, row, appendRow}; }

// Up, Down and the page keys: never into the total or subtotal rows, never past the last row.
GridMove RowMove(EditorKey key, int col, int row, int rowCount, int fixedRows, int page) {
  switch (key) {
    case EditorKey::Up:
      return row - 1 >= fixedRows ? To(col, row - 1) : GridMove{};
    case EditorKey::Down:
      return row + 1 < rowCount ? To(col, row + 1) : GridMove{};
    case EditorKey::PageDown:
      // PageDown stops at the last row: from row 20 with a page of 23 and 27 rows, it lands on row
      // 26.
      return To(col, std::min(row + page, rowCount - 1));
    case EditorKey::PageUp:
      // PageUp stops at the first data row: from row 10 with a page of 23 and two fixed rows, it
      // lands on row 2.
      return To(col, std::max(row - page, fixedRows));
    default:
      return {};
  }
}

}  // namespace

Editor EditorForColumn(int col) {
  if (col == kAmount || col == kHiddenCode) return Editor::Numeric;
  if (col == kClass) return Editor::Classification;
  return Editor::Text;
}

GridMove TextEditorMove(EditorKey key, int col, int row, int rowCount, int fixedRows,
                        bool caretAtEnd, bool caretAtStart) {
  const int last = kColCount - 1;
  switch (key) {
    case EditorKey::Enter:
      if (col < last) return To(col + 1, row);
      // On the last row, appendRow tells the caller to add a row before moving: from row 26 of 27
      // rows, the move goes to row 27 with appendRow true.
      return To(kCode, row + 1, row + 1 >= rowCount);
    case EditorKey::Right:
      if (!caretAtEnd) return {};
      if (col < last) return To(col + 1, row);
      // Unlike Enter, Right never grows the grid; on the last row it does nothing.
      return row + 1 < rowCount ? To(kCode, row + 1) : GridMove{};
    case EditorKey::Left:
      if (!caretAtStart) return {};
      if (col > kCode) return To(col - 1, row);
      // Left from the code column goes to the last column of the row above, but never into the
      // fixed rows.
      return row - 1 >= fixedRows ? To(last, row - 1) : GridMove{};
    default:
      return RowMove(key, col, row, rowCount, fixedRows, kTextPage);
  }
}

GridMove NumericEditorMove(EditorKey key, int col, int row, int rowCount, int fixedRows) {
  switch (key) {
    case EditorKey::Enter:
    case EditorKey::Right:
      // The hidden column goes on to the due column, and the amount column goes on to the
      // classification box.
      return To(col == kHiddenCode ? kDue : kClass, row);
    case EditorKey::Left:
      return To(col - 1, row);
    default:
      return RowMove(key, col, row, rowCount, fixedRows, kTextPage);
  }
}

GridMove BoxMove(EditorKey key, int col, int row, int rowCount, int fixedRows, bool caretAtStart) {
  switch (key) {
    case EditorKey::Enter:
    case EditorKey::Right:
      return To(col + 1, row);
    case EditorKey::Left: {
      if (!caretAtStart) return {};
      const int prev = col - 1 == kHiddenCode ? kAmount : col - 1;
      return To(prev, row);
    }
    default:
      return RowMove(key, col, row, rowCount, fixedRows, kBoxPage);
  }
}

void CopyCustomerList(StringGrid& SG_K, const StringGrid& main) {
  SG_K.setColCount(main.colCount());
  // Only rows from 1 are copied, so the main list's row 0 never overwrites the titles set by
  // SetCustomerListColumns.
  SG_K.setRowCount(std::max(29, main.rowCount()));
  SetCustomerListColumns(SG_K);
  for (int r = 1; r < main.rowCount(); ++r) SG_K.setRowCells(r, main.rowCells(r));
}

int FindListCode(const StringGrid& SG_K, std::string_view code) {
  // When a code appears twice, the first row wins.
  for (int r = 1; r < SG_K.rowCount(); ++r)
    if (SG_K.cell(0, r) == code) return r;
  return -1;
}

void K_CHECK(StringGrid& sg1, int row, const StringGrid& SG_K) {
  const std::string code = sg1.cell(kCode, row);
  if (code.empty()) return;
  const int found = FindListCode(SG_K, code);
  if (found < 0) {
    sg1.setCell(kCode, row, "");
    sg1.setCell(kName, row, "");
  } else {
    // The name is taken from column 2 of the copied list.
    sg1.setCell(kName, row, SG_K.cell(2, found));
  }
}

CodeEntry EnterCode(StringGrid& sg1, int row, const std::string& code, const StringGrid& SG_K) {
  if (code.empty()) return CodeEntry::Empty;
  const int found = FindListCode(SG_K, code);
  if (found < 0) {
    sg1.setCell(kName, row, "");
    return CodeEntry::NotFound;
  }
  // The code cell receives the editor's text only when the code is found; a NotFound code leaves
  // the cell as it was.
  sg1.setCell(kCode, row, SG_K.cell(0, found));
  sg1.setCell(kName, row, SG_K.cell(2, found));
  return CodeEntry::Found;
}

std::string DigitsOnly(std::string_view text) {
  std::string out;
  // Only ASCII digits are kept, so "12-3a" becomes "123".
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

}  // namespace vm::payments
