/*
 * Shows a StringGrid in a QTableView. The model exposes only the scrolling cells: model row r is
 * grid row r plus the fixed rows, and the same goes for columns. Two GridHeader bands paint every
 * fixed cell, and the corner button paints the cells that are both fixed. All painting goes
 * through paintGridCell, which uses a caller's painter or styleFor with paintCell. The grid's
 * onChanged handler is chained and coalesced into one queued refresh. Refresh copies counts,
 * sizes, top row and current cell into the view with syncing_ set, so the signals it raises do not
 * write back to the grid. Column resizes, scrolling, moving the current cell and row moves by the
 * user go back to the grid.
 */
#include "platform/gridview.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/sjis.h"
#include "platform/textfit.h"

namespace vm {

namespace {

// The grid line belongs to the cell's section in the view; the grid's widths and heights
// count the cell alone, as the system's do.
constexpr int kLine = 1;
// Background of fixed cells.
const QColor kButtonFace(0xF0, 0xF0, 0xF0);

// Clips to the cell, so neither fill nor text spills into its neighbours. Fixed cells get a white
// top and left edge and a grey bottom and right edge.
void paintCell(QPainter* p, const QRect& r, const CellStyle& s, const QFont& base) {
  p->save();
  p->setClipRect(r);
  p->fillRect(r, s.background);
  if (s.fixed) {
    // The raised look of fixed cells.
    p->setPen(QColor(0xFF, 0xFF, 0xFF));
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->setPen(QColor(0xA0, 0xA0, 0xA0));
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomRight());
  }
  QFont f = base;
  f.setBold(s.bold);
  p->setFont(f);
  p->setPen(s.textColor);
  if (s.multiLine) {
    QString lines = s.text;
    lines.replace(QChar('\r'), QChar('\n'));
    // Multi-line text keeps only the horizontal part of the alignment and is drawn from the top,
    // s.top pixels down, with each carriage return made a line break.
    const int horizontal = static_cast<int>(s.align & Qt::AlignHorizontal_Mask);
    p->drawText(r.adjusted(2, s.top, -2, 0), horizontal | Qt::AlignTop, lines);
  } else {
    // A single line keeps 2 pixels free on each side. Right-aligned text too wide for that space
    // is drawn narrowed by FittedFont.
    const QRect inner = r.adjusted(2, 0, -2, 0);
    p->setFont(FittedFont(f, s.text, s.align, inner.width()));
    p->drawText(inner, static_cast<int>(s.align) | Qt::TextSingleLine, s.text);
  }
  p->restore();
}

}  // namespace

// Counts the window, its non-widget descendants and the given helpers as possible event filters.
// Each is removed from every descendant and from the application before any child is deleted.
void DeleteChildWidgets(QWidget* window, std::initializer_list<QObject*> helpers) {
  // Nothing of the window watches a child any more: a filter would meet children half taken down.
  const QList<QObject*> below = window->findChildren<QObject*>();
  QList<QObject*> watchers{window};
  for (QObject* o : below)
    if (!o->isWidgetType()) watchers.append(o);
  for (QObject* h : helpers)
    if (h) watchers.append(h);
  for (QObject* w : watchers) {
    for (QObject* o : below) o->removeEventFilter(w);
    // A filter on the whole program would meet the window itself half taken down.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(w);
  }
  QList<QPointer<QWidget>> children;
  // QPointer reads null for a child that an earlier deletion already took down, and deleting null
  // does nothing.
  for (QWidget* c : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) children.append(c);
  // A child may take others down with it: each is deleted only while it still stands.
  for (const QPointer<QWidget>& c : children) delete c.data();
}

QFont FittedFont(const QFont& base, const QString& text, Qt::Alignment align, int width) {
  // Only right-aligned, non-empty text with a positive width is narrowed. A stretch of 100 means
  // the text fits, so base comes back unchanged.
  if (!(align & Qt::AlignRight) || text.isEmpty() || width <= 0) return base;
  const int stretch = FittingStretch(base, text, width, kLeastStretch);
  if (stretch == 100) return base;
  QFont narrow = base;
  narrow.setStretch(stretch);
  return narrow;
}

