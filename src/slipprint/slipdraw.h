// Shared helpers of the small-slip drawing and its run: settings access and device positions.
#pragma once
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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

// A PRINT.INI value by a key written in UTF-8.
std::string Ini(std::string_view utf8Key);
// On only for the value "1".
bool IniOn(std::string_view utf8Key);
// A whole number (StrToIntDef), def when empty or no number.
int IniNumber(std::string_view utf8Key, int def);
// "ＭＳ ゴシック", or "[固定文字ﾌｫﾝﾄFONT]=" when set.
std::string FixedTextFont();
// The colour of a kind from its key, with the kind's default.
uint32_t KindColour(int kind);
// "[データ文字色]=", falling back to "[DATA色]=" (the key the settings dialog writes); black.
uint32_t DataColour();

// Characters of a CP932 text (a double-byte character is one).
std::vector<std::string_view> Chars(std::string_view s);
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

// Device positions of slip points: x across from OriginX, y down from SlipTop.
struct Px {
  const SmallSlipRun& r;
  double sx() const { return static_cast<double>(r.ScaleX); }
  double sy() const { return static_cast<double>(r.ScaleY); }
  int X(double x) const { return Trunc(x * sx() + r.OriginX); }
  int Y(double y) const { return Trunc(y * sy() + r.SlipTop); }
  // Right-aligned at R for a text of width w.
  int RX(double R, int w) const { return Trunc(R * sx() - w + r.OriginX); }
};

}  // namespace vm::slip
