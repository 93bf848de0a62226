/*
 * Sorts the list windows' grid rows and converts their text and money cells. Every sort splits the
 * rows from firstRow into rows that hold text and empty rows (by KARA_CHK2), orders the text rows,
 * then hands both to Arrange. Arrange permutes the grid with the empty rows last and rewrites
 * column 0 only when some row number is wrong. SortRowsByKeys reads every key in parts of 20000
 * rows and skips sorting when the keys already stand in order. Otherwise it uses CollatedOrder,
 * which compares bytes when every key is digits and slashes and falls back to collation ranks for
 * anything else. The amount sorts go through SortRows with CompareAmounts.
 */
#include "reports/listgrid.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/bulkalloc.h"
#include "platform/inparts.h"

#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"

namespace vm::reports {

std::string ZeroPad(std::string_view text, int width) {
  // Width counts bytes: "123" at width 6 gives "000", and at width 2 n is -1, giving an empty
  // string. A double-byte character counts as two.
  const int n = width - static_cast<int>(text.size());
  return n > 0 ? std::string(static_cast<size_t>(n), '0') : std::string();
}

namespace {

// Up to 8 bytes of t from `at`, big-endian, zero-padded: ordered as the bytes are.
uint64_t Prefix(std::string_view t, size_t at) {
  // "12/3" at 0 gives the bytes 0x31 0x32 0x2F 0x33 followed by four zero bytes. Keys of digits
  // and slashes hold no zero byte, so the padding puts a shorter key first, just as a string
  // comparison does.
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i)
    v = (v << 8) | (at + i < t.size() ? static_cast<unsigned char>(t[at + i]) : 0u);
  return v;
}

// The rows of the grid from firstRow that hold text, and those that do not.
void SplitRows(const StringGrid& grid, int firstRow, std::vector<int>& rows, std::vector<int>& empties) {
  // A negative firstRow starts at row 0.
  for (int r = std::max(firstRow, 0); r < grid.rowCount(); ++r)
    (KARA_CHK2(grid, r) ? empties : rows).push_back(r);
}

// Moves the rows into the order given (then the empty rows) and renumbers them.
void Arrange(StringGrid& grid, int firstRow, std::vector<int> order, const std::vector<int>& empties,
             bool renumber) {
  // Counted before the empty rows are appended, so renumbering covers only the rows that hold
  // text.
  const int sorted = static_cast<int>(order.size());
  order.insert(order.end(), empties.begin(), empties.end());
  grid.permuteRows(firstRow, order);
  if (!renumber) return;
  auto numberOf = [&](int r, char (&digits)[16]) {
    // Row numbers count from firstRow: with firstRow 1, row 1 is "1" and row 5 is "5".
    const auto end = std::to_chars(digits, digits + sizeof digits, r - firstRow + 1).ptr;
    return std::string_view(digits, static_cast<size_t>(end - digits));
  };
  // Rows a list wrote in their order hold their numbers already: the rows are only read then.
  const std::vector<char> misnumbered = InPartsResults<char>(static_cast<size_t>(sorted), 20000, [&](size_t from, size_t to) {
    char digits[16];
    for (size_t i = from; i < to; ++i) {
      const int r = firstRow + static_cast<int>(i);
      if (grid.cell(0, r) != numberOf(r, digits)) return char{1};
    }
    return char{0};
  });
  if (std::find(misnumbered.begin(), misnumbered.end(), char{1}) == misnumbered.end()) return;
  // Every sorted row is rebuilt: its new number, then its other cells as they stand after the
  // permutation.
  grid.buildRows(firstRow, sorted, [&](int r, StringGrid::RowBuilder& b) {
    char digits[16];
    b.add(numberOf(r, digits));
    for (int c = 1; c < grid.colCount(); ++c) b.add(grid.cell(c, r));
  });
}

}  // namespace

