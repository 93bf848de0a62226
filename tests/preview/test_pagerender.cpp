// The page renderers and the export: a sample page recorded on the virtual printer, shown on
// its sheet, printed to PDF, and written as WMF and JPEG files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <jpeglib.h>

#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "platform/wmf.h"
#include "preview/pagerender.h"
#include "support/japanese_text.h"

namespace vm {
namespace {

// The big frame of the sample page, in device pixels of the printable area.
constexpr int kLeft = 200, kTop = 300, kRight = 2678, kBottom = 3800, kPen = 8;

// Draws the sample page on any canvas, so the recorder and the real printer receive the same
// calls: the thick frame, a title, a dotted line and a 120 by 60 image, which the recording test
// expects as five operations with the image last.
void DrawSample(Canvas& c, const std::string& title) {
  c.pen.width = kPen;
  c.Rectangle(kLeft, kTop, kRight, kBottom);
  c.font.name = sj("ＭＳ ゴシック");
  c.font.size = 18;
  c.font.color = 0x800000;
  c.TextOut(250, 400, title);
  c.pen.width = 1;
  c.pen.style = PenStyle::Dot;
  c.MoveTo(300, 1000);
  c.LineTo(2000, 1000);
  c.pen.style = PenStyle::Solid;
  QImage logo(120, 60, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  c.Draw(1700, 500, logo);
}

// Returns the bounding box of all pixels whose gray value is below 128, or a null rectangle when
// there are none; the start values let the first dark pixel set all four edges.
QRect DarkBox(const QImage& img) {
  int l = img.width(), t = img.height(), r = -1, b = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
      }
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The TEXTOUT strings of a placeable metafile, with their positions.
struct WmfText {
  std::string text;
  int x, y;
};
// Walks the records of a placeable metafile from byte 40, past the 22-byte placeable header and
// the 18-byte standard header. Each record starts with its size in 16-bit words, little-endian
// over four bytes, then its function number. A TEXTOUT holds the byte count, the string padded to
// even length, then y before x; a 5-byte string takes (5 + 1) / 2 × 2 = 6 bytes. The walk stops at
// a record under 3 words or one running past the end.
std::vector<WmfText> TextsOf(const std::string& f) {
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(f[at]) | (uint8_t(f[at + 1]) << 8)); };
  std::vector<WmfText> out;
  size_t at = 40;
  while (at + 6 <= f.size()) {
    const uint32_t words = u16(at) | (uint32_t(u16(at + 2)) << 16);
    if (words < 3 || at + words * 2 > f.size()) break;
    if (u16(at + 4) == wmf::kTextOut) {
      const size_t n = u16(at + 6);
      const size_t after = at + 8 + (n + 1) / 2 * 2;
      out.push_back({f.substr(at + 8, n), int16_t(u16(after + 2)), int16_t(u16(after))});
    }
    at += words * 2;
  }
  return out;
}

// pub comes first, so the error pointer libjpeg passes back can be cast to the whole struct to
// reach the jump buffer.
struct JpegDecodeError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Decodes with libjpeg itself, so the test does not rest on the image plugins.
QImage DecodeJpeg(const std::filesystem::path& p) {
  FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return {};
  jpeg_decompress_struct d;
  JpegDecodeError err;
  d.err = jpeg_std_error(&err.pub);
  // libjpeg's default error exit ends the process; this one jumps back to the setjmp below, which
  // frees the decoder, closes the file and returns an empty image.
  err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegDecodeError*>(c->err)->jump, 1); };
  QImage img;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return {};
  }
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  // Asks for RGB output so each scanline is three bytes per pixel, the layout of Format_RGB888.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  img = QImage(int(d.output_width), int(d.output_height), QImage::Format_RGB888);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = img.scanLine(int(d.output_scanline));
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(f);
  return img;
}

