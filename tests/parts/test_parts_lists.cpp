// The parts lists, the row commands of the parts grid and the transfer of parts into the slip,
// without widgets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "settings/gridhelpers.h"
#include "settings/settings_fixture.h"
#include "settings/textfile.h"
#include "parts/partslists.h"

namespace vm {
namespace {

using test::ProgramFolderTest;

StringGrid EmptyParts() {
  // The empty parts grid the tests start from: kPartsColumns columns and 31 rows, prepared by
  // SG2_HAKUSI.
  StringGrid g(kPartsColumns, 31);
  SG2_HAKUSI(g);
  return g;
}

// A part row: item name, shape, unit, unit price, unit cost (other columns empty).
void PutPart(StringGrid& g, int row, const std::string& name, const std::string& shape = "",
             const std::string& unit = "", const std::string& price = "",
             const std::string& cost = "") {
  // Only these five columns are set; the number, marks, quantity, amounts and rate are left as
  // they were.
  g.setCell(kPartItemName, row, name);
  g.setCell(kPartShape, row, shape);
  g.setCell(kPartUnit, row, unit);
  g.setCell(kPartUnitPrice, row, price);
  g.setCell(kPartUnitCost, row, cost);
}

// Splits on CR LF. A final CR LF adds no empty entry, and a trailing piece without one is still
// kept.
std::vector<std::string> FileLines(const std::string& bytes) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < bytes.size()) {
    size_t e = bytes.find("\r\n", p);
    if (e == std::string::npos) {
      out.push_back(bytes.substr(p));
      break;
    }
    out.push_back(bytes.substr(p, e - p));
    p = e + 2;
  }
  return out;
}

class PartsListFile : public ProgramFolderTest {};

// A field holding a blank or a comma is written in quotes, with inner quotes doubled, and every
// other field is written bare. Each line has 12 fields, and empty rows are written as well, so 30
// rows give 30 lines. Reading the file back restores every cell, so blanks, commas, quotes and
// Shift JIS text survive the round trip.
TEST_F(PartsListFile, RoundTripKeepsCommasQuotesBlanksAndShiftJis) {
  StringGrid g = EmptyParts();
  PutPart(g, 1, sj("鉄骨 H形"), "100,200", sj("本"), "12000", "9000");
  PutPart(g, 2, "say \"hi\"", "", "", "", "");
  g.setCell(kPartCategoryMark, 2, "A");
  g.setCell(kPartExemptMark, 4, "1");
  g.setCell(kPartRate, 1, "75.0");
  ASSERT_TRUE(BUHIN_KAKIDASI(g, 3, 5));

  const std::string bytes = Get("BUHIN3_5.LST");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  const auto lines = FileLines(bytes);
  ASSERT_EQ(lines.size(), 30u);  // empty rows are written too
  EXPECT_EQ(lines[0], "1,,\"" + sj("鉄骨 H形") + "\",,\"100,200\",," + sj("本") + ",12000,9000,,,75.0");
  EXPECT_EQ(lines[1], "2,A,\"say \"\"hi\"\"\",,,,,,,,,");
  EXPECT_EQ(lines[2], "3,,,,,,,,,,,");

  StringGrid back = EmptyParts();
  ASSERT_EQ(SG_YOMIKOMI(back, ProgramFile("BUHIN3_5.LST")), PartsLoad::Loaded);
  ASSERT_EQ(back.rowCount(), 31);
  for (int r = 1; r <= 30; ++r)
    for (int c = 0; c < kPartsColumns; ++c)
      EXPECT_EQ(back.cell(c, r), g.cell(c, r)) << "cell " << c << "," << r;
}

