// Rate conversion of the slip grid: unit price = unit cost × the mark-up rate `KAKERITU`,
// rounded by the digits `MARUME`. The price rule is a pure function; the two commands ask
// and report through the dialogs seam and reach the window only through the hooks.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vm {

class StringGrid;

// The price of one line, or the error text of a conversion that cannot be done.
struct RatePriceResult {
  bool ok = false;
  std::string price;  // plain decimal text for column 7
  std::string error;  // message shown when !ok
};

// cost × rate as money (four decimals, ties to even), then by digits:
//   ""      cut after the second decimal;
//   "0"     the whole number (cut);
//   "1".."9" the last n digits of the whole number set to zero (only its first digit kept when
//           it is not longer than n), falling back to the whole number when that would not be
//           above the cost.
// Fails when cost or rate is no number, the product leaves the money range, or with digits set
// the whole number leaves the 32-bit range; digits other than those above are no valid digits.
RatePriceResult RatePrice(std::string_view cost, std::string_view rate, std::string_view digits);

struct RateConversionHooks {
  std::function<void()> keisan;                      // recalculates the slip
  std::function<void(const std::string&)> showPrice;  // the numeric editor shows the new price
  std::function<void()> focusName1;                  // focus to NAME1 (open editors close)
};

enum class RateRun {
  NotRun,     // refused before asking (a message may have been shown)
  Cancelled,  // the user answered No
  Converted,  // prices written, slip recalculated, beep
  Failed,     // an error box ended it; prices already written stay, no recalculation
};

// The current line (`N24Click`). windowVisible: the main window is shown; editorOpen: one of the
// grid's floating editors is open. The current line is sg1's cursor row.
RateRun N24Click(StringGrid& sg1, std::string_view rate, std::string_view digits,
                 bool windowVisible, bool editorOpen, const RateConversionHooks& hooks);

// Every line with a unit cost (`KAKERITU_ALL`).
RateRun KAKERITU_ALL(StringGrid& sg1, std::string_view rate, std::string_view digits,
                     const RateConversionHooks& hooks);

}  // namespace vm