std::vector<int> CollationRanks(const std::vector<std::string_view>& texts) {
  const size_t n = texts.size();
  std::vector<int> rank(n);
  // Byte order stands in for the collation here. CollatedOrder only calls back into this function
  // when some text is not all digits and slashes, so the two never recurse into each other.
  if (std::all_of(texts.begin(), texts.end(), [](std::string_view t) { return DigitsAndSlashes(t); })) {
    const std::vector<uint32_t> order = CollatedOrder(texts);
    int r = -1;
    for (size_t j = 0; j < n; ++j) {
      // For {"10", "2", "10"} the byte order is indices 0, 2, 1, so the ranks are {0, 1, 0}: equal
      // texts share a rank, and "10" comes before "2".
      if (j == 0 || texts[order[j]] != texts[order[j - 1]]) ++r;
      rank[order[j]] = r;
    }
    return rank;
  }
  std::unordered_map<std::string_view, int> ids;
  std::vector<std::string_view> distinct;
  std::vector<int> idOf(n);
  for (size_t i = 0; i < n; ++i) {
    // Each distinct text gets an id in first-seen order, so the collator builds one sort key per
    // distinct text, however often it repeats.
    auto [it, fresh] = ids.try_emplace(texts[i], static_cast<int>(distinct.size()));
    if (fresh) distinct.push_back(texts[i]);
    idOf[i] = it->second;
  }
  const QCollator& col = SortCollator();
  std::vector<QCollatorSortKey> keys;
  keys.reserve(distinct.size());
  for (std::string_view d : distinct) keys.push_back(col.sortKey(fromSjis(d)));
  std::vector<int> order(distinct.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
  std::vector<int> distinctRank(distinct.size());
  int r = -1;
  for (size_t j = 0; j < order.size(); ++j) {
    // Neighbours that the collator finds equal share a rank, even when their bytes differ.
    if (j == 0 || keys[order[j - 1]].compare(keys[order[j]]) != 0) ++r;
    distinctRank[order[j]] = r;
  }
  for (size_t i = 0; i < n; ++i) rank[i] = distinctRank[idOf[i]];
  return rank;
}

std::vector<uint32_t> CollatedOrder(std::span<const std::string_view> keys, std::span<const int> groups) {
  const size_t n = keys.size();
  // With no groups every key is in group 0; otherwise groups must hold one entry per key.
  auto group = [&](size_t i) { return groups.empty() ? 0 : groups[i]; };
  std::vector<uint32_t> order(n);
  if (std::all_of(keys.begin(), keys.end(), [](std::string_view t) { return DigitsAndSlashes(t); })) {
    // Compared by group, then by the first 16 bytes of the key held side by side, then whole;
    // the position last, so that equal pairs keep their order.
    struct Key {
      int group;
      uint64_t a, b;
      uint32_t i;
    };
    BulkVector<Key> ks(n);
    for (size_t i = 0; i < n; ++i)
      ks[i] = {group(i), Prefix(keys[i], 0), Prefix(keys[i], 8), static_cast<uint32_t>(i)};
    std::sort(ks.begin(), ks.end(), [&](const Key& x, const Key& y) {
      if (x.group != y.group) return x.group < y.group;
      if (x.a != y.a) return x.a < y.a;
      if (x.b != y.b) return x.b < y.b;
      // The whole key is compared only when the two 16-byte prefixes tie.
      if (const int c = keys[x.i].compare(keys[y.i])) return c < 0;
      // The index tie-break makes the unstable std::sort give the same result as a stable sort.
      return x.i < y.i;
    });
    for (size_t j = 0; j < n; ++j) order[j] = ks[j].i;
    return order;
  }
  const std::vector<int> rank = CollationRanks({keys.begin(), keys.end()});
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  // stable_sort keeps rows of equal group and rank in their current order.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (group(a) != group(b)) return group(a) < group(b);
    return rank[a] < rank[b];
  });
  return order;
}

void SortRows(StringGrid& grid, int firstRow, const std::function<bool(int, int)>& before, bool renumber) {
  std::vector<int> rows, empties;
  SplitRows(grid, firstRow, rows, empties);
  if (rows.empty()) return;
  // before receives absolute grid row indices.
  std::stable_sort(rows.begin(), rows.end(), before);
  Arrange(grid, firstRow, std::move(rows), empties, renumber);
}

