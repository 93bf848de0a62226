// The print job of a slip run, shared by the slip layouts: the printer's job or the page
// recorder, and the printer-settings file written after the set-up dialog.
#pragma once
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errorguard.h"
#include "platform/numfmt.h"
#include "platform/printer.h"
#include "platform/sjis.h"
#include "preview/printpreview.h"
#include "settings/inifile.h"
#include "settings/textfile.h"

namespace vm::slip {

// The drawing device of a run: the printer's job, or the page recorder when pp is given.
class SlipDevice {
 public:
  // document (UTF-8) names the job's PDF file; set before the set-up dialog, which shows it.
  SlipDevice(Printer& printer, TPrintPreview* pp, std::string_view document = {})
      : printer_(printer), pp_(pp) {
    if (!document.empty()) printer_.SetDocumentName(sj(document));
  }
  bool preview() const { return pp_ != nullptr; }
  Printer& printer() { return printer_; }
  void BeginDoc() {
    if (pp_) pp_->BeginDoc();
    else printer_.BeginDoc(std::string());
    open_ = true;
  }
  // Between BeginDoc and EndDoc (or Abort).
  bool open() const { return open_; }
  Canvas& canvas() { return pp_ ? pp_->GetCanvas() : printer_.canvas(); }
  void NewPage() {
    if (pp_) pp_->NewPage();
    else printer_.NewPage();
  }
  void EndDoc() {
    open_ = false;
    if (pp_) pp_->EndDoc();
    else printer_.EndDoc();
  }
  // Ends a job that failed midway, so the next one starts.
  void Abort() {
    open_ = false;
    if (pp_) pp_->Abort();
    else printer_.Abort();
  }

 private:
  Printer& printer_;
  TPrintPreview* pp_;
  bool open_ = false;
};

// Printer, paper and orientation as PRINT7.INI or PRINT24.INI stores them, then applied. A stored
// index the system no longer has is dropped: the printer keeps its choice.
inline void ApplyPrinterFile(Printer& printer, const char* file) {
  printer.SetIndex(StrToIntDef(INI_IN(file, "[PRINTER]="), -1));
  printer.SetPaperSizeIndex(StrToIntDef(INI_IN(file, "[PAPER]="), -1));
  printer.SetOrientation(INI_IN(file, "[ORIENT]=") == "1" ? PrinterOrientation::Landscape
                                                          : PrinterOrientation::Portrait);
  printer.ApplySettings();
}

// PRINT7.INI, the printer file of the A5 slips and receipts. A printer keeps the paper the user
// set it to; the PDF printer has none of its own, so until a choice is stored there an A5 slip
// is an A5 sheet across, the slip's 2878 × 2033 units, not an A4 sheet it is stretched over.
inline void ApplyA5PrinterFile(Printer& printer) {
  ApplyPrinterFile(printer, "PRINT7.INI");
  if (printer.IsPdfPrinter() && INI_IN("PRINT7.INI", "[PAPER]=").empty() &&
      printer.SelectPaper(QPageSize::A5))
    printer.SetOrientation(PrinterOrientation::Landscape);
}

// The three lines of PRINT7.INI or PRINT24.INI from the printer as it now stands; throws
// SettingsIoError when the file cannot be written.
inline void WritePrinterFile(const char* file, const Printer& printer) {
  const std::vector<std::string> lines = {
      std::string("[ORIENT]=") + (printer.IsLandscape() ? "1" : "0"),
      "[PRINTER]=" + std::to_string(printer.GetIndex()),
      "[PAPER]=" + std::to_string(printer.GetPaperSizeIndex())};
  std::string error;
  if (!WriteLines(file, lines, &error))
    throw SettingsIoError(error.empty() ? std::string(file) : error);
}

// A run that threw: the job is ended before the error is shown, so the next print or preview
// starts; out (failed, error) tells the caller.
template <class Outcome>
void FailSlipJob(SlipDevice& device, bool docOpen, Outcome& out, const std::exception& e) {
  if (docOpen) device.Abort();
  out.failed = true;
  out.error = e.what();
  ShowExceptionBox(std::current_exception());
}

// A whole run: job(out) sets up the printer and draws between device.BeginDoc() and EndDoc(); a
// throw on the way ends a job still open and reports through out (FailSlipJob).
template <class Outcome, class Job>
Outcome GuardSlipJob(SlipDevice& device, Job&& job) {
  Outcome out;
  try {
    job(out);
  } catch (const std::exception& e) {
    FailSlipJob(device, device.open(), out, e);
  }
  return out;
}

}  // namespace vm::slip
