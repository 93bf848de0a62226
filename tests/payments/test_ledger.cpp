// The receivables ledger: month bounds, extracts, the rows built from slips and payments,
// running balance, month totals, bulk tax and the print range.
#include "payments/ledger.h"

#include <filesystem>

#include "billing/periods.h"
#include "payments_fixture.h"
#include "platform/filestream.h"
#include "platform/numfmt.h"
#include "settings/gridhelpers.h"
#include "store/taxmath.h"

namespace vm::test {
namespace {

using namespace vm::ledger;

class LedgerTest : public PaymentsTest {
 protected:
  // A slip header and its lines, appended to seikyuu1.db and seikyuu2.db.
  void slip(int32_t no, int32_t code, DateTime date, const std::vector<int64_t>& amounts,
            int64_t tax, const std::string& name = "", const std::string& oldNum = "",
            uint8_t taxKind = kTaxAdded) {
    DataRec h;
    h.BANGOU = no;
    h.K_CODE = code;
    h.TaxKind = taxKind;
    h.SlipDate = date + 0.5;  // headers carry a time of day
    Currency sum;
    for (int64_t a : amounts) sum += Currency::fromYen(a);
    h.TaxableAmount = sum;
    h.NetAmount = sum;
    h.TaxAmount = Currency::fromYen(tax);
    h.NAME1 = sj(name);
    h.OLD_NUM = oldNum;
    append(kSeikyuu1Db, Encode(h));
    int i = 0;
    for (int64_t a : amounts) {
      SeqRec l;
      l.BANGOU = no;
      l.K_CODE = code;
      l.SlipDate = date;
      l.ItemName = "ITEM" + std::to_string(++i);
      l.Shape = "S";
      l.Quantity = Currency::fromYen(a == 0 ? 0 : 1);
      l.Unit = sj("個");
      l.UnitPrice = Currency::fromYen(a);
      l.Amount = Currency::fromYen(a);
      append(kSeikyuu2Db, Encode(l));
    }
  }
  void pay(int32_t no, int32_t code, DateTime date, int64_t yen) {
    append(kNyuukinDb, Encode(Payment(no, code, date, yen, "現　　金", 0, "note")));
  }
  LedgerCustomer customer(uint8_t taxKind = 0, uint8_t ikkatu = 0) const {
    LedgerCustomer c;
    c.K_CODE = 5;
    c.NAME1 = sj("山田商店");
    c.TaxKind = taxKind;
    c.IKKATU = ikkatu;
    c.KZAN = Currency::fromYen(10000);
    c.KAISIBI = EncodeDate(2024, 4, 1);
    return c;
  }
  void build(const LedgerCustomer& c) {
    ClearLedger(grid_);
    ASSERT_TRUE(TEMP_DB(year_));
    ASSERT_TRUE(BuildLedger(grid_, c, year_));
  }
  std::vector<std::string> col(int c) const {
    std::vector<std::string> out;
    for (int r = 1; r <= END_GYO(grid_); ++r) out.push_back(utf8(grid_.cell(c, r)));
    return out;
  }

  // The print range of each print-month item against the grid built.
  struct RangeCase {
    int item;
    const char* caption;
    int first, last;
    bool printable;
  };
  void expectRanges(const std::vector<RangeCase>& cases) const {
    for (const RangeCase& c : cases) {
      SCOPED_TRACE(c.caption);
      const PrintRange p = HANI(grid_, c.item, sj(c.caption));
      EXPECT_EQ(p.printable, c.printable);
      if (c.printable) {
        EXPECT_EQ(p.firstRow, c.first);
        EXPECT_EQ(p.lastRow, c.last);
      }
    }
  }

