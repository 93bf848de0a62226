/*
 * Computes what a grid cell painter draws without a canvas: number cells get thousands separators,
 * percentage cells a "%" and a centred place, and MIGIYOSE picks the colour of right-aligned text
 * from its sign and decimal point.
 */
#include "settings/cellpaint.h"

#include "platform/numfmt.h"

namespace vm {

std::optional<std::string> STR_COMMA(std::string_view text, int editorDecimalLength) {
  if (text.empty()) return std::string();
  double v = 0;
  if (!TryStrToFloat(text, v)) return std::nullopt;
  return FormatFloat(editorDecimalLength == 2 ? "###,##0.##" : "###,##0.###", v);
}

CellPaint MIGIYOSE(const CellRect& rect, std::string_view text, int textWidth) {
  CellPaint p;
  p.text = std::string(text);
  if (!text.empty() && text.front() == '-') p.fontColor = kPaintRed;
  // Tested after the minus sign, so "-1.5" ends fuchsia, not red.
  if (text.find('.') != std::string_view::npos) p.fontColor = kPaintFuchsia;
  // E.g. right 100 and text width 30 put the text at x 66.
  p.x = rect.right - textWidth - 4;
  p.y = rect.top + 4;
  return p;
}

CellPaint CENTERYOSE(const CellRect& rect, std::string_view text, int textWidth) {
  CellPaint p;
  p.text = std::string(text);
  // E.g. left 10, width 100, text 31: 10 + 69 / 2 = 44.
  p.x = rect.left + (rect.width() - textWidth) / 2;
  p.y = rect.top + 4;
  return p;
}

std::optional<std::string> CENTERPAR_TEXT(std::string_view text) {
  if (text.empty()) return std::string();
  double v = 0;
  if (!TryStrToFloat(text, v)) return std::nullopt;
  return FormatFloat("##0.0", v) + "%";
}

std::optional<CellPaint> CENTERPAR(const CellRect& rect, std::string_view text,
                                   int percentTextWidth) {
  auto shown = CENTERPAR_TEXT(text);
  if (!shown) return std::nullopt;
  if (shown->empty()) return CellPaint{{}, std::nullopt, rect.left, rect.top + 4};
  return CENTERYOSE(rect, *shown, percentTextWidth);
}

}  // namespace vm
