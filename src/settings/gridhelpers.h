// Row helpers shared by every window's string grids: finding the used rows, testing rows for
// emptiness, inserting, deleting, renumbering and sorting rows. Row 0 is the fixed header and
// data rows are 1 .. rowCount() - 1; column 0 holds a row number or a key such as a customer
// code. Callers pass rows inside the grid.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stringgrid.h"

class QCollator;

namespace vm {

// The last data row of the slip grid, 0 when the slip has none. Set by `End_Hantei` and
// `ENDHANTEI`; the slip print loops stop at it.
extern int LastDataRow;

// The comma text of one row (all its cells).
std::string RowCommaText(const StringGrid& grid, int row);

// True when columns 1 .. colCount() - 1 of the row are all empty (column 0 is not looked at).
bool KARA_CHK2(const StringGrid& grid, int row);

// The last row with text in columns 1 .. colCount() - 1; 0 when no data row has any.
int END_GYO(const StringGrid& grid);
int SG_GYOKAZU(const StringGrid& grid);

// The last row whose comma text lacks eleven commas in a row (for twelve columns: the last row
// with text in columns 1 to 11); 0 when there is none.
int SG_KARA(const StringGrid& grid);

// For the slip grid: sets LastDataRow to the last data row whose cells 1 to 11 hold text.
void End_Hantei(const StringGrid& sg1);
// The same; true when the slip has a data row.
bool ENDHANTEI(const StringGrid& sg1);

// Inserts an empty row at `row`; the rows below move down with their column-0 texts.
void SG_INS(StringGrid& grid, int row);
// Deletes `row`: the rows below move up and an empty row comes in at the bottom. A grid of
// fewer than 27 rows grows by one row, a longer one keeps its count. The customer list is
// renumbered afterwards (renumber = true). Focusing the grid is the window's part.
void SG_DEL(StringGrid& grid, int row, bool renumber = false);
// Writes "1", "2", ... into column 0 of the data rows.
void SG_NUM(StringGrid& grid);

// Text sorts use one collation: Japanese, case-insensitive (digits, Latin letters and kana
// before kanji). Rows whose keys collate equal keep their order.
// All data rows in descending order of the key column (empty keys last), then renumbered.
void SORT2(StringGrid& grid, int column);
// The same without renumbering: column 0 moves with its row.
void SORT3(StringGrid& grid, int column);
// The rows with data (KARA_CHK2 false) in ascending order of the key column, an empty key as
// "輪" so that it sorts after readings; they go to rows 1, 2, ... and the empty rows follow
// them in their order. Nothing is renumbered.
void Sort5(int column, StringGrid& grid);
// The order Sort5 gives data rows whose key cells hold keys: indices into keys.
std::vector<int> Sort5Order(std::span<const std::string_view> keys);
// Indices into keys in ascending order under the sorts' collation, texts it holds equal in
// their order: each distinct text is collated once.
std::vector<int> CollatedKeyOrder(std::span<const std::string_view> keys);
// The rows with data (KARA_CHK2 false) from `first` on, in the order CollatedKeyOrder gives the
// keys keyOf(grid, row) builds: they go to first, first + 1, ... (moved, not copied) and the rows
// after them are emptied.
void SortDataRowsByKey(StringGrid& grid, int first,
                       const std::function<std::string(const StringGrid&, int row)>& keyOf);
// SortDataRowsByKey for a key made of two parts, prefixOf(groupOf(grid, row)) followed by what
// appendSuffix appends for the row, where the group texts are few (a classification) and the
// suffixes digits and "/" (dates, padded numbers): the same order, ties included, each distinct
// prefix collated once and the rows of one prefix ordered by their suffix bytes. Keys of another
// shape are sorted as SortDataRowsByKey sorts them.
void SortDataRowsByKeyParts(StringGrid& grid, int first,
                            const std::function<std::string_view(const StringGrid&, int row)>& groupOf,
                            const std::function<std::string(std::string_view group)>& prefixOf,
                            const std::function<void(const StringGrid&, int row, std::string& key)>& appendSuffix);
// The order SORT2 gives rows whose key cells hold keys (descending, equal keys in their order, an
// empty key last): indices into keys.
std::vector<int> SORT2Order(std::span<const std::string_view> keys);
// Rows in ascending order of the key column's whole-number value (0 when empty or no number),
// rows of one value in their order; the empty rows (KARA_CHK2) are cleared at the bottom.
// Column 0 is not renumbered.
void SORT_NUMERIC(StringGrid& grid, int column);

// Texts that the collation orders as their bytes: digits and "/" alone (every such character has
// a primary weight of its own, "/" before the digits and the digits in their order).
bool DigitsAndSlashes(std::string_view text);

// Compares two CP932 texts with the sorts' collation (<0, 0, >0).
int CollateCompare(const std::string& a, const std::string& b);
// The sorts' collator itself, for sorts that build their own keys.
const QCollator& SortCollator();

}  // namespace vm
