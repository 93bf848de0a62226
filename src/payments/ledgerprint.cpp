/*
 * Draws the rows of the ledger grid onto printer or preview pages, in a layout space of 2878 by
 * 4066 units that is scaled to the page. PrintLedger prepares the printer, shows the set-up dialog
 * when a flag asks for it, derives the scales and runs a LedgerLayout over a PrintDevice. Run
 * starts each page with Furniture (headings, customer, frame, ruled lines) and then draws up to
 * kLedgerRowsPerPage rows with Row, which reads only grid cells. Furniture sets clear_ from the
 * frame width, and every later cell text on the page uses it.
 */
#include "payments/ledgerprint.h"

#include <cmath>

#include "payments/ledger.h"
#include "payments/printdevice.h"
#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/inifile.h"

namespace vm::ledger {

namespace {

using payments::PrintDevice;

constexpr uint32_t kBlack = 0x000000, kRed = 0x0000FF, kBlue = 0xFF0000, kFuchsia = 0xFF00FF;
// X positions of the column rules inside the frame (200 to 2850); Row uses the same values as the
// bounds of its text and amount cells.
constexpr int kVerticalRules[] = {400, 1328, 1513, 1655, 1935, 2230, 2525};

// Strips only spaces from both ends; an empty or all-space string gives an empty result.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Counts whole characters through charLength, so a multi-byte character is never split; count is
// in characters, not bytes.
std::string CharsUpTo(const std::string& s, size_t count) {
  size_t end = 0, n = 0;
  while (end < s.size() && n < count) end += charLength(s, end), ++n;
  return s.substr(0, end);
}

class LedgerLayout {
 public:
  LedgerLayout(PrintDevice& dev, const LedgerPrintInput& in, double sx, double sy)
      : dev_(dev), in_(in), sx_(sx), sy_(sy) {}

  // Example with rows 1 to 50: page 1 draws rows 1 to 23; if row 23 has a balance, page 2 draws it
  // again carried, then rows 24 to 45; page 3 carries 45 and ends after row 50.
  void Run() {
    const StringGrid& g = in_.sg1;
    dev_.BeginDoc();
    int r = in_.PrintFirstRow;
    bool carry = false;
    while (r <= g.rowCount() - 1) {
      Canvas& cv = dev_.canvas();
      Furniture(cv);
      for (int j = 1; j <= kLedgerRowsPerPage; ++j) {
        Row(cv, r, j, carry);
        // Compared with r + 1 so that the row equal to PrintLastRow is still drawn before the
        // document ends.
        if (in_.PrintLastRow < r + 1) {
          dev_.EndDoc();
          return;
        }
        carry = false;
        // Leaves r on the page's last row, so the carry check below reads that row.
        if (j == kLedgerRowsPerPage) break;
        if (++r > g.rowCount() - 1) {
          dev_.EndDoc();
          return;
        }
      }
      dev_.NewPage();
      // The last row of a full page opens the next page again as its carried balance.
      if (!g.cell(kBalance, r).empty()) carry = true;
      else ++r;
      // Reached only when the row after an uncarried last row is past the grid.
      if (r > g.rowCount() - 1) break;
    }
    dev_.EndDoc();
  }

