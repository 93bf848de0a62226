// The pieces the small slips and the full-page slips draw alike: header texts, free texts,
// company block, logo, bank lines and punch line, each at the caller's origin (Px).
#include <algorithm>
#include <vector>

#include "platform/canvas.h"
#include "platform/datetime.h"
#include "platform/sjis.h"
#include "slipprint/slipdraw.h"

namespace vm::slip {

void ApplyFace(Canvas& c, const IniKey& key) {
  if (std::string f = Ini(key); !f.empty()) c.font.name = f;
}

// The key counts in 14-unit steps added to the base, so a value of 2 at base 1700 gives 2 * 14 +
// 1700 = 1728; an absent or non-numeric key reads 0 and leaves the base, and negative steps move
// left or up.
double Moved(const IniKey& key, int base) {
  return static_cast<double>(IniNumber(key, 0)) * 14 + base;
}

std::string IniTextOr(const IniKey& key, std::string_view utf8Builtin) {
  std::string s = Ini(key);
  return s.empty() ? sj(utf8Builtin) : s;
}

// The width is measured again after each step, and the size is lowered before the floor is
// checked, so the loop can end at 2 with the text still wider than fit (from 4: 3, then 2, stop).
void ShrinkToFit(Canvas& c, const std::string& text, int fit) {
  while (c.TextWidth(text) > fit) {
    --c.font.size;
    if (c.font.size <= 2) break;
  }
}

// Unlike Text and Numbers, this always sets a face, so an item name never keeps the face of the
// cell drawn before it.
void RowFonts::Item(Canvas& c) const {
  c.font.name = textFace.empty() ? sj("ＭＳＰ ゴシック") : textFace;
  c.font.size = textSize;
}

void RowFonts::Text(Canvas& c) const {
  if (!textFace.empty()) c.font.name = textFace;
  c.font.size = textSize;
}

void RowFonts::Numbers(Canvas& c) const {
  if (!numFace.empty()) c.font.name = numFace;
  c.font.size = numSize;
}

// Kinds are 0-based and the digits 1-based: kinds[0] and kinds[3] ticked give "14". count must
// stay within v.kinds, as the index is not checked.
std::string TickedKinds(const SmallSlipView& v, int count) {
  std::string kinds;
  for (int k = 0; k < count; ++k)
    if (v.kinds[static_cast<size_t>(k)]) kinds += static_cast<char>('1' + k);
  return kinds;
}

// Kinds 1 to 6 have keys but built-in titles exist only for 1 to 4; 5 and 6 fall back to the
// view's captions. Any other kind returns an empty title.
std::string SlipTitle(int kind, const SmallSlipView& v) {
  static const IniKey keys[] = {"[納品書]=", "[請求書]=", "[受領書]=",
                                "[伝票控]=", "[注文書]=", "[見積依頼書]="};
  static const char* builtin[] = {"納　品　書", "請　求　書", "受　領　書", "伝　票　控"};
  std::string title = (kind >= 1 && kind <= 6) ? Ini(keys[kind - 1]) : std::string();
  if (title.empty()) {
    if (kind >= 1 && kind <= 4) title = sj(builtin[kind - 1]);
    else if (kind == 5) title = v.HATYUUCaption;
    else if (kind == 6) title = v.IRAICaption;
  }
  return title;
}

// These labels share y 220 with the figures DrawSlipDateTexts sets, so the two must move together.
void DrawNumberDateLabelTexts(Canvas& c, const Px& p, const SmallSlipView& v, bool era) {
  c.TextOut(p.X(2180), p.Y(137), sj("伝票№"));
  if (era) c.TextOut(p.X(2090), p.Y(220), FormatDateTime("gg", v.DTP1));
  c.TextOut(p.X(2300), p.Y(220), sj("年"));
  c.TextOut(p.X(2450), p.Y(220), sj("月"));
  c.TextOut(p.X(2600), p.Y(220), sj("日"));
}

// The colour, face and size set here stay on the canvas for the caller. A set OLD_NUM replaces
// prefix and Bangou whole, yet still takes the group suffix: prefix "A", Bangou "123", group 3
// gives "A123-3".
void DrawSlipNumberText(Canvas& c, const Px& p, const SmallSlipView& v,
                        const std::string& prefix, int groupNumber) {
  c.font.color = DataColour();
  ApplyFace(c, "[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
  c.font.size = IniNumber("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 11);
  std::string number = v.OLD_NUM.empty() ? prefix + v.Bangou : v.OLD_NUM;
  if (groupNumber >= 2) number += "-" + std::to_string(groupNumber);
  c.TextOut(p.X(2360), p.Y(137), number);
}

void DrawSlipDateTexts(Canvas& c, const Px& p, const SmallSlipView& v, bool era) {
  // A ticked DATE_CHECK means the date is left out; the labels are still drawn by
  // DrawNumberDateLabelTexts.
  if (v.DATE_CHECK) return;
  const int y = p.Y(220);
  if (era) c.TextOut(p.X(2230), y, FormatDateTime("e", v.DTP1));
  else c.TextOut(p.X(2180), y, FormatDateTime("yyyy", v.DTP1));
  const std::string m = FormatDateTime("m", v.DTP1);
  // The month and day have no leading zero, so a two-digit value starts 20 units further left to
  // end near its label: "3" at 2410, "12" at 2390.
  c.TextOut(p.X(m.size() >= 2 ? 2390 : 2410), y, m);
  const std::string d = FormatDateTime("d", v.DTP1);
  c.TextOut(p.X(d.size() >= 2 ? 2540 : 2560), y, d);
}

// The lines are taken by value because running on rewrites the texts of later places.
void DrawBoxLines(Canvas& c, std::vector<BoxLine> lines, const DeviceBox& room) {
  // What a place holds moves to another place with its font; the places stay where they are.
  const auto take = [](BoxLine& to, const BoxLine& from, std::string text) {
    to.text = std::move(text);
    to.centred = from.centred;
    to.group = from.group;
    to.font = from.font;
    to.overflow = from.overflow;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    BoxLine& l = lines[i];
    // The font is applied before the empty check, so an empty place with a font still changes the
    // canvas font.
    if (l.font) c.font = *l.font;
    if (l.text.empty()) continue;
    // A non-centred line measures its room from its own x, kept no further left than the room.
    const int left = l.centred ? room.left : std::max(l.x, room.left);
    const int roomWidth = room.right - left;
    // Only Cut lines run on; LeastTextWidth is the width at the narrowing floor, so a line that
    // fits there is simply narrowed when drawn.
    if (l.overflow == CellOverflow::Cut && c.LeastTextWidth(l.text) > roomWidth) {
      // The lines below move down a place each, into the first free one, when it lies inside.
      size_t spare = i + 1;
      while (spare < lines.size() && !lines[spare].text.empty()) ++spare;
      const size_t over = FirstOverflowChar(c, l.text, roomWidth);
      // over > 1 keeps at least one character in the line. Example: places [long A, B, empty]:
      // spare is 2, B moves to place 2, the tail of A goes to place 1 and A keeps its first over -
      // 1 characters.
      if (spare < lines.size() && lines[spare].y + c.TextHeight(l.text) <= room.bottom &&
          over > 1) {
        // Moving from the bottom up keeps each text from overwriting the one below before it is
        // copied.
        for (size_t j = spare; j > i + 1; --j) take(lines[j], lines[j - 1], lines[j - 1].text);
        take(lines[i + 1], l, CharSpan(l.text, over - 1, l.text.size()));
        l.text = CharSpan(l.text, 0, over - 1);
      } else if (l.group != 0 && i + 1 < lines.size() && lines[i + 1].group == l.group) {
        // As much as the room holds at the floor stays; the rest leads the next line.
        const std::vector<std::string_view> chars = Chars(l.text);
        std::string head;
        size_t n = 0;
        while (n < chars.size() && c.LeastTextWidth(head + std::string(chars[n])) <= roomWidth)
          head += chars[n++];
        // When not even one character fits at the floor, nothing moves and the line is cut when
        // drawn.
        if (n > 0) {
          lines[i + 1].text = CharSpan(l.text, n, l.text.size()) + sj("　") + lines[i + 1].text;
          l.text = std::move(head);
        }
      }
    }
    // The centred x comes from the current width, while a placed line keeps l.x even where it lies
    // left of the clamped cell edge.
    const int x = l.centred ? left + (roomWidth - c.TextWidth(l.text)) / 2 : l.x;
    c.TextOutInCell(x, l.y, l.text, left, room.right, l.overflow);
  }
}

void DrawAddresseeTexts(Canvas& c, const Px& p, const SmallSlipView& v, int shiftX, int shiftY,
                        const DeviceBox& frame, int penWidth) {
  c.font.size = IniNumber("[顧客名SIZE]=", 10);
  ApplyFace(c, "[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
  // The envelope shift is added after scaling, so it is in device pixels and does not follow the
  // scale.
  auto ax = [&](double x) { return Trunc(x * p.sx() + shiftX + p.originX); };
  auto ay = [&](double y) { return Trunc(y * p.sy() + p.top + shiftY); };
  std::vector<BoxLine> lines;
  enum { kAddress = 1, kName = 2 };
  auto line = [&](double x, double y, std::string text, int group) {
    lines.push_back({ax(x), ay(y), std::move(text), false, group});
  };
  // A postal code longer than 8 bytes is drawn as stored; a shorter one gets the 〒 mark.
  if (!v.YUBIN.empty()) line(300, 340, v.YUBIN.size() > 8 ? v.YUBIN : sj("〒") + v.YUBIN, 0);
  const std::string gap = "   ";
  // A place is left free below the name: the room a block too long for its lines runs on in.
  if (!v.NAME2.empty()) {
    line(300, 410, v.ADD1, kAddress);
    line(320, 480, v.ADD2, kAddress);
    line(320, 550, v.NAME1, kName);
    line(320, 620, v.NAME2 + gap + v.KEISYOU, kName);
    line(320, 690, {}, 0);
  } else {
    line(300, 430, v.ADD1, kAddress);
    line(320, 510, v.ADD2, kAddress);
    line(320, 590, v.NAME1 + gap + v.KEISYOU, kName);
    line(320, 670, {}, 0);
  }
  DrawBoxLines(c, std::move(lines), InsideFrame(frame, penWidth));
}

void DrawSlipLogo(Canvas& c, const Px& p, const SmallSlipView& v) {
  if (v.LogoBitmap.isNull()) return;
  try {
    c.Draw(p.X(Moved("[ロゴLEFT]=", 1700)), p.Y(Moved("[ロゴTOP]=", 200)), v.LogoBitmap);
  } catch (...) {
    // a picture that cannot be drawn leaves its place empty; the page goes on
  }
}

namespace {

// Lays the narrower free text from x (page units) at device y over width W by widening every
// gap alike.
void SpreadTextOut(Canvas& c, const Px& p, const std::string& s, double x, int y, int W) {
  const std::vector<std::string_view> chars = Chars(s);
  const int n = static_cast<int>(chars.size());
  if (n <= 1) {  // no gap to widen: the one character stands at its place
    c.TextOut(p.X(x), y, s);
    return;
  }
  // The gap is integer division: W 200, text width 140 and 4 characters give 60 / 3 = 20 pixels,
  // and any remainder is lost at the end.
  const int gap = (W - c.TextWidth(s)) / (n - 1);
  double offset = 0;
  for (std::string_view ch : chars) {
    c.TextOut(Trunc(x * p.sx() + p.originX + offset), y, ch);
    offset += c.TextWidth(ch) + gap;
  }
}

}  // namespace

bool FitFreeTexts(Canvas& c, const FreeText& a, const FreeText& b, const DeviceBox& room) {
  // Spread or whole, each line ends where the wider one does.
  const int width = std::max(c.TextWidth(a.text), c.TextWidth(b.text));
  const auto stays = [&](const FreeText& t) {
    return t.text.empty() || (t.x >= room.left && t.x + width <= room.right);
  };
  if (stays(a) && stays(b)) return false;
  for (const FreeText* t : {&a, &b})
    if (!t->text.empty())
      c.TextOutInCell(t->x, t->y, t->text, room.left, room.right, CellOverflow::Cut);
  return true;
}

void DrawFreeTexts(Canvas& c, const Px& p, const DeviceBox& room) {
  c.font.name = sj("ＭＳ ゴシック");
  c.font.bold = false;
  // The TEXT1 size and face serve both lines, which is what lets their widths be compared.
  c.font.size = IniNumber("[TEXT1SIZE]=", 6);
  ApplyFace(c, "[TEXT1FONT]=");
  const std::string t1 = Ini("[TEXT1]="), t2 = Ini("[TEXT2]=");
  const double x1 = Moved("[TEXT1LEFT]=", 1700), x2 = Moved("[TEXT2LEFT]=", 1700);
  const int y1 = p.Y(Moved("[TEXT1TOP]=", 280)), y2 = p.Y(Moved("[TEXT2TOP]=", 320));
  if (FitFreeTexts(c, {t1, p.X(x1), y1}, {t2, p.X(x2), y2}, room)) return;
  if (!t1.empty() && !t2.empty()) {
    const int w1 = c.TextWidth(t1), w2 = c.TextWidth(t2);
    if (w1 == w2) {
      c.TextOut(p.X(x1), y1, t1);
      c.TextOut(p.X(x2), y2, t2);
    } else if (w1 > w2) {
      c.TextOut(p.X(x1), y1, t1);
      SpreadTextOut(c, p, t2, x2, y2, w1);
    } else {
      c.TextOut(p.X(x2), y2, t2);
      SpreadTextOut(c, p, t1, x1, y1, w2);
    }
  } else if (!t1.empty()) {
    c.TextOut(p.X(x1), y1, t1);
  } else if (!t2.empty()) {
    c.TextOut(p.X(x2), y2, t2);
  }
}

// An empty suffix gives the key of the value itself, "[社名]=".
IniKey LineKey(const char* name, const char* suffix) {
  return IniKey::FromUtf8(std::string("[") + name + suffix + "]=");
}

void DrawCompanyLines(Canvas& c, const std::vector<CompanyLine>& lines, const std::string& firstFont,
                      uint32_t colour, const CompanyLinePlace& place, const DeviceBox& room) {
  std::vector<BoxLine> block;
  std::string face;
  for (size_t i = 0; i < lines.size(); ++i) {
    const CompanyLine& l = lines[i];
    // face lives across the loop, so a later line without its own font keeps the face of the line
    // above.
    const std::string own = Ini(LineKey(l.key, "FONT"));
    if (!own.empty())
      face = own;
    else if (i == 0)
      face = firstFont;
    else if (i == 1)
      face = sj("ＭＳ ゴシック");
    CanvasFont f;
    f.name = face;
    f.size = IniNumber(LineKey(l.key, "SIZE"), l.sizeDefault);
    f.color = colour;
    f.bold = i == 0;
    const auto [x, y] =
        place(l, IniNumber(LineKey(l.key, "LEFT"), 0), IniNumber(LineKey(l.key, "TOP"), 0));
    const std::string_view key = l.key;
    // A number cut at its end reads as another number: it is set smaller instead.
    const bool figure = key == "〒" || key == "tel" || key == "fax";
    const int group = key == "住所" || key == "住所2" ? 1 : 0;
    // A line without a text from the run, here the fax, reads its value key.
    BoxLine& b = block.emplace_back(x, y, l.text ? *l.text : Ini(LineKey(l.key, "")), false, group);
    b.font = f;
    b.overflow = figure ? CellOverflow::Smaller : CellOverflow::Cut;
  }
  // Each line keeps the place the settings give it; only the two address lines run on.
  for (size_t i = 0; i < block.size();) {
    size_t end = i + 1;
    while (block[i].group != 0 && end < block.size() && block[end].group == block[i].group) ++end;
    DrawBoxLines(c, {block.begin() + i, block.begin() + end}, room);
    i = end;
  }
}

void DrawCompanyTexts(Canvas& c, const Px& p, const SlipCompanySettings& s, int baseX,
                      const DeviceBox& room) {
  const std::vector<CompanyLine> lines = {
      {"社名", 360, 15, &s.CompanyName},       {"支店", 440, 11, &s.BranchName},
      {"〒", 500, 11, &s.CompanyPostalCode},   {"住所", 560, 11, &s.CompanyAddress1},
      {"住所2", 620, 11, &s.CompanyAddress2}, {"tel", 680, 11, &s.CompanyTel},
      {"fax", 740, 11}};
  DrawCompanyLines(c, lines, sj("ＭＳ ゴシック"), c.font.color,
                   [&](const CompanyLine& l, int left, int top) {
                     // LEFT and TOP are in 14-unit steps: a 支店 TOP of 1 puts it at 440 + 14 = 454
                     // before scaling.
                     return std::pair<int, int>(p.X(left * 14.0 + baseX), p.Y(top * 14.0 + l.base));
                   },
                   room);
}

void DrawBankLines(Canvas& c, const Px& p, const SlipCompanySettings& s, int top, int x) {
  ApplyFace(c, "[振込先FONT]=");
  // FitBankLines sets the size the row height is measured in, so the lines must be fitted before
  // "振" is measured.
  const std::vector<std::string> lines = FitBankLines(c, s, 1080 * p.sx());
  const int h = c.TextHeight(sj("振"));
  const int left = p.X(x);
  for (size_t i = 0; i < lines.size(); ++i)
    c.TextOut(left, Trunc(top * p.sy() + static_cast<double>(i) * h + p.top), lines[i]);
}

void DrawPunchLine(Canvas& c, const Px& p, int y) {
  // The line runs from device x 0, the paper edge rather than originX, for 110 slip units, in pen
  // colour 0.
  c.pen.color = 0;
  c.MoveTo(0, y);
  c.LineTo(Trunc(110 * p.sx()), y);
}

}  // namespace vm::slip