// ---- model

StringGridModel::StringGridModel(StringGrid* grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
  // Takes the grid's counts at once, so the model starts with its rows and columns.
  sync();
}

// Resets the model only when a count changed, and says whether it did. refresh marks all cells as
// changed when no reset happened.
bool StringGridModel::sync() {
  const int hr = grid_->fixedRows(), hc = grid_->fixedCols();
  int rows = grid_->rowCount() - hr, cols = grid_->colCount() - hc;
  if (rows == rows_ && cols == cols_ && hr == headerRows_ && hc == headerCols_) return false;
  beginResetModel();
  rows_ = rows;
  cols_ = cols;
  headerRows_ = hr;
  headerCols_ = hc;
  endResetModel();
  return true;
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  // Adds the header counts to reach the grid's column and row, and decodes the cell with fromSjis.
  return fromSjis(grid_->cell(index.column() + headerCols_, index.row() + headerRows_));
}

QVariant StringGridModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Horizontal header text comes from grid row 0 and vertical from column 0, only when the grid
  // has a fixed row or column.
  if (o == Qt::Horizontal)
    return headerRows_ ? fromSjis(grid_->cell(section + headerCols_, 0)) : QVariant();
  return headerCols_ ? fromSjis(grid_->cell(0, section + headerRows_)) : QVariant();
}

// ---- painting

class GridHeader : public QHeaderView {
 public:
  GridHeader(Qt::Orientation o, GridView* view) : QHeaderView(o, view), view_(view) {
    // A minimum size of 0 lets the grid's narrow columns keep their own widths; sections are not
    // clickable and never highlighted.
    setMinimumSectionSize(0);
    setSectionsClickable(false);
    setHighlightSections(false);
  }
  // The band holds every fixed row (top) or every fixed column (left).
  QSize sizeHint() const override {
    if (orientation() == Qt::Horizontal) return QSize(length(), view_->fixedBandHeight());
    return QSize(view_->fixedBandWidth(), length());
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // A horizontal section stands for one scrolling column and paints every fixed row of it; a
  // vertical section paints every fixed column of one scrolling row. With no fixed rows or columns
  // the range is empty and nothing is painted.
  void paintSection(QPainter* p, const QRect& rect, int section) const override {
    const StringGrid* g = view_->grid();
    const StringGridModel* m = view_->gridModel();
    if (orientation() == Qt::Horizontal) {
      const int col = section + m->headerCols();
      view_->paintFixedBand(p, rect, col, col, 0, g->fixedRows() - 1);
    } else {
      const int row = section + m->headerRows();
      view_->paintFixedBand(p, rect, 0, g->fixedCols() - 1, row, row);
    }
  }

 private:
  GridView* view_;
};

class GridCellDelegate : public QStyledItemDelegate {
 public:
  explicit GridCellDelegate(GridView* view) : QStyledItemDelegate(view), view_(view) {}
  // The cell is drawn by the view, so cells and bands share one look.
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    const StringGridModel* m = view_->gridModel();
    view_->paintGridCell(p, opt.rect, index.column() + m->headerCols(), index.row() + m->headerRows());
  }

 private:
  GridView* view_;
};

void GridView::paintGridCell(QPainter* p, const QRect& r, int col, int row) const {
  if (painter_)
    painter_(p, r, col, row);
  else
    paintCell(p, r, styleFor(col, row), font());
}

// Sums the visible fixed rows plus one grid line each: fixed heights 20 and 0 give 21. The column
// band width is counted the same way.
int GridView::fixedBandHeight() const {
  int h = 0;
  for (int r = 0; r < grid_->fixedRows(); ++r)
    if (grid_->rowHeight(r) > 0) h += grid_->rowHeight(r) + kLine;
  return h;
}

int GridView::fixedBandWidth() const {
  int w = 0;
  for (int c = 0; c < grid_->fixedCols(); ++c)
    if (grid_->colWidth(c) > 0) w += grid_->colWidth(c) + kLine;
  return w;
}

