// The sales list, the staff totals and the product totals over slips written in the stored
// formats.
#include <QCollator>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/sjis.h"
#include "reports/listgrid.h"
#include "reports/saleslist.h"
#include "reports_fixture.h"
#include "settings/gridhelpers.h"

namespace vm::test {
namespace {

using namespace vm::reports;

class SalesListTest : public ReportsTest {
 protected:
  // Runs the list as the window does: layout, fill, sort (staff totals for "TANTOU").
  SalesRun Run(DateTime from, DateTime to, const std::string& customer = {}) {
    grid = StringGrid(11, 27);
    MainGridHeadings h;
    for (int c = 0; c < 12; ++c) h.heads[static_cast<size_t>(c)] = "H" + std::to_string(c);
    h.sunpou = true;
    LayoutSalesGrid(grid, h);
    DataStore store;
    SalesRun run = URIAGE_DATA(grid, from, to, customer, store.slipIndex());
    // The window leaves out the sort when the list says its rows stand in its order already: the
    // sort must then change nothing.
    auto sort = [&](StringGrid& g) {
      if (customer == kTantou)
        SortTan(g);
      else
        SortSalesByDate(g);
    };
    if (run.inListOrder) {
      StringGrid sorted = grid;
      sort(sorted);
      EXPECT_EQ(Cells(sorted), Cells(grid)) << "a list said to stand in its order is moved by its sort";
    } else {
      sort(grid);
    }
    if (customer == kTantou) TAN_KEI(grid);
    return run;
  }
  static std::vector<std::vector<std::string>> Cells(const StringGrid& g) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < g.rowCount(); ++r) rows.push_back(g.rowCells(r));
    return rows;
  }
  // "slip:item" of every data row in grid order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
      if (!KARA_CHK2(grid, r)) out.push_back(grid.cell(kSSlip, r) + ":" + utf8(grid.cell(kSItem, r)));
    return out;
  }
  int RowOf(const std::string& slip, const char* item) const {
    for (int r = 2; r < grid.rowCount(); ++r)
      if (grid.cell(kSSlip, r) == slip && utf8(grid.cell(kSItem, r)) == item) return r;
    return -1;
  }
  StringGrid grid;

  // The record files of `slips` slips from 1001 of `perSlip` lines each (item `item` + the line's
  // index, quantity 1, amount 100; the header's net amount 500), slip k dated dayOf(k) days after
  // 2024/04/01: held here until written, with where each line begins.
  struct ManySlips {
    std::string headers, lines, index;
    std::vector<int64_t> lineStarts;
    ManySlips(int slips, int perSlip, const std::string& item, const std::function<int(int)>& dayOf) {
      for (int k = 0; k < slips; ++k) {
        DataRec h;
        h.BANGOU = 1001 + k;
        h.SlipDate = D(2024, 4, 1) + dayOf(k);
        h.K_CODE = 5;
        h.NetAmount = M("500");
        SlipIndexEntry e;
        e.BANGOU = h.BANGOU;
        e.HeaderOffset = static_cast<int32_t>(headers.size());
        e.LineOffset = static_cast<int32_t>(lines.size());
        headers += Encode(h);
        index += Encode(e);
        for (int i = 0; i < perSlip; ++i) {
          SeqRec l;
          l.BANGOU = h.BANGOU;
          l.K_CODE = 5;
          l.SlipDate = h.SlipDate;
          l.ItemName = item + std::to_string(i);
          l.Quantity = M("1");
          l.Amount = M("100");
          lineStarts.push_back(static_cast<int64_t>(lines.size()));
          lines += Encode(l);
        }
      }
    }
  };

  // Every row of the list once, numbered and in date order, each slip's lines all there (item +
  // the line's index), listed slips 1001 .. 1000 + slips.
  static void ExpectWholeList(const StringGrid& grid, int slips, int perSlip, const std::string& item) {
    ASSERT_EQ(grid.rowCount(), 2 + slips * perSlip);
    std::set<std::string> seen;
    for (int r = 2; r < grid.rowCount(); ++r) {
      ASSERT_EQ(grid.cell(kSNo, r), std::to_string(r - 1));
      ASSERT_EQ(grid.cell(kSAmount, r), "100");
      if (r > 2) {
        ASSERT_LE(grid.cell(kSOrderKey, r - 1), grid.cell(kSOrderKey, r)) << r;
      }
      seen.insert(grid.cell(kSSlip, r) + "/" + grid.cell(kSItem, r));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(slips * perSlip));
    EXPECT_EQ(seen.count("1001/" + item + "0"), 1u);
    EXPECT_EQ(seen.count(std::to_string(1000 + slips) + "/" + item + std::to_string(perSlip - 1)), 1u);
    EXPECT_EQ(grid.cell(kSAmount, 1), std::to_string(500 * slips));
  }
};

TEST_F(SalesListTest, PeriodEndsIncludedDeletedAndZeroQuantitySkippedSortedByDateAndNumber) {
  AddSlip(1001, D(2024, 4, 1) + 0.75, 5, {{"A", "", "1", "100", "40"}});
  AddSlip(998, D(2024, 4, 1), 6, {{"B", "", "1", "200"}});
  AddSlip(1002, D(2024, 4, 30) + 0.9, 5, {{"Z", "", "0", "900"}, {"C", "", "2", "300"}});
  AddSlip(1003, D(2024, 5, 1), 5, {{"D", "", "1", "999"}});       // the day after
  AddSlip(1004, D(2024, 3, 31) + 0.99, 5, {{"E", "", "1", "999"}});  // the day before
  AddSlip(1005, D(2024, 4, 10), 5, {{"old", "", "1", "5000"}});
  DeleteSlipVersions(1005);
  AddSlip(1005, D(2024, 4, 10), 5, {{"new", "", "1", "700"}});

  // A time of day on the pickers does not matter.
  Run(D(2024, 4, 1) + 0.6, D(2024, 4, 30) + 0.1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"998:B", "1001:A", "1005:new", "1002:C"}));
  // Each header once; the header of 1002 is added at its first listed line.
  EXPECT_EQ(grid.cell(kSAmount, 1), "2200");  // 1002 with its unlisted line
  EXPECT_EQ(grid.cell(kSCostAmount, 1), "0");
  EXPECT_EQ(utf8(grid.cell(kSItem, 1)), "【　総　合　計　】");
  EXPECT_EQ(grid.cell(kSNo, 2), "1");
  EXPECT_EQ(grid.cell(kSNo, 5), "4");
  EXPECT_EQ(grid.cell(kSDate, 2), "2024/04/01");
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(SalesListTest, TaxIncludedSlipCarriesProfitOnlyOnItsFirstLine) {
  AddSlip(1001, D(2024, 4, 1), 5,
          {{"L1", "", "1", "1050", "500"}, {"L2", "", "1", "2100"}, {"L3", "", "1", "0"}},
          /*taxKind=*/1, /*net=*/"3000", /*costTotal=*/"500");
  const SalesRun run = Run(D(2024, 4, 1), D(2024, 4, 1));
  EXPECT_TRUE(run.taxIncluded);
  const int r1 = RowOf("1001", "L1"), r2 = RowOf("1001", "L2"), r3 = RowOf("1001", "L3");
  EXPECT_EQ(grid.cell(kSAmount, r1), "1050");
  EXPECT_EQ(grid.cell(kSAmount, r2), "2100");
  EXPECT_EQ(grid.cell(kSAmount, r3), "");
  EXPECT_EQ(grid.cell(kSProfit, r1), "2500");
  EXPECT_EQ(grid.cell(kSSales, r1), "3000");
  EXPECT_EQ(grid.cell(kSProfit, r2), "");
  EXPECT_EQ(grid.cell(kSSales, r2), "");
  // Cost 500 of the base 1050 / 1.05 = 1000.
  EXPECT_EQ(grid.cell(kSRatio, r1), "50");
  EXPECT_EQ(utf8(grid.cell(kSTaxClass, r1)), "内税");
  EXPECT_EQ(grid.cell(kSAmount, 1), "3000");
}

