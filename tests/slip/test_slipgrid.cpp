// The slip grid without widgets: editors per column, the key tables of both editors and of the
// grid, and what a cell looks like when painted.
#include <gtest/gtest.h>

#include <string>

#include "platform/sjis.h"
#include "slip/slipgrid.h"

namespace vm {
namespace {

// Builds a grid with kSlipColumns columns and numbers each line row in column 0 from 1 upward,
// leaving row 0 empty. The default of 31 rows gives line rows 1 to 30.
StringGrid SlipGrid(int rows = 31) {
  StringGrid g(kSlipColumns, rows);
  for (int r = 1; r < rows; ++r) g.setCell(0, r, std::to_string(r));
  return g;
}

// Columns 0 and 9 to 11 have no editor, and of these only column 0 is selectable. Text editors sit
// on columns 1 to 4 and 6, and numeric editors on columns 5, 7 and 8.
TEST(SlipGridColumns, EditorsAndDecimalLengths) {
  struct Case {
    int col;
    SlipEditor editor;
    bool selectable;
  } cases[] = {
      {0, SlipEditor::None, true},     {1, SlipEditor::Text, true},     {2, SlipEditor::Text, true},
      {3, SlipEditor::Text, true},     {4, SlipEditor::Text, true},     {5, SlipEditor::Numeric, true},
      {6, SlipEditor::Text, true},     {7, SlipEditor::Numeric, true},  {8, SlipEditor::Numeric, true},
      {9, SlipEditor::None, false},    {10, SlipEditor::None, false},   {11, SlipEditor::None, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditorForColumn(c.col), c.editor) << c.col;
    EXPECT_EQ(SelectableColumn(c.col), c.selectable) << c.col;
  }
  // The numeric column 5 takes three decimals; columns 7 and 8 take two.
  EXPECT_EQ(NumericDecimalLength(5), 3);
  EXPECT_EQ(NumericDecimalLength(7), 2);
  EXPECT_EQ(NumericDecimalLength(8), 2);
  // The exempt mark is never typed into.
  EXPECT_FALSE(TextWritableColumn(3));
  // Columns 1 and 6 are text columns that may be written.
  EXPECT_TRUE(TextWritableColumn(1));
  EXPECT_TRUE(TextWritableColumn(6));
}

// ---- key tables

struct KeyCase {
  // Used only as the gtest label of the case.
  const char* name;
  SlipKey key;
  int col, row, rowCount;
  // Whether column 4 is in use. Without it, Enter from column 2 and Left from column 5 jump
  // straight between columns 2 and 5.
  bool shape;
  // These say where the text editor's caret stands; Right acts only at the end of the text and
  // Left only at its start.
  bool caretEnd, caretStart;  // text editor only
  // toCol and toRow are compared only when the expected kind is Cell or Row.
  SlipMove::Kind kind;
  int toCol, toRow;
  // In these tables it is set only when Enter leaves the last row's cost column.
  bool append;
};

// Prints the label alone, so a failing case is named rather than dumped.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class TextEditorKeys : public ::testing::TestWithParam<KeyCase> {};

// No text-editor move in this table asks for write-back.
TEST_P(TextEditorKeys, Move) {
  const KeyCase& c = GetParam();
  const SlipMove m = TextEditorKey(c.key, c.col, c.row, c.rowCount, c.shape, c.caretEnd, c.caretStart);
  EXPECT_EQ(m.kind, c.kind);
  if (c.kind == SlipMove::Cell || c.kind == SlipMove::Row) {
    EXPECT_EQ(m.col, c.toCol);
    EXPECT_EQ(m.row, c.toRow);
  }
  EXPECT_EQ(m.appendRow, c.append);
  EXPECT_FALSE(m.writeBack);
}

// Enter walks from column 1 to 2, from 2 to 4 (or to 5 without shape), and from 6 to 7. Left from
// the mark on row 5 goes to column 8 of row 4, and Left from column 4 goes to column 2. PageDown
// moves 23 rows (3 to 26 in a 41-row grid) but stops at row 30. PageUp stops at row 1. Up and Down
// at the edges are swallowed, and Alt searches only in columns 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Table, TextEditorKeys,
    ::testing::Values(
        KeyCase{"EnterNameToShape", SlipKey::Enter, 2, 3, 31, true, true, false, SlipMove::Cell, 4, 3, false},
        KeyCase{"EnterNameToQuantityWithoutShape", SlipKey::Enter, 2, 3, 31, false, true, false, SlipMove::Cell, 5, 3, false},
        KeyCase{"EnterMarkToName", SlipKey::Enter, 1, 3, 31, true, false, false, SlipMove::Cell, 2, 3, false},
        KeyCase{"EnterUnitToPrice", SlipKey::Enter, 6, 3, 31, true, false, false, SlipMove::Cell, 7, 3, false},
        KeyCase{"RightInsideTextIsTheEditors", SlipKey::Right, 2, 3, 31, true, false, false, SlipMove::None, 0, 0, false},
        KeyCase{"RightAtEndMovesAsEnter", SlipKey::Right, 4, 3, 31, true, true, false, SlipMove::Cell, 5, 3, false},
        KeyCase{"LeftInsideTextIsTheEditors", SlipKey::Left, 2, 3, 31, true, false, false, SlipMove::None, 0, 0, false},
        KeyCase{"LeftFromMarkOfFirstRowStays", SlipKey::Left, 1, 1, 31, true, false, true, SlipMove::Swallow, 0, 0, false},
        KeyCase{"LeftFromMarkToCostOfRowAbove", SlipKey::Left, 1, 5, 31, true, false, true, SlipMove::Cell, 8, 4, false},
        KeyCase{"LeftFromShapeToName", SlipKey::Left, 4, 5, 31, true, false, true, SlipMove::Cell, 2, 5, false},
        KeyCase{"LeftFromUnitToQuantity", SlipKey::Left, 6, 5, 31, true, false, true, SlipMove::Cell, 5, 5, false},
        KeyCase{"UpFromFirstRowStays", SlipKey::Up, 2, 1, 31, true, false, false, SlipMove::Swallow, 0, 0, false},
        KeyCase{"Up", SlipKey::Up, 2, 7, 31, true, false, false, SlipMove::Row, 2, 6, false},
        KeyCase{"DownOnLastRowStays", SlipKey::Down, 2, 30, 31, true, false, false, SlipMove::Swallow, 0, 0, false},
        KeyCase{"Down", SlipKey::Down, 6, 7, 31, true, false, false, SlipMove::Row, 6, 8, false},
        KeyCase{"PageDownStopsAtLastRow", SlipKey::PageDown, 2, 20, 31, true, false, false, SlipMove::Row, 2, 30, false},
        KeyCase{"PageDownBy23", SlipKey::PageDown, 2, 3, 41, true, false, false, SlipMove::Row, 2, 26, false},
        KeyCase{"PageUpStopsAtFirstRow", SlipKey::PageUp, 2, 10, 31, true, false, false, SlipMove::Row, 2, 1, false},
        KeyCase{"AltInNameSearches", SlipKey::Alt, 2, 3, 31, true, false, false, SlipMove::Search, 0, 0, false},
        KeyCase{"AltInShapeSearches", SlipKey::Alt, 4, 3, 31, true, false, false, SlipMove::Search, 0, 0, false},
        KeyCase{"AltInUnitDoesNothing", SlipKey::Alt, 6, 3, 31, true, false, false, SlipMove::None, 0, 0, false}));

class NumericEditorKeys : public ::testing::TestWithParam<KeyCase> {};

// The numeric editor is given no caret positions, so Left and Right always move the cell here.
TEST_P(NumericEditorKeys, Move) {
  const KeyCase& c = GetParam();
  const SlipMove m = NumericEditorKey(c.key, c.col, c.row, c.rowCount, c.shape);
  EXPECT_EQ(m.kind, c.kind);
  if (c.kind == SlipMove::Cell || c.kind == SlipMove::Row) {
    EXPECT_EQ(m.col, c.toCol);
    EXPECT_EQ(m.row, c.toRow);
  }
  EXPECT_EQ(m.appendRow, c.append);
  // Moves sideways write the editor's text back first.
  const bool sideways = c.key == SlipKey::Enter || c.key == SlipKey::Left || c.key == SlipKey::Right;
  EXPECT_EQ(m.writeBack, sideways);
}

// Enter or Right from the cost column goes to column 1 of the next row. On row 30, Enter also
// appends row 31, while Right stays where it is. PageUp from row 30 moves 23 rows to row 7. Delete
// clears, Backspace clears the cell and then types, and other keys stay with the editor.
INSTANTIATE_TEST_SUITE_P(
    Table, NumericEditorKeys,
    ::testing::Values(
        KeyCase{"EnterQuantityToUnit", SlipKey::Enter, 5, 3, 31, true, false, false, SlipMove::Cell, 6, 3, false},
        KeyCase{"EnterPriceToCost", SlipKey::Enter, 7, 3, 31, true, false, false, SlipMove::Cell, 8, 3, false},
        KeyCase{"EnterCostToNextLine", SlipKey::Enter, 8, 3, 31, true, false, false, SlipMove::Cell, 1, 4, false},
        KeyCase{"EnterCostOnLastLineAppends", SlipKey::Enter, 8, 30, 31, true, false, false, SlipMove::Cell, 1, 31, true},
        KeyCase{"RightCostToNextLine", SlipKey::Right, 8, 3, 31, true, false, false, SlipMove::Cell, 1, 4, false},
        KeyCase{"RightCostOnLastLineStays", SlipKey::Right, 8, 30, 31, true, false, false, SlipMove::Cell, 8, 30, false},
        KeyCase{"LeftQuantityToShape", SlipKey::Left, 5, 3, 31, true, false, false, SlipMove::Cell, 4, 3, false},
        KeyCase{"LeftQuantityToNameWithoutShape", SlipKey::Left, 5, 3, 31, false, false, false, SlipMove::Cell, 2, 3, false},
        KeyCase{"LeftPriceToUnit", SlipKey::Left, 7, 3, 31, true, false, false, SlipMove::Cell, 6, 3, false},
        KeyCase{"Down", SlipKey::Down, 7, 3, 31, true, false, false, SlipMove::Row, 7, 4, false},
        KeyCase{"PageUp", SlipKey::PageUp, 7, 30, 31, true, false, false, SlipMove::Row, 7, 7, false},
        KeyCase{"DeleteClears", SlipKey::Delete, 7, 3, 31, true, false, false, SlipMove::Clear, 0, 0, false},
        KeyCase{"BackspaceClearsCellAndTypes", SlipKey::Backspace, 7, 3, 31, true, false, false, SlipMove::ClearCellThenType, 0, 0, false},
        KeyCase{"OtherKeysAreTheEditors", SlipKey::Other, 7, 3, 31, true, false, false, SlipMove::None, 0, 0, false}));

TEST(NumericEditorKeys, OnlyLeavingTheCostForwardMayOpenTheParts) {
  // Only leaving column 8 forward, by Enter or by Right, sets afterUnitCost. Enter from column 7
  // and Left from column 8 leave it false.
  EXPECT_TRUE(NumericEditorKey(SlipKey::Enter, 8, 3, 31, true).afterUnitCost);
  EXPECT_TRUE(NumericEditorKey(SlipKey::Right, 8, 3, 31, true).afterUnitCost);
  EXPECT_FALSE(NumericEditorKey(SlipKey::Enter, 7, 3, 31, true).afterUnitCost);
  EXPECT_FALSE(NumericEditorKey(SlipKey::Left, 8, 3, 31, true).afterUnitCost);
}

// With the grid focused, Enter from column 8 or 11 goes to column 1 of the next row and appends a
// row when leaving row 30. Enter from 1 goes to 2, from 2 to 4, and from 5 to 6.
TEST(GridKeys, EnterWhileTheGridHasTheFocus) {
  struct Case {
    int col, row, rowCount;
    int toCol, toRow;
    bool append;
  } cases[] = {
      {8, 4, 31, 1, 5, false}, {11, 30, 31, 1, 31, true}, {2, 4, 31, 4, 4, false},  // 3 is stepped over
      {1, 4, 31, 2, 4, false}, {5, 4, 31, 6, 4, false},
  };
  for (const Case& c : cases) {
    const SlipMove m = GridEnterKey(c.col, c.row, c.rowCount);
    EXPECT_EQ(m.kind, SlipMove::Cell);
    EXPECT_EQ(m.col, c.toCol) << c.col;
    EXPECT_EQ(m.row, c.toRow) << c.col;
    EXPECT_EQ(m.appendRow, c.append) << c.col;
  }
}

TEST(GridKeys, AppendedRowIsNumbered) {
  // Appending to the default 31-row grid gives 32 rows, and the new row 31 is numbered "31" like
  // the rest.
  StringGrid g = SlipGrid();
  AppendNumberedRow(g);
  EXPECT_EQ(g.rowCount(), 32);
  EXPECT_EQ(g.cell(0, 31), "31");
}

// ---- painting

class SlipCellLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Columns 2 and 7 get their own font colours, and (1,1) becomes the current cell.
    colors_.columnFont[2] = 0x00112233;
    colors_.columnFont[7] = 0x00445566;
    grid_.setCol(1);
    grid_.setRow(1);
  }
  // decimals defaults to 2, the decimal length of columns 7 and 8.
  SlipCellLook Look(int col, int row, int decimals = 2) { return LookOfSlipCell(grid_, col, row, colors_, decimals); }
  StringGrid grid_ = SlipGrid();
  SlipGridColors colors_;
};

