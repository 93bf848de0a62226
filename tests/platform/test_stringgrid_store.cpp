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
#include "support/process_memory.h"

namespace vm {
namespace {

using Table = std::vector<std::vector<std::string>>;

// A text of `length` bytes that differs from cell to cell, so a text read from the wrong place
// or cut at the wrong byte shows.
std::string Text(size_t length, int seed) {
  std::string t(length, ' ');
  for (size_t i = 0; i < length; ++i) t[i] = static_cast<char>('a' + (static_cast<size_t>(seed) * 7 + i) % 26);
  if (length > 0) t[0] = static_cast<char>('A' + seed % 26);
  return t;
}

void ExpectGridIs(const StringGrid& g, const Table& t) {
  ASSERT_EQ(g.rowCount(), static_cast<int>(t.size()));
  for (int r = 0; r < g.rowCount(); ++r) {
    ASSERT_EQ(g.colCount(), static_cast<int>(t[static_cast<size_t>(r)].size()));
    for (int c = 0; c < g.colCount(); ++c)
      ASSERT_EQ(g.cell(c, r), t[static_cast<size_t>(r)][static_cast<size_t>(c)]) << "cell " << c << ", " << r;
    ASSERT_EQ(g.rowCells(r), t[static_cast<size_t>(r)]) << "row " << r;
  }
}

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

// Random changes of every kind, compared after each with a plain table of rows: cells written
// (from other cells of their row too) and cleared, whole rows, fills, moves, sorts, inserted and
// deleted rows, growth and shrinking of both counts, copies. Enough is rewritten that the grid
// copies its texts to a new store several times on the way.
// The cells a row maker of the tests makes for a key: a count of its own (more or fewer than
// the grid's columns), texts that differ by key and column, some empty.
std::vector<std::string> MadeCells(uint32_t key) {
  std::vector<std::string> cells(key % 11);
  for (size_t c = 0; c < cells.size(); ++c)
    if ((key + c) % 4 != 0) cells[c] = Text((key * 5 + c) % 40, static_cast<int>(key * 3 + c));
  return cells;
}

std::shared_ptr<const StringGrid::RowMaker> TestMaker() {
  return std::make_shared<const StringGrid::RowMaker>([](uint32_t key, StringGrid::RowBuilder& b) {
    for (const std::string& t : MadeCells(key)) b.add(t);
  });
}

// Random changes to a grid and to a plain table side by side; the grid must read back as the
// table. With deferred rows among the changes the whole grid is read only now and then, so
// rows stay deferred through the changes that follow.
void ChangeAtRandom(bool deferring) {
  std::mt19937 rng(20261215);
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto length = [&]() -> size_t {
    const int kind = below(100);
    if (kind < 20) return 0;
    if (kind < 80) return static_cast<size_t>(1 + below(12));
    if (kind < 99) return static_cast<size_t>(200 + below(120));
    return static_cast<size_t>(66000 + below(2000));
  };
  StringGrid g(4, 10);
  Table t(10, std::vector<std::string>(4));
  int seed = 0;
  auto cols = [&] { return g.colCount(); };
  auto rows = [&] { return g.rowCount(); };
  auto resize = [&](int r, int c) {
    t.resize(static_cast<size_t>(r), std::vector<std::string>(static_cast<size_t>(cols())));
    for (auto& row : t) row.resize(static_cast<size_t>(c));
  };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const int op = below(100);
    if (op < 35) {
      const int c = below(cols()), r = below(rows());
      const std::string text = Text(length(), ++seed);
      g.setCell(c, r, text);
      t[static_cast<size_t>(r)][static_cast<size_t>(c)] = text;
    } else if (op < 40) {
      // From another cell of the same row, read in place.
      const int r = below(rows()), c = below(cols()), from = below(cols());
      g.setCell(c, r, g.cell(from, r));
      t[static_cast<size_t>(r)][static_cast<size_t>(c)] = t[static_cast<size_t>(r)][static_cast<size_t>(from)];
    } else if (op < 45) {
      const int r = below(rows());
      std::vector<std::string> cells(static_cast<size_t>(below(cols() + 2)));
      for (std::string& s : cells) s = Text(length(), ++seed);
      g.setRowCells(r, cells);
      cells.resize(static_cast<size_t>(cols()));
      t[static_cast<size_t>(r)] = cells;
    } else if (op < 50) {
      const int r = below(rows());
      g.clearRow(r);
      t[static_cast<size_t>(r)].assign(static_cast<size_t>(cols()), std::string());
    } else if (op < 58) {
      // A fill that keeps some cells, rewrites some and empties some, in turn or in parts.
      const int first = below(rows()), count = below(rows() - first + 1);
      const int base = ++seed;
      seed += 1000;
      auto change = [&](int r, std::span<std::string> cells) {
        for (size_t c = 0; c < cells.size(); ++c) {
          const int k = (r + static_cast<int>(c) + base) % 3;
          if (k == 1) cells[c] = Text(static_cast<size_t>((r * 13 + static_cast<int>(c)) % 300), base + r);
          if (k == 2) cells[c].clear();
        }
      };
      if (below(2)) g.fillRows(first, count, change);
      else g.fillRowsInParts(first, count, change);
      for (int r = first; r < first + count; ++r) change(r, t[static_cast<size_t>(r)]);
    } else if (op < 66) {
      const int from = below(rows()), to = below(rows());
      g.moveRow(from, to);
      const auto f = t.begin() + from, tt = t.begin() + to;
      if (from < to) std::rotate(f, f + 1, tt + 1);
      else if (to < from) std::rotate(tt, f, f + 1);
    } else if (op < 72) {
      // A sort: a range of rows in a random order.
      const int first = below(rows()), count = below(rows() - first + 1);
      std::vector<int> from(static_cast<size_t>(count));
      std::iota(from.begin(), from.end(), first);
      std::shuffle(from.begin(), from.end(), rng);
      ASSERT_TRUE(g.permuteRows(first, from));
      Table moved;
      for (int r : from) moved.push_back(t[static_cast<size_t>(r)]);
      std::copy(moved.begin(), moved.end(), t.begin() + first);
    } else if (op < 79) {
      // A row inserted: one more row, moved up from the end and cleared.
      const int at = below(rows() + 1);
      g.setRowCount(rows() + 1);
      resize(rows(), cols());
      g.moveRow(rows() - 1, at);
      std::rotate(t.begin() + at, t.end() - 1, t.end());
    } else if (op < 86) {
      // A row deleted: moved to the end and cut off.
      if (rows() > 1) {
        const int at = below(rows());
        g.moveRow(at, rows() - 1);
        std::rotate(t.begin() + at, t.begin() + at + 1, t.end());
        g.setRowCount(rows() - 1);
        resize(rows(), cols());
      }
    } else if (op < 92) {
      const int n = 1 + below(60);
      g.setRowCount(n);
      resize(n, cols());
    } else if (op < 96) {
      const int n = 1 + below(8);
      g.setColCount(n);
      resize(rows(), n);
    } else if (deferring && op < 98) {
      // Rows made when read, by one maker or by a new one.
      static std::shared_ptr<const StringGrid::RowMaker> maker = TestMaker();
      if (below(3) == 0) maker = TestMaker();
      const int first = below(rows()), count = below(rows() - first + 1);
      std::vector<uint32_t> keys(static_cast<size_t>(count));
      for (uint32_t& k : keys) k = static_cast<uint32_t>(below(5000));
      g.deferRows(first, keys, maker);
      for (int i = 0; i < count; ++i) {
        std::vector<std::string> cells = MadeCells(keys[static_cast<size_t>(i)]);
        cells.resize(static_cast<size_t>(cols()));
        t[static_cast<size_t>(first + i)] = cells;
      }
    } else {
      // Copies and moves of the grid hold the same texts.
      StringGrid copy = g;
      ExpectGridIs(copy, t);
      StringGrid moved = std::move(copy);
      g = moved;
    }
    if (!deferring || below(8) == 0) {
      ExpectGridIs(g, t);
    } else {
      const int c = below(cols()), r = below(rows());
      ASSERT_EQ(g.cell(c, r), t[static_cast<size_t>(r)][static_cast<size_t>(c)]) << "cell " << c << ", " << r;
    }
    if (::testing::Test::HasFatalFailure()) return;
  }
  ExpectGridIs(g, t);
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