 private:
  // X and Y turn layout units into device pixels by the page scales; Units turns a measured pixel
  // width back into horizontal units.
  int X(double u) const { return static_cast<int>(std::lround(u * sx_)); }
  int Y(double v) const { return static_cast<int>(std::lround(v * sy_)); }
  double Units(int px) const { return px / sx_; }
  void Font(Canvas& cv, const char* face, int size, uint32_t colour) {
    cv.font.name = sj(face);
    cv.font.size = size;
    cv.font.bold = false;
    cv.font.color = colour;
  }
  // Centres the text between a and b from its measured width; unlike CentredIn it is not clipped.
  void Centred(Canvas& cv, double a, double b, double y, const std::string& t) {
    cv.TextOut(X(a + (b - a - Units(cv.TextWidth(t))) / 2), Y(y), t);
  }
  // A text of the cell between the ruled lines at a and b, clear of their pens: one wider than
  // that is drawn narrower (Canvas::TextOutInCell).
  void In(Canvas& cv, int x, double y, const std::string& t, double a, double b,
          CellOverflow overflow = CellOverflow::Smaller) {
    cv.TextOutInCell(x, Y(y), t, X(a) + clear_, X(b) - clear_, overflow);
  }
  void CentredIn(Canvas& cv, double a, double b, double y, const std::string& t) {
    In(cv, X(a + (b - a - Units(cv.TextWidth(t))) / 2), y, t, a, b);
  }
  // An amount ending at `right` in the cell that begins at the line `a`: as far from that line as
  // from the next one (`next`).
  void AmountIn(Canvas& cv, double a, double right, double next, double y, const std::string& t) {
    // Right-aligned at `right`, clipped from a + (next - right); for the debit cell (1935, 2210,
    // 2230) the text may use 1955 to 2210.
    cv.TextOutInCell(X(right - Units(cv.TextWidth(t))), Y(y), t, X(a + next - right), X(right));
  }
  void Line(Canvas& cv, double x1, double y1, double x2, double y2) {
    cv.MoveTo(X(x1), Y(y1));
    cv.LineTo(X(x2), Y(y2));
  }

  // Corner radius and frame width come from PRINT.INI, defaulting to 30 and 8; a frame of 8 gives
  // clear_ = 5 pixels.
  void Furniture(Canvas& cv) {
    const int corner = WholeNumberOr(INI_IN("PRINT.INI", "[角丸]="), 30);
    const int frame = WholeNumberOr(INI_IN("PRINT.INI", "[枠太さ]="), 8);
    clear_ = frame / 2 + 1;
    Font(cv, "ＭＳ ゴシック", 12, kBlack);
    cv.TextOut(X(300), Y(180), sj("売　掛"));
    cv.TextOut(X(300), Y(250), sj("補助簿"));
    const std::string who = "[ " + in_.KCODE + " ]  " + in_.KNAME;
    // A name wider than 1900 units drops to 11 points; whatever still does not fit between 650 and
    // 2400 is cut.
    if (Units(cv.TextWidth(who)) > 1900) cv.font.size = 11;
    // On its dotted line.
    cv.TextOutInCell(X(650), Y(215), who, X(650), X(2400), CellOverflow::Cut);
    cv.pen = CanvasPen{0, 2, PenStyle::Dot};
    Line(cv, 650, 294, 2400, 294);
    cv.pen = CanvasPen{0, frame, PenStyle::Solid};
    cv.RoundRect(X(200), Y(400), X(2850), Y(4000), corner, corner);

    Font(cv, "ＭＳ ゴシック", 9, kBlack);
    cv.TextOut(X(235), Y(430), sj("日　付"));
    cv.TextOut(X(235), Y(480), sj("伝票№"));
    cv.font.size = 11;
    cv.TextOut(X(635), Y(450), sj("摘             要"));
    cv.TextOut(X(1380), Y(450), sj("数量"));
    cv.TextOut(X(1537), Y(450), sj("単位"));
    cv.TextOut(X(1730), Y(450), sj(dev_.preview() ? "単価" : "単 価"));
    Centred(cv, 1935, 2230, 430, sj("金　額"));
    cv.font.size = 8;
    Centred(cv, 1935, 2230, 490, sj("(借方)"));
    cv.font.size = 9;
    Centred(cv, 2230, 2525, 430, sj("入 金"));
    cv.font.size = 8;
    Centred(cv, 2230, 2525, 490, sj("(貸方)"));
    cv.font.size = 9;
    cv.TextOut(X(2630), Y(450), sj("残 高"));

    // Rows are 150-unit bands from 550 down; the first rule is heavier because it closes the
    // heading.
    for (int i = 0; i < kLedgerRowsPerPage; ++i) {
      cv.pen = CanvasPen{0, i == 0 ? 5 : 1, PenStyle::Solid};
      Line(cv, 200, 550 + 150 * i, 2850, 550 + 150 * i);
    }
    cv.pen = CanvasPen{0, 1, PenStyle::Solid};
    for (int x : kVerticalRules) Line(cv, x, 400, x, 4000);
  }

