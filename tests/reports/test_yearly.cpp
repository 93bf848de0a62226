// The yearly receivables table: month and closing periods, the extracts, the customer rows, the
// column totals and the sorts.
#include "controls/tohalfwidth.h"
#include "reports/yearly.h"
#include "reports_fixture.h"
#include "settings/textfile.h"
#include "support/japanese_text.h"

namespace vm::test {
namespace {

using namespace vm::reports;

std::string Ymd(DateTime d) { return FormatDateTime("yyyy/MM/dd", d); }

struct PeriodCase {
  const char* name;
  int y, m, d;
  int offset;
  const char* month1;
  const char* month2;
  const char* month12;
  const char* prev;
};

class MonthPeriods : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(MonthPeriods, CountedFromTheYearsFirstDay) {
  const PeriodCase& c = GetParam();
  const YearPeriods y = KIKAN(EncodeDate(c.y, c.m, c.d) + 0.4, c.offset);
  EXPECT_EQ(Ymd(y.MonthStart[1]) + "-" + Ymd(y.MonthEnd[1]), c.month1);
  EXPECT_EQ(Ymd(y.MonthStart[2]) + "-" + Ymd(y.MonthEnd[2]), c.month2);
  EXPECT_EQ(Ymd(y.MonthStart[12]) + "-" + Ymd(y.MonthEnd[12]), c.month12);
  EXPECT_EQ(Ymd(y.PrevMonthStart), c.prev);
  EXPECT_EQ(y.MonthStart[1], std::trunc(y.MonthStart[1]));  // whole days
}

INSTANTIATE_TEST_SUITE_P(
    Years, MonthPeriods,
    ::testing::Values(
        PeriodCase{"april", 2024, 4, 1, 0, "2024/04/01-2024/04/30", "2024/05/01-2024/05/31",
                   "2025/03/01-2025/03/31", "2024/03/01"},
        PeriodCase{"pastYear", 2024, 4, 1, -1, "2023/04/01-2023/04/30", "2023/05/01-2023/05/31",
                   "2024/03/01-2024/03/31", "2023/03/01"},
        PeriodCase{"the31st", 2024, 1, 31, 0, "2024/01/31-2024/02/28", "2024/02/29-2024/03/30",
                   "2024/12/31-2025/01/30", "2023/12/31"},
        PeriodCase{"the30th", 2023, 11, 30, 0, "2023/11/30-2023/12/29", "2023/12/30-2024/01/29",
                   "2024/10/30-2024/11/29", "2023/10/30"}),
    [](const auto& i) { return std::string(i.param.name); });

class YearlyTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    LayoutYearGrid(grid, begin);
  }
  YearRun Run(int offset = 0) { return RunYear(grid, begin, offset); }
  int RowOfCode(int code) const {
    for (int r = 2; r < grid.rowCount(); ++r)
      if (grid.cell(1, r) == std::to_string(code)) return r;
    return -1;
  }
  // Month m's four cells "sales|tax|paid|balance".
  std::string Month(int r, int m) const {
    return grid.cell(SalesCol(m), r) + "|" + grid.cell(TaxCol(m), r) + "|" +
           grid.cell(PaymentCol(m), r) + "|" + grid.cell(BalanceCol(m), r);
  }
  // A slip header only (the yearly run reads no lines).
  void Header(int32_t number, int32_t code, DateTime date, const char* gross, const char* tax,
              const char* taxable = "0", uint8_t ikkatu = 0, bool deleted = false) {
    DataRec h;
    h.BANGOU = number;
    h.Deleted = deleted ? 1 : 0;
    h.K_CODE = code;
    h.SlipDate = date;
    h.GrossAmount = M(gross);
    h.TaxAmount = M(tax);
    h.TaxableAmount = M(taxable);
    h.IKKATU = ikkatu;
    Append(kSeikyuu1Db, Encode(h));
  }
  DateTime begin = EncodeDate(2024, 4, 1);
  StringGrid grid{5, 5};
};

TEST_F(YearlyTest, HeadingsFollowTheFiscalMonths) {
  EXPECT_EQ(utf8(grid.cell(5, 0)), "4月売上");
  EXPECT_EQ(utf8(grid.cell(6, 0)), "(4月税)");
  EXPECT_EQ(utf8(grid.cell(7, 0)), "4月入金");
  EXPECT_EQ(utf8(grid.cell(8, 0)), "4月残高");
  EXPECT_EQ(utf8(grid.cell(52, 0)), "3月残高");
  EXPECT_EQ(grid.colCount(), 57);
  EXPECT_EQ(grid.rowCount(), 28);
  EXPECT_EQ(MonthJumpColumn(grid, "4"), 4);
  EXPECT_EQ(MonthJumpColumn(grid, "5"), 12);
  EXPECT_EQ(MonthJumpColumn(grid, "3"), 52);
  StringGrid g15;
  LayoutYearGrid(g15, EncodeDate(2024, 4, 15));
  EXPECT_EQ(g15.rowCells(0), grid.rowCells(0));
}

