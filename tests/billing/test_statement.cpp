#include <gtest/gtest.h>

#include "billing/statement.h"
#include "billing_fixture.h"
#include "settings/gridhelpers.h"

#include <filesystem>

// Slips are written with designated initializers that name only what each case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vm::billing {
namespace {

using test::D;
using test::LineSpec;
using test::SlipSpec;

constexpr int32_t kCode = 1005;

class StatementTest : public test::BillingTest {
 protected:
  StatementRequest request(int month, int closing, double szan = 0) {
    StatementRequest r;
    r.code = kCode;
    r.customer.K_CODE = kCode;
    r.customer.SIMEBI = static_cast<uint8_t>(closing);
    r.customer.SZAN = Currency::fromDouble(szan);
    PeriodInputs in;
    in.fiscalYearStart = D(2024, 4, 1);
    in.selectedMonth = month;
    in.simebi = r.customer.SIMEBI;
    in.simeText = std::to_string(closing);
    r.periods = KIKAN_MONTH(in);
    return r;
  }
  StatementResult run(const StatementRequest& r) {
    sg_.setColCount(kSg0Cols);
    ResetSg0(sg_);
    return ComputeStatement(store_, sg_, r);
  }
  std::string cell(int col, int row) const { return utf8(sg_.cell(col, row)); }
  // The worked example: fiscal year from 2024/04/01, closing day 20, opening balance 10,000.
  void workedExample() {
    addSlip({.no = 1001, .code = kCode, .date = D(2024, 4, 10), .net = 5000, .tax = 250});
    addSlip({.no = 1002, .code = kCode, .date = D(2024, 5, 1), .net = 10000, .tax = 500});
    addSlip({.no = 1003, .code = kCode, .date = D(2024, 5, 25), .net = 2000, .tax = 100,
             .lines = {{"A", 2, 1000, 600}}});
    addSlip({.no = 1004, .code = kCode, .date = D(2024, 6, 15), .net = 3000, .tax = 150,
             .lines = {{"B", 3, 1000, 900}}});
    addPayment(1, kCode, D(2024, 5, 10), 8000);
    addPayment(2, kCode, D(2024, 6, 1), 5500);
  }
  StringGrid sg_{kSg0Cols, kSg0Rows};

