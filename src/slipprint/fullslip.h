// The full-page slips: the 24-line form (`PRINT24`, `PP_PRINT24`) and the 36-line form
// (`PRINT36`, `PP_PRINT36`). One page per ticked kind and group of 24 (or 36) grid rows: title,
// header blocks, greeting, line table, totals box, bank block and punch mark. The printer build
// draws on the printer's canvas, the preview build records the same calls on the page recorder.
//
// The run reads the slip through SmallSlipView (filled by the main window after `Keisan` and
// `ENDHANTEI`) and reports in SmallSlipOutcome: setupPassed means the caller sets
// `PrintNotDone` to 0; otherwise `PrintNotDone` keeps its value.
//
// The header blocks are separate drawing steps taking the run geometry and their vertical
// origin, so that form No. 2 and the statement draw them at their own origins.
#pragma once
#include <optional>
#include <string>

#include "platform/currency.h"
#include "settings/inifile.h"
#include "slipprint/smallslip.h"

namespace vm {

enum class FullSlipForm { Lines24, Lines36 };

// Geometry of a full-page run and the settings read once before the first page. Device values
// are pixels; a LogicalPage point (x, y) lands at (X(x), Y(y, y0)).
struct FullSlipRun : SlipCompanySettings {
  FullSlipForm form = FullSlipForm::Lines24;
  int DevicePageWidth = 0, DevicePageHeight = 0;
  float ScaleX = 1, ScaleY = 1;
  int OffsetX = 0;        // "[24/36xBase]="
  int HeaderOffsetY = 0;  // "[24/36yBase]="
  int BodyOffsetY = 0;    // from the margin file, per page
  // Window-envelope layout ("[住所枠窓付き封筒用]=1"); the offsets are 0 without it.
  bool WindowEnvelope = false;
  int FrameOffsetX = 0, FrameTopOffsetY = 0, AddressTextOffsetY = 0;

  double ShapeSetting = 0;  // "[形状幅]=" in 14-unit steps
  int ShapeWidthPx = 0;     // shape column width, device pixels (0: no column)
  int ShapeRuleX = 1600;    // left edge of the shape column, LogicalPage units

  // The page being drawn.
  int DocumentKind = 1;
  int StartRow = 1;
  int GroupNumber = 1;

  int RowsPerPage() const { return form == FullSlipForm::Lines24 ? 24 : 36; }
  int RowHeight() const { return form == FullSlipForm::Lines24 ? 120 : 80; }
  double sx() const { return static_cast<double>(ScaleX); }
  double sy() const { return static_cast<double>(ScaleY); }
  int X(double x) const;
  int Y(double y, int y0) const;
};

// Scales, OffsetX, HeaderOffsetY and the window-envelope offsets for a printable page of
// w × h device pixels.
void ComputeFullSlipGeometry(FullSlipRun& run, int w, int h);
// The settings of the run read once before the first page (company texts, frame, shape).
void ReadFullSlipRunSettings(FullSlipRun& run);
// BodyOffsetY: HeaderOffsetY + 56 units, or the margin file's value × 14 units when it has one.
// file is CP932.
int FullSlipBodyOffset(const FullSlipRun& run, const std::string& file, const IniKey& key);

// --- the header blocks (each at its vertical origin y0) ----------------------------------------

// The title of the kind; sets the 18-point title font in the kind's colour.
void DrawSlipTitle(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int kind, int y0);
// The page pen: kind colour, "[枠太さ]=", solid.
void SetSlipPen(Canvas& c, const FullSlipRun& r, int kind);
// The address frame's place (the window of a window envelope), also when it is not drawn.
DeviceBox AddressFrameBox(const FullSlipRun& r, int y0);
void DrawAddressFrame(Canvas& c, const FullSlipRun& r, int y0);
void DrawNumberDateLabels(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int y0);
// groupNumber 2 and up appends "-" and the number.
void DrawSlipNumber(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int groupNumber,
                    int y0);
void DrawSlipDate(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int y0);
// Ends with the font colour of the kind, for the blocks after it.
void DrawCustomerBlock(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int kind, int y0);
void DrawLogo(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int y0);
// The TEXT lines and the company lines draw in `colour` when given, else in the kind's colour;
// the company lines stand at baseX (plus their LEFT keys), 1700 on the slips.
void DrawTextLines(Canvas& c, const FullSlipRun& r, int kind, int y0,
                   std::optional<uint32_t> colour = std::nullopt);
inline constexpr int kCompanyBlockX = 1700;
void DrawCompanyBlock(Canvas& c, const FullSlipRun& r, int kind, int y0,
                      std::optional<uint32_t> colour = std::nullopt, int baseX = kCompanyBlockX);
// Title, pen and the blocks from the address frame to the company block, at HeaderOffsetY.
void DrawSlipHeader(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int kind,
                    int groupNumber);
// The bank lines of kinds 2 and 4 under the totals box (y0 = BodyOffsetY).
void DrawSlipBankBlock(Canvas& c, const FullSlipRun& r, int kind, int y0);
// The dotted punch mark at half the page height; the pen ends 1 pixel, dotted.
void DrawPunchMark(Canvas& c, const FullSlipRun& r);

// --- the body ---------------------------------------------------------------------------------

struct FullPageSums {
  Currency amount;   // PageAmountTotal
  Currency taxable;  // PageTaxableTotal
};

// The line table's box, rules, shape rule, column rules and captions.
void DrawFullTableFrame(Canvas& c, const FullSlipRun& r);
// The totals boxes and their captions.
void DrawFullTotalsBoxes(Canvas& c, const FullSlipRun& r, const SmallSlipView& v);
// The rows from r.StartRow; returns the page sums.
FullPageSums DrawFullTableRows(Canvas& c, const FullSlipRun& r, const SmallSlipView& v);
// The totals figures of the page.
void DrawFullTotalsFigures(Canvas& c, const FullSlipRun& r, const SmallSlipView& v,
                           const FullPageSums& sums);
// One whole page for r.DocumentKind, r.StartRow and r.GroupNumber (sets r.BodyOffsetY).
FullPageSums DrawFullSlipPage(Canvas& c, FullSlipRun& r, const SmallSlipView& v);

// An amount of the line table: "%.n", or "▲" and "%.n" of the absolute value below zero.
std::string FullAmountText(Currency a);

// --- the runs ----------------------------------------------------------------------------------

SmallSlipOutcome PRINT24(const SmallSlipView& view, const SmallSlipHooks& hooks = {});
SmallSlipOutcome PRINT36(const SmallSlipView& view, const SmallSlipHooks& hooks = {});
SmallSlipOutcome PP_PRINT24(TPrintPreview& PP1, const SmallSlipView& view,
                            const SmallSlipHooks& hooks = {});
SmallSlipOutcome PP_PRINT36(TPrintPreview& PP1, const SmallSlipView& view,
                            const SmallSlipHooks& hooks = {});

// The run on a given printer object; pp null for the printer build.
SmallSlipOutcome RunFullSlips(FullSlipForm form, Printer& printer, TPrintPreview* pp,
                              const SmallSlipView& view, const SmallSlipHooks& hooks);

}  // namespace vm
