// Grid helpers of the two list windows: the keyed row sorts, the zero padding of their keys,
// the trimming of item names and the money texts of the cells.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/currency.h"
#include "platform/stringgrid.h"

namespace vm::reports {

// "0" repeated (width - byte length of text) times; nothing when the text is as long or longer.
std::string ZeroPad(std::string_view text, int width);
// ZeroPad(text) + text.
inline std::string Padded(std::string_view text, int width) {
  return ZeroPad(text, width) + std::string(text);
}

// The non-empty rows (some cell of columns 1.. holds text) from firstRow on, ordered by the key
// each builds, ascending under the program's collation (Japanese, case-insensitive). The rows go
// back from firstRow, the empty rows after them; column 0 of the sorted rows is renumbered 1, 2,
// ... when renumber is set. Keys are computed once per row, so the sort is n log n.
void SortRowsByKey(StringGrid& grid, int firstRow,
                   const std::function<std::string(const StringGrid&, int row)>& key,
                   bool renumber = true);

// Amount order of rows (their cells): by the money value of the cell in `column`, largest
// first, so that negative and fractional amounts sort as numbers; rows whose cell is empty or
// holds no number come after them. Rows of one value keep their order.
void SortByAmountDescending(std::vector<std::vector<std::string>>& rows, int column);

// `Trim2`: full-width spaces off both ends, then ASCII blanks and control bytes off both ends.
std::string Trim2(std::string_view text);

// A cell read as money: empty or no number counts 0.
Currency MoneyOrZero(std::string_view text);

// An amount as the yearly table writes it: plain decimal text of at most 15 significant digits.
std::string AmountText(Currency c);

// `SG_INS` of the lists window: RowCount grows by one, the rows from `row` move down and the
// row at `row` is cleared.
void InsertRow(StringGrid& grid, int row);

}  // namespace vm::reports
