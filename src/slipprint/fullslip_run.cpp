// The full-page slip run: the 36-line question, printer set-up and PRINT24.INI, page geometry,
// and the page loop by row groups and ticked kinds.
#include "platform/dialogs.h"
#include "platform/errorguard.h"
#include "platform/numfmt.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "preview/printpreview.h"
#include "settings/inifile.h"
#include "slipprint/fullslip.h"
#include "slipprint/slipdraw.h"
#include "slipprint/slipjob.h"

namespace vm {

using namespace slip;

// The scales map the 2878 × 4066 LogicalPage onto the printable area; a width of 4960 px gives
// ScaleX ≈ 1.7234. Each offset setting counts 14-unit steps, multiplied in 64 bits before scaling.
void ComputeFullSlipGeometry(FullSlipRun& r, int w, int h) {
  r.DevicePageWidth = w;
  r.DevicePageHeight = h;
  r.ScaleX = static_cast<float>(static_cast<double>(w) / 2878.0);
  r.ScaleY = static_cast<float>(static_cast<double>(h) / 4066.0);
  r.OffsetX = Trunc(static_cast<double>(int64_t{IniNumber("[24/36xBase]=", 0)} * 14) * r.sx());
  r.WindowEnvelope = IniOn("[住所枠窓付き封筒用]=");
  if (r.WindowEnvelope) {
    r.FrameOffsetX =
        Trunc(static_cast<double>(int64_t{IniNumber("[住所枠x位置]=", 0)} * 14) * r.sx());
    // The frame's y setting is negated, so a positive value moves the address frame up the page.
    r.FrameTopOffsetY =
        Trunc(static_cast<double>(int64_t{IniNumber("[住所枠y位置]=", 0)} * -14) * r.sy());
    r.AddressTextOffsetY =
        Trunc(static_cast<double>(int64_t{IniNumber("[住所文字y位置]=", 0)} * 14) * r.sy());
  } else {
    // Without the envelope layout all three shifts are zero, and the frame and address texts stand
    // at their plain positions.
    r.FrameOffsetX = r.FrameTopOffsetY = r.AddressTextOffsetY = 0;
  }
  r.HeaderOffsetY =
      Trunc(static_cast<double>(int64_t{IniNumber("[24/36yBase]=", 0)} * 14) * r.sy());
  // A default only: DrawFullSlipPage replaces BodyOffsetY on each page from the margin file.
  r.BodyOffsetY = r.HeaderOffsetY + Trunc(56 * r.sy());
}

// Must run after ComputeFullSlipGeometry, since ShapeWidthPx uses ScaleX. ShapeRuleX stays in
// units: a setting of 10 puts the rule at 1600 − 140 = 1460.
void ReadFullSlipRunSettings(FullSlipRun& r) {
  ReadSlipCompanySettings(r);
  r.ShapeSetting = FloatOrDefault(Ini("[形状幅]="), 0);
  r.ShapeWidthPx = Trunc(r.ShapeSetting * r.sx() * 14);
  r.ShapeRuleX = 1600 - Trunc(r.ShapeSetting * 14);
}

int FullSlipBodyOffset(const FullSlipRun& r, const std::string& file, const IniKey& key) {
  const std::string margin = INI_IN(file, key);
  // An empty margin value gives the same 56-unit default as ComputeFullSlipGeometry. A value that
  // is not a number counts as 0 and puts the body at HeaderOffsetY itself.
  if (margin.empty()) return r.HeaderOffsetY + Trunc(56 * r.sy());
  return r.HeaderOffsetY +
         Trunc(static_cast<double>(int64_t{StrToIntDef(margin, 0)} * 14) * r.sy());
}

namespace {

// The question of the 36-line form; false for any answer but Yes.
bool AskThirtySix(const SmallSlipView& v) {
  // The wording of the question follows the tax kind: exempt, tax-included, or any other.
  const char* text = v.taxKind == kTaxExempt    ? "非課税伝票(36行)を印刷します。"
                     : v.taxKind == kTaxIncluded ? "内税伝票(36行)を印刷します。"
                                                 : "伝票(36行)を印刷します。";
  return AskYesNo(sj(text));
}

}  // namespace

SmallSlipOutcome RunFullSlips(FullSlipForm form, Printer& printer, TPrintPreview* pp,
                              const SmallSlipView& view, const SmallSlipHooks& hooks) {
  const bool previewBuild = pp != nullptr;
  // Skipping the setup dialog applies only to the printer build; the preview always shows it.
  const bool skipSetup = !previewBuild && view.ContinuousPrintSkipSetup;
  SlipDevice device(printer, pp, "伝票");
  return GuardSlipJob<SmallSlipOutcome>(device, [&](SmallSlipOutcome& out) {
    if (form == FullSlipForm::Lines36) {
      // Declining the question returns before setupPassed is set, so PrintNotDone keeps its value.
      if (!AskThirtySix(view)) return;
      if (hooks.repaintGrid) hooks.repaintGrid();
    }
    if (!previewBuild) {
      // Colour is switched on only when the printer reports it can do colour.
      if (printer.AvailableSettings() & Printer::kSettingColor) printer.SetColor(true);
      printer.ApplySettings();
    }
    printer.SetOrientation(PrinterOrientation::Portrait);
    // Both forms load and save their printer settings through the same PRINT24.INI.
    ApplyPrinterFile(printer, "PRINT24.INI");

    if (!skipSetup) {
      // Cancelling the setup dialog also ends the run with setupPassed unset.
      if (!dialogs().printerSetup(printer, SetupFor(previewBuild))) return;
      if (hooks.repaintGrid) hooks.repaintGrid();
      if (previewBuild && form == FullSlipForm::Lines24 && hooks.busyCursor) hooks.busyCursor();
    }

    FullSlipRun run;
    run.form = form;
    const PrinterGeometry g = printer.Geometry();
    ComputeFullSlipGeometry(run, g.printableWidth, g.printableHeight);
    run.StartRow = 1;
    run.GroupNumber = 1;
    // The printer settings are written back only when the dialog was shown.
    if (!skipSetup) WritePrinterFile("PRINT24.INI", printer);
    // Set before any page is drawn; from here on the caller clears PrintNotDone even if drawing
    // later fails.
    out.setupPassed = true;
    ReadFullSlipRunSettings(run);

    // Each character of the ticked kinds is a digit giving one document kind. For example, "124"
    // prints kinds 1, 2 and 4 for rows 1–24, then kinds 1, 2 and 4 again from row 25 as group 2.
    const std::string kinds = TickedKinds(view);
    std::string pending = kinds;

    device.BeginDoc();
    // Grid row 0 is never printed: rows run from 1 to RowCount() − 1. With no ticked kinds the
    // loop draws nothing, but the document is still begun and ended.
    while (run.StartRow <= view.RowCount() - 1 && !pending.empty()) {
      Canvas& c = device.canvas();
      run.DocumentKind = pending[0] - '0';
      DrawFullSlipPage(c, run, view);
      pending.erase(0, 1);
      // Once every kind of the group is drawn, the kinds are refilled and the next group of rows
      // starts. The break skips NewPage, so no blank page follows the last one.
      if (pending.empty()) {
        pending = kinds;
        ++run.GroupNumber;
        run.StartRow += run.RowsPerPage();
        if (run.StartRow > view.LastDataRow || run.StartRow > view.RowCount() - 1) break;
      }
      device.NewPage();
    }
    device.EndDoc();
  });
}

SmallSlipOutcome PRINT24(const SmallSlipView& view, const SmallSlipHooks& hooks) {
  return RunFullSlips(FullSlipForm::Lines24, Printer::instance(), nullptr, view, hooks);
}

SmallSlipOutcome PRINT36(const SmallSlipView& view, const SmallSlipHooks& hooks) {
  return RunFullSlips(FullSlipForm::Lines36, Printer::instance(), nullptr, view, hooks);
}

SmallSlipOutcome PP_PRINT24(TPrintPreview& PP1, const SmallSlipView& view,
                            const SmallSlipHooks& hooks) {
  return RunFullSlips(FullSlipForm::Lines24, Printer::instance(), &PP1, view, hooks);
}

SmallSlipOutcome PP_PRINT36(TPrintPreview& PP1, const SmallSlipView& view,
                            const SmallSlipHooks& hooks) {
  return RunFullSlips(FullSlipForm::Lines36, Printer::instance(), &PP1, view, hooks);
}

}  // namespace vm
