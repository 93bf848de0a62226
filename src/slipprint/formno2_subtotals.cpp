// The category subtotal grid of form No. 2.
#include <cmath>
#include <cstdint>

#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "settings/gridhelpers.h"
#include "settings/inifile.h"
#include "slipprint/formno2.h"

namespace vm {

namespace {

bool EndMark(const std::string& m) { return m == "\\" || m == "#"; }

// A line's amount in 1/10000 yen; text that is no number counts 0.
int64_t LineAmount(const StringGrid& g, int row) {
  const double v = FloatOrDefault(g.cell(9, row), 0) * 10000.0;
  if (!std::isfinite(v) || std::fabs(v) > 9.0e18) return 0;  // absurd text adds nothing
  return static_cast<int64_t>(std::nearbyint(v));             // ties to even
}

void PutSubtotal(StringGrid& g, int row, int64_t sum) {
  SG_INS(g, row);
  g.setCell(1, row, sj("計"));
  g.setCell(9, row, FloatToStr(static_cast<double>(sum) / 10000.0));
}

}  // namespace

bool RUI_CHK(const StringGrid& SG1) {
  for (int r = 1; r < SG1.rowCount(); ++r) {
    const std::string& m = SG1.cell(1, r);
    if (!m.empty() && m != "@" && !EndMark(m)) return true;
  }
  return false;
}

bool SYOKEI_MAKE(const StringGrid& SG1, StringGrid& SGD) {
  for (int r = 0; r < SGD.rowCount(); ++r) SGD.clearRow(r);
  SGD.setRowCount(SG1.rowCount());
  SGD.setColCount(SG1.colCount());
  for (int r = 0; r < SG1.rowCount(); ++r) SGD.setRowCells(r, SG1.rowCells(r));

  int64_t sum = 0;
  std::string open;
  bool groupOpen = false;
  int last = SG_KARA(SGD);
  int r = 1;
  while (r <= last) {
    const std::string m = SGD.cell(1, r);
    if (EndMark(m)) break;
    if ((groupOpen && m == open) || m.empty() || m == "@") {
      sum += LineAmount(SGD, r);
      ++r;
    } else if (!groupOpen) {
      open = m;
      groupOpen = true;
      sum = LineAmount(SGD, r);
      ++r;
    } else {
      PutSubtotal(SGD, r, sum);
      open = m;
      sum = LineAmount(SGD, r + 1);
      ++last;
      r += 2;
    }
  }
  // Every group is closed, also a last group of one line right after a subtotal row.
  PutSubtotal(SGD, r, sum);
  return true;
}

}  // namespace vm