// On column 7 a number is grouped by thousands and rounded to the given decimals, so 1.125 with 2
// decimals becomes 1.13. A fraction picks fuchsia even when the number is negative; a whole
// negative number is red; anything else keeps the column colour. Text that is not a number is
// shown as stored. Every case is right aligned.
TEST_F(SlipCellLookTest, NumbersAreGroupedAndColouredBySign) {
  struct Case {
    const char* cell;
    int decimals;
    const char* shown;
    uint32_t color;
  } cases[] = {
      {"1234567", 2, "1,234,567", 0x00445566},   // the column's colour
      {"-1500", 2, "-1,500", 0x000000FF},        // red
      {"1.125", 2, "1.13", 0x00FF00FF},          // fuchsia
      {"1.125", 3, "1.125", 0x00FF00FF},
      {"-2.5", 2, "-2.5", 0x00FF00FF},           // decimals win over the sign
      {"", 2, "", 0x00445566},
      {"abc", 2, "abc", 0x00445566},             // no number: shown as it stands
  };
  for (const Case& c : cases) {
    grid_.setCell(7, 3, c.cell);
    const SlipCellLook l = Look(7, 3, c.decimals);
    EXPECT_EQ(l.text, c.shown) << c.cell;
    EXPECT_EQ(l.textColor, c.color) << c.cell;
    EXPECT_EQ(l.align, CellAlign::Right);
  }
  EXPECT_EQ(grid_.cell(7, 3), "abc");  // painting never changes a cell
}

