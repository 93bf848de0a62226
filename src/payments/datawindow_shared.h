// What the data windows (payments, ledger, and the report windows) build and do alike: their
// bars, their copy of the customer list and its search panel, and their number cells.
// Header-only: the reports library uses it too and does not link this folder's library.
#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QRect>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <cstdint>
#include <string>

#include "platform/fontmap.h"
#include "platform/gridview.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "settings/cellpaint.h"
#include "customers/customersearch.h"

namespace vm::datawindow {

// A colour stored as 0x00BBGGRR.
inline QColor Bgr(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The window's name, title and font, and the size of every data window: the bars below fit it.
inline void FrameDataWindow(QWidget* window, const char* name, const char* title) {
  window->setObjectName(name);
  window->setWindowTitle(fromSjis(sj(title)));
  window->setFont(WindowFont());
  window->resize(1024, 740);
}

// ToolBar1 across the top of the window.
inline QToolBar* MakeToolBar(QWidget* window) {
  auto* bar = new QToolBar(window);
  bar->setObjectName("ToolBar1");
  bar->setGeometry(0, 0, 1024, 56);
  return bar;
}

// A flat button with the hand cursor on the bar.
inline QToolButton* AddBarButton(QToolBar* bar, QWidget* window, const char* name, const char* caption) {
  auto* b = new QToolButton(window);
  b->setObjectName(name);
  b->setText(fromSjis(sj(caption)));
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  bar->addWidget(b);
  return b;
}

// A caption in the colour of the live commands; disabled, it greys as every disabled control.
inline void CaptionColour(QAbstractButton* b, const QColor& c) {
  QPalette p = b->palette();
  p.setColor(QPalette::Active, QPalette::ButtonText, c);
  p.setColor(QPalette::Inactive, QPalette::ButtonText, c);
  b->setPalette(p);
}

// StatusBar1 along the bottom of the window.
inline QStatusBar* MakeStatusBar(QWidget* window) {
  auto* bar = new QStatusBar(window);
  bar->setObjectName("StatusBar1");
  bar->setGeometry(0, 716, 1024, 24);
  return bar;
}

// The same with the report windows' eight centred panels.
inline QStatusBar* MakeStatusBar(QWidget* window, QLabel* (&panels)[8]) {
  QStatusBar* bar = MakeStatusBar(window);
  static constexpr int widths[8] = {30, 150, 170, 170, 170, 170, 170, 50};
  for (int i = 0; i < 8; ++i) {
    panels[i] = new QLabel(bar);
    panels[i]->setMinimumWidth(widths[i]);
    panels[i]->setAlignment(Qt::AlignCenter);
    bar->addWidget(panels[i]);
  }
  return bar;
}

// The window's copy of the customer list, hidden until asked for.
inline GridView* MakeCustomerListView(StringGrid& SG_K, QWidget* window, const QRect& at) {
  auto* v = new GridView(&SG_K, window);
  v->setObjectName("SG_K");
  v->setGeometry(at);
  v->hide();
  return v;
}

// Brings the list up over the window's other controls, with the focus.
inline void BringUpList(GridView* list) {
  list->raise();
  list->show();
  list->refresh();
  list->setFocus();
}

// The customer button: a shown list hides (the focus going to `back` first), a hidden one comes up.
inline void ToggleList(GridView* list, QWidget* back) {
  if (list->isVisible()) {
    back->setFocus();
    list->hide();
  } else {
    BringUpList(list);
  }
}

// Moves the list left of the panel so that both can be seen.
inline void PlaceListBeside(GridView* list, const QWidget* panel) {
  list->move(ListLeftBesidePanel(panel->x(), list->width()), list->y());
}

// After a search of the panel: the list comes up, beside the panel while the panel stays; a
// panel still shown stays above the list.
inline void ShowListAfterSearch(GridView* list, QWidget* panel, bool hidePanel) {
  if (!hidePanel && panel->isVisible()) PlaceListBeside(list, panel);
  BringUpList(list);
  if (panel->isVisible()) panel->raise();
}

// The 50音 button: a shown panel hides; a hidden one opens with the list beside it. True when
// it opened.
inline bool TogglePanelBesideList(CustomerSearchPanel* panel, GridView* list) {
  if (panel->isVisible()) {
    panel->hide();
    return false;
  }
  panel->toggle();
  PlaceListBeside(list, panel);
  return true;
}

// An amount cell: the number with separators, right-aligned, in the colour MIGIYOSE gives it
// (a number that does not read is drawn empty).
inline void StyleNumberCell(const std::string& text, int decimals, CellStyle& s) {
  const auto shown = STR_COMMA(text, decimals);
  s.text = shown ? fromSjis(*shown) : QString();
  const CellPaint p = MIGIYOSE(CellRect{}, shown.value_or(std::string()), 0);
  if (p.fontColor) s.textColor = Bgr(*p.fontColor);
  s.align = Qt::AlignRight | Qt::AlignVCenter;
}

}  // namespace vm::datawindow
