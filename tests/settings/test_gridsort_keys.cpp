// The sorts collate each key once; their order must stay exactly that of sorting the rows stably
// with the collator's pairwise compare, ties and ignorable characters included.
#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "platform/stringgrid.h"
#include "settings/gridhelpers.h"

namespace vm {
namespace {

// Keys that tie under the case-insensitive collation, full- and half-width forms, kana and
// kanji, blanks, a control character (ignorable: collates as the empty text) and empty keys.
const char* const kKeys[] = {"", "a", "A", "ａ", "Ａ", "b", "ab", "a b", " ", "\x01", "\001a",
                             "1", "１", "10", "2", "ア", "ｱ", "あ", "ァ", "カ", "ガ", "亜", "輪",
                             "山田", "やまだ", "ﾔﾏﾀﾞ", "-", "ー", "", "a"};

// Rows: column 0 a tag, column 1 the key, column 2 a copy of the tag; the table three times
// over so that the sort works past its small-range path.
StringGrid KeyGrid(int spareRows) {
  const int n = static_cast<int>(std::size(kKeys)) * 3;
  StringGrid g(3, n + 1 + spareRows);
  for (int i = 0; i < n; ++i) {
    const std::string tag = "t" + std::to_string(i);
    g.setCell(0, i + 1, tag);
    g.setCell(1, i + 1, sj(kKeys[(i * 7) % std::size(kKeys)]));
    g.setCell(2, i + 1, tag);
  }
  return g;
}

// The rows sorted stably with the collator's pairwise compare: ties keep their row order, in
// descending sorts too.
std::vector<std::string> PairwiseOrder(const StringGrid& g, bool dataOnly, const QString& emptyKey,
                                       bool descending) {
  QCollator col{QLocale(QLocale::Japanese, QLocale::Japan)};
  col.setCaseSensitivity(Qt::CaseInsensitive);
  struct Row {
    QString key;
    std::string tag;
  };
  std::vector<Row> rows, rest;
  for (int r = 1; r < g.rowCount(); ++r) {
    if (dataOnly && KARA_CHK2(g, r)) {
      rest.push_back({QString(), g.cell(0, r)});
      continue;
    }
    const std::string& t = g.cell(1, r);
    rows.push_back({t.empty() ? emptyKey : fromSjis(t), g.cell(0, r)});
  }
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    return descending ? col.compare(b.key, a.key) < 0 : col.compare(a.key, b.key) < 0;
  });
  std::vector<std::string> tags;
  for (const Row& r : rows) tags.push_back(r.tag);
  for (const Row& r : rest) tags.push_back(r.tag);
  return tags;
}

std::vector<std::string> Column(const StringGrid& g, int c) {
  std::vector<std::string> out;
  for (int r = 1; r < g.rowCount(); ++r) out.push_back(g.cell(c, r));
  return out;
}

TEST(GridSortKeys, Sort3MatchesPairwiseCollation) {
  StringGrid g = KeyGrid(4);
  const auto expected = PairwiseOrder(g, false, QString(), true);
  SORT3(g, 1);
  EXPECT_EQ(Column(g, 0), expected);
  EXPECT_EQ(Column(g, 2), expected);  // whole rows moved
  // Empty keys and the spare rows come last in descending order.
  EXPECT_TRUE(g.cell(1, g.rowCount() - 1).empty());
}

TEST(GridSortKeys, Sort2MatchesPairwiseCollationAndRenumbers) {
  StringGrid g = KeyGrid(0);
  const auto expected = PairwiseOrder(g, false, QString(), true);
  SORT2(g, 1);
  EXPECT_EQ(Column(g, 2), expected);
  for (int r = 1; r < g.rowCount(); ++r) EXPECT_EQ(g.cell(0, r), std::to_string(r));
}

TEST(GridSortKeys, Sort5MatchesPairwiseCollationRowsWithoutDataLast) {
  StringGrid g = KeyGrid(3);
  // A row with a tag only (no data past column 0) between data rows.
  g.setCell(1, 5, "");
  g.setCell(2, 5, "");
  const auto expected = PairwiseOrder(g, true, QString::fromUtf8("輪"), false);
  Sort5(1, g);
  EXPECT_EQ(Column(g, 0), expected);
}

// Keys made of a prefix (from the key column) and a suffix of digits (the tag's number): the
// prefixes are collated once each, yet the rows must end as the whole keys collated pairwise
// leave them, with prefixes that tie, are ignorable or empty, padded or not.
TEST(GridSortKeys, KeyPartsMatchPairwiseCollationOfTheWholeKeys) {
  const struct {
    const char* name;
    std::function<std::string(std::string_view)> prefixOf;
  } cases[] = {{"the key itself", [](std::string_view k) { return std::string(k); }},
               {"the key padded", [](std::string_view k) {
                  return std::string(k.size() < 4 ? 4 - k.size() : 0, '0').append(k);
                }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringGrid g = KeyGrid(2);
    g.setCell(1, 4, "");  // a row of its tags alone is a data row too
    const auto suffix = [](const StringGrid& grid, int r, std::string& key) {
      key.append(grid.cell(0, r).substr(1));
    };
    StringGrid whole = g;
    for (int r = 1; r < whole.rowCount(); ++r) {
      if (KARA_CHK2(whole, r)) continue;
      std::string key = c.prefixOf(whole.cell(1, r));
      suffix(whole, r, key);
      whole.setCell(1, r, key);
    }
    const auto expected = PairwiseOrder(whole, true, QString(), false);
    SortDataRowsByKeyParts(
        g, 1, [](const StringGrid& grid, int r) -> std::string_view { return grid.cell(1, r); }, c.prefixOf, suffix);
    EXPECT_EQ(Column(g, 0), expected);
    EXPECT_EQ(Column(g, 2), expected);  // whole rows moved
  }
}

// Keys of digits and "/" alone (dates, padded numbers) are ordered by their bytes without the
// collator: the order must be the collator's, ties in their order, both ways.
TEST(GridSortKeys, DatesAndNumbersOrderAsTheCollatorOrdersThem) {
  const char* const dates[] = {"2024/04/01", "2024/4/1", "2024/10/05", "2024/04/010000123", "1", "10", "9",
                               "/", "//", "0", "2024/04/01", "00", "2023/12/31"};
  const int n = static_cast<int>(std::size(dates)) * 2;
  StringGrid g(3, n + 1);
  for (int i = 0; i < n; ++i) {
    const std::string tag = "t" + std::to_string(i);
    g.setCell(0, i + 1, tag);
    g.setCell(1, i + 1, dates[(i * 5) % std::size(dates)]);
    g.setCell(2, i + 1, tag);
  }
  std::vector<std::string_view> keys;
  std::vector<std::string> tags;
  for (int r = 1; r < g.rowCount(); ++r) {
    keys.push_back(g.cell(1, r));
    tags.push_back(g.cell(0, r));
  }
  std::vector<std::string> ascending;
  for (int i : CollatedKeyOrder(keys)) ascending.push_back(tags[static_cast<size_t>(i)]);
  EXPECT_EQ(ascending, PairwiseOrder(g, false, QString(), false));
  const auto descending = PairwiseOrder(g, false, QString(), true);
  SORT3(g, 1);
  EXPECT_EQ(Column(g, 0), descending);
}

}  // namespace
}  // namespace vm
