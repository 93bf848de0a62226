#include "reports/listgrid.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"

namespace vm::reports {

std::string ZeroPad(std::string_view text, int width) {
  const int n = width - static_cast<int>(text.size());
  return n > 0 ? std::string(static_cast<size_t>(n), '0') : std::string();
}

void SortRowsByKey(StringGrid& grid, int firstRow,
                   const std::function<std::string(const StringGrid&, int row)>& key,
                   bool renumber) {
  struct Row {
    QCollatorSortKey key;
    std::vector<std::string> cells;
  };
  std::vector<Row> rows;
  std::vector<std::vector<std::string>> empties;
  const QCollator& col = SortCollator();
  for (int r = firstRow; r < grid.rowCount(); ++r) {
    if (KARA_CHK2(grid, r)) {
      empties.push_back(grid.rowCells(r));
      continue;
    }
    rows.push_back(Row{col.sortKey(fromSjis(key(grid, r))), grid.rowCells(r)});
  }
  if (rows.empty()) return;
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.key.compare(b.key) < 0; });
  int r = firstRow;
  int n = 1;
  for (Row& row : rows) {
    if (renumber) row.cells[0] = std::to_string(n++);
    grid.setRowCells(r++, row.cells);
  }
  for (const auto& e : empties) grid.setRowCells(r++, e);
}

void SortByAmountDescending(std::vector<std::vector<std::string>>& rows, int column) {
  struct Keyed {
    std::optional<Currency> value;
    std::vector<std::string> cells;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  for (auto& cells : rows) {
    const size_t c = static_cast<size_t>(column);
    auto value = c < cells.size() ? Currency::parse(cells[c]) : std::nullopt;
    keyed.push_back({value, std::move(cells)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (!a.value || !b.value) return a.value.has_value() && !b.value.has_value();
    return a.value->raw > b.value->raw;
  });
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].cells);
}

std::string Trim2(std::string_view text) {
  static const std::string ideo = sj("　");
  size_t b = 0, e = text.size();
  while (e - b >= ideo.size() && text.substr(b, ideo.size()) == ideo) b += ideo.size();
  if (b >= e) return {};
  // A trailing full-width space only counts when it starts on a character boundary.
  while (e - b >= ideo.size() && text.substr(e - ideo.size(), ideo.size()) == ideo &&
         isCharBoundary(text.substr(b), e - ideo.size() - b))
    e -= ideo.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32 &&
         isCharBoundary(text.substr(b), e - 1 - b))
    --e;
  return std::string(text.substr(b, e - b));
}

Currency MoneyOrZero(std::string_view text) {
  auto c = Currency::parse(text);
  return c ? *c : Currency{};
}

std::string AmountText(Currency c) {
  std::string plain = c.toPlainText();
  int digits = 0;
  for (char ch : plain)
    if (ch >= '0' && ch <= '9') ++digits;
  if (digits <= 15) return plain;
  return FloatToStr(c.toDouble());
}

void InsertRow(StringGrid& grid, int row) { SG_INS(grid, row); }

}  // namespace vm::reports