  YearBounds year_ = KIKAN(EncodeDate(2024, 4, 1), 0);
  StringGrid grid_{kColCount, kStartRows};
};

TEST(LedgerYear, MonthsCountFromTheYearsFirstDay) {
  const YearBounds y = KIKAN(EncodeDate(2023, 1, 31), 0);
  EXPECT_EQ(y.PrevMonthStart, EncodeDate(2022, 12, 31));
  const DateTime starts[] = {EncodeDate(2023, 1, 31), EncodeDate(2023, 2, 28), EncodeDate(2023, 3, 31),
                             EncodeDate(2023, 4, 30)};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(y.MonthStart[k], starts[k - 1]) << k;
  EXPECT_EQ(y.MonthEnd[1], EncodeDate(2023, 2, 27));
  EXPECT_EQ(y.MonthEnd[2], EncodeDate(2023, 3, 30));
  EXPECT_EQ(y.MonthEnd[12], EncodeDate(2024, 1, 30));
}

// Every start day of a common and a leap year: the twelve months tile the year,
// month k begins on IncMonth(start, k - 1) and the last ends the day before IncYear(start, 1).
TEST(LedgerYear, MonthsTileTheYearWhateverItsFirstDay) {
  for (DateTime start = EncodeDate(2023, 1, 1); start < EncodeDate(2025, 1, 1); start += 1) {
    SCOPED_TRACE(FormatDateTime("yyyy/MM/dd", start));
    const YearBounds y = KIKAN(start + 0.3, 0);
    EXPECT_EQ(y.MonthStart[1], start);
    EXPECT_EQ(y.MonthEnd[12], IncYear(start, 1) - 1);
    for (int k = 1; k <= 12; ++k) {
      EXPECT_EQ(y.MonthStart[k], IncMonth(start, k - 1)) << k;
      if (k < 12) {
        EXPECT_EQ(y.MonthStart[k + 1], y.MonthEnd[k] + 1) << k;
      }
    }
  }
}

TEST(LedgerYear, PastYearAndMonthCaptions) {
  const YearBounds y = KIKAN(EncodeDate(2024, 4, 1) + 0.6, -1);
  EXPECT_EQ(y.MonthStart[1], EncodeDate(2023, 4, 1));
  EXPECT_EQ(y.MonthEnd[12], EncodeDate(2024, 3, 31));
  const auto caps = MonthCaptions(y);
  EXPECT_EQ(utf8(caps[0]), "4月");
  EXPECT_EQ(utf8(caps[8]), "12月");
  EXPECT_EQ(utf8(caps[9]), "1月");
  EXPECT_EQ(utf8(caps[11]), "3月");
}

TEST(LedgerBulkTax, RoundingModes) {
  const struct {
    int64_t sumYen;
    int64_t mode0, mode1, mode2;
  } cases[] = {
      {1981, 99, 100, 99}, {1990, 99, 100, 100}, {2000, 100, 100, 100}, {-1990, -99, -100, -100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sumYen);
    EXPECT_EQ(BulkTax(Currency::fromYen(c.sumYen), 0), c.mode0);
    EXPECT_EQ(BulkTax(Currency::fromYen(c.sumYen), 1), c.mode1);
    EXPECT_EQ(BulkTax(Currency::fromYen(c.sumYen), 2), c.mode2);
  }
}

TEST(LedgerBulkTax, ClosingPeriodsFollowTheClosingDay) {
  const YearBounds y = KIKAN(EncodeDate(2024, 4, 1), 0);
  const struct {
    uint8_t simebi;
    DateTime s1, e1, s2, e2, e12;
  } cases[] = {
      {31, EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30), EncodeDate(2024, 5, 1),
       EncodeDate(2024, 5, 31), EncodeDate(2025, 3, 31)},
      {20, EncodeDate(2024, 3, 21), EncodeDate(2024, 4, 20), EncodeDate(2024, 4, 21),
       EncodeDate(2024, 5, 20), EncodeDate(2025, 3, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.simebi));
    const auto p = ClosingPeriods(c.simebi, y);
    EXPECT_EQ(p[1].first, c.s1);
    EXPECT_EQ(p[1].second, c.e1);
    EXPECT_EQ(p[2].first, c.s2);
    EXPECT_EQ(p[2].second, c.e2);
    EXPECT_EQ(p[12].second, c.e12);
  }
}

// The bulk tax covers the statement's periods: for every closing day and for years starting on
// the 1st and on the 29th to the 31st, period k is the statement's period of month k.
TEST(LedgerBulkTax, ClosingPeriodsAreTheStatementsPeriods) {
  for (const DateTime start : {EncodeDate(2024, 4, 1), EncodeDate(2024, 1, 31), EncodeDate(2023, 8, 29),
                               EncodeDate(2023, 11, 30)}) {
    const YearBounds y = KIKAN(start, 0);
    for (int simebi = 1; simebi <= 31; ++simebi) {
      SCOPED_TRACE(FormatDateTime("yyyy/MM/dd", start) + " closing day " + std::to_string(simebi));
      const auto p = ClosingPeriods(static_cast<uint8_t>(simebi), y);
      // The slip-header extracts reach back to PrevMonthStart and no further.
      EXPECT_GE(p[1].first, y.PrevMonthStart);
      billing::PeriodInputs in;
      in.fiscalYearStart = start;
      in.simeText = std::to_string(simebi);
      in.simebi = static_cast<uint8_t>(simebi);
      for (int k = 1; k <= 12; ++k) {
        int yy, mm, dd;
        DecodeDate(IncMonth(start, k - 1), yy, mm, dd);
        in.selectedMonth = mm;
        const billing::Periods b = billing::KIKAN_MONTH(in);
        EXPECT_EQ(p[k].first, b.PeriodStart) << k;
        EXPECT_EQ(p[k].second, b.PeriodEnd) << k;
      }
    }
  }
}

TEST_F(LedgerTest, SlipLinesTaxPaymentsBalanceAndMonthTotals) {
  slip(1001, 5, EncodeDate(2024, 4, 10), {1000, 500}, 75);
  slip(1002, 6, EncodeDate(2024, 4, 11), {99999}, 5000);  // another customer
  pay(1000, 5, EncodeDate(2024, 4, 10), 300);              // same day, lower number: first
  pay(1003, 5, EncodeDate(2024, 5, 2), 1275);
  build(customer());

  EXPECT_EQ(col(kDateNo), (std::vector<std::string>{
                              "  04/01", "  04/10\r   1000", "  04/10\r   1001", "  04/10\r   1001",
                              "  04/10\r   1001", "", "  05/02\r   1003", ""}));
  EXPECT_EQ(col(kText)[0], "  繰　越　残　高\r");
  EXPECT_EQ(col(kText)[1], "現　　金\rnote");
  EXPECT_EQ(col(kText)[2], "ITEM1\rS");
  EXPECT_EQ(col(kText)[4], "消　費　税\r");
  EXPECT_EQ(col(kText)[5], "【 4月計 】\r");
  EXPECT_EQ(col(kText)[7], "【 5月計 】\r");
  EXPECT_EQ(col(kDebit), (std::vector<std::string>{"", "", "1000", "500", "75", "1575", "", "0"}));
  EXPECT_EQ(col(kCredit), (std::vector<std::string>{"", "300", "", "", "", "300", "1275", "1275"}));
  EXPECT_EQ(col(kBalance),
            (std::vector<std::string>{"10000", "9700", "10700", "11200", "11275", "", "10000", ""}));
  // Keys: lines end in their zero-padded row numbers, the tax row in its plain row number.
  EXPECT_EQ(grid_.cell(kKey, 3), "2024/04/1000010010000002");
  EXPECT_EQ(grid_.cell(kKey, 4), "2024/04/1000010010000003");
  EXPECT_EQ(grid_.cell(kKey, 5), "2024/04/1000010014" "8888888");
  EXPECT_EQ(grid_.cell(kKey, 6), "kei");
}

// A slip's tax row shows the tax the slip was saved with, whatever its customer's treatment is
// now, so the balance is what the statement bills: included tax is text only, an exempt slip has
// no row, added tax is a debit. A bulk-tax customer's slip saved per slip keeps its added tax,
// and the period's bulk tax covers only the slips without tax of their own.
struct TaxRowCase {
  const char* name;
  uint8_t customerKind, customerBulk;
  struct {
    uint8_t kind;
    int64_t amount, tax;
  } slips[2];
  std::vector<std::string> rows;  // text and debit of the rows after the opening row
  const char* balance;            // after the last of them
};
void PrintTo(const TaxRowCase& c, std::ostream* os) { *os << c.name; }

class LedgerTaxRows : public LedgerTest, public ::testing::WithParamInterface<TaxRowCase> {};

TEST_P(LedgerTaxRows, FollowTheTaxTheSlipWasSavedWith) {
  const TaxRowCase& c = GetParam();
  int32_t no = 1001;
  for (const auto& s : c.slips)
    if (s.amount != 0) slip(no++, 5, EncodeDate(2024, 4, 10), {s.amount}, s.tax, "", "", s.kind);
  LedgerCustomer cust = customer(c.customerKind, c.customerBulk);
  cust.RoundingMode = kRoundUp;
  build(cust);
  std::vector<std::string> rows;
  int last = 1;
  for (int r = 2; r <= END_GYO(grid_) && grid_.cell(kKey, r) != kMonthKey; last = r++)
    rows.push_back(utf8(grid_.cell(kText, r)) + "|" + grid_.cell(kDebit, r));
  EXPECT_EQ(rows, c.rows);
  EXPECT_EQ(grid_.cell(kBalance, last), c.balance);
}

constexpr uint8_t kAdded = kTaxAdded, kIncl = kTaxIncluded, kExempt = kTaxExempt;
INSTANTIATE_TEST_SUITE_P(
    Ledger, LedgerTaxRows,
    ::testing::Values(
        TaxRowCase{"IncludedTaxIsTextOnly", kIncl, 0, {{kIncl, 2100, 100}},
                   {"ITEM1\rS|2100", "消　費　税　( 内税　100円 )\r|"}, "12100"},
        TaxRowCase{"ExemptHasNoTaxRow", kExempt, 0, {{kExempt, 2100, 0}}, {"ITEM1\rS|2100"}, "12100"},
        TaxRowCase{"IncludedSlipOfAnAddedTaxCustomer", kAdded, 0, {{kIncl, 2100, 100}},
                   {"ITEM1\rS|2100", "消　費　税　( 内税　100円 )\r|"}, "12100"},
        TaxRowCase{"ExemptSlipOfAnAddedTaxCustomer", kAdded, 0, {{kExempt, 2000, 0}},
                   {"ITEM1\rS|2000"}, "12000"},
        TaxRowCase{"AddedTaxSlipOfAnIncludedTaxCustomer", kIncl, 0, {{kAdded, 2000, 100}},
                   {"ITEM1\rS|2000", "消　費　税\r|100"}, "12100"},
        TaxRowCase{"AddedTaxSlipOfAnExemptCustomer", kExempt, 0, {{kAdded, 2000, 100}},
                   {"ITEM1\rS|2000", "消　費　税\r|100"}, "12100"},
        // 1,990 saved with its 99 yen of tax, then 1,000 left to the period: 50, rounded up.
        TaxRowCase{"AddedTaxSlipOfABulkTaxCustomer", kExempt, 1, {{kAdded, 1990, 99}, {kExempt, 1000, 0}},
                   {"ITEM1\rS|1990", "消　費　税\r|99", "ITEM1\rS|1000", "消　費　税\r|50"}, "13139"},
        TaxRowCase{"IncludedTaxSlipOfABulkTaxCustomer", kExempt, 1, {{kIncl, 2100, 100}},
                   {"ITEM1\rS|2100"}, "12100"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(LedgerTest, OneOffCustomerAndFormerNumberInTheDescription) {
  slip(1001, 999, EncodeDate(2024, 6, 1), {100}, 5, "一見客", "77");
  LedgerCustomer c = customer();
  c.K_CODE = 999;
  build(c);
  EXPECT_EQ(utf8(grid_.cell(kText, 2)), "ITEM1 S\r一見客　(№77)");
  EXPECT_EQ(utf8(grid_.cell(kText, 3)), "消　費　税\r一見客");
}

TEST_F(LedgerTest, ZeroQuantityLineKeepsItsRowWithEmptyNumbers) {
  slip(1001, 5, EncodeDate(2024, 6, 1), {0}, 0);
  build(customer());
  EXPECT_EQ(grid_.cell(kQty, 2), "");
  EXPECT_EQ(grid_.cell(kPrice, 2), "");
  EXPECT_EQ(grid_.cell(kDebit, 2), "");
  EXPECT_EQ(grid_.cell(kDebit, 3), "0");  // the tax row shows its 0
}

TEST_F(LedgerTest, BulkTaxRowsPerClosingPeriodAfterTheDaysSlips) {
  slip(1001, 5, EncodeDate(2024, 3, 25), {1000}, 0);  // month before the year: period 1
  slip(1002, 5, EncodeDate(2024, 4, 20), {981}, 0);
  slip(1003, 5, EncodeDate(2024, 4, 21), {2000}, 0);  // period 2
  LedgerCustomer c = customer(0, 1);
  c.SIMEBI = 20;
  c.RoundingMode = 1;
  build(c);
  // Lines of 1002 (04/20), its period's tax row, 1003's line (04/21), 4月計, 05/20 tax, 5月計.
  EXPECT_EQ(col(kDateNo)[1], "  04/20\r   1002");
  EXPECT_EQ(col(kDateNo)[2], "  04/20");
  EXPECT_EQ(col(kDebit)[2], "100");  // 1,981 yen at 5 % rounded up
  EXPECT_EQ(col(kDateNo)[3], "  04/21\r   1003");
  EXPECT_EQ(col(kDateNo)[5], "  05/20");
  EXPECT_EQ(col(kDebit)[5], "100");
  EXPECT_EQ(grid_.cell(kKey, 3), "2024/04/20" "9999999" "8888888");
}

TEST_F(LedgerTest, ExtractReachesOneMonthBackForHeadersOnlyAndIsReused) {
  slip(1001, 5, EncodeDate(2024, 3, 15), {100}, 5);
  slip(1002, 5, EncodeDate(2024, 2, 28), {100}, 5);  // outside even for headers
  slip(1003, 5, EncodeDate(2024, 4, 15), {100}, 5);
  ASSERT_TRUE(TEMP_DB(year_));
  auto count = [&](const char* f, auto rec) {
    const std::string b = fileBytes(f);
    SpanReader r(b);
    int n = 0;
    while (r.remaining() > 0 && Decode(r, rec)) ++n;
    return n;
  };
  EXPECT_EQ(count(kSlipHeadersTmp, DataRec{}), 2);
  EXPECT_EQ(count(kSlipLinesTmp, SeqRec{}), 1);
  // A slip stored after the extract was made is not seen until the extract is rebuilt.
  slip(1004, 5, EncodeDate(2024, 4, 16), {100}, 5);
  ASSERT_TRUE(TEMP_DB(year_));
  EXPECT_EQ(count(kSlipLinesTmp, SeqRec{}), 1);
  DeleteExtracts();
  ASSERT_TRUE(TEMP_DB(year_));
  EXPECT_EQ(count(kSlipLinesTmp, SeqRec{}), 2);
}

TEST_F(LedgerTest, PrintRangeOfAMonthStartsOnTheRowBeforeIt) {
  slip(1001, 5, EncodeDate(2024, 4, 10), {1000}, 50);
  pay(1002, 5, EncodeDate(2024, 5, 2), 100);
  pay(1003, 5, EncodeDate(2024, 6, 2), 100);
  build(customer());
  // rows: 1 opening, 2 line, 3 tax, 4 4月計, 5 pay, 6 5月計, 7 pay, 8 6月計
  expectRanges(
      {{0, "年間", 1, 8, true}, {1, "4月", 1, 4, true}, {2, "5月", 4, 6, true}, {5, "8月", 0, 0, false}});
}

// The opening row belongs to no month: a customer without a start date (a date of 0, once
// shown as 12/30) or one who started in a December before the year gets December's rows for
// 12月, not April's. The opening row of the first case shows no date.
TEST_F(LedgerTest, MonthRangeSkipsTheOpeningRowWhateverItsDate) {
  slip(1001, 5, EncodeDate(2024, 4, 10), {1000}, 50);
  pay(1002, 5, EncodeDate(2024, 12, 5), 100);
  const struct {
    DateTime start;
    const char* openingDate;
  } starts[] = {{0, ""}, {EncodeDate(2023, 12, 15), "  12/15"}};
  for (const auto& start : starts) {
    SCOPED_TRACE(start.openingDate);
    LedgerCustomer c = customer();
    c.KAISIBI = start.start;
    build(c);
    // rows: 1 opening, 2 line, 3 tax, 4 4月計, 5 payment, 6 12月計
    EXPECT_EQ(grid_.cell(kDateNo, 1), start.openingDate);
    EXPECT_EQ(grid_.cell(kBalance, 1), "10000");
    expectRanges({{9, "12月", 4, 6, true}, {1, "4月", 1, 4, true}, {2, "5月", 0, 0, false}});
  }
}

// No ledger loaded, or nothing but the opening row: nothing to print for the year or a month.
TEST_F(LedgerTest, NoLedgerOrOnlyTheOpeningRowIsNothingToPrint) {
  EXPECT_FALSE(HANI(grid_, 0, sj("年間")).printable);
  EXPECT_FALSE(HANI(grid_, 1, sj("4月")).printable);
  build(customer());
  EXPECT_FALSE(HANI(grid_, 0, sj("年間")).printable);
  EXPECT_FALSE(HANI(grid_, 1, sj("4月")).printable);
}

// Without any slip file there is no seikyuu1.tmp; the payments still make their rows.
TEST_F(LedgerTest, PaymentsShowWithoutAnySlipFile) {
  pay(1001, 5, EncodeDate(2024, 5, 2), 300);
  LedgerCustomer c = customer();
  c.K_CODE = 999;  // the one-off customer names the payer from the payment itself
  append(kNyuukinDb, Encode(Payment(1002, 999, EncodeDate(2024, 5, 3), 200, "現　　金")));
  build(customer());
  EXPECT_FALSE(std::filesystem::exists(ProgramFile(kSlipHeadersTmp)));
  EXPECT_EQ(col(kDateNo), (std::vector<std::string>{"  04/01", "  05/02\r   1001", ""}));
  EXPECT_EQ(col(kBalance), (std::vector<std::string>{"10000", "9700", ""}));
  build(c);
  EXPECT_EQ(utf8(grid_.cell(kText, 2)), "現　　金\r客999");
}

// Lines whose slip header is not in the extract get no tax row: the header of the slip before
// is never taken for theirs.
TEST_F(LedgerTest, LinesWithoutTheirHeaderGetNoTaxRow) {
  slip(1001, 5, EncodeDate(2024, 4, 10), {1000}, 50);
  SeqRec l;
  l.BANGOU = 1002;
  l.K_CODE = 5;
  l.SlipDate = EncodeDate(2024, 4, 11);
  l.ItemName = "LONE";
  l.Amount = Currency::fromYen(500);
  append(kSeikyuu2Db, Encode(l));
  build(customer());
  // rows: opening, 1001 line, 1001 tax, 1002 line, 4月計
  EXPECT_EQ(col(kDebit), (std::vector<std::string>{"", "1000", "50", "500", "1550"}));
  EXPECT_EQ(utf8(grid_.cell(kText, 3)), "消　費　税\r");
  EXPECT_EQ(grid_.cell(kText, 4), "LONE\r");
}

// Records longer than a read: another customer's line before the customer's slip, and the
// slip's own header. The slip still gets its header's former number and its tax row.
TEST_F(LedgerTest, RecordsLongerThanAReadKeepTheirHeaders) {
  SeqRec other;
  other.BANGOU = 1000;
  other.K_CODE = 7;
  other.SlipDate = EncodeDate(2024, 4, 9);
  other.ItemName = std::string(FileStream::kReadAhead + 100, 'x');
  append(kSeikyuu2Db, Encode(other));
  slip(1001, 5, EncodeDate(2024, 4, 10), {1000}, 50, std::string(FileStream::kReadAhead + 100, 'n'), "77");
  build(customer());
  EXPECT_EQ(utf8(grid_.cell(kText, 2)), "ITEM1\rS　(№77)");
  EXPECT_EQ(col(kDebit), (std::vector<std::string>{"", "1000", "50", "1050"}));
  EXPECT_TRUE(boxes_.texts().empty());
}

// The customer's slips between other customers' slips: each gets its own header's former
// number and tax row.
TEST_F(LedgerTest, SlipsAmongOtherCustomersKeepTheirHeaders) {
  slip(1000, 6, EncodeDate(2024, 4, 9), {700}, 35);
  slip(1001, 5, EncodeDate(2024, 4, 10), {1000}, 50, "", "77");
  slip(1002, 6, EncodeDate(2024, 4, 11), {900}, 45);
  slip(1003, 5, EncodeDate(2024, 4, 12), {200}, 10);
  build(customer());
  EXPECT_EQ(utf8(grid_.cell(kText, 2)), "ITEM1\rS　(№77)");
  EXPECT_EQ(col(kDebit), (std::vector<std::string>{"", "1000", "50", "200", "10", "1260"}));
}

// A copy that fails midway (the second extract's write, torn) or a source record that cannot be
// read ends the build with that one message and leaves no extract behind: a cut extract would be
// taken as whole by every later load of the year.
struct ExtractFault {
  const char* name;
  bool tornSecondWrite;
  bool damagedLine;
  const char* message;
};

class LedgerExtractFaults : public LedgerTest, public ::testing::WithParamInterface<ExtractFault> {
 protected:
  void TearDown() override {
    vm::testing::SetWriteFault({});
    LedgerTest::TearDown();
  }
};

TEST_P(LedgerExtractFaults, FailedExtractLeavesNoExtractFiles) {
  const ExtractFault& f = GetParam();
  slip(1001, 5, EncodeDate(2024, 4, 10), {1000, 500}, 75);
  pay(1002, 5, EncodeDate(2024, 5, 2), 300);
  if (f.damagedLine) {
    SeqRec bad;
    bad.ItemName = "X";
    std::string bytes = Encode(bad);
    StoreI32(bytes.data() + bytes.size() - 4, -1);  // the count of the last text
    append(kSeikyuu2Db, bytes);
    slip(1003, 5, EncodeDate(2024, 4, 12), {700}, 35);  // after the damage: never reached
  }
  if (f.tornSecondWrite) vm::testing::SetWriteFault([](int n) { return n == 2; });

  EXPECT_FALSE(TEMP_DB(year_));
  vm::testing::SetWriteFault({});
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{f.message});
  for (const char* tmp : {kSlipHeadersTmp, kSlipLinesTmp, kPaymentsTmp})
    EXPECT_FALSE(std::filesystem::exists(ProgramFile(tmp))) << tmp;
}

INSTANTIATE_TEST_SUITE_P(
    Ledger, LedgerExtractFaults,
    ::testing::Values(ExtractFault{"TornCopy", true, false, "書き込みError(937)"},
                      ExtractFault{"DamagedLine", false, true, "Read Error(172)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The last record of a source cut short (what an append cut off leaves): no record. After its
// reader's one message the ledger is the one the whole records before it give.
struct TornSource {
  const char* name;
  std::string_view file;
  std::string record;
  const char* message;
};

void PrintTo(const TornSource& c, std::ostream* os) { *os << c.name; }

class LedgerTornSource : public LedgerTest, public ::testing::WithParamInterface<TornSource> {};

TEST_P(LedgerTornSource, IsLeftOutAfterItsMessage) {
  const TornSource& c = GetParam();
  slip(1001, 5, EncodeDate(2024, 4, 10), {1000, 500}, 75);
  pay(1002, 5, EncodeDate(2024, 5, 2), 300);
  build(customer());
  std::vector<std::vector<std::string>> whole;
  for (int r = 0; r < grid_.rowCount(); ++r) whole.push_back(grid_.rowCells(r));
  DeleteExtracts();
  append(c.file, c.record.substr(0, c.record.size() - 10));
  build(customer());
  for (int r = 0; r < grid_.rowCount(); ++r) EXPECT_EQ(grid_.rowCells(r), whole[static_cast<size_t>(r)]) << r;
  EXPECT_EQ(boxes_.texts(), std::vector<std::string>{c.message});
}

INSTANTIATE_TEST_SUITE_P(
    Ledger, LedgerTornSource,
    ::testing::Values(
        // Numbered as a save numbers them: records numbered 0 holding other bytes are zeros
        // followed by something, no torn tail.
        TornSource{"Header", kSeikyuu1Db,
                   [] {
                     DataRec h;
                     h.BANGOU = 1004;
                     return Encode(h);
                   }(),
                   "Read Error(102)"},
        TornSource{"Line", kSeikyuu2Db,
                   [] {
                     SeqRec l;
                     l.BANGOU = 1004;
                     return Encode(l);
                   }(),
                   "Read Error(172)"},
        TornSource{"Payment", kNyuukinDb,
                   [] {
                     NewkinRec p;
                     p.PaymentNo = 1003;
                     p.K_CODE = 5;
                     p.PaymentDate = EncodeDate(2024, 6, 2);
                     p.PaymentAmount = Currency::fromYen(700);
                     p.Note = "note";
                     return Encode(p);
                   }(),
                   "Read Error(112)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LedgerTest, EmptyYearHasOnlyTheOpeningRowAndReloadingGivesTheSameGrid) {
  build(customer());
  EXPECT_EQ(END_GYO(grid_), 1);
  EXPECT_EQ(grid_.rowCount(), kStartRows);
  EXPECT_EQ(grid_.cell(kBalance, 1), "10000");

  slip(1001, 5, EncodeDate(2024, 4, 10), {1000, 500}, 75);
  pay(1002, 5, EncodeDate(2024, 5, 2), 300);
  DeleteExtracts();
  build(customer());
  auto snapshot = [&] {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < grid_.rowCount(); ++r) rows.push_back(grid_.rowCells(r));
    return rows;
  };
  const auto first = snapshot();
  ASSERT_EQ(END_GYO(grid_), 7);
  build(customer());
  EXPECT_EQ(snapshot(), first);
}

TEST_F(LedgerTest, FractionsOfAYenReachBalanceAndMonthTotals) {
  NewkinRec p = Payment(1001, 5, EncodeDate(2024, 4, 10), 0, "現　　金");
  p.PaymentAmount = Currency::fromRaw(125000);  // 12.5 yen
  append(kNyuukinDb, Encode(p));
  slip(1002, 5, EncodeDate(2024, 4, 11), {100}, 5);
  build(customer());
  EXPECT_EQ(col(kBalance), (std::vector<std::string>{"10000", "9987.5", "10087.5", "10092.5", ""}));
  EXPECT_EQ(grid_.cell(kCredit, 5), "12.5");
  EXPECT_EQ(grid_.cell(kDebit, 5), "105");
}

// Only the customer's live headers count; a period whose sum is 0 gets no row.
TEST_F(LedgerTest, BulkTaxCountsOnlyTheCustomersLiveSlips) {
  slip(1001, 5, EncodeDate(2024, 4, 10), {1000}, 0);
  slip(1002, 6, EncodeDate(2024, 4, 11), {5000}, 0);  // another customer
  DataRec gone;
  gone.BANGOU = 1003;
  gone.K_CODE = 5;
  gone.SlipDate = EncodeDate(2024, 5, 5);
  gone.TaxableAmount = Currency::fromYen(2000);
  gone.Deleted = 1;
  append(kSeikyuu1Db, Encode(gone));
  slip(1004, 5, EncodeDate(2024, 6, 3), {100, -100}, 0);  // sums to 0
  build(customer(0, 1));
  int taxRows = 0;
  for (int r = 1; r <= END_GYO(grid_); ++r)
    if (utf8(grid_.cell(kText, r)) == "消　費　税\r") {
      ++taxRows;
      EXPECT_EQ(grid_.cell(kDateNo, r), "  04/30");
      EXPECT_EQ(grid_.cell(kDebit, r), "50");
    }
  EXPECT_EQ(taxRows, 1);
}

TEST_F(LedgerTest, StateFileRoundTripAndDamagedFileIgnored) {
  ASSERT_TRUE(WriteState({42, sj("2024年04月01日")}));
  auto s = ReadState();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->code, 42);
  EXPECT_EQ(s->yearText, sj("2024年04月01日"));
  EXPECT_EQ(fileBytes(kStateFile).size(), 8u + 14u);
  putFile(kStateFile, I32Bytes(42) + I32Bytes(1000) + "x");
  EXPECT_FALSE(ReadState());
  // The count is bounded by the bytes the file has; nothing is allocated for a larger one.
  const std::string damaged[] = {I32Bytes(42) + I32Bytes(-1) + "xx", I32Bytes(42) + I32Bytes(0x7fffffff),
                                 I32Bytes(42) + I32Bytes(15) + sj("2024年04月01日"), I32Bytes(42) + "\x0e",
                                 "", "\x2a"};
  for (const std::string& bytes : damaged) {
    putFile(kStateFile, bytes);
    EXPECT_FALSE(ReadState()) << bytes.size() << " bytes";
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
}  // namespace vm::test
