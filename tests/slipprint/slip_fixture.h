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

#include "platform/canvas.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "preview/printpreview.h"
#include "slipprint/smallslip.h"

namespace vm::test {

class SlipPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ProgramFolder();
    char tmpl[] = "/tmp/vm-slipprint-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    SetProgramFolder(dir_);
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
    Printer::instance().SetOutputFile(dir_ / "out.pdf");
  }
  void TearDown() override {
    Printer::instance().Abort();
    Printer::instance().SetOrientation(PrinterOrientation::Portrait);
    Printer::instance().SetOutputFile({});
    SetProgramFolder(saved_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Settings lines written in UTF-8, stored as CP932 with CR LF.
  void Ini(const std::string& file, const std::vector<std::string>& utf8Lines) {
    std::string bytes;
    for (const std::string& l : utf8Lines) bytes += sj(l) + "\r\n";
    std::ofstream(dir_ / file, std::ios::binary).write(bytes.data(), bytes.size());
  }
  std::string Read(const std::string& file) {
    std::ifstream in(dir_ / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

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

  std::filesystem::path dir_;
  std::filesystem::path saved_;
  ScriptedDialogs dialogs_;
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