struct ClassCase {
  const char* name;
  uint8_t taxKind;
  const char* exempt;
  uint8_t ikkatu;
  const char* expected;
};

class TaxClass : public SalesListTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(TaxClass, LaterRuleWins) {
  const ClassCase& c = GetParam();
  AddSlip(1001, D(2024, 4, 1), 5, {{"A", "", "1", "100", "0", "0", c.exempt}}, c.taxKind,
          nullptr, "0", "", c.ikkatu);
  Run(D(2024, 4, 1), D(2024, 4, 1));
  EXPECT_EQ(utf8(grid.cell(kSTaxClass, 2)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, TaxClass,
    ::testing::Values(ClassCase{"added", 0, "", 0, "外税"}, ClassCase{"included", 1, "", 0, "内税"},
                      ClassCase{"exempt", 2, "", 0, "非税"},
                      ClassCase{"exemptLine", 0, "1", 0, "非税"},
                      ClassCase{"bulkOverExempt", 0, "1", 1, "一括"},
                      ClassCase{"otherKind", 7, "", 0, ""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(SalesListTest, UnitCostOnlyWithUnitPriceAndRatioHeadingFromSettings) {
  AddSlip(1001, D(2024, 4, 1), 5,
          {{"A", "", "1", "1000", "300", "0"}, {"B", "", "1", "1000", "250", "1000"}});
  Run(D(2024, 4, 1), D(2024, 4, 1));
  EXPECT_EQ(utf8(grid.cell(kSRatio, 0)), "原価率");
  const int a = RowOf("1001", "A"), b = RowOf("1001", "B");
  EXPECT_EQ(grid.cell(kSPrice, a), "");
  EXPECT_EQ(grid.cell(kSCost, a), "");
  EXPECT_EQ(grid.cell(kSCost, b), "250");
  EXPECT_EQ(grid.cell(kSRatio, b), "25");

  Ini("PRINT.INI", {"[利益率]=1"});
  Run(D(2024, 4, 1), D(2024, 4, 1));
  EXPECT_EQ(utf8(grid.cell(kSRatio, 0)), "利益率");
  EXPECT_EQ(grid.cell(kSRatio, RowOf("1001", "B")), "75");
}

TEST_F(SalesListTest, OneCustomerListsOnlyItsLines) {
  AddSlip(1001, D(2024, 4, 1), 999, {{"A", "", "1", "100"}});
  AddSlip(1002, D(2024, 4, 1), 12, {{"B", "", "1", "100"}});
  AddSlip(1003, D(2024, 4, 2), 999, {{"C", "", "1", "100"}});
  Run(D(2024, 4, 1), D(2024, 4, 30), "999");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1001:A", "1003:C"}));
  EXPECT_EQ(grid.cell(kSAmount, 1), "200");
}

TEST_F(SalesListTest, LineWithoutLiveHeaderKeepsOnlyItsOwnColumns) {
  AddSlip(1001, D(2024, 4, 1), 5, {{"A", "", "1", "100"}});
  // A line of a number that has no index entry at all.
  SeqRec s;
  s.BANGOU = 4242;
  s.SlipDate = D(2024, 4, 1);
  s.ItemName = "X";
  s.Quantity = M("1");
  s.Amount = M("50");
  s.RateText = "12.5";
  Append(kSeikyuu2Db, Encode(s));
  Run(D(2024, 4, 1), D(2024, 4, 1));
  const int r = RowOf("4242", "X");
  ASSERT_GT(r, 0);
  EXPECT_EQ(grid.cell(kSCode, r), "");
  EXPECT_EQ(grid.cell(kSProfit, r), "");
  EXPECT_EQ(grid.cell(kSRatio, r), "12.5");
  EXPECT_EQ(grid.cell(kSAmount, 1), "100");
}

TEST_F(SalesListTest, MissingFiles) {
  // No seikyuu1.db: nothing at all in row 1 but its label.
  Run(D(2024, 4, 1), D(2024, 4, 1));
  EXPECT_EQ(grid.cell(kSAmount, 1), "");
  // Headers but no lines: zero totals.
  DataRec h;
  h.BANGOU = 1;
  Append(kSeikyuu1Db, Encode(h));
  Run(D(2024, 4, 1), D(2024, 4, 1));
  EXPECT_EQ(grid.cell(kSAmount, 1), "0");
  EXPECT_EQ(grid.cell(kSRatio, 1), "");
}

TEST_F(SalesListTest, CorruptLineFileStopsTheWalkWithOneMessage) {
  AddSlip(1001, D(2024, 4, 1), 5, {{"A", "", "1", "100"}});
  Append(kSeikyuu2Db, std::string("\x01\x02\x03", 3));  // a torn record at the end
  const SalesRun run = Run(D(2024, 4, 1), D(2024, 4, 1));
  // The reader's message is the only one: no "Read Error(185)" follows it.
  EXPECT_TRUE(run.stopped);
  EXPECT_FALSE(run.failed);
  EXPECT_EQ(Lines(), std::vector<std::string>{"1001:A"});
  ASSERT_EQ(dialogs_.texts().size(), 1u);
  EXPECT_NE(dialogs_.texts()[0].find("172"), std::string::npos);
}

// A damaged header stops the walk of the headers with its one message; the lines of the slips
// whose headers lie after it keep their own columns.
TEST_F(SalesListTest, DamagedHeaderStopsTheHeadersWithOneMessage) {
  AddSlip(1001, D(2024, 4, 1), 5, {{"A", "", "1", "100"}});
  DataRec torn;
  torn.BANGOU = 1500;
  std::string bytes = Encode(torn);
  bytes.replace(14, 4, std::string("\xff\xff\xff\xff", 4));  // the title's length, negative
  Append(kSeikyuu1Db, bytes);
  AddSlip(1002, D(2024, 4, 2), 6, {{"B", "", "1", "200"}});
  const SalesRun run = Run(D(2024, 4, 1), D(2024, 4, 30));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1001:A", "1002:B"}));
  EXPECT_EQ(grid.cell(kSCode, RowOf("1001", "A")), "5");
  EXPECT_EQ(grid.cell(kSCode, RowOf("1002", "B")), "");
  EXPECT_EQ(grid.cell(kSAmount, 1), "100");
  EXPECT_FALSE(run.failed);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{"Read Error(102)"});
}

// An index entry that reaches the header or the lines of another slip (slip 1001's entry pointing
// at slip 1002's): the sales list, the staff totals and the product totals made from the list
// tell it once with the reader's code, and never take the other slip's header for 1001's. They
// showed no message and left slip 1001 out of 総合計.
struct OtherNumberCase {
  const char* name;
  bool header;  // the entry's header offset (else its line offset) is slip 1002's
  const char* message;
  const char* total;  // 総合計 of the sales: 1001's header cannot be read when its entry points away
};
struct OtherNumberList {
  const char* name;
  const char* customer;
  bool products;  // the product totals made from the list (HIN_BTN)
};

class OtherNumberEntry : public SalesListTest,
                         public ::testing::WithParamInterface<std::tuple<OtherNumberCase, OtherNumberList>> {};

TEST_P(OtherNumberEntry, ToldOnceAndNoOtherSlipTaken) {
  const auto& [c, list] = GetParam();
  AddSlip(1001, D(2024, 4, 1), 5, {{"ボルト", "M8", "2", "200"}}, 0, nullptr, "0", "佐藤", 0, "甲");
  AddSlip(1002, D(2024, 4, 2), 6, {{"ナット", "", "1", "50"}}, 0, nullptr, "0", "鈴木", 0, "乙");
  {
    auto idx = OpenDataFile(kMainIdx, OpenMode::ReadWrite);
    ASSERT_TRUE(idx);
    std::vector<SlipIndexEntry> entries;
    ASSERT_TRUE(ReadSlipIndex(*idx, entries));
    ASSERT_EQ(entries.size(), 2u);
    if (c.header) entries[0].HeaderOffset = entries[1].HeaderOffset;
    else entries[0].LineOffset = entries[1].LineOffset;
    const std::string bytes = Encode(entries[0]);
    ASSERT_TRUE(idx->seek(0) && idx->write(bytes.data(), bytes.size()));
  }
  Run(D(2024, 4, 1), D(2024, 4, 30), list.customer);
  EXPECT_EQ(grid.cell(kSAmount, 1), c.total);
  // 1001's line shows its own columns, never those of slip 1002's header.
  const int r = RowOf("1001", "ボルト");
  ASSERT_GT(r, 0);
  EXPECT_NE(grid.cell(kSCode, r), "6");
  EXPECT_NE(grid.cell(kSStaff, r), sj("鈴木"));
  if (list.products) {
    StringGrid sgh;
    EXPECT_TRUE(BuildProductTotals(grid, sgh));
    EXPECT_EQ(sgh.cell(kSAmount, 1), c.total);
  }
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{c.message});
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OtherNumberEntry,
    ::testing::Combine(::testing::Values(OtherNumberCase{"HeaderOfAnotherSlip", true, "Read Error(102)", "50"},
                                         OtherNumberCase{"LinesOfAnotherSlip", false, "Read Error(172)", "250"}),
                       ::testing::Values(OtherNumberList{"SalesList", "", false},
                                         OtherNumberList{"StaffTotals", kTantou, false},
                                         OtherNumberList{"ProductTotals", "", true})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST_F(SalesListTest, StaffTotalsGroupLinesUnderSortedStaffRows) {
  AddSlip(1001, D(2024, 4, 1), 5, {{"A", "", "1", "1000", "600"}}, 0, nullptr, "600", "佐藤花子");
  AddSlip(1002, D(2024, 4, 2), 5, {{"B", "", "1", "500", "100"}}, 0, nullptr, "100", "鈴木");
  AddSlip(1003, D(2024, 4, 3), 5, {{"C", "", "1", "1500.5"}}, 0, nullptr, "0", "鈴木");
  AddSlip(1004, D(2024, 4, 4), 5, {{"D", "", "1", "700"}}, 0, nullptr, "0", "");
  AddSlip(1005, D(2024, 4, 5), 5, {{"E", "", "1", "1050"}, {"F", "", "1", "2100"}}, 1, "3000",
          "0", "鈴木");
  Run(D(2024, 4, 1), D(2024, 4, 30), kTantou);

  // Two staff rows and the row without staff; the data rows grouped by byte length of the name.
  EXPECT_EQ(grid.fixedRows(), 5);
  EXPECT_EQ(utf8(grid.cell(kSStaff, 1)), "< 総合計 >");
  const std::string first = utf8(grid.cell(kSStaff, 2)), second = utf8(grid.cell(kSStaff, 3));
  EXPECT_EQ(std::set<std::string>({first, second}), (std::set<std::string>{"佐藤花子", "鈴木"}));
  EXPECT_EQ(utf8(grid.cell(kSStaff, 4)), "担当なし");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1002:B", "1003:C", "1005:E", "1005:F", "1001:A",
                                               "1004:D"}));
  const int suzuki = first == "鈴木" ? 2 : 3;
  // 500 + 1500.5 (read as money) + the included slip's net 3000 once.
  EXPECT_EQ(grid.cell(kSAmount, suzuki), "5000.5");
  EXPECT_EQ(grid.cell(kSCostAmount, suzuki), "100");
  const int sato = suzuki == 2 ? 3 : 2;
  EXPECT_EQ(grid.cell(kSAmount, sato), "1000");
  EXPECT_EQ(grid.cell(kSRatio, sato), "60");  // cost 600 of cost + profit 1000
  EXPECT_EQ(grid.cell(kSAmount, 4), "700");
  // The grand total still holds every header.
  EXPECT_EQ(grid.cell(kSAmount, 1), "6700.5");
}

TEST_F(SalesListTest, StaffTotalsWithoutAnyStaffLeaveThePlainList) {
  AddSlip(1001, D(2024, 4, 1), 5, {{"A", "", "1", "100"}});
  Run(D(2024, 4, 1), D(2024, 4, 30), kTantou);
  EXPECT_EQ(grid.fixedRows(), 2);
  EXPECT_EQ(grid.cell(kSStaff, 1), "");
  Run(D(2025, 4, 1), D(2025, 4, 30), kTantou);
  EXPECT_EQ(grid.fixedRows(), 2);
}

TEST_F(SalesListTest, ProductTotalsMergeByTrimmedItemShapeAndClass) {
  AddSlip(1001, D(2024, 4, 1), 5,
          {{"ボルト", "M8", "2", "200", "100"},
           {"ボルト　", "M8", "3", "300", "150"},
           {"ナット", "", "1", "50"},
           {"ワッシャ", "0", "1", "10"},
           {"ピン", "　", "1", "20"},
           {"ピン", "", "4", "80"}});
  AddSlip(1002, D(2024, 4, 2), 6, {{"ボルト", "M8", "1", "100", "0", "0", "1"}});
  Run(D(2024, 4, 1), D(2024, 4, 30));
  StringGrid sgh;
  ASSERT_TRUE(BuildProductTotals(grid, sgh));
  std::vector<std::string> rows;
  for (int r = 2; r < sgh.rowCount(); ++r)
    if (!KARA_CHK2(sgh, r))
      rows.push_back(sgh.cell(kSNo, r) + ":" + utf8(sgh.cell(kSItem, r)) + "/" +
                     utf8(sgh.cell(kSShape, r)) + "/" + utf8(sgh.cell(kSTaxClass, r)) + "=" +
                     sgh.cell(kSQty, r) + "," + sgh.cell(kSAmount, r) + "," +
                     sgh.cell(kSCostAmount, r));
  std::sort(rows.begin(), rows.end());
  // Every line is keyed, whatever its shape: ナット without shape and ワッシャ of shape "0" make
  // rows of their own.
  EXPECT_EQ(rows.size(), 5u);
  EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                         [](const std::string& s) { return s.find("ナット//外税=1,50,0") != std::string::npos; }),
            rows.end());
  EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                         [](const std::string& s) { return s.find("ワッシャ/0/外税=1,10,0") != std::string::npos; }),
            rows.end());
  EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                         [](const std::string& s) { return s.find("ボルト/M8/外税=5,500,250") != std::string::npos; }),
            rows.end());
  EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                         [](const std::string& s) { return s.find("ボルト/M8/非税=1,100,0") != std::string::npos; }),
            rows.end());
  // The blank-shaped row takes in the line without shape.
  EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                         [](const std::string& s) { return s.find("ピン//外税=5,100,0") != std::string::npos; }),
            rows.end());
  EXPECT_EQ(sgh.cell(kSAmount, 1), grid.cell(kSAmount, 1));
  EXPECT_LT(sgh.colWidth(kSSlip), 1);
  EXPECT_LT(sgh.colWidth(kSStaff), 1);
  EXPECT_GT(sgh.colWidth(kSItem), 0);
}