TEST_F(PartsListFile, LineFieldsGoToColumnsAndTheRowNumberIsReplaced) {
  // The file's row number 5 is replaced by the grid row 1. The other fields go to the columns of
  // the same index.
  Put("BUHIN1_1.LST", "5,," + sj("鉄骨") + ",,H-100,," + sj("本") + ",12000,9000,,,75.0\r\n");
  StringGrid g = EmptyParts();
  ASSERT_EQ(SG_YOMIKOMI(g, ProgramFileAnyCase(PartsListFileName(1, 1))), PartsLoad::Loaded);
  const std::vector<std::string> want = {"1", "", sj("鉄骨"), "", "H-100", "", sj("本"),
                                         "12000", "9000", "", "", "75.0"};
  EXPECT_EQ(g.rowCells(1), want);
  EXPECT_EQ(g.rowCount(), 31);
  EXPECT_EQ(g.cell(0, 30), "30");
}

// A blank outside quotes ends a field just as a comma does. "steel bar" therefore becomes two
// fields: "bar" lands in the exempt column and every later field moves one column right.
TEST_F(PartsListFile, UnquotedBlankInHandEditedFileSplitsTheName) {
  Put("BUHIN1_1.LST", "1,,steel bar,,,,m,100,80,,,\r\n");
  StringGrid g = EmptyParts();
  SG_YOMIKOMI(g, ProgramFile("BUHIN1_1.LST"));
  EXPECT_EQ(g.cell(kPartItemName, 1), "steel");
  EXPECT_EQ(g.cell(kPartExemptMark, 1), "bar");
  EXPECT_EQ(g.cell(kPartUnitPrice, 1), "m");  // every later field shifted by one
}

// A missing list resets the grid to 31 numbered, empty rows, however many rows it had, and no file
// is created in the program folder.
TEST_F(PartsListFile, MissingFileShowsThirtyEmptyRowsAndCreatesNothing) {
  StringGrid g = EmptyParts();
  PutPart(g, 3, "left over");
  g.setRowCount(50);
  EXPECT_EQ(SG_YOMIKOMI(g, ProgramFileAnyCase(PartsListFileName(7, 7))), PartsLoad::Missing);
  EXPECT_EQ(g.rowCount(), 31);
  EXPECT_EQ(g.cell(kPartItemName, 3), "");
  EXPECT_EQ(g.cell(0, 30), "30");
  EXPECT_EQ(OtherEntries(""), 0);
}

// Forty lines grow the grid to 41 rows. That is below the limit, so the list is neither full nor
// overflowing.
TEST_F(PartsListFile, LongListsGrowOnReadAndAreNeverCutOnWrite) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += std::to_string(i) + ",,p" + std::to_string(i) + "\r\n";
  Put("BUHIN2_2.LST", text);
  StringGrid g = EmptyParts();
  SG_YOMIKOMI(g, ProgramFile("BUHIN2_2.LST"));
  EXPECT_EQ(g.rowCount(), 41);
  EXPECT_EQ(g.cell(kPartItemName, 40), "p40");
  EXPECT_FALSE(PartsListOverflows(g));
  EXPECT_FALSE(PartsListFull(g));

  // Rows beyond 301: written only when none of them holds a part, else the file stays whole.
  struct Case {
    const char* name;
    int rows;          // data rows in the grid
    int filled;        // rows 1..filled hold a part
    int farPart;       // one more part in this row (0: none)
    bool overflows;
    size_t wantLines;  // lines in the file afterwards
  } cases[] = {
      {"exactly 301", 301, 301, 0, false, 301},
      {"302 rows, the last empty", 302, 301, 0, false, 301},
      {"302 filled rows", 302, 302, 0, true, 40},
      {"320 rows, one part far down", 320, 1, 310, true, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("BUHIN2_2.LST", text);
    StringGrid big = EmptyParts();
    big.setRowCount(c.rows + 1);
    for (int r = 1; r <= c.filled; ++r) PutPart(big, r, "x" + std::to_string(r));
    if (c.farPart) PutPart(big, c.farPart, "far");
    EXPECT_EQ(PartsListOverflows(big), c.overflows);
    EXPECT_TRUE(PartsListFull(big));
    ASSERT_TRUE(BUHIN_KAKIDASI(big, 2, 2));
    const auto lines = FileLines(Get("BUHIN2_2.LST"));
    EXPECT_EQ(lines.size(), c.wantLines);
    EXPECT_EQ(lines[0], c.overflows ? "1,,p1" : "1,,x1,,,,,,,,,");
  }
}