// Row 3 is white and row 2 takes the stripe colour. A "1" in column 3 makes its row lime on any
// column, over the stripe too, as row 4 column 9 shows. Only the current cell (1,1) is selected;
// name text aligns left, and columns 1 and 6 are centred.
TEST_F(SlipCellLookTest, BackgroundsStripesExemptAndSelection) {
  grid_.setCell(3, 5, "1");
  grid_.setCell(3, 4, "1");
  grid_.setCell(2, 1, "x");
  EXPECT_EQ(Look(2, 3).background, kColorWhite);
  EXPECT_EQ(Look(2, 2).background, colors_.stripe);
  EXPECT_EQ(Look(2, 5).background, kColorLime);  // exempt on an odd row
  EXPECT_EQ(Look(9, 4).background, kColorLime);  // exempt beats the stripe
  EXPECT_TRUE(Look(1, 1).selected);
  EXPECT_FALSE(Look(2, 1).selected);
  EXPECT_EQ(Look(2, 1).textColor, 0x00112233u);
  EXPECT_EQ(Look(2, 1).align, CellAlign::Left);
  EXPECT_EQ(Look(1, 1).align, CellAlign::Centre);
  EXPECT_EQ(Look(6, 1).align, CellAlign::Centre);
}

// Row 0 uses the fixed background and font and is centred. Column 0 shows the row number. Column
// 11 shows one decimal and a percent sign, so "50" becomes "50.0%".
TEST_F(SlipCellLookTest, FixedCellsAndRates) {
  grid_.setCell(5, 0, sj("数量"));
  const SlipCellLook header = Look(5, 0);
  EXPECT_EQ(header.text, sj("数量"));
  EXPECT_EQ(header.background, colors_.fixed);
  EXPECT_EQ(header.textColor, colors_.fixedFont);
  EXPECT_EQ(header.align, CellAlign::Centre);
  EXPECT_EQ(Look(0, 7).text, "7");
  grid_.setCell(11, 3, "66.6");
  EXPECT_EQ(Look(11, 3).text, "66.6%");
  grid_.setCell(11, 3, "50");
  EXPECT_EQ(Look(11, 3).text, "50.0%");
}

