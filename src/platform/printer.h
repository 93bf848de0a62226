// The printer object of the printouts: the choice of printer, paper and orientation, the page
// geometry in device pixels, and the print job with its canvas. One instance serves the whole
// program (Printer::instance()); the page recorder takes its geometry as reference device.
//
// Printers are the system's print queues in name order; index -1 is the default printer. With
// no queue installed the default printer is a PDF printer: every job is a new file in the folder
// PDF/ of the program folder, named from the date, the time and the document, on paper with the
// hardware margins of a common office printer.
// Tests switch the instance to a virtual printer with a fixed geometry, so that the coordinates
// the layouts compute are the numbers the layouts are written in.
#pragma once
#include <QPageLayout>
#include <QPageSize>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/fileopen.h"
#include "platform/pdftext.h"

class QDateTime;
class QPrinter;
class QPainter;

namespace vm {

class Printer;

// The printer set-up dialog on the given printer; false when cancelled. For a print job with the
// PDF printer it names the file the job will write; for a preview it offers the printer and its
// properties (paper, orientation) with OK, and names no file.
bool RunPrinterSetupDialog(Printer& printer, PrinterSetupFor purpose);

// A failed print job (the output cannot be opened, a page cannot be started).
class EPrinterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Page geometry of a printer in its device pixels.
struct PrinterGeometry {
  int dpiX = 0, dpiY = 0;
  int physicalWidth = 0, physicalHeight = 0;
  int offsetX = 0, offsetY = 0;  // top-left corner of the printable area on the sheet
  int printableWidth = 0, printableHeight = 0;
};

// The measurements the page renderers place a page by.
struct PrinterMetrics {
  int32_t PrintableWidth = 0;
  int32_t PrintableHeight = 0;
  double PrintableWidthMm = 0;
  double PrintableHeightMm = 0;
  int32_t PhysicalWidth = 0;
  int32_t PhysicalHeight = 0;
  double PhysicalWidthMm = 0;
  double PhysicalHeightMm = 0;
  int32_t DpiX = 0;
  int32_t DpiY = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t RightMargin = 0;
  int32_t BottomMargin = 0;
  double LeftMarginMm = 0;
  double TopMarginMm = 0;
  double RightMarginMm = 0;
  double BottomMarginMm = 0;
  int32_t ScalePercent = 100;
  double ScaledPrintableWidthMm = 0;
  double ScaledPrintableHeightMm = 0;
  double ScaledPhysicalWidthMm = 0;
  double ScaledPhysicalHeightMm = 0;
  double ScaledLeftMarginMm = 0;
  double ScaledTopMarginMm = 0;
  double ScaledRightMarginMm = 0;
  double ScaledBottomMarginMm = 0;
};

// Fills m from a geometry; our printers keep no print scale, so ScalePercent is 100.
void FillPrinterMetrics(const PrinterGeometry& g, PrinterMetrics& m, int scalePercent = 100);
// Fills m from the program's printer.
void GetPrinterMetrics(PrinterMetrics& m);

enum class PrinterOrientation { Portrait, Landscape };

// The folder of the PDF printer's jobs in the program folder.
inline constexpr const char* kPdfJobFolder = "PDF";

// The name of a PDF job: "yyyyMMdd-HHmmss document.pdf" (UTF-8). Characters a file name cannot
// hold become "_"; an empty document name is "印刷".
std::string PdfJobFileName(const QDateTime& when, const std::string& sjisDocument);

// The file wanted, or when it exists "stem (2).ext", "stem (3).ext" ...: the first name no file
// has; an empty path when there is none.
std::filesystem::path FreeFileName(const std::filesystem::path& wanted);
// The same name (wanted is a single name) created exclusively in dir, so that no earlier file is
// ever overwritten: the name made, opened for reading and writing in *file (closed when file is
// null), or an empty path when none can be made.
std::filesystem::path CreateNewFile(const HeldFolder& dir, const std::filesystem::path& wanted,
                                    OpenedFile* file = nullptr);

class Printer {
 public:
  // Bit of AvailableSettings() set when the printer prints in colour.
  static constexpr uint32_t kSettingColor = 1u << 8;

  Printer();
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  static Printer& instance();

  // The hardware margin of the PDF printer on every side, in its device pixels at 600 dpi
  // (1/6 inch, about 4.2 mm, as common office laser printers).
  static constexpr int kPdfDpi = 600;
  static constexpr int kPdfMargin = 100;

  // The virtual printer of the tests: A4 at 360 dpi, a printable area of exactly 2878 × 4066
  // pixels at (49, 71) on a 2976 × 4209 sheet (portrait).
  static PrinterGeometry VirtualA4();
  // Fixes the geometry (portrait; landscape swaps it); nullopt returns to the real printer.
  // A job of the virtual printer is written as PDF to the output file.
  void setVirtualGeometry(std::optional<PrinterGeometry> g);
  bool isVirtual() const { return virtual_.has_value(); }
  // The PDF printer that stands in when the system has no print queue.
  bool IsPdfPrinter() const;

