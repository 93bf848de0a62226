// The placeable metafile written from a recorded page.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

#include "platform/canvas.h"
#include "platform/sjis.h"
#include "platform/wmf.h"

namespace vm {
namespace {

// Reads a little-endian word, low byte first, as metafile fields are stored.
uint16_t U16(const std::string& s, size_t at) {
  return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8));
}
int16_t S16(const std::string& s, size_t at) { return int16_t(U16(s, at)); }
// Joins two little-endian words, the lower address giving the low half.
uint32_t U32(const std::string& s, size_t at) { return U16(s, at) | (uint32_t(U16(s, at + 2)) << 16); }

// A metafile record: its function number and the parameter bytes after its 6-byte head (a 32-bit
// size in words, then the function).
struct Record {
  uint16_t func;
  std::string params;
};

// Walks the records after the placeable and the metafile header; fails on a record that does
// not fit the file.
std::vector<Record> Records(const std::string& file) {
  std::vector<Record> out;
  // Records start after the 22-byte placeable header and the 18-byte metafile header.
  size_t at = 22 + 18;
  while (at + 6 <= file.size()) {
    const uint32_t words = U32(file, at);
    EXPECT_GE(words, 3u);
    // A record's size counts 16-bit words, including its 3-word head. A size under 3 would loop
    // forever, and a size past the end would read outside the file, so both fail the test.
    if (words < 3 || at + words * 2 > file.size()) {
      ADD_FAILURE() << "record overruns the file at " << at;
      break;
    }
    out.push_back({U16(file, at + 4), file.substr(at + 6, words * 2 - 6)});
    at += words * 2;
    // Walking stops at the end-of-file record, and the check below requires that nothing follows
    // it.
    if (out.back().func == wmf::kEof) break;
  }
  EXPECT_EQ(at, file.size());
  return out;
}

DisplayList Page(int dpi, int w, int h) {
  DisplayList l;
  l.dpiX = l.dpiY = dpi;
  l.width = w;
  l.height = h;
  return l;
}

TEST(PlaceableWmf, HeadersDescribeThePhysicalPageAndTheFile) {
  DisplayList page = Page(360, 2976, 4209);
  RecordingCanvas c;
  c.setTarget(&page);
  c.Rectangle(10, 10, 100, 100);
  const std::string f = EncodePlaceableWmf(page, 96);

  EXPECT_EQ(U32(f, 0), wmf::kPlaceableKey);
  // The bounding box is in the placeable header's units per inch. 2976 units at 360 dpi is 8.27
  // inches × 96 = 793.6, giving 794, and 4209 / 360 × 96 = 1122.4, giving 1122.
  EXPECT_EQ((std::array{S16(f, 6), S16(f, 8), S16(f, 10), S16(f, 12)}),
            (std::array<int16_t, 4>{0, 0, 794, 1122}));
  EXPECT_EQ(U16(f, 14), 96);
  uint16_t sum = 0;
  // The checksum is the XOR of the ten words before it.
  for (size_t i = 0; i < 20; i += 2) sum ^= U16(f, i);
  EXPECT_EQ(U16(f, 20), sum);
  // Metafile header: type, 9 words, version 3, size of everything after the placeable header.
  EXPECT_EQ(U16(f, 22), 1);
  EXPECT_EQ(U16(f, 24), 9);
  EXPECT_EQ(U16(f, 26), 0x0300);
  // The metafile size is counted in words and covers everything after the placeable header.
  EXPECT_EQ(U32(f, 28) * 2, f.size() - 22);

  const std::vector<Record> recs = Records(f);
  ASSERT_GE(recs.size(), 4u);
  EXPECT_EQ(recs[0].func, wmf::kSetMapMode);
  EXPECT_EQ(recs[2].func, wmf::kSetWindowExt);
  // The window extent is written height first, 4209 then 2976, as metafile parameters are
  // reversed.
  EXPECT_EQ((std::array{S16(recs[2].params, 0), S16(recs[2].params, 2)}),
            (std::array<int16_t, 2>{4209, 2976}));
  EXPECT_EQ(recs.back().func, wmf::kEof);
  uint32_t maxRecord = 0;
  // A record's size in words is 3 for the head plus half its parameter bytes. The header keeps the
  // largest of these.
  for (const Record& r : recs) maxRecord = std::max<uint32_t>(maxRecord, 3 + r.params.size() / 2);
  EXPECT_EQ(U32(f, 34), maxRecord);
}