void SortRowsByKeys(StringGrid& grid, int firstRow, const std::function<std::string_view(int row)>& key,
                    const std::function<int(int row)>& group, bool renumber) {
  const int begin = std::max(firstRow, 0);
  const size_t n = static_cast<size_t>(std::max(grid.rowCount() - begin, 0));
  // Each row's emptiness, key and group, read in parts at once, each part also telling whether
  // its rows stand in order already (as a list leaves them that was written in its order; such
  // rows only take their numbers). Held in bulk storage: a list of half a million rows asks for
  // megabytes here on every sort.
  BulkVector<std::string_view> keys(n);
  // Group storage is only allocated when a group function is given.
  BulkVector<int> groups(group ? n : 0);
  BulkVector<char> empty(n);
  auto groupAt = [&](size_t i) { return group ? groups[i] : 0; };
  // Row i may stand after row j (both holding text, j before i).
  auto follows = [&](size_t j, size_t i) {
    const int g0 = groupAt(j), g1 = groupAt(i);
    // Byte comparison matches the collation only for keys of digits and slashes, which is why each
    // part also requires DigitsAndSlashes before it counts as ordered. Equal keys count as
    // following, so duplicates do not break the order.
    return g0 < g1 || (g0 == g1 && !(keys[i] < keys[j]));
  };
  constexpr size_t kNone = static_cast<size_t>(-1);
  struct Part {
    size_t first = kNone, last = kNone;
    bool ordered = true;
  };
  const std::vector<Part> parts = InPartsResults<Part>(n, 20000, [&](size_t from, size_t to) {
    Part part;
    for (size_t i = from; i < to; ++i) {
      const int r = begin + static_cast<int>(i);
      // Each part writes only its own index range of empty, keys and groups.
      empty[i] = KARA_CHK2(grid, r);
      if (empty[i]) continue;
      keys[i] = key(r);
      if (group) groups[i] = group(r);
      // Once a part is out of order, the remaining rows in it skip the check.
      if (part.ordered) part.ordered = DigitsAndSlashes(keys[i]) && (part.last == kNone || follows(part.last, i));
      if (part.first == kNone) part.first = i;
      part.last = i;
    }
    return part;
  });
  bool inOrder = true;
  size_t last = kNone;
  for (const Part& part : parts) {
    if (part.first == kNone) continue;
    // Parts are joined in sequence. With part A ending in key "3" and part B starting with "2",
    // follows is false and the rows are sorted.
    inOrder = inOrder && part.ordered && (last == kNone || follows(last, part.first));
    last = part.last;
  }
  if (last == kNone) return;  // no row holds text

  std::vector<int> rows, empties;
  BulkVector<uint32_t> at;  // the index of each row that holds text
  rows.reserve(n);
  at.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (empty[i]) {
      empties.push_back(begin + static_cast<int>(i));
    } else {
      rows.push_back(begin + static_cast<int>(i));
      at.push_back(static_cast<uint32_t>(i));
    }
  }
  // Rows already in order keep their positions; Arrange still moves the empty rows after them and
  // renumbers.
  if (!inOrder) {
    // Keys and groups of the rows that hold text, side by side for the collated order.
    std::vector<std::string_view> textKeys(rows.size());
    std::vector<int> textGroups(group ? rows.size() : 0);
    for (size_t j = 0; j < rows.size(); ++j) {
      textKeys[j] = keys[at[j]];
      if (group) textGroups[j] = groups[at[j]];
    }
    const std::vector<uint32_t> order = CollatedOrder(textKeys, textGroups);
    std::vector<int> sorted(rows.size());
    // order holds positions into rows, which are mapped back to grid row indices.
    for (size_t j = 0; j < order.size(); ++j) sorted[j] = rows[order[j]];
    rows = std::move(sorted);
  }
  Arrange(grid, firstRow, std::move(rows), empties, renumber);
}