TEST_F(SalesListTest, ProductTotalsAfterStaffTotalsEqualThoseAfterThePlainList) {
  AddSlip(1001, D(2024, 4, 1), 5, {{"ボルト", "M8", "2", "200"}}, 0, nullptr, "0", "鈴木");
  AddSlip(1002, D(2024, 4, 2), 5, {{"ボルト", "M8", "1", "100"}}, 0, nullptr, "0", "");
  Run(D(2024, 4, 1), D(2024, 4, 30));
  StringGrid plain;
  BuildProductTotals(grid, plain);
  Run(D(2024, 4, 1), D(2024, 4, 30), kTantou);
  StringGrid staff;
  BuildProductTotals(grid, staff);
  EXPECT_EQ(plain.rowCells(2), staff.rowCells(2));
  EXPECT_EQ(staff.cell(kSQty, 2), "3");
}

TEST_F(SalesListTest, SlipOfOnlyZeroQuantityLinesAddsNothing) {
  AddSlip(1001, D(2024, 4, 1), 5, {{"A", "", "1", "100"}});
  AddSlip(1002, D(2024, 4, 1), 5, {{"Z", "", "0", "900"}, {"Y", "", "0", "50"}});
  Run(D(2024, 4, 1), D(2024, 4, 1));
  EXPECT_EQ(Lines(), std::vector<std::string>{"1001:A"});
  EXPECT_EQ(grid.cell(kSAmount, 1), "100");
}

