/*
 * Shows the preview window with a mode flag raised while it is open, and runs the slip window's
 * preview flow, which builds the pages first and opens the window only afterwards.
 */
#include "receipts/receipts_shared.h"

#include "preview/handover.h"
#include "preview/printentry.h"
#include "preview/previewwindow.h"

namespace vm::receipts {

void ShowPreviewWithMode(uint8_t& mode) {
  mode = 1;
  struct Reset {
    uint8_t& m;
    ~Reset() { m = 0; }
  } reset{mode};
  ShowPreviewWindow();
}

void PreviewFromSlipWindow(uint8_t& mode, const std::function<void()>& processEvents,
                           const std::function<void()>& record) {
  PrintNotDone = 1;
  if (processEvents) processEvents();
  WritePreviewSender(PreviewSenderCode::ROOT);
  record();
  // `record` decides whether the window opens: a `PrintNotDone` still at 1 after it means the
  // set-up was not accepted.
  if (PrintNotDone == 1) return;
  ShowPreviewWithMode(mode);
}

}  // namespace vm::receipts
