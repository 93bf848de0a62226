// The yearly table, the ledger and the statement agree: on a generated year of customers of
// every tax treatment (per slip 外税, 内税, 非課税; bulk tax with closing days 10 to 31; slips
// whose bulk flag or tax kind differs from their customer's), payments and opening balances, the
// balance at the end of every month of the yearly table equals the ledger's balance on that
// month's last day, and the amount every statement of the year bills equals the ledger's balance
// on the last day of its closing period, for every customer, in every rounding mode; both payment
// lists total every live payment the ledger credits, numbers carried twice (as an earlier version
// left them) included. Each side runs the routines its window calls.
#include <random>

#include "billing/statement.h"
#include "payments/ledger.h"
#include "payments/paymentlist.h"
#include "payments/paymentstore.h"
#include "reports/paylist.h"
#include "reports/yearly.h"
#include "reports_fixture.h"
#include "store/customers.h"
#include "store/taxmath.h"

namespace vm::test {
namespace {

struct YearCase {
  const char* name;
  uint8_t rounding;
  int y, m, d;     // start of the current fiscal year
  int yearOffset;  // the year shown
};
void PrintTo(const YearCase& c, std::ostream* os) { *os << c.name; }

// One generated customer: its tax treatment and what it is given.
struct GenCustomer {
  int32_t code;
  uint8_t taxKind, ikkatu, simebi;
  int slips;               // slips over the year and a little around it
  bool otherFlag;          // every third slip saved with the bulk flag that is not the customer's
  int quietMonth;          // a fiscal month left without slips (0: none)
  bool anyKind = false;    // slips saved per slip as 外税, 内税 or 非課税, whatever the customer's
};

constexpr GenCustomer kCustomers[] = {
    {1, kTaxAdded, 0, 31, 40, false, 0},
    {2, kTaxIncluded, 0, 31, 30, false, 0},
    {3, kTaxExempt, 0, 20, 20, false, 0},
    {4, kTaxExempt, 1, 10, 40, true, 5},
    {5, kTaxExempt, 1, 20, 40, true, 5},
    {6, kTaxExempt, 1, 31, 40, true, 7},
    {7, kTaxAdded, 0, 31, 30, true, 0},    // per-slip customer, some slips saved with bulk tax
    {8, kTaxExempt, 1, 20, 30, true, 3},   // bulk customer, some slips saved per slip
    {9, kTaxAdded, 0, 31, 0, false, 0},    // opening balance and payments only
    // Tax kinds mixed, as the one-off customer's slips are, and as slips saved before their
    // customer's treatment was changed keep theirs.
    {10, kTaxAdded, 0, 31, 30, false, 0, true},
    {11, kTaxIncluded, 0, 10, 30, true, 0, true},
    {12, kTaxExempt, 0, 20, 30, true, 0, true},
    {13, kTaxExempt, 1, 20, 30, true, 4, true},
    {14, kTaxExempt, 1, 10, 30, true, 0, true},
    {15, kTaxExempt, 1, 31, 30, true, 0, true},
    {16, kTaxAdded, 0, 30, 30, true, 0, true},
    {17, kTaxExempt, 1, 30, 30, true, 0, true},
    {18, kTaxExempt, 1, 29, 30, true, 0, true},
};

class YearAgreement : public ReportsTest, public ::testing::WithParamInterface<YearCase> {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    const YearCase& c = GetParam();
    begin_ = EncodeDate(c.y, c.m, c.d);
    bounds_ = ledger::KIKAN(begin_, c.yearOffset);
    if (c.yearOffset < 0) prefix_ = FormatDateTime("yyyyMMdd_", bounds_.MonthStart[1]);
  }

  void Customer(std::string_view file, const GenCustomer& g, int64_t kzan) {
    KyakuRec k;
    k.K_CODE = g.code;
    k.FURI = sj("ｱｲ");
    k.NAME1 = sj("顧客") + std::to_string(g.code);
    k.TaxKind = g.taxKind;
    k.IKKATU = g.ikkatu;
    k.SIMEBI = g.simebi;
    k.RoundingMode = GetParam().rounding;
    k.KZAN = Currency::fromYen(kzan);
    Append(file, Encode(k));
  }

