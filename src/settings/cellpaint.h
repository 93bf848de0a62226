// What the grids' cell painters draw, computed without a canvas so that every window's grid
// delegate draws numbers, percentages and aligned texts the same way. The delegate fills the
// cell with its brush, applies fontColor when set, and draws `text` at (x, y) clipped to the
// cell.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vm {

inline constexpr uint32_t kPaintRed = 0x000000FF;      // 0x00BBGGRR
inline constexpr uint32_t kPaintFuchsia = 0x00FF00FF;

// A cell rectangle as the grid gives it: right and bottom exclusive.
struct CellRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
};

struct CellPaint {
  std::string text;                   // CP932; empty: only the fill
  std::optional<uint32_t> fontColor;  // nullopt: the colour the window set stays
  int x = 0, y = 0;                   // top-left of the text
};

// The display text of a number cell: empty stays empty; otherwise "###,##0.##" when the number
// editor's decimal length is 2, else "###,##0.###". nullopt when the text is no number (the
// slip grid then empties the cell).
std::optional<std::string> STR_COMMA(std::string_view text, int editorDecimalLength);

// Right-aligned, 4 pixels in from the right and down from the top; a leading "-" paints red
// and any "." fuchsia (a negative number with decimals is fuchsia).
CellPaint MIGIYOSE(const CellRect& rect, std::string_view text, int textWidth);

// Centred (half the spare width, truncated), 4 pixels down; colour unchanged.
CellPaint CENTERYOSE(const CellRect& rect, std::string_view text, int textWidth);

// The text as "##0.0" + "%", for centring with CENTERYOSE; empty for an empty text (a blank
// cell); nullopt when the text is no number.
std::optional<std::string> CENTERPAR_TEXT(std::string_view text);

// CENTERPAR in one step for a delegate that has measured the percentage text (measure
// CENTERPAR_TEXT's result); nullopt when the text is no number.
std::optional<CellPaint> CENTERPAR(const CellRect& rect, std::string_view text,
                                   int percentTextWidth);

}  // namespace vm
