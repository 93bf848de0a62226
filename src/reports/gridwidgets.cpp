/*
 * Wires report grid views to their look functions and builds the small widgets that sit beside
 * them. AttachLooks gives one LookFunction to both the view's styler, which turns a look into a
 * CellStyle, and its painter, which draws through PaintLook. The look is asked again on each call,
 * so nothing here caches cell appearance. KeepCursorOffFixedCells watches the selection model,
 * puts the grid's row and column back when the cursor lands on a fixed cell, and refreshes the
 * view afterwards. The arrow panel starts hidden, and PlaceArrow moves it only when called, since
 * nothing in this file connects it to cursor or scroll signals.
 */
#include "reports/gridwidgets.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "platform/gridview.h"
#include "platform/sjis.h"

namespace vm::reports {

namespace {

// Every place other than Centre and Right falls to left alignment, and every case centres
// vertically.
Qt::Alignment AlignOf(Place p) {
  switch (p) {
    case Place::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Place::Right: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// The cell as its look says: the text 4 pixels below the top, the white frame of a selected cell.
void PaintLook(QPainter* p, const QRect& r, const CellLook& look, const QFont& font) {
  // save and restore keep the clip, font and pen set here from carrying over to the next cell
  // painted with the same painter.
  p->save();
  p->setClipRect(r);
  p->fillRect(r, look.background);
  if (look.selectedFrame) {
    p->setPen(QPen(Qt::white, 3));
    p->setBrush(Qt::NoBrush);
    // The 3-pixel frame is inset 4 pixels from each edge, so it stays inside the clip set above.
    p->drawRect(r.adjusted(4, 4, -4, -4));
  }
  if (!look.text.empty()) {
    const QString text = fromSjis(look.text);
    // An amount wider than its cell is narrowed to fit (2 pixels kept at the left, 4 at the
    // right), not cut off at its left.
    const QFont f = look.place == Place::Right ? FittedFont(font, text, Qt::AlignRight, r.width() - 6) : font;
    p->setFont(f);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(text);
    // For a cell at left 100 and width 80 with text 50 wide: Centre gives x = 100 + (80 - 50) / 2
    // = 115, and Right gives x = 100 + 80 - 50 - 4 = 126. The width is measured with the fitted
    // font f.
    int x = r.left() + look.leftInset;
    if (look.place == Place::Centre) x = r.left() + (r.width() - w) / 2;
    else if (look.place == Place::Right) x = r.left() + r.width() - w - 4;
    p->setPen(look.textColor);
    // The baseline is the top + 4 + ascent, so the top of the glyphs sits 4 pixels below the
    // cell's top.
    p->drawText(QPoint(x, r.top() + 4 + fm.ascent()), text);
  }
  p->restore();
}

// Event filter that hands only key presses to the handler; a true result swallows the event, and
// everything else goes on to the default filtering.
class KeyHandler : public QObject {
 public:
  // Parented to the watched widget, so the filter is deleted along with it.
  KeyHandler(QObject* parent, std::function<bool(QKeyEvent*)> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && handler_(static_cast<QKeyEvent*>(event))) return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(QKeyEvent*)> handler_;
};

// A 17 × 17 transparent picture of a right-pointing arrow: a shaft from x 2 to 9 between y 5 and
// 12, and a head from x 9 to its tip at (16, 8.5), filled red and outlined in dark red.
QPixmap ArrowPicture() {
  QPixmap pm(17, 17);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.moveTo(2, 5);
  path.lineTo(9, 5);
  path.lineTo(9, 1);
  path.lineTo(16, 8.5);
  path.lineTo(9, 16);
  path.lineTo(9, 12);
  path.lineTo(2, 12);
  path.closeSubpath();
  p.fillPath(path, QColor(0xFF, 0x00, 0x00));
  p.setPen(QColor(0x80, 0x00, 0x00));
  p.drawPath(path);
  return pm;
}

}  // namespace

void AttachLooks(GridView* view, LookFunction look) {
  // Each lambda holds its own copy of look, so the caller's function object need not outlive the
  // view's setup.
  view->setCellStyler([look](int col, int row, CellStyle& s) {
    const CellLook l = look(col, row);
    s.text = fromSjis(l.text);
    s.textColor = l.textColor;
    s.background = l.background;
    s.align = AlignOf(l.place);
  });
  // The view is captured so that its font is read at paint time; a later font change shows at the
  // next paint.
  view->setCellPainter([view, look](QPainter* p, const QRect& r, int col, int row) {
    PaintLook(p, r, look(col, row), view->font());
  });
}

void KeepCursorOffFixedCells(GridView* view) {
  // The view is the connection's context, so the connection ends when the view is destroyed.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                   [view](const QModelIndex& current, const QModelIndex& previous) {
                     if (!current.isValid()) return;
                     StringGrid* g = view->grid();
                     const StringGridModel* m = view->gridModel();
                     auto fixed = [&](const QModelIndex& i) {
                       // Model indices are shifted by the header rows and columns into grid
                       // coordinates. With headerRows 0 and fixedRows 1, model row 0 is grid row
                       // 0, which is fixed.
                       return i.row() + m->headerRows() < g->fixedRows() ||
                              i.column() + m->headerCols() < g->fixedCols();
                     };
                     if (!fixed(current)) return;
                     // When the previous cell was invalid or also fixed, the grid position is left
                     // untouched.
                     if (previous.isValid() && !fixed(previous)) {
                       g->setRow(previous.row() + m->headerRows());
                       g->setCol(previous.column() + m->headerCols());
                     }
                     // Queued, so the refresh runs after the current-change signal has returned
                     // rather than in the middle of it.
                     QMetaObject::invokeMethod(view, [view] { view->refresh(); }, Qt::QueuedConnection);
                   });
}

void InstallKeyHandler(QWidget* widget, std::function<bool(QKeyEvent*)> handler) {
  // Each call adds one more filter; the filter is a child of the widget and dies with it.
  widget->installEventFilter(new KeyHandler(widget, std::move(handler)));
}

QFrame* MakeArrowPanel(QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName("YAJIP");
  panel->resize(25, 25);
  auto* picture = new QLabel(panel);
  picture->setObjectName("YAJI");
  picture->setPixmap(ArrowPicture());
  // The picture sits at the panel's origin; PlaceArrow later gives the panel the picture's 17 × 17
  // size.
  picture->setGeometry(0, 0, 17, 17);
  panel->hide();
  return panel;
}

void PlaceArrow(QFrame* arrow, const GridView* view) {
  const StringGrid* g = view->grid();
  const QRect cell = view->cellRect(g->col(), g->row());
  // An empty cell rectangle leaves the arrow where it was.
  if (cell.isEmpty()) return;
  // The viewport's area in the view's own coordinates, used to test whether the cursor row is
  // visible.
  const QRect shown(view->viewport()->mapTo(view, QPoint(0, 0)), view->viewport()->size());
  if (cell.bottom() < shown.top() || cell.top() > shown.bottom()) {
    // Left where it was, the arrow would point at whatever row scrolled under it.
    arrow->hide();
    return;
  }
  // For cell.top() 40 and view->y() 100, the arrow goes to y 143; x stays fixed at 15.
  arrow->setGeometry(15, cell.top() + view->y() + 3, 17, 17);
  arrow->raise();
  arrow->show();
}

QFrame* MakeKanaPanel(QWidget* parent, const char* name, bool flatButtons,
                      std::function<void(const std::string&)> pick) {
  static const char* const kKana[] = {
      "ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ",
      "タ", "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ",
      "マ", "ミ", "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ"};
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setStyleSheet("background-color: rgb(255,255,215)");
  auto* grid = new QGridLayout(panel);
  // The bound 44 matches the number of entries in kKana.
  for (int i = 0; i < 44; ++i) {
    auto* b = new QToolButton(panel);
    b->setText(QString::fromUtf8(kKana[i]));
    if (flatButtons) b->setAutoRaise(true);
    b->setStyleSheet(i % 5 == 0 ? "color: red" : "color: navy");
    // Buttons fill columns of five from the top: i 7 goes to row 2 of column 1, and i 43 to row 3
    // of column 8. So i % 5 == 0 above marks the head of each column.
    grid->addWidget(b, i % 5, i / 5);
    // Converted once per button and captured by value, so each click hands pick the same converted
    // bytes.
    const std::string kana = sj(kKana[i]);
    QObject::connect(b, &QToolButton::clicked, panel, [pick, kana] { pick(kana); });
  }
  auto* close78 = new QToolButton(panel);
  close78->setObjectName("SpeedButton78");
  close78->setToolTip(QString::fromUtf8("50音表を閉じます。"));
  close78->setText("x");
  // Row 5 lies under the five kana rows, in the first column.
  grid->addWidget(close78, 5, 0);
  // Closing only hides the panel; it stays a child of parent and can be shown again.
  QObject::connect(close78, &QToolButton::clicked, panel, &QFrame::hide);
  panel->hide();
  return panel;
}

}  // namespace vm::reports
