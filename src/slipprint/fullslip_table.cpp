// The body of a full-page slip page: greeting, line table with its rows, totals box.
#include <optional>
#include <vector>

#include "platform/canvas.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/inifile.h"
#include "slipprint/fullslip.h"
#include "slipprint/slipdraw.h"

namespace vm {

using namespace slip;

namespace {

// LogicalPage y of the table's top, of the caption rule under the headings, and of the table's
// bottom, which is also the top of the totals boxes.
constexpr int kTableTop = 850;
constexpr int kFirstRowTop = 970;
constexpr int kTableBottom = 3850;

// Page y of a text centred in the band of height h whose top is y (page units).
int BandTop(Canvas& c, const FullSlipRun& r, int y, int h, std::string_view text = {}) {
  // Centres in device pixels, then converts back to units, truncating both times. For example, h
  // 120, sy 1.5 and a 40-pixel text give (180 − 40) / 2 = 70 px, then 70 / 1.5 → 46, so the result
  // is y + 46.
  const int th = c.TextHeight(text);
  return y + Trunc(Trunc((h * r.sy() - th) / 2) / r.sy());
}

// A shrunk text: one line when the size stayed at the floor or above, else two lines at the
// floor size split before the first character that crosses the limit. The lines keep to their
// column, the device x cellLeft to cellRight.
void DrawFitted(Canvas& c, const FullSlipRun& r, int rowTop, int x, const std::string& text,
                int limit, int cellLeft, int cellRight) {
  const bool l24 = r.form == FullSlipForm::Lines24;
  // The size floor is lower on the 36-line form because its rows are 80 units high instead of 120.
  const int floor = l24 ? 8 : 6;
  const int y0 = r.BodyOffsetY;
  auto line = [&](int y, const std::string& t) {
    c.TextOutInCell(x, y, t, cellLeft, cellRight, CellOverflow::Cut);
  };
  // A size at or above the floor means ShrinkToFit made the text fit on one line, so it is centred
  // in the row.
  if (c.font.size >= floor) {
    if (!text.empty()) line(r.Y(BandTop(c, r, rowTop, r.RowHeight(), text), y0), text);
    return;
  }
  c.font.size = floor;
  // t is the 1-based position of the first character that overflows. The first line takes the t −
  // 1 characters before it, and the second line takes up to 100 characters from it. For example,
  // if the 11th character crosses the limit, t is 11 and the lines are characters 0–9 and 10
  // onward.
  const size_t t = FirstOverflowChar(c, text, limit);
  if (t == 0) {
    // A configured size below the floor sent a text here that fits at the floor: one line.
    if (!text.empty()) line(r.Y(BandTop(c, r, rowTop, r.RowHeight(), text), y0), text);
    return;
  }
  // The two lines sit at fixed offsets within the row: 15 and 65 units in a 120-unit row, 7 and 42
  // in an 80-unit row.
  line(r.Y(rowTop + (l24 ? 15 : 7), y0), CharSpan(text, 0, t - 1));
  line(r.Y(rowTop + (l24 ? 65 : 42), y0), CharSpan(text, t - 1, 100));
}

bool ExemptTotals(const FullSlipRun& r, const SmallSlipView& v) {
  // Kind 3 is in the range, but DrawFullTotalsBoxes returns for kind 3 before this matters.
  return v.taxKind == kTaxExempt && r.DocumentKind >= 1 && r.DocumentKind <= 5;
}

}  // namespace

std::string FullAmountText(Currency a) {
  // A negative amount is shown as "▲" followed by its absolute value; for example, −1200 prints as
  // ▲ and the formatted 1200.
  if (a.raw < 0) return sj("▲") + FormatN("%.n", -a);
  return FormatN("%.n", a);
}

void DrawFullTableFrame(Canvas& c, const FullSlipRun& r) {
  const int y0 = r.BodyOffsetY;
  const int kind = r.DocumentKind;
  const bool l24 = r.form == FullSlipForm::Lines24;
  c.RoundRect(r.X(250), r.Y(kTableTop, y0), r.X(2700), r.Y(kTableBottom, y0), r.FrameRadius,
              r.FrameRadius);

  // The first rule, under the captions, is solid at frame width. The other rules are 2 pixels on
  // the 24-line form and 1 pixel dotted on the 36-line form.
  for (int i = 0; i < r.RowsPerPage(); ++i) {
    const int y = r.Y(kFirstRowTop + i * r.RowHeight(), y0);
    if (i == 0) {
      c.pen.width = r.FrameWidth;
      c.pen.style = PenStyle::Solid;
    } else if (l24) {
      c.pen.width = 2;
    } else {
      c.pen.width = 1;
      c.pen.style = PenStyle::Dot;
    }
    // For kind 3 only the caption rule spans the full width. The row rules stop at 2000, so the
    // column from 2000 to 2700 stays open for the receipt stamp.
    if (kind != 3 || i == 0) {
      c.MoveTo(r.X(250), y);
      c.LineTo(r.X(2700), y);
    }
    if (kind == 3) {
      c.MoveTo(r.X(250), y);
      c.LineTo(r.X(2000), y);
    }
  }

  // The shape rule stands ShapeWidthPx pixels left of the 1600-unit quantity rule. The frame pen
  // is restored afterwards for the column rules.
  if (r.ShapeWidthPx != 0) {
    c.pen.style = PenStyle::Dot;
    c.pen.width = 1;
    const int x = Trunc(1600 * r.sx() + r.OffsetX - r.ShapeWidthPx);
    c.MoveTo(x, r.Y(kTableTop, y0));
    c.LineTo(x, r.Y(kTableBottom, y0));
    c.pen.style = PenStyle::Solid;
    c.pen.width = r.FrameWidth;
  }
  // The 36-line row rules leave a dotted 1-pixel pen, so the column rules reset it to 2 pixels,
  // solid. The 24-line form keeps the pen left from the row loop or the shape rule.
  if (!l24) {
    c.pen.style = PenStyle::Solid;
    c.pen.width = 2;
  }
  for (int x : {1600, 1854, 2000, 2340}) {
    // Skipping 2340 for kind 3 merges the price and amount columns into one stamp column.
    if (x == 2340 && kind == 3) continue;
    c.MoveTo(r.X(x), r.Y(kTableTop, y0));
    c.LineTo(r.X(x), r.Y(kTableBottom, y0));
  }

  c.font.color = KindColour(kind);
  c.font.size = 11;
  // The captions share one y, centred in the 120-unit heading band using the height of a sample
  // text.
  const int y = r.Y(BandTop(c, r, kTableTop, 120, sj("請求書")), y0);
  auto centred = [&](const std::string& t, double x0, double width) {
    c.TextOut(Trunc((width * r.sx() - c.TextWidth(t)) / 2 + x0 * r.sx() + r.OffsetX), y, t);
  };
  const int sw = r.ShapeWidthPx;
  // With a shape column, the item caption is centred in the 1350 units less the shape width. The
  // shape caption is centred in the shape column, which ends at 1600.
  if (sw != 0) {
    const std::string item = IniTextOr("[品名の変更]=", "品　　 　　　名");
    c.TextOut(Trunc((1350 * r.sx() - sw - c.TextWidth(item)) / 2 + 250 * r.sx() + r.OffsetX), y,
              item);
    const std::string shape = IniTextOr("[形状]=", "形状・寸法");
    c.TextOut(Trunc(static_cast<double>(sw - c.TextWidth(shape)) / 2 + 1600 * r.sx() - sw +
                    r.OffsetX),
              y, shape);
  } else {
    centred(IniTextOr("[品名の変更]=", "品　　  　　　　　名"), 250, 1350);
  }
  centred(IniTextOr("[数量]=", "数 量"), 1600, 254);
  centred(IniTextOr("[単位]=", "単位"), 1854, 146);
  if (kind != 3) {
    centred(IniTextOr("[単価]=", "単　価"), 2000, 340);
    centred(IniTextOr("[金額]=", "金　額"), 2340, 360);
  } else {
    centred(sj("受　領　印"), 2000, 700);
  }
  c.pen.width = r.FrameWidth;
}

void DrawFullTotalsBoxes(Canvas& c, const FullSlipRun& r, const SmallSlipView& v) {
  const int kind = r.DocumentKind;
  if (kind == 3) return;
  const int y0 = r.BodyOffsetY;
  const bool exempt = ExemptTotals(r, v);
  static const int boxes[][2] = {{1340, 1440}, {1440, 1790}, {1790, 1890},
                                 {1890, 2240}, {2240, 2340}, {2340, 2700}};
  // Six boxes hold caption/figure pairs for net, tax and gross. The exempt layout draws only the
  // last two, 2240–2700, for the total.
  for (size_t i = exempt ? 4 : 0; i < 6; ++i)
    c.RoundRect(r.X(boxes[i][0]), r.Y(3850, y0), r.X(boxes[i][1]), r.Y(3970, y0), r.FrameRadius,
                r.FrameRadius);
  // Each caption is two characters, stacked in the narrow box.
  auto pair = [&](int x, const char* upper, const char* lower) {
    c.TextOut(r.X(x), r.Y(3858, y0), sj(upper));
    c.TextOut(r.X(x), r.Y(3908, y0), sj(lower));
  };
  if (exempt) {
    pair(2260, "合", "計");
    return;
  }
  pair(1360, "税", "抜");
  // "内税" appears only for tax-included slips with "[内税表示]=" on; otherwise the caption is "税額".
  if (v.taxKind == kTaxIncluded && IniOn("[内税表示]=")) pair(1810, "内", "税");
  else pair(1810, "税", "額");
  if (IniOn("[合計印刷]=")) pair(2260, "合", "計");
  else pair(2260, "税", "込");
}

FullPageSums DrawFullTableRows(Canvas& c, const FullSlipRun& r, const SmallSlipView& v) {
  FullPageSums sums;
  const int kind = r.DocumentKind;
  const int y0 = r.BodyOffsetY;
  const std::string wideSpace = sj("　");
  c.font.color = DataColour();
  c.font.size = 11;
  int row = r.StartRow;
  // Rows run from StartRow for at most RowsPerPage rows. Grid columns: 2 item, 3 tax flag, 4
  // shape, 5 quantity, 6 unit, 7/8 price, 9/10 amount.
  for (int i = 0; i < r.RowsPerPage(); ++i, ++row) {
    const int top = kFirstRowTop + i * r.RowHeight();
    const RowFonts fonts;
    auto centredY = [&](const std::string& t) { return r.Y(BandTop(c, r, top, r.RowHeight(), t), y0); };
    // A number keeps to its column from L on (units).
    auto rightAligned = [&](double L, double R, const std::string& t) {
      c.TextOutInCell(Trunc(R * r.sx() - c.TextWidth(t) + r.OffsetX), centredY(t), t, r.X(L), r.X(R));
    };

    // Item name, indented by its leading full-width blanks.
    fonts.Item(c);
    // The item column narrows to ShapeRuleX only when this row has a shape text and Sunpou is set.
    const bool shapeShown = !v.cell(4, row).empty() && v.Sunpou;
    double width = shapeShown ? r.ShapeRuleX - 250 : 1350;
    int indent = 0;
    std::string name = v.cell(2, row);
    // Each leading full-width blank adds its pixel width to the indent and takes the same width,
    // in units, from the room. For example, two 40-pixel blanks at sx 2 give an indent of 80 and a
    // width of 1350 − 40 = 1310.
    if (name.compare(0, wideSpace.size(), wideSpace) == 0) {
      const int blank = c.TextWidth(wideSpace);
      size_t at = 0;
      while (name.compare(at, wideSpace.size(), wideSpace) == 0) {
        at += wideSpace.size();
        indent += blank;
        width -= blank / r.sx();
      }
      name = CharSpan(std::string_view(name).substr(at), 0, 256);
    }
    // The limit leaves 30 units of clearance. The size left by ShrinkToFit decides in DrawFitted
    // whether the name is drawn on one line or split.
    int limit = Trunc((width - 30) * r.sx());
    ShrinkToFit(c, name, limit);
    // The shape column, when shown, begins at its dotted line.
    const int shapeRule = Trunc(1600 * r.sx() + r.OffsetX - r.ShapeWidthPx);
    DrawFitted(c, r, top, Trunc(260 * r.sx() + indent + r.OffsetX), name, limit,
               r.X(250) + CellClearance(r.FrameWidth), shapeShown ? shapeRule : r.X(1600));

    // Shape and size.
    if (r.ShapeWidthPx > 0 && v.Sunpou) {
      c.font.size = fonts.textSize;
      limit = Trunc(r.ShapeWidthPx - 20 * r.sx());
      const std::string& shape = v.cell(4, row);
      ShrinkToFit(c, shape, limit);
      DrawFitted(c, r, top, Trunc(1610 * r.sx() + r.OffsetX - r.ShapeWidthPx), shape, limit,
                 shapeRule + 1, r.X(1600));
    }

    fonts.Numbers(c);
    if (const std::string& q = v.cell(5, row); !q.empty())
      rightAligned(1620, 1834, SlipQuantityText(q));

    // Unit, shrunk to its column and never split.
    fonts.Text(c);
    const std::string& unit = v.cell(6, row);
    ShrinkToFit(c, unit, Trunc(140 * r.sx()));
    if (!unit.empty())
      c.TextOut(Trunc((146 * r.sx() - c.TextWidth(unit)) / 2 + 1854 * r.sx() + r.OffsetX),
                centredY(unit), unit);

    if (kind != 3) {
      fonts.Numbers(c);
      // Kind 5 reads columns 8 and 10, kind 6 prints no price or amount, and the other kinds read
      // 7 and 9.
      const int priceCol = kind == 5 ? 8 : kind == 6 ? 0 : 7;
      if (priceCol != 0)
        if (const std::string& p = v.cell(priceCol, row); !p.empty())
          rightAligned(2020, 2320, SlipPriceText(p));
      const int amountCol = kind == 5 ? 10 : kind == 6 ? 0 : 9;
      if (amountCol != 0) {
        if (const std::string& a = v.cell(amountCol, row); !a.empty()) {
          if (const std::optional<Currency> value = Currency::parse(a)) {
            sums.amount += *value;
            // A row whose column 3 is "1" counts in the amount total but not in the taxable total.
            if (v.cell(3, row) != "1") sums.taxable += *value;
            rightAligned(2370, 2670, FullAmountText(*value));
          } else {
            rightAligned(2370, 2670, a);  // no number: shown as typed, never summed
          }
        }
      }
    }
    // Stops at the last grid row even when the page has rows left.
    if (row >= v.RowCount() - 1) break;
  }
  // Leaves a 1-pixel dotted pen for the steps after the rows.
  c.pen.width = 1;
  c.pen.style = PenStyle::Dot;
  return sums;
}

void DrawFullTotalsFigures(Canvas& c, const FullSlipRun& r, const SmallSlipView& v,
                           const FullPageSums& sums) {
  const int kind = r.DocumentKind;
  // Figures only for kinds 1, 2, 4 and 5. A zero total is left blank unless ZeroPrint is 1.
  if (kind != 1 && kind != 2 && kind != 4 && kind != 5) return;
  const Currency A = sums.amount;
  if (A.raw == 0 && v.ZeroPrint != 1) return;
  // Bracketed figures never apply to kind 5.
  const bool brackets = IniOn("[かっこ]=") && kind != 5;
  const TotalsTexts t = SlipTotalsTexts(v.taxKind, v.CurrentRoundingMode, A, sums.taxable, brackets);
  const int y = r.Y(3880, r.BodyOffsetY);
  // Each figure keeps to its box from L on (units), as far from its left side as from its right.
  auto put = [&](double L, double R, const std::string& s) {
    if (!s.empty()) c.TextOutInCell(Trunc(R * r.sx() - c.TextWidth(s) + r.OffsetX), y, s, r.X(L), r.X(R));
  };
  // Exempt slips show only the gross figure, which falls in the one "合計" box drawn for them.
  if (v.taxKind != kTaxExempt) {
    put(1470, 1760, t.net);
    put(1920, 2210, t.tax);
  }
  put(2370, 2670, t.gross);
}

FullPageSums DrawFullSlipPage(Canvas& c, FullSlipRun& r, const SmallSlipView& v) {
  const int kind = r.DocumentKind;
  // The header is drawn at HeaderOffsetY first. BodyOffsetY is then read from the margin file for
  // this page, and every body step below draws from it.
  DrawSlipHeader(c, r, v, kind, r.GroupNumber);
  if (r.form == FullSlipForm::Lines24)
    r.BodyOffsetY = FullSlipBodyOffset(r, "24GYO_YOHAKU.INI", "[24行伝票余白調整値]=");
  else
    r.BodyOffsetY = FullSlipBodyOffset(r, "36GYO_YOHAKU.INI", "[36行伝票余白調整値]=");
  c.font.size = 9;
  ApplyFace(c, "[固定文字ﾌｫﾝﾄFONT]=");
  if (!IniOn("[下記]=")) {
    const std::string g = Greeting(kind, v);
    // The greeting stands 70 units above the table top.
    if (!g.empty()) c.TextOut(r.X(300), r.Y(780, r.BodyOffsetY), g);
  }
  DrawFullTableFrame(c, r);
  DrawFullTotalsBoxes(c, r, v);
  const FullPageSums sums = DrawFullTableRows(c, r, v);
  DrawFullTotalsFigures(c, r, v, sums);
  DrawSlipBankBlock(c, r, kind, r.BodyOffsetY);
  DrawPunchMark(c, r);
  return sums;
}

}  // namespace vm
