#include "platform/stringgrid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include "platform/fontmap.h"
#include "platform/gridview.h"
#include "platform/sjis.h"
#include "support/frozen_cells.h"

namespace vm {
namespace {

// Fills cell (c, r) with "c,r" so moved and kept cells are recognisable.
void label(StringGrid& g) {
  for (int r = 0; r < g.rowCount(); ++r)
    for (int c = 0; c < g.colCount(); ++c) g.setCell(c, r, std::to_string(c) + "," + std::to_string(r));
}

std::vector<std::string> column(const StringGrid& g, int c) {
  std::vector<std::string> out;
  for (int r = 0; r < g.rowCount(); ++r) out.push_back(g.cell(c, r));
  return out;
}

TEST(StringGrid, ResizeKeepsRemainingCells) {
  StringGrid g(3, 4);
  label(g);
  g.setColCount(5);
  g.setRowCount(6);
  EXPECT_EQ(g.cell(2, 3), "2,3");
  EXPECT_EQ(g.cell(4, 5), "");
  EXPECT_EQ(g.cell(3, 0), "");
  g.setColCount(2);
  g.setRowCount(2);
  EXPECT_EQ(g.cell(1, 1), "1,1");
  g.setColCount(4);  // cells cut off do not come back
  EXPECT_EQ(g.cell(2, 1), "");
  EXPECT_EQ(g.rowCells(1), (std::vector<std::string>{"0,1", "1,1", "", ""}));
  // Nor do rows: a grid grown again after shrinking shows empty rows, in copies too.
  label(g);
  g.setRowCount(1);
  g.setRowCount(3);
  const StringGrid copy = g;
  for (const StringGrid* grid : {static_cast<const StringGrid*>(&g), &copy}) {
    EXPECT_EQ(grid->cell(1, 0), "1,0");
    EXPECT_EQ(grid->rowCells(1), (std::vector<std::string>(4)));
    EXPECT_EQ(grid->rowCells(2), (std::vector<std::string>(4)));
  }
}

TEST(StringGrid, CountsBelowOneAndFixedCountsClamped) {
  StringGrid g(5, 5);
  g.setRow(4);
  g.setRowCount(0);
  EXPECT_EQ(g.rowCount(), 1);
  EXPECT_EQ(g.fixedRows(), 0);
  EXPECT_EQ(g.row(), 0);
  g.setColCount(-3);
  EXPECT_EQ(g.colCount(), 1);
  EXPECT_EQ(g.fixedCols(), 0);
  g.setRowCount(3);
  g.setFixedRows(7);
  EXPECT_EQ(g.fixedRows(), 2);
  EXPECT_EQ(g.row(), 2);  // the cursor stays on a data row
}

TEST(StringGrid, OutOfRangeIsHarmless) {
  StringGrid g(3, 3);
  label(g);
  int changes = 0;
  g.onChanged = [&] { ++changes; };
  const int bad[][2] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {100000, 100000}};
  for (auto& b : bad) {
    EXPECT_EQ(g.cell(b[0], b[1]), "");
    g.setCell(b[0], b[1], "x");
  }
  g.setColWidth(-1, 10);
  g.setColWidth(3, 10);
  g.setRowHeight(3, 10);
  g.setRowCells(-1, {"a"});
  g.setRowCells(3, {"a"});
  g.clearRow(9);
  g.moveRow(-1, 1);
  g.moveRow(1, 3);
  EXPECT_TRUE(g.rowCells(3).empty());
  EXPECT_EQ(changes, 0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(g.cell(c, r), std::to_string(c) + "," + std::to_string(r));
}

struct MoveCase {
  int from, to;
  std::vector<const char*> col1;  // column 1 of rows 0..5 afterwards
  int cursorBefore, cursorAfter;
};

class MoveRow : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveRow, RowsBetweenShiftByOne) {
  const auto& m = GetParam();
  StringGrid g(2, 6);
  label(g);
  g.setRowHeight(m.from, 40);
  g.setRow(m.cursorBefore);
  g.moveRow(m.from, m.to);
  std::vector<std::string> expect(m.col1.begin(), m.col1.end());
  EXPECT_EQ(column(g, 1), expect);
  EXPECT_EQ(g.cell(0, m.to), "0," + std::to_string(m.from));  // the whole row moved
  EXPECT_EQ(g.rowHeight(m.to), 40);
  EXPECT_EQ(g.row(), m.cursorAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveRow,
    ::testing::Values(
        MoveCase{1, 4, {"1,0", "1,2", "1,3", "1,4", "1,1", "1,5"}, 1, 4},
        MoveCase{4, 1, {"1,0", "1,4", "1,1", "1,2", "1,3", "1,5"}, 2, 3},
        MoveCase{1, 4, {"1,0", "1,2", "1,3", "1,4", "1,1", "1,5"}, 3, 2},
        MoveCase{5, 1, {"1,0", "1,5", "1,1", "1,2", "1,3", "1,4"}, 5, 1},
        MoveCase{2, 3, {"1,0", "1,1", "1,3", "1,2", "1,4", "1,5"}, 5, 5}));

// A row's tag is where the row was read from: it goes wherever the row goes, stays while the row's
// cells change, and goes with the row when the row is emptied or cut off; rows never tagged read
// an empty tag throughout.
TEST(StringGrid, RowTagGoesWithItsRow) {
  StringGrid g(3, 8);
  label(g);
  auto tagOf = [](int r) { return RowTag{100 * r, uint64_t(r)}; };
  for (int r : {2, 3, 5, 6}) g.setRowTag(r, tagOf(r));
  auto rowOfTag = [&](int r) {
    for (int at = 0; at < g.rowCount(); ++at)
      if (g.rowTag(at) == tagOf(r)) return g.cell(0, at).str();
    return std::string("none");
  };
  auto expectEachTagOnItsRow = [&] {
    for (int r : {2, 3, 5, 6}) EXPECT_EQ(rowOfTag(r), "0," + std::to_string(r)) << r;
  };
  g.moveRow(2, 6);
  expectEachTagOnItsRow();
  ASSERT_TRUE(g.permuteRows(1, std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
  expectEachTagOnItsRow();
  // One long cycle, as inserting a row moves the rows below it.
  ASSERT_TRUE(g.permuteRows(1, std::vector<int>{7, 1, 2, 3, 4, 5, 6}));
  expectEachTagOnItsRow();
  ASSERT_TRUE(g.permuteRows(0, std::vector<int>{2, 3, 0, 1, 5, 6, 7, 4}));
  expectEachTagOnItsRow();
  g.setCell(1, 1, "x");  // cells written keep the tag
  g.setRowCells(2, g.rowCells(2));
  expectEachTagOnItsRow();
  const StringGrid copied(g);
  StringGrid moved(std::move(g));
  for (const StringGrid* h : {&copied, static_cast<const StringGrid*>(&moved)})
    for (int r = 0; r < h->rowCount(); ++r) {
      if (!h->rowTag(r).empty()) {
        EXPECT_EQ(h->cell(0, r), "0," + std::to_string(h->rowTag(r).check)) << r;
      }
    }
  EXPECT_TRUE(g.rowTag(1).empty() && g.rowTag(2).empty());  // the grid given up keeps no tag

  const int row3 = [&] {
    for (int r = 0; r < moved.rowCount(); ++r)
      if (moved.rowTag(r) == tagOf(3)) return r;
    return -1;
  }();
  moved.clearRow(row3);
  EXPECT_TRUE(moved.rowTag(row3).empty());
  moved.setRowCount(2);
  moved.setRowCount(8);
  for (int r = 2; r < 8; ++r) EXPECT_TRUE(moved.rowTag(r).empty()) << r;
  // Tags set in one go, from a row on; a run that does not fit sets none.
  StringGrid run(2, 5);
  run.setRowTags(4, std::vector<RowTag>{tagOf(1), tagOf(2)});
  for (int r = 0; r < 5; ++r) EXPECT_TRUE(run.rowTag(r).empty()) << r;
  run.setRowTags(2, std::vector<RowTag>{tagOf(1), tagOf(2), tagOf(3)});
  EXPECT_TRUE(run.rowTag(1).empty());
  for (int r = 2; r < 5; ++r) EXPECT_EQ(run.rowTag(r), tagOf(r - 1)) << r;
  StringGrid never(2, 3);
  never.setRowTag(1, {});
  never.moveRow(1, 2);
  EXPECT_TRUE(never.rowTag(2).empty());
  EXPECT_TRUE(never.rowTag(-1).empty() && never.rowTag(9).empty());
}

TEST(StringGrid, SetRowCellsEmptiesMissingAndIgnoresExtra) {
  StringGrid g(3, 2);
  label(g);
  g.setRowCells(1, {"a"});
  EXPECT_EQ(g.rowCells(1), (std::vector<std::string>{"a", "", ""}));
  g.setRowCells(1, {"a", "b", "c", "d"});
  EXPECT_EQ(g.rowCells(1), (std::vector<std::string>{"a", "b", "c"}));
  g.clearRow(1);
  EXPECT_EQ(g.rowCells(1), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(g.cell(2, 0), "2,0");
}

TEST(StringGrid, WidthsAndDefaults) {
  StringGrid g(3, 3);
  g.setDefaultColWidth(80);
  g.setColWidth(1, 0);
  g.setColWidth(2, 413);
  EXPECT_EQ(g.colWidth(0), 80);
  EXPECT_EQ(g.colWidth(1), 0);
  EXPECT_EQ(g.colWidth(2), 413);
  g.setRowHeight(2, 30);
  g.setDefaultRowHeight(20);  // a new default replaces the heights set one by one
  EXPECT_EQ(g.rowHeight(2), 20);
  g.setColCount(5);
  EXPECT_EQ(g.colWidth(4), 80);
  EXPECT_EQ(g.colWidth(2), 413);
}

// A hidden column (-1) and a column 0 pixels wide are different things: the width sets save -1
// for hidden, and a new default width leaves a hidden column hidden only until it is reset.
TEST(StringGrid, HiddenColumnReadsBackAsMinusOne) {
  StringGrid g(4, 2);
  g.setDefaultColWidth(64);
  const struct {
    int set, read;
    bool hidden;
  } cases[] = {{-1, -1, true}, {-7, -1, true}, {0, 0, false}, {25, 25, false}};
  for (const auto& c : cases) {
    g.setColWidth(2, c.set);
    EXPECT_EQ(g.colWidth(2), c.read) << c.set;
    EXPECT_EQ(g.colHidden(2), c.hidden) << c.set;
  }
  g.setColWidth(1, -1);
  g.setColCount(6);  // resizing keeps it
  EXPECT_EQ(g.colWidth(1), -1);
  EXPECT_EQ(g.colWidth(5), 64);
  g.setDefaultColWidth(30);  // a new default replaces every width, the hidden ones included
  EXPECT_EQ(g.colWidth(1), 30);
  int changes = 0;
  g.onChanged = [&] { ++changes; };
  g.setColWidth(1, -1);
  g.setColWidth(1, -3);  // still hidden: no change
  EXPECT_EQ(changes, 1);
}

// ---- the view

class GridViewTest : public ::testing::Test {
 protected:
  GridViewTest() : grid(4, 6) {
    grid.setDefaultRowHeight(20);
    label(grid);
    grid.setCell(1, 0, sj("品名"));
    grid.setCell(2, 3, sj("ﾃｽﾄ\\"));
    view = std::make_unique<GridView>(&grid);
    view->resize(400, 300);
    view->show();
    view->refresh();
  }
  StringGrid grid;
  std::unique_ptr<GridView> view;
};

TEST_F(GridViewTest, ShowsCellsAndFixedCellsAsHeaders) {
  QAbstractItemModel* m = view->model();
  ASSERT_EQ(m->rowCount(), 5);
  ASSERT_EQ(m->columnCount(), 3);
  EXPECT_EQ(m->index(2, 1).data().toString().toStdString(), "ﾃｽﾄ¥");  // grid (2, 3)
  EXPECT_EQ(m->index(0, 0).data().toString().toStdString(), "1,1");
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString().toStdString(), "品名");
  EXPECT_EQ(m->headerData(4, Qt::Vertical).toString().toStdString(), "0,5");
  EXPECT_TRUE(view->horizontalHeader()->isVisible());
  EXPECT_TRUE(view->verticalHeader()->isVisible());
}

TEST_F(GridViewTest, FollowsGridChangesAfterTheEvent) {
  grid.setRowCount(10);
  grid.setCell(3, 9, "new");
  grid.setColWidth(3, 0);
  grid.setColWidth(2, 120);
  grid.setFixedCols(0);
  QCoreApplication::processEvents();
  QAbstractItemModel* m = view->model();
  ASSERT_EQ(m->rowCount(), 9);
  ASSERT_EQ(m->columnCount(), 4);
  EXPECT_EQ(m->index(8, 3).data().toString(), QStringLiteral("new"));
  EXPECT_TRUE(view->isColumnHidden(3));
  EXPECT_EQ(view->horizontalHeader()->sectionSize(2), 121);  // width plus the grid line
  EXPECT_FALSE(view->verticalHeader()->isVisible());
}

TEST_F(GridViewTest, CursorSyncedBothWays) {
  grid.setRow(4);
  grid.setCol(2);
  view->refresh();
  EXPECT_EQ(view->currentIndex().row(), 3);
  EXPECT_EQ(view->currentIndex().column(), 1);
  view->setCurrentIndex(view->model()->index(1, 2));
  EXPECT_EQ(grid.row(), 2);
  EXPECT_EQ(grid.col(), 3);
  // The user widening a column reaches the grid (the saved widths come from there).
  view->horizontalHeader()->resizeSection(0, 91);
  EXPECT_EQ(grid.colWidth(1), 90);
}

// A row dragged by its number cell moves in the grid; the header stays in order, so model row n
// is still grid row n + 1 afterwards.
TEST_F(GridViewTest, RowDraggedByItsNumberMovesInTheGrid) {
  std::vector<std::pair<int, int>> moves;
  view->setRowMoving([&](int from, int to) { moves.emplace_back(from, to); });
  const std::string moved = grid.cell(1, 2);
  view->verticalHeader()->moveSection(1, 3);  // what the user's drag does: model row 1 to 3
  ASSERT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 4}}));
  EXPECT_EQ(grid.cell(1, 4), moved);
  EXPECT_EQ(view->verticalHeader()->visualIndex(1), 1);
  EXPECT_EQ(view->model()->index(3, 0).data().toString().toStdString(), moved);
  view->setRowMoving({});
  EXPECT_FALSE(view->verticalHeader()->sectionsMovable());
}

