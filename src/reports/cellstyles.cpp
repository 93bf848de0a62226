/*
 * Computes how each cell of the lists grid, the customer picker and the yearly table is drawn,
 * from the grid's text, position and cursor alone, and empties money cells whose text does not
 * read as a number. Each look starts from a background for fixed, striped or plain cells and the
 * raw text. A helper per column kind then sets the alignment, the formatted text and the colour.
 * `CommaRight` also keeps the colour `MIGIYOSE` gives, so that `Select` can keep it on the yellow
 * cursor cell. The Empty... functions scan rows in parts for suspect rows, using `PlainDecimal` as
 * a quick accept, then empty the bad cells along with the amounts derived from them.
 */
#include "reports/cellstyles.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "platform/inparts.h"
#include "platform/numfmt.h"
#include "platform/sjis.h"
#include "reports/paylist.h"
#include "reports/saleslist.h"
#include "settings/cellpaint.h"

namespace vm::reports {

namespace {

bool In(int v, std::initializer_list<int> set) {
  for (int x : set)
    if (x == v) return true;
  return false;
}

// `MIGIYOSE`'s own colours win over the colour the cell was given.
std::optional<QColor> MigiyoseColour(const std::string& shown) {
  // `MIGIYOSE` is asked only for a font colour, with an empty rectangle; its red maps to
  // `kMinusColor`, any other colour it returns maps to `kFractionColor`, and no colour keeps the
  // caller's colour.
  if (const auto c = MIGIYOSE(CellRect{}, shown, 0).fontColor)
    return *c == kPaintRed ? kMinusColor : kFractionColor;
  return std::nullopt;
}

// *Comma right*: `STR_COMMA` right-aligned; a text that is no number looks empty.
void CommaRight(CellLook& look, const std::string& text, int decimals, const QColor& colour,
                std::optional<QColor>& migi) {
  // A text that `STR_COMMA` refuses is drawn empty while the cell keeps its text; `migi` is judged
  // on the shown text, not the raw one.
  const auto shown = STR_COMMA(text, decimals);
  look.text = shown ? *shown : std::string();
  look.place = Place::Right;
  look.textColor = colour;
  migi = MigiyoseColour(look.text);
  if (migi) look.textColor = *migi;
}

// *Percentage*: "##0.0" and "%", centred; blank when empty or no number.
void Percentage(CellLook& look, const std::string& text, const QColor& colour) {
  const auto shown = CENTERPAR_TEXT(text);
  look.text = shown ? *shown : std::string();
  look.place = Place::Centre;
  look.textColor = colour;
}

void Centred(CellLook& look, const QColor& colour) {
  look.place = Place::Centre;
  look.textColor = colour;
}

void LeftIn(CellLook& look, int inset, const QColor& colour) {
  look.place = Place::Left;
  look.leftInset = inset;
  look.textColor = colour;
}

// Yellow background, with black text unless `MigiyoseColour` gave a colour, so that colour
// survives the cursor.
void Select(CellLook& look, const std::optional<QColor>& migi, bool frame) {
  look.background = kSelectedColor;
  look.textColor = migi.value_or(QColor(Qt::black));
  look.selectedFrame = frame;
}

// Data cells of the sales layout, on SG1 and SGH alike.
void SalesData(CellLook& look, const StringGrid& g, int col, int row, const ListPaintSettings& s,
               std::optional<QColor>& migi) {
  const std::string& t = g.cell(col, row);
  // A row whose `kSItem` cell is exactly "1" gets `kExemptRowColor`; the helpers below change only
  // the text, colour and alignment, so this background stays.
  if (g.cell(kSItem, row) == "1") look.background = kExemptRowColor;
  // `columnFont` is indexed by column number; only columns 1 to 11 use it, and column 0 or any
  // column past 11 falls back to black.
  const QColor colour = col >= 1 && col <= 11 ? s.columnFont[static_cast<size_t>(col)] : QColor(Qt::black);
  look.textColor = colour;
  if (In(col, {kSQty, kSPrice, kSCost, kSAmount, kSCostAmount, kSProfit})) {
    CommaRight(look, t, s.decimalLength, colour, migi);
  } else if (col == kSSlip) {
    const std::string& cls = g.cell(kSTaxClass, row);
    // The `kSSlip` column ignores the column font and takes its colour from the same row's
    // tax-class text: "内税" gives blue, "非税" or "一括" gives red, anything else gives black.
    const QColor c = cls == sj("内税")                         ? QColor(Qt::blue)
                     : (cls == sj("非税") || cls == sj("一括")) ? QColor(Qt::red)
                                                                : QColor(Qt::black);
    Centred(look, c);
  } else if (In(col, {kSDate, kSUnit, kSCode, kSTaxClass})) {
    Centred(look, colour);
  } else if (In(col, {kSItem, kSShape, kSName, kSStaff})) {
    LeftIn(look, 2, colour);
  } else if (col == kSRatio) {
    Percentage(look, t, colour);
  }
}

// Fixed cells of the sales layout below row 0 (SG1) or of row 1 (SGH).
void SalesTotals(CellLook& look, const std::string& t, int col, bool products,
                 const ListPaintSettings& s, std::optional<QColor>& migi) {
  // The money range relies on the columns' numeric order: it runs from `kSCost` to `kSProfit` on
  // SG1 and stops at `kSCostAmount` on SGH. The staff column gets its inset only on SG1.
  const int lastMoney = products ? kSCostAmount : kSProfit;
  if (col >= kSCost && col <= lastMoney) CommaRight(look, t, s.decimalLength, kNavy, migi);
  else if (col == kSItem || col == kSPrice) Centred(look, kNavy);
  else if (col == kSRatio) Percentage(look, t, kNavy);
  else if (col == kSStaff && !products) LeftIn(look, 4, s.fixedFont);
  else Centred(look, s.fixedFont);
}

}  // namespace

CellLook LookOfListCell(const StringGrid& g, ListGrid which, std::string_view listMode, int col,
                        int row, const ListPaintSettings& s) {
  CellLook look;
  const std::string& t = g.cell(col, row);
  look.text = t;
  const int fr = g.fixedRows();
  // Rows 1 to fixedRows-1 are total rows and row 0 is the heading; with a single fixed row there
  // is no total row.
  const bool totalRow = row >= 1 && row < fr;
  look.fixed = row < fr || col < g.fixedCols();
  if (look.fixed) {
    look.background = totalRow ? kTotalRowColor : kListFixedColor;
  } else {
    // Even data rows are striped. Only non-fixed cells can be selected, so the cursor never
    // highlights a heading or a total.
    look.background = row % 2 == 0 ? kListStripeColor : QColor(Qt::white);
    look.selected = col == g.col() && row == g.row();
  }
  std::optional<QColor> migi;
  const bool products = which == ListGrid::SGH;
  // Payment mode applies to SG1 only; SGH always draws as the sales layout whatever `listMode`
  // says, and any other SG1 mode keeps the raw text and the background set above.
  if (!products && listMode == sj("入金")) {
    if (look.fixed) {
      const QColor colour = totalRow ? QColor(Qt::black) : QColor(Qt::white);
      // Total rows draw black on `kTotalRowColor`, while the heading and fixed columns draw white.
      // The amount column is formatted outside row 0, columns up to 9 are centred, and later ones
      // stay left-aligned.
      if (col == kPAmount && row > 0) CommaRight(look, t, s.decimalLength, colour, migi);
      else if (col <= 9) Centred(look, colour);
      else look.textColor = colour;
    } else if (col == kPAmount) {
      CommaRight(look, t, s.decimalLength, Qt::black, migi);
    } else if (In(col, {kPHidden, kPNote, kPName})) {
      LeftIn(look, 2, Qt::black);
    } else if (In(col, {kPDate, kPKind, kPDue, kPCode, kPNumber})) {
      Centred(look, Qt::black);
    }
  } else if (products || listMode == sj("売上")) {
    if (!look.fixed) SalesData(look, g, col, row, s, migi);
    else if (row == 0 || (products && row != 1)) Centred(look, s.fixedFont);
    else SalesTotals(look, t, col, products, s, migi);
  }
  // Applied last, so its yellow and black override whatever the column helpers set, keeping only
  // the colour from `MigiyoseColour`.
  if (look.selected) Select(look, migi, true);
  return look;
}

CellLook LookOfCustomerCell(const StringGrid& g, int col, int row) {
  CellLook look;
  look.text = g.cell(col, row);
  look.fixed = row < g.fixedRows() || col < g.fixedCols();
  if (look.fixed) {
    look.background = kCustomerFixedColor;
    // Fixed cells return before the cursor test, so a fixed picker cell is never drawn selected.
    if (col <= 1) Centred(look, Qt::black);
    else LeftIn(look, 4, Qt::black);
    return look;
  }
  if (row % 2 == 0) look.background = kCustomerStripeColor;
  if (col == 1 || col == 4) Centred(look, Qt::black);
  else LeftIn(look, 2, Qt::black);
  look.selected = col == g.col() && row == g.row();
  if (look.selected) Select(look, std::nullopt, true);
  return look;
}

CellLook LookOfYearCell(const StringGrid& g, int col, int row, int decimals) {
  CellLook look;
  const std::string& t = g.cell(col, row);
  look.text = t;
  // Fixed here comes from constants (two heading rows, four key columns), not from the grid's
  // `fixedRows` or `fixedCols`.
  look.fixed = row < 2 || col < 4;
  std::optional<QColor> migi;
  auto money = [&](const QColor& colour) {
    if (IsYearTaxCol(col)) {
      const auto shown = STR_COMMA(t, decimals);
      // Tax columns put their formatted text X in parentheses as "(X)", and an empty or refused
      // text draws nothing. `MigiyoseColour` then judges the parenthesised text.
      look.text = shown && !shown->empty() ? "(" + *shown + ")" : std::string();
      look.place = Place::Right;
      look.textColor = colour;
      migi = MigiyoseColour(look.text);
      if (migi) look.textColor = *migi;
    } else {
      CommaRight(look, t, decimals, colour, migi);
    }
  };
  // Row 0, and column 0 of every row below the total row, share the heading colours and return
  // before any cursor highlight.
  if (row == 0 || (row >= 2 && col == 0)) {
    look.background = kYearFixedColor;
    Centred(look, Qt::white);
    return look;
  }
  if (row == 1) {
    // Row 1 is the total row: the key columns are centred, columns 4 to 53 are formatted as money,
    // and anything past 53 is only coloured.
    look.background = QColor(187, 255, 187);
    if (col < 4) Centred(look, kNavy);
    else if (col <= 53) money(kNavy);
    else look.textColor = kNavy;
    return look;
  }
  // Odd customer rows are striped. The balance colour replaces the stripe on column 4 and on any
  // column whose heading, read from CP932, contains "残高".
  look.background = row % 2 ? kYearOddRowColor : QColor(Qt::white);
  if (col < 4) {
    if (col == 3) LeftIn(look, 4, Qt::black);
    else Centred(look, col == 2 ? QColor(Qt::blue) : QColor(Qt::black));
    return look;
  }
  if (col == 4 || fromSjis(g.cell(col, 0)).contains(QString::fromUtf8("残高")))
    look.background = kYearBalanceColor;
  money(Qt::black);
  look.selected = col == g.col() && row == g.row();
  // Unlike the lists window, the yearly table sets no `selectedFrame` on the cursor cell.
  if (look.selected) {
    look.background = kSelectedColor;
    look.textColor = migi.value_or(QColor(Qt::black));
  }
  return look;
}

namespace {
// Up to 18 characters: an optional "-", digits, and at most one "." between digits.
bool PlainDecimal(std::string_view t) {
  // The minus is dropped before the length check, so "-" alone is refused and the 18-character
  // limit counts only what follows it.
  if (!t.empty() && t.front() == '-') t.remove_prefix(1);
  if (t.empty() || t.size() > 18) return false;
  // One pass: digits, with at most one point that has a digit on either side.
  size_t point = std::string_view::npos;
  for (size_t i = 0; i < t.size(); ++i) {
    // The subtraction wraps through unsigned char, so only '0' to '9' give 0 to 9; '.' gives 254
    // and falls through to the point test.
    if (static_cast<unsigned char>(t[i] - '0') <= 9) continue;
    if (t[i] != '.' || point != std::string_view::npos) return false;
    point = i;
  }
  // With no point, `point` stays npos, which passes both tests. "12.5" has its point at 2 and
  // passes; ".5" fails at position 0, and "12." fails because the point is the last character.
  return point != 0 && point + 1 != t.size();
}
}  // namespace

bool EmptyListNonNumbers(StringGrid& g, std::string_view listMode, bool products) {
  bool changed = false;
  auto empty = [&](int col, int row) {
    // An already empty cell is left alone and does not count as a change.
    if (g.cell(col, row).empty()) return;
    g.setCell(col, row, std::string());
    changed = true;
  };
  // What STR_COMMA refuses: a text that is no number (read without formatting it; a short
  // plain decimal, as the lists write their amounts, is one at sight).
  auto bad = [&](int col, int row) {
    const CellText t = g.cell(col, row);
    // An empty cell is never bad. A plain decimal skips the conversion; anything else is bad only
    // if `TryStrToFloat` refuses it.
    if (t.empty() || PlainDecimal(t)) return false;
    double v = 0;
    return !TryStrToFloat(t, v);
  };
  if (!products && listMode == sj("入金")) {
    for (int r = 1; r < g.rowCount(); ++r)
      if (bad(kPAmount, r)) empty(kPAmount, r);
    return changed;
  }
  // SG1 in any mode other than payment or sales is left untouched; SGH (`products`) always takes
  // the sales path.
  if (!products && listMode != sj("売上")) return false;
  // The rows are read in parts at once for a cell that is no number (the lists write numbers,
  // so this finds few); those rows are then put right one by one. Rows the list has still to
  // make will hold the numbers it makes them from.
  const int rows = g.rowCount();
  // Part index i stands for row 1 + i, so row 0 is never read; a grid with no rows gives a count
  // of 0 instead of a negative size.
  const auto parts = InPartsResults<std::vector<int>>(static_cast<size_t>(std::max(rows - 1, 0)), 20000,
                                                      [&](size_t begin, size_t end) {
    std::vector<int> found;
    for (size_t i = begin; i < end; ++i) {
      const int r = 1 + static_cast<int>(i);
      // A deferred row is not read, so none of its cells is checked here or emptied below.
      if (g.rowDeferred(r)) continue;
      for (int c : {kSQty, kSPrice, kSCost, kSAmount, kSCostAmount, kSProfit})
        if (bad(c, r)) {
          // One bad cell is enough to mark the row; the second pass rechecks each money column of
          // it.
          found.push_back(r);
          break;
        }
    }
    return found;
  });
  std::vector<int> suspects;
  for (const std::vector<int>& found : parts) suspects.insert(suspects.end(), found.begin(), found.end());
  for (int r : suspects) {
    const bool total = r < g.fixedRows();
    const int lastTotal = products ? kSCostAmount : kSProfit;
    for (int c : {kSQty, kSPrice, kSCost, kSAmount, kSCostAmount, kSProfit}) {
      // Total rows are cleared only over the range `SalesTotals` formats (cost to profit, or to
      // cost amount on SGH); their quantity and price cells stay as they are.
      if (total && (c < kSCost || c > lastTotal)) continue;
      if (!bad(c, r)) continue;
      empty(c, r);
      // Clearing a source value clears the values derived from it: quantity clears amount and cost
      // amount, price clears amount, and cost clears cost amount. A cleared derived cell is then
      // empty, so its own turn in this loop finds nothing bad.
      if (c == kSQty) {
        empty(kSAmount, r);
        empty(kSCostAmount, r);
      } else if (c == kSPrice) {
        empty(kSAmount, r);
      } else if (c == kSCost) {
        empty(kSCostAmount, r);
      }
    }
  }
  return changed;
}

bool EmptyYearNonNumbers(StringGrid& g) {
  bool changed = false;
  for (int r = 1; r < g.rowCount(); ++r) {
    // The total row is checked up to column 53 and other rows up to 52, both capped at the grid's
    // column count; `STR_COMMA` with 2 decimals decides what counts as a number.
    const int last = r == 1 ? 53 : 52;
    for (int c = 4; c <= last && c < g.colCount(); ++c) {
      if (STR_COMMA(g.cell(c, r), 2)) continue;
      g.setCell(c, r, std::string());
      changed = true;
    }
  }
  return changed;
}

}  // namespace vm::reports
