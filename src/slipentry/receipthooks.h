// The slip window's receipt, envelope and postal-label commands. Their layouts live in a library
// above this one, which fills these hooks at start-up (RegisterReceiptCommands); an empty hook
// means the command is not part of the program.
#pragma once
#include <functional>

namespace vm {

class TVELMORAN;

struct ReceiptCommands {
  // Receipt builds: with stub and small, printer and preview (the preview builds record on PP1).
  std::function<void(TVELMORAN&)> PRINT_RYOSYUU, PP_PRINT_RYOSYUU, PRINT_RYOSYUU_S,
      PP_PRINT_RYOSYUU_S;
  // The right button on 領収証: the receipt preview.
  std::function<void(TVELMORAN&)> receiptPreview;
  // 封筒: left click (notice, confirmation, layout), right click (envelope preview), and the
  // printer builds the preview window's print button reruns.
  std::function<void(TVELMORAN&)> envelopeClick, envelopePreview, FUUTOU, FUUTOU3;
  // The right button on the caption-less tool button: the postal shipping label.
  std::function<void(TVELMORAN&)> postalLabel;
};

// The program's one set of hooks.
ReceiptCommands& receiptCommands();

}  // namespace vm
