// The grid's storage of its texts: every row's texts in one piece, read and written by column
// and row whatever their lengths, through growth, moves, sorts, inserts and deletes, and the
// memory of a long list given back when the list is cut back or thrown away.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "support/grid_changes.h"
#include "support/process_memory.h"

namespace vm {
namespace {

using test::MadeCells;
using test::Table;
using test::Text;

void ExpectGridIs(const StringGrid& g, const Table& t) { ASSERT_EQ(test::GridDifference(g, t), ""); }

// A row's end offsets take one, two or four bytes each as its size needs: texts on either side
// of each step, empty ones, and one of megabytes.
struct RowCase {
  const char* name;
  std::vector<size_t> lengths;  // one per column
};

class RowTextLengths : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowTextLengths, ReadBackByColumnWhateverTheirLengths) {
  const std::vector<size_t>& lengths = GetParam().lengths;
  const int cols = static_cast<int>(lengths.size());
  StringGrid g(cols, 3);
  Table t(3, std::vector<std::string>(static_cast<size_t>(cols)));
  auto set = [&](int c, int r, const std::string& text) {
    g.setCell(c, r, text);
    t[static_cast<size_t>(r)][static_cast<size_t>(c)] = text;
  };
  // Written cell by cell, then as a whole row, then through a fill.
  for (int c = 0; c < cols; ++c) set(c, 1, Text(lengths[static_cast<size_t>(c)], c));
  ExpectGridIs(g, t);
  g.setRowCells(2, t[1]);
  t[2] = t[1];
  ExpectGridIs(g, t);
  g.fillRows(0, 1, [&](int, std::span<std::string> cells) {
    for (int c = 0; c < cols; ++c) cells[static_cast<size_t>(c)] = Text(lengths[static_cast<size_t>(cols - 1 - c)], c + 50);
  });
  for (int c = 0; c < cols; ++c) t[0][static_cast<size_t>(c)] = Text(lengths[static_cast<size_t>(cols - 1 - c)], c + 50);
  ExpectGridIs(g, t);
  // Each cell grown past the next step of the offsets and cut back again, the others kept.
  for (int c = 0; c < cols; ++c) {
    set(c, 1, Text(lengths[static_cast<size_t>(c)] + 70000, c + 100));
    ExpectGridIs(g, t);
    set(c, 1, Text(lengths[static_cast<size_t>(c)] / 2, c + 200));
    ExpectGridIs(g, t);
    set(c, 1, std::string());
    ExpectGridIs(g, t);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, RowTextLengths,
    ::testing::Values(RowCase{"Empty", {0, 0, 0}}, RowCase{"OneByte", {1}}, RowCase{"OneColumnEmpty", {0}},
                      RowCase{"FullAtOneByteOffsets", {100, 0, 152}},      // 3 + 252 = 255 bytes
                      RowCase{"PastOneByteOffsets", {100, 0, 153}},        // 256 bytes
                      RowCase{"FullAtTwoByteOffsets", {30000, 0, 35527, 0}},  // 8 + 65527 = 65535
                      RowCase{"PastTwoByteOffsets", {30000, 0, 35528, 0}},
                      RowCase{"Megabytes", {3u << 20, 5, 0}},
                      RowCase{"ManyColumns", std::vector<size_t>(300, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// Shift-JIS texts are held byte for byte: trail bytes that read as '\\' or '|', half-width kana,
// and a NUL byte inside a text, beside empty cells, through a sort and a column added.
TEST(GridTexts, ShiftJisTextsKeepEveryByte) {
  const std::vector<std::string> texts = {sj("表示"), sj("ソフト|ポ"), std::string("\xB1\xB2\xB3", 3),
                                          std::string("a\0b", 3), std::string(), sj("売上一覧")};
  StringGrid g(static_cast<int>(texts.size()), 3);
  g.setRowCells(1, texts);
  g.fillRows(2, 1, [&](int, std::span<std::string> cells) { std::copy(texts.rbegin(), texts.rend(), cells.begin()); });
  ASSERT_TRUE(g.permuteRows(1, std::vector<int>{2, 1}));
  g.setColCount(g.colCount() + 1);
  for (size_t c = 0; c < texts.size(); ++c) {
    EXPECT_EQ(g.cell(static_cast<int>(c), 2), texts[c]) << c;
    EXPECT_EQ(g.cell(static_cast<int>(c), 1), texts[texts.size() - 1 - c]) << c;
  }
  EXPECT_EQ(g.cell(static_cast<int>(texts.size()), 1), "");
}

// Random changes of every kind (support/grid_changes.h), compared after each with a plain table
// of rows. Enough is rewritten that the grid copies its texts to a new store several times on
// the way. With deferred rows among the changes the whole grid is read only now and then, so
// rows stay deferred through the changes that follow.
void ChangeAtRandom(bool deferring) {
  std::mt19937 rng(20261215);
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  test::GridChanges changes(deferring);
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(changes.change(below), "");
    ASSERT_EQ(changes.check(below), "");
  }
  ExpectGridIs(changes.grid(), changes.table());
}

TEST(GridTexts, EveryChangeReadsBackAsAPlainTable) { ChangeAtRandom(false); }
TEST(GridTexts, DeferredRowsReadBackAsAPlainTableThroughEveryChange) { ChangeAtRandom(true); }

// Rows of a long list made by readers on several threads at once, each row read by all of them:
// every reader sees every row whole, and once every row is made the maker and what it holds go
// at the grid's next change.
TEST(DeferredRows, MadeOnceWhoeverReadsThemAndTheMakerGoesWhenAllAreMade) {
  constexpr int kRows = 20000;
  StringGrid g(6, kRows);
  std::vector<uint32_t> keys(kRows);
  std::iota(keys.begin(), keys.end(), 0u);
  auto counted = std::make_shared<std::atomic<int>>(0);
  auto maker = std::make_shared<const StringGrid::RowMaker>([counted](uint32_t key, StringGrid::RowBuilder& b) {
    ++*counted;
    for (const std::string& t : MadeCells(key)) b.add(t);
  });
  std::weak_ptr<const StringGrid::RowMaker> watch = maker;
  g.deferRows(0, keys, std::move(maker));
  EXPECT_TRUE(g.rowDeferred(0));
  EXPECT_TRUE(g.rowDeferred(kRows - 1));
  std::vector<std::thread> readers;
  std::atomic<int> wrong{0};
  for (int k = 0; k < 8; ++k)
    readers.emplace_back([&, k] {
      for (int i = 0; i < kRows; ++i) {
        const int r = (i * 7 + k * 131) % kRows;
        std::vector<std::string> want = MadeCells(static_cast<uint32_t>(r));
        want.resize(6);
        if (g.rowCells(r) != want) ++wrong;
      }
    });
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(g.rowDeferred(kRows / 2));
  EXPECT_GE(*counted, kRows);
  EXPECT_FALSE(watch.expired()) << "the maker went before the grid changed";
  g.setRow(5);
  EXPECT_TRUE(watch.expired()) << "every row is made, yet the maker is held";
  EXPECT_EQ(g.cell(3, 7), MadeCells(7).size() > 3 ? MadeCells(7)[3] : std::string());
}

// A row its maker fails to make stays to be made: its reader gets the failure, the readers of
// other rows do not, and a later read makes it.
TEST(DeferredRows, ARowThatCouldNotBeMadeIsMadeWhenReadAgain) {
  auto failing = std::make_shared<std::atomic<bool>>(true);
  auto maker = std::make_shared<const StringGrid::RowMaker>([failing](uint32_t key, StringGrid::RowBuilder& b) {
    if (key == 3 && *failing) throw std::runtime_error("no room");
    b.add("k" + std::to_string(key));
  });
  StringGrid g(1, 6);
  const std::vector<uint32_t> keys = {0, 1, 2, 3, 4, 5};
  g.deferRows(0, keys, maker);
  EXPECT_EQ(g.cell(0, 0), "k0");
  EXPECT_EQ(g.cell(0, 5), "k5");
  EXPECT_TRUE(g.rowDeferred(3));
  EXPECT_THROW(g.cell(0, 3), std::runtime_error);
  *failing = false;
  EXPECT_EQ(g.cell(0, 3), "k3");
  for (int r = 0; r < 6; ++r) EXPECT_EQ(g.cell(0, r), "k" + std::to_string(r));
  std::weak_ptr<const StringGrid::RowMaker> watch = maker;
  maker.reset();
  g.setRow(2);
  EXPECT_TRUE(watch.expired()) << "every row is made, yet the maker is held";
}

// Rows written, cleared or cut off before they are read are never made; a copy of the grid
// makes its rows with the same maker; new columns of a deferred row read empty.
TEST(DeferredRows, RowsWrittenOverAreNeverMadeAndCopiesMakeTheirOwn) {
  auto counted = std::make_shared<std::atomic<int>>(0);
  auto maker = std::make_shared<const StringGrid::RowMaker>([counted](uint32_t key, StringGrid::RowBuilder& b) {
    ++*counted;
    b.add("k" + std::to_string(key));
    b.add("x");
  });
  StringGrid g(2, 10);
  const std::vector<uint32_t> keys = {10, 11, 12, 13, 14, 15, 16, 17};
  g.deferRows(2, keys, maker);
  g.setRowCells(2, {"a", "b"});
  g.clearRow(3);
  g.buildRows(4, 1, [](int, StringGrid::RowBuilder& b) { b.add("built"); });
  g.setRowCount(8);  // rows 8 and 9 (keys 16, 17) cut off
  EXPECT_EQ(*counted, 0);
  StringGrid copy = g;
  EXPECT_EQ(copy.cell(0, 5), "k13");
  EXPECT_EQ(*counted, 3) << "the row read and the deferred rows after it (6 and 7), of the copy alone";
  EXPECT_TRUE(g.rowDeferred(5)) << "the copy made the row of the grid it was copied from";
  g.setColCount(3);
  EXPECT_EQ(g.rowCells(6), (std::vector<std::string>{"k14", "x", ""}));
  EXPECT_EQ(g.rowCells(2), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(g.rowCells(3), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(g.rowCells(4), (std::vector<std::string>{"built", "", ""}));
  EXPECT_EQ(*counted, 6) << "rows 5, 6 and 7 of the copy and of the grid, no other";
}

// A run of rows still waits for its maker from the keys given only while none of them has been
// made, moved or written, and the run lies inside the grid.
TEST(DeferredRows, ARunStandsAsDeferredUntilOneOfItsRowsIsMadeMovedOrWritten) {
  auto maker = std::make_shared<const StringGrid::RowMaker>(
      [](uint32_t key, StringGrid::RowBuilder& b) { b.add("k" + std::to_string(key)); });
  const std::vector<uint32_t> keys = {7, 3, 5, 1};
  struct Case {
    const char* what;
    std::function<void(StringGrid&)> change;
    bool stands;
  };
  const Case cases[] = {
      {"untouched", [](StringGrid&) {}, true},
      {"a row read", [](StringGrid& g) { (void)g.cell(0, 4); }, false},
      {"two rows swapped", [](StringGrid& g) { g.permuteRows(3, {4, 3}); }, false},
      {"a row written", [](StringGrid& g) { g.setCell(0, 5, "x"); }, false},
      {"the grid cut short", [](StringGrid& g) { g.setRowCount(5); }, false},
      {"a row outside the run read", [](StringGrid& g) { (void)g.cell(0, 1); }, true},
  };
  for (const Case& c : cases) {
    StringGrid g(1, 6);
    g.deferRows(2, keys, maker);
    c.change(g);
    EXPECT_EQ(g.rowsDeferredFrom(2, keys), c.stands) << c.what;
  }
  StringGrid g(1, 6);
  g.deferRows(2, keys, maker);
  EXPECT_FALSE(g.rowsDeferredFrom(2, std::vector<uint32_t>{7, 3, 1, 5})) << "keys in another order";
  EXPECT_FALSE(g.rowsDeferredFrom(1, keys)) << "a run starting a row early";
  EXPECT_FALSE(g.rowsDeferredFrom(-1, keys));
}

// A list of 200,000 rows of 19 short cells, as the lists window holds: its memory is little more
// than its texts, and goes back to the system when the list is cut back to a page or thrown away.
TEST(GridMemory, ALongListCostsLittleMoreThanItsTextsAndGivesItBack) {
  SKIP_MEMORY_FIGURES_UNDER_SANITIZER();
  constexpr int kRows = 200000, kCols = 19;
  constexpr size_t kTextBytes = size_t{kRows} * kCols * 8;
  auto fillList = [&](StringGrid& g) {
    g.setRowCount(kRows);
    g.fillRowsInParts(0, kRows, [](int r, std::span<std::string> cells) {
      for (size_t c = 0; c < cells.size(); ++c) cells[c] = Text(8, r + static_cast<int>(c));
    });
  };
  const long long before = test::AnonymousBytesHeld();
  ASSERT_GT(before, 0);
  {
    StringGrid g(kCols, 1);
    fillList(g);
    const long long held = test::AnonymousBytesHeld() - before;
    // A byte of offset for each cell, a few for each row, and the unused end of each block:
    // under 7/4 of the texts (a string object for each cell alone took 4 times them).
    EXPECT_LT(held, static_cast<long long>(kTextBytes / 4 * 7)) << "bytes held for " << kTextBytes << " of text";
    EXPECT_EQ(g.cell(18, kRows - 1), Text(8, kRows - 1 + 18));
    g.setRowCount(27);
    EXPECT_LT(test::AnonymousBytesHeld() - before, 8ll << 20) << "after the list was cut back";
    EXPECT_EQ(g.cell(3, 26), Text(8, 26 + 3));
    fillList(g);
  }
  EXPECT_LT(test::AnonymousBytesHeld() - before, 8ll << 20) << "after the grid was thrown away";
}

}  // namespace
}  // namespace vm
