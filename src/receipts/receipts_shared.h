// What the envelopes and the receipts draw and run alike: the company lines of the sender block
// and the preview window that shows their recorded pages.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/inifile.h"

namespace vm {

class Canvas;

namespace receipts {

// "[" + name + suffix + "]=": a field of one company line in PRINT.INI ("[支店FONT]=" ...);
// name and suffix are UTF-8.
IniKey LineKey(const char* name, const char* suffix);

// One line of the company block: its PRINT.INI name ("社名", "支店" ...), base y in the
// layout's units and the point size when its SIZE key is absent.
struct CompanyLine {
  const char* key;
  double base;
  int sizeDefault;
};

// Where a line is drawn, from its LEFT and TOP values as stored (each layout scales them its way).
using CompanyLinePlace = std::function<std::pair<int, int>(const CompanyLine&, int left, int top)>;

// The company lines in `colour`: the first bold in its own font or firstFont, the second in its
// own font or ＭＳ ゴシック, every later one in its own font or the font of the line above. A line
// without value draws nothing but still passes its font on.
void DrawCompanyLines(Canvas& c, const std::vector<CompanyLine>& lines, const std::string& firstFont,
                      uint32_t colour, const CompanyLinePlace& place);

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