// Names equal but for letter case make one staff row, and its sums take the lines of both names
// (one comparison for both); with no "担当なし" row the first line keeps its own amounts.
TEST_F(SalesListTest, StaffNamesDifferingInCaseShareOneRow) {
  AddSlip(1001, D(2024, 4, 1), 5, {{"A", "", "1", "100"}}, 0, nullptr, "0", "abc");
  AddSlip(1002, D(2024, 4, 2), 5, {{"B", "", "1", "200"}}, 0, nullptr, "0", "ABC");
  Run(D(2024, 4, 1), D(2024, 4, 30), kTantou);
  ASSERT_EQ(grid.fixedRows(), 3);
  const std::string staff = grid.cell(kSStaff, 2);
  ASSERT_TRUE(staff == "abc" || staff == "ABC") << staff;
  EXPECT_EQ(grid.cell(kSAmount, 2), "300");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1001:A", "1002:B"}));
  EXPECT_EQ(grid.cell(kSAmount, 3), "100");
  EXPECT_EQ(grid.cell(kSStaff, 3), "abc");
}

// The slips of the staff tests below: two staff members, a slip without staff, a tax-included
// slip (its sales on its first line only) and a line whose slip has no index entry.
class StaffRoomTest : public SalesListTest {
 protected:
  void AddStaffSlips() {
    AddSlip(1001, D(2024, 4, 1), 5, {{"A", "", "1", "1000", "600"}}, 0, nullptr, "600", "佐藤花子");
    AddSlip(1002, D(2024, 4, 2), 5, {{"B", "", "1", "500", "100"}, {"G", "", "2", "40"}}, 0, nullptr, "100", "鈴木");
    AddSlip(1003, D(2024, 4, 3), 5, {{"C", "", "1", "1500.5"}}, 0, nullptr, "0", "");
    AddSlip(1004, D(2024, 4, 5), 5, {{"E", "", "1", "1050"}, {"F", "", "1", "2100"}}, 1, "3000", "0", "鈴木");
    SeqRec orphan;
    orphan.BANGOU = 4242;
    orphan.SlipDate = D(2024, 4, 4);
    orphan.ItemName = "H";
    orphan.Quantity = M("1");
    orphan.Amount = M("70");
    Append(kSeikyuu2Db, Encode(orphan));
  }
  // The list for the staff totals on a grid laid out for it, as the window makes it.
  SalesRun List() {
    grid = StringGrid(11, 27);
    LayoutSalesGrid(grid, MainGridHeadings{});
    DataStore store;
    return URIAGE_DATA(grid, D(2024, 4, 1), D(2024, 4, 30), kTantou, store.slipIndex());
  }
  // The staff rows as name -> (sales, cost, gross profit, ratio), and the same sums taken from
  // the lines below them.
  using Staff = std::map<std::string, std::vector<std::string>>;
  static Staff StaffRows(const StringGrid& g) {
    Staff out;
    for (int r = 2; r < g.fixedRows(); ++r)
      out[utf8(g.cell(kSStaff, r))] = {g.cell(kSAmount, r), g.cell(kSCostAmount, r), g.cell(kSProfit, r)};
    return out;
  }
  static Staff SumsOfLines(const StringGrid& g) {
    std::map<std::string, std::array<Currency, 3>> sums;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
      if (KARA_CHK2(g, r)) continue;
      const std::string name = g.cell(kSStaff, r).empty() ? "担当なし" : utf8(g.cell(kSStaff, r));
      auto& s = sums[name];
      s[0] += Currency::parse(g.cell(kSSales, r)).value_or(Currency{});
      s[1] += Currency::parse(g.cell(kSCostAmount, r)).value_or(Currency{});
      s[2] += Currency::parse(g.cell(kSProfit, r)).value_or(Currency{});
    }
    Staff out;
    if (sums.size() == 1 && sums.count("担当なし")) return out;  // no staff member, no staff rows
    for (const auto& [name, s] : sums) out[name] = {s[0].toPlainText(), s[1].toPlainText(), s[2].toPlainText()};
    return out;
  }
};

// The list made for the staff totals sums its lines as it reads them and leaves the staff rows
// their room above its lines: the totals write their rows there, and every line stays in its row,
// still to be made. They are the totals the rows themselves give when read one by one.
TEST_F(StaffRoomTest, StaffRowsGoIntoTheRoomTheListLeftAndNoLineMoves) {
  AddStaffSlips();
  const SalesRun run = List();
  ASSERT_TRUE(run.inListOrder);
  // The two staff members and 担当なし.
  ASSERT_EQ(grid.fixedRows(), 5);
  for (int r = 2; r < 5; ++r) EXPECT_TRUE(grid.rowCells(r) == std::vector<std::string>(kSalesCols)) << r;
  std::vector<std::optional<uint32_t>> lines;
  for (int r = 5; r < grid.rowCount(); ++r) lines.push_back(grid.deferredKey(r));
  ASSERT_EQ(lines.size(), 25u);  // 7 lines, then the layout's numbered empty rows
  for (size_t j = 0; j < 7; ++j) ASSERT_TRUE(lines[j].has_value()) << j;

  // The same list with every row made: its totals are read from the rows.
  StringGrid read = grid;
  for (int r = 0; r < read.rowCount(); ++r) read.rowCells(r);
  TAN_KEI(read);
  TAN_KEI(grid);
  for (int r = 5; r < grid.rowCount(); ++r) EXPECT_EQ(grid.deferredKey(r), lines[static_cast<size_t>(r - 5)]) << r;
  EXPECT_EQ(Cells(grid), Cells(read));
  EXPECT_EQ(grid.fixedRows(), 5);
  const Staff staff = StaffRows(grid);
  // 500 + 40 + the tax-included slip's net 3000 once; the orphan line, without a header, adds
  // no sales to the row without staff.
  EXPECT_EQ(staff.at("鈴木"), (std::vector<std::string>{"3540", "100", "3440"}));
  EXPECT_EQ(staff.at("担当なし"), (std::vector<std::string>{"1500.5", "0", "1500.5"}));
  EXPECT_EQ(staff, SumsOfLines(grid));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1002:B", "1002:G", "1004:E", "1004:F", "1001:A", "1003:C", "4242:H"}));
}

// A list for the staff totals changed before they are made (its lines in another order, a
// line's staff written) is read row by row: its staff rows take the room the list left, more or fewer rows as
// the lines now tell, and no empty row stays among the lines.
struct ListChange {
  const char* name;
  std::function<void(StringGrid&)> change;
  int staffRows;  // fixed rows after the totals, less 2
  friend void PrintTo(const ListChange& c, std::ostream* os) { *os << c.name; }
};

class StaffRoomChanged : public StaffRoomTest, public ::testing::WithParamInterface<ListChange> {};

