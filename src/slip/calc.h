// The arithmetic of a slip: line amounts, cost amounts and rates of the slip grid `SG1`, the
// slip totals, the consumption tax and the texts of `TOTALKIN` and the status bar, plus the
// shared ratio and tax helpers that other windows and the page layouts call.
//
// Everything here is a plain function over the grid model and a small state struct; the main
// window owns the state, calls `Keisan` after every change and applies the result. Numbers are
// read from the cells as exact decimals, so results follow the written rules and never carry
// binary floating-point artefacts (1.15 × 100 is 115, 1050 ÷ 1.05 is 1000).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "platform/currency.h"
#include "store/taxmath.h"

namespace vm {

class StringGrid;

// Columns of `SG1` that the calculation reads and writes.
enum SlipCalcColumn : int {
  kCalcColExemptMark = 3,  // "1" marks a tax-exempt line
  kCalcColQuantity = 5,
  kCalcColUnitPrice = 7,
  kCalcColUnitCost = 8,
  kCalcColAmount = 9,
  kCalcColCostAmount = 10,
  kCalcColRateText = 11,
};

// The state that steers the calculation (globals of the main window).
struct SlipCalcState {
  uint8_t CurrentRoundingMode = kRoundTruncate;  // 0, 1 or 2
  uint8_t ZeroPrint = 0;                         // 1: zero values stay "0" in the grid
  uint8_t ProfitRateMode = 0;                    // 1: profit rate (利益率), 0: cost rate (原価率)
  TaxKind taxKind = kTaxAdded;                   // from the radio buttons at each run
};

// Everything one run of `Keisan` produces besides the grid cells it rewrites.
struct KeisanResult {
  Currency SlipAmountTotal;
  Currency SlipTaxableTotal;
  Currency SlipNetTotal;
  Currency SlipTaxTotal;
  Currency SlipCostTotal;
  std::string TOTALKIN;  // CP932; "\" + total + " " or empty
  // Texts of `StatusBar1`; only panels kFirstPanel..kLastPanel are produced, the others are
  // left to the window (date, revision).
  static constexpr int kFirstPanel = 2;
  static constexpr int kLastPanel = 6;
  std::array<std::string, 8> panels;
  // Lines whose product or sum left the money range (their amount and cost amount are empty).
  // Nothing is shown here: the window warns once per edit (see SlipWarnings).
  bool digitOverflow = false;
  std::vector<int> overflowRows;
  // Quantity, price and cost cells (column, row) that hold text that is no number. They are
  // left as they are (the products of the line are empty) so the user can see and mend them.
  std::vector<std::pair<int, int>> noNumberCells;
};

// Recomputes every line of `sg1` (columns 9 to 11, after cleaning columns 5, 7 and 8), the
// totals, the tax and the texts. A line whose product or sum overflows gets an empty amount and
// cost amount; no other cell is touched and no message is shown.
KeisanResult Keisan(StringGrid& sg1, const SlipCalcState& state);

// What the window has already told the user about, so that the digit-overflow warning and the
// no-number report come once per edit, not on every recalculation. A line or cell is known by
// its row and by its input texts: typing on in the same cell, or moving the line by an insert,
// raises nothing new; a line that starts to overflow (or a cell that newly holds no number,
// from a load or an import) does.
class SlipWarnings {
 public:
  // Remembers this run; true when it holds an overflowing line not known from the last run.
  // editedRow is the line whose cell is being typed into (-1 none): typing on in a line that
  // already overflowed is the same edit.
  bool NewOverflow(const StringGrid& sg1, const std::vector<int>& rows, int editedRow = -1);
  // Remembers this run; the cells not known from the last run.
  std::vector<std::pair<int, int>> NewNoNumbers(const StringGrid& sg1,
                                                const std::vector<std::pair<int, int>>& cells);

 private:
  std::vector<std::pair<int, std::string>> overflow_, noNumber_;
};
// The coded report of cells that hold no number ("" when cells is empty).
std::string NoNumberReport(const StringGrid& sg1, const std::vector<std::pair<int, int>>& cells);

// True when text is not empty and holds only "0"-"9" and ".", with "-" also allowed first.
// A lone "-" and texts with several points pass.
bool MOJITOKAZU(std::string_view text);

// The line product quantity × price as whole-number text, or empty ("-" on either side). The
// product is first taken as money (four decimals, ties to even); a whole value is the result as
// it stands. Otherwise mode 0 cuts that value, mode 1 takes the ceiling of the exact product
// (its floor when the quantity text begins with "-"), mode 2 rounds the exact product half away
// from zero; a rounded zero is empty unless zeroPrint. `overflow` is set when a text is no
// number or the product leaves the money range (or, rounded in modes 1 and 2, the 32-bit
// range); the result is then empty. No message is shown here: Keisan shows it, and
// ShowDigitOverflow is there for other callers.
std::string KAKEZAN(std::string_view quantity, std::string_view price, uint8_t roundingMode,
                    bool zeroPrint, bool* overflow = nullptr);
// Beep and the warning "桁オーバーです。\r\n".
void ShowDigitOverflow();

// The percentage a ÷ b × 100 cut after one decimal; empty when b is zero, when the percentage
// is below 0.09 or above 999.9, or when a text is no number.
std::string WARIZAN(std::string_view a, std::string_view b);

// The 5 % tax of base in whole yen by rounding mode (0 truncate, 1 away from zero, 2 half away
// from zero); 0 for any other mode. Always the added-tax rule, whatever the slip's tax kind.
Currency ZEIKIN2(Currency base, uint8_t roundingMode);
// The same tax formatted "%0.n" (1,234); "0" for any other mode.
std::string ZEIKIN(Currency base, uint8_t roundingMode);
// total + the tax of base, formatted "%0.n"; "0" for any other mode.
std::string KOMI(Currency total, Currency base, uint8_t roundingMode);
// The tax included in a taxable total: T − T ÷ 1.05 (T ÷ 21) in whole yen, always truncated
// toward zero.
Currency IncludedTax(Currency taxable);

// An exact decimal number read from a cell text: sign, digits and the count of digits behind
// the point. Shared with the rate conversion.
struct ExactDecimal {
  bool negative = false;
  std::string digits;  // magnitude without the point, no leading zeros; empty for zero
  int scale = 0;       // digits behind the point (trailing zeros removed)

  // Plain decimal text: optional blanks, an optional sign, digits with at most one point and at
  // least one digit. No grouping, no exponent.
  static std::optional<ExactDecimal> parse(std::string_view text);
  static ExactDecimal fromInt(int64_t v);
  bool isZero() const { return digits.empty(); }
  // Rounded to four decimals, ties to even, as money; nullopt beyond the money range.
  std::optional<Currency> toCurrency() const;
  friend ExactDecimal operator*(const ExactDecimal& a, const ExactDecimal& b);
  // -1, 0, 1
  static int compare(const ExactDecimal& a, const ExactDecimal& b);
};

// n ÷ d as decimal text of at most 15 significant digits (fixed notation), cut after the first
// digit behind the point; nullopt when d is zero.
std::optional<std::string> RatioText(const ExactDecimal& n, const ExactDecimal& d);

}  // namespace vm
