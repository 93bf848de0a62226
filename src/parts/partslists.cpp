/*
 * Carries out the parts catalogue's file and grid work on StringGrids: loading and saving BUHIN
 * lists and category names, row commands on the parts grid, copying between the parts grid and
 * SG1, column widths and category bar geometry. Structural changes end with renumbering column 0,
 * and the list grid is kept at 30 or more data rows. Loading empties the grid first, saving writes
 * at most 301 rows and is skipped when later rows hold parts, and inserts are refused once 301
 * rows exist.
 */
#include "parts/partslists.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "settings/commatext.h"
#include "settings/gridhelpers.h"
#include "settings/inifile.h"
#include "settings/textfile.h"
#include "slip/calc.h"

namespace vm {

namespace {

// Equal length is required first; each byte is then compared after tolower.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void Renumber(StringGrid& grid) { SG_NUM(grid); }

// Rows 1 .. rowCount() - 1, at least 30 of them.
void EnsureMinRows(StringGrid& grid) {
  // rowCount counts title row 0, so 30 data rows need 31 rows.
  if (grid.rowCount() < kPartsMinDataRows + 1) grid.setRowCount(kPartsMinDataRows + 1);
}

}  // namespace

std::string PartsListFileName(int major, int minor) {
  return "BUHIN" + std::to_string(major) + "_" + std::to_string(minor) + ".LST";
}

std::string CategoryNamesFileName(int n) { return "BUMON" + std::to_string(n) + ".LST"; }

// The exact name is tried first; the directory is scanned only on a miss. The first
// case-insensitive match in iteration order wins, and a listing error ends the scan with the exact
// name returned.
std::filesystem::path ProgramFileAnyCase(std::string_view sjisName) {
  const std::filesystem::path exact = ProgramFile(sjisName);
  std::error_code ec;
  if (std::filesystem::exists(exact, ec)) return exact;
  const std::string wanted = exact.filename().string();
  for (std::filesystem::directory_iterator it(exact.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (SameNameIgnoringCase(name, wanted)) return it->path();
  }
  return exact;
}

void SG2_HAKUSI(StringGrid& grid) {
  // Resets the count to 31 even when the grid was longer, then empties each data row.
  grid.setRowCount(kPartsMinDataRows + 1);
  for (int r = 1; r < grid.rowCount(); ++r) grid.clearRow(r);
  Renumber(grid);
}

void TakeCommaTextLine(StringGrid& grid, int row, std::string_view line) {
  std::vector<std::string> fields = SplitCommaTextLine(line);
  if (static_cast<int>(fields.size()) > grid.colCount()) fields.resize(grid.colCount());
  grid.setRowCells(row, fields);
}

// The grid is emptied before the read, so a missing file leaves an empty 30-row list and a 5-line
// file leaves rows 6 to 30 empty.
PartsLoad SG_YOMIKOMI(StringGrid& grid, const std::filesystem::path& path) {
  SG2_HAKUSI(grid);
  const auto lines = ReadLinesPath(path);
  if (!lines) return PartsLoad::Missing;
  int i = 1;
  for (const std::string& line : *lines) {
    if (i >= grid.rowCount()) grid.setRowCount(i + 1);
    TakeCommaTextLine(grid, i, line);
    grid.setCell(kPartNo, i, std::to_string(i));
    ++i;
  }
  return PartsLoad::Loaded;
}

std::vector<std::string> PartsListLines(const StringGrid& grid) {
  std::vector<std::string> lines;
  // A 31-row grid writes 30 lines; a 400-row grid writes 301.
  const int last = std::min(grid.rowCount() - 1, kPartsMaxWrittenRows);
  for (int r = 1; r <= last; ++r) lines.push_back(CommaTextLine(grid.rowCells(r)));
  return lines;
}

bool PartsListOverflows(const StringGrid& grid) {
  // Only columns from 1 count, so row numbers alone in column 0 never block a save.
  for (int r = kPartsMaxWrittenRows + 1; r < grid.rowCount(); ++r)
    for (int c = 1; c < grid.colCount(); ++c)
      if (!grid.cell(c, r).empty()) return true;
  return false;
}

bool PartsListFull(const StringGrid& grid) { return grid.rowCount() - 1 >= kPartsMaxWrittenRows; }

std::string PartsListFullNotice() {
  return sj("部品リストは301行までです。\r\nこれ以上行を追加できません。");
}

std::string PartsListOverflowNotice() {
  return sj("この部品リストは301行を超えています。\r\n302行目以降を失わないよう、このリストは保存されません。");
}

bool BUHIN_KAKIDASI(const StringGrid& grid, int major, int minor, std::string* error) {
  // Returns true here, so callers treat "no list current" as a successful save.
  if (major == 0 || minor == 0) return true;
  // The file keeps its parts beyond row 301 rather than losing them.
  if (PartsListOverflows(grid)) return true;
  return WriteLinesPath(ProgramFileAnyCase(PartsListFileName(major, minor)), PartsListLines(grid),
                        error);
}

std::optional<std::vector<std::string>> ReadCategoryNames(int n) {
  auto lines = ReadLinesPath(ProgramFileAnyCase(CategoryNamesFileName(n)));
  // Extra lines are dropped; a shorter file is returned as it is.
  if (lines && lines->size() > static_cast<size_t>(kCategoryCount)) lines->resize(kCategoryCount);
  return lines;
}

// ---- row commands

void SG2_GENKARITU(StringGrid& grid, int row) {
  const std::string& price = grid.cell(kPartUnitPrice, row);
  const std::string& cost = grid.cell(kPartUnitCost, row);
  // The rate is left empty unless both texts pass MOJITOKAZU; the cost is the first argument of
  // WARIZAN.
  grid.setCell(kPartRate, row, MOJITOKAZU(price) && MOJITOKAZU(cost) ? WARIZAN(cost, price) : "");
}

bool SG2_INSERT(StringGrid& grid, int row) {
  // The check comes before SG_INS, so inserting can never take a list past 301 rows.
  if (PartsListFull(grid)) return false;
  SG_INS(grid, row);
  Renumber(grid);
  return true;
}

void PartsDeleteRow(StringGrid& grid, int row) {
  const int last = grid.rowCount() - 1;
  if (row < 1 || row > last) return;
  // Column 0 keeps its number; only the data cells are emptied.
  if (row == last) {
    for (int c = 1; c < grid.colCount(); ++c) grid.setCell(c, row, "");
    return;
  }
  // Shifts upward by copying row r + 1 into row r, which leaves the old last row duplicated.
  for (int r = row; r < last; ++r) grid.setRowCells(r, grid.rowCells(r + 1));
  // With 31 data rows, deleting row 5 moves rows 6 to 31 up and drops the count to 31; at 30 rows
  // the duplicate is cleared instead.
  if (last > kPartsMinDataRows)
    grid.setRowCount(last);
  else
    grid.clearRow(last);
  Renumber(grid);
}

void PartsPasteRow(StringGrid& grid, int row, std::string_view text) {
  TakeCommaTextLine(grid, row, text);
  // The row's index becomes its number, replacing whatever the pasted text carried in field 0.
  grid.setCell(kPartNo, row, std::to_string(row));
  SG2_GENKARITU(grid, row);
}

bool ConfirmDeleteAllParts() {
  // The second question is asked only after a Yes to the first.
  if (!AskYesNo(sj("表示している部品を全行一括削除します。\r\n"))) return false;
  return AskYesNo(sj("\r\nほんとうに削除してよろしいですか？"));
}

void PartsDeleteAll(StringGrid& grid) {
  SG2_HAKUSI(grid);
  grid.setRow(1);
  grid.setCol(1);
}

void PartsSort(StringGrid& grid) {
  EnsureMinRows(grid);
  const int last = grid.rowCount() - 1;
  std::vector<std::vector<std::string>> rows;
  rows.reserve(last);
  for (int r = 1; r <= last; ++r) rows.push_back(grid.rowCells(r));
  // std::sort is not stable, so rows with equal names may change order. Two empty names compare as
  // equivalent, and every empty name sorts before a named row.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    const std::string& ka = a[kPartItemName];
    const std::string& kb = b[kPartItemName];
    if (ka.empty() || kb.empty()) return ka.empty() && !kb.empty();
    return CollateCompare(ka, kb) < 0;
  });
  for (int r = 1; r <= last; ++r) grid.setRowCells(r, rows[r - 1]);
  Renumber(grid);

