// Random changes to a grid's texts and to a plain table of them side by side, the grid read back
// as the table between the changes: the grid's randomized test takes the choices from a
// generator, its fuzz target (fuzz/fuzz_grid_texts.cpp) from the fuzzer's bytes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/stringgrid.h"

namespace vm::test {

using Table = std::vector<std::vector<std::string>>;

// A text of `length` bytes that differs from cell to cell, so a text read from the wrong place
// or cut at the wrong byte shows.
inline std::string Text(size_t length, int seed) {
  std::string t(length, ' ');
  for (size_t i = 0; i < length; ++i) t[i] = static_cast<char>('a' + (static_cast<size_t>(seed) * 7 + i) % 26);
  if (length > 0) t[0] = static_cast<char>('A' + seed % 26);
  return t;
}

// The cells a row maker of the tests makes for a key: a count of its own (more or fewer than
// the grid's columns), texts that differ by key and column, some empty.
inline std::vector<std::string> MadeCells(uint32_t key) {
  std::vector<std::string> cells(key % 11);
  for (size_t c = 0; c < cells.size(); ++c)
    if ((key + c) % 4 != 0) cells[c] = Text((key * 5 + c) % 40, static_cast<int>(key * 3 + c));
  return cells;
}

inline std::shared_ptr<const StringGrid::RowMaker> TestMaker() {
  return std::make_shared<const StringGrid::RowMaker>([](uint32_t key, StringGrid::RowBuilder& b) {
    for (const std::string& t : MadeCells(key)) b.add(t);
  });
}

// Where the grid does not read as the table first, "" when it does. Rows still deferred are
// read (and so made) only when `all` is set; each row is read cell by cell and, with
// `wholeRows`, as a whole (rowCells) too.
inline std::string GridDifference(const StringGrid& g, const Table& t, bool all = true, bool wholeRows = true) {
  if (g.rowCount() != static_cast<int>(t.size()))
    return "rows " + std::to_string(g.rowCount()) + " for " + std::to_string(t.size());
  for (int r = 0; r < g.rowCount(); ++r) {
    const std::vector<std::string>& want = t[static_cast<size_t>(r)];
    if (g.colCount() != static_cast<int>(want.size()))
      return "columns " + std::to_string(g.colCount()) + " for " + std::to_string(want.size());
    if (!all && g.rowDeferred(r)) continue;
    for (int c = 0; c < g.colCount(); ++c) {
      const std::string& w = want[static_cast<size_t>(c)];
      if (g.cell(c, r) != w)
        return "cell " + std::to_string(c) + ", " + std::to_string(r) + ": " + std::to_string(g.cell(c, r).size()) +
               " bytes \"" + g.cell(c, r).substr(0, 40) + "\" for " + std::to_string(w.size()) + " bytes \"" +
               w.substr(0, 40) + "\"";
    }
    if (wholeRows && g.rowCells(r) != want) return "the cells of row " + std::to_string(r);
  }
  return {};
}

// A grid of 4 columns and 10 rows and its table, changed at random: every change of its texts
// (cells written, from other cells of their row too, and cleared; whole rows, fills and built
// rows; moves, sorts, inserted and deleted rows; growth and shrinking of both counts; copies and
// moves of the grid; with `deferring`, rows made when read). below(n) chooses among n (0 .. n - 1).
class GridChanges {
 public:
  explicit GridChanges(bool deferring) : deferring_(deferring) {}
  const StringGrid& grid() const { return g_; }
  const Table& table() const { return t_; }

