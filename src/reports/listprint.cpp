#include "reports/listprint.h"

#include <cmath>
#include <vector>

#include "payments/paymentprint.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/numfmt.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "preview/printpreview.h"
#include "reports/paylist.h"
#include "settings/gridhelpers.h"
#include "settings/inifile.h"
#include "slipprint/slipjob.h"

namespace vm::reports {

namespace {

constexpr const char* kPrintIni = "PRINT.INI";

// A page of logical units on the device: x scaled and shifted, y scaled, both cut to pixels.
struct Units {
  float sx = 1, sy = 1;
  int shift = 0;  // trunc(-shiftUnits × sx)
  int X(double x) const { return static_cast<int>(std::trunc(x * sx + shift)); }
  int Y(double y) const { return static_cast<int>(std::trunc(y * sy)); }
};

struct Look {
  int corner = 30;
  int frame = 8;
  uint32_t data = 0;
};

Look ReadLook() {
  Look l;
  l.corner = IniInt(kPrintIni, "[角丸]=", 30);
  l.frame = IniInt(kPrintIni, "[枠太さ]=", 8);
  // The settings dialog writes its data colour under "[DATA色]="; read that when the other key
  // is absent.
  const IniKey dataKey = "[データ文字色]=";
  if (!INI_IN(kPrintIni, dataKey).empty()) l.data = static_cast<uint32_t>(IniInt(kPrintIni, dataKey, 0));
  else l.data = static_cast<uint32_t>(IniInt(kPrintIni, "[DATA色]=", 0));
  return l;
}

// Set-up of every layout: orientation, the dialog, colour.
bool SetUp(Printer& p, PrinterOrientation o, const char* document, bool preview) {
  p.SetOrientation(o);
  p.SetDocumentName(sj(document));
  if (!dialogs().printerSetup(p, SetupFor(preview))) return false;
  if (p.AvailableSettings() & Printer::kSettingColor) p.SetColor(true);
  p.ApplySettings();
  return true;
}

class Drawer {
 public:
  Drawer(Canvas& c, const Units& u, std::string face) : c_(c), u_(u), face_(std::move(face)) {}
  Canvas& c() { return c_; }
  const Units& u() const { return u_; }
  void Font(int size, uint32_t color = 0, const std::string* face = nullptr) {
    c_.font = CanvasFont{face ? *face : face_, size, false, false, color};
  }
  void Size(int size) { c_.font.size = size; }
  int W(const std::string& t) { return c_.TextWidth(t); }
  int H(const std::string& t) { return c_.TextHeight(t.empty() ? std::string("0") : t); }
  void Text(double x, double y, const std::string& t) { c_.TextOut(u_.X(x), u_.Y(y), t); }
  // Centred between a and b, top at device y.
  void CentredAt(double a, double b, int y, const std::string& t) {
    c_.TextOut(u_.X(a) + (u_.X(b) - u_.X(a) - W(t)) / 2, y, t);
  }

  // A text of a cell that lies between the ruled lines at a and b (units), clear of their pens:
  // one wider than that is drawn narrower (Canvas::TextOutInCell).
  void TextIn(int x, int y, const std::string& t, double a, double b,
              CellOverflow overflow = CellOverflow::Smaller) {
    c_.TextOutInCell(x, y, t, u_.X(a) + clear_, u_.X(b) - clear_, overflow);
  }
  // Centred between a and b in the cell between the lines at cellA and cellB.
  void CentredIn(double a, double b, int y, const std::string& t, double cellA, double cellB,
                 CellOverflow overflow = CellOverflow::Smaller) {
    TextIn(u_.X(a) + (u_.X(b) - u_.X(a) - W(t)) / 2, y, t, cellA, cellB, overflow);
  }
  // An amount ending at x and kept to its cell from `left` on (as far from the line before it as
  // x is from the line after it).
  void RightIn(double left, double x, int y, const std::string& t) {
    c_.TextOutInCell(u_.X(x) - W(t), y, t, u_.X(left), u_.X(x));
  }
  // The pixels kept between a cell's text and the lines around it: half the thickest pen and one.
  void Clearance(int thickestPen) { clear_ = thickestPen / 2 + 1; }
  // A date, never narrowed: centred between the ruled lines at a and b, which are `pen` pixels
  // wide, and set a point smaller at a time while wider than the room between them.
  void DateIn(double a, double b, int pen, double bandTop, const std::string& t) {
    const int left = u_.X(a) + pen / 2 + 1, right = u_.X(b) - pen / 2 - 1;
    while (c_.font.size > 2 && W(t) > right - left) --c_.font.size;
    c_.TextOutInCell(left + (right - left - W(t)) / 2, BandY(bandTop, 80, t), t, left, right);
  }
  // Top of a one-line text centred in the band [top, top + height) of units.
  int BandY(double top, double height, const std::string& t) {
    return u_.Y(top) + static_cast<int>(std::trunc((height * u_.sy - H(t)) / 2));
  }
  void Pen(int width, PenStyle style = PenStyle::Solid) { c_.pen = CanvasPen{0, width, style}; }
  void HLine(double x1, double x2, double y) {
    c_.MoveTo(u_.X(x1), u_.Y(y));
    c_.LineTo(u_.X(x2), u_.Y(y));
  }
  void VLine(double x, double y1, double y2) {
    c_.MoveTo(u_.X(x), u_.Y(y1));
    c_.LineTo(u_.X(x), u_.Y(y2));
  }

