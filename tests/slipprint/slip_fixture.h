// A private program folder, the virtual printer and scripted dialogs for the slip printouts,
// with helpers that find drawing calls in recorded pages.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/print_folder.h"
#include "platform/canvas.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "preview/printpreview.h"
#include "slipprint/smallslip.h"

namespace vm::test {

class SlipPrintTest : public PrintFolderTest {
 protected:
  // A slip with `dataRows` lines named R01, R02 ... in a grid of `rowCount` rows (title row
  // included), kind 1 ticked.
  static SmallSlipView MakeView(int dataRows, int rowCount = 32) {
    SmallSlipView v;
    v.grid.assign(static_cast<size_t>(rowCount), std::vector<std::string>(12));
    for (int r = 1; r <= dataRows && r < rowCount; ++r) {
      auto& row = v.grid[static_cast<size_t>(r)];
      row[2] = (r < 10 ? "R0" : "R") + std::to_string(r);
      row[5] = "1";
      row[6] = sj("個");
      row[7] = "100";
      row[8] = "60";
      row[9] = "100";
      row[10] = "60";
    }
    v.LastDataRow = dataRows;
    v.kinds = {true, false, false, false, false, false};
    v.HATYUUCaption = sj("発注書");
    v.IRAICaption = sj("見積依頼書");
    v.Bangou = "123";
    v.DTP1 = EncodeDate(2024, 9, 25);
    v.NAME1 = sj("山田商店");
    v.KEISYOU = sj("様");
    return v;
  }

  // Records the slips of the view on a fresh recorder.
  SmallSlipOutcome Record(TPrintPreview& pp, const SmallSlipView& v,
                          SmallSlipForm form = SmallSlipForm::FiveLine) {
    return form == SmallSlipForm::FiveLine ? PP_PRINTA4(pp, v) : PP_PRINT7(pp, v);
  }

};

inline std::vector<const DrawOp*> TextOps(const DisplayList& l, const std::string& utf8Text) {
  std::vector<const DrawOp*> out;
  const std::string t = sj(utf8Text);
  for (const DrawOp& op : l.ops)
    if (op.kind == DrawKind::TextOut && op.text == t) out.push_back(&op);
  return out;
}

inline const DrawOp* FirstText(const DisplayList& l, const std::string& utf8Text) {
  auto v = TextOps(l, utf8Text);
  return v.empty() ? nullptr : v.front();
}

inline int WidthOf(const DrawOp& op) { return MeasureTextWidth(op.font, op.fontPixels, op.text); }
inline int HeightOf(const DrawOp& op) { return MeasureTextHeight(op.font, op.fontPixels); }

// y of a one-line text of this op's font centred in the row whose top is rowY (scale 1).
inline int CentredRowY(const DrawOp& op, int rowY, int slipTop = 0) {
  return rowY + (120 - HeightOf(op)) / 2 + slipTop;
}

}  // namespace vm::test
