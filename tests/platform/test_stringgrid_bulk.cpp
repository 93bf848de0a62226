#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/stringgrid.h"

namespace vm {
namespace {

// 3 columns, rows 0..5; cell (c, r) holds "r.c", row r's height is 10 + r (row 5 default).
StringGrid Numbered() {
  StringGrid g(3, 6);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 3; ++c) g.setCell(c, r, std::to_string(r) + "." + std::to_string(c));
  for (int r = 0; r < 5; ++r) g.setRowHeight(r, 10 + r);
  g.setRow(2);
  return g;
}

std::vector<std::string> FirstColumn(const StringGrid& g) {
  std::vector<std::string> out;
  for (int r = 0; r < g.rowCount(); ++r) out.push_back(g.cell(0, r));
  return out;
}

struct PermuteCase {
  const char* name;
  int first;
  std::vector<int> from;
  bool accepted;
  std::vector<std::string> column0;  // after the call
};

class PermuteRowsTest : public ::testing::TestWithParam<PermuteCase> {};

TEST_P(PermuteRowsTest, MovesWholeRowsOrNothing) {
  const PermuteCase& p = GetParam();
  StringGrid g = Numbered();
  int changes = 0;
  g.onChanged = [&] { ++changes; };
  EXPECT_EQ(g.permuteRows(p.first, p.from), p.accepted);
  EXPECT_EQ(FirstColumn(g), p.column0);
  // Every cell of a row travels with it.
  for (int r = 0; r < g.rowCount(); ++r) {
    const std::string origin = g.cell(0, r).substr(0, g.cell(0, r).find('.'));
    for (int c = 1; c < 3; ++c) EXPECT_EQ(g.cell(c, r), origin + "." + std::to_string(c));
  }
  // Heights and the cursor belong to the places, not to the rows.
  for (int r = 0; r < 5; ++r) EXPECT_EQ(g.rowHeight(r), 10 + r);
  EXPECT_EQ(g.row(), 2);
  EXPECT_EQ(changes, p.accepted && !p.from.empty() ? 1 : 0);
}

const std::vector<std::string> kUntouched{"0.0", "1.0", "2.0", "3.0", "4.0", "5.0"};

INSTANTIATE_TEST_SUITE_P(
    Cases, PermuteRowsTest,
    ::testing::Values(
        PermuteCase{"Reversed", 1, {5, 4, 3, 2, 1}, true, {"0.0", "5.0", "4.0", "3.0", "2.0", "1.0"}},
        PermuteCase{"Rotated", 1, {2, 3, 1}, true, {"0.0", "2.0", "3.0", "1.0", "4.0", "5.0"}},
        PermuteCase{"TwoCyclesAndAFixedRow", 0, {2, 0, 1, 3, 5, 4}, true,
                    {"2.0", "0.0", "1.0", "3.0", "5.0", "4.0"}},
        PermuteCase{"Identity", 0, {0, 1, 2, 3, 4, 5}, true, kUntouched},
        PermuteCase{"Empty", 1, {}, true, kUntouched},
        PermuteCase{"RowTwice", 1, {1, 1, 3}, false, kUntouched},
        PermuteCase{"RowOutsideRange", 1, {1, 2, 4}, false, kUntouched},
        PermuteCase{"PastLastRow", 4, {5, 4, 6}, false, kUntouched},
        PermuteCase{"NegativeFirst", -1, {0, -1}, false, kUntouched}),
    [](const auto& info) { return std::string(info.param.name); });

// Both fills, the one row after row and the one in parts at once (long runs split over
// threads): each row inside the grid written once, rows outside left out, and the view told once,
// after the last row is written.
TEST(FillRows, FillsRowsInsideTheGridAndTellsOnce) {
  struct Case {
    int rows, first, count;
    int from, to;  // the rows filled: from .. to - 1
  } cases[] = {{6, 1, 3, 1, 4}, {6, 4, 5, 4, 6}, {6, -2, 4, 0, 2}, {6, 2, 0, 0, 0}, {6, 6, 1, 0, 0},
               {90000, 2, 90000, 2, 90000}, {90000, 5, 60001, 5, 60006}};
  using Fill = void (StringGrid::*)(int, int, const std::function<void(int, std::span<std::string>)>&);
  for (Fill fill : {&StringGrid::fillRows, &StringGrid::fillRowsInParts}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.first) + "+" + std::to_string(k.count) + (fill == &StringGrid::fillRows ? " in turn" : " in parts"));
      StringGrid g(3, k.rows);
      std::vector<char> times(static_cast<size_t>(k.rows), 0);  // each row written by one thread
      int changes = 0;
      bool allWrittenWhenTold = true;
      g.onChanged = [&] {
        ++changes;
        for (int r = k.from; r < k.to; ++r) allWrittenWhenTold = allWrittenWhenTold && times[static_cast<size_t>(r)] == 1;
      };
      (g.*fill)(k.first, k.count, [&](int r, std::span<std::string> cells) {
        ++times[static_cast<size_t>(r)];
        ASSERT_EQ(cells.size(), 3u);
        for (size_t c = 0; c < cells.size(); ++c) cells[c] = std::to_string(r * 10 + static_cast<int>(c));
      });
      for (int r = 0; r < k.rows; ++r) {
        const bool filled = r >= k.from && r < k.to;
        ASSERT_EQ(times[static_cast<size_t>(r)], filled ? 1 : 0) << r;
        for (int c = 0; c < 3; ++c) ASSERT_EQ(g.cell(c, r), filled ? std::to_string(r * 10 + c) : "") << r;
      }
      EXPECT_EQ(changes, k.from < k.to ? 1 : 0);
      EXPECT_TRUE(allWrittenWhenTold);
    }
  }
}

