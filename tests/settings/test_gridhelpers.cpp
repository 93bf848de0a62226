/*
 * Tests the grid helpers that find the last used row, insert, delete and renumber rows, and sort
 * rows by a column. Grids are built with a header in row 0 and numbers or tags in column 0. Most
 * helpers treat a row as empty when nothing past column 0 is filled, so many cases put text in
 * column 0 alone to show that it is ignored. Expected values are compared in UTF-8 after
 * converting back from the grid's CP932 cells.
 */
#include "settings/gridhelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "platform/stringgrid.h"

namespace vm {
namespace {

using Row = std::vector<std::string>;

// A grid with a header row and the given data rows (UTF-8 in the test, CP932 in the grid);
// rows beyond the data are empty.
StringGrid MakeGrid(int cols, int rows, const std::vector<Row>& data) {
  StringGrid g(cols, rows);
  // The header texts "h0", "h1", ... let tests check that row 0 is never moved or renumbered.
  for (int c = 0; c < cols; ++c) g.setCell(c, 0, "h" + std::to_string(c));
  for (size_t r = 0; r < data.size(); ++r)
    for (size_t c = 0; c < data[r].size(); ++c)
      g.setCell(static_cast<int>(c), static_cast<int>(r + 1), sj(data[r][c]));
  return g;
}

// A slip row: column 0 the number, the item name in column 2, optional text in another column.
Row SlipRow(int n, const std::string& name, int col = 2) {
  // Twelve columns, so a test can place text in the last column, 11, to show it counts as data.
  Row r(12);
  r[0] = std::to_string(n);
  r[col] = name;
  return r;
}

std::string Cell(const StringGrid& g, int c, int r) { return utf8(g.cell(c, r)); }

std::vector<std::string> Column(const StringGrid& g, int c) {
  std::vector<std::string> out;
  // Starts at row 1, so the result has rowCount() - 1 entries and leaves out the header.
  for (int r = 1; r < g.rowCount(); ++r) out.push_back(Cell(g, c, r));
  return out;
}

// --- finding used rows -------------------------------------------------------------------

TEST(GridRows, EndGyoIgnoresHeaderAndColumnZero) {
  StringGrid headerOnly = MakeGrid(12, 10, {});
  // With only the header, no data row is found and the result is 0, not -1 or 1.
  EXPECT_EQ(END_GYO(headerOnly), 0);
  EXPECT_EQ(SG_GYOKAZU(headerOnly), 0);

  StringGrid g = MakeGrid(12, 10, {SlipRow(1, "a"), SlipRow(2, "b")});
  g.setCell(0, 9, "9");  // only column 0 in the last row
  EXPECT_EQ(END_GYO(g), 2);
  g.setCell(11, 6, "x");
  // The scan does not stop at the first empty row. Row 6, with text only in column 11, becomes the
  // end, while row 9, with only column 0 filled, was ignored.
  EXPECT_EQ(END_GYO(g), 6);
  EXPECT_EQ(SG_GYOKAZU(g), 6);
}

TEST(GridRows, KaraChk2LooksPastColumnZero) {
  StringGrid g = MakeGrid(12, 5, {{"1"}, SlipRow(2, "a"), SlipRow(3, "z", 11)});
  // Row 1 holds only its number, so it counts as empty. Row 3 holds text only in column 11, so it
  // does not. A one-column grid has nothing past column 0, so every row in it counts as empty.
  EXPECT_TRUE(KARA_CHK2(g, 1));
  EXPECT_FALSE(KARA_CHK2(g, 2));
  EXPECT_FALSE(KARA_CHK2(g, 3));
  EXPECT_TRUE(KARA_CHK2(g, 4));
  StringGrid one(1, 3);
  one.setCell(0, 1, "x");
  EXPECT_TRUE(KARA_CHK2(one, 1));
}

TEST(GridRows, SgKaraLastRowWithDataWhateverColumnZeroHolds) {
  std::vector<Row> data;
  for (int i = 1; i <= 5; ++i) data.push_back(SlipRow(i, "item"));
  StringGrid g = MakeGrid(12, 31, data);
  for (int r = 6; r < 31; ++r) g.setCell(0, r, std::to_string(r));
  // Rows 6 to 30 hold only their numbers, so the last used row stays 5.
  EXPECT_EQ(SG_KARA(g), 5);
  EXPECT_EQ(SG_KARA(MakeGrid(12, 31, {})), 0);
  // Text in the last column alone still makes the row used.
  g.setCell(11, 8, "50.0");
  EXPECT_EQ(SG_KARA(g), 8);
}

TEST(GridRows, SgKaraCellHoldingCommasIsData) {
  StringGrid g = MakeGrid(12, 6, {SlipRow(1, "a")});
  // A cell holding commas is ordinary text to SG_KARA, not an empty saved line.
  g.setCell(2, 3, ",,,,,,,,,,,,");
  EXPECT_EQ(SG_KARA(g), 3);
}

struct EndCase {
  const char* name;
  std::vector<int> dataRows;
  int want;
};

class EndHanteiTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndHanteiTest, SetsLastDataRow) {
  StringGrid g = MakeGrid(12, 31, {});
  for (int r = 1; r < 31; ++r) g.setCell(0, r, std::to_string(r));
  for (int r : GetParam().dataRows) g.setCell(5, r, "1");
  // Presetting -7 shows that End_Hantei writes the global itself rather than leaving an old value.
  // The "gap" case shows that empty rows 5 and 6 do not stop the search before row 7.
  LastDataRow = -7;
  End_Hantei(g);
  EXPECT_EQ(LastDataRow, GetParam().want);
  LastDataRow = -7;
  // ENDHANTEI sets the same global and returns true only when a data row exists.
  EXPECT_EQ(ENDHANTEI(g), GetParam().want > 0);
  EXPECT_EQ(LastDataRow, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndHanteiTest,
                         ::testing::Values(EndCase{"gap", {1, 2, 3, 4, 7}, 7},
                                           EndCase{"empty", {}, 0},
                                           EndCase{"first_only", {1}, 1},
                                           EndCase{"last_row", {30}, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridRows, EndHanteiWithoutCaptionsStaysAtZero) {
  StringGrid g(12, 5);
  // Here LastDataRow is not preset, so the test relies on ENDHANTEI writing 0.
  EXPECT_FALSE(ENDHANTEI(g));
  EXPECT_EQ(LastDataRow, 0);
}

// --- editing rows ------------------------------------------------------------------------

TEST(GridEdit, InsertMovesRowsDownWithTheirColumnZero) {
  std::vector<Row> data;
  for (int i = 1; i <= 9; ++i) data.push_back(SlipRow(i, "r" + std::to_string(i)));
  StringGrid g = MakeGrid(12, 10, data);
  // Inserting at row 3 adds one row and clears row 3 in every column. Rows 3 to 9 move down with
  // their old column-0 numbers, since insertion does not renumber. Rows above and the header stay
  // put.
  SG_INS(g, 3);
  ASSERT_EQ(g.rowCount(), 11);
  for (int c = 0; c < 12; ++c) EXPECT_EQ(g.cell(c, 3), "") << c;
  for (int i = 3; i <= 9; ++i) {
    EXPECT_EQ(Cell(g, 0, i + 1), std::to_string(i));
    EXPECT_EQ(Cell(g, 2, i + 1), "r" + std::to_string(i));
  }
  EXPECT_EQ(Cell(g, 2, 2), "r2");
  EXPECT_EQ(Cell(g, 0, 0), "h0");
}

TEST(GridEdit, InsertLeavesHeightsAndCursorInTheirPlaces) {
  std::vector<Row> data;
  for (int i = 1; i <= 5; ++i) data.push_back(SlipRow(i, "r" + std::to_string(i)));
  StringGrid g = MakeGrid(12, 6, data);
  g.setRowHeight(4, 40);
  g.setRow(4);
  SG_INS(g, 2);
  // Row heights and the current row stay with their indexes rather than their contents. Row 4
  // keeps height 40 although it now shows r3.
  EXPECT_EQ(g.rowHeight(4), 40);
  EXPECT_EQ(g.rowHeight(5), g.defaultRowHeight());
  EXPECT_EQ(g.row(), 4);
  EXPECT_EQ(Cell(g, 2, 4), "r3");
  EXPECT_EQ(Cell(g, 2, 6), "r5");
}

TEST(GridEdit, InsertAtTheEnd) {
  StringGrid g = MakeGrid(3, 3, {{"1", "a", "b"}, {"2", "c", "d"}});
  // An index equal to the old row count appends an empty row at the end.
  SG_INS(g, 3);
  ASSERT_EQ(g.rowCount(), 4);
  EXPECT_EQ(Cell(g, 1, 2), "c");
  EXPECT_EQ(Cell(g, 1, 3), "");
}

struct DelCase {
  int rows;
  int wantRows;
};

class SgDelTest : public ::testing::TestWithParam<DelCase> {};

TEST_P(SgDelTest, MovesFollowersUpAndKeepsOrGrowsCount) {
  const int n = GetParam().rows;
  std::vector<Row> data;
  for (int i = 1; i < n; ++i) data.push_back({std::to_string(i), "r" + std::to_string(i)});
  StringGrid g = MakeGrid(2, n, data);
  SG_DEL(g, 4);
  // Deleting row 4 moves the following rows up and leaves blank rows at the bottom, column 0
  // included. In these cases, grids of 20 and 26 rows end one row longer, while 27 and 30 keep
  // their count.
  ASSERT_EQ(g.rowCount(), GetParam().wantRows);
  EXPECT_EQ(Cell(g, 1, 3), "r3");
  for (int r = 4; r < n - 1; ++r) EXPECT_EQ(Cell(g, 1, r), "r" + std::to_string(r + 1));
  for (int r = n - 1; r < g.rowCount(); ++r) {
    EXPECT_EQ(Cell(g, 0, r), "") << r;
    EXPECT_EQ(Cell(g, 1, r), "") << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, SgDelTest,
                         ::testing::Values(DelCase{20, 21}, DelCase{26, 27}, DelCase{27, 27},
                                           DelCase{30, 30}));

TEST(GridEdit, DeleteRenumbersOnlyWhenAsked) {
  StringGrid g = MakeGrid(3, 6, {{"1", "a"}, {"2", "b"}, {"3", "c"}});
  SG_DEL(g, 1);
  // Without renumbering, the old numbers "2" and "3" move up unchanged.
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"2", "3", "", "", "", ""}));
  SG_DEL(g, 1, true);
  // With renumbering, every row below the header is numbered, empty ones too. The grid has now
  // grown twice, from 6 rows to 8, so there are seven numbers.
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(Cell(g, 1, 1), "c");
}

TEST(GridEdit, SgNumNumbersEveryDataRow) {
  StringGrid g = MakeGrid(3, 5, {{"x", "a"}});
  // Column 0 is overwritten on every row, the "x" and the empty rows included, while the header
  // keeps "h0".
  SG_NUM(g);
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(Cell(g, 0, 0), "h0");
}

// --- sorting -----------------------------------------------------------------------------

TEST(GridSort, CollationPutsDigitsLatinKanaBeforeKanji) {
  const std::vector<std::string> ascending = {"1", "a", "B", "c", "あ", "イ", "う", "漢"};
  for (size_t i = 0; i + 1 < ascending.size(); ++i)
    EXPECT_LT(CollateCompare(sj(ascending[i]), sj(ascending[i + 1])), 0)
        << ascending[i] << " < " << ascending[i + 1];
  // The comparison ignores case, and an empty key sorts before any text.
  EXPECT_EQ(CollateCompare("abc", "ABC"), 0);
  EXPECT_LT(CollateCompare(sj("ワ"), sj("輪")), 0);
  EXPECT_LT(CollateCompare("", "0"), 0);
}

TEST(GridSort, Sort3DescendingEmptyRowsLastColumnZeroMoves) {
  StringGrid g = MakeGrid(10, 8,
                          {{"1001", "ア", "アイダ"}, {"1002", "カ", "カトウ"}, {"1003", "サ", "佐藤"},
                           {"1004", "ア", "abc"}});
  // Descending: kanji sort first and Latin last, and rows with an empty key fall below all keyed
  // rows. Column 0 moves with its row and is not renumbered.
  SORT3(g, 2);
  EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"佐藤", "カトウ", "アイダ", "abc", "", "", ""}));
  EXPECT_EQ(Column(g, 0),
            (std::vector<std::string>{"1003", "1002", "1001", "1004", "", "", ""}));
}

