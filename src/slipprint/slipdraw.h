// Shared helpers of the small-slip drawing and its run: settings access and device positions.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/canvas.h"
#include "settings/inifile.h"
#include "slipprint/smallslip.h"

namespace vm::slip {

inline constexpr const char* kPrintIni = "PRINT.INI";

// Cut toward zero to a device pixel; values beyond 32 bits (absurd settings) stop at the ends.
inline int Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// A PRINT.INI value.
std::string Ini(const IniKey& key);
// On only for the value "1".
bool IniOn(const IniKey& key);
// A whole number (StrToIntDef), def when empty or no number.
int IniNumber(const IniKey& key, int def);
// "ＭＳ ゴシック", or "[固定文字ﾌｫﾝﾄFONT]=" when set.
std::string FixedTextFont();
// The colour of a kind from its key, with the kind's default.
uint32_t KindColour(int kind);
// "[データ文字色]=", falling back to "[DATA色]=" (the key the settings dialog writes); black.
uint32_t DataColour();

// 1-based position of the first character whose head (the text up to and including it) is
// wider than limit at the canvas font; 0 when the whole text fits.
size_t FirstOverflowChar(Canvas& c, std::string_view text, int limit);
// From character `from` on, at most n characters.
std::string CharSpan(std::string_view s, size_t from, size_t n);
// The text equals one of the UTF-8 texts (compared as CP932).
bool IsOneOf(const std::string& v, std::initializer_list<const char*> utf8Texts);
// The bank lines under the totals box in their order, with the font size shrunk to fit them
// within limit (the font starts at 9 points in its face).
std::vector<std::string> FitBankLines(Canvas& c, const SlipCompanySettings& s, double limit);
// The greeting line of a kind ("下記の通り…"); empty when the kind's caption has none.
std::string Greeting(int kind, const SmallSlipView& v);

// Device positions of slip points: x across from originX, y down from top (a small slip's
// OriginX and SlipTop, or a full page's OffsetX and block origin).
struct Px {
  float scaleX, scaleY;
  int originX, top;
  Px(float scaleX, float scaleY, int originX, int top)
      : scaleX(scaleX), scaleY(scaleY), originX(originX), top(top) {}
  Px(const SmallSlipRun& r) : Px(r.ScaleX, r.ScaleY, r.OriginX, r.SlipTop) {}
  double sx() const { return static_cast<double>(scaleX); }
  double sy() const { return static_cast<double>(scaleY); }
  int X(double x) const { return Trunc(x * sx() + originX); }
  int Y(double y) const { return Trunc(y * sy() + top); }
  // Right-aligned at R for a text of width w.
  int RX(double R, int w) const { return Trunc(R * sx() - w + originX); }
};

// The data fonts of a line-table row, read for each row.
struct RowFonts {
  std::string textFace = Ini("[ﾃﾞｰﾀ文字ﾌｫﾝﾄFONT]=");
  int textSize = IniNumber("[ﾃﾞｰﾀ文字ﾌｫﾝﾄSIZE]=", 10);
  std::string numFace = Ini("[ﾃﾞｰﾀ数値ﾌｫﾝﾄFONT]=");
  int numSize = IniNumber("[ﾃﾞｰﾀ数値ﾌｫﾝﾄSIZE]=", 12);
  // The item name: the text face, else "ＭＳＰ ゴシック".
  void Item(Canvas& c) const;
  // Unit and the like: the text face when one is set.
  void Text(Canvas& c) const;
  // Quantities, prices and amounts: the number face when one is set.
  void Numbers(Canvas& c) const;
};

// --- pieces both slip layouts draw alike ------------------------------------------------------

// A face key replaces the face only when it is set.
void ApplyFace(Canvas& c, const IniKey& key);
// A base position moved by a key of 14-unit steps.
double Moved(const IniKey& key, int base);
// A caption key's text, or the built-in text when the key is empty.
std::string IniTextOr(const IniKey& key, std::string_view utf8Builtin);
// The pixels kept between a cell's text and a ruled line of the pen width: half the pen and one.
inline int CellClearance(int penWidth) { return penWidth / 2 + 1; }
// The room inside a frame drawn with a pen of penWidth, clear of the pen.
inline DeviceBox InsideFrame(const DeviceBox& frame, int penWidth) {
  const int clear = CellClearance(penWidth);
  return {frame.left + clear, frame.top + clear, frame.right - clear, frame.bottom - clear};
}
// Lowers the size a point at a time while the text is wider than fit, down to 2.
void ShrinkToFit(Canvas& c, const std::string& text, int fit);
// The ticked kinds among the first count as digits in their order ("124").
std::string TickedKinds(const SmallSlipView& v, int count = 6);
// The title of a kind: its key, else the built-in title or the caption of its box.
std::string SlipTitle(int kind, const SmallSlipView& v);
// "伝票№", the era and "年", "月", "日" in the current font.
void DrawNumberDateLabelTexts(Canvas& c, const Px& p, const SmallSlipView& v, bool era);
// The slip number in the data number font; groupNumber 2 and up appends "-" and the number.
void DrawSlipNumberText(Canvas& c, const Px& p, const SmallSlipView& v,
                        const std::string& prefix, int groupNumber);
// The date figures, unless the date is left out.
void DrawSlipDateTexts(Canvas& c, const Px& p, const SmallSlipView& v, bool era);
// One place of a block of lines that keeps to a box, and the line it holds: set at x, or
// centred across the box. Lines of one group (not 0) are parts of one text, as the two lines of
// an address. A line with a font of its own is measured and drawn in it (else in the canvas
// font); a figure (a postal code, a telephone number) is set smaller, whole, where a word text
// would run on or be cut.
struct BoxLine {
  BoxLine() = default;
  BoxLine(int x, int y, std::string text, bool centred = false, int group = 0)
      : x(x), y(y), text(std::move(text)), centred(centred), group(group) {}
  int x = 0, y = 0;  // device; x unused when centred
  std::string text;
  bool centred = false;
  int group = 0;
  std::optional<CanvasFont> font;
  CellOverflow overflow = CellOverflow::Cut;
};
// Draws the lines in their order inside `room` (the box less its clearance): a line wider than
// the room is narrowed down to the floor of the narrowing. Wider still, it breaks where the room
// ends and runs on in the next place, the lines below moving down a place each into the first
// empty one, when that one ends inside the room; else, packed at the floor, it runs on at the
// start of the next line of its group; else it is cut with the mark "…". Empty places draw
// nothing: they are the room a block has to run on. The canvas keeps the font of the last place.
void DrawBoxLines(Canvas& c, std::vector<BoxLine> lines, const DeviceBox& room);

// The smallest size a name, an address or a proviso is set in, that of the lists: a text still
// too wide there is narrowed, then cut.
inline constexpr int kLeastWordSize = 6;

// Postal code, address and name in the customer font, moved by the window-envelope offsets,
// inside `frame` (the address frame as the layout places it, drawn or not), clear of its pen.
void DrawAddresseeTexts(Canvas& c, const Px& p, const SmallSlipView& v, int shiftX, int shiftY,
                        const DeviceBox& frame, int penWidth);
// The logo at "[ロゴLEFT]=" / "[ロゴTOP]="; a picture that cannot be drawn is left out.
void DrawSlipLogo(Canvas& c, const Px& p, const SmallSlipView& v);
// The TEXT1 / TEXT2 lines in their font (the colour is the caller's); the narrower of two is
// spread over the width of the wider, as long as both stay in `room` (FitFreeTexts).
void DrawFreeTexts(Canvas& c, const Px& p, const DeviceBox& room);
// A free text line at its device place.
struct FreeText {
  std::string text;
  int x = 0, y = 0;
};
// The free text lines when one of them would leave `room` drawn as the layouts draw them (the
// wider whole, the narrower spread over its width from its own place): each is then drawn
// unspread, kept to the room (narrowed, else cut with "…"), and true returned. False draws
// nothing: the caller spreads them its way.
bool FitFreeTexts(Canvas& c, const FreeText& a, const FreeText& b, const DeviceBox& room);

// "[" + name + suffix + "]=": a field of one company line in PRINT.INI ("[支店FONT]=" ...);
// name and suffix are UTF-8.
IniKey LineKey(const char* name, const char* suffix);
// One line of the company block: its PRINT.INI name ("社名", "支店" ...), base y in the layout's
// units, the point size when its SIZE key is absent, and its text when the run has read it (else
// its key is read).
struct CompanyLine {
  const char* key;
  double base;
  int sizeDefault;
  const std::string* text = nullptr;
};
// Where a line is drawn, from its LEFT and TOP values as stored (each layout scales them its way).
using CompanyLinePlace = std::function<std::pair<int, int>(const CompanyLine&, int left, int top)>;
// The company lines in `colour`: the first bold in its own font or firstFont, the second in its
// own font or ＭＳ ゴシック, every later one in its own font or the font of the line above. A line
// without value draws nothing but still passes its font on. Each keeps its size and place where
// it fits `room` (the paper, or the frame it is printed in); else it is narrowed, and past the
// floor a postal code, telephone or fax is set smaller, a name or an address cut with "…", the
// first address line running on into the second's place when that is empty, else at its start.
void DrawCompanyLines(Canvas& c, const std::vector<CompanyLine>& lines, const std::string& firstFont,
                      uint32_t colour, const CompanyLinePlace& place, const DeviceBox& room);
// The slips' company name and its lines (branch to fax) in the canvas colour, at baseX plus their
// LEFT keys, kept to `room`.
void DrawCompanyTexts(Canvas& c, const Px& p, const SlipCompanySettings& s, int baseX,
                      const DeviceBox& room);
// The bank lines (FitBankLines) one under the other from row top at x (page units), in the
// "[振込先FONT]=" face.
void DrawBankLines(Canvas& c, const Px& p, const SlipCompanySettings& s, int top, int x);
// The short black punch-hole line at the left edge at device y.
void DrawPunchLine(Canvas& c, const Px& p, int y);

}  // namespace vm::slip
