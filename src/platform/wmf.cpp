/*
 * Encodes a DisplayList page as a placeable Windows metafile and writes byte buffers to files.
 * Writer gathers records into one body: Begin sets the mapping mode and window, Page walks the ops
 * and recurses into embedded lists through a shifted Mapping, and Finish must come last because it
 * appends the end record and then prepends both headers, whose sizes and counts are known only
 * once the body is complete. Pens, brushes, fonts and text and background colours are written only
 * when they change, and each new object is selected before the one it replaces is deleted.
 */
#include "platform/wmf.h"

#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/fileopen.h"
#include "platform/sjis.h"

namespace vm {

namespace {

// Rounds half up, then saturates to the 16-bit range: 40000.4 gives 32767, and -2.5 gives
// floor(-2.0) = -2.
int16_t Clamp16(double v) {
  const double r = std::floor(v + 0.5);
  if (r > 32767) return 32767;
  if (r < -32768) return -32768;
  return static_cast<int16_t>(r);
}

// Little-endian, as every field of the format: 0x0300 is stored as the bytes 00 03.
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void PutS16(std::string& s, int16_t v) { Put16(s, static_cast<uint16_t>(v)); }
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}
// A string padded to an even length, as the records hold them.
void PutPadded(std::string& s, std::string_view bytes) {
  // "abc" takes 4 bytes, the last a NUL, so the parameters that follow stay on word boundaries.
  s.append(bytes);
  if (bytes.size() % 2) s.push_back('\0');
}

// Maps the coordinates of a (possibly embedded) page into the file's units.
struct Mapping {
  // Identity by default; a coordinate maps to o + v*s and an extent only to v*s, so sizes are not
  // shifted by the offset.
  double ox = 0, oy = 0, sx = 1, sy = 1;
  int16_t x(double v) const { return Clamp16(ox + v * sx); }
  int16_t y(double v) const { return Clamp16(oy + v * sy); }
  int16_t w(double v) const { return Clamp16(v * sx); }
  int16_t h(double v) const { return Clamp16(v * sy); }
};

class Writer {
 public:
  // The placeable header holds ten 16-bit words, and its checksum is their XOR.
  std::string Finish(const DisplayList& page, int inch) {
    // Placeable header: key, handle, bounds, units per inch, reserved, checksum of the above.
    std::string placeable;
    Put32(placeable, wmf::kPlaceableKey);
    Put16(placeable, 0);
    PutS16(placeable, 0);
    PutS16(placeable, 0);
    // The bounds are in `inch` units: a 1000-pixel width at 96 dpi with inch 1440 gives
    // 1000*1440/96 = 15000; without a dpi the pixel size is used.
    PutS16(placeable, Clamp16(page.dpiX > 0 ? page.width * double(inch) / page.dpiX : page.width));
    PutS16(placeable, Clamp16(page.dpiY > 0 ? page.height * double(inch) / page.dpiY : page.height));
    Put16(placeable, static_cast<uint16_t>(inch));
    Put32(placeable, 0);
    uint16_t sum = 0;
    for (size_t i = 0; i < placeable.size(); i += 2)
      sum ^= static_cast<uint16_t>(uint8_t(placeable[i]) | (uint8_t(placeable[i + 1]) << 8));
    Put16(placeable, sum);

    // The end record goes in before the header is built, so it is counted in the file size and the
    // largest record.
    Record(wmf::kEof, {});
    std::string header;
    Put16(header, 1);       // memory metafile
    Put16(header, 9);       // header size in words
    Put16(header, 0x0300);  // version
    // The file size in words, counting the 18-byte standard header: a 100-byte body gives
    // (18+100)/2 = 59.
    Put32(header, static_cast<uint32_t>((18 + body_.size()) / 2));
    // The highest number of objects alive at once, never written as less than 1.
    Put16(header, static_cast<uint16_t>(std::max<size_t>(maxObjects_, 1)));
    Put32(header, maxRecord_);
    Put16(header, 0);
    return placeable + header + body_;
  }

