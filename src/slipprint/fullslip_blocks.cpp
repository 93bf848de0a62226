// The header blocks of the full-page slip: title, address frame, number and date, customer
// block, logo, TEXT lines, company block, bank block and punch mark.
#include <vector>

#include "platform/canvas.h"
#include "platform/datetime.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/inifile.h"
#include "slipprint/fullslip.h"
#include "slipprint/slipdraw.h"

namespace vm {

using namespace slip;

int FullSlipRun::X(double x) const { return Trunc(x * sx() + OffsetX); }
int FullSlipRun::Y(double y, int y0) const { return Trunc(y * sy() + y0); }

namespace {

// A face key replaces the face only when it is set.
void ApplyFace(Canvas& c, std::string_view utf8Key) {
  if (std::string f = Ini(utf8Key); !f.empty()) c.font.name = f;
}

// A base position moved by a key of 14-unit steps.
double Moved(std::string_view utf8Key, int base) {
  return static_cast<double>(IniNumber(utf8Key, 0)) * 14 + base;
}

// Lays the narrower TEXT line over the width of the wider one by widening every gap alike.
void SpreadTextOut(Canvas& c, const FullSlipRun& r, const std::string& s, double x, int y,
                   int wideWidth) {
  const std::vector<std::string_view> chars = Chars(s);
  const int n = static_cast<int>(chars.size());
  if (n <= 1) {  // no gap to widen: the one character stands at its place
    c.TextOut(r.X(x), y, s);
    return;
  }
  const int gap = (wideWidth - c.TextWidth(s)) / (n - 1);
  double z = 0;
  for (std::string_view ch : chars) {
    c.TextOut(Trunc(x * r.sx() + r.OffsetX + z), y, ch);
    z += c.TextWidth(ch) + gap;
  }
}

}  // namespace

void DrawSlipTitle(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int kind, int y0) {
  c.font.name = FixedTextFont();
  c.font.size = 18;
  c.font.bold = false;
  c.font.color = KindColour(kind);
  static const char* keys[] = {"[納品書]=", "[請求書]=", "[受領書]=",
                               "[伝票控]=", "[注文書]=", "[見積依頼書]="};
  static const char* builtin[] = {"納　品　書", "請　求　書", "受　領　書", "伝　票　控"};
  std::string title = (kind >= 1 && kind <= 6) ? Ini(keys[kind - 1]) : std::string();
  if (title.empty()) {
    if (kind >= 1 && kind <= 4) title = sj(builtin[kind - 1]);
    else if (kind == 5) title = v.HATYUUCaption;
    else if (kind == 6) title = v.IRAICaption;
  }
  const int w = c.TextWidth(title);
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

void DrawAddressFrame(Canvas& c, const FullSlipRun& r, int y0) {
  if (Ini("[住所枠印刷]=") == sj("無し")) return;
  c.RoundRect(Trunc(250 * r.sx() + r.FrameOffsetX + r.OffsetX),
              Trunc(274 * r.sy() + r.FrameTopOffsetY + y0),
              Trunc(1490 * r.sx() + r.FrameOffsetX + r.OffsetX), r.Y(760, y0), r.FrameRadius,
              r.FrameRadius);
}

void DrawNumberDateLabels(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int y0) {
  ApplyFace(c, "[固定文字ﾌｫﾝﾄFONT]=");
  c.font.size = 10;
  c.font.bold = false;
  c.TextOut(r.X(2180), r.Y(137, y0), sj("伝票№"));
  if (IniOn("[年号印刷]=")) c.TextOut(r.X(2090), r.Y(220, y0), FormatDateTime("gg", v.DTP1));
  c.TextOut(r.X(2300), r.Y(220, y0), sj("年"));
  c.TextOut(r.X(2450), r.Y(220, y0), sj("月"));
  c.TextOut(r.X(2600), r.Y(220, y0), sj("日"));
}

void DrawSlipNumber(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int groupNumber,
                    int y0) {
  c.font.color = DataColour();
  ApplyFace(c, "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
  c.font.size = IniNumber("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 11);
  std::string number = v.OLD_NUM.empty() ? r.SlipNumberPrefix + v.Bangou : v.OLD_NUM;
  if (groupNumber >= 2) number += "-" + std::to_string(groupNumber);
  c.TextOut(r.X(2360), r.Y(137, y0), number);
}

void DrawSlipDate(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int y0) {
  if (v.DATE_CHECK) return;
  const int y = r.Y(220, y0);
  if (IniOn("[年号印刷]=")) c.TextOut(r.X(2230), y, FormatDateTime("e", v.DTP1));
  else c.TextOut(r.X(2180), y, FormatDateTime("yyyy", v.DTP1));
  const std::string m = FormatDateTime("m", v.DTP1);
  c.TextOut(r.X(m.size() >= 2 ? 2390 : 2410), y, m);
  const std::string d = FormatDateTime("d", v.DTP1);
  c.TextOut(r.X(d.size() >= 2 ? 2540 : 2560), y, d);
}

void DrawCustomerBlock(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int kind,
                       int y0) {
  c.font.color = DataColour();
  ApplyFace(c, "[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
  c.font.size = IniNumber("[顧客名SIZE]=", 10);
  auto ax = [&](double x) { return Trunc(x * r.sx() + r.FrameOffsetX + r.OffsetX); };
  auto ay = [&](double y) { return Trunc(y * r.sy() + y0 + r.AddressTextOffsetY); };
  if (!v.YUBIN.empty())
    c.TextOut(ax(300), ay(340), v.YUBIN.size() > 8 ? v.YUBIN : sj("〒") + v.YUBIN);
  const std::string gap = "   ";
  if (!v.NAME2.empty()) {
    c.TextOut(ax(300), ay(410), v.ADD1);
    c.TextOut(ax(320), ay(480), v.ADD2);
    c.TextOut(ax(320), ay(550), v.NAME1);
    c.TextOut(ax(320), ay(620), v.NAME2 + gap + v.KEISYOU);
  } else {
    c.TextOut(ax(300), ay(430), v.ADD1);
    c.TextOut(ax(320), ay(510), v.ADD2);
    c.TextOut(ax(320), ay(590), v.NAME1 + gap + v.KEISYOU);
  }
  c.font.color = KindColour(kind);
}

void DrawLogo(Canvas& c, const FullSlipRun& r, const SmallSlipView& v, int y0) {
  if (v.LogoBitmap.isNull()) return;
  try {
    c.Draw(r.X(Moved("[ロゴLEFT]=", 1700)), r.Y(Moved("[ロゴTOP]=", 200), y0), v.LogoBitmap);
  } catch (...) {
    // a picture that cannot be drawn leaves its place empty; the page goes on
  }
}

void DrawTextLines(Canvas& c, const FullSlipRun& r, int kind, int y0,
                   std::optional<uint32_t> colour) {
  c.font.name = sj("ＭＳ ゴシック");
  c.font.bold = false;
  c.font.size = IniNumber("[TEXT1SIZE]=", 6);
  ApplyFace(c, "[TEXT1FONT]=");
  c.font.color = colour ? *colour : KindColour(kind);
  const std::string t1 = Ini("[TEXT1]="), t2 = Ini("[TEXT2]=");
  const double x1 = Moved("[TEXT1LEFT]=", 1700), x2 = Moved("[TEXT2LEFT]=", 1700);
  const int y1 = r.Y(Moved("[TEXT1TOP]=", 280), y0), y2 = r.Y(Moved("[TEXT2TOP]=", 320), y0);
  if (!t1.empty() && !t2.empty()) {
    const int w1 = c.TextWidth(t1), w2 = c.TextWidth(t2);
    if (w1 == w2) {
      c.TextOut(r.X(x1), y1, t1);
      c.TextOut(r.X(x2), y2, t2);
    } else if (w1 > w2) {
      c.TextOut(r.X(x1), y1, t1);
      SpreadTextOut(c, r, t2, x2, y2, w1);
    } else {
      c.TextOut(r.X(x2), y2, t2);
      SpreadTextOut(c, r, t1, x1, y1, w2);
    }
  } else if (!t1.empty()) {
    c.TextOut(r.X(x1), y1, t1);
  } else if (!t2.empty()) {
    c.TextOut(r.X(x2), y2, t2);
  }
}

void DrawCompanyBlock(Canvas& c, const FullSlipRun& r, int kind, int y0,
                      std::optional<uint32_t> colour, int baseX) {
  const std::string gothic = sj("ＭＳ ゴシック");
  c.font.color = colour ? *colour : KindColour(kind);
  c.font.name = gothic;
  c.font.size = r.CompanyNameSize;
  c.font.bold = true;
  ApplyFace(c, "[社名FONT]=");
  c.TextOut(r.X(Moved("[社名LEFT]=", baseX)), r.Y(Moved("[社名TOP]=", 360), y0), r.CompanyName);
  c.font.bold = false;
  c.font.name = gothic;

  struct Line {
    const char* stem;  // "[支店" gives "[支店SIZE]=", "[支店FONT]=" ...
    const std::string* text;
    int top;
  };
  const std::string fax = Ini("[fax]=");
  const Line lines[] = {{"[支店", &r.BranchName, 440},     {"[〒", &r.CompanyPostalCode, 500},
                        {"[住所", &r.CompanyAddress1, 560}, {"[住所2", &r.CompanyAddress2, 620},
                        {"[tel", &r.CompanyTel, 680},       {"[fax", &fax, 740}};
  for (const Line& l : lines) {
    const std::string stem = l.stem;
    c.font.size = IniNumber(stem + "SIZE]=", 11);
    ApplyFace(c, stem + "FONT]=");
    c.TextOut(r.X(Moved(stem + "LEFT]=", baseX)), r.Y(Moved(stem + "TOP]=", l.top), y0), *l.text);
  }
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
  if (kind != 2 && kind != 4) return;
  c.font.size = 9;
  c.font.color = KindColour(kind);
  ApplyFace(c, "[振込先FONT]=");
  const std::vector<std::string> lines = FitBankLines(c, r, 1080 * r.sx());
  const int h = c.TextHeight(sj("振"));
  const int x = r.X(250);
  for (size_t i = 0; i < lines.size(); ++i)
    c.TextOut(x, Trunc(3860 * r.sy() + static_cast<double>(i) * h + y0), lines[i]);
}

void DrawPunchMark(Canvas& c, const FullSlipRun& r) {
  c.pen.width = 1;
  c.pen.style = PenStyle::Dot;
  if (!IniOn("[パンチ穴線]=")) return;
  const int y = Trunc(r.DevicePageHeight / 2.0) +
                Trunc(FloatOrDefault(Ini("[パンチ穴位置3]="), 0) * r.sy() * 14);
  c.pen.color = 0;
  c.MoveTo(0, y);
  c.LineTo(Trunc(110 * r.sx()), y);
}

}  // namespace vm