  auto unnamed = [&grid](int r) {
    return grid.cell(kPartItemName, r).empty() && grid.cell(kPartShape, r).empty();
  };
  // Empty names sort first, so the last row lacks a name only when every row does; in that case,
  // if it also lacks a shape, no deletions happen.
  if (!unnamed(last)) {
    for (int r = last; r >= 1; --r)
      if (unnamed(r)) SG_DEL(grid, r);
  }
  // SG_DEL keeps the count of a grid this long; hold it to the list's own count regardless.
  grid.setRowCount(last + 1);
  Renumber(grid);
}

// ---- transfer

bool SlipLineEmpty(const StringGrid& sg1, int line) {
  // Only columns 2 to 8 count; the category mark in column 1 and the amounts from column 9 are
  // ignored.
  for (int c = 2; c <= 8; ++c)
    if (!sg1.cell(c, line).empty()) return false;
  return true;
}

int SG1_INSERT(StringGrid& sg1, int line, bool insertMode) {
  // The cursor is read before SG_INS so insert mode can put it back on the same row index.
  const int cursor = sg1.row();
  const int at = insertMode ? line : line + 1;
  SG_INS(sg1, at);
  SG_NUM(sg1);
  sg1.setRow(insertMode ? cursor : at);
  return at;
}

void SG1toSG2(const StringGrid& parts, int partRow, StringGrid& sg1, int line) {
  // Both grids use the same column numbers, so each cell is copied without mapping.
  for (int c : {kPartItemName, kPartExemptMark, kPartShape, kPartUnit, kPartUnitPrice, kPartUnitCost})
    sg1.setCell(c, line, parts.cell(c, partRow));
}

