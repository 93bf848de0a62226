// What the two printouts of the payment and ledger windows share: the device a run draws on
// (the printer's job or the window's page recorder) and the mapping of page units to pixels.
#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "slipprint/slipjob.h"

namespace vm::payments {

// The printer build draws on the printer's job, the preview build into the recorder.
using PrintDevice = slip::SlipDevice;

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