  // The fitted text rule: one line in `big` points when it fits the limit, else `small` points,
  // broken before the first character at which the width reaches the limit. Returns true when
  // the text had to be shrunk. oneLine(x) draws a single line; twoX is the left of two lines,
  // which keep to the cell between the lines at cellA and cellB.
  template <class OneLine>
  bool Fitted(const std::string& t, double limit, int big, int small, double bandTop,
              double bandH, double twoX, double cellA, double cellB, OneLine oneLine) {
    Size(big);
    const int lim = static_cast<int>(std::trunc(limit * u_.sx));
    if (W(t) <= lim) {
      oneLine(BandY(bandTop, bandH, t));
      return false;
    }
    Size(small);
    size_t pos = 0;
    while (pos < t.size()) {
      const size_t next = pos + charLength(t, pos);
      if (W(t.substr(0, next)) >= lim) break;
      pos = next;
    }
    if (pos >= t.size()) {
      oneLine(BandY(bandTop, bandH, t));
      return true;
    }
    const std::string line1 = t.substr(0, pos);
    std::string line2;
    size_t p = pos;
    for (int n = 0; p < t.size() && n < 100; ++n) p += charLength(t, p);
    line2 = t.substr(pos, p - pos);
    const int h = H(t);
    const int y1 = u_.Y(bandTop) + static_cast<int>(std::trunc((bandH * u_.sy - 2 * h) / 2));
    TextIn(u_.X(twoX), y1, line1, cellA, cellB, CellOverflow::Cut);
    TextIn(u_.X(twoX), y1 + H(line1), line2, cellA, cellB, CellOverflow::Cut);
    return true;
  }

