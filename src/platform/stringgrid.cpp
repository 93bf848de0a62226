#include "platform/stringgrid.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

#include "platform/inparts.h"

namespace vm {

namespace {
const std::string kEmpty;
}

StringGrid::StringGrid(int cols, int rows) : cols_(std::max(cols, 1)), rows_(std::max(rows, 1)) {
  fixedCols_ = std::min(fixedCols_, cols_ - 1);
  fixedRows_ = std::min(fixedRows_, rows_ - 1);
  row_ = fixedRows_;
  col_ = fixedCols_;
  topRow_ = fixedRows_;
  cells_.resize(static_cast<size_t>(cols_) * rows_);
  slot_.resize(static_cast<size_t>(rows_));
  std::iota(slot_.begin(), slot_.end(), 0u);
  colWidths_.assign(cols_, kDefaultSize);
  rowHeights_.assign(rows_, kDefaultSize);
}

void StringGrid::changed() {
  if (onChanged) onChanged();
}

void StringGrid::setColCount(int n) {
  n = std::max(n, 1);
  if (n == cols_) return;
  decltype(cells_) next(static_cast<size_t>(n) * rows_);
  int keep = std::min(n, cols_);
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < keep; ++c) next[static_cast<size_t>(r) * n + c] = std::move(rowData(r)[c]);
  cells_ = std::move(next);
  slot_.resize(static_cast<size_t>(rows_));
  std::iota(slot_.begin(), slot_.end(), 0u);
  cols_ = n;
  colWidths_.resize(n, kDefaultSize);
  fixedCols_ = std::min(fixedCols_, cols_ - 1);
  col_ = std::clamp(col_, fixedCols_, cols_ - 1);
  changed();
}

void StringGrid::setRowCount(int n) {
  n = std::max(n, 1);
  if (n == rows_) return;
  const size_t want = static_cast<size_t>(cols_) * n;
  if (n < rows_) {
    // Rows given up stay behind as empty texts that keep their room: a list rebuilt to its
    // former length (the lists are, after every save) then allocates nothing for its cells.
    for (int r = n; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) rowData(r)[c].clear();
    // The rows that remain go back to the first storage rows, in order, so the next list is
    // written and read through its rows in storage order (when they are fewer than the rows
    // just emptied, so this costs no more than emptying them).
    if (n <= rows_ - n) restoreStorageOrder(n);
  } else if (cells_.size() < want) {
    // Some rows of room beyond those asked for: a list that adds rows after its fill (total
    // rows above the lines) then grows in place instead of moving every cell. A list that grows
    // row by row gets half as much again each time, so its cells move a few times, not hundreds.
    if (cells_.capacity() < want) {
      cells_.reserve(std::max(want + want / 32 + static_cast<size_t>(cols_) * 64,
                              cells_.capacity() + cells_.capacity() / 2));
      // The new cells are written next, every one of them: their pages are made ready by a few
      // cores at once first.
      PrefaultInParallel(cells_.data() + cells_.size(), (want - cells_.size()) * sizeof(std::string));
    }
    cells_.resize(want);
    for (size_t s = slot_.size(); s < static_cast<size_t>(n); ++s) slot_.push_back(static_cast<uint32_t>(s));
  }
  rows_ = n;
  rowHeights_.resize(n, kDefaultSize);
  fixedRows_ = std::min(fixedRows_, rows_ - 1);
  row_ = std::clamp(row_, fixedRows_, rows_ - 1);
  topRow_ = std::clamp(topRow_, fixedRows_, rows_ - 1);
  changed();
}

void StringGrid::restoreStorageOrder(int n) {
  bool inOrder = true;
  for (int r = 0; r < n && inOrder; ++r) inOrder = slot_[static_cast<size_t>(r)] == static_cast<uint32_t>(r);
  if (inOrder) return;
  std::vector<std::string> kept;
  kept.reserve(static_cast<size_t>(n) * cols_);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < cols_; ++c) {
      kept.push_back(std::move(rowData(r)[c]));
      rowData(r)[c].clear();
    }
  std::iota(slot_.begin(), slot_.end(), 0u);
  std::move(kept.begin(), kept.end(), cells_.begin());
}

void StringGrid::setFixedCols(int n) {
  fixedCols_ = std::clamp(n, 0, cols_ - 1);
  col_ = std::clamp(col_, fixedCols_, cols_ - 1);
  changed();
}

void StringGrid::setFixedRows(int n) {
  fixedRows_ = std::clamp(n, 0, rows_ - 1);
  row_ = std::clamp(row_, fixedRows_, rows_ - 1);
  topRow_ = std::clamp(topRow_, fixedRows_, rows_ - 1);
  changed();
}

const std::string& StringGrid::cell(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return kEmpty;
  return rowData(row)[col];
}

void StringGrid::setCell(int col, int row, std::string text) {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
  rowData(row)[col] = std::move(text);
  changed();
}

std::vector<std::string> StringGrid::rowCells(int row) const {
  if (row < 0 || row >= rows_) return {};
  const std::string* first = rowData(row);
  return std::vector<std::string>(first, first + cols_);
}

