// A StringGrid on screen: a table view over the grid's cells. All fixed rows together are the
// view's top header band and all fixed columns its left band, so every fixed cell stays in place
// when the grid scrolls, as the system's fixed cells do: the top band moves only sideways, the
// left band only up and down, and the fixed corner not at all. Each fixed cell keeps its own
// height and width inside its band.
// The grid's counts, widths, heights, cursor and top row are followed (after the changes of
// one event have been made, or at once by refresh()); the cursor, top row and column widths
// the user changes go back into the grid. Painting reads the grid and never changes it.
// The grid must outlive the view.
#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <functional>
#include <initializer_list>

#include "platform/stringgrid.h"

namespace vm {

struct CellStyle {
  QString text;                                         // the cell's text, decoded
  QColor textColor = Qt::black;
  QColor background = Qt::white;                        // fixed cells: the button face grey
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  bool bold = false;
  // Drawn as lines split at each carriage return, from `top` pixels below the cell's top
  // (the vertical part of align is then ignored); else one line.
  bool multiLine = false;
  int top = 0;
  // What the painter is asked to draw (read by a styler, changing them does nothing):
  bool fixed = false;    // a fixed cell
  bool current = false;  // the grid cursor's cell (drawn highlighted unless the styler says else)
};

// The font a one-line text is drawn in within `width` pixels: the base font, or, for a text
// aligned right that is wider (an amount of more digits than its column was made for), the
// base font narrowed until it fits, down to half its width. Cut off at its left, such a text
// would show a smaller number than the cell holds.
QFont FittedFont(const QFont& base, const QString& text, Qt::Alignment align, int width);

// Deletes the window's child widgets. First the window, the objects below it that are no widgets
// (the event filters of its panels) and the helpers given (objects of their own that watch its
// widgets) stop watching its widgets and the whole program: a filter would meet widgets, or the
// window itself, half taken down. A window whose grids are members of it calls this at the end
// of its destructor: its views read those grids (and may be asked their size while they are
// taken down), and the base class would delete the children only after the members are gone.
void DeleteChildWidgets(QWidget* window, std::initializer_list<QObject*> helpers = {});

// Called before each cell is painted with (column, row) of the grid and the default style.
using CellStyler = std::function<void(int col, int row, CellStyle& style)>;
// Paints one cell, fixed or not, into r (the cell without its grid line); replaces the styled
// painting for every cell of the view.
using CellPainter = std::function<void(QPainter* p, const QRect& r, int col, int row)>;

// The grid as a Qt table model of its scrolling cells: model (row, column) = grid (row - fixed
// rows, column - fixed columns); the first fixed row and column come back as header data.
class StringGridModel : public QAbstractTableModel {
 public:
  explicit StringGridModel(StringGrid* grid, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

  int headerRows() const { return headerRows_; }  // the grid's fixed rows
  int headerCols() const { return headerCols_; }  // the grid's fixed columns
  // Takes over the grid's counts; true when they changed (the model was reset).
  bool sync();
  StringGrid* grid() const { return grid_; }

 private:
  StringGrid* grid_;
  int rows_ = 0, cols_ = 0, headerRows_ = 0, headerCols_ = 0;
};

class GridView : public QTableView {
 public:
  explicit GridView(StringGrid* grid, QWidget* parent = nullptr);
  ~GridView() override;

  StringGrid* grid() const { return grid_; }
  StringGridModel* gridModel() const { return model_; }
  void setCellStyler(CellStyler styler);
  // The default look of a cell, then the styler's changes.
  CellStyle styleFor(int col, int row) const;
  // An empty painter goes back to painting the styled cells.
  void setCellPainter(CellPainter painter);
  // Paints cell (col, row) into r as the view does.
  void paintGridCell(QPainter* p, const QRect& r, int col, int row) const;
  // Follows the grid now rather than after the current event.
  void refresh();
  // The rectangle of a grid cell in this widget's coordinates, without its grid line (empty when
  // the cell is hidden); a scrolling cell scrolled out of view lies outside the viewport. Where
  // a floating editor is laid.
  QRect cellRect(int col, int row) const;
  // Lets the user drag a data row by its number cell to another place, as the grid's row-moving
  // option: the grid's rows move (StringGrid::moveRow), then onMoved(from, to) runs with grid
  // rows. An empty function turns row moving off.
  void setRowMoving(std::function<void(int from, int to)> onMoved);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void updateGeometries() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void gridChanged();
  // Scrolled to the end, the view lines the last rows up at the bottom and leaves the top row
  // half under the fixed band; the grid shows its top row whole, as at every other position.
  void keepTopRowWhole();
  // Paints the fixed cells (cols × rows) that share one header section or the corner, each in
  // its own part of rect and followed by its grid line.
  void paintFixedBand(QPainter* p, const QRect& rect, int firstCol, int lastCol, int firstRow, int lastRow) const;
  // Sizes of the fixed bands: the fixed rows' heights and the fixed columns' widths, with their
  // grid lines.
  int fixedBandHeight() const;
  int fixedBandWidth() const;
  friend class GridHeader;
  friend class GridCellDelegate;

  StringGrid* grid_;
  StringGridModel* model_;
  CellStyler styler_;
  CellPainter painter_;
  std::function<void()> previousOnChanged_;
  std::function<void(int, int)> onRowMoved_;
  bool undoingMove_ = false;
  bool pending_ = false;
  bool syncing_ = false;
  int shownTopRow_ = -1;
};

// Calls moved() whenever the view's cells move on screen: after it scrolled either way or a
// column changed its width. Where a floating editor follows its cell. The connections end with
// context.
void OnCellsMoved(GridView* view, QObject* context, std::function<void()> moved);
// Whether the cell is shown whole: inside the scrolling area for a scrolling cell.
bool CellShown(const GridView* view, int col, int row);

// Puts w (a sibling of the view) directly above the view in their parent's stack, so that it
// covers the view and stays under every list or panel shown over the view: the place of a
// floating cell editor.
void StackOverView(QWidget* w, GridView* view);

}  // namespace vm
