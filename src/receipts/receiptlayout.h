// The two receipt layouts: the receipt with stub (receipt half and 控 half, the stub below the cut
// marks on A4 or on a page of its own) and the small receipt (a narrow stub at the left of one
// receipt in the top third of the page). Both draw one ReceiptContent on a page of 2878 units
// across, scaled to the printer's page, with the settings of PRINT.INI read while drawing.
#pragma once
#include <QImage>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "receipts/receiptcontent.h"

namespace vm {

class Canvas;
namespace slip {
class SlipDevice;
}

// The page as a receipt run computed it.
struct ReceiptGeometry {
  float ScaleX = 1, ScaleY = 1;  // device pixels per unit
  int PhysicalTop = 0;           // the printer's top offset in pixels (small receipt frame)
  bool A5Box = false;            // receipt with stub: the stub takes a page of its own
};

// Where the two issuing windows draw the same layouts differently.
struct ReceiptDrawOptions {
  // Receipt with stub: the free text lines of the receipt half are pitch-spread like the
  // stub's (billing window) instead of gap-spread (slip window).
  bool pitchOnReceiptHalf = false;
  // Small receipt: amount at Y 480, stub proviso fitted to 700, no cut line (the slip window's
  // preview and both builds of the billing window).
  bool previewGeometry = false;
  // Small receipt: the stub's addressee line (the billing window leaves it out for a customer
  // without name).
  bool stubAddressee = true;
};

// Asked once for every number the layout draws (twice for the receipt with stub, once for the
// small receipt); empty = content.NumberText.
using ReceiptNumber = std::function<std::string()>;

// The receipt with stub: receipt half, then the cut marks and the stub, or a new page with the
// stub when geometry.A5Box. The device's document must be open.
void DrawReceiptWithStub(slip::SlipDevice& device, const ReceiptGeometry& g,
                         const ReceiptContent& content, const QImage& logo,
                         const ReceiptDrawOptions& options = {}, const ReceiptNumber& number = {});

// The small receipt on one page.
void DrawSmallReceipt(Canvas& c, const ReceiptGeometry& g, const ReceiptContent& content,
                      const ReceiptDrawOptions& options = {}, const ReceiptNumber& number = {});

// --- spreading a short text line over the width of a longer one ---------------------------

// Gap spreading: every character keeps its width and the gaps between characters share the
// width left over. Returns the x offset of each character from the line's place. A text of one
// character is drawn whole (no divisor).
std::vector<int> GapSpreadOffsets(const Canvas& c, std::string_view text, int width);
// Pitch spreading: character k at k × pitch, pitch = Roundoff((width - width("御")) / (n - 1)).
// Empty when the pitch cannot hold a full-width character (or for one character): the caller
// then draws the text whole.
std::vector<int> PitchSpreadOffsets(const Canvas& c, std::string_view text, int width);
// Draws text at (x, y), character by character at the offsets, or whole when there are none.
void DrawSpread(Canvas& c, int x, int y, std::string_view text, const std::vector<int>& offsets);

// A picture file named by a setting: a full path, or a name in the program folder. Null when the
// name is empty, the file is missing or cannot be read.
QImage LoadSettingPicture(const std::string& sjisName);

}  // namespace vm
