// The sales list and the customer history built from slips stored by the writers.
#include "sliplists/sliplists.h"

#include <algorithm>
#include <numeric>

#include "settings/gridhelpers.h"
#include "sliplists_fixture.h"

namespace vm::lists_test {
namespace {

using Table = std::vector<std::vector<std::string>>;

// Every digit 7 pixels wide: row number "1" is 7, "10" is 14.
int Width7(const std::string& t) { return 7 * static_cast<int>(t.size()); }

// ---------------------------------------------------------------- the sales list

TEST_F(ListFolder, SalesListNewestFirstWithItsColumns) {
  addSlip(1001, Day(2024, 6, 10), "1200", "山田商店", {{"ボルト", "", "10", "本", "100", "", "1000", ""}}, "",
          "東京都");
  addSlip(1002, Day(2024, 6, 12), "1300", "田中工業", {{"ナット", "", "5", "個", "500", "", "2500", ""}});
  // The same date as 1001 with a higher number, and a former number.
  addSlip(1003, Day(2024, 6, 10), "1200", "山田商店", {}, "A-7");
  // Overwritten: the first version is flagged, the second is listed once.
  const Stored first = addSlip(1004, Day(2024, 5, 1), "1300", "旧名");
  const int64_t linesBefore = size("seikyuu2.db");
  addSlip(1004, Day(2024, 5, 2), "1300", "新名", {{"座金", "", "3", "", "111", "", "333", ""}});
  flagDeleted(1004, first, linesBefore);
  // Deleted outright.
  flagDeleted(1005, addSlip(1005, Day(2024, 7, 1), "1200", "消した伝票"));

  StringGrid SGG(8, 11);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_EQ(SGG.rowCount(), kSalesListRows);
  const Table expected = {
      {"2024/06/12", "1002", "田中工業", "", "2625", "", "2024/06/120001002"},
      {"2024/06/10", "1003", "山田商店", "", "0", "A-7", "2024/06/100001003"},
      {"2024/06/10", "1001", "山田商店", "東京都", "1050", "", "2024/06/100001001"},
      {"2024/05/02", "1004", "新名", "", "349", "", "2024/05/020001004"},
  };
  EXPECT_EQ(Rows(SGG, 1, 7), expected);
  // Every row below the header is numbered, the empty ones too.
  EXPECT_EQ(SGG.cell(0, 27), "27");
  // Number columns sized by their widest text, the name column giving up their room.
  EXPECT_EQ(SGG.colWidth(kSggNo), 14 + 12);
  EXPECT_EQ(SGG.colWidth(kSggNumber), 48);
  EXPECT_EQ(SGG.colWidth(kSggName), 413 - 26 - 48);
  // The browse cursor stands after the last entry.
  EXPECT_EQ(store_.slipIndex()->position(), 6 * 17);
}

TEST_F(ListFolder, SalesListOrderIsTheSharedDescendingSort) {
  // Dates across months and years, numbers of different lengths.
  const struct {
    int32_t number;
    int y, m, d;
  } slips[] = {{99, 2023, 12, 31}, {1001, 2024, 1, 5}, {12345678, 2024, 1, 5}, {1002, 2024, 10, 1},
               {1003, 2024, 2, 29}, {5, 2024, 10, 1}};
  for (const auto& s : slips) addSlip(s.number, Day(s.y, s.m, s.d), "1", "x");
  StringGrid SGG(8, 11);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  StringGrid sorted = SGG;
  SORT3(sorted, kSggKey);
  EXPECT_EQ(Rows(SGG, 1, 7), Rows(sorted, 1, 7));
  EXPECT_EQ(SGG.cell(kSggNumber, 1), "1002");
  EXPECT_EQ(SGG.cell(kSggNumber, 2), "5");
  EXPECT_EQ(SGG.cell(kSggNumber, 6), "99");
  EXPECT_EQ(SGG.colWidth(kSggNumber), 8 * 7 + 12);
}

TEST_F(ListFolder, SalesListGrowsPastItsRows) {
  for (int i = 0; i < 30; ++i) addSlip(2000 + i, Day(2024, 4, 1) + i, "1", "x");
  StringGrid SGG(8, 11);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  EXPECT_EQ(SGG.rowCount(), 31);
  EXPECT_EQ(SGG.cell(kSggNumber, 1), "2029");
  EXPECT_EQ(SGG.cell(kSggNumber, 30), "2000");
  EXPECT_EQ(SGG.cell(0, 30), "30");

  // A rebuild lists the slips once, not after what the grid held.
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  EXPECT_EQ(SGG.rowCount(), 31);
  EXPECT_EQ(Rows(SGG, 2, 2).size(), 30u);
}

// Keys far apart (sorted in several passes) and one key stored twice, which keeps listing order.
TEST_F(ListFolder, SalesListOrdersKeysFarApartAndKeepsListingOrderForOneKey) {
  addSlip(1001, Day(2024, 6, 10), "1", "一");
  addSlip(7, Day(1999, 1, 31), "1", "古");
  addSlip(1001, Day(2024, 6, 10), "1", "二");  // the same number and date again, both live
  addSlip(65536, Day(2024, 6, 10), "1", "三");
  addSlip(99, Day(2031, 2, 1), "1", "新");
  addSlip(9999999, Day(2024, 6, 9), "1", "前日");
  StringGrid SGG(8, 11);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  EXPECT_EQ(Rows(SGG, 2, 3), (Table{{"99", "新"},
                                    {"65536", "三"},
                                    {"1001", "一"},
                                    {"1001", "二"},
                                    {"9999999", "前日"},
                                    {"7", "古"}}));
}

// A build writes over the list the grid held; one that fails leaves no row and no number.
TEST_F(ListFolder, SalesListWritesOverALongerList) {
  addSlip(1001, Day(2024, 6, 10), "1", "一");
  addSlip(1002, Day(2024, 6, 11), "1", "二");
  const auto stale = [](StringGrid& g) {
    for (int r = 1; r < g.rowCount(); ++r)
      for (int c = 0; c < g.colCount(); ++c) g.setCell(c, r, "stale");
  };
  StringGrid SGG(8, 40);
  stale(SGG);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  EXPECT_EQ(SGG.rowCount(), kSalesListRows);
  EXPECT_EQ(Rows(SGG, 1, 7), (Table{{"2024/06/11", "1002", "二", "", "0", "", "2024/06/110001002"},
                                    {"2024/06/10", "1001", "一", "", "0", "", "2024/06/100001001"}}));
  for (int r = 1; r < SGG.rowCount(); ++r) EXPECT_EQ(SGG.cell(0, r), std::to_string(r));

  SGG.setRowCount(40);
  stale(SGG);
  const auto held = OpenDataFile(kSeikyuu1Db, OpenMode::ReadOnly);  // the build cannot open it
  ASSERT_TRUE(held);
  EXPECT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Failed);
  EXPECT_EQ(SGG.rowCount(), kSalesListRows);
  EXPECT_TRUE(Rows(SGG, 0, 7).empty());
}

struct MissingCase {
  const char* name;
  bool index, headers;
};

class SalesListMissing : public ListFolder, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(SalesListMissing, StaysEmptyWithoutAMessage) {
  addSlip(1001, Day(2024, 6, 10), "1", "x");
  store_.closeAll();
  if (!GetParam().index) std::filesystem::remove(file("main.idx"));
  if (!GetParam().headers) std::filesystem::remove(file("seikyuu1.db"));
  StringGrid SGG(8, 40);
  SGG.setCell(kSggNumber, 35, "stale");
  EXPECT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::NoFiles);
  EXPECT_EQ(SGG.rowCount(), kSalesListRows);
  EXPECT_TRUE(Rows(SGG, 1, 7).empty());
  EXPECT_TRUE(dialogs_.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, SalesListMissing,
                         ::testing::Values(MissingCase{"NoIndex", false, true}, MissingCase{"NoHeaders", true, false},
                                           MissingCase{"Neither", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFolder, SalesListStopsAtAHeaderThatCannotBeRead) {
  addSlip(1001, Day(2024, 6, 10), "1", "一");
  addSlip(1002, Day(2024, 6, 11), "1", "二");
  addSlip(1003, Day(2024, 6, 12), "1", "三");
  // The last header loses its tail, as an interrupted copy would leave it.
  std::string h = bytes("seikyuu1.db");
  put("seikyuu1.db", h.substr(0, h.size() - 3));
  StringGrid SGG(8, 11);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Read Error(102)"});
  EXPECT_EQ(Rows(SGG, 2, 3), (Table{{"1002", "二"}, {"1001", "一"}}));
}

TEST_F(ListFolder, SalesListReadsAnEntryThatPointsBetweenRecords) {
  addSlip(1001, Day(2024, 6, 10), "1", "一");
  // An entry whose header offset lies inside another record is read where it points.
  FileStream* idx = store_.slipIndex();
  AppendIndexEntry(*idx, SlipIndexEntry{1009, 0, kFormatVersion, 3, -1});
  StringGrid SGG(8, 11);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Read Error(102)"});
  EXPECT_EQ(Rows(SGG, 2, 3), (Table{{"1001", "一"}}));
}

TEST_F(ListFolder, SalesListGivesTwoEntriesOfOneHeaderTheSameTexts) {
  addSlip(1001, Day(2024, 6, 10), "1", "一", {}, "", "東京都");
  AppendIndexEntry(*store_.slipIndex(), SlipIndexEntry{1001, 0, kFormatVersion, 0, -1});
  StringGrid SGG(8, 11);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  EXPECT_EQ(Rows(SGG, 2, 4), (Table{{"1001", "一", "東京都"}, {"1001", "一", "東京都"}}));
}

TEST_F(ListFolder, SalesListBeepsForOldFormats) {
  addSlip(1001, Day(2024, 6, 10), "1", "一");
  FileStream* idx = store_.slipIndex();
  AppendIndexEntry(*idx, SlipIndexEntry{1002, 1, 4, 0, -1});  // old and deleted: still a beep
  AppendIndexEntry(*idx, SlipIndexEntry{1001, 0, 3, 0, -1});  // old and live: a beep, and listed
  StringGrid SGG(8, 11);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  EXPECT_EQ(dialogs_.beeps, 2);
  EXPECT_EQ(Rows(SGG, 2, 2), (Table{{"1001"}, {"1001"}}));
}

// ---------------------------------------------------------------- the customer history

const Line kBolt{"ボルト", "M8", "10", "本", "100", "60", "1000", "600"};
const Line kNut{"ナット", "M8", "2.5", "kg", "400", "250", "1000", "625"};

TEST_F(ListFolder, HistoryOfThreeSlipsNewestFirstLinesInStoredOrder) {
  addSlip(1001, Day(2024, 6, 10), "1200", "山田商店", {kBolt, kNut});
  addSlip(1002, Day(2024, 6, 11), "1300", "他の客", {kBolt});
  addSlip(1003, Day(2024, 6, 12), "1200", "山田商店", {kNut, kBolt});
  // A slip of the customer saved without lines is passed over.
  addSlip(1004, Day(2024, 6, 13), "1200", "山田商店");
  addSlip(1005, Day(2024, 6, 10), "1200", "山田商店", {{"座金", "", "1", "", "5", "", "5", ""}, kBolt});

  StringGrid SGR(12, 11);
  ASSERT_EQ(BuildCustomerHistory(store_, "1200", sj("形状・寸法"), SGR, Width7), ListBuild::Built);
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_EQ(utf8(SGR.cell(kSgrShape, 0)), "形状・寸法");
  const Table expected = {
      {"2024/06/12", "1003", "ナット", "M8", "2.5", "kg", "400", "250", "1000", "625"},
      {"2024/06/12", "1003", "ボルト", "M8", "10", "本", "100", "60", "1000", "600"},
      {"2024/06/10", "1005", "座金", "", "1", "", "5", "0", "5", "0"},
      {"2024/06/10", "1005", "ボルト", "M8", "10", "本", "100", "60", "1000", "600"},
      {"2024/06/10", "1001", "ボルト", "M8", "10", "本", "100", "60", "1000", "600"},
      {"2024/06/10", "1001", "ナット", "M8", "2.5", "kg", "400", "250", "1000", "625"},
  };
  EXPECT_EQ(Rows(SGR, 1, 10), expected);
  EXPECT_EQ(SGR.cell(0, 6), "6");
  EXPECT_EQ(SGR.rowCount(), kHistoryRows);
  EXPECT_EQ(SGR.cell(0, 10), "10");
  EXPECT_EQ(SGR.cell(kSgrKey, 1), "2024/06/1200010039999996");
}

TEST_F(ListFolder, HistorySkipsDeletedLinesAndOverwrittenVersions) {
  const Stored old = addSlip(1001, Day(2024, 6, 10), "1200", "山田商店", {kBolt, kNut});
  const int64_t before = size("seikyuu2.db");
  addSlip(1001, Day(2024, 6, 10), "1200", "山田商店", {kNut});
  flagDeleted(1001, old, before);
  StringGrid SGR(12, 11);
  ASSERT_EQ(BuildCustomerHistory(store_, "1200", "", SGR, Width7), ListBuild::Built);
  EXPECT_EQ(Rows(SGR, 2, 3), (Table{{"1001", "ナット"}}));
}

TEST_F(ListFolder, HistoryOfTheOneOffCustomerShowsEachTypedName) {
  addSlip(1001, Day(2024, 6, 10), "999", "通りすがり様", {kBolt});
  addSlip(1002, Day(2024, 6, 11), "1200", "山田商店", {kNut});
  addSlip(1003, Day(2024, 6, 12), "999", "佐藤様", {kNut, kBolt});
  StringGrid SGR(12, 11);
  ASSERT_EQ(BuildCustomerHistory(store_, "999", sj("形状・寸法"), SGR, Width7), ListBuild::Built);
  EXPECT_EQ(utf8(SGR.cell(kSgrShape, 0)), "顧客名");
  EXPECT_EQ(Rows(SGR, 2, 4), (Table{{"1003", "ナット", "佐藤様"}, {"1003", "ボルト", "佐藤様"},
                                   {"1001", "ボルト", "通りすがり様"}}));
}

TEST_F(ListFolder, HistoryGoesOnAfterALineThatCannotBeRead) {
  addSlip(1001, Day(2024, 6, 10), "1200", "山田商店", {kBolt, kNut});
  const Stored second = addSlip(1002, Day(2024, 6, 11), "1200", "山田商店", {kBolt, kNut});
  addSlip(1003, Day(2024, 6, 12), "1200", "山田商店", {kNut});
  // The second line of 1002 gets an impossible text count.
  std::string lines = bytes("seikyuu2.db");
  SeqRec first;
  SpanReader r(std::string_view(lines).substr(static_cast<size_t>(second.lines)));
  ASSERT_TRUE(Decode(r, first));
  const size_t bad = static_cast<size_t>(second.lines) + r.position();
  const size_t text = bad + 4 + 1 + 1 + 4 + 8;  // number, flag, marker, code, date: the first text
  lines[text] = lines[text + 1] = lines[text + 2] = lines[text + 3] = '\x7F';
  put("seikyuu2.db", lines);

  StringGrid SGR(12, 11);
  ASSERT_EQ(BuildCustomerHistory(store_, "1200", "", SGR, Width7), ListBuild::Built);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Read Error(172)"});
  EXPECT_EQ(Rows(SGR, 2, 3), (Table{{"1003", "ナット"}, {"1002", "ボルト"}, {"1001", "ボルト"}, {"1001", "ナット"}}));
}

// An entry whose line offset reaches no line of its slip (another customer's slip's lines, the
// customer's own other slip's, none past the end): its slip is left out of the history, told once
// with the line reader's code, never listed under another number. The history said nothing.
struct MisplacedLinesCase {
  const char* name;
  int target;  // the lines slip 1001's entry reaches: those of slip 1000 + target, 0 past the end
};

class HistoryMisplacedLines : public ListFolder, public ::testing::WithParamInterface<MisplacedLinesCase> {};

TEST_P(HistoryMisplacedLines, ToldOnce) {
  const Stored first = addSlip(1001, Day(2024, 6, 10), "1200", "山田商店", {kBolt, kNut});
  const Stored other = addSlip(1002, Day(2024, 6, 11), "1300", "他の客", {kBolt});
  const Stored own = addSlip(1003, Day(2024, 6, 12), "1200", "山田商店", {kNut});
  const int t = GetParam().target;
  const int64_t reached = t == 2 ? other.lines : t == 3 ? own.lines : size("seikyuu2.db") + 100;
  std::string index = bytes("main.idx");
  StoreI32(index.data() + first.entry + 13, static_cast<int32_t>(reached));  // the line offset
  put("main.idx", index);
  StringGrid SGR(12, 11);
  ASSERT_EQ(BuildCustomerHistory(store_, "1200", "", SGR, Width7), ListBuild::Built);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Read Error(172)"});
  EXPECT_EQ(Rows(SGR, 2, 3), (Table{{"1003", "ナット"}}));
}

INSTANTIATE_TEST_SUITE_P(Entries, HistoryMisplacedLines,
                         ::testing::Values(MisplacedLinesCase{"AnotherCustomersSlip", 2},
                                           MisplacedLinesCase{"OwnOtherSlip", 3},
                                           MisplacedLinesCase{"PastTheEnd", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records longer than a read are read whole wherever they lie: another customer's line, the
// customer's own, and the header holding a one-off customer's typed name.
TEST_F(ListFolder, HistoryReadsRecordsLongerThanARead) {
  const std::string longItem(70000, 'x'), longName(70000, 'y');
  addSlip(1001, Day(2024, 6, 10), "1300", "他の客", {{longItem.c_str()}, kBolt});
  addSlip(1002, Day(2024, 6, 11), "1200", "山田商店", {kBolt, {longItem.c_str()}, kNut});
  addSlip(1003, Day(2024, 6, 12), "999", longName.c_str(), {kNut, {longItem.c_str()}});
  addSlip(1004, Day(2024, 6, 13), "1200", "山田商店", {kNut});
  StringGrid SGR(12, 11);
  ASSERT_EQ(BuildCustomerHistory(store_, "1200", "", SGR, Width7), ListBuild::Built);
  EXPECT_EQ(Rows(SGR, 2, 3), (Table{{"1004", "ナット"}, {"1002", "ボルト"}, {"1002", longItem}, {"1002", "ナット"}}));
  ASSERT_EQ(BuildCustomerHistory(store_, "999", "", SGR, Width7), ListBuild::Built);
  EXPECT_EQ(Rows(SGR, 2, 4), (Table{{"1003", "ナット", longName}, {"1003", longItem, longName}}));
  EXPECT_TRUE(dialogs_.boxes.empty());
}

struct HistoryErrorCase {
  const char* name;
  const char* kcode;
  bool withFiles;
  ListBuild expected;
};

class HistoryErrors : public ListFolder, public ::testing::WithParamInterface<HistoryErrorCase> {};

TEST_P(HistoryErrors, EmptiesTheGridFirst) {
  if (GetParam().withFiles) addSlip(1001, Day(2024, 6, 10), "1200", "x", {kBolt});
  StringGrid SGR(12, 30);
  SGR.setCell(kSgrItem, 25, "stale");
  EXPECT_EQ(BuildCustomerHistory(store_, GetParam().kcode, "", SGR, Width7), GetParam().expected);
  EXPECT_EQ(SGR.rowCount(), kHistoryRows);
  EXPECT_TRUE(Rows(SGR, 1, 11).empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, HistoryErrors,
                         ::testing::Values(HistoryErrorCase{"CodeIsNoNumber", "12x", true, ListBuild::Failed},
                                           HistoryErrorCase{"NoRecordFiles", "1200", false, ListBuild::NoFiles},
                                           HistoryErrorCase{"NoLinesOfTheCustomer", "77", true, ListBuild::Built}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFolder, HistoryNumberColumnWidensWithoutShrinkingTheItemColumnEachTime) {
  for (int i = 0; i < 12; ++i) addSlip(1001 + i, Day(2024, 6, 1) + i, "1200", "x", {kBolt});
  StringGrid SGR(12, 11);
  SGR.setColWidth(kSgrItem, 280);
  SGR.setColWidth(kSgrNo, 25);
  const auto wide = [](const std::string& t) { return 15 * static_cast<int>(t.size()); };  // "12": 30
  for (int showing = 0; showing < 3; ++showing) {
    ASSERT_EQ(BuildCustomerHistory(store_, "1200", "", SGR, wide), ListBuild::Built);
    EXPECT_EQ(SGR.colWidth(kSgrNo), 36);
    EXPECT_EQ(SGR.colWidth(kSgrItem), 280 - 30 + 19);
  }
  // Few rows again: column 0 back to 25 and column 3 to its own width.
  ASSERT_EQ(BuildCustomerHistory(store_, "1200", "", SGR, Width7), ListBuild::Built);
  EXPECT_EQ(SGR.colWidth(kSgrNo), 25);
  EXPECT_EQ(SGR.colWidth(kSgrItem), 280);
}

// A long line file is walked in parts side by side: every case lists what one pass lists, with
// the same message. The cuts lie past each quarter of the file, where the index names a line.
enum class HistoryCut { TrueStarts, OffsetsInsideLines, InsideARun, DamagedLine };

class HistoryInParts : public ListFolder, public ::testing::WithParamInterface<HistoryCut> {};

TEST_P(HistoryInParts, ListsWhatOnePassLists) {
  // Some megabytes of lines, each slip's lines of one length; every fifth slip is the
  // customer's, the rest another's.
  constexpr int kSlips = 20001, kLines = 4;
  const std::string item(16, 'i');
  std::string lines, index;
  std::vector<int64_t> lineStarts;
  std::vector<SlipIndexEntry> entries;
  const auto customerOf = [](int k) { return k % 5 == 0 ? 5 : 6; };
  for (int k = 0; k < kSlips; ++k) {
    SlipIndexEntry e;
    e.BANGOU = 1001 + k;
    e.FormatVersion = kFormatVersion;
    e.LineOffset = static_cast<int32_t>(lines.size());
    entries.push_back(e);
    for (int i = 0; i < kLines; ++i) {
      SeqRec l;
      l.BANGOU = e.BANGOU;
      l.K_CODE = customerOf(k);
      l.SlipDate = Day(2024, 4, 1) + k % 20;
      l.ItemName = item + std::to_string(i);
      lineStarts.push_back(static_cast<int64_t>(lines.size()));
      lines += Encode(l);
    }
  }
  ASSERT_GT(lines.size(), 4u << 20);
  int damaged = -1;
  const auto deletedEntryAt = [&](int q, int64_t offset) {
    SlipIndexEntry e;
    e.BANGOU = 9000000 + q;
    e.Deleted = 1;
    e.FormatVersion = kFormatVersion;
    e.LineOffset = static_cast<int32_t>(offset);
    entries.insert(entries.begin(), e);
  };
  for (int q = 1; q < 4; ++q) {
    const int64_t quarter = static_cast<int64_t>(lines.size()) * q / 4;
    const auto first = std::lower_bound(lineStarts.begin(), lineStarts.end(), quarter) - lineStarts.begin();
    if (GetParam() == HistoryCut::OffsetsInsideLines) {
      // A deleted entry whose line offset lies inside a line just past the quarter.
      ASSERT_FALSE(std::binary_search(lineStarts.begin(), lineStarts.end(), quarter + 1));
      deletedEntryAt(q, quarter + 1);
    } else if (GetParam() == HistoryCut::InsideARun) {
      // A deleted entry naming a later line of one of the customer's slips: the run of that
      // slip goes on past the cut.
      ASSERT_NE(first % kLines, 0);
      ASSERT_EQ(customerOf(static_cast<int>(first / kLines)), 5);
      deletedEntryAt(q, lineStarts[static_cast<size_t>(first)]);
    }
  }
  if (GetParam() == HistoryCut::DamagedLine) {
    // The first line of one of the customer's slips three quarters in gets a negative text length.
    damaged = kSlips * 3 / 4;
    ASSERT_EQ(customerOf(damaged), 5);
    const auto at = static_cast<size_t>(lineStarts[static_cast<size_t>(damaged * kLines)]) + 18;
    lines.replace(at, 4, std::string("\xff\xff\xff\xff", 4));
  }
  for (const SlipIndexEntry& e : entries) index += Encode(e);
  put("seikyuu2.db", lines);
  put("main.idx", index);
  const std::vector<int64_t> cuts = WalkCuts(entries, static_cast<int64_t>(lines.size()));
  ASSERT_EQ(cuts.size(), 4u);
  for (int q = 1; q < 4; ++q)
    EXPECT_EQ(std::binary_search(lineStarts.begin(), lineStarts.end(), cuts[static_cast<size_t>(q)]),
              GetParam() != HistoryCut::OffsetsInsideLines);

  // The customer's slips newest first (date, then number), each slip's lines in stored order.
  std::vector<int> slips;
  for (int k = 0; k < kSlips; ++k)
    if (customerOf(k) == 5 && k != damaged) slips.push_back(k);
  std::sort(slips.begin(), slips.end(), [](int a, int b) {
    if (a % 20 != b % 20) return a % 20 > b % 20;
    return a > b;
  });
  Table expected;
  for (int k : slips)
    for (int i = 0; i < kLines; ++i) expected.push_back({std::to_string(1001 + k), item + std::to_string(i)});

  StringGrid SGR(12, 11);
  ASSERT_EQ(BuildCustomerHistory(store_, "5", "", SGR, Width7), ListBuild::Built);
  EXPECT_EQ(Rows(SGR, 2, 3), expected);
  EXPECT_EQ(SGR.cell(0, static_cast<int>(expected.size())), std::to_string(expected.size()));
  if (GetParam() == HistoryCut::DamagedLine)
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Read Error(172)"});
  else
    EXPECT_TRUE(dialogs_.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Lists, HistoryInParts,
                         ::testing::Values(HistoryCut::TrueStarts, HistoryCut::OffsetsInsideLines,
                                           HistoryCut::InsideARun, HistoryCut::DamagedLine),
                         [](const ::testing::TestParamInfo<HistoryCut>& i) {
                           switch (i.param) {
                             case HistoryCut::TrueStarts: return std::string("TrueStarts");
                             case HistoryCut::OffsetsInsideLines: return std::string("OffsetsInsideLines");
                             case HistoryCut::InsideARun: return std::string("InsideARun");
                             default: return std::string("DamagedLine");
                           }
                         });

// A long list over 40 days, typed about in number order: each day's numbers mostly ascend in the
// index, every seventh slip is typed days late, and one header is listed by two entries.
TEST_F(ListFolder, SalesListOfManyDaysNewestFirstLateSlipsInPlace) {
  constexpr int kSlips = 20001;
  std::string headers, index;
  const auto nameOf = [](int k) { return "n" + std::to_string(k); };
  const auto dayOf = [](int k) { return k % 7 == 0 ? (k / 500 + 3) % 40 : k / 500; };
  std::vector<SlipIndexEntry> entries;
  for (int k = 0; k < kSlips; ++k) {
    DataRec h;
    h.BANGOU = 1001 + k;
    h.SlipDate = Day(2024, 4, 1) + dayOf(k);
    h.NAME1 = nameOf(k);
    entries.push_back(SlipIndexEntry{h.BANGOU, 0, kFormatVersion, static_cast<int32_t>(headers.size()), kNoLines});
    headers += Encode(h);
  }
  entries.push_back(entries[100]);
  for (const SlipIndexEntry& e : entries) index += Encode(e);
  put("seikyuu1.db", headers);
  put("main.idx", index);

  std::vector<int> listed(kSlips);
  std::iota(listed.begin(), listed.end(), 0);
  listed.push_back(100);
  std::stable_sort(listed.begin(), listed.end(),
                   [&](int a, int b) { return dayOf(a) != dayOf(b) ? dayOf(a) > dayOf(b) : a > b; });
  Table expected;
  for (int k : listed) expected.push_back({std::to_string(1001 + k), nameOf(k)});
  StringGrid SGG(8, 11);
  ASSERT_EQ(BuildSalesList(store_, SGG, Width7), ListBuild::Built);
  EXPECT_EQ(Rows(SGG, 2, 3), expected);
  EXPECT_TRUE(dialogs_.texts().empty());
}

// ---------------------------------------------------------------- rows into the slip

TEST(ListRows, HistoryAndSearchRowsGoIntoTheirSlipColumns) {
  StringGrid SGR(12, 3), SGS(8, 3), SG1(12, 5);
  for (int c = 0; c < 12; ++c) SGR.setCell(c, 1, "r" + std::to_string(c));
  for (int c = 0; c < 8; ++c) SGS.setCell(c, 2, "s" + std::to_string(c));
  for (int c = 0; c < 12; ++c) SG1.setCell(c, 3, "-");

  CopyHistoryRowToSlip(SGR, 1, SG1, 3);
  EXPECT_EQ(SG1.rowCells(3), (std::vector<std::string>{"-", "-", "r3", "-", "r4", "r5", "r6", "r7", "r8", "-", "-", "-"}));
  CopySearchRowToSlip(SGS, 2, SG1, 3);
  EXPECT_EQ(SG1.rowCells(3), (std::vector<std::string>{"-", "-", "s2", "-", "s3", "r5", "s4", "s5", "s6", "-", "-", "-"}));
}

TEST(ListRows, SlipNumberOfACell) {
  EXPECT_EQ(ListSlipNumber("1005"), 1005);
  EXPECT_EQ(ListSlipNumber(""), std::nullopt);
  EXPECT_EQ(ListSlipNumber("10a"), std::nullopt);
}

// ---------------------------------------------------------------- painting

struct LookCase {
  const char* name;
  ListGrid grid;
  int col, row;
  const char* text;
  const char* shown;
  CellAlign align;
  uint32_t textColor, background;
};

class ListLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(ListLook, PaintsByColumnKind) {
  const LookCase& c = GetParam();
  StringGrid g(12, 6);
  g.setRow(5);
  g.setCell(c.col, c.row, sj(c.text));
  const ListCellLook look = LookOfListCell(c.grid, g, c.col, c.row, 2);
  EXPECT_EQ(utf8(look.text), c.shown);
  EXPECT_EQ(look.align, c.align);
  EXPECT_EQ(look.textColor, c.textColor);
  EXPECT_EQ(look.background, c.background);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListLook,
    ::testing::Values(
        LookCase{"SalesAmountGrouped", ListGrid::Sales, 5, 1, "1234567.5", "1,234,567.5", CellAlign::Right, kColorBlack, kColorWhite},
        LookCase{"SalesAmountNoNumberEmpty", ListGrid::Sales, 5, 1, "abc", "", CellAlign::Right, kColorBlack, kColorWhite},
        LookCase{"SalesDateCentredStriped", ListGrid::Sales, 1, 2, "2024/06/10", "2024/06/10", CellAlign::Centre, kColorBlack, kListStripe},
        LookCase{"SalesNameLeft", ListGrid::Sales, 3, 3, "山田", "山田", CellAlign::Left, kColorBlack, kColorWhite},
        LookCase{"SalesKeyNeverDrawn", ListGrid::Sales, 7, 3, "2024/06/100001001", "", CellAlign::Left, kColorBlack, kColorWhite},
        LookCase{"SalesHeaderWhiteOnNavy", ListGrid::Sales, 3, 0, "顧客名", "顧客名", CellAlign::Centre, kColorWhite, kColorNavy},
        LookCase{"SalesRowNumber", ListGrid::Sales, 0, 3, "3", "3", CellAlign::Centre, kListNumberFont, kColorNavy},
        LookCase{"HistoryQuantity", ListGrid::History, 5, 1, "2.5", "2.5", CellAlign::Right, kColorBlack, kColorWhite},
        LookCase{"HistoryUnitCentred", ListGrid::History, 6, 1, "本", "本", CellAlign::Centre, kColorBlack, kColorWhite},
        LookCase{"HistoryShapeLeft", ListGrid::History, 4, 1, "M8", "M8", CellAlign::Left, kColorBlack, kColorWhite},
        LookCase{"HistoryHeaderOnOrange", ListGrid::History, 9, 0, "金額", "金額", CellAlign::Centre, kColorWhite, kColorOrange},
        LookCase{"HistoryRowNumberWhite", ListGrid::History, 0, 1, "1", "1", CellAlign::Centre, kColorWhite, kColorOrange},
        LookCase{"SearchPriceRight", ListGrid::ItemSearch, 6, 1, "-1200", "-1,200", CellAlign::Right, kColorBlack, kColorWhite},
        LookCase{"SearchNumberCentred", ListGrid::ItemSearch, 7, 1, "1001", "1001", CellAlign::Centre, kColorBlack, kColorWhite},
        LookCase{"SearchHeaderNavyOnAqua", ListGrid::ItemSearch, 2, 0, "品名", "品名", CellAlign::Centre, kColorNavy, kColorAqua},
        LookCase{"CurrentRowYellow", ListGrid::Sales, 3, 5, "山田", "山田", CellAlign::Left, kColorBlack, kColorYellow}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vm::lists_test
