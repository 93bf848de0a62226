// The on-screen side of the report grids: cells drawn from their looks (cellstyles.h) at the
// places the looks ask for, the cursor kept out of the fixed cells, the grids' key handlers
// and the row arrow `YAJIP`.
#pragma once
#include <QFrame>
#include <functional>
#include <string>

#include "reports/cellstyles.h"

class QKeyEvent;

namespace vm {
class GridView;
}

namespace vm::reports {

using LookFunction = std::function<CellLook(int col, int row)>;

// Draws every cell of the view, fixed or not, from its look: the text placed as the look says
// (4 pixels below the top) and the white frame of a selected cell. The view's cell styler gives
// the same look as a CellStyle.
void AttachLooks(GridView* view, LookFunction look);

// A click on one of the grid's fixed cells leaves the cursor where it was.
void KeepCursorOffFixedCells(GridView* view);

// handler(event) runs for every key pressed in the widget; true consumes the key.
void InstallKeyHandler(QWidget* widget, std::function<bool(QKeyEvent*)> handler);

// `YAJIP`: a panel (25 × 25) holding the arrow picture `YAJI` (17 × 17); hidden at first.
QFrame* MakeArrowPanel(QWidget* parent);
// Moves the arrow beside the cursor's cell of the view: sized to its picture, at x 15 and
// y = the cell's top + the view's top + 3, in front and shown. A cursor row scrolled out of view
// hides the arrow; a cursor cell in a hidden column leaves it where it is.
void PlaceArrow(QFrame* arrow, const GridView* view);

// The 50-sound panel: 44 kana buttons (the first of each column red) and the close button
// "SpeedButton78", on the pale yellow of the windows' panels; hidden at first. pick gets the
// clicked kana (CP932, full width).
QFrame* MakeKanaPanel(QWidget* parent, const char* name, bool flatButtons,
                      std::function<void(const std::string&)> pick);

}  // namespace vm::reports