TEST_F(YearlyTest, SalesTaxPaymentsAndBalances) {
  AddCustomer(1);
  AddCustomer(2, "30000");
  AddCustomer(3);                       // nothing in the year: no row
  AddCustomer(4, "0", 0, 31, 0, "ｱ", "x", /*deleted=*/true);
  Header(1, 1, D(2024, 4, 10), "10500", "500");
  Header(2, 1, D(2024, 4, 30) + 0.9, "1050", "50");  // last day with a time of day
  Header(3, 1, D(2024, 5, 2), "999", "9", "0", 0, /*deleted=*/true);
  Header(4, 4, D(2024, 4, 2), "1000", "0");
  AddPayment(1, 1, D(2024, 4, 30), "10500");
  AddPayment(2, 1, D(2024, 3, 31), "777");              // the month before: nowhere
  AddPayment(3, 1, D(2024, 6, 1), "888", "", 0, true);  // deleted
  EXPECT_EQ(Run(), YearRun::Done);

  const int r1 = RowOfCode(1), r2 = RowOfCode(2);
  ASSERT_EQ(r1, 2);
  ASSERT_EQ(r2, 3);
  EXPECT_EQ(RowOfCode(3), -1);
  EXPECT_EQ(RowOfCode(4), -1);
  EXPECT_EQ(Month(r1, 1), "11550|550|10500|1050");
  EXPECT_EQ(Month(r1, 2), "|||1050");
  EXPECT_EQ(grid.cell(4, r1), "0");
  EXPECT_EQ(grid.cell(4, r2), "30000");
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(Month(r2, m), "|||30000") << m;
  EXPECT_EQ(utf8(grid.cell(2, r1)), "ｱｲ");
  // Totals of the written rows; the tax columns and the always-zero column 53.
  EXPECT_EQ(grid.cell(4, 1), "30000");
  EXPECT_EQ(grid.cell(SalesCol(1), 1), "11550");
  EXPECT_EQ(grid.cell(BalanceCol(12), 1), "31050");
  EXPECT_EQ(grid.cell(53, 1), "0");
  // The extract keeps the live headers of the thirteen months: 28 bytes each.
  EXPECT_EQ(std::filesystem::file_size(dir_ / kYearSlipExtract), 3 * kYearSlipEntrySize);
  EXPECT_EQ(std::filesystem::file_size(dir_ / kYearPaymentExtract), 2 * kYearPaymentEntrySize);
}

TEST_F(YearlyTest, PaidInFullLeavesEveryBalanceAtZero) {
  AddCustomer(1);
  Header(1, 1, D(2024, 4, 10), "10500", "500");
  AddPayment(1, 1, D(2024, 4, 30), "10500");
  Run();
  EXPECT_EQ(Month(2, 1), "10500|500|10500|0");
  for (int m = 2; m <= 12; ++m) EXPECT_EQ(Month(2, m), "|||0") << m;
}

struct BulkCase {
  const char* name;
  uint8_t rounding;
  const char* taxable;
  const char* month;  // sales|tax|paid|balance of the month
};

class BulkTax : public YearlyTest, public ::testing::WithParamInterface<BulkCase> {};