  // A description line at x 410: 6 points when wider than 928 units, and cut in two lines
  // when still wider than 913 units; the lines keep to their column.
  void Description(Canvas& cv, const std::string& text, double y) {
    if (Units(cv.TextWidth(text)) <= 928) {
      In(cv, X(410), y, text, 400, 1328, CellOverflow::Cut);
      return;
    }
    cv.font.size = 6;
    size_t pos = 0;
    // Finds the longest prefix of whole characters that fits 913 units at 6 points; the rest goes
    // one text height lower, cut to 100 characters.
    while (pos < text.size()) {
      const size_t next = pos + charLength(text, pos);
      if (Units(cv.TextWidth(std::string_view(text).substr(0, next))) > 913) break;
      pos = next;
    }
    In(cv, X(410), y, text.substr(0, pos), 400, 1328, CellOverflow::Cut);
    if (pos < text.size())
      cv.TextOutInCell(X(410), Y(y) + cv.TextHeight(text), CharsUpTo(text.substr(pos), 100),
                       X(400) + clear_, X(1328) - clear_, CellOverflow::Cut);
  }

  // A cell that does not parse as Currency gives an empty text, so nothing is drawn for it.
  std::string Number(const std::string& cell, const char* pattern) {
    auto v = Currency::parse(cell);
    return v ? FormatFloat(pattern, *v) : std::string();
  }