// A file of 305 parts loads whole into 306 rows. Because it overflows, an edit is never saved, and
// the file stays byte for byte as read.
TEST_F(PartsListFile, AReadListOfMoreThan301PartsIsNotWrittenBack) {
  std::string text;
  for (int i = 1; i <= 305; ++i) text += std::to_string(i) + ",,p" + std::to_string(i) + "\r\n";
  Put("BUHIN5_5.LST", text);
  StringGrid g = EmptyParts();
  SG_YOMIKOMI(g, ProgramFile("BUHIN5_5.LST"));
  EXPECT_EQ(g.rowCount(), 306);
  EXPECT_EQ(g.cell(kPartItemName, 305), "p305");
  EXPECT_TRUE(PartsListOverflows(g));
  g.setCell(kPartItemName, 1, "edited");
  ASSERT_TRUE(BUHIN_KAKIDASI(g, 5, 5));
  EXPECT_EQ(Get("BUHIN5_5.LST"), text);
}

// At 300 rows, both an insert and a drop of a slip line add a row. At 301 rows or more, both are
// refused and the list, its last row included, stays unchanged. After a successful insert,
// PartsDeleteRow takes the row out again so the drop starts from the same count.
TEST(PartsRows, AFullListRefusesInsertAndDropUnchanged) {
  StringGrid s(12, 31);
  s.setRowCells(2, {"2", "", "nut", "", "M6", "", "pc", "1000", "755", "", "", ""});
  struct Case {
    const char* name;
    int rows;
    bool refused;
  } cases[] = {{"300 rows take one more", 300, false}, {"301 rows are full", 301, true},
               {"a longer read list", 305, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringGrid p = EmptyParts();
    p.setRowCount(c.rows + 1);
    for (int r = 1; r <= c.rows; ++r) PutPart(p, r, "x" + std::to_string(r));
    const std::vector<std::string> last = p.rowCells(c.rows);
    const bool inserted = SG2_INSERT(p, 5);
    EXPECT_EQ(inserted, !c.refused);
    if (inserted) PartsDeleteRow(p, 5);
    EXPECT_EQ(p.rowCount(), c.rows + 1);
    const bool dropped = DropSlipLineIntoParts(s, 2, p, 5);
    EXPECT_EQ(dropped, !c.refused);
    EXPECT_EQ(p.rowCount(), c.rows + 1 + (dropped ? 1 : 0));
    EXPECT_EQ(p.cell(kPartItemName, 5), dropped ? "nut" : "x5");
    if (c.refused) { EXPECT_EQ(p.rowCells(c.rows), last); }
  }
}

// List 0/0 means no current list: the write reports success and writes nothing.
TEST_F(PartsListFile, NoCurrentListWritesNothing) {
  StringGrid g = EmptyParts();
  EXPECT_TRUE(BUHIN_KAKIDASI(g, 0, 0));
  EXPECT_EQ(OtherEntries(""), 0);
}

// The list is found whatever the case of its name, and the write goes back into that same file. No
// second file with the upper-case name appears beside it.
TEST_F(PartsListFile, NameIsFoundRegardlessOfCaseAndWrittenBackToTheSameFile) {
  Put("buhin4_7.Lst", "1,,bolt\r\n");
  StringGrid g = EmptyParts();
  ASSERT_EQ(SG_YOMIKOMI(g, ProgramFileAnyCase(PartsListFileName(4, 7))), PartsLoad::Loaded);
  EXPECT_EQ(g.cell(kPartItemName, 1), "bolt");
  g.setCell(kPartItemName, 1, "nut");
  ASSERT_TRUE(BUHIN_KAKIDASI(g, 4, 7));
  EXPECT_EQ(OtherEntries("buhin4_7.Lst"), 0);  // no second file beside it
  EXPECT_EQ(FileLines(Get("buhin4_7.Lst"))[0], "1,,nut,,,,,,,,,");
}

// An injected write fault makes the write fail and leaves the old list in place.
TEST_F(PartsListFile, FailedWriteLeavesTheOldList) {
  Put("BUHIN1_2.LST", "1,,old\r\n");
  StringGrid g = EmptyParts();
  PutPart(g, 1, "new");
  SetReplaceFaultForTest(ReplaceFault::Write);
  std::string error;
  EXPECT_FALSE(BUHIN_KAKIDASI(g, 1, 2, &error));
  SetReplaceFaultForTest(ReplaceFault::None);
  EXPECT_EQ(Get("BUHIN1_2.LST"), "1,,old\r\n");
}

// Only the first 20 of 25 lines are taken, each kept whole, leading blank included. A missing
// category file gives an empty optional.
TEST_F(PartsListFile, CategoryNamesTakeTheFirstTwentyLinesWhole) {
  std::string text;
  for (int i = 1; i <= 25; ++i) text += " name " + std::to_string(i) + "\r\n";
  Put("BUMON3.LST", text);
  const auto names = ReadCategoryNames(3);
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), 20u);
  EXPECT_EQ((*names)[0], " name 1");
  EXPECT_FALSE(ReadCategoryNames(4));
}

