#include "platform/printer.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/sjis.h"

namespace vm {

namespace {

// A step of the job the printer refused, told in Japanese.
std::string PrinterRefused(const std::string& printer, const char* what) {
  return sj("プリンタ ") + printer + sj(what);
}

// The file of a job that did not start, with what stands in its way as far as can be seen: Qt
// says nothing of why it could not open the file.
std::string JobFileNotMade(const std::filesystem::path& file, const HeldFolder& folder) {
  std::string reason;
  if (!folder)
    reason = folder.refusal() == FileRefusal::Missing ? SystemErrorText(ENOENT)
                                                      : RefusalText(folder.refusal(), folder.err());
  else if (::access(::access(file.c_str(), F_OK) == 0 ? file.c_str() : file.parent_path().c_str(), W_OK) != 0)
    reason = SystemErrorText(errno);
  else
    reason = sj("開けません");
  return FileErrorText(file, " を作成できません", reason);
}

// The sizes the PDF printer (and the virtual one) offer, in this order.
std::vector<QPageSize> PdfPaperSizes() {
  return {QPageSize(QPageSize::A4),     QPageSize(QPageSize::A5),
          QPageSize(QPageSize::A3),     QPageSize(QPageSize::B4),
          QPageSize(QPageSize::B5),     QPageSize(QPageSize::JisB4),
          QPageSize(QPageSize::JisB5),  QPageSize(QPageSize::Letter),
          QPageSize(QPageSize::Legal),  QPageSize(QPageSize::Postcard),
          QPageSize(QPageSize::EnvelopeChou3), QPageSize(QPageSize::EnvelopeKaku2)};
}

QStringList SortedQueueNames() {
  QStringList names = QPrinterInfo::availablePrinterNames();
  std::sort(names.begin(), names.end());
  return names;
}

double Mm(int px, int dpi) { return dpi > 0 ? px / static_cast<double>(dpi) * 25.4 : 0.0; }

QString PathText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

std::string PdfJobFileName(const QDateTime& when, const std::string& sjisDocument) {
  QString doc = fromSjis(sjisDocument).trimmed();
  if (doc.isEmpty()) doc = QStringLiteral("印刷");
  for (QChar& c : doc)
    if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
  return (when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char(' ') + doc +
          QStringLiteral(".pdf"))
      .toStdString();
}

namespace {

// "stem.ext", then "stem (2).ext", "stem (3).ext" ...
std::filesystem::path Numbered(const std::filesystem::path& wanted, int n) {
  if (n == 1) return wanted;
  return wanted.parent_path() /
         (wanted.stem().string() + " (" + std::to_string(n) + ")" + wanted.extension().string());
}

constexpr int kMaxNumbered = 10000;

}  // namespace

std::filesystem::path FreeFileName(const std::filesystem::path& wanted) {
  for (int n = 1; n < kMaxNumbered; ++n) {
    const std::filesystem::path p = Numbered(wanted, n);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
  }
  return {};
}

std::filesystem::path CreateNewFile(const HeldFolder& dir, const std::filesystem::path& wanted,
                                    OpenedFile* file) {
  for (int n = 1; n < kMaxNumbered; ++n) {
    const std::filesystem::path name = Numbered(wanted, n);
    OpenedFile f = dir.open(name, O_RDWR | O_CREAT | O_EXCL, 0644);
    if (f) {
      if (file)
        *file = f;
      else
        ::close(f.fd);
      return name;
    }
    // Whatever stands there (a file, a link, a FIFO) keeps its name: try the next.
    const bool taken = f.refusal == FileRefusal::Link || f.refusal == FileRefusal::Folder ||
                       f.refusal == FileRefusal::NotRegular ||
                       (f.refusal == FileRefusal::Failed && f.err == EEXIST);
    if (!taken) {
      if (file) *file = f;
      return {};
    }
  }
  if (file) *file = OpenedFile{-1, FileRefusal::Failed, EEXIST, 0};
  return {};
}

void FillPrinterMetrics(const PrinterGeometry& g, PrinterMetrics& m, int scalePercent) {
  m = PrinterMetrics{};
  m.DpiX = g.dpiX;
  m.DpiY = g.dpiY;
  m.PrintableWidth = g.printableWidth;
  m.PrintableHeight = g.printableHeight;
  m.PhysicalWidth = g.physicalWidth;
  m.PhysicalHeight = g.physicalHeight;
  m.OffsetX = g.offsetX;
  m.OffsetY = g.offsetY;
  m.PrintableWidthMm = Mm(m.PrintableWidth, m.DpiX);
  m.PrintableHeightMm = Mm(m.PrintableHeight, m.DpiY);
  m.PhysicalWidthMm = Mm(m.PhysicalWidth, m.DpiX);
  m.PhysicalHeightMm = Mm(m.PhysicalHeight, m.DpiY);
  m.RightMargin = m.PhysicalWidth - m.PrintableWidth - m.OffsetX;
  m.BottomMargin = m.PhysicalHeight - m.PrintableHeight - m.OffsetY;
  m.LeftMarginMm = Mm(m.OffsetX, m.DpiX);
  m.TopMarginMm = Mm(m.OffsetY, m.DpiY);
  m.RightMarginMm = Mm(m.RightMargin, m.DpiX);
  m.BottomMarginMm = Mm(m.BottomMargin, m.DpiY);
  m.ScalePercent = scalePercent;
  const double s = scalePercent / 100.0;
  m.ScaledPrintableWidthMm = s * m.PrintableWidthMm;
  m.ScaledPrintableHeightMm = s * m.PrintableHeightMm;
  m.ScaledPhysicalWidthMm = s * m.PhysicalWidthMm;
  m.ScaledPhysicalHeightMm = s * m.PhysicalHeightMm;
  m.ScaledLeftMarginMm = s * m.LeftMarginMm;
  m.ScaledTopMarginMm = s * m.TopMarginMm;
  m.ScaledRightMarginMm = s * m.RightMarginMm;
  m.ScaledBottomMarginMm = s * m.BottomMarginMm;
}

void GetPrinterMetrics(PrinterMetrics& m) { FillPrinterMetrics(Printer::instance().Geometry(), m); }

// --- Printer --------------------------------------------------------------------------------

Printer::Printer() { rebuild(); }

Printer::~Printer() { Abort(); }

Printer& Printer::instance() {
  static Printer p;
  return p;
}

PrinterGeometry Printer::VirtualA4() {
  PrinterGeometry g;
  g.dpiX = g.dpiY = 360;
  g.physicalWidth = 2976;
  g.physicalHeight = 4209;
  g.offsetX = 49;
  g.offsetY = 71;
  g.printableWidth = 2878;
  g.printableHeight = 4066;
  return g;
}

void Printer::setVirtualGeometry(std::optional<PrinterGeometry> g) {
  Abort();
  virtual_ = g;
  rebuild();
}

void Printer::rebuild() {
  Abort();
  const QStringList names = SortedQueueNames();
  const bool pdf = virtual_.has_value() || names.isEmpty();
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (pdf) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(virtual_ ? virtual_->dpiX : kPdfDpi);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    const double m = virtual_ ? 0.0 : kPdfMargin * 25.4 / kPdfDpi;
    printer_->setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
  } else if (index_ >= 0 && index_ < names.size()) {
    printer_->setPrinterName(names[index_]);
  } else {
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull()) printer_->setPrinterName(def.printerName());
  }
  printer_->setPageOrientation(orientation_ == PrinterOrientation::Landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
  color_ = true;
}

std::vector<std::string> Printer::Printers() const {
  std::vector<std::string> out;
  for (const QString& n : SortedQueueNames()) out.push_back(toSjis(n));
  return out;
}

bool Printer::SetIndex(int index) {
  if (index < -1 || index >= static_cast<int>(SortedQueueNames().size())) return false;
  index_ = index;
  rebuild();
  return true;
}

bool Printer::IsPdfPrinter() const {
  return !virtual_ && printer_->outputFormat() == QPrinter::PdfFormat;
}

std::string Printer::PrinterName() const {
  if (virtual_) return "VirtualPrinter";
  if (printer_->outputFormat() == QPrinter::PdfFormat) return "PDF";
  return toSjis(printer_->printerName());
}

std::vector<QPageSize> Printer::PaperSizes() const {
  if (virtual_ || printer_->outputFormat() == QPrinter::PdfFormat) return PdfPaperSizes();
  const QList<QPageSize> l = QPrinterInfo(*printer_).supportedPageSizes();
  return std::vector<QPageSize>(l.begin(), l.end());
}

std::vector<std::string> Printer::PaperNames() const {
  std::vector<std::string> out;
  for (const QPageSize& s : PaperSizes()) out.push_back(toSjis(s.name()));
  return out;
}

int Printer::GetPaperSizeIndex() const {
  const QPageSize cur = printer_->pageLayout().pageSize();
  const std::vector<QPageSize> sizes = PaperSizes();
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i].isEquivalentTo(cur)) return static_cast<int>(i);
  return -1;
}