TEST(PlaceableWmf, CallsBecomeRecordsWithTheirParametersReversed) {
  DisplayList page = Page(360, 2878, 4066);
  RecordingCanvas c;
  c.setTarget(&page);
  c.font.name = sj("ＭＳ 明朝");
  c.font.size = 18;
  c.font.bold = true;
  c.font.color = 0x008000;
  c.TextOut(250, 300, sj("御請求書"));
  c.pen.width = 8;
  c.RoundRect(100, 200, 1300, 600, 30, 40);
  c.MoveTo(0, 1016);
  c.LineTo(110, 1017);

  std::multimap<uint16_t, std::string> byFunc;
  for (const Record& r : Records(EncodePlaceableWmf(page, 96))) byFunc.emplace(r.func, r.params);

  ASSERT_EQ(byFunc.count(wmf::kCreateFontIndirect), 1u);
  const std::string font = byFunc.find(wmf::kCreateFontIndirect)->second;
  // A negative height asks for the character height: 18pt at 360 dpi is 90 units. The weight of
  // 700 is the bold set on the canvas.
  EXPECT_EQ(S16(font, 0), -90);
  EXPECT_EQ(S16(font, 8), 700);
  EXPECT_EQ(uint8_t(font[13]), wmf::kShiftJisCharset);
  EXPECT_EQ(std::string(font.c_str() + 18), sj("ＭＳ 明朝"));

  ASSERT_EQ(byFunc.count(wmf::kTextOut), 1u);
  const std::string text = byFunc.find(wmf::kTextOut)->second;
  const std::string expected = sj("御請求書");
  EXPECT_EQ(U16(text, 0), expected.size());
  EXPECT_EQ(text.substr(2, expected.size()), expected);
  // The string is padded to an even byte count before y and x. The four double-byte characters
  // take 8 bytes, so y is at 2 + 8 = 10.
  const size_t after = 2 + (expected.size() + 1) / 2 * 2;
  EXPECT_EQ((std::array{S16(text, after), S16(text, after + 2)}), (std::array<int16_t, 2>{300, 250}));
  EXPECT_EQ(U32(byFunc.find(wmf::kSetTextColor)->second, 0), 0x008000u);
  // Opaque background mode goes with the canvas's default solid brush, which text stands on.
  EXPECT_EQ(U16(byFunc.find(wmf::kSetBkMode)->second, 0), wmf::kBkOpaque);

  const std::string rr = byFunc.find(wmf::kRoundRect)->second;
  std::array<int16_t, 6> got{};
  for (size_t i = 0; i < 6; ++i) got[i] = S16(rr, i * 2);
  // RoundRect(100, 200, 1300, 600, 30, 40) goes out in reverse as 40, 30, 600, 1300, 200, 100.
  EXPECT_EQ(got, (std::array<int16_t, 6>{40, 30, 600, 1300, 200, 100}));

  ASSERT_EQ(byFunc.count(wmf::kCreatePenIndirect), 1u);
  const std::string pen = byFunc.find(wmf::kCreatePenIndirect)->second;
  EXPECT_EQ(U16(pen, 0), 0);  // solid
  EXPECT_EQ(S16(pen, 2), 8);

  const std::string line = byFunc.find(wmf::kLineTo)->second;
  // LineTo's parameters are y then x, and MoveTo is written once.
  EXPECT_EQ((std::array{S16(line, 0), S16(line, 2)}), (std::array<int16_t, 2>{1017, 110}));
  EXPECT_EQ(byFunc.count(wmf::kMoveTo), 1u);
}

// A text narrowed into its cell goes out in a font of a narrower average width, clipped to the
// box it was fitted into; a text drawn after it in the same font is back to the face's width.
TEST(PlaceableWmf, ANarrowedTextHasANarrowerFontAndIsClippedToItsBox) {
  DisplayList page = Page(360, 2878, 4066);
  RecordingCanvas c;
  c.setTarget(&page);
  c.font.name = sj("ＭＳ Ｐゴシック");
  c.font.size = 10;
  const std::string amount = "3,000,000,000";
  const int w = c.TextWidth(amount);
  // The cell is three quarters of the text's width, so the text must be narrowed.
  c.TextOutInCell(1000, 500, amount, 1000 + w / 4, 1000 + w);
  c.TextOut(1000, 700, amount);
  ASSERT_LT(page.ops[0].font.stretch, 100);
  const int narrowRight = page.ops[0].x1 + MeasureTextWidth(page.ops[0].font, page.ops[0].fontPixels, amount);

  std::vector<std::string> fonts, ext;
  // Encoding at 360 units per inch keeps metafile units equal to page units, so x1 can be compared
  // directly.
  for (const Record& r : Records(EncodePlaceableWmf(page, 360))) {
    if (r.func == wmf::kCreateFontIndirect) fonts.push_back(r.params);
    if (r.func == wmf::kExtTextOut) ext.push_back(r.params);
  }
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(S16(fonts[0], 0), S16(fonts[1], 0));  // the same height
  EXPECT_GT(S16(fonts[0], 2), 0);
  // The narrowed font carries a non-zero average width, while the normal font leaves it 0 for the
  // face's own width.
  EXPECT_EQ(S16(fonts[1], 2), 0);
  ASSERT_EQ(ext.size(), 1u);
  EXPECT_EQ(S16(ext[0], 0), 500);
  EXPECT_EQ(S16(ext[0], 2), page.ops[0].x1);
  EXPECT_EQ(U16(ext[0], 4), amount.size());
  EXPECT_EQ(U16(ext[0], 6) & 0x0004, 0x0004);  // clipped
  // The clip rectangle's left and right, at bytes 8 and 12, are the narrowed text's drawn extent.
  EXPECT_EQ((std::array{S16(ext[0], 8), S16(ext[0], 12)}), (std::array<int16_t, 2>{int16_t(page.ops[0].x1), int16_t(narrowRight)}));
  EXPECT_EQ(ext[0].substr(16, amount.size()), amount);
}