  // A slip of the customer on day `day` (a time of day on the header, as saved slips carry),
  // with its index entry.
  void Slip(const GenCustomer& g, uint8_t ikkatu, DateTime day, bool deleted) {
    // Slips of bulk tax are saved exempt; the bulk tax is the period's.
    uint8_t kind = g.anyKind ? static_cast<uint8_t>(between(0, 2)) : g.taxKind;
    if (ikkatu == 1) kind = kTaxExempt;
    const int lines = between(1, 4);
    std::vector<SeqRec> rows;
    Currency amounts, taxable;
    for (int i = 0; i < lines; ++i) {
      SeqRec l;
      l.BANGOU = nextNo_;
      l.Deleted = deleted ? 1 : 0;
      l.K_CODE = g.code;
      l.SlipDate = day;
      l.ItemName = "ITEM";
      l.Quantity = Currency::fromYen(1);
      l.Unit = sj("個");
      int64_t raw = Currency::fromYen(between(100, 30000)).raw;
      if (between(1, 20) == 1) raw = -raw;                                      // a return
      if (kind != kTaxIncluded && between(1, 8) == 1) raw += 5000;              // half a yen
      l.Amount = l.UnitPrice = Currency::fromRaw(raw);
      const bool exempt = between(1, 6) == 1;
      if (exempt) l.ExemptMark = sj("非");
      amounts += l.Amount;
      if (!exempt) taxable += l.Amount;
      rows.push_back(l);
    }
    const SlipMoney money = ComputeSlipMoney(kind, GetParam().rounding, amounts, taxable);
    DataRec h;
    h.BANGOU = nextNo_++;
    h.Deleted = deleted ? 1 : 0;
    h.SlipDate = day + between(1, 9) / 10.0;
    h.TaxKind = kind;
    h.RoundingMode = GetParam().rounding;
    h.NetAmount = money.net;
    h.TaxableAmount = money.taxable;
    h.TaxAmount = money.tax;
    h.GrossAmount = money.gross;
    h.K_CODE = g.code;
    h.IKKATU = ikkatu;
    SlipIndexEntry e;
    e.BANGOU = h.BANGOU;
    e.HeaderOffset = static_cast<int32_t>(Append(kSeikyuu1Db, Encode(h)));
    for (const SeqRec& l : rows) {
      const int64_t at = Append(kSeikyuu2Db, Encode(l));
      if (e.LineOffset == kNoLines) e.LineOffset = static_cast<int32_t>(at);
    }
    Append(kMainIdx, Encode(e));
    if (!deleted) activity_[g.code].emplace_back(WholeDays(day), money.gross);
  }

  // The days from the month before the year to a little after its end.
  DateTime AnyDay() {
    const int first = WholeDays(bounds_.PrevMonthStart), last = WholeDays(bounds_.MonthEnd[12]) + 10;
    return between(first, last);
  }
  int FiscalMonthOf(DateTime day) const {
    for (int m = 1; m <= 12; ++m)
      if (bounds_.MonthStart[m] <= day && day <= bounds_.MonthEnd[m]) return m;
    return 0;
  }

  void Generate() {
    for (const GenCustomer& g : kCustomers) {
      const int64_t kzan = between(0, 3) == 0 ? 0 : between(-5000, 90000);
      if (prefix_.empty()) {
        Customer(kKokyakuDb, g, kzan);
      } else {
        // A past year reads the balances brought into it from its own archive.
        Customer(prefix_ + std::string(kKokyakuDb), g, kzan);
        Customer(kKokyakuDb, g, kzan + 77777);
      }
      for (int i = 0; i < g.slips; ++i) {
        DateTime day = AnyDay();
        while (g.quietMonth && FiscalMonthOf(day) == g.quietMonth) day = AnyDay();
        const uint8_t flag = g.otherFlag && i % 3 == 0 ? 1 - g.ikkatu : g.ikkatu;
        Slip(g, flag, day, /*deleted=*/i % 11 == 10);
      }
      if (g.quietMonth) {
        // Sales after the closing day of the month before the quiet one: its tax falls due in
        // the quiet month, which has no sales of its own.
        const DateTime late = bounds_.MonthStart[g.quietMonth - 1] + 24;
        Slip(g, g.ikkatu, late, false);
      }
      for (int i = 0; i < 14; ++i) {
        const int yen = between(1000, 40000);
        const DateTime day = AnyDay();
        // Every fifth payment under the number of the one before, as an earlier version numbered
        // payments from a set.db copied back.
        const int32_t no = i % 5 == 4 ? nextPay_ - 1 : nextPay_++;
        AddPayment(no, g.code, day + 0.5, std::to_string(yen).c_str(), "", 0, i % 9 == 8);
        if (i % 9 != 8) {
          activity_[g.code].emplace_back(WholeDays(day), Currency::fromYen(-yen));
          paid_[g.code].emplace_back(WholeDays(day), Currency::fromYen(yen));
        }
      }
    }
  }

