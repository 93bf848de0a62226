#include <gtest/gtest.h>

#include "billing/periods.h"
#include "platform/sjis.h"

namespace vm::billing {
namespace {

std::string Ymd(DateTime d) { return utf8(FormatDateTime("yyyy/MM/dd", d)); }

struct PeriodCase {
  const char* name;
  int fy, fm, fd;      // fiscal-year start
  int offset;
  int closing;         // 31 = month end
  int month;
  const char *start, *end, *prevStart, *prevEnd, *base, *payment;
};

class ClosingPeriods : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(ClosingPeriods, MonthButtonGivesThePeriodTheBaseDateAndThePaymentDate) {
  const PeriodCase& c = GetParam();
  PeriodInputs in;
  in.fiscalYearStart = EncodeDate(c.fy, c.fm, c.fd) + 0.4;  // a time of day is ignored
  in.yearOffset = c.offset;
  in.selectedMonth = c.month;
  in.simebi = static_cast<uint8_t>(c.closing);
  in.simeText = std::to_string(c.closing);
  const Periods p = KIKAN_MONTH(in);
  EXPECT_EQ(Ymd(p.PeriodStart), c.start);
  EXPECT_EQ(Ymd(p.PeriodEnd), c.end);
  EXPECT_EQ(Ymd(p.PrevPeriodStart), c.prevStart);
  EXPECT_EQ(Ymd(p.PrevPeriodEnd), c.prevEnd);
  EXPECT_EQ(Ymd(p.BaseDate), c.base);
  EXPECT_EQ(Ymd(p.PaymentDate), c.payment);
  EXPECT_TRUE(p.fromMonth);
}

const PeriodCase kCases[] = {
    {"Day20May", 2024, 4, 1, 0, 20, 5, "2024/04/21", "2024/05/20", "2024/03/21", "2024/04/20",
     "2024/03/21", "2024/06/20"},
    {"MonthEndMay", 2024, 4, 1, 0, 31, 5, "2024/05/01", "2024/05/31", "2024/04/01",
     "2024/04/30", "2024/04/01", "2024/06/30"},
    {"Day20FirstMonth", 2024, 4, 1, 0, 20, 4, "2024/03/21", "2024/04/20", "2024/02/21",
     "2024/03/20", "2024/03/21", "2024/05/20"},
    {"MonthEndFirstMonth", 2024, 4, 1, 0, 31, 4, "2024/04/01", "2024/04/30", "2024/03/01",
     "2024/03/31", "2024/04/01", "2024/05/31"},
    {"Day20NextCalendarYear", 2024, 4, 1, 0, 20, 2, "2025/01/21", "2025/02/20", "2024/12/21",
     "2025/01/20", "2024/03/21", "2025/03/20"},
    {"MonthEndFebruary", 2024, 4, 1, 0, 31, 2, "2025/02/01", "2025/02/28", "2025/01/01",
     "2025/01/31", "2024/04/01", "2025/03/31"},
    {"MonthEndLeapFebruary", 2024, 1, 1, 0, 31, 2, "2024/02/01", "2024/02/29", "2024/01/01",
     "2024/01/31", "2024/01/01", "2024/03/31"},
    {"Day25December", 2024, 1, 1, 0, 25, 12, "2024/11/26", "2024/12/25", "2024/10/26",
     "2024/11/25", "2023/12/26", "2025/01/25"},
    {"Day5March", 2024, 1, 1, 0, 5, 3, "2024/02/06", "2024/03/05", "2024/01/06", "2024/02/05",
     "2023/12/06", "2024/04/05"},
    {"Day10January", 2024, 4, 1, 0, 10, 1, "2024/12/11", "2025/01/10", "2024/11/11",
     "2024/12/10", "2024/03/11", "2025/02/10"},
    {"Day15LeapMarch", 2023, 4, 1, 0, 15, 3, "2024/02/16", "2024/03/15", "2024/01/16",
     "2024/02/15", "2023/03/16", "2024/04/15"},
    {"Day15PlainMarch", 2022, 4, 1, 0, 15, 3, "2023/02/16", "2023/03/15", "2023/01/16",
     "2023/02/15", "2022/03/16", "2023/04/15"},
    {"Day30LeapFebruary", 2024, 1, 1, 0, 30, 2, "2024/01/31", "2024/02/28", "2023/12/31",
     "2024/01/30", "2023/12/31", "2024/03/28"},
    {"Day30LeapMarch", 2024, 1, 1, 0, 30, 3, "2024/03/02", "2024/04/01", "2024/02/02",
     "2024/03/01", "2023/12/31", "2024/05/01"},
    {"Day29PlainFebruary", 2023, 1, 1, 0, 29, 2, "2023/01/30", "2023/02/27", "2022/12/30",
     "2023/01/29", "2022/12/30", "2023/03/27"},
    // A fiscal year from the 15th shifts every period by the same days.
    {"MidMonthStartMonthEnd", 2024, 4, 15, 0, 31, 5, "2024/05/15", "2024/06/14", "2024/04/15",
     "2024/05/14", "2024/04/15", "2024/07/14"},
    {"MidMonthStartDay20", 2024, 4, 15, 0, 20, 5, "2024/05/05", "2024/06/04", "2024/04/05",
     "2024/05/04", "2024/04/04", "2024/07/04"},
    {"PastYearDay20", 2024, 4, 1, -1, 20, 5, "2023/04/21", "2023/05/20", "2023/03/21",
     "2023/04/20", "2023/03/21", "2023/06/20"},
};

INSTANTIATE_TEST_SUITE_P(Table, ClosingPeriods, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClosingPeriodsCustom, CustomDatesKeepTheBaseDateAndDeriveThePaymentDate) {
  PeriodInputs in;
  in.fiscalYearStart = EncodeDate(2024, 4, 1);
  in.selectedMonth = 6;
  in.simebi = 20;
  in.simeText = "20";
  in.custom = true;
  in.customStart = EncodeDate(2024, 5, 3) + 0.7;
  in.customEnd = EncodeDate(2024, 5, 10) + 0.2;
  const Periods p = KIKAN_MONTH(in);
  EXPECT_EQ(Ymd(p.PeriodStart), "2024/05/03");
  EXPECT_EQ(p.PeriodEnd, EncodeDate(2024, 5, 10));  // whole days
  EXPECT_EQ(Ymd(p.PrevPeriodStart), "2024/04/03");
  EXPECT_EQ(Ymd(p.PrevPeriodEnd), "2024/05/02");
  EXPECT_EQ(Ymd(p.BaseDate), "2024/03/21");
  EXPECT_EQ(Ymd(p.PaymentDate), "2024/06/10");
  EXPECT_FALSE(p.fromMonth);
}

TEST(ClosingPeriodsCustom, WithoutACustomerShownTheMonthButtonsGiveCalendarMonths) {
  PeriodInputs in;
  in.fiscalYearStart = EncodeDate(2024, 4, 1);
  in.selectedMonth = 5;
  in.simebi = 20;  // the customer read last; SIME is empty
  const Periods p = KIKAN_MONTH(in);
  EXPECT_EQ(Ymd(p.PeriodStart), "2024/05/01");
  EXPECT_EQ(Ymd(p.PeriodEnd), "2024/05/31");
  EXPECT_EQ(Ymd(p.PaymentDate), "2024/06/30");
}

TEST(ClosingPeriodsCustom, DatedInComparesWholeDaysBothEndsIncluded) {
  const DateTime a = EncodeDate(2024, 5, 21), b = EncodeDate(2024, 6, 20);
  EXPECT_TRUE(DatedIn(a, a, b));
  EXPECT_TRUE(DatedIn(b + 0.99, a, b));
  EXPECT_FALSE(DatedIn(a - 0.01, a, b));
  EXPECT_FALSE(DatedIn(b + 1, a, b));
  EXPECT_FALSE(DatedIn(a, b, a));  // an end before the start holds nothing
}

}  // namespace
}  // namespace vm::billing
