#include "receipts/receipts_shared.h"

#include "platform/canvas.h"
#include "platform/sjis.h"
#include "preview/handover.h"
#include "preview/printentry.h"
#include "preview/previewwindow.h"
#include "slipprint/slipdraw.h"

namespace vm::receipts {

using slip::Ini;
using slip::IniNumber;

IniKey LineKey(const char* name, const char* suffix) {
  return IniKey::FromUtf8(std::string("[") + name + suffix + "]=");
}

void DrawCompanyLines(Canvas& c, const std::vector<CompanyLine>& lines, const std::string& firstFont,
                      uint32_t colour, const CompanyLinePlace& place) {
  std::string font;
  for (size_t i = 0; i < lines.size(); ++i) {
    const CompanyLine& l = lines[i];
    const std::string own = Ini(LineKey(l.key, "FONT"));
    if (!own.empty())
      font = own;
    else if (i == 0)
      font = firstFont;
    else if (i == 1)
      font = sj("ＭＳ ゴシック");
    c.font.name = font;
    c.font.size = IniNumber(LineKey(l.key, "SIZE"), l.sizeDefault);
    c.font.color = colour;
    c.font.bold = i == 0;
    c.font.italic = false;
    const auto [x, y] =
        place(l, IniNumber(LineKey(l.key, "LEFT"), 0), IniNumber(LineKey(l.key, "TOP"), 0));
    if (const std::string value = Ini(LineKey(l.key, "")); !value.empty()) c.TextOut(x, y, value);
  }
}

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
  if (PrintNotDone == 1) return;
  ShowPreviewWithMode(mode);
}

}  // namespace vm::receipts
