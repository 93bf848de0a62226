// Whether a grid view keeps every fixed cell where the user expects it: scrolled to its last row
// and last column, every fixed row still stands in the top band and every fixed column in the
// left band, each at its own height or width, drawn exactly as the view paints that cell, and
// the scrolling cells start below and right of the bands, the first of them whole.
#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <string>

#include "platform/gridview.h"

namespace vm::test {

// Scrolls the view to the end both ways (the grid must have more rows than fit).
inline void ScrollToTheEnd(GridView* v) {
  StringGrid* g = v->grid();
  g->setTopRow(g->rowCount() - 1);
  v->refresh();
  for (int i = 0; i < 3; ++i) {
    // A scroll bar that comes up narrows the viewport: scroll again.
    v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->maximum());
    v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
  }
}

// The cell as the view paints it on its own, compared with what the view shows at its place.
inline ::testing::AssertionResult ShownAsPainted(const GridView* v, const QImage& shot, int col, int row) {
  const QRect at = v->cellRect(col, row);
  if (at.isEmpty()) return ::testing::AssertionFailure() << "cell (" << col << ", " << row << ") not shown";
  QImage alone(at.size(), shot.format());
  alone.fill(Qt::magenta);
  {
    QPainter p(&alone);
    v->paintGridCell(&p, QRect(QPoint(0, 0), at.size()), col, row);
  }
  if (shot.copy(at) != alone)
    return ::testing::AssertionFailure() << "cell (" << col << ", " << row << ") at (" << at.x() << ", "
                                         << at.y() << ") is not drawn as painted";
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult FixedCellsStayInView(GridView* v) {
  ScrollToTheEnd(v);
  const StringGrid* g = v->grid();
  const int fr = g->fixedRows(), fc = g->fixedCols();
  const int lastRow = g->rowCount() - 1;
  if (v->verticalScrollBar()->maximum() == 0)
    return ::testing::AssertionFailure() << "all " << g->rowCount() << " rows fit: nothing scrolls";
  const QRect port(v->viewport()->mapTo(v, QPoint(0, 0)), v->viewport()->size());
  int shownCol = g->colCount() - 1;
  while (shownCol > 0 && g->colWidth(shownCol) <= 0) --shownCol;
  const QRect last = v->cellRect(shownCol, lastRow);
  if (last.isEmpty() || last.top() < port.top() || last.bottom() > port.bottom())
    return ::testing::AssertionFailure() << "the last row is not in view after scrolling to it";
  // Scrolled: the row under the top of the viewport is a later row than the first scrolling one.
  const int topRow = v->rowAt(0) + fr;
  if (topRow <= fr) return ::testing::AssertionFailure() << "the view did not scroll";
  if (v->rowViewportPosition(v->rowAt(0)) != 0)
    return ::testing::AssertionFailure() << "row " << topRow << " is partly under the fixed rows";

  const QImage shot = v->grab().toImage();
  // A scrolling column and row in view, to pair with the fixed rows and columns.
  int bodyCol = -1;
  for (int c = g->colCount() - 1; c >= fc && bodyCol < 0; --c) {
    const QRect r = v->cellRect(c, topRow);
    if (!r.isEmpty() && port.contains(r)) bodyCol = c;
  }
  int y = port.top() - (fr > 0 ? v->horizontalHeader()->height() : 0);
  for (int r = 0; r < fr; ++r) {
    if (g->rowHeight(r) <= 0) continue;
    for (int c : {0, bodyCol}) {
      if (c < 0 || (c == 0 && fc == 0) || g->colWidth(c) <= 0) continue;
      const QRect cell = v->cellRect(c, r);
      if (cell.top() != y || cell.height() != g->rowHeight(r))
        return ::testing::AssertionFailure() << "fixed row " << r << " of column " << c << " is at y " << cell.top()
                                             << " height " << cell.height() << ", not y " << y << " height "
                                             << g->rowHeight(r);
      if (auto shown = ShownAsPainted(v, shot, c, r); !shown) return shown;
    }
    y += g->rowHeight(r) + 1;
  }
  if (y != port.top()) return ::testing::AssertionFailure() << "the scrolling rows start at y " << port.top()
                                                            << ", not below the fixed rows at " << y;
  int x = port.left() - (fc > 0 ? v->verticalHeader()->width() : 0);
  for (int c = 0; c < fc; ++c) {
    if (g->colWidth(c) <= 0) continue;
    const QRect cell = v->cellRect(c, lastRow);
    if (cell.left() != x || cell.width() != g->colWidth(c))
      return ::testing::AssertionFailure() << "fixed column " << c << " is at x " << cell.left() << ", not " << x;
    if (auto shown = ShownAsPainted(v, shot, c, lastRow); !shown) return shown;
    x += g->colWidth(c) + 1;
  }
  if (fc > 0 && x != port.left())
    return ::testing::AssertionFailure() << "the scrolling columns start at x " << port.left()
                                         << ", not right of the fixed columns at " << x;
  return ::testing::AssertionSuccess();
}

}  // namespace vm::test
