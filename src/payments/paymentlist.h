// The payment list of the payment window: the stored payments of a period in its grid, the
// total row and the classification subtotal rows, the sorts, the grid search, and the window's
// two small files (the classification list and the list period).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/stringgrid.h"
#include "payments/listedpayments.h"

namespace vm::payments {

inline constexpr int kStartRows = 27;
inline constexpr const char* kBunruiFile = "NKN_BUNRUI.LS2";
inline constexpr const char* kPeriodFile = "NKDATE.INI";

// `HAKUSI`: every row from row 1 emptied, 27 rows, two fixed rows, cursor on row 2, column 1.
void HAKUSI(StringGrid& sg1);

// `ITIRAN`: the live payments of nyuukin.db dated from `from` to `to` (whole days, both ends
// included) of one customer (or every customer for -1), with the total row, ordered by date and
// number; each row tagged with the record it shows. A number that more than one live record
// carries is listed as that many payments and told (Error(w823)); with `repeated` given, such
// numbers are handed back instead, for the window to tell once the list stands. A record that
// cannot be read ends the walk after its reader's message; the rows read before it are listed.
// nyuukin.db is created empty when it is missing; throws std::runtime_error when it cannot be
// opened.
void ITIRAN(StringGrid& sg1, DateTime from, DateTime to, int32_t customer,
            std::vector<RepeatedNumber>* repeated = nullptr);

// `BUNRUI`: one fixed subtotal row per classification of the listed rows, in order of first
// appearance, above the payments; cursor on the first payment row, column 1.
void BUNRUI(StringGrid& sg1);

// The payment window's `Sort5`: non-empty rows from row 2 ordered by the column's text followed
// by the payment number padded to 7 with zeros; the empty rows follow them.
void Sort5(int column, StringGrid& sg1);

// `SortBUNRI`: the payment rows (from FixedRows) ordered by classification, date and number,
// shorter classification texts first; the rows after them emptied. Subtotal rows stay.
void SortBUNRI(int column, StringGrid& sg1);

// The sort key of `SortBUNRI` for one row.
std::string SortBunriKey(const StringGrid& sg1, int row);

// The classification list: NKN_BUNRUI.LS2 when it exists, else the built-in items; sorted.
std::vector<std::string> DefaultClassifications();
std::optional<std::vector<std::string>> ReadClassifications();
// Writes the list whole; false when it could not be written.
bool WriteClassifications(const std::vector<std::string>& items);
// Inserts at the sorted place (an equal item may already be there).
void InsertSorted(std::vector<std::string>& items, const std::string& item);

// NKDATE.INI: the last complete pair wins; nullopt when the file is missing or holds no pair.
std::optional<std::pair<DateTime, DateTime>> ReadPeriod();
// Throws SettingsIoError when it cannot be written.
void WritePeriod(DateTime from, DateTime to);

// Grid search: a cell matches when its text, in half width and without spaces, contains the
// needle treated alike. The first match from the first data row, columns 1 to 8; nullopt when
// none. `SearchNext` starts after (col, row): the later columns of that row, then the
// following rows from column 1.
std::optional<std::pair<int, int>> SearchGrid(const StringGrid& sg1, const std::string& needle);
std::optional<std::pair<int, int>> SearchNext(const StringGrid& sg1, const std::string& needle,
                                              int col, int row);

}  // namespace vm::payments
