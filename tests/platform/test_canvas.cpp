// The canvas: state captured per call, measuring, and playing a recorded page on a painter.
#include <gtest/gtest.h>

#include <QPainter>
#include <QRegion>
#include <array>

#include "platform/canvas.h"
#include "platform/sjis.h"
#include "platform/textfit.h"

namespace vm {
namespace {

// Bounding box of the pixels darker than mid grey.
QRect DarkBox(const QImage& img) {
  // The extent starts inverted (left and top at the far edges, right and bottom at -1), so the
  // first dark pixel sets all four sides, and r stays negative when no pixel is dark.
  int l = img.width(), t = img.height(), r = -1, b = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
      }
  // An image with no dark pixel gives a null QRect, which callers test with isNull. QRect(QPoint,
  // QPoint) is inclusive, so a single dark pixel at (3,4) gives a 1×1 box.
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// A page of the given size in RGB32, filled white, so any pixel under 128 grey is ink that was
// played onto it.
QImage White(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

// Pairs a display list with a recording canvas aimed at it. The defaults are a 360 dpi page of
// 2878×4066 units. The list is declared first, so it is built before the canvas takes its address
// and is destroyed after the canvas.
struct Recorder {
  DisplayList list;
  RecordingCanvas canvas;
  // The page size matters to playback, since PlayDisplayList scales the list's width and height
  // onto the target rectangle.
  explicit Recorder(int dpi = 360, int w = 2878, int h = 4066) {
    list.dpiX = list.dpiY = dpi;
    list.width = w;
    list.height = h;
    canvas.setTarget(&list);
  }
};

struct PixelCase {
  int points, dpi, pixels;
};

// The pixel size is points × dpi / 72, rounded to nearest. For example, 7pt at 96 dpi is 9.33,
// giving 9, and 15pt at 348 dpi is 72.5, giving 73.
TEST(CanvasFont, PixelSizeIsPointsAtTheVerticalResolution) {
  const PixelCase cases[] = {{9, 360, 45}, {12, 600, 100}, {7, 96, 9}, {15, 348, 73}, {18, 360, 90}};
  for (const PixelCase& c : cases)
    EXPECT_EQ(FontPixels(c.points, c.dpi), c.pixels) << c.points << "pt at " << c.dpi;
}

// Each op copies the pen, brush and font current at its call, so changing the pen after RoundRect
// does not reach the recorded frame.
TEST(RecordingCanvas, EachCallKeepsItsCoordinatesAndTheStateItWasDrawnIn) {
  Recorder r;
  Canvas& c = r.canvas;
  c.font.name = sj("ＭＳ ゴシック");
  c.font.size = 18;
  c.font.color = 0x800000;
  c.pen.width = 8;
  c.pen.color = 0x008000;
  c.RoundRect(100, 200, 1300, 600, 30, 30);
  c.TextOut(250, 300, sj("納品書"));
  c.pen.width = 1;
  c.pen.style = PenStyle::Dot;
  // MoveTo is recorded as an op of its own, which is why the list holds four ops and the line is
  // at index 3.
  c.MoveTo(0, 1016);
  c.LineTo(110, 1016);

  ASSERT_EQ(r.list.ops.size(), 4u);
  const DrawOp& frame = r.list.ops[0];
  EXPECT_EQ(frame.kind, DrawKind::RoundRect);
  EXPECT_EQ((std::array{frame.x1, frame.y1, frame.x2, frame.y2, frame.x3, frame.y3}),
            (std::array{100, 200, 1300, 600, 30, 30}));
  EXPECT_EQ(frame.pen.width, 8);
  // A fresh canvas's brush is solid white, as recorded with the frame.
  EXPECT_EQ(frame.brush.color, 0xFFFFFFu);
  EXPECT_EQ(frame.brush.style, BrushStyle::Solid);

  const DrawOp& title = r.list.ops[1];
  EXPECT_EQ(title.kind, DrawKind::TextOut);
  EXPECT_EQ(title.text, sj("納品書"));
  // fontPixels is FontPixels(18, 360) = 18 × 360 / 72 = 90, fixed when the call is recorded.
  EXPECT_EQ(title.fontPixels, 90);
  EXPECT_EQ(title.font.color, 0x800000u);

  const DrawOp& line = r.list.ops[3];
  EXPECT_EQ(line.kind, DrawKind::LineTo);
  EXPECT_EQ((std::array{line.x1, line.y1, line.x2, line.y2}), (std::array{0, 1016, 110, 1016}));
  EXPECT_EQ(line.pen.style, PenStyle::Dot);
  EXPECT_EQ(line.pen.width, 1);
  // The pen position follows LineTo to its end point.
  EXPECT_EQ(c.penX(), 110);
}

// A null image is dropped at record time rather than kept as an op that plays nothing.
TEST(RecordingCanvas, NullImageDrawsNothing) {
  Recorder r;
  r.canvas.Draw(10, 10, QImage());
  r.canvas.StretchDraw(0, 0, 10, 10, QImage());
  EXPECT_TRUE(r.list.ops.empty());
}

// A recording canvas and a painter canvas at the same resolution must agree exactly, so a layout
// measured while recording matches what a painter would measure.
TEST(CanvasMeasure, BothDevicesMeasureAlikeAndWidthFollowsTheFontSize) {
  Recorder r(360);
  QImage img = White(100, 100);
  QPainter p(&img);
  PainterCanvas pc;
  pc.setDevice(&p, 360, 360);
  const std::string text = sj("株式会社 テスト 123");
  for (int size : {9, 12, 18}) {
    r.canvas.font.size = pc.font.size = size;
    r.canvas.font.name = pc.font.name = sj("ＭＳ ゴシック");
    EXPECT_EQ(r.canvas.TextWidth(text), pc.TextWidth(text)) << size;
    EXPECT_EQ(r.canvas.TextHeight(text), pc.TextHeight(text)) << size;
    // At 18pt the height must exceed 90 × 9 / 10 = 81 pixels.
    EXPECT_GT(r.canvas.TextHeight(text), FontPixels(size, 360) * 9 / 10);
  }
  r.canvas.font.size = 10;
  const int w10 = r.canvas.TextWidth(text);
  r.canvas.font.size = 20;
  // Doubling the size doubles the width within 3 units, which allows for per-glyph rounding.
  EXPECT_NEAR(r.canvas.TextWidth(text), 2 * w10, 3);
  EXPECT_EQ(r.canvas.TextWidth(""), 0);
  // 0x5C is the yen sign of the program's texts.
  EXPECT_EQ(r.canvas.TextWidth("\\1,000"), r.canvas.TextWidth(sj("¥1,000")));
}

// A text wider than its cell is drawn narrower until it fits, keeping the edge it has inside
// the cell and its height; a text that fits is drawn as TextOut draws it.
TEST(CanvasTextInCell, AWideTextIsNarrowedIntoItsCellKeepingItsInsideEdge) {
  const std::string amount = "3,000,000,000";
  Recorder measure;
  measure.canvas.font.name = sj("ＭＳ Ｐゴシック");
  measure.canvas.font.size = 10;
  const int w = measure.canvas.TextWidth(amount);
  // Kept names the edge of the cell the narrowed text must hold. None means the text fits and is
  // drawn as TextOut draws it.
  enum class Kept { None, Left, Right, Middle };
  struct Case {
    const char* label;
    int x, left, right;
    Kept kept;
  } cases[] = {
      {"fits", 1000, 1000 - 5, 1000 + w + 5, Kept::None},
      {"fitsExactly", 1000, 1000, 1000 + w, Kept::None},
      {"alignedRightRunsLeft", 1000, 1100, 1000 + w, Kept::Right},
      {"setLeftRunsRight", 1000, 990, 1000 + w / 2, Kept::Left},
      {"centredRunsBothWays", 1000, 1050, 1000 + w - 50, Kept::Middle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Recorder r;
    r.canvas.font = measure.canvas.font;
    r.canvas.TextOutInCell(c.x, 700, amount, c.left, c.right);
    ASSERT_EQ(r.list.ops.size(), 1u);
    const DrawOp& op = r.list.ops[0];
    EXPECT_EQ(op.kind, DrawKind::TextOut);
    EXPECT_EQ(op.text, amount);
    EXPECT_EQ(op.y1, 700);
    EXPECT_EQ(op.font.size, 10);
    // The width is measured from the recorded font and pixel size, as a player would measure it,
    // not from the canvas's current state.
    const int drawn = MeasureTextWidth(op.font, op.fontPixels, op.text);
    if (c.kept == Kept::None) {
      EXPECT_EQ(op.x1, c.x);
      // A fitting text keeps the canvas font unchanged, stretch included.
      EXPECT_EQ(op.font, measure.canvas.font);
      continue;
    }
    // A stretch below 100 is the mark of narrowing.
    EXPECT_LT(op.font.stretch, 100);
    EXPECT_GE(op.x1, c.left);
    EXPECT_LE(op.x1 + drawn, c.right);
    // Narrowed no more than a step of stretch past the fit.
    EXPECT_GE(drawn, (c.right - c.left) * 9 / 10);
    if (c.kept == Kept::Right) {
      // A right-aligned text keeps its natural right end at x + w.
      EXPECT_EQ(op.x1 + drawn, c.x + w);
    }
    if (c.kept == Kept::Left) {
      EXPECT_EQ(op.x1, c.x);
    }
    // Narrowing changes only the width, so the measured height equals that of the unstretched
    // text.
    EXPECT_EQ(MeasureTextHeight(op.font, op.fontPixels), r.canvas.TextHeight(amount));
    // Played on a page, its ink stays within the cell and keeps the height of the normal text.
    Recorder normal;
    normal.canvas.font = measure.canvas.font;
    normal.canvas.TextOut(c.x, 700, amount);
    // The target rectangle equals the list's page size, so the list plays 1:1 into image pixels. A
    // 1000-row image is enough for text at y 700.
    QImage narrowImg = White(2878, 1000), normalImg = White(2878, 1000);
    QPainter p1(&narrowImg), p2(&normalImg);
    PlayDisplayList(p1, r.list, QRectF(0, 0, 2878, 4066));
    PlayDisplayList(p2, normal.list, QRectF(0, 0, 2878, 4066));
    // Painting is ended before the pixels are read.
    p1.end();
    p2.end();
    const QRect ink = DarkBox(narrowImg), normalInk = DarkBox(normalImg);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), c.left);
    EXPECT_LE(ink.right(), c.right);
    // The narrowed ink has the same top and bottom as the normal ink, so only the horizontal scale
    // changed.
    EXPECT_EQ(ink.top(), normalInk.top());
    EXPECT_EQ(ink.bottom(), normalInk.bottom());
  }
}

// Narrowing stops at the floor. Past it a figure stays whole, a point smaller at a time with its
// middle where the row puts it, and a word is cut, its head kept where it begins (or at the
// cell's left) with the mark of the cut; either stays in its cell, never narrower than the floor.
TEST(CanvasTextInCell, PastTheFloorAFigureIsSetSmallerAndAWordIsCut) {
  struct Case {
    const char* label;
    const char* utf8;
    CellOverflow overflow;
    int x, left, right;
  } cases[] = {
      {"figureAlignedRight", "1,234,567,890,123", CellOverflow::Smaller, 600, 800, 1000},
      {"wordSetLeft", "東京都千代田区神田小川町三丁目二十八番地", CellOverflow::Cut, 300, 295, 700},
      {"wordCentred", "東京都千代田区神田小川町三丁目二十八番地", CellOverflow::Cut, 100, 295, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Recorder r;
    r.canvas.font.name = sj("ＭＳ Ｐゴシック");
    r.canvas.font.size = 12;
    const std::string text = sj(c.utf8);
    const int height = r.canvas.TextHeight(text);
    r.canvas.TextOutInCell(c.x, 700, text, c.left, c.right, c.overflow);
    ASSERT_EQ(r.list.ops.size(), 1u);
    const DrawOp& op = r.list.ops[0];
    // The stretch never goes below kLeastStretch, even where the text still overflows at that
    // floor.
    EXPECT_GE(op.font.stretch, kLeastStretch);
    EXPECT_LT(op.font.stretch, 100);
    EXPECT_GE(op.x1, c.left);
    EXPECT_LE(op.x1 + MeasureTextWidth(op.font, op.fontPixels, op.text), c.right);
    if (c.overflow == CellOverflow::Smaller) {
      EXPECT_EQ(op.text, text);
      EXPECT_LT(op.font.size, 12);
      // Doubled middles (2·y + height) are compared so that no halving loses a unit. The original
      // middle is 2 × 700 + height, and at most 1 of difference is allowed.
      const int middle2 = 2 * op.y1 + MeasureTextHeight(op.font, op.fontPixels);
      EXPECT_LE(std::abs(middle2 - (2 * 700 + height)), 1);
    } else {
      const std::string mark = sj("…");
      ASSERT_GT(op.text.size(), mark.size());
      EXPECT_EQ(op.text.substr(op.text.size() - mark.size()), mark);
      // The text kept before the mark is a prefix of the original, since find returns 0.
      EXPECT_EQ(text.find(op.text.substr(0, op.text.size() - mark.size())), 0u);
      EXPECT_EQ(op.font.size, 12);
      EXPECT_EQ(op.y1, 700);
      // The head starts at x or at the cell's left, whichever is further right. wordSetLeft gives
      // max(300, 295) = 300, and wordCentred gives max(100, 295) = 295.
      EXPECT_EQ(op.x1, std::max(c.x, c.left));
    }
  }
}

// The same list, recorded for a 1000×1400 page, is played into images at full, half and quarter
// size. The ink box must scale with it.
TEST(PlayDisplayList, ReplaysAtAnyScaleWithTheRecordedGeometry) {
  Recorder r(360, 1000, 1400);
  r.canvas.pen.width = 10;
  r.canvas.Rectangle(100, 200, 900, 1200);
  struct Case {
    double scale;
  } cases[] = {{1.0}, {0.5}, {0.25}};
  for (const Case& c : cases) {
    QImage img = White(int(1000 * c.scale), int(1400 * c.scale));
    QPainter p(&img);
    PlayDisplayList(p, r.list, QRectF(0, 0, img.width(), img.height()));
    p.end();
    const QRect box = DarkBox(img);
    const double half = 5 * c.scale;  // half the pen width lies outside the edge
    // A tolerance of 2 pixels allows for antialiasing and rounding at the edges.
    EXPECT_NEAR(box.left(), 100 * c.scale - half, 2) << c.scale;
    EXPECT_NEAR(box.top(), 200 * c.scale - half, 2) << c.scale;
    EXPECT_NEAR(box.right(), 900 * c.scale + half, 2) << c.scale;
    EXPECT_NEAR(box.bottom(), 1200 * c.scale + half, 2) << c.scale;
  }
}

// A 50×50 clip is set before playback. The black fill must still reach (150,150), and the painter
// must come back with the same clip.
TEST(PlayDisplayList, PlaysUnclippedAndLeavesTheClipRegionAsItWas) {
  Recorder r(96, 200, 200);
  r.canvas.brush.color = 0;
  r.canvas.FillRect(0, 0, 200, 200);
  QImage img = White(200, 200);
  QPainter p(&img);
  const QRegion clip(QRect(0, 0, 50, 50));
  p.setClipRegion(clip);
  PlayDisplayList(p, r.list, QRectF(0, 0, 200, 200));
  EXPECT_TRUE(p.hasClipping());
  EXPECT_EQ(p.clipRegion(), clip);
  p.end();
  EXPECT_EQ(qGray(img.pixel(150, 150)), 0);
}

// With a solid brush, text is drawn on a box of the brush colour (white after the reset), which
// hides the black fill between the letters. With a clear brush, the fill shows through.
TEST(PaintOp, TextStandsOnTheBrushUnlessTheBrushIsClear) {
  struct Case {
    BrushStyle brush;
    bool backgroundWhite;
  } cases[] = {{BrushStyle::Solid, true}, {BrushStyle::Clear, false}};
  for (const Case& c : cases) {
    Recorder r(96, 300, 100);
    r.canvas.brush.color = 0;
    r.canvas.FillRect(0, 0, 300, 100);
    // CanvasBrush{} restores the defaults, a solid white brush per the first recording test.
    r.canvas.brush = CanvasBrush{};
    r.canvas.brush.style = c.brush;
    r.canvas.font.size = 20;
    r.canvas.font.color = 0x0000FF;
    r.canvas.TextOut(10, 10, "i i");
    QImage img = White(300, 100);
    QPainter p(&img);
    PlayDisplayList(p, r.list, QRectF(0, 0, 300, 100));
    p.end();
    // Between the two letters, inside the text cell.
    const int w = r.canvas.TextWidth("i i");
    const QRgb px = img.pixel(10 + w / 2, 10 + r.canvas.TextHeight("i") / 2);
    // A grey above 200 is taken as the white text background.
    EXPECT_EQ(qGray(px) > 200, c.backgroundWhite) << int(c.brush);
  }
}

// Eight Ms at 30 points run far past 40 units, yet no ink may reach beyond x = 40.
TEST(PaintOp, TextRectDrawsOnlyInsideItsRectangle) {
  Recorder r(96, 400, 100);
  r.canvas.font.size = 30;
  r.canvas.TextRect(0, 0, 40, 100, 0, 10, "MMMMMMMM");
  QImage img = White(400, 100);
  QPainter p(&img);
  PlayDisplayList(p, r.list, QRectF(0, 0, 400, 100));
  p.end();
  const QRect box = DarkBox(img);
  ASSERT_FALSE(box.isNull());
  EXPECT_LT(box.right(), 41);
}

// The list is 400 units onto 400 pixels, so units equal pixels. Draw keeps the 60×30 logo size,
// while StretchDraw fills 0,300 to 400,320, which is row 50 of the copy taken from row 250.
TEST(PaintOp, DrawPlacesAnImageAtItsPixelSize) {
  QImage logo(60, 30, QImage::Format_RGB32);
  logo.fill(Qt::black);
  Recorder r(360, 400, 400);
  r.canvas.Draw(100, 50, logo);
  r.canvas.StretchDraw(0, 300, 400, 320, logo);
  QImage img = White(400, 400);
  QPainter p(&img);
  PlayDisplayList(p, r.list, QRectF(0, 0, 400, 400));
  p.end();
  EXPECT_EQ(DarkBox(img.copy(0, 0, 400, 200)), QRect(100, 50, 60, 30));
  EXPECT_EQ(DarkBox(img.copy(0, 250, 400, 150)), QRect(0, 50, 400, 20));
}

}  // namespace
}  // namespace vm

namespace vm {
namespace {

// A 600 dpi page of 4000 units played into 400 pixels is scaled by 0.1. Even so, more than a
// quarter of row 200 must be dark, for both solid and dotted pens.
TEST(PlayDisplayList, ThinLinesStayVisibleWhenAPagePlaysSmall) {
  for (PenStyle style : {PenStyle::Solid, PenStyle::Dot}) {
    Recorder r(600, 4000, 4000);
    r.canvas.pen.style = style;
    r.canvas.MoveTo(0, 2000);
    r.canvas.LineTo(4000, 2000);
    QImage img = White(400, 400);
    QPainter p(&img);
    PlayDisplayList(p, r.list, QRectF(0, 0, 400, 400));
    p.end();
    int dark = 0;
    for (int x = 0; x < 400; ++x) dark += qGray(img.pixel(x, 200)) < 128;
    EXPECT_GT(dark, 100) << int(style);
  }
}

}  // namespace
}  // namespace vm