// The sales cell and the balance take the tax the ledger adds, rounded by the customer's mode.
TEST_P(BulkTax, SalesCellTakesTheLedgersTax) {
  const BulkCase& c = GetParam();
  AddCustomer(1, "0", /*ikkatu=*/1, 31, c.rounding);
  Header(1, 1, D(2024, 6, 5), c.taxable, "0", c.taxable, 1);
  Run();
  EXPECT_EQ(Month(2, 3), c.month);
  EXPECT_EQ(grid.cell(54, 2), "1");
  EXPECT_EQ(grid.cell(56, 2), std::to_string(c.rounding));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BulkTax,
    ::testing::Values(BulkCase{"truncate", 0, "1010", "1060|50||1060"},
                      BulkCase{"up", 1, "1010", "1061|51||1061"},
                      BulkCase{"half", 2, "1010", "1061|51||1061"},
                      BulkCase{"upOnAHair", 1, "1981", "2081|100||2081"},
                      BulkCase{"truncateAHalf", 0, "1990", "2089|99||2089"},
                      BulkCase{"halfOfAHalf", 2, "1990", "2090|100||2090"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(YearlyTest, BulkTaxOnClosingPeriods) {
  AddCustomer(1, "0", 1, /*simebi=*/20, 2);
  Header(1, 1, D(2024, 3, 25), "2000", "0", "2000", 1);  // closing period Mar 21 - Apr 20
  Header(2, 1, D(2024, 4, 25), "1000", "0", "1000", 1);  // April sales, May's closing period
  Run();
  // April: sales 1000 + tax of 2000 (100). May has no sales, but the tax of its period (50) is
  // shown and added as the ledger adds it.
  EXPECT_EQ(Month(2, 1), "1100|100||1100");
  EXPECT_EQ(Month(2, 2), "50|50||1150");
  EXPECT_EQ(Month(2, 3), "|||1150");
}

// Only the tax of a period reaching back before the year: still a row, as in the ledger.
TEST_F(YearlyTest, BulkTaxAloneMakesARow) {
  AddCustomer(1, "0", 1, /*simebi=*/20, 0);
  Header(1, 1, D(2024, 3, 25), "2000", "0", "2000", 1);
  Run();
  EXPECT_EQ(Month(2, 1), "100|100||100");
  EXPECT_EQ(grid.cell(BalanceCol(12), 2), "100");
}

// The tax cell follows the customer's treatment, never the flag a slip was saved with: a slip
// saved with bulk tax for a customer taxed per slip has no tax of its own, and a bulk-tax
// customer's slip saved per slip is taxed on its taxable amount with the period.
TEST_F(YearlyTest, MixedBulkFlagsNeverShowTheTaxableAmountAsTax) {
  AddCustomer(1);                      // per slip
  AddCustomer(2, "0", 1, 31, 0);       // bulk tax, month end
  Header(1, 1, D(2024, 4, 10), "1050", "50", "1000", 0);
  Header(2, 1, D(2024, 4, 11), "2000", "0", "2000", /*ikkatu=*/1);
  Header(3, 2, D(2024, 4, 12), "3000", "0", "3000", 1);
  Header(4, 2, D(2024, 4, 13), "1000", "0", "1000", /*ikkatu=*/0);
  Run();
  EXPECT_EQ(Month(2, 1), "3050|50||3050");
  EXPECT_EQ(Month(3, 1), "4200|200||4200");
}

// A bulk-tax customer's slip saved per slip with added tax of its own counts with that tax, and
// the period's bulk tax covers only the other slips, as the statement bills them.
TEST_F(YearlyTest, BulkTaxLeavesOutSlipsSavedWithTheirOwnTax) {
  AddCustomer(1, "0", 1, 31, 0);
  Header(1, 1, D(2024, 4, 10), "2100", "100", "2000", 0);
  Header(2, 1, D(2024, 4, 11), "1000", "0", "1000", 1);
  Run();
  EXPECT_EQ(Month(2, 1), "3150|50||3150");
}

TEST_F(YearlyTest, SecondRunWithFewerCustomersLeavesNumberedEmptyRows) {
  AddCustomer(1, "100");
  AddCustomer(2, "200");
  AddPayment(1, 9, D(2020, 1, 1), "1");  // some data file, outside the year
  Run();
  ASSERT_EQ(RowOfCode(2), 3);
  // The second customer is deleted in the file.
  std::filesystem::remove(dir_ / kKokyakuDb);
  AddCustomer(1, "100");
  AddCustomer(2, "200", 0, 31, 0, "ｱ", "x", true);
  Run();
  EXPECT_EQ(grid.cell(1, 3), "");
  EXPECT_EQ(grid.cell(0, 3), "2");
  EXPECT_EQ(grid.cell(4, 1), "100");
}

TEST_F(YearlyTest, MissingFiles) {
  EXPECT_EQ(Run(), YearRun::NoCustomers);
  AddCustomer(1, "100");
  EXPECT_EQ(Run(), YearRun::NoData);
  EXPECT_EQ(dialogs_.texts(),
            (std::vector<std::string>{"顧客データがありません。", "データがありません。(01)"}));
  // Only payments: rows without sales or tax.
  AddPayment(1, 1, D(2024, 5, 1), "40");
  EXPECT_EQ(Run(), YearRun::Done);
  EXPECT_EQ(Month(2, 2), "||40|60");
  EXPECT_FALSE(std::filesystem::exists(dir_ / kYearSlipExtract));
}

// An extract that cannot be made stops the run with the error naming the file and the reason, in
// Japanese.
TEST_F(YearlyTest, AnExtractThatCannotBeMadeIsToldByItsFileInJapanese) {
  AddCustomer(1);
  Header(1, 1, D(2024, 4, 10), "1050", "50");
  AddPayment(1, 1, D(2024, 4, 30), "1050");
  for (const char* extract : {kYearSlipExtract, kYearPaymentExtract}) {
    SCOPED_TRACE(extract);
    std::filesystem::create_directories(dir_ / extract / "kept");  // a folder the start cannot remove
    try {
      Run();
      ADD_FAILURE() << "the run went on";
    } catch (const std::runtime_error& e) {
      const std::string text = utf8(e.what());
      const std::string path = utf8(PathToSjis(dir_ / extract));
      EXPECT_EQ(text.rfind(path + " ", 0), 0u) << text;
      EXPECT_TRUE(test::JapaneseBeside(text, {path})) << text;
    }
    std::filesystem::remove_all(dir_ / extract);
  }
}

TEST_F(YearlyTest, PastYearUsesThatYearsDates) {
  AddCustomer(1);
  Header(1, 1, D(2023, 4, 5), "500", "0");
  Header(2, 1, D(2024, 4, 5), "700", "0");
  Run(-1);
  EXPECT_EQ(Month(2, 1), "500|0||500");
}

// A past year takes its customers and the balances brought into it from its archive, where
// that exists; the current file otherwise.
TEST_F(YearlyTest, PastYearReadsItsArchivedCustomers) {
  AddCustomer(1, "1000");
  AddCustomer(3, "700");  // deleted from the current file since
  std::filesystem::rename(dir_ / kKokyakuDb, dir_ / "20230401_kokyaku.db");
  AddCustomer(1, "5000");
  AddCustomer(2, "300");  // new this year
  Header(1, 1, D(2023, 5, 5), "500", "0");
  Run(-1);
  EXPECT_EQ(RowOfCode(1), 2);
  EXPECT_EQ(grid.cell(4, 2), "1000");
  EXPECT_EQ(Month(2, 2), "500|0||1500");
  EXPECT_EQ(grid.cell(4, RowOfCode(3)), "700");
  EXPECT_EQ(RowOfCode(2), -1);
  EXPECT_EQ(grid.cell(4, 1), "1700");

  Run(0);
  EXPECT_EQ(grid.cell(4, RowOfCode(1)), "5000");
  EXPECT_EQ(RowOfCode(3), -1);

  std::filesystem::remove(dir_ / "20230401_kokyaku.db");
  Run(-1);
  EXPECT_EQ(grid.cell(4, RowOfCode(1)), "5000");
  EXPECT_TRUE(dialogs_.texts().empty());
}

// A record that cannot be read with whole records after it, in any of the three files the table
// sums: its one message, and no balance summed from part of the file. A torn tail at the end of
// each of them is no record: its one message each, and the table summed from the whole records.
struct UnreadCase {
  const char* name;
  std::string_view file;
  std::string record;  // a whole record of the file
  size_t countAt;      // where a text count of it lies
  int32_t savable;     // a count a save may write there, reaching past the records after it
  const char* message;
};

void PrintTo(const UnreadCase& c, std::ostream* os) { *os << c.name; }

class YearlyUnread : public YearlyTest, public ::testing::WithParamInterface<UnreadCase> {
 protected:
  void Store() {
    AddCustomer(1, "100");
    Header(1, 1, D(2024, 4, 5), "500", "0");
    AddPayment(1, 1, D(2024, 4, 7), "50");
  }
  void ExpectDamageLeavesTheTableEmpty(int32_t count) {
    const UnreadCase& c = GetParam();
    Store();
    std::string damaged = c.record;
    StoreI32(damaged.data() + c.countAt, count);
    Append(c.file, damaged);
    AddCustomer(3, "300");
    Header(2, 1, D(2024, 4, 6), "700", "0");
    AddPayment(2, 1, D(2024, 4, 8), "60");
    EXPECT_EQ(Run(), YearRun::Unread);
    EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(RowOfCode(1), -1);
    EXPECT_EQ(grid.cell(4, 1), "");
    EXPECT_EQ(grid.cell(BalanceCol(12), 1), "");
  }
};

TEST_P(YearlyUnread, DamageLeavesTheTableEmpty) { ExpectDamageLeavesTheTableEmpty(-1); }
// A count a save may write, reaching past the end of the file: the whole records after it show
// that it is no record cut short.
TEST_P(YearlyUnread, CountReachingPastTheEndLeavesTheTableEmpty) { ExpectDamageLeavesTheTableEmpty(GetParam().savable); }

TEST_P(YearlyUnread, TornTailIsNoRecord) {
  const UnreadCase& c = GetParam();
  Store();
  Append(c.file, c.record.substr(0, c.countAt + 2));
  EXPECT_EQ(Run(), YearRun::Done);
  EXPECT_EQ(dialogs_.texts(), std::vector<std::string>{c.message});
  EXPECT_EQ(Month(RowOfCode(1), 1), "500|0|50|550");
  EXPECT_EQ(grid.cell(4, 1), "100");
  EXPECT_EQ(grid.cell(BalanceCol(12), 1), "550");
}

// The records carry a number, as a save writes them: records numbered 0 holding other bytes are
// zeros followed by something, no torn tail.
KyakuRec NumberedCustomer() {
  KyakuRec r;
  r.K_CODE = 9;
  return r;
}
DataRec NumberedHeader() {
  DataRec r;
  r.BANGOU = 9;
  return r;
}
NewkinRec NumberedPayment() {
  NewkinRec r;
  r.PaymentNo = 9;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Files, YearlyUnread,
    ::testing::Values(UnreadCase{"Customers", kKokyakuDb, Encode(NumberedCustomer()), 6, 100, "読み込みができませんでした。(Error=67)"},
                      UnreadCase{"Slips", kSeikyuu1Db, Encode(NumberedHeader()), 14, 4000, "Read Error(102)"},
                      UnreadCase{"Payments", kNyuukinDb, Encode(NumberedPayment()), 9, 4000, "Read Error(112)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(YearlyTest, ColumnTotalsOfAnEmptyTable) {
  KEI(grid);
  for (int c = 4; c <= 53; ++c) EXPECT_EQ(grid.cell(c, 1), "0") << c;
}

TEST_F(YearlyTest, Sorts) {
  // Rows: code, ID, amount of column 5.
  const char* rows[][3] = {{"30", "ｶﾞ", "500"}, {"4", "", ""}, {"12", "ｱ", "9000"}};
  for (int i = 0; i < 3; ++i) {
    grid.setCell(1, 2 + i, rows[i][0]);
    grid.setCell(2, 2 + i, sj(rows[i][1]));
    grid.setCell(5, 2 + i, rows[i][2]);
  }
  auto codes = [&] {
    std::string s;
    for (int r = 2; r < 6; ++r) s += grid.cell(1, r) + "," + grid.cell(0, r) + ";";
    return s;
  };
  SORT_NUMERIC2(grid, 5);
  EXPECT_EQ(codes(), "12,1;30,2;4,3;,4;");
  SortByReading(grid, 2);
  EXPECT_EQ(codes(), "12,1;30,2;4,3;,4;");
  SORT_NUMERIC(grid, 1);
  EXPECT_EQ(codes(), "4,1;12,2;30,3;,4;");
  EXPECT_EQ(KanaRow(grid, ToHalfWidth(sj("カ"))), 4);
  EXPECT_EQ(KanaRow(grid, ToHalfWidth(sj("ヌ"))), -1);
}

// Amount order compares values: negative and fractional amounts in their place, largest first,
// empty cells after every amount; rows without a code stay at the end.
TEST_F(YearlyTest, AmountOrderComparesValues) {
  const char* rows[][2] = {{"1", "-500"}, {"2", ""}, {"3", "99.5"}, {"4", "100"},
                           {"5", "-20"},  {"6", "0"}, {"7", "1500.25"}};
  for (int i = 0; i < 7; ++i) {
    grid.setCell(1, 2 + i, rows[i][0]);
    grid.setCell(BalanceCol(3), 2 + i, rows[i][1]);
  }
  grid.setCell(BalanceCol(3), 9, "999999");  // a row without a code
  SORT_NUMERIC2(grid, BalanceCol(3));
  std::string order;
  for (int r = 2; r < 11; ++r) order += grid.cell(1, r) + ":" + grid.cell(BalanceCol(3), r) + ";";
  EXPECT_EQ(order, "7:1500.25;4:100;3:99.5;6:0;5:-20;1:-500;2:;:999999;:;");
  EXPECT_EQ(grid.cell(0, 2), "1");
  EXPECT_EQ(grid.cell(0, 10), "9");
}

}  // namespace
}  // namespace vm::test
