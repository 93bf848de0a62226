// The slip grid `SG1` without widgets: which floating editor serves a column, where the editors'
// and the grid's keys move the cursor, what a cell looks like when painted, the line operations
// (insert, delete, clipboard lines, exempt mark, indent, numbering) and the item-name search over
// seikyuu2.db. The main window applies these to its widgets; everything here works on the
// StringGrid alone, so it can be tested without a window.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stringgrid.h"

namespace vm {

class FileStream;

// Columns of the slip grid.
enum SlipColumn : int {
  kSlipColNo = 0,
  kSlipColCategoryMark = 1,
  kSlipColItemName = 2,
  kSlipColExemptMark = 3,
  kSlipColShape = 4,
  kSlipColQuantity = 5,
  kSlipColUnit = 6,
  kSlipColUnitPrice = 7,
  kSlipColUnitCost = 8,
  kSlipColAmount = 9,
  kSlipColCostAmount = 10,
  kSlipColRateText = 11,
};
inline constexpr int kSlipColumns = 12;
inline constexpr int kSlipDataRows = 30;  // the grid never has fewer
inline constexpr int kPageRows = 23;      // Page Up / Page Down step

enum class SlipEditor { None, Text, Numeric };
// Text editor for 1, 2, 3, 4, 6; numeric editor for 5, 7, 8; none for 0, 9, 10, 11.
SlipEditor EditorForColumn(int col);
// The numeric editor's decimal length in a column: 3 for the quantity, else 2.
int NumericDecimalLength(int col);
// Columns 9 to 11 are outputs and cannot be selected.
bool SelectableColumn(int col);
// Columns a text editor change is written into (never the exempt mark).
bool TextWritableColumn(int col);

// ---- key tables

enum class SlipKey { Enter, Left, Right, Up, Down, PageUp, PageDown, Alt, Delete, Backspace, Other };

struct SlipMove {
  enum Kind {
    None,    // the key is not ours: the editor handles it as usual
    Swallow, // ours, but nothing moves
    Cell,    // cursor to (col, row), then the grid takes the focus and brings the cell's editor
    Row,     // cursor to row in the same column; the open editor is re-laid
    Search,  // item-name search
    Clear,   // numeric editor: editor and cell emptied, recalculated
    ClearCellThenType,  // numeric Backspace: cell emptied and recalculated, the editor goes on
  };
  Kind kind = None;
  int col = 0, row = 0;
  bool appendRow = false;     // add a row (numbered) before moving
  bool writeBack = false;     // the editor's text goes into the cell first
  bool afterUnitCost = false; // left the unit-cost column forward: the parts grid may take over
};

// `Edit1KeyDown`. caretAtEnd / caretAtStart describe the editor's caret.
SlipMove TextEditorKey(SlipKey key, int col, int row, int rowCount, bool shapeShown,
                       bool caretAtEnd, bool caretAtStart);
// `NumEdit1KeyDown`.
SlipMove NumericEditorKey(SlipKey key, int col, int row, int rowCount, bool shapeShown);
// Enter while the grid itself has the focus (`SG1KeyDown`).
SlipMove GridEnterKey(int col, int row, int rowCount);
// Appends one row numbered in column 0.
void AppendNumberedRow(StringGrid& sg1);

// ---- painting

inline constexpr uint32_t kColorWhite = 0x00FFFFFF;  // 0x00BBGGRR
inline constexpr uint32_t kColorLime = 0x0000FF00;
inline constexpr uint32_t kColorAqua = 0x00FFFF00;
inline constexpr uint32_t kColorBlack = 0x00000000;

struct SlipGridColors {
  uint32_t fixed = 16744576;       // GridFixedColor
  uint32_t stripe = 16700369;      // GridStripeColor
  uint32_t fixedFont = 16777215;   // GridFixedFontColor
  uint32_t columnFont[kSlipColumns] = {};  // ColumnFontColor 1 .. 11 (index = column)
};

enum class CellAlign { Left, Centre, Right };

struct SlipCellLook {
  std::string text;  // CP932 display text
  uint32_t textColor = kColorBlack;
  uint32_t background = kColorWhite;
  CellAlign align = CellAlign::Left;
  bool selected = false;  // the grid cursor's cell (an aqua mark)
};

// What `SG1DrawCell` paints for (col, row); editorDecimalLength is the numeric editor's current
// decimal length. Reads the grid only: a number cell that holds no number is painted as it
// stands (the window reports such cells when they come in and never rewrites them).
SlipCellLook LookOfSlipCell(const StringGrid& sg1, int col, int row, const SlipGridColors& colors,
                            int editorDecimalLength);

// A repair for callers that want number cells emptied (the slip window does not: it reports such
// cells and leaves them): a quantity, price, cost, amount or cost-amount cell that is
// no number is emptied with what depends on it (a quantity empties 9 and 10, a unit price 9, a
// unit cost 10), and a rate cell that is no number is emptied. True when a cell changed (the
// slip is then to be recalculated).
bool RepairNumberCells(StringGrid& sg1);

// ---- line operations

// `INS_SG1`: an empty line at the cursor row, the lines below moving down renumbered.
void InsertLine(StringGrid& sg1);
// `DEL_SG1` without the recalculation: the cursor line removed, at least 30 data rows kept.
void DeleteLine(StringGrid& sg1);
// The line as its clipboard text (a `CommaTextLine` of the 12 cells).
std::string LineClipboardText(const StringGrid& sg1, int row);
// What a quantity, price or cost cell may receive: empty, or a plain decimal number.
bool NumberCellText(std::string_view text);
// "行貼り付け": the line emptied, then filled from a `CommaTextLine`; column 0 is the number.
// A text whose quantity, price or cost is no number is refused: false, the line unchanged.
bool PasteLine(StringGrid& sg1, int row, std::string_view clipText);
// "非課税マークの ON / OFF": a mark is removed; a line with an amount gets "1".
void ToggleExemptMark(StringGrid& sg1, int row);
// `SG1RowMoved`: column 0 of every data row renumbered.
void RenumberLines(StringGrid& sg1);
// "ｲﾝﾃﾞﾝﾄ" / "ｲﾝﾃﾞﾝﾄ削除": one full-width space put before, or taken from, the item name of the
// lines up to the last data line that carry no category mark.
void IndentItemNames(StringGrid& sg1);
void UnindentItemNames(StringGrid& sg1);
// "番号付け": running numbers, or the category marks, before the item names.
void NumberItemNames(StringGrid& sg1);

// ---- item-name search

// The search key or a compared text: half-width, without half- or full-width spaces, upper case.
std::string SearchKeyText(std::string_view sjis);

// A text conversion that works character by character on CP932 text (a single byte, a lead
// byte with the byte after it, a lone lead byte at the end each convert on their own, as
// SearchKeyText and the name-search form do), remembering the result for every character it
// meets. A walk over many records then converts each text with table look-ups and no
// allocation. One object serves one walk; it is not shared between threads.
class CharwiseConversion {
 public:
  using Convert = std::string (*)(std::string_view);
  explicit CharwiseConversion(Convert convert);
  // convert(text) as a view into the object's own room, valid until the next call.
  std::string_view apply(std::string_view text);
  // apply(first + second), without joining the texts first.
  std::string_view apply(std::string_view first, std::string_view second);

