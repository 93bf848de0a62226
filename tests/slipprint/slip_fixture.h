// A private program folder, the virtual printer and scripted dialogs for the slip printouts,
// with helpers that find drawing calls in recorded pages.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>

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

  // MakeView(rows) with only `kind` ticked.
  static SmallSlipView OneKind(int kind, int rows = 3) {
    SmallSlipView v = MakeView(rows);
    v.kinds = {};
    v.kinds[static_cast<size_t>(kind - 1)] = true;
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

inline std::vector<const DrawOp*> Ops(const DisplayList& l, DrawKind k) {
  std::vector<const DrawOp*> out;
  for (const DrawOp& op : l.ops)
    if (op.kind == k) out.push_back(&op);
  return out;
}

inline const DrawOp* RoundRectAt(const DisplayList& l, int x1, int y1, int x2, int y2) {
  for (const DrawOp* op : Ops(l, DrawKind::RoundRect))
    if (op->x1 == x1 && op->y1 == y1 && op->x2 == x2 && op->y2 == y2) return op;
  return nullptr;
}

inline int WidthOf(const DrawOp& op) { return MeasureTextWidth(op.font, op.fontPixels, op.text); }
inline int HeightOf(const DrawOp& op) { return MeasureTextHeight(op.font, op.fontPixels); }

// y of a one-line text of this op's font centred in the row whose top is rowY (scale 1).
inline int CentredRowY(const DrawOp& op, int rowY, int slipTop = 0) {
  return rowY + (120 - HeightOf(op)) / 2 + slipTop;
}

// Plays the page at a third of its size and counts the sample points (every 4th pixel each
// way) that are not white. VM_SLIP_PNG names a file prefix to look at the page with one's own
// eyes; pngSuffix completes the file name.
inline int MarkedSamples(const DisplayList& l, const QString& pngSuffix) {
  QImage img(l.width / 3, l.height / 3, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    PlayDisplayList(p, l, QRectF(0, 0, img.width(), img.height()));
  }
  if (const char* out = std::getenv("VM_SLIP_PNG")) img.save(QString::fromUtf8(out) + pngSuffix);
  int marked = 0;
  for (int y = 0; y < img.height(); y += 4)
    for (int x = 0; x < img.width(); x += 4) marked += img.pixel(x, y) != qRgb(255, 255, 255);
  return marked;
}

// A slip title by kind and settings, with its expected text and colour.
struct TitleCase {
  const char* name;
  int kind;
  std::vector<std::string> ini;
  const char* title;
  uint32_t colour;
};

// The title at 18 points in the case's colour, centred over the address frame (scale 1), and
// the frame in the same pen, 8 pixels wide; returns the frame, null after a failure.
inline const DrawOp* ExpectTitleAndFrame(const DisplayList& l, const TitleCase& c) {
  const DrawOp* t = FirstText(l, c.title);
  EXPECT_NE(t, nullptr) << c.title;
  if (t == nullptr) return nullptr;
  EXPECT_EQ(t->font.size, 18);
  EXPECT_EQ(t->font.color, c.colour);
  EXPECT_EQ(t->x1, static_cast<int>((1240.0 - WidthOf(*t)) / 2 + 250));
  EXPECT_EQ(t->y1, 137);
  const DrawOp* frame = RoundRectAt(l, 250, 274, 1490, 760);
  EXPECT_NE(frame, nullptr);
  if (frame == nullptr) return nullptr;
  EXPECT_EQ(frame->pen.color, c.colour);
  EXPECT_EQ(frame->pen.width, 8);
  return frame;
}

// An item name ("ボルト") indented by two full-width blanks starts two blanks right of x 260; a name too long
// even at 8 points is split into two 8-point lines, 15 and 65 below the row's top.
// The texts of a name of full-width W's, as drawn.
inline std::vector<const DrawOp*> WideNameParts(const DisplayList& l) {
  std::vector<const DrawOp*> parts;
  for (const DrawOp& op : l.ops)
    if (op.kind == DrawKind::TextOut && op.text.find(sj("Ｗ")) == 0) parts.push_back(&op);
  return parts;
}
inline void ExpectIndentedAndSplitNames(const DisplayList& l, int rowTop, const std::string& longName) {
  const DrawOp* bolt = FirstText(l, "ボルト");
  ASSERT_NE(bolt, nullptr);
  EXPECT_EQ(bolt->x1, 260 + 2 * MeasureTextWidth(bolt->font, bolt->fontPixels, sj("　")));
  const std::vector<const DrawOp*> parts = WideNameParts(l);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->font.size, 8);
  EXPECT_EQ(parts[0]->y1, rowTop + 15);
  EXPECT_EQ(parts[1]->y1, rowTop + 65);
  EXPECT_EQ(parts[0]->text + parts[1]->text, longName);
}

}  // namespace vm::test