void SortRowsByKey(StringGrid& grid, int firstRow,
                   const std::function<std::string(const StringGrid&, int row)>& key,
                   bool renumber) {
  // Keys are built once and held here, so the string_views handed to SortRowsByKeys stay valid
  // throughout; key is never called for empty rows.
  std::vector<std::string> keys(static_cast<size_t>(std::max(grid.rowCount() - firstRow, 0)));
  for (int r = std::max(firstRow, 0); r < grid.rowCount(); ++r)
    if (!KARA_CHK2(grid, r)) keys[static_cast<size_t>(r - firstRow)] = key(grid, r);
  SortRowsByKeys(grid, firstRow, [&](int r) -> std::string_view { return keys[static_cast<size_t>(r - firstRow)]; },
                 {}, renumber);
}

void SortRowsByColumn(StringGrid& grid, int firstRow, int column, bool renumber) {
  // Each view points into a grid cell; SortRowsByKeys reads every key before Arrange permutes the
  // grid.
  SortRowsByKeys(grid, firstRow, [&](int r) -> std::string_view { return grid.cell(column, r); }, {}, renumber);
}

AmountKey AmountKeyOf(std::string_view cell) {
  if (auto c = Currency::parse(cell)) return {true, *c};
  return {};
}

int CompareAmounts(const AmountKey& a, const AmountKey& b, bool descending) {
  // A value sorts before no value in either direction; two missing values compare equal.
  if (a.has != b.has) return a.has ? -1 : 1;
  if (!a.has || a.value.raw == b.value.raw) return 0;
  const bool less = a.value.raw < b.value.raw;
  // Descending with a.raw 5 and b.raw 3: less is false, so (false != true) gives -1 and a comes
  // first.
  return (less != descending) ? -1 : 1;
}

void SortRowsByAmount(StringGrid& grid, int firstRow, int column, bool descending, bool renumber) {
  // Indexed by absolute row, so SortRows' row indices look keys up directly, and each cell is
  // parsed once rather than on every comparison.
  std::vector<AmountKey> keys(static_cast<size_t>(std::max(grid.rowCount(), 0)));
  for (int r = std::max(firstRow, 0); r < grid.rowCount(); ++r) keys[static_cast<size_t>(r)] = AmountKeyOf(grid.cell(column, r));
  SortRows(grid, firstRow, [&](int a, int b) {
    return CompareAmounts(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], descending) < 0;
  }, renumber);
}

void SortByAmountDescending(std::vector<std::vector<std::string>>& rows, int column) {
  struct Keyed {
    AmountKey key;
    std::vector<std::string> cells;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  for (auto& cells : rows) {
    const size_t c = static_cast<size_t>(column);
    // A row shorter than column gets no value and sorts after every row that has one.
    keyed.push_back({c < cells.size() ? AmountKeyOf(cells[c]) : AmountKey{}, std::move(cells)});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return CompareAmounts(a.key, b.key, true) < 0; });
  // The cells moved out above are moved back in their new order.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].cells);
}

std::string_view Trim2(std::string_view text) {
  static const std::string ideo = sj("　");
  size_t b = 0, e = text.size();
  while (e - b >= ideo.size() && text.substr(b, ideo.size()) == ideo) b += ideo.size();
  // A text made only of full-width spaces gives an empty view.
  if (b >= e) return {};
  // A trailing full-width space only counts when it starts on a character boundary.
  while (e - b >= ideo.size() && text.substr(e - ideo.size(), ideo.size()) == ideo &&
         isCharBoundary(text.substr(b), e - ideo.size() - b))
    e -= ideo.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  // Like the full-width spaces above, a trailing blank is only removed when it starts on a
  // character boundary of what remains.
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32 &&
         isCharBoundary(text.substr(b), e - 1 - b))
    --e;
  return text.substr(b, e - b);
}

Currency MoneyOrZero(std::string_view text) {
  auto c = Currency::parse(text);
  // The default Currency is what empty or non-numeric text yields.
  return c ? *c : Currency{};
}

std::string AmountText(Currency c) { return FloatToStr(c); }

void InsertRow(StringGrid& grid, int row) { SG_INS(grid, row); }

}  // namespace vm::reports
