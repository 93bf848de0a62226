// The drawing surface of every printout, in device pixels of the printer. A layout draws the
// same calls on one of two devices: the printer's own canvas (drawn at once through QPainter)
// or a recording canvas that keeps the calls as a display list (the recorded page of the
// preview). Both measure text the same way, so a recorded page holds the coordinates the
// printer build sends to the printer.
//
// Font, pen and brush are plain properties, set by the layout and used by the next call; they
// stay as they are until the layout changes them, also across a page break.
#pragma once
#include <QImage>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFont;
class QPainter;

namespace vm {

// Colour values are 0x00BBGGRR as the settings files store them; any higher byte is ignored.
uint32_t RgbOf(int r, int g, int b);

struct CanvasFont {
  std::string name;      // CP932 face name as the settings store it; mapped to an installed font
  int size = 9;          // points; pixels = round(size × device dpiY / 72)
  bool bold = false;
  bool italic = false;
  uint32_t color = 0;    // 0x00BBGGRR
  int stretch = 100;     // percent of the face's normal width (a text narrowed into its cell)
  friend bool operator==(const CanvasFont&, const CanvasFont&) = default;
};

enum class PenStyle : uint8_t { Solid, Dot, Clear };

struct CanvasPen {
  uint32_t color = 0;
  int width = 1;         // device pixels; 0 draws as 1
  PenStyle style = PenStyle::Solid;
  friend bool operator==(const CanvasPen&, const CanvasPen&) = default;
};

enum class BrushStyle : uint8_t { Solid, Clear };

struct CanvasBrush {
  uint32_t color = 0xFFFFFF;  // solid white: frames are filled and texts stand on white
  BrushStyle style = BrushStyle::Solid;
  friend bool operator==(const CanvasBrush&, const CanvasBrush&) = default;
};

struct DisplayList;
class PdfTextLog;

// What a text does that is too wide for its cell even at the floor of the narrowing.
enum class CellOverflow : uint8_t {
  Smaller,  // stays whole (amounts, numbers, dates): drawn at the floor in a smaller size
  Cut,      // names, addresses, item texts: cut at the floor, the mark "…" showing the cut
};

enum class DrawKind : uint8_t {
  MoveTo,       // (x1, y1)
  LineTo,       // from (x1, y1), the pen position, to (x2, y2)
  Rectangle,    // (x1, y1)-(x2, y2), outline with the pen, inside with the brush
  RoundRect,    // as Rectangle, corner ellipse x3 wide and y3 high
  FillRect,     // (x1, y1)-(x2, y2) with the brush, no outline
  TextOut,      // text with its top-left corner at (x1, y1)
  TextRect,     // text at (x3, y3), clipped to and opaque over (x1, y1)-(x2, y2)
  Draw,         // image at (x1, y1), its own pixel size
  StretchDraw,  // image stretched into (x1, y1)-(x2, y2)
  DrawList,     // a recorded page at (x1, y1), its own size (the page renderers' sheets)
};

// One drawing call with the state it was drawn in.
struct DrawOp {
  DrawKind kind = DrawKind::MoveTo;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  std::string text;  // CP932
  CanvasFont font;
  int fontPixels = 0;  // the font's pixel height on the device it was drawn for
  CanvasPen pen;
  CanvasBrush brush;
  std::shared_ptr<const QImage> image;
  std::shared_ptr<const DisplayList> list;
};

// A recorded page: the calls in device pixels of the device it was recorded for, with that
// device's resolution and the size of the area the calls are meant for.
struct DisplayList {
  int dpiX = 96, dpiY = 96;
  int width = 0, height = 0;  // device pixels
  std::vector<DrawOp> ops;
};

// The installed face for a settings font name (the one font map of the program).
QString CanvasFamily(std::string_view sjisName);
// The Qt font of a canvas font at a pixel height; hinting off so that widths do not depend on
// the device they are measured on.
QFont MakeQFont(const CanvasFont& f, int pixels);
int FontPixels(int points, int dpiY);
// Width and height of a text in device pixels, as the canvas measures them.
int MeasureTextWidth(const CanvasFont& f, int pixels, std::string_view sjisText);
int MeasureTextHeight(const CanvasFont& f, int pixels);

// Draws one call on a painter whose coordinates are the device pixels of the call.
void PaintOp(QPainter& p, const DrawOp& op);
// Plays a list into a rectangle of the painter, scaled to fill it. The painter's clip region is
// switched off while playing and is the same afterwards, so a page plays whole into a clipped
// paint.
void PlayDisplayList(QPainter& p, const DisplayList& list, const QRectF& target);

class Canvas {
 public:
  virtual ~Canvas() = default;

