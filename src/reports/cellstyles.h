// How the grids of the lists window and the yearly window draw their cells, as plain looks
// computed from the grid alone, and the emptying of money cells that hold no number. A look never
// changes a cell: a cell that is no number looks empty, and the window empties it (with the
// cells that depend on it) through the Empty... functions right after each list run or sort.
#pragma once
#include <QColor>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stringgrid.h"

namespace vm::reports {

// A colour stored as 0x00BBGGRR.
inline QColor FromBgr(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

enum class Place { Left, Centre, Right };

struct CellLook {
  std::string text;  // CP932, as drawn
  QColor textColor = Qt::black;
  QColor background = Qt::white;
  Place place = Place::Left;
  int leftInset = 2;          // Left: pixels from the cell's left edge
  bool fixed = false;
  bool selected = false;      // the cursor's cell
  bool selectedFrame = false; // the lists window's white frame, 3 wide, 4 in from every edge
};

// Colours of the lists window's grids.
inline const QColor kListFixedColor{0x80, 0x80, 0xFF};
inline const QColor kCustomerFixedColor{0x80, 0xFF, 0x80};
inline const QColor kTotalRowColor{0xBB, 0xFF, 0xBB};
inline const QColor kListStripeColor{0xDF, 0xDF, 0xFF};
inline const QColor kCustomerStripeColor{0xEE, 0xFF, 0xEE};
inline const QColor kExemptRowColor{0x00, 0xFF, 0x00};
inline const QColor kSelectedColor{0xFF, 0xFF, 0x00};
inline const QColor kNavy{0x00, 0x00, 0x80};
inline const QColor kMinusColor{0xFF, 0x00, 0x00};
inline const QColor kFractionColor{0xFF, 0x00, 0xFF};

// Colours of the yearly table.
inline const QColor kYearFixedColor{128, 128, 255};
inline const QColor kYearOddRowColor{223, 223, 255};
inline const QColor kYearBalanceColor{255, 245, 240};

// What the lists window takes from the main window for its drawing.
struct ListPaintSettings {
  QColor fixedFont = Qt::white;          // `GridFixedFontColor`
  std::array<QColor, 12> columnFont{};   // `ColumnFontColor`, index = column 1 .. 11
  int decimalLength = 2;                 // the main window's `NumEdit1`, for `STR_COMMA`
};

enum class ListGrid { SG1, SGH };

// `SG1DrawCell` (listMode "入金" or "売上"; "商品" draws plain texts) and `SGHDrawCell`.
CellLook LookOfListCell(const StringGrid& grid, ListGrid which, std::string_view listMode,
                        int col, int row, const ListPaintSettings& settings);
// `SG_KDrawCell` of the lists window's customer picker.
CellLook LookOfCustomerCell(const StringGrid& grid, int col, int row);
// `TSYUUKEI.SG1DrawCell`.
CellLook LookOfYearCell(const StringGrid& grid, int col, int row, int decimalLength);

// The money cells of SG1 ("入金": column 4 of the rows from 1; "売上": columns 8 to 11 of the total
// rows and 5, 7 to 11 of the data rows) and of SGH (products = true, as "売上" but columns 8 to
// 10 of the total rows) that hold no number are emptied; an emptied column 5 also empties 9 and
// 10 of its row, 7 empties 9, 8 empties 10. True when a cell changed.
bool EmptyListNonNumbers(StringGrid& grid, std::string_view listMode, bool products);
// The yearly table: customer cells of columns 4 and up and the total row's columns 4 to 53 that
// hold no number are emptied. True when a cell changed.
bool EmptyYearNonNumbers(StringGrid& grid);

// A tax column of the yearly table (4m + 2).
inline bool IsYearTaxCol(int col) { return col >= 6 && col <= 50 && col % 4 == 2; }

}  // namespace vm::reports
