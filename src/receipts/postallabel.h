// The postal shipping label (郵便送り状): a pre-printed label form filled from the slip's
// customer, an item name asked at print time, the slip's amount and the sender of YUBIN.INI,
// placed in tenths of a millimetre. Printer build only; PRINTU.INI keeps its printer.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/currency.h"
#include "receipts/envelope.h"

namespace vm {

class Canvas;

struct PostalLabelEnv {
  std::string YUBIN, ADD1, ADD2, NAME1, NAME2, Tel;  // CP932, as typed in the slip header
  std::string FirstItemName;                         // `SG1` column 2, row 1
  Currency SlipAmountTotal;
  std::function<void()> repaintGrid;
};

// The right button on the caption-less tool button: the label when YUBIN.INI
// "[郵便送り状印刷]=" is "1", otherwise nothing.
void PostalLabelRightClick(PostalLabelEnv& env);
// `YUBIN_PRN`: true when the set-up dialog was accepted (`PrintNotDone` is then 0).
bool YUBIN_PRN(PostalLabelEnv& env);

// The drawing, exposed for the tests: the label with this item name at resolution t.
void DrawPostalLabel(Canvas& c, const Tenths& t, const PostalLabelEnv& env,
                     const std::string& itemName);

// A number written in groups separated by "-": the text before the first "-", the text before
// the next "-" within the at most 10 characters after it, and the at most 10 characters after
// that one. A part without its "-" is empty.
struct ThreeParts {
  std::string first, second, third;
};
ThreeParts SplitThree(std::string_view s);
// A postal code in two parts: before the first "-", and at most 10 characters after it.
std::pair<std::string, std::string> SplitTwo(std::string_view s);

}  // namespace vm