  void Begin(const DisplayList& page) {
    std::string p;
    Put16(p, wmf::kMapModeAnisotropic);
    Record(wmf::kSetMapMode, p);
    p.clear();
    PutS16(p, 0);
    PutS16(p, 0);
    Record(wmf::kSetWindowOrg, p);
    p.clear();
    // Point parameters are stored y before x throughout, so this extent is height, then width.
    PutS16(p, Clamp16(page.height));
    PutS16(p, Clamp16(page.width));
    Record(wmf::kSetWindowExt, p);
  }

  void Page(const DisplayList& page, const Mapping& m) {
    for (const DrawOp& op : page.ops) Op(op, m);
  }

 private:
  void Record(uint16_t func, const std::string& params) {
    // Three words for the 4-byte size and the 2-byte function, then the parameters in words, which
    // assumes they have even length.
    const uint32_t words = static_cast<uint32_t>(3 + params.size() / 2);
    Put32(body_, words);
    Put16(body_, func);
    body_ += params;
    maxRecord_ = std::max(maxRecord_, words);
  }

  // Objects take the lowest free slot of the table, as the players count them.
  int Create(uint16_t func, const std::string& params) {
    Record(func, params);
    size_t slot = 0;
    while (slot < slots_.size() && slots_[slot]) ++slot;
    if (slot == slots_.size()) slots_.push_back(false);
    slots_[slot] = true;
    // Keeps the high-water mark of the table for the header's object count.
    maxObjects_ = std::max(maxObjects_, slots_.size());
    return static_cast<int>(slot);
  }
  void Select(int slot) {
    std::string p;
    Put16(p, static_cast<uint16_t>(slot));
    Record(wmf::kSelectObject, p);
  }
  void Delete(int slot) {
    // -1 means nothing of that kind was created yet, so the first pen, brush or font deletes
    // nothing.
    if (slot < 0) return;
    std::string p;
    Put16(p, static_cast<uint16_t>(slot));
    Record(wmf::kDeleteObject, p);
    slots_[slot] = false;
  }

  void UsePen(const CanvasPen& pen, const Mapping& m) {
    // Widths below 1 count as 1, and a scaled width never rounds down to 0.
    const int width = pen.width < 1 ? 1 : pen.width;
    const int16_t w = std::max<int16_t>(1, m.w(width));
    // The cache matches the pen and its mapped width, so the same pen under another scale is
    // created anew.
    if (penSlot_ >= 0 && pen == pen_ && w == penWidth_) return;
    std::string p;
    // Solid, Dot and every other style each map to their own of three style codes.
    Put16(p, pen.style == PenStyle::Solid ? 0 : pen.style == PenStyle::Dot ? 2 : 5);
    // A pen of width 1 or less stays one unit wide in the file, whatever the scale.
    PutS16(p, pen.width <= 1 ? 1 : w);
    PutS16(p, 0);
    Put32(p, pen.color & 0xFFFFFF);
    // The old pen is still allocated when the new one is created, so the two take different slots:
    // pen in slot 0, next in slot 1, slot 0 freed and reused by the pen after.
    const int slot = Create(wmf::kCreatePenIndirect, p);
    Select(slot);
    Delete(penSlot_);
    penSlot_ = slot;
    pen_ = pen;
    penWidth_ = w;
  }

  void UseBrush(const CanvasBrush& brush) {
    if (brushSlot_ >= 0 && brush == brush_) return;
    std::string p;
    // Solid gives one style code, every other style the other; the trailing zero is the hatch.
    Put16(p, brush.style == BrushStyle::Solid ? 0 : 1);
    Put32(p, brush.color & 0xFFFFFF);
    Put16(p, 0);
    const int slot = Create(wmf::kCreateBrushIndirect, p);
    Select(slot);
    Delete(brushSlot_);
    brushSlot_ = slot;
    brush_ = brush;
  }

