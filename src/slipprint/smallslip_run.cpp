// The small-slip print run: printer set-up, page geometry, the walk through the slip grid by
// row groups and ticked kinds, two slips per A4 sheet with the cut and punch lines.
#include <algorithm>
#include <stdexcept>

#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/numfmt.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "preview/printpreview.h"
#include "settings/inifile.h"
#include "settings/textfile.h"
#include "slipprint/slipdraw.h"
#include "slipprint/slipjob.h"

namespace vm {

using namespace slip;

// Copies each row as the grid returns it, title row 0 included, so a short row stays short;
// SmallSlipView::cell reads the missing cells as empty.
std::vector<std::vector<std::string>> GridCells(const StringGrid& sg) {
  std::vector<std::vector<std::string>> out;
  out.reserve(static_cast<size_t>(sg.rowCount()));
  for (int r = 0; r < sg.rowCount(); ++r) out.push_back(sg.rowCells(r));
  return out;
}

namespace {

bool A5ModeOn() { return IniOn("[A5縦]=") || IniOn("[A5横]="); }

// N × ScaleY × 14 cut toward zero, N the whole-number setting (offsets in millimetres).
int MmOffsetY(const IniKey& key, float scaleY) {
  // For example, a setting of 10 with ScaleY 0.5 gives 10 × 0.5 × 14 = 70 pixels.
  return Trunc(static_cast<double>(IniNumber(key, 0)) * scaleY * 14);
}

}  // namespace

// The layout is 2878 units across and 4066 down for two slips of 2033 each; in A5 mode one slip of
// 2033 fills the page height. For example, w = 5756 gives ScaleX 2, and [5/7xBase]= 3 then gives
// OriginX 3 × 14 × 2 = 84.
void ComputeSmallSlipGeometry(SmallSlipRun& r, int w, int h, bool a5Mode) {
  r.DevicePageWidth = w;
  r.DevicePageHeight = h;
  r.A5Mode = a5Mode;
  r.ScaleX = static_cast<float>(static_cast<double>(w) / 2878.0);
  r.ScaleY = static_cast<float>(static_cast<double>(h) / (a5Mode ? 2033.0 : 4066.0));
  r.OriginX = Trunc(static_cast<double>(int64_t{IniNumber("[5/7xBase]=", 0)} * 14) * r.ScaleX);
  r.UpperSlipTop = MmOffsetY("[5/7yBase1]=", r.ScaleY);
  r.LowerSlipOffset = MmOffsetY("[5/7yBase2]=", r.ScaleY);
  // The lower slip starts at 1950 layout units for the 5-line form and at 2010 for the 7-line
  // form; the offset added after scaling is already in pixels.
  const double lowerBase = r.form == SmallSlipForm::FiveLine ? 1950 : 2010;
  r.LowerSlipTop = Trunc(lowerBase * r.ScaleY + r.LowerSlipOffset);
  r.CutLineOffset = Trunc(FloatOrDefault(Ini("[切取位置]="), 0) * r.ScaleY * 14);
  r.WindowEnvelopeLayout = IniOn("[住所枠窓付き封筒用]=");
  if (r.WindowEnvelopeLayout) {
    r.AddressFrameShiftX =
        Trunc(static_cast<double>(int64_t{IniNumber("[住所枠x位置]=", 0)} * 14) * r.ScaleX);
    // The sign is reversed here: a setting of 2 gives −28 × ScaleY pixels.
    r.AddressFrameShiftY =
        Trunc(static_cast<double>(int64_t{IniNumber("[住所枠y位置]=", 0)} * -14) * r.ScaleY);
    r.AddressTextShiftY =
        Trunc(static_cast<double>(int64_t{IniNumber("[住所文字y位置]=", 0)} * 14) * r.ScaleY);
  } else {
    r.AddressFrameShiftX = r.AddressFrameShiftY = r.AddressTextShiftY = 0;
  }
}

void ReadSlipCompanySettings(SlipCompanySettings& r) {
  r.SlipNumberPrefix = Ini("[番号付加]=");
  r.CompanyName = Ini("[社名]=");
  r.BranchName = Ini("[支店]=");
  r.CompanyPostalCode = Ini("[〒]=");
  r.CompanyAddress1 = Ini("[住所]=");
  r.CompanyAddress2 = Ini("[住所2]=");
  r.CompanyTel = Ini("[tel]=");
  r.BankLine = Ini("[振込先]=") + sj("　") + Ini("[口座番号]=");
  r.AccountHolder = Ini("[名義]=");
  // Without these keys the frame radius is 30 and the frame width is 8.
  r.FrameRadius = IniNumber("[角丸]=", 30);
  r.FrameWidth = IniNumber("[枠太さ]=", 8);
}

// Reads ScaleX, so it must follow ComputeSmallSlipGeometry. ShapeWidth is in pixels, but
// ItemColumnRightShaped stays in layout units: a shape width of 5 gives 1600 − 70 = 1530.
void ReadSmallSlipRunSettings(SmallSlipRun& r) {
  ReadSlipCompanySettings(r);
  const double shape = FloatOrDefault(Ini("[形状幅]="), 0);
  r.ShapeWidth = Trunc(shape * r.ScaleX * 14);
  r.ItemColumnLeft = 250;
  r.ItemColumnRightShaped = 1600 - Trunc(shape * 14);
  r.ItemColumnRight = 1600;
}

namespace {

// The punch mark is a short line from the page's left edge to 110 layout units. It keeps the pen
// width and style that AfterSlipPen set.
void PunchLine(Canvas& c, const SmallSlipRun& r, int y) {
  c.pen.color = 0;
  c.MoveTo(0, y);
  c.LineTo(Trunc(110 * static_cast<double>(r.ScaleX)), y);
}

// Leaves a dotted pen of width 1 for the punch and cut lines drawn after a slip.
void AfterSlipPen(Canvas& c) {
  c.pen.width = 1;
  c.pen.style = PenStyle::Dot;
}

void FirstPunchLine(Canvas& c, const SmallSlipRun& r) {
  if (!IniOn("[パンチ穴線]=")) return;
  // The first mark sits a quarter of the way down the page, or halfway down in A5 mode, plus the
  // shift set in millimetres.
  const int base = A5ModeOn() ? Trunc(r.DevicePageHeight / 2.0) : Trunc(r.DevicePageHeight / 4.0);
  PunchLine(c, r, base + Trunc(FloatOrDefault(Ini("[パンチ穴位置]="), 0) * r.ScaleY * 14));
}

void SecondPunchLine(Canvas& c, const SmallSlipRun& r) {
  if (!IniOn("[パンチ穴線]=")) return;
  // The height is widened to 64 bits before it is multiplied by 3.
  const int base = Trunc(static_cast<double>(int64_t{r.DevicePageHeight} * 3) / 4.0);
  PunchLine(c, r, base + Trunc(FloatOrDefault(Ini("[パンチ穴位置2]="), 0) * r.ScaleY * 14));
}

void CutLine(Canvas& c, const SmallSlipRun& r) {
  const double sx = r.ScaleX;
  // The cut line sits at the boundary between the slips, 2033 units down. Only its two 200-unit
  // ends are drawn, shifted by OriginX.
  const int y = Trunc(2033 * static_cast<double>(r.ScaleY) + r.CutLineOffset);
  c.pen.color = 0;
  c.MoveTo(Trunc(0 * sx + r.OriginX), y);
  c.LineTo(Trunc(200 * sx + r.OriginX), y);
  c.MoveTo(Trunc(2678 * sx + r.OriginX), y);
  c.LineTo(Trunc(2878 * sx + r.OriginX), y);
}

// Kind rotation and row advance after a slip; false when the run ends.
bool Advance(SmallSlipRun& r, std::string& queue, const std::string& kinds,
             const SmallSlipView& v) {
  // The queue holds the digits of the kinds still to draw for this row group. When it comes back
  // round to the full list, every kind has been drawn and the rows move on. For example, with
  // kinds "13": "13" becomes "3" (kind 3, same rows), then "" is refilled to "13" and rows 1 to 5
  // become rows 6 to 10 on the 5-line form.
  queue.erase(0, 1);
  if (queue.empty()) queue = kinds;
  if (queue == kinds) {
    r.SlipFirstRow += r.RowsPerSlip();
    ++r.RowGroupNumber;
    if (r.SlipFirstRow > v.LastDataRow || r.SlipFirstRow > v.RowCount() - 1) return false;
  }
  r.CurrentKind = queue.empty() ? 0 : queue[0] - '0';
  return true;
}

}  // namespace

SmallSlipOutcome RunSmallSlips(SmallSlipForm form, Printer& printer, TPrintPreview* pp,
                               const SmallSlipView& view, const SmallSlipHooks& hooks) {
  // Without a ticked kind there is no slip to draw (the kind rotation would never advance the
  // rows): nothing is set up, asked, written or recorded.
  if (std::none_of(view.kinds.begin(), view.kinds.end(), [](bool k) { return k; })) return {};
  const bool previewBuild = pp != nullptr;
  // Only the printer build can skip the dialog; the preview always asks.
  const bool skipSetup = !previewBuild && view.ContinuousPrintSkipSetup;
  SlipDevice device(printer, pp, "伝票");
  return GuardSlipJob<SmallSlipOutcome>(device, [&](SmallSlipOutcome& out) {
    // Set-up.
    if (!previewBuild && (printer.AvailableSettings() & Printer::kSettingColor))
      printer.SetColor(true);
    printer.ApplySettings();
    // The printer file applied below overrides these orientations, so the stored choice wins.
    printer.SetOrientation(IniOn("[A5縦]=") ? PrinterOrientation::Landscape
                                            : PrinterOrientation::Portrait);
    const bool a5Mode = A5ModeOn();
    const char* file = a5Mode ? "PRINT7.INI" : "PRINT24.INI";
    if (!a5Mode) printer.SetOrientation(PrinterOrientation::Portrait);
    if (a5Mode) ApplyA5PrinterFile(printer);
    else ApplyPrinterFile(printer, file);

    if (!skipSetup) {
      // A cancelled dialog returns before any document is opened, with setupPassed left false.
      if (!dialogs().printerSetup(printer, SetupFor(previewBuild))) return;
      // For the 7-line preview in A5 mode, pending messages are let through on both sides of the
      // grid repaint.
      const bool letThrough = previewBuild && form == SmallSlipForm::SevenLine && a5Mode;
      if (letThrough && hooks.processEvents) hooks.processEvents();
      if (hooks.repaintGrid) hooks.repaintGrid();
      if (letThrough && hooks.processEvents) hooks.processEvents();
    }

    SmallSlipRun run;
    run.form = form;
    const PrinterGeometry g = printer.Geometry();
    ComputeSmallSlipGeometry(run, g.printableWidth, g.printableHeight, a5Mode);
    if (a5Mode) out.tickA5 = true;
    // A5Box puts one slip on each page: no lower slip and no cut line.
    run.A5Box = view.A5 || out.tickA5;
    if (hooks.busyCursor) hooks.busyCursor();
    run.SlipFirstRow = 1;
    run.RowGroupNumber = 1;
    // A write failure throws SettingsIoError before setupPassed is set, and GuardSlipJob reports
    // it.
    if (!skipSetup) WritePrinterFile(file, printer);
    out.setupPassed = true;
    ReadSmallSlipRunSettings(run);

    const std::string kinds = TickedKinds(view);
    std::string queue = kinds;
    run.CurrentKind = queue.empty() ? 0 : queue[0] - '0';

    device.BeginDoc();
    // Advance returning false leaves the loop before NewPage, so no empty page follows the last
    // slip. A grid holding only the title row gives a document with no slip in it.
    while (run.SlipFirstRow <= view.RowCount() - 1) {
      Canvas& c = device.canvas();
      run.SlipTop = run.UpperSlipTop;
      run.lowerSlip = false;
      DrawSmallSlip(c, run, view);
      AfterSlipPen(c);
      FirstPunchLine(c, run);
      // The cut line is drawn on the upper slip's pass, even when no lower slip follows.
      if (!run.A5Box) CutLine(c, run);
      if (!Advance(run, queue, kinds, view)) break;
      if (!run.A5Box) {
        run.SlipTop = run.LowerSlipTop;
        run.lowerSlip = true;
        DrawSmallSlip(c, run, view);
        AfterSlipPen(c);
        SecondPunchLine(c, run);
        if (!Advance(run, queue, kinds, view)) break;
      }
      device.NewPage();
    }
    device.EndDoc();
  });
}

SmallSlipOutcome PRINTA4(const SmallSlipView& view, const SmallSlipHooks& hooks) {
  return RunSmallSlips(SmallSlipForm::FiveLine, Printer::instance(), nullptr, view, hooks);
}

SmallSlipOutcome PRINT7(const SmallSlipView& view, const SmallSlipHooks& hooks) {
  return RunSmallSlips(SmallSlipForm::SevenLine, Printer::instance(), nullptr, view, hooks);
}

// The preview forms record onto PP1 but still take the set-up and page geometry from the program's
// printer.
SmallSlipOutcome PP_PRINTA4(TPrintPreview& PP1, const SmallSlipView& view,
                            const SmallSlipHooks& hooks) {
  return RunSmallSlips(SmallSlipForm::FiveLine, Printer::instance(), &PP1, view, hooks);
}

SmallSlipOutcome PP_PRINT7(TPrintPreview& PP1, const SmallSlipView& view,
                           const SmallSlipHooks& hooks) {
  return RunSmallSlips(SmallSlipForm::SevenLine, Printer::instance(), &PP1, view, hooks);
}

}  // namespace vm
