/*
 * Records pages as TMetafileEx pictures sized from the reference printer's geometry, retargeting
 * one RecordingCanvas to each new page. printing_ gates the calls: BeginDoc, NewPage, EndDoc and
 * GetCanvas test it before changing anything, and GetPage refuses to run while a recording is
 * open.
 */
#include "preview/printpreview.h"

#include "platform/printer.h"

namespace vm {

TPrintPreview::TPrintPreview(Printer* reference) : reference_(reference) {}

TPrintPreview::~TPrintPreview() { canvas_.setTarget(nullptr); }

Printer& TPrintPreview::reference() const { return reference_ ? *reference_ : Printer::instance(); }

// Geometry is read for each page, so every page takes the printer's geometry at the moment it
// opens; earlier pages stay in pages_ untouched.
void TPrintPreview::openPage() {
  const PrinterGeometry g = reference().Geometry();
  pages_.push_back(std::make_unique<TMetafileEx>(g.dpiX, g.dpiY, g.printableWidth, g.printableHeight));
  canvas_.setTarget(&pages_.back()->List());
}

void TPrintPreview::BeginDoc() {
  if (printing_) throw EPrintPreviewError(preview_errors::kBeginDocPrinting);
  // The canvas is detached before the pages are cleared, so it never points into a freed page. The
  // state is reset only here, which is why NewPage carries font, pen and brush over.
  canvas_.setTarget(nullptr);
  pages_.clear();
  printing_ = true;
  canvas_.ResetState();
  openPage();
}

void TPrintPreview::NewPage() {
  if (!printing_) throw EPrintPreviewError(preview_errors::kNewPageNotPrinting);
  openPage();
}

void TPrintPreview::EndDoc() {
  if (!printing_) throw EPrintPreviewError(preview_errors::kEndDocNotPrinting);
  canvas_.setTarget(nullptr);
  printing_ = false;
}

void TPrintPreview::Abort() {
  if (!printing_) return;
  canvas_.setTarget(nullptr);
  pages_.clear();
  printing_ = false;
}

Canvas& TPrintPreview::GetCanvas() {
  if (!printing_) throw EPrintPreviewError(preview_errors::kGetCanvasNotPrinting);
  return canvas_;
}

const TMetafileEx& TPrintPreview::GetPage(int index) const {
  if (printing_) throw EPrintPreviewError(preview_errors::kGetPagePrinting);
  // Example: with 3 pages, indices 0 to 2 are valid, while 3 or -1 throw.
  if (index < 0 || index >= PageCount()) throw EPrintPreviewError(preview_errors::kGetPageRange);
  return *pages_[static_cast<size_t>(index)];
}

}  // namespace vm