  void UseFont(const DrawOp& op, const Mapping& m) {
    // The negative height, as the format reads it, asks for the character height of the face
    // rather than its cell height.
    const int16_t height = static_cast<int16_t>(-std::max<int16_t>(1, m.h(op.fontPixels)));
    // Non-zero only for a narrowed text, which is how the stretch reaches the file.
    const int16_t width = NarrowedWidth(op, m);
    if (fontSlot_ >= 0 && op.font.name == fontName_ && op.font.bold == bold_ &&
        op.font.italic == italic_ && height == fontHeight_ && width == fontWidth_) {
    } else {
      std::string p;
      PutS16(p, height);
      PutS16(p, width);
      PutS16(p, 0);    // escapement
      PutS16(p, 0);    // orientation
      PutS16(p, op.font.bold ? 700 : 400);
      p.push_back(op.font.italic ? 1 : 0);
      p.push_back(0);  // underline
      p.push_back(0);  // strike out
      p.push_back(static_cast<char>(wmf::kShiftJisCharset));
      p.push_back(0);  // out precision
      p.push_back(0);  // clip precision
      p.push_back(0);  // quality
      p.push_back(0);  // pitch and family
      // At most 31 bytes of the name, padded to 32, so the face field always ends in a NUL.
      std::string face(cutBytes(op.font.name, 31));
      face.resize(32, '\0');
      p += face;
      const int slot = Create(wmf::kCreateFontIndirect, p);
      Select(slot);
      Delete(fontSlot_);
      fontSlot_ = slot;
      fontName_ = op.font.name;
      bold_ = op.font.bold;
      italic_ = op.font.italic;
      fontHeight_ = height;
      fontWidth_ = width;
    }
    // Only the low 24 bits of the colour are written, here and for pens, brushes and the
    // background.
    const uint32_t color = op.font.color & 0xFFFFFF;
    if (!haveTextColor_ || color != textColor_) {
      std::string p;
      Put32(p, color);
      Record(wmf::kSetTextColor, p);
      textColor_ = color;
      haveTextColor_ = true;
    }
  }

  // The average character width of a narrowed font (0, the face's own, for the others): the
  // face's average at the stretch the text was drawn in.
  static int16_t NarrowedWidth(const DrawOp& op, const Mapping& m) {
    if (op.font.stretch == 100) return 0;
    CanvasFont normal = op.font;
    normal.stretch = 100;
    // An average of 8 pixels at stretch 50 and scale 1 gives a width of 4.
    const double average = QFontMetricsF(MakeQFont(normal, op.fontPixels)).averageCharWidth();
    return std::max<int16_t>(1, m.w(average * op.font.stretch / 100.0));
  }

  // Text stands on the brush colour while the brush is solid, as on the canvas.
  void UseBackground(const CanvasBrush& brush) {
    const uint16_t mode = brush.style == BrushStyle::Solid ? wmf::kBkOpaque : wmf::kBkTransparent;
    if (mode != bkMode_) {
      std::string p;
      Put16(p, mode);
      Record(wmf::kSetBkMode, p);
      bkMode_ = mode;
    }
    const uint32_t color = brush.color & 0xFFFFFF;
    // The background colour is written only while opaque, and then only when it changed.
    if (mode == wmf::kBkOpaque && (!haveBkColor_ || color != bkColor_)) {
      std::string p;
      Put32(p, color);
      Record(wmf::kSetBkColor, p);
      bkColor_ = color;
      haveBkColor_ = true;
    }
  }

  // Keeps the current position so LineTo can skip a move to where the pen already is.
  void Move(int16_t x, int16_t y) {
    std::string p;
    PutS16(p, y);
    PutS16(p, x);
    Record(wmf::kMoveTo, p);
    posX_ = x;
    posY_ = y;
  }