TEST_P(StaffRoomChanged, StaffRowsFollowTheLinesAsTheyNowStand) {
  AddStaffSlips();
  List();
  ASSERT_EQ(grid.fixedRows(), 5);
  GetParam().change(grid);
  const int rows = grid.rowCount();
  TAN_KEI(grid);
  EXPECT_EQ(grid.fixedRows(), 2 + GetParam().staffRows);
  EXPECT_EQ(grid.rowCount(), rows - 3 + GetParam().staffRows);
  // The seven lines right below the staff rows, then the layout's empty rows.
  for (int r = grid.fixedRows(); r < grid.fixedRows() + 7; ++r) EXPECT_FALSE(KARA_CHK2(grid, r)) << r;
  for (int r = grid.fixedRows() + 7; r < grid.rowCount(); ++r) EXPECT_TRUE(KARA_CHK2(grid, r)) << r;
  EXPECT_EQ(StaffRows(grid), SumsOfLines(grid));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StaffRoomChanged,
    ::testing::Values(ListChange{"LinesInAnotherOrder", [](StringGrid& g) { g.permuteRows(5, {11, 10, 9, 8, 7, 6, 5}); }, 3},
                      ListChange{"ANewStaffName", [](StringGrid& g) { g.setCell(kSStaff, 7, sj("高橋")); }, 4},
                      ListChange{"OneStaffMemberGone",
                                 [](StringGrid& g) {
                                   for (int r = 5; r < 12; ++r)
                                     if (utf8(g.cell(kSStaff, r)) == "佐藤花子") g.setCell(kSStaff, r, sj("鈴木"));
                                 },
                                 2},
                      ListChange{"EveryStaffNameGone",
                                 [](StringGrid& g) {
                                   for (int r = 5; r < 12; ++r) g.setCell(kSStaff, r, std::string());
                                 },
                                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The staff totals of a list made for them are taken from what the list found as it read its
// lines while the grid stands as the list left it, else from its rows still to be made, else
// from the rows themselves: the staff rows and the lines are the same whichever way.
struct ListLeft {
  const char* name;
  std::function<void(StringGrid&)> touch;  // changes nothing that the list shows
  bool linesStayUnmade;
  friend void PrintTo(const ListLeft& l, std::ostream* os) { *os << l.name; }
};

class StaffRowsFromTheList : public StaffRoomTest, public ::testing::WithParamInterface<ListLeft> {};

TEST_P(StaffRowsFromTheList, GiveWhatTheRowsGive) {
  AddStaffSlips();
  ASSERT_TRUE(List().inListOrder);
  StringGrid read = grid;  // every row made, then read one by one
  for (int r = 0; r < read.rowCount(); ++r) read.rowCells(r);
  TAN_KEI(read);

  GetParam().touch(grid);
  TAN_KEI(grid);
  for (int r = grid.fixedRows(); r < grid.fixedRows() + 7; ++r)
    EXPECT_EQ(grid.rowDeferred(r), GetParam().linesStayUnmade) << r;
  EXPECT_EQ(Cells(grid), Cells(read));
  EXPECT_EQ(StaffRows(grid), SumsOfLines(grid));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StaffRowsFromTheList,
    ::testing::Values(ListLeft{"AsTheListLeftIt", [](StringGrid&) {}, true},
                      ListLeft{"CursorMovedSince", [](StringGrid& g) { g.setRow(g.rowCount() - 1); }, true},
                      ListLeft{"RowsMadeSince",
                               [](StringGrid& g) {
                                 for (int r = 0; r < g.rowCount(); ++r) g.rowCells(r);
                               },
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// Staff texts are told apart by every byte, whatever their length, and however many there are:
// texts alike in their first and last eight bytes, short ones, Japanese names, and more names
// than the few most slips are written by. Each gets its own row with its own lines' sums.
TEST_F(StaffRoomTest, StaffTextsToldApartByEveryByte) {
  std::vector<std::string> names = {"a", "abcdefgh", "abcdefgi", "abcdefgh9", "xbcdefgh9",
                                    "abcdefgh1ijklmnop", "abcdefgh2ijklmnop", "abcdefghijklmnop",
                                    "佐藤", "鈴木", "佐藤花子"};
  for (int i = 0; i < 20; ++i) names.push_back("n" + std::to_string(100 + i));
  std::map<std::string, std::string> expected;  // name -> sales
  int32_t number = 1001;
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string amount = std::to_string(100 * (k + 1));
    // Two slips each, apart in the file, one of two lines.
    AddSlip(number++, D(2024, 4, 1 + static_cast<int>(k % 20)), 5, {{"A", "", "1", amount.c_str()}}, 0, nullptr,
            "0", names[k].c_str());
    expected[names[k]] = std::to_string(100 * (k + 1) + 2 * 7);
  }
  for (size_t k = 0; k < names.size(); ++k)
    AddSlip(number++, D(2024, 4, 2), 5, {{"B", "", "1", "7"}, {"C", "", "1", "7"}}, 0, nullptr, "0",
            names[k].c_str());
  AddSlip(number++, D(2024, 4, 3), 5, {{"D", "", "1", "9"}});
  expected["担当なし"] = "9";

  ASSERT_TRUE(Run(D(2024, 4, 1), D(2024, 4, 30), kTantou).inListOrder);
  const Staff rows = StaffRows(grid);
  ASSERT_EQ(rows.size(), expected.size());
  for (const auto& [name, sales] : expected) {
    ASSERT_TRUE(rows.count(name)) << name;
    EXPECT_EQ(rows.at(name)[0], sales) << name;
  }
  EXPECT_EQ(rows, SumsOfLines(grid));
}

// A list laid out anew starts at its top, whatever the list before it left: the view is not
// scrolled to a row of the old list and back while the new one fills.
TEST_F(SalesListTest, LayoutShowsTheNewListFromItsTop) {
  StringGrid g(kSalesCols, 40);
  g.setFixedRows(6);
  g.setTopRow(20);
  g.setRow(25);
  LayoutSalesGrid(g, MainGridHeadings{});
  EXPECT_EQ(g.fixedRows(), 2);
  EXPECT_EQ(g.topRow(), 2);
  EXPECT_EQ(g.rowCount(), kListStartRows);
}

// A long list is summed in parts at once: staff runs that cross the parts, a name met only on
// lines without a slip number (counted under the name the collation finds equal) and lines
// without staff must give the sums one pass over the lines gives.
TEST(StaffSums, LongListSummedInPartsAsInOnePass) {
  constexpr int kLines = 60000;
  StringGrid g(kSalesCols, 2 + kLines);
  g.setFixedRows(2);
  const std::string staffRow[] = {"abc", sj("鈴木"), sj("担当なし")};
  std::map<std::string, Currency> sales, cost, profit;  // by staff row
  for (int i = 0; i < kLines; ++i) {
    const int r = 2 + i;
    // Runs of 7,000 lines, so that runs cross the parts; "ABC" only on lines without a number.
    const int k = (i / 7000) % 3;
    const bool numbered = i % 11 != 0;
    const std::string staff = k == 0 ? (numbered ? "abc" : "ABC") : k == 1 ? staffRow[1] : std::string();
    g.setCell(kSSlip, r, numbered ? std::to_string(1000 + i) : std::string());
    g.setCell(kSStaff, r, staff);
    const Currency s = Currency::fromYen(i % 97 - 30), c = *Currency::parse(i % 3 ? "1.5" : "-0.25");
    g.setCell(kSSales, r, s.toPlainText());
    g.setCell(kSCostAmount, r, c.toPlainText());
    g.setCell(kSProfit, r, i % 5 ? "2" : "x");  // no money: counts 0
    sales[staffRow[k]] += s;
    cost[staffRow[k]] += c;
    profit[staffRow[k]] += Currency::fromYen(i % 5 ? 2 : 0);
  }
  TAN_KEI(g);
  ASSERT_EQ(g.fixedRows(), 5);
  std::map<std::string, int> row;
  for (int r = 2; r < 5; ++r) row[g.cell(kSStaff, r)] = r;
  for (const std::string& name : staffRow) {
    ASSERT_TRUE(row.count(name)) << utf8(name);
    EXPECT_EQ(g.cell(kSAmount, row[name]), sales[name].toPlainText()) << utf8(name);
    EXPECT_EQ(g.cell(kSCostAmount, row[name]), cost[name].toPlainText()) << utf8(name);
    EXPECT_EQ(g.cell(kSProfit, row[name]), profit[name].toPlainText()) << utf8(name);
  }
}

// A long list is taken in parts at once: products met in several parts, first met in a later
// part, or met once (whose row keeps its line's own texts) must come out as one pass over the
// lines gives them, each row with the texts of its first line.
TEST(ProductSums, LongListJoinedInPartsAsInOnePass) {
  constexpr int kLines = 60000;
  StringGrid g(kSalesCols, 2 + kLines);
  g.setFixedRows(2);
  struct Expected {
    int first = -1, lines = 0;
    Currency qty, amount, cost;
  };
  std::map<std::string, Expected> expected;  // by item/shape/tax class as the rows show them
  for (int i = 0; i < kLines; ++i) {
    const int r = 2 + i;
    std::string item = "P" + std::to_string(i % 50), shape = i % 3 ? "M8" : "", tax = sj(i % 13 ? "外税" : "非税");
    std::string qty = std::to_string(i % 7);
    if (i == kLines - 5) item = "ONCE", shape = "M8", tax = sj("外税"), qty = "1.50";  // one line, in the last part
    if (i == kLines / 2 + 3 || i == kLines - 9) item = "LATE", shape = "M8", tax = sj("外税");  // first met past the middle
    g.setCell(kSDate, r, "2024/04/01");
    g.setCell(kSItem, r, i % 4 == 1 ? item + sj("　") : item);  // a trailing full-width space joins
    g.setCell(kSShape, r, shape);
    g.setCell(kSTaxClass, r, tax);
    g.setCell(kSQty, r, qty);
    g.setCell(kSAmount, r, std::to_string(i % 101));
    g.setCell(kSCostAmount, r, i % 5 ? "2.5" : "x");  // no money: counts 0
    g.setCell(kSCode, r, std::to_string(i));
    Expected& e = expected[item + "/" + shape + "/" + tax];
    if (e.first < 0) e.first = i;
    ++e.lines;
    e.qty += *Currency::parse(qty);
    e.amount += Currency::fromYen(i % 101);
    e.cost += i % 5 ? *Currency::parse("2.5") : Currency{};
  }
  StringGrid sgh;
  ASSERT_TRUE(BuildProductTotals(g, sgh));
  std::map<std::string, int> rowOf;
  for (int r = 2; r < sgh.rowCount(); ++r) {
    if (KARA_CHK2(sgh, r)) continue;
    EXPECT_TRUE(rowOf.emplace(sgh.cell(kSItem, r) + "/" + sgh.cell(kSShape, r) + "/" + sgh.cell(kSTaxClass, r), r).second);
  }
  ASSERT_EQ(rowOf.size(), expected.size());
  for (const auto& [key, e] : expected) {
    ASSERT_TRUE(rowOf.count(key)) << utf8(key);
    const int r = rowOf[key];
    EXPECT_EQ(sgh.cell(kSCode, r), std::to_string(e.first)) << utf8(key);
    if (e.lines == 1) {
      EXPECT_EQ(sgh.cell(kSQty, r), g.cell(kSQty, 2 + e.first)) << utf8(key);
      continue;
    }
    EXPECT_EQ(sgh.cell(kSQty, r), e.qty.toPlainText()) << utf8(key);
    EXPECT_EQ(sgh.cell(kSAmount, r), e.amount.toPlainText()) << utf8(key);
    EXPECT_EQ(sgh.cell(kSCostAmount, r), e.cost.toPlainText()) << utf8(key);
  }
  EXPECT_EQ(sgh.cell(kSQty, rowOf["ONCE/M8/" + sj("外税")]), "1.50");
  EXPECT_EQ(expected["LATE/M8/" + sj("外税")].lines, 2);
}

TEST_F(SalesListTest, ProductRowTakesRatioCustomerAndStaffOfItsFirstLine) {
  AddSlip(1001, D(2024, 4, 1), 5, {{"ボルト", "M8", "1", "1000", "300", "1000"}}, 0, nullptr,
          "300", "鈴木");
  AddSlip(1002, D(2024, 4, 2), 6, {{"ボルト", "M8", "1", "1000", "500", "1000"}}, 0, nullptr,
          "500", "佐藤");
  Run(D(2024, 4, 1), D(2024, 4, 30));
  StringGrid sgh;
  ASSERT_TRUE(BuildProductTotals(grid, sgh));
  EXPECT_EQ(sgh.cell(kSQty, 2), "2");
  EXPECT_EQ(sgh.cell(kSCostAmount, 2), "800");
  EXPECT_EQ(sgh.cell(kSRatio, 2), grid.cell(kSRatio, RowOf("1001", "ボルト")));
  EXPECT_EQ(sgh.cell(kSCode, 2), "5");
  EXPECT_EQ(utf8(sgh.cell(kSStaff, 2)), "鈴木");
  EXPECT_TRUE(KARA_CHK2(sgh, 3));
}

// Staff sums read their cells as money: amounts beyond the 32-bit range and fractional ones
// count; a staff member whose cost and gross profit add up to nothing gets no ratio.
TEST_F(SalesListTest, StaffSumsReadMoneyAndLeaveARatioOverNothingBlank) {
  AddSlip(1001, D(2024, 4, 1), 5, {{"A", "", "1", "3000000000", "1000000000.5"}}, 0, nullptr,
          "1000000000.5", "鈴木");
  AddSlip(1002, D(2024, 4, 2), 5, {{"B", "", "1", "0", "100"}}, 0, nullptr, "100", "佐藤");
  Run(D(2024, 4, 1), D(2024, 4, 30), kTantou);
  ASSERT_EQ(grid.fixedRows(), 4);
  const int suzuki = utf8(grid.cell(kSStaff, 2)) == "鈴木" ? 2 : 3, sato = 5 - suzuki;
  EXPECT_EQ(grid.cell(kSAmount, suzuki), "3000000000");
  EXPECT_EQ(grid.cell(kSCostAmount, suzuki), "1000000000.5");
  EXPECT_EQ(grid.cell(kSProfit, suzuki), "1999999999.5");
  EXPECT_EQ(grid.cell(kSRatio, suzuki), "33.3");
  EXPECT_EQ(grid.cell(kSCostAmount, sato), "100");
  EXPECT_EQ(grid.cell(kSProfit, sato), "-100");
  EXPECT_EQ(grid.cell(kSRatio, sato), "");
}

// The date order compares the keys' texts: a slip number of more than seven digits is padded to
// nothing and sorts by its text, in the plain list as in the staff totals.
TEST_F(SalesListTest, OrderKeysOfLongNumbersSortAsTheirTexts) {
  AddSlip(9999999, D(2024, 4, 1), 5, {{"Y", "", "1", "100"}}, 0, nullptr, "0", "鈴木");
  AddSlip(12345678, D(2024, 4, 1), 5, {{"X", "", "1", "100"}}, 0, nullptr, "0", "鈴木");
  AddSlip(5, D(2024, 3, 31), 5, {{"W", "", "1", "100"}}, 0, nullptr, "0", "鈴木");
  Run(D(2024, 3, 1), D(2024, 4, 30));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"5:W", "12345678:X", "9999999:Y"}));
  Run(D(2024, 3, 1), D(2024, 4, 30), kTantou);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"5:W", "12345678:X", "9999999:Y"}));
}