  // The ledger's balance after the last row dated on or before the day; the opening balance
  // when no row is.
  static Currency LedgerBalanceOn(const StringGrid& sg1, DateTime day) {
    Currency bal = *Currency::parse(sg1.cell(ledger::kBalance, 1));
    for (int r = 2; r < sg1.rowCount(); ++r) {
      const std::string& key = sg1.cell(ledger::kKey, r);
      if (sg1.cell(ledger::kDateNo, r).empty() || key == ledger::kMonthKey) continue;
      const DateTime d = EncodeDate(std::stoi(key.substr(0, 4)), std::stoi(key.substr(5, 2)),
                                    std::stoi(key.substr(8, 2)));
      if (d > day) break;
      bal = *Currency::parse(sg1.cell(ledger::kBalance, r));
    }
    return bal;
  }

  // The ledger window: the shown year's extracts, then one customer's ledger after another.
  // The customers are those the shown year reads.
  std::map<int32_t, StringGrid> BuildLedgers(std::vector<KyakuRec>& customers) {
    std::map<int32_t, StringGrid> out;
    EXPECT_EQ(ReadLiveCustomers(prefix_, customers), CustomerListRead::Read);
    EXPECT_TRUE(ledger::TEMP_DB(bounds_));
    for (const KyakuRec& k : customers) {
      StringGrid& sg1 = out.try_emplace(k.K_CODE, ledger::kColCount, ledger::kStartRows).first->second;
      ledger::ClearLedger(sg1);
      EXPECT_TRUE(ledger::BuildLedger(sg1, ledger::FromKyakuRec(k), bounds_)) << k.K_CODE;
    }
    ledger::DeleteExtracts();  // the windows share the extract names
    return out;
  }

