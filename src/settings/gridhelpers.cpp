#include "settings/gridhelpers.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/sjis.h"
#include "settings/commatext.h"
#include "settings/inifile.h"

namespace vm {

int LastDataRow = 0;

namespace {

// Slip-shaped grids keep their data in cells 1 to 11; a row counts as used when one of them
// holds text, whatever column 0 holds.
bool SlipCellsEmpty(const StringGrid& grid, int row) {
  const int last = std::min(grid.colCount() - 1, 11);
  for (int c = 1; c <= last; ++c)
    if (!grid.cell(c, row).empty()) return false;
  return true;
}

const QCollator& Collator() {
  static const QCollator collator = [] {
    QCollator c{QLocale(QLocale::Japanese, QLocale::Japan)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator;
}

struct KeyedRow {
  QString key;
  std::vector<std::string> cells;
};

std::vector<KeyedRow> TakeRows(const StringGrid& grid, int column, bool dataOnly,
                               const QString& emptyKey) {
  std::vector<KeyedRow> rows;
  for (int r = 1; r < grid.rowCount(); ++r) {
    if (dataOnly && KARA_CHK2(grid, r)) continue;
    const std::string& text = grid.cell(column, r);
    rows.push_back({text.empty() ? emptyKey : fromSjis(text), grid.rowCells(r)});
  }
  return rows;
}

void SortByKey(std::vector<KeyedRow>& rows) {
  const QCollator& col = Collator();
  std::sort(rows.begin(), rows.end(),
            [&](const KeyedRow& a, const KeyedRow& b) { return col.compare(a.key, b.key) < 0; });
}

// Descending order of the key column over all data rows, empty rows included.
void SortDescending(StringGrid& grid, int column) {
  auto rows = TakeRows(grid, column, false, QString());
  SortByKey(rows);
  int r = 1;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) grid.setRowCells(r++, it->cells);
}

}  // namespace

int CollateCompare(const std::string& a, const std::string& b) {
  return Collator().compare(fromSjis(a), fromSjis(b));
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
  for (int r = count - 2; r >= row; --r) grid.setRowCells(r + 1, grid.rowCells(r));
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

void Sort5(int column, StringGrid& grid) {
  static const QString kAfterReadings = QString::fromUtf8("輪");
  auto rows = TakeRows(grid, column, true, kAfterReadings);
  SortByKey(rows);
  // Rows without data follow the sorted ones in their order, so no row is lost or doubled
  // even when an empty row stood between data rows.
  std::vector<std::vector<std::string>> rest;
  for (int r = 1; r < grid.rowCount(); ++r)
    if (KARA_CHK2(grid, r)) rest.push_back(grid.rowCells(r));
  int r = 1;
  for (const auto& row : rows) grid.setRowCells(r++, row.cells);
  for (const auto& row : rest) grid.setRowCells(r++, row);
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