// Keys of that shape are collated as texts; the staff totals still put the lines by staff
// member first, each member's in the date order.
TEST_F(SalesListTest, StaffTotalsOfLongNumbersPutTheLinesByStaffFirst) {
  AddSlip(12345678, D(2024, 4, 1), 5, {{"X", "", "1", "100"}}, 0, nullptr, "0", "鈴木");
  AddSlip(9999999, D(2024, 4, 1), 5, {{"Y", "", "1", "100"}}, 0, nullptr, "0", "佐藤");
  AddSlip(5, D(2024, 3, 31), 5, {{"W", "", "1", "100"}}, 0, nullptr, "0", "鈴木");
  AddSlip(6, D(2024, 3, 31), 5, {{"V", "", "1", "100"}}, 0, nullptr, "0", "佐藤");
  Run(D(2024, 3, 1), D(2024, 4, 30), kTantou);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"6:V", "9999999:Y", "5:W", "12345678:X"}));
}

// The customer order takes the codes as numbers, the lines without a code last.
TEST_F(SalesListTest, CustomerOrderTakesCodesAsNumbers) {
  AddSlip(1001, D(2024, 4, 1), 10000000, {{"A", "", "1", "100"}});
  AddSlip(1002, D(2024, 4, 2), 9999999, {{"B", "", "1", "100"}});
  SeqRec orphan;  // a line whose slip has no index entry: no code
  orphan.BANGOU = 4242;
  orphan.SlipDate = D(2024, 4, 1);
  orphan.ItemName = "C";
  orphan.Quantity = M("1");
  Append(kSeikyuu2Db, Encode(orphan));
  Run(D(2024, 4, 1), D(2024, 4, 30));
  SortSalesByCustomer(grid);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1002:B", "1001:A", "4242:C"}));
  EXPECT_EQ(grid.cell(kSNo, 2), "1");
}