TEST_F(GridViewTest, KeepsAnOnChangedInstalledBefore) {
  int calls = 0;
  view.reset();
  grid.onChanged = [&] { ++calls; };
  view = std::make_unique<GridView>(&grid);
  grid.setCell(1, 1, "x");
  EXPECT_EQ(calls, 1);
  view.reset();
  grid.setCell(1, 1, "y");
  EXPECT_EQ(calls, 2);
}

TEST_F(GridViewTest, StylerPaintsButNeverChangesCells) {
  std::vector<std::pair<int, int>> seen;
  view->setCellStyler([&](int col, int row, CellStyle& s) {
    seen.push_back({col, row});
    s.text = QStringLiteral("painted");
    if (col == 2 && row == 3) s.background = QColor(255, 0, 0);
    if (col == 1 && row == 0) s.background = QColor(0, 0, 255);
  });
  QImage img = view->grab().toImage();
  ASSERT_FALSE(img.isNull());
  auto has = [&](int c, int r) { return std::find(seen.begin(), seen.end(), std::pair(c, r)) != seen.end(); };
  EXPECT_TRUE(has(2, 3));
  EXPECT_TRUE(has(1, 0));  // fixed cells go through the styler too
  EXPECT_TRUE(has(0, 2));
  EXPECT_EQ(grid.cell(2, 3), sj("ﾃｽﾄ\\"));
  EXPECT_EQ(grid.cell(1, 1), "1,1");
  QRect cellRect = view->cellRect(2, 3);
  ASSERT_FALSE(cellRect.isEmpty());
  EXPECT_EQ(img.pixelColor(cellRect.left() + 1, cellRect.bottom() - 1), QColor(255, 0, 0));
  QRect headRect = view->cellRect(1, 0);
  ASSERT_FALSE(headRect.isEmpty());
  EXPECT_EQ(img.pixelColor(headRect.left() + 1, headRect.center().y()), QColor(0, 0, 255));
}