// ---- row commands

TEST(PartsRows, DeleteRowKeepsThirtyRowsOrShrinksLongerLists) {
  // In a list of 30 rows, deleting shifts the later rows up and leaves row 30 empty, so the count
  // stays at 31. A longer list loses one row. Deleting row 30 only empties it. Column 0 is
  // renumbered down to the last row afterwards.
  struct Case {
    int rows, filled, deleted, wantRows, wantLastFilled;
  } cases[] = {
      {31, 30, 5, 31, 29},  // all 30 filled: row 30 becomes empty
      {36, 35, 5, 35, 34},  // 35 rows: one row less
      {31, 30, 30, 31, 29},  // the last row is only emptied
  };
  for (const Case& c : cases) {
    StringGrid g(kPartsColumns, c.rows);
    SG_NUM(g);
    for (int r = 1; r <= c.filled; ++r) PutPart(g, r, "p" + std::to_string(r));
    PartsDeleteRow(g, c.deleted);
    EXPECT_EQ(g.rowCount(), c.wantRows) << c.rows << "/" << c.deleted;
    int lastFilled = 0;
    for (int r = 1; r < g.rowCount(); ++r)
      if (!g.cell(kPartItemName, r).empty()) lastFilled = r;
    EXPECT_EQ(lastFilled, c.wantLastFilled);
    if (c.deleted < c.filled) {
      EXPECT_EQ(g.cell(kPartItemName, c.deleted), "p" + std::to_string(c.deleted + 1));
    }
    EXPECT_EQ(g.cell(0, g.rowCount() - 1), std::to_string(g.rowCount() - 1));
  }
}

// Inserting adds a row. The new row is empty apart from its number, and the rows below move down
// and are renumbered.
TEST(PartsRows, InsertOpensAnEmptyNumberedRow) {
  StringGrid g = EmptyParts();
  PutPart(g, 1, "a");
  PutPart(g, 2, "b");
  SG2_INSERT(g, 2);
  EXPECT_EQ(g.rowCount(), 32);
  EXPECT_EQ(g.cell(kPartItemName, 2), "");
  EXPECT_EQ(g.cell(0, 2), "2");
  EXPECT_EQ(g.cell(kPartItemName, 3), "b");
  EXPECT_EQ(g.cell(0, 31), "31");
}