// A period of many lines: written in parts at once, every row is there once, in date order and
// numbered, and the total holds every slip.
TEST_F(SalesListTest, ManyLinesAreAllListedInOrder) {
  constexpr int kSlips = 5000, kLines = 5;
  const ManySlips files(kSlips, kLines, "item", [](int k) { return (kSlips - k) % 30; });  // against the file order
  Append(kSeikyuu1Db, files.headers);
  Append(kSeikyuu2Db, files.lines);
  Append(kMainIdx, files.index);
  Run(D(2024, 4, 1), D(2024, 5, 31));
  ExpectWholeList(grid, kSlips, kLines, "item");
}

// Lines that do not lie with their slip's others in the file keep their places in the date
// order: a line of a slip written after another slip, a line of a slip dated another day, a slip
// saved again at the end, numbers far apart. The list stands in the order its sort gives, for
// the plain list and for the staff totals.
class ListOrderTest;
struct FileLayout {
  const char* name;
  std::function<void(ListOrderTest&)> write;
  std::vector<std::string> lines;  // the plain list's order
  friend void PrintTo(const FileLayout& l, std::ostream* os) { *os << l.name; }
};

class ListOrderTest : public SalesListTest, public ::testing::WithParamInterface<FileLayout> {
 public:
  // A line of slip `number` of its own in the file, after what is there.
  void AddLine(int32_t number, DateTime date, const char* item) {
    SeqRec l;
    l.BANGOU = number;
    l.K_CODE = 5;
    l.SlipDate = date;
    l.ItemName = sj(item);
    l.Quantity = M("1");
    l.Amount = M("10");
    Append(kSeikyuu2Db, Encode(l));
  }
  void Slip(int32_t number, DateTime date, const std::vector<SlipLine>& lines, const char* staff) {
    AddSlip(number, date, 5, lines, 0, nullptr, "0", staff);
  }
  using SalesListTest::DeleteSlipVersions;
};