  // In band j the date sits at +20, amounts at +50, the slip number at +80 and a second text line
  // at +85. carry marks a row repeated at the head of a page; broughtIn marks the first row of a
  // print that does not start at row 1.
  void Row(Canvas& cv, int r, int j, bool carry) {
    const StringGrid& g = in_.sg1;
    const double dateY = 570 + 150 * (j - 1), numberY = 630 + 150 * (j - 1),
                 line2Y = 635 + 150 * (j - 1), amountY = 600 + 150 * (j - 1);
    const std::string& c0 = g.cell(kDateNo, r);
    const std::string& c1 = g.cell(kText, r);
    const bool monthRow = c1.find(sj("月計 】")) != std::string::npos;
    const bool broughtIn = r == in_.PrintFirstRow && in_.PrintFirstRow != 1;
    const uint32_t rowColour = monthRow ? kBlue : kBlack;
    Font(cv, "ＭＳ Ｐゴシック", 9, rowColour);

    // Five characters of the date cell from its third.
    if (!carry) CentredIn(cv, 200, 400, dateY, c0.size() > 2 ? c0.substr(2, 5) : std::string());
    const size_t cr0 = c0.find('\r');
    // The slip number follows the '\r' in the date cell; carried and brought-in rows leave it out.
    if (!carry && !broughtIn && cr0 != std::string::npos)
      CentredIn(cv, 200, 400, numberY, Trim(CharsUpTo(c0.substr(cr0 + 1), 30)));

    const size_t cr1 = c1.find('\r');
    // Without a '\r', substr up to npos keeps the whole text as the first line.
    std::string line1 = c1.substr(0, cr1);
    if (broughtIn) line1 = sj("繰　越　残　高");
    if (carry) line1 = sj("前　頁　繰　越");
    // A month-total row has one line and puts it at amount height.
    Description(cv, line1, monthRow ? amountY : dateY);
    if (!broughtIn && cr1 != std::string::npos) {
      // Description may have dropped the size to 6, so the font is set again before the second
      // line.
      Font(cv, "ＭＳ Ｐゴシック", 9, rowColour);
      Description(cv, CharsUpTo(c1.substr(cr1 + 1), 300), line2Y);
    }

    // Each amount keeps to its column between the ruled lines (a, next).
    auto amount = [&](int col, const char* pattern, double a, double right, double next,
                      std::optional<uint32_t> colour) {
      const std::string& cell = g.cell(col, r);
      // An empty cell draws nothing; without a given colour a leading '-' prints red.
      if (cell.empty()) return;
      Font(cv, "ＭＳ Ｐゴシック", 10, colour ? *colour : (cell[0] == '-' ? kRed : kBlack));
      AmountIn(cv, a, right, next, amountY, Number(cell, pattern));
    };
    // Carried and brought-in rows show only the balance.
    if (!broughtIn && !carry) {
      amount(kQty, "###,##0.###", 1328, 1500, 1513, std::nullopt);
      const std::string& unit = g.cell(kUnit, r);
      if (!unit.empty()) {
        Font(cv, "ＭＳ Ｐゴシック", 10, kBlack);
        CentredIn(cv, 1513, 1655, amountY, unit);
      }
      amount(kPrice, "###,##0.###", 1655, 1920, 1935, std::nullopt);
      amount(kDebit, "###,##0", 1935, 2210, 2230, monthRow ? std::optional<uint32_t>(kBlue) : std::nullopt);
      amount(kCredit, "###,##0", 2230, 2500, 2525,
             monthRow ? std::optional<uint32_t>(kFuchsia) : std::nullopt);
    }
    amount(kBalance, "###,##0", 2525, 2830, 2850, std::nullopt);
    if (broughtIn && r >= 2) {
      // The line brought in shows the last date and balance before the printed month.
      const std::string& before = g.cell(kDateNo, r - 1);
      Font(cv, "ＭＳ Ｐゴシック", 9, kBlack);
      CentredIn(cv, 200, 400, dateY, before.size() > 2 ? before.substr(2, 5) : std::string());
      const std::string& bal = g.cell(kBalance, r - 1);
      if (!bal.empty()) {
        Font(cv, "ＭＳ Ｐゴシック", 10, bal[0] == '-' ? kRed : kBlack);
        AmountIn(cv, 2525, 2830, 2850, amountY, Number(bal, "###,##0"));
      }
    }
  }

  PrintDevice& dev_;
  const LedgerPrintInput& in_;
  double sx_, sy_;
  int clear_ = 1;  // pixels kept between a cell's text and its ruled lines
};

}  // namespace

void PrintLedger(Printer& printer, TPrintPreview* pp, const LedgerPrintInput& in,
                 LedgerPrintFlags flags) {
  // Orientation and name are applied before the dialog so that it opens with them.
  printer.SetOrientation(PrinterOrientation::Portrait);
  printer.SetDocumentName(sj("売掛元帳"));
  printer.ApplySettings();
  if (flags.ShowPrinterSetup == 1 || flags.ContinuousPrintSkipSetup == 1) {
    if (!dialogs().printerSetup(printer, SetupFor(pp != nullptr))) {
      // Writes through the reference into the window's flag; nothing has been drawn.
      flags.PrintCancelled = 1;
      return;
    }
  }
  // Cleared through the reference, so the next call shows the dialog only if ShowPrinterSetup asks
  // for it.
  flags.ContinuousPrintSkipSetup = 0;
  // Applied again so that choices made in the dialog reach the page size the scales are taken
  // from.
  printer.ApplySettings();
  const double sx = printer.PageWidth() / 2878.0, sy = printer.PageHeight() / 4066.0;
  PrintDevice dev(printer, pp);
  payments::DeviceGuard guard(dev);
  LedgerLayout(dev, in, sx, sy).Run();
  // Reached only after Run has returned.
  guard.done();
}

}  // namespace vm::ledger