void GridView::paintFixedBand(QPainter* p, const QRect& rect, int firstCol, int lastCol, int firstRow,
                              int lastRow) const {
  // Fixed rows and columns take the grid's sizes; a scrolling row or column (the one a header
  // section stands for) takes the section's.
  const bool rowsAcross = firstRow < grid_->fixedRows();
  const bool colsAcross = firstCol < grid_->fixedCols();
  QStyleOptionViewItem opt;
  opt.initFrom(this);
  const QColor line = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &opt, this)));
  p->save();
  // The whole rect first takes the grid-line colour. Each cell is then painted kLine smaller than
  // its step, and the gaps show as lines.
  p->fillRect(rect, line);
  int y = rect.top();
  for (int r = firstRow; r <= lastRow; ++r) {
    if (rowsAcross && grid_->rowHeight(r) <= 0) continue;
    // Fixed rows step by their grid height plus a line; the one scrolling row fills the section's
    // height. Columns do the same: fixed widths 40 and 30 put cells at x 0 with width 40 and at x
    // 41 with width 30.
    const int h = rowsAcross ? grid_->rowHeight(r) + kLine : rect.height();
    int x = rect.left();
    for (int c = firstCol; c <= lastCol; ++c) {
      if (colsAcross && grid_->colWidth(c) <= 0) continue;
      const int w = colsAcross ? grid_->colWidth(c) + kLine : rect.width();
      paintGridCell(p, QRect(x, y, w - kLine, h - kLine), c, r);
      x += w;
    }
    y += h;
  }
  p->restore();
}

// Fixed cells get the button face, and the current scrolling cell gets the highlight colours. A
// styler may change anything else, but its changes to fixed and current are undone.
CellStyle GridView::styleFor(int col, int row) const {
  CellStyle s;
  s.text = fromSjis(grid_->cell(col, row));
  s.fixed = col < grid_->fixedCols() || row < grid_->fixedRows();
  s.current = !s.fixed && col == grid_->col() && row == grid_->row();
  if (s.fixed) {
    s.background = kButtonFace;
  } else if (s.current) {
    s.background = palette().color(QPalette::Highlight);
    s.textColor = palette().color(QPalette::HighlightedText);
  }
  if (styler_) {
    CellStyle asked = s;
    styler_(col, row, s);
    s.fixed = asked.fixed;
    s.current = asked.current;
  }
  return s;
}

// ---- view

GridView::GridView(StringGrid* grid, QWidget* parent)
    : QTableView(parent), grid_(grid), model_(new StringGridModel(grid, this)) {
  setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
  setVerticalHeader(new GridHeader(Qt::Vertical, this));
  setModel(model_);
  setItemDelegate(new GridCellDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Columns can be resized by the user; rows keep the grid's heights.
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The corner holds the cells that are in a fixed row and a fixed column: paint them like the others.
  for (QAbstractButton* b : findChildren<QAbstractButton*>()) b->installEventFilter(this);

  // A column resized by the user goes back to the grid without its grid line. Resizes made by
  // refresh are skipped through syncing_.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (!syncing_) grid_->setColWidth(section + model_->headerCols(), std::max(size - kLine, 0));
  });
  // A scroll made by the user sets the grid's top row. shownTopRow_ remembers it, so refresh does
  // not scroll again.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    keepTopRowWhole();
    if (syncing_) return;
    grid_->setTopRow(value + model_->headerRows());
    shownTopRow_ = grid_->topRow();
  });

  // The handler installed before keeps being called first, and comes back when the view is
  // destroyed.
  previousOnChanged_ = grid_->onChanged;
  grid_->onChanged = [this] { gridChanged(); };
  refresh();
}

GridView::~GridView() { grid_->onChanged = previousOnChanged_; }