// Pasting replaces the whole row with comma text: the first field becomes the row number, a quoted
// field keeps its blank, and fields past the 12th are dropped. The rate is worked out from price
// and cost, so 755 / 1000 gives 75.5. Empty text clears the row apart from its number.
TEST(PartsRows, PasteFillsTheRowRenumbersAndComputesTheRate) {
  StringGrid g = EmptyParts();
  PutPart(g, 4, "old", "old shape");
  PartsPasteRow(g, 4, "9,X,\"a b\",,,,kg,1000,755,,,,extra,fields");
  EXPECT_EQ(g.cell(0, 4), "4");
  EXPECT_EQ(g.cell(kPartCategoryMark, 4), "X");
  EXPECT_EQ(g.cell(kPartItemName, 4), "a b");
  EXPECT_EQ(g.cell(kPartShape, 4), "");
  EXPECT_EQ(g.cell(kPartRate, 4), "75.5");
  PartsPasteRow(g, 4, "");
  EXPECT_EQ(g.rowCells(4), std::vector<std::string>({"4", "", "", "", "", "", "", "", "", "", "", ""}));
}

// The rate is cost / price × 100 with one decimal, truncated, so 1 / 3 gives 33.3. Any earlier
// value is always replaced. It becomes empty when price or cost is zero, empty or not a number,
// and also for 999999 over 1000.
TEST(PartsRows, RateFollowsPriceAndCost) {
  struct Case {
    const char* price;
    const char* cost;
    const char* rate;
  } cases[] = {
      {"0", "500", ""},        {"1000", "999999", ""}, {"1000", "755", "75.5"},
      {"3", "1", "33.3"},      {"1000", "0", ""},      {"", "500", ""},
      {"abc", "500", ""},      {"1000", "-", ""},
  };
  for (const Case& c : cases) {
    StringGrid g = EmptyParts();
    g.setCell(kPartRate, 1, "stale");
    g.setCell(kPartUnitPrice, 1, c.price);
    g.setCell(kPartUnitCost, 1, c.cost);
    SG2_GENKARITU(g, 1);
    EXPECT_EQ(g.cell(kPartRate, 1), c.rate) << c.price << " / " << c.cost;
  }
}

// The first box asks Yes/No, and a No ends there. Only a second Yes empties the grid, which then
// returns to 31 rows with the cursor at row 1, column 1.
TEST(PartsRows, DeleteAllNeedsTwoYesAnswers) {
  struct Case {
    std::vector<MsgResult> answers;
    size_t boxes;
    bool emptied;
  } cases[] = {
      {{MsgResult::No}, 1, false},
      {{MsgResult::Yes, MsgResult::No}, 2, false},
      {{MsgResult::Yes, MsgResult::Yes}, 2, true},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dlg;
    dlg.answers.assign(c.answers.begin(), c.answers.end());
    StringGrid g = EmptyParts();
    g.setRowCount(40);
    PutPart(g, 12, "kept?");
    g.setRow(12);
    if (ConfirmDeleteAllParts()) PartsDeleteAll(g);
    ASSERT_EQ(dlg.boxes.size(), c.boxes);
    EXPECT_EQ(dlg.texts()[0], "表示している部品を全行一括削除します。\r\n");
    EXPECT_EQ(dlg.boxes[0].buttons, MsgButtons::YesNo);
    if (c.boxes > 1) {
      EXPECT_EQ(dlg.texts()[1], "\r\nほんとうに削除してよろしいですか？");
    }
    EXPECT_EQ(g.cell(kPartItemName, 12).empty(), c.emptied);
    EXPECT_EQ(g.rowCount(), c.emptied ? 31 : 40);
    if (c.emptied) {
      EXPECT_EQ(g.row(), 1);
      EXPECT_EQ(g.col(), 1);
    }
  }
}

