// The small slips: the 5-line form (`PRINTA4`, `PP_PRINTA4`) and the 7-line form (`PRINT7`,
// `PP_PRINT7`). One layout routine draws a slip; the run around it sets up the printer, walks
// the slip grid by row groups and ticked kinds and places two slips on an A4 sheet (one with
// the box `A5` ticked). The printer build draws on the printer's canvas, the preview build
// records the same calls as pages of the window's page recorder.
//
// The run reads the slip only through SmallSlipView, a copy the main window fills right before
// the call (after `Keisan` and `ENDHANTEI`), and reports back in SmallSlipOutcome what the
// window applies afterwards. Settings are read from PRINT.INI, PRINT7.INI, PRINT24.INI and
// HATTYU.INI of the program folder through `INI_IN`, at the point of use.
#pragma once
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/currency.h"
#include "platform/datetime.h"
#include "store/taxmath.h"

namespace vm {

class Canvas;
class Printer;
class StringGrid;
class TPrintPreview;

enum class SmallSlipForm { FiveLine, SevenLine };

// The slip as the main window shows it, read-only for the run. Texts are CP932.
struct SmallSlipView {
  // `SG1`: grid[row][col]; row 0 holds the titles, rows 1.. the lines; a short row reads as
  // empty cells. RowCount is grid.size().
  std::vector<std::vector<std::string>> grid;
  int LastDataRow = 0;  // as `ENDHANTEI` left it
  // `NOUHIN`, `SEIKYUU`, `JURYOU`, `HIKAE`, `HATYUU`, `IRAI` ticked (kinds 1 to 6).
  std::array<bool, 6> kinds{};
  std::string HATYUUCaption;  // caption of `HATYUU` ("発注書" as designed)
  std::string IRAICaption;    // caption of `IRAI` ("見積依頼書" as designed)
  std::string Bangou;
  std::string OLD_NUM;
  DateTime DTP1 = 0;
  bool DATE_CHECK = false;
  std::string NAME1, NAME2, YUBIN, ADD1, ADD2, KEISYOU;
  bool Sunpou = true;
  bool A5 = false;
  TaxKind taxKind = kTaxAdded;  // from `HIKAZEI` / `UTIZEI`
  uint8_t CurrentRoundingMode = kRoundTruncate;
  uint8_t ZeroPrint = 0;
  QImage LogoBitmap;  // null: no logo
  bool ContinuousPrintSkipSetup = false;

  int RowCount() const { return static_cast<int>(grid.size()); }
  // Empty for a cell outside the grid.
  const std::string& cell(int col, int row) const;
};

// The cells of a grid as the view holds them.
std::vector<std::vector<std::string>> GridCells(const StringGrid& sg);

// What the window does after a run.
struct SmallSlipOutcome {
  // The set-up dialog was accepted or skipped: the caller sets `PrintNotDone` to 0. False when
  // the dialog was cancelled or the run failed before that point.
  bool setupPassed = false;
  // A5Mode was on: the window ticks the box `A5` (never unticks it).
  bool tickA5 = false;
  // The run failed; the job was ended and the error box shown before returning.
  bool failed = false;
  std::string error;  // CP932 message of the failure
};

// Window calls the run makes on the way (all optional).
struct SmallSlipHooks {
  std::function<void()> repaintGrid;    // `SG1`.Repaint after the set-up dialog
  std::function<void()> processEvents;  // let pending messages through (`PP_PRINT7`, A5Mode)
  std::function<void()> busyCursor;     // the hourglass once the dialog is passed
};

SmallSlipOutcome PRINTA4(const SmallSlipView& view, const SmallSlipHooks& hooks = {});
SmallSlipOutcome PRINT7(const SmallSlipView& view, const SmallSlipHooks& hooks = {});
SmallSlipOutcome PP_PRINTA4(TPrintPreview& PP1, const SmallSlipView& view,
                            const SmallSlipHooks& hooks = {});
SmallSlipOutcome PP_PRINT7(TPrintPreview& PP1, const SmallSlipView& view,
                           const SmallSlipHooks& hooks = {});

// The run on a given printer object; pp null for the printer build.
SmallSlipOutcome RunSmallSlips(SmallSlipForm form, Printer& printer, TPrintPreview* pp,
                               const SmallSlipView& view, const SmallSlipHooks& hooks);

// --- the layout of one slip -----------------------------------------------------------------

// A box of the page in device pixels.
struct DeviceBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The company texts and frame settings every slip layout reads once before the first page.
struct SlipCompanySettings {
  std::string SlipNumberPrefix, CompanyName, BranchName, CompanyPostalCode, CompanyAddress1,
      CompanyAddress2, CompanyTel, BankLine, AccountHolder;
  int FrameRadius = 30, FrameWidth = 8;
};
// Fills s from PRINT.INI.
void ReadSlipCompanySettings(SlipCompanySettings& s);

// The values of a run that the drawing of a slip reads. Device values are pixels.
struct SmallSlipRun : SlipCompanySettings {
  SmallSlipForm form = SmallSlipForm::FiveLine;
  int DevicePageWidth = 0, DevicePageHeight = 0;
  float ScaleX = 1, ScaleY = 1;
  int OriginX = 0;
  int UpperSlipTop = 0, LowerSlipOffset = 0, LowerSlipTop = 0, CutLineOffset = 0;
  bool A5Mode = false;
  bool A5Box = false;  // the box `A5` as it stands during the run
  bool WindowEnvelopeLayout = false;
  int AddressFrameShiftX = 0, AddressFrameShiftY = 0, AddressTextShiftY = 0;

  // RunSettings (the company part in the base)
  int ShapeWidth = 0;
  int ItemColumnLeft = 250, ItemColumnRightShaped = 1600, ItemColumnRight = 1600;

  // The slip being drawn.
  int SlipTop = 0;
  int CurrentKind = 1;
  int SlipFirstRow = 1;
  int RowGroupNumber = 1;
  bool lowerSlip = false;

  int RowsPerSlip() const { return form == SmallSlipForm::FiveLine ? 5 : 7; }
};

// Page geometry, OriginX, slip offsets and the window-envelope values for a printable page
// of w × h device pixels (A5Mode from PRINT.INI).
void ComputeSmallSlipGeometry(SmallSlipRun& run, int w, int h, bool a5Mode);
// The RunSettings from PRINT.INI (needs the scales).
void ReadSmallSlipRunSettings(SmallSlipRun& run);

// The three sums of a slip's line rows.
struct SlipRowSums {
  Currency amount, taxable, taxableCost;
};

// The SlipDrawingSequence of one slip at run.SlipTop for run.CurrentKind and run.SlipFirstRow.
// Returns the sums the rows formed.
SlipRowSums DrawSmallSlip(Canvas& c, const SmallSlipRun& run, const SmallSlipView& view);

// --- texts of the slip ----------------------------------------------------------------------

// A quantity ("###,##0.###") or a price ("###,##0.##") cell as printed: "▲" and the absolute
// value when the cell begins with "-". A text that is no number prints as it stands.
std::string SlipQuantityText(const std::string& cell);
std::string SlipPriceText(const std::string& cell);
// An amount: "%10.n", or "▲" and "%.n" of the absolute value below zero.
std::string SlipAmountText(Currency a);

// The values of the totals box, empty where the layout prints nothing.
struct TotalsTexts {
  std::string net, tax, gross;
};
// For A (amount sum) and T (tax base) by tax kind; brackets: "[かっこ]=" on and kind 1, 2, 4.
TotalsTexts SlipTotalsTexts(TaxKind kind, uint8_t roundingMode, Currency A, Currency T,
                            bool brackets);

}  // namespace vm