  void Image(const QImage& src, int16_t x, int16_t y, int16_t w, int16_t h) {
    const QImage img = src.convertToFormat(QImage::Format_RGB888);
    // Each DIB row is padded to 4 bytes: a 5-pixel row of 15 bytes takes 16.
    const int stride = (img.width() * 3 + 3) & ~3;
    std::string p;
    Put32(p, 0x00CC0020);  // SRCCOPY
    Put16(p, 0);           // DIB_RGB_COLORS
    // The source size, then the destination box, all y before x.
    PutS16(p, Clamp16(img.height()));
    PutS16(p, Clamp16(img.width()));
    PutS16(p, 0);
    PutS16(p, 0);
    PutS16(p, h);
    PutS16(p, w);
    PutS16(p, y);
    PutS16(p, x);
    // BITMAPINFOHEADER, then the rows bottom-up in BGR order.
    Put32(p, 40);
    Put32(p, static_cast<uint32_t>(img.width()));
    // A positive height in the bitmap header means the rows run bottom-up, matching the loop
    // below.
    Put32(p, static_cast<uint32_t>(img.height()));
    Put16(p, 1);
    Put16(p, 24);
    Put32(p, 0);
    Put32(p, static_cast<uint32_t>(stride * img.height()));
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, 0);
    for (int row = img.height() - 1; row >= 0; --row) {
      const uchar* line = img.constScanLine(row);
      std::string out(static_cast<size_t>(stride), '\0');
      for (int i = 0; i < img.width(); ++i) {
        // Qt holds RGB888 as R, G, B; the bitmap wants B, G, R, so the first and third bytes swap.
        out[i * 3] = static_cast<char>(line[i * 3 + 2]);
        out[i * 3 + 1] = static_cast<char>(line[i * 3 + 1]);
        out[i * 3 + 2] = static_cast<char>(line[i * 3]);
      }
      p += out;
    }
    Record(wmf::kStretchDib, p);
  }

  void Op(const DrawOp& op, const Mapping& m) {
    switch (op.kind) {
      case DrawKind::MoveTo:
        Move(m.x(op.x1), m.y(op.y1));
        break;
      case DrawKind::LineTo: {
        UsePen(op.pen, m);
        // Consecutive lines that join share the position and skip the move.
        if (posX_ != m.x(op.x1) || posY_ != m.y(op.y1)) Move(m.x(op.x1), m.y(op.y1));
        std::string p;
        PutS16(p, m.y(op.y2));
        PutS16(p, m.x(op.x2));
        Record(wmf::kLineTo, p);
        posX_ = m.x(op.x2);
        posY_ = m.y(op.y2);
        break;
      }
      case DrawKind::Rectangle:
      case DrawKind::RoundRect:
      case DrawKind::FillRect: {
        if (op.kind == DrawKind::FillRect) {
          // A fill with a brush that is not solid draws nothing; the fill otherwise goes with a
          // clear pen so only the brush paints.
          if (op.brush.style != BrushStyle::Solid) break;
          CanvasPen none;
          none.style = PenStyle::Clear;
          UsePen(none, m);
        } else {
          UsePen(op.pen, m);
        }
        UseBrush(op.brush);
        std::string p;
        if (op.kind == DrawKind::RoundRect) {
          PutS16(p, m.h(op.y3));
          PutS16(p, m.w(op.x3));
        }
        // A rectangle without outline leaves its right and bottom edge unpainted.
        const int grow = op.kind == DrawKind::FillRect ? 1 : 0;
        PutS16(p, Clamp16(m.y(op.y2) + grow));
        PutS16(p, Clamp16(m.x(op.x2) + grow));
        PutS16(p, m.y(op.y1));
        PutS16(p, m.x(op.x1));
        Record(op.kind == DrawKind::RoundRect ? wmf::kRoundRect : wmf::kRectangle, p);
        break;
      }
      case DrawKind::TextOut: {
        // An empty TextOut writes nothing at all, not even a font change.
        if (op.text.empty()) break;
        UseFont(op, m);
        UseBackground(op.brush);
        // The length is stored in 16 bits, so the text is cut well inside that range.
        const std::string_view text = cutBytes(op.text, 32000);
        std::string p;
        if (op.font.stretch != 100) {
          // A narrowed text is clipped to the box it was fitted into, so that a player whose
          // face is wider than ours still keeps it off the next cell.
          const int right = op.x1 + MeasureTextWidth(op.font, op.fontPixels, op.text);
          const int bottom = op.y1 + MeasureTextHeight(op.font, op.fontPixels);
          PutS16(p, m.y(op.y1));
          PutS16(p, m.x(op.x1));
          Put16(p, static_cast<uint16_t>(text.size()));
          Put16(p, 0x0004);  // ETO_CLIPPED
          PutS16(p, m.x(op.x1));
          PutS16(p, m.y(op.y1));
          PutS16(p, m.x(right));
          PutS16(p, m.y(bottom));
          PutPadded(p, text);
          Record(wmf::kExtTextOut, p);
          break;
        }
        Put16(p, static_cast<uint16_t>(text.size()));
        PutPadded(p, text);
        PutS16(p, m.y(op.y1));
        PutS16(p, m.x(op.x1));
        Record(wmf::kTextOut, p);
        break;
      }
      case DrawKind::TextRect: {
        UseFont(op, m);
        UseBackground(op.brush);
        const std::string_view text = cutBytes(op.text, 32000);
        std::string p;
        // The text origin is x3,y3, while x1..y2 is the clip rectangle; the flags always clip and
        // add the other bit only for a solid brush.
        PutS16(p, m.y(op.y3));
        PutS16(p, m.x(op.x3));
        Put16(p, static_cast<uint16_t>(text.size()));
        Put16(p, static_cast<uint16_t>(0x0004 | (op.brush.style == BrushStyle::Solid ? 0x0002 : 0)));
        PutS16(p, m.x(op.x1));
        PutS16(p, m.y(op.y1));
        PutS16(p, m.x(op.x2));
        PutS16(p, m.y(op.y2));
        PutPadded(p, text);
        Record(wmf::kExtTextOut, p);
        break;
      }
      case DrawKind::Draw:
      case DrawKind::StretchDraw:
        if (op.image && !op.image->isNull())
          Image(*op.image, m.x(op.x1), m.y(op.y1), m.w(op.x2 - op.x1), m.h(op.y2 - op.y1));
        break;
      case DrawKind::DrawList:
        if (op.list) {
          // An embedded list shifts the origin by its position times the outer scale and keeps the
          // scale: ox 10, sx 2 and x1 100 give an inner ox of 210.
          Mapping inner = m;
          inner.ox = m.ox + op.x1 * m.sx;
          inner.oy = m.oy + op.y1 * m.sy;
          Page(*op.list, inner);
        }
        break;
    }
  }

