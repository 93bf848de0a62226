// What the two printouts of the payment and ledger windows share: the device a run draws on
// (the printer's job or the window's page recorder) and the mapping of page units to pixels.
#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/printer.h"
#include "preview/printpreview.h"

namespace vm::payments {

// The printer build draws on the printer's job, the preview build into the recorder.
class PrintDevice {
 public:
  PrintDevice(Printer& printer, TPrintPreview* pp) : printer_(printer), pp_(pp) {}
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
  // Ends a run that failed midway before its error is shown, so the next run starts.
  void Abort() {
    if (pp_) pp_->Abort();
    else printer_.Abort();
  }

 private:
  Printer& printer_;
  TPrintPreview* pp_;
};

// Ends the run when the layout is left by an error.
class DeviceGuard {
 public:
  explicit DeviceGuard(PrintDevice& d) : d_(d) {}
  ~DeviceGuard() {
    if (!done_) d_.Abort();
  }
  void done() { done_ = true; }
  DeviceGuard(const DeviceGuard&) = delete;
  DeviceGuard& operator=(const DeviceGuard&) = delete;

 private:
  PrintDevice& d_;
  bool done_ = false;
};

// The settings colour of the printed data: "[データ文字色]=", else the key the settings dialog
// writes, "[DATA色]=".
uint32_t DataColour();

}  // namespace vm::payments