// A cell that is not a number, such as "1,5", is emptied together with what is derived from it.
// Column 5 empties both 9 and 10, column 7 empties only 9, and column 8 empties only 10. The name
// cell is untouched.
TEST(RepairNumberCells, NoNumberEmptiesTheCellAndWhatDependsOnIt) {
  struct Case {
    int col;
    bool amountKept, costAmountKept;
  } cases[] = {{5, false, false}, {7, false, true}, {8, true, false}};
  for (const Case& c : cases) {
    StringGrid g = SlipGrid();
    g.setRowCells(2, {"2", "", sj("品"), "", "", "2", "", "150", "100", "300", "200", "66.6"});
    g.setCell(c.col, 2, "1,5");
    EXPECT_TRUE(RepairNumberCells(g));
    EXPECT_EQ(g.cell(c.col, 2), "") << c.col;
    EXPECT_EQ(!g.cell(9, 2).empty(), c.amountKept) << c.col;
    EXPECT_EQ(!g.cell(10, 2).empty(), c.costAmountKept) << c.col;
    EXPECT_EQ(g.cell(2, 2), sj("品"));
  }
  // "x%" in column 11 is emptied, while "-3.5" counts as a number and stays. The return value is
  // true only when something changed, so the second pass returns false.
  StringGrid g = SlipGrid();
  g.setCell(11, 4, "x%");
  g.setCell(5, 4, "-3.5");
  EXPECT_TRUE(RepairNumberCells(g));
  EXPECT_EQ(g.cell(11, 4), "");
  EXPECT_EQ(g.cell(5, 4), "-3.5");
  EXPECT_FALSE(RepairNumberCells(g));
}

}  // namespace
}  // namespace vm