TEST(GridSort, Sort2DescendingAndRenumbered) {
  StringGrid g = MakeGrid(4, 6,
                          {{"1", "2007/01/05", "x"}, {"2", "2007/03/01", "y"},
                           {"3", "2006/12/31", "z"}});
  // Equal-width dates compare correctly as text. Unlike SORT3, SORT2 renumbers column 0
  // afterwards, empty rows included.
  SORT2(g, 1);
  EXPECT_EQ(Column(g, 1),
            (std::vector<std::string>{"2007/03/01", "2007/01/05", "2006/12/31", "", ""}));
  EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"y", "x", "z", "", ""}));
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(GridSort, Sort5AscendingRowsWithoutReadingLast) {
  StringGrid g = MakeGrid(10, 9,
                          {{"1001", "", "無読"}, {"1002", "ﾔﾏ", "山田"}, {"1003", "ｱｵ", "青木"},
                           {"1004", "", "二番"}, {"1005", "AB", "英字"}, {"1006", "12", "数字"}});
  g.setCell(0, 8, "x");  // an empty row below keeps its place
  // Ascending on column 1: digits, then Latin, then half-width kana. Rows with an empty key
  // follow, in an order the test leaves open. Row 8, with only column 0 filled, is not data, so it
  // stays where it is.
  Sort5(1, g);
  const auto keys = Column(g, 1);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
            (std::vector<std::string>{"12", "AB", "ｱｵ", "ﾔﾏ"}));
  EXPECT_EQ(keys[4], "");
  EXPECT_EQ(keys[5], "");
  const std::string last2 = Cell(g, 2, 5) + Cell(g, 2, 6);
  EXPECT_TRUE(last2 == "無読二番" || last2 == "二番無読") << last2;
  EXPECT_EQ(Cell(g, 0, 3), "1003");  // column 0 moves with its row
  EXPECT_EQ(Cell(g, 0, 8), "x");
}

