// TMetafileEx: a recorded page. It holds the drawing calls in the device pixels of the printer
// it was recorded against, remembers that device's resolution and the page's size, and plays
// on any painter at any scale without the destination's clip region.
//
// Its declared size starts as the page in device pixels. Once SetInch gives it units per inch,
// it reports and accepts its size in screen pixels (the physical size at the screen's
// resolution), so a picture is shown at its true paper size times the zoom.
#pragma once
#include <QImage>
#include <QRectF>
#include <memory>
#include <string>

#include "platform/canvas.h"

class QPainter;

namespace vm {

class TMetafileEx {
 public:
  TMetafileEx(int dpiX, int dpiY, int width, int height);

  // The calls; the canvas of the recorder draws into them while the page is open.
  DisplayList& List() { return *list_; }
  const DisplayList& List() const { return *list_; }
  // A shared snapshot for drawing this page into another page.
  std::shared_ptr<const DisplayList> Shared() const { return list_; }

  int DeviceWidth() const { return list_->width; }
  int DeviceHeight() const { return list_->height; }
  int DpiX() const { return list_->dpiX; }
  int DpiY() const { return list_->dpiY; }
  // Physical size in hundredths of a millimetre.
  int MmWidth() const;
  int MmHeight() const;

  int Inch() const { return inch_; }
  // Units per inch; from then on Width and Height are screen pixels at screenDpi.
  void SetInch(int inch, int screenDpi);
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int w) { width_ = w; }
  void SetHeight(int h) { height_ = h; }

  // Plays the page into rect of the painter, scaled to fill it; the painter's clip region is
  // ignored while playing and is the same afterwards.
  void Draw(QPainter& p, const QRectF& rect) const;
  // The page at its declared size on white.
  QImage ToImage() const;

 private:
  std::shared_ptr<DisplayList> list_;
  int inch_ = 0;
  int width_ = 0, height_ = 0;
};

// The screen's logical pixels per inch (96 when there is no screen).
int ScreenDpi();

}  // namespace vm