// Rows are ordered by item name, and a row with no name sorts first. A row with neither a name nor
// a shape is dropped, even when it has a price. Each row moves with all its cells. The grid
// returns to 31 numbered rows.
TEST(PartsRows, SortOrdersByItemNameAndDropsRowsWithoutNameAndShape) {
  StringGrid g = EmptyParts();
  PutPart(g, 2, "pear", "", "", "300");
  PutPart(g, 5, "", "only shape");
  PutPart(g, 7, "Apple");
  PutPart(g, 9, "", "", "", "999");  // a price alone is not kept
  PutPart(g, 20, "banana");
  PartsSort(g);
  EXPECT_EQ(g.rowCount(), 31);
  EXPECT_EQ(g.cell(kPartShape, 1), "only shape");  // no name sorts first
  EXPECT_EQ(g.cell(kPartItemName, 2), "Apple");
  EXPECT_EQ(g.cell(kPartItemName, 3), "banana");
  EXPECT_EQ(g.cell(kPartItemName, 4), "pear");
  EXPECT_EQ(g.cell(kPartUnitPrice, 4), "300");  // the row moves whole
  for (int r = 5; r <= 30; ++r) {
    EXPECT_TRUE(g.cell(kPartUnitPrice, r).empty()) << r;
    EXPECT_EQ(g.cell(0, r), std::to_string(r));
  }
}

// When no row has an item name, sorting removes nothing: both the shape-only row and the
// price-only row stay.
TEST(PartsRows, SortWithoutAnyItemNameDeletesNothing) {
  StringGrid g = EmptyParts();
  PutPart(g, 3, "", "shape");
  g.setCell(kPartUnitPrice, 8, "5");
  PartsSort(g);
  int prices = 0, shapes = 0;
  for (int r = 1; r <= 30; ++r) {
    prices += !g.cell(kPartUnitPrice, r).empty();
    shapes += !g.cell(kPartShape, r).empty();
  }
  EXPECT_EQ(prices, 1);
  EXPECT_EQ(shapes, 1);
}

// ---- transfer into the slip

StringGrid Slip() {
  // A slip grid numbered 1 to 30, without titles.
  StringGrid s(12, 31);
  for (int r = 1; r <= 30; ++r) s.setCell(0, r, std::to_string(r));
  return s;
}

StringGrid OnePart() {
  // One part filling all 12 columns, with the cursor on it, so each test can see which columns
  // reach the slip.
  StringGrid p = EmptyParts();
  p.setRowCells(1, {"1", "C", "bolt", "1", "M8", "7", "pc", "120", "80", "840", "560", "66.6"});
  p.setRow(1);
  return p;
}

