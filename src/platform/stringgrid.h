// The headless string grid: cells of CP932 text addressed (column, row) as the system's
// Cells[ACol, ARow], fixed rows and columns, cursor, widths and heights. Windows own one per
// grid and show it through GridView; painting never changes a cell.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/bulkalloc.h"

namespace vm {

class StringGrid {
 public:
  StringGrid(int cols = 5, int rows = 5);

  int colCount() const { return cols_; }
  int rowCount() const { return rows_; }
  // Resizing keeps the cells that remain; new cells are empty. Counts below 1 become 1 and the
  // fixed counts shrink to stay below them.
  void setColCount(int n);
  void setRowCount(int n);
  int fixedCols() const { return fixedCols_; }
  int fixedRows() const { return fixedRows_; }
  void setFixedCols(int n);
  void setFixedRows(int n);

  // Out-of-range reads give the empty text; out-of-range writes are ignored.
  const std::string& cell(int col, int row) const;
  void setCell(int col, int row, std::string text);
  std::vector<std::string> rowCells(int row) const;  // colCount() texts; none out of range
  void setRowCells(int row, const std::vector<std::string>& cells);  // missing cells emptied
  void clearRow(int row);
  // As the system's MoveRow: rows between shift by one; the row keeps its height, and the
  // cursor stays on the row it was on. Out-of-range indices are ignored.
  void moveRow(int from, int to);
  // Bulk changes that tell the view once. fillRows hands fill(row, cells) the colCount() cells
  // of each of `count` rows from `first` on (rows outside the grid are left out).
  void fillRows(int first, int count, const std::function<void(int, std::span<std::string>)>& fill);
  // fillRows for a fill that writes each row from that row alone: long runs of rows are written
  // in parts at once, fill being called from several threads.
  void fillRowsInParts(int first, int count, const std::function<void(int, std::span<std::string>)>& fill);
  // Row first + i takes the cells row from[i] had. `from` must name each of the rows first ..
  // first + from.size() - 1 once; otherwise nothing changes and false is returned. Heights and
  // the cursor stay where they are, as with setRowCells.
  bool permuteRows(int first, const std::vector<int>& from);

  int row() const { return row_; }
  int col() const { return col_; }
  void setRow(int r);  // clamped to the data rows
  void setCol(int c);
  int topRow() const { return topRow_; }
  void setTopRow(int r);

  // A width below 0 hides the column and reads back as -1 (kHiddenWidth), so the saved width
  // sets can tell a hidden column from a column 0 pixels wide.
  static constexpr int kHiddenWidth = -1;
  int colWidth(int c) const;
  void setColWidth(int c, int w);
  bool colHidden(int c) const { return colWidth(c) < 0; }
  int rowHeight(int r) const;
  void setRowHeight(int r, int h);
  int defaultColWidth() const { return defaultColWidth_; }
  void setDefaultColWidth(int w);  // also forgets the widths set column by column
  int defaultRowHeight() const { return defaultRowHeight_; }
  void setDefaultRowHeight(int h);  // also forgets the heights set row by row

  // Called after every change so a view can refresh (no argument: everything may have changed).
  std::function<void()> onChanged;

 private:
  void changed();
  // The rows of fillRows, in parts at once from `fewest` rows on (one part below that).
  void fillInParts(int first, int count, const std::function<void(int, std::span<std::string>)>& fill,
                   size_t fewest);
  // Rows 0 .. n-1 into storage rows 0 .. n-1; every storage row beyond n must be empty.
  void restoreStorageOrder(int n);
  int cols_, rows_;
  int fixedCols_ = 1, fixedRows_ = 1;
  int row_ = 1, col_ = 1, topRow_ = 1;
  int defaultColWidth_ = 64, defaultRowHeight_ = 24;
  std::string* rowData(int r) { return cells_.data() + static_cast<size_t>(slot_[static_cast<size_t>(r)]) * cols_; }
  const std::string* rowData(int r) const {
    return cells_.data() + static_cast<size_t>(slot_[static_cast<size_t>(r)]) * cols_;
  }
  // Rows of cols_ texts in storage; row r of the grid is storage row slot_[r], so moving rows
  // (sorts, inserted rows) moves their numbers, not their texts. slot_ names every storage row
  // once; those from rows_ on are empty rows kept for regrowth.
  std::vector<std::string, BulkAllocator<std::string>> cells_;
  std::vector<uint32_t> slot_;
  std::vector<int> colWidths_, rowHeights_;  // kDefaultSize: the default
  static constexpr int kDefaultSize = -2;
};

}  // namespace vm