  // One change to both; "" or what the grid did wrong within it.
  template <class Below>
  std::string change(Below&& below) {
    auto length = [&]() -> size_t {
      const int kind = below(100);
      if (kind < 20) return 0;
      if (kind < 80) return static_cast<size_t>(1 + below(12));
      if (kind < 99) return static_cast<size_t>(200 + below(120));
      return static_cast<size_t>(66000 + below(2000));
    };
    // A range of rows: [first, first + count).
    auto range = [&]() {
      const int first = below(rows());
      return std::pair<int, int>(first, below(rows() - first + 1));
    };
    const int op = below(104);
    if (op < 35) {
      const int c = below(cols()), r = below(rows());
      const std::string text = Text(length(), ++seed_);
      g_.setCell(c, r, text);
      at(r)[static_cast<size_t>(c)] = text;
    } else if (op < 40) {
      // From another cell of the same row, read in place.
      const int r = below(rows()), c = below(cols()), from = below(cols());
      g_.setCell(c, r, g_.cell(from, r));
      at(r)[static_cast<size_t>(c)] = at(r)[static_cast<size_t>(from)];
    } else if (op < 45) {
      const int r = below(rows());
      std::vector<std::string> cells(static_cast<size_t>(below(cols() + 2)));
      for (std::string& s : cells) s = Text(length(), ++seed_);
      g_.setRowCells(r, cells);
      cells.resize(static_cast<size_t>(cols()));
      at(r) = cells;
    } else if (op < 50) {
      const int r = below(rows());
      g_.clearRow(r);
      at(r).assign(static_cast<size_t>(cols()), std::string());
    } else if (op < 58) {
      // A fill that keeps some cells, rewrites some and empties some, in turn or in parts.
      const auto [first, count] = range();
      const int base = ++seed_;
      seed_ += 1000;
      auto fill = [base](int r, std::span<std::string> cells) {
        for (size_t c = 0; c < cells.size(); ++c) {
          const int k = (r + static_cast<int>(c) + base) % 3;
          if (k == 1) cells[c] = Text(static_cast<size_t>((r * 13 + static_cast<int>(c)) % 300), base + r);
          if (k == 2) cells[c].clear();
        }
      };
      if (below(2))
        g_.fillRows(first, count, fill);
      else
        g_.fillRowsInParts(first, count, fill);
      for (int r = first; r < first + count; ++r) fill(r, at(r));
    } else if (op < 66) {
      const int from = below(rows()), to = below(rows());
      g_.moveRow(from, to);
      const auto f = t_.begin() + from, tt = t_.begin() + to;
      if (from < to)
        std::rotate(f, f + 1, tt + 1);
      else if (to < from)
        std::rotate(tt, f, f + 1);
    } else if (op < 72) {
      // A sort: a range of rows in a random order.
      const auto [first, count] = range();
      std::vector<int> from(static_cast<size_t>(count));
      std::iota(from.begin(), from.end(), first);
      for (size_t i = from.size(); i > 1; --i) std::swap(from[i - 1], from[static_cast<size_t>(below(static_cast<int>(i)))]);
      if (!g_.permuteRows(first, from)) return "a sort was refused";
      Table moved;
      for (int r : from) moved.push_back(at(r));
      std::copy(moved.begin(), moved.end(), t_.begin() + first);
    } else if (op < 79) {
      // A row inserted: one more row, moved up from the end and cleared.
      const int where = below(rows() + 1);
      g_.setRowCount(rows() + 1);
      resize(rows(), cols());
      g_.moveRow(rows() - 1, where);
      std::rotate(t_.begin() + where, t_.end() - 1, t_.end());
    } else if (op < 86) {
      // A row deleted: moved to the end and cut off.
      if (rows() > 1) {
        const int where = below(rows());
        g_.moveRow(where, rows() - 1);
        std::rotate(t_.begin() + where, t_.begin() + where + 1, t_.end());
        g_.setRowCount(rows() - 1);
        resize(rows(), cols());
      }
    } else if (op < 92) {
      const int n = 1 + below(60);
      g_.setRowCount(n);
      resize(n, cols());
    } else if (op < 96) {
      const int n = 1 + below(8);
      g_.setColCount(n);
      resize(rows(), n);
    } else if (deferring_ && op < 98) {
      // Rows made when read, by one maker or by a new one.
      if (!maker_ || below(3) == 0) maker_ = TestMaker();
      const auto [first, count] = range();
      std::vector<uint32_t> keys(static_cast<size_t>(count));
      for (uint32_t& k : keys) k = static_cast<uint32_t>(below(5000));
      g_.deferRows(first, keys, maker_);
      for (int i = 0; i < count; ++i) {
        std::vector<std::string> cells = MadeCells(keys[static_cast<size_t>(i)]);
        cells.resize(static_cast<size_t>(cols()));
        at(first + i) = cells;
      }
    } else if (op < 100) {
      // Copies and moves of the grid hold the same texts; the grid moved from keeps its counts,
      // every cell empty.
      StringGrid copy = g_;
      std::string wrong = GridDifference(copy, t_);
      if (!wrong.empty()) return "the copy: " + wrong;
      StringGrid moved = std::move(copy);
      wrong = GridDifference(copy, Table(t_.size(), std::vector<std::string>(static_cast<size_t>(cols()))));
      if (!wrong.empty()) return "the grid moved from: " + wrong;
      g_ = moved;
    } else {
      // Rows built whole, each from its row alone: cells in two parts, fewer cells than the
      // columns or more.
      const auto [first, count] = range();
      const int base = ++seed_;
      seed_ += 1000;
      const auto n = static_cast<size_t>(cols());
      auto cellsOf = [base, n](int r) {
        std::vector<std::string> cells(static_cast<size_t>(r + base) % (n + 3));
        for (size_t c = 0; c < cells.size(); ++c)
          if ((static_cast<size_t>(r + base) + c) % 3 != 0) cells[c] = Text((static_cast<size_t>(r) * 7 + c) % 90, base + r);
        return cells;
      };
      g_.buildRows(first, count, [&](int r, StringGrid::RowBuilder& b) {
        for (const std::string& t : cellsOf(r)) {
          b.text().append(t, 0, t.size() / 2);
          b.text().append(t, t.size() / 2);
          b.endCell();
        }
      });
      for (int r = first; r < first + count; ++r) {
        std::vector<std::string> cells = cellsOf(r);
        cells.resize(n);
        at(r) = cells;
      }
    }
    return {};
  }

