/*
 * Draws the statement pages from a StatementView snapshot, onto the printer or onto the preview
 * recorder. RunStatementPrint first works out the period and payment texts, the last used grid row
 * E, the page count and the statement number. It then passes the set-up dialog and builds a Geo
 * that scales the 2878 × 4066-unit logical page onto the device, plus a FullSlipRun holding the
 * company settings. StatementPage draws one whole page per Draw call: the first-page header and
 * summary box, the header box, the item table from grid row m, and the foot. Each row group is
 * drawn as copy '1' and then copy '2', and each page comes from a fresh copy of the page object.
 */
#include "billing/statementprint.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "preview/printpreview.h"
#include "settings/inifile.h"
#include "slipprint/fullslip.h"
#include "slipprint/slipdraw.h"
#include "slipprint/slipjob.h"
#include "store/datastore.h"
#include "store/recordio.h"

namespace vm {

using slip::ApplyFace;
using slip::DataColour;
using slip::FixedTextFont;
using slip::Ini;
using slip::IniNumber;
using slip::IniOn;
using slip::Trunc;

// Any row outside the grid, any negative column, and any column past the end of a short row give
// the shared static empty string.
const std::string& StatementView::cell(int col, int row) const {
  static const std::string empty;
  if (row < 0 || row >= RowCount() || col < 0) return empty;
  const auto& r = grid[static_cast<size_t>(row)];
  return col < static_cast<int>(r.size()) ? r[static_cast<size_t>(col)] : empty;
}

// Page 1 holds rows 1..31 and each later page holds 41 rows. For example, E 31 gives 1, E 32 gives
// (1+40)/41+1 = 2, E 72 gives 81/41+1 = 2, and E 73 gives 82/41+1 = 3. An empty grid (E 0) also
// gives 1.
int StatementPageCount(int E) {
  if (E <= 31) return 1;
  return (E - 31 + 40) / 41 + 1;
}

namespace {

// Empty or unparsable text counts as zero.
Currency AmountOf(const std::string& text) {
  return Currency::parse(text).value_or(Currency{});
}

// Whole10 gives a ten-wide whole-number text; WholeBare gives the same text without the width.
std::string Whole10(Currency v) { return FormatN("%10.0n", v); }
std::string WholeBare(Currency v) { return FormatN("%.0n", v); }

}  // namespace

// Negative figures print as "▲" and the magnitude, without padding. KIN_6 (kin 5) gets a backslash
// prefix and no width. Only KIN_5 (kin 4) is bracketed, so for example "-1200" in brackets prints
// as "(▲1,200)".
std::string SummaryAmountText(int kin, const std::string& value, bool taxInBrackets) {
  const Currency v = AmountOf(value);
  const std::string tri = sj("▲");
  if (kin == 5) return v.raw < 0 ? "\\" + tri + WholeBare(-v) : "\\" + FormatN("%0.0n", v);
  const std::string t = v.raw < 0 ? tri + WholeBare(-v) : Whole10(v);
  if (kin == 4 && taxInBrackets) return "(" + t + ")";
  return t;
}

// Same rule as the summary figures: "▲" and the unpadded magnitude for negatives, a ten-wide text
// otherwise.
std::string RowAmountText(const std::string& cell) {
  const Currency v = AmountOf(cell);
  return v.raw < 0 ? sj("▲") + WholeBare(-v) : Whole10(v);
}

namespace {

// Device positions of LogicalPage points for one run.
struct Geo {
  // xs and ys are device pixels per logical unit, and X0 is the horizontal offset. H is the
  // vertical origin of the current drawing stage, which changes during a page. FX, FY and TY are
  // the envelope-window offsets. C is the corner radius and P the frame pen width. Sp is the shape
  // column width in pixels and Su the same width in units.
  float xs = 1, ys = 1;
  int X0 = 0, Y0 = 0, H = 0;
  int FX = 0, FY = 0, TY = 0;
  int C = 30, P = 8;
  int Sp = 0, Su = 0;
  double sx() const { return static_cast<double>(xs); }
  double sy() const { return static_cast<double>(ys); }
  // Y adds H rather than Y0, so the same logical y lands at different device rows before and after
  // the first-page header moves H.
  int X(double x) const { return Trunc(x * sx() + X0); }
  int Y(double y) const { return Trunc(y * sy() + H); }
  // Left edge for a text of device width w centred in the span x..x+W. For example, with sx 1 and
  // X0 0, x 180, W 1310 and w 310 give (1310-310)/2+180 = 680.
  int Centre(double x, double W, int w) const { return Trunc((W * sx() - w) / 2 + x * sx() + X0); }
  // Left edge at which a text of width w ends exactly at R.
  int Right(double R, int w) const { return Trunc(R * sx() - w + X0); }
  // Top of a text of height h centred in the 90-unit row at y.
  int RowTop(double y, int h) const { return Trunc((90 * sy() - h) / 2) + Trunc(y * sy()) + H; }
};

// Shrinks the font one point at a time until the text fits, never below 2 points.
void Fit(Canvas& c, const std::string& text, int limit) {
  while (c.font.size > 2 && c.TextWidth(text) > limit) --c.font.size;
}

// Holds the canvas, view, blocks and slip view by reference and the Geo by value, so a copy of a
// page starts from the run's geometry.
class StatementPage {
 public:
  StatementPage(Canvas& c, const Geo& g, const StatementView& v, const FullSlipRun& blocks,
                const SmallSlipView& slipView)
      : c_(c), g_(g), v_(v), blocks_(blocks), slipView_(slipView) {}