TEST(GridSort, Sort5WithAGapLosesNoRow) {
  StringGrid g = MakeGrid(3, 6, {{"1", "b", "B"}, {"", "", ""}, {"3", "a", "A"}});
  // The empty row 2 in the middle is moved below the keyed rows instead of being dropped.
  Sort5(1, g);
  EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"A", "B", "", "", ""}));
}

TEST(GridSort, SortNumericByCodeEmptyRowsCleared) {
  StringGrid g = MakeGrid(10, 8,
                          {{"1003", "c", "C"}, {"1001", "a", "A1"}, {"1002", "b", "B"},
                           {"1001", "a", "A2"}});
  g.setCell(0, 6, "77");  // a code without data: an empty row
  // Codes are compared as numbers, and the duplicate 1001 rows keep their input order (A1 before
  // A2). Row 6, whose only filled cell is column 0, is cleared.
  SORT_NUMERIC(g, 0);
  EXPECT_EQ(Column(g, 0), (std::vector<std::string>{"1001", "1001", "1002", "1003", "", "", ""}));
  EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"A1", "A2", "B", "C", "", "", ""}));
}

TEST(GridSort, SortNumericKeepsRowsHoldingTheLowestValue) {
  // A customer whose code cell is empty or no number counts as 0; it is kept, not cleared.
  StringGrid g = MakeGrid(4, 7,
                          {{"1002", "b", "B"}, {"", "x", "NoCode"}, {"-5", "n", "Neg"},
                           {"abc", "y", "Text"}, {"1001", "a", "A"}});
  // An empty or non-numeric code counts as 0, so -5 comes first. NoCode and Text tie at 0 and keep
  // their input order.
  SORT_NUMERIC(g, 0);
  EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"Neg", "NoCode", "Text", "A", "B", ""}));
}

}  // namespace
}  // namespace vm