TEST(PlaceableWmf, ObjectsAreReplacedNotPiledUp) {
  DisplayList page = Page(360, 2878, 4066);
  RecordingCanvas c;
  c.setTarget(&page);
  // The pen width cycles through 3 values and the font size through 4, so nearly every call needs
  // a new object.
  for (int i = 0; i < 50; ++i) {
    c.pen.width = 1 + i % 3;
    c.font.size = 9 + i % 4;
    c.MoveTo(0, i);
    c.LineTo(100, i);
    c.TextOut(0, i, "A");
  }
  const std::string f = EncodePlaceableWmf(page, 96);
  int creates = 0, deletes = 0;
  for (const Record& r : Records(f)) {
    if (r.func == wmf::kCreatePenIndirect || r.func == wmf::kCreateFontIndirect ||
        r.func == wmf::kCreateBrushIndirect)
      ++creates;
    if (r.func == wmf::kDeleteObject) ++deletes;
  }
  EXPECT_GT(creates, 50);
  EXPECT_EQ(deletes, creates - 2);  // the last pen and font stay selected to the end
  // The header word at 22 + 10 is the largest number of objects alive at once.
  EXPECT_LE(U16(f, 22 + 10), 4);    // never more than four objects at once
}

TEST(PlaceableWmf, CoordinatesOutsideSixteenBitsAreClamped) {
  DisplayList page = Page(360, 100, 100);
  RecordingCanvas c;
  c.setTarget(&page);
  // -50000 clamps to -32768, and 40000 and 70000 to 32767. MoveTo's x is its second parameter.
  c.MoveTo(-50000, 0);
  c.LineTo(40000, 70000);
  for (const Record& r : Records(EncodePlaceableWmf(page, 96))) {
    if (r.func == wmf::kMoveTo) {
      EXPECT_EQ(S16(r.params, 2), -32768);
    }
    if (r.func == wmf::kLineTo) {
      EXPECT_EQ(S16(r.params, 0), 32767);
      EXPECT_EQ(S16(r.params, 2), 32767);
    }
  }
}

TEST(PlaceableWmf, ImagesGoOutAsBottomUpDibs) {
  QImage logo(3, 2, QImage::Format_RGB32);
  logo.fill(Qt::white);
  logo.setPixel(0, 0, qRgb(255, 0, 0));  // top-left red
  DisplayList page = Page(360, 100, 100);
  RecordingCanvas c;
  c.setTarget(&page);
  c.Draw(10, 20, logo);
  int found = 0;
  for (const Record& r : Records(EncodePlaceableWmf(page, 96))) {
    if (r.func != wmf::kStretchDib) continue;
    ++found;
    // The raster operation is the plain source copy.
    EXPECT_EQ(U32(r.params, 0), 0x00CC0020u);
    EXPECT_EQ((std::array{S16(r.params, 14), S16(r.params, 16), S16(r.params, 18), S16(r.params, 20)}),
              (std::array<int16_t, 4>{2, 3, 20, 10}));
    const size_t dib = 22;
    // The DIB begins with a 40-byte info header, and its bit count at +14 is 24.
    EXPECT_EQ(U32(r.params, dib), 40u);
    EXPECT_EQ(U16(r.params, dib + 14), 24);
    // Rows are 12 bytes (9 padded to 4); the top row comes second, red as B G R.
    const size_t top = dib + 40 + 12;
    // The first pixel of the top row is stored as blue 0, green, then red 255.
    EXPECT_EQ(uint8_t(r.params[top]), 0);
    EXPECT_EQ(uint8_t(r.params[top + 2]), 255);
  }
  EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace vm
