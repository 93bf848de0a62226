// Line operations of the slip grid and the item-name search over stored slip lines.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/filestream.h"
#include "platform/scripted_dialogs.h"
#include "platform/sjis.h"
#include "settings/commatext.h"
#include "slip/slipgrid.h"
#include "store/records.h"

namespace vm {
namespace {

StringGrid SlipGrid(int rows = 31) {
  StringGrid g(kSlipColumns, rows);
  for (int r = 1; r < rows; ++r) g.setCell(0, r, std::to_string(r));
  return g;
}

void ExpectNumbered(const StringGrid& g) {
  for (int r = 1; r < g.rowCount(); ++r) EXPECT_EQ(g.cell(0, r), std::to_string(r)) << "row " << r;
}

TEST(InsertLine, MovesTheLinesBelowDownRenumbered) {
  StringGrid g = SlipGrid();
  for (int r = 1; r <= 30; ++r) g.setCell(2, r, "item" + std::to_string(r));
  g.setRow(5);
  InsertLine(g);
  EXPECT_EQ(g.rowCount(), 32);
  ExpectNumbered(g);
  EXPECT_EQ(g.cell(2, 4), "item4");
  EXPECT_EQ(g.cell(2, 5), "");
  EXPECT_EQ(g.cell(2, 6), "item5");
  EXPECT_EQ(g.cell(2, 31), "item30");
  EXPECT_EQ(g.row(), 5);
}

TEST(DeleteLine, KeepsThirtyDataLinesAndShrinksLongerGrids) {
  struct Case {
    int rows;       // RowCount before
    int rowsAfter;  // RowCount after
  } cases[] = {{31, 31}, {33, 32}, {32, 31}};
  for (const Case& c : cases) {
    StringGrid g = SlipGrid(c.rows);
    for (int r = 1; r < c.rows; ++r) g.setCell(2, r, "item" + std::to_string(r));
    g.setRow(3);
    DeleteLine(g);
    EXPECT_EQ(g.rowCount(), c.rowsAfter) << c.rows;
    ExpectNumbered(g);
    EXPECT_EQ(g.cell(2, 3), "item4");
    EXPECT_EQ(g.cell(2, g.rowCount() - 1), c.rows == 31 ? "" : "item" + std::to_string(c.rows - 1))
        << c.rows;
  }
  // The last line of a 30-line slip comes back empty and numbered 30.
  StringGrid g = SlipGrid();
  g.setCell(2, 30, "last");
  g.setRow(30);
  DeleteLine(g);
  EXPECT_EQ(g.rowCount(), 31);
  EXPECT_EQ(g.cell(2, 30), "");
  EXPECT_EQ(g.cell(0, 30), "30");
}

TEST(ClipboardLines, CopiedLinePastesIntoAnotherLine) {
  StringGrid g = SlipGrid();
  const std::vector<std::string> line = {"4", "A", sj("ボルト, 六角"), "1", "M8", "2", sj("本"), "150", "100",
                                         "300", "200", "66.6"};
  g.setRowCells(4, line);
  const std::string clip = LineClipboardText(g, 4);
  g.setRowCells(9, {"9", "x", "y", "z", "w", "1", "u", "1", "1", "1", "1", "1"});
  PasteLine(g, 9, clip);
  std::vector<std::string> expected = line;
  expected[0] = "9";
  EXPECT_EQ(g.rowCells(9), expected);
  // Fewer fields leave the rest empty; an empty clipboard empties the line.
  PasteLine(g, 9, "1,B,name");
  EXPECT_EQ(g.rowCells(9), (std::vector<std::string>{"9", "B", "name", "", "", "", "", "", "", "", "", ""}));
  PasteLine(g, 9, "");
  EXPECT_EQ(g.rowCells(9), (std::vector<std::string>{"9", "", "", "", "", "", "", "", "", "", "", ""}));
}

TEST(ExemptMark, OnlyALineWithAnAmountIsMarked) {
  StringGrid g = SlipGrid();
  ToggleExemptMark(g, 2);
  EXPECT_EQ(g.cell(3, 2), "");
  g.setCell(9, 2, "300");
  ToggleExemptMark(g, 2);
  EXPECT_EQ(g.cell(3, 2), "1");
  ToggleExemptMark(g, 2);
  EXPECT_EQ(g.cell(3, 2), "");
}

TEST(Indent, IndentThenUnindentRestoresEveryName) {
  StringGrid g = SlipGrid();
  g.setCell(2, 1, sj("見出し"));
  g.setCell(1, 1, "A");  // a category line is left alone
  g.setCell(2, 2, sj("部品"));
  g.setCell(2, 4, "bolt");  // row 3 is an empty line within the data
  const StringGrid before = g;
  IndentItemNames(g);
  EXPECT_EQ(g.cell(2, 1), sj("見出し"));
  EXPECT_EQ(g.cell(2, 2), sj("　部品"));
  EXPECT_EQ(g.cell(2, 3), sj("　"));
  EXPECT_EQ(g.cell(2, 4), sj("　bolt"));
  EXPECT_EQ(g.cell(2, 5), "");  // below the last data line
  UnindentItemNames(g);
  for (int r = 1; r < g.rowCount(); ++r) EXPECT_EQ(g.rowCells(r), before.rowCells(r)) << r;
  UnindentItemNames(g);  // nothing left to take away
  EXPECT_EQ(g.cell(2, 2), sj("部品"));
}

TEST(Numbering, RunningNumbersUpToTheEndMark) {
  StringGrid g = SlipGrid();
  g.setCell(2, 1, sj("りんご"));
  g.setCell(2, 2, "  pear ");
  g.setCell(1, 3, sj("＃"));
  g.setCell(2, 3, sj("注記"));
  g.setCell(2, 4, sj("みかん"));
  g.setCell(1, 5, sj("＠"));
  g.setCell(2, 5, sj("以下余白"));
  g.setCell(2, 6, sj("後ろ"));
  NumberItemNames(g);
  EXPECT_EQ(g.cell(2, 1), sj("1．りんご"));
  EXPECT_EQ(g.cell(2, 2), sj("2．pear"));
  EXPECT_EQ(g.cell(1, 3), "#");
  EXPECT_EQ(g.cell(2, 3), sj("注記"));
  EXPECT_EQ(g.cell(2, 4), sj("3．みかん"));
  EXPECT_EQ(g.cell(1, 5), "@");
  EXPECT_EQ(g.cell(2, 5), sj("以下余白"));
  EXPECT_EQ(g.cell(2, 6), sj("後ろ"));
  const StringGrid once = g;
  NumberItemNames(g);  // the old numbers are taken off first
  for (int r = 1; r < g.rowCount(); ++r) EXPECT_EQ(g.rowCells(r), once.rowCells(r)) << r;
}

TEST(Numbering, CategoryMarksInsteadOfNumbers) {
  StringGrid g = SlipGrid();
  g.setCell(1, 1, sj("Ａ"));
  g.setCell(2, 1, sj("工事"));
  g.setCell(2, 2, sj("材料"));
  g.setCell(1, 3, "B");
  g.setCell(2, 3, sj("運搬"));
  NumberItemNames(g);
  EXPECT_EQ(g.cell(2, 1), sj("Ａ．工事"));
  EXPECT_EQ(g.cell(2, 2), sj("材料"));
  EXPECT_EQ(g.cell(2, 3), sj("B．運搬"));
  NumberItemNames(g);
  EXPECT_EQ(g.cell(2, 1), sj("Ａ．工事"));
  EXPECT_EQ(g.cell(2, 3), sj("B．運搬"));
}

TEST(Numbering, APointFurtherInIsPartOfTheName) {
  StringGrid g = SlipGrid();
  g.setCell(2, 1, sj("商品名は．ここ"));  // the point starts at byte 8
  NumberItemNames(g);
  EXPECT_EQ(g.cell(2, 1), sj("1．商品名は．ここ"));
}

// Numbering takes off only what numbering wrote: a running number or the line's own mark
// before the point. A name of the user's that has a point near its start keeps it, however
// often the button is pressed.
TEST(Numbering, StripsOnlyWhatNumberingWrote) {
  struct Case {
    const char* mark;
    const char* name;
    const char* numbered;  // after one press and after a second one
  } cases[] = {
      {"", "Ａ．Ｂ型", "1．Ａ．Ｂ型"},        // the user's own point
      {"", "12．ボルト", "1．ボルト"},         // an earlier running number
      {"", "No．5", "1．No．5"},
      {"C", "C．配管", "C．配管"},              // the line's own mark written earlier
      {"C", "D．配管", "C．D．配管"},           // another mark is the user's text
  };
  for (const Case& c : cases) {
    StringGrid g = SlipGrid();
    g.setCell(1, 1, sj(c.mark));
    g.setCell(2, 1, sj(c.name));
    NumberItemNames(g);
    EXPECT_EQ(utf8(g.cell(2, 1)), c.numbered) << c.name;
    NumberItemNames(g);
    EXPECT_EQ(utf8(g.cell(2, 1)), c.numbered) << c.name << " (twice)";
  }
}

// A pasted line or cell never brings text that is no number into a quantity, price or cost.
TEST(ClipboardLines, NoNumberInAnInputColumnRefusesTheWholeLine) {
  const struct {
    const char* clip;
    bool pasted;
  } cases[] = {
      {"1,A,bolt,,,2,,150,100", true},
      {"1,A,bolt,,,-2.5,,,", true},
      {"1,A,bolt,,,abc,,150,100", false},
      {"1,A,bolt,,,2,,1,500,100", true},  // "1" and "500" land in price and cost
      {"1,A,bolt,,,2,,150,1.2.3", false},
      {"1,A,bolt,,,2,,150,100,junk,junk,junk", true},  // outputs are recomputed anyway
  };
  for (const auto& c : cases) {
    StringGrid g = SlipGrid();
    g.setRowCells(3, {"3", "", sj("元"), "", "", "1", "", "10", "5", "10", "5", "50"});
    const StringGrid before = g;
    EXPECT_EQ(PasteLine(g, 3, c.clip), c.pasted) << c.clip;
    if (!c.pasted) EXPECT_EQ(g.rowCells(3), before.rowCells(3)) << c.clip;
    else EXPECT_EQ(g.cell(2, 3), "bolt") << c.clip;
  }
  EXPECT_TRUE(NumberCellText(""));
  EXPECT_TRUE(NumberCellText("-0.125"));
  EXPECT_FALSE(NumberCellText("1,500"));
  EXPECT_FALSE(NumberCellText("-"));
}

TEST(RenumberLines, ColumnZeroFollowsThePosition) {
  StringGrid g = SlipGrid();
  g.moveRow(2, 6);
  RenumberLines(g);
  ExpectNumbered(g);
}

// ---- item-name search

class ItemNameSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = std::filesystem::path(dir_.path().toStdString()) / "seikyuu2.db";
  }
  static SeqRec Line(int32_t number, int day, std::string_view itemUtf8, std::string_view shapeUtf8 = "",
                     uint8_t deleted = 0) {
    SeqRec r;
    r.BANGOU = number;
    r.Deleted = deleted;
    r.SlipDate = EncodeDate(2024, 3, day);
    r.ItemName = sj(itemUtf8);
    r.Shape = sj(shapeUtf8);
    r.Unit = sj("個");
    r.UnitPrice = *Currency::parse("1200.5");
    r.UnitCost = *Currency::parse("800");
    return r;
  }
  void Write(const std::string& bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  QTemporaryDir dir_;
  std::filesystem::path path_;
  StringGrid sgs_{8, 17};
  ScriptedDialogs dialogs_;
};

TEST_F(ItemNameSearchTest, FullWidthKeyWithBlanksFindsHalfWidthNamesOfEitherCase) {
  Write(Encode(Line(1001, 1, "ballvalve 20A")) + Encode(Line(1002, 5, "Ball Valve")) +
        Encode(Line(1003, 9, "BALLVALVE", "", 1)) + Encode(Line(1004, 3, "gate valve")));
  ASSERT_EQ(ItemNameSearch(path_, sj("ＢＡＬＬ　ｖａｌ"), false, sgs_), ItemSearchOutcome::Done);
  // newest first, renumbered; the deleted line is not found
  EXPECT_EQ(sgs_.rowCells(1), (std::vector<std::string>{"1", "2024/03/05", "Ball Valve", "", sj("個"), "1200.5",
                                                         "800", "1002"}));
  EXPECT_EQ(sgs_.cell(7, 2), "1001");
  EXPECT_EQ(sgs_.cell(0, 2), "2");
  EXPECT_EQ(sgs_.cell(7, 3), "");
  EXPECT_EQ(sgs_.rowCount(), 17);
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(ItemNameSearchTest, ShapeCountsOnlyWhileShown) {
  Write(Encode(Line(1001, 1, "flange", "SUS304")));
  EXPECT_EQ(ItemNameSearch(path_, "sus", false, sgs_), ItemSearchOutcome::Done);
  EXPECT_EQ(sgs_.cell(7, 1), "");
  EXPECT_EQ(ItemNameSearch(path_, "sus", true, sgs_), ItemSearchOutcome::Done);
  EXPECT_EQ(sgs_.cell(7, 1), "1001");
}

TEST_F(ItemNameSearchTest, ManyMatchesGrowTheGridAndNoMatchEmptiesIt) {
  std::string bytes;
  for (int i = 0; i < 20; ++i) bytes += Encode(Line(2000 + i, 1 + i, "pipe"));
  Write(bytes);
  ASSERT_EQ(ItemNameSearch(path_, "PIPE", false, sgs_), ItemSearchOutcome::Done);
  EXPECT_EQ(sgs_.rowCount(), 21);
  EXPECT_EQ(sgs_.cell(7, 1), "2019");
  ASSERT_EQ(ItemNameSearch(path_, "nothing", false, sgs_), ItemSearchOutcome::Done);
  EXPECT_EQ(sgs_.rowCount(), 17);
  EXPECT_EQ(sgs_.cell(7, 1), "");
  EXPECT_EQ(sgs_.cell(0, 16), "16");
}

// The order the grid's descending sort of the date texts gives: newest first, lines of one day
// in file order, a date the list cannot show (empty text) last.
TEST_F(ItemNameSearchTest, NewestFirstOneDayInFileOrderUnreadableDateLast) {
  SeqRec unreadable = Line(1005, 1, "pipe");
  unreadable.SlipDate = 1e12;
  SeqRec late = Line(1006, 5, "pipe");
  late.SlipDate += 0.75;  // the same day, later in it
  SeqRec nearMidnight = Line(1007, 4, "pipe");
  nearMidnight.SlipDate += 86399999.7 / 86400000.0;  // rounds into the 5th
  Write(Encode(Line(1001, 5, "pipe")) + Encode(unreadable) + Encode(Line(1002, 1, "pipe")) + Encode(late) +
        Encode(Line(1003, 5, "pipe")) + Encode(Line(1004, 9, "pipe")) + Encode(nearMidnight));
  ASSERT_EQ(ItemNameSearch(path_, "pipe", false, sgs_), ItemSearchOutcome::Done);
  const char* expected[][3] = {{"1", "2024/03/09", "1004"}, {"2", "2024/03/05", "1001"}, {"3", "2024/03/05", "1006"},
                               {"4", "2024/03/05", "1003"}, {"5", "2024/03/05", "1007"}, {"6", "2024/03/01", "1002"},
                               {"7", "", "1005"}};
  for (int r = 1; r <= 7; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(sgs_.cell(0, r), expected[r - 1][0]);
    EXPECT_EQ(sgs_.cell(1, r), expected[r - 1][1]);
    EXPECT_EQ(sgs_.cell(7, r), expected[r - 1][2]);
  }
  EXPECT_EQ(sgs_.cell(0, 8), "8");
  EXPECT_EQ(sgs_.cell(7, 8), "");
  EXPECT_EQ(sgs_.row(), 1);
}

// A file of some megabytes, searched with the index naming lines to cut it at, without an
// index, or with one whose offsets fall inside lines: the rows are those one walk finds, in the
// same order, with a line too long for the read buffer among them; a damaged line keeps the
// rows before it, and only the reader's one message is shown.
enum class SearchIndex { None, LineStarts, InsideLines };

class ItemNameSearchInParts : public ItemNameSearchTest, public ::testing::WithParamInterface<SearchIndex> {};

TEST_P(ItemNameSearchInParts, FindsWhatOneWalkFinds) {
  const int lines = 110000;  // some 10 MB
  const auto isHit = [](int i) { return i % 7 == 0 || i == lines / 2; };
  std::string bytes;
  std::vector<size_t> offsets;
  for (int i = 0; i < lines; ++i) {
    SeqRec r = Line(100000 + i, 1 + i % 28, i % 7 == 0 ? "steel pipe" : "valve", i % 3 == 0 ? "20A" : "");
    if (i == lines / 2) r.ItemName = std::string(70000, 'p') + "PIPE";  // longer than the read buffer
    offsets.push_back(bytes.size());
    bytes += Encode(r);
  }
  std::string index;
  for (int i = 0; i < lines && GetParam() != SearchIndex::None; i += 100) {
    SlipIndexEntry e;
    e.BANGOU = 100000 + i;
    e.LineOffset = static_cast<int32_t>(offsets[static_cast<size_t>(i)] + (GetParam() == SearchIndex::InsideLines ? 5 : 0));
    index += Encode(e);
  }
  const std::filesystem::path indexPath = path_.parent_path() / "main.idx";
  std::ofstream(indexPath, std::ios::binary).write(index.data(), static_cast<std::streamsize>(index.size()));
  auto slipIndex = FileStream::open(indexPath, OpenMode::ReadOnly);
  ASSERT_TRUE(slipIndex);
  ASSERT_TRUE(slipIndex->seek(static_cast<int64_t>(kSlipIndexEntrySize)));
  FileStream* given = GetParam() == SearchIndex::None ? nullptr : slipIndex.get();

  std::vector<int32_t> expected;  // newest first, one day in file order
  for (int day = 28; day >= 1; --day)
    for (int i = 0; i < lines; ++i)
      if (1 + i % 28 == day && isHit(i)) expected.push_back(100000 + i);
  Write(bytes);
  ASSERT_EQ(ItemNameSearch(path_, "pipe", true, sgs_, given), ItemSearchOutcome::Done);
  ASSERT_EQ(sgs_.rowCount(), static_cast<int>(expected.size()) + 1);
  for (size_t r = 0; r < expected.size(); ++r)
    ASSERT_EQ(sgs_.cell(7, static_cast<int>(r) + 1), std::to_string(expected[r])) << r;
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_EQ(slipIndex->position(), static_cast<int64_t>(kSlipIndexEntrySize));  // the index left where it was

  // A negative text count three quarters in: the lines before it are listed, in file order.
  const int damagedLine = lines * 3 / 4;
  std::string damaged = bytes;
  StoreI32(damaged.data() + offsets[static_cast<size_t>(damagedLine)] + 18, -1);  // its first text's count
  Write(damaged);
  ASSERT_EQ(ItemNameSearch(path_, "pipe", true, sgs_, given), ItemSearchOutcome::Failed);
  std::vector<int32_t> before;
  for (int i = 0; i < damagedLine; ++i)
    if (isHit(i)) before.push_back(100000 + i);
  ASSERT_EQ(sgs_.rowCount(), static_cast<int>(before.size()) + 1);
  for (size_t r = 0; r < before.size(); ++r)
    ASSERT_EQ(sgs_.cell(7, static_cast<int>(r) + 1), std::to_string(before[r])) << r;
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Search, ItemNameSearchInParts,
                         ::testing::Values(SearchIndex::None, SearchIndex::LineStarts, SearchIndex::InsideLines),
                         [](const auto& info) -> std::string {
                           switch (info.param) {
                             case SearchIndex::None: return "NoIndex";
                             case SearchIndex::LineStarts: return "CutAtLineStarts";
                             case SearchIndex::InsideLines: return "CutInsideLines";
                           }
                           return "";
                         });

TEST_F(ItemNameSearchTest, MissingFileAndBrokenRecord) {
  EXPECT_EQ(ItemNameSearch(path_, "pipe", false, sgs_), ItemSearchOutcome::NoFile);
  // One good line, then a record cut short: the walk stops there.
  const std::string good = Encode(Line(1001, 1, "pipe"));
  Write(good + good.substr(0, 9));
  EXPECT_EQ(ItemNameSearch(path_, "pipe", false, sgs_), ItemSearchOutcome::Failed);
  EXPECT_FALSE(dialogs_.boxes.empty());  // the reader's own message
}

TEST(SearchKeyText, HalfWidthWithoutBlanksUpperCase) {
  EXPECT_EQ(SearchKeyText(sj("ａｂ　c d")), "ABCD");
  EXPECT_EQ(SearchKeyText(sj("ﾎﾞﾙﾄ")), sj("ﾎﾞﾙﾄ"));
  // 英 is 0x89 0x70: its second byte is no letter to raise.
  EXPECT_EQ(SearchKeyText(sj("英語")), sj("英語"));
}

}  // namespace
}  // namespace vm