  // The statement's carried balance starts from the billing balance on the day before its base
  // date, the ledger's from the opening balance on the year's first day: the same customer has
  // as billing balance its opening balance less the sales and plus the payments between the two.
  Currency BillingBalance(const KyakuRec& k, DateTime base) {
    Currency szan = k.KZAN;
    for (const auto& [day, amount] : activity_[k.K_CODE])
      if (WholeDays(base) <= day && day < WholeDays(bounds_.MonthStart[1])) szan -= amount;
    return szan;
  }

  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  std::mt19937 rng_{20240401};
  DateTime begin_ = 0;
  ledger::YearBounds bounds_;
  std::string prefix_;
  int32_t nextNo_ = 1, nextPay_ = 1;
  // Every live slip's gross amount and every live payment (negative) by customer, by whole day.
  std::map<int32_t, std::vector<std::pair<int, Currency>>> activity_;
  std::map<int32_t, std::vector<std::pair<int, Currency>>> paid_;  // every live payment, by whole day
};

TEST_P(YearAgreement, BalancesOfEveryCustomerAndMonth) {
  Generate();

  std::vector<KyakuRec> customers;
  std::map<int32_t, std::array<Currency, 13>> ledgerBalances;
  for (const auto& [code, sg1] : BuildLedgers(customers))
    for (int m = 1; m <= 12; ++m) ledgerBalances[code][m] = LedgerBalanceOn(sg1, bounds_.MonthEnd[m]);

  // The yearly window.
  StringGrid grid;
  reports::LayoutYearGrid(grid, begin_);
  ASSERT_EQ(reports::RunYear(grid, begin_, GetParam().yearOffset), reports::YearRun::Done);
  EXPECT_TRUE(dialogs_.texts().empty());

  int compared = 0;
  for (const auto& [code, balances] : ledgerBalances) {
    int row = -1;
    for (int r = 2; r < grid.rowCount(); ++r)
      if (grid.cell(1, r) == std::to_string(code)) row = r;
    ASSERT_GT(row, 0) << "customer " << code;
    for (int m = 1; m <= 12; ++m) {
      const auto yearly = Currency::parse(grid.cell(reports::BalanceCol(m), row));
      ASSERT_TRUE(yearly) << "customer " << code << " month " << m;
      EXPECT_EQ(yearly->toPlainText(), balances[m].toPlainText())
          << "customer " << code << ", fiscal month " << m << " ending "
          << FormatDateTime("yyyy/MM/dd", bounds_.MonthEnd[m]);
      ++compared;
    }
  }
  EXPECT_EQ(compared, 12 * static_cast<int>(std::size(kCustomers)));
}

// Every statement of the shown year, carry-over on: what it bills (KIN_6) is the ledger's
// balance on the last day of its closing period.
TEST_P(YearAgreement, StatementBillsTheLedgersBalanceAtEveryClosing) {
  Generate();
  std::vector<KyakuRec> customers;
  const std::map<int32_t, StringGrid> ledgers = BuildLedgers(customers);
  ASSERT_EQ(customers.size(), std::size(kCustomers));

  DataStore store;
  int compared = 0;
  for (const KyakuRec& k : customers) {
    for (int month : reports::FiscalMonths(bounds_.MonthStart[1])) {
      billing::StatementRequest q;
      q.code = k.K_CODE;
      q.customer = k;
      billing::PeriodInputs in;
      in.fiscalYearStart = begin_;
      in.yearOffset = GetParam().yearOffset;
      in.selectedMonth = month;
      in.simeText = std::to_string(k.SIMEBI);
      in.simebi = k.SIMEBI;
      q.periods = billing::KIKAN_MONTH(in);
      q.customer.SZAN = BillingBalance(k, q.periods.BaseDate);
      StringGrid sg0(billing::kSg0Cols, billing::kSg0Rows);
      billing::ResetSg0(sg0);
      const billing::StatementResult r = billing::ComputeStatement(store, sg0, q);
      const auto billed = Currency::parse(r.KIN[5]);
      ASSERT_TRUE(billed) << "customer " << k.K_CODE << " month " << month;
      EXPECT_EQ(billed->toPlainText(),
                LedgerBalanceOn(ledgers.at(k.K_CODE), q.periods.PeriodEnd).toPlainText())
          << "customer " << k.K_CODE << ", statement of " << month << " for "
          << FormatDateTime("yyyy/MM/dd", q.periods.PeriodStart) << " .. "
          << FormatDateTime("yyyy/MM/dd", q.periods.PeriodEnd);
      ++compared;
    }
  }
  store.closeAll();
  EXPECT_TRUE(dialogs_.texts().empty());
  EXPECT_EQ(compared, 12 * static_cast<int>(std::size(kCustomers)));
}

// The payment window's list and the lists window's payment list of the year, customer by customer:
// each totals every live payment of the customer dated in the year, each of a number carried twice
// counted as the payment it is, and says that such a number is there.
TEST_P(YearAgreement, PaymentListsTotalEveryLivePaymentOfTheYear) {
  Generate();
  const DateTime from = bounds_.MonthStart[1], to = bounds_.MonthEnd[12];
  for (const GenCustomer& g : kCustomers) {
    Currency expected;
    for (const auto& [day, yen] : paid_[g.code])
      if (WholeDays(from) <= day && day <= WholeDays(to)) expected += yen;
    StringGrid window(payments::kColCount, payments::kStartRows);
    payments::ITIRAN(window, from, to, g.code);
    StringGrid lists;
    reports::NEW_ITIRAN(lists, from, to, g.code);
    EXPECT_EQ(window.cell(payments::kAmount, 1), expected.toPlainText()) << "customer " << g.code;
    EXPECT_EQ(lists.cell(reports::kPAmount, 1), expected.toPlainText()) << "customer " << g.code;
  }
  const std::vector<std::string> told = dialogs_.texts();
  EXPECT_FALSE(told.empty());
  for (const std::string& t : told) EXPECT_NE(t.find("Error(w823)"), std::string::npos) << t;
}

INSTANTIATE_TEST_SUITE_P(
    Years, YearAgreement,
    ::testing::Values(YearCase{"truncate", 0, 2024, 4, 1, 0}, YearCase{"roundUp", 1, 2024, 4, 1, 0},
                      YearCase{"roundHalf", 2, 2024, 4, 1, 0},
                      YearCase{"pastYearRoundUp", 1, 2025, 4, 1, -1},
                      YearCase{"from31stTruncate", 0, 2024, 1, 31, 0},
                      YearCase{"from31stRoundHalf", 2, 2024, 1, 31, 0},
                      YearCase{"from29thRoundUp", 1, 2023, 8, 29, 0}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vm::test