// An empty function makes rows fixed in place again and drops the connection.
void GridView::setRowMoving(std::function<void(int from, int to)> onMoved) {
  onRowMoved_ = std::move(onMoved);
  verticalHeader()->setSectionsMovable(static_cast<bool>(onRowMoved_));
  disconnect(verticalHeader(), &QHeaderView::sectionMoved, this, nullptr);
  if (!onRowMoved_) return;
  connect(verticalHeader(), &QHeaderView::sectionMoved, this, [this](int logical, int from, int to) {
    if (undoingMove_) return;
    // The header only shows the move; the grid holds the rows. Put the header back in order and
    // move the row in the grid, so model row n stays grid row n + header rows.
    undoingMove_ = true;
    // moveSection emits sectionMoved again; undoingMove_ makes that inner call return at once.
    verticalHeader()->moveSection(to, from);
    undoingMove_ = false;
    (void)logical;
    const int hr = model_->headerRows();
    const int first = grid_->fixedRows();
    // Header sections count from the first scrolling row: with one header row, a move from 2 to 5
    // moves grid row 3 to 6. Moves of fixed rows and moves to the same place are ignored.
    const int a = from + hr, b = to + hr;
    if (a < first || b < first || a == b) return;
    grid_->moveRow(a, b);
    refresh();
    if (onRowMoved_) onRowMoved_(a, b);
  });
}

void GridView::setCellStyler(CellStyler styler) {
  styler_ = std::move(styler);
  // The viewport and both headers paint cells, so all three are repainted.
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
}

void GridView::setCellPainter(CellPainter painter) {
  painter_ = std::move(painter);
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
}

// The chained handler runs on every change, but at most one refresh is queued. A refresh run
// directly in the meantime clears pending_, and the queued call then does nothing.
void GridView::gridChanged() {
  if (previousOnChanged_) previousOnChanged_();
  if (pending_) return;
  // A fill of many cells costs one refresh, after the handler that made it.
  pending_ = true;
  QMetaObject::invokeMethod(this, [this] { if (pending_) refresh(); }, Qt::QueuedConnection);
}

void GridView::refresh() {
  pending_ = false;
  syncing_ = true;
  const bool reset = model_->sync();
  const int hr = model_->headerRows(), hc = model_->headerCols();
  const int rows = model_->rowCount(), cols = model_->columnCount();
  // A reset already repaints everything; otherwise every cell is marked as changed.
  if (!reset && rows > 0 && cols > 0)
    emit model_->dataChanged(model_->index(0, 0), model_->index(rows - 1, cols - 1));

  horizontalHeader()->setVisible(hr > 0);
  verticalHeader()->setVisible(hc > 0);
  // A column with a width of 0 or less is hidden. Visible ones take the grid's width plus the
  // line, and only sections whose size differs are resized.
  for (int c = 0; c < cols; ++c) {
    int w = grid_->colWidth(c + hc);
    if (isColumnHidden(c) != (w <= 0)) setColumnHidden(c, w <= 0);
    if (w > 0 && horizontalHeader()->sectionSize(c) != w + kLine)
      horizontalHeader()->resizeSection(c, w + kLine);
  }
  verticalHeader()->setDefaultSectionSize(grid_->defaultRowHeight() + kLine);
  for (int r = 0; r < rows; ++r) {
    int h = grid_->rowHeight(r + hr);
    if (isRowHidden(r) != (h <= 0)) setRowHidden(r, h <= 0);
    if (h > 0 && verticalHeader()->sectionSize(r) != h + kLine)
      verticalHeader()->resizeSection(r, h + kLine);
  }
  updateGeometries();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();

  // Scrolls only when the grid's top row changed outside the view or the model was reset.
  if (grid_->topRow() != shownTopRow_ || reset) {
    verticalScrollBar()->setValue(grid_->topRow() - hr);
    shownTopRow_ = grid_->topRow();
  }
  // The grid's current cell becomes the view's. When it lies in a fixed row or column the index is
  // invalid, and the view's current cell stays.
  QModelIndex want = model_->index(grid_->row() - hr, grid_->col() - hc);
  if (want.isValid() && want != currentIndex())
    selectionModel()->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect);
  viewport()->update();
  syncing_ = false;
}

// Every geometry update can move the scroll bar's range, so the top row is checked again.
void GridView::updateGeometries() {
  QTableView::updateGeometries();
  keepTopRowWhole();
}