bool Printer::SetPaperSizeIndex(int index) {
  const std::vector<QPageSize> sizes = PaperSizes();
  if (index < 0 || index >= static_cast<int>(sizes.size())) return false;
  return printer_->setPageSize(sizes[index]);
}

bool Printer::SelectPaper(QPageSize::PageSizeId id) {
  const std::vector<QPageSize> sizes = PaperSizes();
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i].id() == id) return SetPaperSizeIndex(static_cast<int>(i));
  return false;
}

void Printer::SetOrientation(PrinterOrientation o) {
  orientation_ = o;
  printer_->setPageOrientation(o == PrinterOrientation::Landscape ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
}

uint32_t Printer::AvailableSettings() const {
  if (virtual_ || printer_->outputFormat() == QPrinter::PdfFormat) return kSettingColor;
  const QList<QPrinter::ColorMode> modes = QPrinterInfo(*printer_).supportedColorModes();
  return modes.contains(QPrinter::Color) ? kSettingColor : 0;
}

PrinterGeometry Printer::Geometry() const {
  if (virtual_) {
    PrinterGeometry g = *virtual_;
    if (orientation_ == PrinterOrientation::Landscape) {
      std::swap(g.dpiX, g.dpiY);
      std::swap(g.physicalWidth, g.physicalHeight);
      std::swap(g.offsetX, g.offsetY);
      std::swap(g.printableWidth, g.printableHeight);
    }
    return g;
  }
  PrinterGeometry g;
  const int res = printer_->resolution();
  QPageLayout layout = printer_->pageLayout();
  layout.setMode(QPageLayout::StandardMode);
  const QRect full = layout.fullRectPixels(res);
  const QRect paint = layout.paintRectPixels(res);
  g.dpiX = g.dpiY = res;
  g.physicalWidth = full.width();
  g.physicalHeight = full.height();
  g.offsetX = paint.x();
  g.offsetY = paint.y();
  g.printableWidth = paint.width();
  g.printableHeight = paint.height();
  return g;
}

std::filesystem::path Printer::ProposedJobFile() const {
  const std::filesystem::path wanted =
      ProgramFolder() / kPdfJobFolder / PdfJobFileName(QDateTime::currentDateTime(), documentName_);
  const std::filesystem::path free = FreeFileName(wanted);
  return free.empty() ? wanted : free;
}

// The file of a PDF job starting now, as Qt is to open it: the fixed file; else the file the
// user picked in the set-up dialog; else a new file in PDF/, the one the dialog showed when it is
// still free. A new file is made in the held folder and Qt writes it through its descriptor.
// Throws EPrinterError when there is none.
QString Printer::openJobFile() {
  const std::filesystem::path shown = dialogFile_;
  const bool picked = dialogFilePicked_;
  dialogFile_.clear();  // a choice of the dialog serves one job
  dialogFilePicked_ = false;
  jobFileCreated_ = false;
  const std::filesystem::path own = !outputFile_.empty() ? outputFile_ : picked ? shown : std::filesystem::path();
  if (!own.empty()) {
    // The user's own file (or the test's), written where its path leads.
    jobFile_ = own;
    jobFolder_ = OpenFolder(own.parent_path(), false, Links::Follow);
    return PathText(own);
  }
  jobFolder_ = OpenFolder(ProgramFolder() / kPdfJobFolder, true);
  if (!jobFolder_) throw EPrinterError(jobFolder_.RefusedMessage());
  const std::filesystem::path wanted = shown.empty() ? ProposedJobFile() : shown;
  OpenedFile f;
  const std::filesystem::path made = CreateNewFile(jobFolder_, wanted.filename(), &f);
  if (made.empty())
    throw EPrinterError(RefusedFileMessage(jobFolder_.path() / wanted.filename(), f.refusal, f.err));
  jobFd_ = f.fd;
  jobFileCreated_ = true;
  jobFile_ = jobFolder_.path() / made;
  return QStringLiteral("/proc/self/fd/") + QString::number(jobFd_);
}

void Printer::BeginDoc(const std::string& title) {
  if (painter_) throw EPrinterError(sj("印刷中です。"));
  if (!title.empty()) documentName_ = title;
  const PrinterGeometry g = Geometry();
  savedLayout_ = printer_->pageLayout();
  if (virtual_) {
    // The virtual sheet as a PDF page of the same physical size, drawn at the same resolution.
    printer_->setPageOrientation(QPageLayout::Portrait);
    printer_->setPageSize(QPageSize(QSizeF(g.physicalWidth * 25.4 / g.dpiX,
                                           g.physicalHeight * 25.4 / g.dpiY),
                                    QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer_->setResolution(g.dpiX);
  }
  jobFile_.clear();
  if (printer_->outputFormat() == QPrinter::PdfFormat) {
    try {
      printer_->setOutputFileName(openJobFile());
    } catch (...) {
      finishJob();
      throw;
    }
  }
  printer_->setDocName(fromSjis(documentName_));
  printer_->setColorMode(color_ ? QPrinter::Color : QPrinter::GrayScale);
  printer_->setFullPage(true);
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(printer_.get())) {
    const std::string why = jobFile_.empty() ? PrinterRefused(PrinterName(), " で印刷を開始できません。")
                                             : JobFileNotMade(jobFile_, jobFolder_);
    dropJobFile();
    finishJob();
    throw EPrinterError(why);
  }
  painter_ = std::move(painter);
  canvas_.setDevice(painter_.get(), g.dpiX, g.dpiY);
  textLog_.clear();
  canvas_.setTextLog(jobFile_.empty() ? nullptr : &textLog_);
  // Device pixels of the canvas count from the printable area's corner.
  const double sx = printer_->resolution() / static_cast<double>(g.dpiX);
  const double sy = printer_->resolution() / static_cast<double>(g.dpiY);
  painter_->setTransform(QTransform(sx, 0, 0, sy, g.offsetX * sx, g.offsetY * sy));
}

void Printer::NewPage() {
  if (!painter_) throw EPrinterError(sj("印刷中ではありません。"));
  const QTransform t = painter_->transform();
  if (!printer_->newPage()) throw EPrinterError(PrinterRefused(PrinterName(), " で次のページを始められません。"));
  painter_->setTransform(t);
}

void Printer::EndDoc() {
  if (!painter_) throw EPrinterError(sj("印刷中ではありません。"));
  const bool ok = painter_->end();
  if (ok && !jobFile_.empty()) {
    // Text copied or searched in the file gives the characters drawn (see platform/pdftext.h);
    // a map that cannot be mended leaves the file as Qt wrote it.
    MendToUnicode(jobFolder_, jobFile_.filename(), textLog_.Corrections());
    lastJobFile_ = jobFile_;
  }
  std::string failed;
  if (!ok) {
    failed = jobFile_.empty() ? PrinterRefused(PrinterName(), " で印刷を終えられません。")
                              : PathToSjis(jobFile_) + sj(" に印刷を書き終えられません。");
    dropJobFile();
  }
  finishJob();
  if (!ok) throw EPrinterError(failed);
}

void Printer::Abort() {
  if (!painter_) return;
  printer_->abort();
  if (painter_->isActive()) painter_->end();
  dropJobFile();
  finishJob();
}

void Printer::dropJobFile() {
  // Only a file made for the job: a fixed or picked file is the user's (or the test's) own.
  if (jobFileCreated_) jobFolder_.remove(jobFile_.filename());
  jobFileCreated_ = false;
}

void Printer::finishJob() {
  painter_.reset();
  canvas_.setTextLog(nullptr);
  textLog_.clear();
  if (jobFd_ >= 0) {
    ::close(jobFd_);
    printer_->setOutputFileName(PathText(jobFile_));  // the name of the descriptor meant nothing after the job
  }
  jobFd_ = -1;
  jobFile_.clear();
  jobFolder_ = HeldFolder();
  canvas_.setDevice(nullptr, canvas_.dpiX(), canvas_.dpiY());
  printer_->setFullPage(false);
  if (virtual_) {
    printer_->setPageLayout(savedLayout_);
    printer_->setResolution(virtual_->dpiX);
  }
}

Canvas& Printer::canvas() {
  if (!painter_) {
    const PrinterGeometry g = Geometry();
    canvas_.setDevice(nullptr, g.dpiX, g.dpiY);
  }
  return canvas_;
}

QPrinter& Printer::qprinter() { return *printer_; }

void Printer::AdoptDialogChoice(const std::filesystem::path& proposal, PrinterSetupFor purpose) {
  const QStringList names = SortedQueueNames();
  if (printer_->outputFormat() == QPrinter::PdfFormat) {
    index_ = -1;
    if (purpose == PrinterSetupFor::Preview) return;
    dialogFile_ = printer_->outputFileName().toStdString();
    dialogFilePicked_ = !dialogFile_.empty() && dialogFile_ != proposal;
    if (dialogFile_.empty()) dialogFile_ = proposal;
  } else {
    const qsizetype i = names.indexOf(printer_->printerName());
    index_ = i < 0 ? -1 : static_cast<int>(i);
  }
  orientation_ = printer_->pageLayout().orientation() == QPageLayout::Landscape
                     ? PrinterOrientation::Landscape
                     : PrinterOrientation::Portrait;
}

namespace {

// The set-up dialog of a preview: the printer and its properties (paper, orientation) with OK.
// The output file, the copies and the page range belong to a print job and stay out of sight;
// the file field is kept disabled too, so that closing the dialog checks no file.
class PreviewSetupDialog : public QPrintDialog {
 public:
  explicit PreviewSetupDialog(QPrinter* printer) : QPrintDialog(printer) {
    setWindowTitle(QStringLiteral("プリンタの設定"));
    if (auto* box = findChild<QDialogButtonBox*>())
      if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    // Choosing the PDF printer enables the file field again.
    if (auto* printers = findChild<QComboBox*>(QStringLiteral("printers")))
      connect(printers, &QComboBox::currentIndexChanged, this, [this] { hidePrintJobFields(); });
  }
  void setVisible(bool visible) override {
    QPrintDialog::setVisible(visible);  // shows the output file again
    if (visible) hidePrintJobFields();
  }

 private:
  void hidePrintJobFields() {
    for (const char* name : {"lOutput", "filename", "fileBrowser"}) {
      if (auto* w = findChild<QWidget*>(QLatin1String(name))) {
        w->setEnabled(false);
        w->hide();
      }
    }
    const QString options = QPrintDialog::tr("&Options >>");
    for (QPushButton* b : findChildren<QPushButton*>())
      if (b->text() == options) b->hide();
  }
};

}  // namespace

bool RunPrinterSetupDialog(Printer& printer, PrinterSetupFor purpose) {
  if (printer.isVirtual()) return true;  // the tests' printer has nothing to choose
  if (purpose == PrinterSetupFor::Preview) {
    PreviewSetupDialog dlg(&printer.qprinter());
    if (dlg.exec() != QDialog::Accepted) return false;
    printer.AdoptDialogChoice({}, PrinterSetupFor::Preview);
    return true;
  }
  // The PDF printer's dialog shows the new file the job will write. Its folder must exist for
  // the dialog to accept the name; the file does not yet, so no question asks to overwrite it.
  std::filesystem::path proposal;
  if (printer.IsPdfPrinter()) {
    proposal = printer.ProposedJobFile();
    OpenFolder(proposal.parent_path(), true);  // a link there is refused by the job itself
    printer.qprinter().setOutputFileName(PathText(proposal));
  }
  QPrintDialog dlg(&printer.qprinter());
  // The file field as wide as the name it shows, as far as the screen allows.
  auto* file = dlg.findChild<QLineEdit*>(QStringLiteral("filename"));
  if (file && !proposal.empty() && dlg.screen())
    file->setMinimumWidth(std::min(file->fontMetrics().horizontalAdvance(file->text()) + 12,
                                   dlg.screen()->availableGeometry().width() / 2));
  if (dlg.exec() != QDialog::Accepted) return false;
  printer.AdoptDialogChoice(proposal);
  return true;
}

}  // namespace vm