TEST_P(ListOrderTest, LinesStandInTheOrderTheSortGives) {
  GetParam().write(*this);
  SalesRun run = Run(D(2024, 4, 1), D(2024, 4, 30));
  ASSERT_TRUE(run.inListOrder);
  EXPECT_EQ(Lines(), GetParam().lines);
  run = Run(D(2024, 4, 1), D(2024, 4, 30), kTantou);
  ASSERT_TRUE(run.inListOrder);
  // Each staff member's lines together, in the plain list's order.
  std::map<std::string, std::vector<std::string>> byStaff;
  std::vector<std::string> staffMet;
  for (int r = grid.fixedRows(); r < grid.rowCount(); ++r) {
    if (KARA_CHK2(grid, r)) continue;
    const std::string staff = grid.cell(kSStaff, r);
    if (staffMet.empty() || staffMet.back() != staff) staffMet.push_back(staff);
    byStaff[staff].push_back(grid.cell(kSSlip, r) + ":" + utf8(grid.cell(kSItem, r)));
  }
  EXPECT_EQ(staffMet.size(), byStaff.size()) << "a staff member's lines apart";
  for (const auto& [staff, lines] : byStaff) {
    std::vector<std::string> plain;
    for (const std::string& l : GetParam().lines)
      if (std::find(lines.begin(), lines.end(), l) != lines.end()) plain.push_back(l);
    EXPECT_EQ(lines, plain) << utf8(staff);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ListOrderTest,
    ::testing::Values(
        FileLayout{"LineOfASlipAfterAnother",
                   [](ListOrderTest& l) {
                     l.Slip(1001, EncodeDate(2024, 4, 1), {{"A", "", "1", "100"}, {"B", "", "1", "100"}}, "鈴木");
                     l.Slip(1002, EncodeDate(2024, 4, 1), {{"C", "", "1", "100"}}, "佐藤");
                     l.AddLine(1001, EncodeDate(2024, 4, 1), "Z");
                   },
                   {"1001:A", "1001:B", "1001:Z", "1002:C"}},
        FileLayout{"LineOfASlipOnAnotherDay",
                   [](ListOrderTest& l) {
                     l.Slip(1001, EncodeDate(2024, 4, 1), {{"A", "", "1", "100"}}, "鈴木");
                     l.AddLine(1001, EncodeDate(2024, 4, 3), "Z");  // right after its slip's line
                     l.Slip(1002, EncodeDate(2024, 4, 2), {{"C", "", "1", "100"}}, "");
                     l.Slip(1003, EncodeDate(2024, 4, 2), {{"D", "", "1", "100"}}, "鈴木");
                   },
                   {"1001:A", "1002:C", "1003:D", "1001:Z"}},
        FileLayout{"SlipSavedAgainAtTheEnd",
                   [](ListOrderTest& l) {
                     for (int32_t n : {1001, 1002, 1003})
                       l.Slip(n, EncodeDate(2024, 4, 1), {{"old", "", "1", "100"}}, n == 1002 ? "佐藤" : "鈴木");
                     l.DeleteSlipVersions(1002);
                     l.Slip(1002, EncodeDate(2024, 4, 1), {{"new", "", "1", "100"}, {"new2", "", "1", "5"}}, "");
                   },
                   {"1001:old", "1002:new", "1002:new2", "1003:old"}},
        FileLayout{"NumbersFarApart",
                   [](ListOrderTest& l) {
                     l.Slip(9999999, EncodeDate(2024, 4, 1), {{"Y", "", "1", "100"}}, "鈴木");
                     l.Slip(5, EncodeDate(2024, 4, 1), {{"W", "", "1", "100"}}, "佐藤");
                     l.Slip(1001, EncodeDate(2024, 4, 1), {{"A", "", "1", "100"}}, "鈴木");
                     l.Slip(7, EncodeDate(2024, 4, 2), {{"V", "", "1", "100"}}, "佐藤");
                   },
                   {"5:W", "1001:A", "9999999:Y", "7:V"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A line file of several megabytes is read in parts side by side, cut where the index says a
// slip's lines begin: the list is the one a single pass gives, whether the index names true
// line starts or offsets inside lines, and a damaged line stops the list there with its one
// message, the lines before it listed. A live entry whose lines are another slip's is told once.
enum class CutCase { TrueStarts, OffsetsInsideLines, DamagedLine, LinesOfAnotherSlip };

class SalesListInParts : public SalesListTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(SalesListInParts, ListsWhatOnePassLists) {
  // Some megabytes of lines, each part more than one batch of the walk's lines.
  constexpr int kSlips = 20000, kLines = 4;
  const std::string item(16, 'i');
  ManySlips files(kSlips, kLines, item, [](int k) { return k % 20; });
  ASSERT_GT(files.lines.size(), 4u << 20);
  int listedSlips = kSlips;
  if (GetParam() == CutCase::OffsetsInsideLines) {
    // Deleted entries of no listed slip whose line offsets lie just past each quarter, inside
    // a line: the first offsets at or after the quarters.
    for (int q = 1; q < 4; ++q) {
      SlipIndexEntry e;
      e.BANGOU = 9000000 + q;
      e.Deleted = 1;
      e.LineOffset = static_cast<int32_t>(files.lines.size() * q / 4 + 1);
      ASSERT_FALSE(std::binary_search(files.lineStarts.begin(), files.lineStarts.end(), e.LineOffset));
      files.index = Encode(e) + files.index;
    }
  } else if (GetParam() == CutCase::LinesOfAnotherSlip) {
    // A live entry half-way in whose lines offset is the next slip's: every line is listed under
    // its own number, and the damage is told once.
    const size_t entry = kSlips / 2;
    SlipIndexEntry e;
    SpanReader in(std::string_view(files.index).substr(entry * kSlipIndexEntrySize, kSlipIndexEntrySize));
    ASSERT_TRUE(Decode(in, e));
    e.LineOffset = static_cast<int32_t>(files.lineStarts[(entry + 1) * kLines]);
    files.index.replace(entry * kSlipIndexEntrySize, kSlipIndexEntrySize, Encode(e));
  } else if (GetParam() == CutCase::DamagedLine) {
    // The first line of a slip three quarters in gets a negative text length.
    const int slip = kSlips * 3 / 4;
    const auto at = static_cast<size_t>(files.lineStarts[static_cast<size_t>(slip * kLines)]) + 18;
    files.lines.replace(at, 4, std::string("\xff\xff\xff\xff", 4));
    listedSlips = slip;
  }
  Append(kSeikyuu1Db, files.headers);
  Append(kSeikyuu2Db, files.lines);
  Append(kMainIdx, files.index);
  const SalesRun run = Run(D(2024, 4, 1), D(2024, 5, 31));
  ExpectWholeList(grid, listedSlips, kLines, item);
  EXPECT_EQ(run.stopped, GetParam() == CutCase::DamagedLine);
  if (GetParam() == CutCase::DamagedLine || GetParam() == CutCase::LinesOfAnotherSlip) {
    ASSERT_EQ(dialogs_.texts().size(), 1u);
    EXPECT_NE(dialogs_.texts()[0].find("172"), std::string::npos);
  } else {
    EXPECT_TRUE(dialogs_.texts().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, SalesListInParts,
                         ::testing::Values(CutCase::TrueStarts, CutCase::OffsetsInsideLines, CutCase::DamagedLine,
                                           CutCase::LinesOfAnotherSlip),
                         [](const ::testing::TestParamInfo<CutCase>& i) {
                           switch (i.param) {
                             case CutCase::TrueStarts: return std::string("TrueStarts");
                             case CutCase::OffsetsInsideLines: return std::string("OffsetsInsideLines");
                             case CutCase::LinesOfAnotherSlip: return std::string("LinesOfAnotherSlip");
                             default: return std::string("DamagedLine");
                           }
                         });

// Texts of digits and "/" (dates, numbers) are ranked by their bytes: the collation orders
// them alike, which lets long lists skip collating them.
TEST(ListSorts, DigitsAndSlashesCollateAsTheirBytes) {
  std::vector<std::string> texts = {"", "/", "0", "00", "0/", "1", "10", "1/", "2023/04/01", "2023/4/1",
                                    "2024/01/01", "9", "99", "999/", "0000123", "123"};
  uint32_t x = 12345;
  for (int i = 0; i < 60; ++i) {
    std::string t;
    for (int len = static_cast<int>((x >> 3) % 9); len > 0; --len) {
      x = x * 1103515245u + 12345u;
      t += "0123456789/"[(x >> 16) % 11];
    }
    x = x * 1103515245u + 12345u;
    texts.push_back(t);
  }
  for (const std::string& a : texts)
    for (const std::string& b : texts) {
      const int bytes = a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
      const int col = SortCollator().compare(fromSjis(a), fromSjis(b));
      ASSERT_EQ(bytes, col < 0 ? -1 : col > 0 ? 1 : 0) << a << " / " << b;
    }
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  const std::vector<int> ranks = CollationRanks(views);
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = 0; j < texts.size(); ++j)
      ASSERT_EQ(ranks[i] < ranks[j], texts[i] < texts[j]) << texts[i] << " / " << texts[j];
}

// A long list is read in parts at once for its keys: rows in order within every part but not
// across two of them (with empty rows between) must still be sorted, and a list in order must
// keep its rows. The swapped pair sits where two, three or four parts meet.
TEST(ListSorts, LongListOutOfOrderWhereItsPartsMeetIsSorted) {
  constexpr int kRows = 48000;
  auto key = [](int i) { return std::to_string(1000000 + i); };
  for (int swapAt : {-1, kRows / 4 - 1, kRows / 3 - 1, kRows / 2 - 1, 2 * kRows / 3 - 1, 3 * kRows / 4 - 1}) {
    SCOPED_TRACE(swapAt);
    StringGrid g(3, 2 + kRows + 2);
    g.setFixedRows(2);
    std::vector<int> at(kRows);
    for (int i = 0; i < kRows; ++i) at[static_cast<size_t>(i)] = i;
    if (swapAt >= 0) std::swap(at[static_cast<size_t>(swapAt)], at[static_cast<size_t>(swapAt + 1)]);
    // Two empty rows: one right after the swapped pair, one at the end.
    int r = 2;
    for (int i = 0; i < kRows; ++i) {
      if (i == swapAt + 1 && swapAt >= 0) ++r;
      g.setCell(1, r++, key(at[static_cast<size_t>(i)]));
    }
    SortRowsByColumn(g, 2, 1);
    for (int i = 0; i < kRows; ++i) {
      ASSERT_EQ(g.cell(1, 2 + i), key(i)) << i;
      ASSERT_EQ(g.cell(0, 2 + i), std::to_string(i + 1)) << i;
    }
    EXPECT_TRUE(KARA_CHK2(g, 2 + kRows));
    EXPECT_TRUE(KARA_CHK2(g, 3 + kRows));
  }
}

// Amounts sort as numbers: negative and fractional ones take their places, and the cells without
// a value come last in either direction.
TEST(ListSorts, AmountsSortAsNumbersEmptyLast) {
  const std::vector<std::string> cells = {"-1500", "", "1234.5", "abc", "20", "-0.5", "300"};
  struct Case {
    bool descending;
    std::vector<std::string> expected;
  } cases[] = {{false, {"-1500", "-0.5", "20", "300", "1234.5", "", "abc"}},
               {true, {"1234.5", "300", "20", "-0.5", "-1500", "", "abc"}}};
  for (const Case& c : cases) {
    StringGrid g(3, 2 + static_cast<int>(cells.size()));
    g.setFixedRows(2);
    for (size_t i = 0; i < cells.size(); ++i) {
      g.setCell(1, 2 + static_cast<int>(i), cells[i]);
      g.setCell(2, 2 + static_cast<int>(i), "row" + std::to_string(i));  // no row is empty
    }
    SortRowsByAmount(g, 2, 1, c.descending);
    std::vector<std::string> got;
    for (int r = 2; r < g.rowCount(); ++r) got.push_back(g.cell(1, r));
    EXPECT_EQ(got, c.expected) << c.descending;
    EXPECT_EQ(g.cell(0, 2), "1");
  }
}

// Every sort leaves a list without data rows as it was: headings, totals and numbers.
TEST(ListSorts, NoDataRowsLeaveTheGridUnchanged) {
  const std::vector<void (*)(StringGrid&)> sorts = {&SortSalesByDate, &SortTan, &SortSalesByItem,
                                                    &SortSalesByCustomer};
  for (size_t i = 0; i < sorts.size(); ++i) {
    StringGrid g(kSalesCols, 27);
    g.setFixedRows(2);
    g.setCell(kSItem, 0, sj("品名"));
    g.setCell(kSAmount, 1, "0");
    for (int r = 2; r < 27; ++r) g.setCell(kSNo, r, std::to_string(30 - r));
    StringGrid before = g;
    sorts[i](g);
    for (int r = 0; r < 27; ++r) EXPECT_EQ(g.rowCells(r), before.rowCells(r)) << i << " row " << r;
  }
}

TEST(Trim2, FullWidthThenAsciiBlanks) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},           {"　　", ""},        {"　ボルト　", "ボルト"},
               {" ボルト ", "ボルト"}, {"　 ボ ルト　 ", "ボ ルト　"}, {"M8\t", "M8"}};
  for (const Case& c : cases) EXPECT_EQ(utf8(Trim2(sj(c.in))), c.out) << c.in;
}

}  // namespace
}  // namespace vm::test
