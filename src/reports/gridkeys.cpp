/*
 * Maps Qt key codes to `GridKey` and moves a `StringGrid`'s cursor for the lists, product and
 * yearly grids. Each handler first applies its grid's rules on hidden columns and row ends, then
 * falls back on `DefaultMove`.
 */
#include "reports/gridkeys.h"

#include <Qt>
#include <algorithm>

namespace vm::reports {

namespace {

// A column that exists with a width below 1 is hidden; an index off the grid never is.
bool Hidden(const StringGrid& g, int col) { return col >= 0 && col < g.colCount() && g.colWidth(col) < 1; }

// The grid's own arrow movement: one cell, never into the fixed cells, hidden columns included.
bool DefaultMove(StringGrid& g, GridKey key) {
  switch (key) {
    case GridKey::Left: g.setCol(std::max(g.col() - 1, g.fixedCols())); return true;
    case GridKey::Right: g.setCol(std::min(g.col() + 1, g.colCount() - 1)); return true;
    case GridKey::Up: g.setRow(std::max(g.row() - 1, g.fixedRows())); return true;
    case GridKey::Down: g.setRow(std::min(g.row() + 1, g.rowCount() - 1)); return true;
    case GridKey::Enter: return true;  // a grid that is not edited does nothing on Enter
    default: return false;
  }
}

}  // namespace

GridKey GridKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Left: return GridKey::Left;
    case Qt::Key_Right: return GridKey::Right;
    case Qt::Key_Up: return GridKey::Up;
    case Qt::Key_Down: return GridKey::Down;
    case Qt::Key_Home: return GridKey::Home;
    case Qt::Key_End: return GridKey::End;
    case Qt::Key_Return:
    case Qt::Key_Enter: return GridKey::Enter;
    default: return GridKey::Other;
  }
}

bool ListSG1Key(StringGrid& g, GridKey key) {
  // The key is taken without moving, so the cursor never steps onto a hidden column.
  if ((key == GridKey::Right || key == GridKey::Enter) && Hidden(g, g.col() + 1)) return true;
  return DefaultMove(g, key);
}

bool ProductGridKey(StringGrid& g, GridKey key) {
  if (key == GridKey::Right || key == GridKey::Enter) {
    // From column 13 or below the cursor walks over hidden columns, then `DefaultMove` makes the
    // one real step.
    if (g.col() == 14) return true;
    while (g.col() <= 13 && Hidden(g, g.col() + 1)) g.setCol(g.col() + 1);
  } else if (key == GridKey::Left) {
    if (g.col() == 3) return true;
    while (g.col() > 3 && Hidden(g, g.col() - 1)) g.setCol(g.col() - 1);
  }
  return DefaultMove(g, key);
}

bool YearGridKey(StringGrid& g, GridKey key) {
  const int lastRow = g.rowCount() - 1;
  int lastVisible = g.colCount() - 1;
  while (lastVisible > g.fixedCols() && Hidden(g, lastVisible)) --lastVisible;
  // The row end needs a hidden column right of the last visible one. There, Right wraps to column
  // 5 of the next row and Enter to column 4.
  const bool atEnd = g.col() == lastVisible && Hidden(g, g.col() + 1);
  switch (key) {
    case GridKey::Right:
      if (!atEnd) return DefaultMove(g, key);
      if (g.row() < lastRow) {
        g.setRow(g.row() + 1);
        g.setCol(5);
      }
      return true;
    case GridKey::Enter:
      // Enter before the row end is taken but does not move.
      if (!atEnd) return true;
      if (g.row() < lastRow) {
        g.setRow(g.row() + 1);
        g.setCol(4);
      } else {
        g.setCol(lastVisible - 1);
      }
      return true;
    case GridKey::Left:
      if (g.col() != 4) return DefaultMove(g, key);
      // Left from column 4 wraps to the last visible column, one row up unless the cursor is on
      // row 2 or above.
      if (g.row() > 2) g.setRow(g.row() - 1);
      g.setCol(lastVisible);
      return true;
    case GridKey::Home:
      g.setRow(2);
      g.setCol(4);
      return true;
    case GridKey::End:
      g.setRow(lastRow);
      g.setCol(4);
      return true;
    default:
      return DefaultMove(g, key);
  }
}

}  // namespace vm::reports
