#include "settings/gridhelpers.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <deque>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sjis.h"
#include "settings/commatext.h"
#include "settings/inifile.h"

namespace vm {

int LastDataRow = 0;

const QCollator& SortCollator() {
  static const QCollator collator = [] {
    QCollator c{QLocale(QLocale::Japanese, QLocale::Japan)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator;
}

namespace {

// Slip-shaped grids keep their data in cells 1 to 11; a row counts as used when one of them
// holds text, whatever column 0 holds.
bool SlipCellsEmpty(const StringGrid& grid, int row) {
  const int last = std::min(grid.colCount() - 1, 11);
  for (int c = 1; c <= last; ++c)
    if (!grid.cell(c, row).empty()) return false;
  return true;
}

// The key texts of rows, each turned into its collation key once: comparing two keys orders
// as the collator's compare of the texts does, so a sort makes the same comparisons' outcomes
// without collating a text again for every pair.
class CollatedKeys {
 public:
  void add(const QString& text) {
    empty_.push_back(text.isEmpty());
    keys_.push_back(SortCollator().sortKey(text));
  }
  // The collator's compare puts an empty text before every other text, even one of ignorable
  // characters only, whose key equals the empty text's.
  bool less(size_t a, size_t b) const {
    if (empty_[a] || empty_[b]) return empty_[a] && !empty_[b];
    return keys_[a].compare(keys_[b]) < 0;
  }

 private:
  std::vector<QCollatorSortKey> keys_;
  std::vector<bool> empty_;
};

// The order of key texts (indices into keys), ascending or descending, an empty text read as
// emptyKey. Each distinct text is collated once and ranked among the others (texts the collator
// holds equal share a rank); the keys are then placed by rank, equal ones in their order.
std::vector<int> KeyOrder(std::span<const std::string_view> keys, const QString& emptyKey, bool descending) {
  if (std::all_of(keys.begin(), keys.end(), [](std::string_view t) { return !t.empty() && DigitsAndSlashes(t); })) {
    // Dates and numbers: ordered as their bytes, as the collation orders them.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return descending ? keys[static_cast<size_t>(b)] < keys[static_cast<size_t>(a)]
                        : keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });
    return order;
  }
  std::vector<size_t> textOf;  // per key: its distinct text
  textOf.reserve(keys.size());
  std::unordered_map<std::string_view, size_t> ids;
  CollatedKeys collated;
  for (std::string_view text : keys) {
    const auto [it, fresh] = ids.try_emplace(text, ids.size());
    if (fresh) collated.add(text.empty() ? emptyKey : fromSjis(text));
    textOf.push_back(it->second);
  }
  std::vector<size_t> distinct(ids.size());
  std::iota(distinct.begin(), distinct.end(), size_t{0});
  std::sort(distinct.begin(), distinct.end(), [&](size_t a, size_t b) { return collated.less(a, b); });
  std::vector<size_t> rank(distinct.size());
  size_t ranks = 0;
  for (size_t i = 0; i < distinct.size(); ++i) {
    if (i > 0 && collated.less(distinct[i - 1], distinct[i])) ++ranks;
    rank[distinct[i]] = ranks;
  }
  if (descending)
    for (size_t& r : rank) r = ranks - r;
  // Counting sort by rank: stable, in one pass over the keys.
  std::vector<size_t> start(ranks + 2, 0);
  for (size_t t : textOf) ++start[rank[t] + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<int> order(keys.size());
  for (size_t i = 0; i < textOf.size(); ++i) order[start[rank[textOf[i]]]++] = static_cast<int>(i);
  return order;
}

// Rows (their numbers) sorted by the key column's text, equal texts in row order; an empty key
// reads as emptyKey. Only the rows with data when dataOnly.
std::vector<int> SortedRows(const StringGrid& grid, int column, bool dataOnly, const QString& emptyKey,
                            bool descending) {
  std::vector<int> rows;
  std::vector<std::string_view> keys;
  for (int r = 1; r < grid.rowCount(); ++r) {
    if (dataOnly && KARA_CHK2(grid, r)) continue;
    keys.push_back(grid.cell(column, r));
    rows.push_back(r);
  }
  std::vector<int> sorted = KeyOrder(keys, emptyKey, descending);
  for (int& i : sorted) i = rows[static_cast<size_t>(i)];
  return sorted;
}

const QString& AfterReadings() {
  static const QString kAfterReadings = QString::fromUtf8("輪");
  return kAfterReadings;
}

// Descending order of the key column over all data rows, empty rows included.
void SortDescending(StringGrid& grid, int column) {
  const std::vector<int> from = SortedRows(grid, column, false, QString(), true);
  grid.permuteRows(1, from);
}

}  // namespace

bool DigitsAndSlashes(std::string_view t) {
  for (char c : t)
    if ((c < '0' || c > '9') && c != '/') return false;
  return true;
}

int CollateCompare(const std::string& a, const std::string& b) {
  return SortCollator().compare(fromSjis(a), fromSjis(b));
}

std::string RowCommaText(const StringGrid& grid, int row) {
  return CommaTextLine(grid.rowCells(row));
}

bool KARA_CHK2(const StringGrid& grid, int row) {
  for (int c = 1; c < grid.colCount(); ++c)
    if (!grid.cell(c, row).empty()) return false;
  return true;
}

int END_GYO(const StringGrid& grid) {
  for (int r = grid.rowCount() - 1; r >= 1; --r)
    if (!KARA_CHK2(grid, r)) return r;
  return 0;
}

int SG_GYOKAZU(const StringGrid& grid) { return END_GYO(grid); }

int SG_KARA(const StringGrid& grid) {
  for (int r = grid.rowCount() - 1; r >= 1; --r)
    if (!SlipCellsEmpty(grid, r)) return r;
  return 0;
}

void End_Hantei(const StringGrid& sg1) {
  int r = sg1.rowCount() - 1;
  while (r > 0 && SlipCellsEmpty(sg1, r)) --r;
  LastDataRow = r;
}

bool ENDHANTEI(const StringGrid& sg1) {
  // The header row ends the scan: its captions are never a data row, so the result never
  // goes below 0 even for a grid without captions.
  End_Hantei(sg1);
  return LastDataRow > 0;
}

void SG_INS(StringGrid& grid, int row) {
  const int count = grid.rowCount() + 1;
  grid.setRowCount(count);
  if (row >= 0 && row < count) {
    // The new (empty) last row takes the place of `row` and the rows from it move down by one,
    // in one step: inserting subtotal rows into a long list stays linear.
    std::vector<int> from;
    from.reserve(static_cast<size_t>(count - row));
    from.push_back(count - 1);
    for (int r = row; r < count - 1; ++r) from.push_back(r);
    grid.permuteRows(row, from);
  } else {
    for (int r = count - 2; r >= row; --r) grid.setRowCells(r + 1, grid.rowCells(r));
  }
  grid.clearRow(row);
}

void SG_DEL(StringGrid& grid, int row, bool renumber) {
  const int count = grid.rowCount() + 1;
  grid.setRowCount(count);
  for (int r = row; r < count - 1; ++r) grid.setRowCells(r, grid.rowCells(r + 1));
  grid.clearRow(count - 1);
  if (count > 27) grid.setRowCount(count - 1);
  if (renumber) SG_NUM(grid);
}

void SG_NUM(StringGrid& grid) {
  for (int r = 1; r < grid.rowCount(); ++r) grid.setCell(0, r, std::to_string(r));
}

void SORT2(StringGrid& grid, int column) {
  SortDescending(grid, column);
  SG_NUM(grid);
}

void SORT3(StringGrid& grid, int column) { SortDescending(grid, column); }

std::vector<int> Sort5Order(std::span<const std::string_view> keys) {
  return KeyOrder(keys, AfterReadings(), false);
}

std::vector<int> SORT2Order(std::span<const std::string_view> keys) { return KeyOrder(keys, QString(), true); }

std::vector<int> CollatedKeyOrder(std::span<const std::string_view> keys) { return KeyOrder(keys, QString(), false); }

namespace {

// The data rows (in `order`, indices into data) moved to first, first + 1, ..., the rows without
// data after them emptied.
void PlaceDataRows(StringGrid& grid, int first, const std::vector<int>& data, const std::vector<int>& order,
                   const std::vector<int>& empty) {
  std::vector<int> from;
  from.reserve(data.size() + empty.size());
  for (int i : order) from.push_back(data[static_cast<size_t>(i)]);
  from.insert(from.end(), empty.begin(), empty.end());
  grid.permuteRows(first, from);
  for (int r = first + static_cast<int>(data.size()); r < grid.rowCount(); ++r) grid.clearRow(r);
}

// Texts one after another, each ending where the next begins.
struct PackedTexts {
  std::string text;
  std::vector<uint32_t> ends;
  std::string_view operator[](size_t i) const {
    const uint32_t from = i == 0 ? 0 : ends[i - 1];
    return std::string_view(text).substr(from, ends[i] - from);
  }
  void end() { ends.push_back(static_cast<uint32_t>(text.size())); }
};

// The order of keys i as KeyOrder gives it: each key whole, collated.
std::vector<int> WholeKeyOrder(const std::vector<int>& rows, const std::vector<std::string>& prefixes,
                               const std::vector<uint32_t>& groupOfRow, const PackedTexts& suffixes) {
  PackedTexts keys;
  for (int i : rows) {
    const auto x = static_cast<size_t>(i);
    keys.text.append(prefixes[groupOfRow[x]]).append(suffixes[x]);
    keys.end();
  }
  std::vector<std::string_view> views(rows.size());
  for (size_t k = 0; k < rows.size(); ++k) views[k] = keys[k];
  return CollatedKeyOrder(views);
}

// The order of keys i = prefixes[groupOfRow[i]] + suffixes[i], every prefix non-empty and every
// suffix digits and "/": KeyOrder's, ties in their order. A digit or "/" joins no contraction and
// weighs on its own, in byte order, so the keys of one prefix order as their suffixes' bytes, and
// prefixes the collator holds equal leave the order to the suffixes and then to the keys' order.
// Each set of keys so ordered spans its first key to its last: sets whose spans do not overlap
// follow each other whole; the keys of sets that overlap are collated one by one.
std::vector<int> PrefixedKeyOrder(const std::vector<std::string>& prefixes, const std::vector<uint32_t>& groupOfRow,
                                  const PackedTexts& suffixes) {
  std::vector<QCollatorSortKey> prefixKeys;
  prefixKeys.reserve(prefixes.size());
  for (const std::string& p : prefixes) prefixKeys.push_back(SortCollator().sortKey(fromSjis(p)));
  std::vector<size_t> byKey(prefixes.size());
  std::iota(byKey.begin(), byKey.end(), size_t{0});
  std::stable_sort(byKey.begin(), byKey.end(),
                   [&](size_t a, size_t b) { return prefixKeys[a].compare(prefixKeys[b]) < 0; });
  std::vector<size_t> setOfGroup(prefixes.size());
  size_t sets = 0;
  for (size_t k = 0; k < byKey.size(); ++k) {
    if (k > 0 && prefixKeys[byKey[k - 1]].compare(prefixKeys[byKey[k]]) < 0) ++sets;
    setOfGroup[byKey[k]] = sets;
  }
  if (!byKey.empty()) ++sets;

  std::vector<std::vector<int>> members(sets);
  for (size_t i = 0; i < groupOfRow.size(); ++i) members[setOfGroup[groupOfRow[i]]].push_back(static_cast<int>(i));
  const auto bySuffix = [&](int a, int b) {
    return suffixes[static_cast<size_t>(a)] < suffixes[static_cast<size_t>(b)];
  };
  for (std::vector<int>& m : members)
    if (!std::is_sorted(m.begin(), m.end(), bySuffix)) std::stable_sort(m.begin(), m.end(), bySuffix);

  const auto keyOf = [&](int i) {
    const auto x = static_cast<size_t>(i);
    return SortCollator().sortKey(fromSjis(prefixes[groupOfRow[x]] + std::string(suffixes[x])));
  };
  std::vector<QCollatorSortKey> lo, hi;
  for (const std::vector<int>& m : members) {
    lo.push_back(keyOf(m.front()));
    hi.push_back(keyOf(m.back()));
  }
  std::vector<size_t> setOrder(sets);
  std::iota(setOrder.begin(), setOrder.end(), size_t{0});
  std::stable_sort(setOrder.begin(), setOrder.end(), [&](size_t a, size_t b) { return lo[a].compare(lo[b]) < 0; });

  std::vector<int> order;
  order.reserve(groupOfRow.size());
  for (size_t k = 0; k < sets;) {
    size_t end = k + 1;
    size_t last = setOrder[k];  // the set whose last key is the greatest so far
    for (; end < sets && lo[setOrder[end]].compare(hi[last]) <= 0; ++end)
      if (hi[last].compare(hi[setOrder[end]]) < 0) last = setOrder[end];
    if (end == k + 1) {
      const std::vector<int>& m = members[setOrder[k]];
      order.insert(order.end(), m.begin(), m.end());
    } else {
      std::vector<int> rows;
      for (size_t s = k; s < end; ++s) {
        const std::vector<int>& m = members[setOrder[s]];
        rows.insert(rows.end(), m.begin(), m.end());
      }
      std::sort(rows.begin(), rows.end());
      for (int x : WholeKeyOrder(rows, prefixes, groupOfRow, suffixes)) order.push_back(rows[static_cast<size_t>(x)]);
    }
    k = end;
  }
  return order;
}

}  // namespace

void SortDataRowsByKey(StringGrid& grid, int first,
                       const std::function<std::string(const StringGrid&, int row)>& keyOf) {
  if (first < 0 || first >= grid.rowCount()) return;
  std::vector<int> data, empty;
  std::vector<std::string> keys;
  for (int r = first; r < grid.rowCount(); ++r) {
    if (KARA_CHK2(grid, r)) {
      empty.push_back(r);
      continue;
    }
    data.push_back(r);
    keys.push_back(keyOf(grid, r));
  }
  // Each key collated once and the rows moved, not copied: a long list sorts in about the time
  // it takes to read.
  const std::vector<std::string_view> views(keys.begin(), keys.end());
  PlaceDataRows(grid, first, data, CollatedKeyOrder(views), empty);
}

void SortDataRowsByKeyParts(StringGrid& grid, int first,
                            const std::function<std::string_view(const StringGrid&, int row)>& groupOf,
                            const std::function<std::string(std::string_view group)>& prefixOf,
                            const std::function<void(const StringGrid&, int row, std::string& key)>& appendSuffix) {
  if (first < 0 || first >= grid.rowCount()) return;
  std::vector<int> data, empty;
  std::deque<std::string> groupTexts;  // a deque: the map's views stay on them as it grows
  std::unordered_map<std::string_view, uint32_t> groupIds;
  std::vector<uint32_t> groupOfRow;
  PackedTexts suffixes;
  bool digits = true;
  for (int r = first; r < grid.rowCount(); ++r) {
    if (KARA_CHK2(grid, r)) {
      empty.push_back(r);
      continue;
    }
    data.push_back(r);
    const std::string_view group = groupOf(grid, r);
    // A list holds a handful of group texts: they are compared before the map is asked.
    auto id = static_cast<uint32_t>(groupTexts.size());
    for (uint32_t x = 0; x < groupTexts.size() && x < 8; ++x)
      if (groupTexts[x] == group) {
        id = x;
        break;
      }
    if (id == groupTexts.size()) {
      if (const auto it = groupIds.find(group); it != groupIds.end()) id = it->second;
      else groupIds.emplace(groupTexts.emplace_back(group), id);
    }
    groupOfRow.push_back(id);
    const size_t from = suffixes.text.size();
    appendSuffix(grid, r, suffixes.text);
    digits = digits && DigitsAndSlashes(std::string_view(suffixes.text).substr(from));
    suffixes.end();
  }
  std::vector<std::string> prefixes;
  for (const std::string& t : groupTexts) prefixes.push_back(prefixOf(t));
  // An empty key sorts before a key of ignorable characters alone, which its collation key does
  // not tell: keys that may be empty, and suffixes of other characters, are collated whole.
  const bool parts =
      digits && std::none_of(prefixes.begin(), prefixes.end(), [](const std::string& p) { return p.empty(); });
  if (parts) {
    PlaceDataRows(grid, first, data, PrefixedKeyOrder(prefixes, groupOfRow, suffixes), empty);
    return;
  }
  std::vector<int> rows(data.size());
  std::iota(rows.begin(), rows.end(), 0);
  PlaceDataRows(grid, first, data, WholeKeyOrder(rows, prefixes, groupOfRow, suffixes), empty);
}

void Sort5(int column, StringGrid& grid) {
  std::vector<int> from = SortedRows(grid, column, true, AfterReadings(), false);
  // Rows without data follow the sorted ones in their order, so no row is lost or doubled
  // even when an empty row stood between data rows.
  for (int r = 1; r < grid.rowCount(); ++r)
    if (KARA_CHK2(grid, r)) from.push_back(r);
  grid.permuteRows(1, from);
}

void SORT_NUMERIC(StringGrid& grid, int column) {
  struct ValuedRow {
    int value;
    std::vector<std::string> cells;
  };
  std::vector<ValuedRow> rows;
  for (int r = 1; r < grid.rowCount(); ++r) {
    if (KARA_CHK2(grid, r)) continue;
    rows.push_back({WholeNumberOr(grid.cell(column, r), 0), grid.rowCells(r)});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ValuedRow& a, const ValuedRow& b) { return a.value < b.value; });
  int r = 1;
  for (const auto& row : rows) grid.setRowCells(r++, row.cells);
  for (; r < grid.rowCount(); ++r) grid.clearRow(r);
}

}  // namespace vm
