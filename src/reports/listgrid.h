// Grid helpers of the two list windows: the keyed row sorts, the zero padding of their keys,
// the trimming of item names and the money texts of the cells.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/currency.h"
#include "platform/stringgrid.h"
#include "settings/gridhelpers.h"

namespace vm::reports {

// "0" repeated (width - byte length of text) times; nothing when the text is as long or longer.
std::string ZeroPad(std::string_view text, int width);
// ZeroPad(text) + text.
inline std::string Padded(std::string_view text, int width) {
  return ZeroPad(text, width) + std::string(text);
}

// Ranks of texts under the program's collation (Japanese, case-insensitive): a lower rank sorts
// first, and texts the collation finds equal share a rank. Texts made only of digits and "/"
// (dates, numbers) are ranked by their bytes, which the collation orders alike; any other text
// is collated once for all its repeats.
std::vector<int> CollationRanks(const std::vector<std::string_view>& texts);

// The positions 0 .. n-1 of the keys ordered by group (when groups are given, one per key) and
// then by key under the collation; equal pairs keep their order.
std::vector<uint32_t> CollatedOrder(std::span<const std::string_view> keys, std::span<const int> groups = {});

// The non-empty rows (some cell of columns 1.. holds text) from firstRow on, ordered by
// `before` (a strict weak order on row indices; rows it finds equal keep their order). The rows
// are moved back from firstRow, the empty rows after them; column 0 of the sorted rows is
// renumbered 1, 2, ... when renumber is set. Nothing changes when no row holds text.
void SortRows(StringGrid& grid, int firstRow, const std::function<bool(int rowA, int rowB)>& before,
              bool renumber = true);

// SortRows by group (when given) and then by the key text of each row under the collation. Rows
// found in that order already only take their numbers. A long list's rows are read in parts at
// once: key and group must only read.
void SortRowsByKeys(StringGrid& grid, int firstRow, const std::function<std::string_view(int row)>& key,
                    const std::function<int(int row)>& group = {}, bool renumber = true);

// SortRows by the key each row builds, ascending under the program's collation.
void SortRowsByKey(StringGrid& grid, int firstRow,
                   const std::function<std::string(const StringGrid&, int row)>& key,
                   bool renumber = true);
// SortRows by the text of one column, ascending under the collation.
void SortRowsByColumn(StringGrid& grid, int firstRow, int column, bool renumber = true);

// A cell that holds an amount (or a code or a number), as a sort key: its money value, or no
// value when it is empty or holds no number.
struct AmountKey {
  bool has = false;
  Currency value;
};
AmountKey AmountKeyOf(std::string_view cell);
// -1, 0 or 1: the values in ascending order (descending when asked), a cell without a value
// after every value whichever the direction.
int CompareAmounts(const AmountKey& a, const AmountKey& b, bool descending = false);
// SortRows by the amount of one column: numbers, never padded texts, so that negative and
// fractional amounts take their places; the cells without a value last.
void SortRowsByAmount(StringGrid& grid, int firstRow, int column, bool descending = false,
                      bool renumber = true);

// Amount order of rows (their cells): by the money value of the cell in `column`, largest
// first, so that negative and fractional amounts sort as numbers; rows whose cell is empty or
// holds no number come after them. Rows of one value keep their order.
void SortByAmountDescending(std::vector<std::vector<std::string>>& rows, int column);

// `Trim2`: full-width spaces off both ends, then ASCII blanks and control bytes off both ends;
// the part of `text` that is left.
std::string_view Trim2(std::string_view text);

// A cell read as money: empty or no number counts 0.
Currency MoneyOrZero(std::string_view text);

// An amount as the yearly table writes it: plain decimal text of at most 15 significant digits.
std::string AmountText(Currency c);

// `SG_INS` of the lists window: RowCount grows by one, the rows from `row` move down and the
// row at `row` is cleared.
void InsertRow(StringGrid& grid, int row);

}  // namespace vm::reports