  // Printer names (CP932), sorted; empty when the system has no print queue.
  std::vector<std::string> Printers() const;
  // The selected printer's place in Printers(), -1 for the default printer.
  int GetIndex() const { return index_; }
  // False, changing nothing, for an index the list does not have; -1 selects the default.
  bool SetIndex(int index);
  std::string PrinterName() const;  // CP932; the PDF printer when there is no queue

  // Paper sizes the selected printer offers, and the selected one's place among them.
  std::vector<QPageSize> PaperSizes() const;
  std::vector<std::string> PaperNames() const;  // CP932
  int GetPaperSizeIndex() const;  // -1 when the current paper is not in the list
  bool SetPaperSizeIndex(int index);  // false, changing nothing, for -1 or an unknown index
  bool SelectPaper(QPageSize::PageSizeId id);  // false, changing nothing, when not offered

  PrinterOrientation GetOrientation() const { return orientation_; }
  bool IsLandscape() const { return orientation_ == PrinterOrientation::Landscape; }
  void SetOrientation(PrinterOrientation o);

  uint32_t AvailableSettings() const;
  bool Color() const { return color_; }
  void SetColor(bool on) { color_ = on; }
  // Settings take effect at once; kept so the print runs read as written.
  void ApplySettings() {}

  // Geometry in device pixels of the selected printer, paper and orientation.
  PrinterGeometry Geometry() const;
  int PageWidth() const { return Geometry().printableWidth; }
  int PageHeight() const { return Geometry().printableHeight; }
  int DpiX() const { return Geometry().dpiX; }
  int DpiY() const { return Geometry().dpiY; }

  // The document the next job prints (CP932), for the name of its PDF file; builds set it
  // before their set-up dialog, which shows the file.
  void SetDocumentName(const std::string& sjisName) { documentName_ = sjisName; }
  const std::string& DocumentName() const { return documentName_; }

  // A fixed file that every PDF job overwrites (the tests' virtual printer); empty, as in the
  // program, for a new file per job.
  std::filesystem::path OutputFile() const { return outputFile_; }
  void SetOutputFile(const std::filesystem::path& p) { outputFile_ = p; }
  // The file a PDF job starting now would get: PDF/ of the program folder, the date, the time
  // and the document; a name no file has yet.
  std::filesystem::path ProposedJobFile() const;
  // The file the last PDF job wrote; empty before the first.
  std::filesystem::path LastJobFile() const { return lastJobFile_; }

  // The print job. BeginDoc throws EPrinterError when the output cannot be opened (or a job is
  // already open; PDF/ refused as a link or no folder, the coded message naming it) and NewPage
  // when the next page cannot be started; EndDoc ends the job and the printer prints it; Abort
  // ends a job, open or not, and throws nothing. A job's new file is made in the folder PDF/ held
  // open for the job and is handed to Qt by its descriptor, so nothing a link puts in the
  // folder's place later can send the job's bytes elsewhere.
  void BeginDoc(const std::string& title = {});
  void NewPage();
  void EndDoc();
  void Abort();
  bool Printing() const { return painter_ != nullptr; }
  // The canvas of the current page; font, pen and brush keep their values across pages.
  // Outside a job it measures but draws nothing.
  Canvas& canvas();

  // The Qt printer behind the object (the set-up dialog works on it).
  QPrinter& qprinter();
  // Reads back the printer, paper and orientation the set-up dialog left on qprinter(), and for a
  // print job the output file of a PDF printer: the next job writes the file shown (proposal) or
  // the one the user picked in its place. A preview's set-up leaves the next job's file alone.
  void AdoptDialogChoice(const std::filesystem::path& proposal = {},
                         PrinterSetupFor purpose = PrinterSetupFor::Printing);

 private:
  void rebuild();
  void finishJob();
  QString openJobFile();
  void dropJobFile();
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  QPageLayout savedLayout_;
  PainterCanvas canvas_;
  std::optional<PrinterGeometry> virtual_;
  std::filesystem::path outputFile_;
  std::string documentName_;
  std::filesystem::path dialogFile_;  // the file the set-up dialog showed or the user picked
  bool dialogFilePicked_ = false;     // picked by the user: written as picked
  std::filesystem::path jobFile_;     // the file of the open job
  HeldFolder jobFolder_;              // its folder, held for the job
  int jobFd_ = -1;                    // a file made for the job, held while Qt writes it
  bool jobFileCreated_ = false;       // made new for this job: removed when the job fails
  std::filesystem::path lastJobFile_;
  PdfTextLog textLog_;
  int index_ = -1;
  PrinterOrientation orientation_ = PrinterOrientation::Portrait;
  bool color_ = false;
};

// Ends a job that is still open when the scope is left by an error, before the error is shown,
// so the next job starts.
class PrintJobGuard {
 public:
  explicit PrintJobGuard(Printer& p) : p_(p) {}
  ~PrintJobGuard() {
    if (p_.Printing()) p_.Abort();
  }
  PrintJobGuard(const PrintJobGuard&) = delete;
  PrintJobGuard& operator=(const PrintJobGuard&) = delete;

 private:
  Printer& p_;
};

}  // namespace vm