TEST(PartsTransfer, CopyGoesToTheRightLineInEachMode) {
  struct Case {
    const char* name;
    std::vector<int> filledLines;
    int cursor;
    bool insertMode;
    int wantLine;     // where the part lands (= the cursor afterwards)
    int wantRows;
    int movedFrom, movedTo;  // a former line that moved (0: none)
  } cases[] = {
      {"empty slip, line 1", {}, 1, true, 1, 31, 0, 0},
      {"empty line 3 after data", {1}, 3, true, 3, 32, 0, 0},
      {"insert at line 4", {1, 2, 3, 4, 5}, 4, true, 4, 32, 4, 5},
      {"next line after 4", {1, 2, 3, 4, 5}, 4, false, 5, 32, 5, 6},
      {"line 1 holds data", {1}, 1, true, 1, 32, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringGrid s = Slip();
    for (int l : c.filledLines) s.setCell(2, l, "line" + std::to_string(l));
    s.setRow(c.cursor);
    const StringGrid p = OnePart();
    const int line = CopyPartIntoSlip(p, s, c.insertMode);
    EXPECT_EQ(line, c.wantLine);
    EXPECT_EQ(s.row(), c.wantLine);
    EXPECT_EQ(s.rowCount(), c.wantRows);
    EXPECT_EQ(s.cell(2, line), "bolt");
    if (c.movedFrom) {
      EXPECT_EQ(s.cell(2, c.movedTo), "line" + std::to_string(c.movedFrom));
    }
    EXPECT_EQ(s.cell(0, line), std::to_string(line));
    EXPECT_EQ(s.cell(0, s.rowCount() - 1), std::to_string(s.rowCount() - 1));
  }
}

// Only name, exempt mark, shape, unit, price and cost are copied. The category, quantity, amounts
// and rate of the part are left out.
TEST(PartsTransfer, CopyTakesNameExemptShapeUnitPriceCostOnly) {
  StringGrid s = Slip();
  const StringGrid p = OnePart();
  const int line = CopyPartIntoSlip(p, s, true);
  const std::vector<std::string> want = {"1", "", "bolt", "1", "M8", "", "pc", "120", "80", "", "", ""};
  EXPECT_EQ(s.rowCells(line), want);
}

TEST(PartsTransfer, CopyingAnEmptyPartStillOpensALine) {
  StringGrid s = Slip();
  s.setCell(2, 1, "first");
  s.setRow(1);
  StringGrid p = EmptyParts();
  p.setRow(3);
  const int line = CopyPartIntoSlip(p, s, false);
  EXPECT_EQ(line, 2);
  EXPECT_TRUE(SlipLineEmpty(s, 2));
  EXPECT_EQ(s.rowCount(), 32);
}

TEST(PartsTransfer, DropCopiesWithoutExemptMarkAndMovesTheCursorDown) {
  struct Case {
    bool insertMode;
    int cursor, dropLine, wantLine, wantCursor;
  } cases[] = {
      {true, 2, 3, 3, 3},
      {false, 2, 3, 4, 5},
  };
  for (const Case& c : cases) {
    StringGrid s = Slip();
    for (int l = 1; l <= 5; ++l) s.setCell(2, l, "line" + std::to_string(l));
    s.setRow(c.cursor);
    const StringGrid p = OnePart();
    const int line = DropPartIntoSlip(p, 1, s, c.dropLine, c.insertMode);
    EXPECT_EQ(line, c.wantLine);
    const std::vector<std::string> want = {std::to_string(line), "", "bolt", "", "M8", "", "pc",
                                           "120", "80", "", "", ""};
    EXPECT_EQ(s.rowCells(line), want);
    EXPECT_EQ(s.row(), c.wantCursor);
  }
}

TEST(PartsTransfer, DropOnTheLastLineKeepsTheCursorInTheGrid) {
  StringGrid s = Slip();
  s.setRow(30);
  const StringGrid p = OnePart();
  DropPartIntoSlip(p, 1, s, 30, false);
  EXPECT_EQ(s.rowCount(), 32);
  EXPECT_EQ(s.row(), 31);
}

// The slip line becomes part row 2 and the old row 2 moves to 3. Name, shape, unit, price, cost
// and rate are kept. Category, exempt mark, quantity and amounts are not, and column 0 takes the
// new row number.
TEST(PartsTransfer, SlipLineDroppedOnPartsBecomesANewPart) {
  StringGrid s = Slip();
  s.setRowCells(2, {"2", "C", "nut", "1", "M6", "3", "pc", "1000", "755", "3000", "2265", "75.5"});
  StringGrid p = EmptyParts();
  PutPart(p, 1, "a");
  PutPart(p, 2, "b");
  DropSlipLineIntoParts(s, 2, p, 2);
  const std::vector<std::string> want = {"2", "", "nut", "", "M6", "", "pc", "1000", "755", "", "", "75.5"};
  EXPECT_EQ(p.rowCells(2), want);
  EXPECT_EQ(p.cell(kPartItemName, 3), "b");
  EXPECT_EQ(p.rowCount(), 32);
}

// ---- widths

class PartsWidths : public ProgramFolderTest {};

// Six lines of key and width, each ending in CR LF. DefaultPartsWidths with false hides the shape
// column, which is stored as -1.
TEST_F(PartsWidths, SaveWritesSixLinesWithHiddenAsMinusOne) {
  StringGrid g = EmptyParts();
  DefaultPartsWidths(g, false);
  ASSERT_TRUE(SavePartsWidths(g));
  EXPECT_EQ(utf8(Get("SEL_WIDTH3.INI")),
            "[品名幅]=466\r\n[寸法幅]=-1\r\n[単位幅]=35\r\n[単価幅]=60\r\n[原単価幅]=60\r\n[原価率幅]=39\r\n");
}

// Only the first three characters of a value count, so 1200 becomes 120. A value that is not a
// number falls back to the default of 35. An empty value leaves the width as it was. The stray "x"
// before the price key still yields 75.
TEST_F(PartsWidths, LoadTakesThreeCharactersAndFallsBackToDefaults) {
  Put("SEL_WIDTH3.INI", sj("[品名幅]=1200\r\n[寸法幅]=-1\r\n[単位幅]=ab\r\nx[単価幅]=75\r\n[原単価幅]=\r\n"));
  StringGrid g = EmptyParts();
  DefaultPartsWidths(g, true);
  g.setColWidth(kPartUnit, 99);
  g.setColWidth(kPartUnitCost, 77);
  ASSERT_TRUE(LoadPartsWidths(g));
  EXPECT_EQ(g.colWidth(kPartItemName), 120);
  EXPECT_EQ(g.colWidth(kPartShape), -1);  // hidden
  EXPECT_EQ(g.colWidth(kPartUnit), 35);  // no number: the default
  EXPECT_EQ(g.colWidth(kPartUnitPrice), 75);
  EXPECT_EQ(g.colWidth(kPartUnitCost), 77);  // empty value: unchanged
  EXPECT_EQ(g.colWidth(kPartRate), 39);
}

// A missing file reports false and leaves every width as it was.
TEST_F(PartsWidths, MissingFileChangesNothing) {
  StringGrid g = EmptyParts();
  g.setColWidth(kPartItemName, 300);
  EXPECT_FALSE(LoadPartsWidths(g));
  EXPECT_EQ(g.colWidth(kPartItemName), 300);
}

// ---- bars

TEST(PartsBars, LayoutsCycleAndHideTheButtonsBeyondTheirRows) {
  // Three steps of NextLayout starting from Wide come back to Wide. Buttons sit 95 apart, and the
  // second row of buttons starts at top 26. Wide holds 10 buttons per row. Middle puts button 8
  // first in its second row and hides button 15. Narrow puts button 12 sixth in its second row and
  // hides button 13.
  BarLayout l = BarLayout::Wide;
  for (int i = 0; i < 3; ++i) l = NextLayout(LayoutOfWidth(GeometryOf(l).width));
  EXPECT_EQ(l, BarLayout::Wide);
  EXPECT_EQ(NextLayout(BarLayout::Wide), BarLayout::Middle);

  struct Case {
    BarLayout layout;
    int button;
    bool shown;
    int left, top;
  } cases[] = {
      {BarLayout::Wide, 1, true, 11, 2},     {BarLayout::Wide, 10, true, 11 + 9 * 95, 2},
      {BarLayout::Wide, 11, true, 11, 26},   {BarLayout::Wide, 20, true, 11 + 9 * 95, 26},
      {BarLayout::Middle, 8, true, 20, 26},  {BarLayout::Middle, 15, false, 0, 0},
      {BarLayout::Narrow, 12, true, 20 + 5 * 95, 26}, {BarLayout::Narrow, 13, false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto place = ButtonPlaceOf(c.layout, c.button);
    ASSERT_EQ(place.has_value(), c.shown) << c.button;
    if (place) {
      EXPECT_EQ(place->left, c.left) << c.button;
      EXPECT_EQ(place->top, c.top) << c.button;
    }
  }
  // The setting values of the layouts chosen for widths 997, 632 and 715.
  EXPECT_EQ(LayoutSettingValue(LayoutOfWidth(997)), "0");
  EXPECT_EQ(LayoutSettingValue(LayoutOfWidth(632)), "1");
  EXPECT_EQ(LayoutSettingValue(LayoutOfWidth(715)), "2");
  EXPECT_EQ(GeometryOf(BarLayout::Middle).modeLeft, 690);
  EXPECT_EQ(GeometryOf(BarLayout::Narrow).modeLeft, 602);
}

}  // namespace
}  // namespace vm