int CopyPartIntoSlip(const StringGrid& parts, StringGrid& sg1, bool insertMode) {
  int line = sg1.row();
  if (!(line == 1 && SlipLineEmpty(sg1, 1))) {
    line = SG1_INSERT(sg1, line, insertMode);
    sg1.setRow(line);
  }
  SG1toSG2(parts, parts.row(), sg1, line);
  return line;
}

int DropPartIntoSlip(const StringGrid& parts, int partRow, StringGrid& sg1, int line,
                     bool insertMode) {
  const int at = SG1_INSERT(sg1, line, insertMode);
  // Unlike SG1toSG2, the exempt mark is not copied.
  for (int c : {kPartItemName, kPartShape, kPartUnit, kPartUnitPrice, kPartUnitCost})
    sg1.setCell(c, at, parts.cell(c, partRow));
  // The min keeps the cursor on the last row when it would pass it.
  sg1.setRow(std::min(sg1.row() + 1, sg1.rowCount() - 1));
  return at;
}

bool DropSlipLineIntoParts(const StringGrid& sg1, int line, StringGrid& parts, int row) {
  // A refused insert returns before any cell is written.
  if (!SG2_INSERT(parts, row)) return false;
  for (int c : {kPartItemName, kPartShape, kPartUnit, kPartUnitPrice, kPartUnitCost})
    parts.setCell(c, row, sg1.cell(c, line));
  // The rate comes from the unit price and unit cost just copied.
  SG2_GENKARITU(parts, row);
  return true;
}

// ---- widths

const std::array<PartsWidthKey, 6> kPartsWidthKeys = {{
    {"[品名幅]=", kPartItemName, 225},
    {"[寸法幅]=", kPartShape, 180},
    {"[単位幅]=", kPartUnit, 35},
    {"[単価幅]=", kPartUnitPrice, 60},
    {"[原単価幅]=", kPartUnitCost, 60},
    {"[原価率幅]=", kPartRate, 39},
}};