// An amount of more digits than its column was made for is narrowed to fit, never cut off at
// its left (where it would read as a smaller number); texts that fit, and texts aligned left,
// keep the font.
TEST_F(GridViewTest, AmountsWiderThanTheirCellAreNarrowedToFit) {
  const QFont base = WindowFont();
  const int nineDigits = QFontMetrics(base).horizontalAdvance(QStringLiteral("999,999,999"));
  struct Case {
    const char* text;
    Qt::Alignment align;
    bool narrowed;
  } cases[] = {{"3,095,860,640", Qt::AlignRight | Qt::AlignVCenter, true},
               {"-3,095,860,640", Qt::AlignRight | Qt::AlignVCenter, true},
               {"95,860,640", Qt::AlignRight | Qt::AlignVCenter, false},
               {"3,095,860,640", Qt::AlignLeft | Qt::AlignVCenter, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    const QFont f = FittedFont(base, text, c.align, nineDigits);
    EXPECT_EQ(f.stretch() != base.stretch(), c.narrowed);
    if (c.narrowed) {
      EXPECT_LE(QFontMetrics(f).horizontalAdvance(text), nineDigits);
    }
  }
  // Past half its width a text is narrowed no further (and is cut off as before).
  EXPECT_EQ(FittedFont(base, QString(40, QChar('9')), Qt::AlignRight, 20).stretch(), 50);
}

TEST_F(GridViewTest, DefaultStyleMarksFixedAndCurrent) {
  grid.setRow(2);
  grid.setCol(1);
  CellStyle fixed = view->styleFor(0, 3), current = view->styleFor(1, 2), plain = view->styleFor(2, 2);
  EXPECT_TRUE(fixed.fixed);
  EXPECT_NE(fixed.background, QColor(Qt::white));
  EXPECT_TRUE(current.current);
  EXPECT_FALSE(plain.fixed || plain.current);
  EXPECT_EQ(plain.background, QColor(Qt::white));
  EXPECT_EQ(plain.textColor, QColor(Qt::black));
  EXPECT_EQ(plain.text.toStdString(), "2,2");
  EXPECT_EQ(plain.align, Qt::AlignLeft | Qt::AlignVCenter);
}

// Every fixed row and column stays in its band however far the grid scrolls, at its own size,
// also after the grid changes its fixed counts, its rows and its cells.
struct FixedBand {
  int fixedRows, fixedCols;
};

class FixedBandsTest : public ::testing::TestWithParam<FixedBand> {};

TEST_P(FixedBandsTest, StayInViewScrolledToTheEnd) {
  const FixedBand band = GetParam();
  StringGrid grid(30, 120);
  label(grid);
  grid.setDefaultRowHeight(18);
  grid.setFixedRows(band.fixedRows);
  grid.setFixedCols(band.fixedCols);
  const int heights[] = {20, 30, 16, 24, 22};
  const int widths[] = {25, 40, 33, 50};
  for (int r = 0; r < band.fixedRows; ++r) grid.setRowHeight(r, heights[r]);
  for (int c = 0; c < band.fixedCols; ++c) grid.setColWidth(c, widths[c]);
  GridView view(&grid);
  view.resize(500, 400);
  view.setCellStyler([&](int col, int row, CellStyle& s) {
    if (row < grid.fixedRows() || col < grid.fixedCols())
      s.background = QColor(40 * row % 256, 30 * col % 256, 200);
  });
  view.show();
  view.refresh();
  EXPECT_TRUE(test::FixedCellsStayInView(&view));

  // A refill with one more fixed row, fewer rows and a changed cell.
  grid.setFixedRows(band.fixedRows + 1);
  grid.setRowHeight(band.fixedRows, heights[band.fixedRows]);
  grid.setRowCount(90);
  grid.setCell(band.fixedCols, band.fixedRows, "new total");
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::FixedCellsStayInView(&view));
  EXPECT_EQ(view.gridModel()->rowCount(), 90 - band.fixedRows - 1);
}

