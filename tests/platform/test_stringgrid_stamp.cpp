// A grid's stamp: a reader that kept it knows the grid unchanged only while no change, copy or
// move has happened since; reading (rows still to be made included) leaves it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/stringgrid.h"

namespace vm {
namespace {

// A grid of 3 columns and 6 rows, rows 2 to 4 still to be made from their keys.
StringGrid Sample() {
  StringGrid g(3, 6);
  g.setFixedRows(2);
  g.setCell(1, 1, "total");
  const std::vector<uint32_t> keys = {7, 8, 9};
  g.deferRows(2, keys, std::make_shared<const StringGrid::RowMaker>([](uint32_t key, StringGrid::RowBuilder& b) {
    b.add(std::to_string(key));
    b.add("line");
  }));
  return g;
}

struct StampCase {
  const char* name;
  std::function<void(StringGrid&)> act;
  friend void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }
};

class StampChangesTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(StampChangesTest, EveryChangeGivesAFreshStamp) {
  StringGrid g = Sample();
  const uint64_t before = g.stamp();
  GetParam().act(g);
  EXPECT_NE(g.stamp(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StampChangesTest,
    ::testing::Values(
        StampCase{"SetCell", [](StringGrid& g) { g.setCell(1, 5, "x"); }},
        StampCase{"SetCellOfARowToBeMade", [](StringGrid& g) { g.setCell(2, 3, "x"); }},
        StampCase{"SetRowCells", [](StringGrid& g) { g.setRowCells(5, {"a", "b", "c"}); }},
        StampCase{"ClearRow", [](StringGrid& g) { g.clearRow(3); }},
        StampCase{"MoveRow", [](StringGrid& g) { g.moveRow(2, 4); }},
        StampCase{"PermuteRows", [](StringGrid& g) { g.permuteRows(2, {4, 3, 2}); }},
        StampCase{"FillRows", [](StringGrid& g) { g.fillRows(5, 1, [](int, std::span<std::string> c) { c[1] = "f"; }); }},
        StampCase{"BuildRows", [](StringGrid& g) { g.buildRows(5, 1, [](int, StringGrid::RowBuilder& b) { b.add("b"); }); }},
        StampCase{"DeferRows",
                  [](StringGrid& g) {
                    const std::vector<uint32_t> keys = {1};
                    g.deferRows(5, keys, std::make_shared<const StringGrid::RowMaker>(
                                             [](uint32_t, StringGrid::RowBuilder& b) { b.add("d"); }));
                  }},
        StampCase{"RowCount", [](StringGrid& g) { g.setRowCount(4); }},
        StampCase{"ColCount", [](StringGrid& g) { g.setColCount(4); }},
        StampCase{"FixedRows", [](StringGrid& g) { g.setFixedRows(3); }},
        StampCase{"Cursor", [](StringGrid& g) { g.setRow(4); }},
        StampCase{"TopRow", [](StringGrid& g) { g.setTopRow(3); }},
        StampCase{"ColWidth", [](StringGrid& g) { g.setColWidth(1, 90); }},
        StampCase{"RowHeight", [](StringGrid& g) { g.setRowHeight(3, 30); }},
        StampCase{"CopiedOver", [](StringGrid& g) { g = Sample(); }},
        StampCase{"MovedFrom", [](StringGrid& g) { StringGrid taken(std::move(g)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading the grid, rows still to be made included (made for the read, or for that read alone),
// is no change; a copy is another grid with a stamp of its own.
TEST(StringGridStamp, ReadsKeepItAndACopyTakesItsOwn) {
  StringGrid g = Sample();
  const uint64_t left = g.stamp();
  const std::vector<uint32_t> keys = {7, 8, 9};
  EXPECT_TRUE(g.rowsDeferredFrom(2, keys));
  EXPECT_EQ(g.rowCellsOnce(3), (std::vector<std::string>{"8", "line", ""}));
  EXPECT_EQ(g.cell(0, 2), "7");  // row 2 made now
  EXPECT_EQ(g.rowCells(4), (std::vector<std::string>{"9", "line", ""}));
  EXPECT_EQ(g.stamp(), left);

  const StringGrid copy = g;
  EXPECT_NE(copy.stamp(), left);
  EXPECT_EQ(g.stamp(), left);
  EXPECT_EQ(copy.rowCells(4), g.rowCells(4));
}

}  // namespace
}  // namespace vm
