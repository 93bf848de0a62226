/*
 * Implements the recorded page. The display list is shared so that other pages can draw it. The
 * declared size switches from device pixels to screen pixels once SetInch gets a positive value,
 * and ToImage rasterises at that declared size through Draw.
 */
#include "preview/metafile.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace vm {

namespace {
int MulDivRound(long long a, long long b, long long c) {
  if (c == 0) return 0;
  // Rounds to nearest rather than truncating; a zero divisor gives 0. For example, 600 pixels at
  // 300 dpi gives 5080 hundredths of a millimetre.
  return static_cast<int>(std::llround(static_cast<double>(a) * b / c));
}
}  // namespace

TMetafileEx::TMetafileEx(int dpiX, int dpiY, int width, int height)
    : list_(std::make_shared<DisplayList>()), width_(width), height_(height) {
  list_->dpiX = dpiX;
  list_->dpiY = dpiY;
  list_->width = width;
  list_->height = height;
}

int TMetafileEx::MmWidth() const { return MulDivRound(list_->width, 2540, list_->dpiX); }
int TMetafileEx::MmHeight() const { return MulDivRound(list_->height, 2540, list_->dpiY); }

void TMetafileEx::SetInch(int inch, int screenDpi) {
  inch_ = inch;
  if (inch > 0) {
    // For example, 5080 hundredths of a millimetre at 96 dpi gives 192 screen pixels; the inch
    // value itself acts only as a switch.
    width_ = MulDivRound(MmWidth(), screenDpi, 2540);
    height_ = MulDivRound(MmHeight(), screenDpi, 2540);
  } else {
    width_ = list_->width;
    height_ = list_->height;
  }
}

void TMetafileEx::Draw(QPainter& p, const QRectF& rect) const { PlayDisplayList(p, *list_, rect); }

QImage TMetafileEx::ToImage() const {
  // At least 1x1, so a zero or negative size still makes a valid image.
  QImage img(std::max(1, width_), std::max(1, height_), QImage::Format_RGB888);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  Draw(p, QRectF(0, 0, width_, height_));
  p.end();
  return img;
}

int ScreenDpi() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = app->primaryScreen()) {
      const int dpi = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
      if (dpi > 0) return dpi;
    }
  }
  return 96;
}

}  // namespace vm
