// The parts catalogue without widgets: the 20 × 20 parts lists BUHINd_c.LST (one `PartRow` per
// line in `CommaTextLine` form), the category name lists BUMONn.LST that caption the buttons,
// the row commands of the parts grid `SG2`, the transfer of parts into the slip grid `SG1` and
// back, the column widths file SEL_WIDTH3.INI and the geometry of the category bars.
//
// Every routine works on a StringGrid whose row 0 is the title row and column 0 the row number;
// cells are CP932 text. Files live in the program folder.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stringgrid.h"

namespace vm {

// The fields of a `PartRow`: the columns of the parts grid, which mean what the slip grid's
// columns of the same number mean.
enum PartsColumn : int {
  kPartNo = 0,
  kPartCategoryMark = 1,
  kPartItemName = 2,
  kPartExemptMark = 3,
  kPartShape = 4,
  kPartQuantity = 5,
  kPartUnit = 6,
  kPartUnitPrice = 7,
  kPartUnitCost = 8,
  kPartAmount = 9,
  kPartCostAmount = 10,
  kPartRate = 11,
};
inline constexpr int kPartsColumns = 12;
inline constexpr int kPartsMinDataRows = 30;       // the grid never shows fewer
inline constexpr int kPartsMaxWrittenRows = 301;   // rows beyond are not written
inline constexpr int kCategoryCount = 20;          // departments, and categories per department

// "BUHIN" + d + "_" + c + ".LST" and "BUMON" + n + ".LST".
std::string PartsListFileName(int major, int minor);
std::string CategoryNamesFileName(int n);

// A file of the program folder looked up regardless of letter case: an existing entry whose
// name differs only in ASCII case is the same file (a hand-copied "BUHIN1_1.Lst"). Without one,
// the name as given.
std::filesystem::path ProgramFileAnyCase(std::string_view sjisName);

// `SG2_HAKUSI`: every cell of rows 1 onward emptied, column 0 numbered, 30 data rows.
void SG2_HAKUSI(StringGrid& grid);

// Takes a `CommaTextLine` into a row: the row is emptied, then the fields fill columns 0, 1, ...;
// fields beyond the grid's columns are dropped.
void TakeCommaTextLine(StringGrid& grid, int row, std::string_view line);

enum class PartsLoad { Missing, Loaded };
// `SG_YOMIKOMI`: empties the grid, then line i of the file goes into row i (numbered i), the grid
// growing as needed. A missing file leaves the empty list. Throws SettingsIoError when the file
// exists and cannot be read; the grid is then empty.
PartsLoad SG_YOMIKOMI(StringGrid& grid, const std::filesystem::path& path);

// The lines a list file receives: rows 1 up to the last row, at most 301, empty rows included.
std::vector<std::string> PartsListLines(const StringGrid& grid);

// A row beyond the 301 that are written holds a part (a list file read with more lines):
// writing it would drop parts, so such a list is never written back.
bool PartsListOverflows(const StringGrid& grid);
// The grid already has the 301 rows a list file keeps: no row may be added.
bool PartsListFull(const StringGrid& grid);
// The notices of the two cases (CP932).
std::string PartsListFullNotice();
std::string PartsListOverflowNotice();

// `BUHIN_KAKIDASI`: writes the grid to the list of (major, minor) through a temporary file, so a
// failed write leaves the old list. Nothing is written when either number is 0 (no list is
// current) or when the list overflows; both count as success. false with the reason in *error
// on failure.
bool BUHIN_KAKIDASI(const StringGrid& grid, int major, int minor, std::string* error = nullptr);

// The names of a category name list (at most the first 20 lines, each whole); nullopt when the
// file is missing. Throws SettingsIoError when it exists and cannot be read.
std::optional<std::vector<std::string>> ReadCategoryNames(int n);

// ---- row commands of the parts grid

// `SG2_GENKARITU`: the cost rate of a row from its unit price and unit cost, or empty.
void SG2_GENKARITU(StringGrid& grid, int row);
// `SG2_INSERT`: an empty row at `row`, the rows below moving down; all rows renumbered. Refused
// (false, nothing changed) when the list is full.
bool SG2_INSERT(StringGrid& grid, int row);
// Delete: the last row is only emptied (columns 1 to 11); otherwise the rows below move up and
// a grid of more than 30 data rows loses its last row; all rows renumbered.
void PartsDeleteRow(StringGrid& grid, int row);
// Paste: the row emptied and filled from a `CommaTextLine` (at most 12 fields), renumbered, its
// rate recomputed.
void PartsPasteRow(StringGrid& grid, int row, std::string_view text);
// The two questions before the whole list is emptied; true only for two Yes answers.
bool ConfirmDeleteAllParts();
// Empties the whole list (30 numbered rows) with row 1, column 1 current.
void PartsDeleteAll(StringGrid& grid);
// `SORT` by column 2: every row by item name (empty names first), then the rows without item
// name and shape removed from the list (the walk stops at once when the last row has neither),
// then renumbered. The row count stays.
void PartsSort(StringGrid& grid);

// ---- transfer between the parts grid and the slip grid

// True when the slip line is empty in columns 2 to 8.
bool SlipLineEmpty(const StringGrid& sg1, int line);
// `SG1_INSERT` / `SG1_NEXT`: opens an empty slip line for a part. Insert mode: at `line`, the
// cursor staying where it is; next-line mode: after `line`, the cursor moving to the new line.
// The line numbers are rewritten. Returns the new line.
int SG1_INSERT(StringGrid& sg1, int line, bool insertMode);
// `SG1toSG2`: item name, exempt mark, shape, unit, unit price and unit cost of a part into a
// slip line.
void SG1toSG2(const StringGrid& parts, int partRow, StringGrid& sg1, int line);
// Copying the current part into the slip (double click, Enter, Space): opens a new line unless
// the cursor stands on an empty line 1, copies the part there and leaves the cursor on it.
// Returns the slip line that received the part. The caller recalculates the slip.
int CopyPartIntoSlip(const StringGrid& parts, StringGrid& sg1, bool insertMode);
// `DRAG_DROP`: a part dropped on slip line `line` (a data line): a new line is opened there, the
// part's item name, shape, unit, unit price and unit cost are copied (the exempt mark is not),
// then the slip cursor moves one line down (not beyond the last). Returns the new line.
int DropPartIntoSlip(const StringGrid& parts, int partRow, StringGrid& sg1, int line,
                     bool insertMode);
// `BUHIN_DROP`: a slip line dropped on parts row `row`: an empty parts row is inserted there
// and receives the slip line's item name, shape, unit, unit price and unit cost; its rate is
// recomputed. Refused (false, nothing changed) when the list is full.
bool DropSlipLineIntoParts(const StringGrid& sg1, int line, StringGrid& parts, int row);

// ---- column widths (SEL_WIDTH3.INI)

struct PartsWidthKey {
  const char* keyUtf8;  // the key as written in the file
  int column;
  int defaultWidth;
};
extern const std::array<PartsWidthKey, 6> kPartsWidthKeys;

// The six lines of SEL_WIDTH3.INI for the grid's widths (-1 for a hidden column).
std::vector<std::string> PartsWidthLines(const StringGrid& grid);
bool SavePartsWidths(const StringGrid& grid, std::string* error = nullptr);
// Reads SEL_WIDTH3.INI into the widths: for each key found anywhere in a line, at most three
// characters after the line's first "=" give the width (the key's default when they are no
// whole number; nothing when they are empty). false when the file is missing.
bool LoadPartsWidths(StringGrid& grid);
// The built-in widths; the item name takes the shape's room when shapes are hidden.
void DefaultPartsWidths(StringGrid& grid, bool shapeShown);
// The widths the shape switch gives the parts grid.
void ApplyPartsShapeWidths(StringGrid& grid, bool shapeShown);

// ---- the category bars

enum class BarLayout { Wide, Middle, Narrow };  // `BUNRUI_LAY0`, `BUNRUI_LAY2`, `BUNRUI_LAY1`
struct BarGeometry {
  int width;
  int perRow;        // buttons in each of the two rows
  int firstLeft;     // left of the first button in each row
  int modeLeft;      // left of AUTOBTN, INSBTN and KIRIKAE_BTN
  int labelLeft;
};
inline constexpr int kBarButtonStep = 95;
inline constexpr int kBarRow1Top = 2;
inline constexpr int kBarRow2Top = 26;
BarGeometry GeometryOf(BarLayout layout);
// The layout a bar width stands for (997 wide, 632 narrow, anything else middle).
BarLayout LayoutOfWidth(int barWidth);
// `KIRIKAE_BTNClick`: wide → middle → narrow → wide.
BarLayout NextLayout(BarLayout layout);
// SET2.INI "[分類幅]=" value of a layout: "0" wide, "1" narrow, "2" middle.
std::string LayoutSettingValue(BarLayout layout);
// Position of button n (1..20): its left and top within the bar, or nullopt when hidden.
struct ButtonPlace {
  int left, top;
};
std::optional<ButtonPlace> ButtonPlaceOf(BarLayout layout, int n);

}  // namespace vm
