// The header blocks of the full-page slip: title, address frame, number and date, customer
// block, logo, TEXT lines, company block, bank block and punch mark.
#include "platform/canvas.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/inifile.h"
#include "slipprint/fullslip.h"
#include "slipprint/slipdraw.h"

namespace vm {

using namespace slip;

// Scales a LogicalPage x and adds the run's left shift, then truncates; for example, ScaleX 0.5,
// OffsetX 10 and x 250 give 135.
int FullSlipRun::X(double x) const { return Trunc(x * sx() + OffsetX); }
// Takes the origin as an argument rather than a field, so the header blocks (at HeaderOffsetY) and
// the body (at BodyOffsetY) share one formula.
int FullSlipRun::Y(double y, int y0) const { return Trunc(y * sy() + y0); }

namespace {

// The page's positions for a block at vertical origin y0.
Px At(const FullSlipRun& r, int y0) { return Px(r.ScaleX, r.ScaleY, r.OffsetX, y0); }
// The printable page: what the sender's texts keep to.
DeviceBox Paper(const FullSlipRun& r) { return {0, 0, r.DevicePageWidth, r.DevicePageHeight}; }

}  // namespace

// With the window-envelope setting, the title is centred in the 690-unit band right of the address
// window (1490 units plus FrameOffsetX). Otherwise it is centred over the 1240 units from 250. For
// example, sx 1, no offsets and a 200-pixel title give x = (1240 − 200) / 2 + 250 = 770.
void DrawSlipTitle(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int kind, int y0) {
  c.font.name = FixedTextFont();
  c.font.size = 18;
  c.font.bold = false;
  c.font.color = KindColour(kind);
  const std::string title = SlipTitle(kind, v);
  const int w = c.TextWidth(title);
  // Reads the setting itself rather than r.WindowEnvelope, so it follows the ini value at the
  // moment of drawing.
  if (IniOn("[住所枠窓付き封筒用]=")) {
    const int x = Trunc((690 * r.sx() - r.FrameOffsetX - w) / 2 + 1490 * r.sx() + r.FrameOffsetX +
                        r.OffsetX);
    c.TextOut(x, r.Y(110, y0), title);
  } else {
    c.TextOut(Trunc((1240 * r.sx() - w) / 2 + 250 * r.sx() + r.OffsetX), r.Y(137, y0), title);
  }
}

void SetSlipPen(Canvas& c, const FullSlipRun& r, int kind) {
  c.pen.color = KindColour(kind);
  c.pen.width = r.FrameWidth;
  c.pen.style = PenStyle::Solid;
}

DeviceBox AddressFrameBox(const FullSlipRun& r, int y0) {
  return {Trunc(250 * r.sx() + r.FrameOffsetX + r.OffsetX),
          Trunc(274 * r.sy() + r.FrameTopOffsetY + y0),
          Trunc(1490 * r.sx() + r.FrameOffsetX + r.OffsetX), r.Y(760, y0)};
}

// Draws with whatever pen is current, so DrawSlipHeader sets the page pen first. The frame is
// skipped only when the setting reads exactly 無し.
void DrawAddressFrame(Canvas& c, const FullSlipRun& r, int y0) {
  if (Ini("[住所枠印刷]=") == sj("無し")) return;
  const DeviceBox f = AddressFrameBox(r, y0);
  c.RoundRect(f.left, f.top, f.right, f.bottom, r.FrameRadius, r.FrameRadius);
}

void DrawNumberDateLabels(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int y0) {
  ApplyFace(c, "[固定文字ﾌｫﾝﾄFONT]=");
  c.font.size = 10;
  c.font.bold = false;
  DrawNumberDateLabelTexts(c, At(r, y0), v, IniOn("[年号印刷]="));
}

void DrawSlipNumber(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int groupNumber,
                    int y0) {
  DrawSlipNumberText(c, At(r, y0), v, r.SlipNumberPrefix, groupNumber);
}

void DrawSlipDate(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int y0) {
  // A set DATE_CHECK leaves the date area empty; the labels are still drawn by
  // DrawNumberDateLabels.
  if (v.DATE_CHECK) return;
  DrawSlipDateTexts(c, At(r, y0), v, IniOn("[年号印刷]="));
}

// The addressee texts are drawn in the data colour. The kind colour is restored afterwards so the
// logo, TEXT lines and company block that follow start from it.
void DrawCustomerBlock(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int kind,
                       int y0) {
  c.font.color = DataColour();
  DrawAddresseeTexts(c, At(r, y0), v, r.FrameOffsetX, r.AddressTextOffsetY,
                     AddressFrameBox(r, y0), r.FrameWidth);
  c.font.color = KindColour(kind);
}

void DrawLogo(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int y0) {
  DrawSlipLogo(c, At(r, y0), v);
}

void DrawTextLines(Canvas& c, const FullSlipRun& r, int kind, int y0,
                   std::optional<uint32_t> colour) {
  c.font.color = colour ? *colour : KindColour(kind);
  DrawFreeTexts(c, At(r, y0), Paper(r));
}

void DrawCompanyBlock(Canvas& c, const FullSlipRun& r, int kind, int y0,
                      std::optional<uint32_t> colour, int baseX) {
  c.font.color = colour ? *colour : KindColour(kind);
  DrawCompanyTexts(c, At(r, y0), r, baseX, Paper(r));
}

void DrawSlipHeader(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int kind,
                    int groupNumber) {
  const int y0 = r.HeaderOffsetY;
  DrawSlipTitle(c, r, v, kind, y0);
  SetSlipPen(c, r, kind);
  DrawAddressFrame(c, r, y0);
  DrawNumberDateLabels(c, r, v, y0);
  DrawSlipNumber(c, r, v, groupNumber, y0);
  DrawSlipDate(c, r, v, y0);
  DrawCustomerBlock(c, r, v, kind, y0);
  DrawLogo(c, r, v, y0);
  DrawTextLines(c, r, kind, y0);
  DrawCompanyBlock(c, r, kind, y0);
}

void DrawSlipBankBlock(Canvas& c, const FullSlipRun& r, int kind, int y0) {
  // Only the invoice-type kinds 2 and 4 get the bank lines. The 9-point size is set here because
  // the blocks before it leave other sizes.
  if (kind != 2 && kind != 4) return;
  c.font.size = 9;
  c.font.color = KindColour(kind);
  DrawBankLines(c, At(r, y0), r, 3860, 250);
}

// The pen is set to 1 pixel, dotted, before the setting is checked, so callers see that pen
// whether or not the mark is drawn.
void DrawPunchMark(Canvas& c, const FullSlipRun& r) {
  c.pen.width = 1;
  c.pen.style = PenStyle::Dot;
  if (!IniOn("[パンチ穴線]=")) return;
  // Half the page height plus "[パンチ穴位置3]=" in 14-unit steps. For example, a height of 4066 px, a
  // setting of 2 and sy 1 give 2033 + 28 = 2061.
  const int y = Trunc(r.DevicePageHeight / 2.0) +
                Trunc(FloatOrDefault(Ini("[パンチ穴位置3]="), 0) * r.sy() * 14);
  DrawPunchLine(c, At(r, 0), y);
}

}  // namespace vm