 private:
  Canvas& c_;
  Units u_;
  std::string face_;
  int clear_ = 1;
};

// A money or quantity cell as printed: "▲" and the absolute value for a negative one.
std::string NumberText(const std::string& cell, const char* picture) {
  double v = 0;
  if (cell.empty() || !TryStrToFloat(cell, v)) return {};
  if (cell[0] == '-') return sj("▲") + FormatFloat(picture, std::fabs(v));
  return FormatFloat(picture, v);
}

std::string PeriodText(const ListPrintContext& ctx) {
  const char* f = "yyyy年 MM月 dd日";
  return sj("対象期間　") + FormatDateTime(sj(f), ctx.from) + sj(" ～ ") +
         FormatDateTime(sj(f), ctx.to);
}

DateTime TodayOr(DateTime d) { return d != 0 ? d : Today(); }

// A document on the device; the job or recording is ended when drawing fails midway.
template <class Pages>
void RunDocument(TPrintPreview* pp, Pages pages) {
  slip::SlipDevice dev(Printer::instance(), pp);
  dev.BeginDoc();
  try {
    pages(dev);
    dev.EndDoc();
  } catch (...) {
    dev.Abort();
    throw;
  }
}

std::string ItemHeading(const MainGridHeadings& m) {
  std::string h = m.heads[2];
  if (m.shapeShown) h += " / " + m.heads[4];
  return h;
}

std::string ItemText(const StringGrid& g, int r) {
  std::string t = g.cell(kSItem, r);
  if (!g.cell(kSShape, r).empty()) t += " / " + g.cell(kSShape, r);
  return t;
}

// The frame, lines and texts above the rows of the two landscape lists.
void LandscapeFrame(Drawer& d, const Look& look, const ListPrintContext& ctx, const char* title,
                    double right, int page, int fixedRows, const std::vector<double>& verticals) {
  d.Font(16);
  d.CentredAt(100, right, d.u().Y(130), sj(title));
  d.Font(10);
  d.Text(120, 180, PeriodText(ctx));
  d.Text(3600, 120, "Page-" + std::to_string(page));
  d.Text(3600, 180, FormatDateTime(sj("yyyy年 MM月 dd日"), TodayOr(ctx.today)));
  d.Pen(look.frame);
  d.c().RoundRect(d.u().X(100), d.u().Y(250), d.u().X(right), d.u().Y(2810), look.corner,
                  look.corner);
  d.Font(6);
  d.Text(120, 2825,
         sj("※明細金額は[ 税抜金額 ]但し[ 内税 ]の場合は[ 税込金額 ]です。総合計の金額は[ 税抜金額 ]　　[ "
            "税区分 ]： 外：外税　内：内税　一：一括課税　非：非課税"));
  for (int i = 0; i <= 30; ++i) {
    if (i == 0 || (page == 1 && i == fixedRows - 1)) d.Pen(look.frame);
    else d.Pen(1, PenStyle::Dot);
    d.HLine(100, right, 330 + 80 * i);
  }
  d.Pen(2);
  for (double x : verticals) d.VLine(x, 250, 2810);
}

}  // namespace

bool PrintSalesList(const StringGrid& g, const ListPrintContext& ctx, TPrintPreview* pp) {
  Printer& p = Printer::instance();
  if (!SetUp(p, PrinterOrientation::Landscape, "売上一覧表", pp != nullptr)) return false;
  Units u;
  u.sx = static_cast<float>(p.PageWidth()) / 4066.0f;
  u.sy = static_cast<float>(p.PageHeight()) / 2878.0f;
  u.shift = static_cast<int>(std::trunc(-70 * u.sx));
  const Look look = ReadLook();
  const MainGridHeadings& m = ctx.main;
  struct Head {
    std::string text;
    double a, b;
  };
  const std::vector<Head> heads = {
      {sj("№"), 100, 225},          {sj("日付"), 225, 455},       {sj("請求№"), 455, 610},
      {ItemHeading(m), 610, 1450},   {m.heads[5], 1450, 1630},    {m.heads[6], 1630, 1750},
      {m.heads[7], 1750, 2000},      {m.heads[8], 2000, 2250},    {m.heads[9], 2250, 2500},
      {m.heads[10], 2500, 2750},     {sj("粗　利"), 2750, 3000},  {g.cell(kSRatio, 0), 3000, 3150},
      {"code", 3150, 3330},          {sj("顧　客　名"), 3330, 3860}, {sj("担当者"), 3910, 4110}};
  const std::vector<double> verticals = {225,  455,  610,  1450, 1630, 1750, 2000, 2250,
                                         2500, 2750, 3000, 3150, 3330, 3860, 3910};
  RunDocument(pp, [&](slip::SlipDevice& dev) {
    int page = 1, first = 1;
    for (;;) {
      Drawer d(dev.canvas(), u, sj("ＭＳＰ ゴシック"));
      d.Clearance(look.frame);
      LandscapeFrame(d, look, ctx, "売 上 一 覧 表", 4110, page, g.fixedRows(), verticals);
      for (const Head& h : heads) {
        d.Font(9);
        d.CentredIn(h.a, h.b, d.BandY(250, 80, h.text), h.text, h.a, h.b);
      }
      d.Font(7);
      d.CentredIn(3860, 3910, d.BandY(250, 80, sj("税")), sj("税"), 3860, 3910);
      for (int i = 0; i < 31 && first + i < g.rowCount(); ++i) {
        const int r = first + i;
        const double top = 330 + 80 * i;
        // Each text keeps to its column between the ruled lines (cellA-cellB); an amount keeps
        // as much room before it as it leaves before the next line.
        auto centred = [&](int col, double a, double b, double cellA, double cellB) {
          const std::string& t = g.cell(col, r);
          if (!t.empty()) d.CentredIn(a, b, d.BandY(top, 80, t), t, cellA, cellB);
        };
        auto number = [&](int col, double left, double right) {
          const std::string t = NumberText(g.cell(col, r), "###,##0.###");
          if (!t.empty()) d.RightIn(left, right, d.BandY(top, 80, t), t);
        };
        d.Font(8, look.data);
        centred(kSNo, 100, 225, 100, 225);
        if (const std::string& date = g.cell(kSDate, r); !date.empty()) {
          d.DateIn(225, 455, 2, top, date);
          d.Size(8);
        }
        centred(kSSlip, 455, 610, 455, 610);
        const std::string item = ItemText(g, r);
        if (!item.empty()) {
          d.Fitted(item, 825, 8, 6, top, 80, 620, 610, 1450, [&](int y) {
            if (r == 1 && d.c().font.size == 8)
              d.CentredIn(620, 1460, y, item, 610, 1450, CellOverflow::Cut);
            else
              d.TextIn(u.X(620), y, item, 610, 1450, CellOverflow::Cut);
          });
        }
        d.Size(9);
        number(kSQty, 1460, 1620);
        int size = 8;
        const std::string& unit = g.cell(kSUnit, r);
        if (!unit.empty()) {
          const bool shrunk = d.Fitted(unit, 105, 8, 6, top, 80, 1640, 1630, 1750, [&](int y) {
            d.CentredIn(1630, 1750, y, unit, 1630, 1750, CellOverflow::Cut);
          });
          if (shrunk) size = 6;
        }
        d.Size(size);
        if (r == 1) centred(kSPrice, 1990, 2240, 2000, 2250);
        else number(kSPrice, 1760, 1990);
        number(kSCost, 2010, 2240);
        number(kSAmount, 2260, 2490);
        number(kSCostAmount, 2510, 2740);
        number(kSProfit, 2760, 2990);
        if (!g.cell(kSRatio, r).empty()) {
          const std::string t = g.cell(kSRatio, r) + "%";
          d.CentredIn(3000, 3150, d.BandY(top, 80, t), t, 3000, 3150);
        }
        centred(kSCode, 3150, 3330, 3150, 3330);
        const std::string& name = g.cell(kSName, r);
        if (!name.empty())
          d.Fitted(name, 515, 8, 6, top, 80, 3340, 3330, 3860,
                   [&](int y) { d.TextIn(u.X(3340), y, name, 3330, 3860, CellOverflow::Cut); });
        const std::string cls = g.cell(kSTaxClass, r).substr(0, 2);
        if (!cls.empty()) {
          d.Size(6);
          d.CentredIn(3860, 3910, d.BandY(top, 80, cls), cls, 3860, 3910);
        }
        const std::string& staff = g.cell(kSStaff, r);
        if (!staff.empty())
          d.Fitted(staff, 185, 8, 6, top, 80, 3920, 3910, 4110,
                   [&](int y) { d.TextIn(u.X(3920), y, staff, 3910, 4110, CellOverflow::Cut); });
      }
      first += 31;
      // Pages go on while a row with text remains: staff rows or emptied rows where a page
      // begins do not end the printout.
      if (first > END_GYO(g)) break;
      ++page;
      dev.NewPage();
    }
  });
  return true;
}

bool PrintProductTotals(const StringGrid& g, const ListPrintContext& ctx, TPrintPreview* pp) {
  Printer& p = Printer::instance();
  if (!SetUp(p, PrinterOrientation::Landscape, "商品別売上集計表", pp != nullptr)) return false;
  Units u;
  u.sx = static_cast<float>(p.PageWidth()) / 4066.0f;
  u.sy = static_cast<float>(p.PageHeight()) / 2878.0f;
  u.shift = static_cast<int>(std::trunc(-28 * u.sx));
  const Look look = ReadLook();
  const MainGridHeadings& m = ctx.main;
  struct Head {
    std::string text;
    double a, b;
  };
  // The span 3000-3150 shows the product's ratio, so it takes the ratio's heading.
  const std::vector<Head> heads = {{sj("№"), 100, 225},       {ItemHeading(m), 610, 1700},
                                   {m.heads[5], 1700, 1880},   {m.heads[6], 1880, 2000},
                                   {m.heads[9], 2500, 2750},   {m.heads[10], 2750, 3000},
                                   {g.cell(kSRatio, 0), 3000, 3150}};
  const std::vector<double> verticals = {225,  455,  610,  1700, 1880, 2000, 2250,
                                         2500, 2750, 3000, 3150, 3330, 3960};
  RunDocument(pp, [&](slip::SlipDevice& dev) {
    int page = 1, first = 1;
    for (;;) {
      Drawer d(dev.canvas(), u, sj("ＭＳＰ ゴシック"));
      d.Clearance(look.frame);
      LandscapeFrame(d, look, ctx, "商品別売上集計表", 4010, page, g.fixedRows(), verticals);
      for (const Head& h : heads) {
        d.Font(9);
        d.CentredIn(h.a, h.b, d.BandY(250, 80, h.text), h.text, h.a, h.b);
      }
      d.Font(7);
      d.CentredIn(3960, 4010, d.BandY(250, 80, sj("税")), sj("税"), 3960, 4010);
      for (int i = 0; i < 31 && first + i < g.rowCount(); ++i) {
        const int r = first + i;
        const double top = 330 + 80 * i;
        auto number = [&](int col, double left, double right) {
          const std::string t = NumberText(g.cell(col, r), "###,##0.###");
          if (!t.empty()) d.RightIn(left, right, d.BandY(top, 80, t), t);
        };
        d.Font(8, look.data);
        if (const std::string& no = g.cell(kSNo, r); !no.empty())
          d.CentredIn(100, 225, d.BandY(top, 80, no), no, 100, 225);
        const std::string item = ItemText(g, r);
        if (!item.empty()) {
          d.Fitted(item, 1075, 8, 6, top, 80, 620, 610, 1700, [&](int y) {
            if (r == 1 && d.c().font.size == 8)
              d.CentredIn(620, 1710, y, item, 610, 1700, CellOverflow::Cut);
            else
              d.TextIn(u.X(620), y, item, 610, 1700, CellOverflow::Cut);
          });
        }
        d.Size(9);
        number(kSQty, 1710, 1870);
        int size = 8;
        const std::string& unit = g.cell(kSUnit, r);
        if (!unit.empty() && d.Fitted(unit, 105, 8, 6, top, 80, 1890, 1880, 2000, [&](int y) {
              d.CentredIn(1880, 2000, y, unit, 1880, 2000, CellOverflow::Cut);
            }))
          size = 6;
        d.Size(size);
        number(kSAmount, 2510, 2740);
        number(kSCostAmount, 2760, 2990);
        if (!g.cell(kSRatio, r).empty()) {
          const std::string t = g.cell(kSRatio, r) + "%";
          d.CentredIn(3000, 3150, d.BandY(top, 80, t), t, 3000, 3150);
        }
        const std::string cls = g.cell(kSTaxClass, r).substr(0, 2);
        if (!cls.empty()) {
          d.Size(6);
          d.CentredIn(3960, 4010, d.BandY(top, 80, cls), cls, 3960, 4010);
        }
      }
      first += 31;
      // Pages go on while a row with text remains: staff rows or emptied rows where a page
      // begins do not end the printout.
      if (first > END_GYO(g)) break;
      ++page;
      dev.NewPage();
    }
  });
  return true;
}

bool PrintPaymentList(const StringGrid& g, const ListPrintContext& ctx, TPrintPreview* pp) {
  // The payment window's layout, fed from this window's columns.
  static constexpr payments::PaymentListColumns kColumns{
      kPNo, kPDate, kPCode, kPName, kPKind, kPAmount, kPDue, kPNumber, kPNote,
      "code", "種別", 1754, "期　日"};
  uint8_t cancelled = 0;
  payments::PrintPaymentList(Printer::instance(), pp, {g, ctx.from, ctx.to, TodayOr(ctx.today)},
                             kColumns, cancelled);
  return cancelled == 0;
}

int PrintFirstColumnFor(int k, int previous) {
  if (k >= 0 && k <= 2) return 1;
  if (k >= 3 && k <= 11) return 4 * k - 7;
  return previous;
}

bool PrintYearTable(const StringGrid& g, const std::string& monthItem, int f, TPrintPreview* pp,
                    DateTime today) {
  Printer& p = Printer::instance();
  p.SetOrientation(PrinterOrientation::Landscape);
  p.SetDocumentName(sj("年間集計表"));
  p.ApplySettings();
  if (!dialogs().printerSetup(p, SetupFor(pp != nullptr))) return false;
  Units u;
  u.sx = static_cast<float>(p.PageWidth()) / 4066.0f;
  u.sy = static_cast<float>(p.PageHeight()) / 2878.0f;
  const std::string gothic = sj("ＭＳ ゴシック"), pgothic = sj("ＭＳ Ｐゴシック");
  // Printed columns: offset from f, the right edge of the value, the lower line for the tax.
  // Each value keeps to its column between the lines around it (295 units, from the line 10
  // right of its edge), 10 clear of either line.
  struct Cell {
    int offset;
    double right;
    bool tax;
    double headA;  // 0: no heading
    double left() const { return right - 275; }
  };
  static const Cell cells[] = {
      {3, 1365, false, 1080},  {4, 1660, false, 1375}, {5, 1660, true, 0},
      {6, 1955, false, 1670},  {7, 2250, false, 1965}, {8, 2545, false, 2260},
      {9, 2545, true, 0},      {10, 2840, false, 2555}, {11, 3135, false, 2850},
      {12, 3430, false, 3145}, {13, 3430, true, 0},    {14, 3725, false, 3440},
      {15, 4020, false, 3735}};
  auto printable = [&](int r) {
    for (int o = 3; o <= 15; ++o) {
      const std::string& t = g.cell(f + o, r);
      if (!t.empty() && t != "0") return true;
    }
    return false;
  };
  RunDocument(pp, [&](slip::SlipDevice& dev) {
    int page = 1, row = 1;
    for (;;) {
      Drawer d(dev.canvas(), u, gothic);
      d.Clearance(5);
      d.Font(16);
      d.Text(1800, 50, sj("売掛管理表 (") + monthItem + sj("分)"));
      d.Font(11);
      d.Text(3300, 70, FormatDateTime(sj("yyyy'年' m'月' d'日'"), TodayOr(today)));
      d.Text(3800, 70, "Page." + std::to_string(page));
      d.Size(8);
      d.Text(100, 2790, sj("※金額は税込み ()内は消費税"));
      d.Size(11);
      d.Pen(5);
      d.c().RoundRect(u.X(80), u.Y(140), u.X(4040), u.Y(2780), 15, 15);
      const int hy = u.Y(176);
      d.CentredIn(80, 217, hy, "code", 80, 217);
      d.CentredIn(217, 286, hy, "ID", 217, 286);
      d.CentredIn(286, 1070, hy, sj("顧     客     名"), 286, 1070);
      for (const Cell& c : cells)
        if (c.headA > 0)
          d.CentredIn(c.headA, c.headA + 295, hy, g.cell(f + c.offset, 0), c.right - 285, c.right + 10);
      for (int i = 1; i <= 21; ++i) {
        if (i == 1 || (page == 1 && i == 2)) d.Pen(5);
        else d.Pen(1, PenStyle::Dot);
        d.HLine(80, 4040, 260 + 120 * (i - 1));
      }
      d.Pen(1);
      for (double x : {217, 286, 1070}) d.VLine(x, 140, 2780);
      d.Pen(3);
      for (double x : {1375, 2260, 3145}) d.VLine(x, 140, 2780);
      d.Pen(1, PenStyle::Dot);
      for (double x : {1670, 1965, 2555, 2850, 3440, 3735}) d.VLine(x, 140, 2780);

      bool ended = false;
      for (int band = 0; band < 21;) {
        while (row <= g.rowCount() - 1 && !printable(row)) ++row;
        if (row > g.rowCount() - 1) {
          ended = true;
          break;
        }
        const double top = 260 + 120 * band;
        d.Font(9, 0, &gothic);
        const std::string& code = g.cell(1, row);
        if (!code.empty()) d.CentredIn(80, 217, d.BandY(top, 120, code), code, 80, 217);
        const std::string& id = g.cell(2, row);
        if (!id.empty()) d.CentredIn(217, 288, d.BandY(top, 120, id), id, 217, 286);
        d.Font(9, 0, &pgothic);
        const std::string& name = g.cell(3, row);
        if (row == 1) d.CentredIn(286, 1070, u.Y(top + 30), name, 286, 1070, CellOverflow::Cut);
        else if (!name.empty())
          d.Fitted(name, 739, 9, 6, top, 120, 305, 286, 1070,
                   [&](int y) { d.TextIn(u.X(305), y, name, 286, 1070, CellOverflow::Cut); });
        d.Font(10, 0, &pgothic);
        const int th = d.H("0");
        const int upper = u.Y(top) + static_cast<int>(std::trunc((120 * u.sy - 2 * th) / 2));
        for (const Cell& c : cells) {
          const std::string& t = g.cell(f + c.offset, row);
          double v = 0;
          if (t.empty() || !TryStrToFloat(t, v)) continue;
          std::string text = FormatFloat("###,##0", v);
          if (c.tax) text = "(" + text + ")";
          d.RightIn(c.left(), c.right, c.tax ? upper + th : upper, text);
        }
        ++row;
        ++band;
      }
      if (ended || page >= 999 || row > g.rowCount() - 1) break;
      ++page;
      while (row <= g.rowCount() - 1 && !printable(row)) ++row;
      if (row > g.rowCount() - 1) break;
      dev.NewPage();
    }
  });
  return true;
}

}  // namespace vm::reports