class PageRenderTest : public ::testing::Test {
 protected:
  // Configures the shared printer for every test: portrait, virtual A4 geometry and a PDF file in
  // the temporary folder; the metrics are read after the geometry is set so they reflect it.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path().toStdString();
    SetProgramFolder(root);
    Printer::instance().SetOrientation(PrinterOrientation::Portrait);
    Printer::instance().setVirtualGeometry(Printer::VirtualA4());
    Printer::instance().SetOutputFile(root / "job.pdf");
    GetPrinterMetrics(m);
  }
  // Puts the shared printer back to no virtual geometry and no output file, since the instance
  // outlives the test.
  void TearDown() override {
    Printer::instance().setVirtualGeometry(std::nullopt);
    Printer::instance().SetOutputFile({});
  }
  // NewPage comes between pages and not before the first, so Record(3, ...) yields exactly three
  // pages.
  void Record(int pages, const std::string& title) {
    pp.BeginDoc();
    for (int i = 0; i < pages; ++i) {
      if (i) pp.NewPage();
      DrawSample(pp.GetCanvas(), title);
    }
    pp.EndDoc();
  }
  QTemporaryDir dir;
  std::filesystem::path root;
  PrinterMetrics m;
  TPrintPreview pp;
};

// The font size is held in device pixels: 18 points at the 360 dpi the later checks use is 18 ×
// 360 / 72 = 90. The image ends at 1700 + 120 and 500 + 60.
TEST_F(PageRenderTest, RecordedSampleHoldsTheLayoutCoordinates) {
  Record(1, sj("御請求書"));
  const DisplayList& page = pp.GetPage(0).List();
  ASSERT_EQ(page.ops.size(), 5u);
  const DrawOp& frame = page.ops[0];
  EXPECT_EQ(frame.kind, DrawKind::Rectangle);
  EXPECT_EQ((std::array{frame.x1, frame.y1, frame.x2, frame.y2}),
            (std::array{kLeft, kTop, kRight, kBottom}));
  const DrawOp& title = page.ops[1];
  EXPECT_EQ(title.kind, DrawKind::TextOut);
  EXPECT_EQ(title.text, sj("御請求書"));
  EXPECT_EQ((std::array{title.x1, title.y1, title.fontPixels}), (std::array{250, 400, 90}));
  EXPECT_EQ(page.ops[4].kind, DrawKind::Draw);
  EXPECT_EQ((std::array{page.ops[4].x2, page.ops[4].y2}), (std::array{1820, 560}));
}

TEST_F(PageRenderTest, PrintedPdfAndReplayedPageAgreeInGeometry) {
  // QProcess::execute returns a negative value when the program cannot be started, so an absent
  // tool skips the test.
  if (QProcess::execute("pdftoppm", {"-v"}) < 0) GTEST_SKIP() << "pdftoppm missing";
  Record(1, "TITLE");
  Printer& printer = Printer::instance();
  printer.BeginDoc();
  DrawSample(printer.canvas(), "TITLE");
  printer.EndDoc();

  const QString out = dir.filePath("render");
  // Renders the printed PDF at 72 dpi into render.png, to compare it with the page replayed at the
  // same resolution.
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile",
                                           dir.filePath("job.pdf"), out}), 0);
  const QImage printed(out + ".png");
  ASSERT_FALSE(printed.isNull());

  const auto image = MakePageImage(pp.GetPage(0), m, 72);
  const QImage replayed = image->ToImage();
  EXPECT_NEAR(printed.width(), replayed.width(), 1);
  EXPECT_NEAR(printed.height(), replayed.height(), 1);

  const QRect a = DarkBox(printed), b = DarkBox(replayed);
  // The frame on the sheet: printable offset plus its device position, at 72 / 360.
  const double s = 72.0 / 360;
  // The left edge is (49 + 200 − 4) × 0.2 = 49 and the bottom (71 + 3800 + 4) × 0.2 = 775, because
  // half the pen lies outside the frame's coordinates.
  EXPECT_NEAR(b.left(), (49 + kLeft - kPen / 2) * s, 1.5);
  EXPECT_NEAR(b.bottom(), (71 + kBottom + kPen / 2) * s, 1.5);
  EXPECT_NEAR(a.left(), b.left(), 1);
  EXPECT_NEAR(a.top(), b.top(), 1);
  EXPECT_NEAR(a.right(), b.right(), 1);
  EXPECT_NEAR(a.bottom(), b.bottom(), 1);
}

