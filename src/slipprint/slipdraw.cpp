// The drawing of one small slip: title and frames, number, date and addressee, sender block,
// greeting with the line table, line rows, totals box and bank transfer box.
#include "slipprint/slipdraw.h"

#include <optional>
#include <vector>

#include "platform/canvas.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/inifile.h"

namespace vm::slip {

// Every setting these helpers read comes from kPrintIni.
std::string Ini(const IniKey& key) { return INI_IN(kPrintIni, key); }

// Only the exact text "1" counts as on.
bool IniOn(const IniKey& key) { return Ini(key) == "1"; }

// Returns def when the value is empty or not a number.
int IniNumber(const IniKey& key, int def) { return StrToIntDef(Ini(key), def); }

std::string FixedTextFont() {
  std::string v = Ini("[固定文字ﾌｫﾝﾄFONT]=");
  return v.empty() ? sj("ＭＳ ゴシック") : v;
}

// Kinds 1–6 map in order to their colour keys, each with a default; any other kind gives 0. For
// example, kind 3 with no setting gives 0x4080FF.
uint32_t KindColour(int kind) {
  struct KindKey {
    IniKey key;
    int def;
  };
  static const KindKey keys[] = {
      {"[納品書色]=", 0x008000}, {"[請求書色]=", 0x800000}, {"[受領書色]=", 0x4080FF},
      {"[伝票控色]=", 0x000000}, {"[発注書色]=", 0x800000}, {"[見積依頼書色]=", 0x008000},
  };
  if (kind < 1 || kind > 6) return 0;
  const KindKey& k = keys[kind - 1];
  return static_cast<uint32_t>(IniNumber(k.key, k.def));
}

uint32_t DataColour() {
  std::string v = Ini("[データ文字色]=");
  // "[DATA色]=" is read only when "[データ文字色]=" is empty; neither being a number gives 0.
  if (v.empty()) v = Ini("[DATA色]=");
  return static_cast<uint32_t>(StrToIntDef(v, 0));
}

// Measures a growing prefix one character at a time. Returns the 1-based position of the first
// character that takes the width past limit, or 0 when the whole text fits, which includes empty
// text.
size_t FirstOverflowChar(Canvas& c, std::string_view text, int limit) {
  const std::vector<std::string_view> chars = Chars(text);
  std::string head;
  for (size_t i = 0; i < chars.size(); ++i) {
    head.append(chars[i]);
    if (c.TextWidth(head) > limit) return i + 1;
  }
  return 0;
}

std::vector<std::string> FitBankLines(Canvas& c, const SlipCompanySettings& s, double limit) {
  // size() counts bytes of the CP932 text: 60 or more gives 8 points, and more than 70 gives 7.
  const size_t len = s.BankLine.size();
  if (len >= 60) c.font.size = 8;
  if (len > 70) c.font.size = 7;
  const std::string holder2 = Ini("[名義2]="), bank2 = Ini("[振込先2]=");
  const std::string secondLine = bank2 + sj("　") + Ini("[口座番号2]=");
  // At most one point is taken off, for the first of the four lines found too wide.
  for (const std::string* t : {&s.BankLine, &s.AccountHolder, &secondLine, &holder2}) {
    if (c.TextWidth(*t) > limit) {
      --c.font.size;
      break;
    }
  }
  // With both a second bank and a second holder, the size is fixed at 6, overriding the steps
  // above.
  if (!holder2.empty() && !bank2.empty()) c.font.size = 6;
  // The line order depends on the second account. With a second holder: bank, holder, second bank,
  // second holder. With a second bank only: bank, second bank, holder.
  if (!holder2.empty()) return {s.BankLine, s.AccountHolder, secondLine, holder2};
  if (!bank2.empty()) return {s.BankLine, secondLine, s.AccountHolder};
  return {s.BankLine, s.AccountHolder};
}

// The first n characters of s, or from character `from` on at most n characters.
std::string CharSpan(std::string_view s, size_t from, size_t n) {
  // Counts characters with charLength and stops after from + n of them. For example, a 5-character
  // text with from 3 and n 100 yields characters 3 and 4.
  std::string out;
  size_t k = 0;
  for (size_t i = 0; i < s.size() && k < from + n;) {
    const size_t len = charLength(s, i);
    if (k >= from) out.append(s.substr(i, len));
    i += len;
    ++k;
  }
  return out;
}

// Each UTF-8 literal is converted with sj before comparing, so v is compared as CP932.
bool IsOneOf(const std::string& v, std::initializer_list<const char*> utf8Texts) {
  for (const char* t : utf8Texts)
    if (v == sj(t)) return true;
  return false;
}

// Kinds 5 and 6 take their greeting from the caption text. A caption not in the lists gives an
// empty greeting, and callers then draw none.
std::string Greeting(int kind, const SmallSlipView& v) {
  switch (kind) {
    case 1:
    case 4: return sj("下記の通り納品申し上げます。");
    case 2: return sj("下記の通り請求申し上げます。");
    case 3: return sj("下記の通り納品致しました。");
    case 5:
      if (IsOneOf(v.HATYUUCaption, {"発　注　書", "発注書", "発 注 書"}))
        return sj("下記の通り発注いたします。");
      if (IsOneOf(v.HATYUUCaption, {"注　文　書", "注文書", "注 文 書"}))
        return sj("下記の通り注文いたします。");
      return {};
    case 6:
      if (IsOneOf(v.IRAICaption, {"見積依頼書", "見積り依頼書", "見 積 依 頼 書"}))
        return sj("下記項目の見積をお願い致します。");
      return {};
    default: return {};
  }
}

namespace {

// --- title and frames -------------------------------------------------------------------------

// The address frame's place, also when it is not drawn.
DeviceBox AddressFrameBox(const SmallSlipRun& r) {
  const Px p{r};
  // The horizontal frame shift applies only when a vertical shift is set.
  const int fx = r.AddressFrameShiftY != 0 ? r.AddressFrameShiftX : 0;
  return {Trunc(250 * p.sx() + fx + r.OriginX),
          Trunc(274 * p.sy() + r.AddressFrameShiftY + r.SlipTop),
          Trunc(1490 * p.sx() + fx + r.OriginX), p.Y(760)};
}

// Uses the same title centring as DrawSlipTitle, with the run's frame shift and origin. The page
// pen is set before the frame, which draws with it.
void DrawSlipHead(Canvas& c, const SmallSlipRun& r, const SmallSlipView& v) {
  const Px p{r};
  c.font.name = FixedTextFont();
  c.font.size = 18;
  c.font.color = KindColour(r.CurrentKind);

  const std::string title = SlipTitle(r.CurrentKind, v);
  const int w = c.TextWidth(title);
  int x, y;
  if (IniOn("[住所枠窓付き封筒用]=")) {
    x = Trunc((690 * p.sx() - r.AddressFrameShiftX - w) / 2 +
              (1490 * p.sx() + r.AddressFrameShiftX) + r.OriginX);
    y = p.Y(110);
  } else {
    x = Trunc((1240 * p.sx() - w) / 2 + 250 * p.sx() + r.OriginX);
    y = p.Y(137);
  }
  c.TextOut(x, y, title);

  c.pen.color = KindColour(r.CurrentKind);
  c.pen.width = r.FrameWidth;
  c.pen.style = PenStyle::Solid;

  if (Ini("[住所枠印刷]=") == sj("無し")) return;
  const DeviceBox f = AddressFrameBox(r);
  c.RoundRect(f.left, f.top, f.right, f.bottom, r.FrameRadius, r.FrameRadius);
}

// --- number, date and addressee -----------------------------------------------------------------

void DrawNumberDateAddressee(Canvas& c, const SmallSlipRun& r, const SmallSlipView& v) {
  const Px p{r};
  // Only the upper slip of the five-line form uses 11 points for number, date and addressee; the
  // others use 10.
  c.font.size = (r.form == SmallSlipForm::FiveLine && !r.lowerSlip) ? 11 : 10;
  const bool era = IniOn("[年号印刷]=");
  DrawNumberDateLabelTexts(c, p, v, era);
  DrawSlipNumberText(c, p, v, r.SlipNumberPrefix, r.RowGroupNumber);
  DrawSlipDateTexts(c, p, v, era);
  DrawAddresseeTexts(c, p, v, r.AddressFrameShiftX, r.AddressTextShiftY, AddressFrameBox(r),
                     r.FrameWidth);
}

// --- sender block -------------------------------------------------------------------------------

void DrawSenderBlock(Canvas& c, const SmallSlipRun& r, const SmallSlipView& v) {
  // The logo, free texts and company lines all start in the kind colour. The company lines stand
  // at 1700 units, and the texts keep to the whole printable page.
  const Px p{r};
  c.font.color = KindColour(r.CurrentKind);
  DrawSlipLogo(c, p, v);
  const DeviceBox paper{0, 0, r.DevicePageWidth, r.DevicePageHeight};
  DrawFreeTexts(c, p, paper);
  DrawCompanyTexts(c, p, r, 1700, paper);
}

// --- greeting, line table and headings ----------------------------------------------------------

int FrameBottom(const SmallSlipRun& r) { return r.form == SmallSlipForm::FiveLine ? 1550 : 1790; }

// The table runs from 830 units down to FrameBottom, with a rule every 120 units from 950. For
// kind 3, rules after the first stop at 2000, leaving the stamp column open.
void DrawGreetingAndTable(Canvas& c, const SmallSlipRun& r, const SmallSlipView& v) {
  const Px p{r};
  const int kind = r.CurrentKind;
  const int B = FrameBottom(r);
  c.font.size = 9;
  ApplyFace(c, "[固定文字ﾌｫﾝﾄFONT]=");
  if (!IniOn("[下記]=")) {
    const std::string g = Greeting(kind, v);
    if (!g.empty()) c.TextOut(p.X(300), p.Y(770), g);
  }

  c.RoundRect(p.X(250), p.Y(830), p.X(2700), p.Y(B), r.FrameRadius, r.FrameRadius);
  for (int k = 0; k < r.RowsPerSlip(); ++k) {
    const int y = 950 + 120 * k;
    // Both pen widths keep the style left by DrawSlipHead, which is solid.
    c.pen.width = k == 0 ? r.FrameWidth : 2;
    c.MoveTo(p.X(250), p.Y(y));
    c.LineTo(p.X(kind == 3 && k > 0 ? 2000 : 2700), p.Y(y));
  }
  if (r.ShapeWidth != 0) {
    c.pen.style = PenStyle::Dot;
    c.pen.width = 1;
    const int x = Trunc(1600 * p.sx() + r.OriginX - r.ShapeWidth);
    c.MoveTo(x, p.Y(830));
    c.LineTo(x, p.Y(B));
    c.pen.style = PenStyle::Solid;
    c.pen.width = r.FrameWidth;
  }
  for (int x : {1600, 1854, 2000, 2340}) {
    if (x == 2340 && kind == 3) continue;
    c.MoveTo(p.X(x), p.Y(830));
    c.LineTo(p.X(x), p.Y(B));
  }

  c.font.color = KindColour(kind);
  c.font.size = 11;
  const int h = c.TextHeight(sj("請求書"));
  // The captions are centred in the 120-unit band from 830, converted to pixels and back with
  // truncation.
  const int top = 830 + Trunc(Trunc((120 * p.sy() - h) / 2) / p.sy());
  const int y = p.Y(top);
  auto centred = [&](const std::string& t, double x0, double width) {
    const int w = c.TextWidth(t);
    c.TextOut(Trunc((width * p.sx() - w) / 2 + x0 * p.sx() + r.OriginX), y, t);
  };
  const int sw = r.ShapeWidth;
  // Without a setting, the default caption's spacing depends on whether a shape column is present.
  const std::string item = IniTextOr("[品名の変更]=", sw == 0 ? "品　　  　　　　　名" : "品　　 　　　名");
  if (sw == 0) {
    centred(item, 250, 1350);
  } else {
    const int w = c.TextWidth(item);
    c.TextOut(Trunc((1350 * p.sx() - sw - w) / 2 + 250 * p.sx() + r.OriginX), y, item);
    const std::string shape = IniTextOr("[形状]=", "形状・寸法");
    const int ws = c.TextWidth(shape);
    // The shape caption is centred in the shape column, which ends at 250 + 1350 = 1600 units.
    c.TextOut(Trunc(static_cast<double>(sw - ws) / 2 + 250 * p.sx() + 1350 * p.sx() - sw + r.OriginX),
              y, shape);
  }
  centred(IniTextOr("[数量]=", "数 量"), 1600, 254);
  centred(IniTextOr("[単位]=", "単位"), 1854, 146);
  if (kind != 3) {
    centred(IniTextOr("[単価]=", "単　価"), 2000, 340);
    centred(IniTextOr("[金額]=", "金　額"), 2340, 360);
  } else {
    centred(sj("受　領　印"), 2000, 700);
  }
}

// --- line rows ----------------------------------------------------------------------------------

// Device y of a one-line text centred in the row at rowY.
int CentredY(Canvas& c, const Px& p, int rowY) {
  // Measures the current font's height with an empty text, so the centring follows the size set
  // just before.
  const int h = c.TextHeight({});
  const int off = Trunc(Trunc((120 * p.sy() - h) / 2) / p.sy());
  return p.Y(rowY + off);
}

// Draws a fitted text at x: one line from size 8 on, else two lines at size 8 split before the
// first character that crosses the fit width. The lines keep to their column, the device x
// cellLeft to cellRight.
void DrawFitted(Canvas& c, const Px& p, int rowY, int x, const std::string& text, int fit,
                int cellLeft, int cellRight) {
  // Unlike the full-page form, the floor here is always 8 points.
  if (c.font.size >= 8) {
    if (!text.empty())
      c.TextOutInCell(x, CentredY(c, p, rowY), text, cellLeft, cellRight, CellOverflow::Cut);
    return;
  }
  c.font.size = 8;
  const size_t t = FirstOverflowChar(c, text, fit);
  if (t == 0) {
    // The whole text fits at 8 points (a starting size below 8): there is nothing to split.
    if (!text.empty())
      c.TextOutInCell(x, CentredY(c, p, rowY), text, cellLeft, cellRight, CellOverflow::Cut);
    return;
  }
  c.TextOutInCell(x, p.Y(rowY + 15), CharSpan(text, 0, t - 1), cellLeft, cellRight,
                  CellOverflow::Cut);
  c.TextOutInCell(x, p.Y(rowY + 65), CharSpan(text, t - 1, 100), cellLeft, cellRight,
                  CellOverflow::Cut);
}

SlipRowSums DrawLineRows(Canvas& c, const SmallSlipRun& r, const SmallSlipView& v) {
  const Px p{r};
  SlipRowSums sums;
  const int kind = r.CurrentKind;
  const std::string wideSpace = sj("　");
  int rowY = 950;
  int row = r.SlipFirstRow;
  // Draws at most RowsPerSlip rows from SlipFirstRow, 120 units apart from y 950.
  for (int left = r.RowsPerSlip(); left > 0; --left, ++row) {
    const RowFonts fonts;

    // Item name, indented by its leading full-width spaces.
    fonts.Item(c);
    const bool shapeShown = !v.cell(4, row).empty() && v.Sunpou;
    const int nameRight = shapeShown ? r.ItemColumnRightShaped : r.ItemColumnRight;
    std::string name = v.cell(2, row);
    int indent = 0;
    if (name.compare(0, wideSpace.size(), wideSpace) == 0) {
      size_t i = 0;
      int count = 0;
      while (name.compare(i, wideSpace.size(), wideSpace) == 0) {
        i += wideSpace.size();
        ++count;
      }
      indent = count * c.TextWidth(wideSpace);
      // A name made only of blanks keeps its text; the indent still counts every blank.
      if (i < name.size()) name = CharSpan(std::string_view(name).substr(i), 0, 256);
    }
    // The room runs from 280 units to the item column's right edge, less the indent in pixels.
    int fit = Trunc((nameRight - 280) * p.sx()) - indent;
    ShrinkToFit(c, name, fit);
    // The shape column, when shown, begins at its dotted line.
    const int shapeRule = Trunc(1600 * p.sx() + r.OriginX - r.ShapeWidth);
    DrawFitted(c, p, rowY, Trunc(260 * p.sx() + indent + r.OriginX), name, fit,
               p.X(250) + CellClearance(r.FrameWidth), shapeShown ? shapeRule : p.X(1600));

    // Shape and size.
    if (r.ShapeWidth > 0 && v.Sunpou) {
      c.font.size = fonts.textSize;
      fit = Trunc(r.ShapeWidth - 20 * p.sx());
      const std::string& shape = v.cell(4, row);
      ShrinkToFit(c, shape, fit);
      DrawFitted(c, p, rowY, Trunc(1610 * p.sx() + r.OriginX - r.ShapeWidth), shape, fit,
                 shapeRule + 1, p.X(1600));
    }

    // A cell that is no number formats to nothing and leaves its place blank. A number keeps to
    // its column from L on (units).
    auto rightAligned = [&](double L, double R, const std::string& t) {
      if (!t.empty()) c.TextOutInCell(p.RX(R, c.TextWidth(t)), CentredY(c, p, rowY), t, p.X(L), p.X(R));
    };

    fonts.Numbers(c);
    if (const std::string& q = v.cell(5, row); !q.empty()) rightAligned(1620, 1834, SlipQuantityText(q));

    // Unit, shrunk to its column and never split.
    fonts.Text(c);
    const std::string& unit = v.cell(6, row);
    ShrinkToFit(c, unit, Trunc(140 * p.sx()));
    if (!unit.empty())
      c.TextOut(Trunc(1854 * p.sx() + (146 * p.sx() - c.TextWidth(unit)) / 2 + r.OriginX),
                CentredY(c, p, rowY), unit);

    if (kind != 3) {
      fonts.Numbers(c);
      // Kinds below 5 read price column 7 and amount column 9, and kind 5 reads 8 and 10. Any
      // other kind prints neither.
      const int priceCol = kind < 5 ? 7 : kind == 5 ? 8 : 0;
      if (priceCol != 0)
        if (const std::string& pr = v.cell(priceCol, row); !pr.empty())
          rightAligned(2020, 2320, SlipPriceText(pr));

      const int amountCol = kind < 5 ? 9 : kind == 5 ? 10 : 0;
      if (amountCol != 0) {
        if (const std::string& cellText = v.cell(amountCol, row); !cellText.empty()) {
          // No number: printed as nothing and added to nothing.
          if (const std::optional<Currency> a = Currency::parse(cellText)) {
            sums.amount += *a;
            // Kind 5 collects its taxable amount as taxableCost, and DrawTotalsValues reads that
            // for kind 5.
            if (v.cell(3, row) != "1") (kind == 5 ? sums.taxableCost : sums.taxable) += *a;
            rightAligned(2370, 2670, SlipAmountText(*a));
          }
        }
      }
    }

    rowY += 120;
    // Stops at the last grid row even when the slip has rows left.
    if (row >= v.RowCount() - 1) break;
  }
  return sums;
}

// --- totals box ---------------------------------------------------------------------------------

bool ExemptLayout(const SmallSlipRun& r, const SmallSlipView& v) {
  const int k = r.CurrentKind;
  // Kinds 3 and 6 never use the exempt layout.
  return v.taxKind == kTaxExempt && (k == 1 || k == 2 || k == 4 || k == 5);
}

// Moves the two stamp boxes and the dotted box 120 units up. This happens only on the five-line
// A5-box slip for kinds 2 and 4, and only when a bank or holder is set.
int BankRoomShift(const SmallSlipRun& r) {
  if (r.form != SmallSlipForm::FiveLine || !r.A5Box) return 0;
  if (r.CurrentKind != 2 && r.CurrentKind != 4) return 0;
  return (!Ini("[振込先]=").empty() || !Ini("[名義]=").empty()) ? 120 : 0;
}

void DrawTotalsFrame(Canvas& c, const SmallSlipRun& r, const SmallSlipView& v) {
  const Px p{r};
  const int kind = r.CurrentKind;
  const bool exempt = ExemptLayout(r, v);
  const bool includedCaption = v.taxKind == kTaxIncluded && IniOn("[内税表示]=");
  auto frame = [&](int x1, int y1, int x2, int y2) {
    c.RoundRect(p.X(x1), p.Y(y1), p.X(x2), p.Y(y2), r.FrameRadius, r.FrameRadius);
  };
  // On the five-line form the totals stack in one column from 1550, with captions right-aligned at
  // 2320. Two stamp boxes stand at 1380 and 1620.
  if (r.form == SmallSlipForm::FiveLine) {
    if (kind != 3) {
      auto caption = [&](const char* t, int y) {
        const std::string s = sj(t);
        c.TextOut(p.RX(2320, c.TextWidth(s)), p.Y(y), s);
      };
      if (exempt) {
        caption("合計金額", 1590);
      } else {
        caption("税抜合計", 1590);
        caption(includedCaption ? "内税額" : "消費税額", 1710);
        caption("税込合計", 1830);
      }
    }
    c.font.color = DataColour();
    c.pen.width = r.FrameWidth;
    if (kind != 3) {
      frame(2340, 1550, 2700, 1670);
      if (!exempt) {
        frame(2340, 1670, 2700, 1790);
        frame(2340, 1790, 2700, 1910);
      }
    }
    c.pen.width = 2;
    const int s = BankRoomShift(r);
    frame(1380, 1710 - s, 1580, 1910 - s);
    frame(1620, 1710 - s, 1820, 1910 - s);
    return;
  }

  // Other forms put the totals in one row, 1790–1910, like the full-page slip; exempt slips draw
  // only the last two boxes.
  c.pen.width = r.FrameWidth;
  if (kind != 3) {
    static const int threePart[][2] = {{1340, 1440}, {1440, 1790}, {1790, 1890},
                                       {1890, 2240}, {2240, 2340}, {2340, 2700}};
    for (size_t i = exempt ? 4 : 0; i < 6; ++i) frame(threePart[i][0], 1790, threePart[i][1], 1910);
    auto pair = [&](int cellLeft, const char* upper, const char* lower) {
      c.TextOut(p.X(cellLeft + 20), p.Y(1798), sj(upper));
      c.TextOut(p.X(cellLeft + 20), p.Y(1848), sj(lower));
    };
    if (exempt) {
      pair(2240, "合", "計");
    } else {
      pair(1340, "税", "抜");
      if (includedCaption) pair(1790, "内", "税");
      else pair(1790, "税", "額");
      if (IniOn("[合計印刷]=")) pair(2240, "合", "計");
      else pair(2240, "税", "込");
    }
  }
  // Ends in the data colour, ready for the figures.
  c.font.color = DataColour();
}

void DrawTotalsValues(Canvas& c, const SmallSlipRun& r, const SmallSlipView& v,
                      const SlipRowSums& sums) {
  const Px p{r};
  const int kind = r.CurrentKind;
  const bool five = r.form == SmallSlipForm::FiveLine;
  int rowY = five ? 1580 : 1820;
  if (five) {
    c.pen.width = 1;
    c.pen.style = PenStyle::Dot;
    const int s = BankRoomShift(r);
    // The dotted box is drawn before the kind check, so kinds 3 and 6 get it too.
    c.RoundRect(p.X(250), p.Y(1580), p.X(1300), p.Y(1910 - s), r.FrameRadius, r.FrameRadius);
  }
  if (kind == 3 || kind == 6) return;
  const Currency A = sums.amount;
  // A zero total is skipped only when ZeroPrint is 0.
  if (A.raw == 0 && v.ZeroPrint == 0) return;
  const Currency T = kind == 5 ? sums.taxableCost : sums.taxable;
  // Brackets apply only to kinds 1, 2 and 4.
  const bool brackets = IniOn("[かっこ]=") && (kind == 1 || kind == 2 || kind == 4);
  const TotalsTexts t = SlipTotalsTexts(v.taxKind, v.CurrentRoundingMode, A, T, brackets);
  // Each figure keeps to its box from L on (units), as far from its left side as from its right.
  auto put = [&](double L, double R, int y, const std::string& s) {
    c.TextOutInCell(p.RX(R, c.TextWidth(s)), p.Y(y), s, p.X(L), p.X(R));
  };
  // The exempt layout prints only the gross figure, in the first box.
  if (ExemptLayout(r, v)) {
    put(2370, 2670, rowY, t.gross);
    return;
  }
  if (five) {
    put(2370, 2670, rowY, t.net);
    rowY += 120;
    put(2370, 2670, rowY, t.tax);
    rowY += 120;
    put(2370, 2670, rowY, t.gross);
  } else {
    put(1470, 1760, rowY, t.net);
    put(1920, 2210, rowY, t.tax);
    put(2370, 2670, rowY, t.gross);
  }
}

// --- bank transfer box --------------------------------------------------------------------------

void DrawBankBox(Canvas& c, const SmallSlipRun& r) {
  const Px p{r};
  const int kind = r.CurrentKind;
  const bool five = r.form == SmallSlipForm::FiveLine;
  c.font.size = 9;
  if (kind >= 1 && kind <= 6) c.font.color = KindColour(kind);
  if (kind == 2 || kind == 4)
    DrawBankLines(c, p, r, five ? (r.A5Box ? 1805 : 1920) : 1820 - 25, five ? 260 : 250);
  if (five) return;
  c.font.size = 11;
  // Outside the five-line form, kind 5 gets the "[発注書]=" note from HATTYU.INI, in the "[発注書色]="
  // colour.
  c.font.color = static_cast<uint32_t>(IniNumber("[発注書色]=", 0x800000));
  ApplyFace(c, "[固定文字ﾌｫﾝﾄFONT]=");
  if (kind == 5) {
    const std::string note = INI_IN("HATTYU.INI", "[発注書]=");
    if (!note.empty()) c.TextOut(p.X(250), p.Y(1820), note);
  }
}

}  // namespace

}  // namespace vm::slip

namespace vm {

const std::string& SmallSlipView::cell(int col, int row) const {
  static const std::string empty;
  // Any out-of-range row or column yields a shared empty string, so callers can read past the grid
  // without checks.
  if (row < 0 || row >= RowCount() || col < 0) return empty;
  const std::vector<std::string>& r = grid[static_cast<size_t>(row)];
  return col < static_cast<int>(r.size()) ? r[static_cast<size_t>(col)] : empty;
}

SlipRowSums DrawSmallSlip(Canvas& c, const SmallSlipRun& run, const SmallSlipView& view) {
  using namespace slip;
  // DrawTotalsFrame runs before the rows and ends in the data colour. DrawTotalsValues needs the
  // sums, so it must follow DrawLineRows.
  DrawSlipHead(c, run, view);
  DrawNumberDateAddressee(c, run, view);
  DrawSenderBlock(c, run, view);
  DrawGreetingAndTable(c, run, view);
  DrawTotalsFrame(c, run, view);
  const SlipRowSums sums = DrawLineRows(c, run, view);
  DrawTotalsValues(c, run, view, sums);
  DrawBankBox(c, run);
  return sums;
}

}  // namespace vm