 private:
  static constexpr size_t kCut = static_cast<size_t>(-1);
  // Converts text into the room from w and returns where the result ends; kCut, when text ends
  // inside a character and is not the last part.
  size_t append(std::string_view text, size_t w, bool last);
  void learn(uint32_t& slot, std::string_view unit);
  Convert convert_;
  std::vector<uint32_t> singles_;  // by byte
  std::vector<uint32_t> pairs_;    // by lead byte (60 of them) and second byte
  std::vector<char> room_;
  std::string joined_;
};

enum class ItemSearchOutcome { NoFile, Done, Failed };
// `HINMEI_KENSAKU` over the line records of `seikyuu2`: sgs is emptied (16 numbered data rows),
// live records whose item name (followed by the shape when shapeShown) contains the key fill the
// rows in file order; then they are sorted newest first and renumbered. A record that cannot be
// read gives Failed (the rows found are left); the caller shows "Error(629)". With the slip index
// (main.idx, its position kept) a large file is read in parts side by side, cut where the index
// names lines.
ItemSearchOutcome ItemNameSearch(const std::filesystem::path& seikyuu2, std::string_view key,
                                 bool shapeShown, StringGrid& sgs, FileStream* slipIndex = nullptr);
// Empties the result grid: rows 1 .. RowCount - 1 cleared and renumbered, 16 data rows.
void ClearSearchGrid(StringGrid& sgs);

}  // namespace vm
