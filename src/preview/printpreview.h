// TPrintPreview: the page recorder of a window that can preview (PP1). A preview build records
// its pages here exactly as its printer build draws them on the printer: every page is a
// TMetafileEx in the device pixels of the program's printer (the reference device), so the
// coordinates recorded are the printer's.
//
// Calling order: BeginDoc; for each page GetCanvas and draw, NewPage before every further page;
// EndDoc. The pages stay until the next BeginDoc. Misuse throws EPrintPreviewError with the
// texts below and changes nothing.
#pragma once
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/canvas.h"
#include "preview/metafile.h"

namespace vm {

class Printer;

class EPrintPreviewError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace preview_errors {
inline constexpr const char* kBeginDocPrinting = "TPrintPreview: BeginDoc: Already Printing";
inline constexpr const char* kNewPageNotPrinting = "TPrintPreview.NewPage: not Printing";
inline constexpr const char* kEndDocNotPrinting = "TPrintPreview.EndDoc: not Printing";
inline constexpr const char* kGetCanvasNotPrinting = "TPrintPreview.GetCanvas: not Printing";
inline constexpr const char* kGetPagePrinting =
    "TPrinterPreview.GetPage: Pages cannot be used when printing";
inline constexpr const char* kGetPageRange = "TPrinterCanvas.GetPage: Index is out of Range";
}  // namespace preview_errors

class TPrintPreview {
 public:
  // reference: the printer whose geometry the pages take; nullptr = Printer::instance().
  explicit TPrintPreview(Printer* reference = nullptr);
  ~TPrintPreview();
  TPrintPreview(const TPrintPreview&) = delete;
  TPrintPreview& operator=(const TPrintPreview&) = delete;

  // Drops the pages of the previous recording and opens page 1 (9-point font at the printer's
  // resolution, default pen and brush).
  void BeginDoc();
  // Closes the current page and opens the next; font, pen and brush carry over.
  void NewPage();
  void EndDoc();
  // Ends a recording that failed midway and drops its pages, so the next BeginDoc works.
  // Does nothing when not recording.
  void Abort();

  // The canvas of the page being recorded. The same object serves every page of a recording,
  // so a reference kept across NewPage stays valid.
  Canvas& GetCanvas();
  // Page index (0-based) of a finished recording; the recorder keeps owning it.
  const TMetafileEx& GetPage(int index) const;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  bool Printing() const { return printing_; }

 private:
  void openPage();
  Printer& reference() const;
  Printer* reference_;
  bool printing_ = false;
  std::vector<std::unique_ptr<TMetafileEx>> pages_;
  RecordingCanvas canvas_;
};

// Ends a recording still open when the scope is left by an error, before the error is shown.
class RecordingGuard {
 public:
  explicit RecordingGuard(TPrintPreview& pp) : pp_(pp) {}
  ~RecordingGuard() {
    if (pp_.Printing()) pp_.Abort();
  }
  RecordingGuard(const RecordingGuard&) = delete;
  RecordingGuard& operator=(const RecordingGuard&) = delete;

 private:
  TPrintPreview& pp_;
};

}  // namespace vm