INSTANTIATE_TEST_SUITE_P(Bands, FixedBandsTest,
                         ::testing::Values(FixedBand{1, 1}, FixedBand{2, 0}, FixedBand{0, 2}, FixedBand{4, 4}),
                         [](const auto& info) {
                           return "Rows" + std::to_string(info.param.fixedRows) + "Cols" +
                                  std::to_string(info.param.fixedCols);
                         });

// A click on a fixed cell, whichever band it stands in, leaves the cursor where it was.
TEST_F(GridViewTest, ClickOnAFixedCellKeepsTheCursor) {
  grid.setFixedRows(2);
  grid.setRow(4);
  grid.setCol(2);
  view->refresh();
  for (const auto& [col, row] : {std::pair(0, 3), std::pair(2, 1), std::pair(0, 0)}) {
    const QPoint at = view->cellRect(col, row).center();
    QWidget* under = view->childAt(at);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(view.get(), at));
    EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(2, 4)) << col << "," << row;
  }
}

TEST_F(GridViewTest, TopRowFollowsScrolling) {
  grid.setRowCount(200);
  view->refresh();
  grid.setTopRow(50);
  view->refresh();
  EXPECT_EQ(view->verticalScrollBar()->value(), 49);
  view->verticalScrollBar()->setValue(10);
  EXPECT_EQ(grid.topRow(), 11);
}

}  // namespace
}  // namespace vm