 public:
  // For the damage of the read-error cases.
  DataStore& store() { return store_; }
  // Rewrites the index entry at position entry with another line offset.
  void setLineOffset(size_t entry, int32_t offset) {
    FileStream* idx = store_.slipIndex();
    std::vector<SlipIndexEntry> entries;
    ASSERT_TRUE(idx && ReadSlipIndex(*idx, entries) && entry < entries.size());
    entries[entry].LineOffset = offset;
    const std::string bytes = Encode(entries[entry]);
    ASSERT_TRUE(idx->seek(static_cast<int64_t>(entry * kSlipIndexEntrySize)));
    ASSERT_TRUE(idx->write(bytes.data(), bytes.size()));
  }
  using test::BillingTest::addPayment;
};

using Kin = std::array<std::string, 6>;

TEST_F(StatementTest, WorkedExampleWithCarryOver) {
  workedExample();
  const StatementResult r = run(request(6, 20, 10000));
  EXPECT_EQ(r.KIN, (Kin{"10500", "5500", "12250", "5000", "250", "17500"}));
  EXPECT_FALSE(r.kin5Brackets);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(StatementTest, CarryOverOffAndCustomDatesShowOnlyThePeriod) {
  workedExample();
  for (bool custom : {false, true}) {
    StatementRequest q = request(6, 20, 10000);
    q.carryOff = !custom;
    q.custom = custom;
    const StatementResult r = run(q);
    EXPECT_EQ(r.KIN, (Kin{"", "", "", "5000", "250", "5250"})) << custom;
  }
}

TEST_F(StatementTest, DeletedAndForeignRecordsCountNowhere) {
  workedExample();
  // Period 2024/05/21 .. 2024/06/20; none of these may change a figure.
  addSlip({.no = 2001, .code = kCode, .date = D(2024, 6, 1), .net = 900, .idxDeleted = true});
  addSlip({.no = 2002, .code = kCode, .date = D(2024, 6, 1), .net = 800, .hdrDeleted = true});
  addSlip({.no = 2003, .code = kCode + 1, .date = D(2024, 6, 1), .net = 700});
  addSlip({.no = 2004, .code = kCode, .date = D(2024, 6, 21), .net = 600});
  addPayment(3, kCode, D(2024, 6, 2), 400, /*deleted=*/true);
  addPayment(4, kCode + 1, D(2024, 6, 2), 300);
  const StatementResult r = run(request(6, 20, 10000));
  EXPECT_EQ(r.KIN, (Kin{"10500", "5500", "12250", "5000", "250", "17500"}));
}

TEST_F(StatementTest, PeriodEndsAreWholeDaysBothIncluded) {
  // Period 2024/05/21 .. 2024/06/20, base date 2024/03/21.
  addSlip({.no = 1, .code = kCode, .date = D(2024, 5, 20) + 0.9, .net = 100});  // day before
  addSlip({.no = 2, .code = kCode, .date = D(2024, 5, 21), .net = 20});          // first day
  addSlip({.no = 3, .code = kCode, .date = D(2024, 6, 20) + 0.99, .net = 3});    // last day
  addSlip({.no = 4, .code = kCode, .date = D(2024, 3, 21), .net = 1000});        // base date
  addSlip({.no = 5, .code = kCode, .date = D(2024, 3, 20), .net = 10000});       // before it
  const StatementResult r = run(request(6, 20));
  EXPECT_EQ(r.sums.NetSum, Currency::fromYen(23));
  EXPECT_EQ(r.sums.BeforeGross, Currency::fromYen(1100));
  EXPECT_EQ(r.sums.PrevPeriodGross, Currency::fromYen(100));
}

TEST_F(StatementTest, FirstPeriodOfTheYearCountsItsPreviousPeriodOnlyInKin1) {
  // Month 4, closing 20: period 2024/03/21 .. 04/20 starts on the base date.
  addSlip({.no = 1, .code = kCode, .date = D(2024, 3, 1), .net = 700});
  const StatementResult r = run(request(4, 20, 50));
  EXPECT_EQ(r.KIN[0], "700");
  EXPECT_EQ(r.KIN[2], "50");
  EXPECT_EQ(r.KIN[3], "0");
  EXPECT_EQ(r.KIN[4], "0");
  EXPECT_EQ(r.KIN[5], "50");
  EXPECT_EQ(r.sums.NoSlipsInPeriod, 1);
  EXPECT_FALSE(r.kin5Brackets);
  EXPECT_EQ(END_GYO(sg_), 0);  // no total row without slips
}

TEST_F(StatementTest, BulkTaxCustomerInTheFirstMonthHasNoMonthsBefore) {
  // Month end, month 4: the period starts on the base date; March is only the previous period.
  addSlip({.no = 1, .code = kCode, .date = D(2024, 3, 15), .net = 10000});
  addSlip({.no = 2, .code = kCode, .date = D(2024, 4, 10), .net = 2000,
           .lines = {{"x", 1, 2000}}});
  StatementRequest q = request(4, 31);
  q.customer.IKKATU = 1;
  const StatementResult r = run(q);
  EXPECT_EQ(r.sums.PriorBulkTax, Currency());
  EXPECT_EQ(r.sums.PrevMonthBulkTax, Currency());
  EXPECT_EQ(r.KIN, (Kin{"10000", "0", "0", "2000", "100", "2100"}));
}

TEST_F(StatementTest, TaxKindsGiveTheirRowsAndTheLastSlipChoosesKin4) {
  struct Case {
    const char* name;
    uint8_t kind;
    const char* taxItem;  // empty: no tax row
    const char* taxAmount;
    const char* kin4;
    bool brackets;
  };
  const Case cases[] = {
      {"added", 0, "消　費　税", "50", "1000", false},
      {"included", 1, "消　費　税　　( 内税　1,234円 )", "", "25914", true},
      {"exempt", 2, "", "", "1000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_.closeAll();
    for (auto n : {kMainIdx, kSeikyuu1Db, kSeikyuu2Db}) std::filesystem::remove(ProgramFile(n));
    const double tax = c.kind == 0 ? 50 : c.kind == 1 ? 1234 : 0;
    const double net = c.kind == 1 ? 25914 - tax : 1000;
    addSlip({.no = 7, .code = kCode, .date = D(2024, 6, 1), .taxKind = c.kind, .net = net,
             .tax = tax, .cost = 400, .lines = {{"X", 1, c.kind == 1 ? 25914.0 : 1000.0, 400}}});
    const StatementResult r = run(request(6, 20));
    EXPECT_EQ(r.KIN[3], c.kin4);
    EXPECT_EQ(r.kin5Brackets, c.brackets);
    int row = 2;
    EXPECT_EQ(cell(kColItem, 1), "X");
    if (*c.taxItem) {
      EXPECT_EQ(cell(kColKind, row), "999998");
      EXPECT_EQ(cell(kColItem, row), c.taxItem);
      EXPECT_EQ(cell(kColAmount, row), c.taxAmount);
      ++row;
    }
    EXPECT_EQ(cell(kColKind, row), "9999999");
    EXPECT_EQ(cell(kColUnit, row), "小計");
    EXPECT_EQ(cell(kColCostAmount, row), "400");
    EXPECT_EQ(cell(kColKind, row + 1), "7777777");
    EXPECT_EQ(cell(kColUnit, row + 1), "合計");
    EXPECT_EQ(cell(kColAmount, row + 1), c.kind == 1 ? "25914" : c.kind == 0 ? "1050" : "1000");
  }
}

TEST_F(StatementTest, GridListsSlipsByDateThenNumberWithLinesInStoredOrder) {
  addSlip({.no = 30, .code = kCode, .date = D(2024, 6, 2), .net = 100, .tax = 5,
           .lines = {{"late", 1, 100}}});
  addSlip({.no = 12, .code = kCode, .date = D(2024, 6, 1), .net = 300, .tax = 15,
           .lines = {{"b1", 1, 100}, {"b2", 2, 100}}, .oldNum = "A-9"});
  addSlip({.no = 11, .code = kCode, .date = D(2024, 6, 1), .net = 1000, .tax = 50, .cost = 600,
           .lines = {{"a1", 0, 0, 0}, {"a2", 4, 250, 600}}});
  run(request(6, 20));
  const char* expected[][4] = {
      // item, kind marker, slip no, amount
      {"a1", "", "11", ""},          {"a2", "", "11", "1000"},
      {"消　費　税", "999998", "11", "50"}, {"", "9999999", "", "1050"},
      {"b1", "", "A-9", "100"},      {"b2", "", "A-9", "200"},
      {"消　費　税", "999998", "12", "15"}, {"", "9999999", "", "315"},
      {"late", "", "30", "100"},     {"消　費　税", "999998", "30", "5"},
      {"", "9999999", "", "105"},    {"", "7777777", "", "1470"},
  };
  for (int i = 0; i < 12; ++i) {
    const int row = i + 1;
    SCOPED_TRACE(row);
    EXPECT_EQ(cell(kColNo, row), std::to_string(row));
    EXPECT_EQ(cell(kColItem, row), expected[i][0]);
    if (*expected[i][1]) {
      EXPECT_EQ(cell(kColKind, row), expected[i][1]);
    }
    EXPECT_EQ(cell(kColSlipNo, row), expected[i][2]);
    EXPECT_EQ(cell(kColAmount, row), expected[i][3]);
  }
  // A line with quantity, price and amount 0 leaves those cells empty; the date stays.
  EXPECT_EQ(cell(kColQty, 1), "");
  EXPECT_EQ(cell(kColDate, 1), "2024/06/01");
  EXPECT_EQ(cell(kColSortKey, 2).substr(10), "00000110000009");
  // Cost rate of the line (600 on 1,000) and of the subtotal (600 on 1,000 net).
  EXPECT_EQ(cell(kColRate, 2), "60");
  EXPECT_EQ(cell(kColRate, 4), "60");
  EXPECT_EQ(cell(kColCostAmount, 4), "600");
  EXPECT_EQ(cell(kColCostAmount, 12), "600");
  EXPECT_EQ(sg_.rowCount(), kSg0Rows);
}

TEST_F(StatementTest, SubtotalCostIsTheSlipsOwnAfterASlipWithoutLines) {
  addSlip({.no = 1, .code = kCode, .date = D(2024, 6, 1), .net = 100, .cost = 70});  // no lines
  addSlip({.no = 2, .code = kCode, .date = D(2024, 6, 2), .taxKind = 2, .net = 100, .cost = 30,
           .lines = {{"x", 1, 100, 30}}});
  const StatementResult r = run(request(6, 20));
  EXPECT_EQ(cell(kColKind, 2), "9999999");
  EXPECT_EQ(cell(kColCostAmount, 2), "30");
  EXPECT_EQ(r.sums.CostSum, Currency::fromYen(100));
}

TEST_F(StatementTest, TotalRowIsAppendedWhenFewerThanTwoRowsAreLeft) {
  // 21 filled rows in the 23-row grid: row 22 stays empty, the total becomes row 23.
  std::vector<LineSpec> lines(20, LineSpec{"l", 1, 10});
  addSlip({.no = 1, .code = kCode, .date = D(2024, 6, 1), .taxKind = 2, .net = 200,
           .lines = lines});
  run(request(6, 20));
  EXPECT_EQ(sg_.rowCount(), 24);
  EXPECT_EQ(cell(kColKind, 21), "9999999");
  EXPECT_TRUE(KARA_CHK2(sg_, 22));
  EXPECT_EQ(cell(kColKind, 23), "7777777");
  EXPECT_EQ(cell(kColNo, 23), "23");
}

struct BulkCase {
  uint8_t mode;
  Kin kin;
  const char* periodTax;
};

class BulkTaxStatement : public StatementTest, public ::testing::WithParamInterface<BulkCase> {};

TEST_P(BulkTaxStatement, EachClosingMonthIsTaxedOnItsOwn) {
  // Month end, month 6: period 06/01 .. 06/30; May and April lie before it.
  addSlip({.no = 1, .code = kCode, .date = D(2024, 4, 5), .net = 12345});
  addSlip({.no = 2, .code = kCode, .date = D(2024, 5, 2), .net = 10001});
  addSlip({.no = 3, .code = kCode, .date = D(2024, 5, 31), .net = 10001});
  addSlip({.no = 4, .code = kCode, .date = D(2024, 6, 10), .net = 12345,
           .lines = {{"x", 1, 12345}}});
  StatementRequest q = request(6, 31);
  q.customer.IKKATU = 1;
  q.customer.RoundingMode = GetParam().mode;
  const StatementResult r = run(q);
  EXPECT_EQ(r.KIN, GetParam().kin);
  // Line, subtotal only, then the bulk-tax row and the total.
  EXPECT_EQ(cell(kColKind, 2), "9999999");
  EXPECT_EQ(cell(kColItem, 3), "消　費　税");
  EXPECT_EQ(cell(kColKind, 3), "");
  EXPECT_EQ(cell(kColAmount, 3), GetParam().periodTax);
  EXPECT_EQ(cell(kColKind, 4), "7777777");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BulkTaxStatement,
    ::testing::Values(BulkCase{0, {"21002", "0", "33964", "12345", "617", "46926"}, "617"},
                      BulkCase{1, {"21003", "0", "33966", "12345", "618", "46929"}, "618"}));

// A bulk-tax customer's slips saved per slip with tax of their own (before the customer was
// taxed in bulk) are billed with that tax, and the bulk tax of their period, before the period
// or in it, covers only the other slips: no amount is taxed twice.
TEST_F(StatementTest, BulkTaxLeavesOutSlipsSavedWithTheirOwnTax) {
  // Month end, month 6, rounding up. May: 1,990 + 99 added tax, and 1,000 left to the bulk tax.
  addSlip({.no = 1, .code = kCode, .date = D(2024, 5, 10), .net = 1990, .tax = 99});
  addSlip({.no = 2, .code = kCode, .date = D(2024, 5, 20), .taxKind = 2, .net = 1000});
  // June: the same, and a slip of 2,100 with 100 included.
  addSlip({.no = 3, .code = kCode, .date = D(2024, 6, 5), .net = 1990, .tax = 99});
  addSlip({.no = 4, .code = kCode, .date = D(2024, 6, 6), .taxKind = 1, .net = 2000, .tax = 100,
           .taxable = 2100});
  addSlip({.no = 5, .code = kCode, .date = D(2024, 6, 7), .taxKind = 2, .net = 1000});
  StatementRequest q = request(6, 31);
  q.customer.IKKATU = 1;
  q.customer.RoundingMode = 1;
  const StatementResult r = run(q);
  // KIN_1: 2,089 + 1,000 + 50; KIN_6: that + 2,089 + 2,100 + 1,000 + 50.
  EXPECT_EQ(r.KIN, (Kin{"3139", "0", "3139", "4990", "50", "8378"}));
  EXPECT_EQ(r.sums.PrevMonthBulkTax, Currency::fromYen(50));
}

TEST(BulkTax, RoundingModes) {
  struct Case {
    double amount;
    uint8_t mode;
    int64_t tax;
  };
  const Case cases[] = {{12345, 0, 617},  {12345, 1, 618},  {12345, 2, 617},
                        {-12345, 0, -617}, {-12345, 1, -618}, {-12345, 2, -617},
                        {20002, 0, 1000}, {20002, 1, 1001},  {1010, 2, 51}, {1000, 1, 50}};
  for (const Case& c : cases)
    EXPECT_EQ(BulkTax(Currency::fromDouble(c.amount), c.mode), Currency::fromYen(c.tax))
        << c.amount << " mode " << int(c.mode);
}

TEST_F(StatementTest, MissingFilesReadNothingAndLeaveTheWalkFiguresEmpty) {
  const StatementResult r = run(request(6, 20, 300));
  EXPECT_EQ(r.KIN, (Kin{"0", "0", "300", "", "", "300"}));
  EXPECT_FALSE(r.slipsRead);
  EXPECT_EQ(END_GYO(sg_), 0);
}

// A record that cannot be read: its one message, then no figures and no rows at all (never a
// statement summed from part of the records).
struct ReadErrorCase {
  const char* name;
  void (*damage)(StatementTest&);
  bool bulk;
  const char* message;
};

void Overwrite(std::string_view file, int64_t at, const std::string& bytes) {
  auto f = OpenDataFile(file, OpenMode::ReadWrite);
  ASSERT_TRUE(f);
  if (at < 0) {
    ASSERT_TRUE(f->seekEnd());
  } else {
    ASSERT_TRUE(f->seek(at));
  }
  ASSERT_TRUE(f->write(bytes.data(), bytes.size()));
}

class StatementReadError : public StatementTest,
                           public ::testing::WithParamInterface<ReadErrorCase> {};

TEST_P(StatementReadError, ShowsOneMessageAndLeavesTheStatementEmpty) {
  const ReadErrorCase& c = GetParam();
  workedExample();
  c.damage(*this);
  StatementRequest q = request(6, 20, 10000);
  q.customer.IKKATU = c.bulk ? 1 : 0;
  const StatementResult r = run(q);
  EXPECT_TRUE(r.readFailed);
  EXPECT_EQ(r.KIN, Kin{});
  EXPECT_EQ(END_GYO(sg_), 0);
  EXPECT_EQ(sg_.rowCount(), kSg0Rows);
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{c.message});
}

INSTANTIATE_TEST_SUITE_P(
    Damage, StatementReadError,
    ::testing::Values(
        // An index entry pointing past the end of seikyuu1.db.
        ReadErrorCase{"HeaderPastTheEnd",
                      [](StatementTest& t) {
                        SlipIndexEntry e;
                        e.BANGOU = 2;
                        e.HeaderOffset = 1 << 20;
                        ASSERT_GE(AppendIndexEntry(*t.store().slipIndex(), e), 0);
                      },
                      false, "Read Error(102)"},
        // An index entry that reaches the header of another slip: never taken for slip 2.
        ReadErrorCase{"HeaderOfAnotherNumber",
                      [](StatementTest& t) {
                        SlipIndexEntry e;
                        e.BANGOU = 2;
                        e.HeaderOffset = 0;
                        e.LineOffset = kNoLines;
                        ASSERT_GE(AppendIndexEntry(*t.store().slipIndex(), e), 0);
                      },
                      false, "Read Error(102)"},
        // Every slip's lines unreadable: one message for the statement, not one per slip.
        ReadErrorCase{"LinesOfEverySlip",
                      [](StatementTest&) {
                        const auto size = std::filesystem::file_size(ProgramFile(kSeikyuu2Db));
                        Overwrite(kSeikyuu2Db, 0, std::string(size, '\xFF'));
                      },
                      false, "Read Error(172)"},
        // Index entries of slip 1004 (in the period) whose line offset lies outside seikyuu2.db.
        ReadErrorCase{"NegativeLineOffset", [](StatementTest& t) { t.setLineOffset(3, -40); }, false,
                      "Read Error(172)"},
        ReadErrorCase{"LinesPastTheEnd", [](StatementTest& t) { t.setLineOffset(3, 1 << 20); }, false,
                      "Read Error(172)"},
        // Slip 1004's entry reaching the lines of slip 1003 (the first lines of seikyuu2.db): no
        // line of 1004 begins there. The statement was emptied without a word.
        ReadErrorCase{"LinesOfAnotherNumber", [](StatementTest& t) { t.setLineOffset(3, 0); }, false,
                      "Read Error(172)"},
        ReadErrorCase{"NegativeHeaderOffset",
                      [](StatementTest& t) {
                        SlipIndexEntry e;
                        e.BANGOU = 2;
                        e.HeaderOffset = -40;
                        ASSERT_GE(AppendIndexEntry(*t.store().slipIndex(), e), 0);
                      },
                      false, "Error(301)"},
        // A damaged payment between sound ones: the walk stops there.
        ReadErrorCase{"PaymentInTheMiddle",
                      [](StatementTest& t) {
                        Overwrite(kNyuukinDb, -1, std::string("\x05\x00\x00\x00\x00\x01\x00", 7));
                        t.addPayment(3, kCode, D(2024, 6, 2), 100);
                      },
                      false, "Read Error(112)"},
        // A damaged header that no index entry points to: only the bulk-tax months read it.
        ReadErrorCase{"BulkTaxMonths",
                      [](StatementTest&) {
                        Overwrite(kSeikyuu1Db, -1, std::string(40, '\xFF'));
                      },
                      true, "Read Error(102)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The last record of nyuukin.db or seikyuu1.db cut short (as an append cut off leaves it, here
// after a normal close, so nothing repaired it): no record. After the reader's one message the
// statement is the one the whole records before it give, figures and rows.
class StatementTornTail : public StatementTest, public ::testing::WithParamInterface<ReadErrorCase> {};

TEST_P(StatementTornTail, IsBuiltFromTheWholeRecordsBeforeIt) {
  const ReadErrorCase& c = GetParam();
  workedExample();
  StatementRequest q = request(6, 20, 10000);
  q.customer.IKKATU = c.bulk ? 1 : 0;
  const StatementResult whole = run(q);
  const std::vector<std::vector<std::string>> rows = [&] {
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < sg_.rowCount(); ++r) out.push_back(sg_.rowCells(r));
    return out;
  }();
  c.damage(*this);
  const StatementResult r = run(q);
  EXPECT_FALSE(r.readFailed);
  EXPECT_EQ(r.KIN, whole.KIN);
  EXPECT_NE(r.KIN[5], "");
  for (int row = 0; row < sg_.rowCount(); ++row) EXPECT_EQ(sg_.rowCells(row), rows[static_cast<size_t>(row)]) << row;
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{c.message});
}

// Cuts the last n bytes off a file.
void CutEnd(std::string_view file, int64_t n) {
  auto f = OpenDataFile(file, OpenMode::ReadWrite);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->truncate(f->size() - n));
}

INSTANTIATE_TEST_SUITE_P(
    Cut, StatementTornTail,
    ::testing::Values(
        // A payment of the customer in the period, 10 bytes off its end.
        ReadErrorCase{"LastPayment",
                      [](StatementTest& t) {
                        t.addPayment(3, kCode, D(2024, 6, 3), 700);
                        CutEnd(kNyuukinDb, 10);
                      },
                      false, "Read Error(112)"},
        // A header no entry reaches yet, cut inside its texts: only the bulk-tax months read it.
        ReadErrorCase{"LastHeaderOfTheBulkTaxMonths",
                      [](StatementTest&) {
                        DataRec h;
                        h.BANGOU = 1005;
                        h.K_CODE = kCode;
                        h.NAME1 = "name";
                        Overwrite(kSeikyuu1Db, -1, Encode(h).substr(0, 66));
                      },
                      true, "Read Error(102)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vm::billing
