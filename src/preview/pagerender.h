// The page renderers of the windows that can preview: the sheet shown in the preview window
// (paper with shadow and the printable area dotted in, at a zoom), the bare page on white, and
// the export of every recorded page as WMF or JPEG files into the MetaFile folder. They keep no
// state; each call builds new pictures from the recorder, which must not be recording.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/printer.h"
#include "preview/metafile.h"
#include "preview/printpreview.h"

namespace vm {

// A folder that cannot be created or an image file that cannot be written.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sheet of W + 150 by H + 150 printer pixels: grey shadow, white sheet with a thin black edge,
// the printable area dotted, the page on it at the printable area's place; then sized for the
// screen (true paper size) times zoom.
std::unique_ptr<TMetafileEx> MakePreviewSheet(const TMetafileEx& page, double zoom,
                                              const PrinterMetrics& m, int screenDpi);
std::unique_ptr<TMetafileEx> MakePreviewSheet(const TMetafileEx& page, double zoom);

// The whole sheet in white with the page at the printable area's place, sized for the screen.
std::unique_ptr<TMetafileEx> MakePageImage(const TMetafileEx& page, const PrinterMetrics& m,
                                           int screenDpi);
std::unique_ptr<TMetafileEx> MakePageImage(const TMetafileEx& page);

// The sheet of page previewPage (1-based) at zoom, or nullptr when the recorder has fewer pages
// (a window without pages shows nothing).
std::unique_ptr<TMetafileEx> Display(const TPrintPreview& pp, int previewPage, double zoom);

// ProgramFolder + "MetaFile".
std::filesystem::path MetaFileFolder();

// Called with each page image as it is written, so the window can show the pages go by.
using PageShown = std::function<void(const TMetafileEx&)>;

// Every page of pp as name + "-" + n + ".WMF" (n from 1) in the MetaFile folder, overwriting;
// the folder is created when the first file is written and held to the last. Returns the number
// of files written; throws EFileError at the first page that cannot be written (earlier files
// remain), and before any when a link or no folder stands at MetaFile (the message names it).
int Display2(const TPrintPreview& pp, const std::string& sjisName, const PageShown& shown = {});

// The same as JPEG files name + "-" + n + ".jpg": the page image drawn into a 24-bit bitmap of
// its size at the screen's resolution (screenDpi 0: the screen's), quality 90.
int Display3(const TPrintPreview& pp, const std::string& sjisName, int screenDpi = 0);

}  // namespace vm
