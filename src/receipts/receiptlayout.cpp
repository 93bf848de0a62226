// The receipt with stub and the small receipt.
#include "receipts/receiptlayout.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/canvas.h"
#include "platform/datetime.h"
#include "platform/fileopen.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/inifile.h"
#include "slipprint/slipdraw.h"
#include "slipprint/slipjob.h"
#include "store/taxmath.h"

namespace vm {

using slip::Ini;
using slip::IniNumber;
using slip::IniOn;
using slip::Trunc;
using slip::CompanyLine;

namespace {

constexpr uint32_t kBlack = 0;
constexpr uint32_t kWhite = 0xFFFFFF;

std::string Mincho() { return sj("ＭＳ 明朝"); }
std::string PMincho() { return sj("ＭＳ Ｐ明朝"); }
std::string Gothic() { return sj("ＭＳ ゴシック"); }

void SetFont(Canvas& c, const std::string& name, int size, uint32_t colour, bool bold = false) {
  c.font.name = name;
  c.font.size = size;
  c.font.color = colour;
  c.font.bold = bold;
  c.font.italic = false;
}

void SetPen(Canvas& c, uint32_t colour, int width, PenStyle style) {
  c.pen.color = colour;
  c.pen.width = width;
  c.pen.style = style;
}

void WhiteBrush(Canvas& c) { c.brush = CanvasBrush{}; }

void Line(Canvas& c, int x1, int y1, int x2, int y2) {
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

uint32_t Colour(const IniKey& key, int def) {
  return static_cast<uint32_t>(IniNumber(key, def));
}

// Offsets of the settings are whole steps of 14 units.
int Steps(const IniKey& key) { return IniNumber(key, 0) * 14; }

// --- frame fill ----------------------------------------------------------------------------

enum class FrameFill { White, Hatch, Picture };

// A rounded frame: the outline with the pen, the inside white, cross-hatched or tiled with the
// picture. The hatch and the picture are laid as one image inside the outline, so both devices
// show the same fill. Returns the room inside the frame, clear of its pen: what its texts keep to.
DeviceBox DrawFrame(Canvas& c, int x1, int y1, int x2, int y2, int corner, FrameFill fill,
                    uint32_t hatchColour, const QImage& picture) {
  const DeviceBox inside = slip::InsideFrame({x1, y1, x2, y2}, c.pen.width);
  WhiteBrush(c);
  c.RoundRect(x1, y1, x2, y2, corner, corner);
  if (fill == FrameFill::White || x2 <= x1 || y2 <= y1) return inside;
  if (fill == FrameFill::Picture && picture.isNull()) return inside;
  QImage img(x2 - x1, y2 - y1, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    const double inset = c.pen.width / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(inset, inset, img.width() - 2 * inset, img.height() - 2 * inset),
                        corner / 2.0, corner / 2.0);
    p.setClipPath(path);
    p.fillRect(img.rect(), Qt::white);
    if (fill == FrameFill::Hatch) {
      const QColor col(hatchColour & 0xFF, (hatchColour >> 8) & 0xFF, (hatchColour >> 16) & 0xFF);
      p.fillRect(img.rect(), QBrush(col, Qt::DiagCrossPattern));
    } else {
      p.fillRect(img.rect(), QBrush(picture));
    }
  }
  c.Draw(x1, y1, img);
  return inside;
}

// --- text helpers --------------------------------------------------------------------------

// The font loses a point at a time while the text is wider than limit, stopping at the least
// size of a word text.
void FitFont(Canvas& c, std::string_view text, int limit) {
  while (c.font.size > slip::kLeastWordSize && c.TextWidth(text) > limit) --c.font.size;
}

std::string Fmt(std::string_view utf8Pattern, DateTime d) { return FormatDateTime(sj(utf8Pattern), d); }

// Where the parts of a date line stand: the labels, then the figures (month and day each at
// one place for two digits and one for a single digit).
struct DatePlaces {
  int era, yearLabel, monthLabel, dayLabel, closing;
  int eraYear, year, month2, month1, day2, day1;
};

// The labels in the receipt's colour: the era name (when printed), 年, 月, 日 and the closing words.
template <typename X>
void DrawDateLabels(Canvas& c, X x, int y, const DatePlaces& p, uint32_t colour, bool era,
                    DateTime d) {
  SetFont(c, Mincho(), 11, colour);
  if (era) c.TextOut(x(p.era), y, FormatDateTime("gg", d));
  c.TextOut(x(p.yearLabel), y, sj("年"));
  c.TextOut(x(p.monthLabel), y, sj("月"));
  c.TextOut(x(p.dayLabel), y, sj("日"));
  c.TextOut(x(p.closing), y, sj("上記正に領収いたしました"));
}

// The figures in black between the labels: the year of the era or the western year, the month
// and the day.
template <typename X>
void DrawDateFigures(Canvas& c, X x, int y, const DatePlaces& p, bool era, DateTime d) {
  SetFont(c, Mincho(), 11, kBlack);
  if (era)
    c.TextOut(x(p.eraYear), y, FormatDateTime("e", d));
  else
    c.TextOut(x(p.year), y, FormatDateTime("yyyy", d));
  const std::string m = FormatDateTime("m", d);
  c.TextOut(x(m.size() >= 2 ? p.month2 : p.month1), y, m);
  const std::string dd = FormatDateTime("d", d);
  c.TextOut(x(dd.size() >= 2 ? p.day2 : p.day1), y, dd);
}

// --- receipt with stub ---------------------------------------------------------------------

struct Half {
  const ReceiptGeometry& g;
  int x0 = 0, y0 = 0;
  bool stub = false;
  uint32_t colour = 0;
  double sx() const { return static_cast<double>(g.ScaleX); }
  double sy() const { return static_cast<double>(g.ScaleY); }
  int X(double x) const { return Trunc(x * sx() + x0); }
  int Y(double y) const { return Trunc(y * sy() + y0); }
};

// A breakdown figure placed at x: kept clear of its label (from `left` on), a wider one drawn
// narrower with its right edge where it stands (Canvas::TextOutInCell).
void AfterLabel(Canvas& c, int x, int y, const std::string& text, int left) {
  c.TextOutInCell(x, y, text, left, x + c.TextWidth(text));
}
// The word 非課税, placed by the width of the tax text: moved right off its label when a long tax
// text would put it there.
void ExemptWord(Canvas& c, int x, int y, int left) { c.TextOut(std::max(x, left), y, sj("非課税")); }

// The picture that fills the frames, when its setting names a file that exists.
bool PictureFileExists(const std::string& bmp) {
  if (bmp.empty()) return false;
  std::filesystem::path p = PathFromSjis(bmp);
  if (!p.is_absolute()) p = ProgramFile(bmp);
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

FrameFill PictureOrWhite(const std::string& bmp, QImage& picture) {
  picture = LoadSettingPicture(bmp);
  return picture.isNull() ? FrameFill::White : FrameFill::Picture;
}

// The receipt half takes the picture when its file exists and no hatch is asked for; the stub
// tries the picture whenever one is named, unless it is to stay plain.
FrameFill StubReceiptFill(bool stub, QImage& picture) {
  const std::string bmp = Ini("[領収証BMP]=");
  const bool cross = IniOn("[クロス模様]=");
  if (stub) {
    if (IniOn("[領収証控え模様なし]=")) return FrameFill::White;
    if (!bmp.empty()) return PictureOrWhite(bmp, picture);
  } else if (PictureFileExists(bmp) && !cross) {
    return PictureOrWhite(bmp, picture);
  }
  return cross ? FrameFill::Hatch : FrameFill::White;
}

void DrawDateLine(Canvas& c, const Half& h, const ReceiptContent& rc) {
  static constexpr DatePlaces kPlaces{600, 800, 950, 1090, 1200, 730, 680, 890, 910, 1030, 1060};
  const bool era = IniOn("[年号印刷]=");
  const auto x = [&](double u) { return h.X(u); };
  DrawDateLabels(c, x, h.Y(1080), kPlaces, h.colour, era, rc.IssueDate);
  if (rc.Dated) DrawDateFigures(c, x, h.Y(1080), kPlaces, era, rc.IssueDate);
}

void DrawStubBreakdown(Canvas& c, const Half& h, const ReceiptContent& rc) {
  SetFont(c, Mincho(), 10, h.colour);
  c.TextOut(h.X(620), h.Y(1400), sj("<内　訳>"));
  c.TextOut(h.X(620), h.Y(1460), sj("税抜金額"));
  c.TextOut(h.X(620), h.Y(1520), sj("消費税額"));
  const int afterLabel = h.X(620) + c.TextWidth(sj("税抜金額")) + Trunc(20 * h.sx());
  SetFont(c, PMincho(), 10, kBlack);
  const auto right = [&](const std::string& placedBy) {
    return Trunc(1100 * h.sx() - c.TextWidth(placedBy)) + h.x0;
  };
  if (rc.TaxTreatment == ReceiptTaxKind::Exempt) {
    AfterLabel(c, right(rc.NetText), h.Y(1460), rc.TotalText + ".-", afterLabel);
    ExemptWord(c, right(rc.TaxText), h.Y(1520), afterLabel);
    return;
  }
  if (rc.NetText != "0") AfterLabel(c, right(rc.NetText), h.Y(1460), rc.NetText + ".-", afterLabel);
  if (rc.TaxText != "0") AfterLabel(c, right(rc.TaxText), h.Y(1520), rc.TaxText + ".-", afterLabel);
}

// Issuer block position: base plus offset steps, scaled, shifted by s, from the block origin.
struct Issuer {
  const Half& h;
  int iy = 0, s = 0;
  int X(double bx) const { return Trunc(bx * h.sx() + s + h.x0); }
  int Y(double by) const { return Trunc(by * h.sy() + iy); }
};

void DrawFreeLines(Canvas& c, const Issuer& is, bool pitch, const DeviceBox& room) {
  const std::string t1 = Ini("[TEXT1]="), t2 = Ini("[TEXT2]=");
  const std::string font = Ini("[TEXT1FONT]=");
  SetFont(c, font.empty() ? Mincho() : font, IniNumber("[TEXT1SIZE]=", 6), is.h.colour);
  const int x1 = is.X(1700 + Steps("[TEXT1LEFT]=")), y1 = is.Y(280 + Steps("[TEXT1TOP]="));
  const int x2 = is.X(1700 + Steps("[TEXT2LEFT]=")), y2 = is.Y(320 + Steps("[TEXT2TOP]="));
  if (slip::FitFreeTexts(c, {t1, x1, y1}, {t2, x2, y2}, room)) return;
  if (t1.empty() || t2.empty()) {
    if (!t1.empty()) c.TextOut(x1, y1, t1);
    if (!t2.empty()) c.TextOut(x2, y2, t2);
    return;
  }
  const int w1 = c.TextWidth(t1), w2 = c.TextWidth(t2);
  if (w1 == w2) {
    if (!pitch) {
      c.TextOut(x1, y1, t1);
      c.TextOut(x2, y2, t2);
    } else {
      DrawSpread(c, x1, y1, t1, PitchSpreadOffsets(c, t1, w1));
      DrawSpread(c, x2, y2, t2, PitchSpreadOffsets(c, t2, w2));
    }
    return;
  }
  const bool firstWider = w1 > w2;
  const std::string& narrow = firstWider ? t2 : t1;
  const int W = firstWider ? w1 : w2;
  if (firstWider)
    c.TextOut(x1, y1, t1);
  else
    c.TextOut(x2, y2, t2);
  const int nx = firstWider ? x2 : x1, ny = firstWider ? y2 : y1;
  DrawSpread(c, nx, ny, narrow,
             pitch ? PitchSpreadOffsets(c, narrow, W) : GapSpreadOffsets(c, narrow, W));
}

// The issuer's texts keep inside the half's frame (`room`).
void DrawIssuer(Canvas& c, const Half& h, const QImage& logo, bool pitch, const DeviceBox& room) {
  Issuer is{h, h.y0 + Trunc(930 * h.sy()), Trunc(-140 * h.sx())};
  if (!logo.isNull())
    c.Draw(is.X(1700 + Steps("[ロゴLEFT]=")), is.Y(200 + Steps("[ロゴTOP]=")), logo);
  DrawFreeLines(c, is, pitch, room);
  static const std::vector<CompanyLine> lines = {
      {"社名", 360, 15}, {"支店", 440, 11}, {"〒", 500, 11},  {"住所", 560, 11},
      {"住所2", 620, 11}, {"tel", 680, 11},  {"fax", 740, 11}};
  slip::DrawCompanyLines(c, lines, Gothic(), h.colour,
                         [&](const CompanyLine& l, int left, int top) {
                           return std::pair<int, int>(is.X(1700 + left * 14),
                                                      is.Y(l.base + top * 14));
                         },
                         room);
}

void DrawHalf(Canvas& c, const Half& h, const ReceiptContent& rc, const QImage& logo,
              bool pitch, const std::string& number) {
  // 1. frame
  QImage picture;
  const FrameFill fill = StubReceiptFill(h.stub, picture);
  SetPen(c, h.colour, IniNumber("[枠太さ]=", 8), PenStyle::Solid);
  const int corner = IniNumber("[角丸]=", 30);
  const DeviceBox inside = DrawFrame(c, h.X(250), h.Y(270), h.X(2700), h.Y(1790), corner, fill,
                                     Colour("[模様色]=", 16777196), picture);
  WhiteBrush(c);
  // 2. title
  SetFont(c, Mincho(), 20, h.colour);
  if (!h.stub) {
    c.TextOut(h.X(1135), h.Y(400), sj("領"));
    c.TextOut(h.X(1425), h.Y(400), sj("収"));
    c.TextOut(h.X(1715), h.Y(400), sj("証"));
  } else {
    c.TextOut(h.X(1000), h.Y(400), sj("領"));
    c.TextOut(h.X(1300), h.Y(400), sj("収"));
    c.TextOut(h.X(1600), h.Y(400), sj("証"));
    c.TextOut(h.X(1750), h.Y(400), sj("(控)"));
  }
  // 3-5. addressee, its line, amount; the addressee and the proviso keep to their lines
  SetFont(c, PMincho(), 15, kBlack);
  c.TextOutInCell(h.X(400), h.Y(620), rc.Addressee, h.X(400), h.X(1800), CellOverflow::Cut);
  SetPen(c, h.colour, 1, PenStyle::Dot);
  Line(c, h.X(400), h.Y(710), h.X(1800), h.Y(710));
  SetFont(c, PMincho(), 20, kBlack);
  c.TextOut(h.X(800), h.Y(800), sj("￥") + rc.TotalText + ".-");
  // 6-7. number
  SetFont(c, Mincho(), 11, h.colour);
  c.TextOut(h.X(2100), h.Y(370), sj("№ "));
  c.font.color = kBlack;
  c.TextOut(h.X(2200), h.Y(370), number);
  SetPen(c, h.colour, 1, PenStyle::Dot);
  Line(c, h.X(2100), h.Y(430), h.X(2550), h.Y(430));
  // 8-9. proviso
  SetFont(c, Mincho(), 11, h.colour);
  c.TextOut(h.X(620), h.Y(970), sj("但し"));
  SetFont(c, PMincho(), 11, kBlack);
  c.TextOutInCell(h.X(800), h.Y(970), rc.Proviso, h.X(800), h.X(2000), CellOverflow::Cut);
  SetPen(c, h.colour, 3, PenStyle::Solid);
  Line(c, h.X(600), h.Y(1040), h.X(2000), h.Y(1040));
  // 10-12. date
  DrawDateLine(c, h, rc);
  // 13-14. breakdown
  DrawStubBreakdown(c, h, rc);
  // 15. issuer
  DrawIssuer(c, h, logo, pitch, inside);
}

// --- small receipt -------------------------------------------------------------------------

struct Small {
  const ReceiptGeometry& g;
  int H = 0;
  double sx() const { return static_cast<double>(g.ScaleX); }
  double sy() const { return static_cast<double>(g.ScaleY); }
  int X(double x) const { return Trunc(x * sx()); }
  int Y(double y) const { return Trunc(y * sy() + H); }
  // Centred in the stub's 800 units.
  int CX(int width) const { return Trunc((800 * sx() - width) / 2); }
};

// The stub's texts keep left of its cut line (drawn or not), clear of its 1-pixel pen.
int StubRight(const Small& s) { return s.X(770) - slip::CellClearance(1); }

// A word text centred on the stub: as the receipt sets it, never below the least word size, and
// kept to the stub (narrowed, else cut).
void StubWords(Canvas& c, const Small& s, const std::string& text, double width, int y) {
  FitFont(c, text, Trunc(width * s.sx()));
  c.TextOutInCell(s.CX(c.TextWidth(text)), y, text, s.X(0), StubRight(s), CellOverflow::Cut);
}
// The addressee and the proviso: in ＭＳ Ｐ明朝 black, made smaller until no wider than `width`
// units but never below the least word size; centred on the stub, or at x on the receipt, where
// they keep to their `width`.
void StubText(Canvas& c, const Small& s, const std::string& text, int size, double width, int y) {
  SetFont(c, PMincho(), size, kBlack);
  StubWords(c, s, text, width, s.Y(y));
}
void ReceiptText(Canvas& c, const Small& s, const std::string& text, int size, double width,
                 double x, int y) {
  SetFont(c, PMincho(), size, kBlack);
  const int limit = Trunc(width * s.sx());
  FitFont(c, text, limit);
  c.TextOutInCell(s.X(x), s.Y(y), text, s.X(x), s.X(x) + limit, CellOverflow::Cut);
}

FrameFill SmallReceiptFill(QImage& picture, bool& outlineInColour) {
  const std::string bmp = Ini("[領収証BMP]=");
  const bool cross = IniOn("[クロス模様]=");
  outlineInColour = PictureFileExists(bmp) && !cross;
  if (outlineInColour) return PictureOrWhite(bmp, picture);
  return cross ? FrameFill::Hatch : FrameFill::White;
}

}  // namespace

// --- public --------------------------------------------------------------------------------

QImage LoadSettingPicture(const std::string& sjisName) {
  if (!PictureFileExists(sjisName)) return {};
  std::filesystem::path p = PathFromSjis(sjisName);
  if (!p.is_absolute()) p = ProgramFile(sjisName);
  return LoadImageFile(p);
}

std::vector<int> GapSpreadOffsets(const Canvas& c, std::string_view text, int width) {
  const auto chars = Chars(text);
  const size_t n = chars.size();
  if (n < 2) return {};
  const int gap = Trunc(static_cast<double>(width - c.TextWidth(text)) / static_cast<double>(n - 1));
  std::vector<int> out;
  int p = 0;
  for (std::string_view ch : chars) {
    out.push_back(p);
    p += c.TextWidth(ch) + gap;
  }
  return out;
}

std::vector<int> PitchSpreadOffsets(const Canvas& c, std::string_view text, int width) {
  const auto chars = Chars(text);
  const size_t n = chars.size();
  if (n < 2) return {};
  const int wide = c.TextWidth(sj("御"));
  const int pitch = static_cast<int>(Roundoff(static_cast<long double>(width - wide) / static_cast<long double>(n - 1)));
  if (!(wide < pitch)) return {};
  std::vector<int> out;
  for (size_t k = 0; k < n; ++k) out.push_back(static_cast<int>(k) * pitch);
  return out;
}

void DrawSpread(Canvas& c, int x, int y, std::string_view text, const std::vector<int>& offsets) {
  const auto chars = Chars(text);
  if (offsets.size() != chars.size()) {
    c.TextOut(x, y, text);
    return;
  }
  for (size_t i = 0; i < chars.size(); ++i) c.TextOut(x + offsets[i], y, chars[i]);
}

void DrawReceiptWithStub(slip::SlipDevice& device, const ReceiptGeometry& g,
                         const ReceiptContent& content, const QImage& logo,
                         const ReceiptDrawOptions& options, const ReceiptNumber& number) {
  const auto next = [&] { return number ? number() : content.NumberText; };
  const double sx = g.ScaleX, sy = g.ScaleY;
  const int x0 = Trunc(IniNumber("[領収証xBase]=", 0) * 14 * sx);
  const int y0 = Trunc(IniNumber("[領収証yBase1]=", 0) * sy * 14);
  const int cut = Trunc(FloatOrDefault(Ini("[切取位置]="), 0) * sy * 14);
  const int stubY = Trunc(2010 * sy + Trunc(IniNumber("[領収証yBase2]=", 0) * sy * 14));

  Half receipt{g, x0, y0, false, Colour("[領収証色]=", 16711680)};
  DrawHalf(device.canvas(), receipt, content, logo, options.pitchOnReceiptHalf, next());

  Half stub{g, x0, y0, true, Colour("[領収証控色]=", 32768)};
  if (g.A5Box) {
    device.NewPage();
  } else {
    Canvas& c = device.canvas();
    SetPen(c, kBlack, 1, PenStyle::Dot);
    const int y = Trunc(2033 * sy + cut);
    Line(c, Trunc(0 * sx + x0), y, Trunc(200 * sx + x0), y);
    Line(c, Trunc(2678 * sx + x0), y, Trunc(2878 * sx + x0), y);
    stub.y0 = stubY;
  }
  DrawHalf(device.canvas(), stub, content, logo, true, next());
}

void DrawSmallReceipt(Canvas& c, const ReceiptGeometry& g, const ReceiptContent& rc,
                      const ReceiptDrawOptions& o, const ReceiptNumber& number) {
  Small s{g, 0};
  s.H = Trunc(IniNumber("[s領収証y位置]=", 0) * s.sy() * 14);
  const uint32_t colour = Colour("[領収証色]=", 16711680);
  const bool era = IniOn("[年号印刷]=");
  WhiteBrush(c);

  // 1. frame
  QImage picture;
  bool outlineInColour = false;
  const FrameFill fill = SmallReceiptFill(picture, outlineInColour);
  SetPen(c, outlineInColour ? colour : kWhite, IniNumber("[枠太さ]=", 8), PenStyle::Solid);
  const int corner = IniNumber("[角丸]=", 30);
  const DeviceBox frameInside =
      DrawFrame(c, s.X(820), s.Y(0), s.X(2878), s.Y(1355 - g.PhysicalTop), corner, fill,
                Colour("[模様色]=", 16777196), picture);
  WhiteBrush(c);
  // 2. cut line beside the stub
  if (!o.previewGeometry) {
    SetPen(c, kBlack, 1, PenStyle::Dot);
    Line(c, s.X(770), s.Y(0), s.X(770), s.Y(1350));
  }
  // 3-4. titles
  SetFont(c, Mincho(), 12, colour);
  {
    const std::string t = sj("領　収　証(控)");
    c.TextOut(s.CX(c.TextWidth(t)), s.Y(130), t);
  }
  SetFont(c, Mincho(), 20, colour);
  c.TextOut(s.X(1485), s.Y(130), sj("領"));
  c.TextOut(s.X(1775), s.Y(130), sj("収"));
  c.TextOut(s.X(2065), s.Y(130), sj("証"));
  // 5-7. addressee
  if (o.stubAddressee) StubText(c, s, rc.Addressee, 9, 800, 320);
  ReceiptText(c, s, rc.Addressee, 15, 1400, 950, 320);
  SetPen(c, colour, 1, PenStyle::Dot);
  Line(c, s.X(950), s.Y(410), s.X(2350), s.Y(410));
  // 8-9. amount
  const std::string amount = sj("￥") + rc.TotalText + ".-";
  SetFont(c, PMincho(), 12, kBlack);
  c.TextOut(s.CX(c.TextWidth(amount)), s.Y(470), amount);
  SetFont(c, PMincho(), 20, kBlack);
  c.TextOut(s.X(1200), s.Y(o.previewGeometry ? 480 : 470), amount);
  // 10-12. number
  const std::string no = number ? number() : rc.NumberText;
  SetFont(c, Mincho(), 9, kBlack);
  {
    const std::string t = sj("№ ") + no;
    c.TextOut(s.CX(c.TextWidth(t)), s.Y(220), t);
  }
  SetFont(c, Mincho(), 11, colour);
  c.TextOut(s.X(2300), s.Y(100), sj("№ "));
  c.font.color = kBlack;
  c.TextOut(s.X(2400), s.Y(100), no);
  SetPen(c, colour, 1, PenStyle::Dot);
  Line(c, s.X(2300), s.Y(160), s.X(2750), s.Y(160));
  // 13-16. proviso
  SetFont(c, Mincho(), 11, colour);
  c.TextOut(s.X(970), s.Y(620), sj("但し"));
  StubText(c, s, rc.Proviso, 7, o.previewGeometry ? 700 : 770, 620);
  ReceiptText(c, s, rc.Proviso, 11, 1200, 1150, 620);
  SetPen(c, colour, 2, PenStyle::Solid);
  Line(c, s.X(950), s.Y(690), s.X(2350), s.Y(690));
  // 17-18. era and date labels
  static constexpr DatePlaces kPlaces{960,  1170, 1300, 1430, 1520, 1100,
                                      1040, 1240, 1260, 1370, 1400};
  const auto x = [&](double u) { return s.X(u); };
  DrawDateLabels(c, x, s.Y(710), kPlaces, colour, era, rc.IssueDate);
  // 19-20. dates
  if (rc.Dated) {
    SetFont(c, Mincho(), 9, kBlack);
    const std::string stubDate =
        era ? FormatDateTime("gg", rc.IssueDate) + Fmt(" e年 M月 d日", rc.IssueDate)
            : Fmt("yyyy年 M月 d日", rc.IssueDate);
    c.TextOut(s.CX(c.TextWidth(stubDate)), s.Y(710), stubDate);
    DrawDateFigures(c, x, s.Y(710), kPlaces, era, rc.IssueDate);
  }
  // 21. breakdown labels
  SetFont(c, Mincho(), 10, colour);
  c.TextOut(s.X(970), s.Y(1000), sj("<内　訳>"));
  c.TextOut(s.X(970), s.Y(1060), sj("税抜金額"));
  c.TextOut(s.X(970), s.Y(1120), sj("消費税額"));
  const int afterLabel = s.X(970) + c.TextWidth(sj("税抜金額")) + Trunc(20 * s.sx());
  // 22. breakdown amounts
  const std::string netLabel = sj("税抜金額  "), taxLabel = sj("消費税額  ");
  const auto rightAt = [&](double R, const std::string& placedBy) {
    return Trunc(R * s.sx() - c.TextWidth(placedBy));
  };
  // The stub's lines keep to the stub, left of its cut line.
  const auto onStub = [&](int x, int y, const std::string& text) {
    c.TextOutInCell(x, y, text, s.X(0), StubRight(s));
  };
  if (rc.TaxTreatment == ReceiptTaxKind::Exempt) {
    SetFont(c, PMincho(), 9, kBlack);
    onStub(rightAt(300, rc.NetText), s.Y(1060), netLabel + rc.TotalText + ".-");
    onStub(rightAt(300, rc.TaxText), s.Y(1120), sj("非課税"));
    SetFont(c, PMincho(), 10, kBlack);
    AfterLabel(c, rightAt(1400, rc.NetText), s.Y(1060), rc.TotalText + ".-", afterLabel);
    ExemptWord(c, rightAt(1400, rc.TaxText), s.Y(1120), afterLabel);
  } else {
    SetFont(c, PMincho(), 9, kBlack);
    const int x = s.CX(c.TextWidth(netLabel + rc.NetText));
    if (rc.NetText != "0") onStub(x, s.Y(1060), netLabel + rc.NetText + ".-");
    if (rc.TaxText != "0") onStub(x, s.Y(1120), taxLabel + rc.TaxText + ".-");
    SetFont(c, PMincho(), 10, kBlack);
    if (rc.NetText != "0")
      AfterLabel(c, rightAt(1400, rc.NetText), s.Y(1060), rc.NetText + ".-", afterLabel);
    if (rc.TaxText != "0")
      AfterLabel(c, rightAt(1400, rc.TaxText), s.Y(1120), rc.TaxText + ".-", afterLabel);
  }
  // 23. cut marks
  SetPen(c, kBlack, 1, PenStyle::Dot);
  Line(c, s.X(0), s.Y(1355), s.X(200), s.Y(1355));
  Line(c, s.X(2678), s.Y(1355), s.X(2878), s.Y(1355));
  // 24. company block: the stub's name on the stub, the lines inside the receipt's frame
  const int by0 = s.H + Trunc(930 * s.sy());
  const int shift = Trunc(-140 * s.sx());
  const std::string nameFont = Ini("[社名FONT]=");
  SetFont(c, nameFont.empty() ? Mincho() : nameFont, 10, colour, true);
  const std::string company = Ini("[社名]=");
  if (!company.empty())
    StubWords(c, s, company, 800, Trunc((Steps("[社名TOP]=") - 90) * s.sy() + by0));
  static const std::vector<CompanyLine> lines = {{"社名", -90, 15}, {"支店", -10, 11},
                                                  {"〒", 50, 11},    {"住所", 110, 11},
                                                  {"住所2", 170, 11}, {"tel", 230, 11}};
  slip::DrawCompanyLines(c, lines, nameFont.empty() ? Mincho() : nameFont, colour,
                         [&](const CompanyLine& l, int left, int top) {
                           return std::pair<int, int>(Trunc((1900 + left * 14) * s.sx()) + shift,
                                                      Trunc((l.base + top * 14) * s.sy() + by0));
                         },
                         frameInside);
}

}  // namespace vm
