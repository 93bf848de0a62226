/*
 * Fills a ReportsHost from the main window's current state. It copies the 12 headings in SG1's row
 * 0, the Sunpou check, whether SG1's column 4 has any width, and the colours. It keeps pointers to
 * Store and SG_K, so the host must not outlive the main window.
 */
#include "reports/host.h"

#include <QCheckBox>

#include "controls/sanumedit.h"
#include "slipentry/mainwindow.h"

namespace vm::reports {

ReportsHost HostFromMainWindow(TVELMORAN& m) {
  ReportsHost h;
  h.store = &m.Store;
  h.customerList = &m.SG_K;
  for (int c = 0; c < 12; ++c) h.headings.heads[static_cast<size_t>(c)] = m.SG1.cell(c, 0);
  h.headings.sunpou = m.Sunpou && m.Sunpou->isChecked();
  h.headings.shapeShown = m.SG1.colWidth(4) > 0;
  // A null NumEdit1 leaves the default of 2.
  if (m.NumEdit1) h.decimalLength = m.NumEdit1->DecimalLength();
  h.gridFixedFontColor = m.GridFixedFontColor;
  for (int c = 0; c < 12; ++c) h.columnFontColor[static_cast<size_t>(c)] = m.ColumnFontColor[c];
  return h;
}

}  // namespace vm::reports
