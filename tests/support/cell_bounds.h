// The cells of a printed page as its drawing shows them: every text drawn, as the box it
// covers (its measured width, in the stretch it was drawn in, by the font's height), against the
// vertical ruled lines of the page (lines, and the sides of frames) and the other texts. A text
// that crosses a ruled line or covers another text has run out of its cell.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/sjis.h"

namespace vm::test {

struct TextBox {
  std::string text;  // UTF-8
  int left = 0, top = 0, right = 0, bottom = 0;
  int stretch = 100;
};

inline std::vector<TextBox> TextBoxes(const DisplayList& page) {
  std::vector<TextBox> out;
  for (const DrawOp& op : page.ops) {
    if (op.kind != DrawKind::TextOut || op.text.empty()) continue;
    const int w = MeasureTextWidth(op.font, op.fontPixels, op.text);
    const int h = MeasureTextHeight(op.font, op.fontPixels);
    out.push_back({utf8(op.text), op.x1, op.y1, op.x1 + w, op.y1 + h, op.font.stretch});
  }
  return out;
}

// A vertical ruled line: the columns [x1, x2] its pen covers, from y1 to y2.
struct VerticalRule {
  int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

inline std::vector<VerticalRule> VerticalRules(const DisplayList& page) {
  std::vector<VerticalRule> out;
  auto add = [&](int x, int y1, int y2, const CanvasPen& pen) {
    if (pen.style == PenStyle::Clear) return;
    const int w = std::max(pen.width, 1);
    out.push_back({x - (w - 1) / 2, x + w / 2, std::min(y1, y2), std::max(y1, y2)});
  };
  for (const DrawOp& op : page.ops) {
    if (op.kind == DrawKind::LineTo && op.x1 == op.x2) add(op.x1, op.y1, op.y2, op.pen);
    if (op.kind == DrawKind::Rectangle || op.kind == DrawKind::RoundRect) {
      // The straight part of the sides; a round corner bends away from the texts inside.
      const int inset = op.kind == DrawKind::RoundRect ? op.y3 / 2 : 0;
      add(op.x1, op.y1 + inset, op.y2 - inset, op.pen);
      add(op.x2, op.y1 + inset, op.y2 - inset, op.pen);
    }
  }
  return out;
}

// Every text of the page that crosses a vertical rule at its middle height or covers a part of
// another text (boxes overlapping across and by more than a quarter of the lower height down),
// one line each; empty when every text keeps to its cell.
inline std::vector<std::string> CellOverruns(const DisplayList& page) {
  std::vector<std::string> out;
  const std::vector<TextBox> texts = TextBoxes(page);
  const std::vector<VerticalRule> rules = VerticalRules(page);
  auto where = [](const TextBox& t) {
    return "\"" + t.text + "\" [" + std::to_string(t.left) + ", " + std::to_string(t.right) +
           ") at y " + std::to_string(t.top);
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    const TextBox& t = texts[i];
    const int middle = (t.top + t.bottom) / 2;
    for (const VerticalRule& r : rules) {
      if (middle < r.y1 || middle > r.y2) continue;
      if (t.left <= r.x2 && t.right > r.x1)
        out.push_back(where(t) + " crosses the line at x " + std::to_string(r.x1));
    }
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const TextBox& u = texts[j];
      const int across = std::min(t.right, u.right) - std::max(t.left, u.left);
      const int down = std::min(t.bottom, u.bottom) - std::max(t.top, u.top);
      const int lower = std::min(t.bottom - t.top, u.bottom - u.top);
      if (across > 0 && down * 4 > lower) out.push_back(where(t) + " covers " + where(u));
    }
  }
  return out;
}

// Every text of the page that does not lie whole on its paper (the recorded page's size), one
// line each.
inline std::vector<std::string> OffThePaper(const DisplayList& page) {
  std::vector<std::string> out;
  for (const TextBox& t : TextBoxes(page))
    if (t.left < 0 || t.top < 0 || t.right > page.width || t.bottom > page.height)
      out.push_back("\"" + t.text + "\" [" + std::to_string(t.left) + ", " +
                    std::to_string(t.right) + ") x [" + std::to_string(t.top) + ", " +
                    std::to_string(t.bottom) + ") off a page of " + std::to_string(page.width) +
                    " x " + std::to_string(page.height));
  return out;
}

// The texts drawn narrowed into their cells.
inline std::vector<std::string> NarrowedTexts(const DisplayList& page) {
  std::vector<std::string> out;
  for (const TextBox& t : TextBoxes(page))
    if (t.stretch != 100) out.push_back(t.text);
  return out;
}

}  // namespace vm::test