  // Set by the run before any Draw. N appears in the page cell as "n/N".
  std::string PeriodText, PaymentDateText, NumberText;
  int N = 1, E = 0;

  // copy '1' is the statement and anything else the office copy, each with its own ini colour. n
  // is the page number (1 selects the first-page layout) and m is the first grid row drawn.
  void Draw(char copy, int n, int m) {
    const bool first = n == 1;
    copy_ = copy;
    colour_ = copy == '1' ? static_cast<uint32_t>(IniNumber("[請求明細書色]=", 0x800000))
                          : static_cast<uint32_t>(IniNumber("[請求明細控色]=", 0));
    Geo& g = g_;
    c_.font.name = sj("ＭＳ ゴシック");
    ApplyFace(c_, "[固定文字ﾌｫﾝﾄFONT]=");
    c_.font.size = 17;
    c_.font.color = colour_;
    // The first page starts at Y0 for its header; later pages start 42 units lower.
    g.H = first ? g.Y0 : g.Y0 + Trunc(42 * g.sy());
    c_.pen.color = colour_;
    if (first) FirstPageHeader();
    c_.font.size = 14;
    c_.font.name = sj("ＭＳ Ｐゴシック");
    ApplyFace(c_, "[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
    // Later pages carry the customer name above their header box, cut at the box width.
    if (!first) {
      c_.font.color = colour_;
      // Above the header box, within its width.
      c_.TextOutInCell(g.X(200), g.Y(160),
                       v_.customer.NAME1 + " " + v_.customer.NAME2 + " " + v_.customer.KEISYOU,
                       g.X(200), g.X(2770), CellOverflow::Cut);
    }
    c_.font.size = 10;
    c_.pen.style = PenStyle::Solid;
    c_.pen.width = g.P;
    // The pen is set first because the header box, summary box and table all draw with width P.
    HeaderBox(first, n);
    if (first) {
      // An empty three-cell box to the right of the header box, drawn on the first page only.
      c_.RoundRect(g.X(1894), g.Y(820), g.X(2575), g.Y(1040), g.C, g.C);
      Line(2121, 820, 2121, 1040);
      Line(2348, 820, 2348, 1040);
      SummaryBox();
    }
    Table(first, m);
    Foot(first);
    c_.font.size = 10;
  }

 private:
  // Draws in logical units through the current origin H.
  void Line(double x1, double y1, double x2, double y2) {
    c_.MoveTo(g_.X(x1), g_.Y(y1));
    c_.LineTo(g_.X(x2), g_.Y(y2));
  }

  // A text of the cell between the ruled lines at device x a and b, clear of their pens: one
  // wider than that is drawn narrower (Canvas::TextOutInCell).
  void InCellPx(int x, int y, const std::string& t, int a, int b,
                CellOverflow overflow = CellOverflow::Smaller) {
    // Keeps the text clear of half the pen plus one pixel on each side. For example, P 8 gives 5
    // pixels.
    const int clear = g_.P / 2 + 1;
    c_.TextOutInCell(x, y, t, a + clear, b - clear, overflow);
  }
  void InCell(int x, int y, const std::string& t, double a, double b) {
    InCellPx(x, y, t, g_.X(a), g_.X(b));
  }
  // An amount ending at `right` in the cell from `left` on (units).
  void AmountIn(const std::string& t, double left, double right, int y) {
    // The left edge comes from the text width, so the text ends at `right`; the left..right cell
    // bounds it.
    c_.TextOutInCell(g_.Right(right, c_.TextWidth(t)), y, t, g_.X(left), g_.X(right));
  }

  // Draws the top of the first page. The title comes from an ini key per copy, falling back to a
  // built-in text. Then come the address frame, the number and date captions, the values, the
  // customer, logo, text and company blocks, and finally the greeting.
  void FirstPageHeader() {
    Geo& g = g_;
    const DateTime d6 = v_.DTP6;
    c_.font.bold = true;
    const bool envelope = IniOn("[住所枠窓付き封筒用]=");
    std::string title = copy_ == '1' ? Ini("[合計明細請求書]=") : Ini("[合計明細請求書控え]=");
    const bool keyTitle = !title.empty();
    if (!keyTitle) title = sj(copy_ == '1' ? "合計請求明細書" : "合計請求明細書(控)");
    if (!envelope) {
      c_.font.size = 17;
      c_.TextOut(g.Centre(180, 1310, c_.TextWidth(title)), g.Y(157), title);
    } else {
      c_.font.size = 14;
      const int w = c_.TextWidth(title);
      // A keyed title is centred in the 760-unit span from 1490 units, shifted by FX. For example,
      // with sx 1, FX 0 and w 200 this gives (760-200)/2+1490 = 1770. A built-in title starts at
      // 1630 instead.
      const int x = keyTitle ? Trunc(((760 * g.sx() - g.FX) - w) / 2 + 1490 * g.sx() + g.FX + g.X0)
                             : Trunc(1630 * g.sx() + g.X0);
      c_.TextOut(x, g.Y(125), title);
    }
    c_.pen.color = colour_;
    c_.font.bold = false;
    c_.pen.style = PenStyle::Solid;
    c_.pen.width = g.P;
    DrawAddressFrame(c_, blocks_, g.H);
    ApplyFace(c_, "[固定文字ﾌｫﾝﾄFONT]=");
    c_.font.size = 10;
    c_.TextOut(g.X(2250), g.Y(137), sj("請求№"));
    const bool era = IniOn("[年号印刷]=");
    if (era) c_.TextOut(g.X(2160), g.Y(220), FormatDateTime("gg", d6));
    c_.TextOut(g.X(2370), g.Y(220), sj("年"));
    c_.TextOut(g.X(2520), g.Y(220), sj("月"));
    c_.TextOut(g.X(2670), g.Y(220), sj("日"));
    c_.font.color = DataColour();
    ApplyFace(c_, "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    c_.font.size = IniNumber("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 11);
    c_.TextOut(g.X(2430), g.Y(137), NumberText);
    // With DATE_CHECK on, the era name and the 年月日 captions still print but no date numbers do.
    if (!v_.DATE_CHECK) {
      if (era) c_.TextOut(g.X(2300), g.Y(220), FormatDateTime("e", d6));
      else c_.TextOut(g.X(2250), g.Y(220), FormatDateTime("yyyy", d6));
      const std::string mo = FormatDateTime("m", d6), dd = FormatDateTime("d", d6);
      // A one-digit month or day moves 20 units right so that it sits nearer the caption after it.
      c_.TextOut(g.X(mo.size() == 2 ? 2460 : 2480), g.Y(220), mo);
      c_.TextOut(g.X(dd.size() == 2 ? 2610 : 2630), g.Y(220), dd);
    }
    DrawCustomerBlock(c_, blocks_, slipView_, 0, g.H);
    c_.font.size = 10;
    c_.font.name = sj("ＭＳ Ｐ明朝");
    c_.font.color = colour_;
    DrawLogo(c_, blocks_, slipView_, g.H);
    DrawTextLines(c_, blocks_, 0, g.H, colour_);
    // The company lines stand 20 units right of the slip's.
    DrawCompanyBlock(c_, blocks_, 0, g.H, colour_, kCompanyBlockX + 20);
    ApplyFace(c_, "[固定文字ﾌｫﾝﾄFONT]=");
    c_.font.size = 9;
    // From here on, the header box, summary, table and foot use the same 42-unit-lower origin as
    // later pages; the blocks above were drawn at Y0.
    g.H = g.Y0 + Trunc(42 * g.sy());
    // The greeting is left out when either 下記 key is on.
    if (!IniOn("[下記]=") && !IniOn("[下記明細]="))
      c_.TextOut(g.X(180), g.Y(780), sj("毎度ありがとうございます。下記の通りご請求申し上げます。"));
  }

  // On the first page the box covers period, page and payment (captions at 850, values at 940);
  // its inner rules are drawn in SummaryBox. Later pages use a full-width box at 250/340 that adds
  // the number and the issue date.
  void HeaderBox(bool first, int n) {
    Geo& g = g_;
    if (first) {
      c_.RoundRect(g.X(180), g.Y(850), g.X(1670), g.Y(1030), g.C, g.C);
    } else {
      c_.RoundRect(g.X(180), g.Y(250), g.X(2770), g.Y(430), g.C, g.C);
      Line(180, 340, 2770, 340);
      for (int x : {970, 1170, 1670, 2170}) Line(x, 250, x, 430);
    }
    const double capY = first ? 850 : 250, valY = first ? 940 : 340;
    c_.font.size = 10;
    ApplyFace(c_, "[固定文字ﾌｫﾝﾄFONT]=");
    c_.font.color = colour_;
    // Every caption is centred by the height of one full-width sample character, so all captions
    // share one top.
    const int h = c_.TextHeight(sj("票"));
    auto caption = [&](double x, double W, const char* text) {
      const std::string t = sj(text);
      c_.TextOut(g.Centre(x, W, c_.TextWidth(t)), g.RowTop(capY, h), t);
    };
    caption(180, 790, "ご 請 求 対 象 期 間");
    caption(970, 200, "ページ");
    caption(1170, 500, "お支払日");
    if (!first) {
      caption(1670, 500, "請 求 №");
      caption(2170, 600, "請求日付");
    }
    c_.font.color = DataColour();
    const int valueSize = IniNumber("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 12);
    // Each value restarts at the ini size before fitting, so shrinking one value never carries
    // over to the next.
    auto fitted = [&](const std::string& sample, double fitW) {
      c_.font.size = valueSize;
      Fit(c_, sample, Trunc(fitW * g.sx()));
    };
    if (!first) {
      // For example, NumberText "1204" on page 3 prints "1204-3".
      const std::string number = NumberText + "-" + std::to_string(n);
      fitted(number, 500);
      const int top = g.RowTop(valY, c_.TextHeight(sj("票")));
      c_.TextOut(g.Centre(1670, 500, c_.TextWidth(number)), top, number);
      // With the era on, the printed date is centred by the width of the two-digit-year sample,
      // not by the text actually printed.
      const std::string sample = FormatDateTime(sj("ggee年MM月dd日"), v_.DTP6);
      fitted(sample, 580);
      if (IniOn("[年号印刷]=")) {
        c_.TextOut(g.Centre(2170, 600, c_.TextWidth(sample)), top,
                   FormatDateTime(sj("gge年MM月dd日"), v_.DTP6));
      } else {
        const std::string t = FormatDateTime(sj("yyyy年MM月dd日"), v_.DTP6);
        c_.TextOut(g.Centre(2170, 600, c_.TextWidth(t)), top, t);
      }
    }
    auto value = [&](double x, double W, double fitW, const std::string& t) {
      fitted(t, fitW);
      c_.TextOut(g.Centre(x, W, c_.TextWidth(t)), g.RowTop(valY, c_.TextHeight(sj("票"))), t);
    };
    value(180, 790, 770, PeriodText);
    // For example, page 2 of 3 prints "2/3".
    value(970, 200, 190, std::to_string(n) + "/" + std::to_string(N));
    // With CheckBox1 on, the payment cell keeps its caption but has no value.
    if (!v_.CheckBox1) value(1170, 500, 480, PaymentDateText);
  }

  // Six 430-unit cells from 180 units across, with captions in the row at 1090 and figures in the
  // row at 1180.
  void SummaryBox() {
    Geo& g = g_;
    c_.pen.width = g.P;
    c_.RoundRect(g.X(180), g.Y(1090), g.X(2770), g.Y(1270), g.C, g.C);
    c_.font.size = 10;
    ApplyFace(c_, "[固定文字ﾌｫﾝﾄFONT]=");
    c_.font.color = colour_;
    // The captions and the brackets follow the figures as the window shows them, so that the
    // purchases, their tax and the amount billed add up on paper as on screen. With no slip in
    // the period there is no last slip to follow: the captions follow the customer's setting.
    const bool included = v_.TaxInBrackets;
    // For example, with no slip in the period and a customer TaxKind of kTaxIncluded, the captions
    // read 税込合計/内税額 even though KIN_5 is unbracketed.
    const bool includedCaptions =
        included || (v_.NoSlipsInPeriod && v_.customer.TaxKind == kTaxIncluded);
    const char* captions[6] = {"前回ご請求額", "ご入金額", "繰 越 額",
                               includedCaptions ? "税込合計" : "税抜き合計",
                               includedCaptions ? "内税額" : "消費税額", "今回ご請求額"};
    const int h = c_.TextHeight(sj("票"));
    for (int i = 0; i < 6; ++i) {
      const std::string t = sj(captions[i]);
      c_.TextOut(g.Centre(180 + 430 * i, 430, c_.TextWidth(t)), g.RowTop(1090, h), t);
    }
    c_.font.color = DataColour();
    ApplyFace(c_, "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    c_.font.size = IniNumber("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 12);
    const int top = g.RowTop(1180, c_.TextHeight(sj("票")));
    // Each figure ends 20 units before the line after it and keeps as far from the line before.
    const int rights[6] = {590, 1020, 1450, 1880, 2310, 2750};
    // With custom dates or carry-over off, the first three figures are left blank; their captions
    // still print.
    const bool carry = !v_.CUSTOM_DATE && !v_.KURI_CHK;
    for (int i = 0; i < 6; ++i) {
      if (i < 3 && !carry) continue;
      const std::string t = SummaryAmountText(i, v_.KIN[static_cast<size_t>(i)], included);
      // For example, i 1 is drawn in 630..1020 (590+40 to 1020), and i 0 in 200..590.
      AmountIn(t, i == 0 ? 200 : rights[i - 1] + 40, rights[i], top);
    }
    c_.pen.style = PenStyle::Solid;
    c_.pen.width = g.P;
    c_.pen.color = colour_;
    // These are the inner rules of the first-page header box; they are drawn here because
    // SummaryBox runs on the first page only.
    for (int x : {970, 1170}) Line(x, 850, x, 1030);
    for (int x : {610, 1040, 1470, 1900, 2330}) Line(x, 1090, x, 1270);
    Line(180, 1180, 2770, 1180);
    Line(180, 940, 1670, 940);
  }

  // Top of a text in the 80-unit band at y, the offset brought back to whole units first.
  int BandTop(double y, int h) const {
    // The centring offset is brought back to whole units before scaling again. For example, sy 0.5
    // and h 20 give (40-20)/2 = 10 pixels, which is 20 units, so the top is (y+20)*0.5+H.
    const double off = Trunc(Trunc((80 * g_.sy() - h) / 2) / g_.sy());
    return Trunc((y + off) * g_.sy() + g_.H);
  }

  // One text of the item or shape column: fitted, or split over two lines below 6 points; the
  // lines keep to the column between the device x cellA and cellB.
  void ColumnText(const std::string& text, int limit, int left, double bandY, int cellA, int cellB) {
    // Fit shrinks to 2 points at the least. Any size of 6 or more gives one centred line.
    Fit(c_, text, limit);
    if (c_.font.size >= 6) {
      InCellPx(left, BandTop(bandY, c_.TextHeight(text)), text, cellA, cellB, CellOverflow::Cut);
      return;
    }
    // Below 6 points the text prints at 6 points. Characters go into the first line, at band+7,
    // until the next one would pass `limit`. The rest, up to 100 characters, goes on a second line
    // at band+42, and the cell cuts anything still too wide.
    c_.font.size = 6;
    const auto chars = Chars(text);
    size_t cut = chars.size();
    std::string head;
    for (size_t i = 0; i < chars.size(); ++i) {
      if (c_.TextWidth(head + std::string(chars[i])) > limit) {
        cut = i;
        break;
      }
      head += chars[i];
    }
    InCellPx(left, Trunc((bandY + 7) * g_.sy() + g_.H), head, cellA, cellB, CellOverflow::Cut);
    const std::string rest = slip::CharSpan(text, cut, 100);
    if (!rest.empty())
      InCellPx(left, Trunc((bandY + 42) * g_.sy() + g_.H), rest, cellA, cellB, CellOverflow::Cut);
  }

  void Table(bool first, int m) {
    Geo& g = g_;
    // The frame runs from T to 3890. Its first, solid rule at T+100 closes the caption row; the 31
    // or 41 dotted rules follow every 80 units.
    const double T = first ? 1310 : 510;
    c_.RoundRect(g.X(180), g.Y(T), g.X(2770), g.Y(3890), g.C, g.C);
    const int bands = first ? 31 : 41;
    for (int i = 0; i < bands; ++i) {
      c_.pen.style = i == 0 ? PenStyle::Solid : PenStyle::Dot;
      c_.pen.width = i == 0 ? g.P : 1;
      Line(180, T + 100 + 80 * i, 2770, T + 100 + 80 * i);
    }
    // A dotted rule at the left edge of the shape column, Sp pixels left of the quantity rule at
    // 1720.
    if (g.Sp != 0 && v_.Sunpou) {
      c_.pen.style = PenStyle::Dot;
      c_.pen.width = 1;
      const int x = Trunc(1720 * g.sx() + g.X0 - g.Sp);
      c_.MoveTo(x, g.Y(T));
      c_.LineTo(x, g.Y(3890));
      c_.pen.style = PenStyle::Solid;
      c_.pen.width = g.P;
    }
    c_.pen.style = PenStyle::Solid;
    c_.pen.width = 2;
    for (int x : {330, 560, 1720, 1954, 2110, 2440}) Line(x, T, x, 3890);

    c_.font.color = colour_;
    ApplyFace(c_, "[固定文字ﾌｫﾝﾄFONT]=");
    c_.font.size = 10;
    // Captions are centred in the 100-unit caption row.
    const int capTop = Trunc((100 * g.sy() - c_.TextHeight(sj("票"))) / 2) + Trunc(T * g.sy()) + g.H;
    auto centred = [&](double x, double W, const std::string& t) {
      c_.TextOut(g.Centre(x, W, c_.TextWidth(t)), capTop, t);
    };
    auto caption = [&](const IniKey& key, const char* builtin) {
      std::string t = Ini(key);
      return t.empty() ? sj(builtin) : t;
    };
    centred(180, 150, sj("日付"));
    centred(330, 220, sj("伝票№"));
    // With a shape width set, the item caption is centred in 630..1720 less Sp, and the shape
    // caption in the Sp-wide strip before 1720.
    if (g.Sp != 0) {
      const std::string item = caption("[品名の変更]=", "品　　 　　　名");
      c_.TextOut(Trunc((1090 * g.sx() - g.Sp - c_.TextWidth(item)) / 2 + 630 * g.sx() + g.X0),
                 capTop, item);
      const std::string shape = caption("[形状]=", "形状・寸法");
      c_.TextOut(Trunc((g.Sp - c_.TextWidth(shape)) / 2.0 + 1720 * g.sx() - g.Sp + g.X0), capTop,
                 shape);
    } else {
      centred(630, 1090, caption("[品名の変更]=", "品　　  　　　　　名"));
    }
    centred(1720, 234, caption("[数量]=", "数 量"));
    centred(1954, 156, caption("[単位]=", "単位"));
    centred(2110, 330, caption("[単価]=", "単　価"));
    centred(2440, 330, caption("[金額]=", "金　額"));
    c_.pen.width = g.P;
    c_.font.color = DataColour();
    c_.font.size = 11;

    const std::string subtotalKey = Ini("[伝票小計色]=");
    // The subtotal colour falls back to 0xFF0000 when the key's text is not a number.
    const uint32_t subtotal = static_cast<uint32_t>(StrToIntDef(subtotalKey, 0xFF0000));
    const double top0 = first ? 1410 : 610;
    // For example, the second row group (m 32) draws rows 32..72; the last grid row stops it
    // earlier.
    for (int k = 0; k < bands && m + k <= v_.RowCount() - 1; ++k) Row(m + k, top0 + 80 * k, subtotal);
  }

  // Reads columns 1 date, 2 slip number, 3 kind, 4 item, 5 shape, 6 quantity, 7 unit, 8 price and
  // 10 amount; columns 9 and 11 on are not printed.
  void Row(int r, double Y, uint32_t subtotal) {
    Geo& g = g_;
    const std::string& kind = v_.cell(3, r);
    const bool isSubtotal = kind == "9999999", isTotal = kind == "7777777";
    const int numSize = IniNumber("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 12);
    const int textSize = IniNumber("[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=", 10);
    c_.font.name = sj("ＭＳＰ ゴシック");
    if (const std::string& d = v_.cell(1, r); !d.empty()) {
      ApplyFace(c_, "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
      c_.font.size = numSize;
      // A date that does not parse prints nothing.
      if (auto date = ParseDate(d)) {
        // Fitted to its column, between the frame and the 2-pixel rule, and never narrowed.
        const std::string t = FormatDateTime("MM/dd", *date);
        // a and b keep the date clear of the frame pen on the left and of the 2-pixel rule at 330.
        const int a = g.X(180) + slip::CellClearance(g.P), b = g.X(330) - slip::CellClearance(2);
        Fit(c_, t, b - a);
        c_.TextOutInCell(a + (b - a - c_.TextWidth(t)) / 2, BandTop(Y, c_.TextHeight(t)), t, a, b);
      }
    }
    ApplyFace(c_, "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    c_.font.size = numSize;
    if (const std::string& no = v_.cell(2, r); !no.empty()) {
      Fit(c_, no, Trunc(210 * g.sx()));
      InCell(g.Centre(335, 210, c_.TextWidth(no)), BandTop(Y, c_.TextHeight(no)), no, 330, 560);
    }
    ApplyFace(c_, "[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
    c_.font.size = textSize;
    // Only a row that has shape text, with the shape box on, narrows its item by Su.
    const bool shaped = v_.Sunpou && !v_.cell(5, r).empty();
    // The shape column, when shown, begins at its dotted line.
    const int shapeRule = g.Sp != 0 && v_.Sunpou ? Trunc(1720 * g.sx() + g.X0 - g.Sp) : g.X(1720);
    if (std::string item = v_.cell(4, r); !item.empty()) {
      double W = shaped ? 1160 - g.Su : 1160;
      double s = 0;
      const std::string blank = sj("　");
      // Leading full-width blanks become a device indent s and shrink W by the same amount. For
      // example, two blanks 40 px wide at sx 0.5 give s 80 and take 160 units off W. An item made
      // only of blanks is left as it is.
      if (item.compare(0, blank.size(), blank) == 0) {
        size_t at = 0;
        while (item.compare(at, blank.size(), blank) == 0) at += blank.size();
        if (at < item.size()) {
          const int bw = c_.TextWidth(blank);
          const double n = static_cast<double>(at / blank.size());
          s = n * bw;
          W -= n * bw / g.sx();
          item = slip::CharSpan(item.substr(at), 0, 256);
        }
      }
      // The limit is W less 20 units, and the text starts 10 units right of the 560 rule plus the
      // indent.
      ColumnText(item, Trunc((W - 20) * g.sx()), Trunc(570 * g.sx() + s + g.X0), Y, g.X(560),
                 shaped ? shapeRule : g.X(1720));
    }
    if (g.Sp > 0 && v_.Sunpou) {
      c_.font.size = textSize;
      if (const std::string& shape = v_.cell(5, r); !shape.empty())
        ColumnText(shape, Trunc(g.Sp - 20 * g.sx()), Trunc(1730 * g.sx() + g.X0 - g.Sp), Y, shapeRule,
                   g.X(1720));
    }
    c_.font.size = numSize;
    ApplyFace(c_, "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    // Numbers keep to their column from `left` on.
    auto number = [&](const std::string& cell, const char* pattern, double left, double right,
                      double negRight) {
      if (cell.empty()) return;
      double v = 0;
      TryStrToFloat(cell, v);
      const bool neg = cell[0] == '-';
      const std::string t = neg ? sj("▲") + FormatFloat(pattern, std::fabs(v)) : FormatFloat(pattern, v);
      AmountIn(t, left, neg ? negRight : right, BandTop(Y, c_.TextHeight(cell)));
    };
    number(v_.cell(6, r), "###,##0.###", 1734, 1940, 1954);
    // The subtotal colour covers the subtotal label and amount and is reset at 567.
    if (isSubtotal) c_.font.color = subtotal;
    ApplyFace(c_, "[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
    c_.font.size = textSize;
    const std::string& unit = v_.cell(7, r);
    Fit(c_, unit, Trunc(140 * g.sx()));
    const int unitTop = BandTop(Y, c_.TextHeight(unit));
    // Subtotal and total rows print their label in the price column and no unit; any price cell is
    // still printed over it.
    if (isSubtotal || isTotal) {
      const std::string label = sj(isSubtotal ? "伝票小計" : "合計金額");
      InCell(g.Centre(2100, 350, c_.TextWidth(label)), unitTop, label, 2110, 2440);
    } else if (!unit.empty()) {
      InCell(g.Centre(1954, 146, c_.TextWidth(unit)), unitTop, unit, 1954, 2110);
    }
    c_.font.color = DataColour();
    ApplyFace(c_, "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
    c_.font.size = numSize;
    number(v_.cell(8, r), "###,##0.##", 2130, 2420, 2420);
    if (const std::string& amount = v_.cell(10, r); !amount.empty()) {
      if (isSubtotal) c_.font.color = subtotal;
      const std::string t = RowAmountText(amount);
      AmountIn(t, 2460, 2750, BandTop(Y, c_.TextHeight(amount)));
      c_.font.color = DataColour();
    }
  }

  // On the first page, the bank line sits at 3900 and drops to 8 points when a second bank is set;
  // the second line follows one text height below. Later pages print the company name, centred and
  // cut to 200..2790.
  void Foot(bool first) {
    Geo& g = g_;
    c_.pen.width = 1;
    c_.pen.style = PenStyle::Dot;
    c_.font.size = 9;
    c_.font.color = colour_;
    ApplyFace(c_, "[固定文字ﾌｫﾝﾄFONT]=");
    if (first) {
      const std::string bank2 = Ini("[振込先2]="), account2 = Ini("[口座番号2]="),
                        holder2 = Ini("[名義2]=");
      if (!bank2.empty()) c_.font.size = 8;
      c_.TextOut(g.X(180), g.Y(3900), BankText + sj("　　　") + HolderText);
      if (!bank2.empty() || !account2.empty() || !holder2.empty()) {
        const int h = c_.TextHeight(sj("票"));
        c_.TextOut(Trunc(180 * g.sx() + g.X0), Trunc(3900 * g.sy()) + h + g.H,
                   bank2 + sj("　") + account2 + sj("　　　") + holder2);
      }
    } else {
      c_.font.size = 12;
      if (!blocks_.CompanyName.empty())
        c_.TextOutInCell(g.Centre(200, 2590, c_.TextWidth(blocks_.CompanyName)), g.Y(3900),
                         blocks_.CompanyName, g.X(200), g.X(2790), CellOverflow::Cut);
    }
  }

 public:
  std::string BankText, HolderText;

 private:
  Canvas& c_;
  Geo g_;
  const StatementView& v_;
  const FullSlipRun& blocks_;
  const SmallSlipView& slipView_;
  char copy_ = '1';
  uint32_t colour_ = 0;
};

std::string DateText(const char* utf8Pattern, DateTime d) { return FormatDateTime(sj(utf8Pattern), d); }

// The statement number of set.db through SetDbStream; nullopt after the coded warning.
std::optional<std::string> StatementNumber(DataStore& store) {
  // The open set.db stream is used, or opened if none is open. A missing file, a failed open or a
  // failed read all give the coded warning, and the number prints empty.
  if (DataFileExists(kSetDb)) {
    FileStream* s = store.setDb();
    if (!s) s = store.openSetDb();
    int32_t n = 0;
    if (s && ReadInt32At(*s, kSetNextStatementNoOffset, n)) return std::to_string(n);
  }
  ShowWarning(sj("請求書№を取得できませんでした。Error(7432)"));
  return std::nullopt;
}

}  // namespace

StatementPrintOutcome RunStatementPrint(Printer& printer, TPrintPreview* pp, DataStore& store,
                                        const StatementView& v, const StatementPrintHooks& hooks) {
  StatementPrintOutcome out;
  const bool era = IniOn("[年号印刷]=");
  const char* dayPattern = era ? "gge年M月d日" : "yyyy年M月d日";
  const std::string periodText =
      DateText(dayPattern, v.PeriodStart) + sj("～") + DateText(dayPattern, v.PeriodEnd);
  const std::string paymentText = DateText(dayPattern, v.DTP5);
  int E = 0;
  // Scans from the last row upward for any non-empty cell from column 1 on; column 0 is skipped.
  // Row 0 is never counted, so E is 0 for a grid with no data.
  for (int r = v.RowCount() - 1; r >= 1 && E == 0; --r)
    for (int c = 1; c < static_cast<int>(v.grid[static_cast<size_t>(r)].size()); ++c)
      if (!v.cell(c, r).empty()) {
        E = r;
        break;
      }
  const int N = StatementPageCount(E);
  // Read before the set-up dialog, so its warning appears even if the dialog is cancelled.
  const std::string numberText = StatementNumber(store).value_or(std::string());

  if (hooks.repaintGrid) hooks.repaintGrid();
  printer.SetOrientation(PrinterOrientation::Portrait);
  printer.SetDocumentName(sj("請求明細書"));
  // A cancelled set-up returns with setupPassed false and nothing drawn.
  if (!dialogs().printerSetup(printer, SetupFor(pp != nullptr))) return out;
  out.setupPassed = true;
  if (hooks.processEvents) hooks.processEvents();
  if (hooks.repaintGrid) hooks.repaintGrid();

  Geo g;
  // For example, a page 4960 px wide gives xs = 4960/2878 ≈ 1.72 pixels per unit.
  g.xs = static_cast<float>(printer.PageWidth()) / 2878.0f;
  g.ys = static_cast<float>(printer.PageHeight()) / 4066.0f;
  // Each ini step counts as 14 units. FY is negated, so a positive 住所枠y位置 moves the frame up.
  g.X0 = Trunc(IniNumber("[明細xBase]=", 0) * 14 * g.sx());
  if (IniOn("[住所枠窓付き封筒用]=")) {
    g.FX = Trunc(IniNumber("[明細請求書住所枠x位置]=", 0) * 14 * g.sx());
    g.FY = Trunc(IniNumber("[住所枠y位置]=", 0) * -14 * g.sy());
    g.TY = Trunc(IniNumber("[住所文字y位置]=", 0) * 14 * g.sy());
  }
  g.C = IniNumber("[角丸]=", 30);
  g.P = IniNumber("[枠太さ]=", 8);
  g.Y0 = Trunc(IniNumber("[明細yBase]=", 0) * 14 * g.sy());
  // A width of 0 leaves Sp at 0, which turns off the shape column's rule and captions.
  const double shape = FloatOrDefault(Ini("[形状幅2]="), 0);
  g.Sp = static_cast<int>(shape * g.sx() * 14);
  g.Su = static_cast<int>(shape * 14);

  FullSlipRun blocks;
  blocks.DevicePageWidth = printer.PageWidth();
  blocks.DevicePageHeight = printer.PageHeight();
  blocks.ScaleX = g.xs;
  blocks.ScaleY = g.ys;
  blocks.OffsetX = g.X0;
  blocks.FrameOffsetX = g.FX;
  blocks.FrameTopOffsetY = g.FY;
  blocks.AddressTextOffsetY = g.TY;
  blocks.FrameRadius = g.C;
  blocks.FrameWidth = g.P;
  blocks.CompanyName = Ini("[社名]=");
  blocks.BranchName = Ini("[支店]=");
  blocks.CompanyPostalCode = Ini("[〒]=");
  blocks.CompanyAddress1 = Ini("[住所]=");
  blocks.CompanyAddress2 = Ini("[住所2]=");
  blocks.CompanyTel = Ini("[tel]=");
  SmallSlipView slipView;
  slipView.YUBIN = v.customer.YUBIN;
  slipView.ADD1 = v.customer.ADD1;
  slipView.ADD2 = v.customer.ADD2;
  slipView.NAME1 = v.customer.NAME1;
  slipView.NAME2 = v.customer.NAME2;
  slipView.KEISYOU = v.customer.KEISYOU;
  slipView.LogoBitmap = v.LogoBitmap;

  slip::SlipDevice dev(printer, pp);
  try {
    dev.BeginDoc();
    StatementPage page(dev.canvas(), g, v, blocks, slipView);
    page.PeriodText = periodText;
    page.PaymentDateText = paymentText;
    page.NumberText = numberText;
    page.N = N;
    page.E = E;
    page.BankText = Ini("[振込先]=") + sj("　") + Ini("[口座番号]=");
    page.HolderText = Ini("[名義]=");
    // seq drives the copy order. For example, with E 40: copy 1 and copy 2 of rows 1..31 (n 1),
    // then m += 31 makes 32, then copy 1 and copy 2 of rows 32..72 (n 2), then m 73 > 40 ends the
    // run after four pages.
    int m = 1, n = 0;
    std::string seq = "12";
    while (v.RowCount() - 1 >= m) {
      if (seq[0] == '1') ++n;
      // Draw changes its Geo's H and its copy, so each page works on its own copy.
      StatementPage p2 = page;  // each page starts from the geometry of the run
      p2.Draw(seq[0], n, m);
      seq.erase(0, 1);
      if (seq.empty()) seq = "12";
      if (seq == "12") m += n == 1 ? 31 : 41;
      if (m > E || v.RowCount() - 1 < m) break;
      dev.NewPage();
    }
    dev.EndDoc();
  } catch (const std::exception& e) {
    dev.Abort();
    out.failed = true;
    out.error = e.what();
    ShowWarning(out.error);
  }
  return out;
}

// The printer build: a null preview sends the pages to the printer.
StatementPrintOutcome PRINT36_MEISAI_2(DataStore& store, const StatementView& view,
                                       const StatementPrintHooks& hooks) {
  return RunStatementPrint(Printer::instance(), nullptr, store, view, hooks);
}

// The preview build: the same run, with the pages going to PP1 through the slip device.
StatementPrintOutcome PP_PRINT36_MEISAI_2(TPrintPreview& PP1, DataStore& store,
                                          const StatementView& view,
                                          const StatementPrintHooks& hooks) {
  return RunStatementPrint(Printer::instance(), &PP1, store, view, hooks);
}

}  // namespace vm
