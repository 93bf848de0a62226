/*
 * Each Canvas call becomes a DrawOp that copies the current font, pen, brush and font pixel
 * height, and is handed to put. The recording device appends it to a display list, while the
 * painter device paints it at once through PaintOp. PaintOp turns each kind into QPainter calls,
 * and PlayDisplayList replays a list scaled into a rectangle, recursing through nested lists. Text
 * is converted from CP932 and measured with the same unhinted font on both devices. TextOutInCell
 * narrows, shrinks or cuts text that would leave its cell.
 */
#include "platform/canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <utility>

#include "platform/fontmap.h"
#include "platform/pdftext.h"
#include "platform/sjis.h"
#include "platform/textfit.h"

namespace vm {

namespace {

// Low byte red, then green, then blue: 0x0000FF gives pure red.
QColor ToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Corners may come in either order: (10,10)-(0,0) gives the same box as (0,0)-(10,10).
QRectF Box(int x1, int y1, int x2, int y2) { return QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(); }

QPen MakeQPen(const CanvasPen& pen) {
  if (pen.style == PenStyle::Clear) return QPen(Qt::NoPen);
  QPen p(ToQColor(pen.color));
  // A 1-pixel pen stays one device pixel at any scale, as thin lines do when a page plays small.
  if (pen.width <= 1) {
    p.setWidth(0);
    p.setCosmetic(true);
  } else {
    p.setWidth(pen.width);
  }
  p.setStyle(pen.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
  p.setCapStyle(pen.width > 1 ? Qt::RoundCap : Qt::SquareCap);
  p.setJoinStyle(Qt::MiterJoin);
  return p;
}

QBrush MakeQBrush(const CanvasBrush& b) {
  if (b.style == BrushStyle::Clear) return QBrush(Qt::NoBrush);
  return QBrush(ToQColor(b.color));
}

// The text cell of a TextOut: its width as measured and the font's full height.
void PaintText(QPainter& p, const DrawOp& op, int x, int y) {
  const QFont f = MakeQFont(op.font, op.fontPixels);
  const QFontMetricsF fm(f);
  const QString s = fromSjis(op.text);
  if (op.brush.style == BrushStyle::Solid) {
    const double w = MeasureTextWidth(op.font, op.fontPixels, op.text);
    // The filled width is the rounded measured width that layouts use, not Qt's fractional one.
    p.fillRect(QRectF(x, y, w, fm.height()), ToQColor(op.brush.color));
  }
  p.setFont(f);
  p.setPen(ToQColor(op.font.color));
  // y is the top of the text cell; Qt draws at the baseline, so the ascent is added.
  p.drawText(QPointF(x, y + fm.ascent()), s);
}

}  // namespace

uint32_t RgbOf(int r, int g, int b) {
  // Each channel keeps only its low byte: RgbOf(256, 0, 0) has no red.
  return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}

QString CanvasFamily(std::string_view sjisName) { return MapFontName(sjisName); }

QFont MakeQFont(const CanvasFont& f, int pixels) {
  QFont q(CanvasFamily(f.name));
  // A pixel height below 1 is raised to 1.
  q.setPixelSize(pixels < 1 ? 1 : pixels);
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setKerning(false);
  if (f.stretch != 100) q.setStretch(f.stretch);
  return q;
}

// 9 points at 600 dpi gives 9 × 600 / 72 = 75 pixels; at 96 dpi it gives 12.
int FontPixels(int points, int dpiY) {
  return static_cast<int>(std::lround(static_cast<double>(points) * dpiY / 72.0));
}

int MeasureTextWidth(const CanvasFont& f, int pixels, std::string_view sjisText) {
  if (sjisText.empty()) return 0;
  const QFontMetricsF fm(MakeQFont(f, pixels));
  // Rounded to whole device pixels, so layouts add integer widths.
  return static_cast<int>(std::lround(fm.horizontalAdvance(fromSjis(sjisText))));
}

int MeasureTextHeight(const CanvasFont& f, int pixels) {
  const QFontMetricsF fm(MakeQFont(f, pixels));
  return static_cast<int>(std::lround(fm.height()));
}

void PaintOp(QPainter& p, const DrawOp& op) {
  switch (op.kind) {
    case DrawKind::MoveTo:
      // Draws nothing; the position lives in the canvas and is already in the following LineTo's
      // x1, y1.
      break;
    case DrawKind::LineTo:
      p.setPen(MakeQPen(op.pen));
      p.drawLine(QPointF(op.x1, op.y1), QPointF(op.x2, op.y2));
      break;
    case DrawKind::Rectangle:
      p.setPen(MakeQPen(op.pen));
      p.setBrush(MakeQBrush(op.brush));
      p.drawRect(Box(op.x1, op.y1, op.x2, op.y2));
      break;
    case DrawKind::RoundRect:
      p.setPen(MakeQPen(op.pen));
      p.setBrush(MakeQBrush(op.brush));
      // The op stores ellipse sizes and Qt takes radii, so both are halved: a 20 × 10 ellipse
      // gives radii 10 and 5.
      p.drawRoundedRect(Box(op.x1, op.y1, op.x2, op.y2), op.x3 / 2.0, op.y3 / 2.0);
      break;
    case DrawKind::FillRect:
      // A clear brush makes FillRect draw nothing.
      if (op.brush.style == BrushStyle::Solid)
        p.fillRect(Box(op.x1, op.y1, op.x2, op.y2), ToQColor(op.brush.color));
      break;
    case DrawKind::TextOut:
      PaintText(p, op, op.x1, op.y1);
      break;
    case DrawKind::TextRect: {
      // Save and restore keep the clip from reaching later ops.
      p.save();
      const QRectF r = Box(op.x1, op.y1, op.x2, op.y2);
      p.setClipRect(r, Qt::IntersectClip);
      if (op.brush.style == BrushStyle::Solid) p.fillRect(r, ToQColor(op.brush.color));
      // The whole rectangle is already filled, so the text is painted without its own background.
      DrawOp clear = op;
      clear.brush.style = BrushStyle::Clear;
      PaintText(p, clear, op.x3, op.y3);
      p.restore();
      break;
    }
    case DrawKind::Draw:
      if (op.image) p.drawImage(QPointF(op.x1, op.y1), *op.image);
      break;
    case DrawKind::StretchDraw:
      if (op.image) p.drawImage(Box(op.x1, op.y1, op.x2, op.y2), *op.image);
      break;
    case DrawKind::DrawList:
      if (op.list)
        PlayDisplayList(p, *op.list, QRectF(op.x1, op.y1, op.list->width, op.list->height));
      break;
  }
}

void PlayDisplayList(QPainter& p, const DisplayList& list, const QRectF& target) {
  // A list with no area is skipped; its size is a divisor in the scale below.
  if (list.width <= 0 || list.height <= 0) return;
  p.save();
  p.setClipping(false);
  p.translate(target.topLeft());
  // A list 800 pixels wide played into a 400-pixel target is drawn at half scale.
  p.scale(target.width() / list.width, target.height() / list.height);
  for (const DrawOp& op : list.ops) PaintOp(p, op);
  p.restore();
}

// --- Canvas ---------------------------------------------------------------------------------

void Canvas::ResetState() {
  // The resolution is kept; only drawing state and the pen position go back.
  font = CanvasFont{};
  pen = CanvasPen{};
  brush = CanvasBrush{};
  penX_ = penY_ = 0;
}

DrawOp Canvas::make(DrawKind k) const {
  DrawOp op;
  op.kind = k;
  op.font = font;
  // The pixel height is fixed for the device at the time of the call, so a played list keeps its
  // recorded sizes.
  op.fontPixels = FontPixels(font.size, dpiY_);
  op.pen = pen;
  op.brush = brush;
  return op;
}

void Canvas::TextOut(int x, int y, std::string_view text) {
  DrawOp op = make(DrawKind::TextOut);
  op.x1 = x;
  op.y1 = y;
  op.text.assign(text);
  put(std::move(op));
}

int Canvas::TextOutInCell(int x, int y, std::string_view text, int left, int right,
                          CellOverflow overflow) {
  const int w = TextWidth(text);
  // Plain TextOut when the text has no width, the cell is empty or reversed, or it fits: x=100,
  // w=50 in [90,160].
  if (w == 0 || right <= left || (x >= left && x + w <= right)) {
    TextOut(x, y, text);
    return w;
  }
  const bool leftInside = x >= left && x < right;
  const bool rightInside = x + w > left && x + w <= right;
  // An amount at x=40, w=80 in [50,120]: its left is outside and its right inside, so a=50, b=120,
  // leaving 70 pixels.
  const int a = leftInside ? x : left;
  const int b = rightInside ? x + w : right;
  DrawOp op = make(DrawKind::TextOut);
  op.y1 = y;
  op.text = overflow == CellOverflow::Cut ? CutToWidth(text, b - a) : std::string(text);
  // The text was cut exactly when CutToWidth changed it.
  const bool cut = op.text != text;
  const QString s = fromSjis(op.text);
  op.font.stretch = FittingStretch(MakeQFont(font, op.fontPixels), s, b - a, kLeastStretch);
  int narrow = MeasureTextWidth(op.font, op.fontPixels, op.text);
  if (narrow > b - a) {
    // Whole past the floor: a point smaller at a time, its middle kept where the row puts it.
    const int height = MeasureTextHeight(op.font, op.fontPixels);
    while (op.font.size > 1 && narrow > b - a) {
      --op.font.size;
      op.fontPixels = FontPixels(op.font.size, dpiY());
      // Reset first, since MakeQFont applies the stretch and FittingStretch must start from the
      // face's normal width.
      op.font.stretch = 100;
      op.font.stretch = FittingStretch(MakeQFont(op.font, op.fontPixels), s, b - a, kLeastStretch);
      narrow = MeasureTextWidth(op.font, op.fontPixels, op.text);
    }
    // A font 20 pixels high that shrinks to 16 moves down by 2, so its middle stays put.
    op.y1 = y + (height - MeasureTextHeight(op.font, op.fontPixels)) / 2;
  }
  // A cut text keeps its beginning.
  op.x1 = leftInside || cut ? a : rightInside ? b - narrow : a + (b - a - narrow) / 2;
  put(std::move(op));
  // This may exceed b − a when even a 1-point font does not fit.
  return narrow;
}

int Canvas::LeastTextWidth(std::string_view text) const {
  CanvasFont least = font;
  least.stretch = kLeastStretch;
  // The pixel height comes from the point size alone; only the stretch is set to the floor.
  return MeasureTextWidth(least, FontPixels(font.size, dpiY_), text);
}

std::string Canvas::CutToWidth(std::string_view text, int width) const {
  // A text that fits at the floor is kept whole, without the mark.
  if (LeastTextWidth(text) <= width) return std::string(text);
  const std::string mark = sj("…");
  const std::vector<std::string_view> chars = Chars(text);
  auto head = [&](size_t n) {
    std::string h;
    for (size_t i = 0; i < n; ++i) h += chars[i];
    return h + mark;
  };
  // The widest head that fits with its mark: the width grows with the count.
  size_t lo = 0, hi = chars.size();
  while (lo < hi) {
    // Rounding up makes lo advance. For 10 elements where 6 fit: 5 fits, 8 does not, 6 fits, 7
    // does not, ending at 6.
    const size_t mid = (lo + hi + 1) / 2;
    if (LeastTextWidth(head(mid)) <= width) lo = mid;
    else hi = mid - 1;
  }
  // With lo at 0 this is the mark alone, returned even when the mark itself is wider.
  return head(lo);
}

int Canvas::TextWidth(std::string_view text) const {
  return MeasureTextWidth(font, FontPixels(font.size, dpiY_), text);
}

int Canvas::TextHeight(std::string_view /*text*/) const {
  // The text is not read; the height is the font's full line height.
  return MeasureTextHeight(font, FontPixels(font.size, dpiY_));
}

void Canvas::MoveTo(int x, int y) {
  DrawOp op = make(DrawKind::MoveTo);
  op.x1 = x;
  op.y1 = y;
  penX_ = x;
  penY_ = y;
  put(std::move(op));
}

void Canvas::LineTo(int x, int y) {
  DrawOp op = make(DrawKind::LineTo);
  // Starts at the stored pen position and moves it, so successive LineTo calls draw a connected
  // path.
  op.x1 = penX_;
  op.y1 = penY_;
  op.x2 = x;
  op.y2 = y;
  penX_ = x;
  penY_ = y;
  put(std::move(op));
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  DrawOp op = make(DrawKind::Rectangle);
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
  put(std::move(op));
}

void Canvas::RoundRect(int x1, int y1, int x2, int y2, int ellipseW, int ellipseH) {
  DrawOp op = make(DrawKind::RoundRect);
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2, op.x3 = ellipseW, op.y3 = ellipseH;
  put(std::move(op));
}

void Canvas::FillRect(int x1, int y1, int x2, int y2) {
  DrawOp op = make(DrawKind::FillRect);
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
  put(std::move(op));
}

void Canvas::TextRect(int x1, int y1, int x2, int y2, int x, int y, std::string_view text) {
  DrawOp op = make(DrawKind::TextRect);
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2, op.x3 = x, op.y3 = y;
  op.text.assign(text);
  put(std::move(op));
}

void Canvas::Draw(int x, int y, const QImage& image) {
  // A null image records and paints nothing.
  if (image.isNull()) return;
  DrawOp op = make(DrawKind::Draw);
  op.x1 = x;
  op.y1 = y;
  op.x2 = x + image.width();
  op.y2 = y + image.height();
  // The op holds its own QImage; Qt shares the pixels until one of the two is written.
  op.image = std::make_shared<const QImage>(image);
  put(std::move(op));
}

void Canvas::StretchDraw(int x1, int y1, int x2, int y2, const QImage& image) {
  if (image.isNull()) return;
  DrawOp op = make(DrawKind::StretchDraw);
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
  op.image = std::make_shared<const QImage>(image);
  put(std::move(op));
}

void Canvas::DrawList(int x, int y, std::shared_ptr<const DisplayList> list) {
  // A null list records and paints nothing.
  if (!list) return;
  DrawOp op = make(DrawKind::DrawList);
  op.x1 = x;
  op.y1 = y;
  op.x2 = x + list->width;
  op.y2 = y + list->height;
  op.list = std::move(list);
  put(std::move(op));
}

// --- devices --------------------------------------------------------------------------------

void RecordingCanvas::setTarget(DisplayList* list) {
  target_ = list;
  // The canvas takes the list's resolution, so font pixels match the recorded device; a null
  // target keeps the previous resolution.
  if (list) setResolution(list->dpiX, list->dpiY);
}

void RecordingCanvas::put(DrawOp&& op) {
  // With no target the op is dropped.
  if (target_) target_->ops.push_back(std::move(op));
}

void PainterCanvas::setDevice(QPainter* painter, int dpiX, int dpiY) {
  painter_ = painter;
  // The resolution is set even for a null painter, so measuring still works.
  setResolution(dpiX, dpiY);
}

namespace {

void LogText(PdfTextLog& log, const DrawOp& op) {
  if (op.kind == DrawKind::TextOut || op.kind == DrawKind::TextRect) log.add(op.font, fromSjis(op.text));
  // Texts inside nested recorded pages are logged too.
  if (op.kind == DrawKind::DrawList && op.list)
    for (const DrawOp& inner : op.list->ops) LogText(log, inner);
}

}  // namespace

void PainterCanvas::put(DrawOp&& op) {
  // With no painter, texts are not logged either.
  if (!painter_) return;
  if (textLog_) LogText(*textLog_, op);
  // Save and restore keep the pen, brush, font and clip that PaintOp sets from reaching the next
  // op.
  painter_->save();
  PaintOp(*painter_, op);
  painter_->restore();
}

}  // namespace vm
