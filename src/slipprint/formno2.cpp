// Form No. 2: set-up, the page loop over kinds, the first-page blocks, the continuation strip
// and the line table with subtotal rows and total lines.
#include "slipprint/formno2.h"

#include <optional>

#include "platform/canvas.h"
#include "platform/datetime.h"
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

namespace {

using Cells = std::vector<std::vector<std::string>>;

constexpr uint32_t kBlue = 0xFF0000;  // clBlue
constexpr uint32_t kBlack = 0;

// Returns a reference to one static empty string when the row is out of range, the column is
// negative, or the row is shorter than the column. Callers can therefore test `empty()` without
// bounds checks, and the returned reference stays valid.
const std::string& Cell(const Cells& g, int col, int row) {
  static const std::string empty;
  if (row < 0 || row >= static_cast<int>(g.size()) || col < 0) return empty;
  const auto& r = g[static_cast<size_t>(row)];
  return col < static_cast<int>(r.size()) ? r[static_cast<size_t>(col)] : empty;
}

// The last row whose columns 1 and up are not all empty; 0 when there is none.
int LastUsedRow(const Cells& g) {
  // Scans from the bottom row up and stops at row 1, so row 0 and column 0 never count. Example:
  // with rows 1..5, where row 5 is blank and row 4 has text in column 2, the result is 4.
  for (int r = static_cast<int>(g.size()) - 1; r >= 1; --r)
    for (size_t c = 1; c < g[static_cast<size_t>(r)].size(); ++c)
      if (!g[static_cast<size_t>(r)][c].empty()) return r;
  return 0;
}

// Read from the settings on every call, defaulting to 0, which is the same value as kBlack.
uint32_t TableColour() { return static_cast<uint32_t>(IniNumber("[DATA色]=", 0)); }

// "###,##0.###" of a Currency in yen.
std::string F3(Currency v) { return FormatFloat("###,##0.###", v); }

// Amount of a total line: "%10.n", or "▲" and "%.n" of the absolute value below zero.
std::string TotalText(Currency v) {
  // Positive values and zero are padded by "%10.n". A negative value gets the mark and its
  // absolute value without padding.
  if (v.raw < 0) return sj("▲") + FormatN("%.n", -v);
  return FormatN("%10.n", v);
}

// The state of one run.
struct Run {
  FullSlipRun g;  // geometry and the settings read once (shared header blocks)
  // In device pixels, unlike ShapeLeft, which is in layout units.
  int ShapeWidth = 0;
  // The default 1750 is the left ruled line of the quantity column, so without a shape width the
  // item column runs from 250 to 1750.
  int ShapeLeft = 1750;
  bool shapeColumn = false;
  // Set in RunFormNo2 to 1 on an exempt slip and to 3 otherwise.
  int TotalLines = 3;
  // The last used grid row; rows after it are total lines.
  int R = 0;
  int PageTotal = 1;
  // One digit per ticked kind that is still to print. The first digit is the current kind, and it
  // is erased when that kind finishes.
  std::string KindString;
  // Counts within the current kind and goes back to 1 at the start of each kind.
  int PageNo = 1;
  // The next row to draw, counted from 1 across the pages of a kind; values above R address total
  // lines.
  int Row = 1;
  int RowsOnPage = 0;
  // Picks the next total line and cycles 0, 1, 2.
  int TotalLineNo = 0;
  uint32_t KindColor = 0;
  std::string FixedFont;
  // Added by Y() to every vertical position, so changing it moves everything drawn afterwards.
  int PageOffsetY = 0;