  // The grid read back as the table: whole, or, with deferred rows among the changes, mostly only
  // the rows already made and one cell chosen, so that rows stay deferred through the changes
  // that follow. Without `wholeRows` the rows are read cell by cell and one row chosen is read
  // whole as well (a row read whole makes a string of every cell).
  template <class Below>
  std::string check(Below&& below, bool wholeRows = true) {
    std::string wrong;
    if (!deferring_ || below(8) == 0) {
      wrong = GridDifference(g_, t_, true, wholeRows);
    } else {
      wrong = GridDifference(g_, t_, false, wholeRows);
      const int c = below(cols()), r = below(rows());
      if (wrong.empty() && g_.cell(c, r) != at(r)[static_cast<size_t>(c)])
        wrong = "cell " + std::to_string(c) + ", " + std::to_string(r) + " read alone";
    }
    if (!wrong.empty() || wholeRows) return wrong;
    const int r = below(rows());
    if (g_.rowCells(r) != at(r)) return "the cells of row " + std::to_string(r) + " read alone";
    return {};
  }

 private:
  int rows() const { return g_.rowCount(); }
  int cols() const { return g_.colCount(); }
  std::vector<std::string>& at(int r) { return t_[static_cast<size_t>(r)]; }
  void resize(int r, int c) {
    t_.resize(static_cast<size_t>(r), std::vector<std::string>(static_cast<size_t>(cols())));
    for (auto& row : t_) row.resize(static_cast<size_t>(c));
  }

  bool deferring_;
  StringGrid g_{4, 10};
  Table t_ = Table(10, std::vector<std::string>(4));
  int seed_ = 0;
  std::shared_ptr<const StringGrid::RowMaker> maker_;
};

}  // namespace vm::test