std::vector<std::string> PartsWidthLines(const StringGrid& grid) {
  std::vector<std::string> lines;
  for (const PartsWidthKey& k : kPartsWidthKeys) {
    // A width of zero or less is written as -1, the hidden value.
    const int w = grid.colWidth(k.column);
    lines.push_back(sj(k.keyUtf8) + std::to_string(w > 0 ? w : -1));
  }
  return lines;
}

bool SavePartsWidths(const StringGrid& grid, std::string* error) {
  return WriteLines("SEL_WIDTH3.INI", PartsWidthLines(grid), error);
}

bool LoadPartsWidths(StringGrid& grid) {
  const auto lines = ReadLinesPath(ProgramFileAnyCase("SEL_WIDTH3.INI"));
  if (!lines) return false;
  for (const std::string& line : *lines) {
    for (const PartsWidthKey& k : kPartsWidthKeys) {
      if (FindKey(line, IniKey::FromUtf8(k.keyUtf8)) == std::string_view::npos) continue;
      const size_t eq = line.find('=');
      // Only three bytes after "=" are read, so "[品名幅]=2250" yields 225.
      const std::string_view value = cutBytes(std::string_view(line).substr(eq + 1), 3);
      if (value.empty()) continue;
      grid.setColWidth(k.column, WholeNumberOr(value, k.defaultWidth));
    }
  }
  return true;
}

void DefaultPartsWidths(StringGrid& grid, bool shapeShown) {
  // -1 hides a column; hiding the shape gives the item name 466.
  const int widths[kPartsColumns] = {25, -1, shapeShown ? 225 : 466, -1, shapeShown ? 180 : -1, -1,
                                     35, 60, 60, -1, -1, 39};
  for (int c = 0; c < kPartsColumns; ++c) grid.setColWidth(c, widths[c]);
}

void ApplyPartsShapeWidths(StringGrid& grid, bool shapeShown) {
  grid.setColWidth(kPartItemName, shapeShown ? 225 : 466);
  grid.setColWidth(kPartExemptMark, -1);
  grid.setColWidth(kPartShape, shapeShown ? 180 : -1);
}

// ---- bars

BarGeometry GeometryOf(BarLayout layout) {
  switch (layout) {
    // The fields are width, perRow, firstLeft, modeLeft and labelLeft; the wide bar puts 10
    // buttons in each row.
    case BarLayout::Wide: return {997, 10, 11, 969, 0};
    case BarLayout::Middle: return {715, 7, 20, 715 - 25, 6};
    case BarLayout::Narrow: return {632, 6, 20, 632 - 30, 6};
  }
  return {997, 10, 11, 969, 0};
}

BarLayout LayoutOfWidth(int barWidth) {
  // Only the exact widths 997 and 632 are recognised; every other width reads as middle.
  if (barWidth == 997) return BarLayout::Wide;
  if (barWidth == 632) return BarLayout::Narrow;
  return BarLayout::Middle;
}

BarLayout NextLayout(BarLayout layout) {
  switch (layout) {
    case BarLayout::Wide: return BarLayout::Middle;
    case BarLayout::Middle: return BarLayout::Narrow;
    case BarLayout::Narrow: return BarLayout::Wide;
  }
  return BarLayout::Wide;
}

// The setting values do not follow the enum order: narrow is "1" and middle is "2".
std::string LayoutSettingValue(BarLayout layout) {
  switch (layout) {
    case BarLayout::Wide: return "0";
    case BarLayout::Narrow: return "1";
    case BarLayout::Middle: return "2";
  }
  return "0";
}

std::optional<ButtonPlace> ButtonPlaceOf(BarLayout layout, int n) {
  const BarGeometry g = GeometryOf(layout);
  // Valid n run from 1 to 2 × perRow. Middle has 7 per row, so n = 9 sits at left 20 + 95 = 115 on
  // row top 26, and n = 15 is hidden.
  if (n < 1 || n > 2 * g.perRow) return std::nullopt;
  const int inRow = (n - 1) % g.perRow;
  return ButtonPlace{g.firstLeft + inRow * kBarButtonStep, n <= g.perRow ? kBarRow1Top : kBarRow2Top};
}

}  // namespace vm