// The expected sizes match the physical sheet plus 150 device pixels, scaled by zoom × 96 / dpi:
// (4960 + 150) × 0.75 × 96 / 600 ≈ 613, and (2976 + 150) × 96 / 360 ≈ 834.
TEST(PreviewSheet, SizeAndPlacementFollowThePrintersGeometry) {
  struct Case {
    const char* name;
    PrinterGeometry g;
    double zoom;
    int width, height;  // screen pixels at 96 dpi
  } cases[] = {
      {"A4 at 600 dpi, zoom 0.75", {600, 600, 4960, 7016, 100, 120, 4760, 6776}, 0.75, 613, 860},
      {"printable area at the sheet's corner", {360, 360, 2976, 4209, 0, 0, 2976, 4209}, 1.0, 834, 1162},
  };
  for (const Case& c : cases) {
    PrinterMetrics m;
    FillPrinterMetrics(c.g, m);
    TMetafileEx page(c.g.dpiX, c.g.dpiY, c.g.printableWidth, c.g.printableHeight);
    const auto sheet = MakePreviewSheet(page, c.zoom, m, 96);
    EXPECT_NEAR(sheet->Width(), c.width, 1) << c.name;
    EXPECT_NEAR(sheet->Height(), c.height, 1) << c.name;

    const std::vector<DrawOp>& ops = sheet->List().ops;
    ASSERT_EQ(ops.size(), 4u) << c.name;
    const int W = c.g.physicalWidth, H = c.g.physicalHeight;
    // The sheet is drawn as a grey shadow shifted by 100, the sheet outline shifted by 50, a
    // dotted frame around the printable area, and the page itself at the printable offset plus 50.
    EXPECT_EQ(ops[0].kind, DrawKind::FillRect);
    EXPECT_EQ((std::array{ops[0].x1, ops[0].y1, ops[0].x2, ops[0].y2}), (std::array{100, 100, W + 100, H + 100}));
    EXPECT_EQ(ops[0].brush.color, 0x808080u);
    EXPECT_EQ((std::array{ops[1].x1, ops[1].y1, ops[1].x2, ops[1].y2}), (std::array{50, 50, W + 50, H + 50}));
    EXPECT_EQ(ops[1].pen.style, PenStyle::Solid);
    EXPECT_EQ(ops[2].pen.style, PenStyle::Dot);
    EXPECT_EQ((std::array{ops[2].x1, ops[2].y1, ops[2].x2, ops[2].y2}),
              (std::array{c.g.offsetX + 50, c.g.offsetY + 50, c.g.offsetX + 50 + c.g.printableWidth,
                          c.g.offsetY + 50 + c.g.printableHeight}));
    EXPECT_EQ(ops[3].kind, DrawKind::DrawList);
    EXPECT_EQ((std::array{ops[3].x1, ops[3].y1}), (std::array{c.g.offsetX + 50, c.g.offsetY + 50}));
  }
}

// Page numbers here count from 1 while GetPage counts from 0; the shown sheet holds the recorded
// page's own list through the shared pointer.
TEST_F(PageRenderTest, DisplayShowsNothingBeyondTheRecordedPages) {
  EXPECT_EQ(Display(pp, 1, 0.75), nullptr);
  Record(2, sj("御請求書 \\1,000"));
  EXPECT_EQ(Display(pp, 3, 0.75), nullptr);
  const auto sheet = Display(pp, 2, 0.75);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->List().ops.back().list.get(), pp.GetPage(1).Shared().get());
}

// With no pages both exports report 0 and do not even create the MetaFile folder.
TEST_F(PageRenderTest, ExportWithoutPagesWritesNothing) {
  EXPECT_EQ(Display2(pp, "none"), 0);
  EXPECT_EQ(Display3(pp, "none", 96), 0);
  EXPECT_FALSE(std::filesystem::exists(MetaFileFolder()));
}