  CanvasFont font;
  CanvasPen pen;
  CanvasBrush brush;

  int dpiX() const { return dpiX_; }
  int dpiY() const { return dpiY_; }
  // The pen position that MoveTo and LineTo leave.
  int penX() const { return penX_; }
  int penY() const { return penY_; }

  void TextOut(int x, int y, std::string_view text);
  // TextOut of a text that is to stay within the device columns [left, right] of its cell (the
  // space between its ruled lines, or its column's edges). A text that fits is drawn exactly as
  // TextOut draws it. A wider one keeps the edge it has inside the cell (the right edge of an
  // amount aligned right, the left edge of a text set at the cell's left; the cell's middle
  // when neither is inside) and is drawn narrower, at its height, until it fits, down to
  // kLeastStretch. Past that floor it overflows as told. Returns the width drawn.
  int TextOutInCell(int x, int y, std::string_view text, int left, int right,
                    CellOverflow overflow = CellOverflow::Smaller);
  // The width of a text drawn at the floor of the narrowing.
  int LeastTextWidth(std::string_view text) const;
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void RoundRect(int x1, int y1, int x2, int y2, int ellipseW, int ellipseH);
  void FillRect(int x1, int y1, int x2, int y2);
  void TextRect(int x1, int y1, int x2, int y2, int x, int y, std::string_view text);
  // A null image draws nothing.
  void Draw(int x, int y, const QImage& image);
  void StretchDraw(int x1, int y1, int x2, int y2, const QImage& image);
  void DrawList(int x, int y, std::shared_ptr<const DisplayList> list);

  // Back to a new canvas's state: 9-point default font, black 1-pixel solid pen, white brush.
  void ResetState();

 protected:
  void setResolution(int dpiX, int dpiY) { dpiX_ = dpiX; dpiY_ = dpiY; }
  virtual void put(DrawOp&& op) = 0;

 private:
  DrawOp make(DrawKind k) const;
  // The text as it fits `width` pixels at the floor of the narrowing: whole, or its longest
  // head followed by the mark "…".
  std::string CutToWidth(std::string_view text, int width) const;
  int dpiX_ = 96, dpiY_ = 96;
  int penX_ = 0, penY_ = 0;
};

// Records the calls into a display list (not owned); with no list the calls are dropped.
class RecordingCanvas : public Canvas {
 public:
  void setTarget(DisplayList* list);
  DisplayList* target() const { return target_; }

 protected:
  void put(DrawOp&& op) override;

 private:
  DisplayList* target_ = nullptr;
};

// Draws the calls at once on a painter (not owned) whose coordinates are device pixels; with no
// painter the calls are dropped (measuring still works).
class PainterCanvas : public Canvas {
 public:
  void setDevice(QPainter* painter, int dpiX, int dpiY);
  QPainter* painter() const { return painter_; }
  // Notes every text drawn, with its font (not owned; nullptr notes nothing).
  void setTextLog(PdfTextLog* log) { textLog_ = log; }

 protected:
  void put(DrawOp&& op) override;

 private:
  QPainter* painter_ = nullptr;
  PdfTextLog* textLog_ = nullptr;
};

}  // namespace vm