  std::string body_;
  uint32_t maxRecord_ = 0;
  std::vector<bool> slots_;
  size_t maxObjects_ = 0;
  // -1 until the first object of that kind is created.
  int penSlot_ = -1, brushSlot_ = -1, fontSlot_ = -1;
  CanvasPen pen_;
  int16_t penWidth_ = 0;
  CanvasBrush brush_;
  std::string fontName_;
  bool bold_ = false, italic_ = false;
  int16_t fontHeight_ = 0;
  int16_t fontWidth_ = 0;
  uint32_t textColor_ = 0, bkColor_ = 0;
  bool haveTextColor_ = false, haveBkColor_ = false;
  uint16_t bkMode_ = 0;
  // Current position in file units, as last moved or drawn to.
  int16_t posX_ = 0, posY_ = 0;
};

}  // namespace

std::string EncodePlaceableWmf(const DisplayList& page, int unitsPerInch) {
  Writer w;
  // Begin, Page, Finish in this order; Finish reads the totals the body gathered.
  w.Begin(page);
  w.Page(page, Mapping{});
  return w.Finish(page, unitsPerInch);
}

bool WriteWholeFile(const HeldFolder& dir, const std::filesystem::path& name, const std::string& bytes,
                    std::string* error) {
  FILE* f = OpenFileForWriting(dir, name, error);
  if (!f) return false;
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // errno is taken before fclose, which can overwrite it.
  const int werr = errno;
  // The file is closed even when the write fell short.
  const bool closed = std::fclose(f) == 0;
  if (!wrote || !closed) {
    // A failed write is reported with its own errno in preference to one from the close; the text
    // is set only when `error` is given.
    if (error) *error = SystemErrorText(wrote ? errno : werr);
    return false;
  }
  return true;
}

}  // namespace vm