// Eleven pages reach two-digit numbers: files run from stem-1 to stem-11 without padding, and the
// callback sees each page at 96 dpi.
TEST_F(PageRenderTest, WmfExportWritesEveryPageWithItsTexts) {
  Record(11, sj("納品書"));
  const std::string stem = sj("2024年05月01日見積");
  int shown = 0;
  EXPECT_EQ(Display2(pp, stem, [&](const TMetafileEx& img) {
              ++shown;
              EXPECT_EQ(img.Inch(), 96);
            }),
            11);
  EXPECT_EQ(shown, 11);
  for (int n : {1, 2, 10, 11}) {
    const auto file = MetaFileFolder() / PathFromSjis(stem + "-" + std::to_string(n) + ".WMF");
    ASSERT_TRUE(std::filesystem::exists(file)) << n;
  }
  EXPECT_FALSE(std::filesystem::exists(MetaFileFolder() / PathFromSjis(stem + "-01.WMF")));
  const std::string wmf = ReadAll(MetaFileFolder() / PathFromSjis(stem + "-1.WMF"));
  const std::vector<WmfText> texts = TextsOf(wmf);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, sj("納品書"));
  // The page stands at the printable area's place on the sheet.
  EXPECT_EQ(texts[0].x, 49 + 250);
  EXPECT_EQ(texts[0].y, 71 + 400);
}

TEST_F(PageRenderTest, ExportedWmfOpensInAnIndependentReader) {
  if (QProcess::execute("wmf2svg", {"--version"}) < 0) GTEST_SKIP() << "wmf2svg missing";
  // The reader wants its standard fonts; without the Ghostscript ones, give it the IPA face.
  const char* face = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  if (!std::filesystem::exists(face)) GTEST_SKIP() << "no font for wmf2svg";
  const QString fontmap = dir.filePath("Fontmap");
  {
    // Points each of the four standard font names at the same font file, one line each in the
    // reader's font-map syntax.
    std::ofstream map(fontmap.toStdString());
    for (const char* name : {"Times-Roman", "Helvetica", "Courier", "Symbol"})
      map << "/" << name << " (" << face << ") ;\n";
  }
  Record(1, sj("御請求書"));
  Display2(pp, "mail");
  QProcess p;
  p.start("wmf2svg", {"--wmf-gs-fontmap=" + fontmap,
                      QString::fromStdString((MetaFileFolder() / "mail-1.WMF").string())});
  ASSERT_TRUE(p.waitForFinished());
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QByteArray svg = p.readAllStandardOutput();
  EXPECT_TRUE(svg.contains("<svg")) << svg.left(300).toStdString();
  // The reader passes the text bytes through as the file holds them.
  const std::string title = sj("御請求書");
  EXPECT_TRUE(svg.contains(QByteArray::fromStdString(">" + title + "</text>"))) << svg.toStdString();
  EXPECT_TRUE(svg.contains("<line")) << svg.toStdString();
  EXPECT_TRUE(svg.contains("<image")) << svg.toStdString();
}

// A shorter second export rewrites pages 1 and 2 but leaves page 3 of the first in place.
TEST_F(PageRenderTest, ASecondExportOverwritesAndLeavesHigherPagesOfTheFirst) {
  Record(3, "first");
  Display2(pp, "same");
  Record(2, "second");
  Display2(pp, "same");
  auto textOf = [&](int n) {
    const auto t = TextsOf(ReadAll(MetaFileFolder() / ("same-" + std::to_string(n) + ".WMF")));
    return t.empty() ? std::string() : t[0].text;
  };
  EXPECT_EQ(textOf(1), "second");
  EXPECT_EQ(textOf(2), "second");
  EXPECT_EQ(textOf(3), "first");
}

// The frame's expected box is its sheet position, printable offset (49, 71) plus layout
// coordinates, scaled by 96 / 360; the 2-pixel tolerance covers the 8-pixel pen, about 2 pixels
// wide at this scale.
TEST_F(PageRenderTest, JpegExportIsThePhysicalPageAtNinetySixPixelsPerInch) {
  Record(2, "J");
  EXPECT_EQ(Display3(pp, "jpg", 96), 2);
  const QImage img = DecodeJpeg(MetaFileFolder() / "jpg-2.jpg");
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), 794);
  EXPECT_NEAR(img.height(), 1123, 1);
  const QRect box = DarkBox(img);
  const double s = 96.0 / 360;
  EXPECT_NEAR(box.left(), (49 + kLeft) * s, 2);
  EXPECT_NEAR(box.top(), (71 + kTop) * s, 2);
  EXPECT_NEAR(box.right(), (49 + kRight) * s, 2);
  EXPECT_NEAR(box.bottom(), (71 + kBottom) * s, 2);
}