void StringGrid::setRowCells(int row, const std::vector<std::string>& cells) {
  if (row < 0 || row >= rows_) return;
  for (int c = 0; c < cols_; ++c) rowData(row)[c] = c < static_cast<int>(cells.size()) ? cells[c] : std::string();
  changed();
}

void StringGrid::clearRow(int row) {
  if (row < 0 || row >= rows_) return;
  // The texts keep their room, so a list written again into the row allocates nothing.
  for (int c = 0; c < cols_; ++c) rowData(row)[c].clear();
  changed();
}

void StringGrid::moveRow(int from, int to) {
  if (from < 0 || from >= rows_ || to < 0 || to >= rows_ || from == to) return;
  const auto slot = slot_.begin();
  if (from < to)
    std::rotate(slot + from, slot + from + 1, slot + to + 1);
  else
    std::rotate(slot + to, slot + from, slot + from + 1);
  if (from < to)
    std::rotate(rowHeights_.begin() + from, rowHeights_.begin() + from + 1, rowHeights_.begin() + to + 1);
  else
    std::rotate(rowHeights_.begin() + to, rowHeights_.begin() + from, rowHeights_.begin() + from + 1);
  // The cursor stays on the row it was on, wherever that row went.
  if (row_ == from)
    row_ = to;
  else if (from < to && row_ > from && row_ <= to)
    --row_;
  else if (to < from && row_ >= to && row_ < from)
    ++row_;
  row_ = std::clamp(row_, fixedRows_, rows_ - 1);
  changed();
}

void StringGrid::fillRows(int first, int count,
                          const std::function<void(int, std::span<std::string>)>& fill) {
  fillInParts(first, count, fill, std::numeric_limits<size_t>::max());
}

void StringGrid::fillRowsInParts(int first, int count,
                                 const std::function<void(int, std::span<std::string>)>& fill) {
  fillInParts(first, count, fill, 20000);
}

void StringGrid::fillInParts(int first, int count, const std::function<void(int, std::span<std::string>)>& fill,
                             size_t fewest) {
  const int begin = std::max(first, 0);
  const int end = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(first) + std::max(count, 0), rows_));
  if (begin >= end) return;
  InParts(static_cast<size_t>(end - begin), fewest, [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      const int r = begin + static_cast<int>(i);
      fill(r, std::span<std::string>(rowData(r), static_cast<size_t>(cols_)));
    }
  });
  changed();
}

bool StringGrid::permuteRows(int first, const std::vector<int>& from) {
  const int64_t n = static_cast<int64_t>(from.size());
  if (first < 0 || first + n > rows_) return false;
  std::vector<bool> seen(from.size(), false);
  for (int r : from) {
    if (r < first || r - first >= n || seen[r - first]) return false;
    seen[r - first] = true;
  }
  if (n == 0) return true;
  std::vector<uint32_t> moved(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) moved[static_cast<size_t>(i)] = slot_[static_cast<size_t>(from[static_cast<size_t>(i)])];
  std::copy(moved.begin(), moved.end(), slot_.begin() + first);
  changed();
  return true;
}

void StringGrid::setRow(int r) {
  r = std::clamp(r, fixedRows_, rows_ - 1);
  if (r == row_) return;
  row_ = r;
  changed();
}

void StringGrid::setCol(int c) {
  c = std::clamp(c, fixedCols_, cols_ - 1);
  if (c == col_) return;
  col_ = c;
  changed();
}

void StringGrid::setTopRow(int r) {
  r = std::clamp(r, fixedRows_, rows_ - 1);
  if (r == topRow_) return;
  topRow_ = r;
  changed();
}

int StringGrid::colWidth(int c) const {
  if (c < 0 || c >= cols_ || colWidths_[c] == kDefaultSize) return defaultColWidth_;
  return colWidths_[c];
}

void StringGrid::setColWidth(int c, int w) {
  if (c < 0 || c >= cols_) return;
  w = std::max(w, kHiddenWidth);
  if (colWidths_[c] == w) return;
  colWidths_[c] = w;
  changed();
}

int StringGrid::rowHeight(int r) const {
  if (r < 0 || r >= rows_ || rowHeights_[r] == kDefaultSize) return defaultRowHeight_;
  return rowHeights_[r];
}

void StringGrid::setRowHeight(int r, int h) {
  if (r < 0 || r >= rows_) return;
  h = std::max(h, 0);
  if (rowHeights_[r] == h) return;
  rowHeights_[r] = h;
  changed();
}

void StringGrid::setDefaultColWidth(int w) {
  // As the system's grid: a new default replaces every width set one by one.
  defaultColWidth_ = std::max(w, 0);
  std::fill(colWidths_.begin(), colWidths_.end(), kDefaultSize);
  changed();
}

void StringGrid::setDefaultRowHeight(int h) {
  defaultRowHeight_ = std::max(h, 0);
  std::fill(rowHeights_.begin(), rowHeights_.end(), kDefaultSize);
  changed();
}

}  // namespace vm