// Only in per-item mode with the bar at its maximum: the row header's offset is set to the start
// of the row at the bar's value, so that row is shown from its first pixel. The viewport is
// repainted only when the offset moved.
void GridView::keepTopRowWhole() {
  const QScrollBar* bar = verticalScrollBar();
  if (verticalScrollMode() != ScrollPerItem || bar->maximum() == 0 || bar->value() != bar->maximum()) return;
  QHeaderView* rows = verticalHeader();
  const int before = rows->offset();
  rows->setOffsetToSectionPosition(bar->value());
  if (rows->offset() != before) viewport()->update();
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // A current cell chosen by the user goes back to the grid; changes that refresh makes are
  // skipped.
  if (syncing_ || !current.isValid()) return;
  grid_->setRow(current.row() + model_->headerRows());
  grid_->setCol(current.column() + model_->headerCols());
  viewport()->update();
}

// Gives the cell's rectangle in the view's coordinates, or an empty one when it is out of range,
// hidden or of size 0. Fixed cells are placed by summing the earlier visible fixed sizes plus
// lines inside their band: widths 40, 0 and 30 put column 2 at 41. Scrolling cells take their
// header section's position in the viewport.
QRect GridView::cellRect(int col, int row) const {
  if (col < 0 || col >= grid_->colCount() || row < 0 || row >= grid_->rowCount()) return {};
  const int hr = model_->headerRows(), hc = model_->headerCols();
  // Offset of a fixed cell inside its band.
  auto fixedOffset = [](int index, auto size) {
    int at = 0;
    for (int i = 0; i < index; ++i)
      if (size(i) > 0) at += size(i) + kLine;
    return at;
  };
  int x, w, y, h;
  if (col < hc) {
    w = grid_->colWidth(col);
    x = verticalHeader()->mapTo(this, QPoint(fixedOffset(col, [this](int c) { return grid_->colWidth(c); }), 0)).x();
  } else {
    const QHeaderView* head = horizontalHeader();
    const int section = col - hc;
    w = head->isSectionHidden(section) ? 0 : head->sectionSize(section) - kLine;
    x = viewport()->mapTo(this, QPoint(head->sectionViewportPosition(section), 0)).x();
  }
  if (row < hr) {
    h = grid_->rowHeight(row);
    y = horizontalHeader()->mapTo(this, QPoint(0, fixedOffset(row, [this](int r) { return grid_->rowHeight(r); }))).y();
  } else {
    const QHeaderView* head = verticalHeader();
    const int section = row - hr;
    h = head->isSectionHidden(section) ? 0 : head->sectionSize(section) - kLine;
    y = viewport()->mapTo(this, QPoint(0, head->sectionViewportPosition(section))).y();
  }
  if (w <= 0 || h <= 0) return {};
  return QRect(x, y, w, h);
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
  // The corner button paints the cells that are both in a fixed row and in a fixed column.
  // Returning true skips the button's own painting.
  if (event->type() == QEvent::Paint) {
    if (auto* b = qobject_cast<QAbstractButton*>(watched)) {
      QPainter p(b);
      paintFixedBand(&p, b->rect(), 0, grid_->fixedCols() - 1, 0, grid_->fixedRows() - 1);
      return true;
    }
  }
  return QTableView::eventFilter(watched, event);
}

// Calls moved whenever scrolling or a column resize may shift cells on the screen. context ends
// the connections when it is destroyed.
void OnCellsMoved(GridView* view, QObject* context, std::function<void()> moved) {
  QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, context, [moved] { moved(); });
  QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, context, [moved] { moved(); });
  QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, context, [moved] { moved(); });
}

bool CellShown(const GridView* view, int col, int row) {
  const QRect cell = view->cellRect(col, row);
  if (cell.isEmpty()) return false;
  const StringGrid* g = view->grid();
  // A fixed cell counts as shown inside the whole view. A scrolling cell must lie inside the
  // viewport, so one under a header band is not shown.
  if (col < g->fixedCols() || row < g->fixedRows()) return view->rect().contains(cell);
  const QRect port(view->viewport()->mapTo(view, QPoint(0, 0)), view->viewport()->size());
  return port.contains(cell);
}

// The second call leaves view directly under w, so w ends just above view.
void StackOverView(QWidget* w, GridView* view) {
  w->stackUnder(view);
  view->stackUnder(w);
}

}  // namespace vm