// MetaFile is the program's own folder: a link in its place is refused with the message naming
// it, and nothing is written where it leads.
TEST_F(PageRenderTest, ALinkedExportFolderIsToldByNameAndNothingIsWrittenOutside) {
  // Both exporters run against the same link, and each must throw with the exact message without
  // writing a file where the link leads.
  QTemporaryDir outsideDir;
  const std::filesystem::path outside = outsideDir.path().toStdString();
  Record(2, "x");
  std::filesystem::create_directory_symlink(outside, MetaFileFolder());
  const std::function<int()> exports[] = {[&] { return Display2(pp, "x"); },
                                          [&] { return Display3(pp, "x", 96); }};
  for (const auto& run : exports) {
    try {
      run();
      ADD_FAILURE() << "the export wrote";
    } catch (const EFileError& e) {
      EXPECT_EQ(std::string(e.what()), "[ " + MetaFileFolder().string() + " ]\r\n" +
                                           sj("はシンボリックリンクのため開けません。") + "\r\nOpen Error(881)");
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(outside));
}

// The export holds the folder from its first page: a link put in its place midway leads no page
// elsewhere.
TEST_F(PageRenderTest, AFolderSwappedForALinkDuringTheExportRedirectsNothing) {
  // On the second page's callback the real folder is renamed and a link to an empty folder takes
  // its name; all three pages must still land in the renamed folder.
  QTemporaryDir outsideDir;
  const std::filesystem::path outside = outsideDir.path().toStdString();
  const std::filesystem::path held = root / "MetaFile.held";
  Record(3, "x");
  int shown = 0;
  EXPECT_EQ(Display2(pp, "mail",
                     [&](const TMetafileEx&) {
                       if (++shown != 2) return;
                       std::filesystem::rename(MetaFileFolder(), held);
                       std::filesystem::create_directory_symlink(outside, MetaFileFolder());
                     }),
            3);
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  for (int n = 1; n <= 3; ++n)
    EXPECT_TRUE(std::filesystem::exists(held / ("mail-" + std::to_string(n) + ".WMF"))) << n;
}

// A page that cannot be written stops the export with a box naming the page's file and the
// reason, in Japanese.
TEST_F(PageRenderTest, APageThatCannotBeWrittenIsToldByItsFileInJapanese) {
  // A folder with the page-2 file's name blocks that page after page 1 is written; rfind at
  // position 0 checks that the message starts with the path. The two names differ, so each blocker
  // stops only its own exporter.
  Record(2, "x");
  const struct {
    const char* file;
    std::function<int()> run;
  } exports[] = {{"x-2.WMF", [&] { return Display2(pp, "x"); }}, {"x-2.jpg", [&] { return Display3(pp, "x", 96); }}};
  for (const auto& e : exports) {
    SCOPED_TRACE(e.file);
    std::filesystem::create_directories(MetaFileFolder() / e.file);  // a folder in the page's place
    try {
      e.run();
      ADD_FAILURE() << "the export wrote every page";
    } catch (const EFileError& err) {
      const std::string text = utf8(err.what());
      const std::string path = utf8(PathToSjis(MetaFileFolder() / e.file));
      EXPECT_EQ(text.rfind(path + " を作成できません（", 0), 0u) << text;
      EXPECT_TRUE(test::JapaneseBeside(text, {path})) << text;
    }
  }
}

// A plain file at the folder's path makes creating the folder fail, and both exporters must throw.
TEST_F(PageRenderTest, AFolderThatCannotBeCreatedStopsTheExportWithAnError) {
  Record(2, "x");
  { std::ofstream blocker(MetaFileFolder()); }  // a file where the folder should be
  EXPECT_THROW(Display2(pp, "x"), EFileError);
  EXPECT_THROW(Display3(pp, "x", 96), EFileError);
}

}  // namespace
}  // namespace vm
