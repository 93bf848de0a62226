// The print job of a slip run, shared by the slip layouts: the printer's job or the page
// recorder, and the printer-settings file written after the set-up dialog.
#pragma once
#include <exception>
#include <string>
#include <vector>

#include "platform/errorguard.h"
#include "platform/printer.h"
#include "preview/printpreview.h"
#include "settings/textfile.h"

namespace vm::slip {

// The drawing device of a run: the printer's job, or the page recorder when pp is given.
class SlipDevice {
 public:
  SlipDevice(Printer& printer, TPrintPreview* pp) : printer_(printer), pp_(pp) {}
  bool preview() const { return pp_ != nullptr; }
  Printer& printer() { return printer_; }
  void BeginDoc() {
    if (pp_) pp_->BeginDoc();
    else printer_.BeginDoc(std::string());
  }
  Canvas& canvas() { return pp_ ? pp_->GetCanvas() : printer_.canvas(); }
  void NewPage() {
    if (pp_) pp_->NewPage();
    else printer_.NewPage();
  }
  void EndDoc() {
    if (pp_) pp_->EndDoc();
    else printer_.EndDoc();
  }
  // Ends a job that failed midway, so the next one starts.
  void Abort() {
    if (pp_) pp_->Abort();
    else printer_.Abort();
  }

 private:
  Printer& printer_;
  TPrintPreview* pp_;
};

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

}  // namespace vm::slip
