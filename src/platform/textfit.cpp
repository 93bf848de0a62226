#include "platform/textfit.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace vm {

namespace {

double Advance(const QFont& font, const QString& text, int stretch) {
  QFont f = font;
  f.setStretch(stretch);
  return QFontMetricsF(f).horizontalAdvance(text);
}

}  // namespace

int FittingStretch(const QFont& font, const QString& text, int width, int least) {
  least = std::clamp(least, 1, 100);
  const double wide = QFontMetricsF(font).horizontalAdvance(text);
  if (text.isEmpty() || std::ceil(wide) <= width) return 100;
  if (width <= 0) return least;
  // The width is close to proportional to the stretch; a step more is taken off for rounding.
  const int guess = static_cast<int>(std::floor(width * 100.0 / wide));
  for (int stretch = std::clamp(guess + 1, least, 100); stretch > least; --stretch)
    if (std::ceil(Advance(font, text, stretch)) <= width) return stretch;
  return least;
}

}  // namespace vm