// Rows moved by their numbers must read back as rows moved by their texts: a sequence of moves,
// shrinks, regrowths and column changes compared step by step with a plain table of rows.
TEST(RowMoves, ReadBackAsAPlainTableAfterEveryStep) {
  using Table = std::vector<std::vector<std::string>>;
  StringGrid g(3, 8);
  Table t(8, std::vector<std::string>(3));
  auto set = [&](int c, int r, const std::string& v) {
    g.setCell(c, r, v);
    t[static_cast<size_t>(r)][static_cast<size_t>(c)] = v;
  };
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 3; ++c) set(c, r, std::to_string(r) + "." + std::to_string(c));
  auto resize = [&](int rows, int cols) {
    t.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(g.colCount())));
    for (auto& row : t) row.resize(static_cast<size_t>(cols));
  };
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"move down", [&] { g.moveRow(1, 6); std::rotate(t.begin() + 1, t.begin() + 2, t.begin() + 7); }},
      {"move up", [&] { g.moveRow(7, 0); std::rotate(t.begin(), t.begin() + 7, t.begin() + 8); }},
      {"reverse", [&] {
         g.permuteRows(2, {7, 6, 5, 4, 3, 2});
         std::reverse(t.begin() + 2, t.end());
       }},
      {"shrink to three", [&] { g.setRowCount(3); resize(3, 3); }},
      {"grow to ten", [&] { g.setRowCount(10); resize(10, 3); }},
      {"write the new rows", [&] { for (int r = 3; r < 10; ++r) set(1, r, "n" + std::to_string(r)); }},
      {"shift down by two", [&] {
         g.permuteRows(1, {8, 9, 1, 2, 3, 4, 5, 6, 7});
         std::rotate(t.begin() + 1, t.begin() + 8, t.end());
       }},
      {"clear a row", [&] { g.clearRow(4); t[4].assign(3, std::string()); }},
      {"shrink by one", [&] { g.setRowCount(9); resize(9, 3); }},
      {"four columns", [&] { g.setColCount(4); resize(9, 4); }},
      {"move after the columns", [&] { g.moveRow(8, 2); std::rotate(t.begin() + 2, t.begin() + 8, t.begin() + 9); }},
      {"shrink to two and grow", [&] { g.setRowCount(2); resize(2, 4); g.setRowCount(6); resize(6, 4); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    ASSERT_EQ(g.rowCount(), static_cast<int>(t.size()));
    ASSERT_EQ(g.colCount(), static_cast<int>(t[0].size()));
    for (int r = 0; r < g.rowCount(); ++r) {
      EXPECT_EQ(g.rowCells(r), t[static_cast<size_t>(r)]) << "row " << r;
      for (int c = 0; c < g.colCount(); ++c) EXPECT_EQ(g.cell(c, r), t[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    }
  }
}

}  // namespace
}  // namespace vm

namespace vm {
namespace {

// Growing by a block large enough to be made ready by several threads: the cells held before
// keep their texts (long ones included) and every new cell is empty.
TEST(LargeGrowth, KeepsTheCellsHeldAndEmptiesTheNew) {
  StringGrid g(2, 3);
  const std::string longText(40, 'x');
  g.setCell(0, 1, "a");
  g.setCell(1, 2, longText);
  const int rows = 1'200'000;  // 2.4 million cells: more than 64 MiB of new room
  g.setRowCount(rows);
  EXPECT_EQ(g.cell(0, 1), "a");
  EXPECT_EQ(g.cell(1, 2), longText);
  for (int r = 3; r < rows; r += 4099) {
    EXPECT_EQ(g.cell(0, r), "");
    EXPECT_EQ(g.cell(1, r), "");
  }
  g.setCell(1, rows - 1, longText);
  EXPECT_EQ(g.cell(1, rows - 1), longText);
}

}  // namespace
}  // namespace vm
