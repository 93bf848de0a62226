/*
 * Builds, from recorded pages, the sheets the preview shows and the images it exports, using the
 * printer's metrics and the screen's resolution. Display picks one page for the preview. Display2
 * and Display3 write every page, as placeable WMF or JPEG, into the MetaFile folder; that folder
 * is opened on the first write and held for the rest.
 */
#include "preview/pagerender.h"

#include <cmath>

#include "platform/fileopen.h"
#include "platform/jpegwriter.h"
#include "platform/paths.h"
#include "platform/wmf.h"

namespace vm {

namespace {

int RoundSize(double v) { return static_cast<int>(std::lround(v)); }

// The MetaFile folder, made when missing and held for the whole export: a link standing in its
// place is refused with the message naming it, and one put there during the export redirects
// nothing.
const HeldFolder& ExportFolder(HeldFolder& dir) {
  // Opened lazily, so an export of no pages never creates the folder.
  if (!dir) {
    dir = OpenFolder(MetaFileFolder(), true);
    if (!dir) throw EFileError(dir.RefusedMessage());
  }
  return dir;
}

std::filesystem::path ExportName(const std::string& sjisName, int pageNo, const char* ext) {
  return PathFromSjis(sjisName + "-" + std::to_string(pageNo) + ext);
}

[[noreturn]] void CannotWrite(const HeldFolder& dir, const std::filesystem::path& name,
                              const std::string& error) {
  throw EFileError(FileErrorText(dir.path() / name, " を作成できません", error));
}

}  // namespace

std::unique_ptr<TMetafileEx> MakePreviewSheet(const TMetafileEx& page, double zoom,
                                              const PrinterMetrics& m, int screenDpi) {
  const int W = m.PhysicalWidth, H = m.PhysicalHeight;
  // The extra 150 pixels are a 50-pixel margin on the top left, plus room for the shadow, which is
  // offset by 100.
  auto sheet = std::make_unique<TMetafileEx>(m.DpiX, m.DpiY, W + 150, H + 150);
  RecordingCanvas c;
  c.setTarget(&sheet->List());
  c.brush.color = RgbOf(128, 128, 128);
  c.FillRect(100, 100, W + 100, H + 100);
  c.brush.color = 0xFFFFFF;
  c.Rectangle(50, 50, W + 50, H + 50);
  c.pen.style = PenStyle::Dot;
  c.Rectangle(m.OffsetX + 50, m.OffsetY + 50, m.OffsetX + 50 + m.PrintableWidth,
              m.OffsetY + 50 + m.PrintableHeight);
  c.pen.style = PenStyle::Solid;
  // Drawn after the frames so the page lies on top, placed at the printer's offset plus the
  // 50-pixel margin.
  c.DrawList(m.OffsetX + 50, m.OffsetY + 50, page.Shared());
  c.setTarget(nullptr);
  // Switches to screen pixels before zooming. For example, a 6150-pixel sheet at 600 dpi is 26035
  // hundredths of a millimetre, which is 984 pixels at 96 dpi and 738 at zoom 0.75.
  sheet->SetInch(1, screenDpi);
  sheet->SetWidth(RoundSize(sheet->Width() * zoom));
  sheet->SetHeight(RoundSize(sheet->Height() * zoom));
  return sheet;
}

std::unique_ptr<TMetafileEx> MakePreviewSheet(const TMetafileEx& page, double zoom) {
  PrinterMetrics m;
  GetPrinterMetrics(m);
  return MakePreviewSheet(page, zoom, m, ScreenDpi());
}

std::unique_ptr<TMetafileEx> MakePageImage(const TMetafileEx& page, const PrinterMetrics& m,
                                           int screenDpi) {
  const int W = m.PhysicalWidth, H = m.PhysicalHeight;
  auto image = std::make_unique<TMetafileEx>(m.DpiX, m.DpiY, W, H);
  RecordingCanvas c;
  c.setTarget(&image->List());
  c.brush.color = 0xFFFFFF;
  // The white fill reaches 20 pixels past every edge, so its outline lies outside the page.
  c.Rectangle(-20, -20, W + 20, H + 20);
  c.DrawList(m.OffsetX, m.OffsetY, page.Shared());
  c.setTarget(nullptr);
  image->SetInch(1, screenDpi);
  return image;
}

std::unique_ptr<TMetafileEx> MakePageImage(const TMetafileEx& page) {
  PrinterMetrics m;
  GetPrinterMetrics(m);
  return MakePageImage(page, m, ScreenDpi());
}

std::unique_ptr<TMetafileEx> Display(const TPrintPreview& pp, int previewPage, double zoom) {
  // previewPage is 1-based while GetPage is 0-based; a page out of range gives null.
  if (previewPage < 1 || pp.PageCount() < previewPage) return nullptr;
  return MakePreviewSheet(pp.GetPage(previewPage - 1), zoom);
}

std::filesystem::path MetaFileFolder() { return ProgramFolder() / "MetaFile"; }

int Display2(const TPrintPreview& pp, const std::string& sjisName, const PageShown& shown) {
  PrinterMetrics m;
  GetPrinterMetrics(m);
  const int screen = ScreenDpi();
  int written = 0;
  HeldFolder dir;
  for (int i = 0; i < pp.PageCount(); ++i) {
    auto image = MakePageImage(pp.GetPage(i), m, screen);
    // Uses 96 units per inch, the same value the WMF header is given below.
    image->SetInch(96, screen);
    if (shown) shown(*image);
    const std::filesystem::path name = ExportName(sjisName, i + 1, ".WMF");
    std::string error;
    if (!WriteWholeFile(ExportFolder(dir), name, EncodePlaceableWmf(image->List(), 96), &error))
      CannotWrite(dir, name, error);
    ++written;
  }
  return written;
}

int Display3(const TPrintPreview& pp, const std::string& sjisName, int screenDpi) {
  PrinterMetrics m;
  GetPrinterMetrics(m);
  const int screen = screenDpi > 0 ? screenDpi : ScreenDpi();
  int written = 0;
  HeldFolder dir;
  for (int i = 0; i < pp.PageCount(); ++i) {
    auto image = MakePageImage(pp.GetPage(i), m, screen);
    image->SetInch(96, screen);
    const QImage bitmap = image->ToImage();
    // Only the bitmap is needed, so the recorded image is freed before the JPEG is written.
    image.reset();
    const std::filesystem::path name = ExportName(sjisName, i + 1, ".jpg");
    std::string error;
    if (!WriteJpegFile(bitmap, ExportFolder(dir), name, 90, &error)) CannotWrite(dir, name, error);
    ++written;
  }
  return written;
}

}  // namespace vm
