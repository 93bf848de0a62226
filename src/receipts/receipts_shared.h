// What the envelopes and the receipts run alike: the preview window that shows their recorded
// pages.
#pragma once
#include <cstdint>
#include <functional>

namespace vm {

namespace receipts {

// Shows the preview window with `mode` at 1 while it is open, and 0 again when it closes (also
// when showing it throws).
void ShowPreviewWithMode(uint8_t& mode);

// The slip window's right button on a printout: `PrintNotDone` at 1, pending messages through,
// "[]=ROOT" recorded, then `record` builds the pages on the window's preview. The preview window
// opens (with `mode` at 1) only when the build's set-up was accepted.
void PreviewFromSlipWindow(uint8_t& mode, const std::function<void()>& processEvents,
                           const std::function<void()>& record);

}  // namespace receipts
}  // namespace vm