  // The first digit as a number, e.g. 2 for "23"; 0 once no kinds are left.
  int kind() const { return KindString.empty() ? 0 : KindString[0] - '0'; }
  // A 受領書 prints no total lines, so they neither open nor count a page of it.
  int KindTotalLines() const { return kind() == 3 ? 0 : TotalLines; }
  int X(double x) const { return g.X(x); }
  // Converts layout units to device pixels, shifted by PageOffsetY.
  int Y(double y) const { return g.Y(y, PageOffsetY); }
  double sx() const { return g.sx(); }
  double sy() const { return g.sy(); }
  // Page y of a text centred in a band of height h at top, by the height of `probe`.
  int Band(Canvas& c, int top, int h, std::string_view probe) const {
    // Converts the band height to pixels, halves the room left after the text height and converts
    // back to units. Example: h 140, sy 2 and text height 40 give (280 − 40) / 2 = 120 px, which
    // is 60 units, so top + 60.
    return top + Trunc(Trunc((h * sy() - c.TextHeight(probe)) / 2) / sy());
  }
  // Centred from pixel widths but not clipped to the column.
  void centred(Canvas& c, const std::string& t, double a, double b, int y) const {
    c.TextOut(Trunc(((b - a) * sx() - c.TextWidth(t)) / 2 + a * sx() + g.OffsetX), y, t);
  }
  // Centred in a..b and kept to the column between the ruled lines at a and b.
  void centredIn(Canvas& c, const std::string& t, double a, double b, int y) const {
    // The clearance keeps the text off the ruled lines, whose thickness is the frame width.
    const int clear = CellClearance(g.FrameWidth);
    c.TextOutInCell(Trunc(((b - a) * sx() - c.TextWidth(t)) / 2 + a * sx() + g.OffsetX), y, t,
                    X(a) + clear, X(b) - clear);
  }
  // Right-aligned at a and kept to its column from `left` on (units).
  void right(Canvas& c, const std::string& t, double left, double a, int y) const {
    // The text's right edge sits at `a`, and it is confined to the span from `left` to `a`.
    c.TextOutInCell(Trunc(a * sx() - c.TextWidth(t) + g.OffsetX), y, t, X(left), X(a));
  }
  void captionStyle(Canvas& c) const {
    c.font.color = KindColor;
    // With no fixed font set, the current font name stays as it is.
    if (!FixedFont.empty()) c.font.name = FixedFont;
  }
};

// --- first page ---------------------------------------------------------------------------------

void DrawAmountDue(Canvas& c, Run& run, const SmallSlipView& v, const FormNo2Totals& t) {
  const int kind = run.kind();
  c.font.size = 12;
  c.pen.style = PenStyle::Solid;
  // The rule under the header blocks is drawn for every kind, including 受領書, which then returns
  // without the amount box.
  c.pen.width = IniNumber("[枠太さ]=", 8);
  c.MoveTo(run.X(250), run.Y(795));
  c.LineTo(run.X(2700), run.Y(795));
  if (kind == 3) return;
  c.pen.width = IniNumber("[枠太さ]=", 8);
  const int corner = IniNumber("[角丸]=", 30);
  // A box from 250 to 1500 is split at 700: the label goes on the left and the amount on the
  // right.
  c.RoundRect(run.X(250), run.Y(830), run.X(1500), run.Y(970), corner, corner);
  c.MoveTo(run.X(700), run.Y(830));
  c.LineTo(run.X(700), run.Y(970));

  c.font.size = 12;
  run.captionStyle(c);
  std::string label = sj("合計金額");
  // A "請" found inside another character's bytes does not count: compare by characters.
  if (kind == 2) {
    const std::string title = Ini("[請求書]=");
    bool has = false;
    for (std::string_view ch : Chars(title)) has = has || ch == sj("請");
    // An empty 請求書 title, or one containing 請, gives ご請求金額; any other title keeps 合計金額.
    label = (title.empty() || has) ? sj("ご請求金額") : sj("合計金額");
  }
  run.centred(c, label, 250, 700, run.Y(run.Band(c, 830, 140, sj("発行日"))));

  // The amount due is the net total plus the tax total.
  const Currency A = t.SlipNetTotal + t.SlipTaxTotal;
  const bool exempt = v.taxKind == kTaxExempt;
  // The note after the amount gets size 5 for very large raw amounts and 7 otherwise.
  const int small = A.raw >= 1000000000000LL ? 5 : 7;
  const std::string note = sj("(消費税込み)");
  // The amount and the note after it keep to the box: the amount is narrowed when both would
  // run past its right side.
  const CanvasFont before = c.font;
  c.font.size = small;
  // The room the note needs is its width at the small size plus the 60 units between the amount's
  // start (800) and the note's offset (860). An exempt slip has no note, so it needs no room.
  const int noteRoom = exempt ? 0 : c.TextWidth(note) + (run.X(860) - run.X(800));
  // Restores the font measured with, so the amount is drawn in the caption face rather than the
  // note size.
  c.font = before;
  c.font.size = 14;
  c.font.color = kBlack;
  const std::string amount = "\\" + F3(A) + "-";
  const int boxRight = run.X(1500) - CellClearance(c.pen.width);
  // The returned width is what was actually drawn, after any narrowing, and the note is placed
  // after it.
  const int amountWidth = c.TextOutInCell(run.X(800), run.Y(run.Band(c, 830, 140, "\\")), amount,
                                          run.X(700), boxRight - noteRoom);
  if (exempt) return;
  c.font.size = small;
  run.captionStyle(c);
  c.TextOut(Trunc(860 * run.sx() + amountWidth + run.g.OffsetX), run.Y(run.Band(c, 830, 140, note)),
            note);
  c.font.color = kBlack;
  // A breakdown line of net and tax is drawn beside the box.
  c.TextOut(run.X(1600), run.Y(930),
            sj("( 税抜き金額 ") + "\\" + F3(t.SlipNetTotal) + sj("-　　消費税額 ") + "\\" +
                F3(t.SlipTaxTotal) + "- )");
}

void DrawFormTexts(Canvas& c, const Run& run, const SmallSlipView& v) {
  const int kind = run.kind();
  c.font.size = 9;
  run.captionStyle(c);
  // On an exempt slip the two text lines move 35 units down.
  const int shift = v.taxKind == kTaxExempt ? 35 : 0;
  const int y1 = run.Y(820 + shift), y2 = run.Y(870 + shift);
  auto lines = [&](const IniKey& printKey, const IniKey& key1, const IniKey& key2,
                   const char* line2) {
    // When the print setting is on, both lines are skipped.
    if (IniOn(printKey)) return;
    std::string first = Ini(key1);
    if (first.empty()) first = sj("この度はお買い上げ頂き誠にありがとうございます。");
    // This setting replaces even a first line that was set explicitly.
    if (IniOn("[お買い上げ]=")) first = sj("毎度、ありがとうございます。");
    std::string second = Ini(key2);
    if (second.empty()) second = sj(line2);
    c.TextOut(run.X(1600), y1, first);
    c.TextOut(run.X(1600), y2, second);
  };
  // Kind 4 has no branch here, so it prints no form texts; a 受領書 prints only a fixed second line.
  if (kind == 2)
    lines("[請求書2文言印刷]=", "[請求書2文言1]=", "[請求書2文言2]=",
          "下記の通り、ご請求申し上げます。");
  else if (kind == 1)
    lines("[納品書2文言印刷]=", "[納品書2文言1]=", "[納品書2文言2]=",
          "下記の通り、納品申し上げます。");
  else if (kind == 3)
    c.TextOut(run.X(1600), y2, sj("※下記受領いたしました。"));
}

void DrawFirstPageHeader(Canvas& c, Run& run, const SmallSlipView& v, const FormNo2Totals& t) {
  const int kind = run.kind();
  // Set before anything calls captionStyle, because the header helpers draw with them.
  run.KindColor = KindColour(kind);
  run.FixedFont = Ini("[固定文字ﾌｫﾝﾄFONT]=");
  DrawSlipHeader(c, run.g, v, kind, 1);
  if (!run.FixedFont.empty()) c.font.name = run.FixedFont;
  c.font.size = 9;
  // The body offset is read after the shared header is drawn. From here on PageOffsetY uses it
  // instead of the header offset.
  run.g.BodyOffsetY = FullSlipBodyOffset(run.g, "24GYO_YOHAKU.INI", "[24行伝票余白調整値]=");
  run.PageOffsetY = run.g.BodyOffsetY;
  // The amount-due block is left out when the net total is zero or when "1" is the only kind left
  // in KindString.
  if (t.SlipNetTotal.raw != 0 && run.KindString != "1") DrawAmountDue(c, run, v, t);
  DrawFormTexts(c, run, v);
}

void DrawBank(Canvas& c, const Run& run) {
  ApplyFace(c, "[振込先FONT]=");
  run.captionStyle(c);
  c.font.size = 9;
  const std::string gap = sj("　");
  const std::string holder2 = Ini("[名義2]=");
  const std::string line1 = Ini("[振込先]=") + gap + Ini("[名義]=") + gap + Ini("[口座番号]=");
  // The second account falls back to the first holder name when [名義2] is empty.
  const std::string line2 = Ini("[振込先2]=") + gap + (holder2.empty() ? Ini("[名義]=") : holder2) +
                            gap + Ini("[口座番号2]=");
  const int y = run.Y(3895);
  c.TextOut(run.X(250), y, line1);
  // The second line sits one text height below the first.
  c.TextOut(run.X(250), y + c.TextHeight(sj("振")), line2);
}

// --- continuation strip -------------------------------------------------------------------------

void DrawStrip(Canvas& c, Run& run, const SmallSlipView& v) {
  c.font.color = DataColour();
  ApplyFace(c, "[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
  c.font.size = 10;
  // NAME2 and its space are inserted only when NAME2 is set.
  const std::string customer = v.NAME2.empty() ? v.NAME1 + " " + v.KEISYOU
                                               : v.NAME1 + " " + v.NAME2 + " " + v.KEISYOU;
  // Above the strip's box, within its width.
  c.TextOutInCell(run.X(250), run.Y(0), customer, run.X(250), run.X(2700), CellOverflow::Cut);

  c.pen.width = IniNumber("[枠太さ]=", 8);
  c.pen.style = PenStyle::Solid;
  const int corner = IniNumber("[角丸]=", 30);
  c.RoundRect(run.X(250), run.Y(70), run.X(2700), run.Y(210), corner, corner);
  // Five dividers make six cells: slip-number label and value, date label and value, page label
  // and value.
  for (int x : {580, 980, 1310, 1930, 2260}) {
    c.MoveTo(run.X(x), run.Y(70));
    c.LineTo(run.X(x), run.Y(210));
  }

  c.font.size = 10;
  auto label = [&](const std::string& t, double a, double b) {
    run.captionStyle(c);
    run.centred(c, t, a, b, run.Y(run.Band(c, 70, 140, sj("発行日"))));
  };
  auto number = [&](const std::string& t, double a, double b) {
    c.font.color = kBlack;
    run.centred(c, t, a, b, run.Y(run.Band(c, 70, 140, sj("発行日"))));
  };
  label(sj("発行日"), 980, 1310);

  const bool era = IniOn("[年号印刷]=");
  // With DATE_CHECK set, only the era (when enabled) and the 年月日 frame print, and the numbers are
  // left blank.
  if (v.DATE_CHECK) {
    // The era of the slip date, not a fixed one.
    label(era ? FormatDateTime("gg", v.DTP1) + sj("   年   月   日") : sj("     年   月   日"),
          1310, 1930);
  } else {
    // Numbers black, kanji in the kind's colour, each piece after the previous one.
    const std::vector<std::string> pieces =
        era ? std::vector<std::string>{FormatDateTime("gg", v.DTP1), FormatDateTime(" e", v.DTP1),
                                       sj("年"), FormatDateTime(" M", v.DTP1), sj("月"),
                                       FormatDateTime(" d", v.DTP1), sj("日")}
            : std::vector<std::string>{FormatDateTime("yyyy", v.DTP1), sj("年"),
                                       FormatDateTime(" M", v.DTP1), sj("月"),
                                       FormatDateTime(" d", v.DTP1), sj("日")};
    // The whole date is used only to find the left edge that centres the pieces in the 620-unit
    // cell from 1310 to 1930.
    const std::string whole =
        FormatDateTime(era ? sj("gg e年 M月 d日") : sj("yyyy年 M月 d日"), v.DTP1);
    run.captionStyle(c);
    const int y = run.Y(run.Band(c, 70, 140, sj("発行日")));
    int x = Trunc((620 * run.sx() - c.TextWidth(whole)) / 2 + 1310 * run.sx() + run.g.OffsetX);
    for (size_t i = 0; i < pieces.size(); ++i) {
      // With the era, pieces 0, 2, 4 and 6 (era, 年, 月, 日) take the kind colour; without it, pieces
      // 1, 3 and 5 do.
      const bool kanji = era ? (i % 2 == 0) : (i % 2 == 1);
      c.font.color = kanji ? run.KindColor : kBlack;
      c.TextOut(x, y, pieces[i]);
      x += c.TextWidth(pieces[i]);
    }
  }
  label(sj("伝票№"), 250, 580);
  // A stored old number takes precedence over the prefix plus Bangou.
  number(v.OLD_NUM.empty() ? run.g.SlipNumberPrefix + v.Bangou : v.OLD_NUM, 580, 980);
  label(sj("ページ"), 1930, 2260);
  number(std::to_string(run.PageNo) + " / " + std::to_string(run.PageTotal), 2260, 2700);
}

// --- the table ----------------------------------------------------------------------------------

int TableTop(const Run& run) { return run.PageNo == 1 ? 1000 : 230; }

void DrawTableFrame(Canvas& c, const Run& run) {
  const int T = TableTop(run);
  // A first-page frame of 2880 units is 24 bands of 120: one caption band and 23 rows. A further
  // page is 3600 units, which is 30 bands: one caption band and 29 rows.
  const int H = run.PageNo == 1 ? 2880 : 3600;
  const int N = run.PageNo == 1 ? 23 : 29;
  const int kind = run.kind();
  c.pen.width = IniNumber("[枠太さ]=", 8);
  c.pen.style = PenStyle::Solid;
  const int corner = IniNumber("[角丸]=", 30);
  c.RoundRect(run.X(250), run.Y(T), run.X(2700), run.Y(T + H), corner, corner);
  c.pen.width = 1;
  for (int k = 1; k <= N; ++k) {
    // Only the line under the caption band uses the frame width.
    c.pen.width = k == 1 ? run.g.FrameWidth : 1;
    c.MoveTo(run.X(250), run.Y(T + 120 * k));
    // For a 受領書, the row lines below the caption stop at 2100, leaving the 受領印 column open.
    c.LineTo(run.X(kind == 3 && k >= 2 ? 2100 : 2700), run.Y(T + 120 * k));
  }
  c.pen.width = 1;
  if (run.shapeColumn) {
    c.pen.style = PenStyle::Dot;
    c.MoveTo(run.X(run.ShapeLeft), run.Y(T));
    c.LineTo(run.X(run.ShapeLeft), run.Y(T + H));
    c.pen.style = PenStyle::Solid;
  }
  for (int x : {1750, 1960, 2100, 2400}) {
    // A 受領書 has no line at 2400, so 受領印 spans from 2100 to 2700.
    if (x == 2400 && kind == 3) continue;
    c.MoveTo(run.X(x), run.Y(T));
    c.LineTo(run.X(x), run.Y(T + H));
  }
}

void DrawCaptions(Canvas& c, const Run& run) {
  const int kind = run.kind();
  c.font.name = sj("ＭＳ Ｐ明朝");
  // The fixed font, when set, replaces the default face.
  if (!run.FixedFont.empty()) c.font.name = run.FixedFont;
  c.font.size = 11;
  c.font.color = run.KindColor;
  const int y = run.Y(run.Band(c, TableTop(run), 120, sj("請求書")));
  if (run.shapeColumn) {
    run.centred(c, IniTextOr("[品名の変更]=", "品　　 　　　名"), 250, run.ShapeLeft, y);
    const std::string shape = IniTextOr("[形状]=", "形状・寸法");
    // Centred in ShapeWidth pixels starting at ShapeLeft, a span that ends at 1750.
    c.TextOut(Trunc((run.ShapeWidth - c.TextWidth(shape)) / 2.0 + run.ShapeLeft * run.sx() +
                    run.g.OffsetX),
              y, shape);
  } else {
    run.centred(c, IniTextOr("[品名の変更]=", "品　　  　　　　　名"), 250, 1750, y);
  }
  run.centred(c, IniTextOr("[数量]=", "数 量"), 1750, 1960, y);
  run.centred(c, IniTextOr("[単位]=", "単位"), 1960, 2100, y);
  if (kind == 3) {
    run.centred(c, sj("受　領　印"), 2100, 2700, y);
  } else {
    run.centred(c, IniTextOr("[単価]=", "単　価"), 2100, 2400, y);
    run.centred(c, IniTextOr("[金額]=", "金　額"), 2400, 2700, y);
  }
}

// Lowers the size one point at a time until the text fits or the size is 2. It never enlarges the
// text.
void Shrink(Canvas& c, const std::string& t, int limit) {
  while (c.TextWidth(t) > limit && c.font.size != 2) --c.font.size;
}

// Draws a shrunk text at x: one line in the band from 8 points on, else two lines at 8 points,
// kept to its column between the ruled lines at `cell` (units). centre: a one-line text
// centred in that column instead (total labels).
void DrawShrunk(Canvas& c, const Run& run, int Y, int x, const std::string& t, int limit,
                std::pair<double, double> cell, bool centre = false) {
  const int clear = CellClearance(run.g.FrameWidth);
  auto line = [&](int y, const std::string& s) {
    c.TextOutInCell(x, y, s, run.X(cell.first) + clear, run.X(cell.second) - clear,
                    CellOverflow::Cut);
  };
  auto oneLine = [&] {
    if (t.empty()) return;
    const int y = run.Y(run.Band(c, Y, 120, t));
    if (centre) run.centredIn(c, t, cell.first, cell.second, y);
    else line(y, t);
  };
  // A text still at 8 points or more after shrinking is drawn on one line.
  if (c.font.size >= 8) return oneLine();
  c.font.size = 8;
  const std::vector<std::string_view> chars = Chars(t);
  std::string head;
  size_t cut = 0;
  // Finds the first character at which the prefix exceeds the limit; cut is that index plus 1.
  for (size_t i = 0; i < chars.size(); ++i) {
    head.append(chars[i]);
    if (c.TextWidth(head) > limit) {
      cut = i + 1;
      break;
    }
  }
  if (cut == 0) return oneLine();  // a size set below 8 and a text that fits at 8: one line
  // Example: if the 12th character overflows (i 11, cut 12), the lines are CharSpan(t, 0, 11) at Y
  // + 15 and CharSpan(t, 11, 100) at Y + 65.
  line(run.Y(Y + 15), CharSpan(t, 0, cut - 1));
  line(run.Y(Y + 65), CharSpan(t, cut - 1, 100));
}

struct TotalLine {
  const char* label;
  std::optional<Currency> amount;  // none: the label alone
};

TotalLine TotalLineOf(const SmallSlipView& v, const FormNo2Totals& t, int n) {
  // An exempt slip ignores n. Its one line shows the amount only when the amount is nonzero.
  if (v.taxKind == kTaxExempt) {
    return {"合計金額", t.SlipAmountTotal.raw != 0 ? std::optional<Currency>(t.SlipAmountTotal)
                                                   : std::nullopt};
  }
  const Currency gross = t.SlipNetTotal + t.SlipTaxTotal;
  // Order for an added-tax slip: net, tax, gross.
  if (v.taxKind == kTaxAdded) {
    switch (n) {
      case 0: return {"税抜合計", t.SlipNetTotal};
      case 1: return {"消 費 税", t.SlipTaxTotal};
      default: return {"税込合計", gross};
    }
  }
  // For any other tax kind the order is gross, net, tax.
  switch (n) {
    case 0: return {"合計金額", gross};
    case 1: return {"税抜合計", t.SlipNetTotal};
    default: return {"消 費 税", t.SlipTaxTotal};
  }
}

// One row of the table at band Y; false when a 受領書 reaches its total lines (the kind ends).
bool DrawRow(Canvas& c, Run& run, const SmallSlipView& v, const Cells& grid, const FormNo2Totals& t,
             int Y) {
  const int kind = run.kind();
  // Rows up to R come from the grid; later rows are the total lines.
  const bool gridRow = run.Row <= run.R;
  const int row = run.Row;
  const RowFonts fonts;
  const uint32_t colour = TableColour();
  fonts.Item(c);
  c.font.color = colour;

  const bool shapeShown = gridRow && v.Sunpou && !Cell(grid, 4, row).empty();
  // The item column's width in units: up to ShapeLeft when this row shows a shape, else 1750 −
  // 250.
  double W = shapeShown ? run.ShapeLeft - 250 : 1500;
  std::string text;
  std::optional<TotalLine> total;
  if (gridRow) {
    text = Cell(grid, 2, row);
  } else {
    total = TotalLineOf(v, t, run.TotalLineNo);
    // Advanced modulo 3, and reset to 0 in RunFormNo2 at each new kind.
    run.TotalLineNo = (run.TotalLineNo + 1) % 3;
    text = sj(total->label);
    if (kind == 3) return false;  // a 受領書 prints no totals
  }
  int indent = 0;
  const std::string blank = sj("　");
  // Leading full-width spaces are removed and turned into an indent in pixels. Example: two spaces
  // 20 px wide each give an indent of 40.
  if (text.compare(0, blank.size(), blank) == 0) {
    const int bw = c.TextWidth(blank);
    size_t at = 0;
    while (text.compare(at, blank.size(), blank) == 0) {
      at += blank.size();
      indent += bw;
    }
    text = text.substr(at);
  }
  // The item width minus a 30-unit margin, in pixels, less the indent. Example: W 1500 and sx 2
  // give 2940 − indent.
  const int limit = Trunc((W - 30) * run.sx()) - indent;
  Shrink(c, text, limit);
  const int x = Trunc(260 * run.sx() + indent + run.g.OffsetX);
  if (gridRow) DrawShrunk(c, run, Y, x, text, limit, {250, shapeShown ? run.ShapeLeft : 1750});
  else DrawShrunk(c, run, Y, x, text, limit, {2100, 2400}, true);

  if (gridRow && run.shapeColumn) {
    // Resets the size, because Shrink may have lowered it for the item text.
    c.font.size = fonts.textSize;
    const std::string& shape = Cell(grid, 4, row);
    const int shapeLimit = Trunc(run.ShapeWidth - 20 * run.sx());
    Shrink(c, shape, shapeLimit);
    DrawShrunk(c, run, Y, run.X(run.ShapeLeft + 10), shape, shapeLimit, {run.ShapeLeft, 1750});
  }
  if (gridRow) {
    fonts.Numbers(c);
    if (const std::string& q = Cell(grid, 5, row); !q.empty())
      run.right(c, SlipQuantityText(q), 1770, 1940, run.Y(run.Band(c, Y, 120, q)));
    fonts.Text(c);
    const std::string& unit = Cell(grid, 6, row);
    // The unit is shrunk to its 140-unit column before centring.
    Shrink(c, unit, Trunc(140 * run.sx()));
    if (!unit.empty()) run.centred(c, unit, 1960, 2100, run.Y(run.Band(c, Y, 120, unit)));
  }
  // Only kinds 1, 2 and 4 print prices and amounts.
  if (kind != 1 && kind != 2 && kind != 4) return true;

  fonts.Numbers(c);
  if (gridRow)
    if (const std::string& p = Cell(grid, 7, row); !p.empty())
      run.right(c, SlipPriceText(p), 2110, 2390, run.Y(run.Band(c, Y, 120, p)));
  // A subtotal row is one whose column 1 holds 計, as written by SYOKEI_MAKE.
  const bool subtotal = gridRow && Cell(grid, 1, row) == sj("計");
  if (subtotal) {
    c.font.color = kBlue;
    fonts.Text(c);
    const std::string label = sj("-小計-");
    run.centred(c, label, 2100, 2400, run.Y(run.Band(c, Y, 120, label)));
    c.font.color = colour;
  }
  c.font.color = subtotal ? kBlue : colour;
  fonts.Numbers(c);
  std::string amount;
  if (gridRow) {
    const std::string& a = Cell(grid, 9, row);
    if (!a.empty()) {
      // Parsed amounts show up to two decimals, with a negative value as ▲ plus its absolute
      // value.
      if (const std::optional<Currency> value = Currency::parse(a))
        amount = value->raw < 0 ? sj("▲") + FormatFloat("###,##0.##", -*value)
                                : FormatFloat("###,##0.##", *value);
      else
        amount = a;  // no number: shown as typed
    }
  } else if (total->amount) {
    // Total lines without an amount leave the amount cell empty.
    amount = TotalText(*total->amount);
  }
  if (!amount.empty()) run.right(c, amount, 2410, 2690, run.Y(run.Band(c, Y, 120, amount)));
  return true;
}

}  // namespace

int FormNo2PageTotal(int lastRow, int totalLines) {
  // Total lines count as rows. Extra rows over 23 are divided by 29, rounding up. Example: 30 + 3
  // = 33 rows leaves 10 extra, (10 + 28) / 29 = 1, so 2 pages; 23 rows give 1 page.
  const int rows = lastRow + totalLines;
  if (rows <= 23) return 1;
  return (rows - 23 + 28) / 29 + 1;
}

SmallSlipOutcome RunFormNo2(Printer& printer, TPrintPreview* pp, const SmallSlipView& view,
                            const Cells& grid, const FormNo2Totals& totals,
                            const SmallSlipHooks& hooks) {
  SlipDevice device(printer, pp, "伝票");
  return GuardSlipJob<SmallSlipOutcome>(device, [&](SmallSlipOutcome& out) {
    printer.SetOrientation(PrinterOrientation::Portrait);
    ApplyPrinterFile(printer, "PRINT24.INI");
    // Shown on every call, continuous printing included.
    if (!dialogs().printerSetup(printer, SetupFor(pp != nullptr))) return;
    if (hooks.processEvents) hooks.processEvents();
    if (hooks.repaintGrid) hooks.repaintGrid();
    // Colour is switched on only when the printer reports the setting.
    if (printer.AvailableSettings() & Printer::kSettingColor) printer.SetColor(true);
    printer.ApplySettings();

    Run run;
    const PrinterGeometry g = printer.Geometry();
    ComputeFullSlipGeometry(run.g, g.printableWidth, g.printableHeight);
    ReadFullSlipRunSettings(run.g);
    const double shape = FloatOrDefault(Ini("[形状幅]="), 0);
    // Example: a shape width of 20 gives ShapeLeft 1750 − 280 = 1470 units and ShapeWidth 280 × sx
    // pixels.
    run.ShapeWidth = Trunc(shape * run.sx() * 14);
    run.ShapeLeft = 1750 - Trunc(shape * 14);
    run.shapeColumn = view.Sunpou && run.ShapeWidth > 0;
    // The printer file is written once the dialog is accepted, before any page is drawn.
    WritePrinterFile("PRINT24.INI", printer);
    out.setupPassed = true;

    run.TotalLines = view.taxKind == kTaxExempt ? 1 : 3;
    run.R = LastUsedRow(grid);
    run.KindString = TickedKinds(view, 4);

    device.BeginDoc();
    while (!run.KindString.empty()) {
      Canvas& c = device.canvas();
      // Each page starts at the header offset; DrawFirstPageHeader then switches to the body
      // offset.
      run.PageOffsetY = run.g.HeaderOffsetY;
      if (run.PageNo == 1) {
        // Recomputed at each kind's first page, since a 受領書 counts no total lines.
        run.PageTotal = FormNo2PageTotal(LastUsedRow(grid), run.KindTotalLines());
        DrawFirstPageHeader(c, run, view, totals);
      } else {
        // Only page 2 shifts down by a further 160 units; pages 3 and later use the header offset
        // alone.
        if (run.PageNo == 2) run.PageOffsetY = run.g.HeaderOffsetY + Trunc(160 * run.sy());
        DrawStrip(c, run, view);
      }
      c.font.name = sj("ＭＳ 明朝");
      c.font.size = 11;
      run.R = LastUsedRow(grid);
      // A slip without lines: every ticked kind gets its first page, without a table.
      bool kindDone = run.R == 0;
      bool pageDone = false;
      if (!kindDone) {
        DrawTableFrame(c, run);
        const int kind = run.kind();
        // The bank lines go only on the first page of kinds 2 and 4.
        if (run.PageNo == 1 && (kind == 2 || kind == 4)) DrawBank(c, run);
        DrawCaptions(c, run);
      }

      run.RowsOnPage = 0;
      // The first row band lies just below the caption band.
      int Y = TableTop(run) + 120;
      while (!kindDone && !pageDone) {
        if (!DrawRow(c, run, view, grid, totals, Y)) {
          kindDone = true;
          break;
        }
        Y += 120;
        ++run.RowsOnPage;
        ++run.Row;
        // The kind ends once Row passes R plus its total lines; otherwise the page ends when its
        // 23 or 29 rows are full.
        if (run.Row > run.R + run.KindTotalLines()) kindDone = true;
        else if ((run.PageNo == 1 && run.RowsOnPage >= 23) ||
                 (run.PageNo >= 2 && run.RowsOnPage >= 29))
          pageDone = true;
      }
      if (kindDone) {
        // The finished kind's digit is dropped. No new page follows the last kind, and the next
        // kind restarts its page, row and total-line counters.
        run.KindString.erase(0, 1);
        if (run.KindString.empty()) break;
        device.NewPage();
        run.PageNo = 1;
        run.Row = 1;
        run.TotalLineNo = 0;
      } else {
        // The same kind continues on the next page, and Row carries over.
        device.NewPage();
        ++run.PageNo;
      }
    }
    device.EndDoc();
  });
}

SmallSlipOutcome PRINT_SEQ(const SmallSlipView& view, const Cells& grid, const FormNo2Totals& totals,
                           const SmallSlipHooks& hooks) {
  // Draws straight to the printer, with no recorder.
  return RunFormNo2(Printer::instance(), nullptr, view, grid, totals, hooks);
}

SmallSlipOutcome PP_PRINT_SEQ(TPrintPreview& PP1, const SmallSlipView& view, const Cells& grid,
                              const FormNo2Totals& totals, const SmallSlipHooks& hooks) {
  // Records the same pages on the given preview.
  return RunFormNo2(Printer::instance(), &PP1, view, grid, totals, hooks);
}

}  // namespace vm
